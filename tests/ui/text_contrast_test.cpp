// Text that cannot be told from its ground: the drawing layer names it in
// the harness transcript ("layout|contrast|TEXT|INK on GROUND"), as it names
// text cut by the window's edge; and a layer number drawn on its layer's
// colour stays readable whatever the palette makes of that colour.
#include <gtest/gtest.h>

#include <string>

#include "frame/layer_colours.h"
#include "frame/text_contrast.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "tests/ui/ui_screen.h"
#include "view/character_cells.h"

namespace text_contrast_test {

namespace {

int ContrastLines(const std::string& transcript) {
  int n = 0;
  for (size_t at = transcript.find("layout|contrast|"); at != std::string::npos;
       at = transcript.find("layout|contrast|", at + 1))
    ++n;
  return n;
}

struct TButtonCase {
  const char* name;
  int16_t ink, box;
  bool unreadable;
};

// A value on a cell button (box and text), one case at a time on a white
// screen; the colour numbers are the fixed ones, so that no palette decides.
TEST(TextContrast, AValueDrawnInOrNearItsBoxColourIsNamed) {
  const TButtonCase cases[] = {
      {"black on a black box", 274, 274, true},
      {"white on the light bar grey", 261, 509, true},
      {"white on white", 261, 261, true},
      {"black on silver", 274, 260, false},
      {"grey on silver (greyed out)", 272, 260, false},
      {"white on black (the field being edited)", 261, 274, false},
  };
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::TScreen screen;
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    DrawCellButton(4, 6, "  12.500", false, c.ink, c.box);
    const std::string transcript = screen.ReadFile("transcript.txt");
    // The cells draw one character at a time: a line for each of the six
    // that are not blank.
    EXPECT_EQ(ContrastLines(transcript), c.unreadable ? 6 : 0) << transcript;
    if (c.unreadable) {
      EXPECT_NE(transcript.find("layout|contrast|5|"), std::string::npos) << transcript;
    }
  }
}

// The ground is what the text stands on: caption text without a box over a
// black panel is judged against the black, an opaque background against
// itself; xor text (markers that draw themselves away) and blanks are not
// judged.
TEST(TextContrast, TheGroundIsWhatTheTextStandsOn) {
  uitest::TScreen screen;
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(0, 0, 0));
  WriteCellText(2, 3, "Werkzeug", false, 274, 274);
  WriteCellText(2, 5, "Schicht", false, 261, 261);
  SetPenColor(274);
  SetRop2Mode(plat::kRopXor);
  DrawScreenText(16, 120, "Marke");
  SetRopCopy();
  WriteCellText(2, 9, "        ", false, 274, 274);
  FillColorRect(0, 200, MaxX, 260, plat::Rgb(255, 255, 255));
  SetPenColor(274);
  DrawTextOnPanel(16, 210, "Tafel");  // black on its light opaque ground
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_EQ(ContrastLines(transcript), 1) << transcript;
  EXPECT_NE(transcript.find("layout|contrast|Werkzeug|000000 on 000000"), std::string::npos) << transcript;
}

// Whatever colour a palette gives a layer, its number on that colour reads
// (the table's choice where it does, black or white where it does not).
TEST(TextContrast, ALayerNumberReadsOnItsColourInEveryPalette) {
  uitest::TScreen screen;
  const TLogPalette kept = PaletteBuffer;
  const uint8_t greys[] = {0, 19, 64, 118, 128, 160, 200, 255};
  for (uint8_t g : greys) {
    // Every entry one grey: the table's white (entry 15) is then the very
    // colour of the layer.
    for (TPaletteEntry& e : PaletteBuffer.entries) e = TPaletteEntry{g, g, g, 0};
    for (int layer = 0; layer <= 26; ++layer) {
      const plat::TColorRef ground = GetColorRef(MapLayerToColorIndex(layer));
      const plat::TColorRef ink = GetColorRef(ContrastTextColor(layer));
      EXPECT_GE(ColourContrast(ink, ground), kLeastTextContrast) << "layer " << layer << " grey " << int(g);
    }
  }
  PaletteBuffer = kept;
}

}  // namespace

}  // namespace text_contrast_test
