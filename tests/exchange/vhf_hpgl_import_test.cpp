// The vhf HPGL import: points with empty fields, tool changes and block
// ends, tool comments that rewrite the last header, the target switch, and
// a comment before any header.
#include "exchange/vhf_hpgl_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace vhf_hpgl_import_test {

namespace {

using uitest::TScreen;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

// Reads text as "M.PLT" with FIRST.TMP and SECOND.TMP as the targets (both
// holding a record before, which the import empties); the second target's
// records.
std::vector<TVectorRecord> Import(const std::string& text) {
  WriteRecordFile("FIRST.TMP", {Rec(11, 9, 9)});
  WriteRecordFile("SECOND.TMP", {Rec(11, 9, 9)});
  std::ofstream(plat::HostPathOf("M.PLT"), std::ios::binary) << text;
  ErrorCode = 0;
  ReadVhfHpglFile("M.PLT", "FIRST.TMP", "SECOND.TMP");
  return ReadRecordFile("SECOND.TMP");
}

struct TPoint {
  int type;
  float x, y, z;
};

void ExpectPoints(const std::vector<TVectorRecord>& got, const std::vector<TPoint>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(int(got[k].type), expected[k].type) << k;
    EXPECT_FLOAT_EQ(got[k].x, expected[k].x) << k;
    EXPECT_FLOAT_EQ(got[k].y, expected[k].y) << k;
    EXPECT_FLOAT_EQ(got[k].z, expected[k].z) << k;
  }
}

TEST(VhfHpglImport, PointsTakeEmptyFieldsFromTheLastPoint) {
  TScreen screen;
  const struct {
    const char* name;
    std::string text;
    std::vector<TPoint> expected;
  } cases[] = {
      {"GA then PA with empty fields", "GA1000,2000,-500;\r\nPA,3000,;\r\n", {{27, 1, 2, -0.5f}, {12, 1, 3, -0.5f}}},
      // No line is drawn across the point left out: the next one starts anew.
      {"a field that is no number leaves its line out", "GA1000,2000,0;PAx,y,z;PA2000,,;", {{27, 1, 2, 0}, {27, 2, 2, 0}}},
      {"other G and P lines are ignored", "GA0,0,0;GX5;PU5,5;P;G;PA1,1,1;", {{27, 0, 0, 0}, {12, 0.001f, 0.001f, 0.001f}}},
      {"T10, T20 and a line of other words are ignored", "T10;T20;XY1,2;GA1,2,3;", {{27, 0.001f, 0.002f, 0.003f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(Import(c.text), c.expected);
    EXPECT_TRUE(ReadRecordFile("FIRST.TMP").empty()) << "the first target is emptied";
  }
}

TEST(VhfHpglImport, ToolChangesAndCommentsMakeHeaderBlocks) {
  TScreen screen;
  const std::vector<TVectorRecord> got = Import(
      "/T01 FrS=0.2 Spd=9;\r\nT1;\r\n/T01 FrS=0.2 FWi=30 Spd=18000;\r\nGA0,0,0;PA1000,0,-100;\r\n"
      "/Bla FrS=5 Spd=1;\r\n/T01 FrS=7;\r\nT3;\r\nPA2000,0,-100;\r\nT0;\r\n");
  // Header (12), two points, block end, header (12), a point, block end.
  ASSERT_EQ(got.size(), 12u + 2 + 1 + 12 + 1 + 1);
  const int header[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (size_t start : {size_t(0), size_t(15)}) {
    for (int k = 0; k < 12; ++k) EXPECT_EQ(int(got[start + size_t(k)].type), header[k]) << start + size_t(k);
  }
  EXPECT_EQ(int(got[14].type), 9);
  EXPECT_EQ(int(got.back().type), 9);
  // The comment after T1 rewrote its tool records: tip radius 0.2, angle 30,
  // speed 18000, ball and shank radius the defaults'; "/Bla" and a comment
  // without "Spd=" changed nothing.
  TToolRecord defaults;
  SetToolRecordDefaults(defaults, 12);
  EXPECT_FLOAT_EQ(got[4].y, 0.2f) << "tip radius";
  EXPECT_FLOAT_EQ(got[4].z, 30.0f) << "angle";
  EXPECT_FLOAT_EQ(got[4].x, defaults.shankRadius) << "shank radius";
  EXPECT_FLOAT_EQ(got[5].x, defaults.ballRadius) << "ball radius";
  EXPECT_FLOAT_EQ(got[11].x, 18000.0f) << "speed";
  ExpectPoints({got[12], got[13]}, {{27, 0, 0, 0}, {12, 1, 0, -0.1f}});
  EXPECT_FLOAT_EQ(got[15 + 4].y, 0.0f) << "T3 keeps the default tip radius";
}

TEST(VhfHpglImport, TheTargetSwitchAppends) {
  TScreen screen;
  const std::vector<TVectorRecord> second = Import("GA1000,0,0;GA,,,0;PA2000,0,0;GA,,,18000;PA3000,0,0;");
  ExpectPoints(second, {{27, 1, 0, 0}, {27, 2, 0, 0}, {12, 3, 0, 0}});
  ExpectPoints(ReadRecordFile("FIRST.TMP"), {{27, 1, 0, 0}, {12, 2, 0, 0}});
}

}  // namespace

}  // namespace vhf_hpgl_import_test
