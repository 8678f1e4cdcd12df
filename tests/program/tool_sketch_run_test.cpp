// The tool sketch in the real window, headless (1024 x 768): a tool table
// with an end mill (place 0) and a V-cutter (place 1) loaded, a square
// drawn and marked, "Fräsen > Konturversatz" opened in its full form with
// tool 1; then layer 0 made current, "Fräsen > Spantiefen" with its popup
// of the layer's tool, and "Bahnen > Werkzeug", the tool table editor on
// place 0. Each screenshot shows the tool's sketch in its box: the cutter
// filled light cyan, the plunge band grey, the dashed red axis, the name
// and the six values in their rows; the cutting-depth popup adds the step
// levels of the end mill's 0.5 mm passes in blue and, after an empty row,
// the three pass values. Nothing of the sketch leaves its box, and the run writes no
// "layout|" line (no caption cut, nothing outside the window, no text too
// faint on its ground) and no message box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "milling_session.h"
#include "support/program_runner.h"

namespace tool_sketch_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kSquare[] = {{150, 600}, {450, 600}, {450, 300}, {150, 300}};
const std::string kContourOffset = Click(331, 8) + Click(370, 418);  // "Fräsen > Konturversatz"
const std::string kToolEditor = Click(372, 8) + Click(410, PopupLine(1));  // "Bahnen > Werkzeug"
const std::string kCuttingDepth = Click(331, 8) + Click(371, PopupLine(19));  // "Fräsen > Spantiefen"

// The screen palette's colours of the sketch: fill (11), band (7), step
// levels (9), axis (12).
constexpr uint32_t kFill = 0x57FFFF, kBand = 0x9F9F9F, kStep = 0x5757FF, kAxis = 0xFF2323;

struct TBox {
  int x1, y1, x2, y2;
};
// The full form's frame and its sketch box (right - 110, bottom - 143) ..
// (right - 6, bottom - 1) of the picture area; the editor's frame and its
// sketch box (right - 300, the row of line 9) .. (right - 12, bottom - 12).
constexpr TBox kFormFrame{350, 182, 662, 550}, kFormBox{554, 206, 658, 348};
constexpr TBox kEditorFrame{42, 90, 1020, 460}, kEditorBox{723, 224, 1011, 452};
// The cutting-depth popup's frame and its sketch box (left + 8, top + 28) ..
// (right - 8, bottom - 8).
constexpr TBox kDepthFrame{10, 62, 266, 282}, kDepthBox{16, 88, 260, 275};

std::string ToolTable() {
  std::string bytes = ToolTableFile();
  const size_t first = bytes.size() - 200 * sizeof(TToolRecord);
  TToolRecord mill = MakeTool("Schaftfraeser 3 mm", 2, true);
  mill.extra[1] = 0.5f;
  TToolRecord v = MakeTool("V-Fraeser 60", 3, true);
  v.tipRadius = 0.2f;
  v.angle = 30.0f;
  v.plungeDepth = 1.0f;
  bytes.replace(first, sizeof mill, reinterpret_cast<const char*>(&mill), sizeof mill);
  bytes.replace(first + sizeof v, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

int Count(const TPicture& pic, uint32_t colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pic.At(x, y) == colour;
  return n;
}

// Text pixels of a label row (14 pixels high from y, label and value from
// x): dark in every channel.
int DarkInRow(const TPicture& pic, int x, int y) {
  int n = 0;
  for (int yy = y; yy < y + 14; ++yy)
    for (int xx = x; xx < x + 74; ++xx) {
      const uint32_t p = pic.At(xx, yy);
      n += (p >> 16) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    }
  return n;
}

class ToolSketchRun : public TSessionOnce<ToolSketchRun> {
 protected:
  static void SetUpTestSuite() {
    const TempFolder& home = NewHome();
    WriteFile(home.Path() / "FRAESER.WZB", ToolTable());
    std::string s = StartScript() + "wait 10\n";
    s += DrawClosed(kSquare);
    s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
    s += kSelectAll + kContourOffset;
    // Tool 1 typed in the short form, then the arrow button: the full form
    // with the tool field current.
    s += Typed("1") + Click(604, 254) + Pause(100) + ShotTo(home.Path(), "form.png");
    s += Key("Esc") + Pause(200);
    // Layer 0 current: its tool, place 0, in the cutting-depth popup and in
    // the editor "Bahnen > Werkzeug" opens.
    s += LayerBar(0) + kCuttingDepth + Pause(100) + ShotTo(home.Path(), "depth.png");
    s += Key("Esc") + Pause(200);
    s += kToolEditor + Pause(100) + ShotTo(home.Path(), "editor.png");
    s += Key("Esc") + Pause(200);
    RunSession(s + "close\n" + Pause(300));
  }
  static TPicture Shot(const char* name) { return ReadPng(home_->Path() / name); }
  static std::string Transcript() { return ReadFile(home_->Path() / "transcript.txt"); }
};

// The sketch's parts inside the box, nothing of its colours outside it in
// the dialog around it, and the label rows that must hold text.
void ExpectSketch(const TPicture& pic, const TBox& b, const TBox& dialog, int rows, bool steps) {
  ASSERT_TRUE(pic.error.empty()) << pic.error;
  const int inside = Count(pic, kFill, b.x1, b.y1, b.x2, b.y2);
  EXPECT_GT(inside, 1000) << "the cutter";
  EXPECT_EQ(Count(pic, kFill, dialog.x1, dialog.y1, dialog.x2, dialog.y2), inside) << "only in the box";
  EXPECT_GT(Count(pic, kBand, b.x1, b.y2 - 40, b.x2, b.y2), 100) << "the plunge band";
  const int axisX = (b.x1 + b.x2) / 2;
  EXPECT_GT(Count(pic, kAxis, axisX, b.y1, axisX, b.y2), (b.y2 - b.y1) / 4) << "the axis";
  EXPECT_EQ(Count(pic, kAxis, dialog.x1, dialog.y1, dialog.x2, dialog.y2),
            Count(pic, kAxis, axisX, b.y1, axisX, b.y2))
      << "the axis alone";
  for (int row = 0; row < rows; ++row)
    EXPECT_GT(DarkInRow(pic, b.x1 + 6, b.y1 + 4 + 16 * row), 10) << "label row " << row;
  EXPECT_EQ(Count(pic, kStep, b.x1, b.y1, b.x2, b.y2) > 0, steps) << "step levels";
}

TEST_F(ToolSketchRun, TheFormShowsTheChosenToolsSketch) {
  ExpectSketch(Shot("form.png"), kFormBox, kFormFrame, 7, false);
}

TEST_F(ToolSketchRun, TheEditorShowsTheCurrentToolsSketch) {
  const TPicture pic = Shot("editor.png");
  ExpectSketch(pic, kEditorBox, kEditorFrame, 7, false);
  EXPECT_EQ(DarkInRow(pic, kEditorBox.x1 + 6, kEditorBox.y1 + 4 + 16 * 7), 0) << "nothing after \"Res:\"";
  // The end mill (radius 1.5 mm, 2 mm deep) as a rectangle: cyan across
  // the axis from the band up to the top margin.
  const int axisX = (kEditorBox.x1 + kEditorBox.x2) / 2;
  EXPECT_EQ(pic.At(axisX - 20, kEditorBox.y1 + 12), kFill);
  EXPECT_EQ(pic.At(axisX + 20, kEditorBox.y2 - 12), kFill);
}

TEST_F(ToolSketchRun, TheCuttingDepthPopupShowsTheStepLevelsAndPassValues) {
  const TPicture pic = Shot("depth.png");
  ExpectSketch(pic, kDepthBox, kDepthFrame, 7, true);
  EXPECT_EQ(DarkInRow(pic, kDepthBox.x1 + 6, kDepthBox.y1 + 4 + 16 * 7), 0) << "the empty row";
  for (int row = 8; row < 11; ++row)
    EXPECT_GT(DarkInRow(pic, kDepthBox.x1 + 6, kDepthBox.y1 + 4 + 16 * row), 10) << "label row " << row;
  // 2 mm deep in passes of 0.5 mm: levels at 1.5, 1 and 0.5 mm, right of
  // the cutter.
  int levels = 0;
  for (int y = kDepthBox.y1; y <= kDepthBox.y2; ++y) levels += pic.At(kDepthBox.x2 - 5, y) == kStep;
  EXPECT_EQ(levels, 3);
}

TEST_F(ToolSketchRun, NoCaptionCutAndNothingFaint) {
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace tool_sketch_run_test
