// The main command dispatcher: every code reaches its operation and no other
// code reaches anything; the entries that choose between operations; the
// modules that park the vector store around their own loop; the marking and
// clipboard codes on real files.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "commands/drawing_file_commands.h"
#include "commands/navigation_guides.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "app/program_start.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "cad/drawing_transforms.h"
#include "cad/mouse_selection.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "tests/ui/ui_screen.h"

namespace dispatcher_test {

namespace {

namespace fs = std::filesystem;
using torvtest::Rec;
using torvtest::Records;
using uitest::TScreen;

// The operation each code must reach; codes not listed reach nothing.
struct TExpected {
  // Both ends belong to the range: {50, 68} covers 19 codes, and a single code has the same number
  // twice.
  uint16_t first, last;
  const char* operation;
};
// A second list of the routing, kept by hand beside the dispatcher's own table. Names are compared
// as whole strings, arguments in brackets included, so a changed argument fails the test just as a
// wrong operation does. A code added to the dispatcher needs its line here. A name with a bar, as
// for code 69, stands for an entry that chooses between two operations.
const TExpected kExpected[] = {
    {1, 1, "RebuildScreen"},
    {20, 20, "ShowLayoutLimitsDialog"},
    {26, 26, "RunLayoutFunctionsWindow"},
    {30, 30, "ScaleDrawingToMeasure(4)"},
    {31, 31, "ScaleDrawingToMeasure(5)"},
    {32, 32, "ScaleDrawingToMeasure(6)"},
    {34, 34, "ShiftDrawing(2)"},
    {36, 36, "RunSerialPlateJob"},
    {37, 37, "RunTextPlateJob(2)"},
    {38, 38, "ConfirmClearWork(0,1)"},
    {39, 39, "ConfirmClearWork(1,1)"},
    {40, 40, "ShowPathDirections"},
    {41, 41, "MarkOrEditTextLine(0)"},
    {43, 43, "MarkWholeCurrentLayer"},
    {44, 44, "UnmarkContoursWithMouse"},
    {45, 45, "RunMarkingMenu"},
    {50, 68, "DispatchMilling2DCommand"},
    {69, 69, "DispatchMilling2DCommand|RunDeleteContourCommand"},
    {70, 80, "DispatchMilling2DCommand"},
    {81, 81, "CopyLayerContoursToCurrent"},
    {83, 83, "RunCuttingDepthCommand(0)"},
    {84, 84, "RunContourBooleanCommand"},
    {90, 399, "RunConstructionCommand"},
    {400, 400, "ScaleDrawingByPercent"},
    {401, 401, "DistortDrawingXYZ"},
    {410, 410, "UnmarkAll"},
    {411, 411, "RunContourMarking(layer,1)"},
    {412, 412, "PickInAnyLayerCommand"},
    {413, 413, "ShowSelectionPathInfo"},
    {414, 414, "CutStoreToClipboardFile"},
    {415, 415, "CopyStoreToClipboardFile"},
    {416, 416, "PasteClipboardFileIntoStore"},
    {600, 600, "RunPointInfoCommand(12)"},
    {601, 601, "RunMeasureCommand"},
    {606, 606, "RunPointInfoCommand(13)"},
    {607, 607, "RunStartPointCommand"},
    {610, 610, "RunCloseContourCommand"},
    {611, 611, "RunReplaceSegmentCommand(13)"},
    {612, 612, "RunAlignPointsCommand"},
    {613, 613, "RunDeletePointCommand"},
    {614, 614, "RunReplaceSegmentCommand(1)"},
    {615, 615, "RunReplaceSegmentCommand(2)"},
    {616, 616, "RunReplaceSegmentCommand(3)"},
    {617, 617, "RunInsertPointCommand"},
    {618, 618, "RunMovePointCommand"},
    {619, 619, "RunDeleteSegmentCommand"},
    {620, 620, "RunReplaceSegmentCommand(8)"},
    {621, 621, "RunCutSegmentCommand"},
    {622, 622, "RunDrillPointsCommand"},
    {624, 624, "EditWideLineSettings"},
    {625, 625, "RunWideLineCommand"},
    {626, 626, "RunTrimEndCommand"},
    {627, 627, "RunPointHeightCommand"},
    {628, 628, "RunContourPointsPopup"},
    {629, 629, "RunConnectEndsCommand"},
    {630, 630, "RunCornerRoundingCommand"},
    {631, 631, "RunSplitContourCommand"},
    {632, 632, "StepUndoRedo(0)"},
    {633, 633, "RunReplaceByShapeCommand(10)"},
    {634, 634, "RunReplaceByShapeCommand(11)"},
    {635, 635, "RunReplaceByShapeCommand(12)"},
    {636, 636, "StepUndoRedo(1)"},
    {637, 637, "RunJoinContoursCommand"},
    {638, 638, "RunAppendPointCommand"},
    {639, 639, "RunBreakAtPointCommand"},
    {640, 640, "RunDeleteContourCommand"},
    {641, 641, "RunCornerInWindowCommand"},
    {642, 642, "SmoothContourSteps"},
    {643, 643, "TransformSelectionCommand"},
    {645, 645, "ShowSortMenu"},
    {649, 649, "RunContourSmoothingCommand"},
    {660, 660, "RunIntersectSegmentsCommand"},
    {698, 698, "RunSegmentToolsCommand"},
    {699, 699, "RunProfileCurveMenu"},
    {700, 799, "DispatchMilling2DCommand"},
    {801, 801, "RunDrillPatternMenu"},
    {853, 853, "RunLeadInOutCommand"},
    {854, 854, "RunHoldingTabs"},
    {855, 855, "RunClearingMenu"},
    {856, 856, "RunObjectPropertyMenu"},
    {858, 858, "RunPathListEditor"},
    {860, 860, "RunHoldingTabs2D"},
    {944, 944, "SelectTool(layer,0)"},
    {945, 945, "EditToolsOfCurrentLayer"},
    {946, 946, "SelectTool(layer,0)"},
    {1003, 1003, "RunMillingTraceMenu"},
    {1091, 1091, "ShowInfoWindow"},
    {1092, 1092, "RunSettingsDialog"},
    {1094, 1094, "EditSwitchSettings(0)"},
    {1102, 1102, "RedrawCurrentView(2)"},
    {1105, 1105, "RedrawWithExtent(view,2)"},
    {1106, 1106, "ZoomOutCurrentView(2)"},
    {1107, 1107, "ZoomWindowCurrentView(2)"},
    {1109, 1109, "OpenLayerPanel(12)"},
    {1110, 1110, "RunJobOverview"},
    {1111, 1111, "ZoomAllCurrentView"},
    {1112, 1112, "PanViewByDragging(0)"},
    {1113, 1113, "RunBackgroundPictureCommand"},
    {1114, 1114, "ShowZoomPopup"},
    {1201, 1201, "ShowProjectionView(6)"},
    {1202, 1202, "ShowProjectionView(7)"},
    {1203, 1203, "RunVolumeViewCommand"},
    {1204, 1204, "RunVolumeRenderCommand"},
    {1306, 1306, "ShowMillingTrace"},
    {1311, 1311, "EditDrawingNote"},
    {1318, 1318, "RunTextSignWindow"},
    {1319, 1319, "DispatchTextSignCommand"},
    {1381, 1382, "DispatchTextSignCommand"},
    {1383, 1383, "RunTextIntoFrame"},
    {1384, 1384, "DispatchTextSignCommand"},
    {1695, 1695, "RunGuideLineCommand(3)"},
    {1696, 1696, "RunGuideLineCommand(1)"},
    {1697, 1697, "RunGuideLineCommand(2)"},
    {1698, 1698, "RunGuideLineCommand(0)"},
    {3011, 3011, "RunOpenDrawingCommand"},
    {3012, 3012, "RunRecentDrawingsCommand"},
    {3095, 3095, "SaveToolTableFile"},
    {3096, 3096, "LoadToolTableFile"},
    {3098, 3098, "OpenWorkTextFile(0)"},
    {3099, 3099, "EditToolsInVectorFile(layer)"},
    {3113, 3113, "SaveDrawing(0)"},
    {3114, 3114, "SaveDrawing(1)"},
    {3186, 3186, "RunDirectMillingRepeated"},
    {3189, 3189, "RunAutoHandOver"},
    {3190, 3190, "RunAutoExportMenu"},
    {3192, 3192, "AskSaveAndClearProject"},
    {3194, 3194, "OpenProjectFile"},
    {3195, 3195, "SaveProjectFile"},
    {3196, 3196, "RepeatDirectOutput"},
    {3197, 3197, "RunPlateArrayOutput"},
    {3198, 3198, "RunDirectMilling(7)"},
    {3199, 3199, "RunDirectMilling(8)"},
    {3232, 3232, "RunDirectMilling(136)"},
    {6001, 6001, "RunNavigationCommand"},
    {7901, 7901, "RunOptionsMenuAndRebuild"},
    {7903, 7906, "OpenHelpTopic"},
    {7925, 7925, "OpenLayerPanel(2)"},
    {7926, 7926, "SelectCurrentLayer(1)"},
    {7927, 7927, "PickCurrentLayerAtCursor"},
    {7937, 7937, "ClearChosenLayers"},
    {7938, 7938, "ConfirmClearTextLines"},
    {7940, 7940, "OpenModeHelpPage"},
    {8795, 8795, "RunProjectionWindow"},
    {8800, 8800, "RunOptimizeCommand"},
    {8801, 8801, "ShowPathCheckMenu"},
    {8802, 8802, "ShowContourArea"},
    {8804, 8804, "RunJoinCommand"},
    {8916, 8916, "SelectCurrentLayer(1)"},
    {8917, 8917, "RunLayerReport(1)"},
    {9911, 9911, "RunFontEditorLoop"},
    {9912, 9912, "DispatchTextSignCommand"},
    {9915, 9915, "RunReliefGuideLoop"},
    {9917, 9917, "DispatchRasterCommand(17)"},
    {9920, 9920, "DispatchTextSignCommand"},
    {9923, 9923, "RunPhotoMillingLoop(0)"},
    {9925, 9925, "ShowImportFormatMenu(1)"},
    {9929, 9929, "ShowToolPathPreview(29,0)"},
    {9944, 9945, "DispatchReliefCommand"},
    {9948, 9948, "DispatchReliefCommand"},
    {9999, 9999, "AskQuitProgram"},
};

// The first range that fits wins, so the ranges above must not overlap. An unlisted code gives an
// empty string, the same value the test uses for a code without a dispatcher entry.
std::string ExpectedOperation(uint32_t code) {
  for (const TExpected& e : kExpected)
    if (code >= e.first && code <= e.last) return e.operation;
  return "";
}

// Each entry must begin strictly after the previous one ends, which rules out both wrong order and
// a code that belongs to two entries. The count is asserted first, because an empty table would
// pass the loop without checking anything.
TEST(DispatchTable, IsOrderedWithoutOverlaps) {
  int count = 0;
  const TDispatchEntry* table = DispatchTable(count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    EXPECT_LE(table[i].first, table[i].last) << table[i].operation;
    if (i > 0) {
      EXPECT_LT(table[i - 1].last, table[i].first) << table[i].operation;
    }
    EXPECT_NE(table[i].run, nullptr);
  }
}

TEST(DispatchTable, EveryCodeReachesItsOperationAndNoOtherCodeReachesAny) {
  int wrong = 0;
  // The counter is wider than a command code on purpose: a 16-bit one would wrap from 65535 to 0
  // and the loop would never end.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const TDispatchEntry* entry = FindDispatchEntry(uint16_t(code));
    const std::string got = entry != nullptr ? entry->operation : "";
    const std::string want = ExpectedOperation(code);
    // Every mismatch is counted but only the first 20 are printed, so one shifted range does not
    // flood the output. The final check on the count still reports the full number.
    if (got != want && ++wrong <= 20) ADD_FAILURE() << "code " << code << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(wrong, 0);
}

// --- running the dispatcher --------------------------------------------------------------

std::string ReadBytes(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so a comparison with "" passes for a
  // missing file as well as for an empty one.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Type 11 starts a contour and type 10 continues it. There is no record back to the start, so the
// square consists of four records with three drawn sides.
const std::string kSquare = Records({Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0)});
// Lies apart from the square and has other bytes, so a test can tell which of the two ended up in
// a file.
const std::string kLine = Records({Rec(11, 20, 20), Rec(10, 30, 25)});

// A screen with layer 0 current and empty work files.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the loop below, which creates one empty file for each of the layers 0 to 3.
    HighestLayer = 3;
    CurrentLayer = 0;
    for (uint8_t& v : LayerVisible) v = 1;
    for (int n = 0; n <= HighestLayer; ++n) WriteBytes(screen_.Dir() / BuildLayerBareName(n), "");
    ClearVectorStore();
    ClearClipboardFile();
    WriteBytes(screen_.Dir() / kScratchStoreName, "");
    // Counts again after the files were emptied, so that no record counts remain from an earlier
    // test. Tests that fill a layer file by hand repeat this call where the counts matter.
    RecountAllLayerRecords();
    // Fresh undo slots: no step from an earlier test.
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    // The command word is global and most tests change it, so the value found here is put back in
    // TearDown.
    keptCommand_ = CommandWord;
    paramImage_.Install();
  }
  void TearDown() override {
    CommandWord = keptCommand_;
    // The flag outlives the fixture; left at 1, it would announce a selection to whatever runs
    // next.
    StoreHoldsData = 0;
    paramImage_.Restore();
  }
  void Run(TCommandCode code) {
    // The code goes into the global command word before the dispatcher is called. Tests read the
    // same word afterwards to see which mode the command left behind, often 41 for marking.
    CommandWord = code;
    DispatchMainCommand(kBuildVariantCode);
  }
  std::string File(const std::string& name) { return ReadBytes(screen_.Dir() / name); }
  void Put(const std::string& name, const std::string& bytes) { WriteBytes(screen_.Dir() / name, bytes); }
  // The store holds the given records as the selection.
  void Select(const std::string& bytes) {
    Put(kVectorStoreName, bytes);
    // File and flag belong together: the flag alone does not count as a selection, as the delete
    // test below shows.
    StoreHoldsData = 1;
  }

  TScreen screen_;
  TCommandCode keptCommand_ = 0;
  torvtest::TZeroedParamImage paramImage_;
};

// Layer and store are filled first, so a code that wrongly reached an operation would have
// something to change. Both files, the selection flag and the command word must come out as they
// went in.
TEST_F(Dispatch, CodesWithoutAnEntryDoNothing) {
  Put("Layer0.TMP", kSquare);
  Select(kLine);
  // Mostly neighbours of listed codes: 0 and 2 lie on either side of 1, 42 between 41 and 43, 1108
  // between 1107 and 1109, 9998 just below 9999. 65535 is the largest code there is.
  for (TCommandCode code : {0, 2, 42, 82, 402, 1108, 5000, 9998, 65535}) {
    Run(code);
    EXPECT_STREQ(DispatchedOperation, "") << code;
    EXPECT_EQ(CommandWord, code) << code;
    EXPECT_EQ(File("Layer0.TMP"), kSquare) << code;
    EXPECT_EQ(File(kVectorStoreName), kLine) << code;
    EXPECT_EQ(StoreHoldsData, 1) << code;
  }
}

TEST_F(Dispatch, DeleteWorksOnTheSelectionWhenThereIsOneElseOnTheLayer) {
  // Nothing is selected yet, so the code goes to the contour command.
  Run(69);
  EXPECT_STREQ(DispatchedOperation, "RunDeleteContourCommand");
  // Sets the flag over an empty store file, the case in which flag and file disagree.
  Select("");
  Run(69);
  EXPECT_STREQ(DispatchedOperation, "RunDeleteContourCommand") << "a flag without records is no selection";
  Select(kLine);
  Run(69);
  EXPECT_STREQ(DispatchedOperation, "DispatchMilling2DCommand");
  EXPECT_EQ(File(kVectorStoreName), "") << "the selection is deleted";
}

TEST_F(Dispatch, SplitAtCrossingsRunsOnTheSelection) {
  // A figure eight: one contour crossing itself at (1, 1).
  Select(Records({Rec(11, 0, 0), Rec(10, 2, 2), Rec(10, 2, 0), Rec(10, 0, 2), Rec(10, 0, 0)}));
  // 59 lies inside the range 50 to 68, so the shared 2D milling entry is the one reported.
  Run(59);
  EXPECT_STREQ(DispatchedOperation, "DispatchMilling2DCommand");
  const std::string store = File(kVectorStoreName);
  // Asserted before the loop, which copies whole records and would read past the end of the text
  // if a part of one were left over.
  ASSERT_EQ(store.size() % sizeof(TVectorRecord), 0u);
  int startsAtCrossing = 0;
  for (size_t at = 0; at < store.size(); at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    // Copied out rather than read through a cast pointer, since the bytes of a string need not be
    // aligned for a record.
    std::memcpy(&r, store.data() + at, sizeof r);
    // Only contour starts are counted. The diagonals from (0, 0) to (2, 2) and from (2, 0) to (0,
    // 2) cross at (1, 1), and cutting there must let two contours begin at that point.
    if (r.type == 11 && std::fabs(r.x - 1) < 1e-3 && std::fabs(r.y - 1) < 1e-3) ++startsAtCrossing;
  }
  EXPECT_EQ(startsAtCrossing, 2) << "both loops begin at the crossing";
  EXPECT_EQ(CommandWord, 41) << "mark mode afterwards";
}

TEST_F(Dispatch, ZoomAllWithTheMiddleButtonTakesMode13) {
  // The button state is global and read while the command runs, so it is set before Run. The
  // reported operation carries the mode as its argument here, unlike the plain name in the table.
  MouseButtonState = 1;
  Run(1111);
  EXPECT_STREQ(DispatchedOperation, "ZoomAllCurrentView(13)");
  EXPECT_EQ(CommandWord, 41) << "mark mode follows";
  // Set back for the second run, which shows the ordinary mode 2, and so that later tests do not
  // find a pressed button.
  MouseButtonState = 0;
  Run(1111);
  EXPECT_STREQ(DispatchedOperation, "ZoomAllCurrentView(2)");
  EXPECT_EQ(CommandWord, 41);
}

TEST_F(Dispatch, ViewCommandsSwitchTheRulersOnAndEnterMarkMode) {
  for (TCommandCode code : {1102, 1105, 1106, 1107, 1114}) {
    // 1102 starts with the value already 1 and must leave it so; the other codes start from 0 and
    // must switch it on.
    DrawingArea.used = code == 1102 ? 1 : 0;
    Run(code);
    EXPECT_EQ(CommandWord, 41) << code;
    EXPECT_EQ(DrawingArea.used, 1) << code;
  }
}

TEST_F(Dispatch, UndoWithNothingToUndoLeavesTheScreenAndWithASnapshotRestores) {
  // The key has to be waiting before the command runs, because the message is closed by it.
  screen_.UseScript("key Enter\n");  // message 42
  // The picture is taken before the command and compared pixel by pixel, so even a redraw with a
  // slightly different result would show.
  const auto before = TScreen::Pixels();
  Run(632);
  EXPECT_TRUE(TScreen::Pixels() == before) << "nothing redrawn";
  EXPECT_NE(screen_.ReadFile("transcript.txt").find("Nichts zu bearbeiten"), std::string::npos);

  Put("Layer0.TMP", kSquare);
  RecountAllLayerRecords();
  // The snapshot has to be taken before the layer changes. It holds the square alone; the layer
  // then gains the line, code 632 brings the square back, and code 636 restores square and line.
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  Put("Layer0.TMP", kSquare + kLine);
  Run(632);
  EXPECT_EQ(File("Layer0.TMP"), kSquare);
  Run(636);
  EXPECT_EQ(File("Layer0.TMP"), kSquare + kLine);
}

TEST_F(Dispatch, MarkingAndClipboardCodesMoveTheRecords) {
  Put("Layer0.TMP", kSquare + kLine);
  RecountAllLayerRecords();
  // Marking the whole layer moves the records rather than copying them: the store receives both
  // contours in their order and the layer file is empty afterwards.
  Run(43);
  EXPECT_EQ(File(kVectorStoreName), kSquare + kLine);
  EXPECT_EQ(File("Layer0.TMP"), "");
  EXPECT_EQ(StoreHoldsData, 1);

  Run(415);
  EXPECT_EQ(File(kClipboardFileName), kSquare + kLine) << "copy";
  EXPECT_EQ(File(kVectorStoreName), kSquare + kLine);
  // The clipboard already holds the same bytes from the copy, so the flag going to 0 is what tells
  // the cut from the copy.
  Run(414);
  EXPECT_EQ(File(kClipboardFileName), kSquare + kLine) << "cut";
  EXPECT_EQ(StoreHoldsData, 0);
  // Pasting fills the store from the clipboard file and sets the flag again, which gives the
  // unmarking below something to return to the layer.
  Run(416);
  EXPECT_EQ(File(kVectorStoreName), kSquare + kLine) << "paste";
  EXPECT_EQ(StoreHoldsData, 1);

  Run(410);
  EXPECT_EQ(File("Layer0.TMP"), kSquare + kLine) << "unmark all";
  EXPECT_EQ(StoreHoldsData, 0);
  // Unmarking changes the layer, so it must have left a step that can be undone.
  EXPECT_TRUE(UndoSlotHoldsStep(0));
}

TEST_F(Dispatch, UnmarkAllWithAnEmptySelectionStillTakesTheSnapshot) {
  Put("Layer0.TMP", kSquare);
  RecountAllLayerRecords();
  // Makes sure the slot is empty beforehand; otherwise the check after the command could pass on
  // an old step.
  ASSERT_FALSE(UndoSlotHoldsStep(0));
  Run(410);
  EXPECT_TRUE(UndoSlotHoldsStep(0));
  EXPECT_EQ(File("Layer0.TMP"), kSquare);
  EXPECT_EQ(File(kVectorStoreName), "");
}

// The modules with their own loops: the store waits in "VekArZw.TMP" and
// comes back byte for byte; the scratch file is empty afterwards, and the
// layer did not receive the selection.
TEST_F(Dispatch, ModulesParkTheStoreAndBringItBackUnchanged) {
  std::string selection;
  // 700 records of 13 bytes, 9100 bytes in all, as 350 contours of two points. Thirds have no
  // exact binary form, so a detour through rounded text would change the bytes and be noticed.
  for (int i = 0; i < 700; ++i) selection += Records({Rec(i % 2 ? 10 : 11, float(i) * 0.5f, float(-i) / 3.0f, -3)});
  for (TCommandCode code : {9911, 9915, 9944, 9945, 9948}) {
    // All three files are filled anew for each code, so that one module's result cannot hide a
    // fault of the next.
    Put("Layer0.TMP", kSquare);
    Put(kScratchStoreName, kLine);  // left over from elsewhere: must not reach the store
    Select(selection);
    Run(code);
    EXPECT_EQ(File(kVectorStoreName), selection) << code;
    EXPECT_EQ(StoreHoldsData, 1) << code;
    EXPECT_EQ(File(kScratchStoreName), "") << code;
    EXPECT_EQ(File("Layer0.TMP"), kSquare) << code;
  }
}

TEST_F(Dispatch, ModulesWithoutASelectionComeBackWithout) {
  // The stale line in the scratch file is the point of this test: with no selection to bring back,
  // it must not turn up in the store and the flag must stay 0.
  Put(kScratchStoreName, kLine);
  Run(9944);
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_EQ(File(kVectorStoreName), "");
  EXPECT_EQ(File(kScratchStoreName), "");
}

TEST_F(Dispatch, ReliefGuideKeepsTheMainScreenSettings) {
  uint8_t block3[121] = {};
  // The block is read first and written back whole, so only the two bytes changed here differ from
  // what was there.
  GetParamBlock(3, block3, sizeof block3);
  block3[63] = 1;
  block3[86] = 1;
  PutParamBlock(3, block3, sizeof block3);
  Run(9915);
  // Read again into the same buffer, so the checks below look at the stored block and not at the
  // values set above.
  GetParamBlock(3, block3, sizeof block3);
  EXPECT_EQ(block3[63], 1);
  EXPECT_EQ(block3[86], 1);
}

// The text and sign window, the relief work guide and the raster menu,
// opened from the menus, make the next navigation show the guide chooser
// (the step stays); the raster commands of a guide's own scanner step keep
// the guide.
TEST_F(Dispatch, ModuleWindowsFromTheMenusForgetTheCurrentGuide) {
  for (TCommandCode code : {1318, 9915, 9917}) {
    // Set again in every round, because the code before has just put it to 0. Guide and step get
    // different values so that a mix-up of the two would show.
    CurrentGuide = 4;
    GuideStep = 2;
    Run(code);
    EXPECT_EQ(CurrentGuide, 0) << code;
    EXPECT_EQ(GuideStep, 2) << code;
  }
  CurrentGuide = 4;
  // Runs the same raster command 17 as code 9917, but through the guide's own service, and this
  // way the guide must stay.
  RunGuideService(TGuideService::kRaster, 17);
  EXPECT_EQ(CurrentGuide, 4) << "the guide's scanner step";
  for (TCommandCode code : {1319, 9944}) {
    CurrentGuide = 4;
    Run(code);
    EXPECT_EQ(CurrentGuide, 4) << code;
  }
  // The fixture does not reset these two globals, so the test puts them back itself.
  CurrentGuide = 0;
  GuideStep = 0;
}

TEST_F(Dispatch, AutoHandOverByTheMachineRecordField) {
  // The block's length comes from the size table, since the bytes changed below lie far inside it.
  std::vector<uint8_t> block14(kParamBlockSizes[14]);
  GetParamBlock(14, block14.data(), uint16_t(block14.size()));
  block14[1582] = 0;
  block14[1583] = 0;
  PutParamBlock(14, block14.data(), uint16_t(block14.size()));
  // Starts from a known mode, so the check below shows that repeating the output leaves it alone.
  SetPathOutputMode(0);
  Run(3189);
  EXPECT_STREQ(DispatchedOperation, "RepeatDirectOutput");
  EXPECT_EQ(GetPathOutputMode(), 0);

  block14[1583] = 1;
  PutParamBlock(14, block14.data(), uint16_t(block14.size()));
  // The table lists a single operation for 3189; which branch it took is visible only in the
  // operation reported while running. With the byte at 1, milling is started and the path output
  // mode becomes 2.
  Run(3189);
  EXPECT_STREQ(DispatchedOperation, "RunDirectMilling(7)");
  EXPECT_EQ(GetPathOutputMode(), 2);

  // The direct code starts the same milling with the same argument, yet sets mode 1, so the two
  // ways in differ only in this mode.
  Run(3198);
  EXPECT_EQ(GetPathOutputMode(), 1);
}

TEST_F(Dispatch, LayerFillCommandsSwitchTheStartPointsOffAndEnterMarkMode) {
  for (TCommandCode code : {7926, 7927, 8916}) {
    // Two bits are set, 34 in all. After the command 32 must be gone and 2 must remain, which a
    // plain reset to 0 would fail.
    DisplayFlags = 32 | 2;
    Run(code);
    EXPECT_EQ(DisplayFlags & 32, 0) << code << ": start points off";
    EXPECT_EQ(DisplayFlags & 2, 2) << code << ": other bits kept";
    EXPECT_EQ(CommandWord, 41) << code;
  }
}

// "Verzerren %" and "Bezugspunkt" of the edit page run the layout functions'
// distortion in X by percent and the move of the drawing's lower left
// corner to a typed point, on the current layer.
TEST_F(Dispatch, TheEditPageDistortionAndReferencePointReachTheLayoutFunctions) {
  // Restricts the transformation to the current layer, the one file this test fills and reads.
  TransformAllLayersFlag = 0;
  // Code 32 at 200 percent doubles x only, so the corner (10, 10) goes to (20, 10). Code 34 moves
  // the lower left corner to (5, -2), which takes (10, 10) to (15, 8).
  const struct {
    TCommandCode code;
    const char* script;
    float x0, y0, x2, y2;  // the square's corners (0, 0) and (10, 10) after
  } cases[] = {
      {32, "text 200\nkey Enter\n", 0, 0, 20, 10},
      {34, "text 5\nkey Enter\ntext -2\nkey Enter\n", 5, -2, 15, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Written again for each case, since the previous command has already changed the layer.
    Put("Layer0.TMP", kSquare);
    uitest::Script(screen_, c.script);
    Run(c.code);
    const std::string layer = File("Layer0.TMP");
    // Guards the copy below, which takes exactly four records.
    ASSERT_EQ(layer.size(), kSquare.size());
    TVectorRecord r[4];
    std::memcpy(r, layer.data(), sizeof r);
    // Compares distances between two opposite corners, so this pair of checks judges the size of
    // the square and not its place.
    EXPECT_NEAR(r[2].x - r[0].x, c.x2 - c.x0, 1e-4);
    EXPECT_NEAR(r[2].y - r[0].y, c.y2 - c.y0, 1e-4);
    // Only the move promises a position, so the absolute corner is checked for code 34 alone.
    if (c.code == 34) {
      EXPECT_NEAR(r[0].x, c.x0, 1e-4);
      EXPECT_NEAR(r[0].y, c.y0, 1e-4);
    }
  }
}

}  // namespace

}  // namespace dispatcher_test
