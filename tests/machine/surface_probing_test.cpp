// Relief probing and probe-and-project: the counts, start heights and
// corners of the field, the raw file and its relief, the grid and guide
// methods and the projection walk, run headless against a LANG MCG driver
// that answers every touch from a surface z = f(x, y).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "loaded_param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/probe_and_mill.h"
#include "machine/relief_probing.h"
#include "machine/serial_port.h"
#include "machine/surface_projection.h"
#include "frame/layer_colours.h"
#include "model/drawing_load.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "support/arc_sampler_settings.h"
#include "support/probe_targets.h"
#include "ui/common_dialogs.h"
#include "tests/ui/ui_screen.h"
#include "ui/popup_list.h"

namespace surface_probing_test {
namespace {

using torvtest::TMcgSurface;
namespace fs = std::filesystem;

// --- pure rules ------------------------------------------------------------------------------

TEST(ProbeCount, CeilingOfTheFieldOverTheResolution) {
  struct {
    float a, b, r;
    int32_t count;
    float start;
  } const cases[] = {
      {0, 10, 1, 10, 0},    {0, 10.2f, 1, 11, 0}, {10, 0, 1, 10, 0},  {5, 5, 1, 0, 5},
      {0, 1, 0.1f, 10, 0},  {-3, 3, 2, 3, -3},    {0, 10, 0, 0, 0},   {0, 10, NAN, 0, 0},
      {0, 10, -1, 0, 0},    {0, 1e9f, 0.01f, 0, 0},
  };
  for (const auto& c : cases) {
    const TProbeCount n = ComputeProbeCount(c.a, c.b, c.r, kMaxReliefCellsPerRow);
    EXPECT_EQ(n.count, c.count) << c.a << " " << c.b << " " << c.r;
    EXPECT_FLOAT_EQ(n.start, c.start) << c.a << " " << c.b;
  }
}

TEST(ProbeStartHeight, ShortAndLongTouchesMoveTheNextStart) {
  struct {
    float z, t, expected;
  } const cases[] = {{2, 0.2f, 1.7f}, {2, 6, 3}, {2, 3, 2}, {2, 0.5f, 2}, {2, 5, 2}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(NextProbeStartZ(c.z, c.t, 0.5f, 5), c.expected) << c.t;
}

TEST(ProbeCorners, ReversedAxisLettersTeachTheOtherEdge) {
  struct {
    char x, y;
    bool second;
    int ix, iy, iz;
  } const cases[] = {
      {'X', 'Y', false, kProbeLeftX, kProbeBottomY, kProbeLowZ},
      {'X', 'Y', true, kProbeRightX, kProbeTopY, kProbeHighZ},
      {'x', 'Y', false, kProbeRightX, kProbeBottomY, kProbeLowZ},
      {'x', 'y', true, kProbeLeftX, kProbeBottomY, kProbeHighZ},
      {'X', 'y', false, kProbeLeftX, kProbeTopY, kProbeLowZ},
  };
  for (const auto& c : cases) {
    TMachineRecord m{};
    m.axisLetterX = c.x;
    m.axisLetterY = c.y;
    int ix = -1, iy = -1, iz = -1;
    CornerValueIndices(m, c.second, ix, iy, iz);
    EXPECT_EQ(ix, c.ix) << c.x << c.y << c.second;
    EXPECT_EQ(iy, c.iy) << c.x << c.y << c.second;
    EXPECT_EQ(iz, c.iz);
  }
}

TEST(ProbingDefaults, TheBlockStartsWithTheAuthoredField) {
  TProbingSettings s;
  SetProbingDefaults(s);
  const float expected[kProbingValues] = {0, 0, 0, 100, 100, 0, 1, 1, 0.5f, 5, 0, 0, 0, 0, 0};
  for (int i = 0; i < kProbingValues; ++i) EXPECT_FLOAT_EQ(s.v[i], expected[i]) << i;
  // The parameter file's defaults hold the same block.
  TParameterImage* kept = ParamImage;
  ParamImage = new TParameterImage;
  FillParamDefaults();
  TProbingSettings loaded;
  LoadProbingSettings(loaded);
  EXPECT_EQ(std::memcmp(loaded.v, s.v, sizeof s.v), 0);
  delete ParamImage;
  ParamImage = kept;
}

// --- the raw file and its relief -----------------------------------------------------------------

std::vector<uint8_t> RawFile(const TProbingSettings& s, const std::vector<float>& heights) {
  std::vector<uint8_t> raw(60 + heights.size() * 4);
  std::memcpy(raw.data(), s.v, 60);
  if (!heights.empty()) std::memcpy(raw.data() + 60, heights.data(), heights.size() * 4);
  return raw;
}

TProbingSettings ThreeByTwo() {
  TProbingSettings s;
  SetProbingDefaults(s);
  s.v[kProbeLeftX] = 10;
  s.v[kProbeRightX] = 13;
  s.v[kProbeBottomY] = 20;
  s.v[kProbeTopY] = 22;
  s.v[kProbeLowZ] = 0;
  s.v[kProbeHighZ] = 6;
  s.v[kProbePointsPerRow] = 3;
  s.v[kProbeRows] = 2;
  return s;
}

int16_t Cell(const std::vector<uint8_t>& relief, int fileRow, int col, int cells) {
  int16_t c = 0;
  std::memcpy(&c, relief.data() + kReliefHeaderBytes + (fileRow * cells + col) * 2, 2);
  return c;
}

TEST(ProbedRelief, OddRowsComeOutInRisingXAndRowsRiseInY) {
  // Row 0 probed left to right (1, 2, 3), row 1 right to left (6, 5, 4).
  const TProbingSettings s = ThreeByTwo();
  std::vector<uint8_t> relief;
  ASSERT_EQ(BuildProbedRelief(RawFile(s, {1, 2, 3, 6, 5, 4}), relief), 0);
  TReliefHeader h;
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(+h.rows, 2);
  EXPECT_EQ(+h.cellsPerRow, 3);
  EXPECT_FLOAT_EQ(+h.originX, 10);
  EXPECT_FLOAT_EQ(+h.originY, 20);
  EXPECT_FLOAT_EQ(+h.originZ, 0);
  EXPECT_FLOAT_EQ(+h.zUnit, ChooseZUnitForRange(6));
  EXPECT_EQ(ReliefComment(h), "RelTast");
  const float u = h.zUnit;
  // The file's first row is the top one: probing row 1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Cell(relief, 1, i, 3) * u, float(i + 1), u) << i;
    EXPECT_NEAR(Cell(relief, 0, i, 3) * u, float(i + 4), u) << i;
  }
  EXPECT_EQ(+h.highestCell, Cell(relief, 0, 2, 3));
}

TEST(ProbedRelief, UnusableValuesAreRefused) {
  struct {
    const char* what;
    int index;
    float value;
    size_t heights;
    int16_t refusal;
  } const cases[] = {
      {"resolution 0", kProbeResolutionX, 0, 6, kMsgProbeBadResolution},
      {"resolution NaN", kProbeResolutionY, NAN, 6, kMsgProbeBadResolution},
      {"counts beyond the file", kProbeRows, 3, 6, kMsgProbeDataShort},
      {"no points", kProbePointsPerRow, 0, 6, kMsgProbeTooManyPoints},
      {"cells beyond the limit", kProbePointsPerRow, 40000, 6, kMsgProbeTooManyPoints},
      {"rows beyond the limit", kProbeRows, 70000, 6, kMsgProbeTooManyPoints},
      {"broken count", kProbeRows, 1.5f, 6, kMsgProbeTooManyPoints},
      {"count not a number", kProbeRows, NAN, 6, kMsgProbeTooManyPoints},
      {"lower Z not a number", kProbeLowZ, NAN, 6, kMsgProbeDataShort},
      {"short raw file", kProbeRows, 2, 5, kMsgProbeDataShort},
  };
  for (const auto& c : cases) {
    TProbingSettings s = ThreeByTwo();
    s.v[c.index] = c.value;
    std::vector<uint8_t> relief;
    EXPECT_EQ(BuildProbedRelief(RawFile(s, std::vector<float>(c.heights, 1.0f)), relief), c.refusal) << c.what;
    EXPECT_TRUE(relief.empty()) << c.what;
  }
  std::vector<uint8_t> relief;
  EXPECT_EQ(BuildProbedRelief(std::vector<uint8_t>(59, 0), relief), kMsgProbeDataShort);
}

// --- grid, profile and projection ----------------------------------------------------------------

TEST(ProbeGrid, RoundUpToStep) {
  struct {
    float length, step, expected;
  } const cases[] = {{10, 1, 11}, {10.5f, 1, 12}, {0, 1, 1}, {2, 0.5f, 2.5f}, {2.2f, 0.5f, 3}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(RoundUpToStep(c.length, c.step), c.expected) << c.length;
}

TProbeGrid GridOver(float x1, float y1, float x2, float y2, float step) {
  const TVectorRecord r[2] = {{kRecContourStart, x1, y1, 0}, {kRecLinePoint, x2, y2, 0}};
  TProbeGrid g;
  EXPECT_TRUE(BuildProbeGrid(r, 2, step, g));
  return g;
}

int Marked(const TProbeGrid& g) {
  int n = 0;
  for (int16_t c : g.cells) n += c == 1;
  return n;
}

TEST(ProbeGrid, HeaderHasAMarginOfOneStep) {
  const TProbeGrid g = GridOver(10, 20, 20, 25, 1);
  EXPECT_FLOAT_EQ(g.originX, 9);
  EXPECT_FLOAT_EQ(g.originY, 19);
  EXPECT_EQ(g.cellsPerRow, 13);  // width RoundUpToStep(11) = 12
  EXPECT_EQ(g.rows, 8);          // height RoundUpToStep(6) = 7
  EXPECT_FLOAT_EQ(g.unit, ChooseZUnitForRange(100));
}

TEST(ProbeGrid, APointNearALineMarksOneColumn) {
  struct {
    float x, y;
    int marked;
  } const cases[] = {
      {12, 22, 1},        // on both lines
      {12.04f, 22, 1},    // within 0.05 of a column line
      {12.96f, 21.97f, 1},  // within 0.05 of the next lines
      {12.5f, 22, 2},     // between two columns
      {12.5f, 22.5f, 4},  // between in both
  };
  for (const auto& c : cases) {
    TProbeGrid g = GridOver(10, 20, 20, 25, 1);
    MarkGridCellsAtPoint(g, c.x, c.y);
    EXPECT_EQ(Marked(g), c.marked) << c.x << " " << c.y;
  }
}

TEST(ProbeGrid, ALongMarkedRowKeepsEveryCell) {
  // 1500 cells in one row: the list of a row is sized to the row.
  TProbeGrid g = GridOver(0, 0, 1500, 0, 1);
  const TVectorRecord line[2] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1500, 0, 0}};
  MarkGridCellsAlongPaths(g, line, 2);
  std::vector<TProbePoint> points;
  ASSERT_TRUE(CollectGridProbePoints(g, points));
  EXPECT_EQ(points.size(), 1501u);
  EXPECT_FLOAT_EQ(points.back().x, 1500);
  // More than 10000 probe points are refused.
  TProbeGrid big = GridOver(0, 0, 200, 60, 1);
  for (int16_t& c : big.cells) c = 1;
  EXPECT_FALSE(CollectGridProbePoints(big, points));
}

TEST(ProbeGrid, PointsAlternateRowByRow) {
  TProbeGrid g = GridOver(0, 0, 4, 4, 1);
  MarkGridCellsAtPoint(g, 1, 1);
  MarkGridCellsAtPoint(g, 3, 1);
  MarkGridCellsAtPoint(g, 1, 3);
  MarkGridCellsAtPoint(g, 3, 3);
  std::vector<TProbePoint> points;
  ASSERT_TRUE(CollectGridProbePoints(g, points));
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FLOAT_EQ(points[0].x, 1);
  EXPECT_FLOAT_EQ(points[1].x, 3);
  EXPECT_FLOAT_EQ(points[2].x, 3);  // the second row backwards
  EXPECT_FLOAT_EQ(points[3].x, 1);
}

TEST(ProbeGrid, InterpolatesInsideAndGivesZeroOutside) {
  TProbeGrid g = GridOver(0, 0, 4, 4, 1);
  std::vector<TProbePoint> points;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cellsPerRow; ++c)
      points.push_back({g.originX + c, g.originY + r, 5 + 0.5f * (g.originX + c) + 0.25f * (g.originY + r)});
  StoreProbedHeightsInGrid(g, points);
  ClearEmptyGridCells(g);
  struct {
    float x, y, expected;
  } const cases[] = {
      {1, 1, 5.75f}, {1.5f, 2.25f, 6.3125f}, {-1, 1, 4.75f},  // on the grid's first column
      {-1.01f, 1, 0}, {1, -1.5f, 0}, {100, 1, 0}, {1, 100, 0}, {NAN, 1, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(InterpolateGridHeight(g, c.x, c.y), c.expected, g.unit) << c.x << " " << c.y;
}

TEST(ProbeGrid, HeightsFillTheirNeighbours) {
  TProbeGrid g = GridOver(0, 0, 4, 4, 1);
  StoreProbedHeightsInGrid(g, {{2, 2, 1.0f}});
  const int16_t h = int16_t(std::lround(-1.0f / g.unit));
  for (int r = 2; r <= 4; ++r)
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(g.At(r, c), h) << r << " " << c;
  EXPECT_EQ(g.At(1, 3), kEmptyGridCell);
  EXPECT_EQ(g.lowestCell, h);
  EXPECT_EQ(g.highestCell, 0);
}

TEST(Profile, HeightByDistanceFromTheCentre) {
  // Profile: X distance, Y = -height (heights 2 at r 0, 4 at r 10).
  const std::vector<TVectorRecord> profile = {{kRecContourStart, 0, -2, 0}, {kRecLinePoint, 10, -4, 0}};
  const TProfileBox box{-20, -20, 20, 20};
  struct {
    float x, y, expected;
  } const cases[] = {{0, 0, 2}, {5, 0, 3}, {0, -10, 4}, {6, 8, 4}, {15, 0, 0}, {30, 0, 0}, {0, 25, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(ProfileHeightAtPoint(profile, box, 0, 0, c.x, c.y), c.expected, 1e-4) << c.x << " " << c.y;
  EXPECT_EQ(ProfileHeightAtPoint({}, box, 0, 0, 1, 1), 0.0f);
}

// The profile gives back the probed heights, as the grid does: a surface
// probed above the start level (negative heights) is not cut deeper by its
// highest point.
TEST(Profile, GivesTheProbedHeights) {
  struct TCase {
    std::vector<TProbePoint> points;  // on the x axis: the distance from the centre
  } const cases[] = {
      {{{0, 0, 2.0f}, {10, 0, 4.0f}}},
      {{{0, 0, -2.0f}, {10, 0, 1.0f}}},
      {{{0, 0, -3.0f}, {5, 0, -1.0f}, {10, 0, 0.5f}}},
  };
  const TProfileBox box{-20, -20, 20, 20};
  for (const TCase& c : cases) {
    std::vector<TVectorRecord> profile;
    BuildProbedProfile(c.points, 0, 0, profile);
    ASSERT_GE(profile.size(), 2u);
    for (const TProbePoint& p : c.points)
      EXPECT_NEAR(ProfileHeightAtPoint(profile, box, 0, 0, p.x, 0), p.h, 1e-3) << p.x;
  }
}

TEST(GuideResampling, SpacingAndTheShortGuide) {
  const TVectorRecord guide[3] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 10, 0, 0}, {kRecLinePoint, 10, 5, 0}};
  std::vector<TProbePoint> points;
  ASSERT_TRUE(ResampleGuidePolyline(guide, 3, 1, points));
  EXPECT_GE(points.size(), 15u);
  EXPECT_LE(points.size(), 16u);
  EXPECT_FLOAT_EQ(points.front().x, 0);
  EXPECT_NEAR(points.back().x, 10, 1e-4);
  EXPECT_NEAR(points.back().y, 5, 1e-4);
  // Shorter than half the resolution: no points (no division by zero).
  const TVectorRecord tiny[2] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 0.4f, 0, 0}};
  EXPECT_FALSE(ResampleGuidePolyline(tiny, 2, 1, points));
  EXPECT_TRUE(points.empty());
  bool second = false;
  const TVectorRecord twoStarts[4] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 0, 0},
                                      {kRecContourStart, 5, 0, 0}, {kRecLinePoint, 6, 0, 0}};
  EXPECT_FLOAT_EQ(CheckGuidePolyline(twoStarts, 4, &second), 2);
  EXPECT_TRUE(second);
}

std::vector<TVectorRecord> Project(const std::vector<TVectorRecord>& in, float (*h)(float, float), float piece,
                                   bool grid) {
  std::vector<TVectorRecord> out;
  ProjectBlockRecords(in.data(), in.size(), h, piece, grid, out);
  return out;
}

TEST(Projection, RecordsByType) {
  const std::vector<TVectorRecord> in = {{kRecTool6, 7, 0, 3},    {kRecToolFeed, 10, 0.5f, 2},
                                         {kRecContourStart, 0, 0, 0}, {kRecLinePoint, 2, 0, 0},
                                         {kRecPathEnd, 0, 0, 0}};
  const auto out = Project(in, [](float x, float) { return x; }, 1, true);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0].type, kRecTool6);
  EXPECT_FLOAT_EQ(+out[0].x, 33);  // type 155 comes out with X 33
  EXPECT_EQ(out[1].type, kRecToolFeed);
  EXPECT_EQ(out[2].type, kRecContourStart);
  EXPECT_EQ(out[3].type, kRec3DPoint);
  EXPECT_FLOAT_EQ(+out[3].z, 0.5f);  // depth + surface at the start
  // Longer than the piece: floor(2 / 1) + 1 pieces.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_FLOAT_EQ(+out[4].x, 2.0f / 3);
  EXPECT_FLOAT_EQ(+out[4].z, 0.5f + 2.0f / 3);
  EXPECT_FLOAT_EQ(+out[6].x, 2);
  EXPECT_FLOAT_EQ(+out[6].z, 2.5f);
  EXPECT_EQ(out.back().type, kRecPathEnd);
}

TEST(Projection, EqualHeightsCollapseAndZeroSteps) {
  // A flat surface: of the six pieces only the last of the equal run and
  // the segment's end are written.
  const std::vector<TVectorRecord> flat = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 5, 0, 0}};
  auto out = Project(flat, [](float, float) { return 1.0f; }, 1, true);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FLOAT_EQ(+out[2].x, 25.0f / 6);
  EXPECT_FLOAT_EQ(+out[3].x, 5);
  // A zero-length step: a new Z writes one point, the same Z nothing.
  const std::vector<TVectorRecord> steps = {{kRecContourStart, 0, 0, 0}, {kRec3DPoint, 1, 0, 0.5f},
                                            {kRec3DPoint, 1, 0, 0.8f}, {kRec3DPoint, 1, 0, 0.8f}};
  out = Project(steps, [](float, float) { return 0.0f; }, 10, false);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FLOAT_EQ(+out[3].z, 0.8f);
  // A height change in the middle keeps the point held back before it.
  out = Project(flat, [](float x, float) { return x > 3.5f ? 2.0f : 1.0f; }, 1, true);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_FLOAT_EQ(+out[2].x, 20.0f / 6);
  EXPECT_FLOAT_EQ(+out[2].z, 1);
  EXPECT_FLOAT_EQ(+out[3].x, 25.0f / 6);
  EXPECT_FLOAT_EQ(+out[3].z, 2);
  EXPECT_FLOAT_EQ(+out[4].x, 5);
}

TVectorRecord Mark(int32_t c) { return TVectorRecord{kRecTool8, 0, 0, float(c)}; }

void AddPath(std::vector<TVectorRecord>& job, int32_t mark, std::initializer_list<TVectorRecord> points) {
  job.push_back({kRecMinCorner, 0, 0, 0});
  job.push_back({kRecToolFeed, 10, 0.5f, 2});
  job.push_back(Mark(mark));
  for (const TVectorRecord& p : points) job.push_back(p);
  job.push_back({kRecPathEnd, 0, 0, 0});
}

TEST(JobSplit, BlocksGuidesAndTheirLimits) {
  std::vector<TVectorRecord> job;
  AddPath(job, 5, {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 0, 0}});
  AddPath(job, 9999, {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 0, 5, 0}});
  AddPath(job, 703, {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 2, 0, 0}});
  TJobSplit split;
  ASSERT_EQ(SplitJobIntoBlocks(job, split), 0);
  ASSERT_EQ(split.blocks.size(), 2u);
  ASSERT_EQ(split.guides.size(), 1u);
  EXPECT_EQ(split.blocks[0].first, 0);
  EXPECT_EQ(split.blocks[0].last, 5);
  EXPECT_EQ(split.blocks[1].wantedGuide, 7);
  EXPECT_FLOAT_EQ(+split.copy[split.blocks[1].first + 2].z, 3);  // the mark cleared to the tool
  EXPECT_EQ(split.guides[0].number, 999);
  EXPECT_EQ(split.guides[0].end - split.guides[0].start, 2);
  EXPECT_EQ(FindBlockGuide(split, 0), -1);  // no guide wanted: the grid
  EXPECT_EQ(FindBlockGuide(split, 7), 0);   // guide 7 missing: 999
  split.guides[0].number = 4;
  EXPECT_EQ(FindBlockGuide(split, 7), -1);  // nor 999: the grid
  EXPECT_EQ(FindBlockGuide(split, 4), 0);

  std::vector<TVectorRecord> many;
  for (int i = 0; i < 101; ++i) AddPath(many, 1, {{kRecContourStart, 0, 0, 0}});
  EXPECT_EQ(SplitJobIntoBlocks(many, split), kMsgTooManyBlocks);
  std::vector<TVectorRecord> longGuide;
  longGuide.push_back(Mark(9999));
  for (int i = 0; i <= 10000; ++i) longGuide.push_back({kRecLinePoint, float(i), 0, 0});
  EXPECT_EQ(SplitJobIntoBlocks(longGuide, split), kMsgTooManyGuideRecords);
}

// --- the stored projection's description --------------------------------------------------------

TEST(ProjectionDescription, BuildReadAndShow) {
  const std::string d = BuildProjectionDescription("13.12.26  10:00:00 h ", 0);
  ASSERT_EQ(d.size(), 104u);
  EXPECT_NE(d.find("\r\n*   0.000"), std::string::npos);
  EXPECT_EQ(d.rfind("LANG MCG tasten & fr\x84sen\r\nProjektion erstellt 13.12.26", 0), 0u);
  EXPECT_FLOAT_EQ(ReadFormattedDescription(d), 0);
  struct {
    const char* text;
    float offset;
  } const cases[] = {{"x*  -2.500", -2.5f}, {"*   0.300", 0.3f}, {"*  abc", 0}, {"no star", 0}, {"*", 0},
                     {"*      1e9", 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadFormattedDescription(c.text), c.offset) << c.text;
  EXPECT_EQ(FormatProjectionDescription("A\r\nB\r\n*   0.300    "), "A / B / EintOffs=   0.300");
}

// --- runs against a surface ------------------------------------------------------------------------

// The LANG MCG behind type 2: every touch travels from the probe's start
// down to the surface; a failure after some touches as a dropped line.
struct TSurfaceDriver final : public TMachineDriver {
  TMcgSurface surface;
  int failAfter = -1;
  int touches = 0;
  std::vector<TVectorRecord> moves;
  float ProbeSurface(TMachineRecord&, float x, float y, float z) override {
    if (failAfter >= 0 && touches >= failAfter) {
      MachineStatus = 3 + 256 * 8;
      return -1;
    }
    ++touches;
    return float(surface.TravelFrom(x, y, z));
  }
  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    if (MachineStatus == 0) moves.push_back({uint8_t(rapid ? 11 : 12), x, y, z});
  }
};

class SurfaceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(paramFile_.Install());
    SetMachineDefaults(m_);
    m_.machineType = 2;
    m_.axisLetterX = 'X';
    m_.axisLetterY = 'Y';
    m_.axisLetterZ = 'Z';
    m_.spindleTool = 1;
    m_.currentTool = 1;
    m_.toolPlaces[0].length = 0;
    m_.currentClampPosition = 1;
    m_.clampPositions[0] = TClampPosition{};
    keptDriver_ = SetMachineDriver(2, &driver_);
    MachineStatus = 0;
    // The surface driver fails without a serial port: a fault an earlier
    // port left noted (an operator's stop) would make its dropped line pass
    // for a stop.
    keptFailure_ = SerialFailure;
    SerialFailure = TSerialFailure{};
  }
  void TearDown() override {
    SerialFailure = keptFailure_;
    SetMachineDriver(2, keptDriver_);
    paramFile_.Restore();
    MachineStatus = 0;
  }
  static std::vector<uint8_t> Bytes(const std::string& name) {
    std::vector<uint8_t> b;
    plat::ReadWholeFile(name, b, 1 << 26);
    return b;
  }
  static std::vector<TVectorRecord> Records(const std::string& name) {
    const std::vector<uint8_t> b = Bytes(name);
    std::vector<TVectorRecord> r(b.size() / 13);
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
  static void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& r) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 13));
  }

  uitest::TScreen screen_;
  machinetest::TLoadedParamFile paramFile_;
  TMachineRecord m_{};
  TSurfaceDriver driver_;
  TMachineDriver* keptDriver_ = nullptr;
  TSerialFailure keptFailure_;
};

TProbingSettings TenByFive() {
  TProbingSettings s;
  SetProbingDefaults(s);
  s.v[kProbeRightX] = 10;
  s.v[kProbeTopY] = 5;
  return s;
}

TEST_F(SurfaceRun, TheFieldBecomesAReliefOfThePlane) {
  driver_.surface = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  TProbingSettings s = TenByFive();
  ASSERT_TRUE(ProbeReliefField(m_, s));
  ASSERT_TRUE(ConvertProbedPointsToRelief());
  // The raw file: 15 values and 50 heights in zigzag order.
  const std::vector<uint8_t> raw = Bytes(kProbedPointsFile);
  ASSERT_EQ(raw.size(), (15u + 50u) * 4);
  float v[65];
  std::memcpy(v, raw.data(), sizeof v);
  EXPECT_EQ(v[kProbePointsPerRow], 10);
  EXPECT_EQ(v[kProbeRows], 5);
  EXPECT_FLOAT_EQ(v[kProbeLowZ], 0);
  EXPECT_NEAR(v[kProbeHighZ], 5 + 0.9 + 0.2, 1e-4);
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 10; ++i) {
      const int x = k % 2 == 0 ? i : 9 - i;
      EXPECT_NEAR(v[15 + k * 10 + i], 5 + 0.1 * x + 0.05 * k, 1e-4) << k << " " << i;
    }
  // The relief: 10 x 5 cells, rows rising in X, equal to the plane.
  const std::vector<uint8_t> relief = Bytes(GetCurrentReliefFileName());
  ASSERT_EQ(relief.size(), 128u + 50 * 2);
  TReliefHeader h;
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(+h.cellsPerRow, 10);
  EXPECT_EQ(+h.rows, 5);
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 10; ++i) {
      const float z = h.originZ + h.zUnit * Cell(relief, 4 - k, i, 10);
      EXPECT_NEAR(z, 5 + 0.1 * i + 0.05 * k, +h.zUnit) << k << " " << i;
    }
  // The touches went zigzag: the second row starts at the right.
  ASSERT_GE(driver_.touches, 50);
  EXPECT_EQ(s.v[kProbeHighZ], v[kProbeHighZ]);
  EXPECT_FLOAT_EQ(+driver_.moves.back().x, +m_.homeX);
}

TEST_F(SurfaceRun, ADroppedLineKeepsTheHeaderAndTheRelief) {
  driver_.surface = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  const std::vector<uint8_t> before = {1, 2, 3};
  std::ofstream(GetCurrentReliefFileName(), std::ios::binary).write("\1\2\3", 3);
  driver_.failAfter = 17;
  TProbingSettings s = TenByFive();
  EXPECT_FALSE(ProbeReliefField(m_, s));
  EXPECT_EQ(MachineStatus, 3 + 256 * 8);
  const std::vector<uint8_t> raw = Bytes(kProbedPointsFile);
  ASSERT_EQ(raw.size(), (15u + 17u) * 4);
  float header[15];
  std::memcpy(header, raw.data(), sizeof header);
  EXPECT_EQ(header[kProbePointsPerRow], 10);
  EXPECT_EQ(header[kProbeRows], 5);
  EXPECT_EQ(Bytes(GetCurrentReliefFileName()), before);
}

// Esc after the first touch, the stop confirmed: no relief, and the raw
// file is emptied rather than left with a part of the field.
TEST_F(SurfaceRun, EscBetweenTouchesDropsThePointsAndMakesNoRelief) {
  driver_.surface = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  const std::vector<uint8_t> before = {1, 2, 3};
  std::ofstream(GetCurrentReliefFileName(), std::ios::binary).write("\1\2\3", 3);
  // The answer waits behind a long pause, so no poll takes it for a key.
  screen_.UseScript("wait 60000\nkey Enter\n");
  PushKeyCode(27);
  TProbingSettings s = TenByFive();
  bool stopped = false;
  EXPECT_FALSE(ProbeReliefField(m_, s, &stopped));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(driver_.touches, 1);
  EXPECT_TRUE(Bytes(kProbedPointsFile).empty()) << "no part of the field is left";
  EXPECT_EQ(Bytes(GetCurrentReliefFileName()), before);
  EXPECT_FLOAT_EQ(+driver_.moves.back().x, +m_.homeX) << "the probe still goes home";
  ErrorCode = 0;
  AbortFlag = 0;
}

TEST_F(SurfaceRun, EqualEdgesProbeNothing) {
  TProbingSettings s = TenByFive();
  s.v[kProbeRightX] = s.v[kProbeLeftX];
  EXPECT_FALSE(ProbeReliefField(m_, s));
  EXPECT_EQ(driver_.touches, 0);
  EXPECT_FALSE(plat::FileExists(kProbedPointsFile));
}

TEST_F(SurfaceRun, AZeroResolutionIsRefusedBeforeProbing) {
  screen_.UseScript("key Enter\n");
  TProbingSettings s = TenByFive();
  s.v[kProbeResolutionY] = 0;
  EXPECT_FALSE(ProbeReliefField(m_, s));
  EXPECT_EQ(driver_.touches, 0);
  const auto boxes = uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgProbeBadResolution)), std::string::npos);
}

// A job with a grid block (a line along X at depth 0.5) and a block wanting
// guide 7, which falls to guide 999 (from the profile centre along Y).
std::vector<TVectorRecord> TwoBlockJob() {
  std::vector<TVectorRecord> job;
  AddPath(job, 5, {{kRecContourStart, 10, 10, 0}, {kRecLinePoint, 30, 10, 0}, {kRecLinePoint, 30, 14, 0}});
  AddPath(job, 9999, {{kRecContourStart, 50, 0, 0}, {kRecLinePoint, 50, 10, 0}});
  AddPath(job, 703, {{kRecContourStart, 50, 0, 0}, {kRecLinePoint, 50, 8, 0}});
  return job;
}

TEST_F(SurfaceRun, TheJobIsLiftedOntoThePlaneAndTheCylinder) {
  screen_.UseScript("key Enter\n");  // "Bitte Taster einsetzen"
  TProbingSettings s;
  LoadProbingSettings(s);
  s.v[kProbeResolutionX] = 1;
  s.v[kProbeCentreX] = 50;
  s.v[kProbeCentreY] = 0;
  StoreProbingSettings(s);
  // Pieces of the guide method 0.5 mm long (the projection steps of block 5).
  uint8_t projection[25];
  GetParamBlock(5, projection, sizeof projection);
  const float half = 0.5f;
  std::memcpy(projection + 17, &half, 4);
  std::memcpy(projection + 21, &half, 4);
  PutParamBlock(5, projection, sizeof projection);
  // A plane under the grid block, a cylinder along X (axis at y 0) under
  // the guide block.
  const TMcgSurface plane = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  const TMcgSurface cylinder = TMcgSurface::CylinderAlongX(0, 40, 30);
  driver_.surface.depth = [&](double x, double y) { return x < 40 ? plane.depth(x, y) : cylinder.depth(x, y); };
  WriteRecords("JOB.TMP", TwoBlockJob());
  float correction = 1;
  EXPECT_EQ(PrepareProjectedJob("JOB.TMP", m_, correction), std::string(kProjectedJobFile));
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(correction, 0);
  const std::vector<TVectorRecord> out = Records(kProjectedJobFile);
  ASSERT_FALSE(out.empty());
  int onPlane = 0, onCylinder = 0;
  const float unit = ChooseZUnitForRange(100);
  for (const TVectorRecord& r : out) {
    if (r.type != kRec3DPoint) continue;
    if (r.x < 40) {
      EXPECT_NEAR(+r.z, 0.5 + plane.depth(+r.x, +r.y), unit) << +r.x << " " << +r.y;
      ++onPlane;
    } else {
      // The profile's chord between probe points sags below the arc by
      // at most h^2 / (8 R) for a spacing h of about the resolution.
      EXPECT_NEAR(+r.z, 0.5 + cylinder.depth(+r.x, +r.y), 1.0 / (8 * 30) + 1e-3) << +r.x << " " << +r.y;
      ++onCylinder;
    }
  }
  EXPECT_GT(onPlane, 20);
  EXPECT_GT(onCylinder, 5);
  // The split copy keeps the tools in place of the marks.
  const std::vector<TVectorRecord> copy = Records(MakeBackupName("JOB.TMP"));
  ASSERT_EQ(copy.size(), TwoBlockJob().size());
  EXPECT_FLOAT_EQ(+copy[2].z, 5);
}

// A circle of the job (the arc record and its end point, as a path of a
// drawn circle holds it) is lifted along its arc: every projected point lies
// on the circle at the surface's height, and no arc record is left flat in
// the projected job, nor its chord.
TEST_F(SurfaceRun, ACircleOfTheJobIsLiftedAlongItsArc) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  screen_.UseScript("key Enter\n");  // "Bitte Taster einsetzen"
  TProbingSettings s;
  LoadProbingSettings(s);
  s.v[kProbeResolutionX] = 1;
  StoreProbingSettings(s);
  const TMcgSurface plane = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  driver_.surface = plane;
  std::vector<TVectorRecord> job;
  const float sweep = float(2.0 * std::numbers::pi);
  AddPath(job, 5, {{kRecContourStart, 30, 20, 0}, {kRecArc, 10, 0, sweep}, {kRecLinePoint, 30, 20, 0}});
  WriteRecords("JOB.TMP", job);
  float correction = 1;
  ASSERT_EQ(PrepareProjectedJob("JOB.TMP", m_, correction), std::string(kProjectedJobFile));
  const std::vector<TVectorRecord> out = Records(kProjectedJobFile);
  const float unit = ChooseZUnitForRange(100);
  int points = 0;
  double leftmost = 1e9;
  for (const TVectorRecord& r : out) {
    EXPECT_NE(r.type, kRecArc);
    EXPECT_NE(r.type, kRecArcCentre);
    if (r.type != kRec3DPoint) continue;
    ++points;
    EXPECT_NEAR(std::hypot(r.x - 20.0, r.y - 20.0), 10.0, 0.05) << +r.x << " " << +r.y;
    EXPECT_NEAR(+r.z, 0.5 + plane.depth(+r.x, +r.y), unit) << +r.x << " " << +r.y;
    leftmost = std::min(leftmost, double(r.x));
  }
  EXPECT_GT(points, 30);
  EXPECT_NEAR(leftmost, 10.0, 0.05);  // the far side of the circle was cut too
}

TEST_F(SurfaceRun, AStoppedRunLeavesTheLastProjection) {
  screen_.UseScript("key Enter\nkey Enter\n");
  WriteRecords(kProjectedJobFile, {{kRecContourStart, 1, 2, 3}});
  const std::vector<uint8_t> before = Bytes(kProjectedJobFile);
  driver_.surface = TMcgSurface::TiltedPlane(5, 0, 0);
  driver_.failAfter = 3;
  WriteRecords("JOB.TMP", TwoBlockJob());
  float correction = 0;
  EXPECT_EQ(PrepareProjectedJob("JOB.TMP", m_, correction), "JOB.TMP");
  EXPECT_EQ(MachineStatus, 3 + 256 * 8);
  EXPECT_EQ(driver_.touches, 3);  // the run failed mid-probe, not before it
  EXPECT_EQ(Bytes(kProjectedJobFile), before);
}

TEST_F(SurfaceRun, AJobWithoutBlocksIsADataError) {
  screen_.UseScript("key Enter\n");
  WriteRecords("JOB.TMP", {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 0, 0}});
  float correction = 0;
  EXPECT_EQ(PrepareProjectedJob("JOB.TMP", m_, correction), "JOB.TMP");
  EXPECT_NE(MachineStatus, 0);
  EXPECT_EQ(driver_.touches, 0);
  const auto boxes = uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Datenfehler!"), std::string::npos);
}

TEST_F(SurfaceRun, AShortGuideLeavesItsBlockOut) {
  screen_.UseScript("key Enter\nkey Enter\n");
  std::vector<TVectorRecord> job;
  AddPath(job, 9999, {{kRecContourStart, 50, 0, 0}, {kRecLinePoint, 50, 0.3f, 0}});
  AddPath(job, 703, {{kRecContourStart, 50, 0, 0}, {kRecLinePoint, 50, 8, 0}});
  AddPath(job, 5, {{kRecContourStart, 10, 10, 0}, {kRecLinePoint, 12, 10, 0}});
  WriteRecords("JOB.TMP", job);
  driver_.surface = TMcgSurface::TiltedPlane(5, 0, 0);
  float correction = 0;
  EXPECT_EQ(PrepareProjectedJob("JOB.TMP", m_, correction), std::string(kProjectedJobFile));
  for (const TVectorRecord& r : Records(kProjectedJobFile)) EXPECT_LT(+r.x, 40) << "the guide block was milled";
  const auto boxes = uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find(uitest::TranscriptMessage(kMsgGuideTooShort)), std::string::npos);
}

// The relief probing speaks the LANG MCG's protocol: every other machine
// type is refused with its message before the machine is opened.
TEST_F(SurfaceRun, ReliefProbingNeedsTheMcg) {
  std::string keys;
  for (uint8_t type = 1; type < kMachineTypeCount; ++type) keys += "key Enter\n";
  screen_.UseScript(keys);
  for (uint8_t type = 0; type < kMachineTypeCount; ++type)
    if (type != 2) RunReliefProbing(type);
  const auto boxes = uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), size_t(kMachineTypeCount - 1));
  for (const std::string& box : boxes) EXPECT_NE(box.find("Ausgabe nur mit LANG-MCG m"), std::string::npos) << box;
  EXPECT_EQ(driver_.touches, 0);
  EXPECT_TRUE(driver_.moves.empty());
  EXPECT_FALSE(plat::FileExists(kProbedPointsFile));
}

TEST_F(SurfaceRun, TheMenuNeedsTheMcgAndTheProbeNeedsItsLength) {
  screen_.UseScript("key Enter\nkey Enter\n");
  TMachineJob job;
  job.JobFileName = "JOB.TMP";
  m_.machineType = 0;
  RunProbeAndMillMenu(m_, job);
  EXPECT_EQ(job.JobFileName, "JOB.TMP");
  // No probe length: refused, the tools as they were.
  m_.machineType = 2;
  const TMachineRecord kept = m_;
  EXPECT_FALSE(UseProbeAsTool99(m_));
  EXPECT_EQ(std::memcmp(&kept, &m_, sizeof m_), 0);
  const auto boxes = uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Ausgabe nur mit LANG-MCG m"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Bitte zuerst Tasterl"), std::string::npos) << boxes[1];
  EXPECT_EQ(driver_.touches, 0);
  // With a length the probe becomes tool 99 in the spindle.
  TProbingSettings s;
  LoadProbingSettings(s);
  s.v[kProbeLength] = 42.5f;
  StoreProbingSettings(s);
  ASSERT_TRUE(UseProbeAsTool99(m_));
  EXPECT_EQ(+m_.currentTool, 99);
  EXPECT_EQ(+m_.spindleTool, 99);
  EXPECT_FLOAT_EQ(+m_.toolPlaces[98].length, 42.5f);
}

// The build puts the menu's picture, the settings form's picture and the
// help entry's document beside the program: the pictures as 8-bit BMP files
// of the sizes the menu and the form give them, the document as text the
// writer opens. The menu shows its picture when the file is there.
TEST_F(SurfaceRun, TheMenuItsFormAndItsHelpEntryFindWhatTheBuildShips) {
  const struct {
    const char* name;
    uint32_t width, height;
  } pictures[] = {{"_TASTENFRAES.BMP", 140, 100}, {"_Taster2_B.BMP", 80, 189}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const std::string bmp = torvtest::ReadHostFile(fs::path(TORV_BINARY_DIR) / p.name);
    ASSERT_GE(bmp.size(), 54u);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0;
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    std::memcpy(&bits, &bmp[28], 2);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(width, p.width);
    EXPECT_EQ(height, p.height);
  }
  const std::string document = torvtest::ReadHostFile(fs::path(TORV_BINARY_DIR) / "AbtFraes.DOC");
  EXPECT_EQ(document.substr(0, 6), "{\\rtf1") << "the writer opens it as a formatted document";
  EXPECT_NE(document.find("Tasterl\\'e4nge"), std::string::npos) << "it tells how to set up the probe";

  TPopupList list;
  std::string help[kPopupHelpLines];
  BuildProbeAndMillMenu(list, help, false);
  EXPECT_EQ(list.pictureName, "") << "no picture file in the program folder yet";
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "_TASTENFRAES.BMP", screen_.Dir() / "_TASTENFRAES.BMP", ec);
  BuildProbeAndMillMenu(list, help, false);
  EXPECT_EQ(list.pictureName, "_TASTENFRAES.BMP");
  EXPECT_EQ(list.pictureWidth, 140);
  EXPECT_EQ(list.pictureHeight, 100);
}

// The menu's help entry (8, after the seven entries) is there only when a
// writer program was found; it opens the menu's document of the program
// folder with that writer, and the menu stays open. Without a writer the
// place of entry 8 lies outside the list: the click starts nothing. With a
// writer but without the document the entry says that the document is
// missing and starts no writer on a file that is not there.
TEST_F(SurfaceRun, TheHelpEntryOpensTheDocumentWithTheWriterFound) {
  const char* pathVariable = std::getenv("PATH");
  const std::string keptPath = pathVariable != nullptr ? pathVariable : "";
  const fs::path bin = screen_.Dir() / "bin";
  const fs::path opened = screen_.Dir() / "opened.txt";
  fs::create_directory(bin);
  fs::create_directory(screen_.Dir() / "nowriter");
  {
    std::ofstream writer(bin / "xdg-open");
    writer << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Where entry 8 of the list with the help entry lies for a list opened at
  // the script's first mouse position (0, 0).
  TPopupList list;
  std::string help[kPopupHelpLines];
  MouseX = 0;
  MouseY = 0;
  BuildProbeAndMillMenu(list, help, true);
  EXPECT_EQ(list.captions[7], "Hilfe");
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  ASSERT_EQ(l.count, 8);
  const std::string clickHelp = "wait 1\nclick " + std::to_string(l.right - 12) + " " +
                                std::to_string(l.top + 4 + 24 + 7 * 21 + 10) + "\n";
  const struct {
    bool found, document;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const auto& [found, withDocument] : cases) {
    SCOPED_TRACE(found ? (withDocument ? "writer and document found" : "writer found, no document") : "no writer");
    setenv("PATH", (found ? bin : screen_.Dir() / "nowriter").c_str(), 1);
    fs::remove(opened);
    fs::remove(screen_.Dir() / "AbtFraes.DOC");
    fs::remove(screen_.Dir() / "transcript.txt");
    if (withDocument) {
      std::error_code ec;
      fs::copy_file(fs::path(TORV_BINARY_DIR) / "AbtFraes.DOC", screen_.Dir() / "AbtFraes.DOC", ec);
      ASSERT_FALSE(ec) << ec.message();
    }
    MouseX = 0;
    MouseY = 0;
    screen_.UseScript(clickHelp + "wait 1\nkey Esc\n");
    CloseRequested = false;  // the last script's end closed the window
    TMachineJob job;
    job.JobFileName = "JOB.TMP";
    RunProbeAndMillMenu(m_, job);
    setenv("PATH", keptPath.c_str(), 1);
    EXPECT_EQ(job.JobFileName, "JOB.TMP");
    ASSERT_EQ(fs::exists(opened), found && withDocument) << screen_.ReadFile("transcript.txt");
    const bool told = screen_.ReadFile("transcript.txt").find(uitest::TranscriptMessage(kMsgProbeMillDocumentMissing)) !=
                      std::string::npos;
    EXPECT_EQ(told, found && !withDocument) << screen_.ReadFile("transcript.txt");
    if (found && withDocument) {
      const std::string document = screen_.ReadFile("opened.txt");
      EXPECT_EQ(document.front(), '/') << document;
      EXPECT_EQ(document.substr(document.size() - std::string("/AbtFraes.DOC").size()), "/AbtFraes.DOC") << document;
    }
  }
  EXPECT_EQ(driver_.touches, 0);
}

// The saved projection is a whole drawing: "Datei > Öffnen" loads it
// without a damage report, its records on layer 0 and the settings and
// tools of the drawing it was saved from.
TEST_F(SurfaceRun, TheStoredProjectionSavesAsADrawingThatOpensWhole) {
  std::vector<uint8_t> stored(104, ' ');
  const std::string description = "LANG MCG tasten & fr\x84sen\r\nProjektion erstellt 01.12.2026";
  std::memcpy(stored.data(), description.data(), description.size());
  const std::vector<TVectorRecord> records = {{kRecContourStart, 1, 2, 0}, {kRec3DPoint, 3, 4, 5.5f}};
  stored.resize(104 + 26 + 5);  // a torn record at the end stays out
  std::memcpy(stored.data() + 104, records.data(), 26);
  std::ofstream(kStoredProjectionFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
  uint8_t block1[443];
  GetParamBlock(1, block1, sizeof block1);
  std::vector<uint8_t> tools(size_t(HighestLayer + 1) * 140);
  GetParamBlock(15, tools.data(), uint16_t(tools.size()));
  const uint8_t conversion = CodePageConversion;
  CodePageConversion = 1;  // as the program runs
  const bool written = WriteProjectionDrawing("PROJ.SLD", description);
  CodePageConversion = conversion;
  ASSERT_TRUE(written);
  const std::vector<uint8_t> sld = Bytes("PROJ.SLD");
  ASSERT_GE(sld.size(), 379u + 26 + 443);
  int32_t vectorAt = 0, vectorEnd = 0;
  std::memcpy(&vectorAt, sld.data() + 77, 4);
  std::memcpy(&vectorEnd, sld.data() + 81, 4);
  EXPECT_EQ(vectorAt, 379);
  EXPECT_EQ(vectorEnd, 405);
  EXPECT_EQ(std::memcmp(sld.data() + 379, records.data(), 26), 0);
  EXPECT_EQ(std::memcmp(sld.data() + 405, block1, sizeof block1), 0) << "the settings";
  int32_t toolAt = 0, frameAt = 0;
  std::memcpy(&toolAt, sld.data() + 85, 4);
  std::memcpy(&frameAt, sld.data() + 89, 4);
  ASSERT_EQ(toolAt, 405 + 443);
  ASSERT_EQ(size_t(frameAt - toolAt), tools.size());
  EXPECT_EQ(std::memcmp(sld.data() + toolAt, tools.data(), tools.size()), 0) << "the tools";
  // The note in the Windows code page, its first 50 characters.
  EXPECT_EQ(sld[175], 50);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sld.data()) + 176, 24), "LANG MCG tasten & fr\xE4sen");
  EXPECT_EQ(sld[226], 0);

  // Opened elsewhere: the settings changed meanwhile come back from the file.
  uint8_t changed[443];
  std::memset(changed, 0x5A, sizeof changed);
  PutParamBlock(1, changed, sizeof changed);
  ASSERT_TRUE(LoadSldDrawing("PROJ.SLD", 0));
  EXPECT_EQ(LastDrawingLoad.outcome, TLoadOutcome::kWhole);
  EXPECT_EQ(LastDrawingLoad.recordsLoaded, 2);
  EXPECT_EQ(Records(BuildLayerFileName(0)).size(), 2u);
  EXPECT_EQ(std::memcmp(Bytes(BuildLayerFileName(0)).data(), records.data(), 26), 0);
  uint8_t block1After[443];
  GetParamBlock(1, block1After, sizeof block1After);
  EXPECT_EQ(std::memcmp(block1, block1After, sizeof block1), 0);
  EXPECT_TRUE(uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt")).empty());

  // A file shorter than the description counts as absent: no drawing.
  std::ofstream(kStoredProjectionFile, std::ios::binary).write("short", 5);
  EXPECT_EQ(ReadProjectionDescription(), "");
  screen_.UseScript("key Enter\n");
  EXPECT_FALSE(WriteProjectionDrawing("NONE.SLD", "x"));
  EXPECT_FALSE(plat::FileExists("NONE.SLD"));
}

}  // namespace
}  // namespace surface_probing_test
