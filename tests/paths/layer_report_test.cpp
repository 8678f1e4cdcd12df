// The layer content report and the tool list report: durations, lengths and
// times computed here from the records and feeds, a layer of text lines
// only, a path file of three tool blocks, and the tool list's labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "paths/layer_report.h"
#include "paths/tool_table.h"
#include "support/arc_sampler_settings.h"
#include "support/host_files.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "support/text_lines.h"
#include "tests/ui/ui_screen.h"
#include "text/text_line_operations.h"

namespace layer_report_test {

namespace {

using torvtest::Rec;
using uitest::TScreen;

// Fractions of a second are cut off and not rounded, so 59.9 gives 59. Hours may grow past two
// digits, and a negative time counts as zero. The first row is 1 * 3600 + 2 * 60 + 5 = 3725.
TEST(LayerReportTimes, DurationsAsHoursMinutesSeconds) {
  const struct {
    float seconds;
    const char* text;
  } kCases[] = {{3725, "01:02:05"}, {0, "00:00:00"}, {59.9f, "00:00:59"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& c : kCases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(LayerReportLengths, PlungeOncePerContourRapidsBetweenAndThreeDPoints) {
  // Type 11 starts a contour, 10 is a flat point and 12 a point with its own depth. The skipped
  // record must not move the current position, or the rapid to (30, 100) would not start from (30,
  // 40).
  const std::vector<TVectorRecord> r = {
      Rec(11, 0, 0),  Rec(10, 30, 0), Rec(10, 30, 40),          // 30 + 40 cut, one plunge
      Rec(1, 99, 99),                                           // not a point: skipped
      Rec(11, 30, 100),                                         // rapid 60 from (30, 40)
      Rec(12, 30, 110, -2), Rec(12, 30, 120, -5)};              // 3D: 10 + 10 XY, |-2 - 0| + 3 Z
  const float plunge = 2, feedXY = 1.2f, feedZ = 0.6f;         // m/min: 20 mm/s and 10 mm/s
  const TPathLengths l = ComputePathLengths(r.data(), 0, int32_t(r.size()), plunge, feedXY, feedZ);
  // The 2 + 2 + 3 in Z is one plunge for the flat contour, then the way down to -2 and on to -5
  // for the 3D one, which gets no extra plunge. That makes 90 mm at 20 mm/s and 7 mm at 10 mm/s,
  // 5.2 s in all; the rapid runs at 100 mm/s and takes 0.6 s.
  const double cutXY = 30 + 40 + 10 + 10, cutZ = 2 + 2 + 3, rapid = 60;
  EXPECT_NEAR(l.cutLength, cutXY + cutZ, 1e-4);
  EXPECT_NEAR(l.rapidLength, rapid, 1e-4);
  EXPECT_NEAR(l.cutTime, cutXY / 20 + cutZ / 10, 1e-4);
  EXPECT_NEAR(l.rapidTime, rapid / 100, 1e-5);
  // The end index is not part of the range, so from 3 to 3 covers no record and the sums stay
  // zero.
  const TPathLengths none = ComputePathLengths(r.data(), 3, 3, plunge, feedXY, feedZ);
  EXPECT_EQ(none.cutLength + none.rapidLength + none.cutTime + none.rapidTime, 0.0f) << "an empty range";
}

TEST(LayerReportLengths, ZeroFeedGivesLargeButFiniteTimes) {
  const std::vector<TVectorRecord> r = {Rec(11, 0, 0), Rec(10, 100, 0)};
  const TPathLengths l = ComputePathLengths(r.data(), 0, 2, 1, 0, 0);
  EXPECT_TRUE(std::isfinite(l.cutTime));
  // A floor on the feed keeps the division finite: 100 mm and a plunge of 1 mm at 0.1 mm/s come to
  // 1010 s.
  EXPECT_NEAR(l.cutTime, 100 / 0.1 + 1 / 0.1, 1e-2) << "0 m/min counts as 0.1 mm/s";
  // NaN needs its own check because it fails every ordered comparison, so a simple test for a feed
  // that is too small would let it through.
  const TPathLengths nan = ComputePathLengths(r.data(), 0, 2, std::nanf(""), std::nanf(""), 1);
  EXPECT_TRUE(std::isfinite(nan.cutTime) && std::isfinite(nan.cutLength)) << "a damaged tool gives numbers";
}

TEST(LayerReportLengths, FilledContoursCountStartsFollowedByPoints) {
  const std::vector<TVectorRecord> r = {Rec(11, 0, 0), Rec(10, 1, 0), Rec(11, 5, 5), Rec(11, 6, 6),
                                        Rec(12, 1, 1, 1), Rec(11, 9, 9)};
  // The starts at index 0 and 3 are followed by a point and count. The one at index 2 is followed
  // by another start and the last by nothing, so neither does.
  EXPECT_EQ(CountFilledContours(r.data(), int32_t(r.size())), 2);
}

// A program folder with the messages, a zeroed settings image and layer 2 current.
class LayerReportFolder : public ::testing::Test {
 protected:
  // The folder name and the two layer numbers are global and would carry over into other tests, so
  // their old values are kept here and put back in TearDown. Layer 2 is made current because the
  // tests write their records and tool for that layer.
  void SetUp() override {
    keptFolder_ = ProgramFolderName;
    ProgramFolderName = plat::ProgramFolder();
    image_.Install();
    keptLayer_ = CurrentLayer;
    keptHighest_ = HighestLayer;
    CurrentLayer = 2;
    HighestLayer = 3;
  }
  void TearDown() override {
    CurrentLayer = keptLayer_;
    HighestLayer = keptHighest_;
    image_.Restore();
    ProgramFolderName = keptFolder_;
  }
  // The report in the DOS code page (as the messages are).
  std::string Report() const {
    // The report file is in the Windows code page, while the messages it is searched for are in
    // the DOS one. Without the mapping a message with an umlaut would not be found.
    std::string text = screen_.ReadFile(kLayerReportFileName);
    for (char& c : text) c = char(MapAnsiCharToOem(uint8_t(c)));
    return text;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static TToolRecord Tool(const std::string& name, float plunge, float feedXY, float feedZ) {
    TToolRecord t;
    // The defaults come first, because they would otherwise overwrite the name and feeds set after
    // them.
    SetToolRecordDefaults(t, 1);
    SetToolNameText(t, name);
    t.plungeDepth = plunge;
    t.feedXY = feedXY;
    t.feedZ = feedZ;
    t.tipRadius = 0.1f;
    t.changeStation = 1;
    return t;
  }

  // Declared first, so the screen is built before the members below and destroyed after them.
  TScreen screen_;
  torvtest::TZeroedParamImage image_;
  std::string keptFolder_;
  uint8_t keptLayer_ = 0, keptHighest_ = 0;
};

TEST_F(LayerReportFolder, ALayerOfTextLinesOnlyGetsItsTitleAndTool) {
  TTextParams line = torvtest::DefaultTextLine("Hallo");
  line.layer = 2;
  StoreTextLines({line}, 1);
  // The layer file exists but is empty, so what the report says about this layer has to come from
  // the text line and the tool.
  torvtest::WriteHostFile(screen_.Dir() / "Layer2.TMP", "");
  WriteToolRecord(Tool("Stichel", 0.2f, 1, 0.5f), 2);
  WriteLayerReport(1, kLayerListFlags, false);
  const std::string report = Report();
  // The two messages are alternatives: a layer with nothing but text lines gets the first, and the
  // other must be absent.
  EXPECT_NE(report.find(GetMessageText(1775, -39)), std::string::npos) << report;
  EXPECT_EQ(report.find(GetMessageText(1774, -39)), std::string::npos);
  EXPECT_NE(report.find("\"Stichel"), std::string::npos) << "its tool";
  EXPECT_NE(report.find(GetMessageText(1851, -30)), std::string::npos) << "the characters of its lines";
  EXPECT_NE(report.find("0.000 mm   Zeit: 00:00:00"), std::string::npos) << "no lengths from records";
}

TEST_F(LayerReportFolder, APathFileWithThreeToolBlocksGivesThreeSectionsAndTheirTotal) {
  // Each block: eight tool records, then a contour of length 100 * (k + 1).
  std::vector<TVectorRecord> records;
  // Remembers where each block's header begins. A block is eight header records and two contour
  // records, so the starts are 0, 10 and 20.
  std::vector<int32_t> starts;
  for (int k = 0; k < 3; ++k) {
    starts.push_back(int32_t(records.size()));
    // These records hold only their types. The tool values are filled in further down by
    // WriteToolHeaderRecords, which works on the file by name, so the file has to be written
    // before that.
    for (int t = 0; t < 8; ++t) records.push_back(Rec(uint8_t(150 + t), 0, 0));
    records.push_back(Rec(11, 0, float(10 * k)));
    records.push_back(Rec(10, float(100 * (k + 1)), float(10 * k)));
  }
  std::string bytes;
  for (const TVectorRecord& r : records) bytes += torvtest::Records({r});
  const std::string name = BuildLayerFileName(2);
  torvtest::WriteHostFile(screen_.Dir() / "Layer2.TMP", bytes);
  for (int k = 0; k < 3; ++k)
    WriteToolHeaderRecords(name, starts[size_t(k)], Tool("W" + std::to_string(k + 1), 1, 0.6f, 0.6f));
  WriteLayerReport(1, kLayerListFlags, false);
  const std::string report = Report();
  // One section for each block but a single total for the file.
  EXPECT_EQ(Count(report, GetMessageText(1771, -20)), 3) << report;
  EXPECT_EQ(Count(report, GetMessageText(1772, -39)), 1) << report;
  for (const char* tool : {"\"W1", "\"W2", "\"W3"}) EXPECT_NE(report.find(tool), std::string::npos) << tool;
  // Block 2: 200 mm and one 1 mm plunge at 10 mm/s: 20.1 s (each block
  // counts from its own start, so no rapid joins the blocks).
  const std::string cut = GetMessageText(1768, -20);
  EXPECT_NE(report.find(cut + "    201.000 mm   Zeit: 00:00:20"), std::string::npos) << report;
  // The block total: 101 + 201 + 301 mm cut.
  EXPECT_NE(report.find(cut + "    603.000 mm"), std::string::npos) << report;
}

// A drawn layer measures its arcs and curves along their length, not as
// the records' bare positions: a half circle of radius 10 is about 10 pi,
// and a contour that starts with an arc counts as filled.
TEST_F(LayerReportFolder, ArcsOfADrawnLayerAreMeasuredAlongTheirCurve) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  // The arcs are the upper half circle from (10, 0) to (-10, 0) about the origin. Type 13 gives
  // radius 10, start angle 0 and sweep pi; type 19 gives the centre, and the next point is the
  // arc's end. The third case adds a line of 10 down to (-10, -10).
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
  } kCases[] = {
      {"arc from the current point", {Rec(11, 10, 0), Rec(13, 10, 0, pi)}},
      {"arc about a centre", {Rec(11, 10, 0), Rec(19, 0, 0, 1), Rec(10, -10, 0)}},
      {"half circle and line", {Rec(11, 10, 0), Rec(13, 10, 0, pi), Rec(10, -10, -10)}},
  };
  // One length for each case above, in the same order: about 31.42, 31.42 and 41.42 mm.
  const double kExpected[] = {10 * pi, 10 * pi, 10 * pi + 10};
  for (size_t c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
    std::string bytes;
    for (const TVectorRecord& r : kCases[c].records) bytes += torvtest::Records({r});
    torvtest::WriteHostFile(screen_.Dir() / "Layer2.TMP", bytes);
    // A plunge depth of 0 keeps Z out of the cut length, so the number in the report is the length
    // of the curve alone.
    WriteToolRecord(Tool("Fraeser", 0, 0.6f, 0.6f), 2);  // 10 mm/s, no plunge
    WriteLayerReport(1, kLayerListFlags, false);
    const std::string report = Report();
    const std::string cut = GetMessageText(1768, -20);
    const size_t at = report.find(cut);
    ASSERT_NE(at, std::string::npos) << report;
    // Reads the number straight from the report: atof skips the blanks after the label and stops
    // at the unit.
    const double length = std::atof(report.c_str() + at + cut.size() + 1);
    // The tolerance allows for a curve measured as short chords, which come out slightly shorter
    // than the arc.
    EXPECT_NEAR(length, kExpected[c], 0.1) << kCases[c].what << "\n" << report;
    const std::string contours = GetMessageText(5793, -30);
    EXPECT_NE(report.find(contours + "        1"), std::string::npos) << kCases[c].what << "\n" << report;
  }
}

TEST_F(LayerReportFolder, ToolListLabelsByteForByte) {
  std::string bytes;
  // Two tool blocks, so each label is expected twice. Only the first block gets tool values later;
  // the second keeps its zeroed header records and must still be listed in full.
  for (int k = 0; k < 2; ++k) {
    for (int t = 0; t < 8; ++t) bytes += torvtest::Records({Rec(uint8_t(150 + t), 0, 0)});
    bytes += torvtest::Records({Rec(11, 0, 0), Rec(10, 5, 5)});
  }
  torvtest::WriteHostFile(screen_.Dir() / "PFAD.H2R", bytes);
  const std::string name = plat::ProgramFolder() + "PFAD.H2R";
  WriteToolHeaderRecords(name, 0, Tool("Fraeser", 1.5f, 2, 1));
  WriteToolListReport(name, false);
  // Read raw and not through Report(), because the labels below are spelled in the Windows code
  // page, with B0 for the degree sign and F6 for the umlaut.
  const std::string report = screen_.ReadFile(kLayerReportFileName);  // Windows code page
  const char* const kLabels[] = {
      "    Schaftradius     [mm]: ", "    Spitzenradius    [mm]: ", "    Winkel            [\xB0]: ",
      "    Kugelradius      [mm]: ", "    Eintauchtiefe    [mm]: ", "    Flugh\xF6he         [mm]: ",
      "    Vorschub XY   [m/min]: ", "    EintauchvorsZ [m/min]: ", "    Spindeldrehz. [U/min]: ",
      "    Werkzeugstandweg [mm]: ", "    Wechselstation       : "};
  // The line break in front ties a label to the start of a line, so its indentation is checked as
  // well.
  for (const char* label : kLabels) EXPECT_EQ(Count(report, std::string("\r\n") + label), 2) << label << report;
  EXPECT_NE(report.find("    Eintauchtiefe    [mm]:    1.500\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Fraeser"), std::string::npos);
}

}  // namespace

}  // namespace layer_report_test
