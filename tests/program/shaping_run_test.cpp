// The shaping commands through the real menus, headless. A zig-zag of six
// points drawn with typed points ("Zeichnen > Linienzug") is smoothed whole
// ("Ändern > Kurven glätten", the same point given twice): the editor shows
// its own side menu, "Ecken drittel" cuts the corners at thirds and "Als
// Kurve" writes the curve through the edited points. A second run reduces
// the points and ends with "Abbrechen": the contour stays as it was. Then a
// bent path is marked and gets a linear depth ("Fräsen > Linear 3D",
// entry 3) from 0 to 5, and is milled through "Datei > Direkt fräsen" in
// dialect 58: gcode-toolpath reads the program back. In a fresh folder a
// rectangle typed from (10, 10) to (30, 20) is marked and saved about a
// reference point ("Fräsen > Speichern Bezug"): the centre candidate, then
// typed coordinates, then a cancelled file dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
const std::string kReferenceSave = Click(331, 8) + Click(360, 27 + 17 * 16);  // "Fräsen > Speichern Bezug"
// Items of the editor's side menu (page 24) by their row.
std::string SideItem(int row) { return Click(900, 76 + 17 * row); }
constexpr int kRowCorners = 3, kRowReduce = 4, kRowCurve = 8, kRowCancel = 9, kRowLast = 16;

// The zig-zag's corners in pixels (the points are read back from the layer).
const TPixel kZigZag[6] = {{113, 685}, {183, 546}, {252, 685}, {322, 546}, {392, 685}, {461, 546}};
// A bent path in layer 0: a straight stretch, then a slanted one.
const TPixel kBent[3] = {{100, 300}, {400, 300}, {600, 450}};

std::string Point(double x, double y) { return Typed(std::to_string(x) + " " + std::to_string(y)); }
std::string InDrawing() { return "move 400 300\n" + Pause(50); }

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
  s += SideItem(kRowReduce) + Shot(home, "reduced2.png");
  s += SideItem(kRowCancel) + Shot(home, "cancelled.png");
  // A bent path in layer 0, marked, gets a depth from 0 to 5.
  s += LayerBar(0) + kDrawPolyline;
  for (const TPixel& p : kBent) s += Click(p.x, p.y);
  s += Click(700, 560, "right") + kSelectAll + kLinearCourse + Key("Down") + Key("Down") + Key("Enter");
  s += Shot(home, "heights.png") + "text 0\n" + Pause(50) + Key("Enter") + "text 5\n" + Pause(50) + Key("F1");
  s += Shot(home, "course.png");
  // The path with its heights milled directly (layer 0 is ticked), dialect 58.
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kDirectMilling + kOutput + kAllFormats + kDinIso + kDialectPageDown + kDialectPageDown + kDialectPageDown;
  s += DialectRow(58 - 45) + kDialectOk + "text Z58\n" + Pause(50) + Key("Enter") + Shot(home, "milled.png");
  s += Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  return s;
}

// The rectangle typed as corner and size, marked, saved about the centre
// candidate (the grid, the mouse on the rectangle's middle) as "MITTE", about
// the typed point (15, 12) as "GETIPPT", and once more with the file dialog
// cancelled.
std::string ReferenceScript(const TempFolder& home, const TPixel& middle) {
  std::string s = StartScript() + "wait 10\n" + kRectangleDxDy + Typed("10 10") + Typed("20 10");
  s += kSelectAll + Shot(home, "marked.png");
  s += kReferenceSave + Shot(home, "refpopup.png") + Key("Enter") + "move " + std::to_string(middle.x) + " " +
       std::to_string(middle.y) + "\n" + Pause(50) + Click(middle.x, middle.y) + Shot(home, "refchosen.png");
  s += Key("Down") + Key("Down") + Key("Enter") + Shot(home, "refdialog.png") + "text MITTE\n" + Pause(50) +
       Key("Enter");
  s += kReferenceSave + Key("Enter") + Typed("15 12") + Key("Down") + Key("Down") + Key("Enter") +
       "text GETIPPT\n" + Pause(50) + Key("Enter");
  s += kReferenceSave + Key("Down") + Key("Down") + Key("Enter") + Key("Esc") + Shot(home, "refcancel.png");
  s += "close\n" + Pause(300);
  return s;
}

std::vector<TFileRecord> FileRecords(const TempFolder& home, const std::string& name) {
  const std::string bytes = ReadFile(home.Path() / name);
  return ParseRecords(bytes, 0, bytes.size());
}

// The file of that name anywhere below the folder (the file dialog's folder
// is the program's choice); empty when there is none.
fs::path FindFile(const TempFolder& home, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(home.Path()))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

// The course descends 5 mm, so the tool cuts 6 mm deep: a drawn depth past
// the tool's own is held at it.
std::string DeepToolTable() {
  std::string bytes = ToolTableFile();
  TToolRecord tool;
  std::memcpy(&tool, bytes.data() + sizeof(TFileNote), sizeof tool);
  tool.plungeDepth = 6.0f;
  std::memcpy(bytes.data() + sizeof(TFileNote), &tool, sizeof tool);
  return bytes;
}

class ShapingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    WriteFile(home_->Path() / "FRAESER.WZB", DeepToolTable());
    drawRun_ = RunHeadless(*home_, DrawingScript());
    const std::vector<TContour> drawn = Contours(FileRecords(*home_, "Layer15.TMP"));
    if (drawn.size() == 1 && drawn[0].size() == 6) zigzag_ = drawn[0];
    if (zigzag_.empty()) return;
    run_ = RunHeadless(*home_, SessionScript(*home_, zigzag_[2], zigzag_[0]));
    // A fresh start's view maps pixels to millimetres as the zig-zag's clicks
    // show: the rectangle's middle in pixels.
    const double sx = (zigzag_[1].x - zigzag_[0].x) / double(kZigZag[1].x - kZigZag[0].x);
    const double sy = (zigzag_[1].y - zigzag_[0].y) / double(kZigZag[1].y - kZigZag[0].y);
    const TPixel middle{int(std::lround(kZigZag[0].x + (20 - zigzag_[0].x) / sx)),
                        int(std::lround(kZigZag[0].y + (15 - zigzag_[0].y) / sy))};
    refHome_ = std::make_unique<TempFolder>();
    CopyShippedFiles(refHome_->Path());
    refRun_ = RunHeadless(*refHome_, ReferenceScript(*refHome_, middle));
  }
  static void TearDownTestSuite() {
    home_.reset();
    refHome_.reset();
  }
  static std::unique_ptr<TempFolder> home_, refHome_;
  static TRunResult drawRun_, run_, refRun_;
  static TContour zigzag_;
};
std::unique_ptr<TempFolder> ShapingRun::home_, ShapingRun::refHome_;
TRunResult ShapingRun::drawRun_, ShapingRun::run_, ShapingRun::refRun_;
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

// "Punkte reduzieren" says the halved resolution on the prompt line in red:
// "2400 dpi" after the first reduction, "1200 dpi" after the second. The
// two texts differ in their first two digits only.
TEST_F(ShapingRun, ReductionShowsTheHalvedResolution) {
  const TPicture editor = ReadPng(home_->Path() / "editor.png");
  const TPicture reduced = ReadPng(home_->Path() / "reduced.png");
  const TPicture reduced2 = ReadPng(home_->Path() / "reduced2.png");
  ASSERT_GT(reduced2.width, 200);
  auto red = [](const TPicture& p, int x1, int x2) {
    int n = 0;
    for (int y = 14; y <= 34; ++y)
      for (int x = x1; x <= x2; ++x) {
        const uint32_t c = p.At(x, y);
        n += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
      }
    return n;
  };
  EXPECT_EQ(red(editor, 0, 120), 0) << "no resolution before a reduction";
  EXPECT_GT(red(reduced, 0, 120), 40);
  EXPECT_GT(red(reduced2, 0, 120), 40);
  EXPECT_GT(CountChanged(reduced, reduced2, 4, 14, 20, 34), 0) << "2400 became 1200";
  EXPECT_EQ(CountChanged(reduced, reduced2, 23, 14, 120, 34), 0) << "\"00 dpi\" stays";
}

// "Fräsen > Linear 3D", entry 3: the marked path's points get heights that
// grow evenly with the length from 0 to 5, the corner by its share.
TEST_F(ShapingRun, LinearCourseGivesTheMarkedPathItsHeights) {
  ASSERT_TRUE(run_.finished);
  std::vector<TFileRecord> records = FileRecords(*home_, "Layer0.TMP");
  const std::vector<TFileRecord> store = FileRecords(*home_, "VekAR1.TMP");
  records.insert(records.end(), store.begin(), store.end());
  std::vector<TFileRecord> path;
  for (const TFileRecord& r : records)
    if (r.type == 11 || r.type == 12) path.push_back(r);
  ASSERT_EQ(path.size(), 4u) << "the start and three 3D points";
  EXPECT_EQ(path[0].type, 11);
  EXPECT_NEAR(path[1].z, 0, 1e-5);
  EXPECT_NEAR(path[3].z, 5, 1e-4);
  // The corner's height is the share of the length before it.
  const double first = std::hypot(path[2].x - path[1].x, path[2].y - path[1].y);
  const double second = std::hypot(path[3].x - path[2].x, path[3].y - path[2].y);
  EXPECT_GT(first, 30.0);
  EXPECT_GT(second, 30.0);
  EXPECT_NEAR(path[2].z, 5 * first / (first + second), 1e-3);
}

// The path with its heights milled through "Direkt fräsen" in dialect 58:
// along the cut, gcode-toolpath reads a Z that changes evenly with the
// length travelled, by the 5 mm of the course.
TEST_F(ShapingRun, TheMilledCourseDescendsEvenlyAlongThePath) {
  ASSERT_TRUE(run_.finished);
  const fs::path program = FindFile(*home_, "Z58.NC");
  ASSERT_FALSE(program.empty()) << ReadFile(home_->Path() / "transcript.txt");
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  // The cut: the feed moves that travel sideways.
  std::vector<TToolMove> cut;
  for (size_t i = 1; i < moves.size(); ++i)
    if (moves[i].motion == "G1" && std::hypot(moves[i].x - moves[i - 1].x, moves[i].y - moves[i - 1].y) > 1e-6) {
      if (cut.empty()) cut.push_back(moves[i - 1]);
      cut.push_back(moves[i]);
    }
  ASSERT_GE(cut.size(), 2u) << out;
  double length = 0;
  std::vector<double> along = {0};
  for (size_t i = 1; i < cut.size(); ++i) {
    length += std::hypot(cut[i].x - cut[i - 1].x, cut[i].y - cut[i - 1].y);
    along.push_back(length);
  }
  ASSERT_GT(length, 50.0);
  const double z0 = cut.front().z, z1 = cut.back().z;
  EXPECT_NEAR(std::fabs(z1 - z0), 5.0, 1e-3) << out;
  for (size_t i = 0; i < cut.size(); ++i)
    EXPECT_NEAR(cut[i].z, z0 + (z1 - z0) * along[i] / length, 1e-3) << "move " << i << "\n" << out;
}

// "Fräsen > Speichern Bezug": the centre candidate of the rectangle (10, 10)
// to (30, 20) writes it from (-10, -5) to (10, 5); typed coordinates win over
// the candidate; a plain selection keeps no path headers; a cancelled file
// dialog writes nothing.
TEST_F(ShapingRun, TheSelectionIsSavedAboutTheChosenReferencePoint) {
  ASSERT_TRUE(refRun_.finished);
  EXPECT_EQ(refRun_.exitCode, 0);
  struct TCase {
    const char* file;
    double minX, minY, maxX, maxY;
  };
  const TCase cases[] = {{"MITTE.H2R", -10, -5, 10, 5}, {"GETIPPT.H2R", -5, -2, 15, 8}};
  for (const TCase& c : cases) {
    const fs::path file = FindFile(*refHome_, c.file);
    ASSERT_FALSE(file.empty()) << c.file << "\n" << ReadFile(refHome_->Path() / "transcript.txt");
    const std::string bytes = ReadFile(file);
    ASSERT_EQ(bytes.size() % 13, 0u) << c.file;
    const std::vector<TFileRecord> records = ParseRecords(bytes, 0, bytes.size());
    ASSERT_FALSE(records.empty()) << c.file;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const TFileRecord& r : records) {
      EXPECT_TRUE(r.type == 10 || r.type == 11 || r.type == 12) << c.file << ": no path header, type " << int(r.type);
      minX = std::min<double>(minX, r.x), maxX = std::max<double>(maxX, r.x);
      minY = std::min<double>(minY, r.y), maxY = std::max<double>(maxY, r.y);
    }
    EXPECT_NEAR(minX, c.minX, 1e-4) << c.file;
    EXPECT_NEAR(minY, c.minY, 1e-4) << c.file;
    EXPECT_NEAR(maxX, c.maxX, 1e-4) << c.file;
    EXPECT_NEAR(maxY, c.maxY, 1e-4) << c.file;
  }
  // The cancelled save wrote no third file.
  int written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(refHome_->Path()))
    written += entry.path().extension() == ".H2R";
  EXPECT_EQ(written, 2);
}

}  // namespace

}  // namespace shaping_run_test
