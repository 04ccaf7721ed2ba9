// Read streams over HTTP: the resource is downloaded whole, within time and
// size limits, into memory, and read from there like any other stream (it
// seeks, and it is at its end when its position equals its size). Only http
// and https are spoken, also when the server redirects. The "http::" path
// prefix that leads here is PathStream.h's ReadStream.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/stream/Stream.h"

namespace ornivel::platform {

// How long and how much a download may take.
struct HttpLimits {
  // To reach the server (name look-up and connection).
  std::chrono::milliseconds connectTimeout{10000};
  // For the whole download, redirects included.
  std::chrono::milliseconds totalTimeout{30000};
  // The largest body taken; a longer one fails the download.
  std::size_t maxBytes = 64 * 1024 * 1024;
};

// Downloads "http://" + address (address is what follows "http::", such as
// "example.com/art/a.png") and gives a read-only stream over the body.
// nullptr when the download fails: the server cannot be reached, answers
// with a status of 400 or more, redirects more than 5 times or to a scheme
// other than http and https, sends more than limits.maxBytes, or does not
// finish within the time-outs.
std::unique_ptr<Stream> OpenHttpStream(std::string_view address, const HttpLimits& limits = {});

}  // namespace ornivel::platform
