// The exchange dispatcher row by row: the undo set each import takes before
// its reader, the prompt and writer of each export, the rows that only
// stand in, the point-file export, the view codes, and the format lists
// whose every entry reaches a row.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "exchange/format_registry.h"
#include "frame/defaults.h"
#include "frame/program_state.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "tests/ui/ui_screen.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "commands/input_wait.h"

namespace exchange_dispatch_test {

namespace {

namespace fs = std::filesystem;
using torvtest::Rec;
using torvtest::Records;
using uitest::TScreen;

class ExchangeDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    paramImage_.Install();
    HighestLayer = 3;
    CurrentLayer = 1;
    StoreHoldsData = 0;
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    for (int n = 0; n <= HighestLayer; ++n)
      Put(BuildLayerBareName(n), Records({Rec(11, float(n), 0), Rec(10, float(n), 5)}));
    Put(kVectorStoreName, "");
    RecountAllLayerRecords();
  }
  void TearDown() override {
    CommandWord = 0;
    ErrorCode = 0;
    CurrentLayer = 0;
    paramImage_.Restore();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(screen_.Dir() / name, std::ios::binary) << bytes;
  }
  std::string Transcript() { return screen_.ReadFile("transcript.txt"); }
  // The flag set of the newest undo step's opening header.
  static int NewestUndoFlags() {
    if (UndoSlots == nullptr || !UndoSlotHoldsStep(0) || UndoSlots[0].blocks[0] == nullptr) return -1;
    float z = 0;
    std::memcpy(&z, UndoSlots[0].blocks[0] + 9, 4);
    return int(z);
  }
  bool Dispatch(TCommandCode code, const std::string& file, const std::string& script) {
    uitest::Script(screen_, script);
    CommandWord = code;
    return DispatchImportExport(file, 0);
  }

  TScreen screen_;
  torvtest::TZeroedParamImage paramImage_;
};

// Every import flushes the store and snapshots its set before the reader
// runs: the drawing open and DXF all layers and the texts; HP-GL, DIG, SOR,
// MV3, DIN/ISO, and EPS and GerberNC (whose readers write more than the
// current layer) all layers; the rest the current layer.
TEST_F(ExchangeDispatch, EachImportTakesItsUndoSetBeforeItsReader) {
  const struct {
    TCommandCode code;
    int undoSet;
  } rows[] = {{3002, 1}, {3003, 1}, {3006, 4}, {3008, 4},  {3009, 4}, {3014, 12}, {3016, 1},
              {3017, 1}, {3018, 1}, {3019, 1}, {3021, 4},  {3022, 4}, {3023, 1},  {3024, 4},
              {3026, 12}, {3027, 4}, {3028, 1}, {3029, 1}, {3030, 1}};
  std::set<TCommandCode> listed;
  for (const auto& row : rows) {
    listed.insert(row.code);
    ReleaseUndoSlots();
    InitUndoSlots();
    Put(kVectorStoreName, Records({Rec(11, 40, 40), Rec(10, 50, 40)}));
    StoreHoldsData = 1;
    EXPECT_TRUE(Dispatch(row.code, GetCurrentLayerFileName(), "key Esc\nkey Esc\nkey Esc\n")) << row.code;
    EXPECT_EQ(NewestUndoFlags(), row.undoSet) << row.code;
    EXPECT_EQ(StoreHoldsData, 0) << row.code << ": the store went into the current layer first";
    EXPECT_EQ(screen_.ReadFile("Layer1.TMP").size(), 4 * 13u) << row.code;
    Put("Layer1.TMP", Records({Rec(11, 1, 0), Rec(10, 1, 5)}));
  }
  // No other code of the import range is a format.
  for (TCommandCode code = 3000; code <= 3031; ++code) {
    if (!listed.count(code)) {
      EXPECT_EQ(FindExchangeFormat(code), nullptr) << code;
    }
  }
}

// The EPS import's snapshot holds the other layers: undo gives them back.
TEST_F(ExchangeDispatch, UndoAfterAnEpsImportRestoresEveryLayer) {
  const std::string before = screen_.ReadFile("Layer3.TMP");
  EXPECT_TRUE(Dispatch(3006, GetCurrentLayerFileName(), "key Esc\n"));
  Put("Layer3.TMP", Records({Rec(11, 9, 9), Rec(10, 8, 8), Rec(10, 7, 7)}));
  uitest::Script(screen_, "key Esc\n");
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(screen_.ReadFile("Layer3.TMP"), before);
}

// The laser, DATRON and Roland printer rows reach their writers: the laser
// and Roland menus cancelled write nothing and show no box; the DATRON export
// of an empty job writes nothing and says there is nothing to write.
TEST_F(ExchangeDispatch, LaserDatronAndRolandRowsReachTheirWriters) {
  Put("EMPTY.TMP", "");
  for (const auto& [code, file, script] : {std::tuple<TCommandCode, const char*, const char*>{3115, "VekAR1.TMP", "key Esc\n"},
                                           {3117, "EMPTY.TMP", "key Enter\n"},
                                           {3119, "VekAR1.TMP", "key Esc\n"}}) {
    std::set<std::string> files = {"transcript.txt"};
    for (const auto& e : fs::directory_iterator(screen_.Dir())) files.insert(e.path().filename().string());
    const std::string before = Transcript();
    EXPECT_TRUE(Dispatch(code, file, script)) << code;
    const std::string said = Transcript().substr(before.size());
    if (code == 3117)
      EXPECT_NE(said.find("Nichts zu bearbeiten (keine Daten)\\nEMPTY.TMP|"), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("msgbox|"), std::string::npos) << code << said;
    for (const auto& e : fs::directory_iterator(screen_.Dir()))
      EXPECT_TRUE(files.count(e.path().filename().string())) << code << " wrote " << e.path();
  }
}

// Code 3123 is handled and does nothing: no file, no box.
TEST_F(ExchangeDispatch, CodeThreeOneTwoThreeWritesNothing) {
  const std::string layers = screen_.ReadFile("Layer1.TMP");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(screen_.Dir())) (void)e, ++files;
  EXPECT_TRUE(Dispatch(3123, "VekAR1.TMP", ""));
  size_t after = 0;
  for (const auto& e : fs::directory_iterator(screen_.Dir())) (void)e, ++after;
  EXPECT_EQ(after, files);
  EXPECT_EQ(Transcript().find("msgbox|"), std::string::npos);
  EXPECT_EQ(screen_.ReadFile("Layer1.TMP"), layers);
}

// Prompt line 1 after the cleared panel: "Ausgabe:" and the row's caption,
// or message 1709 for the helper window, "Ausgabe:" alone for the hand-over,
// or nothing for the NC and laser rows; the HP-GL 2D/3D row's variant menu
// says "Ausgabe: HPGL".
TEST_F(ExchangeDispatch, EachExportShowsItsPrompt) {
  const struct {
    TCommandCode code;
    const char* prompt;  // nullptr: none
  } rows[] = {{3101, "Ausgabe: ZEI"},         {3102, "Ausgabe: EPS"},      {3103, "Ausgabe: HP-GL"},
              {3104, "Ausgabe: DXF"},         {3108, "Ausgabe: isel-ADI"}, {3109, "Ausgabe: HPGL"},
              {3110, "Ausgabe: H2R"},         {3113, "Ausgabe:"},          {3115, "Ausgabe: Laser"},
              {3118, "Ausgabe: Kuhlmann SOR"}, {3123, nullptr},            {3131, "Ausgabe: Marvek SLD"},
              {3193, "Exporthilfen"},         {3200, "Ausgabe: direct mill"}};
  Put("EMPTY.TMP", "");
  for (const auto& row : rows) {
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(1, 2, 3));
    Dispatch(row.code, "EMPTY.TMP", "key Enter\n");
    const std::vector<uint32_t> shown = TScreen::Pixels();
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(1, 2, 3));
    DrawPanelBackground();
    if (row.prompt != nullptr) ShowPromptLine(1, row.prompt, 260, 274);
    // The helper window draws the file into the graphic area below the prompt.
    const int bottom = row.code == 3193 ? DrawingArea.y1 - 1 : MenuBarHeight + 40;
    // The machine menu (3200) has loaded and cleared its side menu right of the graphic area.
    const int right = row.code == 3200 ? SidePanelLeft - 1 : MaxX;
    EXPECT_EQ(TScreen::CountChanged(shown, TScreen::Pixels(), 0, 0, right, bottom), 0) << row.code;
  }
}

// The H2R export writes the vector file as 9-byte point records where the
// user names it and keeps the folder as the drawing folder. Leaving the
// layer records out applies to the exported copy only: the source keeps
// every byte.
TEST_F(ExchangeDispatch, TheH2rExportWritesPointRecords) {
  const std::string source =
      Records({Rec(128, 3, 0), Rec(11, 1.5f, 2.5f, 7), Rec(10, 3, 4), Rec(128, 4, 0), Rec(10, -5, 6.25f)});
  Put("JOB.TMP", source);
  fs::create_directories(screen_.Dir() / "out");
  WriteParamNameBlock(9, plat::DosPathOf((screen_.Dir() / "out").string()) + "\\");
  const struct {
    TCommandCode code;
    const char* name;
    const char* answer;  // the drop question: its one-field form
    size_t records;
  } cases[] = {{3110, "TEIL", "key y\nkey Enter", 3}, {3111, "TEIL2", "key n\nkey Enter", 5}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Dispatch(c.code, "JOB.TMP", "text " + std::string(c.name) + "\nkey Enter\nwait 1000\n" + c.answer + "\n"))
        << c.code;
    fs::path written;
    for (const auto& e : fs::directory_iterator(screen_.Dir() / "out"))
      if (e.path().stem() == c.name) written = e.path();
    ASSERT_FALSE(written.empty()) << c.code;
    std::ifstream in(written, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), c.records * 9u) << c.code;
    const size_t last = (c.records - 1) * 9;
    EXPECT_EQ(uint8_t(bytes[0]), c.records == 3 ? 11 : 128) << c.code;
    EXPECT_EQ(uint8_t(bytes[last]), 10);
    float x = 0, y = 0;
    std::memcpy(&x, &bytes[last + 1], 4);
    std::memcpy(&y, &bytes[last + 5], 4);
    EXPECT_EQ(x, -5.0f);
    EXPECT_EQ(y, 6.25f);
    for (size_t i = 0; c.records == 3 && i < bytes.size(); i += 9) {
      EXPECT_NE(uint8_t(bytes[i]), 128) << "a layer record was exported at " << i;
    }
    EXPECT_EQ(screen_.ReadFile("JOB.TMP"), source) << c.code << ": the source must stay as it was";
  }
  // A cancelled dialog writes nothing.
  EXPECT_TRUE(Dispatch(3111, "JOB.TMP", "key Esc\n"));
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(screen_.Dir() / "out")) (void)e, ++count;
  EXPECT_EQ(count, 2u);
}

// A view code given the current layer's file works on the drawing's view and
// ends in the marking mode; given another file it only draws that file.
TEST_F(ExchangeDispatch, AViewCodeOnTheCurrentLayerEndsInTheMarkingMode) {
  LeaveWaitFlag = 0;
  for (TCommandCode code : {1102, 1105, 1106, 1111}) {
    EXPECT_TRUE(Dispatch(code, GetCurrentLayerFileName(), "key Esc\n")) << code;
    EXPECT_EQ(CommandWord, 41) << code << ": the marking mode was entered";
    EXPECT_TRUE(Dispatch(code, "VekAR1.TMP", "key Esc\n")) << code;
    EXPECT_EQ(CommandWord, code) << code << ": another file leaves the mode alone";
  }
}

// Every entry of both lists is 23 characters with a code that has a row.
TEST(FormatLists, EveryEntryReachesARow) {
  std::set<TCommandCode> codes;
  for (const TFormatEntry& e : ImportFormatList) {
    ASSERT_EQ(e.length, 23) << FormatEntryText(e);
    const TCommandCode code = GetFormatEntryCode(e);
    ASSERT_NE(FindExchangeFormat(code), nullptr) << FormatEntryText(e);
    EXPECT_NE(FindExchangeFormat(code)->reader, nullptr) << code;
    EXPECT_TRUE(codes.insert(code).second) << code;
  }
  for (const TFormatEntry& e : ExportFormatList) {
    ASSERT_EQ(e.length, 23) << FormatEntryText(e);
    const TCommandCode code = GetFormatEntryCode(e);
    ASSERT_NE(FindExchangeFormat(code), nullptr) << FormatEntryText(e);
    EXPECT_NE(FindExchangeFormat(code)->writer, nullptr) << code;
    EXPECT_TRUE(codes.insert(code).second) << code;
  }
  EXPECT_EQ(FindFormatCaption(ImportFormatList, kImportFormatCount, 3026), "DXF  *.DXF         ");
  EXPECT_EQ(FindFormatCaption(ExportFormatList, kExportFormatCount, 3026), "");
  EXPECT_EQ(FindFormatCaption(ImportFormatList, kImportFormatCount, 0), "");
}

// Characters 20-23 convert as a whole number or give 0, and 0 dispatches to
// nothing.
TEST(FormatLists, ACodeFieldThatIsNoNumberGivesZero) {
  const struct {
    const char* text;
    TCommandCode code;
  } cases[] = {{"DXF  *.DXF         3026", 3026}, {"DXF  *.DXF         30x6", 0},
               {"DXF  *.DXF          302", 0},    {"DXF  *.DXF         302 ", 0},
               {"DXF  *.DXF         ", 0},        {"", 0},
               {"DXF  *.DXF         -302", 0},    {"Exporthilfen       3193", 3193}};
  for (const auto& c : cases) EXPECT_EQ(GetFormatEntryCode(MakeFormatEntry(c.text)), c.code) << c.text;
  TScreen screen;
  CommandWord = GetFormatEntryCode(MakeFormatEntry("DXF  *.DXF         30x6"));
  EXPECT_FALSE(DispatchImportExport("Layer0.TMP", 0));
  CommandWord = 0;
}

}  // namespace

}  // namespace exchange_dispatch_test
