#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace plat {

namespace {
constexpr size_t kLargePage = size_t(2) << 20;
}

void* AllocateLargePageMemory(size_t bytes) {
  if (bytes > ~size_t(0) - kLargePage) return nullptr;
  const size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  void* const memory = std::aligned_alloc(kLargePage, whole == 0 ? kLargePage : whole);
  if (memory != nullptr) madvise(memory, whole == 0 ? kLargePage : whole, MADV_HUGEPAGE);
  return memory;
}

void FreeLargePageMemory(void* memory) { std::free(memory); }

}  // namespace plat
