// Export from a chosen position: the job index as a table, the positions
// derived from it, the cut and keep rewrites record by record, the refusals
// (no tool header, an index that would overflow) and a full disk in the
// middle of a rewrite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "hpgl_test_support.h"
#include "machine/export_position.h"
#include "platform/files.h"

namespace export_position_test {

namespace {

using namespace hpgltest;

// Two tool blocks of twelve header records each:
//   0-11 header A, 12 (11 0 0), 13 (10 10 0), 14 (10 10 10), 15 (11 20 0),
//   16 (10 20 5), 17 (9); 18-29 header B, 30 (11 0 0), 31 (12 3 4 1),
//   32 (10 3 0), 33 (9).
std::vector<TVectorRecord> TwoToolJob() {
  std::vector<TVectorRecord> r;
  auto header = [&](float station) {
    r.push_back(Rec(1, 0, 0, 0));
    r.push_back(Rec(5, 0, 0, 0));
    r.push_back(Rec(6, 0, 0, 0));
    r.push_back(Rec(7, 0, 0, 0));
    AddTool(r, "T" + std::to_string(int(station)), 0.5f, 1.0f, 0.5f, 1.0f, 20000.0f, station);
  };
  header(1);
  for (const auto& [t, x, y] : std::vector<std::tuple<uint8_t, float, float>>{
           {11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {11, 20, 0}, {10, 20, 5}})
    r.push_back(Rec(t, x, y, 0));
  r.push_back(Rec(9, 0, 0, 0));
  header(2);
  r.push_back(Rec(11, 0, 0, 0));
  r.push_back(Rec(12, 3, 4, 1));
  r.push_back(Rec(10, 3, 0, 0));
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

std::vector<TVectorRecord> ReadJob(const fs::path& p) {
  const std::string bytes = ReadAll(p);
  std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
  std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
  return r;
}

int32_t CountField(const TVectorRecord& r) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + 5, 4);
  return v;
}

bool Same(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ExportPositionTest : public HpglTest {
 protected:
  fs::path Job() const { return screen_.Dir() / "JOB.TMP"; }
};

TEST_F(ExportPositionTest, JobIndexOfTwoToolBlocks) {
  WriteJob(Job(), TwoToolJob());
  auto index = NewJobIndex();
  ASSERT_TRUE(BuildJobIndex("JOB.TMP", *index));
  EXPECT_EQ(index->recordCount, 34);
  EXPECT_EQ(index->contourCount, 3);
  EXPECT_EQ(index->toolBlockCount, 2);
  EXPECT_EQ(index->toolCount, 2);
  EXPECT_NEAR(index->totalLength, 20 + 5 + 5 + 4, 1e-4);
  const struct {
    int c;
    int32_t start, lastDraw;
    float length;
  } contours[] = {{0, 12, 14, 20}, {1, 15, 16, 5}, {2, 30, 32, 9}};
  for (const auto& c : contours) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(index->contours[c.c].start, c.start);
    EXPECT_EQ(index->contours[c.c].lastDraw, c.lastDraw);
    EXPECT_NEAR(index->contours[c.c].length, c.length, 1e-4);
  }
  EXPECT_EQ(index->tools[0].start, 0);
  EXPECT_EQ(index->tools[0].closing, 17);
  EXPECT_NEAR(index->tools[0].length, 25, 1e-4);
  EXPECT_EQ(index->tools[1].start, 18);
  EXPECT_EQ(index->tools[1].closing, 33);
  EXPECT_NEAR(index->tools[1].length, 9, 1e-4);
}

// Segments of the largest floats: a contour 3e38 long and a tool block of
// two such contours (both past the largest float as sums) keep lengths that
// are numbers, held at the largest float; the positions by length stay in
// the job.
TEST_F(ExportPositionTest, LengthsPastTheLargestFloatStayNumbers) {
  constexpr float kHuge = 1.5e38f;
  std::vector<TVectorRecord> r = TwoToolJob();
  const std::vector<TVectorRecord> block = {Rec(11, -kHuge, 0, 0), Rec(10, kHuge, 0, 0), Rec(10, -kHuge, 0, 0),
                                            Rec(11, 0, -kHuge, 0), Rec(10, 0, kHuge, 0)};
  r.insert(r.begin() + 17, block.begin(), block.end());
  WriteJob(Job(), r);
  auto index = NewJobIndex();
  ASSERT_TRUE(BuildJobIndex("JOB.TMP", *index));
  ASSERT_EQ(index->contourCount, 5);
  const float largest = std::numeric_limits<float>::max();
  for (int c = 0; c < index->contourCount; ++c) {
    EXPECT_TRUE(std::isfinite(index->contours[c].length)) << c;
    EXPECT_GE(index->contours[c].length, 0) << c;
  }
  EXPECT_EQ(index->contours[2].length, largest) << "two segments of 3e38";
  EXPECT_NEAR(index->contours[3].length, 3e38f, 1e32f);
  EXPECT_EQ(index->tools[0].length, largest);
  EXPECT_NEAR(index->tools[1].length, 9, 1e-4) << "the next block counts afresh";
  EXPECT_EQ(index->totalLength, largest);
  const TJobPosition p = JobPositionByLength(*index, "JOB.TMP", 1e39);
  EXPECT_GE(p.record, 0);
  EXPECT_LT(p.record, index->recordCount);
}

// Each kind of position gives the other three.
TEST_F(ExportPositionTest, PositionsByToolContourRecordAndLength) {
  WriteJob(Job(), TwoToolJob());
  auto index = NewJobIndex();
  ASSERT_TRUE(BuildJobIndex("JOB.TMP", *index));
  const struct {
    const char* what;
    TJobPosition p;
    int32_t tool, contour, record;
    double length;
  } cases[] = {
      {"tool 2", JobPositionByTool(*index, 1), 1, 2, 18, 25},
      {"contour 2", JobPositionByContour(*index, 1), 0, 1, 15, 20},
      {"contour 3", JobPositionByContour(*index, 2), 1, 2, 30, 25},
      {"record 14", JobPositionByRecord(*index, "JOB.TMP", 14), 0, 0, 14, 20},
      {"record 13", JobPositionByRecord(*index, "JOB.TMP", 13), 0, 0, 13, 10},
      {"record 31 (3D)", JobPositionByRecord(*index, "JOB.TMP", 31), 1, 2, 31, 30},
      {"length 12", JobPositionByLength(*index, "JOB.TMP", 12), 0, 0, 13, 12},
      {"length 22", JobPositionByLength(*index, "JOB.TMP", 22), 0, 1, 15, 22},
      {"length 30", JobPositionByLength(*index, "JOB.TMP", 30), 1, 2, 31, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.p.tool, c.tool);
    EXPECT_EQ(c.p.contour, c.contour);
    EXPECT_EQ(c.p.record, c.record);
    EXPECT_NEAR(c.p.length, c.length, 1e-4);
  }
}

// Inside a contour: the header of the active tool, a move to the chosen
// record's point, the rest; the count of the first block is renewed.
TEST_F(ExportPositionTest, CutInsideAContourStartsWithTheHeaderAndAMove) {
  const std::vector<TVectorRecord> job = TwoToolJob();
  WriteJob(Job(), job);
  ASSERT_TRUE(CutJobAtRecord("JOB.TMP", 0, 14));
  const std::vector<TVectorRecord> cut = ReadJob(Job());
  std::vector<TVectorRecord> expected(job.begin(), job.begin() + 12);
  expected.push_back(Rec(11, 10, 10, 0));
  expected.insert(expected.end(), job.begin() + 15, job.end());
  ASSERT_EQ(cut.size(), expected.size());
  EXPECT_EQ(CountField(cut[0]), 12 + 1 + 3);
  expected[0] = cut[0];
  for (size_t i = 0; i < cut.size(); ++i) EXPECT_TRUE(Same(cut[i], expected[i])) << i;
}

// A 3D point as start: a move to it, then the same 3D point.
TEST_F(ExportPositionTest, CutAtA3DPointMovesThereFirst) {
  const std::vector<TVectorRecord> job = TwoToolJob();
  WriteJob(Job(), job);
  ASSERT_TRUE(CutJobAtRecord("JOB.TMP", 18, 31));
  const std::vector<TVectorRecord> cut = ReadJob(Job());
  ASSERT_EQ(cut.size(), 12u + 2 + 2);
  for (int i = 1; i < 12; ++i) EXPECT_TRUE(Same(cut[i], job[18 + i])) << i;
  EXPECT_EQ(cut[0].type, 1);
  EXPECT_EQ(CountField(cut[0]), 16);
  EXPECT_TRUE(Same(cut[12], Rec(11, 3, 4, 1)));
  EXPECT_TRUE(Same(cut[13], job[31]));
  EXPECT_TRUE(Same(cut[14], job[32]));
  EXPECT_EQ(cut[15].type, 9);
}

// A record typed onto an arc's centre (19): the cut starts where the arc
// begins, a move to the point before the centre (at its depth when it is a
// 3D point), then the centre and the arc's end, so that the arc is cut
// whole. A centre with no point before it in its block starts at the arc's
// end. Records as type x y z after the twelve header records.
TEST_F(ExportPositionTest, CutAtAnArcCentreStartsWhereTheArcBegins) {
  using TCut = std::vector<std::tuple<int, float, float, float>>;
  struct TCase {
    const char* name;
    std::vector<TVectorRecord> path;  // after header A (records 12 ...)
    int32_t record;
    TCut cut;
  } cases[] = {
      {"on a line",
       {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(19, 10, 5, 1), Rec(10, 10, 10, 0), Rec(10, 0, 10, 0)},
       14,
       {{11, 10, 0, 0}, {19, 10, 5, 1}, {10, 10, 10, 0}, {10, 0, 10, 0}, {9, 0, 0, 0}}},
      {"at depth",
       {Rec(11, 0, 0, 0), Rec(12, 10, 0, 2), Rec(19, 10, 5, 1), Rec(12, 10, 10, 2)},
       14,
       {{11, 10, 0, 2}, {12, 10, 0, 2}, {19, 10, 5, 1}, {12, 10, 10, 2}, {9, 0, 0, 0}}},
      {"no point before",
       {Rec(19, 10, 5, 1), Rec(10, 10, 10, 0), Rec(10, 0, 10, 0)},
       12,
       {{11, 10, 10, 0}, {10, 0, 10, 0}, {9, 0, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TVectorRecord> two = TwoToolJob();
    std::vector<TVectorRecord> job(two.begin(), two.begin() + 12);
    job.insert(job.end(), c.path.begin(), c.path.end());
    job.push_back(Rec(9, 0, 0, 0));
    WriteJob(Job(), job);
    ASSERT_TRUE(CutJobAtRecord("JOB.TMP", 0, c.record));
    const std::vector<TVectorRecord> cut = ReadJob(Job());
    ASSERT_EQ(cut.size(), 12 + c.cut.size());
    EXPECT_EQ(CountField(cut[0]), int32_t(cut.size()));
    for (size_t i = 1; i < 12; ++i) EXPECT_TRUE(Same(cut[i], job[i])) << i;
    for (size_t i = 0; i < c.cut.size(); ++i) {
      const auto& [type, x, y, z] = c.cut[i];
      EXPECT_TRUE(Same(cut[12 + i], Rec(uint8_t(type), x, y, z))) << i << ": type " << int(cut[12 + i].type) << " at "
                                                                     << cut[12 + i].x << " " << cut[12 + i].y;
    }
  }
}

// No tool header where the block should begin: nothing is written.
TEST_F(ExportPositionTest, NoToolHeaderLeavesTheJobUnchanged) {
  const std::vector<TVectorRecord> plain = {Rec(11, 0, 0, 0), Rec(10, 5, 0, 0), Rec(10, 5, 5, 0)};
  WriteJob(Job(), plain);
  const std::string before = ReadAll(Job());
  EXPECT_FALSE(CutJobAtRecord("JOB.TMP", 0, 1));
  EXPECT_EQ(ReadAll(Job()), before);
  // The keep tool shows message 42 and changes nothing.
  uitest::Script(screen_, "key Enter\n");
  KeepToolBlock("JOB.TMP");
  EXPECT_EQ(ReadAll(Job()), before);
  EXPECT_NE(Transcript().find(GetMessageLine(kMsgKeepToolNothing)), std::string::npos) << Transcript();
}

TEST_F(ExportPositionTest, KeepRecordsHoldsOneToolBlock) {
  const std::vector<TVectorRecord> job = TwoToolJob();
  WriteJob(Job(), job);
  ASSERT_TRUE(KeepJobRecords("JOB.TMP", 18));
  const std::vector<TVectorRecord> kept = ReadJob(Job());
  ASSERT_EQ(kept.size(), 16u);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(Same(kept[i], job[18 + i])) << i;
}

// More tool blocks or contours than the index holds: refused.
TEST_F(ExportPositionTest, AnIndexThatWouldOverflowRefusesTheJob) {
  std::vector<TVectorRecord> many;
  for (int b = 0; b < 201; ++b) {
    many.push_back(Rec(1, 0, 0, 0));
    AddTool(many, "T", 1, 1, 1, 1, 1000, 1);
    many.push_back(Rec(11, 0, 0, 0));
    many.push_back(Rec(10, 1, 0, 0));
    many.push_back(Rec(9, 0, 0, 0));
  }
  WriteJob(Job(), many);
  auto index = NewJobIndex();
  EXPECT_FALSE(BuildJobIndex("JOB.TMP", *index));
  std::vector<TVectorRecord> contours;
  for (int c = 0; c < kJobIndexContours + 1; ++c) contours.push_back(Rec(11, float(c), 0, 0));
  WriteJob(Job(), contours);
  EXPECT_FALSE(BuildJobIndex("JOB.TMP", *index));
  const std::string before = ReadAll(Job());
  uitest::Script(screen_, "key Enter\n");
  ExportFromPosition("JOB.TMP");
  EXPECT_EQ(ReadAll(Job()), before);
  EXPECT_NE(Transcript().find(GetMessageLine(kMsgJobTooLarge)), std::string::npos) << Transcript();
}

// The spin popup of "from contour n" through the real keys: the wheel moves
// the position (and its marker) to contour 3; Esc puts it back on the
// contour it had when the popup opened, so that OK and Yes then cut the
// job there (at its first contour: the job stays as it is); Enter keeps
// contour 3, and the job then starts with tool 2's block.
TEST_F(ExportPositionTest, EscInTheSpinPopupPutsThePositionBack) {
  // What OK makes of the job at contour 1 (record 12, tool block at 0) and
  // at contour 3 (record 30, tool block at 18).
  std::string cutAt[2];
  const int32_t block[2] = {0, 18}, record[2] = {12, 30};
  for (int k = 0; k < 2; ++k) {
    WriteJob(Job(), TwoToolJob());
    ASSERT_TRUE(CutJobAtRecord("JOB.TMP", block[k], record[k]));
    cutAt[k] = ReadAll(Job());
  }
  ASSERT_NE(cutAt[0], cutAt[1]);
  const struct {
    const char* key;
    int contour;  // 0: contour 1, 1: contour 3
  } cases[] = {{"Esc", 0}, {"Enter", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    WriteJob(Job(), TwoToolJob());
    MouseX = 300;
    MouseY = 120;
    fs::remove(screen_.Dir() / "transcript.txt");
    // The dialog stands at the mouse: line 4 (contour) 100 pixels below it;
    // after the popup it stands at the click, its OK line 163 below that.
    uitest::Script(screen_, std::string("click 560 220\nwait 50\nwheel 240\nwait 50\nkey ") + c.key +
                                "\nwait 50\nclick 820 383\nkey y\n");
    ExportFromPosition("JOB.TMP");
    ErrorCode = 0;
    EXPECT_NE(Transcript().find("|Yes"), std::string::npos) << "OK asked whether to cut: " << Transcript();
    EXPECT_TRUE(ReadAll(Job()) == cutAt[c.contour]) << "the job is not cut at the expected contour";
  }
}

// A disk that fills in the middle of the rewrite leaves the job byte for
// byte as it was, and no temporary.
TEST_F(ExportPositionTest, AFullDiskMidRewriteLeavesTheJobIdentical) {
  std::vector<TVectorRecord> job = TwoToolJob();
  job.pop_back();
  for (int i = 0; i < 30000; ++i) job.push_back(Rec(10, float(i % 100), float(i / 100), 0));
  job.push_back(Rec(9, 0, 0, 0));
  WriteJob(Job(), job);
  const std::string before = ReadAll(Job());
  // The cut holds 28 records fewer than the job: the last limit fails on
  // its last block.
  for (const int64_t left : {int64_t{100}, int64_t{70000}, int64_t(before.size()) - 28 * 13 - 40}) {
    uitest::Script(screen_, "key Enter\n");
    plat::gDiskBytesLeft = left;
    EXPECT_FALSE(CutJobAtRecord("JOB.TMP", 18, 40));
    plat::gDiskBytesLeft = -1;
    ErrorCode = 0;
    EXPECT_TRUE(ReadAll(Job()) == before) << left;
    EXPECT_FALSE(fs::exists(screen_.Dir() / "JOB.TMP.$$$")) << left;
  }
}

}  // namespace

}  // namespace export_position_test
