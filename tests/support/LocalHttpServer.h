// A small HTTP server for tests, on 127.0.0.1 only: a thread that takes one
// connection at a time on a free port, reads the request and sends what a
// handler gives for its target. Every wait is bounded, and the server stops
// when the object goes. It also tells HTTP clients of the test process to
// reach 127.0.0.1 and localhost without a proxy.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace ornivel::test {

// What the server sends for one request.
struct HttpReply {
  // The whole response: status line, header lines and body.
  std::string bytes;
  // A wait before anything is sent; cut short when the client hangs up or
  // the server stops.
  std::chrono::milliseconds stall{0};

  // "200 OK" with a Content-Length header and the body.
  static HttpReply Ok(std::string_view body);
  // "200 OK" without a length: the body ends when the connection closes.
  static HttpReply OkUntilClose(std::string_view body);
  // "302 Found" to location.
  static HttpReply Redirect(std::string_view location);
  static HttpReply NotFound();
};

class LocalHttpServer {
 public:
  // handler gets the request target ("/a.png") and gives the reply.
  using Handler = std::function<HttpReply(const std::string& target)>;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // False when no socket could be opened; the server then serves nothing.
  bool Listening() const { return listener_ >= 0; }
  // "127.0.0.1:" + port + target: a web address without its scheme.
  std::string HostAndTarget(std::string_view target) const;
  // How many connections the server has taken.
  int Connections() const { return connections_.load(); }

 private:
  void Serve();
  void Answer(int client);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace ornivel::test
