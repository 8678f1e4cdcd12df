// The scale generator in the real torv, headless: "Bemaßen > Skala" on a
// first start and the close message leave "HS07.TMP" holding the default
// ruler; a dial made through side menus 12, 13 and 14, saved, reopened,
// written into layer 0 and milled as DIN/ISO dialect 58 (gcode-toolpath
// finds every tick cut and no rapid into the work) and as "HPGL (2D)"
// (hp2xx reads it); every item of the three side menus walked; a close in
// the label editor and "Zurück" keep the labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/text_records.h"
#include "machine/hpgl_goldens.h"
#include "milling_session.h"
#include "support/program_runner.h"
#include "text/scale_params.h"

namespace scale_generator_run_test {

namespace {

using namespace torvtest;
using millingrun::TPt;

// "Bemaßen > Skala" (page 9, line 12).
std::string OpenScaleGenerator() { return Click(165, 8) + Click(200, 222) + Pause(100); }

TEST(ScaleGeneratorRun, CloseMessageLeavesTheDefaultRulerInTheWorkFile) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string script = StartScript() + OpenScaleGenerator() + "shot " + (home.Path() / "ruler.png").string() +
                             "\nclose\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::string bytes = ReadFile(home.Path() / "HS07.TMP");
  ASSERT_EQ(500u + 11 * 160, bytes.size());
  int16_t mark = 0;
  std::memcpy(&mark, bytes.data() + 114, 2);
  EXPECT_EQ(440, mark);
  EXPECT_EQ(1, bytes[116]);
  for (int i = 0; i < 11; ++i) {
    TTextParams label;
    std::memcpy(&label, bytes.data() + 500 + 160 * i, sizeof label);
    EXPECT_FLOAT_EQ(10.0f * float(i), +label.x) << i;
    EXPECT_FLOAT_EQ(10.0f, +label.y) << i;
    EXPECT_EQ(90, +label.alignment) << i;
  }
  EXPECT_EQ(std::string::npos, ReadFile(home.Path() / "transcript.txt").find("noch nicht"));
}


// The side menu's item i (0-based).
std::string SideItem(int i) { return Click(930, 77 + 17 * i); }
// The field's text emptied and v typed.
std::string TypeValue(const std::string& v) {
  std::string s = "key End\n" + Pause(20);
  for (int i = 0; i < 12; ++i) s += "key Backspace\n" + Pause(5);
  return s + "text " + v + "\n" + Pause(50);
}
// Side menu 13 (dial) and 14 (labels): the items the session uses.
constexpr int kRadius = 1, kLevel3 = 7, kLabels = 14, kLinear = 15, kSave = 17, kWrite = 19;
constexpr int kHeight = 3, kNumbering = 12, kLabelsBack = 15;
constexpr int kOpenLinear = 15;  // side menu 12

// The dial of the session: in layer 0 with the tool table loaded,
// centre (60, 40), radius 40 from 180 to 0 degrees, levels 10 (labelled)
// and 5, labels 4 high numbered 0, 10 .. 180; saved, the ruler chosen, the
// file opened again, written into the current layer; then milled directly
// as "HPGL (2D)" and as DIN/ISO dialect 58 (each output warns once that the
// dial reaches beyond the 100 mm layout).
constexpr double kCentreX = 60, kCentreY = 40;
class ScaleDialRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    WriteFile(home_->Path() / "FRAESER.WZB", millingrun::ToolTableFile());
    using script::Key;
    const std::string shots = home_->Path().string() + "/";
    std::string s = StartScript() + millingrun::LayerBar(0) + millingrun::kLoadTools + "text FRAESER.WZB\n" +
                    Pause(50) + Key("Enter") + OpenScaleGenerator();
    s += SideItem(kLabels) /* 9913 on side menu 12 */;
    s += SideItem(0) + "text 60 40\n" + Pause(50) + Key("Enter");
    s += SideItem(kRadius) + TypeValue("40") + Key("Enter");
    s += SideItem(kLevel3) + TypeValue("0") + Key("F1") + "shot " + shots + "dial.png\n";
    s += SideItem(kLabels) + SideItem(kHeight) + TypeValue("4") + Key("Enter");
    s += SideItem(kNumbering) + TypeValue("0") + Key("Tab") + TypeValue("10") + Key("F1");
    s += SideItem(kLabelsBack) + "shot " + shots + "numbered.png\n";
    s += SideItem(kSave) + "text DIAL\n" + Pause(50) + Key("Enter");
    s += SideItem(kLinear) + "shot " + shots + "ruler.png\n";
    s += SideItem(kOpenLinear) + "text DIAL.SKA\n" + Pause(50) + Key("Enter") + "shot " + shots + "opened.png\n";
    s += SideItem(kWrite);
    // "Datei > Direkt fräsen", the output button, the layout warning; the
    // export menu at the top right: "Alle ...", "HP-GL 2D/3D", "HPGL (2D)".
    const std::string output = millingrun::kDirectMilling + millingrun::kOutput + Key("Enter");
    s += output + Click(965, 166) + Click(935, 297) + Click(910, 302) + "text PLOT\n" + Pause(50) + Key("Enter");
    s += Key("Esc") + Key("Esc");
    // Again: "Alle ...", "DIN/ISO", dialect 58 three pages down.
    s += output + Click(960, 166) + Click(920, 591) + millingrun::kDialectPageDown + millingrun::kDialectPageDown +
         millingrun::kDialectPageDown + millingrun::DialectRow(58 - 45) + millingrun::kDialectOk;
    s += "text D58\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
    run_ = RunHeadless(*home_, s + "close\n" + Pause(300));
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override { ASSERT_EQ(run_.exitCode, 0); }
  static std::string File(const char* name) { return ReadFile(home_->Path() / name); }
  static TTextParams Label(const std::string& bytes, int i) {
    TTextParams label{};
    if (bytes.size() >= size_t(500 + 160 * (i + 1))) std::memcpy(&label, bytes.data() + 500 + 160 * i, sizeof label);
    return label;
  }
  // Tick i (0 .. 36) at 180 - 5 i degrees from radius 40 out to 48 (level 1,
  // even i) or 45 (level 2).
  static std::pair<TPt, TPt> Tick(int i) {
    const double a = (180.0 - 5.0 * i) * std::acos(-1.0) / 180.0;
    const double outer = 40.0 + (i % 2 == 0 ? 8.0 : 5.0);
    return {{kCentreX + 40.0 * std::cos(a), kCentreY + 40.0 * std::sin(a)},
            {kCentreX + outer * std::cos(a), kCentreY + outer * std::sin(a)}};
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
};

TEST_F(ScaleDialRun, TheWorkFileHoldsNineteenNumberedLabelsOfTheDial) {
  const std::string bytes = File("HS07.TMP");
  ASSERT_EQ(500u + 19 * 160, bytes.size());
  int16_t mark = 0;
  std::memcpy(&mark, bytes.data() + 114, 2);
  EXPECT_EQ(440, mark);
  EXPECT_EQ(2, bytes[116]) << "the file opened brought the dial back";
  for (int i = 0; i < 19; ++i) {
    const TTextParams label = Label(bytes, i);
    EXPECT_EQ(std::to_string(10 * i), std::string(reinterpret_cast<const char*>(label.text + 1), label.text[0])) << i;
    EXPECT_FLOAT_EQ(4.0f, +label.height) << i;
  }
  EXPECT_EQ(bytes, File("DIAL.SKA"));
}

TEST_F(ScaleDialRun, TheDinIsoProgramCutsEveryTickAndNoRapidEntersTheWork) {
  std::string out;
  const std::vector<millingrun::TToolMove> moves = millingrun::ReadToolMoves(home_->Path() / "D58.NC", out);
  ASSERT_GT(moves.size(), 74u) << out;
  std::vector<std::pair<TPt, TPt>> cuts;
  TPt last{0, 0};
  for (const millingrun::TToolMove& m : moves) {
    const TPt to{m.x, m.y};
    if (m.motion == "G0") EXPECT_GE(+m.z, 0.0) << "rapid into the work to " << m.x << " " << m.y;
    else if (m.z < 0) cuts.push_back({last, to});
    last = to;
  }
  auto near = [](TPt a, TPt b) { return std::fabs(a.x - b.x) <= 1e-3 && std::fabs(a.y - b.y) <= 1e-3; };
  for (int i = 0; i < 37; ++i) {
    const auto [inner, outer] = Tick(i);
    bool cut = false;
    for (const auto& [a, b] : cuts) cut = cut || (near(a, inner) && near(b, outer)) || (near(a, outer) && near(b, inner));
    EXPECT_TRUE(cut) << "tick " << i << " is not cut";
  }
}

TEST_F(ScaleDialRun, Hp2xxReadsThePlot) {
  fs::path plot;
  for (const auto& e : fs::directory_iterator(home_->Path()))
    if (e.path().stem() == "PLOT") plot = e.path();
  ASSERT_FALSE(plot.empty());
  const std::string bytes = ReadFile(plot);
  EXPECT_NE(std::string::npos, bytes.find("PD")) << "the plot draws";
  const int rc = hpgltest::RunProgram({"hp2xx", "-q", "-m", "hpgl", "-f", (home_->Path() / "hp2xx.out").string(),
                                       plot.string()},
                                      home_->Path() / "hp2xx.log");
  EXPECT_EQ(rc, 0) << ReadFile(home_->Path() / "hp2xx.log");
}

TEST_F(ScaleDialRun, OpeningTheFileBroughtBackSideMenu13) {
  const TPicture dial = ReadPng(home_->Path() / "numbered.png");
  const TPicture ruler = ReadPng(home_->Path() / "ruler.png");
  const TPicture opened = ReadPng(home_->Path() / "opened.png");
  // The side panel's items 1 .. 4: radius, start, end and tick position.
  EXPECT_EQ(0, CountChanged(dial, opened, 856, 86, 1020, 152));
  EXPECT_GT(CountChanged(ruler, opened, 856, 86, 1020, 152), 100);
}

TEST_F(ScaleDialRun, TheLayerHolds37TicksWhereTheDialPutsThemAndTheLabelsOffThem) {
  // Layer 0, chosen before, is the one layer file filled.
  std::string bytes;
  int filled = 0;
  for (int n = 0; n <= 50; ++n) {
    const std::string layer = ReadFile(home_->Path() / ("Layer" + std::to_string(n) + ".TMP"));
    if (!layer.empty()) bytes = layer, ++filled;
  }
  ASSERT_EQ(1, filled);
  const std::vector<TFileRecord> records = ParseRecords(bytes, 0, bytes.size());
  ASSERT_GT(records.size(), 74u);
  for (int i = 0; i < 37; ++i) {
    const auto [inner, outer] = Tick(i);
    const TFileRecord& from = records[size_t(2 * i)];
    const TFileRecord& to = records[size_t(2 * i + 1)];
    EXPECT_EQ(11, +from.type) << i;
    EXPECT_EQ(10, +to.type) << i;
    EXPECT_NEAR(+inner.x, +from.x, 1e-4) << i;
    EXPECT_NEAR(+inner.y, +from.y, 1e-4) << i;
    EXPECT_NEAR(+outer.x, +to.x, 1e-4) << i;
    EXPECT_NEAR(+outer.y, +to.y, 1e-4) << i;
  }
  // The glyphs: beyond the ticks' ends, each near the point of a label (at
  // radius 50 on a labelled tick), every label showing strokes.
  std::vector<int> strokes(19, 0);
  for (size_t r = 74; r < records.size(); ++r) {
    const TFileRecord& g = records[r];
    if (g.type != 10 && g.type != 11) continue;
    EXPECT_GT(std::hypot(g.x - kCentreX, g.y - kCentreY), 48.0 + 0.1) << "a glyph on the ticks at " << g.x << " " << g.y;
    int nearest = 0;
    double best = 1e9;
    for (int k = 0; k < 19; ++k) {
      const double a = (180.0 - 10.0 * k) * std::acos(-1.0) / 180.0;
      const double d = std::hypot(g.x - kCentreX - 50.0 * std::cos(a), g.y - kCentreY - 50.0 * std::sin(a));
      if (d < best) best = d, nearest = k;
    }
    EXPECT_LT(best, 12.0) << g.x << " " << g.y;
    ++strokes[size_t(nearest)];
  }
  for (int k = 0; k < 19; ++k) EXPECT_GT(strokes[size_t(k)], 2) << "label " << k;
}

// Every item of side menus 12, 13 and 14 once, each popup answered; the
// values the items set reach "HS07.TMP" (written with the scale).
class ScaleMenuWalkRun : public ::testing::Test {
 protected:
  static std::string Shot(const char* name) { return "shot " + (home_->Path() / name).string() + "\n"; }
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    using script::Key;
    std::string s = StartScript() + OpenScaleGenerator();
    // Side menu 12, the ruler.
    s += SideItem(0) + "text 5 7\n" + Pause(50) + Key("Enter");
    s += SideItem(1) + TypeValue("120") + Key("Enter");
    s += SideItem(2) + TypeValue("15") + Key("Enter");
    // Popups open with the entry under the mouse (their first) highlighted.
    s += SideItem(3) + Key("Down") + Key("Down") + Key("Enter");                      // 'U'
    s += SideItem(7) + TypeValue("2") + Key("F1");                                    // level 4
    s += SideItem(9) + Key("Down") + Key("Enter") + TypeValue("7") + Key("Enter");    // arcsine, 7
    s += SideItem(10) + TypeValue("-5") + Key("Enter");
    s += SideItem(11) + Key("Down") + Key("Enter");                                   // 'V'
    s += SideItem(12) + Key("Enter");                                                 // 'P'
    s += SideItem(20) + Shot("ruler.png");
    s += SideItem(15) + Shot("open.png") + Key("Esc");
    s += SideItem(16) + Shot("save.png") + Key("Esc");
    s += SideItem(17) + Shot("folder.png") + Key("Esc");
    s += SideItem(19) + Shot("layers.png") + Key("Esc");
    s += SideItem(21) + Click(100, 100) + Click(700, 700) + Shot("zoomed.png");
    s += SideItem(22) + Shot("settings.png") + Click(785, 150);  // its cancel button
    s += SideItem(20) + Shot("viewed.png");
    // Side menu 13, the dial.
    s += SideItem(14) + SideItem(1) + TypeValue("30") + Key("Enter");
    s += SideItem(2) + TypeValue("90") + Key("Enter") + SideItem(3) + TypeValue("-90") + Key("Enter");
    s += SideItem(4) + Key("Enter");                                                  // 'I'
    // Side menu 14, the labels.
    s += SideItem(14) + Shot("labels.png");
    s += SideItem(0) + "text A\n" + Pause(50) + Key("Enter");
    s += SideItem(1) + Shot("fonts.png") + Key("Esc");
    s += SideItem(2) + Key("Enter");                                                  // 'G'
    s += SideItem(3) + TypeValue("3") + Key("Enter");
    s += SideItem(4) + TypeValue("1.5") + Key("Enter");
    s += SideItem(5) + TypeValue("20") + Key("Enter");
    s += SideItem(6) + TypeValue("10") + Key("Enter");
    s += SideItem(7) + TypeValue("1") + Key("Enter");
    s += SideItem(8) + SideItem(8) + SideItem(9) + SideItem(9) + SideItem(9) + SideItem(8);
    s += SideItem(10) + SideItem(11) + Key("n");
    s += SideItem(12) + Shot("numbering.png") + Key("Esc");
    s += SideItem(13) + SideItem(14) + Click(100, 100) + Click(700, 700);
    s += SideItem(15);
    // Back on side menu 13: the ruler and the dial again, then written.
    s += SideItem(15) + SideItem(14) + SideItem(19) + Shot("written.png");
run_ = RunHeadless(*home_, s + "close\n" + Pause(300));
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override { ASSERT_EQ(run_.exitCode, 0); }
  static TPicture Picture(const char* name) { return ReadPng(home_->Path() / name); }
  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
};

TEST_F(ScaleMenuWalkRun, TheValuesOfEveryItemReachTheWorkFile) {
  const std::string bytes = ReadFile(home_->Path() / "HS07.TMP");
  ASSERT_GE(bytes.size(), 500u);
  TScaleParams p;
  std::memcpy(&p, bytes.data(), sizeof p);
  EXPECT_EQ(5.0f, +p.originX);
  EXPECT_EQ(7.0f, +p.originY);
  EXPECT_EQ(120.0f, +p.length);
  EXPECT_EQ(15.0f, +p.lineAngle);
  EXPECT_EQ('U', +p.linearPosition);
  EXPECT_EQ(2.0f, +p.levels[3].spacing);
  EXPECT_EQ(1, +p.distribution);
  EXPECT_EQ(7, +p.asinCount);
  EXPECT_EQ(-5.0f, +p.labelDistance);
  EXPECT_EQ('V', +p.orientation);
  EXPECT_EQ('P', +p.direction);
  EXPECT_EQ(30.0f, +p.radius);
  EXPECT_EQ(90.0f, +p.startAngle);
  EXPECT_EQ(-90.0f, +p.endAngle);
  EXPECT_EQ('I', +p.circularPosition);
  EXPECT_EQ(2, +p.mode);
  // Levels 1 .. 4 in use: the arcsine labels at c = -4, 0 and 4.
  ASSERT_EQ(500u + 3 * 160, bytes.size());
  for (int i = 0; i < 3; ++i) {
    TTextParams l;
    std::memcpy(&l, bytes.data() + 500 + 160 * i, sizeof l);
    EXPECT_EQ(i == 0 ? "A" : "", std::string(reinterpret_cast<const char*>(l.text + 1), l.text[0])) << i;
    EXPECT_EQ('G', +l.capitals) << i;
    EXPECT_EQ(3.0f, +l.height) << i;
    EXPECT_EQ('B', +l.kind) << i;
    EXPECT_EQ(20.0f, +l.textWidth) << i;
    EXPECT_EQ(10.0f, +l.slant) << i;
    EXPECT_EQ(1.0f, +l.spacing) << i;
  }
}

TEST_F(ScaleMenuWalkRun, EveryDialogShowedAndWentAgain) {
  const TPicture ruler = Picture("ruler.png");
  // The file dialogs, the layer list and the settings over the drawing.
  for (const char* name : {"open.png", "save.png", "folder.png", "layers.png", "settings.png"})
    EXPECT_GT(CountChanged(ruler, Picture(name), 100, 100, 800, 600), 5000) << name;
  EXPECT_EQ(0, CountChanged(ruler, Picture("viewed.png"), 40, 70, 850, 760)) << "each dialog gave its screen back";
  EXPECT_GT(CountChanged(ruler, Picture("zoomed.png"), 40, 60, 850, 760), 1000);
  const TPicture labels = Picture("labels.png");
  EXPECT_GT(CountChanged(labels, Picture("fonts.png"), 430, 70, 850, 300), 5000);
  EXPECT_GT(CountChanged(labels, Picture("numbering.png"), 0, 48, 312, 190), 5000);
}

// The ruler's preview, 150 mm long, at the origin moved to (20, 20), then
// written into the layer: the screen keeps no tick of the old preview. Painted over in the
// paper colour, its ticks beyond the layout's right edge stood white on the
// grey beside it and its line cut the layout's lower frame.
TEST(ScaleGeneratorRun, TheWrittenRulerLeavesNoPreviewTickBehind) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const fs::path shot = home.Path() / "written.png";
  std::string s = StartScript() + Click(10, 61) /* layer 0 */ + OpenScaleGenerator();
  s += SideItem(1) + TypeValue("150") + script::Key("Enter");  // beyond the layout's right edge
  s += SideItem(0) + "text 20 20\n" + Pause(50) + script::Key("Enter");
  s += SideItem(18) + Pause(100) + "shot " + shot.string() + "\n";
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  ASSERT_GT(ReadFile(home.Path() / "Layer0.TMP").size(), 13u * 50) << "the ruler is in the layer";
  const TPicture picture = ReadPng(shot);
  ASSERT_TRUE(picture.error.empty()) << picture.error;
  // Right of the layout, below the written ruler: only the grey beside it.
  const uint32_t beside = picture.At(800, 300);
  int stray = 0;
  for (int y = 680; y <= 765; ++y)
    for (int x = 740; x <= 850; ++x) stray += picture.At(x, y) != beside;
  EXPECT_EQ(stray, 0);
  // The layout's lower frame runs whole under where the old ruler stood.
  const uint32_t frame = picture.At(40, 600);
  int frameGaps = 0;
  for (int x = 60; x <= 720; ++x) frameGaps += picture.At(x, 762) != frame;
  EXPECT_EQ(frameGaps, 0);
}

// The close message while the label editor runs leaves it as "Zurück" does:
// the labels' new height in "HS07.TMP"; "Zurück" of side menu 12 the same.
TEST(ScaleGeneratorRun, CloseInTheLabelEditorAndLeavingKeepTheLabels) {
  for (const bool close : {true, false}) {
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    CopyShippedFiles(home.Path());
    std::string s = StartScript() + OpenScaleGenerator() + SideItem(13) + SideItem(3) + TypeValue("6") +
                    script::Key("Enter");
    if (!close) s += SideItem(15) + SideItem(23);
    ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
    const std::string bytes = ReadFile(home.Path() / "HS07.TMP");
    ASSERT_EQ(500u + 11 * 160, bytes.size()) << close;
    for (int i = 0; i < 11; ++i) {
      TTextParams label;
      std::memcpy(&label, bytes.data() + 500 + 160 * i, sizeof label);
      EXPECT_EQ(6.0f, +label.height) << i << " " << close;
    }
  }
}

// The level panel of the ruler's level 1 walked by keys (the shape hint
// shows while the shape row is edited, the preview follows the shape), the
// numbering panel confirmed with its OK button, and label texts typed with
// Down and Up stepping between the labels.
TEST(ScaleGeneratorRun, LevelAndNumberingPanelsAndArrowKeysInTheLabelText) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  using script::Key;
  const auto shot = [&](const char* name) { return "shot " + (home.Path() / name).string() + "\n"; };
  const std::string idle = "idle\n";
  std::string s = StartScript() + OpenScaleGenerator() + SideItem(4) + Pause(50) + idle + shot("level.png");
  s += Key("Enter") + Pause(50) + idle + shot("hint.png");
  // The list opens with its first entry (no tick) under the mouse.
  s += Key("F2") + Pause(50) + idle + Key("Down") + idle + Key("Down") + idle + Key("Enter") + Pause(50) + idle + shot("rectangle.png");
  s += Key("Up") + idle + TypeValue("20") + Key("Enter") + idle + Key("Enter") + idle + TypeValue("9") +
       Key("Enter") + idle + TypeValue("1.5") + Click(378, 78) + Pause(50);
  // The label editor: 6 labels on the 100 mm ruler, numbered 5, 8, ...
  s += SideItem(13) + SideItem(12) + Pause(50) + idle + shot("numbering.png") + TypeValue("5") + Key("Down") + idle +
       TypeValue("3") + Click(274, 62) + Pause(50);
  s += SideItem(0) + Pause(50) + idle + "text A\n" + idle + Key("Down") + Pause(50) + idle + "text B\n" + idle +
       Key("Up") + Pause(50) + idle + Key("Up") + Pause(50) + idle + "text Z\n" + idle + Key("Enter") + Pause(50);
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  const TPicture level = ReadPng(home.Path() / "level.png"), hint = ReadPng(home.Path() / "hint.png"),
                 rectangle = ReadPng(home.Path() / "rectangle.png");
  // The hint line (panel row 8) and the preview box beside the rows.
  EXPECT_GT(CountChanged(level, hint, 16, 192, 400, 207), 50);
  EXPECT_EQ(0, CountChanged(hint, rectangle, 16, 192, 400, 207));
  EXPECT_GT(CountChanged(hint, rectangle, 241, 99, 302, 157), 10);
  EXPECT_GT(CountChanged(level, ReadPng(home.Path() / "numbering.png"), 0, 48, 312, 190), 5000);
  const std::string bytes = ReadFile(home.Path() / "HS07.TMP");
  ASSERT_EQ(500u + 6 * 160, bytes.size());
  TScaleParams p;
  std::memcpy(&p, bytes.data(), sizeof p);
  EXPECT_EQ(20.0f, +p.levels[0].spacing);
  EXPECT_EQ(2, +p.levels[0].shape);
  EXPECT_EQ(9.0f, +p.levels[0].tickLength);
  EXPECT_EQ(1.5f, +p.levels[0].tickWidth);
  EXPECT_EQ('J', +p.levels[0].label);
  EXPECT_EQ(5, +p.firstNumber);
  EXPECT_EQ(3, +p.numberStep);
  const char* texts[] = {"5AZ", "8B", "11", "14", "17", "20"};
  for (int i = 0; i < 6; ++i) {
    TTextParams l;
    std::memcpy(&l, bytes.data() + 500 + 160 * i, sizeof l);
    EXPECT_EQ(texts[i], std::string(reinterpret_cast<const char*>(l.text + 1), l.text[0])) << i;
  }
}

// A ruler whose only labelled level is switched to no labels, saved as
// RULER.SKA (the head alone, 500 bytes), its length changed, and the file
// opened again: the saved ruler comes back whole, without message 2042.
TEST(ScaleGeneratorRun, AScaleSavedWithoutLabelsOpensAgain) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  using script::Key;
  std::string s = StartScript() + OpenScaleGenerator();
  // Level 1's panel: spacing, shape, length, width, then its labels: "Nein".
  s += SideItem(4) + Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter") + "text N\n" + Pause(50) + Key("F1");
  s += SideItem(16) + "text RULER\n" + Pause(50) + Key("Enter");
  s += SideItem(1) + TypeValue("50") + Key("Enter");
  s += SideItem(15) + "text RULER.SKA\n" + Pause(50) + Key("Enter");
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  const std::string saved = ReadFile(home.Path() / "RULER.SKA");
  ASSERT_EQ(500u, saved.size()) << "the ruler saved without labels";
  TScaleParams p;
  std::memcpy(&p, saved.data(), sizeof p);
  EXPECT_EQ('N', +p.levels[0].label);
  EXPECT_EQ(100.0f, +p.length);
  EXPECT_EQ(std::string::npos, ReadFile(home.Path() / "transcript.txt").find(BuiltMessageText(2042)));
  const std::string work = ReadFile(home.Path() / "HS07.TMP");
  ASSERT_EQ(500u, work.size());
  std::memcpy(&p, work.data(), sizeof p);
  EXPECT_EQ(100.0f, +p.length) << "the opened file's length, not the one typed after saving";
}

}  // namespace

}  // namespace scale_generator_run_test
