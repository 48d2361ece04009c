// How the viewer keeps glibc's allocator from holding on to memory it has freed.
//
// A search allocates tens of megabytes for a moment and frees them again. glibc
// gives every thread that allocates an arena of its own, up to eight per core, and
// keeps what is freed inside each arena for that thread's next allocation; across
// many worker threads that freed memory adds up to hundreds of megabytes that the
// process holds but no longer uses.
#pragma once

#include <cstddef>

namespace viewer {

// Searches with at least this many hits allocate enough to be worth handing back.
inline constexpr std::size_t kLargeSearchHits = 2000;

// Caps the number of arenas. Takes effect for threads that have not allocated yet,
// so it is called before the server starts its threads.
void LimitAllocatorArenas();

// Gives memory freed by a large search back to the system.
void ReturnFreedMemory();

}  // namespace viewer
