/*
 * Starts a program with one output stream on a pseudo terminal and the other in a scratch file,
 * and collects both with the exit status. The parent opens the terminal pair and forks; the child
 * wires up its streams and becomes the program. The parent reads the terminal first and waits
 * afterwards, because a child blocked on a full terminal buffer would never exit, and reads the
 * file last, when its writer is gone. One deadline covers both reading and waiting.
 */
#include "terminal_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "support/temp_dir.h"

namespace cli_testing {
namespace {

// Called in the child after the fork, so the test process keeps its own environment; execv then
// passes the changed one on.
void ApplyEnvironment(const std::vector<EnvironmentChange>& environment) {
  for (const auto& [name, value] : environment) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
}

// In the child: the chosen stream on the terminal, the other into `capturePath`.
[[noreturn]] void StartChild(int terminal, const std::string& capturePath, TerminalStream onTerminal,
                             const std::string& program, std::vector<char*>& argv,
                             const std::vector<EnvironmentChange>& environment) {
  const int capture = open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int nothing = open("/dev/null", O_RDONLY);
  const bool outOnTerminal = onTerminal == TerminalStream::kStandardOutput;
  if (capture < 0 || nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
      dup2(outOnTerminal ? terminal : capture, STDOUT_FILENO) < 0 ||
      dup2(outOnTerminal ? capture : terminal, STDERR_FILENO) < 0) {
    // _exit skips the exit handlers and the stdio buffers copied from the parent. Status 126 means
    // the streams could not be set up, 127 below that execv failed, as it returns only then.
    _exit(126);
  }
  close(terminal);
  close(capture);
  close(nothing);
  ApplyEnvironment(environment);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Reads the terminal until the child's side is closed (Linux then answers EIO)
// or the deadline passes.
std::string DrainTerminal(int master, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    // Waits at most 50 ms at a time, so a silent child cannot hold the loop long past the
    // deadline.
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count > 0) text.append(buffer, static_cast<size_t>(count));
    else if (count == 0 || errno != EINTR) break;
  }
  return text;
}

int WaitForExit(pid_t child, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    // If reading used up the time, a child still running is killed here at once; the blocking
    // waitpid then reaps it, leaving no zombie.
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                             TerminalStream onTerminal, const std::vector<EnvironmentChange>& environment,
                             int timeoutSeconds) {
  testing_support::TempDir scratch;
  const std::string capturePath = (scratch.path() / "captured").string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int master = -1;
  int terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return {};
  const pid_t child = fork();
  if (child < 0) {
    close(master);
    close(terminal);
    return {};
  }
  if (child == 0) {
    close(master);
    StartChild(terminal, capturePath, onTerminal, program, argv, environment);
  }
  // Only the child may hold the terminal's side open, or the read never ends.
  close(terminal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  TerminalResult result;
  result.terminal = DrainTerminal(master, deadline);
  result.exitStatus = WaitForExit(child, deadline);
  // Kept open until the child is gone, since writes to a terminal fail once its master is closed.
  close(master);
  result.captured = testing_support::ReadWholeFile(capturePath);
  return result;
}

}  // namespace cli_testing
