// Memory for buffers of some MB on whole large pages where the system has
// them: a fresh buffer then costs a few page faults instead of thousands.
#pragma once

#include <cstddef>

namespace plat {

// At least bytes, aligned to a large page; null when there is no memory.
// The large pages are advice: where the system refuses, the memory is plain.
void* AllocateLargePageMemory(size_t bytes);
void FreeLargePageMemory(void* memory);

// Faults in the pages of [memory, memory + bytes) for writing in one call:
// a fresh page otherwise traps on its first write, one by one (dear on a
// virtual machine). Only advice for memory about to be written: the
// contents stay, and nothing happens where the system lacks it or for
// fewer than 64 kB. True when the pages were faulted in.
bool PrepareForWriting(void* memory, size_t bytes);

}  // namespace plat
