// Points typed into the drawing commands, headless, each as "x y" and Enter;
// the layer file holds exactly the typed points, in order. "Zeichnen >
// Linienzug" takes one point per run: its first run on an empty layer
// writes the start, every later point is typed after Enter in the drawing
// gave the command again. "Zeichnen > Linie" takes both of its points in
// one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace typed_points_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using torvtest::script::TypedAgain;

struct TTypedCase {
  const char* name;
  std::string menuLine;  // the click on the command's menu line
  bool oneRunPerPoint;
  std::vector<TPt> points;
};

std::string PointText(const TPt& p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

std::string SessionScript(const TTypedCase& c) {
  std::string s = StartScript() + "wait 10\n" + Click(115, 8) + c.menuLine;  // "Zeichnen"
  for (size_t i = 0; i < c.points.size(); ++i)
    s += i > 0 && c.oneRunPerPoint ? TypedAgain(PointText(c.points[i])) : Typed(PointText(c.points[i]));
  return s + Key("Esc") + "close\n" + Pause(300);
}

TEST(TypedPointsRun, EveryTypedPointIsKeptInOrder) {
  const TTypedCase cases[] = {
      {"Linienzug", Click(140, 27 + 17 * 1), true, {{20, 40}, {20, 20}, {60, 20}, {60, 10}}},
      {"Linie", Click(140, 27 + 17 * 2), false, {{20, 40}, {60, 10}}},
  };
  for (const TTypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    CopyShippedFiles(home.Path());
    const TRunResult run = RunHeadless(home, SessionScript(c));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string bytes = ReadFile(home.Path() / "Layer15.TMP");
    const std::vector<TContour> lines = Contours(ParseRecords(bytes, 0, bytes.size()));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(lines[0][i].x, c.points[i].x) << i;
      EXPECT_EQ(lines[0][i].y, c.points[i].y) << i;
    }
  }
}

}  // namespace

}  // namespace typed_points_run_test
