// The position readout: a click near a segment reads the point that divides
// it in the ratio of the click's distances from its ends.
#include "commands/position_readout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "ui/prompt_strip.h"
#include "ui/ui_screen.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace position_readout_test {

namespace {

// Drives the position readout with scripted clicks on small record files and compares the pixels
// of its button with the same text drawn directly. TReadoutScreen sets up data slots, parameters
// and a fixed view, Put writes the record files and Click turns a point in mm into script lines.
// ReadoutBand captures what is on the screen, and BandShowing draws the expected text over it, so
// the capture has to come first. The later tests also check which records the path readout gathers
// in VekAR2.TMP.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm.
class TReadoutScreen : public uitest::TScreen {
 public:
  TReadoutScreen() {
    InitDataFileSlots();
    LoadParamFile();
    uitest::UseTwoPixelWorldView();
    GridSnapOn = 0;
  }
  // Runs before the base class's destructor, so the data slots are closed while the base screen
  // still exists.
  ~TReadoutScreen() {
    CloseOpenDataFileSlots();
    OpenParamImage(0);
  }
  void Put(const std::string& name, const std::vector<TVectorRecord>& records) const {
    // Writes the records as their raw memory image, without a header; an empty list leaves a file
    // of 0 bytes.
    std::ofstream(Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  static std::string Click(double x, double y) {
    // Adding 0.5 before the cut to int rounds to the nearest pixel, and y is subtracted because
    // screen rows count downwards. Click(2.5, 0) lands 5 pixels right of x1 on row y2.
    const std::string at =
        std::to_string(DrawingArea.x1 + int(x * 2 + 0.5)) + " " + std::to_string(DrawingArea.y2 - int(y * 2 + 0.5));
    return "move " + at + "\nclick " + at + " left\n";
  }
};

// The pixels of the readout button's band (row 2 from column 1).
std::vector<uint32_t> ReadoutBand() {
  std::vector<uint32_t> band;
  for (int y = 32; y < 48; ++y)
    for (int x = 8; x < 8 * 50; ++x) band.push_back(uitest::TScreen::PixelAt(x, y));
  return band;
}

// The band as the readout with this text draws it.
std::vector<uint32_t> BandShowing(const std::string& text) {
  DrawPanelBackground();
  DrawCellButton(1, 2, text, false, 274, 261);
  return ReadoutBand();
}

TEST(PositionReadout, ReadsThePointDividingTheSegmentByTheClickDistances) {
  struct TCase {
    std::vector<TVectorRecord> file;
    double x, y;  // the click
    std::string text;
  } cases[] = {
      // Halfway between two line points.
      {{Rec(kRecContourStart, 0, 20), Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 10, 0)}, 5, 0,
       "PosE: X=5.000 Y=0.000"},
      // The first segment of a contour: its start record makes it a 3D readout.
      {{Rec(kRecContourStart, 0, 0, 2), Rec(kRecLinePoint, 10, 0, -2)}, 2.5, 0, "Pos3D: X=2.500 Y=0.000 Z=1.000"},
      // A 3D point with its z interpolated by the distances.
      {{Rec(kRecContourStart, 0, 20), Rec(kRecLinePoint, 0, 0), Rec(kRec3DPoint, 10, 0, -4)}, 2.5, 0,
       "Pos3D: X=2.500 Y=0.000 Z=-1.000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TReadoutScreen screen;
    screen.Put("Layer0.TMP", c.file);
    screen.UseScript(TReadoutScreen::Click(c.x, c.y));
    ShowPositionOnContour("Layer0.TMP");
    // Taken before BandShowing, which paints over the same pixels.
    const std::vector<uint32_t> shown = ReadoutBand();
    EXPECT_TRUE(shown == BandShowing(c.text));
    EXPECT_FALSE(shown == BandShowing(c.text + "1")) << "the band check must see the text";
  }
}

// The empty file still gets a click in its script, and the unchanged screen shows that nothing
// reacted to it. The cancelled case has a segment to read, but Esc is its only input.
TEST(PositionReadout, EmptyFileOrCancelledPromptShowsNothing) {
  for (const bool empty : {true, false}) {
    TReadoutScreen screen;
    screen.Put("Layer0.TMP", empty ? std::vector<TVectorRecord>{}
                                   : std::vector<TVectorRecord>{Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 10, 0)});
    screen.UseScript(empty ? TReadoutScreen::Click(5, 0) : "key Esc\n");
    const auto before = uitest::TScreen::Pixels();
    ShowPositionOnContour("Layer0.TMP");
    if (empty) {
      EXPECT_TRUE(uitest::TScreen::Pixels() == before) << "an empty file asks nothing";
    }
    const std::vector<uint32_t> shown = ReadoutBand();
    EXPECT_FALSE(shown == BandShowing("PosE: X=5.000 Y=0.000")) << empty;
  }
}

TEST(PositionReadout, PathsCollectOnlySwitchedOnToolLayers) {
  TReadoutScreen screen;
  const std::vector<TVectorRecord> on = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)};
  const std::vector<TVectorRecord> off = {Rec(kRecContourStart, 0, 5), Rec(kRecLinePoint, 10, 5)};
  const std::vector<TVectorRecord> alsoOn = {Rec(kRecContourStart, 20, 0), Rec(kRec3DPoint, 30, 0, -1)};
  screen.Put("WLayer1.TMP", on);
  screen.Put("WLayer2.TMP", off);
  screen.Put("WLayer15.TMP", alsoOn);
  // The index is the layer number: WLayer1 and WLayer15 are on, while WLayer2 has a file but stays
  // off.
  uint8_t switches[16] = {};
  switches[1] = 1;
  switches[15] = 1;
  uint8_t block[70] = {};
  // Read, changed and written back whole, so the rest of block 7 keeps its values; the 16 switches
  // fill bytes 54 to 69, the end of the 70.
  GetParamBlock(7, block, sizeof block);
  std::memcpy(block + 54, switches, sizeof switches);
  PutParamBlock(7, block, sizeof block);
  screen.UseScript("key Esc\n");
  ShowPositionOnPaths(false);
  // The order counts as well: the records of layer 1 come before those of layer 15.
  std::vector<TVectorRecord> expected = on;
  expected.insert(expected.end(), alsoOn.begin(), alsoOn.end());
  const std::string collected = screen.ReadFile("VekAR2.TMP");
  // Equal sizes are needed before memcmp, which would otherwise read past the shorter buffer.
  ASSERT_EQ(collected.size(), expected.size() * sizeof(TVectorRecord));
  EXPECT_EQ(std::memcmp(collected.data(), expected.data(), collected.size()), 0);
  // The collected points are drawn in grey.
  int16_t sx, sy;
  WorldToScreen(10, 0, sx, sy);
  const uint32_t grey = uitest::TScreen::PixelAt(sx, sy) & 0xFFFFFF;
  EXPECT_EQ(grey, 0x0C0C0Cu);
}

// With true, VekAR2.TMP ends up as a byte-for-byte copy of VekAR1.TMP; the stale record at (99,
// 99) would show if the new records were only appended.
TEST(PositionReadout, PathsFromTheStoreReadTheStore) {
  TReadoutScreen screen;
  screen.Put("VekAR1.TMP", {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 10, 0)});
  screen.Put("VekAR2.TMP", {Rec(kRecLinePoint, 99, 99)});  // stale: replaced
  screen.UseScript(TReadoutScreen::Click(5, 0));
  ShowPositionOnPaths(true);
  EXPECT_EQ(screen.ReadFile("VekAR2.TMP"), screen.ReadFile("VekAR1.TMP"));
  EXPECT_TRUE(ReadoutBand() == BandShowing("PosE: X=5.000 Y=0.000"));
}

}  // namespace

}  // namespace position_readout_test
