// The profile curve menu through the real menus, headless: "Zeichnen",
// "Polylinienmenü", "GRENZEN", "PolyDiagonal" with height 5, offset 2 and
// angle 45 saved as "PROJECT\DIAG.PLI"; entry 2 loads it with guide lines at
// its extents; a line (3, 2) - (9, 5), marked and saved by entry 3, is offered
// the move to the origin; a square drawn counter-clockwise and made the frame
// by entry 5 is written clockwise on the 0.001 grid and loaded back by
// entry 4. The files are read back and compared with the shape generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_shapes.h"
#include "support/program_runner.h"

namespace profile_menu_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;

constexpr int kDrawTitle = 115;
constexpr int kLine = 3, kProfileMenu = 8, kRectangleDxDy = 23;  // lines of "Zeichnen"
std::string Page() { return Click(kDrawTitle, 8) + Key("Esc"); }
std::string Menu() { return Page() + SideLine(kProfileMenu); }
// Entries of the menu opened from its side line (21-pixel rows).
std::string Entry(int k) { return Click(900, 200 + 21 * (k - 1)); }
std::string InDrawing() { return "move 400 300\n" + Pause(50); }

// The view after entry 2 (profile 7 x 5): x 0 at pixel 107, x 7 at 780; y 0
// at pixel 714, y 2.5 at 473.
constexpr int kGuideX0 = 107, kGuideX7 = 780;

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  // Entry 1: the diagonal profile, saved in the project folder.
  s += Menu() + Entry(1) + Click(781, 326) + Typed("5") + Typed("2") + Typed("45") + Key("Enter") +
       Typed("DIAG.PLI");
  // Entry 2: loaded back, the view fitted with guide lines.
  s += Menu() + Entry(2) + Typed("DIAG.PLI") + Shot(home, "loaded.png");
  // A line from (3, 2), marked (a click on it at (4, 2.5)) and saved by entry 3.
  s += Page() + SideLine(kLine) + InDrawing() + Typed("3 2") + Typed("9 5") + Click(400, 300, "right");
  s += Menu() + Entry(3) + Click(493, 473) + Click(493, 473, "right") + Typed("LINE.PLI") + Key("y");
  // A square, marked by a click on its right edge, made the frame; then loaded.
  s += Page() + SideLine(kRectangleDxDy) + InDrawing() + Typed("0 0") + Typed("20 20") + Click(400, 300, "right");
  s += Menu() + Entry(5) + Click(178, 690) + Click(178, 690, "right");
  s += Menu() + Entry(4) + "close\n" + Pause(300);
  return s;
}

struct TRec {
  int type;
  float x, y;
};

std::vector<TRec> Records(const std::string& bytes, size_t size) {
  std::vector<TRec> out;
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    TRec r{uint8_t(bytes[at]), 0, 0};
    std::memcpy(&r.x, bytes.data() + at + 1, 4);
    std::memcpy(&r.y, bytes.data() + at + 5, 4);
    out.push_back(r);
  }
  return out;
}

// Blue pixels (the guide lines) in a column between two rows.
int BlueInColumn(const TPicture& pic, int x, int y1, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    const uint32_t c = pic.At(x, y);
    if ((c & 0xFF) > 150 && (c >> 16) < 100) ++n;
  }
  return n;
}

TEST(ProfileMenuRun, DiagonalProfileLoadedLineSavedAndFrameMade) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  fs::create_directory(home.Path() / "PROJECT");
  const TRunResult run = RunHeadless(home, SessionScript(home));
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");

  // The saved profile is the shape of those values and a profile.
  const std::vector<TRec> diag = Records(ReadFile(home.Path() / "PROJECT" / "DIAG.PLI"), 9);
  TProfileShapeParams p;
  p.kind = kShapeChamfer;
  p.height = 5;
  p.offset = 2;
  p.angle = 45;
  std::vector<TVectorRecord> shape;
  GenerateShapeProfilePoints(p, shape, 50);
  ASSERT_EQ(diag.size(), shape.size()) << transcript;
  std::vector<TVectorRecord> asVectors;
  for (size_t i = 0; i < diag.size(); ++i) {
    EXPECT_EQ(int(diag[i].type), int(shape[i].type)) << i;
    EXPECT_EQ(float(diag[i].x), float(shape[i].x)) << i;
    EXPECT_EQ(float(diag[i].y), float(shape[i].y)) << i;
    asVectors.push_back(TVectorRecord{uint8_t(diag[i].type), diag[i].x, diag[i].y, 0});
  }
  EXPECT_EQ(FindProfileFault(asVectors.data(), int32_t(asVectors.size())), -1) << "x rises";

  // Entry 2: guide lines at x 0 and 7 frame the fitted view.
  const TPicture loaded = ReadPng(home.Path() / "loaded.png");
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  EXPECT_GT(BlueInColumn(loaded, kGuideX0, 100, 700), 100) << "guide line at x 0";
  EXPECT_GT(BlueInColumn(loaded, kGuideX7, 100, 700), 100) << "guide line at x 7";
  EXPECT_LT(BlueInColumn(loaded, 400, 250, 700), 20) << "no guide line between them";

  // Entry 3: the line was offered the move to the origin and saved there.
  EXPECT_NE(transcript.find("Kurve liegt nicht im Nullpunkt.\\nIn den Nullpunkt verschieben?|Yes"),
            std::string::npos)
      << transcript;
  const std::vector<TRec> line = Records(ReadFile(home.Path() / "LINE.PLI"), 9);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(int(line[0].type), 11);
  EXPECT_NEAR(float(line[0].x), 0, 1e-4);
  EXPECT_NEAR(float(line[0].y), 0, 1e-4);
  EXPECT_NEAR(float(line[1].x), 6, 1e-4);
  EXPECT_NEAR(float(line[1].y), 3, 1e-4);

  // Entry 5: the square clockwise on the grid; entry 4 loaded it back into
  // the selection, which the end of the run put into the layer beside the
  // square itself.
  const std::vector<TRec> frame = Records(ReadFile(home.Path() / "RAHMEN.TMP"), 13);
  const std::vector<TRec> want = {{11, 0, 0}, {10, 0, 20}, {10, 20, 20}, {10, 20, 0}, {10, 0, 0}};
  ASSERT_EQ(frame.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(frame[i].type), int(want[i].type)) << i;
    EXPECT_EQ(float(frame[i].x), float(want[i].x)) << i;
    EXPECT_EQ(float(frame[i].y), float(want[i].y)) << i;
  }
  const std::vector<TRec> layer = Records(ReadFile(home.Path() / "Layer15.TMP"), 13);
  int copies = 0;
  for (size_t i = 0; i + want.size() <= layer.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < want.size() && same; ++k)
      same = layer[i + k].type == want[k].type && layer[i + k].x == want[k].x && layer[i + k].y == want[k].y;
    copies += same ? 1 : 0;
  }
  EXPECT_EQ(copies, 2) << "the square and the frame loaded by entry 4";
  EXPECT_EQ(transcript.find("msgbox|TORV|Dateiendung"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace profile_menu_run_test
