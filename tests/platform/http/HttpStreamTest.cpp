// "http::" streams against a server inside the test on 127.0.0.1: a download
// read back as a stream, and every way a download fails (a status error, a
// slow server, a body over the cap, redirects to other schemes or without
// end), each of which gives no stream.
#include "platform/http/HttpStream.h"
#include "platform/http/PathStream.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;

// Limits small enough to hit within a short test.
HttpLimits ShortLimits() {
  HttpLimits limits;
  limits.connectTimeout = 2000ms;
  limits.totalTimeout = 300ms;
  limits.maxBytes = 1000;
  return limits;
}

std::string ReadAll(Stream& stream) {
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  EXPECT_TRUE(stream.ReadExact(bytes.data(), bytes.size()));
  return bytes;
}

TEST(HttpStream, DownloadedBodyReadsLikeAFile) {
  const std::string body("\x89PNG\r\n\x1a\n\0\xFF body bytes", 21);
  std::vector<std::string> targets;
  test::LocalHttpServer server([&](const std::string& target) {
    targets.push_back(target);
    return HttpReply::Ok(body);
  });
  ASSERT_TRUE(server.Listening());

  std::unique_ptr<Stream> stream = ReadStream("http::" + server.HostAndTarget("/art/a.png"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(targets, std::vector<std::string>{"/art/a.png"});
  EXPECT_EQ(stream->Size(), 21);
  EXPECT_EQ(ReadAll(*stream), body);
  EXPECT_TRUE(stream->Eof());
  EXPECT_TRUE(stream->Seek(4));
  EndianReader reader(*stream, EndianReader::Order::Big);
  EXPECT_EQ(reader.Short(), 0x0D0A);
  EXPECT_EQ(stream->Write("x", 1), 0u) << "a download is read-only";
}

TEST(HttpStream, FollowsRedirectsWithinHttp) {
  test::LocalHttpServer server([](const std::string& target) {
    if (target == "/old.png") return HttpReply::Redirect("/new.png");
    return HttpReply::Ok("new " + target);
  });
  ASSERT_TRUE(server.Listening());
  std::unique_ptr<Stream> stream = OpenHttpStream(server.HostAndTarget("/old.png"), ShortLimits());
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "new /new.png");
}

TEST(HttpStream, BodyUpToTheCapIsTaken) {
  const std::string body(1000, 'b');
  test::LocalHttpServer server([&](const std::string&) { return HttpReply::OkUntilClose(body); });
  ASSERT_TRUE(server.Listening());
  std::unique_ptr<Stream> stream = OpenHttpStream(server.HostAndTarget("/exact"), ShortLimits());
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), body);
}

struct FailedDownload {
  const char* name;
  // Gets the request target and the server's own address without scheme.
  std::function<HttpReply(const std::string& target, const std::string& self)> reply;
  // How many connections the client makes before it gives up.
  int connections;
};

std::vector<FailedDownload> FailedDownloads(const std::string& localFile) {
  return {
      {"NotFound", [](const std::string&, const std::string&) { return HttpReply::NotFound(); }, 1},
      {"SlowServer",
       [](const std::string&, const std::string&) {
         HttpReply reply = HttpReply::Ok("late");
         reply.stall = 5000ms;
         return reply;
       },
       1},
      {"DeclaredBodyOverTheCap",
       [](const std::string&, const std::string&) { return HttpReply::Ok(std::string(1001, 'x')); }, 1},
      {"UndeclaredBodyOverTheCap",
       [](const std::string&, const std::string&) { return HttpReply::OkUntilClose(std::string(100000, 'x')); },
       1},
      {"RedirectToFile",
       [localFile](const std::string&, const std::string&) { return HttpReply::Redirect("file://" + localFile); },
       1},
      // An FTP client would connect to the server a second time.
      {"RedirectToFtp",
       [](const std::string&, const std::string& self) { return HttpReply::Redirect("ftp://" + self + "/a.png"); },
       1},
      {"EndlessRedirects",
       [](const std::string& target, const std::string&) { return HttpReply::Redirect(target + "x"); }, 6},
  };
}

TEST(HttpStream, FailedDownloadsGiveNoStream) {
  test::TempDir dir;
  const std::string localFile = dir.Write("secret.png", "local file that must stay unread");
  for (const FailedDownload& failure : FailedDownloads(localFile)) {
    std::string self;
    test::LocalHttpServer server(
        [&](const std::string& target) { return failure.reply(target, self); });
    ASSERT_TRUE(server.Listening());
    self = server.HostAndTarget("");
    EXPECT_FALSE(OpenHttpStream(server.HostAndTarget("/a.png"), ShortLimits())) << failure.name;
    EXPECT_EQ(server.Connections(), failure.connections) << failure.name;
  }
}

// What ReadStream gives for a failed download is what it gives for a file
// that cannot be opened.
TEST(HttpStream, FailedDownloadIsAPathThatCannotBeOpened) {
  test::LocalHttpServer server([](const std::string&) { return HttpReply::NotFound(); });
  ASSERT_TRUE(server.Listening());
  EXPECT_FALSE(ReadStream("http::" + server.HostAndTarget("/missing.png")));
}

TEST(HttpStream, NothingListeningGivesNoStream) {
  // A port that was free a moment ago on the loopback address.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);
  EXPECT_FALSE(OpenHttpStream("127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.png", ShortLimits()));
}

TEST(HttpStream, AddressesWithControlCharactersOrSpacesAreRefused) {
  test::LocalHttpServer server([](const std::string&) { return HttpReply::Ok("body"); });
  ASSERT_TRUE(server.Listening());
  const std::string addresses[] = {
      server.HostAndTarget("/a.png HTTP/1.1\r\nX-Injected: 1\r\n"),
      server.HostAndTarget("/a\n.png"),
      server.HostAndTarget("/a b.png"),
      "",
  };
  for (const std::string& address : addresses) EXPECT_FALSE(OpenHttpStream(address, ShortLimits())) << address;
  EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
}  // namespace ornivel::platform
