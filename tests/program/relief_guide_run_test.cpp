// The relief work guide in the real program, headless, through the
// "Module" menu (Module -> Reliefassistent, code 9915).
//
// A first start: a start tool file of two tools written beside the program
// fills slots 0 and 1 of an empty tool table (python3 reads them out of
// "TORV.PAR"); a table with slot 0 defined takes nothing; block 25 with its
// three markers below 0 gets the guide's start values, with one marker at 0
// it keeps its bytes.
//
// The five steps: a grey BMP typed into the panel's "IMPORT" dialog is the
// current relief as numpy reads the picture, and the panel marks step 1;
// "IMPORT" at step 1 does nothing. A second run moves on with "weiter",
// filters by the median (numpy), mirrors in X (numpy), mills with block 25
// preset (the dialog confirmed) and exports DIN/ISO dialect 0: gcode-toolpath
// reads the program, every cut lies within the relief's box, the panel is
// back at step 0; "EndNavig" and the bar's "Ende" leave the guide. The
// screens go to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "relief/machining/layer_milling_block.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "milling_session.h"
#include "relief_session.h"

namespace relief_guide_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Module -> Reliefassistent.
const std::string kEnterGuide = Click(415, 8) + Click(436, 51) + Pause(300);
// Row k (1..9) of the navigation panel.
std::string PanelRow(int k) { return Click(760, 230 + 21 * (k - 1)) + Pause(300); }
// The guide's side menu (page 15): "Ende" is its line 12.
const std::string kLeaveGuide = SideItem(11);
constexpr int kImport = 1, kFilter = 2, kMirror = 3, kMill = 4, kExport = 5, kNext = 6, kEnd = 9;
// The filter menu's "Medianfilter" and the mirror menu's "Spiegeln in X",
// as they open beside their panel rows.
const std::string kMedian = Click(870, 277) + Pause(300);
const std::string kMirrorX = Click(820, 277) + Pause(300);
// The export menu's line to all formats below the guide's side menu, "DIN/ISO", the dialect list's
// first row and OK.
const std::string kAllFormats = Click(965, 382), kDinIso = Click(920, 667);
const std::string kDialectRow0 = Click(400, 104), kDialectOk = Click(690, 312);

template <typename T>
std::string BytesOf(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

TToolRecord BallTool(const char* name, float ball, int16_t station) {
  TToolRecord t;
  SetToolRecordDefaults(t, station);
  SetToolNameText(t, name);
  t.ballRadius = ball;
  t.shankRadius = ball;
  t.plungeDepth = 5;
  t.clearanceHeight = 1;
  t.changeStation = station;
  return t;
}

fs::path GuideChecker() { return fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_guide.py"; }
fs::path ReliefChecker() { return fs::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "check_relief.py"; }
fs::path PictureChecker() { return fs::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_pictures.py"; }

class ReliefGuideRun : public ReliefSessionTest {
 protected:
  void TearDown() override {
    KeepTrialShots(home_, "guide_", {"RELAR0.TMR", "RELAR0.BAK", "RELIEF.TXT", "transcript.txt"});
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  void WriteHomeFile(const char* name, const std::string& bytes) const { WriteFile(home_.Path() / name, bytes); }
  std::string Run(const std::string& lines) {
    const TRunResult run = RunHeadless(home_, StartScript() + "wait 10\n" + lines + "close\n" + Pause(300));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = Read("transcript.txt");
    EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
    return transcript;
  }
  ::testing::AssertionResult Python(const fs::path& script, const std::vector<std::string>& args) const {
    const TContourCheck run = RunPythonScript(script.string(), args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << script.filename() << " " << args[0] << ": " << run.out;
  }
  void PutBlock25Markers(int16_t roughing, int16_t intermediate, int16_t finishing) const {
    for (int i = 0; i < 3; ++i) {
      const int16_t v = i == 0 ? roughing : i == 1 ? intermediate : finishing;
      PutParamBytes(home_.Path(), kLayerMillingBlock, 29 * i, &v, 2);
    }
  }
};

// --- first start ----------------------------------------------------------------------------------

TEST_F(ReliefGuideRun, AFirstStartTakesTheStartToolsAndTheMillingStartValues) {
  // The start tool file: a 204-byte note and two tool records.
  std::string file(204, '\0');
  file[0] = 4;
  std::memcpy(&file[1], "Test", 4);
  const TToolRecord first = BallTool("Kugel 3", 1.5f, 1), second = BallTool("Kugel 1", 0.5f, 2);
  file += BytesOf(first) + BytesOf(second);
  WriteHomeFile("StartWerkz.WZB", file);
  WriteHomeFile("expected_tools.bin", BytesOf(first) + BytesOf(second));
  std::vector<TToolRecord> empty(kToolCount);
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(empty[size_t(i)], int16_t(i % 16));
  PutParamBytes(home_.Path(), kToolTableBlock, 0, empty.data(), empty.size() * sizeof(TToolRecord));
  PutBlock25Markers(-1, -1, -1);
  Run(kEnterGuide + Shot(home_, "first_panel.png") + Key("Esc") + kLeaveGuide);
  const std::string offset15 = std::to_string(GetParamBlockOffset(kToolTableBlock));
  EXPECT_TRUE(Python(GuideChecker(), {"tools", Path("TORV.PAR"), offset15, Path("expected_tools.bin")}));
  EXPECT_TRUE(Python(GuideChecker(), {"empty", Path("TORV.PAR"), offset15, "2"}));
  const std::string offset25 = std::to_string(GetParamBlockOffset(kLayerMillingBlock));
  EXPECT_TRUE(Python(GuideChecker(), {"start", Path("TORV.PAR"), offset25}));
  EXPECT_EQ(ReadPng(home_.Path() / "first_panel.png").error, "");

  // Slot 0 defined: nothing taken; one marker at 0: block 25 keeps its bytes.
  const TToolRecord own = BallTool("Eigenes", 2.0f, 5);
  PutParamBytes(home_.Path(), kToolTableBlock, 0, empty.data(), empty.size() * sizeof(TToolRecord));
  PutParamBytes(home_.Path(), kToolTableBlock, 0, BytesOf(own));
  WriteHomeFile("expected_tools.bin", BytesOf(own));
  PutBlock25Markers(-1, 0, -1);
  const std::string before25 = ReadParamBytes(home_.Path(), kLayerMillingBlock, 0, 87);
  Run(kEnterGuide + Key("Esc") + kLeaveGuide);
  EXPECT_TRUE(Python(GuideChecker(), {"tools", Path("TORV.PAR"), offset15, Path("expected_tools.bin")}));
  EXPECT_TRUE(Python(GuideChecker(), {"empty", Path("TORV.PAR"), offset15, "1"}));
  EXPECT_EQ(ReadParamBytes(home_.Path(), kLayerMillingBlock, 0, 87), before25);
}

// --- the five steps -------------------------------------------------------------------------------

TEST_F(ReliefGuideRun, FiveStepsFromAGreyPictureToADinIsoProgram) {
  ASSERT_TRUE(Python(GuideChecker(), {"picture", Path("GRAU.BMP")}));
  // Import: the picture's size form cancelled keeps the relief; "IMPORT"
  // again at step 1 opens no dialog.
  std::string s = kEnterGuide + Shot(home_, "step0.png") + PanelRow(kImport) + "text " +
                  plat::DosPathOf(Path("GRAU.BMP")) + "\n" + Pause(50) + "key Enter\n" + Pause(300) + Key("Esc") +
                  Pause(300) + Shot(home_, "step1.png") + PanelRow(kImport) + Shot(home_, "step1_again.png");
  s += PanelRow(kEnd) + kLeaveGuide;
  Run(s);
  ASSERT_TRUE(Python(PictureChecker(), {"import", Path("RELAR0.TMR"), Path("GRAU.BMP"), "grey", "0.02"}));
  const TPicture once = ReadPng(home_.Path() / "step1.png"), again = ReadPng(home_.Path() / "step1_again.png");
  ASSERT_EQ(once.error, "");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(CountChanged(once, again, 0, 0, 1023, 767), 0) << "IMPORT at step 1 changed the screen";
  // The panel marks the current row: "IMPORT" black at step 0, "Filtern" at step 1.
  EXPECT_GT(CountChanged(ReadPng(home_.Path() / "step0.png"), once, 715, 222, 850, 262), 0);
  WriteFile(home_.Path() / "IMPORTED.TMR", Read("RELAR0.TMR"));

  // Both ball tools in the table, roughing in two layers and finishing by
  // 'R' in block 25, smoothing off.
  PutParamBytes(home_.Path(), kToolTableBlock, 0, BytesOf(BallTool("Kugel 3", 1.5f, 1)));
  PutParamBytes(home_.Path(), kToolTableBlock, int(sizeof(TToolRecord)), BytesOf(BallTool("Kugel 1", 0.5f, 2)));
  TLayerMillingBlock b;
  std::memcpy(&b, ReadParamBytes(home_.Path(), kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
  b.slots[kRoughingSlot].tool = 0;
  b.slots[kRoughingSlot].letter = 'K';
  b.slots[kRoughingSlot].layers = 2;
  b.slots[kFinishingSlot].tool = 1;
  b.slots[kFinishingSlot].letter = 'R';
  BlockBytes(b)[kSmoothingByte] = 0;
  PutParamBytes(home_.Path(), kLayerMillingBlock, 0, BytesOf(b));

  // Each entry starts at step 0: "weiter" walks to the step. The relief
  // module's backup does not outlive the program, so each step is a run.
  Run(kEnterGuide + PanelRow(kNext) + Shot(home_, "next.png") + PanelRow(kFilter) + kMedian +
      Shot(home_, "step2.png") + PanelRow(kEnd) + kLeaveGuide);
  EXPECT_TRUE(Python(ReliefChecker(), {"median", Path("RELAR0.TMR"), Path("IMPORTED.TMR")}));
  WriteFile(home_.Path() / "FILTERED.TMR", Read("RELAR0.TMR"));
  Run(kEnterGuide + PanelRow(kNext) + PanelRow(kNext) + PanelRow(kMirror) + kMirrorX + Shot(home_, "step3.png") +
      PanelRow(kEnd) + kLeaveGuide);
  EXPECT_TRUE(Python(ReliefChecker(), {"transform", Path("RELAR0.TMR"), Path("FILTERED.TMR"), "flipx"}));

  s = Shot(home_, "main.png") + kEnterGuide + PanelRow(kNext) + PanelRow(kNext) + PanelRow(kNext);
  s += PanelRow(kMill) + Shot(home_, "dialog.png") + "key F1\n" + Pause(300) + Shot(home_, "milled.png");
  s += Key("Esc") + Pause(300) + Shot(home_, "step4.png");
  s += PanelRow(kExport) + Shot(home_, "export.png") + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += Shot(home_, "name.png") + "text RELIEF\n" + Pause(50) + "key Enter\n" + Pause(300) + Key("Esc") + Key("Esc") +
       Shot(home_, "exported.png");
  s += PanelRow(kEnd) + Shot(home_, "ended.png") + kLeaveGuide + Shot(home_, "left.png");
  Run(s);

  const fs::path program = home_.Path() / "RELIEF.TXT";
  ASSERT_TRUE(fs::exists(program)) << Read("transcript.txt");
  const std::vector<millingrun::TToolMove> moves = millingrun::ReadToolMoves(program);
  ASSERT_FALSE(moves.empty());
  TReliefHeader h;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_GE(relief.size(), sizeof h);
  std::memcpy(&h, relief.data(), sizeof h);
  const double x1 = h.originX + (h.cellsPerRow - 1) * double(h.stepX), y1 = h.originY + (h.rows - 1) * double(h.stepY);
  int cuts = 0;
  for (const millingrun::TToolMove& m : moves) {
    if (m.motion == "G0") continue;
    ++cuts;
    EXPECT_GE(m.x, h.originX - 0.001) << m;
    EXPECT_LE(m.x, x1 + 0.001) << m;
    EXPECT_GE(m.y, h.originY - 0.001) << m;
    EXPECT_LE(m.y, y1 + 0.001) << m;
  }
  EXPECT_GT(cuts, 100);
  // The export ended the job: the panel is back at step 0, as at the start.
  const TPicture start = ReadPng(home_.Path() / "step0.png"), exported = ReadPng(home_.Path() / "exported.png");
  ASSERT_EQ(exported.error, "");
  EXPECT_EQ(CountChanged(start, exported, 715, 222, 850, 410), 0) << "the panel's rows at step 0";
  // Nothing left behind: after milling the prompt strip is empty again (as
  // at the start), and after the export menu left by Esc the relief shows
  // again, not a view painted black.
  const TPicture step4 = ReadPng(home_.Path() / "step4.png");
  ASSERT_EQ(step4.error, "");
  EXPECT_EQ(CountChanged(start, step4, 0, 20, 840, 48), 0) << "the milling's prompt strip";
  int black = 0;
  for (int y = 100; y < 740; y += 4)
    for (int x = 50; x < 600; x += 4) black += (exported.At(x, y) & 0xFFFFFF) == 0;
  EXPECT_EQ(black, 0) << "black pixels in the relief view after the export";
  // Leaving by the bar brings the main screen's menu bar and rulers back.
  const TPicture main = ReadPng(home_.Path() / "main.png"), left = ReadPng(home_.Path() / "left.png");
  ASSERT_EQ(left.error, "");
  EXPECT_EQ(CountChanged(left, main, 0, 0, 440, 16), 0) << "menu bar";
  EXPECT_EQ(CountChanged(left, main, 36, 52, 854, 66), 0) << "top ruler";
}

}  // namespace

}  // namespace relief_guide_run_test
