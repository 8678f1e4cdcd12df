// Fitting the text block into the layout area: the block measures, the
// four modes on a small job, the failures that leave the lines alone, the
// mode buttons' rules and the run on "HS01.TMP" (a failed fit writes
// nothing, a fitted one writes every line).
#include "text/text_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "tests/ui/ui_screen.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"

namespace text_fitting_test {

namespace {

using torvtest::DefaultTextLine;

TTextLine Line(const std::string& text, float height = 10, float spacing = 15, uint8_t alignment = kAlignLeftBottom) {
  TTextLine line{};
  line.params = DefaultTextLine(text);
  line.params.height = height;
  line.params.lineSpacing = spacing;
  line.params.alignment = alignment;
  line.params.x = 7;
  line.params.y = 9;
  return line;
}

TTextFitSettings Modes(char height, char spacing, char distortion, char letter = 'l') {
  return TTextFitSettings{0.0f, uint8_t(height), uint8_t(spacing), uint8_t(distortion), 'M', uint8_t(letter)};
}

// Area 0..200 x 0..h, no margins unless given.
TTextFitArea Area(double width, double height) {
  TTextFitArea a;
  a.x1 = width;
  a.y1 = height;
  return a;
}

double Width(const TTextJobHead& head, TTextParams p) {
  double h = 0, w = 0;
  MeasureTextLine(head, p, h, w);
  return w;
}

// A headless screen with the shipped font, a parameter file and undo slots.
class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<uitest::TScreen>();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE",
                               screen_->Dir() / "G1500010.HZE", ec);
    ASSERT_FALSE(ec) << ec.message();
    InitDataFileSlots();
    LoadParamFile();
    if (UndoSlots == nullptr) InitUndoSlots();
    InitTextJobHead(head_);
  }
  void TearDown() override {
    ReleaseUndoSlots();
    CloseOpenDataFileSlots();
    OpenParamImage(0);
    screen_.reset();
  }
  void WriteJob(const std::vector<TTextLine>& lines) {
    std::ofstream(screen_->Dir() / "HS01.TMP", std::ios::binary) << torvtest::TextJobBytes(head_, lines);
  }
  std::string Job() const { return screen_->ReadFile("HS01.TMP"); }
  std::vector<TTextLine> JobLines() const { return torvtest::TextJobLines(Job()); }
  std::unique_ptr<uitest::TScreen> screen_;
  TTextJobHead head_{};
};

// --- measuring ---------------------------------------------------------------------------------

TEST_F(TextFitTest, BlockHeightFollowsTheLineSpacing) {
  const struct {
    const char* what;
    std::vector<TTextLine> lines;
    double blockHeight, heightSum;
  } cases[] = {
      {"two lines of 10 at spacing 15", {Line("A"), Line("B")}, 25, 20},
      {"a gap of 2 mm adds one height and 2", {Line("A"), Line("B", 10, -2)}, 22, 20},
      {"an empty line takes its share", {Line("A"), Line(""), Line("C")}, 40, 30},
      {"the first line's spacing does not count", {Line("A", 8, -5)}, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTextBlockMeasures m;
    ASSERT_EQ(0, MeasureTextBlock(head_, Modes('A', 'A', 'A'), c.lines, m));
    EXPECT_NEAR(m.blockHeight, c.blockHeight, 1e-6);
    EXPECT_NEAR(m.heightSum, c.heightSum, 1e-6);
    EXPECT_GT(m.longest, 1.0);
  }
  // The measuring values of the modes: height 10, spacing 15 and factor 1.
  std::vector<TTextLine> lines = {Line("Wort", 4, 30), Line("Wort", 4, 30)};
  lines[0].params.widthFactor = 3;
  TTextBlockMeasures m;
  ASSERT_EQ(0, MeasureTextBlock(head_, Modes('E', 'E', 'E'), lines, m));
  EXPECT_NEAR(m.blockHeight, 25, 1e-6);
  TTextParams plain = Line("Wort").params;
  EXPECT_NEAR(m.longest, Width(head_, plain), 1e-4);
}

TEST_F(TextFitTest, NoTextOrALineNotStraightIsRefused) {
  TTextBlockMeasures m;
  EXPECT_EQ(kFitNothingToDo, MeasureTextBlock(head_, Modes('A', 'A', 'A'), {Line(""), Line("")}, m));
  for (int which = 0; which < 2; ++which) {
    std::vector<TTextLine> lines = {Line("A"), Line("B"), Line("C")};
    // The last line, on a circle or turned.
    if (which == 0) lines[2].params.radius = 40;
    else lines[2].params.angle = 10;
    const std::vector<TTextLine> before = lines;
    EXPECT_EQ(kFitLineNotStraight, FitTextBlock(head_, Modes('E', 'A', 'E'), Area(200, 40), lines)) << which;
    EXPECT_EQ(0, std::memcmp(lines.data(), before.data(), lines.size() * sizeof(TTextLine))) << which;
  }
  // An empty line on a circle is no text to place.
  std::vector<TTextLine> lines = {Line("A"), Line("")};
  lines[1].params.radius = 40;
  EXPECT_EQ(0, FitTextBlock(head_, Modes('A', 'A', 'A'), Area(200, 100), lines));
}

// --- the modes ----------------------------------------------------------------------------------

// Height and distortion fitted, three lines in H = 40: heights 10 with
// gaps of 5 (spacing 15), the block filling the area from top to bottom,
// the longest line as wide as the area.
TEST_F(TextFitTest, HeightAndDistortionFillTheArea) {
  std::vector<TTextLine> lines = {Line("Erste Zeile", 4, 12), Line("Zwei", 6, 30), Line("Die dritte", 2, -3)};
  TTextFitArea area = Area(180, 50);
  area.bottom = 4;
  area.top = 6;
  area.left = 10;
  area.right = 20;
  ASSERT_EQ(0, FitTextBlock(head_, Modes('E', 'A', 'E'), area, lines));
  const double ys[3] = {50 - 6 - 10, 50 - 6 - 25, 50 - 6 - 40};
  double longest = 0;
  for (int i = 0; i < 3; ++i) {
    const TTextParams& p = lines[size_t(i)].params;
    SCOPED_TRACE(i);
    EXPECT_NEAR(p.height, 10, 1e-5);
    EXPECT_NEAR(p.lineSpacing, 15, 1e-5);
    EXPECT_NEAR(p.y, ys[i], 1e-4);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_EQ(int(p.alignment), int(kAlignLeftBottom));
    longest = std::max(longest, Width(head_, p));
  }
  EXPECT_NEAR(longest, 150, 1e-3) << "the longest line fills the available width";
  EXPECT_NEAR(lines[0].params.widthFactor, lines[2].params.widthFactor, 1e-6);
}

// Spacing fitted, three lines of 10 in H = 50: gaps of 10 (spacing 20); the
// lines take the first line's height.
TEST_F(TextFitTest, SpacingFillsTheHeight) {
  std::vector<TTextLine> lines = {Line("A", 10, 15), Line("B", 4, 15), Line("C", 7, -1)};
  ASSERT_EQ(0, FitTextBlock(head_, Modes('A', 'E', 'A', 'z'), Area(100, 50), lines));
  for (int i = 0; i < 3; ++i) {
    const TTextParams& p = lines[size_t(i)].params;
    SCOPED_TRACE(i);
    EXPECT_NEAR(p.height, 10, 1e-6);
    EXPECT_NEAR(p.lineSpacing, 20, 1e-5);
    EXPECT_NEAR(p.y, 40 - 20 * i, 1e-4);
    EXPECT_NEAR(p.x, 50, 1e-6);
    EXPECT_EQ(int(p.alignment), int(kAlignCentreBottom));
  }
  EXPECT_NEAR(lines[0].params.widthFactor, Line("A").params.widthFactor, 1e-6) << "no distortion";
}

// Height alone: 10 x the smaller of the two ratios, the block centred.
TEST_F(TextFitTest, HeightAloneScalesByTheSmallerRatio) {
  std::vector<TTextLine> lines = {Line("Ein langer Satz"), Line("kurz")};
  TTextBlockMeasures m;
  ASSERT_EQ(0, MeasureTextBlock(head_, Modes('E', 'A', 'A'), lines, m));
  const double s = std::min(200 / m.longest, 100 / m.blockHeight);
  ASSERT_EQ(0, FitTextBlock(head_, Modes('E', 'A', 'A', 'r'), Area(200, 100), lines));
  EXPECT_NEAR(lines[0].params.height, 10 * s, 1e-4);
  EXPECT_NEAR(lines[1].params.height, 10 * s, 1e-4);
  const double block = m.blockHeight * s;
  EXPECT_NEAR(lines[0].params.y + lines[0].params.height, 50 + block / 2, 1e-3) << "centred";
  EXPECT_NEAR(lines[0].params.x, 200, 1e-6);
  EXPECT_EQ(int(lines[1].params.alignment), int(kAlignRightBottom));
}

// Enlarging never fails for lack of room: the block grows or shrinks to
// the smaller ratio, heights scaled, the spacing kept.
TEST_F(TextFitTest, EnlargeFitsOneDirectionExactly) {
  for (double h : {20.0, 400.0}) {
    SCOPED_TRACE(h);
    std::vector<TTextLine> lines = {Line("Breiter Text", 5, 15), Line("B", 5, 15)};
    TTextBlockMeasures m;
    ASSERT_EQ(0, MeasureTextBlock(head_, Modes('V', 'A', 'A'), lines, m));
    const double s = std::min(300 / m.longest, h / m.blockHeight);
    ASSERT_EQ(0, FitTextBlock(head_, Modes('V', 'A', 'A', 'z'), Area(300, h), lines));
    EXPECT_NEAR(lines[0].params.height, 5 * s, 1e-4);
    EXPECT_NEAR(lines[1].params.lineSpacing, 15, 1e-6);
    const double width = Width(head_, lines[0].params), block = m.blockHeight * s;
    EXPECT_TRUE(std::fabs(width - 300) < 1e-2 || std::fabs(block - h) < 1e-3) << width << " " << block;
    EXPECT_LE(width, 300 + 1e-2);
    EXPECT_LE(block, h + 1e-3);
    EXPECT_NEAR(lines[1].params.y, h / 2 - block / 2, 1e-3) << "the last line stands on the block's bottom";
  }
}

// No mode: only placed, heights and spacings kept; the letter sets every
// line's horizontal code, another letter keeps each line's own.
TEST_F(TextFitTest, PlainFitPlacesByTheAlignmentLetter) {
  TTextFitArea area = Area(120, 100);
  area.left = 5;
  area.right = 15;
  const struct {
    char letter;
    uint8_t first, second;
    double x1, x2;
  } cases[] = {
      {'l', kAlignLeftBottom, kAlignLeftBottom, 5, 5},
      {'r', kAlignRightBottom, kAlignRightBottom, 105, 105},
      {'z', kAlignCentreBottom, kAlignCentreBottom, 55, 55},
      {'?', kAlignRightBottom, kAlignCentreBottom, 105, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    std::vector<TTextLine> lines = {Line("A", 10, 15, kAlignRightTop), Line("B", 6, 20, kAlignCentreMiddle)};
    ASSERT_EQ(0, FitTextBlock(head_, Modes('A', 'A', 'A', c.letter), area, lines));
    EXPECT_EQ(int(lines[0].params.alignment), int(c.first));
    EXPECT_EQ(int(lines[1].params.alignment), int(c.second));
    EXPECT_NEAR(lines[0].params.x, c.x1, 1e-5);
    EXPECT_NEAR(lines[1].params.x, c.x2, 1e-5);
    EXPECT_FLOAT_EQ(lines[1].params.height, 6);
    // T = 10 + 6 x 2 = 22, centred in 100: top at 61.
    EXPECT_NEAR(lines[0].params.y, 61 - 10, 1e-4);
    float x = 0, y = 0;
    ComputeNextLinePosition(lines[0].params, lines[1].params, x, y);
    EXPECT_NEAR(lines[1].params.y, y, 1e-5);
  }
}

TEST_F(TextFitTest, ABlockThatDoesNotFitIsLeftAlone) {
  const struct {
    const char* what;
    TTextFitSettings modes;
    TTextFitArea area;
  } cases[] = {
      {"no mode, T = 31 above H = 30", Modes('A', 'A', 'A'), Area(200, 30)},
      {"spacing, heights 30 not below H = 30", Modes('A', 'E', 'A'), Area(200, 30)},
      {"no room across", Modes('E', 'A', 'E'), [] { TTextFitArea a = Area(200, 100); a.left = 120; a.right = 80; return a; }()},
      {"no room up", Modes('V', 'A', 'A'), [] { TTextFitArea a = Area(200, 100); a.top = 100; return a; }()},
      {"a negative height", Modes('E', 'A', 'A'), Area(200, -5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TTextLine> lines = {Line("A"), Line("B", 4, 15), Line("C")};
    const std::vector<TTextLine> before = lines;
    EXPECT_EQ(kFitDoesNotFit, FitTextBlock(head_, c.modes, c.area, lines));
    EXPECT_EQ(0, std::memcmp(lines.data(), before.data(), lines.size() * sizeof(TTextLine)));
  }
}

// A fit whose heights would fall below the smallest a line may have
// fails instead of writing lines that vanish.
TEST_F(TextFitTest, AFitThatWouldMakeLinesInvalidFails) {
  std::vector<TTextLine> lines(200, Line("Ein sehr langer Satz"));
  EXPECT_EQ(kFitDoesNotFit, FitTextBlock(head_, Modes('E', 'A', 'E'), Area(200, 1), lines));
}

// --- the buttons ----------------------------------------------------------------------------------

TEST(TextFitModes, ButtonsKeepTheModesApart) {
  TTextFitSettings s = Modes('A', 'E', 'E');
  CycleFitHeightMode(s);
  EXPECT_EQ(s.heightMode, 'V');
  EXPECT_EQ(s.spacingMode, 'A');
  EXPECT_EQ(s.distortionMode, 'A');
  CycleFitHeightMode(s);
  EXPECT_EQ(s.heightMode, 'E');
  ToggleFitSpacingMode(s);
  EXPECT_EQ(s.heightMode, 'A');
  EXPECT_EQ(s.spacingMode, 'E');
  ToggleFitDistortionMode(s);
  EXPECT_EQ(s.spacingMode, 'E') << "spacing and distortion go together";
  EXPECT_EQ(s.distortionMode, 'E');
  ToggleFitSpacingMode(s);
  EXPECT_EQ(s.spacingMode, 'A');
  CycleFitHeightMode(s);
  CycleFitHeightMode(s);
  CycleFitHeightMode(s);
  EXPECT_EQ(s.heightMode, 'A');
  // A byte of no mode (a block never set) counts as off.
  TTextFitSettings zero{};
  CycleFitHeightMode(zero);
  EXPECT_EQ(zero.heightMode, 'V');

  const struct {
    TTextFitSettings s;
    int16_t first, second;
  } descriptions[] = {
      {Modes('E', 'A', 'A'), 2072, 2073}, {Modes('V', 'A', 'A'), 2411, 2073}, {Modes('A', 'A', 'A'), 2070, 2071},
      {Modes('A', 'E', 'A'), 2076, 2077}, {Modes('A', 'A', 'E'), 2078, 2079}, {Modes('A', 'E', 'E'), 2074, 2075},
  };
  for (const auto& d : descriptions) {
    int16_t first = 0, second = 0;
    FitDescriptionMessages(d.s, first, second);
    EXPECT_EQ(first, d.first);
    EXPECT_EQ(second, d.second);
  }
}

// --- the run on the job file -------------------------------------------------------------------

// Spacing fitted on lines of another height than the first, in too small
// an area: the job stays byte for byte (the heights are not copied into
// the file before the measuring), and block 4 holds the modes chosen.
TEST_F(TextFitTest, AFailedRunWritesNoLine) {
  WriteJob({Line("A", 10), Line("B", 25), Line("C", 5)});
  const std::string before = Job();
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 200;
  LayoutArea.maxCorner.y = 30;
  std::memset(reinterpret_cast<uint8_t*>(&LayoutDetails) + 1, 0, 16);
  uitest::Script(*screen_, "key Enter\n");
  EXPECT_FALSE(RunTextFit(Modes('A', 'E', 'A'), kAlignCentreBottom));
  EXPECT_EQ(Job(), before);
  TTextFitSettings stored;
  ReadTextFitSettings(stored);
  EXPECT_EQ(stored.spacingMode, 'E');
  EXPECT_EQ(stored.alignment, 'z');
  EXPECT_EQ(stored.verticalPosition, 'M');
  EXPECT_EQ(stored.fixedSpacing, 0.0f);
  const std::string transcript = screen_->ReadFile("transcript.txt");
  EXPECT_NE(transcript.find(uitest::TranscriptMessage(kFitDoesNotFit)), std::string::npos) << transcript;

  // The same in an area of room: every line written, their placements kept.
  LayoutArea.maxCorner.y = 80;
  EXPECT_TRUE(RunTextFit(Modes('A', 'E', 'A'), kAlignRightMiddle));
  const std::vector<TTextLine> lines = JobLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const TTextLine& line : lines) {
    EXPECT_FLOAT_EQ(line.params.height, 10);
    EXPECT_NEAR(line.params.lineSpacing, 35, 1e-4);  // gaps of 25
    EXPECT_FLOAT_EQ(line.params.x, 200);
    EXPECT_EQ(int(line.params.alignment), int(kAlignRightBottom));
  }
  EXPECT_NEAR(lines[0].params.y, 70, 1e-4);
  EXPECT_NEAR(lines[2].params.y, 0, 1e-4);
}

TEST_F(TextFitTest, AJobWithoutLinesIsNothingToDo) {
  WriteJob({});
  const std::string before = Job();
  uitest::Script(*screen_, "key Enter\n");
  EXPECT_FALSE(RunTextFit(Modes('E', 'A', 'A'), kAlignLeftBottom));
  EXPECT_EQ(Job(), before);
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(uitest::TranscriptMessage(kFitNothingToDo)), std::string::npos);
}

}  // namespace

}  // namespace text_fitting_test
