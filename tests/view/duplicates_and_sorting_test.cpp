// Removing repeated contours and sorting contours into closed and open layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "model/vector_store.h"
#include "support/save_kill.h"
#include "view/contour_sorting.h"
#include "view/duplicate_contours.h"
#include "view/view_screen.h"
#include "duplicate_contours_reference.h"

namespace duplicates_and_sorting_test {

using namespace viewtest;

namespace {

// Builds small contour files, lets RemoveDuplicateContours or SortContoursByClosure work on them,
// and compares what is left on disk with the records expected. Rec, Square and Join make the input
// in memory, Write stores it, and Read and Bytes fetch the result as records or as raw bytes. The
// raw bytes serve where a file must stay exactly as it was. Each test opens its TViewScreen before
// it touches a file. Random files are checked against duplicate_contours_reference, which works
// out the kept records from the same input in memory.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

std::vector<TVectorRecord> Read(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  return records;
}

// ASSERT_TRUE needs a function that returns void. A failure here ends only this helper, and the
// calling test goes on.
void Write(const std::string& name, const std::vector<TVectorRecord>& records) {
  ASSERT_TRUE(WriteVectorRecords(name, records.data(), records.size(), false));
}

// Binary mode keeps line-end bytes untranslated, so two results compare byte for byte. A file that
// cannot be opened gives an empty string.
std::string Bytes(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A closed 10 x 10 square started at corner k (0..3).
std::vector<TVectorRecord> Square(int k, float ox = 0) {
  const float cx[4] = {0, 10, 10, 0}, cy[4] = {0, 0, 10, 10};
  std::vector<TVectorRecord> r{Rec(kRecContourStart, ox + cx[k], cy[k])};
  // At i = 4 the index wraps back to k, so the last point repeats the start and the square has
  // five records. For k = 2 the path is (10,10), (0,10), (0,0), (10,0), (10,10).
  for (int i = 1; i <= 4; ++i) r.push_back(Rec(kRecLinePoint, ox + cx[(k + i) % 4], cy[(k + i) % 4]));
  return r;
}

std::vector<TVectorRecord> Join(std::initializer_list<std::vector<TVectorRecord>> parts) {
  std::vector<TVectorRecord> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Compares kind, x and y but not z, so a difference in depth or sweep passes here. The size is
// asserted first because the loop indexes got by the length of want. A coordinate that is NaN
// would fail even against itself.
void ExpectSameXY(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const float gx = got[i].x, gy = got[i].y, wx = want[i].x, wy = want[i].y;
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(gx, wx) << i;
    EXPECT_EQ(gy, wy) << i;
  }
}

TEST(DuplicateContours, Table) {
  std::vector<TVectorRecord> nearSquare = Square(0);
  // Record 2 is the corner (10,10), whose y becomes 10.001. That still rounds to 10.00, so only
  // the comparison of the points can tell the two squares apart.
  nearSquare[2].y += 0.001f;  // same box to 0.01, other points
  const float pi = float(std::acos(-1.0));
  const std::vector<TVectorRecord> arc = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                          Rec(kRecArc, 5, 0, pi)};
  std::vector<TVectorRecord> point3D = arc, halfArc = arc, deeper = arc;
  point3D[2].type = kRec3DPoint;
  halfArc[2].z = pi / 2;
  // Starts over from point3D rather than arc: the z of a 3D point is not compared, while as an arc
  // the other z would make it a different shape.
  deeper = point3D;
  deeper[2].z = 2 * pi;
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> file;
    int32_t removed;
    std::vector<TVectorRecord> after;
  };
  const std::vector<TCase> cases = {
      {"other start corner kept", Join({Square(0), Square(2)}), 0, Join({Square(0), Square(2)})},
      {"same start removed", Join({Square(0), Square(0)}), 1, Square(0)},
      {"0.001 apart kept", Join({Square(0), nearSquare}), 0, Join({Square(0), nearSquare})},
      {"repeat after another contour, head kept",
       Join({{Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 30, 10)}, Square(0), Square(0, 20), Square(0)}), 1,
       Join({{Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 30, 10)}, Square(0), Square(0, 20)})},
      {"three copies, two removed", Join({Square(1), Square(1), Square(1)}), 2, Square(1)},
      // The head stays; a start with no point before the first contour's
      // start belongs to no contour and goes with the repeat.
      {"start alone after the head dropped",
       Join({{Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 30, 10)}, {Rec(kRecContourStart, 7, 7)}, Square(0),
             Square(0)}),
       1, Join({{Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 30, 10)}, Square(0)})},
      // Records of another kind with the same numbers are another shape: an
      // arc is no 3D point, an arc of another sweep no repeat. A point's
      // depth is not compared.
      {"arc and 3D point of the same numbers kept", Join({arc, point3D}), 0, Join({arc, point3D})},
      {"arc of another sweep kept", Join({arc, halfArc}), 0, Join({arc, halfArc})},
      {"same arc removed", Join({arc, arc}), 1, arc},
      {"3D point at another depth removed", Join({point3D, deeper}), 1, point3D},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TViewScreen screen("wait 60000\nkey Enter\nwait 60000\nkey Enter\n");
    ASSERT_TRUE(screen.Entered());
    Write("DUP.TMP", c.file);
    const std::string before = Bytes("DUP.TMP");
    EXPECT_EQ(RemoveDuplicateContours("DUP.TMP"), c.removed);
    ExpectSameXY(Read("DUP.TMP"), c.after);
    // With nothing removed the file must not change by a byte, which also covers the z values that
    // ExpectSameXY passes over.
    if (c.removed == 0) {
      EXPECT_EQ(Bytes("DUP.TMP"), before);
    }
    EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf("VekAR1.BAK")));
  }
}

// A random file whose contours come from a small pool, so that many
// repeat: some moved by a thousandth (the same rounded box), some with -0
// for 0, a coordinate that is no number in a point or in a layer record,
// a start directly after a start, a head before the first start.
std::vector<TVectorRecord> RandomContourFile(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 99);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::vector<TVectorRecord>> pool;
  for (int k = 0; k < 6; ++k) {
    // The offset is 0, 10, 20 or 30, so among six pool contours at least two share a box.
    const float ox = float(pick(rng) % 4) * 10.0f;  // few places: many shared boxes
    std::vector<TVectorRecord> c = Square(pick(rng) % 4, ox);
    // The added layer record does not count for the box, and the 3D point added below lies inside
    // it. Both variants have six records, so at the same offset they share box and record count
    // and differ only in their records.
    if (k % 3 == 1) c.push_back(Rec(kRecLayer, 1, 0));
    if (k % 3 == 2) c.push_back(Rec(kRec3DPoint, ox + 5, 5, 1));
    pool.push_back(c);
  }
  std::vector<TVectorRecord> file;
  if (pick(rng) < 50) file = {Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 50, 10)};
  const int contours = 20 + pick(rng) % 40;
  for (int n = 0; n < contours; ++n) {
    std::vector<TVectorRecord> c = pool[size_t(pick(rng)) % pool.size()];
    const int change = pick(rng);
    // Picks from 1 up to the last record, so the contour's start is never the one altered.
    const size_t at = 1 + size_t(pick(rng)) % (c.size() - 1);
    // The branches are tried in order. A change of 15 to 19 at a record whose x is not 0 fails the
    // -0 test and falls through to the NaN branch, so NaN turns up more often than the 20 and 21
    // alone would give.
    if (change < 15) c[at].y += 0.001f;
    else if (change < 20 && c[at].x == 0) c[at].x = -0.0f;
    else if (change < 22) c[at].x = nan;
    else if (change < 24) c.push_back(Rec(kRecLayer, nan, 0));
    else if (change < 28) c.insert(c.begin(), Rec(kRecContourStart, 3, 3));
    file.insert(file.end(), c.begin(), c.end());
  }
  return file;
}

// The records exactly as the grouping by sorted keys kept them.
TEST(DuplicateContours, KeepsWhatTheGroupingBySortedKeysKept) {
  // A fixed seed gives the same generator sequence on every run, so a failing round can be
  // repeated with the same standard library.
  std::mt19937 rng(125);
  int removedAll = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TViewScreen screen("wait 60000\nkey Enter\n");
    ASSERT_TRUE(screen.Entered());
    const std::vector<TVectorRecord> file = RandomContourFile(rng);
    // Worked out from the records in memory, so the expected result does not depend on the file
    // that the removal rewrites.
    const std::vector<TVectorRecord> want = duplicate_contours_reference::KeptRecords(file);
    Write("DUP.TMP", file);
    const int32_t removed = RemoveDuplicateContours("DUP.TMP");
    removedAll += removed;
    const std::vector<TVectorRecord> got = Read("DUP.TMP");
    ASSERT_EQ(got.size(), want.size());
    // Compares bytes because NaN is unequal to itself and -0 equals 0 under ==. This also checks z
    // and the order of the kept records.
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(TVectorRecord)), 0);
    // Ties the returned count to the file: 0 goes with an unchanged size, any other count with a
    // changed one. A start that belongs to no contour is dropped only when a repeat is removed
    // too.
    EXPECT_EQ(removed == 0, got.size() == file.size());
  }
  // Guards against a hollow pass: the 40 files together must lose more than 200 contours, over
  // five a file on average.
  EXPECT_GT(removedAll, 200);
}

TEST(DuplicateContours, ReportsTheCount) {
  TViewScreen screen("wait 60000\nkey Enter\n");
  ASSERT_TRUE(screen.Entered());
  Write("DUP.TMP", Join({Square(0), Square(0)}));
  EXPECT_EQ(RemoveDuplicateContours("DUP.TMP"), 1);
  std::ifstream in(plat::HostPathOf("transcript.txt"));
  const std::string transcript((std::istreambuf_iterator<char>(in)), {});
  // The count stands right-aligned in the eight columns after the bar: seven spaces, then the 1.
  EXPECT_NE(transcript.find("|       1 "), std::string::npos) << transcript;
}

TEST(DuplicateContours, SingleContourAndEmptyFileUntouched) {
  TViewScreen screen;
  ASSERT_TRUE(screen.Entered());
  Write("ONE.TMP", Square(0));
  const std::string before = Bytes("ONE.TMP");
  EXPECT_EQ(RemoveDuplicateContours("ONE.TMP"), 0);
  EXPECT_EQ(Bytes("ONE.TMP"), before);
  Write("NONE.TMP", {});
  EXPECT_EQ(RemoveDuplicateContours("NONE.TMP"), 0);
  // A missing file counts as nothing to remove, and the call must not create it.
  EXPECT_EQ(RemoveDuplicateContours("MISSING.TMP"), 0);
  EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf("MISSING.TMP")));
}

// A rewrite that fails (the disk full) leaves the drawing as it was: the file
// keeps every byte and nothing is left beside it.
TEST(DuplicateContours, FailedRewriteKeepsTheFile) {
  TViewScreen screen("wait 60000\nkey Enter\nwait 60000\nkey Enter\nwait 60000\nkey Enter\n");
  ASSERT_TRUE(screen.Entered());
  // One true repeat is present, so the 0 expected below comes from the failed write. Square(3) has
  // the same box but another start corner and would be kept.
  Write("DUP.TMP", Join({Square(0), Square(0), Square(3)}));
  const std::string before = Bytes("DUP.TMP");
  const int64_t savedDisk = plat::gDiskBytesLeft;
  // Twenty bytes cannot hold the ten records to be kept. The limit is a global, so it is put back
  // right after the call, before the checks.
  plat::gDiskBytesLeft = 20;
  EXPECT_EQ(RemoveDuplicateContours("DUP.TMP"), 0);
  plat::gDiskBytesLeft = savedDisk;
  EXPECT_EQ(Bytes("DUP.TMP"), before);
  EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf(WholeFileTempName("DUP.TMP"))));
}

// Killed at any step of the rewrite, the file is the whole old drawing or
// the whole new one.
TEST(DuplicateContours, AKilledRewriteLeavesTheOldOrTheNewFile) {
  TViewScreen screen("wait 60000\nkey Enter\n");
  ASSERT_TRUE(screen.Entered());
  const std::vector<TVectorRecord> old = Join({Square(0), Square(0), Square(3)});
  Write("NEW.TMP", old);
  // A run that completes supplies the bytes that count as the whole new drawing in the cases
  // below.
  ASSERT_EQ(RemoveDuplicateContours("NEW.TMP"), 1);
  const std::string after = Bytes("NEW.TMP");
  struct TCase {
    TSavePoint point;
    bool isNew;
  };
  // The rename is the switch: stopped at a point before it, the old bytes must still be there;
  // stopped after it, the new ones.
  for (const TCase& c : {TCase{kSavePartWritten, false}, TCase{kSaveFlushed, false},
                         TCase{kSaveBeforeRename, false}, TCase{kSaveAfterRename, true}}) {
    SCOPED_TRACE(int(c.point));
    // Restores the old drawing for each case, so no case starts from what the one before it left.
    Write("DUP.TMP", old);
    const std::string before = Bytes("DUP.TMP");
    ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [] { RemoveDuplicateContours("DUP.TMP"); }));
    EXPECT_EQ(Bytes("DUP.TMP"), c.isNew ? after : before);
  }
}

TEST(DuplicateContours, ManyContoursGroupedByBox) {
  TViewScreen screen("wait 60000\nkey Enter\n");
  ASSERT_TRUE(screen.Entered());
  // 3000 distinct squares, every third one repeated right after itself.
  std::vector<TVectorRecord> file, want;
  int repeats = 0;
  for (int i = 0; i < 3000; ++i) {
    // Squares are 10 wide and placed 11 apart, so no two different ones share a box. The file
    // holds 3000 squares and 1000 repeats.
    const std::vector<TVectorRecord> s = Square(i % 4, float(i) * 11.0f);
    file.insert(file.end(), s.begin(), s.end());
    want.insert(want.end(), s.begin(), s.end());
    if (i % 3 == 0) {
      file.insert(file.end(), s.begin(), s.end());
      ++repeats;
    }
  }
  Write("MANY.TMP", file);
  EXPECT_EQ(RemoveDuplicateContours("MANY.TMP"), repeats);
  ExpectSameXY(Read("MANY.TMP"), want);
}

TEST(ContourSorting, Table) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> contour;
    bool closed;
    std::vector<TVectorRecord> written;
  };
  // The last point misses the start by 0.0005 in this contour and by 0.002 in gap, so the limit
  // for closed lies between the two. A contour closed within the limit gets its exact start point
  // appended.
  const std::vector<TVectorRecord> nearly = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0.0005f, 0)};
  const std::vector<TVectorRecord> gap = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0.002f, 0)};
  // Ends exactly on its start, so it is closed and no point is added.
  const std::vector<TVectorRecord> triangle = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 0)};
  // The end equals the start, yet a start with a single point must count as open.
  const std::vector<TVectorRecord> aToA = {Rec(11, 2, 2), Rec(10, 2, 2)};
  const std::vector<TCase> cases = {
      {"0.0005 closed with an added point", nearly, true, Join({nearly, {Rec(10, 0, 0)}})},
      {"0.002 open", gap, false, gap},
      {"4-point triangle closed", triangle, true, triangle},
      {"A to A open", aToA, false, aToA},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TViewScreen screen;
    ASSERT_TRUE(screen.Entered());
    Write("IN.TMP", c.contour);
    Write("CLOSED.TMP", {});
    Write("OPEN.TMP", {});
    const std::string input = Bytes("IN.TMP");
    EXPECT_TRUE(SortContoursByClosure("IN.TMP", "CLOSED.TMP", 14, "OPEN.TMP", 13));
    ExpectSameXY(Read(c.closed ? "CLOSED.TMP" : "OPEN.TMP"), c.written);
    // The contour goes to one output only; the other must stay empty.
    EXPECT_TRUE(Read(c.closed ? "OPEN.TMP" : "CLOSED.TMP").empty());
    EXPECT_EQ(Bytes("IN.TMP"), input);
  }
}

TEST(ContourSorting, MixedLayerAppendsDropsOtherRecordsAndSkipsTheHead) {
  TViewScreen screen;
  ASSERT_TRUE(screen.Entered());
  const std::vector<TVectorRecord> open = {Rec(11, 0, 0), Rec(10, 4, 0), Rec(12, 4, 4, -1)};
  const std::vector<TVectorRecord> closed = Square(1, 30);
  // Neither the two corner records at the head nor the layer record between the contours may reach
  // an output.
  Write("IN.TMP", Join({{Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 40, 10)},
                        open,
                        {Rec(kRecLayer, 2, 0)},
                        {Rec(11, 50, 50)},  // a lone start: no points, not written
                        closed}));
  // Already in the closed file before the call, so the sorted contour must come after it and not
  // replace it.
  const std::vector<TVectorRecord> already = Square(0, 100);
  Write("CLOSED.TMP", already);
  Write("OPEN.TMP", {});
  EXPECT_TRUE(SortContoursByClosure("IN.TMP", "CLOSED.TMP", 14, "OPEN.TMP", 13));
  ExpectSameXY(Read("CLOSED.TMP"), Join({already, closed}));
  ExpectSameXY(Read("OPEN.TMP"), open);
}

TEST(ContourSorting, ShortInputDoesNothing) {
  TViewScreen screen;
  ASSERT_TRUE(screen.Entered());
  // A single record is too short to sort: the call still returns true, and neither output file is
  // created.
  Write("IN.TMP", {Rec(11, 0, 0)});
  EXPECT_TRUE(SortContoursByClosure("IN.TMP", "CLOSED.TMP", 14, "OPEN.TMP", 13));
  EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf("CLOSED.TMP")));
  EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf("OPEN.TMP")));
}

}  // namespace

}  // namespace duplicates_and_sorting_test
