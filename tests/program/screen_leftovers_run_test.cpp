// What a dialog or a pick leaves on the screen, and where its text stands,
// through the real menus, headless (1024 x 768), one row of a table each:
// - the contour cylinder of the relief module: its prompt while the
//   contours are marked stands in the white prompt strip, not among the
//   icons; after its profile editor and "Berechnen" the menu bar is as
//   before (the profile's preview is drawn inside its side panel);
// - "Fräsen > Haltestege" on a layer of plain contours: the form's tool
//   panel, left with Esc in the form or at the pick, leaves no line;
// - tabs picked one after another on the contours of two path blocks:
//   what the picking drew is what "Neu zeichnen" draws of the layer, no
//   line from one tab to the next;
// - the bolt-circle form with a tool that has a change station but no
//   plunge depth: OK is refused inside the form in one box that names the
//   tool; the form stays open with the focus on the tool, where the drill
//   of the table is typed and confirmed, and the holes are drilled.
// Each row's screenshots are compared with one taken before the command
// or after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "milling_session.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace screen_leftovers_run_test {

namespace {

using namespace torvtest;
using millingrun::LayerBar;
using script::Key;
using script::Shot;
using script::Typed;
using millingrun::PopupLine;

// The regions of the 1024 x 768 screen: the menu bar, the prompt strip
// (left of the layer icons) and the graphic area left of the side menu.
struct TRegion {
  int x1, y1, x2, y2;
};
constexpr TRegion kMenuBar{0, 0, 850, 16};
constexpr TRegion kPromptIcons{400, 19, 850, 48};
constexpr TRegion kPromptText{8, 28, 300, 45};
constexpr TRegion kGraphicArea{40, 70, 850, 767};

int Changed(const TPicture& a, const TPicture& b, const TRegion& r) { return CountChanged(a, b, r.x1, r.y1, r.x2, r.y2); }

struct TCase {
  const char* name;
  std::function<void(const TempFolder&)> prepare;
  std::function<std::string(const TempFolder&)> script;
  std::function<void(const TempFolder&)> check;
};

TPicture Picture(const TempFolder& home, const char* name) {
  const TPicture pic = ReadPng(home.Path() / name);
  EXPECT_TRUE(pic.error.empty()) << name << ": " << pic.error;
  return pic;
}

std::vector<std::string> Boxes(const TempFolder& home) {
  return millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
}

// --- the contour cylinder ------------------------------------------------------------------------

void PrepareRelief(const TempFolder& home) {
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  reliefrun::PutLayoutArea100x50(home.Path());
}

std::string CylinderScript(const TempFolder& home) {
  using namespace reliefrun;
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawCircleCentre, "50 25", "20");
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc");
  s += kSelectedIntoReliefModule + kNewReliefOnLayer1 + Shot(home, "before.png");
  s += SideItem(kCylinder) + Shot(home, "prompt.png") + Click(ScreenX(50), ScreenY(45));
  s += Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk + Shot(home, "profile.png");
  s += Row(2) + Typed("1.5") + Row(4) + Typed("40 25") + Row(12) + Shot(home, "after.png");
  return s + "close\n" + Pause(300);
}

void CheckCylinder(const TempFolder& home) {
  const TPicture before = Picture(home, "before.png"), prompt = Picture(home, "prompt.png");
  const TPicture profile = Picture(home, "profile.png"), after = Picture(home, "after.png");
  // The prompt strip is open: white where the icons stood, the text on it.
  EXPECT_EQ(CountInked(prompt, kPromptIcons.x1, kPromptIcons.y1, kPromptIcons.x2, kPromptIcons.y2), 0)
      << "the prompt stands among the icons";
  EXPECT_GT(CountDark(prompt, kPromptText.x1, kPromptText.y1, kPromptText.x2, kPromptText.y2), 100)
      << "the prompt's text";
  // The profile's preview stays in its panel; nothing is left in the menu bar.
  EXPECT_EQ(Changed(before, profile, kMenuBar), 0) << "drawn over the menu bar while the dialog is open";
  EXPECT_EQ(Changed(before, after, kMenuBar), 0) << "left on the menu bar after the dialog";
  EXPECT_TRUE(Boxes(home).empty()) << ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(ReadFile(home.Path() / "EIGENSCH.TMP").find("KOZYLI"), std::string::npos) << "the operation is kept";
}

// --- holding tabs on plain contours --------------------------------------------------------------

const std::string kHoldingTabs = Click(331, 8) + Click(360, PopupLine(20));  // "Fräsen > Haltestege"

void PrepareTools(const TempFolder& home) { WriteFile(home.Path() / "FRAESER.WZB", millingrun::ToolTableFile()); }

// A rectangle on layer 0, whose tool is tool 0 of the table: the form
// shows the tool panel at the top left of the graphic area.
std::string TabsScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n" + millingrun::kLoadTools + "text FRAESER.WZB\n" + Pause(50) +
                  Key("Enter");
  s += LayerBar(0) + Click(115, 8) + Click(150, PopupLine(23)) + Typed("0 0") + Typed("40 30");
  s += Shot(home, "before.png");
  s += kHoldingTabs + Shot(home, "form.png") + Key("Esc") + Shot(home, "form-esc.png");
  s += kHoldingTabs + Key("F1") + Key("Esc") + Shot(home, "pick-esc.png");
  return s + "close\n" + Pause(300);
}

void CheckTabs(const TempFolder& home) {
  const TPicture before = Picture(home, "before.png"), form = Picture(home, "form.png");
  EXPECT_GT(Changed(before, form, {0, 67, 180, 300}), 10000) << "the tool panel is shown with the form";
  for (const char* name : {"form-esc.png", "pick-esc.png"})
    EXPECT_EQ(Changed(before, Picture(home, name), kGraphicArea), 0) << "left in the graphic area: " << name;
  EXPECT_TRUE(Boxes(home).empty()) << ReadFile(home.Path() / "transcript.txt");
}

// Tabs picked on three contours of two path blocks: rectangle A (40 x 30)
// with a hole (20 x 10) on layer 0 and rectangle B (30 x 20) on layer 1,
// each layer through "Fräsweg" kind 1 with tool 0 into layer 16; four
// tabs (width 1, height 0.2, method 1) picked on A's lower side, A's right
// side, the hole's lower side and B's lower side. Shot while the picking
// waits after the fourth, then once more after "Neu zeichnen" (the icon).
const std::string kNewGraphic = Click(762, 37);

std::string TabPicksScript(const TempFolder& home) {
  const std::string rectangle = Click(115, 8) + Click(150, PopupLine(23));  // "Zeichnen > Rechteck dx dy"
  const std::string paths = millingrun::kSelectAll + millingrun::kMillingPath + Typed("0") + Typed("16") +
                            Click(320, 141) + Key("F1");
  std::string s = StartScript() + "wait 10\n" + millingrun::kLoadTools + "text FRAESER.WZB\n" + Pause(50) +
                  Key("Enter");
  s += LayerBar(0) + rectangle + Typed("0 0") + Typed("40 30") + rectangle + Typed("10 10") + Typed("20 10") + paths;
  s += LayerBar(1) + rectangle + Typed("60 0") + Typed("30 20") + paths + LayerBar(16);
  s += kHoldingTabs + Key("F1") + Typed("20 0") + Typed("40 15") + Typed("15 10") + Typed("75 0") +
       Shot(home, "picked.png") + Key("Esc") + kNewGraphic + Shot(home, "fresh.png");
  return s + "close\n" + Pause(300);
}

// What the picking drew is what the layer draws: no pixel is inked during
// the picks where the fresh drawing of the same layer leaves paper (a line
// from one tab to the next across the part would be thousands).
void CheckTabPicks(const TempFolder& home) {
  EXPECT_TRUE(Boxes(home).empty()) << ReadFile(home.Path() / "transcript.txt");
  const std::string bytes = ReadFile(home.Path() / "Layer16.TMP");
  int raised = 0;
  for (const TFileRecord& r : ParseRecords(bytes, 0, bytes.size()))
    raised += r.type == 12 && std::fabs(std::fabs(r.z) - 1.8f) < 0.01f;
  EXPECT_GE(raised, 4 * 2) << "each of the four tabs raised to 1.8";
  EXPECT_NE(ReadFile(home.Path() / "MENUREC.TXT").find("Grafik Neu"), std::string::npos) << "the fresh drawing";
  const TPicture picked = Picture(home, "picked.png"), fresh = Picture(home, "fresh.png");
  ASSERT_EQ(picked.width, fresh.width);
  ASSERT_EQ(picked.height, fresh.height);
  int stray = 0, drawn = 0;
  for (int y = kGraphicArea.y1; y <= kGraphicArea.y2; ++y)
    for (int x = kGraphicArea.x1; x <= kGraphicArea.x2; ++x) {
      drawn += fresh.At(x, y) != 0xFFFFFFu;
      stray += picked.At(x, y) != 0xFFFFFFu && fresh.At(x, y) == 0xFFFFFFu;
    }
  EXPECT_GT(drawn, 4 * 200) << "the layer's contours in the fresh drawing";
  EXPECT_EQ(stray, 0) << "drawn during the picks beside the layer's contours";
}

// --- the bolt circle with a tool of no depth -----------------------------------------------------

const std::string kBoltCircle = Click(331, 8) + Click(360, 316) + Click(620, 342);  // "Fräsen > Bohrbild", "Lochkreis"

// Tool 1 has a change station and no plunge depth; tool 2 is a drill.
void PrepareDrills(const TempFolder& home) {
  using millingrun::MakeFedTool;
  std::string bytes = millingrun::ToolTableFile();
  const TToolRecord noDepth = MakeFedTool("Bohrer ohne Tiefe", 2, 3, 0.0f, 0.3f, 5, 3000);
  const TToolRecord drill = MakeFedTool("Bohrer 3", 4, 4, 5.0f, 0.3f, 5, 3000);
  const size_t place1 = sizeof(TFileNote) + sizeof(TToolRecord);
  std::memcpy(bytes.data() + place1, &noDepth, sizeof noDepth);
  std::memcpy(bytes.data() + place1 + sizeof(TToolRecord), &drill, sizeof drill);
  WriteFile(home.Path() / "FRAESER.WZB", bytes);
}

// The form about (30, 40): tool 1, layer 0, diameter 3, six holes on 30
// mm; OK is refused; the focus is on the tool, where 2 is typed; OK.
std::string BoltCircleScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n" + millingrun::kLoadTools + "text FRAESER.WZB\n" + Pause(50) +
                  Key("Enter") + LayerBar(0);
  s += kBoltCircle + Typed("30 40") + Key("PgUp") + Key("Enter") + Key("Enter") + Typed("3") + Typed("6") +
       Typed("0") + Typed("30") + Shot(home, "form.png");
  s += Key("F1") + Answer("Enter") + Pause(300) + Shot(home, "refused.png");
  s += "key Backspace\nkey Backspace\nkey Backspace\n" + Typed("2") + Key("F1") + Shot(home, "drilled.png");
  return s + "close\n" + Pause(300);
}

void CheckBoltCircle(const TempFolder& home) {
  const std::vector<std::string> boxes = Boxes(home);
  ASSERT_EQ(boxes.size(), 1u) << ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(boxes[0].find("Werkzeug 1: keine Eintauchtiefe eingestellt"), std::string::npos) << boxes[0];
  const TPicture form = Picture(home, "form.png"), refused = Picture(home, "refused.png");
  const TPicture drilled = Picture(home, "drilled.png");
  // The form (its title bar and picture) stands after the refusal and goes
  // with the second OK.
  const TRegion title{260, 250, 640, 350};
  EXPECT_EQ(Changed(form, refused, title), 0) << "the form stays open after the refusal";
  EXPECT_GT(Changed(form, drilled, title), 5000) << "the second OK closes it";
  // Six holes by tool 2 in one path block on layer 0.
  const std::string bytes = ReadFile(home.Path() / "Layer0.TMP");
  const std::vector<TFileRecord> layer = ParseRecords(bytes, 0, bytes.size());
  int headers = 0;
  for (const TFileRecord& r : layer) headers += r.type == 1;
  EXPECT_EQ(headers, 1) << "one path block";
  EXPECT_GT(layer.size(), 6u * 3u) << "the holes";
}

// --- the table ---------------------------------------------------------------------------------

const TCase kCases[] = {
    {"contour_cylinder", PrepareRelief, CylinderScript, CheckCylinder},
    {"holding_tabs_esc", PrepareTools, TabsScript, CheckTabs},
    {"holding_tabs_picked", PrepareTools, TabPicksScript, CheckTabPicks},
    {"bolt_circle_tool_without_depth", PrepareDrills, BoltCircleScript, CheckBoltCircle},
};

class ScreenLeftovers : public ::testing::TestWithParam<TCase> {};

TEST_P(ScreenLeftovers, NothingIsLeftAndEveryTextStandsWhereItIsRead) {
  const TCase& c = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  c.prepare(home);
  const TRunResult run = RunHeadless(home, c.script(home));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  c.check(home);
  reliefrun::KeepTrialShots(home, std::string(c.name) + "-");
}

INSTANTIATE_TEST_SUITE_P(Commands, ScreenLeftovers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace screen_leftovers_run_test
