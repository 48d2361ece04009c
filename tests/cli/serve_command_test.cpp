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

// The port of «http://127.0.0.1:PORT/» in what the tool printed; 0 until that is whole.
int PrintedPort(const std::string& printed) {
  const std::string prefix = "http://127.0.0.1:";
  const size_t at = printed.find(prefix);
  if (at == std::string::npos) return 0;
  const size_t digits = at + prefix.size();
  const size_t end = printed.find('/', digits);
  if (end == std::string::npos || end == digits) return 0;
  for (size_t i = digits; i < end; ++i) {
    if (printed[i] < '0' || printed[i] > '9') return 0;
  }
  return std::stoi(printed.substr(digits, end - digits));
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

  // The port of the address the tool printed; 0 when none came within 10 s.
  int WaitForPort() {
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return 0;
      printed.append(buffer, static_cast<size_t>(got));
      if (const int port = PrintedPort(printed)) return port;
    }
    return 0;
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

// One HTTP/1.0 GET; the whole response, or "" when the connection failed.
std::string Get(int port, const std::string& path) {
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
  const int port = tool.WaitForPort();
  ASSERT_GT(port, 0) << "the tool printed no address";
  const std::string search = Get(port, "/api/search?q=printer");
  EXPECT_NE(search.find(" 200 "), std::string::npos) << search;
  EXPECT_NE(search.find("Choosing a printer"), std::string::npos) << search;
  EXPECT_NE(Get(port, "/topic/0/../../../etc/passwd").find(" 404 "), std::string::npos);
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
