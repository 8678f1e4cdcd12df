// The relief milling dialogs: letter normalisation and names, the slot
// combinations accepted on OK, the cursor over the table, the cell colours,
// the info values and the parameter form run in the headless window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "ui/help_texts.h"
#include "relief_machining_support.h"

namespace layer_milling_dialogs_test {

namespace {

using reliefmachiningtest::ReliefScreenTest;

// The letter a stored letter becomes once a dialog has shown it.
char Shown(bool contours, char letter) {
  // Normalisation runs first and the reset gets its result, so the reset has the last word on the
  // letter a dialog shows. Swapping the two would test a different path from stored to shown
  // letter.
  return ResetUnknownStrategyLetter(contours, NormaliseStrategyLetter(contours, letter));
}

// Each stored letter goes through both steps of Shown, once for slots with contours and once
// without. The table pins chosen letters; the loop after it covers the whole 7-bit range but
// checks only that the result belongs to the right set.
TEST(LayerMillingLetters, StoredLettersOfTheOtherSetNeverReachTheClearing) {
  struct TCase {
    bool contours;
    char stored, shown;
  };
  // The replacement is not one letter per set. With contours the foreign letters here end as A
  // while G and q stay; without contours D and z end as R, but G, U, E, S and a stored zero end as
  // B, and T stays.
  const TCase cases[] = {
      {true, 'K', 'A'}, {true, 'R', 'A'}, {true, 'H', 'A'}, {true, 'B', 'A'}, {true, 'G', 'G'},
      {true, 'q', 'q'}, {true, 'u', 'A'}, {false, 'D', 'R'}, {false, 'z', 'R'}, {false, 'G', 'B'},
      {false, 'U', 'B'}, {false, 'E', 'B'}, {false, 'T', 'T'}, {false, 'S', 'B'}, {false, 0, 'B'},
  };
  for (const TCase& c : cases) EXPECT_EQ(Shown(c.contours, c.stored), c.shown) << c.contours << c.stored;
  // Every letter shown lies in the set of its case.
  for (int l = 1; l < 128; ++l) {
    // The loop ends at 127, so char(l) has the same value whether char is signed or not.
    EXPECT_NE(std::strchr(kContourStrategyLetters, Shown(true, char(l))), nullptr) << l;
    EXPECT_NE(std::strchr(kRegionStrategyLetters, Shown(false, char(l))), nullptr) << l;
  }
}

// The flag is part of the lookup: R has message 3772 with it and 3773 without, while H and B share
// one message. An unknown letter gives 0, which callers can take as no name.
TEST(LayerMillingLetters, NamesAndCellColoursFollowTheSlot) {
  EXPECT_EQ(StrategyNameMessage('R', true), 3772);
  EXPECT_EQ(StrategyNameMessage('R', false), 3773);
  EXPECT_EQ(StrategyNameMessage('H', false), StrategyNameMessage('B', false));
  EXPECT_EQ(StrategyNameMessage('V', true), 3776);
  EXPECT_EQ(StrategyNameMessage('U', false), 3794);
  EXPECT_EQ(StrategyNameMessage('?', false), 0);
  // Greying depends on letter and flag together: R is greyed with the flag set and open without
  // it, K is open with it, and B is greyed even without it.
  EXPECT_TRUE(IsDirectionCellGreyed('R', true));
  EXPECT_FALSE(IsDirectionCellGreyed('R', false));
  EXPECT_FALSE(IsDirectionCellGreyed('K', true));
  EXPECT_TRUE(IsDirectionCellGreyed('B', false));
  // Of these four, the cell is open just for R with direction A and the flag clear. Changing the
  // flag, the direction or the letter alone greys it.
  EXPECT_TRUE(IsOutlineCellGreyed(true, 'R', 'A'));
  EXPECT_FALSE(IsOutlineCellGreyed(false, 'R', 'A'));
  EXPECT_TRUE(IsOutlineCellGreyed(false, 'R', 'I'));
  EXPECT_TRUE(IsOutlineCellGreyed(false, 'A', 'A'));
}

// The sums hold one radius sum per slot, in the order roughing, intermediate, finishing. They are
// handed in directly, so the rule is tested without any tool table.
TEST(LayerMillingChecks, SlotCombinationsAcceptedOnOk) {
  struct TCase {
    bool r, i, f;
    float sums[3];
    bool accepted;
  };
  // Sums may be equal but must not grow from one pass to the next: 2 then 2 is accepted, 2 then 3
  // refused. A lone roughing or finishing tool needs a sum above zero, and an intermediate tool
  // needs both neighbours, so 3, 2 without finishing is refused.
  const TCase cases[] = {
      {true, false, false, {2, 0, 0}, true},     {true, false, false, {0, 0, 0}, false},
      {false, false, true, {0, 0, 1}, true},     {false, false, true, {0, 0, 0}, false},
      {true, false, true, {3, 0, 2}, true},      {true, false, true, {2, 0, 3}, false},
      {true, false, true, {2, 0, 2}, true},      {true, true, true, {3, 2, 1}, true},
      {true, true, true, {3, 1, 2}, false},      {true, true, true, {1, 2, 1}, false},
      {false, true, false, {0, 2, 0}, false},    {true, true, false, {3, 2, 0}, false},
      {false, true, true, {0, 3, 2}, false},     {false, false, false, {0, 0, 0}, false},
  };
  for (const TCase& c : cases) {
    TLayerMillingBlock b{};
    // A tool number of -1 marks an empty slot. The numbers 1 to 3 merely mark the others as
    // filled, since the sizes come from the sums.
    b.slots[0].tool = c.r ? 1 : -1;
    b.slots[1].tool = c.i ? 2 : -1;
    b.slots[2].tool = c.f ? 3 : -1;
    EXPECT_EQ(IsSlotToolOrderAccepted(b, c.sums), c.accepted) << c.r << c.i << c.f << " " << c.sums[0] << " "
                                                              << c.sums[1] << " " << c.sums[2];
  }
}

// Columns are the slots and rows the fields of a slot. The steps build on each other: row and
// column are passed by reference and each call starts where the previous one left the cursor.
TEST(LayerMillingChecks, ACursorNeverEntersTheRowsOfASlotWithoutATool) {
  const bool tools[3] = {true, false, true};
  int row = 7, column = 0;
  // Code 2 goes one column on. Row 7 is not kept, because the middle slot has no tool and offers
  // just its tool number in row 1.
  MoveLayerMillingCursor(2, false, 0, 2, tools, row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  MoveLayerMillingCursor(5, false, 0, 2, tools, row, column);  // past the empty slot's tool number
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
  MoveLayerMillingCursor(5, false, 0, 2, tools, row, column);
  EXPECT_EQ(row, 3) << "row 2 holds no field";
  // Code 4 is the way back up. It has to skip row 2 as code 5 did, so from row 3 it lands on row
  // 1, and the next one leaves the column.
  MoveLayerMillingCursor(4, false, 0, 2, tools, row, column);
  EXPECT_EQ(row, 1);
  MoveLayerMillingCursor(4, false, 0, 2, tools, row, column);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1) << "back into a slot without a tool: its tool number";
  // Code 7 goes one column back, the counterpart of code 2.
  MoveLayerMillingCursor(7, false, 0, 2, tools, row, column);
  EXPECT_EQ(column, 0);
  // The one-tool dialog: a slot without a tool keeps the cursor on row 1;
  // with a tool it stops at rows 1 and 7.
  const bool none[3] = {false, false, false}, one[3] = {true, false, false};
  row = 1;
  column = 0;
  // With no tool and a single column, neither the column codes 2 and 7 nor the row codes 5 and 6
  // find another field, so the cursor must stay exactly where it was.
  for (uint8_t code : {2, 5, 6, 7}) {
    MoveLayerMillingCursor(code, true, 0, 0, none, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
  }
  row = 7;
  MoveLayerMillingCursor(2, true, 0, 0, one, row, column);
  EXPECT_EQ(row, 7);
  row = 1;
  MoveLayerMillingCursor(4, true, 0, 0, one, row, column);
  EXPECT_EQ(row, 1);
}

// Worked through: heights 0 to 500 in units of 0.01 mm make 5 mm, and two layers give 2.5 mm each.
// Tip radius 0.5 plus ball radius 2.0 is also 2.5, so the depth is 100 percent, and a step of 40
// percent of 2.5 is 1.0 mm.
TEST(LayerMillingChecks, InfoValuesOfASlot) {
  TReliefHeader h;
  BuildReliefHeader(h, 4, 4, 0, 500, 1, 1, 0.01f, 0, 0, 0, "T");
  TLayerMillingSlot s{};
  s.tool = 3;
  s.layers = 2;
  s.stepPercent = 40;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 1);
  tool.tipRadius = 0.5f;
  tool.ballRadius = 2.0f;
  const TSlotInfo info = ComputeSlotInfo(h, s, &tool);
  EXPECT_FLOAT_EQ(info.layerDepth, 2.5f);
  EXPECT_FLOAT_EQ(info.depthPercent, 100.0f);
  EXPECT_FLOAT_EQ(info.stepOver, 1.0f);
  s.tool = -1;
  // The slot's tool number decides, not the record: with -1 the percentage is 0 although a filled
  // tool record is still passed in.
  EXPECT_FLOAT_EQ(ComputeSlotInfo(h, s, &tool).depthPercent, 0.0f);
}

class LayerMillingDialogTest : public ReliefScreenTest {
 protected:
  // Stores a default record under number n with just the two radii replaced. The dialogs and
  // checks find tools by number, so this has to run before a slot refers to n.
  void SetTool(int n, float tip, float ball) {
    TToolRecord tool;
    SetToolRecordDefaults(tool, 1);
    tool.tipRadius = tip;
    tool.ballRadius = ball;
    WriteToolRecord(tool, n);
  }
};

TEST_F(LayerMillingDialogTest, DefaultsOfTheSlots) {
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  for (int i = 0; i < 3; ++i) {
    // The unary plus hands the macro a temporary copy of the field's value instead of a reference
    // to the field itself, as EXPECT_EQ takes its arguments by reference.
    EXPECT_EQ(+b.slots[i].tool, -1);
    EXPECT_EQ(+b.slots[i].letter, 'R');
    EXPECT_EQ(+b.slots[i].direction, 'A');
    EXPECT_EQ(+b.slots[i].stepPercent, 50);
    EXPECT_EQ(+b.slots[i].layers, 1);
    EXPECT_EQ(+b.slots[i].flag28, 1);
  }
  // These flags are reached by byte index into the same block the slots lie in, so a write through
  // this pointer changes the block itself.
  const uint8_t* bytes = BlockBytes(b);
  EXPECT_EQ(bytes[kUnusedFlagByte], 0);
  EXPECT_EQ(bytes[kSmoothingByte], 1);
  EXPECT_EQ(bytes[kFirstLayerByte], 0);
}

TEST_F(LayerMillingDialogTest, RefusedCombinationsShowTheirMessage) {
  SetTool(1, 0, 1.0f);
  SetTool(2, 1.0f, 2.0f);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  b.slots[kIntermediateSlot].tool = 1;
  // Answers are queued before the calls that consume them. Each of the two refused checks below
  // opens a message box, and each box needs its own Enter.
  Answer("key Enter\nkey Enter\n");
  EXPECT_FALSE(CheckSlotToolOrder(b));
  b.slots[kIntermediateSlot].tool = -1;
  // Here the sizes come from the stored tools, tip plus ball radius: tool 1 gives 0 + 1.0 and tool
  // 2 gives 1.0 + 2.0. Finishing with 3.0 after roughing with 1.0 is refused; the swap further
  // down turns the same pair into an accepted one.
  b.slots[kRoughingSlot].tool = 1;    // 1.0
  b.slots[kFinishingSlot].tool = 2;   // 3.0
  EXPECT_FALSE(CheckSlotToolOrder(b));
  EXPECT_EQ(Boxes(GetMessageLine(kSlotOrderRefused)), 2u) << Transcript();
  b.slots[kRoughingSlot].tool = 2;
  b.slots[kFinishingSlot].tool = 1;
  EXPECT_TRUE(CheckSlotToolOrder(b));
}

// Each refused combination names the first rule it breaks and the slot
// whose tool breaks it; an accepted one none.
TEST(LayerMillingChecks, TheRuleARefusalNames) {
  struct TCase {
    bool r, i, f;
    float sums[3];
    TSlotOrderRuleKind rule;
    int slot;
  };
  // The order of the rules shows where several are broken: an intermediate tool alone lacks both
  // neighbours, yet the missing finishing tool is named. Slot -1 goes with both an accepted block
  // and one without tools, so a caller must look at the rule to tell them apart.
  const TCase cases[] = {
      {false, true, false, {0, 2, 0}, kRuleIntermediateNeedsFinishing, kIntermediateSlot},
      {true, true, false, {3, 2, 0}, kRuleIntermediateNeedsFinishing, kIntermediateSlot},
      {false, true, true, {0, 3, 2}, kRuleIntermediateNeedsRoughing, kIntermediateSlot},
      {true, false, false, {0, 0, 0}, kRuleNoRadius, kRoughingSlot},
      {false, false, true, {0, 0, 0}, kRuleNoRadius, kFinishingSlot},
      {true, false, true, {2, 0, 3}, kRuleFinishingLargerThanRoughing, kFinishingSlot},
      {true, true, true, {1, 2, 1}, kRuleIntermediateLargerThanRoughing, kIntermediateSlot},
      {true, true, true, {3, 1, 2}, kRuleFinishingLargerThanIntermediate, kFinishingSlot},
      {false, false, false, {0, 0, 0}, kRuleNoTool, -1},
      {true, true, true, {3, 2, 1}, kRuleAccepted, -1},
      {true, false, true, {2, 0, 2}, kRuleAccepted, -1},
  };
  for (const TCase& c : cases) {
    TLayerMillingBlock b{};
    b.slots[0].tool = c.r ? 1 : -1;
    b.slots[1].tool = c.i ? 2 : -1;
    b.slots[2].tool = c.f ? 3 : -1;
    const TSlotOrderRule rule = FindSlotOrderRule(b, c.sums);
    EXPECT_EQ(rule.rule, c.rule) << c.r << c.i << c.f;
    EXPECT_EQ(rule.slot, c.slot) << c.r << c.i << c.f;
    // Both functions judge the same input, so the yes-or-no answer and the named rule cannot drift
    // apart unnoticed.
    EXPECT_EQ(IsSlotToolOrderAccepted(b, c.sums), c.rule == kRuleAccepted) << c.r << c.i << c.f;
  }
}

// The table dialogs on the small screen and the usual one: inside the
// window, every caption, value and info text whole in its cells, the
// blocks one under the other, the picture and the buttons on the panel.
TEST_F(LayerMillingDialogTest, EveryTextOfTheTableHoldsInItsCellsOnTheScreen) {
  // The widest caption sets the room needed left of the values. The guard after it matters because
  // empty messages would fit any layout and leave the width checks without meaning.
  const size_t captionsWidest = std::max({GetMessageLine(682).size(), GetMessageLine(1843).size(),
                                          GetMessageLine(1844).size(), GetMessageLine(1845).size(),
                                          GetMessageLine(1846).size(), GetMessageLine(1847).size()});
  ASSERT_GT(captionsWidest, 20u) << "the message file is read";
  for (const auto& [w, h] : {std::pair{768, 596}, std::pair{1024, 768}})
    for (bool single : {false, true}) {
      const TMillingDialogLayout l = LayOutMillingDialog(single, w, h);
      const std::string at = std::to_string(w) + "x" + std::to_string(h) + (single ? " one tool" : " three tools");
      EXPECT_TRUE(l.fits) << at;
      EXPECT_GE(int(l.panel.x1), 0) << at;
      EXPECT_LT(int(l.panel.x2), w) << at;
      EXPECT_LT(int(l.panel.y2), h) << at;
      // Columns and rows count character cells of 8 by 16 pixels, while the panel and picture
      // boxes are in pixels. Comparisons between the two therefore multiply by 8 or 16 first; the
      // extra 1 here keeps a blank cell between caption and value.
      EXPECT_GE(l.valueColumn, l.captionColumn + int(captionsWidest) + 1) << at;
      EXPECT_GE(l.valueCells, MillingValueCellsNeeded()) << at;
      EXPECT_GE(MillingValueCellsNeeded(), int(GetStrategyName('R', true).size())) << at;
      EXPECT_GE(MillingValueCellsNeeded(), int(GetStrategyName('U', false).size())) << at;
      EXPECT_GT(l.infoColumn, l.valueColumn + l.valueCells) << at;
      EXPECT_LE((l.infoColumn + l.infoCells) * 8, int(l.panel.x2)) << at;
      EXPECT_GE(l.infoCells, int(GetMessageLine(2224).size())) << at;
      const int blocks = single ? 1 : 3;
      for (int b = 0; b < blocks; ++b) {
        EXPECT_GE(l.blockTop[b] * 16, int(l.panel.y1) + 26) << at << " block " << b << " under the title bar";
        if (b > 0) {
          // A block takes seven text rows, so the next may start seven rows further down at the
          // earliest. The parameter row must likewise lie more than six rows below the top of the
          // last block.
          EXPECT_GE(l.blockTop[b], l.blockTop[b - 1] + 7) << at << " block " << b;
        }
        EXPECT_LE(l.captionColumn + 3 + int(MillingBlockHeading(b, single).size()), l.infoColumn - 1) << at;
      }
      EXPECT_GT(l.parameterRow, l.blockTop[blocks - 1] + 6) << at;
      // Adding 15 gives the last pixel line of the 16-pixel row, so the whole row has to lie on
      // the panel, not just its top edge.
      EXPECT_LE(l.parameterRow * 16 + 15, int(l.panel.y2)) << at;
      EXPECT_LE(int(l.picture.x2), int(l.panel.x2)) << at;
      EXPECT_LE(int(l.picture.y2), int(l.panel.y2)) << at;
      EXPECT_GE(int(l.picture.y1), (l.infoTop + 6) * 16) << at << " the picture under the info lines";
    }
}

// The sketch panel of rows 5-7 on the small screen and the usual one: in
// the window, right of every value cell, under the info lines and the
// buttons; the sketch inside it in its proportions, whole where the window
// is high enough, never below half its size; the row's text whole.
TEST_F(LayerMillingDialogTest, TheSketchPanelLeavesTheCellsTheInfoAndTheButtonsInView) {
  struct TSketch {
    int row, width, height;
  };
  // Row number, then the full width and height of that row's sketch in pixels; the checks below
  // measure the scaled picture against these.
  constexpr TSketch kSketches[] = {{5, 138, 276}, {6, 96, 360}, {7, 120, 373}};
  for (const auto& [w, h] : {std::pair{768, 596}, std::pair{1024, 768}})
    for (bool single : {false, true})
      for (const TSketch& k : kSketches) {
        const TMillingDialogLayout l = LayOutMillingDialog(single, w, h);
        const TRowPicturePanel p = LayOutRowPicturePanel(l, k.row, h);
        const std::string at = std::to_string(w) + "x" + std::to_string(h) + (single ? " one tool" : " three tools") +
                               " row " + std::to_string(k.row);
        const TBox& f = p.frame;
        EXPECT_GE(int(f.x1), 0) << at;
        EXPECT_LT(int(f.x2), w) << at;
        EXPECT_LT(int(f.y2), h) << at;
        // The first pixel after the value cells is the leftmost one the frame may use, so the
        // field being edited stays visible beside its sketch.
        EXPECT_GE(int(f.x1), (l.valueColumn + l.valueCells) * 8) << at << " the cells stay in view";
        EXPECT_LE(int(f.x2), int(l.panel.x2)) << at;
        EXPECT_GE(int(f.y1), (l.infoTop + 6) * 16) << at << " the info lines stay in view";
        EXPECT_GT(int(f.y1), int(l.panel.y1) + 4 + 20) << at << " the OK and cancel buttons stay in view";
        const TBox& s = p.picture;
        EXPECT_GT(int(s.x1), int(f.x1)) << at;
        EXPECT_LT(int(s.x2), int(f.x2)) << at;
        EXPECT_GT(int(s.y1), int(f.y1) + 20) << at << " under the title bar";
        EXPECT_LT(int(s.y2), p.textRow * 16) << at << " above the text";
        EXPECT_LE(p.textRow * 16 + 15, int(f.y2)) << at;
        // Box corners are inclusive, hence the 1 added to each difference.
        const int sw = s.x2 - s.x1 + 1, sh = s.y2 - s.y1 + 1;
        EXPECT_LE(sw, k.width) << at;
        // Doubling the height avoids losing half a pixel to integer division: the 373-pixel sketch
        // of row 7 needs at least 187 pixels, since 186 doubled is 372.
        EXPECT_GE(sh * 2, k.height) << at << " at least half its size";
        // The tolerance leaves room for rounding to whole pixels. For row 5 the ratio is 0.5, and
        // at 138 pixels high one pixel of width shifts it by about 0.007.
        EXPECT_NEAR(double(sw) / sh, double(k.width) / k.height, 0.02) << at;
        if (w == 1024 && !single) {
          EXPECT_EQ(sh, k.height) << at << " whole on the usual screen";
        }
        EXPECT_GE(p.textCells, int(GetMessageLine(p.text).size())) << at;
        // A title number of 0 stands for no title, so there is no text to measure.
        if (p.title != 0) {
          EXPECT_GE(p.textCells, int(GetMessageLine(p.title).size())) << at;
        }
      }
}

TEST_F(LayerMillingDialogTest, TheRefusalNamesTheToolAndTheRule) {
  SetTool(1, 0, 1.5f);
  TToolRecord finishing;
  SetToolRecordDefaults(finishing, 2);
  finishing.ballRadius = 0.5f;
  SetToolNameText(finishing, "Kugel 1");
  WriteToolRecord(finishing, 2);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  // Roughing 1.5 and intermediate 0.5 are in the right order; what is refused is the missing
  // finishing tool. The rule names the intermediate slot, so the text must carry tool 2 and its
  // name, not tool 1.
  b.slots[kRoughingSlot].tool = 1;
  b.slots[kIntermediateSlot].tool = 2;
  b.slots[kFinishingSlot].tool = -1;
  const float sums[3] = {1.5f, 0.5f, 0};
  const std::string text = DescribeSlotOrderRefusal(b, FindSlotOrderRule(b, sums));
  EXPECT_EQ(text, GetMessageLine(kSlotOrderRefused) + "\r\nWerkzeug 2 \"Kugel 1\", " + GetMessageLine(689) +
                      ":\r\n" + GetMessageLine(5371) + "\r\n" + GetMessageLine(5372));
  // The same refusal again through the dialog's own check, which looks up the radii itself and
  // shows the text in a box that Enter closes.
  Answer("key Enter\n");
  EXPECT_FALSE(CheckSlotToolOrder(b));
  EXPECT_NE(Transcript().find("Vorschlichten ist der Zwischenschritt:"), std::string::npos) << Transcript();
}

TEST_F(LayerMillingDialogTest, ParameterFormClearsTheRoughingReductionFlag) {
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  uint8_t* bytes = BlockBytes(b);
  // The flag is 0 by default, so it is set first; otherwise the later check for 0 could not show
  // that the form clears it.
  bytes[kUnusedFlagByte] = 1;
  // A precondition: the flag must start at 1 for the answer "no" in field 6 to make a visible
  // change.
  ASSERT_EQ(bytes[kRoughingReductionByte], 1);
  // Ramp angle 30, the next four fields kept, field 6 "no", OK.
  Answer("text 30\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 1\ntext n\nkey Enter\nkey F1\n");
  ASSERT_TRUE(EditLayerMillingParameters(b));
  EXPECT_EQ(bytes[kRoughingReductionByte], 0);
  EXPECT_EQ(bytes[kUnusedFlagByte], 0);
  EXPECT_EQ(bytes[kSmoothingByte], 1);
  uint8_t general[153];
  GetParamBlock(0, general, sizeof general);
  float ramp;
  // The ramp angle is a float at byte 68 of the general parameter block. It is copied out with
  // memcpy because a byte array need not be aligned for a float.
  std::memcpy(&ramp, general + 68, 4);
  EXPECT_FLOAT_EQ(ramp, 30.0f);
  // Esc changes nothing.
  bytes[kRoughingReductionByte] = 1;
  // The 45 is confirmed in its field before Esc leaves the form, so this shows that values already
  // entered are dropped too: the stored angle stays at the 30 saved above.
  Answer("text 45\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(EditLayerMillingParameters(b));
  EXPECT_EQ(bytes[kRoughingReductionByte], 1);
  GetParamBlock(0, general, sizeof general);
  std::memcpy(&ramp, general + 68, 4);
  EXPECT_FLOAT_EQ(ramp, 30.0f);
}

// Runs the whole table from a script. The expected values differ from the defaults of 50 percent
// and 1 layer, so a field that was skipped or took another field's text is noticed.
TEST_F(LayerMillingDialogTest, ThreeToolDialogTakesTheToolsOfItsColumns) {
  SetTool(4, 0, 3.0f);
  SetTool(5, 0, 1.0f);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  TToolRecord tools[3];
  for (TToolRecord& t : tools) SetToolRecordDefaults(t, 274);
  // Roughing tool 4 (radius 3); the strategy and direction popups left with
  // the right button; step-over 80, outline 150, 3 layers beside their
  // pictures; two columns on with PgDn, finishing tool 5 (radius 1), OK.
  Answer("text 4\nkey Enter\nwait 1\nclick 300 200 right\nwait 1\nclick 300 200 right\nwait 1\n"
         "text 80\nkey Enter\nwait 1\ntext 150\nkey Enter\nwait 1\ntext 3\nkey PgDn\nwait 1\nkey PgDn\n"
         "wait 1\ntext 5\nkey F1\n");
  // On OK the dialog has filled both the block and the tool records, each record at the index of
  // its slot. Sums 3 and 1 with an empty middle slot satisfy the order rule, so no refusal box
  // appears.
  EXPECT_EQ(EditLayerMillingSlots(b, tools, false), kSlotsConfirmed) << Transcript();
  EXPECT_EQ(+b.slots[kRoughingSlot].tool, 4);
  EXPECT_EQ(+b.slots[kIntermediateSlot].tool, -1);
  EXPECT_EQ(+b.slots[kFinishingSlot].tool, 5);
  EXPECT_EQ(+b.slots[kRoughingSlot].stepPercent, 80);
  EXPECT_EQ(+b.slots[kRoughingSlot].outlinePercent, 150);
  EXPECT_EQ(+b.slots[kRoughingSlot].layers, 3);
  EXPECT_EQ(+b.slots[kRoughingSlot].letter, 'R') << "the popups were left without a choice";
  EXPECT_FLOAT_EQ(+tools[kRoughingSlot].ballRadius, 3.0f);
  EXPECT_FLOAT_EQ(+tools[kFinishingSlot].ballRadius, 1.0f);
  EXPECT_EQ(Boxes(GetMessageLine(kSlotOrderRefused)), 0u) << Transcript();
  // The method is set in every slot, the empty intermediate one included.
  for (const TLayerMillingSlot& s : b.slots) EXPECT_EQ(+s.method, kLayerMillingMethod);
}

// A click into another cell while a sketch row's field has the focus: once
// released, the focus is in the cell clicked, and what is typed goes there.
// A click on the sketch panel (over the tool picture) leaves the focus in
// the field and opens no tool list. Esc typed as the panel opens ends the
// dialog: the sketch takes no key.
TEST_F(LayerMillingDialogTest, AClickMovesTheFocusFromASketchRow) {
  SetTool(4, 0, 3.0f);
  // MaxX and MaxY are the last pixel coordinates; adding 1 gives the window size the layout
  // expects.
  const TMillingDialogLayout l = LayOutMillingDialog(false, MaxX + 1, MaxY + 1);
  // Builds a click into the value cell of a row: 20 pixels into the column and, with the 8, at
  // mid-height of the 16-pixel text row. Row 5 of a block therefore lies four text rows below the
  // block's top.
  auto click = [&](int row, int block) {
    return "click " + std::to_string(l.valueColumn * 8 + 20) + " " +
           std::to_string((l.blockTop[block] + 1 + row - 2) * 16 + 8) + "\nwait 1\n";
  };
  const TRowPicturePanel panel = LayOutRowPicturePanel(l, 5, MaxY + 1);
  const std::string onPanel = "click " + std::to_string((panel.picture.x1 + panel.picture.x2) / 2) + " " +
                              std::to_string((panel.picture.y1 + panel.picture.y2) / 2) + "\nwait 1\n";
  struct TCase {
    std::string script;
    uint8_t code;
    int16_t step, outline, layers;
  };
  // Untouched fields must keep step 50, outline 100 and layers 1, so a number typed into the wrong
  // cell shows up twice: missing in one field and present in another.
  const TCase cases[] = {
      // Step-over field, then the layer cell: 4 goes into the layers.
      {click(5, 0) + "text 7\n" + click(7, 0) + "text 4\nkey Enter\nwait 1\nkey F1\n", kSlotsConfirmed, 7, 100, 4},
      // Layer field, then the outline cell.
      {click(7, 0) + click(6, 0) + "text 120\nkey Enter\nwait 1\nkey F1\n", kSlotsConfirmed, 50, 120, 1},
      // A click on the step-over sketch: the field again.
      {click(5, 0) + onPanel + "text 60\nkey Enter\nwait 1\nkey F1\n", kSlotsConfirmed, 60, 100, 1},
      {click(6, 0) + "key Esc\n", kSlotsCancelled, 50, 100, 1},
  };
  for (const TCase& c : cases) {
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    // The slot needs a tool beforehand, or a click into rows 5 to 7 would be sent to the tool
    // number instead.
    b.slots[kRoughingSlot].tool = 4;
    TToolRecord tools[3];
    for (TToolRecord& t : tools) SetToolRecordDefaults(t, 274);
    Answer(c.script);
    EXPECT_EQ(EditLayerMillingSlots(b, tools, false), c.code) << c.script << Transcript();
    EXPECT_EQ(+b.slots[kRoughingSlot].tool, 4) << c.script << " no tool list";
    EXPECT_EQ(+b.slots[kRoughingSlot].stepPercent, c.step) << c.script;
    EXPECT_EQ(+b.slots[kRoughingSlot].outlinePercent, c.outline) << c.script;
    EXPECT_EQ(+b.slots[kRoughingSlot].layers, c.layers) << c.script;
  }
  EXPECT_EQ(Transcript().find("Exit"), std::string::npos) << Transcript();
}

// The help button beside OK opens the dialog's help topic: 1757 in the
// three-tool dialog, the asking command's topic in the one-tool dialog (the
// shipped help holds both); the dialog then goes on in the field it was in.
std::vector<int16_t> HelpTopicsShown;
void RecordHelpTopic(int16_t topic) { HelpTopicsShown.push_back(topic); }

TEST_F(LayerMillingDialogTest, TheHelpButtonOpensTheTopicOfTheDialog) {
  struct TCase {
    bool single;
    int16_t command;
    int16_t topic;
  };
  const TCase cases[] = {{false, 0, 1757}, {true, 1788, 1788}, {true, 1787, 1787}};
  SetTool(3, 0, 1.0f);
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", screen_->Dir() / "TORVHILF.TXT", ec);
  // The hook is global, so the previous one is kept and put back after the loop. The loop uses
  // EXPECT rather than ASSERT, so a failed check does not return before the hook is restored.
  const auto keptHook = HelpTopicHook;
  HelpTopicHook = RecordHelpTopic;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.topic);
    HelpTopicsShown.clear();
    const TMillingDialogLayout l = LayOutMillingDialog(c.single, MaxX + 1, MaxY + 1);
    // The click goes 11 pixels into the button, whose corner lies 70 pixels left of the panel's
    // right edge and 4 below its top. The 3 typed afterwards reaches the tool number only if the
    // focus came back from the help.
    Answer("click " + std::to_string(l.panel.x2 - 70 + 11) + " " + std::to_string(l.panel.y1 + 4 + 11) +
           "\nwait 1\ntext 3\nkey F1\n");
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    TToolRecord tools[3];
    for (TToolRecord& t : tools) SetToolRecordDefaults(t, 274);
    const uint8_t code = c.single ? EditSingleToolSlot(b, b.slots[0], tools[0], c.command, 3796, 0, false)
                                  : EditLayerMillingSlots(b, tools, false);
    EXPECT_EQ(code, kSlotsConfirmed) << Transcript();
    EXPECT_EQ(+b.slots[0].tool, 3) << "the tool number field had the focus again";
    EXPECT_EQ(HelpTopicsShown, std::vector<int16_t>{c.topic});
    std::string head;
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadHelpTopic(c.topic, head, lines) && !lines.empty()) << "the topic is shipped";
  }
  HelpTopicHook = keptHook;
}

// A click into a row below the tool number of a slot without a tool goes
// to that slot's tool number: its strategy or sketch rows are not entered.
TEST_F(LayerMillingDialogTest, AClickBelowTheToolNumberOfAnEmptySlotTakesTheToolNumber) {
  SetTool(4, 0, 3.0f);
  SetTool(6, 0, 2.0f);
  const TMillingDialogLayout l = LayOutMillingDialog(false, MaxX + 1, MaxY + 1);
  // Row 5 is one of the rows with a sketch panel and row 3 is not, so both kinds of field are
  // tried.
  for (int row : {3, 5}) {
    SCOPED_TRACE(row);
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    b.slots[kRoughingSlot].tool = 4;
    TToolRecord tools[3];
    for (TToolRecord& t : tools) SetToolRecordDefaults(t, 274);
    const int y = (l.blockTop[kIntermediateSlot] + 1 + row - 2) * 16 + 8;
    // Esc ends the script because OK would be refused: roughing and intermediate without finishing
    // break the order rule.
    Answer("click " + std::to_string(l.valueColumn * 8 + 20) + " " + std::to_string(y) +
           "\nwait 1\ntext 6\nkey Enter\nwait 1\nkey Esc\n");
    EXPECT_EQ(EditLayerMillingSlots(b, tools, false), kSlotsCancelled) << Transcript();
    // The number is in the block although the dialog was cancelled: a confirmed field is written
    // at once, so callers must go by the return code rather than by an unchanged block.
    EXPECT_EQ(+b.slots[kIntermediateSlot].tool, 6) << Transcript();
    EXPECT_EQ(+b.slots[kIntermediateSlot].letter, 'R');
    EXPECT_EQ(+b.slots[kIntermediateSlot].stepPercent, 50);
  }
}

TEST_F(LayerMillingDialogTest, CancelSetsTheErrorCode) {
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  // D belongs to slots with contours; the dialog is opened without them, so it has to be replaced
  // by R, and this happens even when the user leaves straight away with Esc.
  b.slots[0].letter = 'D';
  TToolRecord tools[3];
  Answer("key Esc\n");
  EXPECT_EQ(EditLayerMillingSlots(b, tools, false), kSlotsCancelled);
  // Cancelling is reported twice, by the return code and by the global ErrorCode, which code
  // further up can test without seeing the return value.
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(+b.slots[0].letter, 'R') << "normalised without contours";
}

}  // namespace

}  // namespace layer_milling_dialogs_test
