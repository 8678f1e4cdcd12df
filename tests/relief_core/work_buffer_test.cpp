// The work buffer: the merge of every combination mode against a numpy
// computation, the safety copy, aborts, the free-space guard and the rows
// kept for the next buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <filesystem>
#include <functional>

#include "frame/main_window.h"
#include "model/property_store.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_work_buffer.h"
#include "relief_test_support.h"
#include "support/save_kill.h"
#include "ui/popup_list.h"

namespace work_buffer_test {

namespace {

using relieftest::Bytes;
using relieftest::Csv;
using relieftest::Flat;
using relieftest::Header16;
using relieftest::HeaderFloat;

const int16_t E = -32767;
// The 3 x 3 fixture: the work buffer in grid order (row 0 at origin Y) and
// the relief's cells in file order (top row first). Empty source cells,
// empty target cells and values that leave the 16-bit range when added,
// subtracted, negated or multiplied.
const std::vector<std::vector<int16_t>> kSource = {{5, E, 300}, {32000, -32000, 7}, {-5, 32767, 200}};
const std::vector<int16_t> kTarget = {7, -9, 1000, 32000, 32000, E, 300, -32767, 200};
const float kZUnit = 0.01f;
const int16_t kHighest = 1000;

const int kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 19, 20, 27, 128 + 1, 128 + 20};

class WorkBufferTest : public relieftest::ReliefFolderTest {
 protected:
  void SetUp() override {
    relieftest::ReliefFolderTest::SetUp();
    ReliefCopyFreeSpaceGuard = 0;
  }
  void TearDown() override {
    FreeReliefRows(grid_);
    ReliefCopyFreeSpaceGuard = 0;
    ReliefMergeWidestLoop = 512;
    ReliefSpareRowsBytes = size_t(64) << 20;
    relieftest::ReliefFolderTest::TearDown();
  }
  void PutTarget(float zUnit = kZUnit) {
    Put("RELAR0.TMR", Bytes(Header16(3, 3, zUnit, -32767, kHighest), kTarget));
  }
  // A generator's run: open, write each row by y, close with the mode.
  void RunGenerator(TReliefCombineMode mode, int32_t keep = 0) {
    int index = -1;
    ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
    EXPECT_EQ(index, 0);
    for (int r = 0; r < 3; ++r) {
      SelectReliefRowIndexAtY(grid_, index, grid_.header.originY + float(r) * grid_.header.stepY);
      ASSERT_EQ(index, r);
      memcpy(ReliefRowBuffer, kSource[size_t(r)].data(), 6);
    }
    CloseReliefWorkBuffer(grid_, keep, mode);
  }
  // save rewrites name (before) as after through a whole-file save killed
  // at each step, its parts written at passes 1, 2, 4 and 5: name is whole,
  // the old file up to the exchange, the new one from it on; at the
  // exchange the old file still waits as aside.
  void ExpectKilledSavesLeaveOldOrNew(const std::string& name, const std::string& aside, const std::string& before,
                                      const std::string& after, const std::function<void()>& save) {
    const struct {
      TSavePoint point;
      int pass;
      bool isNew;
    } cases[] = {
        {kSavePartWritten, 1, false}, {kSavePartWritten, 2, false}, {kSavePartWritten, 4, false},
        {kSavePartWritten, 5, false}, {kSaveFlushed, 1, false},     {kSaveBeforeRename, 1, false},
        {kSaveExchanged, 1, true},    {kSaveAfterRename, 1, true},
    };
    for (const auto& c : cases) {
      Put(name, before);
      std::filesystem::remove(dir_ / aside);
      ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, save, c.pass)) << int(c.point) << "/" << c.pass;
      EXPECT_TRUE(Get(name) == (c.isNew ? after : before)) << int(c.point) << "/" << c.pass;
      if (c.point == kSaveExchanged) {
        EXPECT_TRUE(Get(aside) == before) << "the old file, still to be removed";
      }
    }
  }

  // The work buffer opened over the current relief, every cell without height.
  ::testing::AssertionResult OpenEmptyBuffer() {
    int index = -1;
    if (!OpenReliefWorkBuffer(grid_, index)) return ::testing::AssertionFailure() << "not opened";
    for (const auto& row : grid_.rows16)
      if (!std::all_of(row.begin(), row.end(), [](int16_t v) { return v == E; }))
        return ::testing::AssertionFailure() << "a cell with height in a new buffer";
    return ::testing::AssertionSuccess();
  }
  // Random heights in the buffer, one cell in four without.
  void FillRandomCells(uint32_t& seed) {
    for (auto& row : grid_.rows16)
      for (int16_t& cell : row) {
        seed = seed * 1103515245u + 12345u;
        cell = (seed >> 30) == 0 ? E : int16_t(int(seed >> 12) % 20000 - 10000);
      }
  }

  TReliefGrid grid_;
};

// Each mode's merged relief is kept under a name of its own and numpy
// checks them all in one run.
TEST_F(WorkBufferTest, EveryModeMatchesNumpy) {
  std::vector<std::vector<std::string>> checks;
  for (int mode : kModes) {
    PutTarget();
    RunGenerator(TReliefCombineMode(mode));
    EXPECT_EQ(ErrorCode, 0) << mode;
    const std::string merged = "MODE" + std::to_string(mode) + ".TMR";
    Put(merged, Get("RELAR0.TMR"));
    checks.push_back({"merge", merged, "i2", std::to_string(mode), "0.01", std::to_string(kHighest), "3", "3",
                      Csv(Flat(kSource)), Csv(kTarget)});
  }
  EXPECT_TRUE(CheckAll(checks));
}

// Rows wider than one vector: eight cells at a time and the rest one by one.
TEST_F(WorkBufferTest, WideRowsMatchNumpy) {
  const int rows = 4, cols = 21;
  std::vector<int16_t> source(size_t(rows * cols)), target(source.size());
  const int16_t extremes[] = {E, -32768, -32766, 32767, 32766, 0, 1, -1};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int16_t(seed >> 8); };
  for (size_t i = 0; i < source.size(); ++i) {
    source[i] = i % 5 == 0 ? extremes[(i / 5) % 8] : next();
    target[i] = i % 7 == 0 ? extremes[(i / 7 + 3) % 8] : int16_t(next() / 64);
  }
  std::vector<std::vector<std::string>> checks;
  for (int mode : kModes) {
    Put("RELAR0.TMR", Bytes(Header16(rows, cols, 0.0003f, -32767, 12000), target));
    int index = 0;
    ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
    for (int r = 0; r < rows; ++r)
      memcpy(grid_.rows16[size_t(r)].data(), source.data() + size_t(r * cols), size_t(cols) * 2);
    CloseReliefWorkBuffer(grid_, -1, TReliefCombineMode(mode));
    const std::string merged = "MODE" + std::to_string(mode) + ".TMR";
    Put(merged, Get("RELAR0.TMR"));
    checks.push_back({"merge", merged, "i2", std::to_string(mode), "0.0003", "12000", std::to_string(rows),
                      std::to_string(cols), Csv(source), Csv(target)});
  }
  EXPECT_TRUE(CheckAll(checks));
}

TEST_F(WorkBufferTest, SafetyCopyIsTheBufferInGridOrder) {
  PutTarget();
  RunGenerator(kRelMinClear);
  // Written after the merge: mode 20 stored 0 where the buffer was empty.
  std::vector<int16_t> expected = Flat(kSource);
  for (int16_t& v : expected)
    if (v == E) v = 0;
  EXPECT_TRUE(Check({"copy", "ROSICH.TMR", "i2", "3", "3", Csv(expected)}));
  PutTarget();
  RunGenerator(kRelMax);
  EXPECT_TRUE(Check({"copy", "ROSICH.TMR", "i2", "3", "3", Csv(Flat(kSource))}));
  const std::string copy = Get("ROSICH.TMR");
  TReliefHeader h;
  memcpy(&h, copy.data(), 128);
  EXPECT_EQ(+h.rows, 3);
  EXPECT_EQ(+h.zUnit, kZUnit) << "the buffer's cells are in the relief's Z units";
}

// The safety copy as one plain write of the buffer makes it: the header
// with the range of the buffer's own cells (the lowest with a height, the
// highest of all; both 0 when no cell is above the empty value) and the rows
// in grid order.
std::string PlainSafetyCopy(const TReliefGrid& g) {
  TReliefHeader h = g.header;
  memset(h.rowTable, 0, sizeof h.rowTable);
  int16_t lowest = 32767, highest = E;
  // The header's place first, written at the end; reserved at once: grown
  // row by row, each larger string is a large block the sanitizer's
  // allocator maps fresh.
  std::string copy(sizeof h, '\0');
  copy.reserve(sizeof h + (g.rows16.empty() ? 0 : g.rows16.size() * g.rows16[0].size() * 2));
  for (const auto& row : g.rows16) {
    for (const int16_t c : row) {
      if (c != E && c < lowest) lowest = c;
      if (c > highest) highest = c;
    }
    copy.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  }
  h.lowestCell = highest == E ? 0 : lowest;
  h.highestCell = highest == E ? 0 : highest;
  memcpy(copy.data(), &h, sizeof h);
  return copy;
}

// A buffer of the given size: random cells among the extremes, only empty
// cells, only the two lowest values, empty but for one cell in the last
// place (the end of the last part), or heights above 1000 among empty cells
// (an empty cell taken for a height would be the lowest).
enum class TFill { kRandom, kEmpty, kLowest, kLastOnly, kHighAmongEmpty };
void FillBuffer(TReliefGrid& g, int rows, int cols, TFill fill, uint32_t seed) {
  g.header = Header16(rows, cols, kZUnit, -123, 456);  // a range the copy must not keep
  ASSERT_TRUE(AllocateRelief16Rows(g));
  const int16_t extremes[] = {E, -32768, -32766, 32767, 32766, 0, 1, -1};
  size_t i = 0;
  for (auto& row : g.rows16)
    for (int16_t& c : row) {
      seed = seed * 1103515245u + 12345u;
      switch (fill) {
        case TFill::kRandom: c = (seed >> 28) < 3 ? extremes[(seed >> 8) % 8] : int16_t(seed >> 12); break;
        case TFill::kEmpty: c = E; break;
        case TFill::kLowest: c = (seed >> 20) % 2 ? E : int16_t(-32768); break;
        case TFill::kLastOnly: c = ++i == size_t(rows) * size_t(cols) ? int16_t(-5) : E; break;
        case TFill::kHighAmongEmpty: c = (seed >> 28) < 5 ? E : int16_t(1000 + (seed >> 12) % 30000); break;
      }
    }
}

// The copy goes out in parts; whatever the size, it is the plain write's
// copy byte for byte.
TEST_F(WorkBufferTest, SafetyCopyIsThePlainCopyOfEveryBuffer) {
  const struct {
    int rows, cols;
    TFill fill;
  } cases[] = {
      {1, 1, TFill::kRandom},     {3, 7, TFill::kRandom},      {2, 15, TFill::kRandom},
      {5, 17, TFill::kRandom},    {300, 2001, TFill::kRandom}, {40, 32768, TFill::kRandom},
      {3, 0, TFill::kRandom},     {4, 9, TFill::kEmpty},       {6, 33, TFill::kLowest},
      {300, 2001, TFill::kLastOnly}, {1, 16, TFill::kLastOnly},
      // one row wider than a part; rows of which a part holds one (odd
      // widths); more rows in a part than one gathered host write takes
      {1, 600001, TFill::kRandom}, {3, 262145, TFill::kRandom}, {3000, 3, TFill::kRandom},
      {2100, 5, TFill::kLastOnly}, {5, 17, TFill::kHighAmongEmpty}, {300, 2001, TFill::kHighAmongEmpty},
  };
  // The copy's range by every loop width (the processor's widest first).
  for (const int width : {512, 256, 128, 0}) {
    ReliefMergeWidestLoop = width;
    uint32_t seed = 99;
    for (const auto& c : cases) {
      TReliefGrid g;
      ASSERT_NO_FATAL_FAILURE(FillBuffer(g, c.rows, c.cols, c.fill, seed++));
      ErrorCode = 0;
      WriteReliefSafetyCopy(g);
      EXPECT_EQ(ErrorCode, 0);
      const std::string copy = Get("ROSICH.TMR"), plain = PlainSafetyCopy(g);
      ASSERT_EQ(copy.size(), plain.size()) << c.rows << " x " << c.cols;
      EXPECT_TRUE(copy == plain) << c.rows << " x " << c.cols << " fill " << int(c.fill) << " width " << width;
      EXPECT_FALSE(Exists("ROSICH.$$$"));
    }
  }
  ReliefMergeWidestLoop = 512;
}

// Killed at any step of its save, the safety copy is the one before or the
// new one, whole: never a copy with the rows of one and the header of the
// other.
TEST_F(WorkBufferTest, AKilledSafetyCopyLeavesTheOldOrTheNewCopy) {
  TReliefGrid g;
  ASSERT_NO_FATAL_FAILURE(FillBuffer(g, 40, 32768, TFill::kRandom, 7));  // 2.5 MB: rows in three parts
  WriteReliefSafetyCopy(g);
  const std::string before = Get("ROSICH.TMR");
  ASSERT_NO_FATAL_FAILURE(FillBuffer(g, 40, 32768, TFill::kRandom, 8));
  const std::string after = PlainSafetyCopy(g);
  ASSERT_NE(before, after);
  ASSERT_NO_FATAL_FAILURE(
      ExpectKilledSavesLeaveOldOrNew("ROSICH.TMR", "ROSICH.$$$", before, after, [&] { WriteReliefSafetyCopy(g); }));
  SaveStepHook = nullptr;
}

// A disk that fills up anywhere in the copy's parts (a gathered write that
// comes short) fails the copy once, in words, and keeps the copy before.
TEST_F(WorkBufferTest, AFullDiskKeepsTheSafetyCopyBefore) {
  const struct {
    int rows, cols;
    int64_t limit;
  } cases[] = {
      {40, 32768, 0},       {40, 32768, 100},     {40, 32768, 131},  // header, first row
      {40, 32768, 1500001}, {40, 32768, 2621567},                    // second part, last byte
      {3000, 3, 129},       {3000, 3, 128 + 2 * 3 * 1500 + 1},       // many rows in one part
  };
  uint32_t seed = 5;
  for (const auto& c : cases) {
    TReliefGrid g;
    ASSERT_NO_FATAL_FAILURE(FillBuffer(g, c.rows, c.cols, TFill::kRandom, seed++));
    const std::string before = "the copy before";
    Put("ROSICH.TMR", before);
    std::filesystem::remove(dir_ / "transcript.txt");
    Answer("key Enter\n");
    ErrorCode = 0;
    plat::gDiskBytesLeft = c.limit;
    WriteReliefSafetyCopy(g);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ErrorCode, 1011) << c.rows << " x " << c.cols << " limit " << c.limit;
    EXPECT_EQ(MessageBoxes(), 1) << c.limit;
    EXPECT_EQ(Get("ROSICH.TMR"), before) << c.limit;
    EXPECT_FALSE(Exists("ROSICH.$$$")) << c.limit;
    ErrorCode = 0;
    WriteReliefSafetyCopy(g);  // with room again
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(Get("ROSICH.TMR") == PlainSafetyCopy(g)) << c.limit;
  }
}

// The merge as one read of the whole relief file, merged in memory and
// written in one piece: the file's row j meets the buffer's row rows - 1 - j
// where the file holds it whole, the header takes the range of every cell,
// and the file keeps the cells it held (at most rows x cells per row).
std::string WholeFileMerge(const std::string& file, TReliefGrid g, TReliefCombineMode mode) {
  TReliefHeader h;
  memcpy(&h, file.data(), sizeof h);
  const size_t columns = h.cellsPerRow;
  const size_t present = std::min(size_t(h.rows) * columns, (file.size() - sizeof h) / 2);
  std::vector<int16_t> cells(present);
  if (present > 0) memcpy(cells.data(), file.data() + sizeof h, present * 2);
  int16_t lowest = 32767, highest = -32767;
  const int gridRows = int(g.rows16.size());
  const int n = std::min<int>(int(columns), g.rows16.empty() ? 0 : int(g.rows16[0].size()));
  for (size_t at = 0; columns > 0 && at < present; at += columns) {
    const size_t got = std::min(columns, present - at);
    const int source = gridRows - 1 - int(at / columns);
    size_t k = 0;
    if (got == columns && source >= 0) {
      CombineRow16(g.rows16[size_t(source)].data(), cells.data() + at, n, mode, h.highestCell, h.zUnit, lowest,
                   highest);
      k = size_t(n);
    }
    for (; k < got; ++k) {
      lowest = std::min(lowest, cells[at + k]);
      highest = std::max(highest, cells[at + k]);
    }
  }
  h.lowestCell = lowest;
  h.highestCell = highest;
  return Bytes(h, cells);
}

// A relief file of rows x cols random cells (among them the extremes and
// empty cells), its length changed by `extra` bytes (negative: cut short).
std::string RandomRelief(int rows, int cols, long extra, uint32_t seed) {
  std::vector<int16_t> cells(size_t(rows) * size_t(cols));
  const int16_t extremes[] = {E, -32768, -32766, 32767, 32766, 0, 1, -1};
  for (int16_t& c : cells) {
    seed = seed * 1103515245u + 12345u;
    c = (seed >> 28) < 3 ? extremes[(seed >> 8) % 8] : int16_t(int(seed >> 12) % 20000 - 10000);
  }
  std::string file = Bytes(Header16(rows, cols, 0.0003f, -10000, 12000), cells);
  if (extra < 0) file.resize(file.size() - size_t(-extra));
  else file.append(size_t(extra), '\x5A');
  return file;
}

// The merge reads, merges and writes the relief file part by part; for
// every size, length and mode it is the whole-file merge byte for byte.
TEST_F(WorkBufferTest, TheMergeInPartsIsTheWholeFileMerge) {
  const struct {
    int rows, cols;
    long extra;
  } cases[] = {
      {3, 5, 0},          {3, 5, -6},        {3, 5, 8},          {600, 1001, 0},    {600, 1001, -2002 * 300 - 6},
      {600, 1001, 2},     {40, 32768, 0},    {40, 32768, -65536 * 17 - 2}, {40, 32768, -65536 * 40}, {4, 0, 0},
      {3, 5, -28},        {3, 5, -30},  // one cell after the header, the header alone
  };
  uint32_t seed = 5;
  for (const auto& c : cases)
    for (const int mode : {1, 5, 7, 20}) {
      const std::string file = RandomRelief(c.rows, c.cols, c.extra, seed++);
      Put("RELAR0.TMR", file);
      TReliefGrid g;
      int index = 0;
      ASSERT_TRUE(OpenReliefWorkBuffer(g, index));
      uint32_t s = seed * 7919u;
      for (auto& row : g.rows16)
        for (int16_t& cell : row) {
          s = s * 1103515245u + 12345u;
          cell = (s >> 29) == 0 ? E : int16_t(s >> 16);
        }
      const std::string expected = WholeFileMerge(file, g, TReliefCombineMode(mode));
      CloseReliefWorkBuffer(g, -1, TReliefCombineMode(mode));
      EXPECT_EQ(ErrorCode, 0);
      const std::string merged = Get("RELAR0.TMR");
      EXPECT_EQ(merged.size(), expected.size()) << c.rows << " x " << c.cols << " " << c.extra << " mode " << mode;
      EXPECT_TRUE(merged == expected) << c.rows << " x " << c.cols << " " << c.extra << " mode " << mode;
      EXPECT_FALSE(Exists("RELAR0.$MG"));
    }
}

// The close leaves the relief and the copy of the merge followed by the
// copy, byte for byte, and the copy holds the rows as the merge left them
// (mode 20 and above set empty cells to 0): for every mode, buffers
// smaller, larger and as large as the relief (rows the merge does not
// meet), short files, widths that are no multiple of 8, buffers without a
// height, through the file and with the relief held in memory.
TEST_F(WorkBufferTest, TheCloseIsTheMergeThenTheCopy) {
  const struct {
    int fileRows, fileCols;
    long extra;
    int rows, cols;
    TFill fill;
  } cases[] = {
      {7, 13, 0, 7, 13, TFill::kRandom},       {7, 13, 0, 4, 9, TFill::kRandom},
      {7, 13, 0, 11, 21, TFill::kRandom},      {7, 13, 0, 11, 5, TFill::kRandom},
      {7, 13, 0, 3, 30, TFill::kRandom},       {7, 13, -26 * 3 - 4, 7, 13, TFill::kRandom},
      {300, 1001, 0, 300, 1001, TFill::kRandom}, {300, 1001, -2002 * 200, 300, 1001, TFill::kRandom},
      {300, 1001, 0, 310, 999, TFill::kEmpty}, {9, 17, 0, 9, 17, TFill::kLowest},
      {9, 17, 0, 12, 17, TFill::kLastOnly},    {9, 17, 0, 1, 17, TFill::kLastOnly},
      {9, 17, -34 * 9, 9, 17, TFill::kRandom},  // the header alone
  };
  uint32_t seed = 41;
  for (const bool held : {false, true})
    for (const auto& c : cases)
      for (const int mode : kModes) {
        const std::string file = RandomRelief(c.fileRows, c.fileCols, c.extra, seed);
        const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols) + " on " +
                                 std::to_string(c.fileRows) + " x " + std::to_string(c.fileCols) + " " +
                                 std::to_string(c.extra) + " mode " + std::to_string(mode) + (held ? " held" : "");
        std::string relief[2], copy[2], plain;
        for (int road = 0; road < 2; ++road) {
          Put("RELAR0.TMR", file);
          Put("ROSICH.TMR", "an older copy");
          ErrorCode = 0;
          if (held) {
            ASSERT_TRUE(HoldReliefInMemory()) << what;
          }
          TReliefGrid g;
          ASSERT_NO_FATAL_FAILURE(FillBuffer(g, c.rows, c.cols, c.fill, seed + 1));
          ErrorCode = 0;
          if (road == 0) {  // the merge, then a copy that reads every row
            MergeGridIntoCurrentRelief(g, TReliefCombineMode(mode));
            if (ErrorCode == 0) WriteReliefSafetyCopy(g);
            plain = PlainSafetyCopy(g);
            FreeReliefRows(g);
          } else {  // the close, which writes the copy over the relief's old file
            CloseReliefWorkBuffer(g, 0, TReliefCombineMode(mode));
            EXPECT_FALSE(Exists("ROSICH.$$$")) << what;
            EXPECT_FALSE(Exists("RELAR0.$MG")) << what;
          }
          EXPECT_EQ(ErrorCode, 0) << what;
          if (held) ReleaseReliefFromMemory();
          relief[road] = Get("RELAR0.TMR");
          copy[road] = Get("ROSICH.TMR");
        }
        EXPECT_TRUE(relief[1] == relief[0]) << what;
        ASSERT_EQ(copy[1].size(), copy[0].size()) << what;
        EXPECT_TRUE(copy[1] == copy[0]) << what;
        EXPECT_TRUE(copy[1] == plain) << what;
        seed += 2;
      }
}

// Killed at any step of the merge, the relief is the one before or the
// merged one, whole; a full disk keeps the one before and writes no copy.
TEST_F(WorkBufferTest, AKilledOrFullMergeLeavesTheOldOrTheNewRelief) {
  const std::string before = RandomRelief(40, 32768, 0, 3);  // 2.5 MB: three parts
  Put("RELAR0.TMR", before);
  TReliefGrid g;
  int index = 0;
  ASSERT_TRUE(OpenReliefWorkBuffer(g, index));
  FillRelief16(g, 77);
  const std::string after = WholeFileMerge(before, g, kRelMax);
  ASSERT_NE(before, after);
  ASSERT_NO_FATAL_FAILURE(ExpectKilledSavesLeaveOldOrNew("RELAR0.TMR", "RELAR0.$MG", before, after,
                                                         [&] { CloseReliefWorkBuffer(g, -1, kRelMax); }));
  Put("RELAR0.TMR", before);
  std::filesystem::remove(dir_ / "RELAR0.$MG");
  Answer("key Enter\n");
  plat::gDiskBytesLeft = 1500000;
  CloseReliefWorkBuffer(g, 0, kRelMax);
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before);
  EXPECT_FALSE(Exists("RELAR0.$MG"));
  EXPECT_FALSE(Exists("ROSICH.TMR")) << "no safety copy of a failed merge";
}

// Killed at any step of a close, the relief and the safety copy are each
// the one before or the new one, whole. Between the two saves the relief's
// old file waits under the copy's temporary, which the copy then writes over;
// a close after any kill, over what it left, ends as a close from a clean
// folder would. With the free-space guard on, the old relief is removed as
// before and the copy made anew.
TEST_F(WorkBufferTest, AKilledCloseLeavesTheOldOrTheNewReliefAndCopy) {
  const std::string before = RandomRelief(40, 32768, 0, 3) + "tail";  // three parts each; longer than the copy
  const std::string copyBefore = "the copy before";
  TReliefGrid g;
  Put("RELAR0.TMR", before);
  int index = 0;
  ASSERT_TRUE(OpenReliefWorkBuffer(g, index));
  FillRelief16(g, 77);
  g.rows16[5][7] = -300;
  const std::string after = WholeFileMerge(before, g, kRelMax), copyAfter = PlainSafetyCopy(g);
  ASSERT_NE(before, after);
  // Parts written: the relief's header, three parts and its header again
  // (1-5), then the copy's header, which takes the range the merge
  // gathered, and three parts (6-9).
  const struct {
    TSavePoint point;
    int pass;
    bool reliefNew, copyNew;
    const char* copyTemp;  // ROSICH.$$$: "r" the old relief, "c" the old copy, "" none, "?" any
  } cases[] = {
      {kSavePartWritten, 3, false, false, ""},  {kSaveBeforeRename, 1, false, false, ""},
      {kSaveExchanged, 1, true, false, ""},     {kSaveAfterRename, 1, true, false, "r"},
      {kSavePartWritten, 6, true, false, "?"},  {kSavePartWritten, 8, true, false, "?"},
      {kSavePartWritten, 9, true, false, "?"},  {kSaveBeforeRename, 2, true, false, "?"},
      {kSaveExchanged, 2, true, true, "c"},     {kSaveAfterRename, 2, true, true, ""},
  };
  auto clean = [&] {
    Put("RELAR0.TMR", before);
    Put("ROSICH.TMR", copyBefore);
    std::filesystem::remove(dir_ / "RELAR0.$MG");
    std::filesystem::remove(dir_ / "ROSICH.$$$");
  };
  auto close = [&] {
    TReliefGrid c = g;  // the close frees its rows
    ErrorCode = 0;
    CloseReliefWorkBuffer(c, 0, kRelMax);
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(int(c.point)) + "/" + std::to_string(c.pass);
    clean();
    ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, close, c.pass)) << what;
    EXPECT_TRUE(Get("RELAR0.TMR") == (c.reliefNew ? after : before)) << what;
    EXPECT_TRUE(Get("ROSICH.TMR") == (c.copyNew ? copyAfter : copyBefore)) << what;
    if (*c.copyTemp == 0) {
      EXPECT_FALSE(Exists("ROSICH.$$$")) << what;
    } else if (*c.copyTemp != '?') {
      EXPECT_TRUE(Get("ROSICH.$$$") == (*c.copyTemp == 'r' ? before : copyBefore)) << what;
    }
    Put("RELAR0.TMR", before);  // the next close over the leftovers
    close();
    EXPECT_EQ(ErrorCode, 0) << what;
    EXPECT_TRUE(Get("RELAR0.TMR") == after) << what;
    EXPECT_TRUE(Get("ROSICH.TMR") == copyAfter) << what;
    EXPECT_FALSE(Exists("ROSICH.$$$")) << what;
    EXPECT_FALSE(Exists("RELAR0.$MG")) << what;
  }
  clean();
  ReliefCopyFreeSpaceGuard = 1;
  ASSERT_TRUE(torvtest::RunSaveKilledAt(kSaveAfterRename, close, 1));
  EXPECT_TRUE(Get("RELAR0.TMR") == after);
  EXPECT_FALSE(Exists("RELAR0.$MG")) << "the old relief removed";
  EXPECT_FALSE(Exists("ROSICH.$$$")) << "and not passed on";
  ReliefCopyFreeSpaceGuard = 0;
  FreeReliefRows(g);
}

TEST_F(WorkBufferTest, ModeExamples) {
  const struct {
    int mode;
    int16_t source, target, highest;
    float zUnit;
    int16_t result;
  } cases[] = {
      {1, 5, 7, 0, 1, 7},          {2, 5, 7, 0, 1, 5},           {8, 5, 7, 0, 1, -5},
      {8, 5, -9, 0, 1, -9},        {6, 123, 300, 1000, 1, 700},  {6, E, 300, 1000, 1, 300},
      {7, 300, 200, 0, 0.01f, 600}, {7, 300, 200, 0, 1, 32767},  {7, -300, 200, 0, 1, -32766},
      {4, 30000, 30000, 0, 1, 32767}, {5, 30000, -30000, 0, 1, -32766}, {3, 32767, 0, 0, 1, -32766},
      {20, E, 5, 0, 1, 0},         {20, E, -5, 0, 1, -5},        {129, 1, 7, 0, 1, 7},
  };
  for (const auto& c : cases) {
    int16_t s = c.source, t = c.target, lo = 32767, hi = -32767;
    CombineRow16(&s, &t, 1, TReliefCombineMode(c.mode), c.highest, c.zUnit, lo, hi);
    EXPECT_EQ(t, c.result) << "mode " << c.mode << " source " << c.source << " target " << c.target;
    EXPECT_EQ(lo, t);
    EXPECT_EQ(hi, t);
  }
}

TEST_F(WorkBufferTest, FloatMergeMatchesNumpy) {
  const float N = -9999.999f;
  const std::vector<std::vector<float>> source = {{0.5f, N, 3.0f}, {9000.0f, -2.0f, 1.25f}, {-0.5f, 4.0f, N}};
  const std::vector<float> target = {1.0f, -3.0f, 2.0f, 5000.0f, 0.0f, N, 3.0f, -7.5f, 2.5f};
  std::vector<std::vector<std::string>> checks;
  for (int mode : kModes) {
    Put("SRELAR0.TMR", Bytes(HeaderFloat(3, 3, -7.5f, 8.0f), target));
    TReliefGrid g;
    g.header = HeaderFloat(3, 3);
    ASSERT_TRUE(AllocateFloatReliefRows(g));
    g.rowsFloat = source;
    QuietFileError = 0;
    CommitFloatReliefToWork(g, 1, TReliefCombineMode(mode));
    EXPECT_FALSE(g.HasRows());
    EXPECT_EQ(QuietFileError, 0) << mode;
    const std::string merged = "SMODE" + std::to_string(mode) + ".TMR";
    Put(merged, Get("SRELAR0.TMR"));
    checks.push_back(
        {"merge", merged, "f4", std::to_string(mode), "1", "8", "3", "3", Csv(Flat(source)), Csv(target)});
    EXPECT_TRUE(Exists("ROSICH.TMR"));
  }
  EXPECT_TRUE(CheckAll(checks));
}

TEST_F(WorkBufferTest, SixteenBitBufferMergesIntoAFloatReliefInMm) {
  grid_.header = Header16(1, 3, 0.01f, 0, 0, 10, 20, 5.0f);
  ASSERT_TRUE(AllocateRelief16Rows(grid_));
  grid_.rows16 = {{100, E, -50}};
  ConvertWorkBufferToFloat(grid_);
  ASSERT_EQ(grid_.rowsFloat.size(), 1u);
  EXPECT_FLOAT_EQ(grid_.rowsFloat[0][0], 6.0f);
  EXPECT_EQ(grid_.rowsFloat[0][1], -9999.999f);
  EXPECT_FLOAT_EQ(grid_.rowsFloat[0][2], 4.5f);
  EXPECT_EQ(+grid_.header.cellFormat, 10);
}

TEST_F(WorkBufferTest, EscDuringTheMergeLeavesTheReliefByteIdentical) {
  PutTarget();
  const std::string before = Get("RELAR0.TMR");
  int index = 0;
  ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
  FillRelief16(grid_, 1234);
  Answer("key Enter\n");  // yes, abort
  PushKeyCode(27);
  CloseReliefWorkBuffer(grid_, 0, kRelCopy);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists("ROSICH.TMR")) << "no safety copy of an aborted merge";
  EXPECT_FALSE(Exists("RELAR0.$MG"));
  EXPECT_FALSE(grid_.HasRows()) << "the buffer is freed in every case";
  // A pending error at the close skips the merge.
  ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
  FillRelief16(grid_, 1234);
  ErrorCode = 1;
  CloseReliefWorkBuffer(grid_, 0, kRelCopy);
  EXPECT_EQ(Get("RELAR0.TMR"), before);
}

TEST_F(WorkBufferTest, FloatMergeAbortLeavesTheReliefByteIdentical) {
  const std::vector<float> target(9, 1.0f);
  Put("SRELAR0.TMR", Bytes(HeaderFloat(3, 3, 1, 2), target));
  const std::string before = Get("SRELAR0.TMR");
  TReliefGrid g;
  g.header = HeaderFloat(3, 3);
  ASSERT_TRUE(AllocateFloatReliefRows(g));
  FillFloatReliefCells(g, 4.0f);
  PushKeyCode(27);  // no toolkit in this test: Esc is taken as confirmed
  QuietFileError = 0;
  CommitFloatReliefToWork(g, 1, kRelCopy);
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_EQ(Get("SRELAR0.TMR"), before);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(WorkBufferTest, FreeSpaceGuardSkipsOnlyTheSafetyCopy) {
  PutTarget();
  const std::string before = Get("RELAR0.TMR");
  // A guard above the free bytes less 2 MB: the merge happens, the copy not.
  ReliefCopyFreeSpaceGuard = std::max<int32_t>(GetDiskFreeClamped(0) - 2097152 + 1, 1);
  RunGenerator(kRelMax);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NE(Get("RELAR0.TMR"), before) << "the merge happened";
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ReliefCopyFreeSpaceGuard = 1;  // room enough
  PutTarget();
  RunGenerator(kRelMax);
  EXPECT_TRUE(Exists("ROSICH.TMR"));
}

TEST_F(WorkBufferTest, HeightRangeWarningOnce) {
  PutTarget();
  Answer("key Enter\nkey Enter\n");
  CheckReliefHeightRange();  // the fixture reaches -32767
  EXPECT_EQ(MessageBoxes(), 1);
  const std::string t = Transcript();
  EXPECT_NE(t.find("nahe\\nan der Grenze"), std::string::npos) << t;
  Put("RELAR0.TMR", Bytes(Header16(1, 1, 0.01f, -32667, 32667), std::vector<int16_t>{0}));
  CheckReliefHeightRange();
  EXPECT_EQ(MessageBoxes(), 1) << "32667 is still within";
}

TEST_F(WorkBufferTest, KeptCopyIsMergedAgain) {
  EXPECT_EQ(CombineOperationReliefIntoWork(0, kRelCopy), 0);
  EXPECT_EQ(CombineOperationReliefIntoWork(5, kRelCopy), 0);
  PutTarget();
  RunGenerator(kRelMax);
  const std::string merged = Get("RELAR0.TMR");
  ASSERT_TRUE(plat::MoveFileByName("ROSICH.TMR", BuildObjectReliefName(5)) == 0);
  PutTarget();
  EXPECT_EQ(CombineOperationReliefIntoWork(5, kRelMax), 1);
  EXPECT_EQ(Get("RELAR0.TMR"), merged) << "the kept copy gives the same relief as the run";
  EXPECT_FALSE(Exists("ROSICH.TMR")) << "a re-merge writes no safety copy";
}

// The rows of a closed buffer serve the next one: it is empty again, and a
// relief of another size gets rows of its own size.
TEST_F(WorkBufferTest, AReusedBufferIsEmptyAndSizedForTheRelief) {
  PutTarget();
  RunGenerator(kRelMax);
  int index = -1;
  ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
  ASSERT_EQ(grid_.rows16.size(), 3u);
  for (const auto& row : grid_.rows16) EXPECT_EQ(row, std::vector<int16_t>(3, E));
  FillRelief16(grid_, 77);
  CloseReliefWorkBuffer(grid_, -1, kRelInactive);
  Put("RELAR0.TMR", Bytes(Header16(4, 5, kZUnit, 0, 0), std::vector<int16_t>(20, 0)));
  ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
  ASSERT_EQ(grid_.rows16.size(), 4u);
  for (const auto& row : grid_.rows16) EXPECT_EQ(row, std::vector<int16_t>(5, E));
}

// The close empties the rows behind its safety copy, part by part, for the
// next buffer of the size; whatever way a close ends (a copy written, no
// copy asked for, a disk that fills up between the copy's parts, an Esc
// before the merge, the free-space guard), the next buffer is empty and
// the copy before it was the buffer's cells. The relief is 2.5 MB: the
// copy goes out in three parts.
TEST_F(WorkBufferTest, EveryCloseLeavesTheNextBufferEmpty) {
  const struct {
    const char* what;
    int32_t keep;
    int64_t diskLeft;  // -1: room enough
    int16_t errorBefore;
    int32_t guard;
  } cases[] = {
      {"a copy", 0, -1, 0, 0},
      {"no copy", -1, -1, 0, 0},
      {"a disk full in the copy's second part", 0, 2621440 + 128 + 1500001, 0, 0},
      {"an Esc before the merge", 0, -1, 1, 0},
      {"the free-space guard", 0, -1, 0, 1},
      {"a copy again", 0, -1, 0, 0},
  };
  const std::string relief = RandomRelief(40, 32768, 0, 11);
  for (const auto& c : cases) {
    Put("RELAR0.TMR", relief);
    std::filesystem::remove(dir_ / "ROSICH.TMR");
    Answer("key Enter\n");
    ASSERT_TRUE(OpenEmptyBuffer()) << c.what;
    uint32_t seed = 17;
    FillRandomCells(seed);
    const std::string plain = PlainSafetyCopy(grid_);
    ErrorCode = c.errorBefore;
    ReliefCopyFreeSpaceGuard = c.guard > 0 ? std::numeric_limits<int32_t>::max() : 0;
    plat::gDiskBytesLeft = c.diskLeft;
    CloseReliefWorkBuffer(grid_, c.keep, kRelAdd);
    plat::gDiskBytesLeft = -1;
    ReliefCopyFreeSpaceGuard = 0;
    const bool copied = c.keep >= 0 && c.diskLeft < 0 && c.errorBefore == 0 && c.guard == 0;
    EXPECT_EQ(Exists("ROSICH.TMR"), copied) << c.what;
    if (copied) {
      EXPECT_TRUE(Get("ROSICH.TMR") == plain) << c.what;
    }
    EXPECT_TRUE(grid_.rows16.empty()) << c.what;
  }
  int index = -1;
  ASSERT_TRUE(OpenReliefWorkBuffer(grid_, index));
  for (const auto& row : grid_.rows16) ASSERT_TRUE(std::all_of(row.begin(), row.end(), [](int16_t v) { return v == E; }));
}

// Rows larger than the spare the close keeps for the next buffer are freed
// as they are; the spare lowered around the 2.5 MB relief, a close kept as
// spare and one beyond it lose nothing: the copy is the buffer's cells and
// merges back into the very relief the close made; a disk that fills up in
// the copy's second part leaves the merged relief and no copy; the next
// buffer is empty either way.
TEST_F(WorkBufferTest, RowsBeyondTheSpareLoseNothing) {
  const size_t bytes = size_t(40) * 32768 * 2;
  const struct {
    const char* what;
    size_t spare;
    int64_t diskLeft;  // -1: room enough
  } cases[] = {
      {"kept as spare", bytes, -1},
      {"beyond the spare", bytes - 1, -1},
      {"beyond the spare, a disk full in the copy's second part", bytes - 1, 2621440 + 128 + 1500001},
      {"kept as spare, a disk full in the copy's second part", bytes, 2621440 + 128 + 1500001},
      {"beyond the spare again", 1, -1},
  };
  const std::string relief = RandomRelief(40, 32768, 0, 23);
  uint32_t seed = 31;
  for (const auto& c : cases) {
    ReliefSpareRowsBytes = c.spare;
    Put("RELAR0.TMR", relief);
    std::filesystem::remove(dir_ / "ROSICH.TMR");
    std::filesystem::remove(dir_ / "RO000001.TMR");
    Answer("key Enter\n");
    ASSERT_TRUE(OpenEmptyBuffer()) << c.what;
    FillRandomCells(seed);
    const std::string plain = PlainSafetyCopy(grid_);
    ErrorCode = 0;
    plat::gDiskBytesLeft = c.diskLeft;
    CloseReliefWorkBuffer(grid_, 0, kRelAdd);
    plat::gDiskBytesLeft = -1;
    const std::string merged = Get("RELAR0.TMR");
    EXPECT_FALSE(merged == relief) << c.what << ": the merge comes before the copy";
    EXPECT_TRUE(grid_.rows16.empty()) << c.what;
    if (c.diskLeft < 0) {
      EXPECT_EQ(ErrorCode, 0) << c.what;
      ASSERT_TRUE(Exists("ROSICH.TMR")) << c.what;
      EXPECT_TRUE(Get("ROSICH.TMR") == plain) << c.what;
      // The copy restores the operation: merged again into the relief before.
      ASSERT_EQ(plat::MoveFileByName("ROSICH.TMR", BuildObjectReliefName(1)), 0) << c.what;
      Put("RELAR0.TMR", relief);
      EXPECT_EQ(CombineOperationReliefIntoWork(1, kRelAdd), 1) << c.what;
      EXPECT_TRUE(Get("RELAR0.TMR") == merged) << c.what << ": the copy does not give the relief back";
    } else {
      EXPECT_EQ(ErrorCode, 1011) << c.what;
      EXPECT_FALSE(Exists("ROSICH.TMR")) << c.what;
    }
    ASSERT_TRUE(OpenEmptyBuffer()) << c.what;
    CloseReliefWorkBuffer(grid_, -1, kRelInactive);
  }
}

// A kept copy shorter than its header says: the rows it lacks count as
// without height, which mode 20 merges as 0.
TEST_F(WorkBufferTest, AShortKeptCopyMergesItsRowsAndEmptyRest) {
  PutTarget();
  Put("SHORT.TMR", Bytes(Header16(3, 3, kZUnit, -5, 300), std::vector<int16_t>{5, E, 300}));
  ASSERT_TRUE(plat::MoveFileByName("SHORT.TMR", BuildObjectReliefName(6)) == 0);
  EXPECT_EQ(CombineOperationReliefIntoWork(6, kRelMinClear), 1);
  const std::string relief = Get("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 18u);
  std::vector<int16_t> cells(9);
  memcpy(cells.data(), relief.data() + 128, 18);
  // The copy's first row is grid row 0, the file's last row.
  EXPECT_EQ(cells, (std::vector<int16_t>{0, -9, 0, 0, 0, E, 5, -32767, 200}));
  TReliefHeader h;
  memcpy(&h, relief.data(), 128);
  EXPECT_EQ(h.lowestCell, -32767);
  EXPECT_EQ(h.highestCell, 200);
}

// Kept copies one after the other, as a recompute merges them: each gives
// the relief the merge rule gives from its cells (rows it lacks without
// height), whether it came in one read with its header (it fits the
// buffer a copy before left) or after it (one padded far beyond any copy
// before, or the first).
TEST_F(WorkBufferTest, KeptCopiesInARowMergeTheirOwnCells) {
  auto copy = [](const std::vector<int16_t>& cells, size_t padding = 0) {
    return Bytes(Header16(3, 3, kZUnit, -200, 300), cells) + std::string(padding, '\x55');
  };
  const struct {
    const char* what;
    std::string file;
    std::vector<int16_t> cells;  // in file order, 9 (without height where the file ends)
  } cases[] = {
      {"whole", copy({5, E, 300, -7, 8, 9, 10, -200, 12}), {5, E, 300, -7, 8, 9, 10, -200, 12}},
      {"one row", copy({1, 2, 3}), {1, 2, 3, E, E, E, E, E, E}},
      {"two rows and a half", copy({4, 5, 6, 7, 8, 9, 10}), {4, 5, 6, 7, 8, 9, E, E, E}},
      {"padded far beyond", copy({-1, -2, -3, -4, -5, -6, -7, -8, -9}, size_t(6) << 20),
       {-1, -2, -3, -4, -5, -6, -7, -8, -9}},
      {"whole after it", copy({9, 8, 7, 6, 5, 4, 3, 2, 1}), {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"an odd byte beyond", copy({2, 2, 2, 3, 3, 3, 4, 4, 4}, 1), {2, 2, 2, 3, 3, 3, 4, 4, 4}},
      {"a row beyond its rows", copy({6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9}), {6, 6, 6, 7, 7, 7, 8, 8, 8}},
      {"header only and a byte", copy({}, 1), {E, E, E, E, E, E, E, E, E}},
  };
  for (const TReliefCombineMode mode : {kRelAdd, kRelMax, kRelMinClear}) {
    for (const auto& c : cases) {
      PutTarget();
      Put("COPY.TMR", c.file);
      plat::DeleteFileByName(BuildObjectReliefName(4));
      ASSERT_TRUE(plat::MoveFileByName("COPY.TMR", BuildObjectReliefName(4)) == 0) << c.what;
      ASSERT_EQ(CombineOperationReliefIntoWork(4, mode), 1) << c.what;
      // The file's row j meets the copy's row 2 - j.
      std::vector<int16_t> expected = kTarget, source = c.cells;
      int16_t lowest = 32767, highest = -32767;
      for (int j = 0; j < 3; ++j)
        CombineRow16(source.data() + 3 * (2 - j), expected.data() + 3 * j, 3, mode, kHighest, kZUnit, lowest, highest);
      TReliefHeader h;
      EXPECT_EQ(Cells("RELAR0.TMR", h), expected) << c.what << ", mode " << int(mode);
      EXPECT_EQ(h.lowestCell, lowest) << c.what;
      EXPECT_EQ(h.highestCell, highest) << c.what;
    }
  }
  // A header beyond the limits is refused also when the file fits the
  // buffer: the relief stays, the refusal is said.
  PutTarget();
  const std::string before = Get("RELAR0.TMR");
  TReliefHeader wide = Header16(3, 3, kZUnit, -200, 300);
  wide.cellsPerRow = kMaxReliefCellsPerRow + 1;
  std::string file(reinterpret_cast<const char*>(&wide), 128);
  file += Bytes(Header16(3, 3, kZUnit, -200, 300), std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}).substr(128);
  Put("COPY.TMR", file);
  plat::DeleteFileByName(BuildObjectReliefName(4));
  ASSERT_TRUE(plat::MoveFileByName("COPY.TMR", BuildObjectReliefName(4)) == 0);
  const int boxes = MessageBoxes();
  EXPECT_EQ(CombineOperationReliefIntoWork(4, kRelAdd), 0);
  EXPECT_EQ(MessageBoxes(), boxes + 1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before);
}

TEST_F(WorkBufferTest, ModeMenuRows) {
  TPopupList list;
  AddCombineModeMenuRows(list, 3 | 0x40 | 0x100, 0x80 | kRelMax, true, true, "RelStart");
  const char* captions[] = {"ADD (+)", "SUB (-)", "COPY", "AND (min)", "OR (max)", "-OR (min)", "INVERS", "AND (Clr)",
                            "InActiv"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list.captions[2 + i], captions[i]) << i;
  EXPECT_EQ(list.states[2 + 4], 0x41) << "the mode's row, without its inactive bit";
  EXPECT_EQ(list.states[2 + 0], 0x42);
  EXPECT_EQ(list.names[2 + 8], "_RELINACTIV");
  EXPECT_EQ(list.states[2 + 8], 0x34);
  EXPECT_EQ(list.captions[11], "Berechnen");
  EXPECT_EQ(list.names[11], "RelStart");
  EXPECT_EQ(list.states[11], 0x21);
}

}  // namespace

}  // namespace work_buffer_test
