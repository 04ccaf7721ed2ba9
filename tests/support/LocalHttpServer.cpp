// The in-test HTTP server: plain POSIX sockets bound to the loopback address.
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace ornivel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each poll waits at most 20 ms, so every loop built on Readable rechecks stopping_ and its own
// deadline at least that often.
constexpr int kPollMilliseconds = 20;
constexpr auto kRequestTimeout = 2s;
// The read loop checks this cap before each recv, so a head that reaches 65536 bytes without a
// blank line ends the loop and gives "".
constexpr std::size_t kLargestRequest = 65536;

// Waits up to kPollMilliseconds for the socket to become readable.
bool Readable(int socket) {
  pollfd wait{socket, POLLIN, 0};
  // poll gives 0 on timeout and -1 on error; both count as not readable, and callers just loop and
  // recheck their conditions.
  return ::poll(&wait, 1, kPollMilliseconds) > 0;
}

// The request head, up to its blank line; "" when the client sends none in
// time.
std::string ReadRequestHead(int client, const std::atomic<bool>& stopping) {
  std::string head;
  const auto deadline = Clock::now() + kRequestTimeout;
  while (!stopping && Clock::now() < deadline && head.size() < kLargestRequest) {
    if (!Readable(client)) continue;
    char buffer[4096];
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    // recv gives 0 when the client closed before the head was complete, and a negative value on
    // error; either way Answer gets "" and sends nothing.
    if (got <= 0) return "";
    head.append(buffer, static_cast<std::size_t>(got));
    // Searching the whole accumulated head finds a blank line split across two recv calls; bytes
    // after it, such as a body, stay in head unused.
    if (head.find("\r\n\r\n") != std::string::npos) return head;
  }
  return "";
}

// The target of "GET /target HTTP/1.1".
std::string TargetOf(const std::string& head) {
  // Example: "GET /a.png HTTP/1.1\r\n…" gives start 3 and end 10, so substr(4, 6) is "/a.png"; a
  // head with fewer than two spaces gives "".
  const std::size_t start = head.find(' ');
  if (start == std::string::npos) return "";
  const std::size_t end = head.find(' ', start + 1);
  if (end == std::string::npos) return "";
  return head.substr(start + 1, end - start - 1);
}

// Waits out the stall; returns early when the client hangs up or the server
// stops.
void Stall(int client, std::chrono::milliseconds stall, const std::atomic<bool>& stopping) {
  const auto until = Clock::now() + stall;
  while (!stopping && Clock::now() < until) {
    if (!Readable(client)) continue;
    char byte = 0;
    // MSG_PEEK leaves the byte in the socket; a result of 0 or less means hang-up or error and
    // ends the stall early.
    if (::recv(client, &byte, 1, MSG_PEEK) <= 0) return;
  }
}

void SendAll(int client, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE in
    // the test process; partial sends go on from the offset.
    const ssize_t put = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return;  // the client hung up
    sent += static_cast<std::size_t>(put);
  }
}

std::string Response(std::string_view status, std::string_view headers, std::string_view body) {
  // Connection: close matches Serve closing each client after one reply, and OkUntilClose relies
  // on that close to end its body.
  return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) + "Connection: close\r\n\r\n" +
         std::string(body);
}

}  // namespace

HttpReply HttpReply::Ok(std::string_view body) {
  // Example: body "hello" gives the header line "Content-Length: 5\r\n".
  return {Response("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body)};
}

HttpReply HttpReply::OkUntilClose(std::string_view body) { return {Response("200 OK", "", body)}; }

HttpReply HttpReply::Redirect(std::string_view location) {
  return {Response("302 Found", "Location: " + std::string(location) + "\r\nContent-Length: 0\r\n", "")};
}

HttpReply HttpReply::NotFound() { return {Response("404 Not Found", "Content-Length: 0\r\n", "")}; }

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  // A proxy named in the environment must not carry the test's requests
  // anywhere else.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back below.
  address.sin_port = 0;  // any free port
  socklen_t length = sizeof address;
  // On any failure listener_ becomes -1 and no thread starts, so Listening() is false and the
  // destructor has nothing to join.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  // The thread starts only after port_ is set, so Serve and HostAndTarget see the finished setup.
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The loops in Serve, ReadRequestHead and Stall all check stopping_, so setting it before the
  // join lets the thread leave them.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  // The listener is closed only after the join, so the serving thread never polls a closed
  // descriptor.
  if (listener_ >= 0) ::close(listener_);
}

std::string LocalHttpServer::HostAndTarget(std::string_view target) const {
  return "127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void LocalHttpServer::Serve() {
  while (!stopping_) {
    // Polling before accept, rather than blocking in accept, lets the loop see stopping_.
    if (!Readable(listener_)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Counted as soon as the connection is accepted, so a client that sends no request still
    // counts.
    ++connections_;
    // Connections are answered one at a time; others wait in the listen backlog of 8 until Answer
    // returns.
    Answer(client);
    ::close(client);
  }
}

void LocalHttpServer::Answer(int client) {
  const std::string head = ReadRequestHead(client, stopping_);
  // Without a complete head no handler runs; Serve then closes the connection without a reply.
  if (head.empty()) return;
  const HttpReply reply = handler_(TargetOf(head));
  Stall(client, reply.stall, stopping_);
  // Once the server is stopping, the reply is dropped rather than sent.
  if (!stopping_) SendAll(client, reply.bytes);
}

}  // namespace ornivel::test
