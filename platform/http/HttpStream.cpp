// Bounded downloads with libcurl into read-only memory streams.
#include "platform/http/HttpStream.h"

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {
namespace {

constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMostRedirects = 5;

struct CurlModule {
  OnceFlag setUp;
  bool ready = false;
};

// libcurl's global set-up, run once whichever thread downloads first.
bool CurlReady() {
  CurlModule& module = ModuleState<CurlModule>();
  RunOnce(module.setUp, [&module] { module.ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return module.ready;
}

// The downloaded body, never longer than its cap.
struct Body {
  std::vector<std::uint8_t> bytes;
  std::size_t maxBytes = 0;
};

// libcurl's write callback; a count other than the one given stops the
// transfer with an error, so a body past the cap fails the download even
// when the server declared no length or a false one.
std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (n > body.maxBytes - body.bytes.size()) return 0;
  body.bytes.insert(body.bytes.end(), data, data + n);
  return n;
}

// A memory stream that refuses writes: what was downloaded is only read.
class DownloadedStream : public MemoryStream {
 public:
  explicit DownloadedStream(std::vector<std::uint8_t> bytes) : MemoryStream(std::move(bytes)) {}
  std::size_t Write(const void*, std::size_t) override { return 0; }
};

// Control characters and spaces have no place in a web address; refusing
// them keeps a path from adding lines to the request.
bool IsPlainAddress(std::string_view address) {
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return !address.empty();
}

using CurlHold = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

}  // namespace

std::unique_ptr<Stream> OpenHttpStream(std::string_view address, const HttpLimits& limits) {
  if (!IsPlainAddress(address) || !CurlReady()) return nullptr;
  CurlHold curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return nullptr;

  const std::string url = "http://" + std::string(address);
  Body body;
  body.maxBytes = limits.maxBytes;
  CURL* handle = curl.get();
  const bool configured =
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMostRedirects) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count())) ==
          CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count())) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes)) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &KeepBody) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body) == CURLE_OK;
  if (!configured || curl_easy_perform(handle) != CURLE_OK) return nullptr;
  return std::make_unique<DownloadedStream>(std::move(body.bytes));
}

}  // namespace ornivel::platform
