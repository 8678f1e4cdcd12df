// The relief command loop: every code of its table reaches its routine, the
// relief pages offer no code without one, the output guard, the back
// command and the page commands, the path-layer refresh and undo through
// the loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/menu_pages.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "frame/projection_params.h"
#include "relief/machining/relief_command_loop.h"
#include "relief_machining_support.h"
#include "tests/ui/ui_screen.h"

namespace relief_loop_test {

namespace {

using reliefmachiningtest::PathBlock;
using reliefmachiningtest::ReliefScreenTest;

// The routine each code reaches (codes not listed reach none).
struct TExpected {
  // Both ends belong to the range, so {944, 945} stands for two codes and {1702, 1702} for one. A
  // code can match only one operation text, so ranges must not overlap; this is why the side menu
  // codes are split around 9926 into 9901 to 9925 and 9927 to 9950.
  uint16_t first, last;
  // Compared as text with the operation field of the row found, so renaming an operation in the
  // command table means changing it here too.
  const char* operation;
};
// The escapes \x8E and \x9A end before the G because G is not a hex digit; a letter from A to F in
// its place would be read into the escape. A command added to the loop needs an entry here, or the
// sweep over unlisted codes fails.
const TExpected kExpected[] = {
    {859, 859, "EditTextFileInEditor"}, {944, 945, "SelectTool(0)"}, {1002, 1002, "ShowFrameExportMenu"},
    {1091, 1091, "ShowInfoWindow"}, {1092, 1092, "RunSettingsDialog"}, {1102, 1102, "RedrawFileView(7)"},
    {1103, 1103, "RedrawFileView(8)"}, {1105, 1105, "RedrawFileInView(7)"}, {1106, 1106, "ZoomOutAroundCentre(7)"},
    {1107, 1107, "ZoomToWindow(7)"}, {1111, 1111, "ZoomToAll(7)"}, {1114, 1114, "ShowZoomPopup(7)"},
    {1115, 1115, "RunReliefDisplayDialog"}, {1201, 1201, "ShowProjectionView(2)"},
    {1202, 1202, "ShowProjectionView(3)"}, {1702, 1702, "UndoReliefFromBackup"},
    {1709, 1709, "ShowReliefVolumeAndArea"}, {1710, 1710, "ShowReliefRowProfile"},
    {1711, 1711, "ShowReliefPointEditMenu"}, {1712, 1712, "EditReliefBetweenTwoPoints"},
    {1713, 1713, "ShowReliefFourPointMenu"}, {1714, 1714, "ShowReliefPositionReadout"},
    {1715, 1715, "RunNewReliefDialog"}, {1716, 1716, "DrawReliefOverlayVectors"}, {1717, 1717, "New LINVER"},
    {1718, 1718, "InterpolateReliefArea"}, {1719, 1719, "ShowReliefHeightToolsMenu"}, {1720, 1720, "ShowReliefSliceMenu"},
    {1721, 1721, "New SCHR\x8EG(1,1)"}, {1722, 1722, "New SPIEGF"}, {1723, 1723, "New RANDFL"},
    {1724, 1724, "New STRECK"}, {1725, 1725, "New LINIEA"}, {1726, 1726, "New SURFAS"},
    {1727, 1727, "PlaceDefaultEllipseRelief"}, {1728, 1728, "New VERLAU"}, {1729, 1729, "New KOZYLI"},
    {1730, 1730, "PickAndEditReliefOperation"}, {1731, 1731, "ReplayReliefOperations(true)"},
    {1732, 1732, "DeleteReliefOperations"}, {1733, 1733, "PickOperationForOrderDialog"},
    {1734, 1734, "RunReliefOperationListEditor"}, {1735, 1735, "New SURFA2"},
    {1736, 1736, "ChooseNewReliefOperation"}, {1737, 1737, "EditOperationContours"},
    {1738, 1738, "ShowReliefMirrorRotateMenu"}, {1739, 1739, "ShowReliefLayoutMenu"},
    {1740, 1740, "ShowReliefScaleMenu"}, {1741, 1741, "ShowReliefFilterMenu"}, {1742, 1742, "SetUpLineEngraving"},
    {1743, 1743, "CreateLineEngraving"}, {1746, 1746, "DrawReliefLevelLines"}, {1747, 1747, "RunReliefViewCommand(1)"},
    {1748, 1748, "RunReliefViewCommand(0)"}, {1749, 1749, "ShowReliefZCorrectionMenu"}, {1750, 1750, "ShowReliefRasterInfo"},
    {1751, 1751, "LoadReliefFromFileDialog"}, {1752, 1752, "SaveReliefWithFileDialog"},
    {1754, 1754, "ImportPcxAsRelief"}, {1756, 1756, "RunReliefCompensationCommand"},
    {1757, 1757, "RunReliefLayerMilling"}, {1758, 1758, "RunReliefZeroFlagDialog"},
    {1759, 1759, "RunReliefSliceCommand"}, {1760, 1761, "RunReliefLayerRasterCommand"},
    {1762, 1762, "EditReliefLimits"}, {1765, 1765, "ExportReliefAsPcx"}, {1766, 1766, "ExportReliefAsBitmap"},
    {1767, 1767, "ExtractReliefPart"}, {1768, 1768, "SaveReliefInsideContours"}, {1769, 1769, "RunInsertReliefCommand"},
    {1770, 1770, "New SURFA3"}, {1771, 1771, "SaveReliefAsBackground"},
    {1772, 1772, "CopyOperationsAsContours"}, {1773, 1773, "New RSSKAL"},
    {1774, 1774, "SetReliefOverlayOptions"}, {1775, 1775, "PickOperationToExchangeContours"},
    {1776, 1776, "MeasureReliefPoints"}, {1777, 1777, "New SCHR\x8EG(1,0)"}, {1778, 1778, "RunReliefVertexLines"},
    {1779, 1779, "ApplyReliefDemouldingSlope"}, {1780, 1780, "ShowReliefDifferenceMenu"}, {1781, 1781, "RunRenderMenu"},
    {1782, 1782, "EditReliefSettings"}, {1783, 1783, "RunReliefAreaClosing"},
    {1784, 1784, "RunToolSimulationCommand"}, {1785, 1785, "RunReliefLaserHatching"},
    {1786, 1786, "EditReliefBorder"}, {1787, 1787, "RunReliefFinishingOnly"},
    {1788, 1788, "RunReliefRoughingOnly"}, {1800, 1800, "GenerateSegmentAreaRelief"},
    {1801, 1801, "GenerateScatteredShapesRelief"}, {1802, 1802, "RunProjectionCommandLoop"},
    {1803, 1803, "New KONTUR"}, {1804, 1804, "New EINF\x9AG"}, {1805, 1805, "GenerateSurfaceEffectRelief"},
    {1806, 1806, "ShowReliefLevelDialog"}, {1807, 1807, "New POLYRA"}, {1808, 1808, "New SURFAR"},
    {1809, 1809, "New POLYLA"}, {1811, 1811, "New BALLFL"}, {1812, 1812, "New LINE3D"},
    {1813, 1813, "RunReliefTiltScaleDialog"}, {1814, 1814, "GenerateHammerRelief"},
    {1817, 1817, "New RWEAVE"}, {1818, 1818, "New RWEAS1"},
    {1820, 1820, "New LEITKU"}, {1821, 1821, "New SCULPT"}, {3095, 3095, "SaveToolTableFile"},
    {3096, 3096, "LoadToolTableFile"}, {3123, 3123, "CopyPathsToLayer(2)"}, {3192, 3192, "AskSaveAndClearProject"},
    {3194, 3194, "OpenProjectFile"}, {3195, 3195, "SaveProjectFile"}, {3301, 3301, "ImportRlfRelief"},
    {3302, 3302, "ExportRlfRelief"}, {3303, 3303, "ImportLg1LinesRelief"},
    {3304, 3304, "ImportDinIsoLinesRelief"}, {3305, 3305, "ImportBffRelief"}, {3306, 3306, "ImportPictureAsRelief"},
    {3307, 3307, "ImportMirrorSurfaceRelief"}, {3308, 3309, "ShowReliefImportMenu"}, {3310, 3311, "ShowReliefExportMenu"},
    {3314, 3314, "ExportReliefGridAsDxf"}, {3316, 3316, "ShowConverterImportMenu"},
    {3317, 3317, "DumpBmpColourTable"}, {7901, 7902, "RunProgramOptionsCommand"},
    {7926, 7926, "SelectCurrentLayer(0)"}, {7927, 7927, "PickCurrentLayerAtCursor"}, {9900, 9900, "Back"},
    {9901, 9925, "ShowSideMenu"}, {9926, 9926, "ExportReliefPaths"}, {9927, 9950, "ShowSideMenu"},
};

// Checks the table in both directions: the first loop looks up the listed codes and collects them,
// the second demands that the remaining codes up to 9999 find no row.
TEST(ReliefCommandTable, EveryCodeReachesItsRoutineAndNoOtherCodeReachesAny) {
  std::set<uint16_t> listed;
  for (const TExpected& e : kExpected) {
    // The counter is wider than the codes, so the inclusive end test cannot wrap round; the value
    // is narrowed only for the lookup.
    for (uint32_t code = e.first; code <= e.last; ++code) {
      listed.insert(uint16_t(code));
      const TReliefCommand* row = FindReliefCommand(uint16_t(code));
      // A fatal check, because the next line reads through the pointer. A missing row therefore
      // also ends the test before the sweep below.
      ASSERT_NE(row, nullptr) << code;
      EXPECT_STREQ(row->operation, e.operation) << code;
    }
  }
  // The sweep takes in 9998 and 9999, which are not listed: the codes that end the loop must have
  // no row of their own. Code 0 and codes from 10000 up are not looked at.
  for (uint32_t code = 1; code < 10000; ++code) {
    if (listed.count(uint16_t(code)) == 0) {
      EXPECT_EQ(FindReliefCommand(uint16_t(code)), nullptr) << code;
    }
  }
}

// Compares the flag bit with membership in the set as two truth values, so a flag that is missing
// and a flag on the wrong command both fail.
TEST(ReliefCommandTable, OnlyThePathCommandsAreGuardedAndOnlyTheMillingCommandsRefresh) {
  const std::set<uint16_t> guarded = {1201, 1202, 3123, 9926};
  const std::set<uint16_t> refreshing = {1757, 1759, 1760, 1761, 1785, 1787, 1788};
  for (uint32_t code = 1; code < 10000; ++code) {
    const TReliefCommand* row = FindReliefCommand(uint16_t(code));
    // A code without a row is passed over in silence here; that the eleven codes of the two sets
    // do have rows is demanded by the test above.
    if (row == nullptr) continue;
    EXPECT_EQ((row->flags & kReliefOutputGuard) != 0, guarded.count(uint16_t(code)) == 1) << code;
    EXPECT_EQ((row->flags & kRefreshPathLayers) != 0, refreshing.count(uint16_t(code)) == 1) << code;
  }
}

// Every command of the relief pages (the bar page 44 and pages 45-50) has
// a routine in the loop.
TEST_F(ReliefScreenTest, TheReliefPagesOfferNoCodeWithoutARoutine) {
  // Counts the codes really looked up, so that pages read as empty cannot let the test pass
  // without a check.
  int offered = 0;
  for (int32_t page = 44; page <= 50; ++page) {
    TMenuPage p;
    ReadMenuPage(page, p);
    for (const TMenuLine& line : p.lines) {
      const int32_t code = DecodeMenuLineNumber(line);
      if (code == 0 || code >= kReliefLeaveCommand) continue;  // 9998 and 9999 end the loop
      ++offered;
      EXPECT_NE(FindReliefCommand(uint16_t(code)), nullptr) << "page " << page << " offers " << code;
    }
  }
  // The seven pages together must yield at least 31 codes; lines skipped above do not count, while
  // a code offered on two pages counts twice.
  EXPECT_GT(offered, 30) << "the relief pages were read";
}

// The milling page offers the three relief milling commands: all three
// tools, roughing only and finishing only; the one-tool dialog is met
// nowhere else.
TEST_F(ReliefScreenTest, TheMillingPageOffersEveryReliefMilling) {
  TMenuPage p;
  ReadMenuPage(47, p);
  std::set<int32_t> offered;
  // A set drops repeats, so the count of 1 below means the page offers the code at least once, not
  // exactly once.
  for (const TMenuLine& line : p.lines) offered.insert(DecodeMenuLineNumber(line));
  for (const int32_t code : {1757, 1788, 1787}) {
    EXPECT_EQ(offered.count(code), 1u) << "page 47 does not offer " << code;
    EXPECT_NE(FindReliefCommand(uint16_t(code)), nullptr) << code;
  }
}

// Runs the four guarded commands in output mode 0 and expects one message box from each and no
// change to the selection or layer file.
TEST_F(ReliefScreenTest, TheOutputGuardAnswers1254OutsideOutputMode1) {
  SetOutputMode(0);
  // Paths do exist in layer 0, so the refusal has to come from the output mode and not from a lack
  // of paths.
  WritePathLayer(0, PathBlock(0, {{11, 0, 0, 0}, {12, 5, 5, 1}}, true));
  // Both files are read before the first command, so the comparison after the loop covers the four
  // runs together.
  const std::string selection = screen_->ReadFile("VekAR1.TMP");
  const std::string layer = screen_->ReadFile("Layer0.TMP");
  for (uint16_t code : {1201, 1202, 3123, 9926}) {
    // The transcript keeps growing through the loop, so the count is taken anew before each run
    // and must rise by exactly one.
    const size_t before = Boxes("Keine Reliefbahnen");
    // The key has to be scripted before the command runs, as the box is answered from the script
    // while the command is still at work.
    Answer("key Enter\n");
    RunReliefCommand(code, kReliefEntryPage);
    EXPECT_EQ(Boxes("Keine Reliefbahnen"), before + 1) << code;
  }
  EXPECT_EQ(screen_->ReadFile("VekAR1.TMP"), selection);
  EXPECT_EQ(screen_->ReadFile("Layer0.TMP"), layer);
}

// Back leaves the loop when the loaded page equals the page the loop was entered with; otherwise
// it shows kReliefEntryPage. Entered with 48 and showing 47, it goes to kReliefEntryPage and not
// to 48.
TEST_F(ReliefScreenTest, BackLeavesOnlyOnTheEntryPageAndPageCodesShowTheirPage) {
  const struct {
    int entry;
    int16_t loaded;
    bool leaves;
  } kCases[] = {{44, 44, true}, {45, 44, false}, {45, 45, true}, {48, 47, false}};
  for (const auto& c : kCases) {
    ShowSideMenu(c.loaded);
    // Resets the word left by the case before: the first case ends with kReliefLeaveCommand, which
    // would make the second look as if it had left too.
    CommandWord = kReliefBackCommand;
    RunReliefCommand(kReliefBackCommand, c.entry);
    EXPECT_EQ(CommandWord == kReliefLeaveCommand, c.leaves) << c.entry << " " << c.loaded;
    // On leaving, the loaded page stays as it was; only a Back that remains in the loop changes
    // it.
    EXPECT_EQ(SideMenuNumber, c.leaves ? c.loaded : kReliefEntryPage) << c.entry << " " << c.loaded;
  }
  // The page is the code less 9900, so 9945 shows page 45. 9925 and 9927 are the neighbours of
  // 9926, which exports paths instead of showing page 26.
  for (uint16_t code : {9945, 9950, 9927, 9925}) {
    RunReliefCommand(code, kReliefEntryPage);
    EXPECT_EQ(SideMenuNumber, code - 9900);
  }
}

// Follows the flag through a refresh that finds a layer, a command that leaves it alone, and a
// refresh that finds none.
TEST_F(ReliefScreenTest, MillingCommandsRefreshThePathLayersFlag) {
  // Starts from 0, so the 1 expected below must have been set by the command.
  ReliefPathLayersFlag = 0;
  WritePathLayer(3, PathBlock(3, {{11, 1, 1, 0}, {12, 2, 2, 0.5f}}, true));
  Answer("key Enter\n");  // the milling is not built yet: its box
  RunReliefCommand(1757, kReliefEntryPage);
  EXPECT_EQ(ReliefPathLayersFlag, 1);
  // Deleting the file directly leaves the flag out of date at 1, which makes it visible whether
  // the next command refreshes it.
  std::filesystem::remove(screen_->Dir() / "PLayer3.TMP");
  Answer("key Enter\n");
  RunReliefCommand(1102, kReliefEntryPage);  // no refresh
  EXPECT_EQ(ReliefPathLayersFlag, 1);
  Answer("key Enter\n");
  // 1788 carries the refresh flag, so the deleted layer is noticed now and the flag falls to 0.
  RunReliefCommand(1788, kReliefEntryPage);
  EXPECT_EQ(ReliefPathLayersFlag, 0);
}

TEST_F(ReliefScreenTest, UndoThroughTheLoopRestoresTheBackupByteForByte) {
  // The seeds give cells 3 to 6 and 9 to 12 in files of equal length, so only their contents tell
  // the relief from its backup.
  const std::string current = ReliefBytes(3), backup = ReliefBytes(9);
  Put("RELAR0.TMR", current);
  Put("RELAR0.BAK", backup);
  Answer("key Enter\n");
  RunReliefCommand(1702, kReliefEntryPage);
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), backup);
  EXPECT_NE(Transcript().find("Letzte Relief"), std::string::npos) << Transcript();
  Answer("key Enter\n");
  // The second undo must leave the restored relief in place; if undo exchanged the two files, this
  // run would bring the cells from 3 to 6 back.
  RunReliefCommand(1702, kReliefEntryPage);
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), backup);
  // Counted over the transcript of both runs, so this message may appear in only one of them.
  EXPECT_EQ(Boxes(GetMessageText(42, -39)), 1u) << Transcript();
}

}  // namespace

}  // namespace relief_loop_test
