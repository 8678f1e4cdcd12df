// A walk through the plate windows in the real torv: every entry of the
// serial plate menu, the plate form, the plate array panel, the layout
// functions window and the text and sign window is chosen through the menus;
// each entry's effect is checked on the files it writes, and an entry that
// only opens a form is drawn and left with Esc with every file as before.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/text_records.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"
#include "program/milling_session.h"
#include "program/serial_plates_session.h"
#include "text/plate_grid.h"

namespace plate_windows_walk_run_test {

namespace {

using namespace torvtest;

std::string ShotTo(const TempFolder& home, const std::string& name) {
  return "shot " + (home.Path() / name).string() + "\n";
}
// "Bemaßen > Serienschilder", "Bemaßen > Plattenfeld ausg.", "Bemaßen >
// Layoutfunktionen", "Module > Textfenster".
std::string OpenSerialPlates() { return Click(165, 8) + Click(200, 282) + Pause(100); }
std::string OpenPlateArray() { return Click(165, 8) + Click(200, 231) + Pause(100); }
std::string OpenLayoutFunctions() { return Click(165, 8) + Click(200, 316) + Pause(100); }
std::string OpenTextSignWindow() { return Click(414, 8) + Click(440, 146) + Pause(100); }
// Entry k of the serial plate menu, of the layout functions window (opened
// from its menu line) and of the text and sign window.
std::string SerialEntry(int k) { return Click(900, 197 + 21 * (k - 1)) + Pause(200); }
std::string LayoutEntry(int k) { return Click(500, 321 + 21 * (k - 1)) + Pause(200); }
std::string SignEntry(int k) { return Click(950, 230 + 21 * (k - 1)) + Pause(200); }
// The retry question's first button: the width factor divided by the largest ratio.
std::string ShrinkTooWideLines() { return Click(323, 480) + Pause(300); }

using platesrun::SessionPlates;

void PrepareWalkHome(const TempFolder& home) {
  platesrun::PreparePlatesHome(home, "Nr. \xb3" "007\r\nRaum ~\r\nB\xfcro\r\nLager\r\nKeller\r\nFlur\r\n");
}

// The same with the plates laid out (serial entry 5) by a first run.
void PrepareLaidOutHome(const TempFolder& home) {
  PrepareWalkHome(home);
  ASSERT_EQ(RunHeadless(home, StartScript() + OpenSerialPlates() + SerialEntry(5) + ShrinkTooWideLines() +
                                  "key Esc\n" + Pause(100) + "close\n" + Pause(300))
                .exitCode,
            0);
}

// The drawing's files: every layer file and the text job.
std::map<std::string, std::string> DrawingFiles(const TempFolder& home) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("Layer", 0) == 0 && name.size() > 9 && name.compare(name.size() - 4, 4, ".TMP") == 0) ||
        name == "HS01.TMP")
      files[name] = ReadFile(entry.path());
  }
  return files;
}

int PicturesDiffer(const TPicture& a, const TPicture& b, int x1, int y1, int x2, int y2) {
  return CountChanged(a, b, x1, y1, x2, y2);
}

float ParamFloat(const TempFolder& home, int16_t block, int at) {
  const std::string bytes = ReadParamBytes(home.Path(), block, at, 4);
  float v = 0;
  if (bytes.size() == 4) std::memcpy(&v, bytes.data(), 4);
  return v;
}

// Tools 1 and 8 of block 15 (layers 1 and 8) are engravers.
void PutWalkEngravingTools(const TempFolder& home) {
  millingrun::PutToolTable(
      home.Path(), {{1, millingrun::MakeTool("Stichel", 1, true)}, {8, millingrun::MakeTool("Stichel", 8, true)}});
}

}  // namespace

// Entry 3 opens "SERTXT.TXT" in the text editor: typed text, the close box
// and yes to taking the change write it into the file; entry 1's form takes
// a typed plate width, its OK and yes to storing put it into block 33.
TEST(PlateWindowsWalk, SerialMenuEditsTheTextFileAndThePlateForm) {
  TempFolder home;
  PrepareWalkHome(home);
  const std::string text = ReadFile(home.Path() / "SERTXT.TXT");
  std::string s = StartScript() + OpenSerialPlates() + ShotTo(home, "menu.png");
  s += SerialEntry(3) + ShotTo(home, "editor.png") + "text Neu\n" + Pause(50) + Click(842, 60) + Pause(50) +
       "key y\n" + Pause(200);
  s += SerialEntry(1) + ShotTo(home, "form.png") + "text 40\n" + Pause(20) + "key Enter\n" + Pause(50) +
       Click(297, 14) + Pause(200);
  s += "key Esc\n" + Pause(50) + "key y\n" + Pause(200) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_EQ("Neu" + text, ReadFile(home.Path() / "SERTXT.TXT"));
  TPlateParams stored{};
  const std::string block = ReadParamBytes(home.Path(), kPlateParamsBlock, 0, sizeof stored);
  ASSERT_EQ(sizeof stored, block.size());
  std::memcpy(&stored, block.data(), sizeof stored);
  EXPECT_FLOAT_EQ(40.0f, stored.width);
  TPlateParams expected = SessionPlates();
  EXPECT_FLOAT_EQ(expected.height, stored.height);
  EXPECT_EQ(expected.count, stored.count);
  const TPicture menu = ReadPng(home.Path() / "menu.png");
  const TPicture editor = ReadPng(home.Path() / "editor.png");
  const TPicture form = ReadPng(home.Path() / "form.png");
  ASSERT_EQ("", menu.error);
  ASSERT_EQ("", editor.error);
  ASSERT_EQ("", form.error);
  EXPECT_GT(PicturesDiffer(menu, editor, 260, 60, 830, 740), 2000) << "the editor window is drawn";
  EXPECT_GT(PicturesDiffer(menu, form, 8, 30, 330, 500), 2000) << "the plate form is drawn";
  // Nothing of the form is drawn right of it (the alignment row's caption
  // stays in its cell).
  EXPECT_EQ(0, PicturesDiffer(menu, form, 340, 30, 620, 500)) << "the form draws outside its frame";
}

// The plate texts of "HS01.TMP" in their order.
std::vector<std::string> WalkJobTexts(const TempFolder& home) {
  std::vector<std::string> texts;
  for (const TTextLine& line : TextJobLines(ReadFile(home.Path() / "HS01.TMP")))
    texts.emplace_back(reinterpret_cast<const char*>(line.params.text + 1), line.params.text[0]);
  return texts;
}

// Entry 2 sets the number and placeholder characters ('#' and '*', stored
// at once in block 33); the template of entry 5 then numbers at '#' and
// puts the rooms at '*'.
TEST(PlateWindowsWalk, SerialMarkersEntryChangesTheTemplateCharacters) {
  TempFolder home;
  PrepareWalkHome(home);
  WriteFile(home.Path() / "SERTXT.TXT", "Nr. #007\r\nRaum *\r\nB\xfcro\r\nLager\r\nKeller\r\n");
  std::string s = StartScript() + OpenSerialPlates() + SerialEntry(2) + "text #\n" + Pause(20) + "key Enter\n" +
                  Pause(50) + "text *\n" + Pause(20) + "key Enter\n" + Pause(100);
  s += SerialEntry(5) + ShrinkTooWideLines() + "key Esc\n" + Pause(100) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_EQ("#*", ReadParamBytes(home.Path(), kPlateParamsBlock, 204, 2));
  const std::vector<std::string> texts = WalkJobTexts(home);
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ("Nr. 007", texts[0]);
  EXPECT_EQ("Raum B\x81ro", texts[1]);
  EXPECT_EQ("Nr. 008", texts[2]);
  EXPECT_EQ("Raum Lager", texts[3]);
}

// The plate form row by row: each value typed and taken with Enter, the
// choice rows (alignment, order, border style, capitals, font) left as they
// are; Enter on the last row accepts the form, yes to storing puts every
// value into block 33.
TEST(PlateWindowsWalk, PlateFormTakesEveryRow) {
  TempFolder home;
  PrepareWalkHome(home);
  auto typed = [](const char* v) { return std::string("text ") + v + "\n" + Pause(20) + "key Enter\n" + Pause(50); };
  std::string s = StartScript() + OpenSerialPlates() + SerialEntry(1);
  for (const char* v : {"40", "18", "6", "4", "5", "6", "7", "8"}) s += typed(v);
  s += ShotTo(home, "alignment.png") + "key Enter\n" + Pause(50);
  s += typed("12") + typed("2");
  s += ShotTo(home, "order.png") + "key Esc\n" + Pause(50);
  s += ShotTo(home, "border.png") + "key Esc\n" + Pause(50);
  s += typed("9");
  s += ShotTo(home, "capitals.png") + "key Enter\n" + Pause(50);
  s += ShotTo(home, "font.png") + "key Esc\n" + Pause(50);
  for (const char* v : {"3.5", "1.2"}) s += typed(v);
  // Enter over the text width while the factor rules: the width 0 is refused
  // in a box (the old value stays), its OK.
  s += "key Enter\n" + Pause(50) + "key Enter\n" + Pause(50);
  for (const char* v : {"5", "2", "20", "2"}) s += typed(v);
  s += ShotTo(home, "after.png") + "key Esc\n" + Pause(50) + "key y\n" + Pause(200) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::vector<std::string> boxes = millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  ASSERT_EQ(2u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].find("Wert zu klein: alter Wert bleibt")) << boxes[0];
  TPlateParams p{};
  const std::string block = ReadParamBytes(home.Path(), kPlateParamsBlock, 0, sizeof p);
  ASSERT_EQ(sizeof p, block.size());
  std::memcpy(&p, block.data(), sizeof p);
  const TPlateParams before = SessionPlates();
  const struct {
    const char* row;
    double value, expected;
  } rows[] = {{"width", p.width, 40},         {"height", p.height, 18},
              {"gap x", p.gapX, 6},           {"gap y", p.gapY, 4},
              {"margin left", p.marginLeft, 5}, {"margin bottom", p.marginBottom, 6},
              {"margin right", p.marginRight, 7}, {"margin top", p.marginTop, 8},
              {"count", double(p.count), 12},         {"lines", double(p.linesPerPlate), 2},
              {"border layer", double(p.borderLayer), 9}, {"text height", p.text.height, 3.5},
              {"width factor", p.text.widthFactor, 1.2}, {"slant", p.text.slant, 5},
              {"spacing", p.text.spacing, 2}, {"line spacing", p.text.lineSpacing, 20},
              {"text layer", double(p.text.layer), 2}, {"alignment", double(p.text.alignment), double(before.text.alignment)},
              {"order", double(p.order), double(before.order)}, {"border style", double(p.borderStyle), double(before.borderStyle)},
              {"capitals", double(p.text.capitals), double(before.text.capitals)}};
  for (const auto& r : rows) EXPECT_NEAR(r.expected, r.value, 1e-4) << r.row;
  EXPECT_EQ(0, std::memcmp(before.text.fontName, p.text.fontName, sizeof p.text.fontName)) << "the font kept";
}

// The plate array panel: a corner button, the four fields typed in turn,
// then its Esc button: the panel keeps its settings in block 21 and no cell
// is asked for or put out.
TEST(PlateWindowsWalk, PlateArrayPanelStoresItsSettingsAndEscOutputsNothing) {
  TempFolder home;
  PrepareWalkHome(home);
  uint8_t chosen[51] = {};
  chosen[1] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
  std::string s = StartScript() + OpenSerialPlates() + SerialEntry(5) + ShrinkTooWideLines() + "key Esc\n" +
                  Pause(100);
  // The layer panel's OK, "Weiter" past layer 1's missing tool.
  s += OpenPlateArray() + Click(812, 25) + Pause(200) + Click(443, 449) + Pause(200) + ShotTo(home, "panel.png");
  s += Click(936, 152) + Pause(50);
  s += Click(980, 185) + Pause(50);
  for (const char* v : {"60", "30", "5", "3"}) s += std::string("text ") + v + "\n" + Pause(20) + "key Enter\n" + Pause(50);
  s += ShotTo(home, "panel_set.png") + Click(970, 265) + Pause(300) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_FLOAT_EQ(60.0f, ParamFloat(home, 21, 8));
  EXPECT_FLOAT_EQ(30.0f, ParamFloat(home, 21, 12));
  EXPECT_FLOAT_EQ(5.0f, ParamFloat(home, 21, 16));
  EXPECT_FLOAT_EQ(3.0f, ParamFloat(home, 21, 20));
  EXPECT_EQ(std::string(1, '\x04'), ReadParamBytes(home.Path(), 21, 24, 1));
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(std::string::npos, transcript.find("Schild Nr.")) << transcript;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
    EXPECT_NE(".NC", entry.path().extension().string()) << entry.path();
  const TPicture panel = ReadPng(home.Path() / "panel.png");
  const TPicture set = ReadPng(home.Path() / "panel_set.png");
  ASSERT_EQ("", panel.error);
  ASSERT_EQ("", set.error);
  EXPECT_GT(PicturesDiffer(panel, set, 40, 70, 850, 760), 1000) << "the preview shows the new cells";
}

// Each of the four corner buttons makes its corner the walk's start: the
// panel left with the keyboard's Esc keeps it in block 21.
TEST(PlateWindowsWalk, PlateArrayCornerButtons) {
  TempFolder home;
  PrepareWalkHome(home);
  uint8_t chosen[51] = {};
  chosen[1] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
  ASSERT_EQ(RunHeadless(home, StartScript() + OpenSerialPlates() + SerialEntry(5) + ShrinkTooWideLines() +
                                  "key Esc\n" + Pause(100) + "close\n" + Pause(300))
                .exitCode,
            0);
  const struct {
    int corner, x, y;
  } buttons[] = {{1, 880, 136}, {2, 936, 136}, {3, 880, 152}, {4, 936, 152}};
  for (const auto& b : buttons) {
    const uint8_t other = uint8_t(b.corner % 4 + 1);
    PutParamBytes(home.Path(), 21, 24, &other, 1);
    const std::string s = StartScript() + OpenPlateArray() + Click(812, 25) + Pause(200) + Click(443, 449) +
                          Pause(200) + Click(b.x, b.y) + Pause(50) + "key Esc\n" + Pause(300) + "close\n" + Pause(300);
    ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
    EXPECT_EQ(std::string(1, char(b.corner)), ReadParamBytes(home.Path(), 21, 24, 1)) << "corner " << b.corner;
    EXPECT_EQ(std::string::npos, ReadFile(home.Path() / "transcript.txt").find("Schild Nr.")) << "corner " << b.corner;
  }
}

// Every entry of the layout functions window opens its dialog and Esc
// leaves the drawing as it was; entry 1 switches the scope to every layer
// (its caption changes) and back.
TEST(PlateWindowsWalk, LayoutFunctionsEntriesLeftWithEscKeepTheDrawing) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(PrepareLaidOutHome(home));
  const std::map<std::string, std::string> before = DrawingFiles(home);
  ASSERT_GT(before.count("Layer8.TMP"), 0u);
  ASSERT_FALSE(before.at("Layer8.TMP").empty());
  const std::string area = ReadParamBytes(home.Path(), 3, 0, 60);
  // Layer 8, the frames, made current.
  std::string s = StartScript() + Click(10, 220) + Pause(50) + OpenLayoutFunctions() + ShotTo(home, "window.png") +
                  "key Esc\n" + Pause(100);
  // Each entry from a freshly opened window: the dialog left with Esc, then
  // the window closed with Esc.
  for (int k = 2; k <= 16; ++k)
    s += OpenLayoutFunctions() + LayoutEntry(k) + ShotTo(home, "entry" + std::to_string(k) + ".png") + "key Esc\n" +
         Pause(200) + ShotTo(home, "back" + std::to_string(k) + ".png") + "key Esc\n" + Pause(200);
  s += OpenLayoutFunctions() + LayoutEntry(1) + ShotTo(home, "all_layers.png") + LayoutEntry(1) + "key Esc\n" + Pause(100) + "close\n" +
       Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_EQ(before, DrawingFiles(home));
  EXPECT_EQ(area, ReadParamBytes(home.Path(), 3, 0, 60));
  const TPicture window = ReadPng(home.Path() / "window.png");
  ASSERT_EQ("", window.error);
  for (int k = 2; k <= 16; ++k) {
    const TPicture shot = ReadPng(home.Path() / ("entry" + std::to_string(k) + ".png"));
    ASSERT_EQ("", shot.error) << k;
    EXPECT_GT(PicturesDiffer(window, shot, 0, 50, 1023, 767), 300) << "entry " << k << " shows its dialog";
    // Esc leads back to the window: its title bar and picture are drawn again.
    const TPicture back = ReadPng(home.Path() / ("back" + std::to_string(k) + ".png"));
    ASSERT_EQ("", back.error) << k;
    EXPECT_EQ(0, PicturesDiffer(window, back, 204, 288, 410, 380)) << "entry " << k << ": back in the window";
  }
  const TPicture all = ReadPng(home.Path() / "all_layers.png");
  ASSERT_EQ("", all.error);
  EXPECT_GT(PicturesDiffer(window, all, 440, 312, 595, 330), 20) << "entry 1's caption names every layer";
}

// Entry 10 shifts the current layer by the typed distances: layer 8's
// frames move 10 mm right, the texts of layer 1 and the other layers stay.
TEST(PlateWindowsWalk, LayoutFunctionsShiftMovesTheCurrentLayer) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(PrepareLaidOutHome(home));
  std::map<std::string, std::string> before = DrawingFiles(home);
  const std::string frames = before["Layer8.TMP"];
  ASSERT_EQ(16u * 65u, frames.size());
  std::string s = StartScript() + Click(10, 220) + Pause(50) + OpenLayoutFunctions() + LayoutEntry(10) +
                  "text 10\n" + Pause(20) + "key Enter\n" + Pause(50) + "text 0\n" + Pause(20) + "key Enter\n" +
                  Pause(200) + "key Esc\n" + Pause(100) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  std::map<std::string, std::string> after = DrawingFiles(home);
  const std::string moved = after["Layer8.TMP"];
  ASSERT_EQ(frames.size(), moved.size());
  for (size_t at = 0; at < frames.size(); at += 13) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::memcpy(&x0, frames.data() + at + 1, 4);
    std::memcpy(&y0, frames.data() + at + 5, 4);
    std::memcpy(&x1, moved.data() + at + 1, 4);
    std::memcpy(&y1, moved.data() + at + 5, 4);
    EXPECT_FLOAT_EQ(x0 + 10, x1) << at;
    EXPECT_FLOAT_EQ(y0, y1) << at;
  }
  before.erase("Layer8.TMP");
  after.erase("Layer8.TMP");
  EXPECT_EQ(before, after);
  // Entry 12, the centre of the alignment grid and Enter: the layout's
  // origin moves to its middle, the area and layer 8 by (-100, -50).
  s = StartScript() + Click(10, 220) + Pause(50) + OpenLayoutFunctions() + LayoutEntry(12) + Click(578, 509) +
      Pause(50) + "key Enter\n" + Pause(200) + "key Esc\n" + Pause(100) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_FLOAT_EQ(-100.0f, ParamFloat(home, 3, 15));
  EXPECT_FLOAT_EQ(-50.0f, ParamFloat(home, 3, 19));
  EXPECT_FLOAT_EQ(100.0f, ParamFloat(home, 3, 24));
  EXPECT_FLOAT_EQ(50.0f, ParamFloat(home, 3, 28));
  const std::string centred = ReadFile(home.Path() / "Layer8.TMP");
  ASSERT_EQ(moved.size(), centred.size());
  for (size_t at = 0; at < moved.size(); at += 13) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::memcpy(&x0, moved.data() + at + 1, 4);
    std::memcpy(&y0, moved.data() + at + 5, 4);
    std::memcpy(&x1, centred.data() + at + 1, 4);
    std::memcpy(&y1, centred.data() + at + 5, 4);
    EXPECT_FLOAT_EQ(x0 - 100, x1) << at;
    EXPECT_FLOAT_EQ(y0 - 50, y1) << at;
  }
}

// The text and sign window: entries 1, 2 and 3 open the background
// picture's file dialog, the layout limits and the layer choice, each left
// with Esc back into the window; entry 8 shows the help, closed with the
// right button; entry 9 ends the window. The layout area and
// the navigation flag are as before.
TEST(PlateWindowsWalk, TextSignWindowEntriesAndItsEnd) {
  TempFolder home;
  PrepareWalkHome(home);
  const std::string area = ReadParamBytes(home.Path(), 3, 0, 60);
  const std::string navigation = ReadParamBytes(home.Path(), 58, 0, 8);
  std::string s = StartScript() + ShotTo(home, "start.png") + OpenTextSignWindow() + ShotTo(home, "window.png");
  for (const int k : {1, 2, 3}) {
    s += SignEntry(k) + ShotTo(home, "entry" + std::to_string(k) + ".png") + "key Esc\n" + Pause(200);
    // Entry 3 goes on from the layer list to that layer's tool form.
    if (k == 3) s += ShotTo(home, "tool.png") + "key Esc\n" + Pause(200);
    s += ShotTo(home, "back" + std::to_string(k) + ".png");
  }
  s += SignEntry(8) + ShotTo(home, "entry8.png") + Click(500, 600, "right") + Pause(200) +
       ShotTo(home, "back8.png");
  s += SignEntry(9) + ShotTo(home, "ended.png") + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_EQ(area, ReadParamBytes(home.Path(), 3, 0, 60));
  EXPECT_EQ(navigation, ReadParamBytes(home.Path(), 58, 0, 8));
  const TPicture start = ReadPng(home.Path() / "start.png");
  const TPicture window = ReadPng(home.Path() / "window.png");
  ASSERT_EQ("", start.error);
  ASSERT_EQ("", window.error);
  // The window's title bar and entries at the right, below the module menu.
  constexpr int kWx1 = 882, kWy1 = 198, kWx2 = 1018, kWy2 = 410;
  EXPECT_GT(PicturesDiffer(start, window, kWx1, kWy1, kWx2, kWy2), 3000) << "the window is drawn";
  for (const int k : {1, 2, 3, 8}) {
    const TPicture shot = ReadPng(home.Path() / ("entry" + std::to_string(k) + ".png"));
    const TPicture back = ReadPng(home.Path() / ("back" + std::to_string(k) + ".png"));
    ASSERT_EQ("", shot.error) << k;
    ASSERT_EQ("", back.error) << k;
    EXPECT_GT(PicturesDiffer(window, shot, 0, 0, 1023, 767), 3000) << "entry " << k << " shows its dialog";
    EXPECT_EQ(0, PicturesDiffer(window, back, kWx1, kWy1, kWx2, kWy1 + 20)) << "entry " << k << ": back in the window";
  }
  const TPicture layers = ReadPng(home.Path() / "entry3.png");
  const TPicture tool = ReadPng(home.Path() / "tool.png");
  ASSERT_EQ("", tool.error);
  EXPECT_GT(PicturesDiffer(layers, tool, 40, 80, 1010, 520), 10000) << "the tool form follows the layer list";
  const TPicture ended = ReadPng(home.Path() / "ended.png");
  ASSERT_EQ("", ended.error);
  // Entries 2 and 3 done, the window's next stage: "Hilfslinien" (entry 4)
  // is drawn as the current step.
  const TPicture help = ReadPng(home.Path() / "back8.png");
  EXPECT_GT(PicturesDiffer(window, help, 910, 286, 1010, 300), 50) << "entry 4 is the current step";
  EXPECT_GT(PicturesDiffer(window, ended, kWx1, kWy1, kWx2, kWy2), 3000) << "the window is closed";
}

// Entry 1 loads a background picture through its file dialog: the shipped
// "NavFront.BMP" becomes "Hintergr.TMH"; its display form follows (ramp 3
// with the other ramp: stored as -3 at byte 11 of block 3); no to taking
// its extent as the layout area keeps the area.
TEST(PlateWindowsWalk, TextSignWindowLoadsABackgroundPicture) {
  TempFolder home;
  PrepareWalkHome(home);
  const std::string area = ReadParamBytes(home.Path(), 3, 0, 60);
  std::string s = StartScript() + OpenTextSignWindow() + SignEntry(1) + "text NavFront.BMP\n" + Pause(20) +
                  "key Enter\n" + Pause(300) + ShotTo(home, "form.png") + "key Backspace\nkey Backspace\ntext 3\n" +
                  "key Enter\nkey j\nkey Enter\n" + Pause(200) + "key n\n" + Pause(200) + ShotTo(home, "loaded.png") +
                  "key Esc\n" + Pause(100) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Hintergr.TMH"));
  EXPECT_GT(std::filesystem::file_size(home.Path() / "Hintergr.TMH"), 1000u);
  const std::string after = ReadParamBytes(home.Path(), 3, 0, 60);
  ASSERT_EQ(area.size(), after.size());
  EXPECT_EQ(area.substr(0, 11), after.substr(0, 11));
  EXPECT_EQ(area.substr(13), after.substr(13)) << "the layout area stays";
  EXPECT_EQ(std::string("\xfd\xff"), after.substr(11, 2)) << "the ramp value -3";
  const std::vector<std::string> boxes = millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].find("Hintergrundbild als Layoutfl\xc3\xa4" "che")) << boxes[0];
  EXPECT_NE(std::string::npos, boxes[0].find("|No")) << boxes[0];
}

// The window's later steps: entry 4 opens the guide line menu (Esc back
// into the window), entry 5 the text mode (its "Text beenden" back into the
// window, the milling steps now current); entries 6 and 7 trace and put out
// the plates' job.
TEST(PlateWindowsWalk, TextSignWindowGuideLinesTextsAndOutput) {
  TempFolder home;
  PrepareWalkHome(home);
  PutWalkEngravingTools(home);
  uint8_t chosen[51] = {};
  chosen[1] = chosen[8] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
  std::string s = StartScript() + OpenSerialPlates() + SerialEntry(5) + ShrinkTooWideLines() + "key Esc\n" +
                  Pause(100) + OpenTextSignWindow() + ShotTo(home, "window.png");
  s += SignEntry(4) + ShotTo(home, "guides.png") + "key Esc\n" + Pause(200) + ShotTo(home, "back4.png");
  s += SignEntry(5) + ShotTo(home, "texts.png") + Click(920, 382) + Pause(200) + ShotTo(home, "back5.png");
  s += SignEntry(6) + ShotTo(home, "trace.png");
  s += SignEntry(7) + ShotTo(home, "output.png") + "key Esc\n" + Pause(200) + ShotTo(home, "back7.png") + "key Esc\n" + Pause(200) + ShotTo(home, "back7b.png");
  s += "key Esc\n" + Pause(200) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  auto shot = [&](const char* name) { return ReadPng(home.Path() / name); };
  const TPicture window = shot("window.png"), guides = shot("guides.png"), back4 = shot("back4.png");
  const TPicture texts = shot("texts.png"), back5 = shot("back5.png"), trace = shot("trace.png");
  const TPicture output = shot("output.png"), back7 = shot("back7.png"), ended = shot("back7b.png");
  for (const TPicture* p : {&window, &guides, &back4, &texts, &back5, &trace, &output, &back7, &ended})
    ASSERT_EQ("", p->error);
  constexpr int kWx1 = 882, kWy1 = 198, kWx2 = 1018;
  auto title = [&](const TPicture& p) { return PicturesDiffer(window, p, kWx1, kWy1, kWx2, kWy1 + 20); };
  EXPECT_GT(PicturesDiffer(window, guides, 800, 260, 1020, 460), 3000) << "the guide line menu";
  EXPECT_EQ(0, title(back4)) << "Esc leads back into the window";
  EXPECT_GT(PicturesDiffer(window, texts, 856, 66, 1020, 392), 3000) << "the text mode's side menu";
  EXPECT_EQ(0, title(back5)) << "\"Text beenden\" leads back into the window";
  // The texts written, the milling steps are current: entries 6 and 7 drawn
  // as such, the first steps (entries 1 to 3) no longer.
  EXPECT_GT(PicturesDiffer(window, back5, 910, 328, 1010, 363), 50) << "entries 6 and 7 current";
  EXPECT_GT(PicturesDiffer(window, back5, 910, 223, 1010, 279), 50) << "entries 1 to 3 no longer";
  EXPECT_GT(PicturesDiffer(back5, trace, 40, 350, 850, 760), 20000) << "the tool's trace over the plates";
  EXPECT_GT(PicturesDiffer(trace, output, 430, 0, 1020, 250), 20000) << "the output's layer list";
  EXPECT_EQ(0, title(back7)) << "Esc leads back into the window";
  EXPECT_GT(title(ended), 300) << "Esc closes the window";
  for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
    EXPECT_NE(".NC", entry.path().extension().string()) << "nothing put out: " << entry.path();
}

}  // namespace plate_windows_walk_run_test
