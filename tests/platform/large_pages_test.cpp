// Memory faulted in ahead of writing: the contents stay, odd ranges are
// harmless, and where the system takes the advice the writes that follow
// no longer fault page by page.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "platform/large_pages.h"

namespace large_pages_test {

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace

TEST(PrepareForWriting, ContentsStayAndOddRangesAreHarmless) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(1) << 20);
  for (size_t i = 0; i < 300000; ++i) bytes.push_back(uint8_t(i * 7 + 3));
  // Unaligned at both ends, over written and reserved bytes alike.
  plat::PrepareForWriting(bytes.data() + 1, bytes.capacity() - 2);
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], uint8_t(i * 7 + 3)) << i;
  EXPECT_FALSE(plat::PrepareForWriting(nullptr, size_t(1) << 20));
  EXPECT_FALSE(plat::PrepareForWriting(bytes.data(), 0));
  EXPECT_FALSE(plat::PrepareForWriting(bytes.data(), (size_t(64) << 10) - 1));  // too few to be worth a call
  EXPECT_FALSE(plat::PrepareForWriting(reinterpret_cast<void*>(UINTPTR_MAX - 4096), size_t(1) << 20));
}

TEST(PrepareForWriting, FreshPagesPreparedDoNotFaultOneByOne) {
  constexpr size_t kBytes = size_t(8) << 20;  // a fresh mapping of its own
  std::vector<uint8_t> bytes;
  bytes.reserve(kBytes);
  if (!plat::PrepareForWriting(bytes.data(), kBytes)) GTEST_SKIP() << "the system does not fault in ahead";
  const long before = MinorFaults();
  bytes.resize(kBytes);  // writes every page
  EXPECT_LT(MinorFaults() - before, long(kBytes / 4096 / 8));
}

}  // namespace large_pages_test
