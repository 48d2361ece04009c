// A help file whose name is swapped, over and over, between a sound file and one
// that makes chmlib divide by zero in chm_open, while it is being searched and
// served: the container check and chmlib must read the same file, so the hostile one
// is refused every time and nothing crashes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kSwapFor = std::chrono::milliseconds(2500);

// Puts each file of `sources` in turn at `target`, by hard-linking it beside the
// target and renaming the link over it, until destroyed.
class SwapLoop {
 public:
  SwapLoop(std::vector<fs::path> sources, fs::path target)
      : sources_(std::move(sources)), target_(std::move(target)), thread_([this] { Run(); }) {}
  ~SwapLoop() {
    stop_ = true;
    thread_.join();
  }
  long swaps() const { return swaps_; }

 private:
  void Run() {
    const std::string link = target_.string() + ".new";
    while (!stop_) {
      for (const fs::path& source : sources_) {
        ::unlink(link.c_str());
        if (::link(source.c_str(), link.c_str()) == 0 && ::rename(link.c_str(), target_.c_str()) == 0) ++swaps_;
      }
    }
  }

  std::vector<fs::path> sources_;
  fs::path target_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

class FileSwapTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::FixtureChm chm;
    chm.name = "good";
    chm.title = "Swapped Help";
    chm.topics.push_back({"printer.htm", "Choosing a printer", "\n<p>Pick the printer you print with.</p>\n"});
    chm.topics.push_back({"paper.htm", "Paper", "\n<p>Paper sizes for the printer.</p>\n"});
    good_ = testing_support::CompileChm(dir_.path(), chm);
    // A copy: a write through the swapped name must never reach the kept original.
    hostile_ = dir_.path() / "hostile.chm";
    fs::copy_file(CHMSEARCH_SOURCE_DIR "/fuzz/regressions/chm_file/chmlib-open-divide-by-zero-fc18223e", hostile_);
    help_ = dir_.path() / "help.chm";
    fs::copy_file(good_, help_);
  }

  testing_support::TempDir dir_;
  fs::path good_;
  fs::path hostile_;
  fs::path help_;
};

TEST_F(FileSwapTest, TheEngineNeverOpensTheFileSwappedIn) {
  SwapLoop swap({good_, hostile_}, help_);
  CHMParser engine;
  const std::u16string path = platform::Utf8ToUtf16(help_.string());
  int searched = 0;
  int refused = 0;
  for (const auto start = Clock::now(); Clock::now() - start < kSwapFor;) {
    CHMFile file;
    if (file.Open(path)) {
      EXPECT_EQ(file.GetTitle(), u"Swapped Help");
    }
    if (!engine.SetSearchSet(path)) {
      ++refused;
      continue;
    }
    SEARCH_ATTRIBUTES attributes;
    attributes.queryText = u"printer";
    std::vector<RESULTS_SET> results;
    engine.Search(attributes, results);
    ++searched;
  }
  EXPECT_GT(swap.swaps(), 100);
  EXPECT_GT(searched, 0);
  EXPECT_GT(refused, 0);
}

// --- the same through `chmsearch serve`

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

// The tool serving `chmPath`, its standard output on a pipe; killed when destroyed.
class ServingTool {
 public:
  explicit ServingTool(const std::string& chmPath) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      ::execl(CHMSEARCH_TOOL, CHMSEARCH_TOOL, "serve", "--no-browser", chmPath.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[1]);
    output_ = ends[0];
  }
  ~ServingTool() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }

  // The port the tool printed; 0 when none came within 10 s.
  int WaitForPort() {
    for (const auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(10);) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) return 0;
      printed_.append(buffer, static_cast<size_t>(got));
      if (printed_.find('\n') == std::string::npos) continue;
      if (const int port = PrintedPort(printed_)) return port;
    }
    return 0;
  }

  // The access token in the address the tool printed; empty when there is none.
  std::string Token() const {
    const std::string parameter = "token=";
    const size_t at = printed_.find(parameter);
    if (at == std::string::npos) return "";
    const size_t begin = at + parameter.size();
    const size_t end = printed_.find_first_not_of("0123456789abcdef", begin);
    return printed_.substr(begin, end - begin);
  }

  // Empty while the tool runs; otherwise how it ended.
  std::string Ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return "";
    pid_ = -1;
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string printed_;
};

// One HTTP/1.0 GET with the viewer's access token; the whole response, or "" when
// the connection failed.
std::string Get(int port, const std::string& token, const std::string& path) {
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string cookie = token.empty() ? "" : "Cookie: chmsearch_token=" + token + "\r\n";
    const std::string request =
        "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + cookie + "\r\n";
    if (::write(connection, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = ::read(connection, buffer, sizeof buffer)) > 0) response.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(connection);
  return response;
}

TEST_F(FileSwapTest, TheViewerStaysUpWhileTheFileIsSwapped) {
  ServingTool tool(help_.string());
  const int port = tool.WaitForPort();
  ASSERT_GT(port, 0) << "the tool printed no address";
  const std::string token = tool.Token();
  EXPECT_NE(Get(port, token, "/api/search?q=printer").find("Choosing a printer"), std::string::npos);
  {
    SwapLoop swap({good_, hostile_}, help_);
    for (const auto start = Clock::now(); Clock::now() - start < kSwapFor;) {
      Get(port, token, "/api/search?q=printer");
      Get(port, token, "/topic/0/printer.htm");
      ASSERT_EQ(tool.Ended(), "");
    }
    EXPECT_GT(swap.swaps(), 100);
  }
  // Unlinked first: the name may still be a link to the hostile copy.
  fs::remove(help_);
  fs::copy_file(good_, help_);
  EXPECT_EQ(tool.Ended(), "");
  const std::string page = Get(port, token, "/topic/0/printer.htm");
  EXPECT_NE(page.find(" 200 "), std::string::npos) << page;
  EXPECT_NE(page.find("Pick the printer"), std::string::npos) << page;
}

}  // namespace
