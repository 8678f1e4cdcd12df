// Memory for buffers of some MB on whole large pages where the system has
// them: a fresh buffer then costs a few page faults instead of thousands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace plat {

// At least bytes, aligned to a large page; null when there is no memory.
// The large pages are advice: where the system refuses, the memory is plain.
void* AllocateLargePageMemory(size_t bytes);
void FreeLargePageMemory(void* memory);

// Faults in the pages of [memory, memory + bytes) for writing in one call:
// a fresh page otherwise traps on its first write, one by one (some 10 us a
// page on a virtual machine, where the call takes about 1 us a page). Only
// advice for memory about to be written: the contents stay, and nothing
// happens where the system lacks it or for less than a page. True when the
// pages were faulted in.
bool PrepareForWriting(void* memory, size_t bytes);

// Capacity for room elements in v. Where that takes new memory, the room of
// the next `expected` elements is faulted in ahead (PrepareForWriting); a
// capacity already there is memory kept from earlier work, in use already,
// and costs no call.
template <typename T>
void ReserveForWriting(std::vector<T>& v, size_t room, size_t expected) {
  if (v.capacity() >= room) return;
  v.reserve(room);
  PrepareForWriting(v.data() + v.size(), std::min(expected, v.capacity() - v.size()) * sizeof(T));
}
// The same for a table written anew from its start (its elements are
// dropped, not copied, where new memory is taken), the whole room faulted in.
template <typename T>
void ReserveEmptyForWriting(std::vector<T>& v, size_t room) {
  if (v.capacity() >= room) return;
  v.clear();
  ReserveForWriting(v, room, room);
}

}  // namespace plat
