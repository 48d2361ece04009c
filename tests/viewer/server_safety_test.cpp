// What the server refuses and what it holds under a careless or hostile client:
// requests without the run's token, a second server on a taken port, idle and
// slow connections, and request heads past their bounds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "viewer/help_server.h"
#include "viewer/loopback_listener.h"
#include "viewer/serve_command.h"
#include "viewer_fixture.h"

namespace {

using serve_testing::RunningViewer;
using Clock = std::chrono::steady_clock;

// Opens a plain TCP connection to the loopback address, for tests that must send incomplete or
// malformed requests. The caller owns the descriptor, and the connection lasts as long as it does.
platform::UniqueFd Connect(int port) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the socket is closed by its owner on return and an invalid descriptor is handed
  // back, so callers check IsValid().
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return socket;
}

void SendText(int socket, const std::string& text) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the test program. A failed assertion returns from this helper only; the calling test
  // goes on.
  ASSERT_EQ(send(socket, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// Everything the server sends until it closes the connection or `seconds` pass.
std::string ReceiveUntilClosed(int socket, int seconds) {
  // The timeout applies to each recv() separately and starts again whenever data arrives.
  timeval timeout{seconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
    // Zero means the server closed the connection; a negative value covers a timeout or a reset.
    // In each case the text received so far is returned.
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// Without a line end, find() gives npos and the whole text is returned, so an empty response
// yields an empty line that matches no expected status.
std::string StatusLine(const std::string& response) { return response.substr(0, response.find("\r\n")); }

// One viewer serves all tests of this suite, so each test must leave it running and able to
// answer. Tests that need a taken port or other limits start their own server.
class ServerSafety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { viewer = new RunningViewer(serve_testing::SampleHelpSet()); }
  static void TearDownTestSuite() {
    delete viewer;
    viewer = nullptr;
  }
  static RunningViewer* viewer;
};
RunningViewer* ServerSafety::viewer = nullptr;

TEST_F(ServerSafety, RequestsWithoutTheTokenAreRefused) {
  httplib::Client stranger("127.0.0.1", viewer->Server().Port());
  const std::string token = viewer->Server().Token().Value();
  std::string wrong = token;
  // Changing the last character gives a token of the right length that is sure to differ: a final
  // '0' becomes '1', and anything else becomes '0'.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  struct Case {
    std::string path;
    httplib::Headers headers;
    int status;
  };
  // The token is accepted as a query parameter or as the chmsearch_token cookie, even behind
  // another cookie. It is refused when shortened, when carried by a cookie of another name, and
  // when used as the key in a /key/ path, so the key of topic frames is not the token itself.
  const Case cases[] = {
      {"/", {}, 403},
      {"/api/search?q=bold", {}, 403},
      {"/api/contents", {}, 403},
      {"/topic/1/formatting.htm", {}, 403},
      {"/viewer.js", {}, 403},
      {"/api/contents?token=" + wrong, {}, 403},
      {"/api/contents?token=" + token.substr(0, 10), {}, 403},
      {"/api/contents", {{"Cookie", "chmsearch_token=" + wrong}}, 403},
      {"/api/contents", {{"Cookie", "other=" + token}}, 403},
      {"/key/" + token + "/topic/1/formatting.htm", {}, 403},
      {"/api/contents?token=" + token, {}, 200},
      {"/api/contents", {{"Cookie", "a=b; chmsearch_token=" + token}}, 200},
  };
  for (const Case& c : cases) {
    const httplib::Result response = stranger.Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, c.status) << c.path;
    // A refusal must not leak help text along with its status.
    if (c.status == 403) {
      EXPECT_EQ(response->body.find("Formatting"), std::string::npos) << c.path;
    }
  }
}

TEST_F(ServerSafety, PrintedAddressSetsTheCookieAndLeadsOnWithoutTheToken) {
  httplib::Client browser("127.0.0.1", viewer->Server().Port());
  const std::string opening = viewer->Server().OpeningUrl();
  // Cuts scheme, host and port off the printed address, since the client takes only the path and
  // query. The client does not follow redirects by default, so the 303 itself can be examined.
  const httplib::Result response = browser.Get(opening.substr(opening.find("/?")).c_str());
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 303);
  EXPECT_EQ(response->get_header_value("Location"), "/");
  // Comparing the whole header also pins its attributes: HttpOnly keeps the cookie from scripts,
  // and SameSite=Strict keeps it off requests that start at other sites.
  EXPECT_EQ(response->get_header_value("Set-Cookie"),
            "chmsearch_token=" + viewer->Server().Token().Value() + "; Path=/; HttpOnly; SameSite=Strict");
}

TEST_F(ServerSafety, TopicFramesLiveBelowTheKeyedPath) {
  // The Sec-Fetch-Dest header marks the request as a browser's loading of a frame. This client is
  // authorised, so it is redirected to the keyed path instead of getting the page directly.
  const httplib::Result frame =
      viewer->Client().Get("/topic/1/formatting.htm", {{"Sec-Fetch-Dest", "iframe"}});
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->status, 302);
  const std::string keyed = frame->get_header_value("Location");
  ASSERT_TRUE(keyed.starts_with("/key/")) << keyed;
  EXPECT_TRUE(keyed.ends_with("/topic/1/formatting.htm")) << keyed;
  // The sandboxed frame's own requests carry no cookie: the path is their key.
  httplib::Client frameRequests("127.0.0.1", viewer->Server().Port());
  // This client was never given the token, so the page can only be granted through the key in the
  // path.
  const httplib::Result page = frameRequests.Get(keyed.c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Formatting text"), std::string::npos);
}

TEST(ServerPort, ASecondServerOnATakenPortIsRefused) {
  RunningViewer first(serve_testing::SampleHelpSet());
  const int port = first.Server().Port();
  viewer::HelpSetHost host(1);
  ASSERT_TRUE(host.Open(serve_testing::SampleHelpSet().string(), ""));
  viewer::HelpServer second(host);
  // The host has opened the set without trouble, so the failure comes from the port alone.
  // ListenError() keeps the reason for the message checked below.
  EXPECT_FALSE(second.Start(port));
  EXPECT_EQ(second.ListenError(), EADDRINUSE);
  EXPECT_NE(viewer::ListenFailureText(port, EADDRINUSE).find("already in use"), std::string::npos);

  viewer::ServeOptions options;
  options.chmPath = serve_testing::SampleHelpSet().string();
  options.port = port;
  options.openBrowser = false;
  // The same refusal through the serve command has to come back as exit status 2, with no browser
  // opened.
  EXPECT_EQ(viewer::RunServe(options), 2);
  // The first server still answers every request itself.
  const httplib::Result response = first.Client().Get("/api/helpset");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(ServerSafety, ARequestIsAnsweredWhileTwoHundredIdleConnectionsAreOpen) {
  const int port = viewer->Server().Port();
  // The vector owns the connections and keeps them open until the test ends, beyond the request
  // that is timed.
  std::vector<platform::UniqueFd> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(Connect(port));
    ASSERT_TRUE(idle.back().IsValid());
  }
  // Half of them have begun a request and stopped mid-head.
  for (std::size_t i = 0; i < idle.size(); i += 2) SendText(idle[i].get(), "GET /api/contents HTTP/1.1\r\nHost: 12");
  // The clock starts after the connections are set up, so only the answer to the one ordinary
  // request is measured.
  const Clock::time_point start = Clock::now();
  const httplib::Result response = viewer->Client().Get("/api/helpset");
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_LT(elapsed.count(), 1000);
  // At least 200, not exactly: the shared viewer's own client can hold a connection as well.
  EXPECT_GE(viewer->Server().OpenConnections(), 200u);
}

TEST(ServerLimits, HeadsPastTheirBoundsOrDeadlineAreRefused) {
  viewer::HelpSetHost helpSet(1);
  ASSERT_TRUE(helpSet.Open(serve_testing::SampleHelpSet().string(), ""));
  viewer::FrontLimits limits;
  // A short deadline lets the case whose head never ends finish quickly.
  limits.headDeadline = std::chrono::milliseconds(300);
  viewer::HelpServer server(helpSet, limits);
  ASSERT_TRUE(server.Start());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  std::string manyLines = "GET / HTTP/1.1\r\n" + host;
  // The lines are short, about 3 KB in all, so it is their number and not their size that is
  // tested.
  for (int i = 0; i < 200; ++i) manyLines += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    std::string label;
    std::string request;
    std::string status;
  };
  // Both body cases send a head and no body at all, so the refusal has to come from the headers
  // alone. The last head lacks the blank line that would end it, and only the 300 ms deadline can
  // bring its answer.
  const Case cases[] = {
      {"a header line without end", "GET / HTTP/1.1\r\nX-Long: " + std::string(1 << 20, 'a'),
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"too many header lines", manyLines + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a body of unknown length", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"a body too large", "POST / HTTP/1.1\r\n" + host + "Content-Length: 99999999\r\n\r\n",
       "HTTP/1.1 413 Content Too Large"},
      {"a head that stops", "GET / HTTP/1.1\r\n" + host, "HTTP/1.1 408 Request Timeout"},
  };
  for (const Case& c : cases) {
    const platform::UniqueFd socket = Connect(server.Port());
    ASSERT_TRUE(socket.IsValid());
    // The result is not checked, unlike in SendText(): the server may refuse and close before it
    // has taken the whole 1 MiB header line.
    send(socket.get(), c.request.data(), c.request.size(), MSG_NOSIGNAL);
    // Five seconds is well above the 300 ms deadline, so the 408 arrives before the wait for it
    // runs out.
    EXPECT_EQ(StatusLine(ReceiveUntilClosed(socket.get(), 5)), c.status) << c.label;
  }
}

}  // namespace
