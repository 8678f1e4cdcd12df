// Direct milling: the layer table of the order text, the repeated job's
// marks, the run without dialog and the message for an empty output, on real
// layer files in a headless work folder.
#include "paths/direct_milling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/menu_pages.h"
#include "commands/side_menu.h"
#include "dialog_test_support.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "model/tool_header_records.h"
#include "ui/layer_list_dialog.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "model/vector_records.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace direct_milling_test {

namespace {

using pathstest::Rec;

std::vector<uint8_t> Table(const TLayerTable& table) {
  std::vector<uint8_t> layers;
  for (uint8_t layer : table) {
    if (layer == kLayerTableEnd) break;
    layers.push_back(layer);
  }
  return layers;
}

std::vector<TVectorRecord> ReadRecords(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  return records;
}
void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  WriteVectorRecords(name, records.data(), records.size(), false);
}

// A path layer: one closed block of a header, a square and its end record.
std::vector<TVectorRecord> PathLayer(int layer) {
  TToolRecord tool{};
  tool.changeStation = 1;
  TToolPathHeader header{};
  BuildToolHeaderBlock(layer, tool, header, 0.0f);
  std::vector<TVectorRecord> records(header.records, header.records + 12);
  for (const TVectorRecord& r : {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0)}) records.push_back(r);
  records.push_back(header.records[12]);
  return records;
}

// What the export hooks were handed, taken before the run empties the store.
struct THandOver {
  int menuCalls = 0;
  int dispatchCalls = 0;
  uint8_t automatic = 255;
  TCommandCode command = 0;
  std::vector<TVectorRecord> records;
};
THandOver handOver;

void RecordExportMenu(const std::string& fileName) {
  ++handOver.menuCalls;
  handOver.records = ReadRecords(fileName);
}
void RecordDispatch(const std::string& fileName, uint8_t automatic) {
  ++handOver.dispatchCalls;
  handOver.automatic = automatic;
  handOver.command = CommandWord;
  handOver.records = ReadRecords(fileName);
}

class DirectMillingTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    kept_ = TKept{ViewKind, ViewSetFlag, WorldXMin, WorldYMin, WorldXMax, WorldYMax, ViewScaleX, ViewScaleY,
                  DrawingArea, LayerBar, TopRuler, LeftRuler, MenuBarMode, SideMenuNumber, ScreenModeWord};
    for (int n = 0; n <= HighestLayer; ++n) WriteRecords(BuildLayerBareName(n), {});
    WriteRecords(kVectorStoreName, {});
    handOver = THandOver{};
    ShowExportMenuHook = RecordExportMenu;
    DispatchExportHook = RecordDispatch;
  }
  void TearDown() override {
    ShowExportMenuHook = nullptr;
    DispatchExportHook = nullptr;
    CloseMenuTextFile();
    // The run lays the screen out again and fits the view; later tests expect them as they were.
    ViewKind = kept_.viewKind;
    ViewSetFlag = kept_.viewSetFlag;
    WorldXMin = kept_.x1;
    WorldYMin = kept_.y1;
    WorldXMax = kept_.x2;
    WorldYMax = kept_.y2;
    ViewScaleX = kept_.sx;
    ViewScaleY = kept_.sy;
    DrawingArea = kept_.drawingArea;
    LayerBar = kept_.layerBar;
    TopRuler = kept_.topRuler;
    LeftRuler = kept_.leftRuler;
    MenuBarMode = kept_.menuBarMode;
    SideMenuNumber = kept_.sideMenu;
    ScreenModeWord = kept_.screenMode;
    StoreHoldsData = 0;
    CommandWord = 0;
    DialogScreenTest::TearDown();
  }
  static void ChooseLayers(const std::vector<int>& layers) {
    uint8_t flags[kDirectLayersSize] = {};
    for (int layer : layers) flags[layer] = 1;
    PutParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  }
  static void PutOrderText(const std::string& text, int16_t exportCommand) {
    uint8_t block[kOutputOrderSize] = {};
    GetParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
    block[kOrderTextOffset] = uint8_t(text.size());
    std::memcpy(block + kOrderTextOffset + 1, text.data(), text.size());
    std::memcpy(block + kAutoExportOffset, &exportCommand, sizeof exportCommand);
    PutParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }

  struct TKept {
    uint8_t viewKind;
    decltype(ViewSetFlag) viewSetFlag;
    decltype(WorldXMin) x1, y1, x2, y2;
    decltype(ViewScaleX) sx, sy;
    TLayoutRect drawingArea, layerBar, topRuler, leftRuler;
    uint8_t menuBarMode;
    int16_t sideMenu;
    uint8_t screenMode;
  } kept_{};
};

// The order text read into the table, against the highest layer number.
TEST_F(DirectMillingTest, OrderTextGivesTheTable) {
  const struct {
    const char* text;
    int highest;
    std::vector<uint8_t> layers;
  } cases[] = {
      {"3,1,2-4", 4, {3, 1, 2, 3, 4}},
      {"60", 20, {}},                  // above 50: no number
      {"60,2", 20, {2}},
      {"123", 20, {12}},               // a third digit is ignored
      {"5-3", 20, {3}},                // a range that runs backwards adds its last number
      {"1,7,2", 3, {1, 2}},            // a layer above the highest is skipped
      {"2-9", 5, {2, 3, 4, 5}},        // so are those of a range
      {"0-3,0-3,1", 3, {0, 1, 2, 3, 1}},  // a range stops once the table holds more than the highest
      {"-2, 4", 20, {2, 4}},           // a range without first number, a blank before a number
      {"", 20, {}},
  };
  for (const auto& c : cases) {
    HighestLayer = uint8_t(c.highest);
    TLayerTable table;
    std::memset(table, 0, sizeof table);
    FillLayerTableFromOrderText(c.text, table);
    EXPECT_EQ(Table(table), c.layers) << "\"" << c.text << "\"";
    EXPECT_EQ(table[c.layers.size()], kLayerTableEnd) << "\"" << c.text << "\"";
  }
}

// Fifty-one numbers fill the table and no more.
TEST_F(DirectMillingTest, OrderTextNeverOverrunsTheTable) {
  HighestLayer = 50;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "7,";
  text += "0-50";
  TLayerTable table;
  FillLayerTableFromOrderText(text, table);
  EXPECT_EQ(Table(table), std::vector<uint8_t>(kLayerTableSize, 7));
}

// Without the order text (or outside mode 7) the flags give the table in
// ascending order; the order text goes back into block 21.
TEST_F(DirectMillingTest, ChoiceWithoutDialogTakesTheFlagsOrTheOrderText) {
  HighestLayer = 5;
  uint8_t flags[kDirectLayersSize] = {};
  flags[4] = flags[1] = flags[5] = 1;
  flags[9] = 1;  // above the highest layer
  const struct {
    int mode;
    const char* order;
    std::vector<uint8_t> layers;
  } cases[] = {
      {7, "", {1, 4, 5}},
      {7, "5,0", {5, 0}},
      {8, "5,0", {1, 4, 5}},
  };
  for (const auto& c : cases) {
    PutOrderText(c.order, 0);
    TLayerTable table;
    std::string order;
    ASSERT_TRUE(ChooseOutputLayers(c.mode, true, flags, table, order));
    EXPECT_EQ(Table(table), c.layers) << c.mode << " \"" << c.order << "\"";
    EXPECT_EQ(order, c.order);
    uint8_t block[kOutputOrderSize] = {};
    GetParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + kOrderTextOffset + 1), block[kOrderTextOffset]), c.order);
  }
}

// Three copies of a path layer, each between a mark y = 1.0 and a mark
// y = 2.0, handed to the export menu in one file.
TEST_F(DirectMillingTest, RepeatedJobWritesTheMarksAroundEveryCopy) {
  const std::vector<TVectorRecord> layer = PathLayer(2);
  WriteRecords(BuildLayerBareName(2), layer);
  ChooseLayers({2});
  PutOrderText("", 0);
  SetPathOutputMode(1);
  CommandWord = 3186;
  uitest::Script(*screen_, "key F1\ntext 3\nkey Enter\nwait 10\n");
  RunDirectMillingRepeated();

  ASSERT_EQ(handOver.menuCalls, 1);
  std::vector<TVectorRecord> expected;
  for (int copy = 0; copy < 3; ++copy) {
    expected.push_back(Rec(128, 0, 1.0f));
    expected.insert(expected.end(), layer.begin(), layer.end());
    expected.push_back(Rec(128, 0, 2.0f));
  }
  ASSERT_EQ(handOver.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(handOver.records[i].type, expected[i].type) << i;
    EXPECT_EQ(float(handOver.records[i].x), float(expected[i].x)) << i;
    EXPECT_EQ(float(handOver.records[i].y), float(expected[i].y)) << i;
  }
  EXPECT_EQ(ErrorCode, 0);
  // Afterwards the store is empty and the screen is back.
  EXPECT_TRUE(ReadRecords(kVectorStoreName).empty());
  EXPECT_FALSE(plat::FileExists(kRepeatFileName));
  EXPECT_EQ(MenuBarMode, 7);
  EXPECT_EQ(DirectOutputRunning, 0);
}

// A copy that stops (here at a contour the layer's machining refuses) ends
// the job: the later copies are not assembled, nothing is handed on and the
// stop stays for the main loop.
TEST_F(DirectMillingTest, RepeatedJobEndsAtTheFirstCopyThatStops) {
  std::vector<TVectorRecord> layer = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0)};
  for (const TVectorRecord& r : {Rec(11, 40, 0, -1.0f), Rec(10, 50, 0), Rec(10, 50, 10), Rec(10, 40, 0)})
    layer.push_back(r);
  WriteRecords(BuildLayerBareName(0), layer);
  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.changeStation = 1;  // the layer gets its header without a question
  WriteToolRecord(tool, 0);
  ChooseLayers({0});
  PutOrderText("", 0);
  SetPathOutputMode(1);
  const size_t transcriptBefore = Transcript().size();
  // The first copy is stopped with Esc and the stop confirmed.
  std::string script = "key F1\ntext 3\nkey Enter\nkey Esc\nkey y\nwait 10\n";
  for (int i = 0; i < 3; ++i) script += "key Enter\nwait 10\n";
  uitest::Script(*screen_, script);
  RunDirectMillingRepeated();
  int boxes = 0;
  for (const std::string& line : pathstest::Lines(Transcript().substr(transcriptBefore)))
    boxes += line.rfind("msgbox|", 0) == 0;
  EXPECT_EQ(boxes, 1) << "the stop is told by the first copy only";
  EXPECT_EQ(handOver.menuCalls, 0);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(ReadRecords(kVectorStoreName).empty());
  EXPECT_EQ(DirectOutputRunning, 0);
}

// Arcs (in the feed form) are fitted into the output only in mode 7, without a pending error
// and with the switch of the export settings on ('J'; 'N' is off).
TEST_F(DirectMillingTest, ArcFittingFollowsModeErrorAndSwitch) {
  std::vector<TVectorRecord> arc = {Rec(11, 10, 0)};
  for (int i = 1; i <= 36; ++i)
    arc.push_back(Rec(10, float(10 * std::cos(i * M_PI / 36)), float(10 * std::sin(i * M_PI / 36))));
  const struct {
    int mode;
    uint8_t sw;
    TErrorCode error;
    bool fitted;
  } cases[] = {
      {7, 'J', 0, true}, {7, 1, 0, true}, {7, 'N', 0, false}, {7, 0, 0, false}, {8, 'J', 0, false}, {7, 'J', 1, false},
  };
  for (const auto& c : cases) {
    uint8_t settings[kExportSettingsSize] = {};
    GetParamBlock(kExportSettingsBlock, settings, kExportSettingsSize);
    settings[kArcFitOffset] = c.sw;
    PutParamBlock(kExportSettingsBlock, settings, kExportSettingsSize);
    WriteRecords(kVectorStoreName, arc);
    WriteRecords(kRectangleRestName, {Rec(11, 1, 1)});
    ErrorCode = c.error;
    FitArcsIntoOutput(c.mode);
    const std::vector<TVectorRecord> out = ReadRecords(kVectorStoreName);
    const bool changed = out.size() != arc.size() || std::memcmp(out.data(), arc.data(), arc.size() * sizeof arc[0]) != 0;
    EXPECT_EQ(changed, c.fitted) << c.mode << " " << int(c.sw) << " " << c.error;
    EXPECT_EQ(ReadRecords(kRectangleRestName).empty(), c.fitted) << "the work file is emptied after a fitting";
    if (c.fitted) {
      // The feed form: the points stay (on the 0.001 mm grid), feed records by the local radius join them.
      size_t kept = 0, added = 0;
      for (const TVectorRecord& r : out) {
        if (kept < arc.size() && r.type == arc[kept].type && std::fabs(float(r.x) - float(arc[kept].x)) < 0.001f &&
            std::fabs(float(r.y) - float(arc[kept].y)) < 0.001f)
          ++kept;
        else if (r.type != 10 && r.type != 11) ++added;
      }
      EXPECT_EQ(kept, arc.size());
      EXPECT_GT(added, 0u);
    }
  }
  ErrorCode = 0;
}

// With the arc switch on, Esc during the arc fit of the assembled output,
// confirmed with yes, leaves the output as assembled and says false, so that
// nothing of it is handed on (no part of the job goes to the machine or the
// export); run through, the fit replaces it.
TEST_F(DirectMillingTest, EscDuringTheArcFitLeavesTheOutputAndHandsNothingOn) {
  std::vector<TVectorRecord> job = {Rec(11, 10, 0)};
  for (int i = 1; i <= 1200; ++i)
    job.push_back(Rec(10, float(10 * std::cos(i * M_PI / 90)), float(10 * std::sin(i * M_PI / 90))));
  uint8_t settings[kExportSettingsSize] = {};
  GetParamBlock(kExportSettingsBlock, settings, kExportSettingsSize);
  settings[kArcFitOffset] = 'J';
  PutParamBlock(kExportSettingsBlock, settings, kExportSettingsSize);
  WriteRecords(kVectorStoreName, job);
  uitest::Script(*screen_, "answer y\n");
  PushKeyCode(27);
  const bool whole = FitArcsIntoOutput(7);
  EXPECT_NE(Transcript().find("Vorgang abbrechen?"), std::string::npos) << Transcript();
  EXPECT_FALSE(whole);
  EXPECT_EQ(ErrorCode, 1);
  // The job as assembled (the fit's snap to the 0.001 mm grid aside).
  const std::vector<TVectorRecord> out = ReadRecords(kVectorStoreName);
  ASSERT_EQ(out.size(), job.size()) << "a part of the job";
  for (size_t i = 0; i < job.size(); ++i) {
    EXPECT_EQ(out[i].type, job[i].type) << i;
    EXPECT_NEAR(float(out[i].x), float(job[i].x), 0.0006) << i;
    EXPECT_NEAR(float(out[i].y), float(job[i].y), 0.0006) << i;
  }
  EXPECT_TRUE(ReadRecords(kRectangleRestName).empty());
  ErrorCode = 0;
  uitest::Script(*screen_, "");
  EXPECT_TRUE(FitArcsIntoOutput(7));
  EXPECT_GT(ReadRecords(kVectorStoreName).size(), job.size()) << "the feed records joined";
}

// A cancelled count form assembles nothing.
TEST_F(DirectMillingTest, RepeatedJobWithoutCountDoesNothing) {
  WriteRecords(BuildLayerBareName(2), PathLayer(2));
  ChooseLayers({2});
  SetPathOutputMode(1);
  uitest::Script(*screen_, "key F1\nwait 10\nkey Esc\nwait 10\n");
  RunDirectMillingRepeated();
  EXPECT_EQ(handOver.menuCalls, 0);
  EXPECT_FALSE(plat::FileExists(kRepeatFileName));
  EXPECT_EQ(DirectOutputRunning, 0);
}

// Path output setting 0: the run without dialog does nothing but say why.
TEST_F(DirectMillingTest, RepeatWithOutputSettingZeroDoesNothing) {
  WriteRecords(BuildLayerBareName(1), PathLayer(1));
  ChooseLayers({1});
  PutOrderText("", 3113);
  const std::vector<TVectorRecord> store = {Rec(11, 5, 5), Rec(10, 6, 6)};
  WriteRecords(kVectorStoreName, store);
  StoreHoldsData = 1;
  SetPathOutputMode(0);
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  const uint8_t menuBar = MenuBarMode;
  uitest::Script(*screen_, "key Enter\n");
  RepeatDirectOutput();
  const std::vector<std::string> boxes = uitest::TranscriptBoxes(Transcript());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(4762)), std::string::npos) << boxes[0];
  EXPECT_EQ(handOver.dispatchCalls + handOver.menuCalls, 0);
  EXPECT_EQ(ReadRecords(kVectorStoreName).size(), store.size());  // the store was not even flushed
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_EQ(ReadRecords(BuildLayerBareName(CurrentLayer)).size(), 0u);
  EXPECT_EQ(MenuBarMode, menuBar);
  EXPECT_TRUE(uitest::TScreen::Pixels() == before);
}

// With an output setting the run without dialog hands the chosen layers in
// the stored order to the stored export command, automatically.
TEST_F(DirectMillingTest, RepeatHandsTheOutputToTheStoredExport) {
  const std::vector<TVectorRecord> one = PathLayer(1), three = PathLayer(3);
  WriteRecords(BuildLayerBareName(1), one);
  WriteRecords(BuildLayerBareName(3), three);
  ChooseLayers({1, 3});
  PutOrderText("3,1", 3113);
  SetPathOutputMode(1);
  RepeatDirectOutput();
  ASSERT_EQ(handOver.dispatchCalls, 1);
  EXPECT_EQ(handOver.menuCalls, 0);
  EXPECT_EQ(handOver.automatic, 1);
  EXPECT_EQ(handOver.command, 3113);
  ASSERT_EQ(handOver.records.size(), three.size() + one.size());
  EXPECT_EQ(float(handOver.records[3].z), float(three[3].z));  // the layer number of the first block's header
  EXPECT_EQ(float(handOver.records[three.size() + 3].z), float(one[3].z));
  EXPECT_TRUE(ReadRecords(kVectorStoreName).empty());
}

// Mode 8 copies the chosen layers as they stand, a layer mark before a plain
// drawing layer; output setting 2 sends them with command 3113.
TEST_F(DirectMillingTest, DirectMillingCopiesTheChosenLayers) {
  const std::vector<TVectorRecord> drawing = {Rec(11, 1, 1), Rec(10, 2, 1)};
  WriteRecords(BuildLayerBareName(1), drawing);
  ChooseLayers({1});
  PutOrderText("", 0);
  SetPathOutputMode(2);
  uitest::Script(*screen_, "key F1\nwait 10\n");
  RunDirectMilling(8);
  EXPECT_EQ(ErrorCode, 0);
  ASSERT_EQ(handOver.dispatchCalls, 1);
  EXPECT_EQ(handOver.automatic, 0);
  EXPECT_EQ(handOver.command, 3113);
  ASSERT_EQ(handOver.records.size(), 3u);
  EXPECT_EQ(handOver.records[0].type, 128);
  EXPECT_EQ(float(handOver.records[1].x), 1.0f);
  EXPECT_EQ(float(handOver.records[2].x), 2.0f);
}

// A cancelled layer dialog changes nothing: block 19 and the screen stay.
TEST_F(DirectMillingTest, CancelledLayerDialogChangesNothing) {
  WriteRecords(BuildLayerBareName(1), PathLayer(1));
  ChooseLayers({1});
  SetPathOutputMode(1);
  uitest::Script(*screen_, "click 5 5 right\nwait 10\n");
  RunDirectMilling(7);
  EXPECT_EQ(handOver.menuCalls, 0);
  uint8_t flags[kDirectLayersSize] = {};
  GetParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(DirectOutputRunning, 0);
}

// An empty output: one box with message 42, then 3152 (no drawing at all)
// or 3151, then 3153 and the command's name.
TEST_F(DirectMillingTest, EmptyOutputIsToldWithTheCommandName) {
  const struct {
    bool otherLayerFilled;
    TCommandCode command;
    int second;
    const char* name;
  } cases[] = {
      {false, 3198, 3152, "Direkt fr\x84sen"},  // the menu text, in the DOS code page
      {true, 3196, 3151, "Bahnen exportieren"},
      {true, 3189, 3151, "direct mill auto"},
  };
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / kMenuTextFileName,
                             screen_->Dir() / kMenuTextFileName, ec);
  OpenMenuTextFile();
  for (const auto& c : cases) {
    WriteRecords(BuildLayerBareName(3), c.otherLayerFilled ? std::vector<TVectorRecord>{Rec(11, 0, 0), Rec(10, 4, 4)}
                                                           : std::vector<TVectorRecord>{});
    CommandWord = c.command;
    const size_t transcriptBefore = Transcript().size();
    uitest::Script(*screen_, "key Enter\nwait 10\n");
    ReportEmptyOutput();
    const std::vector<std::string> lines = pathstest::Lines(Transcript().substr(transcriptBefore));
    std::vector<std::string> boxes;
    for (const std::string& line : lines)
      if (line.rfind("msgbox|", 0) == 0) boxes.push_back(line);
    ASSERT_EQ(boxes.size(), 1u) << c.command;
    // The box's text, as the transcript writes it (line breaks as "\n").
    const std::string text = GetMessageText(42, -39) + "\\n" + GetMessageText(int16_t(c.second), -39) + "\\n" +
                             GetMessageText(3153, -39) + " \"" + c.name + "\"";
    EXPECT_EQ(boxes[0], "msgbox|TORV|" + plat::wnd::Utf8FromWin(text) + "|OK");
  }
}

// A choice of layers without work is told before anything is assembled or
// the screen changes: the layers looked at, and where the work lies (or that
// the drawing holds none); nothing is handed on and no error is left.
TEST_F(DirectMillingTest, AChoiceWithoutWorkNamesTheLayersAndDoesNothing) {
  // The box's lines (as the transcript writes them, "\n" between).
  const auto text = [](const std::string& layers, int16_t verb, const std::string& second) {
    return plat::wnd::Utf8FromWin(GetMessageText(820, -39) + " " + layers + " " + GetMessageText(verb, -39) + "\\n" +
                                  second);
  };
  const std::string where = GetMessageText(4706, -39) + " 3";
  const struct {
    bool otherLayerFilled;
    std::vector<int> chosen;
    std::string text;
  } cases[] = {
      {false, {1}, text("1", 4704, GetMessageText(3152, -39))},
      {true, {1}, text("1", 4704, where)},
      {true, {0, 2}, text("0, 2", 4705, where)},
  };
  for (const auto& c : cases) {
    WriteRecords(BuildLayerBareName(3), c.otherLayerFilled ? std::vector<TVectorRecord>{Rec(11, 0, 0), Rec(10, 4, 4)}
                                                           : std::vector<TVectorRecord>{});
    ChooseLayers(c.chosen);
    PutOrderText("", 0);
    SetPathOutputMode(1);
    CommandWord = 3198;
    const size_t transcriptBefore = Transcript().size();
    uitest::Script(*screen_, "key F1\nwait 10\nkey Enter\nwait 10\n");
    RunDirectMilling(7);
    EXPECT_EQ(ErrorCode, 0) << c.text;
    EXPECT_EQ(handOver.menuCalls, 0);
    EXPECT_EQ(DirectOutputRunning, 0);
    const std::vector<std::string> lines = pathstest::Lines(Transcript().substr(transcriptBefore));
    std::vector<std::string> boxes;
    for (const std::string& line : lines)
      if (line.rfind("msgbox|", 0) == 0) boxes.push_back(line);
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0], "msgbox|TORV|" + c.text + "|OK");
  }
}

}  // namespace

}  // namespace direct_milling_test
