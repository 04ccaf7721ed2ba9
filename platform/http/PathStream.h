// The opener of every path the stream layer reads: files and embedded files
// (Stream.h's ReadLocalStream) and resources downloaded over HTTP
// (HttpStream.h). Code that may be handed a web address opens its paths
// here; code that reads local files only uses ReadLocalStream and links no
// HTTP library.
#pragma once

#include <memory>
#include <string>

#include "platform/stream/Stream.h"

namespace ornivel::platform {

// Opens a path for reading: "http::" + address for a resource downloaded
// over HTTP (OpenHttpStream with its default limits), else what
// ReadLocalStream opens (a file, or "incbin::" + name); nothing (nullptr)
// when it cannot be opened.
std::unique_ptr<Stream> ReadStream(const std::string& path);

}  // namespace ornivel::platform
