// `chmsearch serve` as a user starts it: the tool prints the viewer's address, answers
// on 127.0.0.1 and stops cleanly on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/run_program.h"

namespace {

const std::string kTool = CHMSEARCH_TOOL;
const std::string kNotes = std::string(CHMSEARCH_SAMPLES_DIR) + "/notes.chm";

// Where the tool said the viewer is: «http://127.0.0.1:PORT/», perhaps followed by
// «?token=TOKEN», which every request must then carry.
struct PrintedAddress {
  int port = 0;  // 0 until the address line is whole
  std::string token;
};

PrintedAddress AddressIn(const std::string& printed) {
  const std::string prefix = "http://127.0.0.1:";
  const size_t at = printed.find(prefix);
  const size_t lineEnd = printed.find('\n', at);
  if (at == std::string::npos || lineEnd == std::string::npos) return {};
  const size_t digits = at + prefix.size();
  const size_t end = printed.find('/', digits);
  if (end == std::string::npos || end == digits || end > lineEnd) return {};
  for (size_t i = digits; i < end; ++i) {
    if (printed[i] < '0' || printed[i] > '9') return {};
  }
  PrintedAddress address;
  address.port = std::stoi(printed.substr(digits, end - digits));
  const std::string tokenPrefix = "?token=";
  if (printed.compare(end + 1, tokenPrefix.size(), tokenPrefix) == 0) {
    const size_t tokenStart = end + 1 + tokenPrefix.size();
    const size_t tokenEnd = printed.find_first_of(" \n", tokenStart);
    address.token = printed.substr(tokenStart, tokenEnd - tokenStart);
  }
  return address;
}

// The tool running `serve`, with its standard output on a pipe.
class ServingTool {
 public:
  ServingTool() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      execl(kTool.c_str(), kTool.c_str(), "serve", "--no-browser", kNotes.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }

  ~ServingTool() {
    if (pid_ > 0 && !stopped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  // The address the tool printed; port 0 when none came within 10 s.
  PrintedAddress WaitForAddress() {
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return {};
      printed.append(buffer, static_cast<size_t>(got));
      if (const PrintedAddress address = AddressIn(printed); address.port != 0) return address;
    }
    return {};
  }

  // The exit status after SIGTERM; -1 when the tool did not exit normally.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    stopped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool stopped_ = false;
};

// One HTTP/1.0 GET, with the token when the server gave one; the whole response,
// or "" when the connection failed.
std::string Get(const PrintedAddress& server, std::string path) {
  const int port = server.port;
  if (!server.token.empty()) path += (path.find('?') == std::string::npos ? "?token=" : "&token=") + server.token;
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(connection);
    return "";
  }
  const std::string request =
      "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  if (write(connection, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    close(connection);
    return "";
  }
  std::string response;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(connection, buffer, sizeof buffer)) > 0) response.append(buffer, static_cast<size_t>(got));
  close(connection);
  return response;
}

TEST(ServeCommand, ServesTheHelpSetUntilTerminated) {
  ServingTool tool;
  const PrintedAddress server = tool.WaitForAddress();
  ASSERT_GT(server.port, 0) << "the tool printed no address";
  const std::string search = Get(server, "/api/search?q=printer");
  EXPECT_NE(search.find(" 200 "), std::string::npos) << search;
  EXPECT_NE(search.find("Choosing a printer"), std::string::npos) << search;
  EXPECT_NE(Get(server, "/topic/0/../../../etc/passwd").find(" 404 "), std::string::npos);
  EXPECT_EQ(tool.Stop(), 0);
}

TEST(ServeCommand, UnusableInputIsExplained) {
  const auto missing = testing_support::RunProgram(kTool, {"serve", "--no-browser", "/nonexistent/help.chm"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.err.find("/nonexistent/help.chm: no such file"), std::string::npos) << missing.err;
  const auto badPort = testing_support::RunProgram(kTool, {"serve", "--port", "70000", kNotes});
  EXPECT_EQ(badPort.exitStatus, 2);
}

}  // namespace
