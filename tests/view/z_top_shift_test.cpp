// Lowering a 3D file so that its top lies at z = 0.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "view/view_screen.h"
#include "view/z_top_shift.h"

namespace z_top_shift_test {

using namespace viewtest;

namespace {

void SetToolDepth(int n, float depth) {
  TToolRecord tools[200] = {};
  GetParamBlock(15, tools, sizeof tools);
  tools[n].plungeDepth = depth;
  PutParamBlock(15, tools, sizeof tools);
}

struct TFlat { int type; float x, y, z; };

std::vector<TFlat> Flat(const std::vector<TVectorRecord>& records) {
  std::vector<TFlat> out;
  for (const auto& r : records) out.push_back({r.type, float(r.x), float(r.y), float(r.z)});
  return out;
}

// The records of a file against the records wanted, field by field.
void ExpectRecords(const std::vector<TFlat>& got, const std::vector<TFlat>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
    EXPECT_FLOAT_EQ(got[i].z, want[i].z) << i;
  }
}

// Top 5, tool depth -2: the start stays, a 3D copy of it and the line
// point go to -7; a 3D point at 3 goes to -2; a start above 0 goes to 0; a
// tool record's depth is lowered and becomes the depth of what follows.
TEST(ZTopShift, LowersByTopAtTheToolDepth) {
  TViewScreen screen;
  TDefaultParamImage params;
  SetToolDepth(4, -2);
  WriteRecordFile("DEEP.TMP", {Rec(11, 1, 1, 0), Rec(10, 2, 2, 0), Rec(12, 3, 3, 3), Rec(11, 4, 4, 2),
                               Rec(12, 5, 5, 5), Rec(156, 100, -1, 8), Rec(11, 6, 6, 0), Rec(10, 7, 7, 0)});
  ShiftFileZTop("DEEP.TMP", 4, 5);
  const auto got = Flat(ReadRecordFile("DEEP.TMP"));
  const std::vector<TFlat> want = {{11, 1, 1, 0},  {12, 1, 1, -7},   {12, 2, 2, -7}, {12, 3, 3, -2},
                                   {11, 4, 4, 0},  {12, 5, 5, 0},    {156, 100, -6, 8}, {11, 6, 6, 0},
                                   {12, 6, 6, -6}, {12, 7, 7, -6}};
  ExpectRecords(got, want);
  EXPECT_FALSE(plat::FileExists("DEEP.BAK")) << "the backup goes after a good rewrite";
}

// An arc right after a contour start leaves from the plunge: the 3D copy of
// the start goes before the arc (by its centre, or from the point), not
// after it, where the arc would end back at the start (a whole circle for
// the arc by its centre) and the cut would run back to it.
TEST(ZTopShift, ThePlungeGoesBeforeAnArcThatLeavesTheStart) {
  TViewScreen screen;
  TDefaultParamImage params;
  SetToolDepth(4, -2);
  WriteRecordFile("ARCS.TMP", {Rec(11, 10, 0, 0), Rec(19, 0, 0, 1), Rec(10, -10, 0, 0), Rec(11, 20, 0, 0),
                               Rec(13, 5, 0, 3.25f), Rec(10, 20, 10, 0)});
  ShiftFileZTop("ARCS.TMP", 4, 5);
  const auto got = Flat(ReadRecordFile("ARCS.TMP"));
  const std::vector<TFlat> want = {{11, 10, 0, 0}, {12, 10, 0, -7}, {19, 0, 0, 1},       {12, -10, 0, -7},
                                   {11, 20, 0, 0}, {12, 20, 0, -7}, {13, 5, 0, 3.25f}, {12, 20, 10, -7}};
  ExpectRecords(got, want);
}

// 0.005 is not offered; 0.02 is (the answer No keeps the file).
TEST(ZTopShift, OfferedOnlyAboveOneHundredth) {
  TViewScreen screen("key y\nkey y\n");
  TDefaultParamImage params;
  SetToolDepth(1, -2);
  WriteRecordFile("LOW.TMP", {Rec(11, 0, 0, 0), Rec(12, 1, 1, 0.005f)});
  OfferZTopShift("LOW.TMP", 1);
  EXPECT_FLOAT_EQ(float(ReadRecordFile("LOW.TMP")[1].z), 0.005f) << "not offered, so the yes is not taken";
  WriteRecordFile("HIGH.TMP", {Rec(11, 0, 0, 0), Rec(12, 1, 1, 0.02f)});
  OfferZTopShift("HIGH.TMP", 1);
  EXPECT_NEAR(float(ReadRecordFile("HIGH.TMP")[1].z), 0.0f, 1e-6);
}

// A file whose folder is read-only cannot be moved aside: it stays as it
// was, with or without a stale backup of an earlier run beside it, and the
// failed move is told.
TEST(ZTopShift, AFileThatCannotBeMovedAsideStaysAsItWas) {
  for (const bool staleBackup : {false, true}) {
    SCOPED_TRACE(staleBackup ? "stale backup" : "no backup");
    TViewScreen screen;
    TDefaultParamImage params;
    SetToolDepth(4, -2);
    WriteRecordFile("KEEP.TMP", {Rec(11, 1, 1, 0), Rec(10, 2, 2, 0), Rec(12, 3, 3, 3)});
    if (staleBackup) WriteRecordFile("KEEP.BAK", {Rec(11, 9, 9, 0), Rec(10, 8, 8, 0)});
    const std::vector<TFlat> before = Flat(ReadRecordFile("KEEP.TMP"));
    const std::filesystem::path folder = std::filesystem::path(plat::HostPathOf("KEEP.TMP")).parent_path();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const TErrorCode kept = ErrorCode;
    ErrorCode = 0;
    ShiftFileZTop("KEEP.TMP", 4, 3);
    const TErrorCode code = ErrorCode;
    ErrorCode = kept;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(code, 1006) << "the move's failure";
    const std::vector<TFlat> after = Flat(ReadRecordFile("KEEP.TMP"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].type, before[i].type) << i;
      EXPECT_EQ(after[i].x, before[i].x) << i;
      EXPECT_EQ(after[i].z, before[i].z) << i;
    }
  }
}

// A read of the moved-aside file that fails on the way (here a link to this
// process's memory, whose first page cannot be read) keeps the backup: the
// new file does not hold everything, and the read's failure is told.
TEST(ZTopShift, AFailedReadKeepsTheBackup) {
  TViewScreen screen;
  TDefaultParamImage params;
  SetToolDepth(4, -2);
  std::filesystem::create_symlink("/proc/self/mem", plat::HostPathOf("READ.TMP"));
  const TErrorCode kept = ErrorCode;
  ErrorCode = 0;
  ShiftFileZTop("READ.TMP", 4, 3);
  const TErrorCode code = ErrorCode;
  ErrorCode = kept;
  EXPECT_EQ(code, 1011) << "the read's failure";
  EXPECT_TRUE(std::filesystem::is_symlink(plat::HostPathOf("READ.BAK"))) << "the backup is kept";
}

}  // namespace

}  // namespace z_top_shift_test
