// The sort menu through the real menus, headless: short lines drawn with
// "Zeichnen > Linie" in a scattered order, then "Bahnen > Bahnen sortieren"
// and its first line (shortest travel). The layer must hold the same lines,
// each once and unchanged, with less travel between them than before. And
// the menu's separating line: a closed polyline and a line move from the
// current layer to the two layers of its form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace path_sort_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// Short lines along a row, drawn from left to right, in a jumbled order.
const TPixel kLines[][2] = {{{700, 400}, {740, 400}}, {{200, 400}, {240, 400}}, {{500, 400}, {540, 400}},
                            {{300, 400}, {340, 400}}, {{600, 400}, {640, 400}}, {{400, 400}, {440, 400}}};

inline const std::string kDrawLine = Click(115, 8) + Click(140, 61);  // "Zeichnen > Linie"
inline const std::string kSortMenu = Click(372, 8) + Click(410, 146);  // "Bahnen > Bahnen sortieren"

std::string SessionScript(const std::string& sortClicks) {
  std::string s = StartScript() + "wait 10\n";
  for (const auto& line : kLines) {
    s += kDrawLine + Click(line[0].x, line[0].y) + Click(line[1].x, line[1].y);
    s += Click(line[1].x, line[1].y, "right");
  }
  s += kSortMenu + Pause(300) + sortClicks;
  s += "close\n" + Pause(300);
  return s;
}

double Travel(const std::vector<TContour>& contours) {
  double travel = 0;
  for (size_t i = 1; i < contours.size(); ++i)
    travel += std::hypot(contours[i].front().x - contours[i - 1].back().x,
                         contours[i].front().y - contours[i - 1].back().y);
  return travel;
}

// The lines of the layer after a session, each with its start and end.
std::vector<TContour> LayerAfter(const std::string& sortClicks) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript(sortClicks));
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string bytes = ReadFile(home.Path() / "Layer15.TMP");
  return Contours(ParseRecords(bytes, 0, bytes.size()));
}

const std::string kShortestTravel = Click(807, 103);  // the menu's first line

TEST(PathSortRun, ShortestTravelOrdersScatteredLines) {
  // Left without a choice, the layer keeps the drawing order.
  const std::vector<TContour> drawn = LayerAfter(Key("Esc"));
  ASSERT_EQ(drawn.size(), 6u);
  for (size_t i = 1; i < 6; ++i)
    EXPECT_NEAR(drawn[i].front().x - drawn[0].front().x, drawn[i].back().x - drawn[0].back().x, 1e-3);
  EXPECT_GT(drawn[0].front().x, drawn[1].front().x) << "drawn out of order";

  const std::vector<TContour> sorted = LayerAfter(kShortestTravel + Key("Esc"));
  ASSERT_EQ(sorted.size(), 6u);
  // The same lines, from left to right: the travel is the five gaps alone.
  std::vector<double> drawnStarts, sortedStarts;
  for (const TContour& c : drawn) drawnStarts.push_back(c.front().x);
  for (const TContour& c : sorted) {
    ASSERT_EQ(c.size(), 2u);
    sortedStarts.push_back(c.front().x);
  }
  std::sort(drawnStarts.begin(), drawnStarts.end());
  EXPECT_EQ(sortedStarts, drawnStarts);
  const double gap = sorted[1].front().x - sorted[0].back().x;
  EXPECT_GT(gap, 0.0);
  EXPECT_NEAR(Travel(sorted), 5 * gap, 1e-3);
  EXPECT_LT(Travel(sorted), Travel(drawn) / 3);
}

TEST(PathSortRun, PickedContoursMoveByHand) {
  // kLines[0] is the layer's first contour; each case picks it.
  struct {
    const char* what;
    std::string clicks;
    std::vector<int> want;  // kLines index of each contour of the layer
  } const cases[] = {
      {"to the end", Click(807, 145) + Click(720, 400), {1, 2, 3, 4, 5, 0}},
      {"to the front", Click(807, 124) + Click(520, 400), {2, 0, 1, 3, 4, 5}},
      {"one place later by its start", Click(807, 187) + Click(700, 400), {1, 0, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    // The menu opened once more takes any selection back into the layer.
    const std::vector<TContour> layer = LayerAfter(c.clicks + Key("Esc") + kSortMenu + Key("Esc"));
    ASSERT_EQ(layer.size(), 6u) << c.what << ": each contour once";
    std::vector<double> starts;
    for (int k : c.want) starts.push_back(double(kLines[k][0].x));
    // Layer x from the pixels: the lines are 40 pixels long.
    const double scale = (layer[0].back().x - layer[0].front().x) / 40.0;
    const double origin = layer[0].front().x - scale * starts[0];
    for (size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(layer[i].front().x, origin + scale * starts[i], 0.5 * scale) << c.what << " contour " << i;
  }
}

TEST(PathSortRun, SeparatingMovesClosedAndOpenContoursToTwoLayers) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + "wait 10\n";
  s += kDrawPolyline + Click(200, 200) + Click(300, 200) + Click(300, 300) + Click(201, 201);  // closed on its start
  s += Click(600, 560, "right");
  s += kDrawLine + Click(400, 400) + Click(500, 450) + Click(500, 450, "right");
  // The seventh line; the form offers layers 16 and 17.
  s += kSortMenu + Click(807, 229) + Key("Enter") + Key("Enter") + Key("Esc");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  auto layer = [&](const char* name) {
    const std::string bytes = ReadFile(home.Path() / name);
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  };
  EXPECT_TRUE(layer("Layer15.TMP").empty()) << "the contours moved out";
  const std::vector<TContour> closed = layer("Layer16.TMP"), open = layer("Layer17.TMP");
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_EQ(closed[0].size(), 4u);
  EXPECT_EQ(closed[0].front().x, closed[0].back().x);
  EXPECT_EQ(closed[0].front().y, closed[0].back().y);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].size(), 2u);
}

}  // namespace

}  // namespace path_sort_run_test
