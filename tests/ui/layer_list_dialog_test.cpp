// The layer list: its two columns, picking the current layer or a layer
// number, flipping per-layer flags (crossed rows, check boxes) and the row
// texts.
#include "ui/layer_list_dialog.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paced_script.h"
#include "support/param_image.h"
#include "support/program_runner.h"
#include "ui/panels.h"
#include "ui_screen.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/screen_scheme.h"

namespace layer_list_dialog_test {

namespace {

using uitest::NewScript;
using uitest::InvalidateOnce;
using uitest::kRebuiltColour;
using uitest::RebuildWholeScreen;
using uitest::TScreen;

// The middle of a box as "x y", the form in which the script commands take a position. Halves are
// cut off, which still leaves the point inside the box.
std::string Centre(const TBox& b) {
  return std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
}
std::string Click(const TBox& b, const char* button = "left") { return "click " + Centre(b) + " " + button + "\n"; }

// Gives each test the same start: a zeroed parameter image, layers 0 to 10 with 5 as the current
// one, all layers visible and without records, and no data in the store. The dialog works on these
// globals directly, so a test that changes one is seen by the next dialog it opens.
class LayerListTest : public ::testing::Test {
 protected:
  // Tests that need another highest or current layer set it themselves and must do so before
  // asking for a layout.
  void SetUp() override {
    // The palette a test loads does not reach the tests after it.
    keptPalette_ = PaletteBuffer;
    keptDib_ = DibHeader8;
    image_.Install();
    HighestLayer = 10;
    CurrentLayer = 5;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    StoreHoldsData = 0;
  }
  // Runs also after a failed ASSERT, so the palette, the parameter image and the layer numbers are
  // put back even when a test stops halfway.
  void TearDown() override {
    PaletteBuffer = keptPalette_;
    DibHeader8 = keptDib_;
    image_.Restore();
    HighestLayer = 0;
    CurrentLayer = 0;
  }
  // The dialog run over the flags with a script made from the layout.
  bool Run(TScreen& screen, uint8_t mode, const std::string& script, uint8_t* flags, bool& screenBack) {
    // The script is queued first, since the dialog returns only when the script has closed it.
    NewScript(screen, script);
    const auto before = TScreen::Pixels();
    // No extra rows are asked for and the text may hold 0 characters, so the text plays no part in
    // these runs. The modes with a text field are run directly by their own tests.
    std::string text;
    const bool result = RunLayerListDialog(mode, flags, 0, text, 0);
    screenBack = TScreen::Pixels() == before;
    return result;
  }
  // The layout follows the value of HighestLayer at the moment of the call. It has to be made for
  // the same mode, highest layer and number of extra rows as the dialog, or the clicks taken from
  // it land elsewhere.
  TLayerListLayout Layout(uint8_t mode) const {
    TLayerListLayout l;
    LayOutLayerList(mode, 0, l);
    return l;
  }
  torvtest::TZeroedParamImage image_;
  TLogPalette keptPalette_{};
  TBitmapInfo8 keptDib_{};
};

// Layers count from 0, so highest layer 4 means five rows: three left and two right. With 5 there
// are six, three on each side, and with 50 there are 51, of which 26 go left. The odd row always
// goes to the left column, which therefore sets the height of the panel.
TEST_F(LayerListTest, RowsFillTheLeftColumnFirst) {
  TScreen screen;
  const struct {
    uint8_t highest, mode;
    int rowsLeft;
    int width;
  } cases[] = {
      {4, 0, 3, 600}, {5, 0, 3, 600}, {0, 0, 1, 600}, {1, 4, 1, 600}, {50, 6, 26, 600}, {4, 1, 3, 648},
  };
  for (const auto& c : cases) {
    HighestLayer = c.highest;
    TLayerListLayout l;
    LayOutLayerList(c.mode, 2, l);
    EXPECT_EQ(l.rowsLeft, c.rowsLeft) << int(c.highest);
    EXPECT_EQ(l.right - l.left, c.width) << int(c.highest);
    // The 2 is the number of extra rows given to the layout above. For highest layer 4 this is (3
    // + 2) * 20 + 63 = 163 pixels.
    EXPECT_EQ(l.bottom - l.top, (c.rowsLeft + 2) * 20 + 63) << int(c.highest);
    EXPECT_EQ(l.right, MaxX) << "at the right edge";
    // Mode 1 has a check box for each row and makes each column three cells wider. Two columns of
    // 24 more pixels explain its width of 648 against 600.
    const int step = c.mode == 1 ? 39 * 8 : 36 * 8;
    for (int n = 0; n <= c.highest; ++n) {
      // With three rows on the left, layer 4 is in column 1 and has k = 4 - 3 = 1, the second row
      // there.
      const int column = n < c.rowsLeft ? 0 : 1, k = n - column * c.rowsLeft;
      EXPECT_EQ(int(l.rows[n].x1), l.left + 16 + column * step) << int(c.highest) << " layer " << n;
      EXPECT_EQ(int(l.rows[n].y1), l.top + 48 + 20 * k) << int(c.highest) << " layer " << n;
      // Box edges are inclusive, hence the + 1.
      EXPECT_EQ(int(l.rows[n].x2) - int(l.rows[n].x1) + 1, 280);
      EXPECT_EQ(l.checks[n].flag, c.mode == 1 ? 1 : 0);
    }
    if (c.highest < 50) {
      EXPECT_EQ(l.rows[c.highest + 1].flag, 0) << "no row above the highest layer";
    }
  }
  HighestLayer = 4;
  const TLayerListLayout l = Layout(0);
  EXPECT_EQ(int(l.rows[3].y1), int(l.rows[0].y1)) << "layer 3 heads the right column";
  // The columns are 36 * 8 = 288 pixels apart and a row reaches 279 pixels past its first, which
  // leaves 288 - 279 = 9.
  EXPECT_GE(int(l.rows[3].x1) - int(l.rows[0].x2), 9) << "a blank cell between the columns' texts";
  EXPECT_EQ(int(l.rows[4].y1), int(l.rows[1].y1));
  EXPECT_EQ(int(l.close.x2), l.right - 16);
  EXPECT_EQ(int(l.close.x2) - int(l.close.x1), 128);
  EXPECT_EQ(int(l.action.x2), int(l.close.x1) - 1) << "the action button directly left of the close button";
  const TLayerListLayout centred = Layout(2);
  // When the space beside the panel is odd it cannot be split evenly, so one pixel of difference
  // is allowed.
  EXPECT_NEAR(centred.left, MaxX - centred.right, 1) << "mode 2 is centred";
  EXPECT_EQ(Layout(13).action.flag, 0) << "modes above 12 have no action button";
}

// A row is 34 characters long whatever it holds: the number in two places and a blank, then the
// name, and the counts set right in the last 12. A long name loses its end, so the counts stay in
// line from row to row.
TEST_F(LayerListTest, RowTexts) {
  const std::string longName = "Schaftfraeser 3mm lang und extra";
  const std::string shortened = FormatLayerRowText(7, longName, 12, 3);
  EXPECT_EQ(shortened.size(), 34u);
  EXPECT_EQ(shortened.substr(0, 3), " 7 ");
  EXPECT_EQ(shortened.substr(3, 18), longName.substr(0, 18)) << "cut from its end: " << shortened;
  EXPECT_EQ(shortened.substr(22), "      12 / 3");
  // A line count of -1 leaves out the slash and the number, while 0 is still written. The counts
  // have 12 places: "12345678 / 9" fills them exactly, but with 10 lines it would take 13, so the
  // lines are dropped and the records alone are set right.
  const struct {
    int32_t records, lines;
    const char* counts;
  } cases[] = {
      {12, 3, "      12 / 3"}, {12, -1, "          12"}, {1234567, 12, "1234567 / 12"}, {12345678, 9, "12345678 / 9"},
      {12345678, 10, "    12345678"}, {0, 0, "       0 / 0"},
  };
  for (const auto& c : cases) {
    const std::string row = FormatLayerRowText(42, "V-Nut", c.records, c.lines);
    // "42 V-Nut" is 8 characters long and the counts are 12, which leaves 34 - 8 - 12 = 14 blanks
    // between them.
    EXPECT_EQ(row, "42 V-Nut" + std::string(34 - 8 - 12, ' ') + c.counts) << c.records;
  }
}

// The output choice names the chosen layers that hold something and whose
// tool has no change station; empty layers, layers left out and tools with a
// station say nothing.
TEST_F(LayerListTest, TheOutputChoiceNamesChosenLayersWithoutAStation) {
  TScreen screen;  // the message texts, and a journal of the test's own folder
  // Room for 200 tool records of 140 bytes, all with station 0, which counts as having none.
  std::vector<uint8_t> tools(28000, 0);
  // The station is a 16-bit number at offset 82 of a record, low byte first. For layer 2 that is
  // bytes 362 and 363.
  const auto setStation = [&tools](int layer, uint16_t station) {
    tools[size_t(layer) * 140 + 82] = uint8_t(station & 0xFF);
    tools[size_t(layer) * 140 + 83] = uint8_t(station >> 8);
  };
  setStation(2, 1);
  // 256 has a low byte of 0, so a search that read that byte alone would wrongly name layer 4.
  setStation(4, 256);  // only the high byte set
  // Entries 0 to 50, one for each layer the list can show.
  int32_t records[51] = {}, lines[51] = {};
  records[1] = 5;
  records[2] = 5;
  records[3] = 0;
  lines[3] = 2;       // text lines alone count
  records[4] = 9;
  records[6] = 0;     // empty: nothing to head
  records[7] = 3;     // not chosen
  records[12] = 1;    // above the highest layer
  uint8_t flags[51] = {};
  for (int n : {1, 2, 3, 4, 6, 12}) flags[n] = 1;
  const TStationNotice notice = FindLayersWithoutStation(tools.data(), tools.size(), flags, records, lines, 10);
  // Of the chosen layers 2 and 4 have a station, 6 is empty and 12 lies above the highest layer
  // 10. Layer 7 has records but is not chosen. That leaves 1 with its records and 3 with its text
  // lines.
  EXPECT_EQ(notice.layers, (std::vector<int>{1, 3}));
  EXPECT_EQ(notice.line1, MessageNumberText(5480) + " 1, 3");
  EXPECT_EQ(notice.line2, MessageNumberText(5481) + " " + MessageNumberText(5482));
  EXPECT_LE(notice.line2.size(), size_t(71)) << "fits the panel's 600 pixels";

  uint8_t none[51] = {};
  // With no layer to name the text is empty, which is how a caller can tell that there is nothing
  // to say.
  EXPECT_TRUE(FindLayersWithoutStation(tools.data(), tools.size(), none, records, lines, 10).line1.empty());
  // Many layers: the list ends in "..." before it outgrows its line.
  int32_t all[51];
  std::fill(std::begin(all), std::end(all), 1);
  uint8_t every[51];
  std::fill(std::begin(every), std::end(every), 1);
  const TStationNotice many = FindLayersWithoutStation(tools.data(), tools.size(), every, all, lines, 50);
  // All 51 layers are chosen and filled, and only 2 and 4 have a station: 51 - 2 = 49. The list of
  // layers stays complete; the shortening applies to the text line alone.
  EXPECT_EQ(many.layers.size(), 49u);
  EXPECT_LE(many.line1.size(), size_t(71)) << many.line1;
  EXPECT_EQ(many.line1.substr(many.line1.size() - 3), "...");
  // A tool table shorter than the layers asks for ends the search there.
  EXPECT_EQ(FindLayersWithoutStation(tools.data(), 140 * 2, every, all, lines, 50).layers, (std::vector<int>{0, 1}));
}

// A path layer goes out under its own blocks' tools, not under tool n: it
// is named only when one of its blocks has no station. The bolt circle's
// layers 16, 17 and 18 (blocks under T1, T2, T3, table tools 16-18 without
// a station) say nothing; a path layer with one block under station 0 is
// named, and so is a drawing layer whose tool n has none.
TEST_F(LayerListTest, PathLayersAreJudgedByTheirOwnBlocks) {
  TScreen screen;  // the message texts, and a journal of the test's own folder
  // No tool in the table has a station, so judged by tool n all five layers would be named.
  // Whatever is missing from the result was decided by the hook.
  std::vector<uint8_t> tools(28000, 0);
  int32_t records[51] = {}, lines[51] = {};
  uint8_t flags[51] = {};
  for (int n : {16, 17, 18, 19, 20}) {
    records[n] = 40;
    flags[n] = 1;
  }
  lines[17] = 1;  // a path layer's text lines are not written: no tool for them
  // Stands in for the program's own lookup: true means that the layer is a path layer and out
  // holds the station of each of its blocks, false that the layer is judged by tool n of the
  // table. The 0 beside the 4 in layer 19 is the one block without a station.
  const auto stations = [](int layer, std::vector<int>& out) {
    out.clear();
    switch (layer) {
      case 16: out = {1}; return true;
      case 17: out = {2}; return true;
      case 18: out = {3, 3}; return true;
      case 19: out = {4, 0}; return true;
      default: return false;
    }
  };
  // The hook is global, so the earlier one is put back straight after the call, before any check.
  const auto kept = PathLayerStationsHook;
  PathLayerStationsHook = stations;
  const TStationNotice notice = FindLayersWithoutStation(tools.data(), tools.size(), flags, records, lines, 25);
  PathLayerStationsHook = kept;
  // Layer 19 is named for its single block under station 0, layer 20 because the hook does not
  // know it and tool 20 has no station.
  EXPECT_EQ(notice.layers, (std::vector<int>{19, 20}));
  EXPECT_EQ(notice.line1, MessageNumberText(5480) + " 19, 20");
}

TEST_F(LayerListTest, ChoosingALayerNumberKeepsTheCurrentLayer) {
  TScreen screen;
  CurrentLayer = 5;
  // ChooseLayerNumber runs mode 4 from the layer asked.
  const TLayerListLayout l = Layout(4);
  NewScript(screen, Click(l.rows[7]));
  // The layer goes in as the starting choice and comes out as the picked one. It starts at 3,
  // different from both the current layer 5 and the clicked row 7, so that the three cannot be
  // mistaken for one another.
  int16_t layer = 3;
  EXPECT_TRUE(ChooseLayerNumber(layer));
  EXPECT_EQ(layer, 7);
  EXPECT_EQ(CurrentLayer, 5);
  NewScript(screen, Click(l.close));
  layer = 3;
  // Closing the list returns false and leaves the caller's number as it was, so a caller may go on
  // using it without looking at the result.
  EXPECT_FALSE(ChooseLayerNumber(layer)) << "closed";
  EXPECT_EQ(layer, 3);
  EXPECT_EQ(CurrentLayer, 5);
}

// In mode 0 a click on the layer that is already current returns false, as nothing has changed,
// but still closes the list. Modes 4 and 10 return true for the same click, because there the
// answer itself is wanted. A pick in mode 0 or 3 changes CurrentLayer.
TEST_F(LayerListTest, PickingRows) {
  TScreen screen;
  const struct {
    const char* what;
    uint8_t mode;
    int clicked;  // -1: the close button, -2: the action button, -3: the right button, -4: Esc, then row 8
    bool result;
    uint8_t current;
  } cases[] = {
      {"mode 0, the current layer closes", 0, 5, false, 5},
      {"mode 0, another layer", 0, 8, true, 8},
      {"mode 3, another layer", 3, 0, true, 0},
      {"mode 4, the current layer", 4, 5, true, 5},
      {"mode 10, the current layer", 10, 5, true, 5},
      {"mode 0, the action button closes", 0, -2, false, 5},
      {"mode 5, the close button", 5, -1, false, 5},
      {"mode 0, the right button", 0, -3, false, 5},
      {"mode 0, Esc closes before the next click", 0, -4, false, 5},
  };
  for (const auto& c : cases) {
    // Earlier cases move the current layer to 8 or 0, and the expected results count on 5.
    CurrentLayer = 5;
    const TLayerListLayout l = Layout(c.mode);
    // In the Esc case a click on row 8 follows the key. If Esc failed to close the list, that
    // click would pick layer 8 and the test would see it in CurrentLayer.
    std::string script = c.clicked >= 0 ? Click(l.rows[c.clicked])
                         : c.clicked == -1 ? Click(l.close)
                         : c.clicked == -2 ? Click(l.action)
                         : c.clicked == -3 ? Click(l.rows[2], "right")
                                           : "key Esc\n" + Click(l.rows[8]);
    uint8_t flags[51] = {};
    bool screenBack = false;
    EXPECT_EQ(Run(screen, c.mode, script, flags, screenBack), c.result) << c.what;
    EXPECT_EQ(CurrentLayer, c.current) << c.what;
    EXPECT_TRUE(screenBack) << c.what;
    // Picking a layer must not touch the flags handed in, which belong to the flag modes.
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](uint8_t f) { return f == 0; })) << c.what;
  }
}

// In these modes a click on a row flips its flag and the list stays open, so several rows can be
// set in one run. The action button ends with true and the close button with false.
TEST_F(LayerListTest, FlagModesFlipRowsAndEndWithTheActionButton) {
  TScreen screen;
  for (uint8_t mode : {2, 7, 9, 12}) {
    const TLayerListLayout l = Layout(mode);
    // Layer 1 starts set and layer 4 clear, so one run shows a flip in each direction.
    uint8_t flags[51] = {};
    flags[1] = 1;
    bool screenBack = false;
    EXPECT_TRUE(Run(screen, mode, Click(l.rows[1]) + Click(l.rows[4]) + Click(l.action), flags, screenBack)) << int(mode);
    EXPECT_EQ(flags[1], 0) << int(mode);
    EXPECT_EQ(flags[4], 1) << int(mode);
    EXPECT_EQ(CurrentLayer, 5) << int(mode);
    EXPECT_TRUE(screenBack) << int(mode);
    // The second run goes on with the flags of the first, where layer 4 is now 1. Its click sets 0
    // and the close button returns false, yet the 0 remains: the dialog works on the caller's
    // array itself. A caller that wants to drop the changes on false has to keep its own copy.
    EXPECT_FALSE(Run(screen, mode, Click(l.rows[4]) + Click(l.close), flags, screenBack)) << int(mode);
    EXPECT_EQ(flags[4], 0) << "the flip stays also when closed; mode " << int(mode);
  }
  // Mode 2 closes on a click outside the panel; a mode above 12 ignores rows.
  const TLayerListLayout centred = Layout(2);
  uint8_t flags[51] = {};
  bool screenBack = false;
  // A point close to the lower left corner of the screen, outside the centred panel.
  EXPECT_FALSE(Run(screen, 2, "click 4 " + std::to_string(MaxY - 4) + " left\n", flags, screenBack));
  EXPECT_TRUE(screenBack);
  // The click on row 3 comes first and must neither flip a flag nor close the list, or the close
  // button would not be what ends the run.
  const TLayerListLayout plain = Layout(20);
  EXPECT_FALSE(Run(screen, 20, Click(plain.rows[3]) + Click(plain.close), flags, screenBack));
  EXPECT_EQ(flags[3], 0);
  EXPECT_EQ(CurrentLayer, 5);
  (void)centred;
}

// F1 does the same as the action button, so the flag modes can be finished from the keyboard.
TEST_F(LayerListTest, FOneEndsWithDone) {
  TScreen screen;
  uint8_t flags[51] = {};
  bool screenBack = false;
  EXPECT_TRUE(Run(screen, 6, "key F1\n", flags, screenBack));
  EXPECT_TRUE(screenBack);
}

// Three shots from a single run: before any click, with the row flagged, and with the flag taken
// back. Comparing the second and the third with the first shows that the cross is drawn and that
// it is removed without a trace.
TEST_F(LayerListTest, CrossedRowsInTheDeleteMode) {
  TScreen screen;
  // Layer colours are looked up in the palette, so it has to be loaded before the list is drawn
  // and before the expected colour is computed below. The fixture puts back what was there.
  InitScreenPalette();
  const TLayerListLayout l = Layout(6);
  const TBox& row = l.rows[2];
  const std::string a = (screen.Dir() / "a.png").string(), b = (screen.Dir() / "b.png").string(),
                    c = (screen.Dir() / "c.png").string();
  uint8_t flags[51] = {};
  bool screenBack = false;
  // The mouse rests beside the row so that the cursor is not in the shots.
  const std::string away = "wait 300\nmove " + std::to_string(l.left + 4) + " " + std::to_string(l.bottom - 4) + "\nwait 300\n";
  const bool done = Run(screen, 6,
                        away + "shot " + a + "\n" + Click(row) + away + "shot " + b + "\n" + Click(row) + away +
                            "shot " + c + "\n" + Click(l.action),
                        flags, screenBack);
  EXPECT_TRUE(done);
  EXPECT_EQ(flags[2], 0) << "clicked twice";
  const torvtest::TPicture pa = torvtest::ReadPng(a), pb = torvtest::ReadPng(b), pc = torvtest::ReadPng(c);
  // The pixel loops below read all three pictures, so the test stops here if one could not be
  // read.
  ASSERT_TRUE(pa.error.empty() && pb.error.empty() && pc.error.empty());
  int crossed = 0, back = 0;
  for (int y = row.y1; y <= row.y2; ++y)
    for (int x = row.x1; x <= row.x2; ++x) {
      crossed += pa.At(x, y) != pb.At(x, y);
      back += pa.At(x, y) != pc.At(x, y);
    }
  // The row is 280 pixels wide, so more changed pixels than that means more than a single thin
  // line across it.
  EXPECT_GT(crossed, 280) << "a flagged row is crossed out: lines over its whole width";
  EXPECT_EQ(back, 0) << "clicking again removes the cross";
  // Unflagged rows are drawn in the layer colour in this mode.
  const TBox& other = l.rows[3];
  const uint32_t ref = GetColorRef(MapLayerToColorIndex(3));
  // A colour reference has red in its lowest byte, while the pictures have red in the highest of
  // the three. Red and blue change places and green stays: 0x0000FF becomes 0xFF0000.
  const uint32_t rgb = (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
  // A point close to the upper right corner of the row. Layer 3 is never clicked, and the first
  // shot was taken before any click at all.
  EXPECT_EQ(pa.At(int(other.x2) - 3, int(other.y1) + 3), rgb);
  EXPECT_NE(rgb, 0xC0C0C0u) << "not the grey of unflagged rows elsewhere";
}

// Here the close button returns true once a box has been flipped, unlike in the other flag modes,
// where closing always returned false. The row and its box are separate targets: a click on the
// box leaves the current layer alone.
TEST_F(LayerListTest, CheckBoxesOfModeOneFlipFlags) {
  TScreen screen;
  const TLayerListLayout l = Layout(1);
  uint8_t flags[51] = {};
  flags[6] = 1;
  bool screenBack = false;
  EXPECT_TRUE(Run(screen, 1, Click(l.checks[3]) + Click(l.checks[6]) + Click(l.close), flags, screenBack))
      << "a flipped box counts as a change";
  EXPECT_EQ(flags[3], 1);
  EXPECT_EQ(flags[6], 0);
  EXPECT_EQ(CurrentLayer, 5) << "a check box does not pick the layer";
  EXPECT_TRUE(screenBack);
  // Flag 3 is still set from the run before. Only what happens in this run counts as a change, not
  // whether a flag is set.
  EXPECT_FALSE(Run(screen, 1, Click(l.close), flags, screenBack)) << "nothing flipped, nothing picked";
}

// The settings are 117 bytes in the parameter image: a float at 0, among others, 14 float
// percentages from 60 to 115, and a single character at 116. The panel edits them in place, so the
// test writes and reads the image itself.
TEST_F(LayerListTest, ExportSettingsAreKeptWithFOneAndRestoredWithEsc) {
  TScreen screen;
  float first = 50.0f, percents[14];
  // 10, 11 and so on up to 23, a rising row that lies entirely below the 40 typed later.
  for (int i = 0; i < 14; ++i) percents[i] = float(10 + i);
  uint8_t* block = reinterpret_cast<uint8_t*>(&image_.Image()) + GetParamBlockOffset(kExportSettingsBlock);
  std::memcpy(block, &first, 4);
  std::memcpy(block + 60, percents, sizeof percents);
  block[116] = 'N';
  // A copy of the whole block, not just of the members set here, so that the Esc check also
  // notices a stray change in any other byte.
  const std::string original(reinterpret_cast<char*>(block), kExportSettingsSize);
  // Row 1, then the first percentage becomes 40: every later one is raised to 40.
  NewScript(screen, "text 2\nkey Enter\ntext 40\nkey Enter\nkey F1\n");
  EXPECT_TRUE(EditExportSettings());
  float got = 0;
  std::memcpy(&got, block, 4);
  EXPECT_FLOAT_EQ(got, 2.0f);
  std::memcpy(percents, block + 60, sizeof percents);
  // 40 is above every start value from 10 to 23. The percentages may not fall from one to the
  // next, so all 13 that follow the first are lifted to it.
  for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(percents[i], 40.0f) << i;
  // F1 has kept the 2 and the 40s, so the block is set back before the Esc run is compared with
  // the copy.
  std::memcpy(block, original.data(), original.size());
  // The 3 is accepted with Enter before Esc comes, so a value already taken has to be undone and
  // not just an entry still being typed.
  NewScript(screen, "text 3\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(EditExportSettings());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), kExportSettingsSize), original) << "all 117 bytes as they were";
}

}  // namespace

namespace {

// The export settings name what the arc fitter reads from them (the base
// XY feed, the radius thresholds) and the export's text field names the
// layer order it holds: each label as shot while the panel is open equals
// the label drawn in-process on the same background.
TEST_F(LayerListTest, TheExportLabelsNameTheFeedTheRadiiAndTheOrder) {
  TScreen screen;
  // The shots are taken from the open panels and Esc then closes them, so nothing of them is left
  // when the labels are drawn for comparison.
  NewScript(screen, "shot " + (screen.Dir() / "table.png").string() + "\nkey Esc\n");
  EditExportSettings();
  const torvtest::TPicture table = torvtest::ReadPng(screen.Dir() / "table.png");
  ASSERT_EQ(table.error, "");
  TLayerListLayout l;
  LayOutLayerList(7, 5, l);
  NewScript(screen, "shot " + (screen.Dir() / "list.png").string() + "\nkey Esc\n");
  std::string text = "3,1";
  uint8_t flags[51] = {};
  // Five extra rows, the same number as given to the layout, bring the text field whose place is
  // read from l.textField below. The text may be up to 5 characters long and "3,1" fits.
  RunLayerListDialog(7, flags, 5, text, 5);
  const torvtest::TPicture list = torvtest::ReadPng(screen.Dir() / "list.png");
  ASSERT_EQ(list.error, "");

  // The panel is 344 pixels wide and stands at the right edge, rounded down to a multiple of 8 so
  // that its texts fall on whole character cells. The column and row below are counted in these
  // cells of 8 x 16 pixels.
  const int left = std::max(0, (MaxX - 344) / 8 * 8), top = 48;
  const int column = left / 8 + 1, row = top / 16 + 1;
  DrawGreyDialogPanel(left, top, left + 344, GetMessageText(1677, -40), top + 335);
  WriteCellText(column, row + 1, "Grundvorschub XY", false, 274, 260);
  WriteCellText(column + 1, row + 2, "Radius [mm]", false, 274, 260);
  const TBox& field = l.textField;
  // The white ground is painted before the text, and the text begins 4 pixels in and 5 down,
  // because the comparison covers the whole field and not just the letters.
  FillColorRect(field.x1, field.y1, field.x2, field.y2, plat::Rgb(255, 255, 255));
  SetPenColor(274);
  DrawSymbolText(field.x1 + 4, field.y1 + 5, "Reihenfolge: 3,1");
  // The areas reach past the ends of the labels: 20 cells for the 16 characters of the first and
  // 14 for the 11 of the second. A longer label in the panel would therefore show up as a
  // difference too.
  const struct {
    const char* what;
    const torvtest::TPicture& shot;
    int x1, y1, x2, y2;
  } cases[] = {
      {"base feed", table, column * 8, (row + 1) * 16, (column + 20) * 8 - 1, (row + 1) * 16 + 15},
      {"radius heading", table, (column + 1) * 8, (row + 2) * 16, (column + 15) * 8 - 1, (row + 2) * 16 + 15},
      {"layer order", list, field.x1, field.y1, field.x2, field.y2},
  };
  // The in-process drawing is still on the screen, so each area is read from there and compared
  // with the shot. One differing pixel fails the case.
  for (const auto& c : cases) {
    int differing = 0;
    for (int y = c.y1; y <= c.y2; ++y)
      for (int x = c.x1; x <= c.x2; ++x)
        if (c.shot.At(x, y) != (TScreen::PixelAt(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0) << c.what;
  }
}

// A click on the text field starts editing at the end of the text and a click on the caption opens
// the export settings. Both return to the list, so every script still needs the action button to
// end it.
TEST_F(LayerListTest, TheExportModeEditsItsTextAndOpensItsSettings) {
  TScreen screen;
  uint8_t* block = reinterpret_cast<uint8_t*>(&image_.Image()) + GetParamBlockOffset(kExportSettingsBlock);
  const float first = 5.0f;
  std::memcpy(block, &first, 4);
  TLayerListLayout l;
  LayOutLayerList(7, 5, l);
  // The clicks below aim at these two boxes, so the test stops if the layout has not placed them.
  ASSERT_EQ(l.textField.flag, 1);
  ASSERT_EQ(l.caption.flag, 1);
  // The text starts as "AB" and may hold 5 characters. XY makes "ABXY"; of XYZW only XYZ fits,
  // giving "ABXYZ". In the last case the 7 goes into the first setting and the text is left alone.
  const struct {
    const char* what;
    std::string script;
    const char* text;
    float first;
  } cases[] = {
      {"typed and kept", Click(l.textField) + "text XY\nkey Enter\n" + Click(l.action), "ABXY", 5},
      {"cut to the text length", Click(l.textField) + "text XYZW\nkey Enter\n" + Click(l.action), "ABXYZ", 5},
      {"Esc keeps the text", Click(l.textField) + "text XY\nkey Esc\n" + Click(l.action), "AB", 5},
      {"settings", Click(l.caption) + "text 7\nkey F1\n" + Click(l.action), "AB", 7},
  };
  for (const auto& c : cases) {
    // The settings case writes to the block, so each pass begins again with 5.
    std::memcpy(block, &first, 4);
    NewScript(screen, c.script);
    std::string text = "AB";
    uint8_t flags[51] = {};
    EXPECT_TRUE(RunLayerListDialog(7, flags, 5, text, 5)) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    float got = 0;
    std::memcpy(&got, block, 4);
    EXPECT_FLOAT_EQ(got, c.first) << c.what;
  }
  // With fewer extra rows the field is shown but not edited.
  TLayerListLayout four;
  LayOutLayerList(7, 4, four);
  ASSERT_EQ(four.textField.flag, 1);
  NewScript(screen, Click(four.textField) + "text XY\nkey Enter\n" + Click(four.action));
  std::string text = "AB";
  uint8_t flags[51] = {};
  // The same clicks and keys as before, but with four extra rows the field does not take them. The
  // list stays open until the action button and the text is still "AB".
  RunLayerListDialog(7, flags, 4, text, 5);
  EXPECT_EQ(text, "AB");
}

}  // namespace

namespace {


// While the list is open, the polling hook asks once for a repaint, and the repaint paints the
// whole screen in one colour. The list has to notice that it was painted over, draw itself again
// and go on taking clicks.
TEST_F(LayerListTest, APanelUnderARebuiltScreenDrawsItselfAgain) {
  TScreen screen;
  const THookProc keepHook = RepaintHook;
  const uint8_t keepKind = ViewKind;
  RepaintHook = RebuildWholeScreen;
  ViewKind = 2;
  // The hook lives on this test's stack, so InputHook has to be cleared before the test returns;
  // otherwise later input would call into a dead object.
  TInputHook hook;
  hook.state = 0;
  hook.poll = InvalidateOnce;
  InputHook = &hook;
  const TLayerListLayout l = Layout(0);
  const std::string shot = (screen.Dir() / "after.png").string();
  // The pause gives the hook time to ask for the repaint and the list time to draw itself again
  // before the shot is taken. The click on row 8 comes after both.
  NewScript(screen, "wait 50\nshot " + shot + "\n" + Click(l.rows[8]));
  std::string text;
  const bool picked = RunLayerListDialog(0, LayerVisible, 0, text, 0);
  InputHook = nullptr;
  RepaintHook = keepHook;
  ViewKind = keepKind;
  EXPECT_EQ(hook.state, 1) << "the repaint was asked for";
  EXPECT_TRUE(picked) << "the pick after the repaint counts";
  EXPECT_EQ(CurrentLayer, 8);
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // The repaint colour is a colour reference and the picture holds pixels, so it is converted
  // before the two are compared.
  const uint32_t rebuilt = plat::PixelFromColorRef(kRebuiltColour) & 0xFFFFFF;
  // Five pixels beside and below the panel only the repaint can have drawn. The next check looks 8
  // pixels inside the lower left corner, where the panel must cover that colour again.
  EXPECT_EQ(p.At(l.left - 5, l.bottom + 5), rebuilt) << "the repaint happened";
  EXPECT_NE(p.At(l.left + 8, l.bottom - 8), rebuilt) << "the panel is back on top";
  // The request has been dealt with inside the dialog, and no rebuild is left waiting for the
  // caller.
  EXPECT_EQ(RedrawState, 0);
  RedrawState = 2;
}

}  // namespace

namespace {

// The row of layer n shows the name of tool record n of the tool table, and
// for the current layer the records of the store while objects are marked.
TEST_F(LayerListTest, RowsShowTheToolTableAndTheStore) {
  TScreen screen;
  const TLayerListLayout l = Layout(0);
  // Opens the list, takes one shot and closes it. The mouse is first moved to the lower left
  // corner so that the cursor is not in any of the pictures; otherwise it could count as a change
  // in a row.
  auto shoot = [&](const std::string& name) {
    const std::string file = (screen.Dir() / name).string();
    NewScript(screen, "move 2 " + std::to_string(MaxY - 2) + "\nshot " + file + "\n" + Click(l.close));
    std::string text;
    uint8_t flags[51] = {};
    RunLayerListDialog(0, flags, 0, text, 0);
    return torvtest::ReadPng(file);
  };
  // Changed pixels of a layer's row in its name part (characters 3 .. 22)
  // and in its counts (the last 12 characters).
  auto changed = [&](const torvtest::TPicture& a, const torvtest::TPicture& b, int layer, bool counts) {
    const TBox& r = l.rows[layer];
    // Characters are 8 pixels wide. The name part begins after the number and its blank, at
    // character 3, and the counts take the rest of the row from character 23, so a change in one
    // is not counted in the other.
    const int x1 = counts ? r.x1 + 23 * 8 : r.x1 + 3 * 8, x2 = counts ? r.x2 : r.x1 + 22 * 8;
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  };
  const torvtest::TPicture plain = shoot("plain.png");
  // The tool table lies in the zeroed parameter image, so in the first picture all names are
  // empty.
  uint8_t* tools = reinterpret_cast<uint8_t*>(&image_.Image()) + GetParamBlockOffset(15);
  const std::string name = "Fraeser";
  // A record is 140 bytes long; the name has its length at offset 1 and its characters from offset
  // 2. For layer 2 these are bytes 281 and 282 onwards.
  tools[140 * 2 + 1] = uint8_t(name.size());
  std::memcpy(tools + 140 * 2 + 2, name.data(), name.size());
  const torvtest::TPicture named = shoot("named.png");
  ASSERT_TRUE(plain.error.empty() && named.error.empty());
  EXPECT_GT(changed(plain, named, 2, false), 20) << "the tool name of layer 2";
  EXPECT_EQ(changed(plain, named, 2, true), 0);
  EXPECT_EQ(changed(plain, named, 3, false), 0) << "other rows keep their names";
  // Three records of 13 zero bytes. The stream is a temporary and is closed at the end of the
  // statement, so the file is complete before the list is opened.
  std::ofstream(screen.Dir() / kVectorStoreName, std::ios::binary) << std::string(3 * 13, '\0');
  // Set for this one picture only. The list adds the store's records to the current layer while
  // this is set, which is why layer 5 changes its counts and layer 2 does not.
  StoreHoldsData = 1;
  const torvtest::TPicture marked = shoot("marked.png");
  StoreHoldsData = 0;
  EXPECT_GT(changed(named, marked, CurrentLayer, true), 5) << "the store's records counted with the current layer";
  EXPECT_EQ(changed(named, marked, 2, true), 0);
}

}  // namespace

}  // namespace layer_list_dialog_test
