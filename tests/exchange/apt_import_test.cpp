// The APT import: FROM/ and GOTO/ as a tool path with depths from the FROM
// point, the header's extents, feed and speed limits, capitals, statements
// continued with "$", the text shown, appending, and a stopped import that
// leaves the target as it was.
#include "exchange/apt_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace apt_import_test {

namespace {

using uitest::TScreen;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

uint32_t ZBits(const TVectorRecord& r) {
  uint32_t bits = 0;
  std::memcpy(&bits, &r.z, sizeof bits);
  return bits;
}

struct TPoint {
  int type;
  float x, y, z;
};

// Reads text as "CL.APT" into "OUT.TMP", which holds `before` first.
std::vector<TVectorRecord> Import(const std::string& text, const std::vector<TVectorRecord>& before = {}) {
  WriteRecordFile("OUT.TMP", before);
  std::ofstream(plat::HostPathOf("CL.APT"), std::ios::binary) << text;
  ErrorCode = 0;
  ReadAptFile("CL.APT", "OUT.TMP");
  return ReadRecordFile("OUT.TMP");
}

struct TCase {
  const char* name;
  std::string text;
  std::vector<TPoint> path;  // between the header and the closing record
  float minX, minY, maxX, maxY, feed, speed;
};

TEST(AptImport, StatementsGiveTheToolPath) {
  TScreen screen;
  const std::vector<TCase> cases = {
      {"a GOTO/ at the FROM height is a move, below it a drawn point",
       "FROM/0,0,50\nGOTO/10,10,50\nGOTO/10,10,45\n",
       {{11, 0, 0, 0}, {11, 10, 10, 0}, {12, 10, 10, -5}}, 0, 0, 10, 10, 10, 1000},
      {"the statement after a FROM/ continued by $ is its rest",
       "FROM/0,0,50 $\n 0,0,50\nGOTO/10,10,45\n",
       {{11, 0, 0, 0}, {12, 10, 10, -5}}, 0, 0, 10, 10, 10, 1000},
      {"back at the FROM height elsewhere is drawn, at the same place a move",
       "FROM/0,0,0\nGOTO/0,0,-2\nGOTO/5,-3,0\nGOTO/5,-3,0\nGOTO/6,-3,0\n",
       {{11, 0, 0, 0}, {12, 0, 0, -2}, {12, 5, -3, 0}, {11, 5, -3, 0}, {11, 6, -3, 0}}, 0, -3, 6, 0, 10, 1000},
      {"the smallest feed and the largest speed",
       "FEDRAT/5000\nFEDRAT/2000\nFEDRAT/50000\nSPINDL/500\nSPINDL/18000\nSPINDL/12000\nGOTO/1,2,0\n",
       {{11, 1, 2, 0}}, 1, 2, 1, 2, 2, 18000},
      {"a feed above 10 and a speed below 1000 are not taken", "FEDRAT/50000\nSPINDL/500\nGOTO/1,2,0\n",
       {{11, 1, 2, 0}}, 1, 2, 1, 2, 10, 1000},
      // A machine never runs a path at feed 0: a zero or negative feed, or a
      // FEDRAT/ without a number, is not taken.
      {"a feed of 0 or below is not taken", "FEDRAT/0\nFEDRAT/-300\nFEDRAT/IPM\nFEDRAT/4000\nGOTO/1,2,0\n",
       {{11, 1, 2, 0}}, 1, 2, 1, 2, 4, 1000},
      {"small letters", "from/0,0,10\r\n\tgoto/1,1,5\r\n", {{11, 0, 0, 0}, {12, 1, 1, -5}}, 0, 0, 1, 1, 10, 1000},
      {"no GOTO/ and no FROM/", "$$ NUR TEXT\nCUTTER/6\n", {}, 10000, 10000, -10000, -10000, 10, 1000},
  };
  const std::vector<TVectorRecord> before = {Rec(11, 7, 7), Rec(10, 8, 8)};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TVectorRecord> got = Import(c.text, before);
    EXPECT_EQ(LastAptRead.error, kAptRunning);
    ASSERT_EQ(got.size(), before.size() + kAptHeaderRecords + c.path.size() + 1);
    EXPECT_EQ(got[1].x, 8.0f) << "the records before stay";
    const TVectorRecord* h = got.data() + before.size();
    const int types[kAptHeaderRecords] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int k = 0; k < kAptHeaderRecords; ++k) EXPECT_EQ(int(h[k].type), types[k]) << k;
    EXPECT_EQ(h[0].x, c.minX);
    EXPECT_EQ(h[0].y, c.minY);
    EXPECT_EQ(h[1].x, c.maxX);
    EXPECT_EQ(h[1].y, c.maxY);
    EXPECT_EQ(ZBits(h[3]), 1u);
    EXPECT_EQ(ZBits(h[5]), 0x800000u);
    EXPECT_FLOAT_EQ(h[9].z, c.feed);
    EXPECT_FLOAT_EQ(h[10].x, c.feed);
    EXPECT_FLOAT_EQ(h[11].x, c.speed);
    uint8_t name[12];
    std::memcpy(name, &h[7].x, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), 12), std::string("\x0b       MVK\0", 12));
    for (size_t k = 0; k < c.path.size(); ++k) {
      const TVectorRecord& r = h[kAptHeaderRecords + k];
      EXPECT_EQ(int(r.type), c.path[k].type) << k;
      EXPECT_EQ(r.x, c.path[k].x) << k;
      EXPECT_EQ(r.y, c.path[k].y) << k;
      EXPECT_EQ(r.z, c.path[k].z) << k;
    }
    EXPECT_EQ(int(got.back().type), 9);
  }
  EXPECT_EQ(LastAptRead.shown, " NUR TEXT\n6\n");
}

// Esc answered yes stops the reading: the target is as it was before.
TEST(AptImport, AStoppedImportLeavesTheTargetAsItWas) {
  TScreen screen("key y\nkey y\n");  // a key the poll takes in, then the answer: abort? yes
  viewtest::TDefaultParamImage params;
  const std::vector<TVectorRecord> before = {Rec(11, 7, 7), Rec(10, 8, 8)};
  std::string text = "FROM/0,0,0\n";
  for (int i = 0; i < 2000; ++i) text += "GOTO/" + std::to_string(i) + ",1,-1\n";
  PushKeyCode(27);
  const std::vector<TVectorRecord> got = Import(text, before);
  EXPECT_EQ(LastAptRead.error, kAptAborted);
  ASSERT_EQ(got.size(), before.size());
  EXPECT_EQ(got[1].x, 8.0f);
}

}  // namespace

}  // namespace apt_import_test
