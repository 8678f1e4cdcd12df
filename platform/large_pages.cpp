/*
 * Hands out heap blocks in whole 2 MB units with a huge-page hint, and pre-faults ranges by
 * madvise, whose refusal only the second reports.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it
#endif

namespace plat {

namespace {
constexpr size_t kLargePage = size_t(2) << 20;
}

void* AllocateLargePageMemory(size_t bytes) {
  // Rounding up below would wrap past the top of size_t.
  if (bytes > ~size_t(0) - kLargePage) return nullptr;
  // 3 MB becomes 4 MB; 0 stays 0 and is replaced by one large page below.
  const size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  void* const memory = std::aligned_alloc(kLargePage, whole == 0 ? kLargePage : whole);
  if (memory != nullptr) madvise(memory, whole == 0 ? kLargePage : whole, MADV_HUGEPAGE);
  return memory;
}

void FreeLargePageMemory(void* memory) { std::free(memory); }

bool PrepareForWriting(void* memory, size_t bytes) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
  if (memory == nullptr || bytes < page) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  if (start > UINTPTR_MAX - bytes - page) return false;
  // Whole pages: the ones the range touches lie in the same mappings.
  const uintptr_t first = start & ~(page - 1);
  // With 4096-byte pages, start 5000 and 5000 bytes give 4096 to 12288, two pages.
  const uintptr_t end = (start + bytes + page - 1) & ~(page - 1);
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

}  // namespace plat
