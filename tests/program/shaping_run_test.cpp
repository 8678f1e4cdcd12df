// The shaping commands through the real menus, headless. A zig-zag of six
// points drawn with typed points ("Zeichnen > Linienzug") is smoothed whole
// ("Ändern > Kurven glätten", the same point given twice): the editor shows
// its own side menu, "Ecken drittel" cuts the corners at thirds and "Als
// Kurve" writes the curve through the edited points. A second run reduces
// the points and ends with "Abbrechen": the contour stays as it was. Then a
// straight path is marked and gets a linear depth ("Fräsen > Linear 3D",
// entry 3) from 0 to 5.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace shaping_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const std::string kSmoothing = Click(252, 8) + Click(290, 27 + 17 * 20);    // "Ändern > Kurven glätten"
const std::string kLinearCourse = Click(331, 8) + Click(360, 27 + 17 * 15);  // "Fräsen > Linear 3D"
// Items of the editor's side menu (page 24) by their row.
std::string SideItem(int row) { return Click(900, 76 + 17 * row); }
constexpr int kRowCorners = 3, kRowReduce = 4, kRowCurve = 8, kRowCancel = 9, kRowLast = 16;

// The zig-zag's corners in pixels (the points are read back from the layer).
const TPixel kZigZag[6] = {{113, 685}, {183, 546}, {252, 685}, {322, 546}, {392, 685}, {461, 546}};
// A straight path in layer 0.
const TPixel kStraight[2] = {{100, 300}, {600, 300}};

std::string Point(double x, double y) { return Typed(std::to_string(x) + " " + std::to_string(y)); }
std::string InDrawing() { return "move 400 300\n" + Pause(50); }
std::string LayerBar(int layer) { return Click(10, 51 + 20 * layer + 10); }

std::string DrawingScript() {
  std::string s = StartScript() + "wait 10\n" + kDrawPolyline;
  for (const TPixel& p : kZigZag) s += Click(p.x, p.y);
  s += Click(700, 560, "right");
  s += "close\n" + Pause(300);
  return s;
}

std::string SessionScript(const TempFolder& home, const TPt& third, const TPt& first) {
  std::string s = StartScript() + "wait 10\n" + Shot(home, "drawn.png");
  // The whole contour: the same point twice.
  s += kSmoothing + InDrawing() + Point(third.x, third.y) + Point(third.x, third.y) + Shot(home, "editor.png");
  s += SideItem(kRowCorners) + SideItem(kRowCurve) + Shot(home, "curve.png");
  // Again, reduced, then cancelled.
  s += kSmoothing + InDrawing() + Point(first.x, first.y) + Point(first.x, first.y) + SideItem(kRowReduce) +
       Shot(home, "reduced.png");
  s += SideItem(kRowCancel) + Shot(home, "cancelled.png");
  // A straight path in layer 0, marked, gets a depth from 0 to 5.
  s += LayerBar(0) + kDrawPolyline + Click(kStraight[0].x, kStraight[0].y) + Click(kStraight[1].x, kStraight[1].y);
  s += Click(700, 560, "right") + kSelectAll + kLinearCourse + Key("Down") + Key("Down") + Key("Enter");
  s += Shot(home, "heights.png") + "text 0\n" + Pause(50) + Key("Enter") + "text 5\n" + Pause(50) + Key("F1");
  s += Shot(home, "course.png") + "close\n" + Pause(300);
  return s;
}

std::vector<TFileRecord> FileRecords(const TempFolder& home, const std::string& name) {
  const std::string bytes = ReadFile(home.Path() / name);
  return ParseRecords(bytes, 0, bytes.size());
}

class ShapingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    CopyShippedFiles(home_->Path());
    drawRun_ = RunHeadless(*home_, DrawingScript());
    const std::vector<TContour> drawn = Contours(FileRecords(*home_, "Layer15.TMP"));
    if (drawn.size() == 1 && drawn[0].size() == 6) zigzag_ = drawn[0];
    if (zigzag_.empty()) return;
    run_ = RunHeadless(*home_, SessionScript(*home_, zigzag_[2], zigzag_[0]));
  }
  static void TearDownTestSuite() { home_.reset(); }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult drawRun_, run_;
  static TContour zigzag_;
};
std::unique_ptr<TempFolder> ShapingRun::home_;
TRunResult ShapingRun::drawRun_, ShapingRun::run_;
TContour ShapingRun::zigzag_;

TEST_F(ShapingRun, TheEditorShowsItsOwnSideMenu) {
  ASSERT_TRUE(drawRun_.finished);
  ASSERT_EQ(zigzag_.size(), 6u) << "the zig-zag drawn with six clicks";
  ASSERT_TRUE(run_.finished);
  EXPECT_EQ(run_.exitCode, 0);
  const TPicture drawn = ReadPng(home_->Path() / "drawn.png");
  const TPicture editor = ReadPng(home_->Path() / "editor.png");
  ASSERT_GT(editor.width, 900);
  // The last item of page 24 ("Alles zeigen") has a caption; the side menu
  // of the drawing has no item in that row.
  const int y = 76 + 17 * kRowLast;
  EXPECT_GT(CountDark(editor, 880, y - 6, 1000, y + 6), 20);
  EXPECT_EQ(CountDark(editor, 880, y + 20, 1000, y + 34), 0) << "nothing after the last item";
  EXPECT_GT(CountChanged(drawn, editor, 880, 70, 1000, y + 6), 500) << "another page than the drawing's";
}

TEST_F(ShapingRun, TheCurvePassesEveryPointCutAtThirdsFromFirstToLast) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  ASSERT_EQ(zigzag_.size(), 6u);
  const std::vector<TContour> contours = Contours(FileRecords(*home_, "Layer15.TMP"));
  ASSERT_EQ(contours.size(), 1u);
  const TContour& c = contours[0];
  // The edited points: the first, two thirds of the first segment, one and
  // two thirds of the inner segments, one third of the last, the last.
  const TContour& z = zigzag_;
  std::vector<TPt> edited = {z[0]};
  for (size_t k = 1; k < 6; ++k) {
    const TPt a = z[k - 1], b = z[k];
    if (k > 1) edited.push_back({a.x + (b.x - a.x) / 3.0, a.y + (b.y - a.y) / 3.0});
    if (k < 5) edited.push_back({a.x + 2 * (b.x - a.x) / 3.0, a.y + 2 * (b.y - a.y) / 3.0});
  }
  edited.push_back(z[5]);
  ASSERT_EQ(edited.size(), 10u);
  ASSERT_GT(c.size(), 30u) << "a curve, not the polyline";
  EXPECT_NEAR(c.front().x, z[0].x, 1e-4);
  EXPECT_NEAR(c.front().y, z[0].y, 1e-4);
  EXPECT_NEAR(c.back().x, z[5].x, 1e-4);
  EXPECT_NEAR(c.back().y, z[5].y, 1e-4);
  for (const TPt& p : edited) {
    double nearest = 1e30;
    for (const TPt& q : c) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
    EXPECT_LT(nearest, 1e-4) << p.x << " " << p.y;
  }
}

TEST_F(ShapingRun, ReductionIsShownAndACancelLeavesTheContour) {
  const TPicture curve = ReadPng(home_->Path() / "curve.png");
  const TPicture reduced = ReadPng(home_->Path() / "reduced.png");
  const TPicture cancelled = ReadPng(home_->Path() / "cancelled.png");
  // The reduced points are drawn; the cancel leaves the curve as "Als Kurve"
  // wrote it (its points are checked above).
  EXPECT_GT(CountChanged(curve, reduced, 40, 70, 730, 750), 0);
  EXPECT_LT(CountChanged(curve, cancelled, 40, 70, 730, 750), CountChanged(curve, reduced, 40, 70, 730, 750));
}

// "Fräsen > Linear 3D", entry 3: the marked path's points get heights that
// grow evenly with the length from 0 to 5.
TEST_F(ShapingRun, LinearCourseGivesTheMarkedPathItsHeights) {
  ASSERT_TRUE(run_.finished);
  std::vector<TFileRecord> records = FileRecords(*home_, "Layer0.TMP");
  const std::vector<TFileRecord> store = FileRecords(*home_, "VekAR1.TMP");
  records.insert(records.end(), store.begin(), store.end());
  std::vector<TFileRecord> path;
  for (const TFileRecord& r : records)
    if (r.type == 11 || r.type == 12) path.push_back(r);
  ASSERT_EQ(path.size(), 3u) << "the start and two 3D points";
  EXPECT_EQ(path[0].type, 11);
  EXPECT_NEAR(path[1].z, 0, 1e-5);
  EXPECT_NEAR(path[2].z, 5, 1e-4);
  EXPECT_GT(std::hypot(path[2].x - path[0].x, path[2].y - path[0].y), 50.0);
}

}  // namespace

}  // namespace shaping_run_test
