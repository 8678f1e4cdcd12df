// The relief milling dialogs.
//
// Sections: letters, names and colours; the checks and the info values;
// the parameter form; the table dialogs.
#include "relief/machining/layer_milling_dialogs.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "paths/tool_table.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/machining/relief_milling_services.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"

// --- letters, names and colours -----------------------------------------------------------------

namespace {

// One entry of a strategy popup.
struct TStrategyEntry {
  // The key that a slot's letter is matched against. No letter occurs twice, neither within a
  // table nor across the two, so a search through both finds at most one entry.
  char letter;
  int16_t caption;            // the region R's caption outside the finishing slot
  int16_t finishingCaption;   // R in the finishing slot; 0: as caption
  const char* icon;
  const char* finishingIcon;  // null: as icon
  char asks;                  // 'a' angle, 'r' radius, 0 nothing
  int16_t name;
  int16_t finishingName;      // 0: as name
};

// The order of the entries is the order of the popup lines, because ChooseClearingStrategy turns
// line i + 1 into table[i]. The slots store the letter and not the index, so moving an entry
// changes the menu but not the meaning of a stored block.
constexpr TStrategyEntry kRegionStrategies[] = {
    {'R', 1830, 3765, "_FrParAbr", "_FRZEILABR", 0, 3773, 3772},
    {'K', 1831, 0, "_FAbrKreise", nullptr, 0, 3774, 0},
    {'L', 1832, 0, "_FAbrKrEck", nullptr, 0, 3775, 0},
    {'B', 2150, 0, "_AbraemWink", nullptr, 'a', 3776, 0},
    {'Y', 2151, 0, "_SCHRINNEN", nullptr, 'a', 3777, 0},
    {'M', 1837, 0, "_AbrVerbRadial", nullptr, 0, 3778, 0},
    {'N', 1838, 0, "_ABRAEMRADIAL", nullptr, 0, 3779, 0},
    {'O', 1839, 0, "_AbrRadRecht", nullptr, 0, 3780, 0},
    {'P', 1840, 0, "_ZeilRadRecht", nullptr, 0, 3781, 0},
    {'T', 2479, 0, "_ReSpirRund", nullptr, 'r', 3782, 0},
    {'C', 2606, 0, "_ReSpirRund", nullptr, 0, 3783, 0},
};
constexpr TStrategyEntry kContourStrategies[] = {
    {'A', 2052, 0, "_ABRINNENMITR", nullptr, 'a', 3784, 0},
    {'a', 3719, 0, "_ABRINNENOHNER", nullptr, 'a', 3785, 0},
    {'Z', 2053, 0, "_ZEILENMITR", nullptr, 'a', 3786, 0},
    {'z', 3720, 0, "_ZEILENOHNER", nullptr, 'a', 3787, 0},
    {'D', 2054, 0, "_FrParAbr", nullptr, 0, 3788, 0},
    {'E', 2756, 0, "_KombiAbraeum", nullptr, 'a', 3789, 0},
    {'F', 2757, 0, "_KombiZeilen", nullptr, 'a', 3790, 0},
    {'G', 3766, 0, "_ABRIMBLOCKZ", nullptr, 0, 3791, 0},
    {'Q', 3767, 0, "_ABRIMBLOCKR", nullptr, 0, 3792, 0},
    {'q', 3768, 0, "_ABRIMBLOCKK", nullptr, 0, 3793, 0},
    {'U', 3769, 0, "_ABRIMBLOCKK", nullptr, 0, 3794, 0},
};
// ChooseClearingStrategy loops over and accepts exactly 11 lines by a literal number, so a table
// that grows or shrinks has to be followed there.
static_assert(std::size(kRegionStrategies) == 11 && std::size(kContourStrategies) == 11);

// The result points into the constant tables and stays valid; it is null for a letter in neither
// table, such as 'H' or 'V'.
const TStrategyEntry* FindStrategy(char letter) {
  for (const TStrategyEntry& e : kRegionStrategies)
    if (e.letter == letter) return &e;
  for (const TStrategyEntry& e : kContourStrategies)
    if (e.letter == letter) return &e;
  return nullptr;
}

constexpr int16_t kDirectionCaptions[2] = {1841, 1842};
constexpr const char* kDirectionIcons[2] = {"_FRKORRINNEN", "_FrKorrAussen"};
// The four direction arrays share one index: 0 belongs to 'A' and 1 to 'I', and the popup line is
// that index plus 1.
constexpr char kDirectionLetters[2] = {'A', 'I'};
constexpr int16_t kDirectionNames[2] = {3770, 3771};

}  // namespace

// Replaces letters that belong to the other kind of clearing: with contours a 'K' becomes 'A',
// without them a 'D' becomes 'R'. Others pass through unchanged. Both editors call it before
// ResetUnknownStrategyLetter, and the order matters for regions: a letter caught here ends as 'R',
// while the later step falls back to 'B'.
char NormaliseStrategyLetter(bool contours, char letter) {
  if (contours && IsLetterInSet(letter, "CHIJKLMNOPRTVWX")) return 'A';
  if (!contours && IsLetterInSet(letter, "ADZaz")) return 'R';
  return letter;
}

// A letter of 0 is in no set (IsLetterInSet), so a slot never filled starts as 'A' with contours
// and as 'B' without.
char ResetUnknownStrategyLetter(bool contours, char letter) {
  if (contours) return IsLetterInSet(letter, kContourStrategyLetters) ? letter : 'A';
  return IsLetterInSet(letter, kRegionStrategyLetters) ? letter : 'B';
}

int16_t StrategyNameMessage(char letter, bool finishing) {
  // 'H' and 'V' have no table entry of their own and take the name of 'B'.
  if (letter == 'H' || letter == 'V') letter = 'B';
  const TStrategyEntry* e = FindStrategy(letter);
  if (e == nullptr) return 0;
  // Only 'R' has a second name: message 3772 in the finishing slot, 3773 elsewhere.
  return finishing && e->finishingName != 0 ? e->finishingName : e->name;
}

std::string GetStrategyName(char letter, bool finishing) {
  const int16_t n = StrategyNameMessage(letter, finishing);
  return n == 0 ? std::string() : GetMessageLine(n);
}

// Each letter other than 'A' is named as the second direction, so an unset one also gets a text.
std::string GetDirectionName(char letter) { return GetMessageLine(kDirectionNames[letter == 'A' ? 0 : 1]); }

// Decides the colour of the direction cell only; the cursor still enters a grey cell and the popup
// still opens there. 'R' is grey in the finishing column and normal in the others, while 'B' and
// 'Y' are grey in each column.
bool IsDirectionCellGreyed(char letter, bool finishing) {
  if (letter == 'R') return finishing;
  return !IsLetterInSet(letter, "CKLMNOPT");
}

bool IsOutlineCellGreyed(bool contours, char letter, char direction) {
  if (contours) return true;
  // For example, 'R' with direction 'A' is normal, and the same 'R' with 'I' is grey.
  return !(direction == 'A' && IsLetterInSet(letter, "BCKLMNOPRTY"));
}

// --- the checks and the info values --------------------------------------------------------------

TSlotOrderRule FindSlotOrderRule(const TLayerMillingBlock& b, const float radiusSums[3]) {
  const bool r = SlotHasTool(b.slots[kRoughingSlot]), i = SlotHasTool(b.slots[kIntermediateSlot]),
             f = SlotHasTool(b.slots[kFinishingSlot]);
  const float sr = radiusSums[kRoughingSlot], si = radiusSums[kIntermediateSlot], sf = radiusSums[kFinishingSlot];
  // The tests rest on their order. Once the two intermediate tests are passed, an intermediate
  // tool implies the other two, and after the two single-tool returns both roughing and finishing
  // are present. A radius sum is therefore looked at only for a slot that has a tool.
  if (!r && !i && !f) return {kRuleNoTool, -1};
  if (i && !f) return {kRuleIntermediateNeedsFinishing, kIntermediateSlot};
  if (i && !r) return {kRuleIntermediateNeedsRoughing, kIntermediateSlot};
  if (r && !f) return sr > 0 ? TSlotOrderRule{} : TSlotOrderRule{kRuleNoRadius, kRoughingSlot};
  if (f && !r) return sf > 0 ? TSlotOrderRule{} : TSlotOrderRule{kRuleNoRadius, kFinishingSlot};
  // Equal sums are accepted: roughing 5 with finishing 5 or 3 passes, roughing 3 with finishing 5
  // is refused.
  if (!i) return sf <= sr ? TSlotOrderRule{} : TSlotOrderRule{kRuleFinishingLargerThanRoughing, kFinishingSlot};
  // The negated form also refuses a sum that is not a number, which a plain si > sr would let
  // through.
  if (!(si <= sr)) return {kRuleIntermediateLargerThanRoughing, kIntermediateSlot};
  if (!(sf <= si)) return {kRuleFinishingLargerThanIntermediate, kFinishingSlot};
  return {};
}

bool IsSlotToolOrderAccepted(const TLayerMillingBlock& b, const float radiusSums[3]) {
  return FindSlotOrderRule(b, radiusSums).rule == kRuleAccepted;
}

namespace {

float SlotRadiusSum(const TLayerMillingSlot& s) {
  // A number outside the tool table is not read and counts as radius 0. SlotHasTool still sees a
  // tool in a number above kHighestTool, so such a tool standing alone in roughing or finishing
  // ends in kRuleNoRadius.
  if (s.tool < 0 || s.tool > kHighestTool) return 0;
  TToolRecord tool;
  ReadToolRecord(tool, s.tool);
  return tool.tipRadius + tool.ballRadius;
}

// The two lines of each rule.
struct TRuleText {
  TSlotOrderRuleKind rule;
  int16_t lines[2];
};
// Searched by rule, so the order of the entries is free; a 0 in the second place means that the
// rule has one line only.
constexpr TRuleText kRuleTexts[] = {
    {kRuleNoTool, {5380, 0}},
    {kRuleIntermediateNeedsFinishing, {5371, 5372}},
    {kRuleIntermediateNeedsRoughing, {5371, 5373}},
    {kRuleNoRadius, {5379, 0}},
    {kRuleIntermediateLargerThanRoughing, {5376, 5375}},
    {kRuleFinishingLargerThanIntermediate, {5374, 5378}},
    {kRuleFinishingLargerThanRoughing, {5374, 5375}},
};

}  // namespace

std::string DescribeSlotOrderRefusal(const TLayerMillingBlock& b, const TSlotOrderRule& refusal) {
  std::string text = GetMessageLine(kSlotOrderRefused);
  // kRuleNoTool carries slot -1, as no single tool is to blame, and the line naming the tool is
  // then left out.
  if (refusal.slot >= 0 && refusal.slot <= 2) {
    const int16_t tool = b.slots[refusal.slot].tool;
    TToolRecord record;
    ReadToolRecord(record, tool);
    std::string name = ToolNameText(record);
    // Trimmed before the test below, so that a name of nothing but blanks counts as empty and no
    // pair of quotes is shown around it.
    TrimTrailingBlanks(name);
    text += "\r\n" + GetMessageLine(682) + " " + std::to_string(tool) + (name.empty() ? "" : " \"" + name + "\"") +
            ", " + GetMessageLine(kSlotTitles[refusal.slot]) + ":";
  }
  for (const TRuleText& t : kRuleTexts) {
    if (t.rule != refusal.rule) continue;
    for (int16_t line : t.lines)
      if (line != 0) text += "\r\n" + GetMessageLine(line);
  }
  return text;
}

bool CheckSlotToolOrder(const TLayerMillingBlock& b) {
  float sums[3];
  // The sums are taken from the tool table at each check, so a tool number changed in the dialog
  // counts at the next press of OK without any further bookkeeping.
  for (int i = 0; i < 3; ++i) sums[i] = SlotRadiusSum(b.slots[i]);
  const TSlotOrderRule refusal = FindSlotOrderRule(b, sums);
  if (refusal.rule == kRuleAccepted) return true;
  ShowErrorText(DescribeSlotOrderRefusal(b, refusal));
  return false;
}

TSlotInfo ComputeSlotInfo(const TReliefHeader& h, const TLayerMillingSlot& slot, const TToolRecord* tool) {
  TSlotInfo info;
  // A layer count of 0 or less is taken as 1, which keeps the division below defined.
  const int layers = std::max<int>(1, slot.layers);
  // With cells from 200 to 1000, a zUnit of 0.01 and 4 layers this gives 800 * 0.01 / 4 = 2.
  info.layerDepth = float(h.highestCell - h.lowestCell) * h.zUnit / float(layers);
  const float sum = tool != nullptr ? tool->tipRadius + tool->ballRadius : 0.0f;
  const bool usable = tool != nullptr && slot.tool >= 0 && slot.tool <= kHighestTool && sum > 0;
  // A layer depth of 2 with a radius sum of 4 gives 50 percent. Without a usable tool the value is
  // 0, which also avoids dividing by a zero sum.
  info.depthPercent = usable ? info.layerDepth * 100.0f / sum : 0.0f;
  // Needs no test of its own: without a tool the sum is 0 and so is the step. A stepPercent of 50
  // with a sum of 4 gives 2.
  info.stepOver = float(slot.stepPercent) * sum / 100.0f;
  return info;
}

// --- the parameter form --------------------------------------------------------------------------

namespace {

// Fills one line of the input form. The numbers use kind 'S' with their limits; the flags use 'B'
// and travel as 0.0 or 1.0, since a field holds a float whatever its kind.
void SetField(TInputField& f, int16_t caption, char kind, float value, int width, int decimals, float low,
              float high) {
  f.caption = GetMessageLine(caption);
  f.kind = kind;
  f.value = value;
  f.width = uint8_t(width);
  f.decimals = uint8_t(decimals);
  f.lowerLimit = low;
  f.upperLimit = high;
}

}  // namespace

// Edits values from three places in one form: the general settings, the clearing angle step and
// flag bytes inside b. The first two are written here as soon as the form is confirmed, so
// cancelling the milling dialog afterwards does not take them back. The flags change only in b,
// which the caller has to store. Returns false when the form was cancelled.
bool EditLayerMillingParameters(TLayerMillingBlock& b) {
  // TGeneralSettings is laid over the whole block, so the size in the parameter file's table has
  // to agree with it.
  static_assert(kParamBlockSizes[kGeneralSettingsBlock] == kGeneralSettingsSize);
  TGeneralSettings general;
  ReadGeneralSettings(general);
  uint8_t* bytes = BlockBytes(b);
  TInputField f[kInputFieldEntries];
  SetField(f[0], 1881, 'S', general.rampAngle, 8, 3, 5.0f, 90.0f);
  SetField(f[1], 2371, 'S', general.allowance, 8, 3, 0.0f, 10.0f);
  SetField(f[2], 2372, 'S', ReadClearingAngleStep(), 8, 3, 0.0f, 30.0f);
  SetField(f[3], 2434, 'B', bytes[kSmoothingByte] != 0 ? 1.0f : 0.0f, 5, 0, 0, 1);
  SetField(f[4], 2579, 'B', bytes[kFirstLayerByte] != 0 ? 1.0f : 0.0f, 5, 0, 0, 1);
  SetField(f[5], 2599, 'B', bytes[kRoughingReductionByte] != 0 ? 1.0f : 0.0f, 5, 0, 0, 1);
  SetField(f[6], 3339, 'S', general.tolerance, 8, 4, 0.0f, 0.1f);
  const uint8_t code = RunInputForm(GetMessageLine(2373), f, 7);
  // Leaves before the first assignment, so a cancelled form changes neither b nor the other
  // blocks.
  if (code == 3) return false;
  general.rampAngle = f[0].value;
  general.allowance = f[1].value;
  general.tolerance = f[6].value;
  bytes[kUnusedFlagByte] = 0;
  // The field numbers have to match the SetField calls above: f[3] smoothing, f[4] first layer,
  // f[5] roughing reduction. The intermediate reduction in byte 57 has no line in this form and
  // keeps its value.
  bytes[kSmoothingByte] = f[3].value == 1.0f ? 1 : 0;
  bytes[kFirstLayerByte] = f[4].value == 1.0f ? 1 : 0;
  bytes[kRoughingReductionByte] = f[5].value == 1.0f ? 1 : 0;
  WriteClearingAngleStep(f[2].value);
  WriteGeneralSettings(general);
  return true;
}

// --- the table dialogs ---------------------------------------------------------------------------

namespace {
// In the order of the values array in ShowSlotInfoAndPicture: layer depth, depth in percent,
// step-over.
constexpr int16_t kInfoCaptions[3] = {1799, 1800, 210};
constexpr int kInfoValueCells = 8;
}  // namespace

// In the three-tool dialog the heading starts with the slot's number counted from 1, so slot 0
// reads "1", two blanks, title, colon and purpose. LayOutMillingDialog measures this same text, so
// a longer heading widens the panel by itself.
std::string MillingBlockHeading(int slot, bool single) {
  assert(slot >= 0 && slot <= 2);
  const std::string title = GetMessageLine(kSlotTitles[slot]) + ": " + GetMessageLine(kMillingSlotPurposes[slot]);
  return single ? title : std::to_string(slot + 1) + "  " + title;
}

// Measures the names of both tables in both slot variants, so the column is as wide for regions as
// for contours and does not change when another strategy is chosen. The start value keeps room for
// an empty tool number.
int MillingValueCellsNeeded() {
  size_t widest = FormatCellNumber(-1).size();
  for (const TStrategyEntry& e : kRegionStrategies)
    for (bool finishing : {false, true}) widest = std::max(widest, GetStrategyName(e.letter, finishing).size());
  for (const TStrategyEntry& e : kContourStrategies)
    for (bool finishing : {false, true}) widest = std::max(widest, GetStrategyName(e.letter, finishing).size());
  for (char direction : kDirectionLetters) widest = std::max(widest, GetDirectionName(direction).size());
  return int(widest);
}

// Works out the dialog in character cells of 8 by 16 pixels. The widths follow from the message
// texts, so another language gives another panel. Drawing, click tests and the row picture panel
// all take their positions from this result, and no coordinates are kept elsewhere.
TMillingDialogLayout LayOutMillingDialog(bool single, int windowWidth, int windowHeight) {
  constexpr int16_t kRowCaptionTexts[6] = {682, 1843, 1844, 1845, 1846, 1847};
  TMillingDialogLayout l;
  const int blocks = single ? 1 : 3;
  size_t captions = 0;
  for (int16_t m : kRowCaptionTexts) captions = std::max(captions, GetMessageLine(m).size());
  l.valueCells = MillingValueCellsNeeded();
  size_t info = std::max(GetMessageLine(2223).size(), GetMessageLine(2224).size());
  for (int16_t m : kSlotTitles) info = std::max(info, GetMessageLine(m).size());
  for (int16_t m : kInfoCaptions) info = std::max(info, GetMessageLine(m).size() + 1 + kInfoValueCells);
  l.infoCells = int(info);
  // The left part: captions and values; block heads and the rule span both.
  int left = int(captions) + 1 + l.valueCells;
  // Three extra cells, because DrawMillingDialog writes the heading three cells in, behind a
  // 16-pixel icon.
  for (int slot = 0; slot < 3; ++slot) left = std::max(left, 3 + int(MillingBlockHeading(slot, single).size()));
  if (!single) left = std::max(left, int(GetMessageLine(kMillingOrderRule).size()));
  left = std::max(left, int(GetMessageLine(1456).size()));
  // One cell of margin on each side and two between the left part and the info column.
  const int widthCells = 1 + left + 2 + l.infoCells + 1;
  // Rows: title bar (2), blocks of a head and six field rows with a gap
  // between them, the rule, the button and a margin; the right part needs
  // the info lines and the 120-pixel picture.
  constexpr int kTitleRows = 2, kBlockRows = 8, kPictureWidth = 150, kPictureHeight = 120;
  // Three blocks give 2 + 24 + 1 + 2 = 29 rows against 18 on the right. A single block gives 12,
  // so there the picture side decides the height.
  const int leftRows = kTitleRows + blocks * kBlockRows + (single ? 0 : 1) + 2;
  const int rightRows = kTitleRows + 7 + (kPictureHeight + 15) / 16 + 1;
  const int rows = std::max(leftRows, rightRows);
  const int width = widthCells * 8, height = rows * 16;
  // Halved first and then cut to whole cells, because cell texts can only start on a cell row. For
  // 29 rows (464 pixels) in a window 600 high: 136 / 2 = 68, row 4, so the panel starts at pixel
  // 64. A panel larger than the window starts at 0 and sticks out below or to the right, which
  // fits then reports.
  const int topRow = std::max(0, (windowHeight - height) / 2) / 16;
  const int leftColumn = std::max(0, (windowWidth - width) / 2) / 8;
  l.panel = TBox{1, int16_t(leftColumn * 8), int16_t(topRow * 16), int16_t(leftColumn * 8 + width - 1),
                 int16_t(topRow * 16 + height - 1)};
  l.captionColumn = leftColumn + 1;
  l.valueColumn = l.captionColumn + int(captions) + 1;
  for (int b = 0; b < blocks; ++b) l.blockTop[b] = topRow + kTitleRows + b * kBlockRows;
  // The last of the eight rows of the last block, the gap under its fields. The three-tool dialog
  // puts the rule there and the button one row below; the one-tool dialog has no rule and uses
  // this row for the button.
  l.ruleRow = topRow + kTitleRows + blocks * kBlockRows - 1;
  l.parameterRow = l.ruleRow + (single ? 0 : 1);
  l.infoColumn = l.captionColumn + left + 2;
  l.infoTop = topRow + kTitleRows;
  // The info lines take rows infoTop to infoTop + 5; one more row stays free above the picture.
  const int px = l.infoColumn * 8, py = (l.infoTop + 7) * 16;
  l.picture = TBox{1, int16_t(px), int16_t(py), int16_t(std::min(px + kPictureWidth, int(l.panel.x2) - 8)),
                   int16_t(py + kPictureHeight)};
  l.fits = l.panel.x1 >= 0 && l.panel.y1 >= 0 && l.panel.x2 < windowWidth && l.panel.y2 < windowHeight;
  return l;
}

namespace {

// Rows 5-7 are edited beside a panel with their sketch and text.
struct TRowPicture {
  int row;
  const char* name;  // DOS code page
  int width, height;
  int16_t title, text;  // title 0: none
};
constexpr TRowPicture kRowPictures[] = {
    {5, "AKFr\x84sgrafik_o.GIF", 138, 276, 0, 1845},
    {6, "AKBahn1_o.GIF", 96, 360, 3764, 1846},
    {7, "AKFr\x84sschichten_o.GIF", 120, 373, 3763, 1847},
};
// The panel's title bar above the sketch; below it a gap, up to 15 pixels
// to the next cell row, the text row and a margin.
constexpr int kRowPictureTop = 28, kRowPictureBottom = 4 + 15 + 16 + 4, kRowPictureSide = 8;

}  // namespace

// Places the panel with the sketch and text of one number row. Position and width come from the
// dialog's layout, the height from the scaled sketch. Only rows 5, 6 and 7 have an entry; the
// assert stops any other row before the null pointer is used.
TRowPicturePanel LayOutRowPicturePanel(const TMillingDialogLayout& l, int row, int windowHeight) {
  const TRowPicture* picture = nullptr;
  for (const TRowPicture& p : kRowPictures)
    if (p.row == row) picture = &p;
  assert(picture != nullptr);
  TRowPicturePanel panel;
  panel.name = picture->name;
  panel.title = picture->title;
  panel.text = picture->text;
  // Beside the cells, left of the info column by one cell, under the info
  // lines (the last is row infoTop + 5).
  TBox& f = panel.frame;
  f.flag = 1;
  f.x1 = int16_t((l.infoColumn - 1) * 8);
  f.x2 = int16_t(l.panel.x2 - 8);
  f.y1 = int16_t((l.infoTop + 6) * 16);
  // The bottom limit is the window's last pixel, but at least 83 pixels (28 + 39 + 16) below the
  // top edge. roomH can thus not fall below 16 and the scale stays above zero in height, even if
  // the panel then reaches past the window.
  const int lowest = std::max(windowHeight - 1, f.y1 + kRowPictureTop + kRowPictureBottom + 16);
  const int roomW = f.x2 - f.x1 - 2 * kRowPictureSide, roomH = lowest - f.y1 - kRowPictureTop - kRowPictureBottom;
  // Keeps the proportions and never enlarges, because of the 1.0. A sketch of 96 by 360 with room
  // for 300 by 180 gets the scale 0.5 and is drawn 48 by 180.
  const double scale = std::min({double(roomW) / picture->width, double(roomH) / picture->height, 1.0});
  const int w = std::max(1, int(picture->width * scale)), h = std::max(1, int(picture->height * scale));
  const int x = f.x1 + (f.x2 - f.x1 + 1 - w) / 2, y = f.y1 + kRowPictureTop;
  panel.picture = TBox{1, int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)};
  // The text on the first cell row under the sketch, then a margin.
  panel.textColumn = f.x1 / 8 + 1;
  // Rounds up to the next whole cell row at least 4 pixels below the sketch: an end at pixel 300
  // gives row 19 (pixel 304), an end at 301 gives row 20 (pixel 320).
  panel.textRow = (y + h + 4 + 15) / 16;
  f.y2 = int16_t(std::min(lowest, panel.textRow * 16 + 16 + 4));
  panel.textCells = std::max(1, (f.x2 - f.x1) / 8 - 2);
  return panel;
}

namespace {

// The values from 8 on are no cells but actions. They share the variable row with the cell rows 1
// to 7, so they must stay above kLastFieldRow.
constexpr int kParameterRow = 8;
constexpr int kToolPictureElement = 9;  // a click on the tool picture: the tool list
constexpr int kHelpElement = 10;        // a click on the help button: the dialog's help topic
constexpr int16_t kLayerMillingHelpTopic = 1757;
constexpr int kLastFieldRow = kLayerMillingLastRow;
constexpr int16_t kTextColour = 274;
constexpr int16_t kRowCaptions[8] = {682, 0, 1843, 1844, 1845, 1846, 1847, 0};
constexpr const char* kSlotIcons[3] = {"WerkzeugF5", "WerkzeugF2", "WerkzeugF0"};
struct TMillingDialog {
  // The parameter form and the tool order check need the whole block, while the cells are reached
  // through slots. In the one-tool dialog the edited slot is handed in separately and need not be
  // part of this block.
  TLayerMillingBlock* block = nullptr;
  TLayerMillingSlot* slots[3] = {nullptr, nullptr, nullptr};  // the columns shown
  int firstColumn = 0, lastColumn = 2;
  bool single = false;
  bool finishingTexts[3] = {false, false, true};  // the 'R' texts by column
  bool contours = false;
  TReliefHeader header{};
  bool haveHeader = false;
  TPopupFrame frame{};
  TBox ok{}, cancel{}, parameter{}, help{};
  int16_t helpTopic = kLayerMillingHelpTopic;
  // The tool number whose picture is on the screen. An empty slot has -1, so -2 matches no slot
  // and forces the picture to be drawn.
  int16_t pictured = -2;
  std::string caption;
  TMillingDialogLayout layout;
  bool clickPending = false;  // a click ended a field and was released
};

// Block b of the layout holds dialog column column (the one-tool dialog has
// one block).
int BlockOf(const TMillingDialog& d, int column) { return d.single ? 0 : column; }
// Turns a field row into a screen row. Rows 1 and 2 fall on the same line under the head, and the
// others close up behind it: row 1 is blockTop + 1, row 3 is blockTop + 2 and row 7 is blockTop +
// 6. A click is turned back into a row by comparing with this result.
int CellRow(const TMillingDialog& d, int row, int column) {
  return d.layout.blockTop[BlockOf(d, column)] + 1 + (row <= 1 ? 0 : row - 2);
}
int ValueColumn(const TMillingDialog& d) { return d.layout.valueColumn; }

TLayerMillingSlot& Slot(TMillingDialog& d, int column) {
  assert(column >= 0 && column <= 2 && d.slots[column] != nullptr);
  return *d.slots[column];
}

std::string AngleText(float v) { return ": " + FormatRealText(0, 3, v) + "\xF8"; }

void DrawColumn(TMillingDialog& d, int column) {
  if (CursorShown) EraseMouseCursor();
  const TLayerMillingSlot& s = Slot(d, column);
  const int x = ValueColumn(d);
  const int cells = d.layout.valueCells;
  const bool used = SlotHasTool(s);
  const bool finishing = d.finishingTexts[column];
  // Pads and cuts each text to the same width, so a short value fully covers a longer one. In a
  // slot without a tool only the tool number is shown; the other cells are drawn blank, but their
  // values remain in the slot.
  auto cell = [&](int row, const std::string& text, int16_t colour) {
    DrawCellButton(x, CellRow(d, row, column),
                   used || row == 1 ? PadStringRight(text, size_t(cells)).substr(0, size_t(cells))
                                    : std::string(size_t(cells), ' '),
                   false, kTextColour, colour);
  };
  cell(1, used ? FormatCellNumber(s.tool) : std::string("      -1"), kNormalCellColour);
  cell(3, GetStrategyName(s.letter, finishing), kNormalCellColour);
  cell(4, GetDirectionName(s.direction),
       IsDirectionCellGreyed(s.letter, finishing) ? kGreyedCellColour : kNormalCellColour);
  cell(5, FormatCellNumber(s.stepPercent), kNormalCellColour);
  cell(6, FormatCellNumber(s.outlinePercent),
       IsOutlineCellGreyed(d.contours, s.letter, s.direction) ? kGreyedCellColour : kNormalCellColour);
  cell(7, FormatCellNumber(s.layers), kNormalCellColour);
}

void ShowSlotInfoAndPicture(TMillingDialog& d, int column) {
  if (CursorShown) EraseMouseCursor();
  TLayerMillingSlot& s = Slot(d, column);
  const TMillingDialogLayout& l = d.layout;
  // Texts on the panel's face, so that a shorter one covers a longer one.
  auto line = [&](int row, const std::string& text) {
    DrawCellButton(l.infoColumn, row, PadStringRight(text, size_t(l.infoCells)).substr(0, size_t(l.infoCells)), false,
                   kTextColour, kGreyedCellColour);
  };
  line(l.infoTop, GetMessageLine(d.contours ? 2223 : 2224));
  // In the one-tool dialog the column is 0 whichever pass is edited, so the title follows
  // finishingTexts instead of the column.
  const int titleSlot = d.single ? (d.finishingTexts[column] ? kFinishingSlot : kRoughingSlot) : column;
  line(l.infoTop + 1, GetMessageLine(kSlotTitles[titleSlot]));
  TToolRecord tool;
  const bool used = s.tool >= 0 && s.tool <= kHighestTool;
  if (used) ReadToolRecord(tool, s.tool);
  TSlotInfo info;
  // Without a readable relief header the values stay as TSlotInfo sets them up, and only the tool
  // picture depends on the slot.
  if (d.haveHeader) info = ComputeSlotInfo(d.header, s, used ? &tool : nullptr);
  const float values[3] = {info.layerDepth, info.depthPercent, info.stepOver};
  for (int i = 0; i < 3; ++i)
    line(l.infoTop + 3 + i, PadStringRight(GetMessageLine(kInfoCaptions[i]), size_t(l.infoCells - kInfoValueCells)) +
                                FormatRealText(kInfoValueCells, 3, values[i]));
  // Called on each turn of the dialog loop, so the picture is drawn again only when the tool
  // number has changed.
  if (s.tool != d.pictured) {
    d.pictured = s.tool;
    const TBox& p = l.picture;
    if (used) {
      DrawToolPicture(p.x1, p.y1, p.x2, p.y2, 0, tool);
    } else {
      DrawWhiteField(p.x1, p.y1, p.x2, p.y2, 0);
    }
  }
}

// Draws the whole dialog and at the same time fills the boxes of the buttons. PickDialogElement
// tests clicks against these boxes, so this has to run before the first click is looked at.
void DrawMillingDialog(TMillingDialog& d) {
  if (CursorShown) EraseMouseCursor();
  const TMillingDialogLayout& l = d.layout;
  const TBox& panel = l.panel;
  DrawGreyDialogPanel(panel.x1, panel.y1, panel.x2, d.caption, panel.y2);
  PlaceOkButton(panel.x2 - 48, panel.y1 + 4, d.ok);
  PlaceCancelButton(panel.x2 - 26, panel.y1 + 4, d.cancel);
  d.help.flag = 1;
  PlacePictureButton(d.help, panel.x2 - 70, panel.y1 + 4, "KHilfe");
  for (int c = d.firstColumn; c <= d.lastColumn; ++c) {
    // The block's head says which tool it is and what it is for.
    const int slot = d.single ? (d.finishingTexts[c] ? kFinishingSlot : kRoughingSlot) : c;
    const int head = l.blockTop[BlockOf(d, c)];
    DrawNamedPicture(d.single ? "WerkzeugF0" : kSlotIcons[c], l.captionColumn * 8, head * 16, 16, 16, 1);
    WriteCellText(l.captionColumn + 3, head, MillingBlockHeading(slot, d.single), false, kTextColour, kTextColour);
    // A caption of 0 is skipped; that is row 2, which has no cell of its own.
    for (int row = 1; row <= kLastFieldRow; ++row)
      if (kRowCaptions[row - 1] != 0)
        WriteCellText(l.captionColumn, CellRow(d, row, c), GetMessageLine(kRowCaptions[row - 1]), false, kTextColour,
                      kTextColour);
    DrawColumn(d, c);
  }
  if (!d.single) WriteCellText(l.captionColumn, l.ruleRow, GetMessageLine(kMillingOrderRule), false, 12, 12);
  const std::string parameter = GetMessageLine(1456);
  DrawCellButton(l.captionColumn, l.parameterRow, parameter, false, kTextColour, kNormalCellColour);
  d.parameter = TBox{};
  d.parameter.flag = 1;
  d.parameter.x1 = int16_t(l.captionColumn * 8);
  d.parameter.y1 = int16_t(l.parameterRow * 16);
  // As wide as the text, at 8 pixels a character, so the click area follows the language.
  d.parameter.x2 = int16_t((l.captionColumn + int(parameter.size())) * 8);
  d.parameter.y2 = int16_t(d.parameter.y1 + 15);
  // The panel has just covered the tool picture, so the next ShowSlotInfoAndPicture has to draw it
  // again even for the same tool.
  d.pictured = -2;
}

// Popup of the strategy letters at the cell; the angle or radius asked after.
void ChooseClearingStrategy(TMillingDialog& d, int column) {
  TLayerMillingSlot& s = Slot(d, column);
  const bool finishing = d.finishingTexts[column];
  // Both tables have the same length and layout, so the rest of the method does not care which one
  // is in use.
  const TStrategyEntry* table = d.contours ? kContourStrategies : kRegionStrategies;
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(ValueColumn(d) * 8);
  list.y = int16_t(CellRow(d, 3, column) * 16);
  list.keyboardChoice = 1;
  for (int i = 0; i < 11; ++i) {
    const TStrategyEntry& e = table[i];
    std::string caption = GetMessageLine(finishing && e.finishingCaption != 0 ? e.finishingCaption : e.caption);
    if (e.asks == 'a') caption += AngleText(s.hatchAngle);
    if (e.asks == 'r') caption += ": " + FormatRealText(0, 3, s.cornerRadius) + "mm";
    // The appended angle or radius can make a caption too long for the list, hence the cut.
    list.captions[i] = caption.substr(0, kPopupCaptionMax);
    list.names[i] = finishing && e.finishingIcon != nullptr ? e.finishingIcon : e.icon;
    if (e.letter == s.letter) list.result = int16_t(i + 1);  // Enter keeps the strategy
  }
  ShowPopupMenu(list);
  // Anything outside the lines means that nothing was chosen; the slot keeps its letter, angle and
  // radius.
  if (list.result < 1 || list.result > 11) return;
  const TStrategyEntry& e = table[list.result - 1];
  s.letter = e.letter;
  uint8_t exitCode = 0;
  if (e.asks == 'a') {
    // The slot has one hatch angle for all strategies that ask for one, so changing from 'B' to
    // 'Y' offers the angle set before.
    float angle = s.hatchAngle;
    AskSpinValue(GetMessageLine(48), CellRow(d, 3, column), angle, -359.999f, 359.999f, 1.0f, exitCode);
    s.hatchAngle = angle;
  } else if (e.asks == 'r') {
    float radius = s.cornerRadius;
    AskSpinValue(GetMessageLine(117), CellRow(d, 3, column), radius, 0.1f, 1000.0f, 1.0f, exitCode);
    s.cornerRadius = radius;
  }
  // The button has to be up before the dialog loop looks at it, or the click that ended the popup
  // would also pick a cell beneath.
  WaitForMouseRelease();
}

void ChooseClearingDirection(TMillingDialog& d, int column) {
  TLayerMillingSlot& s = Slot(d, column);
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(ValueColumn(d) * 8);
  list.y = int16_t(CellRow(d, 4, column) * 16);
  list.keyboardChoice = 1;
  for (int i = 0; i < 2; ++i) {
    list.captions[i] = GetMessageLine(kDirectionCaptions[i]);
    list.names[i] = kDirectionIcons[i];
    if (kDirectionLetters[i] == s.direction) list.result = int16_t(i + 1);  // Enter keeps the direction
  }
  ShowPopupMenu(list);
  // With any other result the direction stays as it was.
  if (list.result == 1 || list.result == 2) s.direction = kDirectionLetters[list.result - 1];
}

// Edits the number of one row in place. Row 1 is the tool, 5 the step-over, 6 the outline
// percentage, and any other row means the layer count. The cell is not redrawn here; the dialog
// loop does that afterwards with DrawColumn.
void EditSlotNumber(TMillingDialog& d, int column, int row, int16_t low, int16_t high, uint8_t& exitCode) {
  TLayerMillingSlot& s = Slot(d, column);
  int16_t value = row == 1 ? s.tool : row == 5 ? s.stepPercent : row == 6 ? s.outlinePercent : s.layers;
  // Here the upper limit goes before the lower one, the reverse of this method's own parameters.
  EditIntegerField(value, high, low, kNumberCellWidth, ValueColumn(d), CellRow(d, row, column), exitCode);
  if (row == 1) {
    // Code 9 opens the tool list instead of taking the typed number. An empty slot (-1) is raised
    // to 0, the first number of the table, to give the list a valid start.
    if (exitCode == 9) {
      int16_t chosen = std::clamp<int16_t>(int16_t(s.tool), 0, kHighestTool);
      RunToolSelectionDialog(chosen, kHighestTool, 2);
      value = chosen;
      // Code 0 does not move the cursor, so the user stays on the tool number just chosen.
      exitCode = 0;
      // Restores what the tool list covered. The slot still has its old number at this point; the
      // new one appears with the loop's DrawColumn after the assignment below.
      DrawMillingDialog(d);
    }
    s.tool = value;
  } else if (row == 5) {
    s.stepPercent = value;
  } else if (row == 6) {
    s.outlinePercent = value;
  } else {
    s.layers = value;
  }
}

// Wraps EditSlotNumber in the panel with sketch and text: open the frame, draw, edit, close. The
// edited cell lies to the left of the panel and stays visible during the input.
void EditSlotNumberWithPicture(TMillingDialog& d, int column, int row, int16_t low, int16_t high,
                               uint8_t& exitCode) {
  const TRowPicturePanel p = LayOutRowPicturePanel(d.layout, row, MaxY + 1);
  TPopupFrame frame{};
  frame.left = p.frame.x1;
  frame.top = p.frame.y1;
  frame.right = p.frame.x2;
  frame.bottom = p.frame.y2;
  frame.lines = int16_t(LinesForHeight(frame.bottom - frame.top + 2));
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right,
                      p.title != 0 ? GetMessageText(p.title, int16_t(-std::min(p.textCells, 39))) : std::string(), frame.bottom);
  // The drawing takes the box's width and height as x2 - x1 and y2 - y1.
  DrawDialogTablePicture(p.name, TBox{1, p.picture.x1, p.picture.y1, int16_t(p.picture.x2 + 1),
                                      int16_t(p.picture.y2 + 1)});
  WriteCellText(p.textColumn, p.textRow, GetMessageText(p.text, int16_t(-std::min(p.textCells, 39))), false, kTextColour, kTextColour);
  EditSlotNumber(d, column, row, low, high, exitCode);
  // The panel closes once the button is up. A click that ended the field is
  // then the dialog's (another cell, a button), unless it hit the panel.
  const bool clicked = exitCode == 2 && (GetMouseButtonState() & 2) != 0;
  WaitForMouseRelease();
  ClosePopupFrame(frame);
  if (clicked) {
    if (IsMouseInRect(frame.left, frame.top, frame.right, frame.bottom)) {
      exitCode = 0;  // the field again
    } else {
      // By now the press is over, so the flag carries it to RunMillingDialog, which then finds the
      // element from the mouse position.
      d.clickPending = true;
    }
  }
}

// A left click: the element under the mouse (row and column, a button).
// Returns false when it hit nothing.
bool PickDialogElement(TMillingDialog& d, int& row, int& column, uint8_t& exitCode) {
  // Waits first, so the position that counts is the one where the button was let go. OK and cancel
  // answer through exitCode; the other elements answer through row, and column is set only for a
  // cell.
  WaitForMouseRelease();
  if (IsMouseInBox(d.cancel)) {
    exitCode = 3;
    return true;
  }
  if (IsMouseInBox(d.ok)) {
    exitCode = 8;
    return true;
  }
  if (IsMouseInBox(d.parameter)) {
    row = kParameterRow;
    return true;
  }
  if (IsMouseInBox(d.help)) {
    row = kHelpElement;
    return true;
  }
  const TBox& p = d.layout.picture;
  if (IsMouseInRect(p.x1, p.y1, p.x2, p.y2)) {
    row = kToolPictureElement;
    return true;
  }
  // Pixels to character cells, to compare with the layout: x = 100, y = 70 is column 12, row 4.
  const int cellRow = MouseY / 16, cellColumn = MouseX / 8;
  const int x = ValueColumn(d);
  if (cellColumn < x || cellColumn >= x + d.layout.valueCells) return false;
  // Row 2 is left out of the search, because CellRow gives it the same line as row 1.
  for (int c = d.firstColumn; c <= d.lastColumn; ++c)
    for (int r = 1; r <= kLastFieldRow; ++r)
      if (r != 2 && CellRow(d, r, c) == cellRow) {
        row = r;
        column = c;
        return true;
      }
  return false;
}

// Runs the dialog until OK or cancel and returns that code. Each turn shows the info for the
// current column, edits the element in row, redraws the column and then settles where to go: close
// or right-hand exit first, then a click, then the cursor move. The slots are changed directly
// during this, so the values are already in the caller's data when it returns.
uint8_t RunMillingDialog(TMillingDialog& d) {
  d.layout = LayOutMillingDialog(d.single, MaxX + 1, MaxY + 1);
  d.frame.left = d.layout.panel.x1;
  d.frame.top = d.layout.panel.y1;
  d.frame.right = d.layout.panel.x2;
  d.frame.bottom = d.layout.panel.y2;
  d.frame.lines = int16_t(LinesForHeight(d.frame.bottom - d.frame.top + 2));
  const std::string reliefName = GetCurrentReliefFileName();
  // A failed read is recognised by a change of QuietFileError. The former value is put back, so a
  // relief that cannot be read only leaves the info values out and passes no error on.
  const int16_t keptError = QuietFileError;
  ReadReliefFileHeader(reliefName, d.header);
  d.haveHeader = QuietFileError == keptError;
  QuietFileError = keptError;
  for (int c = d.firstColumn; c <= d.lastColumn; ++c) Slot(d, c).method = kLayerMillingMethod;
  OpenPopupFrame(d.frame);
  DrawMillingDialog(d);
  ShowArrowCursor();
  int column = d.firstColumn;
  // Counting down leaves the lowest slot with a tool as the starting column; with no tool at all
  // it stays at the first.
  if (!d.single)
    for (int c = 2; c >= 0; --c)
      if (SlotHasTool(Slot(d, c))) column = c;
  int row = 1, rowBeforeParameter = 1;
  uint8_t exitCode = 0;
  for (;;) {
    ShowSlotInfoAndPicture(d, column);
    exitCode = 0;
    TLayerMillingSlot& s = Slot(d, column);
    switch (row) {
      case 1: EditSlotNumber(d, column, 1, -1, kHighestTool, exitCode); break;
      case 3:
        ChooseClearingStrategy(d, column);
        // The popup gives no exit code of its own. Code 2 stands for a finished field, so the
        // cursor goes on to the next row.
        exitCode = 2;
        break;
      case 4:
        ChooseClearingDirection(d, column);
        exitCode = 2;
        break;
      case 5: EditSlotNumberWithPicture(d, column, 5, 1, 2000, exitCode); break;
      case 6: EditSlotNumberWithPicture(d, column, 6, 0, 999, exitCode); break;
      case 7: EditSlotNumberWithPicture(d, column, 7, 1, 99, exitCode); break;
      case kParameterRow:
        EditLayerMillingParameters(*d.block);
        // The parameter and help actions return to the cell the cursor was on; continue skips the
        // redraw and the cursor move, which are meant for cells.
        row = rowBeforeParameter;
        continue;
      case kHelpElement:
        if (HelpTopicHook != nullptr) HelpTopicHook(d.helpTopic);
        row = rowBeforeParameter;
        continue;
      case kToolPictureElement: {
        // An empty slot has -1, which is raised to 0 as the starting entry of the list.
        int16_t chosen = std::clamp<int16_t>(int16_t(s.tool), 0, kHighestTool);
        RunToolSelectionDialog(chosen, kHighestTool, 2);
        s.tool = chosen;
        DrawMillingDialog(d);
        row = 1;
        continue;
      }
      default: row = 1; continue;
    }
    DrawColumn(d, column);
    // A close request or mouse button bit 4 cancels the dialog, unless the field was just
    // confirmed with code 8.
    if (exitCode != 8 && (CloseRequested || (MouseButtonState & 4))) {
      WaitForMouseRelease();
      exitCode = 3;
    }
    if ((MouseButtonState & 2) || d.clickPending) {
      d.clickPending = false;
      // Start from the current cell, so an element that sets only row keeps the column.
      int newRow = row, newColumn = column;
      uint8_t clicked = 0;
      // When the click hits nothing, the field's own exit code still stands and decides the cursor
      // move below.
      if (PickDialogElement(d, newRow, newColumn, clicked)) {
        if (clicked != 0) {
          exitCode = clicked;
        } else {
          // row still holds the cell being left, and it is kept because these elements overwrite
          // row with an action number.
          if (newRow == kParameterRow || newRow == kToolPictureElement || newRow == kHelpElement)
            rowBeforeParameter = row;
          // The rows below the tool number of a slot without a tool are
          // not entered: the click goes to its tool number.
          if (newRow >= 3 && newRow <= kLastFieldRow && !SlotHasTool(Slot(d, newColumn))) newRow = 1;
          row = newRow;
          column = newColumn;
          // Code 0 keeps MoveLayerMillingCursor from stepping past the cell that was clicked.
          exitCode = 0;
        }
      }
    }
    if (exitCode == 3) break;
    if (exitCode == 8) {
      // The tool order is checked only with three tools. When it is refused, the check has shown
      // its message and the loop goes back to the same cell with the values kept.
      if (d.single || CheckSlotToolOrder(*d.block)) break;
      continue;
    }
    // Columns not shown stay false; the cursor never reaches them, because it moves only between
    // firstColumn and lastColumn.
    bool hasTool[3] = {false, false, false};
    for (int c = d.firstColumn; c <= d.lastColumn; ++c) hasTool[c] = SlotHasTool(Slot(d, c));
    MoveLayerMillingCursor(exitCode, d.single, d.firstColumn, d.lastColumn, hasTool, row, column);
  }
  ClosePopupFrame(d.frame);
  WaitForMouseRelease();
  return exitCode;
}

}  // namespace

// Edits all three slots of b in place. The letters are corrected before the dialog opens, and a
// cancelled dialog does not restore the old values, so the caller has to go by the returned code
// before storing b. Tool records are filled for slots with a valid tool number; the others are
// left as they came in.
uint8_t EditLayerMillingSlots(TLayerMillingBlock& b, TToolRecord (&tools)[3], bool contours) {
  for (TLayerMillingSlot& s : b.slots)
    s.letter = ResetUnknownStrategyLetter(contours, NormaliseStrategyLetter(contours, s.letter));
  TMillingDialog d;
  d.block = &b;
  for (int i = 0; i < 3; ++i) d.slots[i] = &b.slots[i];
  d.contours = contours;
  d.caption = GetMessageText(686, -39);
  const uint8_t code = RunMillingDialog(d);
  for (int i = 0; i < 3; ++i)
    if (b.slots[i].tool >= 0 && b.slots[i].tool <= kHighestTool) ReadToolRecord(tools[i], b.slots[i].tool);
  // A cancel is reported twice, by the return value and by the global error code.
  if (code == kSlotsCancelled) ErrorCode = 1;
  return code == kSlotsConfirmed ? kSlotsConfirmed : kSlotsCancelled;
}

// Edits one slot with the same dialog, reduced to one block. The slot may lie outside b, which
// here serves only the parameter form, as the tool order is not checked with a single tool. A mode
// of 1 selects the finishing names and title; any other mode gives the roughing ones.
uint8_t EditSingleToolSlot(TLayerMillingBlock& b, TLayerMillingSlot& slot, TToolRecord& tool, int16_t command,
                           int16_t caption, int mode, bool contours) {
  slot.letter = ResetUnknownStrategyLetter(contours, NormaliseStrategyLetter(contours, slot.letter));
  TMillingDialog d;
  d.block = &b;
  d.slots[0] = &slot;
  d.firstColumn = d.lastColumn = 0;
  d.single = true;
  d.helpTopic = command;  // the help of the command that asked
  d.finishingTexts[0] = mode == 1;
  d.contours = contours;
  d.caption = GetMessageText(caption, -39);
  const uint8_t code = RunMillingDialog(d);
  if (slot.tool >= 0 && slot.tool <= kHighestTool) ReadToolRecord(tool, slot.tool);
  if (code == kSlotsCancelled) ErrorCode = 1;
  return code == kSlotsConfirmed ? kSlotsConfirmed : kSlotsCancelled;
}

// Moves the cursor after a field has ended. Codes 2 and 5 go forward, 4 goes back, 6 and 7 change
// the column to the right and left; any other code leaves the cursor alone. In a slot without a
// tool only row 1 can be reached.
void MoveLayerMillingCursor(uint8_t exitCode, bool single, int firstColumn, int lastColumn, const bool (&hasTool)[3],
                            int& row, int& column) {
  assert(firstColumn >= 0 && lastColumn <= 2 && firstColumn <= lastColumn);
  const int columns = lastColumn - firstColumn + 1;
  // The remainder of a negative number is negative in C++, hence the added columns: with three
  // columns, going left from 0 gives (-1 + 3) % 3 = 2, the last one.
  auto shifted = [&](int c, int by) { return firstColumn + ((c - firstColumn + by) % columns + columns) % columns; };
  if (exitCode == 2 || exitCode == 5) {
    // Past the last row, or in a slot without a tool, forward means the tool number of the next
    // column. The one-tool dialog has no next column: it stays on the last row, or on row 1
    // without a tool.
    if (row >= kLayerMillingLastRow || !hasTool[column]) {
      if (!single) {
        column = shifted(column, 1);
        row = 1;
      } else if (!hasTool[column]) {
        row = 1;
      }
    } else {
      // Row 2 has no cell, so forward goes 1, 3, 4 and so on; going back skips it in the same way.
      row = row == 1 ? 3 : row + 1;
    }
  } else if (exitCode == 4) {
    if (row <= 1) {
      if (!single) {
        column = shifted(column, -1);
        // Going back enters the previous column at its bottom, or at the tool number if it has no
        // tool.
        row = hasTool[column] ? kLayerMillingLastRow : 1;
      }
    } else {
      row = row == 3 ? 1 : row - 1;
    }
  } else if ((exitCode == 6 || exitCode == 7) && !single) {
    column = shifted(column, exitCode == 6 ? 1 : -1);
    // The row is kept across columns, so step-over can be compared with step-over, unless the
    // target has no tool.
    if (!hasTool[column]) row = 1;
  }
}
