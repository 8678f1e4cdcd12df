// Generic CADD macro files: the number form, the written text read back by
// an independent reader (engraver_readback.py) and as a byte golden, and the
// import of lines, points, circles and three-point arcs, with the line of a
// missing number named.
#include "exchange/macro_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace macro_file_test {

namespace {

using viewtest::ReadRecordFile;
using viewtest::WriteRecordFile;

// The path is built from TORV_SOURCE_DIR, so the reader script is found in the source tree
// whatever folder the test works in.
std::string ReadbackScript() { return std::string(TORV_SOURCE_DIR) + "/tests/exchange/engraver_readback.py"; }

TEST(MacroFile, NumbersHaveNoTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{12.5, "12.5"}, {12.0, "12"}, {-0.25, "-0.25"}, {0.0, "0"},     {0.125, "0.125"},
               {10.1, "10.1"}, {100, "100"}, {-0.0001, "0"},   {-0.0, "0"},    {1234567.891, "1234567.891"},
               {2.0004, "2"},  {2.0005, "2.001"}, {-7.77, "-7.77"}, {NAN, "0"}};
  for (const auto& c : cases) EXPECT_EQ(FormatMacroNumber(c.value), c.text) << c.value;
}

// The last point repeats the start, since a contour is closed only by a record that returns to it.
// Five records therefore make four lines.
const std::vector<TVectorRecord> kSquare = {
    {kRecContourStart, 0, 0, 0}, {kRecLinePoint, 10, 0, 0}, {kRecLinePoint, 10, 10, 0}, {kRecLinePoint, 0, 10, 0},
    {kRecLinePoint, 0, 0, 0}};

// Each LI entry carries its own start, so every corner is written twice: as the end of one entry
// and as the start of the next. The comparison is byte for byte, including the padding and the CR
// LF ends.
TEST(MacroFile, ASquareIsFourLineEntriesBetweenTheFixedBlocks) {
  EXPECT_EQ(MacroTextOf(kSquare),
            "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n"
            "LI, 0, 0;\r\n    10, 0;\r\nLI, 10, 0;\r\n    10, 10;\r\nLI, 10, 10;\r\n    0, 10;\r\nLI, 0, 10;\r\n    0, 0;\r\n"
            "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n");
}

TEST(MacroFile, WrittenFileReadsBackInAnIndependentReader) {
  // The screen has to exist before any file is written: the plain names used below end up in its
  // folder, where the checks look for them.
  uitest::TScreen screen;
  std::vector<TVectorRecord> records = kSquare;
  records.push_back({kRecLayer, 3, 0, 0});
  records.push_back({kRecLayer, 3, 0, 0});  // the same layer again: nothing
  records.push_back({kRecContourStart, -1.25f, 2.5f, 0});
  records.push_back({kRec3DPoint, 4.125f, -3, -2});
  records.push_back({kRecLinePoint, NAN, 1, 0});  // a damaged point is never written
  // No points follow this layer, yet its line is still expected. The number does not go out as it
  // stands: 250 is written as YC 199.
  records.push_back({kRecLayer, 250, 0, 0});
  WriteRecordFile("VekAR1.TMP", records);
  WriteMacroFile("OUT.MCR", "VekAR1.TMP");
  const torvtest::TContourCheck run = torvtest::RunPythonScript(ReadbackScript(), {"mcr", (screen.Dir() / "OUT.MCR").string()});
  // Stopping here shows the script's own output when it fails, before its text is compared. In
  // that text the layer change separates the contours, so no LI joins (0, 0) to (-1.25, 2.5), and
  // the 3D point has lost its z of -2.
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out,
            "head ok\nLI 0 0 10 0\nLI 10 0 10 10\nLI 10 10 0 10\nLI 0 10 0 0\nYC 3\nLI -1.25 2.5 4.125 -3\nYC 199\n"
            "tail ok\n");
}

TEST(MacroFile, TwoRecordsGiveOneEntryAndAMissingVectorFileNoFile) {
  uitest::TScreen screen;
  WriteRecordFile("VekAR1.TMP", {{kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 0}});
  WriteMacroFile("TWO.MCR", "VekAR1.TMP");
  const torvtest::TContourCheck run = torvtest::RunPythonScript(ReadbackScript(), {"mcr", (screen.Dir() / "TWO.MCR").string()});
  EXPECT_EQ(run.out, "head ok\nLI 1 2 3 4\ntail ok\n");
  // A missing source must not leave even an empty output file behind.
  WriteMacroFile("NONE.MCR", "MISSING.TMP");
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "NONE.MCR"));
}

// Through the entry with its file dialog: one record asks nothing and
// writes nothing; two records write the file named.
TEST(MacroFile, OneRecordExportsNothing) {
  uitest::TScreen screen;
  // The script types the full path into the file dialog and confirms it. Both exports get the same
  // answer, so only the number of records can explain why the first writes no file.
  const std::string answer = "text " + plat::DosPathOf((screen.Dir() / "ONE.MCR").string()) + "\nkey Enter\n";
  screen.UseScript(answer);
  WriteRecordFile("VekAR1.TMP", {{kRecContourStart, 1, 2, 0}});
  ExportMacroFile("VekAR1.TMP");
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "ONE.MCR"));
  screen.UseScript(answer);
  WriteRecordFile("VekAR1.TMP", {{kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 0}});
  ExportMacroFile("VekAR1.TMP");
  EXPECT_NE(screen.ReadFile("ONE.MCR").find("LI, 1, 2;\r\n    3, 4;\r\n"), std::string::npos);
}

// --- the import -------------------------------------------------------------------------

// Arcs and curves are exported along their shape, as the lines they are
// drawn and cut along, not dropped: a circle drawn as an arc record (the
// arc builder's 11, 13, 10) and a half circle given by its centre (19)
// come back as one contour of points on their circle.
TEST(MacroFile, ArcsAreWrittenAsLinesAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // The arc record holds radius, start angle and end angle, and its centre follows from the point
  // before it: from (10, 0) with radius 5 at angle 0 it is (5, 0). The centre record's last value
  // of 1 means counter-clockwise, so the half circle from (0, 0) to (10, 0) passes below, through
  // (5, -5).
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    double lowestY;
  } cases[] = {
      {"a full circle", {{kRecContourStart, 10, 0, 0}, {kRecArc, 5, 0, 2 * pi}, {kRecLinePoint, 10, 0, 0}}, -5},
      {"a half circle about its centre",
       {{kRecContourStart, 0, 0, 0}, {kRecArcCentre, 5, 0, 1}, {kRecLinePoint, 10, 0, 0}},
       -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TMacroRead read = ReadMacroText(MacroTextOf(c.records), 10);
    EXPECT_EQ(read.badLine, 0);
    ASSERT_GT(read.records.size(), 10u);
    int starts = 0;
    double lowest = 0;
    for (const TVectorRecord& r : read.records) {
      // A second start would mean that the end of one written line and the start of the next no
      // longer match after rounding, which would break the contour apart.
      starts += r.type == kRecContourStart;
      EXPECT_NEAR(std::hypot(r.x - 5.0, double(r.y)), 5, 0.01) << float(r.x) << " " << float(r.y);
      lowest = std::min(lowest, double(r.y));
    }
    EXPECT_EQ(starts, 1) << "one contour";
    // The tolerance is wider than for the radius because no sampled point has to fall exactly on
    // the lowest spot.
    EXPECT_NEAR(lowest, c.lowestY, 0.05);
    EXPECT_NEAR(read.records.back().x, 10, 1e-3);
    EXPECT_NEAR(read.records.back().y, 0, 1e-3);
  }
}

// An LI that starts where the last one ended adds only its end point. The four entries thus give 1
// + 4 = 5 records and not 8.
TEST(MacroFile, TheSquareReadsBackAsOneContour) {
  const TMacroRead read = ReadMacroText(MacroTextOf(kSquare), 10);
  EXPECT_EQ(read.badLine, 0);
  ASSERT_EQ(read.records.size(), kSquare.size());
  for (size_t i = 0; i < kSquare.size(); ++i) {
    EXPECT_EQ(read.records[i].type, kSquare[i].type) << i;
    EXPECT_EQ(read.records[i].x, kSquare[i].x) << i;
    EXPECT_EQ(read.records[i].y, kSquare[i].y) << i;
  }
}

// In the tables 11 is a contour start and 10 a line point. badLine counts from 1, and 0 means the
// whole text was read.
struct TImportCase {
  const char* title;
  const char* text;
  std::vector<TVectorRecord> records;
  int32_t badLine;
};

// Reading stops at the first bad line but keeps what came before. An LI stores its start before
// its second line is read, so a failure there leaves a lone start record. If the text ends after
// the first line, the bad line is 2, the one that should have followed. Unknown commands are
// skipped, but a YC without its number is an error.
TEST(MacroFile, CommandsGiveTheirRecords) {
  const TImportCase cases[] = {
      {"separate lines start twice", "LI, 1, 2;\r\n    3, 4;\r\nLI, 5, 6;\r\n    7, 8;\r\n",
       {{11, 1, 2, 0}, {10, 3, 4, 0}, {11, 5, 6, 0}, {10, 7, 8, 0}}, 0},
      {"a point", "PO, 1.5, -2;\r\n", {{11, 1.5f, -2, 0}, {10, 1.5f, -2, 0}}, 0},
      {"lower-case keywords, LF lines, an unterminated last line", "li,1,2;\n3,4;", {{11, 1, 2, 0}, {10, 3, 4, 0}}, 0},
      {"ignored commands", "UN,M;\r\nOD,--;\r\nLT,  0;\r\nYC,  3;\r\nLC, 15;\r\nXX, 1, 2;\r\n\r\nPU;\r\n", {}, 0},
      {"collinear A3 writes nothing", "A3, 0, 0;\r\n 5, 5;\r\n 10, 10;\r\n", {}, 0},
      {"an LI whose second line has no number", "LI, 1, 2;\r\n    ;\r\nLI, 5, 6;\r\n 7, 8;\r\n", {{11, 1, 2, 0}}, 2},
      {"an LI at the end of the file", "LI, 1, 2;\r\n", {{11, 1, 2, 0}}, 2},
      {"a bad number", "PO, 1, 2;\r\nPO, 1, 2-3;\r\nPO, 4, 5;\r\n", {{11, 1, 2, 0}, {10, 1, 2, 0}}, 2},
      {"a layer line without its number", "PO, 1, 2;\r\nYC;\r\nPO, 4, 5;\r\n", {{11, 1, 2, 0}, {10, 1, 2, 0}}, 2},
      {"a number too large for a record", "PO, 1, 2;\r\nPO, 1, 999999999999999999999999999999999999999;\r\nPO, 4, 5;\r\n", {{11, 1, 2, 0}, {10, 1, 2, 0}}, 2},
  };
  for (const TImportCase& c : cases) {
    SCOPED_TRACE(c.title);
    const TMacroRead read = ReadMacroText(c.text, 10);
    EXPECT_EQ(read.badLine, c.badLine);
    // This must stop the test on a mismatch, since the loop below indexes both lists by the
    // expected size.
    ASSERT_EQ(read.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(read.records[i].type, c.records[i].type) << i;
      EXPECT_FLOAT_EQ(read.records[i].x, c.records[i].x) << i;
      EXPECT_FLOAT_EQ(read.records[i].y, c.records[i].y) << i;
      EXPECT_EQ(read.records[i].z, 0.0f) << i;
    }
  }
}

// Every point of records on the circle about (cx, cy); the first a move.
void ExpectOnCircle(const std::vector<TVectorRecord>& records, double cx, double cy, double r) {
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0].type, kRecContourStart);
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(records[i].type, kRecLinePoint) << i;
    }
    // The tolerance grows with the distance from the origin because floats get coarser there:
    // 0.001 for a centre at x = 5, about 0.01 for one at x = 9994.
    EXPECT_NEAR(std::hypot(records[i].x - cx, records[i].y - cy), r, 1e-3 * std::max(1.0, std::fabs(cx) * 1e-3)) << i;
  }
}

// The two points are the ends of a diameter: (0, 0) and (10, 0) give centre (5, 0) and radius 5.
// The start is repeated as the last point to close the circle, so 2 * pi * 10 = 62.8 rounds to 63
// steps and 64 records.
TEST(MacroFile, CircleThroughTwoPointsStartsAtItsRightEnd) {
  const TMacroRead read = ReadMacroText("C2, 0, 0;\r\n  10, 0;\r\n", 10);
  EXPECT_EQ(read.badLine, 0);
  ExpectOnCircle(read.records, 5, 0, 5);
  EXPECT_FLOAT_EQ(read.records.front().x, 10);
  EXPECT_NEAR(read.records.front().y, 0, 1e-6);
  EXPECT_NEAR(read.records.back().x, 10, 1e-4);
  EXPECT_NEAR(read.records.back().y, 0, 1e-4);
  // 10 points per radian round the whole circle.
  EXPECT_EQ(read.records.size(), size_t(std::nearbyint(2 * std::numbers::pi * 10)) + 1);
}

// The ends alone do not settle the side: the first two cases share them, and also the circle, and
// differ only in the middle point. In the third the chord from start to middle is horizontal, so
// its perpendicular bisector has no finite slope. That arc covers three quarters of the circle,
// through (5, -5) and (10, 0) to (5, 5).
TEST(MacroFile, ThreePointArcsRunThroughTheirMiddlePoint) {
  const struct {
    const char* title;
    double sx, sy, mx, my, ex, ey, cx, cy, r;
  } cases[] = {
      {"upper half, clockwise", 0, 0, 5, 5, 10, 0, 5, 0, 5},
      {"lower half, counter-clockwise", 0, 0, 5, -5, 10, 0, 5, 0, 5},
      {"start and middle at one height", 0, 0, 10, 0, 5, 5, 5, 0, 5},
      // Near the edge of the largest work area single precision steps by
      // about 0.001: the nudge must still end.
      {"far from the origin", 9989, 0, 9999, 0, 9994, 5, 9994, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    char text[200];
    std::snprintf(text, sizeof text, "A3, %g, %g;\r\n %g, %g;\r\n %g, %g;\r\n", c.sx, c.sy, c.mx, c.my, c.ex, c.ey);
    const TMacroRead read = ReadMacroText(text, 10);
    ExpectOnCircle(read.records, c.cx, c.cy, c.r);
    EXPECT_NEAR(read.records.back().x, c.ex, 0.01);
    EXPECT_NEAR(read.records.back().y, c.ey, 0.01);
    // The arc passes the middle point: within half a step of 0.1 radian (an
    // arc the other way round stays 5 away).
    double nearest = 1e9;
    for (const TVectorRecord& p : read.records) nearest = std::min(nearest, std::hypot(p.x - c.mx, p.y - c.my));
    // At radius 5 a step of 0.1 radian is 0.5 long, so the nearest point is at most about 0.25
    // away; the rest is margin.
    EXPECT_LT(nearest, 0.26);
  }
}

TEST(MacroFile, ImportAppendsToTheTargetAndNamesTheBadLine) {
  // The Enter key answers the message that the bad line brings up.
  uitest::TScreen screen("key Enter\n");
  ArcResolution = 10;
  torvtest::WriteHostFile(screen.Dir() / "IN.MCR", "LI, 1, 2;\r\n    3, 4;\r\nLI, 5, 6;\r\n    x;\r\nPO, 9, 9;\r\n");
  WriteRecordFile("Layer0.TMP", {{kRecContourStart, 7, 7, 0}});
  ReadMacroFile("IN.MCR", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  // One record was there before, two come from the complete LI and one from the broken one.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].x, 7);
  EXPECT_EQ(got[1].type, kRecContourStart);
  EXPECT_EQ(got[2].type, kRecLinePoint);
  EXPECT_EQ(got[3].type, kRecContourStart);
  EXPECT_EQ(got[3].x, 5);
  const std::string transcript = torvtest::ReadHostFile(screen.Dir() / "transcript.txt");
  EXPECT_NE(transcript.find(GetMessageLine(kMsgMacroBadNumber) + " 4"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace macro_file_test
