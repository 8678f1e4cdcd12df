// SOR engraving programs: the interpreter's statements, calls and results,
// the layer split of the import, the export's 2D and 3D rules, and an
// export read back by the import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exchange/sor_export.h"
#include "exchange/sor_import.h"
#include "frame/checked_files.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "frame/layer_colours.h"
#include "model/layer_files.h"
#include "model/sor_program.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "support/crlf_lines.h"
#include "support/arc_sampler.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "support/record_folder.h"
#include "support/read_stops.h"

namespace sor_exchange_test {

namespace {

using torvtest::WriteHostFile;

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

TSorRun Interpret(const std::string& program) {
  TSorRun run;
  run.pollEscape = false;
  InterpretSorProgram(program, run);
  return run;
}

std::string Main(const std::string& body) { return "PR MAIN\r\n" + body + "END\r\n"; }

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& expected,
                   double tolerance = 1e-4) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, expected[i].type);
    EXPECT_NEAR(got[i].x, expected[i].x, tolerance);
    EXPECT_NEAR(got[i].y, expected[i].y, tolerance);
    EXPECT_NEAR(got[i].z, expected[i].z, tolerance);
  }
}

std::vector<std::string> Lines(const std::string& text) { return torvtest::CrLfLines(text); }

class SorInterpreterTest : public ::testing::Test {
 protected:
  TFreshArcSampler sampler_;
};

TEST_F(SorInterpreterTest, CallRepeatsTurnedMirroredAndChained) {
  // Step 90, axes Y, count 3: four runs, each turned a further 90 degrees,
  // mirrored in y, starting where the one before ended.
  const TSorRun run = Interpret(Main("M 10 10\r\nCALL X 1 1 0 90 Y 3\r\n") + "PR X\r\nD 5 0\r\nEND\r\n");
  EXPECT_EQ(run.result, kSorOk);
  ExpectRecords(run.records, {Rec(11, 10, 10, 0), Rec(10, 15, 10, 0), Rec(10, 15, 5, 0), Rec(10, 10, 5, 0),
                              Rec(10, 10, 10, 0)});
  // Scale and factor: the second run twice as large; MAIN cannot be called,
  // nor an unknown name; a missing trailing field counts as 0.
  const TSorRun scaled = Interpret(Main("M 0 0\r\nCALL X 2 2\r\nCALL MAIN\r\nCALL NONE 1\r\n") + "PR X\r\nDR 1 0\r\nEND\r\n");
  EXPECT_EQ(scaled.result, kSorOk);
  ExpectRecords(scaled.records, {Rec(11, 0, 0, 0), Rec(10, 2, 0, 0)});
  const TSorRun twice = Interpret(Main("M 0 0\r\nCALL X 2 2 0 0 N 1\r\n") + "PR X\r\nDR 1 0\r\nEND\r\n");
  ExpectRecords(twice.records, {Rec(11, 0, 0, 0), Rec(10, 2, 0, 0), Rec(10, 6, 0, 0)});
}

TEST_F(SorInterpreterTest, ResultsOfBrokenPrograms) {
  std::string labels = "PR MAIN\nEND\n";
  for (int i = 0; i < 999; ++i) labels += "PR S" + std::to_string(i) + "\nEND\n";
  const struct {
    std::string program;
    uint8_t result;
    const char* text;  // null: a message of the file
  } cases[] = {
      {"PR MAIN\nPR X\nEND\n", kSorNestedPr, "Schleifenfehler im SOR-Format"},
      {labels + "PR LAST\nEND\n", kSorTooManyLabels, "zu viele Unterprogramme"},
      {"PR X\nEND\n", kSorNoMain, "Schl\x81sselwort MAIN nicht gefunden"},
      {"PR X\nPR Y\n", kSorNoMain, "Schl\x81sselwort MAIN nicht gefunden"},  // found after result 2
      {Main("D 5\n"), kSorNoNumber, "keine Zahl"},
      {Main("D 5 1.2.3\n"), kSorBadNumber, nullptr},  // its text is a message
      {Main("M 0 0\nD 10 0\nR 2\nD 10 0.01\n"), kSorCornerError, "Verrundungsfehler"},
      {Main("M 0 0\nD 10 0\nR 2\nD 0 0\n"), kSorCornerError, "Verrundungsfehler"},  // a turn back
      {Main("M 0 0\nD 1 0\nR 5\nD 1 1\n"), kSorCornerError, "Verrundungsfehler"},  // sides too short
      {Main("CALL A\n") + "PR A\nCALL A\nEND\n", kSorTooDeep, nullptr},  // its text is a message
      {Main("M 10 0\nO 0 0 10 0 10\n"), kSorNoDirection, nullptr},  // its text is a message
      {labels, kSorOk, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.substr(0, 60));
    const TSorRun run = Interpret(c.program);
    EXPECT_EQ(run.result, c.result);
    if (c.text != nullptr) {
      EXPECT_EQ(SorResultText(run.result), c.text);
    }
  }
  // The statement with the bad number still runs with 0.
  ExpectRecords(Interpret(Main("M 1 1\nD 5\nD 7 7\n")).records, {Rec(11, 1, 1, 0), Rec(10, 5, 0, 0)});
  // The "O" without direction still draws its arc, clockwise.
  const TSorRun o = Interpret(Main("M 10 0\nO 0 0 10 0 10\n"));
  ASSERT_GT(o.records.size(), 3u);
  EXPECT_LT(o.records[1].y, 0.0f) << "clockwise from (10, 0)";
  EXPECT_NEAR(o.records.back().x, 0.0, 1e-3);
  EXPECT_NEAR(o.records.back().y, 10.0, 1e-3);
}

TEST_F(SorInterpreterTest, CallsWithoutEndStopAtTheirBound) {
  const TSorRun run =
      Interpret(Main("CALL A 1 1 0 0 N 100000\n") + "PR A\nCALL B 1 1 0 0 N 1000\nEND\nPR B\nEND\n");
  EXPECT_EQ(run.result, kSorTooLarge);
}

TEST_F(SorInterpreterTest, PointsCirclesCornersAndWords) {
  // "PIK": a contour start and a line point at one place; two moves to one
  // point write one contour start.
  ExpectRecords(Interpret(Main("PIK 3 4\nM 1 1\nM 1 1\nD 2 2\n")).records,
                {Rec(11, 3, 4, 0), Rec(10, 3, 4, 0), Rec(11, 1, 1, 0), Rec(10, 2, 2, 0)});
  // A move back to the contour's own start is ignored: the contour goes on.
  ExpectRecords(Interpret(Main("M 0 0\nD 5 0\nM 0 0\nD 0 5\n")).records,
                {Rec(11, 0, 0, 0), Rec(10, 5, 0, 0), Rec(10, 0, 5, 0)});
  // "OK" 5 at (10, 10): counter-clockwise from (15, 10) back to it.
  const TSorRun ok = Interpret(Main("M 10 10\nOK 5\n"));
  ASSERT_GT(ok.records.size(), 8u);
  EXPECT_EQ(ok.records[0].type, kRecContourStart);
  EXPECT_EQ(ok.records[0].x, 15.0f);
  EXPECT_EQ(ok.records[0].y, 10.0f);
  EXPECT_GT(ok.records[1].y, 10.0f);
  EXPECT_NEAR(ok.records.back().x, 15.0, 1e-4);
  EXPECT_NEAR(ok.records.back().y, 10.0, 1e-4);
  for (const TVectorRecord& r : ok.records) EXPECT_NEAR(std::hypot(r.x - 10.0, r.y - 10.0), 5.0, 1e-3);
  // A rounded corner: the corner point replaced by a fillet of radius 2 from
  // (8, 0) to (10, 2); "R" right after a move rounds nothing.
  const TSorRun corner = Interpret(Main("M 0 0\nD 10 0\nR 2\nD 10 10\nM 20 0\nR 3\nD 30 0\n"));
  EXPECT_EQ(corner.result, kSorOk);
  ASSERT_GT(corner.records.size(), 6u);
  EXPECT_NEAR(corner.records[1].x, 8.0, 1e-4);
  EXPECT_NEAR(corner.records[1].y, 0.0, 1e-4);
  size_t i = 2;
  for (; i < corner.records.size() && corner.records[i].y < 9.0f; ++i)
    EXPECT_NEAR(std::hypot(corner.records[i].x - 8.0, corner.records[i].y - 2.0), 2.0, 1e-3);
  EXPECT_NEAR(corner.records[i - 1].x, 10.0, 1e-3);
  EXPECT_NEAR(corner.records[i - 1].y, 2.0, 1e-3);
  ExpectRecords(std::vector<TVectorRecord>(corner.records.begin() + std::ptrdiff_t(i), corner.records.end()),
                {Rec(10, 10, 10, 0), Rec(11, 20, 0, 0), Rec(10, 30, 0, 0)});
  // Indented by blanks: ignored; by a tab: an unknown word; ";" a comment.
  const TSorRun words = Interpret(Main("  M 5 5\n\tM 5 5\n;note\nFOO 1\nD 1,5 2 ; 7 8\n"));
  EXPECT_EQ(words.result, kSorOk);
  EXPECT_EQ(words.unknownWords, "\tM FOO ");
  ExpectRecords(words.records, {Rec(10, 1.5f, 2, 0)});
  // "D3A" depth negated; "WZ" a layer change record.
  ExpectRecords(Interpret(Main("M 1 2\nWZ 3.4\nD3A 1 2 0.5\n")).records,
                {Rec(11, 1, 2, 0), Rec(128, 3, 0, 0), Rec(12, 1, 2, -0.5f)});
  // Three points on a level line: "OP" raises y1 and still draws through them.
  const TSorRun op = Interpret(Main("OP 0 0 5 5 10 0\n"));
  ASSERT_GT(op.records.size(), 3u);
  EXPECT_NEAR(op.records.back().x, 10.0, 1e-3);
  EXPECT_GT(op.records[op.records.size() / 2].y, 4.0f) << "through (5, 5)";
  EXPECT_TRUE(Interpret(Main("OP 7 7 7 7 7 7\n")).records.empty()) << "three equal points: no circle";
}

class SorFileTest : public torvtest::RecordFolderTest {
 protected:
  TFreshArcSampler sampler_;
};

TEST(SorNumbers, Formats) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{12, "12"}, {12.5, "12.5"}, {-0.25, "-0.25"}, {0, "0"}, {-0.0001, "0"}, {1234567.125, "1234567.125"},
               {100, "100"}, {0.0005, "0.001"}};
  for (const auto& c : cases) EXPECT_EQ(FormatSorNumber(c.value), c.text) << c.value;
  EXPECT_EQ(FormatSorAngle(360), "0");
  EXPECT_EQ(FormatSorAngle(359.9999), "0");
  EXPECT_EQ(FormatSorAngle(90), "90");
}

TEST_F(SorFileTest, TwoDRules) {
  const double kQuarter = std::acos(0.0);
  const struct {
    std::vector<TVectorRecord> job;
    int zDirection;
    bool option;
    std::vector<std::string> body;
  } cases[] = {
      // Single points: "PIK" only.
      {{Rec(11, 1, 1, 0), Rec(10, 1, 1, 0), Rec(11, 2, 2, 0), Rec(10, 2.0004f, 2, 0)}, 0, false,
       {"PIK 1 1", "PIK 2 2"}},
      // A first point on the move keeps the move; a move after a move writes nothing.
      {{Rec(11, 9, 9, 0), Rec(11, 0, 0, 0), Rec(10, 0, 0, 0), Rec(10, 5, 0, 0), Rec(10, 5.001f, 0, 0),
        Rec(12, 5, 5, 0)},
       0, false, {"M 0 0", "D 5 0", "D 5 5"}},
      // An arc starting at 360 degrees; layer changes only with a Z direction.
      {{Rec(11, 0, 0, 0), Rec(13, 5, float(4 * kQuarter), float(kQuarter)), Rec(128, 2, 0, 0), Rec(10, 1, 1, 0)},
       1, true, {"RE", "M 0 0", "OB 0 90 5", "WZ 3", "D 1 1", "RA"}},
      {{Rec(128, 2, 0, 0), Rec(11, 0, 0, 0), Rec(10, 1, 0, 0)}, 0, false, {"M 0 0", "D 1 0"}},
  };
  for (const auto& c : cases) {
    Write("JOB.TMP", c.job);
    int mode = kSorMode2D;
    WriteSorProgram("JOB.TMP", "OUT.SOR", c.option, mode, c.zDirection);
    EXPECT_EQ(mode, 0);
    std::vector<std::string> expected = {"PR MAIN"};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.push_back("END");
    EXPECT_EQ(Lines(Bytes("OUT.SOR")), expected);
  }
}

TEST_F(SorFileTest, ThreeDRules) {
  const std::vector<TVectorRecord> job = {
      Rec(157, 18000, 0, 3), Rec(156, 2, 2, 5),  Rec(11, 0, 0, 0),  Rec(10, 10, 0, 0), Rec(10, 10, 10, 0),
      Rec(11, 20, 0, 0),     Rec(12, 20, 0, 1),  Rec(12, 25, 0, 1), Rec(12, 25.001f, 0, 1), Rec(157, 1, 0, 4),
      Rec(11, 30, 0, 0),     Rec(12, 30, 0, 2)};
  Write("JOB.TMP", job);
  int mode = kSorMode3D;
  WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode, 1);
  EXPECT_EQ(Lines(Bytes("OUT.SOR")),
            (std::vector<std::string>{"PR MAIN", "WZ 3", "M 0 0", "D3A 0 0 7", "D 10 0", "D 10 10", "D3A 10 10 0",
                                      "M 20 0", "D3A 20 0 6", "D 25 0", "D3A 25.001 0 0", "WZ 4", "M 30 0",
                                      "D3A 30 0 7", "D3A 30 0 0", "END"}));
  // Z direction -1 turns the depths; 0 writes the 2D program.
  WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode = kSorMode3D, -1);
  EXPECT_NE(Bytes("OUT.SOR").find("D3A 0 0 -7\r\n"), std::string::npos);
  WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode = kSorMode3D, 0);
  EXPECT_EQ(Bytes("OUT.SOR").find("D3A"), std::string::npos);
  // A path ending on an arc leaves the work at the arc's end as a line does:
  // the program never ends with the tool in the material.
  Write("JOB.TMP", {Rec(156, 1, 1, 1), Rec(11, 0, 0, 0), Rec(13, 5, 0, 1.5707964f)});
  WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode = kSorMode3D, 1);
  EXPECT_EQ(Lines(Bytes("OUT.SOR")),
            (std::vector<std::string>{"PR MAIN", "M 0 0", "D3A 0 0 2", "OB 0 90 5", "D3A -5 5 0", "END"}));
  EXPECT_TRUE(HasDepthData("JOB.TMP"));
  Write("FLAT.TMP", {Rec(11, 0, 0, 0), Rec(10, 1, 1, 1), Rec(10, 2, 2, 0)});
  EXPECT_FALSE(HasDepthData("FLAT.TMP")) << "z 1 is no depth";
}

// The layer split: the contours before the first tool change go to the
// current layer, after "WZ n" to layer n, each appended to what the file
// held; other records are dropped, and so are the contours of a tool beyond
// the layers (counted in the report), until the next tool change.
TEST_F(SorFileTest, ToolChangesSpreadTheContoursOverTheLayers) {
  const uint8_t keptHighest = HighestLayer;
  HighestLayer = 10;
  const std::string current = BuildLayerFileName(5), third = BuildLayerFileName(3), first = BuildLayerFileName(1);
  const TVectorRecord old = Rec(11, -1, -1, 0);
  ASSERT_TRUE(WriteVectorRecords(current, &old, 1, false));
  ASSERT_TRUE(WriteVectorRecords(third, &old, 1, false));
  const std::vector<TVectorRecord> work = {
      Rec(11, 0, 0, 0),  Rec(10, 1, 0, 0),   Rec(128, 3, 0, 0), Rec(11, 2, 2, 0), Rec(12, 3, 3, -0.5f),
      Rec(27, 9, 9, 0),  Rec(128, 12, 0, 0), Rec(11, 4, 4, 0),  Rec(10, 5, 5, 0), Rec(128, 1, 0, 0),
      Rec(11, 6, 6, 0),  Rec(10, 7, 7, 0)};
  ASSERT_TRUE(WriteVectorRecords(kSorWorkFile, work.data(), work.size(), false));
  uint8_t result = kSorOk;
  TImportReport report;
  DistributeSorLayers(kSorWorkFile, current, result, &report);
  EXPECT_EQ(result, kSorOk);
  std::vector<TVectorRecord> got;
  ASSERT_TRUE(ReadVectorRecords(current, -1, got));
  ExpectRecords(got, {old, Rec(11, 0, 0, 0), Rec(10, 1, 0, 0)});
  ASSERT_TRUE(ReadVectorRecords(third, -1, got));
  ExpectRecords(got, {old, Rec(11, 2, 2, 0), Rec(12, 3, 3, -0.5f)});
  ASSERT_TRUE(ReadVectorRecords(first, -1, got));
  ExpectRecords(got, {Rec(11, 6, 6, 0), Rec(10, 7, 7, 0)});
  EXPECT_EQ(report.kept, 6);
  EXPECT_EQ(report.beyondLayers, 2) << "tool 12 has no layer";
  HighestLayer = keptHighest;
}

// Curves the program has no statement for (an arc about its centre, a
// Bezier segment, an ellipse in record form) are cut along their points, in
// 2D and at depth in 3D, not as the chord from the point before to the
// point after them.
TEST_F(SorFileTest, CurvesWithoutAStatementAreCutAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
    int mode, zDirection;
    double onX, onY;  // a point on the curve away from its ends
  } cases[] = {
      {"arc about its centre, 2D", {Rec(11, 0, 0, 0), Rec(19, 5, 0, -3.1415927f), Rec(10, 10, 0, 0)}, kSorMode2D, 0,
       5, 5},
      {"Bezier segment, 3D",
       {Rec(156, 2, 2, 1), Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(14, 0, 10, 0), Rec(15, 10, 10, 0),
        Rec(16, 10, 0, 0)},
       kSorMode3D, 1, 5, 7.5},
      {"ellipse in record form, 2D", {Rec(11, 20, 0, 0), Rec(20, 10, 5, -1), Rec(21, 0, 3.1415927f, 0)}, kSorMode2D,
       0, 10, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("JOB.TMP", c.job);
    int mode = c.mode;
    WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode, c.zDirection);
    EXPECT_EQ(mode, 0);
    const std::vector<std::string> lines = Lines(Bytes("OUT.SOR"));
    double nearest = 1e9;
    for (const std::string& line : lines) {
      double x = 0, y = 0;
      if (std::sscanf(line.c_str(), "D %lf %lf", &x, &y) == 2 || std::sscanf(line.c_str(), "D3A %lf %lf", &x, &y) == 2)
        nearest = std::min(nearest, std::hypot(x - c.onX, y - c.onY));
    }
    EXPECT_LT(nearest, 0.3) << Bytes("OUT.SOR");
    if (c.mode == kSorMode3D) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "D3A 10 0 0"), 1) << "the tool leaves the work at the end";
    }
  }
}

TEST_F(SorFileTest, ExportReadBackGivesTheDrawing) {
  const std::vector<TVectorRecord> drawing = {Rec(11, 0, 0, 0),         Rec(10, 10.25f, 0, 0), Rec(10, 10.25f, 7.125f, 0),
                                              Rec(10, 0, 0, 0),         Rec(11, -20, 30, 0),   Rec(10, -25.5f, 31, 0),
                                              Rec(11, 4.0004f, 4, 0),   Rec(10, 4, 4, 0)};
  Write("JOB.TMP", drawing);
  int mode = kSorMode2D;
  WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode, 0);
  std::string words;
  uint8_t result = 99;
  ASSERT_TRUE(ReadSorProgram("OUT.SOR", kSorWorkFile, words, result, 255));
  EXPECT_EQ(result, kSorOk);
  EXPECT_EQ(words, "");
  ExpectRecords(Read(kSorWorkFile), drawing, 0.001);
}

// A read of the drawing that fails (a failing disk) or comes short (a file
// cut short while it is read), in the arc fit or the program's own read,
// anywhere from the first byte to the last: the program there before stays
// whole, no temporary is left, and the read's failure is kept for the
// command's loop with the file it read. Read whole, the program is saved.
TEST_F(SorFileTest, ADrawingNotReadWholeKeepsTheOldProgram) {
  torvtest::TZeroedParamImage params;
  params.Install();
  std::vector<TVectorRecord> job = {Rec(kRecContourStart, 10, 0, 0)};
  for (int i = 1; i <= 1500; ++i) {
    const double a = 2 * M_PI * i / 300;
    job.push_back(Rec(kRecLinePoint, float((10 + i / 300) * std::cos(a)), float((10 + i / 300) * std::sin(a)), 0));
  }
  const std::string old("old program\0\xff", 13);
  for (const float tolerance : {0.0f, 0.01f}) {
    std::memcpy(reinterpret_cast<uint8_t*>(&params.Image()) + GetParamBlockOffset(0) + 27, &tolerance, 4);
    Write("JOB.TMP", job);
    int mode = kSorMode2D;
    const int64_t readBytes = torvtest::BytesReadBy([&] { WriteSorProgram("JOB.TMP", "WHOLE.SOR", false, mode, 0); });
    ASSERT_EQ(mode, 0) << "saved";
    std::set<std::string> named;
    for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
      SCOPED_TRACE("tolerance " + std::to_string(tolerance) + ", " + stop.Text());
      Write("JOB.TMP", job);
      WriteHostFile(Host("OUT.SOR"), old);
      ErrorCode = 0;
      mode = kSorMode2D;
      torvtest::RunWithReadStop(stop, [&] { WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode, 0); });
      EXPECT_NE(mode, 0) << "not saved";
      EXPECT_EQ(Bytes("OUT.SOR"), old);
      EXPECT_FALSE(std::filesystem::exists(Host(WholeFileTempName("OUT.SOR"))));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailure, stop.err == 0 ? 100 : 5);
      named.insert(LastIoFailureFile);
    }
    const std::set<std::string> expected =
        tolerance > 0 ? std::set<std::string>{"JOB.TMP", "VekAR2.TMP"} : std::set<std::string>{"JOB.TMP"};
    EXPECT_EQ(named, expected) << "every file the export reads";
    Write("JOB.TMP", job);
    ErrorCode = 0;
    mode = kSorMode2D;
    WriteSorProgram("JOB.TMP", "OUT.SOR", false, mode, 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(Bytes("OUT.SOR"), Bytes("WHOLE.SOR")) << "read whole again";
  }
  params.Restore();
}

}  // namespace

}  // namespace sor_exchange_test
