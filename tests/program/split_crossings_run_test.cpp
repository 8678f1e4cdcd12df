// Splitting at crossings through the real menus, headless: a bow tie drawn
// with "Zeichnen > Linienzug" (one closed contour whose two diagonals cross),
// marked, and "Bahnen > Kreuzungen teilen". The current layer must then hold
// the bow tie cut at its crossing: the loop that holds no start closed there,
// the other running from the crossing through the old start back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace split_crossings_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The corners in the order drawn: the first and third edges cross at the
// middle of the square they span.
const TPixel kBowTie[] = {{300, 300}, {500, 500}, {500, 300}, {300, 500}};
// The twentieth line of the "Bahnen" page.
inline const std::string kSplitLine = Click(372, 8) + Click(410, PopupLine(20));

bool Near(const TPt& a, const TPt& b) { return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3; }

TEST(SplitCrossingsRun, ABowTieBecomesTwoLoopsMeetingAtTheCrossing) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosed(kBowTie);
  s += kSelectAll + kSplitLine;
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const std::string bytes = ReadFile(home.Path() / "Layer15.TMP");
  const std::vector<TContour> contours = Contours(ParseRecords(bytes, 0, bytes.size()));
  ASSERT_EQ(contours.size(), 3u) << "the bow tie cut at its crossing";
  // The crossing: the middle of the bow tie's box, in millimetres.
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const TContour& c : contours)
    for (const TPt& p : c) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  ASSERT_GT(maxX - minX, 10.0);
  const TPt crossing{(minX + maxX) / 2, (minY + maxY) / 2};
  for (const TContour& c : contours) ASSERT_GE(c.size(), 2u);
  EXPECT_TRUE(Near(contours[0].back(), crossing)) << "the first piece runs from the old start to the crossing";
  EXPECT_TRUE(Near(contours[1].front(), crossing) && Near(contours[1].back(), crossing))
      << "the loop without the old start is closed at the crossing";
  EXPECT_TRUE(Near(contours[2].front(), crossing)) << "the last piece starts at the crossing";
  EXPECT_TRUE(Near(contours[2].back(), contours[0].front())) << "and ends at the old start";
}

}  // namespace

}  // namespace split_crossings_run_test
