// An inserted drawing scaled with the mouse through the real menus,
// headless: "Fräsen > Datei einfügen" places a 20 mm square that lies left
// of and below its own origin with that origin on (0, 0); "Ändern >
// Maßstab" then scales it by clicks whose factor is the cursor's distance
// from the origin over the square's reach (20 mm, its larger side), not
// over the 0 mm it reaches to the right and upwards. Undo after a scale
// takes back only the scale: the inserted square stays, unscaled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "relief_session.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace insert_scale_run_test {

namespace {

using namespace torvtest;
using millingrun::PopupLine;
using script::Shot;

// The view of the layout area -50..50 x -25..25 mm: 8.0734 pixels a
// millimetre, the origin at pixel (443.67, 560.17) (read from the position
// box at two cursor places).
int ScreenX(double x) { return int(std::lround(443.67 + x * 8.0734)); }
int ScreenY(double y) { return int(std::lround(560.17 - y * 8.0734)); }
std::string ClickAt(double x, double y) { return Click(ScreenX(x), ScreenY(y)); }

const std::string kInsertFile = Click(331, 8) + Click(380, PopupLine(9));  // "Fräsen > Datei einfügen"
const std::string kScale = Click(252, 8) + Click(270, PopupLine(3));        // "Ändern > Maßstab"
const std::string kUndo = Click(64, 8) + Click(100, PopupLine(12));        // "Markieren > Rückgängig"
const std::string kUnmarkAll = Click(64, 8) + Click(100, PopupLine(4));    // "Markieren > Alle entmarkieren"

// Rows of the scale popup (opened at the click on "Maßstab"): uniform, in X, in Y.
std::string ScaleRow(int row) { return Click(320, 66 + 21 * (row - 1)); }
constexpr int kUniform = 1, kInX = 6, kInY = 7;

// The inserted file: a square (-20, -20) .. (0, 0).
std::string Square() {
  return Records({Rec(11, -20, -20), Rec(10, 0, -20), Rec(10, 0, 0), Rec(10, -20, 0), Rec(10, -20, -20)});
}

// The start, the file inserted with its origin typed onto (0, 0).
std::string InsertedSquare() {
  return StartScript() + "wait 10\n" + Click(10, 61) + kInsertFile + "text QUADRAT.LG1\nkey Enter\n" + Pause(100) +
         script::Typed("0 0") + Pause(100);
}

struct TCorner {
  double x, y;
};

class InsertScaleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    PutLayoutArea(home_.Path(), -50, -25, 50, 25);
    WriteFile(home_.Path() / "QUADRAT.LG1", Square());
  }
  void TearDown() override { reliefrun::KeepTrialShots(home_, "insert_scale_", {"Layer0.TMP", "transcript.txt"}); }
  // The points of layer 0 after the run (the reference mark left out).
  std::vector<TCorner> LayerPoints() const {
    const std::string bytes = ReadFile(home_.Path() / "Layer0.TMP");
    std::vector<TCorner> points;
    for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
      TVectorRecord r{};
      std::memcpy(&r, bytes.data() + at, 13);
      if ((r.type == 10 || r.type == 11) && r.z != -3.0f) points.push_back({r.x, r.y});
    }
    return points;
  }
  void ExpectSquare(double x1, double y1, double x2, double y2) const {
    const std::vector<TCorner> p = LayerPoints();
    ASSERT_EQ(p.size(), 5u);
    const TCorner want[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(p[i].x, want[i].x, 0.3) << i;
      EXPECT_NEAR(p[i].y, want[i].y, 0.3) << i;
    }
  }
  TempFolder home_;
};

TEST_F(InsertScaleRun, TheMouseScalesByTheLargerReach) {
  std::string s = InsertedSquare() + Shot(home_, "inserted.png");
  // Uniform: (10, 10) over the reach 20 is half.
  s += kScale + Shot(home_, "popup.png") + ScaleRow(kUniform) + ClickAt(10, 10) + Pause(100) +
       Shot(home_, "uniform.png");
  // In X: 30 over the reach 10 now is three times; in Y: 15 over 10.
  s += kScale + ScaleRow(kInX) + ClickAt(30, 5) + Pause(100);
  s += kScale + ScaleRow(kInY) + ClickAt(5, 15) + Pause(100) + Shot(home_, "scaled.png");
  s += kUnmarkAll + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  ExpectSquare(-30, -15, 0, 0);
}

TEST_F(InsertScaleRun, UndoTakesBackOnlyTheScale) {
  std::string s = InsertedSquare() + kScale + ScaleRow(kUniform) + ClickAt(10, 10) + Pause(100);
  s += kUndo + Pause(100) + Shot(home_, "undone.png") + kUnmarkAll + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  ExpectSquare(-20, -20, 0, 0);
}

}  // namespace

}  // namespace insert_scale_run_test
