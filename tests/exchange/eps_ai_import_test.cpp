// The EPS and Illustrator import: operators and their records by case,
// curves in steps and as Bezier records, the stops (operands, a bad
// number), comments, setup and trailer, layer ends, line ends, the chunked
// file reading, a PDF refused, files made by ps2ai from hp2xx's EPS
// against pstoedit's DXF of the same source, and the EPS export read back.
#include "exchange/eps_ai_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/eps_export.h"
#include "frame/layer_colours.h"
#include "model/curve_conversions.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "support/contour_checker.h"
#include "support/param_image.h"
#include "support/program_runner.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace eps_ai_import_test {

namespace {

namespace fs = std::filesystem;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

std::string CheckScript() { return (fs::path(TORV_SOURCE_DIR) / "tests/exchange/eps_check.py").string(); }

constexpr double kMm = 25.4 / 72;

struct TRead {
  TEpsAiStatus status;
  int32_t layer;
  std::vector<TEpsAiPart> parts;
};

TRead Read(const std::string& text, int steps = 10, int32_t layer = 0, int32_t highest = 15) {
  TEpsAiReader reader;
  StartEpsAiReader(reader, layer, highest, steps);
  ReadEpsAiText(reader, text.data(), text.size());
  return {reader.status, reader.layer, reader.parts};
}

// The records of all parts, each rounded to 1e-3 mm, as "type x y" lines.
std::string Shown(const std::vector<TEpsAiPart>& parts) {
  std::ostringstream out;
  for (const TEpsAiPart& part : parts) {
    out << "layer " << part.layer << "\n";
    for (const TVectorRecord& r : part.records) {
      char line[96];
      std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f\n", r.type, double(r.x), double(r.y), double(r.z));
      out << line;
    }
  }
  return out.str();
}

// The operators and what they leave, each on a text after the prolog.
TEST(EpsAiReader, OperatorsByCase) {
  const struct {
    const char* name;
    const char* text;
    TEpsAiStatus status;
    const char* records;
  } cases[] = {
      {"a line", "%%EndProlog\n100 200 m\n300 200 l\nS\n", kEpsAiEnded,
       "layer 0\n11 35.278 70.556 0.000\n10 105.833 70.556 0.000\n"},
      {"a rectangle", "%%EndProlog\n0 0 100 100 R\nf\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 35.278 0.000 0.000\n10 35.278 35.278 0.000\n10 0.000 35.278 0.000\n"
       "10 0.000 0.000 0.000\n"},
      {"a rectangle short of corners draws nothing", "%%EndProlog\n0 0 100 R\n0 0 m 72 0 L S\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"F and B paint", "%%EndProlog\n0 0 m 72 0 L F\n72 72 m 0 72 L B\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n11 25.400 25.400 0.000\n10 0.000 25.400 0.000\n"},
      {"the last line needs no end", "%%EndProlog\r\n0 0 m\r\n72 0 L\r\nS", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"a path never painted is not kept", "%%EndProlog\n0 0 m 72 0 L S\n10 10 m 20 20 L\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"Lb is no line", "%%EndProlog\n0 0 m 72 0 Lb\n36 36 L s\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 12.700 12.700 0.000\n"},
      {"everything before the prolog's end is passed over", "0 0 m 72 0 L S\n%%EndProlog\n", kEpsAiEnded, ""},
      {"the setup is passed over", "%%EndProlog\n%%BeginSetup\n0 0 m 72 0 L S\n%%EndSetup\n0 0 m 0 72 L S\n",
       kEpsAiEnded, "layer 0\n11 0.000 0.000 0.000\n10 0.000 25.400 0.000\n"},
      {"nothing after the trailer", "%%EndProlog\n0 0 m 72 0 L S\n%%Trailer\n0 0 m 0 72 L S\n", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"comments, strings, names and other operators skip their line",
       "%%EndProlog\n%%Creator: C 1 2 3 4 5 6\n% 1 2 m\n(0 0 m) S\n/m 1 2 L\n0 0 0 1 k 5 5 m S\n0 0 m 72 72 L S\n",
       kEpsAiEnded, "layer 0\n11 0.000 0.000 0.000\n10 25.400 25.400 0.000\n"},
      {"LF CR and CR LF end one line each, CR alone too", "%%EndProlog\n\r0 0 m\r\n72 0 L\r72 72 L\n\rS", kEpsAiEnded,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n10 25.400 25.400 0.000\n"},
      {"numbers and their operator on two lines", "%%EndProlog\n0 0 m 72 0 L S\n10 20\nm\n", kEpsAiOperands,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"a curve short of numbers", "%%EndProlog\n0 0 m 1 2 3 4 5 c\n", kEpsAiOperands, ""},
      {"a number that is none", "%%EndProlog\n0 0 m 72 0 L S\n1.2.3 4 m\n", kEpsAiBadNumber,
       "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n"},
      {"signs inside a number", "%%EndProlog\n1-2 4 m\n", kEpsAiBadNumber, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(Shown(r.parts), c.records);
  }
}

// Fifty numbers fit on a line, fifty-one stop the reading.
TEST(EpsAiReader, FiftyNumbersOnALineAndNoMore) {
  std::string fifty = "%%EndProlog\n";
  for (int i = 0; i < 48; ++i) fifty += "1 ";
  EXPECT_EQ(Read(fifty + "0 72 m 72 72 L S\n").status, kEpsAiEnded);
  EXPECT_EQ(Read(fifty + "3 0 72 m 72 72 L S\n").status, kEpsAiOperands);
}

// A curve in 10 steps ends at its end point on the cubic; in 0 steps it is
// the three Bezier records. V and Y take the current point or the end as
// the missing control point.
TEST(EpsAiReader, CurvesInStepsOrAsBezierRecords) {
  const std::string text = "%%EndProlog\n0 0 m\n0 72 72 72 72 0 c\nS\n";
  const TRead steps = Read(text, 10);
  ASSERT_EQ(steps.parts.size(), 1u);
  const std::vector<TVectorRecord>& points = steps.parts[0].records;
  ASSERT_EQ(points.size(), 11u);
  for (size_t k = 1; k <= 10; ++k) {
    const double t = double(k) / 10, u = 1 - t;
    EXPECT_EQ(points[k].type, kRecLinePoint);
    EXPECT_NEAR(points[k].x, (3 * u * t * t + t * t * t) * 72 * kMm, 1e-4) << k;
    EXPECT_NEAR(points[k].y, (3 * u * u * t + 3 * u * t * t) * 72 * kMm, 1e-4) << k;
  }
  EXPECT_NEAR(points[10].x, 25.4, 1e-5);
  EXPECT_NEAR(points[10].y, 0, 1e-5);
  EXPECT_EQ(Shown(Read(text, 0).parts),
            "layer 0\n11 0.000 0.000 0.000\n14 0.000 25.400 0.000\n15 25.400 25.400 0.000\n16 25.400 0.000 0.000\n");
  EXPECT_EQ(Shown(Read("%%EndProlog\n72 0 m\n0 72 72 72 v\n0 0 36 0 y\nS\n", 0).parts),
            "layer 0\n11 25.400 0.000 0.000\n"
            "14 25.400 0.000 0.000\n15 0.000 25.400 0.000\n16 25.400 25.400 0.000\n"
            "14 0.000 0.000 0.000\n15 12.700 0.000 0.000\n16 12.700 0.000 0.000\n");
}

// Layer ends step once after painted paths, not for an empty layer, and
// wrap after the highest layer.
TEST(EpsAiReader, LayerEndsStepOnceAndWrap) {
  const std::string text =
      "%%EndProlog\n0 0 m 72 0 L S\n%AI5_EndLayer--\n%AI5_EndLayer--\n0 0 m 0 72 L S\n%AI5_EndLayer--\n"
      "72 72 m 0 0 L S\n";
  const TRead r = Read(text, 10, 49, 50);
  EXPECT_EQ(r.status, kEpsAiEnded);
  EXPECT_EQ(r.layer, 0);
  ASSERT_EQ(r.parts.size(), 3u);
  EXPECT_EQ(r.parts[0].layer, 49);
  EXPECT_EQ(r.parts[1].layer, 50);
  EXPECT_EQ(r.parts[2].layer, 0);
}

// A line of more than 255 characters goes on as the next line.
TEST(EpsAiReader, LongLinesGoOn) {
  const std::string text = "%%EndProlog\n0 0 m" + std::string(250, ' ') + "72 0 L S\n";
  // Characters 1-255 hold "0 0 m" and blanks; "72 0 L S" begins the next line.
  EXPECT_EQ(Shown(Read(text).parts), "layer 0\n11 0.000 0.000 0.000\n10 25.400 0.000 0.000\n");
}

class EpsAiImport : public ::testing::Test {
 protected:
  void SetUp() override {
    paramImage_.Install();
    CurrentLayer = 0;
    keptHighest_ = HighestLayer;
    HighestLayer = 3;
    for (int n = 0; n <= 3; ++n) WriteRecordFile(BuildLayerFileName(n), {});
  }
  void TearDown() override {
    HighestLayer = keptHighest_;
    CurrentLayer = 0;
    ErrorCode = 0;
    paramImage_.Restore();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(screen_.Dir() / name, std::ios::binary) << bytes;
  }
  std::string Text(const std::string& name) const { return screen_.ReadFile(name); }
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(Text("transcript.txt")); }
  fs::path Host(const std::string& name) const { return screen_.Dir() / name; }

  uitest::TScreen screen_;
  torvtest::TZeroedParamImage paramImage_;
  uint8_t keptHighest_ = 0;
};

// The file read in chunks gives what the whole text gives, over chunk ends
// and into the layer files the layer ends name.
TEST_F(EpsAiImport, TheFileGoesIntoTheLayerFiles) {
  std::string text = "%!PS-Adobe-3.0\n%%EndProlog\n";
  for (int i = 0; i < 4000; ++i) {
    text += std::to_string(i) + ".5 " + std::to_string(i % 97) + " m\r\n" + std::to_string(i + 7) + " 3.25 L\r\nS\r\n";
    if (i == 2500) text += "%AI5_EndLayer--\r\n";
  }
  Put("BIG.EPS", text);
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, -1, -1), Rec(10, -2, -2)});
  ReadEpsAiFile("BIG.EPS", BuildLayerFileName(0), 10);
  EXPECT_EQ(ErrorCode, 0);
  const TRead whole = Read(text);
  ASSERT_EQ(whole.parts.size(), 2u);
  std::vector<TVectorRecord> first = {Rec(11, -1, -1), Rec(10, -2, -2)};
  first.insert(first.end(), whole.parts[0].records.begin(), whole.parts[0].records.end());
  EXPECT_EQ(Shown({{0, ReadRecordFile(BuildLayerFileName(0))}}), Shown({{0, first}}));
  EXPECT_EQ(Shown({{1, ReadRecordFile(BuildLayerFileName(1))}}), Shown({{1, whole.parts[1].records}}));
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(1)).size(), 1499u * 2);
  EXPECT_TRUE(Boxes().empty());
}

// A stop keeps the paths painted before it and tells why; a file without
// paths says there was nothing; each with the help topic and error code 1.
TEST_F(EpsAiImport, StopsAreToldAndKeepWhatCameBefore) {
  const struct {
    const char* text;
    int16_t message;
    size_t kept;
  } cases[] = {
      {"%%EndProlog\n0 0 m 72 0 L S\n10 20\nm\n", kMsgEpsAiOperands, 2},
      {"%%EndProlog\n0 0 m 72 0 L S\n1..5 0 m\n", kMsgEpsAiBadNumber, 2},
      {"%%EndProlog\n0 0 0 1 k\n", kMsgEpsAiNothing, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteRecordFile(BuildLayerFileName(0), {});
    Put("IN.EPS", c.text);
    const size_t before = Boxes().size();
    uitest::Script(screen_, "key Enter\nkey Esc\nkey Esc\n");
    ReadEpsAiFile("IN.EPS", BuildLayerFileName(0), 10);
    EXPECT_EQ(ErrorCode, 1);
    EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), c.kept);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(c.message)), std::string::npos) << boxes.back();
  }
}

// A disk that fills while the painted paths go into the layer file is told
// (message 8, error code 1), never taken for an import that went well.
TEST_F(EpsAiImport, AFullDiskIsToldNotTakenForSuccess) {
  std::string text = "%%EndProlog\n";
  for (int i = 0; i < 200; ++i) text += std::to_string(i) + " 0 m " + std::to_string(i) + " 72 L S\n";
  Put("IN.EPS", text);
  const size_t before = Boxes().size();
  uitest::Script(screen_, "key Enter\nkey Esc\nkey Esc\n");
  plat::gDiskBytesLeft = 100 * int64_t(kVectorRecordSize);  // room for a quarter of the 400 records
  ReadEpsAiFile("IN.EPS", BuildLayerFileName(0), 10);
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_LT(ReadRecordFile(BuildLayerFileName(0)).size(), 400u);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(8)), std::string::npos) << boxes.back();
}

// A PDF is refused with its first 8 bytes and three lines; a missing file
// with message 2042; an EPS passes.
TEST_F(EpsAiImport, APdfIsRefusedWithItsExplanation) {
  Put("DOC.PDF", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
  uitest::Script(screen_, "key Enter\nkey Enter\n");
  EXPECT_FALSE(RefusePdfFile("DOC.PDF"));
  EXPECT_FALSE(RefusePdfFile("NONE.EPS"));
  Put("OK.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n");
  EXPECT_TRUE(RefusePdfFile("OK.EPS"));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].find("%PDF-1.4"), 0u) << boxes[0];
  for (int16_t n : {kMsgPdfRefused1, kMsgPdfRefused2, kMsgPdfRefused3})
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(n)), std::string::npos) << n << " " << boxes[0];
  EXPECT_NE(boxes[1].find(uitest::TranscriptMessage(kMsgEpsAiOpenFailed)), std::string::npos) << boxes[1];
}

// Illustrator files made by ps2ai (pstoedit) from the EPS hp2xx writes of a
// plot: every point read lies within 0.01 mm of a point of pstoedit's DXF
// of the same EPS, and every DXF point has one read within 0.01 mm.
TEST_F(EpsAiImport, Ps2aiFilesAgreeWithPstoeditsDxf) {
  Put("PLOT.PLT",
      "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU1000,1000;PD3000,2000,2500,3500;PU;"
      "PA2000,2000;CI500;SP2;PU6000,500;PD7000,1500,6000,2500,6000,500;PU;SP0;\n");
  torvtest::TRunResult plot = torvtest::RunProgram(
      {"hp2xx", "-q", "-m", "eps", "-f", Host("PLOT.EPS").string(), Host("PLOT.PLT").string()}, {}, screen_.Dir(), 30);
  ASSERT_EQ(plot.exitCode, 0) << "hp2xx (scripts/install-deps.sh installs it)";
  const torvtest::TContourCheck ai =
      torvtest::RunPythonScript(CheckScript(), {"ai", Host("PLOT.EPS").string(), Host("PLOT.AI").string()});
  ASSERT_EQ(ai.exitCode, 0) << ai.out;
  ASSERT_TRUE(fs::exists(Host("PLOT.AI"))) << ai.out;
  const torvtest::TContourCheck dxf = torvtest::RunPythonScript(CheckScript(), {"points", Host("PLOT.EPS").string()});
  ASSERT_EQ(dxf.exitCode, 0) << dxf.out;
  std::vector<std::pair<double, double>> expected;
  for (const std::string& line : dxf.Lines()) {
    std::istringstream in(line);
    double x = 0, y = 0;
    if (in >> x >> y) expected.push_back({x, y});
  }
  ASSERT_GT(expected.size(), 20u) << dxf.out;

  ReadEpsAiFile("PLOT.AI", BuildLayerFileName(0), 10);
  EXPECT_EQ(ErrorCode, 0);
  std::vector<TVectorRecord> read = ReadRecordFile(BuildLayerFileName(0));
  for (int n = 1; n <= 3; ++n) {
    const std::vector<TVectorRecord> more = ReadRecordFile(BuildLayerFileName(n));
    read.insert(read.end(), more.begin(), more.end());
  }
  ASSERT_GT(read.size(), 20u);
  auto nearest = [](double x, double y, const auto& points, auto get) {
    double best = 1e9;
    for (const auto& p : points) best = std::min(best, std::hypot(get(p).first - x, get(p).second - y));
    return best;
  };
  auto fromRecord = [](const TVectorRecord& r) { return std::make_pair(double(r.x), double(r.y)); };
  auto fromPair = [](const std::pair<double, double>& p) { return p; };
  for (const TVectorRecord& r : read)
    EXPECT_LE(nearest(r.x, r.y, expected, fromPair), 0.01) << "read " << r.x << " " << r.y;
  for (const auto& [x, y] : expected) EXPECT_LE(nearest(x, y, read, fromRecord), 0.01) << "dxf " << x << " " << y;
}

// A drawing with arcs written by the EPS export in form 2 and read back with
// curve steps 0 gives the Bezier records the export wrote, within the
// 3 decimals of a point.
TEST_F(EpsAiImport, TheEpsExportReadsBackAsItsBezierRecords) {
  WriteRecordFile("ARCS.TMP", {Rec(11, 10, 0), Rec(13, 10, 0, 3.14159265f), Rec(10, -10, -5), Rec(10, 10, -5),
                               Rec(11, 30, 0), Rec(13, 5, 0, -6.2831853f)});
  std::ofstream(Host("CURVES.TMP"), std::ios::binary) << Text("ARCS.TMP");
  ConvertArcsToBeziers("CURVES.TMP");
  const std::vector<TVectorRecord> curves = ReadRecordFile("CURVES.TMP");
  ASSERT_TRUE(WriteEpsFile("CURVES.TMP", "ARCS.EPS", kEpsCorel8));
  ReadEpsAiFile("ARCS.EPS", BuildLayerFileName(0), 0);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> back = ReadRecordFile(BuildLayerFileName(0));
  ASSERT_EQ(back.size(), curves.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].type, curves[i].type) << i;
    EXPECT_NEAR(back[i].x, curves[i].x, 0.0005) << i;
    EXPECT_NEAR(back[i].y, curves[i].y, 0.0005) << i;
  }
}

}  // namespace

}  // namespace eps_ai_import_test
