// The relief work guide: every code of its table reaches its routine, the
// start tool file, the milling start values, the example folder, opening
// files by their extension (undo copy, float reliefs, refusals) and the
// panel's step rows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/menu_pages.h"
#include "commands/navigation_guides.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/drawing_file.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/relief_guide.h"
#include "relief_machining_support.h"
#include "ui/help_texts.h"

namespace relief_guide_test {

namespace {

namespace fs = std::filesystem;
using reliefmachiningtest::ReliefScreenTest;

// One closed range of command codes that share a routine name. {944, 946, "SelectTool"} stands for
// the three codes 944, 945 and 946, while a single code has first equal to last.
struct TExpected {
  uint16_t first, last;
  const char* operation;
};
// The expected table is spelled out here rather than derived from the guide's own, so a changed
// row in either place shows up as a failure. Two codes may share a routine: 1751 and 3306 both
// expect "OpenReliefFileByExtension".
const TExpected kExpected[] = {
    {944, 946, "SelectTool"}, {1091, 1091, "ShowInfoWindow"}, {1092, 1092, "RunSettingsDialog"},
    {1093, 1093, "EditDisplayOptions"}, {1102, 1102, "RedrawFileView(7)"}, {1105, 1105, "RedrawFileInView(7)"},
    {1106, 1106, "ZoomOutAroundCentre(7)"}, {1107, 1107, "ZoomToWindow(7)"}, {1111, 1111, "ZoomToAll(7)"},
    {1114, 1114, "ShowZoomPopup(7)"}, {1115, 1115, "RunReliefDisplayDialog"},
    {1201, 1201, "ShowProjectionView(2)"}, {1202, 1202, "ShowProjectionView(3)"},
    {1702, 1702, "UndoReliefFromBackup"}, {1710, 1710, "ShowReliefRowProfile"},
    {1711, 1711, "ShowReliefPointEditMenu"}, {1712, 1712, "EditReliefBetweenTwoPoints"},
    {1713, 1713, "ShowReliefFourPointMenu"}, {1714, 1714, "ShowReliefPositionReadout"},
    {1718, 1718, "InterpolateReliefArea"}, {1738, 1738, "ShowReliefMirrorRotateMenu"},
    {1739, 1739, "ShowReliefLayoutMenu"}, {1740, 1740, "ShowReliefScaleMenu"},
    {1741, 1741, "ShowReliefFilterMenu"}, {1747, 1747, "RunReliefViewCommand(1)"},
    {1748, 1748, "RunReliefViewCommand(0)"}, {1749, 1749, "ShowReliefZCorrectionMenu"},
    {1750, 1750, "ShowReliefRasterInfo"}, {1751, 1751, "OpenReliefFileByExtension"},
    {1752, 1752, "SaveReliefWithFileDialog"}, {1757, 1757, "RunGuideReliefMilling"},
    {1760, 1760, "ShowReliefLayerPicture"}, {1762, 1762, "EditReliefLimits"}, {1767, 1767, "ExtractReliefPart"},
    {1776, 1776, "MeasurePickedDistance"}, {1781, 1781, "RunRenderMenu"}, {1786, 1786, "EditReliefBorder"},
    {3095, 3095, "SaveToolTableFile"}, {3096, 3096, "LoadToolTableFile"},
    {3306, 3306, "OpenReliefFileByExtension"}, {6002, 6002, "RunReliefGuidePanel"},
    {7901, 7901, "RunOptionsMenuAndRebuild"}, {7940, 7940, "OpenModeHelpPage"},
    {8728, 8728, "RunGuideDrawingCommand"}, {8757, 8759, "RunGuideDrawingCommand"},
    {8760, 8760, "RunGuideDrawingMenu"}, {8762, 8763, "RunGuideDrawingCommand"},
    {8765, 8769, "RunGuideDrawingCommand"}, {9926, 9926, "ExportReliefPaths"},
};

// Two passes. The first looks up each listed code and collects it in a set, the second walks 0 to
// 9999 and demands null for whatever the set does not hold. A command added to the guide therefore
// needs an entry in kExpected too.
TEST(ReliefGuideTable, EveryCodeReachesItsRoutineAndNoOtherCodeReachesAny) {
  std::set<uint16_t> listed;
  for (const TExpected& e : kExpected) {
    // The counter is wider than the 16-bit codes, so the loop would still end if a range reached
    // 65535.
    for (uint32_t code = e.first; code <= e.last; ++code) {
      listed.insert(uint16_t(code));
      const TReliefCommand* row = FindReliefGuideCommand(uint16_t(code));
      // ASSERT rather than EXPECT, because the next lines read through the pointer.
      ASSERT_NE(row, nullptr) << code;
      EXPECT_STREQ(row->operation, e.operation) << code;
      EXPECT_NE(row->run, nullptr) << code;
    }
  }
  for (uint32_t code = 0; code < 10000; ++code) {
    if (listed.count(uint16_t(code)) == 0) {
      EXPECT_EQ(FindReliefGuideCommand(uint16_t(code)), nullptr) << code;
    }
  }
}

// Comparing two truth values checks both directions at once: code 1201 without the guard flag
// fails, and so does code 1202 with the refresh flag. Codes without a row are skipped here; that
// 1201, 1202 and 1760 have one is left to the test above.
TEST(ReliefGuideTable, OnlyTheProjectionViewsAreGuardedAndOnlyTheLayerPictureRefreshes) {
  for (uint32_t code = 0; code < 10000; ++code) {
    const TReliefCommand* row = FindReliefGuideCommand(uint16_t(code));
    if (row == nullptr) continue;
    EXPECT_EQ((row->flags & kReliefOutputGuard) != 0, code == 1201 || code == 1202) << code;
    EXPECT_EQ((row->flags & kRefreshPathLayers) != 0, code == 1760) << code;
  }
}

// Every command of the guide's bar has a routine, or ends the guide.
TEST_F(ReliefScreenTest, TheGuideBarOffersNoCodeWithoutARoutine) {
  TMenuPage page;
  ReadMenuPage(15, page);
  std::set<int32_t> offered;
  for (const TMenuLine& line : page.lines) {
    const int32_t code = DecodeMenuLineNumber(line);
    if (code == 0) continue;
    offered.insert(code);
    // Codes from kReliefGuideEndCommand upwards end the guide and need no row. They are still
    // recorded as offered, which is how 9998 can be asked for below although the guide's table has
    // no routine for it.
    if (code >= kReliefGuideEndCommand) continue;
    EXPECT_NE(FindReliefGuideCommand(uint16_t(code)), nullptr) << code;
  }
  // Without these four known codes a menu page that came back empty would pass, since the loop
  // above would have nothing to check.
  for (int32_t code : {1751, 6002, 8760, 9998}) EXPECT_EQ(offered.count(code), 1u) << code;
}

// --- the start tool file --------------------------------------------------------------------------

TToolRecord NamedTool(const std::string& name, float ball) {
  // The record starts from the defaults, so that only the fields set afterwards differ from an
  // empty slot. The name and the ball radius are what the tests use to tell one tool from another.
  TToolRecord t;
  SetToolRecordDefaults(t, 1);
  SetToolNameText(t, name);
  t.ballRadius = ball;
  t.plungeDepth = 0.5f;
  t.changeStation = 1;
  return t;
}

// Builds a start tool file in memory: a note of noteBytes zero bytes, then the raw records back to
// back without a count. Two tools give 204 + 2 x 140 = 484 bytes, so a reader has to derive the
// number of tools from the file's size.
std::vector<uint8_t> StartFile(const std::vector<TToolRecord>& tools, size_t noteBytes = 204) {
  std::vector<uint8_t> file(noteBytes, 0);
  for (const TToolRecord& t : tools) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&t);
    file.insert(file.end(), p, p + sizeof t);
  }
  return file;
}

// Each slot gets the default record, with the second argument running 0 to 15 and starting again.
// Slots left alone by a copy must still count as empty afterwards, so the tests begin from this
// table.
std::vector<TToolRecord> EmptyTable() {
  std::vector<TToolRecord> table(kToolCount);
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(table[size_t(i)], int16_t(i % 16));
  return table;
}

// The copy runs from slot 0 and ends at the first of three limits: the end of the file's whole
// records, the end of the table (300 tools give 200), or a slot already in use. With slot 2 in
// use, four tools give 2: the copy stops there and does not step over the slot to carry on in slot
// 3.
TEST(StartToolFile, ToolsFillTheEmptySlotsFromZeroUpToTheFirstInUseOrTheTablesEnd) {
  std::vector<TToolRecord> many;
  for (int i = 0; i < 300; ++i) many.push_back(NamedTool("T" + std::to_string(i), 1.0f));
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    int usedSlot;  // a slot in use before, -1 none
    int copied;
  } cases[] = {
      {"two tools", StartFile({NamedTool("A", 1.5f), NamedTool("B", 0.5f)}), -1, 2},
      {"300 tools", StartFile(many), -1, 200},
      {"slot 0 in use", StartFile({NamedTool("A", 1.5f)}), 0, 0},
      {"stops before slot 2", StartFile({many[0], many[1], many[2], many[3]}), 2, 2},
      {"note only", StartFile({}), -1, 0},
      {"shorter than the note", std::vector<uint8_t>(100, 7), -1, 0},
      {"a piece of a record at the end", [&] {
         // The file ends with half a record: 204 + 140 + 70 = 414 bytes. The 70 bytes left over
         // must not become a tool, so the count stays 1.
         std::vector<uint8_t> f = StartFile({NamedTool("A", 1.5f)});
         f.resize(f.size() + 70, 1);
         return f;
       }(), -1, 1},
  };
  for (const auto& c : cases) {
    // A fresh table for each case, otherwise tools copied by one case would occupy slots in the
    // next and stop its copy early.
    std::vector<TToolRecord> table = EmptyTable();
    const TToolRecord inUse = NamedTool("KEEP", 2.0f);
    if (c.usedSlot >= 0) table[size_t(c.usedSlot)] = inUse;
    EXPECT_EQ(CopyStartTools(c.file, table), c.copied) << c.what;
    for (int i = 0; i < c.copied; ++i) {
      // Compares against the file's own bytes at 204 + i x 140, so a wrong note length or record
      // length is noticed even where the names happen to match.
      EXPECT_EQ(std::memcmp(&table[size_t(i)], c.file.data() + 204 + size_t(i) * 140, 140), 0) << c.what << " " << i;
    }
    // The slots behind the copied ones must be as before: the one in use keeps its tool, the
    // others stay empty. In the case with slot 2 in use this covers slot 3 and up, where the
    // file's last two tools must not turn up.
    for (int i = c.copied; i < kToolCount; ++i) {
      if (i == c.usedSlot) {
        EXPECT_EQ(ToolNameText(table[size_t(i)]), "KEEP") << c.what;
      } else {
        EXPECT_TRUE(IsEmptyToolRecord(table[size_t(i)])) << c.what << " " << i;
      }
    }
  }
}

// A bad value does not cost the whole tool. The record still counts as copied, the feed of 1e9
// becomes 2, the angle of -5 becomes 0, and the ball radius of 1, which is in range, comes through
// unchanged.
TEST(StartToolFile, ValuesOutOfRangeAreReplacedByTheirDefaults) {
  TToolRecord bad = NamedTool("X", 1.0f);
  bad.feedXY = 1e9f;
  bad.angle = -5.0f;
  std::vector<TToolRecord> table = EmptyTable();
  ASSERT_EQ(CopyStartTools(StartFile({bad}), table), 1);
  EXPECT_EQ(table[0].feedXY, 2.0f);
  EXPECT_EQ(table[0].angle, 0.0f);
  EXPECT_EQ(table[0].ballRadius, 1.0f);
}

TEST_F(ReliefScreenTest, TheStartToolFileFillsOnlyATableWithoutDefinedTools) {
  const std::vector<uint8_t> file = StartFile({NamedTool("A", 1.5f), NamedTool("B", 0.5f)});
  // The stream is a temporary, so it is closed at the end of this statement and the bytes are in
  // the file before the first load reads it.
  std::ofstream(screen_->Dir() / kStartToolFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_EQ(LoadStartToolFile(), 2);
  TToolRecord t;
  // Slots count from 0, so slot 1 holds the file's second tool, B.
  ReadToolRecord(t, 1);
  EXPECT_EQ(ToolNameText(t), "B");
  // Now tools are defined: a second start takes nothing.
  EXPECT_EQ(LoadStartToolFile(), 0);
  fs::remove(screen_->Dir() / kStartToolFileName);
  FillParamDefaults();
  EXPECT_EQ(LoadStartToolFile(), 0) << "no file, nothing taken";
}

// --- the milling start values ---------------------------------------------------------------------

TEST(ReliefMillingStartValues, AllThreeMarkersBelowZeroGetTheStartValuesAnyOtherKeepsTheBlock) {
  // One marker of 0 or more is enough to keep the block, whichever slot it is in. In {-5, -1, 0}
  // the zero counts as set, so the limit lies between -1 and 0.
  const struct {
    int16_t markers[3];
    bool written;
  } cases[] = {
      {{-1, -1, -1}, true}, {{0, -1, -1}, false}, {{-1, 3, -1}, false}, {{-5, -1, 0}, false}, {{2, 2, 2}, false},
  };
  for (const auto& c : cases) {
    uint8_t block[87];
    // The fill pattern makes untouched bytes recognisable, both in the blocks that must stay as
    // they are and between the fields that get start values.
    std::memset(block, 0x5A, sizeof block);
    // The block is three slots of 29 bytes, 87 in all, and each slot begins with its 16-bit
    // marker, at bytes 0, 29 and 58. The copy goes through memcpy because 29 is not an even
    // address offset.
    for (int i = 0; i < 3; ++i) std::memcpy(block + 29 * i, &c.markers[i], 2);
    uint8_t before[87];
    std::memcpy(before, block, sizeof block);
    EXPECT_EQ(ApplyReliefMillingStartValues(block), c.written) << c.markers[0] << c.markers[1] << c.markers[2];
    if (!c.written) {
      EXPECT_EQ(std::memcmp(before, block, sizeof block), 0);
      continue;
    }
    TLayerMillingBlock b;
    std::memcpy(&b, block, sizeof b);
    const TLayerMillingSlot& f = b.slots[kFinishingSlot];
    EXPECT_EQ(b.slots[0].tool, -1);
    EXPECT_EQ(b.slots[1].tool, -1);
    // Bytes addressed directly are slot offsets plus 29 per slot: 27 is byte 27 of slot 0, 56 is
    // the same byte of slot 1 (29 + 27), and 85 and 86 are bytes 27 and 28 of slot 2 (58 + 27, 58
    // + 28).
    EXPECT_EQ(block[27], 0);
    EXPECT_EQ(block[56], 1);
    EXPECT_EQ(f.tool, 8);
    EXPECT_EQ(f.method, 2);
    EXPECT_EQ(f.letter, 'H');
    EXPECT_EQ(f.direction, 'A');
    EXPECT_EQ(f.stepPercent, 50);
    EXPECT_EQ(f.outlinePercent, 100);
    EXPECT_EQ(f.layers, 1);
    EXPECT_EQ(f.reductionLetter, 'J');
    EXPECT_EQ(f.borderLetter, 'N');
    EXPECT_EQ(f.contoursLetter, 'J');
    EXPECT_EQ(f.hatchAngle, 0.0f);
    EXPECT_EQ(f.cornerRadius, 5.0f);
    EXPECT_EQ(f.modeLetter, 'N');
    EXPECT_EQ(f.allowance, 0.5f);
    EXPECT_EQ(block[85], 0);
    EXPECT_EQ(block[86], 1);
    // Bytes the start values leave alone.
    for (int at : {2, 10, 28, 31, 50, 57}) EXPECT_EQ(block[at], 0x5A) << at;
  }
}

// --- the example folder ---------------------------------------------------------------------------

TEST_F(ReliefScreenTest, TheExampleFolderReplacesOnlyTheProgramFolder) {
  // ProgramFolderName is shared by the whole program, so it is kept here and put back at the end
  // for the tests that follow.
  const std::string keptProgram = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  fs::create_directories(screen_->Dir() / "Beispiele" / "Relief");
  // The program folder itself and an empty entry both turn into this path. A folder chosen
  // elsewhere stays, and an entry that already is the example folder is not extended a second
  // time.
  const std::string examples = ProgramFolderName + kGuideExampleFolder;
  const struct {
    std::string before, after;
  } cases[] = {
      {ProgramFolderName, examples},
      {"", examples},
      {"C:\\ANDERS\\", "C:\\ANDERS\\"},
      {examples, examples},
  };
  for (const auto& c : cases) {
    WriteParamNameBlock(kGuideFolderBlock, c.before);
    SetGuideExampleFolder();
    EXPECT_EQ(ReadParamNameBlock(kGuideFolderBlock), c.after) << c.before;
  }
  ProgramFolderName = keptProgram;
}

// --- opening files --------------------------------------------------------------------------------

std::string FloatReliefBytes(float base) {
  // A float relief of 2 x 2 cells with the heights base, base + 1, base + 2 and base + 3 in file
  // order. The header's lowest and highest height have to agree with the cells, hence base + 3.
  TReliefHeader h;
  BuildFloatReliefHeader(h, 2, 2, 0.5f, 0.5f, 0, 0, "F");
  h.lowestHeight = base;
  h.highestHeight = base + 3;
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < 4; ++i) {
    const float v = base + float(i);
    bytes.append(reinterpret_cast<const char*>(&v), 4);
  }
  return bytes;
}

// Every relief file kind opened by its extension becomes the current relief
// after the old one went to the undo copy, and undo brings the old one back.
TEST_F(ReliefScreenTest, ReliefFilesOpenAfterTheUndoCopyAndCanBeUndone) {
  const std::string old = ReliefBytes(5);
  Put("SOURCE.TMR", ReliefBytes(100));
  // The RLF case cannot be given as bytes in the table. It is made from a relief beforehand, and
  // the size check makes sure that the file holds more than 128 bytes before the loop relies on
  // it.
  ConvertReliefToRlf("SOURCE.TMR", "NEU.RLF");
  ASSERT_GT(fs::file_size(screen_->Dir() / "NEU.RLF"), 128u);
  // The examples shipped for the guide's first start.
  auto shipped = [](const char* name) {
    // A file that cannot be opened yields an empty string here, not an error, which is why both
    // results are checked for emptiness before use. An empty entry in the table would otherwise
    // mean "already there".
    std::ifstream in(fs::path(TORV_BINARY_DIR) / "Beispiele" / "Relief" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string flat = shipped("Flach.HRP"), dome = shipped("Kuppel.HRL");
  ASSERT_FALSE(flat.empty() || dome.empty()) << "the shipped examples";
  const struct {
    const char* name;
    std::string bytes;  // empty: already there
    int32_t rows, cells;
  } cases[] = {
      {"NEU.HRL", ReliefBytes(100), 2, 2},
      {"FLACH.HRP", flat, 40, 60},
      {"KUPPEL.HRL", dome, 101, 101},
      {"NEU.RLF", "", 2, 2},
      {"FLOAT.HRS", FloatReliefBytes(2.0f), 2, 2},
  };
  for (const auto& c : cases) {
    Put("RELAR0.TMR", old);
    // The backup of the previous case has to go, so that the one compared below can only come from
    // this opening.
    fs::remove(screen_->Dir() / "RELAR0.BAK");
    if (!c.bytes.empty()) Put(c.name, c.bytes);
    EXPECT_TRUE(OpenReliefFileNamed(plat::DosPathOf((screen_->Dir() / c.name).string()))) << c.name;
    const std::string now = screen_->ReadFile("RELAR0.TMR");
    ASSERT_GE(now.size(), 128u) << c.name;
    TReliefHeader h;
    std::memcpy(&h, now.data(), sizeof h);
    EXPECT_EQ(int32_t(h.rows), c.rows) << c.name;
    EXPECT_EQ(int32_t(h.cellsPerRow), c.cells) << c.name;
    // The current relief has a header of 128 bytes and 2 bytes a cell whatever kind was opened: 40
    // x 60 cells give 128 + 4800 = 4928 bytes. For the float file this also shows that its 4-byte
    // cells were converted.
    EXPECT_EQ(now.size(), 128u + size_t(c.rows) * size_t(c.cells) * 2u) << c.name;
    EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), old) << c.name;
    // The key must be waiting before the undo runs, since the undo is called directly and takes
    // its answer from the queue.
    Answer("key Enter\n");
    UndoReliefFromBackup();
    EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), old) << c.name;
  }
  EXPECT_EQ(screen_->ReadFile("NEU.HRL"), ReliefBytes(100)) << "the chosen file stays as it was";
}

// Files that make no relief: the old one stays current.
TEST_F(ReliefScreenTest, OpeningByExtensionRefusesWhatMakesNoRelief) {
  const std::string old = ReliefBytes(5);
  TReliefHeader broken;
  // A header alone that claims 40000 x 40000 cells, 1.6 thousand million of them or 3.2 GB at 2
  // bytes each. The sides fit 16 bits, so the refusal has to come from the total or from the
  // file's real size.
  BuildReliefHeader(broken, 40000, 40000, 0, 3, 0.5f, 0.5f, 0.01f, 0, 0, 0, "X");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"TEXT.TXT", "kein Relief"},
      {"LEER.HRL", ""},
      {"ZUGROSS.HRL", std::string(reinterpret_cast<const char*>(&broken), sizeof broken)},
      {"KAPUTT.HRS", std::string(50, 'x')},
  };
  for (const auto& c : cases) {
    // The old relief is written anew for each case, so a refusal that damaged it shows up under
    // its own file name and does not spoil the following cases.
    Put("RELAR0.TMR", old);
    Put(c.name, c.bytes);
    Answer("key Enter\nkey Enter\n");
    EXPECT_FALSE(OpenReliefFileNamed(plat::DosPathOf((screen_->Dir() / c.name).string()))) << c.name;
    EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), old) << c.name;
  }
}

// A float relief file becomes 16-bit cells at the same heights, as the
// relief module's open does; it counts only when it made a relief.
TEST_F(ReliefScreenTest, AnHrsFileIsConvertedToTheSixteenBitRelief) {
  Put("RELAR0.TMR", ReliefBytes(5));
  Put("FLOAT.HRS", FloatReliefBytes(2.0f));
  ASSERT_TRUE(OpenReliefFileNamed(plat::DosPathOf((screen_->Dir() / "FLOAT.HRS").string())));
  const std::string now = screen_->ReadFile("RELAR0.TMR");
  ASSERT_EQ(now.size(), 128u + 8u);
  TReliefHeader h;
  std::memcpy(&h, now.data(), sizeof h);
  EXPECT_NE(h.cellFormat, kFloatCellFormat);
  for (int i = 0; i < 4; ++i) {
    // The heights are compared, not the cell values, because the conversion is free to choose its
    // Z unit and origin. A cell stands for originZ + zUnit x cell, and the four must come out as
    // 2, 3, 4 and 5 within 0.01.
    int16_t cell;
    std::memcpy(&cell, now.data() + 128 + 2 * i, 2);
    EXPECT_NEAR(h.originZ + h.zUnit * float(cell), 2.0f + float(i), 0.01f) << i;
  }
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), ReliefBytes(5));
}

// --- the panel -----------------------------------------------------------------------------------

// A step row away from its own step does nothing; next and back stop at
// their ends; help keeps the step; "EndNavig" ends the panel at step 0.
TEST_F(ReliefScreenTest, PanelRowsMoveTheStepOnlyWhereTheyMay) {
  Put("RELAR0.TMR", ReliefBytes(5));
  // Rows 1 to 4 belong to steps 0 to 3, and the cases press them from a different step. Row 6 goes
  // forward (3 to 4, and 4 stays), row 7 goes back (4 to 3, and 0 stays). Row 9 sets step 0 and
  // returns false. Rows 0 and 10, outside the panel's rows, also return false but leave the step
  // alone.
  const struct {
    int8_t step;
    int row;
    int8_t after;
    bool goesOn;
  } cases[] = {
      {1, 1, 1, true},  {2, 1, 2, true},  {0, 2, 0, true},  {3, 3, 3, true},  {0, 4, 0, true},
      {0, 5, 0, true},  {0, 6, 1, true},  {3, 6, 4, true},  {4, 6, 4, true},  {4, 7, 3, true},
      {0, 7, 0, true},  {3, 8, 3, true},  {3, 9, 0, false}, {2, 0, 2, false}, {2, 10, 2, false},
  };
  for (const auto& c : cases) {
    ReliefGuideStep = c.step;
    EXPECT_EQ(RunReliefGuidePanelRow(c.row), c.goesOn) << int(c.step) << " row " << c.row;
    EXPECT_EQ(ReliefGuideStep, c.after) << int(c.step) << " row " << c.row;
    EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), ReliefBytes(5));
  }
}

// The panel switches the navigation on and forgets the guide chooser's
// choice; left without a choice it keeps the step, and the command word
// brings it back.
TEST_F(ReliefScreenTest, ThePanelLeftWithoutAChoiceKeepsItsStep) {
  uint8_t block0[153] = {};
  // The block is read before it is written back, so that byte 103 is the one thing changed in it.
  // Clearing that byte first means the bit found set at the end was set by the panel.
  GetParamBlock(0, block0, sizeof block0);
  block0[103] = 0;
  PutParamBlock(0, block0, sizeof block0);
  // Both start values differ from 0, so a guide choice that is cleared can be told from one that
  // was 0 already, and a step that is kept from one that was reset.
  CurrentGuide = 3;
  ReliefGuideStep = 3;
  Answer("key Esc\n");
  RunReliefGuidePanel();
  EXPECT_EQ(ReliefGuideStep, 3);
  EXPECT_EQ(CommandWord, kReliefGuidePanelCommand);
  EXPECT_EQ(CurrentGuide, 0);
  GetParamBlock(0, block0, sizeof block0);
  EXPECT_EQ(block0[103] & 4, 4);
  // Compares the routines, not the codes: the command word left behind must lead to the same
  // function as 6002 does, which is what reopens the panel.
  EXPECT_EQ(FindReliefGuideCommand(CommandWord)->run, FindReliefGuideCommand(6002)->run);
}

// Each row is pressed at its own step, row - 1, so the missing relief and not a wrong step decides
// the result. The panel goes on, with the step back at 0. Row 1 is left out because its step is 0
// already.
TEST_F(ReliefScreenTest, AStepRowWithoutAReliefSendsTheGuideBackToTheImport) {
  for (int row : {2, 3, 4}) {
    fs::remove(screen_->Dir() / "RELAR0.TMR");
    ReliefGuideStep = int8_t(row - 1);
    EXPECT_TRUE(RunReliefGuidePanelRow(row));
    EXPECT_EQ(ReliefGuideStep, 0) << row;
  }
}

// Topic n of the shipped help file, put in the program folder and read as F9 reads it.
bool ReadShippedHelpTopic(const fs::path& folder, int n, std::string& head, std::vector<std::string>& lines) {
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "TORVHILF.TXT", folder / "TORVHILF.TXT",
                fs::copy_options::overwrite_existing);
  // The help is looked up through the program folder, so that is pointed at the test's folder for
  // the one read. The result is held in a variable to let the old folder be restored before
  // returning.
  const std::string keptProgram = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  const bool read = ReadHelpTopic(n, head, lines);
  ProgramFolderName = keptProgram;
  return read;
}

TEST_F(ReliefScreenTest, TheGuidesHelpTopicIsInTheShippedHelpFile) {
  std::string head;
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadShippedHelpTopic(screen_->Dir(), kReliefGuidePanelCommand, head, lines));
  EXPECT_NE(head.find("Reliefassistent"), std::string::npos) << head;
  EXPECT_GT(lines.size(), 5u);
}

// The guide's own topic (F9 on the module's entry) names every entry of
// its bar in double quotes, the steps and what the guide offers beside them.
TEST_F(ReliefScreenTest, TheGuidesTopicNamesEveryEntryOfItsBar) {
  std::string head;
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadShippedHelpTopic(screen_->Dir(), kReliefGuideCommand, head, lines));
  std::string text;
  // The lines are joined with a blank, so a caption that the help text breaks between two words is
  // still found as one piece.
  for (const std::string& line : lines) text += line + " ";
  TMenuPage page;
  ReadMenuPage(15, page);
  int entries = 0;
  for (const TMenuLine& line : page.lines) {
    if (DecodeMenuLineNumber(line) == 0) continue;
    const std::string caption = MenuLineCaption(line);
    ++entries;
    EXPECT_NE(text.find("\"" + caption + "\""), std::string::npos) << caption << "\n" << text;
  }
  // Guards against a page with few or no entries, for which the loop would pass without having
  // compared much.
  EXPECT_GE(entries, 12);
}

}  // namespace

}  // namespace relief_guide_test
