// The path opener: web addresses to the HTTP download, the rest to the local
// opener.
#include "platform/http/PathStream.h"

#include <string_view>

#include "platform/http/HttpStream.h"

namespace ornivel::platform {
namespace {

constexpr std::string_view kHttpPrefix = "http::";

}  // namespace

std::unique_ptr<Stream> ReadStream(const std::string& path) {
  const std::string_view view(path);
  if (view.starts_with(kHttpPrefix)) return OpenHttpStream(view.substr(kHttpPrefix.size()));
  return ReadLocalStream(path);
}

}  // namespace ornivel::platform
