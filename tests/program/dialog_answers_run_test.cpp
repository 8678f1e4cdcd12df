// A new user's second hour through the real menus, headless at 1024 x 768:
// the dialogs answer the first time and the screen keeps no leftovers.
//   - "Datei > Direkt fräsen" with a drawing in a layer without a tool
//     change station asks in "Werkzeugwahl"; one click on "Weiter" closes
//     it. The DIN/ISO dialect dialog has its title bar and its headings
//     stand clear of the list's and the settings' frames.
//   - "Ändern > Verschieben" of a polyline drawn with the mouse leaves no
//     red mark at its old corners.
//   - "Konturen vereinen", "Radiuskorrektur" and the DXF import leave no
//     progress bar in the position box.
//   - After a DXF import the first imported layer is the current one; the
//     marking commands show their prompt, and on an empty layer the prompt
//     line names the layers that hold the drawing.
//   - The tool table shows a typed speed of 12000 as 12000.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dxf_import_session.h"
#include "support/program_runner.h"

namespace dialog_answers_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;
using torvtest::script::Typed;

struct TPixel {
  int x, y;
};
const TPixel kCorners[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};

// A closed polyline drawn with the mouse in layer 0 ("Zeichnen > Linienzug").
std::string ClosedPolyline() {
  std::string s = Click(10, 61) + Click(115, 8) + Click(140, 44);
  for (const TPixel& p : kCorners) s += Click(p.x, p.y);
  return s + Click(kCorners[0].x + 1, kCorners[0].y + 1) + Click(700, 560, "right");
}
const std::string kDirectMilling = Click(20, 8) + Click(60, 180);  // "Datei > Direkt fräsen"
const std::string kOutput = Click(812, 25);                        // the layer list's output button
const std::string kGoOn = Click(437, 443);                         // "Weiter" of "Werkzeugwahl"
const std::string kAllFormats = Click(965, 511);
const std::string kDinIso = Click(920, 667);

// The drawing: two lines apart on "KONTUR", a circle on "LOCH".
const std::string kMakeDrawing = dxfsession::DrawingScript(false);

bool IsRed(uint32_t c) { return ((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90; }
int CountRed(const TPicture& p, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += IsRed(p.At(x, y));
  return n;
}
// The position box of the status row at 1024 x 768 (where the progress bar
// stands while a command computes).
int RedInPositionBox(const TPicture& p) { return CountRed(p, 856, 51, 1023, 67); }

class DialogAnswersRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    second_ = std::make_unique<TempFolder>();
    const fs::path dir = home_->Path(), dir2 = second_->Path();
    CopyShippedFiles(dir);
    CopyShippedFiles(dir2);
    const TRunResult made =
        RunProgram({"/usr/bin/python3", "-c", kMakeDrawing, (dir2 / "ZWEI.DXF").string()}, {}, dir2, 60);
    ASSERT_EQ(made.exitCode, 0) << "python3-ezdxf writes the drawing";
    // First run: the polyline moved (everything marked, "Verschieben in X
    // und Y", the reference point at a corner, the new place 50 pixels
    // right and down), unmarked; then the tool question answered by one
    // click on "Weiter", the formats, DIN/ISO.
    const TempFolder& h = *home_;
    std::string s = StartScript() + "wait 10\n" + ClosedPolyline();
    s += "key ctrl+a\n" + Pause(300) + Click(253, 8) + Click(270, 44) + Click(350, 74);
    s += Click(250, 601) + Click(300, 650) + Pause(300) + Shot(h, "moved.png");
    s += Click(64, 8) + Click(100, 78);  // "Markieren > Alle entmarkieren"
    s += kDirectMilling + kOutput + Shot(h, "question.png") + kGoOn + Shot(h, "go_on.png");
    s += kAllFormats + kDinIso + Shot(h, "dialect.png") + Key("Esc") + Key("Esc") + Key("Esc");
    s += "close\n" + Pause(300);
    run_ = RunHeadless(h, s);
    // Second run: two squares united, all marked and compensated, a layer
    // without records chosen and the DXF imported; "Kontur markieren" in
    // the layer the import made current, then on the empty layer 20; "In
    // Layer wählen"; the tool table with the speed typed.
    const TempFolder& h2 = *second_;
    s = StartScript() + "wait 10\n";
    s += Click(115, 8) + Key("Esc") + Click(920, 76 + 17 * 22) + Typed("20 20") + Typed("40 40");
    s += Click(920, 76 + 17 * 22) + Typed("40 40") + Typed("40 40");
    s += Click(252, 8) + Click(305, 418) + Click(677, 265);
    s += Window(170, 340, 462, 632) + Click(500, 400, "right") + Window(310, 200, 600, 492) +
         Click(500, 400, "right") + Shot(h2, "union.png");
    s += Click(64, 8) + Click(100, 44) + Click(331, 8) + Click(380, 78) + Click(440, 83) + Typed("1.5") +
         Click(440, 167) + Shot(h2, "compensation.png");
    s += Click(10, 461) + dxfsession::ImportScript("ZWEI.DXF") + Shot(h2, "imported.png");
    s += Click(64, 8) + Click(100, 95) + Shot(h2, "mark_prompt.png") + Click(700, 580, "right") + Key("Esc");
    s += Click(10, 461) + Click(64, 8) + Click(100, 95) + Shot(h2, "mark_empty.png") + Click(700, 580, "right") +
         Key("Esc");
    s += Click(64, 8) + Click(100, 112) + Shot(h2, "pick_prompt.png") + Click(700, 580, "right") + Key("Esc");
    s += Click(372, 8) + Click(400, 27) + Click(400, 409) + "text 12000\n" + Pause(50) + Key("Enter") +
         Shot(h2, "speed.png") + Key("Esc");
    s += "close\n" + Pause(300);
    run2_ = RunHeadless(h2, s);
  }
  static void TearDownTestSuite() {
    for (const TempFolder* folder : {home_.get(), second_.get()})
      KeepTrialShots(folder->Path(), "answers_", {".png", "transcript.txt"});
    home_.reset();
    second_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
    ASSERT_TRUE(run2_.finished);
    ASSERT_EQ(run2_.exitCode, 0);
  }
  static std::string Window(int x1, int y1, int x2, int y2) {
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    std::string s = "move " + at(x1, y1) + "\n" + Pause(20) + "press " + at(x1, y1) + " left\n" + Pause(20);
    for (int k = 1; k <= 4; ++k) s += "move " + at(x1 + (x2 - x1) * k / 4, y1 + (y2 - y1) * k / 4) + "\n" + Pause(20);
    return s + "release " + at(x2, y2) + " left\n" + Pause(300);
  }
  static TPicture Picture(const char* name) {
    const fs::path first = home_->Path() / name;
    TPicture p = ReadPng(fs::exists(first) ? first : second_->Path() / name);
    EXPECT_TRUE(p.error.empty()) << name << ": " << p.error;
    return p;
  }
  static std::string Transcript() { return ReadFile(home_->Path() / "transcript.txt"); }
  static std::string SecondTranscript() { return ReadFile(second_->Path() / "transcript.txt"); }
  static std::unique_ptr<TempFolder> home_, second_;
  static TRunResult run_, run2_;
};
std::unique_ptr<TempFolder> DialogAnswersRun::home_, DialogAnswersRun::second_;
TRunResult DialogAnswersRun::run_, DialogAnswersRun::run2_;

TEST_F(DialogAnswersRun, OneClickOnWeiterAnswersTheToolQuestion) {
  const TPicture question = Picture("question.png"), after = Picture("go_on.png");
  ASSERT_TRUE(question.error.empty() && question.width > 0);
  ASSERT_TRUE(after.error.empty() && after.width > 0);
  // The question's title bar (dark blue) is there before the click and gone after it.
  EXPECT_GT(CountDark(question, 262, 362, 560, 374, 300), 1000);
  EXPECT_LT(CountDark(after, 262, 362, 560, 374, 300), 100);
  // "Werkzeug" stands inside its button, clear of the button's lower edge
  // (rows 453-454): drawn below the middle, it ran into the edge.
  EXPECT_GT(CountDark(question, 290, 436, 340, 449, 300), 100);
  EXPECT_EQ(CountDark(question, 290, 450, 340, 452, 300), 0);
}

TEST_F(DialogAnswersRun, TheDialectDialogHasItsTitleBar) {
  const TPicture p = Picture("dialect.png");
  ASSERT_TRUE(p.error.empty() && p.width > 0);
  // The title bar above the list's heading: dark gradient and light text.
  EXPECT_GT(CountDark(p, 320, 44, 600, 62, 300), 1500);
  EXPECT_EQ(Transcript().find("layout|"), std::string::npos) << Transcript();
  // The headings "Steuerung" and "Einstellungen" stand whole above the
  // list's white field and the settings' frame (which begin at y 94 and
  // 92): ink in their band, none in the two rows just above the frames.
  for (const auto& [x1, x2] : {std::pair{320, 480}, std::pair{536, 700}}) {
    EXPECT_GT(CountDark(p, x1, 74, x2, 89, 300), 60) << x1;
    EXPECT_EQ(CountDark(p, x1, 90, x2, 91, 300), 0) << x1;
  }
}

TEST_F(DialogAnswersRun, AMoveLeavesNoMarkAtTheOldCorners) {
  const TPicture p = Picture("moved.png");
  ASSERT_TRUE(p.error.empty() && p.width > 0);
  for (const TPixel& c : kCorners) EXPECT_EQ(CountRed(p, c.x - 4, c.y - 4, c.x + 4, c.y + 4), 0) << c.x << " " << c.y;
  // The polyline itself moved: red at the new corner.
  EXPECT_GT(CountRed(p, 296, 646, 304, 654), 0);
}

TEST_F(DialogAnswersRun, NoProgressBarIsLeftInThePositionBox) {
  for (const char* name : {"union.png", "compensation.png", "imported.png"}) {
    const TPicture p = Picture(name);
    ASSERT_TRUE(p.error.empty() && p.width > 0) << name;
    EXPECT_EQ(RedInPositionBox(p), 0) << name;
    // The box itself is back: its light face under the coordinates.
    EXPECT_EQ(p.At(1000, 60), 0xEBEBEBu) << name;
  }
}

TEST_F(DialogAnswersRun, TheImportMakesItsFirstLayerCurrentAndMarkingPromptsShow) {
  // The layer button (top right) wears the current layer's colour: after
  // the import that of the first layer that got the drawing (the layer bar's
  // third row, layer 2), not that of the empty layer 20 chosen before.
  const TPicture imported = Picture("imported.png");
  ASSERT_TRUE(imported.error.empty() && imported.width > 0);
  EXPECT_EQ(imported.At(1015, 30), imported.At(3, 61 + 2 * 20));
  EXPECT_NE(imported.At(1015, 30), imported.At(3, 61 + 20 * 20));
  const TPicture prompt = Picture("mark_prompt.png"), empty = Picture("mark_empty.png"), pick = Picture("pick_prompt.png");
  ASSERT_TRUE(prompt.error.empty() && prompt.width > 0);
  // The prompt strip is open (white where the icon bar stood) with text on
  // line 1; the note about the layers is red on line 0 only on the empty layer.
  EXPECT_EQ(prompt.At(600, 30), 0xFFFFFFu);
  EXPECT_GT(CountDark(prompt, 8, 37, 400, 50), 100) << "the prompt of line 1";
  EXPECT_EQ(CountRed(prompt, 8, 18, 700, 34), 0);
  EXPECT_GT(CountRed(empty, 8, 18, 700, 34), 100) << "the layers that hold the drawing";
  EXPECT_GT(CountDark(pick, 8, 37, 400, 50), 100) << "the prompt of \"In Layer wählen\"";
}

TEST_F(DialogAnswersRun, TheToolTableShowsTheSpeedAsTyped) {
  const TPicture p = Picture("speed.png");
  ASSERT_TRUE(p.error.empty() && p.width > 0);
  // The list lines hold the speed in the cells from column 69: one of them
  // (the current tool's) five digits wide, not the two of "12".
  int widest = 0;
  for (int top = 128; top <= 192; top += 16) {
    const uint32_t face = p.At(69 * 8 - 4, top + 8);
    int first = -1, last = -1;
    for (int x = 69 * 8; x < 75 * 8; ++x)
      for (int y = top + 3; y <= top + 13; ++y)
        if (p.At(x, y) != face) {
          if (first < 0) first = x;
          last = x;
        }
    if (first >= 0) widest = std::max(widest, last - first);
  }
  EXPECT_GE(widest, 32) << "the speed is five digits wide";
}

}  // namespace

}  // namespace dialog_answers_run_test
