// The multi-head drilling dialog: the head cells and the "Drill# " line as
// the bits stand, a click toggling a head, tool and layer within their
// limits, the text row only when a text is given, OK and cancel; the drill
// pattern menu's entry keeps its values in the machining values.
#include "paths/multi_head_drilling.h"

#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "../ui/ui_screen.h"
#include "dialog_test_support.h"
#include "frame/window_draw.h"
#include "paths/machining_values.h"
#include "platform/window.h"
#include "support/program_runner.h"
#include "view/character_cells.h"

namespace multi_head_drilling_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

class MultiHeadDialogTest : public pathstest::DialogScreenTest {
 protected:
  struct TRun {
    uint8_t result = 0;
    torvtest::TPicture shot;
  };
  // Runs the dialog with a shot of it taken first.
  TRun Run(const std::string& script, int16_t& bits, int16_t& tool, std::string& text, int16_t& layer) {
    const std::string shot = (screen_->Dir() / "heads.png").string();
    NewScript(*screen_, "shot " + shot + "\n" + script);
    TRun r;
    EditMultiHeadDrilling("Mehrkopf", bits, tool, r.result, text, layer);
    r.shot = torvtest::ReadPng(shot);
    return r;
  }
  static uint32_t Colour(int colourNumber) { return plat::PixelFromColorRef(GetColorRef(colourNumber)) & 0xFFFFFF; }
  // The colour of the middle of head cell bit in the shot.
  static uint32_t CellColour(const torvtest::TPicture& shot, int bit) {
    const TPopupFrame f = LayOutMultiHeadDialog();
    const TCellOrigin o = MultiHeadCellOrigin(bit);
    return shot.At(f.left + o.x + 4, f.top + o.y + 4);
  }
  static std::string Click(int bit) {
    const TPopupFrame f = LayOutMultiHeadDialog();
    const TCellOrigin o = MultiHeadCellOrigin(bit);
    return "click " + std::to_string(f.left + o.x + 3) + " " + std::to_string(f.top + o.y + 3) + "\n";
  }
};

TEST_F(MultiHeadDialogTest, HeadBits1FLightTheWholeColumnAndTheLineShows31) {
  EXPECT_EQ(FormatDrillHeadLine(0x1F), "Drill#  31");
  EXPECT_EQ(FormatDrillHeadLine(0x1FF), "Drill# 511");
  EXPECT_EQ(FormatDrillHeadLine(0), "Drill#   0");
  int16_t bits = 0x1F, tool = 3, layer = 1;
  std::string text(1, char(255));
  const auto before = TScreen::Pixels();
  const TRun r = Run("key F1\n", bits, tool, text, layer);
  ASSERT_TRUE(r.shot.error.empty()) << r.shot.error;
  EXPECT_EQ(r.result, kMultiHeadConfirmed);
  EXPECT_EQ(bits, 0x1F);
  EXPECT_EQ(TScreen::Pixels(), before) << "the screen is given back";
  ASSERT_NE(Colour(12), Colour(261));
  for (int bit = 0; bit < kMultiHeadCount; ++bit)
    EXPECT_EQ(CellColour(r.shot, bit), Colour(bit < 5 ? 12 : 261)) << "head " << bit + 1;
  // The "Drill# " line in row 5 is drawn as the cells draw "Drill#  31".
  const TPopupFrame f = LayOutMultiHeadDialog();
  const int column = f.left / 8 + 1, row = f.top / 16 + 5;
  DrawCellButton(column, row, "Drill#  31", false, 274, 261);
  int differ = 0;
  for (int y = 16 * row + 4; y < 16 * row + 16; ++y)
    for (int x = 8 * column; x < 8 * (column + 10); ++x) differ += r.shot.At(x, y) != (TScreen::PixelAt(x, y) & 0xFFFFFF);
  EXPECT_EQ(differ, 0);
}

TEST_F(MultiHeadDialogTest, AClickTogglesAHeadAndTheCellsFollow) {
  struct TCase {
    int16_t bits;
    std::vector<int> clicks;
    int16_t expected;
  };
  const std::vector<TCase> cases = {
      {0x1F, {0}, 0x1E},           // head 1 off
      {0, {8, 5}, 0x120},          // heads 9 and 6 on
      {0x001, {4, 4}, 0x001},      // twice is no change
      {0x1FF, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
  };
  for (const TCase& c : cases) {
    int16_t bits = c.bits, tool = 0, layer = 0;
    std::string text(1, char(255));
    std::string script;
    for (int bit : c.clicks) script += Click(bit);
    const std::string shot = (screen_->Dir() / "after.png").string();
    NewScript(*screen_, script + "shot " + shot + "\nkey F1\n");
    uint8_t result = 0;
    EditMultiHeadDrilling("Mehrkopf", bits, tool, result, text, layer);
    EXPECT_EQ(result, kMultiHeadConfirmed);
    EXPECT_EQ(bits, c.expected) << "from " << c.bits;
    const torvtest::TPicture p = torvtest::ReadPng(shot);
    ASSERT_TRUE(p.error.empty()) << p.error;
    for (int bit = 0; bit < kMultiHeadCount; ++bit)
      EXPECT_EQ(CellColour(p, bit), Colour((c.expected >> bit) & 1 ? 12 : 261)) << "head " << bit + 1;
  }
}

TEST_F(MultiHeadDialogTest, ToolLayerAndTextInTheirLimits) {
  int16_t bits = 1, tool = 198, layer = 2;
  std::string text = "Platte";
  // PgUp twice: 199, not above; Enter to the layer, 9 is above the highest
  // layer 3 and asked again, 3; Enter to the text, typed over; F1.
  const TRun r =
      Run("key PgUp\nkey PgUp\nkey Enter\ntext 9\nkey Enter\ntext 3\nkey Enter\nkey End\ntext  A\nkey F1\n", bits,
          tool, text, layer);
  EXPECT_EQ(r.result, kMultiHeadConfirmed);
  EXPECT_EQ(tool, 199);
  EXPECT_EQ(layer, 3);
  EXPECT_EQ(text, "Platte A" + std::string(17, ' ')) << "padded to 25 with blanks";
}

TEST_F(MultiHeadDialogTest, WithoutATextEnterStopsAtTheLayerAndCancelKeepsTheResult) {
  int16_t bits = 2, tool = 5, layer = 0;
  std::string text(1, char(255));
  const TRun r = Run("key Enter\nkey Enter\ntext 1\nkey Enter\nkey Esc\n", bits, tool, text, layer);
  EXPECT_EQ(r.result, kMultiHeadCancelled);
  EXPECT_EQ(layer, 1) << "the edit before the Esc stays; the caller tests the result";
  EXPECT_EQ(text, std::string(1, char(255))) << "no text row";
  int16_t bits2 = 2, tool2 = 5, layer2 = 0;
  EXPECT_EQ(Run("click 5 5 right\n", bits2, tool2, text, layer2).result, kMultiHeadCancelled);
}

TEST_F(MultiHeadDialogTest, TheMenuEntryKeepsItsValuesUnlessCancelled) {
  TMachiningValues v;
  ReadMachiningValues(v);
  v.headBits = 0x1F;
  v.tool = 4;
  v.layer = 1;
  WriteMachiningValues(v);
  NewScript(*screen_, Click(0) + "key PgDn\nkey F1\n");
  SetUpMultiHeadDrilling();
  ReadMachiningValues(v);
  EXPECT_EQ(int(v.headBits), 0x1E);
  EXPECT_EQ(int(v.tool), 3);
  NewScript(*screen_, Click(8) + "key Esc\n");
  SetUpMultiHeadDrilling();
  ReadMachiningValues(v);
  EXPECT_EQ(int(v.headBits), 0x1E) << "a cancelled dialog stores nothing";
}

}  // namespace

}  // namespace multi_head_drilling_test
