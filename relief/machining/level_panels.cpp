// Sections: the level panel; resolution names; the layer raster dialogs; the
// compensation dialog; the laser dialog.
#include "relief/machining/level_panels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_state.h"
#include "frame/window_draw.h"
#include "paths/tool_block_sort.h"
#include "relief/core/relief_raster_window.h"
#include "relief/machining/relief_milling_services.h"
#include "relief/machining/relief_raster_slices.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

// --- the level panel ------------------------------------------------------------------------------

namespace {

// The highest tool number these panels accept. It bounds the tool rows, the tool list and the
// numbers looked up in the tool table, so 0 to 199 are usable.
constexpr int16_t kLevelMostTool = 199;

// A level panel: the row panel of ui/ in its form look, with the relief
// information panel beside it.
TRowPanel LevelPanel(int16_t title) {
  TRowPanel p;
  p.title = GetMessageLine(title);
  p.besides = [](TPopupFrame& frame) { ShowCurrentReliefRasterWindow(frame, false); };
  return p;
}

// The side picture: the tool whose number the tool row holds (a white field
// for a number outside the table), a click on it or the extra key of the row
// opens the tool list.
void ShowLevelTool(TRowPanel& p, int row) {
  // Remembering the row here is what lets ChooseLevelTool recognise the tool row later, so this
  // must run before the panel does.
  p.sideRow = row;
  // The row index is captured by value because the callback runs after this function has returned.
  // The number itself is read from the panel at each drawing, so the picture follows what the row
  // holds then.
  p.drawSide = [row](const TRowPanel& q, const TRowPanelLayout& l) {
    const int n = int(std::lround(q.rows[size_t(row)].value));
    // The range is tested before the table is read, so a number such as 250 never reaches
    // ReadToolRecord.
    if (n < 0 || n > kLevelMostTool) {
      DrawWhiteField(l.sideX1, l.sideY1, l.sideX2, l.sideY2, 0);
      return;
    }
    TToolRecord tool;
    ReadToolRecord(tool, n);
    DrawToolPicture(l.sideX1, l.sideY1, l.sideX2, l.sideY2, 0, tool);
  };
}

// The tool list of the tool row (its extra key).
void ChooseLevelTool(TRowPanel& p, int row, uint8_t code) {
  // Ignoring other rows and codes lets this serve directly as a panel's key handler or as the
  // first call inside a larger one.
  if (row != p.sideRow || code != 9) return;
  TRowPanelRow& r = p.rows[size_t(row)];
  // The list must open on an existing entry, so a row holding 250 starts it at 199 and a negative
  // one at 0.
  int16_t chosen = int16_t(std::clamp<long>(std::lround(r.value), 0, kLevelMostTool));
  RunToolSelectionDialog(chosen, kLevelMostTool, 2);
  r.value = chosen;
}

}  // namespace

// --- resolution names -------------------------------------------------------------------------

void GetRasterResolutionName(int32_t choice, std::string& text) {
  const int16_t first = 3095;
  // Choices 1 to 6 map to messages 3095 to 3100, so 3 gives 3097. Any other value, 0 or 9 for
  // instance, gets the sixth name, 3100.
  text = GetMessageLine(int16_t(first + (choice >= 1 && choice <= 6 ? choice - 1 : 5)));
}

std::string RasterResolutionName(int32_t choice) {
  std::string text;
  GetRasterResolutionName(choice, text);
  return text;
}

// --- the layer raster dialogs --------------------------------------------------------------------

namespace {

// One set of check bits for the three dialogs that take a tool: the two layer dialogs pass it to
// CheckToolValues, the compensation dialog to ConfirmToolValues.
constexpr uint8_t kLevelToolChecks = 2 + 4 + 8 + 16;
constexpr int16_t kMsgLevelToolRefused = 4960;

std::vector<std::string> LevelResolutionNames() {
  std::vector<std::string> names;
  // The names must be added in ascending order, because the row's value is the resolution itself,
  // counted from 1, and not an index from 0.
  for (int32_t c = 1; c <= 6; ++c) names.push_back(RasterResolutionName(c));
  return names;
}

// Row values are floats, so they are rounded before being limited: 2.6 becomes 3, 0 becomes 1 and
// 9 becomes 6.
int16_t LevelResolutionChoice(float choice) { return int16_t(std::clamp<long>(std::lround(choice), 1, 6)); }

// The yes/no popup below a letter row.
void AskLevelLetter(TRowPanel& p, int row, int16_t title) {
  const TRowPanelLayout l = LayOutRowPanel(p);
  // Cells are 8 pixels wide and 16 high. The added 1 puts the popup under the row instead of over
  // it: with firstRow 4 and row 3 its top is at 128. The answer goes straight into the row's
  // letter.
  AskYesNoPopup(l.valueColumn * 8, (l.firstRow + row + 1) * 16, GetMessageLine(title), p.rows[size_t(row)].letter);
}

std::string LevelInfoLine(int16_t caption, float value) {
  std::string text = GetMessageLine(caption);
  // Values line up at column 26, yet a long caption still keeps a blank before its number: 20
  // characters are padded to 26, 30 characters to 31.
  text.resize(std::max<size_t>(text.size() + 1, 26), ' ');
  return text + FormatRealText(8, 3, value);
}

// The layer depth and its percent of the tool's radius sum.
void LayerDepthInfo(TRowPanel& p, const TReliefHeader& h, float kept, float levels, float& sum) {
  // Kept height is taken off the relief's range before it is split into layers. A range of 10 with
  // 0.4 kept and 4 layers gives 2.4. The divisor is held at 1 or more so that a layer count of 0
  // cannot divide by zero.
  const float depth = (float(h.highestCell - h.lowestCell) * h.zUnit - kept) / std::max(1.0f, levels);
  TToolRecord tool;
  const int n = int(std::lround(p.rows[0].value));
  // The radius sum goes back to the caller, which may need it for its own lines. It stays 0 for a
  // number outside the table.
  sum = 0;
  if (n >= 0 && n <= kLevelMostTool) {
    ReadToolRecord(tool, n);
    sum = tool.tipRadius + tool.ballRadius;
  }
  // The lines are rebuilt on each call; without clearing they would pile up. A caller with further
  // lines must add them after this function.
  p.info.clear();
  p.info.push_back(LevelInfoLine(1799, depth));
  // A depth of 2.4 with a radius sum of 6 shows 40 percent. A sum of 0 shows 0 instead of dividing
  // by it.
  p.info.push_back(LevelInfoLine(1800, sum > 0 ? depth * 100.0f / sum : 0.0f));
}

bool TakeLevelTool(int32_t number, TToolRecord& tool) {
  // The caller's record is filled before the check, so it holds the refused tool even when the
  // result is false.
  ReadToolRecord(tool, std::clamp<int32_t>(number, 0, kLevelMostTool));
  if (CheckToolValues(tool, kLevelToolChecks) == 0) return true;
  ShowMessageNumber(kMsgLevelToolRefused);
  return false;
}

}  // namespace

bool EditLayerClearingParameters(TGeneralSettings& general) {
  TInputField f[kInputFieldEntries];
  const float flank = general.rampAngle;
  f[0].caption = GetMessageLine(1881);
  f[0].kind = 'S';
  // The finite test comes first because clamping does not remove a NaN. A stored 5 opens as 10, an
  // unusable value as 90.
  f[0].value = std::isfinite(flank) ? std::clamp(flank, 10.0f, 90.0f) : 90.0f;
  f[0].width = 8;
  f[0].decimals = 3;
  f[0].lowerLimit = 10;
  f[0].upperLimit = 90;
  f[1].caption = GetMessageLine(3093);
  f[1].kind = 'A';
  f[1].value = float(std::clamp<int>(general.rasterResolution, 1, 6));
  f[1].width = 16;
  f[1].lowerLimit = 1;
  f[1].upperLimit = 6;
  NewFieldChoiceList(f[1].choiceList);
  // Options are numbered from 1, like the stored resolution, so the field's value needs no shift
  // either way.
  for (int c = 1; c <= 6; ++c) SetFieldChoiceOption(*f[1].choiceList, c, RasterResolutionName(c));
  if (RunInputForm(GetMessageLine(2373), f, 2) == kRowPanelCancelled) return false;
  general.rampAngle = f[0].value;
  general.rasterResolution = LevelResolutionChoice(f[1].value);
  // The settings are stored here at once. When this form was opened from the clearing panel,
  // cancelling that panel afterwards does not take them back.
  WriteGeneralSettings(general);
  return true;
}

bool EditReliefLayerClearing(TLayerRasterDialog& d) {
  TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  TRowPanel p = LevelPanel(1792);
  p.picture = "RelSchichtBild";
  p.pictureWidth = 192;
  p.pictureHeight = 63;
  // The callbacks and the code after the panel address these rows by position, 0 for the tool to 7
  // for the allowance. Inserting or moving a row means changing those indexes too. An empty slot's
  // tool number of -1 is shown as 0, the lowest the row allows.
  p.rows = {RowPanelNumberRow(1793, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            RowPanelNumberRow(1794, float(s.layers), 1, kMostSliceLevels, true),
            RowPanelNumberRow(1795, float(s.stepPercent), 1, 999, false),
            RowPanelLetterRow(2612, s.borderLetter),
            RowPanelRealRow(1796, s.hatchAngle, -360, 360, 0),
            RowPanelLetterRow(2613, s.contoursLetter),
            RowPanelLetterRow(1797, s.modeLetter),
            RowPanelRealRow(1798, s.allowance, 0, 1000, 0)};
  TRowPanelRow parameter;
  parameter.kind = 'B';
  parameter.text = GetMessageLine(1456);
  // The button becomes row 8, the index the key handler tests for. It carries no value to copy
  // back.
  p.rows.push_back(parameter);
  ShowLevelTool(p, 0);
  const TReliefHeader h = d.header;
  p.changed = [&h](TRowPanel& q) {
    const bool offsets = q.rows[6].letter == 'J';
    // Both states are assigned on each change, so leaving 'J' in the mode row frees the angle
    // again.
    q.rows[4].greyed = q.rows[4].locked = offsets;  // the hatch angle only for hatching
    q.rows[5].greyed = offsets;
    float sum = 0;
    LayerDepthInfo(q, h, q.rows[7].value, q.rows[1].value, sum);
    // The step-over line needs the sum LayerDepthInfo has just worked out, and must follow it
    // because that call empties the list. 40 percent of a sum of 6 shows 2.4.
    q.info.push_back(LevelInfoLine(210, q.rows[2].value * sum / 100.0f));
  };
  TGeneralSettings& general = d.general;
  p.key = [&general](TRowPanel& q, int row, uint8_t code) {
    // The tool row is dealt with first; the tests below then cover the other rows that open
    // something on code 9.
    ChooseLevelTool(q, row, code);
    if (code != 9) return;
    if (row == 3 || row == 5) AskLevelLetter(q, row, 2612);
    if (row == 6) AskLevelLetter(q, row, 1801);
    if (row == 8) EditLayerClearingParameters(general);
  };
  if (RunRowPanel(p) != kRowPanelConfirmed) return false;
  // The slot is written only after both the confirmation and the tool check, so a cancelled or
  // refused panel leaves it as it was.
  if (!TakeLevelTool(int32_t(p.rows[0].value), d.tool)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.layers = int16_t(p.rows[1].value);
  s.stepPercent = int16_t(p.rows[2].value);
  s.borderLetter = p.rows[3].letter;
  s.hatchAngle = p.rows[4].value;
  s.contoursLetter = p.rows[5].letter;
  s.modeLetter = p.rows[6].letter;
  s.allowance = p.rows[7].value;
  return true;
}

bool EditReliefLayerOutlines(TLayerRasterDialog& d) {
  TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  TRowPanel p = LevelPanel(1802);
  p.picture = "RelNurSchicht";
  p.pictureWidth = 80;
  p.pictureHeight = 63;
  TRowPanelRow resolution;
  resolution.caption = 3094;
  resolution.kind = 'C';
  resolution.options = LevelResolutionNames();
  resolution.value = float(std::clamp<int>(d.general.rasterResolution, 1, 6));
  p.rows = {RowPanelNumberRow(1793, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            RowPanelNumberRow(1794, float(s.layers), 1, kMostSliceLevels, true), resolution};
  ShowLevelTool(p, 0);
  // Only the tool row opens anything here, so the shared handler is enough by itself.
  p.key = ChooseLevelTool;
  const TReliefHeader h = d.header;
  p.changed = [&h](TRowPanel& q) {
    float sum = 0;
    // This panel has no allowance row, so the depth is worked out with a fixed 0.2 kept: a range
    // of 10 and 7 layers show 1.4.
    LayerDepthInfo(q, h, 0.2f, q.rows[1].value, sum);
  };
  if (RunRowPanel(p) != kRowPanelConfirmed) return false;
  if (!TakeLevelTool(int32_t(p.rows[0].value), d.tool)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.layers = int16_t(p.rows[1].value);
  // The resolution changes only in the caller's settings here; unlike EditLayerClearingParameters,
  // nothing is stored.
  d.general.rasterResolution = LevelResolutionChoice(p.rows[2].value);
  return true;
}

// --- the compensation dialog --------------------------------------------------------------------

bool EditReliefCompensation(TLayerMillingBlock& b, TToolRecord& tool) {
  TLayerMillingSlot& s = b.slots[kRoughingSlot];
  TRowPanel p = LevelPanel(681);
  // Stored values are brought into what the rows can show: a method outside 2 to 3 moves to the
  // nearer of the two, and any letter but 'N' counts as 'J'.
  p.rows = {RowPanelNumberRow(682, float(std::max<int32_t>(s.tool, 0)), 0, kLevelMostTool, true),
            RowPanelNumberRow(683, float(std::clamp<int>(s.method, 2, 3)), 2, 3, false),
            RowPanelLetterRow(673, s.reductionLetter == 'N' ? 'N' : 'J')};
  ShowLevelTool(p, 0);
  p.key = [](TRowPanel& q, int row, uint8_t code) {
    ChooseLevelTool(q, row, code);
    if (code != 9) return;
    if (row == 1) {
      TCompensationMethod method = TCompensationMethod(std::lround(q.rows[1].value));
      ChooseToolCorrectionMethod(56, method);
      // The chooser works with the whole method type while the row holds 2 or 3, so its answer is
      // limited again.
      q.rows[1].value = float(std::clamp<int>(method, 2, 3));
    }
    if (row == 2) {
      const TRowPanelLayout l = LayOutRowPanel(q);
      AskYesNoPopup(448, (l.firstRow + row + 1) * 16, GetMessageLine(690), q.rows[2].letter);
    }
  };
  if (RunRowPanel(p) != kRowPanelConfirmed) return false;
  ReadToolRecord(tool, std::clamp<int32_t>(int32_t(p.rows[0].value), 0, kLevelMostTool));
  // A false result here leaves the slot and the stored block unchanged, though the caller's tool
  // record has already been filled.
  if (!ConfirmToolValues(tool, kLevelToolChecks)) return false;
  s.tool = int16_t(p.rows[0].value);
  s.method = uint8_t(p.rows[1].value);
  s.reductionLetter = p.rows[2].letter;
  // s refers into b, so the assignments above must come before the block is stored.
  WriteLayerMillingBlock(b);
  return true;
}

// --- the laser dialog ------------------------------------------------------------------------------

std::string LaserDirectionLabel(int32_t count) {
  // The angles divide 180 degrees evenly by the count, so 3 gives steps of 60 and 5 steps of 36.
  // \xF8 is the degree sign of the DOS code page. The first entry is null because a single
  // direction takes its text from a message.
  static const char* const kAngles[6] = {nullptr,
                                         " [0\xF8/90\xF8]",
                                         " [0\xF8/60\xF8/120\xF8]",
                                         " [0\xF8/45\xF8/90\xF8/..]",
                                         " [0\xF8/36\xF8/72\xF8/..]",
                                         " [0\xF8/30\xF8/60\xF8/..]"};
  const int32_t n = std::clamp<int32_t>(count, 1, 6);
  // The null entry is at index 0, reached only for n = 1, and that case is taken by the message.
  // Building a string from a null pointer would be undefined.
  const std::string angles = n == 1 ? GetMessageText(2862, -39) : std::string(kAngles[n - 1]);
  return std::to_string(n) + " " + GetMessageLine(2863) + angles;
}

bool ChooseLaserDirections(uint8_t& count, int x, int y) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageLine(2861);
  list.keyboardChoice = 1;
  // Captions count from 0 and results from 1, so entry n is the direction count n.
  for (int n = 1; n <= 6; ++n) list.captions[n - 1] = LaserDirectionLabel(n);
  list.result = int16_t(std::clamp<int>(count, 1, 6));  // Enter keeps the count
  ShowPopupMenu(list);
  // A result outside the six entries means nothing was chosen, and the count keeps its value.
  if (list.result < 1 || list.result > 6) return false;
  count = uint8_t(list.result);
  return true;
}

bool ChooseLaserSliceOrder(int16_t& order, int x, int y) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageLine(2869);
  list.keyboardChoice = 1;
  list.captions[0] = GetMessageLine(2870);
  list.captions[1] = GetMessageLine(2871);
  // The order is stored as 0 or 1, the entries are numbered 1 and 2. Order 1 preselects entry 2,
  // and the subtraction below turns entry 2 back into 1.
  list.result = int16_t(order == 1 ? 2 : 1);  // Enter keeps the order
  ShowPopupMenu(list);
  if (list.result != 1 && list.result != 2) return false;
  order = int16_t(list.result - 1);
  return true;
}

bool EditLaserWidth(TLaserHatchParams& p) {
  // Copies: the block's fields are packed, a reference to them misaligned.
  const float storedOverlap = p.overlap, storedSpacing = p.spacing;
  const float overlap = std::isfinite(storedOverlap) ? std::clamp(storedOverlap, 0.0f, 99.0f) : 0.0f;
  const float spacing = std::isfinite(storedSpacing) ? std::clamp(storedSpacing, 0.01f, 99.999f) : 0.1f;
  TInputField f[kInputFieldEntries];
  f[0].caption = GetMessageLine(2859);
  f[0].kind = 'S';
  // The block holds spacing and overlap but no width, so the width shown is derived from the two
  // and turned back into a spacing on confirmation.
  f[0].value = float(LaserWidthOfSpacing(spacing, overlap));
  f[0].width = 8;
  f[0].decimals = 3;
  f[0].lowerLimit = 0.01f;
  f[0].upperLimit = 9999.999f;
  f[1].caption = GetMessageLine(518);
  f[1].kind = 'I';
  f[1].value = std::round(overlap);
  f[1].width = 5;
  f[1].lowerLimit = 0;
  f[1].upperLimit = 99;
  if (RunInputForm(GetMessageLine(2860), f, 2) == kRowPanelCancelled) return false;
  p.overlap = f[1].value;
  // The form allows widths up to 9999.999, whose spacing could exceed what the spacing row
  // accepts, so the result is held to that row's limits.
  p.spacing = std::clamp(float(LaserSpacing(f[0].value, f[1].value)), 0.01f, 99.999f);
  return true;
}

void KeepLaserRowsApart(TLaserHatchParams& p, int changedRow) {
  // Joined lines and one-way hatching exclude each other, and the row changed last wins. With both
  // set, a change in row 1 clears oneWay, a change in row 2 sets joined to 'N'.
  if (changedRow == 1 && p.joined == 'J') p.oneWay = 0;
  if (changedRow == 2 && p.oneWay != 0) p.joined = 'N';
}

namespace {

void PutLaserRows(TRowPanel& q, const TLaserHatchParams& p) {
  // The overlap has no row of its own. It lives only in the parameters and changes only through
  // EditLaserWidth.
  q.rows[0].value = p.spacing;
  q.rows[1].letter = p.joined == 'J' ? 'J' : 'N';
  q.rows[2].letter = p.oneWay != 0 ? 'J' : 'N';
  q.rows[3].letter = p.outline == 'J' ? 'J' : 'N';
  q.rows[4].value = float(std::clamp<int>(p.directions, 1, 6));
  q.rows[5].value = p.sliceDistance;
  // Order 0 or 1 is shown as option 1 or 2; TakeLaserRows reverses this.
  q.rows[6].value = float(p.order == 1 ? 2 : 1);
}

void TakeLaserRows(const TRowPanel& q, TLaserHatchParams& p) {
  p.spacing = q.rows[0].value;
  p.joined = q.rows[1].letter;
  p.oneWay = q.rows[2].letter == 'J' ? 1 : 0;
  p.outline = q.rows[3].letter;
  // The value is limited before it is narrowed to a byte, so it cannot wrap around.
  p.directions = uint8_t(std::clamp<long>(std::lround(q.rows[4].value), 1, 6));
  p.sliceDistance = q.rows[5].value;
  p.order = int16_t(q.rows[6].value == 2 ? 1 : 0);
}

}  // namespace

bool EditLaserHatchParams(TLaserHatchParams& p) {
  // The whole dialog works on this copy, so cancelling leaves the caller's parameters alone,
  // including changes made in the popups.
  TLaserHatchParams e = p;
  e.overlap = std::isfinite(e.overlap) ? std::clamp(e.overlap, 0.0f, 99.0f) : 0.0f;
  TRowPanel q = LevelPanel(2864);
  TRowPanelRow order;
  order.caption = 2866;
  order.kind = 'C';
  order.options = {GetMessageLine(2867), GetMessageLine(2868)};
  order.value = e.order == 1 ? 2.0f : 1.0f;
  q.rows = {RowPanelRealRow(139, e.spacing, 0.01f, 99.999f, 0.1f), RowPanelLetterRow(1929, e.joined),
            RowPanelLetterRow(2222, e.oneWay != 0 ? 'J' : 'N'), RowPanelLetterRow(2091, e.outline),
            RowPanelNumberRow(2394, float(e.directions), 1, 6, true),
            RowPanelRealRow(2865, e.sliceDistance, 0.001f, 99.999f, 0.5f), order};
  TToolRecord laser;
  q.drawSide = [&laser](const TRowPanel&, const TRowPanelLayout& l) {
    DrawToolPicture(l.sideX1, l.sideY1, l.sideX2, l.sideY2, 0, laser);
  };
  // The drawing callback refers to this record, so it must be filled before the panel runs.
  MakeLaserToolRecord(laser, 0, float(LaserWidthOfSpacing(e.spacing, e.overlap)));
  q.changed = [&e, &laser](TRowPanel& r) {
    // The previous state shows which of the two exclusive rows was changed, as the callback is not
    // told.
    const TLaserHatchParams was = e;
    TakeLaserRows(r, e);
    if (e.joined != was.joined) KeepLaserRowsApart(e, 1);
    // If the line above has just cleared oneWay, this test is also true, but the call then does
    // nothing because oneWay is 0.
    if (e.oneWay != was.oneWay) KeepLaserRowsApart(e, 2);
    // The rows are written back because the exclusion may have altered one the user did not touch:
    // setting row 1 to 'J' turns row 2 to 'N'.
    PutLaserRows(r, e);
    MakeLaserToolRecord(laser, 0, float(LaserWidthOfSpacing(e.spacing, e.overlap)));
  };
  q.key = [&e](TRowPanel& r, int row, uint8_t code) {
    if (code != 9) return;
    // What was typed must be in e before a popup works on it, and the rows are refilled afterwards
    // to show the result.
    TakeLaserRows(r, e);
    if (row == 0) EditLaserWidth(e);
    const TRowPanelLayout l = LayOutRowPanel(r);
    if (row == 4) ChooseLaserDirections(e.directions, l.valueColumn * 8, (l.firstRow + row + 1) * 16);
    PutLaserRows(r, e);
  };
  // The order is chosen as soon as its row is reached; the cursor goes back a row.
  q.reached = [&e](TRowPanel& r, int row) {
    if (row != 6) return row;
    TakeLaserRows(r, e);
    const TRowPanelLayout l = LayOutRowPanel(r);
    ChooseLaserSliceOrder(e.order, l.valueColumn * 8, (l.firstRow + row + 1) * 16);
    // Without this the next TakeLaserRows would overwrite the chosen order with the row's old
    // value.
    PutLaserRows(r, e);
    return 5;
  };
  if (RunRowPanel(q) != kRowPanelConfirmed) return false;
  TakeLaserRows(q, e);
  p = e;
  // The structure is stored as raw bytes, so its layout is also the layout of the stored block.
  // Changing a field's size or place changes how existing blocks are read.
  PutParamBlock(kLaserHatchBlock, &p, sizeof p);
  return true;
}
