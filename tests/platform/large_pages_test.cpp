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
  EXPECT_FALSE(plat::PrepareForWriting(bytes.data(), 4095));  // less than a page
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

// A few pages are worth the call too: each trap costs more than the call
// takes for a page.
TEST(PrepareForWriting, TwoPagesArePrepared) {
  std::vector<uint8_t> bytes(size_t(1) << 20);
  if (!plat::PrepareForWriting(bytes.data(), bytes.size())) GTEST_SKIP() << "the system does not fault in ahead";
  EXPECT_TRUE(plat::PrepareForWriting(bytes.data() + 100, 8192));
  EXPECT_TRUE(plat::PrepareForWriting(bytes.data(), 4096));
}

// New room is reserved and the part about to be written faulted in; a
// capacity already there is kept as it is (no new memory, no call), and the
// elements held stay.
TEST(ReserveForWriting, ReservesNewRoomAndKeepsRoomThereIs) {
  std::vector<int32_t> v = {7, 8, 9};
  plat::ReserveForWriting(v, 100000, 50000);
  ASSERT_GE(v.capacity(), 100000u);
  EXPECT_EQ(v, (std::vector<int32_t>{7, 8, 9}));
  const int32_t* kept = v.data();
  const size_t capacity = v.capacity();
  plat::ReserveForWriting(v, 1000, 1000);
  plat::ReserveForWriting(v, capacity, 1000000);  // the expected part is cut to the room
  EXPECT_EQ(v.data(), kept);
  EXPECT_EQ(v.capacity(), capacity);
  std::vector<double> empty;
  plat::ReserveForWriting(empty, 0, 10);
  EXPECT_EQ(empty.capacity(), 0u);
}

// A table written anew: where new memory is taken its old elements are
// dropped (nothing copied over); room already there keeps table and memory.
TEST(ReserveForWriting, EmptyFormDropsElementsOnlyWhereNewMemoryIsTaken) {
  std::vector<int32_t> v = {7, 8, 9};
  plat::ReserveEmptyForWriting(v, 100000);
  ASSERT_GE(v.capacity(), 100000u);
  EXPECT_TRUE(v.empty());
  v.assign(5, 4);
  const int32_t* kept = v.data();
  const size_t capacity = v.capacity();
  plat::ReserveEmptyForWriting(v, capacity);
  EXPECT_EQ(v.data(), kept);
  EXPECT_EQ(v, (std::vector<int32_t>(5, 4)));
  std::vector<double> empty;
  plat::ReserveEmptyForWriting(empty, 0);
  EXPECT_EQ(empty.capacity(), 0u);
}

TEST(ReserveForWriting, FreshRoomPreparedDoesNotFaultPageByPage) {
  constexpr size_t kCount = size_t(1) << 20;  // 8 MB of doubles: a fresh mapping of its own
  std::vector<double> v;
  plat::ReserveForWriting(v, kCount, kCount);
  if (!plat::PrepareForWriting(v.data(), 4096)) GTEST_SKIP() << "the system does not fault in ahead";
  const long before = MinorFaults();
  v.resize(kCount);  // writes every page
  EXPECT_LT(MinorFaults() - before, long(kCount * sizeof(double) / 4096 / 8));
}

}  // namespace large_pages_test
