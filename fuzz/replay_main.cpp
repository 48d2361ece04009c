// The main of a fuzz target in ordinary builds: runs the target's entry point once
// over every file named on the command line and every file below every folder named
// there (in name order, hidden files skipped), so its seed corpus and the crash inputs
// kept as regression cases run as plain tests under any compiler. A folder that does
// not exist is passed over: a target may have no regression cases yet.
//
// As under fuzz/run (libFuzzer's -malloc_limit_mb), one allocation of more than
// kAllocationLimit through operator new ends the run: a length the input claims that
// sizes a buffer is a fault even where the machine could give the memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr std::size_t kAllocationLimit = std::size_t{512} << 20;

void* Allocate(std::size_t size) {
  if (size > kAllocationLimit) {
    std::fprintf(stderr, "replay: one allocation of %zu bytes, past the bound of %zu\n", size, kAllocationLimit);
    std::abort();
  }
  if (size == 0) size = 1;
  while (true) {
    if (void* memory = std::malloc(size)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

// The plain and the nothrow forms, all through malloc and free: a sanitizer's
// runtime brings forms of its own, and a block from one of its forms freed by one
// of these is reported as a mismatch. The aligned forms stay the runtime's, in
// pairs.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

std::vector<std::filesystem::path> InputsBelow(const std::filesystem::path& argument) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_regular_file(argument)) {
    inputs.push_back(argument);
  } else if (std::filesystem::is_directory(argument)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argument)) {
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
        inputs.push_back(entry.path());
      }
    }
    std::sort(inputs.begin(), inputs.end());
  }
  return inputs;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& input : InputsBelow(argv[i])) {
      // Printed before the run, so a crash names the input that caused it.
      std::printf("replaying %s\n", input.c_str());
      std::fflush(stdout);
      const std::string bytes = ReadWhole(input);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
