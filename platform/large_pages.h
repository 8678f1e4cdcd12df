// Memory for buffers of some MB on whole large pages where the system has
// them: a fresh buffer then costs a few page faults instead of thousands.
#pragma once

#include <cstddef>

namespace plat {

// At least bytes, aligned to a large page; null when there is no memory.
// The large pages are advice: where the system refuses, the memory is plain.
void* AllocateLargePageMemory(size_t bytes);
void FreeLargePageMemory(void* memory);

}  // namespace plat
