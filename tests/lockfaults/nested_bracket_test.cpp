// Rebuilding a search set needs one unit of the lock, however deep the merges go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/chm_parser.h"
#include "engine/process_sink.h"
#include "lockfaults/fault_help_set.h"
#include "platform/wide_string.h"
#include "support/temp_dir.h"

namespace {

// The test process holds all units but one, then a forked child selects the set through its own
// engine and sink, so the child has just one unit to finish with.
TEST(NestedBracket, DiscoveryWithOneFreeUnitFinishes) {
  const std::string& helpSet = lock_faults::FaultHelpSet();
  testing_support::TempDir dir;
  CProcessSink bystander(dir.path().string());
  for (unsigned i = 0; i + 1 < CProcessSink::kUnits; ++i) ASSERT_TRUE(bystander.Acquire(0));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CHMParser engine(std::make_unique<CProcessSink>(dir.path().string()));
    // _exit ends the child without unwinding, so its copies of dir and bystander are never
    // destroyed and cannot touch what the parent still uses.
    const bool ok = engine.SetSearchSet(platform::Utf8ToUtf16(helpSet)) && engine.GetSearchSet().size() == 2;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // If the loop has already reaped the child, this call returns -1, not 0; only a child still
  // running at the deadline is killed.
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "discovery waited for a second unit";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (unsigned i = 0; i + 1 < CProcessSink::kUnits; ++i) bystander.Release(nullptr, false);
}

}  // namespace
