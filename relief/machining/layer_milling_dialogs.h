// The relief milling dialogs: the three-tool table (one column per slot of
// block 25, one row per slot field), the one-tool table of the roughing-only
// and finishing-only commands, and the parameter form of the values all
// slots share; the strategy letters they offer, their names and the checks
// on OK.
//
// Letter sets: the contour set "AaZzDEFGQqU" when boundary contours exist,
// the region set "RKLBYMNOPTC" when not. A stored letter of the other set
// never reaches the clearing: with contours every region letter becomes
// 'A'; without them A D Z a z become 'R' and every other contour letter
// 'B'.
//
// Rows of a column: 1 tool number (-1 none), 3 strategy, 4 direction, 5
// step-over percent, 6 outline layer percent, 7 layer count, 8 the
// "Parameter" button; rows 3-7 of a slot without a tool are not entered.
// Exit codes of the field edits: 2 and 5 next row, 4 previous, 6 and 7 the
// next and previous column, 3 cancel, 8 OK (F1), 9 the tool list (F2).
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "model/relief_header.h"
#include "ui/panels.h"
#include "relief/machining/layer_milling_block.h"

constexpr const char* kContourStrategyLetters = "AaZzDEFGQqU";
constexpr const char* kRegionStrategyLetters = "RKLBYMNOPTC";
// Exit codes of the dialogs.
constexpr uint8_t kSlotsCancelled = 3;
constexpr uint8_t kSlotsConfirmed = 8;
// Cell colours.
constexpr int16_t kNormalCellColour = 261;
constexpr int16_t kGreyedCellColour = 260;
// The refusal of a slot combination on OK.
constexpr int16_t kSlotOrderRefused = 685;

// With contours C H I J K L M N O P R T V W X become 'A'; without them A D
// Z a z become 'R'.
char NormaliseStrategyLetter(bool contours, char letter);
// A letter outside the set of the case becomes 'A' (contours) or 'B'.
char ResetUnknownStrategyLetter(bool contours, char letter);
// The message that names the letter ('H' and 'V' named as 'B'); 0 for a
// letter without a name.
int16_t StrategyNameMessage(char letter, bool finishing);
std::string GetStrategyName(char letter, bool finishing);
std::string GetDirectionName(char letter);
bool IsDirectionCellGreyed(char letter, bool finishing);
bool IsOutlineCellGreyed(bool contours, char letter, char direction);
// The slot combination rule with the radius sums (tip + ball) of the slots'
// tools; sums of slots without a tool are not read. Accepted: roughing
// alone, finishing alone, roughing and finishing, or all three; the second
// column (intermediate) only between a roughing and a finishing tool; every
// tool with a radius, and no later tool larger than an earlier one.
enum TSlotOrderRuleKind : uint8_t {
  kRuleAccepted,
  kRuleNoTool,
  kRuleIntermediateNeedsFinishing,
  kRuleIntermediateNeedsRoughing,
  kRuleNoRadius,
  kRuleIntermediateLargerThanRoughing,
  kRuleFinishingLargerThanIntermediate,
  kRuleFinishingLargerThanRoughing,
};
// The first rule a combination breaks and the slot whose tool breaks it
// (-1 when none is named).
struct TSlotOrderRule {
  TSlotOrderRuleKind rule = kRuleAccepted;
  int slot = -1;
};
TSlotOrderRule FindSlotOrderRule(const TLayerMillingBlock& b, const float radiusSums[3]);
bool IsSlotToolOrderAccepted(const TLayerMillingBlock& b, const float radiusSums[3]);
// The refusal: message 685, the tool named (number, name, its column's
// title) and the rule broken, one per line.
std::string DescribeSlotOrderRefusal(const TLayerMillingBlock& b, const TSlotOrderRule& refusal);
// The rule over the tool table; a refusal shows DescribeSlotOrderRefusal.
bool CheckSlotToolOrder(const TLayerMillingBlock& b);

// The values of the info block: layer depth (relief height range / layers),
// that depth in percent of the radius sum (0 without a usable tool) and the
// step-over in mm.
struct TSlotInfo {
  float layerDepth = 0;
  float depthPercent = 0;
  float stepOver = 0;
};
TSlotInfo ComputeSlotInfo(const TReliefHeader& h, const TLayerMillingSlot& slot, const TToolRecord* tool);

// The last row with a field (the layer count).
constexpr int kLayerMillingLastRow = 7;
// The cursor after a field edit left with the exit code: rows 1, 3-7 (row 2
// holds no field); a slot without a tool has only row 1 (moving on from it
// goes to the next column, in the one-tool dialog nowhere). In the one-tool
// dialog the cursor stays in its column and stops at rows 1 and 7.
void MoveLayerMillingCursor(uint8_t exitCode, bool single, int firstColumn, int lastColumn, const bool (&hasTool)[3],
                            int& row, int& column);

// Where the table dialogs stand, measured from their texts in the
// character-cell font (8 pixels a character) so that no text is cut: one
// block of rows per tool slot, one under the other (a block's head names
// the slot and what it is for), the info lines and the tool picture beside
// them, the order rule and the "Parameter" button below. Cell columns and
// rows unless named pixels.
struct TMillingDialogLayout {
  TBox panel{};  // pixels, the title bar included
  int captionColumn = 0;
  int valueColumn = 0, valueCells = 0;
  int infoColumn = 0, infoCells = 0, infoTop = 0;
  int blockTop[3] = {0, 0, 0};  // the head row of each block
  int ruleRow = 0, parameterRow = 0;
  TBox picture{};  // pixels
  bool fits = false;  // inside the window with every text whole
};
TMillingDialogLayout LayOutMillingDialog(bool single, int windowWidth, int windowHeight);
// The panel beside the cells while row 5, 6 or 7 is edited: the row's
// sketch and text under the info lines, over the tool picture and down to
// the window's bottom if need be, so that the cells, the info lines and
// the buttons stay in view. The sketch is scaled down where the window is
// too low for it. Pixels.
struct TRowPicturePanel {
  TBox frame{};
  TBox picture{};  // inside frame, the sketch's proportions
  const char* name = nullptr;  // the picture's name (DOS code page)
  int16_t title = 0, text = 0;  // messages; title 0: none
  int textColumn = 0, textRow = 0, textCells = 0;
};
TRowPicturePanel LayOutRowPicturePanel(const TMillingDialogLayout& l, int row, int windowHeight);
// The head of a block: its number (three-tool dialog), the slot's title
// and what the slot is for.
std::string MillingBlockHeading(int slot, bool single);
// The longest texts the value cells show: every strategy name of both
// sets, slotted or finishing, the directions and the numbers.
int MillingValueCellsNeeded();
constexpr int16_t kMillingOrderRule = 5387;
constexpr int16_t kMillingSlotPurposes[3] = {5384, 5385, 5386};

// The parameter form: ramp angle, allowance and path tolerance (block 0),
// the spiral angle step (block 5), stored at once on confirmation; the
// smoothing, first-layer and roughing-reduction flags go into the block
// image, whose byte 27 is then cleared. False when left without confirming.
bool EditLayerMillingParameters(TLayerMillingBlock& b);
// The three-tool dialog: the tool records of the used slots filled from
// the tool table; 3 cancelled (global error code 1) or 8.
uint8_t EditLayerMillingSlots(TLayerMillingBlock& b, TToolRecord (&tools)[3], bool contours);
// The one-tool dialog over slot (a working copy of block slot index
// slotIndex); mode 1 the finishing slot, 0 the roughing slot.
uint8_t EditSingleToolSlot(TLayerMillingBlock& b, TLayerMillingSlot& slot, TToolRecord& tool, int16_t command,
                           int16_t caption, int mode, bool contours);
