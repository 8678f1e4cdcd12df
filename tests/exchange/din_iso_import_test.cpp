// The DIN/ISO import: moves, arcs by centre and by radius, the automatic
// centre interpretation and its votes, tool headers and feeds, the inch
// scale, the 2D clean-up, the words read otherwise than they say, and the
// stops that leave the target untouched.
#include "exchange/din_iso_import.h"
#include "frame/import_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/real_value_text.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "support/arc_sampler.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace din_iso_import_test {

namespace {

using uitest::TScreen;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

constexpr double kPi = std::numbers::pi;
constexpr int kQuiet = kDinIsoNoForm | kDinIsoNoZShift;  // 3D, automatic centres, millimetres, target replaced

int32_t ZBits(const TVectorRecord& r) {
  int32_t bits = 0;
  std::memcpy(&bits, &r.z, sizeof bits);
  return bits;
}

struct TRec {
  int type;
  double x, y, z;
};

// Reads program as "PROG.NC" into "OUT.TMP"; the work file's records.
std::vector<TVectorRecord> Read(const std::string& program, int mode = kQuiet) {
  std::ofstream(plat::HostPathOf("PROG.NC"), std::ios::binary) << program;
  ErrorCode = 0;
  ReadDinIsoProgram("PROG.NC", "OUT.TMP", mode);
  return ReadRecordFile(kDinIsoWorkFile);
}

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TRec>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(int(got[k].type), expected[k].type) << "record " << k;
    EXPECT_NEAR(got[k].x, expected[k].x, 1e-5) << "record " << k;
    EXPECT_NEAR(got[k].y, expected[k].y, 1e-5) << "record " << k;
    EXPECT_NEAR(got[k].z, expected[k].z, 1e-5) << "record " << k;
  }
}

void SetOptions(uint8_t options) {
  uint8_t block[kDinIsoOptionsOffset + 1] = {};
  GetParamBlock(kDinIsoOptionsBlock, block, sizeof block);
  block[kDinIsoOptionsOffset] = options;
  PutParamBlock(kDinIsoOptionsBlock, block, sizeof block);
}

struct TCase {
  const char* name;
  std::string program;
  std::vector<TRec> expected;  // the work file (3D, millimetres)
};

TEST(DinIsoImport, WordsGiveTheirRecords) {
  TScreen screen;
  const std::vector<TCase> cases = {
      {"rapid, plunge and feed", "G0 X10 Y10 Z5\nG1 Z-1\nG1 X20\n", {{27, 10, 10, -5}, {12, 10, 10, 1}, {12, 20, 10, 1}}},
      {"N and M separate, a comment ends the line", "G0 X0 Y0 Z0\nN10 G1 X5 M3 (Z9 X99)\nG1 Y2 ; X77\n",
       {{27, 0, 0, 0}, {12, 5, 0, 0}, {12, 5, 2, 0}}},
      {"G01X10 and G1X10; G17 and G90 change nothing; G98 drops its line",
       "G0X0Y0Z0\nG01X10\nG0\nG1X20\nG17 G90 X30\nG98 X99\n",
       {{27, 0, 0, 0}, {12, 10, 0, 0}, {12, 20, 0, 0}, {12, 30, 0, 0}}},
      {"square and curly brackets start comments too, bytes above 127 are skipped",
       "G0 X0 Y0 Z0\nG1 X3 [Y9\nG1 Y4 {X8\nG1 X5 \xC4Y6\xFF\n",
       {{27, 0, 0, 0}, {12, 3, 0, 0}, {12, 3, 4, 0}, {12, 5, 6, 0}}},
      {"lines that do not begin with a letter are skipped", "%\n(PROGRAM)\n/G1 X50\n  G0 X1 Y1 Z0\n", {{27, 1, 1, 0}}},
      {"a first rapid to the origin starts the contour", "G0 X0 Y0 Z0\nG1 X1\n", {{27, 0, 0, 0}, {12, 1, 0, 0}}},
      {"a repeated point is written once", "G0 X1 Y1 Z0\nG1 X2\nG1 X2\n", {{27, 1, 1, 0}, {12, 2, 1, 0}}},
      {"G2 by radius: a half circle clockwise", "G0X0Y0Z0\nG2 X10 Y0 R5\n", {{27, 0, 0, 0}, {13, 5, kPi, -kPi}}},
      {"G3 by radius: counter-clockwise", "G0X0Y0Z0\nG3 X10 Y0 R5\n", {{27, 0, 0, 0}, {13, 5, kPi, kPi}}},
      {"a radius too small for its chord writes nothing", "G0X0Y0Z0\nG2 X10 Y0 R4\n", {{27, 0, 0, 0}}},
      {"an absolute centre", "G0X0Y0Z0\nG3 X10 Y0 I5 J0\n", {{27, 0, 0, 0}, {13, 5, kPi, kPi}}},
      {"start and end on one angle: a full circle", "G0X10Y0Z0\nG2 X10 Y0 I5 J0\n",
       {{27, 10, 0, 0}, {13, 5, 0, -2 * kPi}}},
      {"a first arc that only fits incremental decides incremental",
       "G0X10Y0Z0\nG2 X20 Y0 I5 J0\nG2 X30 Y0 I5 J0\n",
       {{27, 10, 0, 0}, {13, 5, kPi, -kPi}, {13, 5, kPi, -kPi}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRecords(Read(c.program), c.expected);
    EXPECT_EQ(LastDinIsoRead.stop, kDinIsoRunning);
    EXPECT_EQ(ErrorCode, 0);
  }
}

// Mixed votes are reported at the end; the arcs of the target are points on
// their circles.
TEST(DinIsoImport, MixedCentreVotesAreReported) {
  TScreen screen("key Enter\n");
  TFreshArcSampler sampler;
  Read("G0X10Y0Z0\nG2 X20 Y0 I5 J0\nG0 X-2 Y0\nG2 X2 Y0 I0 J1\n");
  EXPECT_EQ(LastDinIsoRead.incrementalVotes, 1);
  EXPECT_EQ(LastDinIsoRead.absoluteVotes, 1);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find(uitest::TranscriptMessage(kMsgDinIsoAmbiguous)), std::string::npos) << transcript;
  const std::vector<TVectorRecord> target = ReadRecordFile("OUT.TMP");
  ASSERT_GT(target.size(), 6u);
  for (const TVectorRecord& r : target) {
    if (r.x >= 9.999 && r.type == 12) {
      EXPECT_NEAR(std::hypot(r.x - 15, r.y), 5, 1e-3) << r.x << " " << r.y;
    }
  }
}

// A program that never gives Z moves nothing: the two lines are shown and
// the replaced target is empty.
TEST(DinIsoImport, NoZNoMoves) {
  TScreen screen("key Enter\n");
  WriteRecordFile("OUT.TMP", {Rec(11, 1, 1)});
  EXPECT_TRUE(Read("G0 X10 Y10\nG1 X20 Y5\n").empty());
  EXPECT_FALSE(LastDinIsoRead.moved);
  EXPECT_NE(screen.ReadFile("transcript.txt").find(uitest::TranscriptMessage(kMsgDinIsoNothing)), std::string::npos);
  EXPECT_TRUE(ReadRecordFile("OUT.TMP").empty());
}

// Tool words open tool headers with the feed (a feed above 30 in mm/min);
// the block closes before the next header and at the end.
TEST(DinIsoImport, ToolWordsOpenHeaderBlocks) {
  TScreen screen;
  const std::vector<TVectorRecord> got =
      Read("T1 F1500 S12000\nG0 X0 Y0 Z5\nG1 Z-1\nT2 F20\nG0 X5 Y5 Z5\nG1 Z-2\n");
  ASSERT_EQ(got.size(), 12u + 2 + 1 + 12 + 2 + 1);
  const int header[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (size_t start : {size_t(0), size_t(15)}) {
    for (int k = 0; k < 12; ++k) EXPECT_EQ(int(got[start + size_t(k)].type), header[k]) << start + size_t(k);
  }
  EXPECT_EQ(int(got[14].type), 9);
  EXPECT_EQ(int(got.back().type), 9);
  EXPECT_EQ(ZBits(got[3]), 1) << "tool number";
  EXPECT_EQ(ZBits(got[15 + 3]), 2);
  EXPECT_FLOAT_EQ(got[10].x, 1.5f) << "F1500 is 1.5";
  EXPECT_FLOAT_EQ(got[11].x, 12000.0f) << "spindle speed";
  EXPECT_FLOAT_EQ(got[15 + 10].x, 20.0f) << "F20 stays 20";
  ExpectRecords({got[12], got[13]}, {{27, 0, 0, -5}, {12, 0, 0, 1}});
}

// With the inch option coordinates and arc radii are scaled by 25.4, arc
// angles are not.
TEST(DinIsoImport, InchProgramsScaleLengthsOnly) {
  TScreen screen("key F1\n");
  viewtest::TDefaultParamImage params;
  SetOptions(kDinIsoCentreAuto | kDinIsoOption3D | kDinIsoOptionInch);
  const std::vector<TVectorRecord> got = Read("G0X0Y0Z0\nG1 X1 Y1 Z0\nG2 X3 Y1 R1\n", kDinIsoNoZShift);
  ExpectRecords(got, {{27, 0, 0, 0}, {12, 25.4, 25.4, 0}, {13, 25.4, kPi, -kPi}});
}

// In 2D a start followed by another start goes; a drilled hole (a start and
// a point on it) stays; tool words wrap to the layers that exist.
TEST(DinIsoImport, PlanarCleanUp) {
  TScreen screen("key F1\n");
  viewtest::TDefaultParamImage params;
  HighestLayer = 0;
  SetOptions(kDinIsoCentreAuto);
  const std::vector<TVectorRecord> got = Read(
      "T7\nG0X0Y0Z5\nG0X10Y10Z5\nG1Z-1\nG0Z5\nG0X20Y0\nG1X30Y0Z-1\nG1X30Y10\n", kDinIsoNoZShift);
  ExpectRecords(got, {{11, 10, 10, 0}, {10, 10, 10, 0}, {11, 20, 0, 0}, {10, 30, 0, 0}, {10, 30, 10, 0}});
}

// G91, G18, G19, G20 and G70 are read as the rest (absolute, XY, the unit of
// the options) and named once on the prompt line.
TEST(DinIsoImport, WordsReadOtherwiseAreNamed) {
  TScreen screen;
  const std::vector<TVectorRecord> got = Read("G91 G18\nG0 X1 Y1 Z0\nG20 G70 G19 G91\nG1 X2\n");
  ExpectRecords(got, {{27, 1, 1, 0}, {12, 2, 1, 0}});
  EXPECT_EQ(LastDinIsoRead.notRead, "G91 G18 G20 G70 G19");
}

// A K word asks once; No stops and leaves the target untouched; Yes reads
// on, with the K line's own motion dropped.
TEST(DinIsoImport, KWordsAndBadNumbers) {
  const std::vector<TVectorRecord> before = {Rec(11, 7, 7), Rec(10, 8, 8)};
  {
    TScreen screen("key n\n");
    WriteRecordFile("OUT.TMP", before);
    Read("G0X0Y0Z0\nG1 X5 K1\nG1 X10\n");
    EXPECT_EQ(LastDinIsoRead.stop, kDinIsoRefusedK);
    EXPECT_EQ(ReadRecordFile("OUT.TMP").size(), before.size());
    EXPECT_EQ(ReadRecordFile("OUT.TMP")[1].x, 8.0f);
  }
  {
    TScreen screen("key y\n");
    const std::vector<TVectorRecord> got = Read("G0X0Y0Z0\nG1 X5 K1\nG1 X10 K2\nG1 X15\n");
    EXPECT_EQ(LastDinIsoRead.stop, kDinIsoRunning);
    ExpectRecords(got, {{27, 0, 0, 0}, {12, 15, 0, 0}});
  }
  for (const char* bad : {"G0X0Y0Z0\nG1 X1.2.3\n", "G0X0Y0Z0\nG1 X\n"}) {
    SCOPED_TRACE(bad);
    TScreen screen("key Enter\n");
    WriteRecordFile("OUT.TMP", before);
    Read(bad);
    EXPECT_EQ(LastDinIsoRead.stop, kDinIsoBadNumber);
    EXPECT_EQ(ErrorCode, 1);
    EXPECT_EQ(ReadRecordFile("OUT.TMP").size(), before.size());
  }
}

// Each form a number takes after an address letter is read as the one
// reader of numbers reads the same text, to the bit, or stops the import as
// a bad number when that reader refuses it.
TEST(DinIsoImport, NumbersAreReadAsTheNumberReaderReadsThem) {
  const char* texts[] = {"7",        "-0",      "+2.5",   ".5",      "5.",       "-.125",   "0.1",      "2.675",
                         "1234.5678", "-9.87654321", "123456789012345", "1234567890123456", "0.30000000000000004",
                         "99999999999999.9", "0000000000000001.5", "16777217", "340282360000000000000000000000000000000.5", "1.2.3", "1-2",
                         "-",        "+-1",     "1+",     "..5",     "00012.50"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TScreen screen("key Enter\n");
    int16_t code = 1;
    const float want = ParseRealValueText(text, code);
    const std::vector<TVectorRecord> got = Read(std::string("G0X0Y0Z0\nG1 X") + text + " Y1\n");
    if (code != 0) {
      EXPECT_EQ(LastDinIsoRead.stop, kDinIsoBadNumber);
      continue;
    }
    ASSERT_EQ(LastDinIsoRead.stop, kDinIsoRunning);
    if (!(std::fabs(want) <= kImportLargestCoordinate)) {
      EXPECT_EQ(got.size(), 1u) << "a point beyond every work area is dropped";
      continue;
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::bit_cast<uint32_t>(got[1].x), std::bit_cast<uint32_t>(want)) << got[1].x << " " << want;
  }
}

}  // namespace

}  // namespace din_iso_import_test
