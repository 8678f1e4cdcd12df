// The scale generator: ticks of the even and arcsine generators read back
// from the layer file, the label slots, labels moved off their ticks, the
// parameter limits, the label editor's edits and the scale files.
#include "text/scale_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "support/record_bytes.h"
#include "text/font_screen.h"
#include "text/scale_files.h"
#include "text/scale_generator.h"
#include "text/scale_params.h"
#include "ui/ui_screen.h"
#include "view/redraw.h"

namespace scale_generation_test {

namespace {

using uitest::TScreen;

// A program folder with the shipped font and the parameter image, layer 0
// current, and the run's parameters at their defaults.
class TScaleScreen : public texttest::TFontScreen {
 public:
  // ScaleRun and the layer globals outlive a test, so the constructor puts the mode, label job and
  // parameters back to their start. A test that builds a screen inside its loop therefore starts
  // each case from defaults, and must change ScaleRun after the screen exists, not before.
  TScaleScreen() {
    HighestLayer = 2;
    CurrentLayer = 0;
    ScaleRun.mode = kScaleModeLinear;
    ScaleRun.written = false;
    ScaleRun.currentLabel = 0;
    SetScaleParamDefaults(ScaleRun.params);
    InitScaleLabelJob(ScaleRun.job);
  }
  ~TScaleScreen() { HighestLayer = 0; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir() / name, std::ios::binary) << bytes;
  }
  // Takes the ticks from the file of layer 0, which the constructor made current, so the tests
  // judge what was written and not what a generator holds in memory.
  std::vector<TVectorRecord> LayerRecords() const {
    const std::string bytes = ReadFile("Layer0.TMP");
    return torvtest::RecordsOfFileBytes(bytes);
  }
};

// One tick as written: its records from a move to the next move.
struct TTick {
  std::vector<TVectorRecord> points;
  float Length() const {  // extent along the tick's own line from its first point
    float best = 0;
    // The largest distance from the first point. A plain line gives its length, for a shape with
    // more points the farthest one counts, and a tick without points would give 0.
    for (const TVectorRecord& r : points) best = std::max(best, float(std::hypot(r.x - points[0].x, r.y - points[0].y)));
    return best;
  }
};

// Type 11 opens a tick and is itself stored as the tick's first point, so a tick from here is
// never empty. Records ahead of the first type 11 belong to no tick and are dropped.
std::vector<TTick> Ticks(const std::vector<TVectorRecord>& records) {
  std::vector<TTick> ticks;
  for (const TVectorRecord& r : records) {
    if (r.type == 11) ticks.emplace_back();
    if (!ticks.empty()) ticks.back().points.push_back(r);
  }
  return ticks;
}

// Gives the first levels their spacings and sets the rest to 0, which turns them off. Without the
// zeros the defaults would stay in use, such as level 3's spacing of 1. Shape, tick length and
// label of the levels are not touched. The list must not be longer than kScaleLevelCount, since
// nothing here checks it.
void Levels(TScaleParams& p, std::initializer_list<float> spacings) {
  int k = 0;
  for (float s : spacings) p.levels[k++].spacing = s;
  for (; k < kScaleLevelCount; ++k) p.levels[k].spacing = 0;
}

// Label texts carry their length in byte 0 and the characters from byte 1 on, so the string is
// built from the length and not from a terminator.
std::string Text(const TTextParams& label) {
  return std::string(reinterpret_cast<const char*>(label.text + 1), label.text[0]);
}

// Writes length byte and characters without a limit check; the texts must stay short enough for
// one length byte and for the label's field. Bytes after the new text keep their old content.
void SetText(TTextParams& label, const std::string& text) {
  label.text[0] = uint8_t(text.size());
  std::memcpy(label.text + 1, text.data(), text.size());
}

// The form counts through both choices: 0 and 1 are the ruler, 2 and 3 the dial, and the odd ones
// use the arcsine distribution. Levels 2 and 3 are on, so an empty result can come from level 1
// alone.
TEST(ScaleGenerators, LevelOneOffMakesNothingInAllFour) {
  for (int form = 0; form < 4; ++form) {
    TScaleScreen screen;
    TScaleParams& p = ScaleRun.params;
    Levels(p, {0, 5, 1});
    p.distribution = int16_t(form % 2);
    p.asinCount = 10;
    // A left-over count: the 0 expected below shows that the generator resets it even when it
    // makes nothing.
    ScaleRun.job.head.lineCount = 7;
    if (form < 2) GenerateLinearScale(true, 1);
    else GenerateCircularScale(true, 1);
    EXPECT_TRUE(screen.LayerRecords().empty()) << form;
    // The unary plus makes a copy, so the assertion, which takes its arguments by reference, does
    // not bind to the field inside the record. The same form is used on record fields throughout
    // these tests.
    EXPECT_EQ(0, +ScaleRun.job.head.lineCount) << form;
  }
}

TEST(ScaleGenerators, LevelsMergeIntoTheLowestWithinTheMergeDistance) {
  struct TCase {
    float level1, level2;
    int ticks, labelled;
  };
  // Over the length of 100, level 1 always gives 11 ticks. At 9.97 the k-th tick of level 2 lies
  // 0.03 * k short of level 1's: k = 0 and 1 merge, k = 2 to 10 add nine, in all 20. At 9.9 the
  // gap is 0.1 * k, so only k = 0 merges and ten are added, in all 21.
  const TCase cases[] = {
      {10, 5, 21, 11},     // 0, 5 .. 100: the multiples of 10 are level 1
      {10, 9.97f, 20, 11},  // 9.97 lies within 0.05 of 10: one tick, level 1
      {10, 9.9f, 21, 11},  // 9.9 is 0.1 off: both stay (10 of level 2 up to 99)
  };
  for (const TCase& c : cases) {
    TScaleScreen screen;
    Levels(ScaleRun.params, {c.level1, c.level2});
    GenerateLinearScale(true, 1);
    const std::vector<TTick> ticks = Ticks(screen.LayerRecords());
    int level1 = 0;
    // Level 1 ticks are recognised by their length of 8. A merged tick that took the length of
    // level 2 would be missing from this count, though the total would still be right.
    for (const TTick& t : ticks)
      if (std::fabs(t.Length() - 8.0f) < 1e-4f) ++level1;
    EXPECT_EQ(+c.ticks, int(ticks.size())) << c.level2;
    EXPECT_EQ(11, level1) << c.level2;
    EXPECT_EQ(+c.labelled, +ScaleRun.job.head.lineCount) << c.level2;
  }
}

TEST(ScaleGenerators, ArcsineUsesTheLevelsUpToTheFirstOffAndAnExactMiddle) {
  TScaleScreen screen;
  TScaleParams& p = ScaleRun.params;
  // Level 3 is off, so the spacing 2 of level 4 must have no effect. What remains is 10 / 5 = 2,
  // which makes every second tick a level 1 tick.
  Levels(p, {10, 5, 0, 2});
  p.distribution = 1;
  p.asinCount = 4;
  p.originX = 7;
  GenerateLinearScale(true, 1);
  const std::vector<TTick> ticks = Ticks(screen.LayerRecords());
  ASSERT_EQ(9u, ticks.size());
  for (int i = 0; i < 9; ++i) {
    const int c = i - 4;
    // With asinCount 4 the nine ticks run from c = -4 to 4, and a positive c lies left of the
    // origin. For |c| = 4, asin(1) / pi * 100 is 50, so the outer ticks stand at 57 and -43; for
    // |c| = 2 the offset is about 16.67.
    const double x = 7 + (c > 0 ? -1 : 1) * std::asin(std::abs(c) / 4.0) / std::numbers::pi * 100.0;
    EXPECT_NEAR(x, +ticks[size_t(i)].points[0].x, 1e-4) << c;
    // d = 2: even |c| level 1 (8 long), odd level 2 (5 long); level 4 unused.
    EXPECT_NEAR(std::abs(c) % 2 == 0 ? 8.0 : 5.0, ticks[size_t(i)].Length(), 1e-4) << c;
  }
  // Compared exactly, unlike the others: the middle tick has to be the origin itself, without a
  // rounding remainder.
  EXPECT_EQ(7.0f, +ticks[4].points[0].x);
  EXPECT_NEAR(57.0, +ticks[0].points[0].x, 1e-4);
  EXPECT_NEAR(-43.0, +ticks[8].points[0].x, 1e-4);
}

TEST(ScaleGenerators, CircularEndAboveStartTurnsBackAFullCircle) {
  TScaleScreen screen;
  TScaleParams& p = ScaleRun.params;
  Levels(p, {10});
  p.startAngle = 90;
  p.endAngle = 180;
  p.radius = 40;
  GenerateCircularScale(true, 1);
  // The generator writes the turned angle back into the run's parameters: 180 - 360 = -180. From
  // 90 down to -180 the span is 270 degrees, which at a spacing of 10 gives 27 steps and 28 ticks.
  EXPECT_EQ(-180.0f, +p.endAngle);
  const std::vector<TTick> ticks = Ticks(screen.LayerRecords());
  ASSERT_EQ(28u, ticks.size());  // 0 .. 270 by 10
  for (size_t i = 0; i < ticks.size(); ++i) {
    // The ticks run clockwise from the start angle. Each goes from the radius 40 outwards by level
    // 1's length 8: tick 9 stands at 0 degrees and runs from (40, 0) to (48, 0).
    const double a = (90.0 - 10.0 * double(i)) * std::numbers::pi / 180.0;
    EXPECT_NEAR(40 * std::cos(a), +ticks[i].points[0].x, 1e-4) << i;
    EXPECT_NEAR(40 * std::sin(a), +ticks[i].points[0].y, 1e-4) << i;
    EXPECT_NEAR(48 * std::cos(a), +ticks[i].points[1].x, 1e-4) << i;
    EXPECT_NEAR(48 * std::sin(a), +ticks[i].points[1].y, 1e-4) << i;
  }
}

TEST(ScaleGenerators, MoreThanFourHundredLabelledTicksKeepEveryTick) {
  TScaleScreen screen;
  Levels(ScaleRun.params, {10});
  // 5000 / 10 gives 501 ticks, more than the 400 labels of the job. The limit may cut the labels
  // but not the ticks; the last label kept, index 399, belongs to the tick at 399 * 10 = 3990.
  ScaleRun.params.length = 5000;
  GenerateLinearScale(true, 1);
  EXPECT_EQ(501u, Ticks(screen.LayerRecords()).size());
  EXPECT_EQ(400, +ScaleRun.job.head.lineCount);
  EXPECT_NEAR(3990.0f, +ScaleRun.job.labels[399].x, 1e-3);
}

TEST(ScaleGenerators, SixShapesAndAShapeAboveFive) {
  struct TCase {
    uint8_t shape;
    uint16_t points;
    float minX, maxX, maxY;
  };
  // The extents hold for width 2 and length 6: the shapes with a width are centred on the tick, -1
  // to 1, and shape 1 ignores the width. The 0 points of shape 3 are no expectation; its count is
  // checked separately below.
  const TCase cases[] = {{0, 0, 0, 0, 0},       {1, 2, 0, 0, 6},      {2, 5, -1, 1, 6},
                         {3, 0, -1, 1, 6},      {4, 4, -1, 1, 6},     {5, 4, -1, 1, 6}};
  for (const TCase& c : cases) {
    TVectorRecord points[kScaleTickPointsMax];
    uint16_t count = 0;
    BuildTickShape(c.shape, points, count, 2, 6);
    if (c.shape == 3) {
      // The number of points on the ellipse is left open; what counts is that there are enough of
      // them and that the last repeats the first, so the outline is closed.
      ASSERT_GT(count, 8) << int(c.shape);
      EXPECT_EQ(+points[0].x, +points[count - 1].x);
      EXPECT_EQ(+points[0].y, +points[count - 1].y);
    } else {
      ASSERT_EQ(c.points, count) << int(c.shape);
    }
    // Without points the extents would keep their start values of 1e9 and -1e9, so shape 0 ends
    // here.
    if (count == 0) continue;
    EXPECT_EQ(11, +points[0].type);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint16_t i = 0; i < count; ++i) {
      const float x = points[i].x, y = points[i].y;  // packed records: copied
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
      // The first record is the move and the others must be line points. A second move inside a
      // shape would make Ticks count one tick as two.
      if (i > 0) {
        EXPECT_EQ(10, +points[i].type);
      }
    }
    // The ellipse's points lie on it but need not meet its extremes.
    const double tolerance = c.shape == 3 ? 0.01 : 1e-6;
    EXPECT_NEAR(+c.minX, minX, tolerance) << int(c.shape);
    EXPECT_NEAR(+c.maxX, maxX, tolerance) << int(c.shape);
    EXPECT_NEAR(0, minY, tolerance) << int(c.shape);
    EXPECT_NEAR(+c.maxY, maxY, tolerance) << int(c.shape);
  }
  // Shape 0 still labels; a shape above 5 makes neither tick nor label.
  for (uint8_t shape : {uint8_t(0), uint8_t(6)}) {
    TScaleScreen screen;
    Levels(ScaleRun.params, {10});
    ScaleRun.params.levels[0].shape = shape;
    GenerateLinearScale(true, 1);
    EXPECT_TRUE(screen.LayerRecords().empty());
    EXPECT_EQ(shape == 0 ? 11 : 0, +ScaleRun.job.head.lineCount);
  }
}

TEST(ScaleGenerators, OrientationSetsAlignmentRadiusDirectionAndAngle) {
  struct TCase {
    uint8_t orientation, reading;
    uint8_t alignment;
    float radius;
    uint8_t direction;
    float angle;  // for the tick at 135 degrees: tick angle 45
  };
  // Reading 'P' is half a turn from 'N': 'H' goes from 0 to 180, 'V' from 90 to -90, 'S' from 135
  // to 315. 'S' itself lies 90 past the tick angle of 45. 'K' is the case that sets a radius, 40 +
  // 10 = 50.
  const TCase cases[] = {
      {'H', 'N', 'Z', 0, 'P', 0},     {'H', 'P', 'Z', 0, 'P', 180},  {'V', 'N', 'Z', 0, 'P', 90},
      {'V', 'P', 'Z', 0, 'P', -90},   {'K', 'N', 'Z', 50, 'N', 45},  {'Z', 'N', 'Z', 0, 'P', 45},
      {'T', 'P', 218, 0, 'P', 225},   {'S', 'N', 140, 0, 'x', 135},  {'S', 'P', 146, 0, 'x', 315},
  };
  for (const TCase& c : cases) {
    TScaleScreen screen;
    TScaleParams& p = ScaleRun.params;
    Levels(p, {45});
    p.startAngle = 135;
    p.endAngle = 0;
    p.radius = 40;
    p.labelDistance = 10;
    p.orientation = c.orientation;
    p.direction = c.reading;
    ScaleRun.job.labels[0].direction = 'x';  // 'S' leaves it
    GenerateCircularScale(false, 1);
    // From 135 down to 0 by 45 there are ticks at 135, 90, 45 and 0 degrees; label 0 belongs to
    // the one at 135.
    ASSERT_EQ(4, ScaleRun.job.head.lineCount);
    const TTextParams& l = ScaleRun.job.labels[0];
    EXPECT_EQ(+c.alignment, +l.alignment) << c.orientation << c.reading;
    EXPECT_NEAR(+c.radius, +l.radius, 1e-4) << c.orientation;
    EXPECT_EQ(+c.direction, +l.direction) << c.orientation << c.reading;
    EXPECT_NEAR(+c.angle, +l.angle, 1e-3) << c.orientation << c.reading;
    // In a scale label lineSpacing carries the tick's angle in radians, measured from a tick
    // pointing up: 135 - 90 = 45 degrees. MoveLabelOffTick reads it from there.
    EXPECT_NEAR(std::numbers::pi / 4, +l.lineSpacing, 1e-6);
    EXPECT_NEAR(50 * std::cos(3 * std::numbers::pi / 4), +l.x, 1e-4);
    EXPECT_NEAR(50 * std::sin(3 * std::numbers::pi / 4), +l.y, 1e-4);
  }
}

TEST(ScaleLabels, NegativeDistanceMovesAHorizontalBoxToTheFarSide) {
  struct TCase {
    float distance;
    float bottom;  // of the box moved, label point at y 20
  };
  // The sign chooses the side of the label point. The box is 4 high and stands on y 20; with -10
  // it drops by its own height, not by the distance, so it covers 16 to 20 and its upper edge
  // meets the point.
  for (const TCase c : {TCase{10, 20}, TCase{-10, 16}}) {
    TTextParams label{};
    label.x = 50;
    label.y = 20;
    label.lineSpacing = 0;  // a tick pointing up
    TTextPlacement box{};
    const float corners[4][2] = {{45, 20}, {55, 20}, {55, 24}, {45, 24}};
    std::memcpy(box.corners, corners, sizeof corners);
    MoveLabelOffTick(label, box, 'H', c.distance);
    EXPECT_FLOAT_EQ(+c.bottom, +box.corners[0][1]) << c.distance;
    EXPECT_FLOAT_EQ(c.bottom + 4, +box.corners[2][1]) << c.distance;
    EXPECT_FLOAT_EQ(50, +label.x);
  }
  // A label left of a dial: the box's side facing the dial meets the point.
  TTextParams label{};
  label.x = -50;
  label.y = 0;
  // A quarter turn from up, which is a tick pointing left, as on the left side of a dial.
  label.lineSpacing = float(std::numbers::pi / 2);
  TTextPlacement box{};
  const float corners[4][2] = {{-55, 0}, {-45, 0}, {-45, 4}, {-55, 4}};
  std::memcpy(box.corners, corners, sizeof corners);
  MoveLabelOffTick(label, box, 'H', 10);
  // The box began centred on x = -50 with its lower edge at y 0. It moves 5 to the left, so its
  // right edge reaches the point, and 2 down, so its height of 0 to 4 becomes -2 to 2.
  EXPECT_NEAR(-50, +box.corners[1][0], 1e-4);
  EXPECT_NEAR(-2, +box.corners[1][1], 1e-4);
  EXPECT_NEAR(2, +box.corners[2][1], 1e-4);
}

TEST(ScaleParams, ValuesFromFilesComeWithinTheDialogLimits) {
  TScaleParams p;
  SetScaleParamDefaults(p);
  p.levels[0].spacing = 0.0005f;   // never reaches the end: off
  p.levels[1].spacing = 500;       // the dialog's largest
  // NaN compares false with both limits, so it needs its own handling. Like a negative or too
  // small spacing it turns the level off, whereas a too large one is cut to the largest allowed.
  p.levels[2].spacing = std::nanf("");
  p.levels[3].spacing = -4;
  p.distribution = 1;
  p.asinCount = 0;
  // An infinite length falls back to the default of 100 rather than to a limit.
  p.length = std::numeric_limits<float>::infinity();
  SanitiseScaleParams(p);
  EXPECT_EQ(0.0f, +p.levels[0].spacing);
  EXPECT_EQ(kScaleSpacingMax, +p.levels[1].spacing);
  EXPECT_EQ(0.0f, +p.levels[2].spacing);
  EXPECT_EQ(0.0f, +p.levels[3].spacing);
  EXPECT_EQ(1, +p.asinCount);
  EXPECT_EQ(100.0f, +p.length);
  p.asinCount = 30000;
  SanitiseScaleParams(p);
  EXPECT_EQ(9999, +p.asinCount);
}

TEST(ScaleParams, BlockFourHoldsTheDefaultRecordBesideTheTextObjects) {
  TScaleScreen screen;
  FillParamDefaults();
  uint8_t block[kScaleBlockBytes] = {};
  GetParamBlock(kScaleBlock, block, sizeof block);
  TScaleParams defaults;
  SetScaleParamDefaults(defaults);
  // The comparison is byte by byte, so the defaults of the parameter image and
  // SetScaleParamDefaults have to agree in every field; a change to one needs the other.
  EXPECT_EQ(0, std::memcmp(block + kScaleBlockOffset, &defaults, sizeof defaults));
  EXPECT_EQ('z', block[8]);      // the text objects' bytes stay
  float fontHeight = 0;
  // Offset 130 is no multiple of 4, so the float is copied out instead of being read through a
  // pointer.
  std::memcpy(&fontHeight, block + 130, 4);
  EXPECT_EQ(5.0f, fontHeight);
}

// "Highest" means the level's number, not its spacing: with 10 and 2.5 the step is level 2's 2.5.
// The first and the last case both give 1, but the first takes it from level 3 and the last is the
// fallback with no level on.
TEST(ScaleParams, SpinStepIsTheHighestLevelInUseOrOne) {
  TScaleParams p;
  SetScaleParamDefaults(p);
  EXPECT_EQ(1.0f, GetScaleSpinStep(p));  // level 3's spacing 1
  Levels(p, {10, 2.5f});
  EXPECT_EQ(2.5f, GetScaleSpinStep(p));
  Levels(p, {});
  EXPECT_EQ(1.0f, GetScaleSpinStep(p));
}

TEST(ScaleLabelEditor, EditsReachTheCurrentAndEmptyLabelsOnly) {
  TScaleScreen screen;
  ScaleRun.job.head.lineCount = 4;
  SetText(ScaleRun.job.labels[2], "20");
  ScaleRun.currentLabel = 1;
  SetText(ScaleRun.job.labels[1], "10");
  SetScaleLabelValue(1322, 4);
  ApplyScaleLabelFont("ANDERS.HZE");
  ApplyScaleLabelCase('G');
  for (int i = 0; i < 4; ++i) {
    const TTextParams& l = ScaleRun.job.labels[i];
    // Labels 0 and 3 are empty and label 1 is the current one, so all three take the edits
    // although label 1 has a text. Label 2 is filled and not current, and keeps its values.
    const bool changed = i != 2;
    EXPECT_EQ(changed ? 4.0f : 10.0f, +l.height) << i;
    EXPECT_EQ(changed ? 'G' : 'K', +l.capitals) << i;
    EXPECT_EQ(changed ? "ANDERS.HZE" : "G1500010.HZE",
              std::string(reinterpret_cast<const char*>(l.fontName + 1), l.fontName[0]))
        << i;
  }
  // Stepping past either end does nothing.
  ScaleRun.currentLabel = 0;
  StepScaleLabel(-1);
  EXPECT_EQ(0, +ScaleRun.currentLabel);
  ScaleRun.currentLabel = 3;
  StepScaleLabel(1);
  EXPECT_EQ(3, +ScaleRun.currentLabel);
  StepScaleLabel(-1);
  EXPECT_EQ(2, +ScaleRun.currentLabel);
}

TEST(ScaleLabelEditor, NumberingCountsInSixtyFourBitsAndClearingKeepsPlaces) {
  TScaleScreen screen;
  Levels(ScaleRun.params, {10});
  ScaleRun.params.length = 30;
  GenerateLinearScale(false, 1);
  ASSERT_EQ(4, ScaleRun.job.head.lineCount);
  // Label i gets start + i * step, so a negative step counts down: 10, 8, 6, 4.
  NumberScaleLabels(10, -2);
  EXPECT_EQ("10", Text(ScaleRun.job.labels[0]));
  EXPECT_EQ("8", Text(ScaleRun.job.labels[1]));
  EXPECT_EQ("6", Text(ScaleRun.job.labels[2]));
  EXPECT_EQ("4", Text(ScaleRun.job.labels[3]));
  NumberScaleLabels(99999999, 99999999);
  EXPECT_EQ("399999996", Text(ScaleRun.job.labels[3]));
  // The count is raised by hand to reach the last slot. Its number is 99999999 + 399 * 99999999 =
  // 39999999600, beyond 32 bits even unsigned; label 3 at 399999996 would still fit.
  ScaleRun.job.head.lineCount = 400;
  NumberScaleLabels(99999999, 99999999);
  EXPECT_EQ("39999999600", Text(ScaleRun.job.labels[399]));
  ScaleRun.job.head.lineCount = 4;
  const float x2 = ScaleRun.job.labels[2].x;
  ClearScaleLabelTexts(false);
  EXPECT_EQ("", Text(ScaleRun.job.labels[2]));
  // The place is compared after a second generation, which has to put label 2 back on the third
  // tick.
  GenerateLinearScale(false, 1);
  EXPECT_EQ(x2, +ScaleRun.job.labels[2].x);
}

TEST(ScaleFiles, WorkFileAndScaleFileRules) {
  TScaleParams params;
  SetScaleParamDefaults(params);
  params.radius = 40;
  TScaleLabelJob job{};
  InitScaleLabelJob(job);
  job.head.lineCount = 3;
  SetText(job.labels[2], "x");
  const std::string three = BuildScaleFileBytes(params, kScaleModeCircular, job);
  // A scale file is a head of 500 bytes and 160 bytes for each label, so three labels make 980.
  ASSERT_EQ(500u + 3 * 160, three.size());
  int16_t mark = 0;
  std::memcpy(&mark, three.data() + 114, 2);
  EXPECT_EQ(440, mark);
  EXPECT_EQ(2, three[116]);
  EXPECT_TRUE(IsAcceptableScaleFile(three));

  // Cutting off the labels is not enough: the count in the head must become 0 too, or it would
  // disagree with the length.
  std::string none = three.substr(0, 500);
  int16_t zero = 0;
  std::memcpy(none.data() + kScaleLabelCountAt, &zero, 2);
  std::string mismatch = three;
  int16_t two = 2;
  std::memcpy(mismatch.data() + kScaleLabelCountAt, &two, 2);
  std::string many = three;
  int16_t lots = 401;
  std::memcpy(many.data() + kScaleLabelCountAt, &lots, 2);
  // The length is made to fit the count of 401, so the limit of the job is what refuses this file
  // and not a mismatch.
  many.resize(500 + 401 * 160);
  EXPECT_TRUE(IsAcceptableScaleFile(none));       // no labels: the head alone, as saved
  std::string unmarked = none;
  std::memcpy(unmarked.data() + 114, &zero, 2);
  EXPECT_FALSE(IsAcceptableScaleFile(unmarked));  // no labels and no mark: not a saved scale
  EXPECT_FALSE(IsAcceptableScaleFile(mismatch));  // count and length disagree
  EXPECT_FALSE(IsAcceptableScaleFile(many));      // more than the job holds
  EXPECT_FALSE(IsAcceptableScaleFile(three + "x"));

  // As the work file: 500 bytes are read, the labels cut to what is there.
  TScaleParams read;
  TScaleLabelJob into{};
  EXPECT_TRUE(ParseScaleFileBytes(none, read, into));
  EXPECT_EQ(40.0f, +read.radius);
  EXPECT_EQ(0, +into.head.lineCount);
  std::string cut = three;
  int16_t big = 30000;
  // The work file is read leniently where a scale file is refused: the count of 30000 is cut to
  // the labels present, (980 - 500) / 160 = 3.
  std::memcpy(cut.data() + kScaleLabelCountAt, &big, 2);
  EXPECT_TRUE(ParseScaleFileBytes(cut, read, into));
  EXPECT_EQ(3, +into.head.lineCount);
  EXPECT_EQ("x", Text(into.labels[2]));
  // Shorter than 500 bytes: nothing changes.
  TScaleParams kept = read;
  // The file holds radius 40. With 7 in the parameters, a failing read that still wrote something
  // would show.
  kept.radius = 7;
  read = kept;
  EXPECT_FALSE(ParseScaleFileBytes(three.substr(0, 499), read, into));
  EXPECT_EQ(7.0f, +read.radius);
  EXPECT_EQ(3, +into.head.lineCount);
}

TEST(ScaleFiles, OpeningRefusesWithTheMessageAndChangesNothing) {
  TScaleScreen screen;
  TScaleLabelJob job{};
  InitScaleLabelJob(job);
  TScaleParams params;
  SetScaleParamDefaults(params);
  // The head of a scale without its mark: no file a scale was saved into.
  std::string empty = BuildScaleFileBytes(params, kScaleModeLinear, job);
  empty[114] = empty[115] = 0;
  screen.Write("EMPTY.SKA", empty);
  screen.Write("HS07.TMP", "keep");
  screen.UseScript("key Enter\n");
  EXPECT_FALSE(OpenScaleFile(screen.Dir().string() + "/EMPTY.SKA"));
  EXPECT_EQ("keep", screen.ReadFile("HS07.TMP"));
  EXPECT_NE(std::string::npos, screen.ReadFile("transcript.txt").find(uitest::TranscriptMessage(2042)));

  job.head.lineCount = 1;
  params.radius = 33;
  screen.Write("ONE.SKA", BuildScaleFileBytes(params, kScaleModeCircular, job));
  EXPECT_TRUE(OpenScaleFile(screen.Dir().string() + "/ONE.SKA"));
  EXPECT_EQ(33.0f, +ScaleRun.params.radius);
  EXPECT_EQ(kScaleModeCircular, +ScaleRun.params.mode);
  // Opening a scale also writes it as the work file: 500 + 1 * 160 = 660 bytes.
  EXPECT_EQ(660u, screen.ReadFile("HS07.TMP").size());
}

TEST(ScaleGeneratorCommands, LettersTheMenuCannotShowAreCorrected) {
  TScaleScreen screen;
  TScaleParams& p = ScaleRun.params;
  p.linearPosition = 'A';  // a dial's letter on the ruler
  p.circularPosition = 'U';
  p.orientation = 'T';
  ScaleRun.mode = kScaleModeLinear;
  ShowScaleSideMenuValues();
  EXPECT_EQ('O', +p.linearPosition);
  EXPECT_EQ('U', +p.circularPosition) << "the dial's letter waits for the dial's menu";
  EXPECT_EQ('H', +p.orientation);
  // The correction follows the mode shown. The same 'U' that was left alone on the ruler is now
  // brought to 'A', and the second pass below shows that letters valid for the dial stay.
  ScaleRun.mode = kScaleModeCircular;
  ShowScaleSideMenuValues();
  EXPECT_EQ('A', +p.circularPosition);
  p.linearPosition = 'Z';
  p.circularPosition = 'I';
  p.orientation = 'S';
  ShowScaleSideMenuValues();
  EXPECT_EQ('Z', +p.linearPosition);
  EXPECT_EQ('I', +p.circularPosition);
  EXPECT_EQ('S', +p.orientation);
}

TEST(ScaleGeneratorCommands, ACancelledEditRestoresTheScale) {
  struct TCase {
    uint16_t command;
    const char* keys;  // typed into the spin field, then the ending key
    float length, radius;
  };
  const TCase cases[] = {
      {1511, "text 55\nkey Esc\n", 100, 50},
      {1511, "key End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
             "key Backspace\nkey Backspace\ntext 55\nkey Enter\n",
       55, 50},
      {1531, "text 7\nkey Esc\n", 100, 50},
  };
  for (const TCase& c : cases) {
    TScaleScreen screen;
    ScaleRun.mode = c.command == 1531 ? kScaleModeCircular : kScaleModeLinear;
    // The view as the generator shows it: the drawing, then the preview over
    // it (an edit takes the preview away by drawing the view again).
    RedrawFileView("VekAR2.TMP", 2);
    DrawScale(kScaleShowColour);
    // Taken with the preview already drawn, so a cancelled edit must not only restore the value
    // but also draw the preview again; leaving it away would count as changed pixels.
    const std::vector<uint32_t> before = TScreen::Pixels();
    uitest::Script(screen, c.keys);
    RunScaleCommand(c.command);
    EXPECT_EQ(+c.length, +ScaleRun.params.length) << c.keys;
    EXPECT_EQ(+c.radius, +ScaleRun.params.radius) << c.keys;
    // The expected length tells the cases apart: both cancelled ones leave the default of 100, the
    // accepted one makes it 55.
    const bool cancelled = c.length == 100;
    // The compared area ends 200 pixels short of the drawing area's right edge; changes further
    // right are not counted.
    const int changed = TScreen::CountChanged(before, TScreen::Pixels(), DrawingArea.x1, DrawingArea.y1,
                                              DrawingArea.x2 - 200, DrawingArea.y2);
    if (cancelled) EXPECT_EQ(0, changed) << c.keys;
    else EXPECT_GT(changed, 0) << c.keys;
  }
}

// Emptied field, then v typed (the cell fields' line editor).
std::string Typed(const std::string& v) {
  // Five Backspaces empty a field of up to five characters. A longer value would keep its
  // beginning and get v appended.
  return "key End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntext " + v + "\n";
}

// Every line of the script waits until the program asks for input again.
std::string Idled(const std::string& keys) {
  // Puts "idle" ahead of each line: "key F2\nkey F1\n" becomes "idle\nkey F2\nidle\nkey F1\n". The
  // keys must end with a line break, because the search goes on from the character after the one
  // found.
  std::string out;
  size_t at = 0;
  while (at < keys.size()) {
    const size_t end = keys.find('\n', at);
    out += "idle\n" + keys.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

TEST(ScaleGeneratorCommands, TheLevelPanelStepsItsRowsAndTakesItsValues) {
  struct TCase {
    std::string keys;
    float spacing, length, width;
    uint8_t shape, label;
  };
  // The rows run spacing, shape, tick length, tick width, label. In the long case Enter and Down
  // reach the length (6), Enter the width (2), Tab the label, where two more Enters stay. Two Ups
  // lead back to the length, so 4 replaces 6 and the width keeps 2.
  const TCase cases[] = {
      // F2 on the shape row: the list starts at shape 1; one down is the rectangle.
      {"key Enter\nkey F2\nkey Down\nkey Enter\nkey F1\n", 3, 3.5f, 0, 2, 'N'},
      // F2 on the spacing row opens nothing.
      {"key F2\nkey F1\n", 3, 3.5f, 0, 1, 'N'},
      {Typed("7.5") + "key F1\n", 7.5f, 3.5f, 0, 1, 'N'},
      // Up on the first row stays there.
      {"key Up\nkey Up\n" + Typed("9") + "key F1\n", 9, 3.5f, 0, 1, 'N'},
      // Down to the tick length and width, Enter on the last row stays
      // there, Up twice back to the tick length.
      {"key Enter\nkey Down\n" + Typed("6") + "key Enter\n" + Typed("2") +
           "key Tab\nkey Enter\nkey Enter\nkey Up\nkey Up\n" + Typed("4") + "key F1\n",
       3, 4, 2, 1, 'N'},
      {"key Enter\nkey Enter\nkey Enter\nkey Enter\ntext J\nkey F1\n", 3, 3.5f, 0, 1, 'J'},
      {"key Enter\n" + Typed("4") + "key F1\n", 3, 3.5f, 0, 4, 'N'},
      {Typed("0.0004") + "key F1\n", 0, 3.5f, 0, 1, 'N'},  // a spacing the level cannot reach its end with: off
      {Typed("2.5") + "key Enter\n" + Typed("5") + "key Esc\n", 3, 3.5f, 0, 1, 'N'},  // cancelled: all restored
  };
  for (const TCase& c : cases) {
    TScaleScreen screen;
    // Command 1521 edits the fifth level, index 4. Its spacing is set to 3 so that an untouched
    // value differs from the 0 of a level turned off.
    ScaleRun.params.levels[4].spacing = 3;
    uitest::Script(screen, Idled(c.keys));
    RunScaleCommand(1521);
    const TScaleLevel& l = ScaleRun.params.levels[4];
    EXPECT_EQ(c.spacing, +l.spacing) << c.keys;
    EXPECT_EQ(c.length, +l.tickLength) << c.keys;
    EXPECT_EQ(c.width, +l.tickWidth) << c.keys;
    EXPECT_EQ(c.shape, +l.shape) << c.keys;
    EXPECT_EQ(c.label, +l.label) << c.keys;
  }
}

TEST(ScaleGeneratorCommands, PanelRowsAndLabelStepsFollowTheKeys) {
  struct TCase {
    int row;
    uint8_t exitCode;
    int level, numbering;  // the row after, in each panel
  };
  // Codes 2 and 5 go one row on and 4 goes one back, stopping at the last row. Codes 7 and 6 move
  // only in the numbering panel, 7 down and 6 up; the level panel keeps its row.
  const TCase cases[] = {
      {2, 2, 3, 6}, {2, 5, 3, 6}, {2, 4, 2, 5}, {6, 2, 6, 6}, {6, 5, 6, 6}, {6, 4, 5, 5},
      {5, 7, 5, 6}, {6, 6, 6, 5}, {3, 9, 3, 6}, {5, 0, 5, 5},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.level, NextScaleLevelRow(c.row, c.exitCode)) << c.row << " " << int(c.exitCode);
    // The two panels share row numbers, but numbering has fewer rows. For a row outside its range
    // the last column of the table is a filler and is not compared.
    if (c.row >= kScaleNumberingFirstRow && c.row <= kScaleNumberingStepRow) {
      EXPECT_EQ(c.numbering, NextScaleNumberingRow(c.row, c.exitCode)) << c.row << " " << int(c.exitCode);
    }
  }
  // Here 7 goes to the previous label and 6 to the next, the reverse of their row steps in the
  // numbering panel, so the two mappings cannot be merged.
  const std::pair<uint8_t, int> steps[] = {{4, -1}, {7, -1}, {5, 1}, {6, 1}, {2, 0}, {3, 0}, {8, 0}};
  for (const auto& [code, step] : steps) EXPECT_EQ(step, ScaleLabelTextStep(code)) << int(code);
}

TEST(ScaleLabelEditor, TheNumberingPanelNumbersTheLabelsOnOkOnly) {
  struct TCase {
    std::string keys;
    std::vector<std::string> texts;
  };
  // The first row is the start number and the second the step. In the second case the 5 goes to
  // the step and the later 1 replaces the 10 as start, which gives 1, 6, 11, 16.
  const TCase cases[] = {
      {Typed("10") + "key Enter\n" + Typed("-2") + "key F1\n", {"10", "8", "6", "4"}},
      // PgUp steps down, Down on the last row stays, Up back to the first.
      {Typed("10") + "key PgUp\nkey Down\n" + Typed("5") + "key Up\n" + Typed("1") + "key F1\n",
       {"1", "6", "11", "16"}},
      {Typed("10") + "key Enter\n" + Typed("-2") + "key Esc\n", {"", "", "", ""}},
  };
  for (const TCase& c : cases) {
    TScaleScreen screen;
    Levels(ScaleRun.params, {10});
    ScaleRun.params.length = 30;
    GenerateLinearScale(false, 1);
    ASSERT_EQ(4, ScaleRun.job.head.lineCount);
    StoreScaleParamsInBlock(ScaleRun.params);
    uitest::Script(screen, c.keys);
    HandleScaleLabelCommand(1530);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.texts[size_t(i)], Text(ScaleRun.job.labels[i])) << c.keys << " " << i;
  }
}

TEST(ScaleLabelEditor, ArrowKeysStepTheLabelsWhileTyping) {
  TScaleScreen screen;
  Levels(ScaleRun.params, {10});
  ScaleRun.params.length = 30;
  GenerateLinearScale(false, 1);
  ASSERT_EQ(4, ScaleRun.job.head.lineCount);
  // A text already there shows that typing is appended: C makes it "7C" and does not replace it.
  SetText(ScaleRun.job.labels[3], "7");
  // Up on the first label stays; A, B; Down past the last stays; Esc drops
  // the last typing only.
  // Each key waits until the field asks again (a label redrawn lets the
  // script run ahead).
  const char* keys[] = {"key Up", "text A", "key Down", "text B", "key PgDn", "key Down", "key Down", "text C",
                        "key Down", "key Up", "key PgUp", "key PgUp", "text Z", "key Enter"};
  std::string script;
  for (const char* k : keys) script += std::string("idle\n") + k + "\n";
  uitest::Script(screen, script);
  HandleScaleLabelCommand(1344);
  // Label 0 was visited twice: A was kept when the key left it, and Z was added after the way back
  // over labels 2 and 1.
  EXPECT_EQ("AZ", Text(ScaleRun.job.labels[0]));
  EXPECT_EQ("B", Text(ScaleRun.job.labels[1]));
  EXPECT_EQ("", Text(ScaleRun.job.labels[2]));
  EXPECT_EQ("7C", Text(ScaleRun.job.labels[3]));
  EXPECT_EQ(0, +ScaleRun.currentLabel);
  uitest::Script(screen, "idle\nkey Down\nidle\ntext Q\nidle\nkey Esc\n");
  HandleScaleLabelCommand(1344);
  // Esc drops the Q but not the step made before it, so label 1 stays current with its old text.
  EXPECT_EQ("B", Text(ScaleRun.job.labels[1]));
  EXPECT_EQ(1, +ScaleRun.currentLabel);
}

}  // namespace

}  // namespace scale_generation_test
