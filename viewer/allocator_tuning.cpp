#include "viewer/allocator_tuning.h"

#include <malloc.h>

namespace viewer {
namespace {

// Two arenas: the threads that search contend a little on allocation, which costs
// far less than the search itself, and the freed memory has few places to hide.
constexpr int kMaxArenas = 2;

}  // namespace

void LimitAllocatorArenas() { mallopt(M_ARENA_MAX, kMaxArenas); }

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace viewer
