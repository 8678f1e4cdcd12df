// Drill holes from Excellon and GerberNC files: the number forms, units,
// modal coordinates and tool layers by case tables; the layer files the
// readers write; and the holes of generated files and of gerbv's example
// against gerbv's own rewrite of them.
#include "exchange/drill_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "frame/import_report.h"
#include "frame/layer_colours.h"
#include "model/layer_files.h"
#include "support/host_files.h"
#include "support/program_runner.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace drill_import_test {

namespace {

using viewtest::ReadRecordFile;

// Marks an expected coordinate that cannot be read. NaN never equals itself, so the tables may use
// it only where the comparison tests with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One hole in millimetres, used both for what a case expects and for what the sink recorded.
struct THole {
  int32_t layer;  // the layer change before it (-1: none yet)
  double x, y;
};

// What a reader hands its sink: holes with the last layer change, and the
// layer changes themselves.
struct TRecordingSink final : TDrillSink {
  std::vector<THole> holes;
  // Keeps each change in order, also one that no hole follows. A hole's layer of -1 is ambiguous
  // on its own: with this list empty no change has come yet, with -1 at its end the tool was
  // beyond the highest layer.
  std::vector<int32_t> layers;
  // Stamps the hole with the latest change, so a reader has to report the layer before the holes
  // drilled with it. For "T02X1000Y3000" that means Layer(1) first, then Hole(1, 3).
  void Hole(double x, double y) override { holes.push_back({layers.empty() ? -1 : layers.back(), x, y}); }
  void Layer(int32_t layer) override { layers.push_back(layer); }
};

// Parses from memory into a new sink, so no case sees another's holes or layers. The layer limit
// is passed in here and does not come from HighestLayer; with the default of 15, Excellon tool T40
// would be layer 39 and is handed on as -1.
TRecordingSink Read(const std::string& text, bool excellon, int32_t highest = 15) {
  TRecordingSink sink;
  ReadDrillText(text, excellon, highest, sink);
  return sink;
}

// A row of the tables: the program text and what the sink must have received, holes in file order
// and layer changes listed separately.
struct TDrillCase {
  const char* title;
  const char* text;
  std::vector<THole> holes;
  std::vector<int32_t> layers;
};

// Compares one recording with its case. A wrong number of holes ends this helper before anything
// is indexed, but the caller's loop still goes on to the next case.
void ExpectHoles(const TDrillCase& c, const TRecordingSink& got) {
  SCOPED_TRACE(c.title);
  ASSERT_EQ(got.holes.size(), c.holes.size());
  // A coordinate that does not read reaches the sink as NaN: no place to drill.
  auto same = [](double got, double want) { return std::isnan(want) ? std::isnan(got) : std::fabs(got - want) <= 1e-9; };
  // EXPECT_NEAR fails on NaN, so the coordinates go through the lambda, and the message prints
  // both values because EXPECT_TRUE would not show them.
  for (size_t i = 0; i < c.holes.size(); ++i) {
    EXPECT_TRUE(same(got.holes[i].x, c.holes[i].x)) << i << ": " << got.holes[i].x << " for " << c.holes[i].x;
    EXPECT_TRUE(same(got.holes[i].y, c.holes[i].y)) << i << ": " << got.holes[i].y << " for " << c.holes[i].y;
    EXPECT_EQ(got.holes[i].layer, c.holes[i].layer) << i;
  }
  // Compared as a whole list, which catches a change no hole shows, such as a T0 that wrongly
  // reported a layer.
  EXPECT_EQ(got.layers, c.layers);
}

TEST(DrillImport, ExcellonUnitsNumbersAndTools) {
  const TDrillCase cases[] = {
      {"INCH: 0.0001 inch per unit", "M48\r\nINCH,TZ\r\n%\r\nX10000Y20000\r\n", {{-1, 25.4, 50.8}}, {}},
      {"no unit line: 0.001 mm per unit", "%\nX10000Y20000\n", {{-1, 10, 20}}, {}},
      {"METRIC after INCH", "INCH\nMETRIC\n%\nX10000Y20000\n", {{-1, 10, 20}}, {}},
      {"X alone keeps y", "%\nX1000Y2000\nX500\n", {{-1, 1, 2}, {-1, 0.5, 2}}, {}},
      {"Y alone keeps x", "%\nX1000Y2000\nY-700\n", {{-1, 1, 2}, {-1, 1, -0.7}}, {}},
      {"the header's tool table changes nothing", "M48\nT1C0.8\nT3C1.0\n%\nX1000Y1000\n", {{-1, 1, 1}}, {}},
      {"T3 is layer 2, T0 nothing", "%\nT3\nX1000Y1000\nT0\nX2000Y1000\n", {{2, 1, 1}, {2, 2, 1}}, {2}},
      {"a tool beyond the highest layer hands layer -1", "%\nT40\nX1000Y1000\n", {{-1, 1, 1}}, {-1}},
      {"a tool and a hole on one line", "%\nT02X1000Y3000\n", {{1, 1, 3}}, {1}},
      {"decimals in millimetres", "METRIC\n%\nX10.5Y-2.25\n", {{-1, 10.5, -2.25}}, {}},
      {"decimals in inches", "INCH\n%\nX1.5Y-0.25\n", {{-1, 38.1, -6.35}}, {}},
      {"signed integers", "%\nX-2500Y+3000\n", {{-1, -2.5, 3}}, {}},
      // Leading zeros kept: the digits start at the integer places (2.4, 3.3).
      {"INCH,LZ", "M48\nINCH,LZ\n%\nX015Y-0025\nY000001\n", {{-1, 38.1, -6.35}, {-1, 38.1, 0.00254}}, {}},
      {"METRIC,LZ", "METRIC,LZ\n%\nX0105Y00225\nX1234567\n", {{-1, 10.5, 2.25}, {-1, 123.4567, 2.25}}, {}},
      {"LZ with a decimal point", "METRIC,LZ\n%\nX10.5Y1\n", {{-1, 10.5, 100}}, {}},
      {"TZ after LZ counts units again", "INCH,LZ\nMETRIC,TZ\n%\nX10000\n", {{-1, 10, 0}}, {}},
      {"a number that is none gives no place", "%\nX1-2Y3000\n", {{-1, kNaN, 3}}, {}},
      {"a number that is none keeps the modal value", "%\nX1000Y2000\nX1-2\nY500\n",
       {{-1, 1, 2}, {-1, kNaN, 2}, {-1, 1, 0.5}}, {}},
      {"a decimal number with two points", "METRIC\n%\nX1.2.3Y1\n", {{-1, kNaN, 0.001}}, {}},
      {"a number beyond any work area reaches the sink as it is (the file sink drops it)",
       "%\nX1000Y1000\nX50333333000Y2000\n", {{-1, 1, 1}, {-1, 50333333, 2}}, {}},
      {"an unterminated last line", "%\nX1000Y2000", {{-1, 1, 2}}, {}},
      {"blanks before a line", "%\n   X1000Y2000\n", {{-1, 1, 2}}, {}},
      {"M lines and comments are skipped", "%\nM30X1000Y1000\n;X5Y5\nG05\n", {}, {}},
      {"a letter without a number ends the line", "%\nX\nXY\n", {}, {}},
  };
  for (const TDrillCase& c : cases) ExpectHoles(c, Read(c.text, true));
}

// The first three digits are the integer part and whatever follows is the fraction, so X01234 is
// 012.34. Unlike Excellon, a missing y is not filled from the hole before, T0 selects layer 0
// instead of nothing, and tool words count only after the "%" line.
TEST(DrillImport, GerberNcNumbersAndTools) {
  const TDrillCase cases[] = {
      {"three integer and four fraction digits", "X0123456Y0234567\n", {{-1, 12.3456, 23.4567}}, {}},
      {"two fraction digits", "X01234Y02345\n", {{-1, 12.34, 23.45}}, {}},
      {"no fraction digits", "X012Y034\n", {{-1, 12, 34}}, {}},
      {"a minus sign is kept", "X-0123456Y0234567\n", {{-1, -12.3456, 23.4567}}, {}},
      {"both signs", "X-0010000Y-0020000\n", {{-1, -1, -2}}, {}},
      {"a point in a part gives no place", "X01.3456Y0234567\n", {{-1, kNaN, 23.4567}}, {}},
      {"a point in the fraction gives no place", "X0123456Y02.34\n", {{-1, 12.3456, kNaN}}, {}},
      {"a missing y gives no place", "X0123456\n", {{-1, 12.3456, kNaN}}, {}},
      {"tool 2 after the header is layer 1", "%\nT2\nX001Y002\n", {{1, 1, 2}}, {1}},
      {"tools before the header change nothing", "T2\n%\nX001Y002\n", {{-1, 1, 2}}, {}},
      {"a tool beyond the highest layer hands layer -1", "%\nT99\nX001Y002\n", {{-1, 1, 2}}, {-1}},
      {"tool 0 is layer 0", "%\nT0\nX001Y002\n", {{0, 1, 2}}, {0}},
      {"other lines are ignored", "M48\nG90\nY001\n", {}, {}},
  };
  for (const TDrillCase& c : cases) ExpectHoles(c, Read(c.text, false));
}

// --- the layer files --------------------------------------------------------------------

void WriteText(const std::string& name, const std::string& text) { torvtest::WriteHostFile(plat::HostPathOf(name), text); }

TEST(DrillImport, ExcellonWritesDrillPointsAndLayerChangesIntoTheTarget) {
  // Has to exist before the first file is written, since the bare file names below resolve inside
  // this screen's own folder.
  uitest::TScreen screen;
  HighestLayer = 15;
  WriteText("BOARD.NCD", "M48\nMETRIC\nT1C0.8\n%\nT3\nX1000Y2000\nY-500\nT0\nX10.5Y0\n");
  // Thirteen zero bytes are one whole record, a type byte and three floats, so it reads back as
  // the all-zero first entry below. The count constructor is needed because a literal would end at
  // its first zero byte.
  WriteText("Layer0.TMP", std::string(13, '\0'));  // what the layer held before stays
  ReadExcellonFile("BOARD.NCD", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  // T3 becomes a layer record carrying 2 in x, and T0 leaves no trace. Each hole is a contour
  // start and a line point at the same place; "Y-500" takes its x of 1 from the line before. With
  // the old record that makes 1 + 1 + 3 * 2 = 8.
  const std::vector<TVectorRecord> expected = {
      {0, 0, 0, 0},          {kRecLayer, 2, 0, 0},          {kRecContourStart, 1, 2, 0}, {kRecLinePoint, 1, 2, 0},
      {kRecContourStart, 1, -0.5f, 0}, {kRecLinePoint, 1, -0.5f, 0}, {kRecContourStart, 10.5f, 0, 0},
      {kRecLinePoint, 10.5f, 0, 0}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, expected[i].type) << i;
    EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << i;
    EXPECT_EQ(got[i].z, 0.0f) << i;
  }
}

// This reader gets no target name: the current layer picks the file, and holes before any tool
// word go to layer 0.
TEST(DrillImport, GerberNcSendsHolesToTheToolsLayerFiles) {
  uitest::TScreen screen;
  // The file readers take the layer limit from this global. At 3, T9 would be layer 8 and falls
  // outside, while T2 still fits as layer 1.
  HighestLayer = 3;
  WriteText("BOARD.NCD", "%\r\nX001Y002\r\nT2\r\nX-0030000Y004\r\nT9\r\nX005Y006\r\nT1\r\nX007Y008\r\nM30\r\n");
  ReadGerberDrillFile("BOARD.NCD");
  // Folds each start and point pair into one hole and checks that both lie on the same spot. It
  // uses EXPECT throughout because ASSERT cannot be used in a function that returns a value.
  auto points = [](const std::string& name) {
    std::vector<std::pair<double, double>> out;
    const std::vector<TVectorRecord> records = ReadRecordFile(name);
    // The bound i + 1 keeps an empty file or an unpaired last record from being read past its end;
    // the parity check after the loop reports such a leftover.
    for (size_t i = 0; i + 1 < records.size(); i += 2) {
      EXPECT_EQ(records[i].type, kRecContourStart);
      EXPECT_EQ(records[i + 1].type, kRecLinePoint);
      EXPECT_EQ(records[i].x, records[i + 1].x);
      EXPECT_EQ(records[i].y, records[i + 1].y);
      out.push_back({records[i].x, records[i].y});
    }
    EXPECT_EQ(records.size() % 2, 0u) << name;
    return out;
  };
  using P = std::vector<std::pair<double, double>>;
  // T1 returns to layer 0 after other tools, so its hole must be appended behind the first one and
  // not replace it. The parentheses keep the commas in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(points("Layer0.TMP"), (P{{1, 2}, {7, 8}}));
  EXPECT_EQ(points("Layer1.TMP"), (P{{-3, 4}}));
  // Tool 9 lies beyond the highest layer: its hole is dropped, not moved to layer 3.
  EXPECT_TRUE(points("Layer3.TMP").empty());
  EXPECT_TRUE(points("Layer2.TMP").empty());
}

// A hole whose coordinate does not read is drilled nowhere: it is dropped
// and the report names it, in both readers.
TEST(DrillImport, HolesWhoseCoordinatesDoNotReadAreDroppedAndTold) {
  // firstBad counts holes, not lines: in the Excellon text the unreadable X stands on the fourth
  // line but is the second hole. The "Y500" after it shows that the modal x is still 1.
  struct {
    const char* title;
    bool excellon;
    const char* text;
    std::vector<std::pair<float, float>> kept;
    int firstBad;
  } cases[] = {
      {"Excellon", true, "METRIC\n%\nX1000Y2000\nX1-2\nY500\nM30\n", {{1, 2}, {1, 0.5f}}, 2},
      {"GerberNC", false, "%\nX001Y002\nX01.5Y003\nX004Y005\n", {{1, 2}, {4, 5}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    uitest::TScreen screen;
    HighestLayer = 3;
    WriteText("BOARD.NCD", c.text);
    // Both readers end up in Layer0.TMP, the first because it is named as the target, the second
    // because its text selects no tool.
    if (c.excellon) ReadExcellonFile("BOARD.NCD", "Layer0.TMP");
    else ReadGerberDrillFile("BOARD.NCD");
    const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
    // Two records per kept hole; a dropped one must leave neither its start nor its point behind.
    ASSERT_EQ(got.size(), 2 * c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(got[2 * i].type, kRecContourStart) << i;
      EXPECT_FLOAT_EQ(got[2 * i + 1].x, c.kept[i].first) << i;
      EXPECT_FLOAT_EQ(got[2 * i + 1].y, c.kept[i].second) << i;
      EXPECT_TRUE(std::isfinite(got[2 * i].x) && std::isfinite(got[2 * i].y)) << i;
    }
    // The bad hole's number and the count of kept holes have to appear together in a single
    // message box. Both cases keep two holes, hence the fixed 2 below.
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgImportBadValue) + " " + std::to_string(c.firstBad)),
              std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgImportKept) + " 2"), std::string::npos) << boxes[0];
  }
}

TEST(DrillImport, AMissingFileWritesNothing) {
  uitest::TScreen screen;
  ReadExcellonFile("NONE.NCD", "Layer0.TMP");
  EXPECT_TRUE(ReadRecordFile("Layer0.TMP").empty());
}

// --- against gerbv --------------------------------------------------------------------

std::vector<std::pair<double, double>> SortedHoles(const std::string& text) {
  // Layers are left out because the rewrite renumbers the tools, and sorting by x, then y, makes
  // the order of drilling irrelevant. The text must hold readable coordinates only, as NaN has no
  // place in a sort order.
  std::vector<std::pair<double, double>> out;
  for (const THole& h : Read(text, true).holes) out.push_back({h.x, h.y});
  std::sort(out.begin(), out.end());
  return out;
}

// gerbv rewrites the file (INCH, TZ, tools renumbered): both give the same
// holes within half an inch unit of the rewrite, rounded.
void ExpectSameHolesAsGerbv(const std::filesystem::path& folder, const std::filesystem::path& file) {
  SCOPED_TRACE(file.filename().string());
  // The prefix keeps the rewrite from landing on its own source, which lies in the same folder.
  const std::filesystem::path rewritten = folder / ("gerbv_" + file.filename().string());
  const torvtest::TRunResult run =
      torvtest::RunProgram({"/usr/bin/gerbv", "-x", "drill", "-o", rewritten.string(), file.string()}, {}, folder, 60);
  // The exit code is looked at only once the program is known to have ended by itself.
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0) << "gerbv is installed by scripts/install-deps.sh";
  const std::string rewrite = torvtest::ReadHostFile(rewritten);
  // The unit decides the scale: without an INCH line the reader would take 10000 as 10 mm instead
  // of 25.4 mm.
  ASSERT_NE(rewrite.find("INCH"), std::string::npos);
  const auto ours = SortedHoles(torvtest::ReadHostFile(file));
  const auto theirs = SortedHoles(rewrite);
  // Keeps two empty or nearly empty lists from passing as equal.
  ASSERT_GT(ours.size(), 3u);
  ASSERT_EQ(ours.size(), theirs.size());
  // Holes are paired by index, so a test file's holes need to keep their sorted order when rounded
  // to the rewrite's grid. One unit there is 0.0001 inch = 0.00254 mm, just under the tolerance.
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_NEAR(ours[i].first, theirs[i].first, 0.0026) << i;
    EXPECT_NEAR(ours[i].second, theirs[i].second, 0.0026) << i;
  }
}

TEST(DrillImport, GeneratedFilesGiveTheHolesOfGerbvsRewrite) {
  uitest::TScreen screen;
  const std::filesystem::path folder = screen.Dir();
  const std::string script = std::string(TORV_SOURCE_DIR) + "/tests/exchange/excellon_files.py";
  const torvtest::TRunResult made = torvtest::RunProgram({"/usr/bin/python3", script, folder.string()}, {}, folder, 60);
  // The script writes the five files compared below into the screen's folder, so nothing after
  // this makes sense if it fails.
  ASSERT_EQ(made.exitCode, 0);
  for (const char* name : {"inch_tz.ncd", "metric_tz.ncd", "metric_decimal.ncd", "inch_lz.ncd", "metric_lz.ncd"})
    ExpectSameHolesAsGerbv(folder, folder / name);
  // The three forms describe the same holes (the inch file on its grid).
  const auto inch = SortedHoles(torvtest::ReadHostFile(folder / "inch_tz.ncd"));
  const auto metric = SortedHoles(torvtest::ReadHostFile(folder / "metric_tz.ncd"));
  const auto decimal = SortedHoles(torvtest::ReadHostFile(folder / "metric_decimal.ncd"));
  // Pins the number of holes the script generates; the lists checked against this one inherit it.
  ASSERT_EQ(inch.size(), 44u);
  // Leading zeros kept or trailing zeros kept: the same holes.
  const auto inchLz = SortedHoles(torvtest::ReadHostFile(folder / "inch_lz.ncd"));
  const auto metricLz = SortedHoles(torvtest::ReadHostFile(folder / "metric_lz.ncd"));
  ASSERT_EQ(inchLz.size(), inch.size());
  ASSERT_EQ(metricLz.size(), inch.size());
  // Each pair holds the same digits on the same grid, written with different zeros kept, so only
  // floating-point error may separate them.
  for (size_t i = 0; i < inch.size(); ++i) {
    EXPECT_NEAR(inchLz[i].first, inch[i].first, 1e-9);
    EXPECT_NEAR(inchLz[i].second, inch[i].second, 1e-9);
    EXPECT_NEAR(metricLz[i].first, metric[i].first, 1e-9);
    EXPECT_NEAR(metricLz[i].second, metric[i].second, 1e-9);
  }
  ASSERT_EQ(metric.size(), inch.size());
  for (size_t i = 0; i < inch.size(); ++i) {
    // The whole-number and decimal metric files agree exactly, but the inch file is rounded to
    // 0.0001 inch. Half such a step is 0.00127 mm, which gives the wider 0.0013 below.
    EXPECT_NEAR(metric[i].first, decimal[i].first, 1e-9);
    EXPECT_NEAR(metric[i].second, decimal[i].second, 1e-9);
    EXPECT_NEAR(metric[i].first, inch[i].first, 0.0013);
    EXPECT_NEAR(metric[i].second, inch[i].second, 0.0013);
  }
}

TEST(DrillImport, GerbvsExampleBoardGivesTheHolesOfItsRewrite) {
  uitest::TScreen screen;
  const std::filesystem::path example = "/usr/share/doc/gerbv/examples/hellboard/hellboard.plated-drill.cnc";
  // A missing example fails the test and does not skip it.
  ASSERT_TRUE(std::filesystem::exists(example)) << "gerbv's examples come with the package (scripts/install-deps.sh)";
  const std::filesystem::path folder = screen.Dir();
  // Works on a copy so that source and rewrite both stay in the screen's folder.
  std::filesystem::copy_file(example, folder / "hellboard.cnc");
  ExpectSameHolesAsGerbv(folder, folder / "hellboard.cnc");
  // Its first hole: X000665Y023500 in inches, 2.4.
  const auto holes = Read(torvtest::ReadHostFile(example), true).holes;
  // Read keeps file order, which SortedHoles would lose, so index 0 really is the first hole of
  // the file: 00.0665 inch is 1.6891 mm and 02.3500 inch is 59.69 mm.
  ASSERT_FALSE(holes.empty());
  EXPECT_NEAR(holes[0].x, 0.0665 * 25.4, 1e-9);
  EXPECT_NEAR(holes[0].y, 2.35 * 25.4, 1e-9);
}

}  // namespace

}  // namespace drill_import_test
