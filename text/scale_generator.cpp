// The scale generator's command loop and its value dialogs; see
// scale_generator.h.
//
// Sections: the values and their spin popups; options and distribution; the
// level panel with its shape list, hint and preview; the origin pick and the
// mode; the side menus, the commands and the loop.
#include "text/scale_generator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "text/scale_files.h"
#include "text/scale_generation.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// RunScaleGenerator stays in its loop until CommandWord holds one of these three codes or a close
// is requested; RunScaleCommand itself does nothing for them.
constexpr uint16_t kScaleLeave = 9900;
constexpr uint16_t kScaleWritten = 9901;
constexpr uint16_t kScaleQuit = 9997;
constexpr const char* kScaleViewFile = "VekAR2.TMP";
constexpr int16_t kScalePositionTitle = 2627;
constexpr int16_t kScaleOrientationTitle = 2628;
constexpr int16_t kScaleDirectionTitle = 2629;
constexpr int16_t kScaleDistributionTitle = 2060;
constexpr int16_t kScaleAsinCountCaption = 2061;
constexpr int16_t kScaleEvenCaption = 1733;
constexpr int16_t kScaleLevelTitle = 559;
constexpr int16_t kScaleShapeTitle = 1275;
constexpr int16_t kScaleOriginPrompt = 32;
constexpr const char* kScaleAsinCaption = "Wx = ASin(x/as)";
constexpr int kScaleAsinRow = 6;

// The kinds of EditScaleValue.
enum TScaleValueKind : int { kScaleLength = 1, kScaleAngle = 2, kScaleDistance = 3, kScaleRadius = 10,
                             kScaleStart = 11, kScaleEnd = 12 };

// One choice of a letter list: caption, picture and letter.
struct TScaleOptionRow {
  int16_t caption;
  const char* picture;
  uint8_t letter;
};
constexpr TScaleOptionRow kScaleDirectionRows[] = {{356, "TestGKNeg", 'P'}, {357, "TestGK", 'N'}};
constexpr TScaleOptionRow kScaleLinearRows[] = {{360, "StrichOben", 'O'}, {338, "StrichZentr", 'Z'},
                                                {362, "StrichUnten", 'U'}};
constexpr TScaleOptionRow kScaleOrientationRows[] = {{591, "TextHor", 'H'}, {593, "TextVer", 'V'},
                                                     {592, "TextKrs", 'K'}, {338, "TextZentr", 'Z'},
                                                     {2630, "TextStrahlenf", 'S'}};
constexpr TScaleOptionRow kScaleCircularRows[] = {{571, "StrichInnen", 'I'}, {338, "StrichKZentr", 'Z'},
                                                  {572, "StrichAussen", 'A'}};

// A picture per letter of a side menu item; the first row is the fallback.
struct TScaleLetterPicture {
  uint8_t letter;
  const char* picture;
};
// A linear letter other than O, U or Z becomes O, because ScaleLetterPicture writes the first
// row's letter back into the record.
constexpr TScaleLetterPicture kScaleLinearPictures[] = {{'O', "StrichOben"}, {'U', "StrichUnten"}, {'Z', "StrichZentr"}};
constexpr TScaleLetterPicture kScaleCircularPictures[] = {{'A', "StrichAussen"}, {'I', "StrichInnen"},
                                                          {'Z', "StrichKZentr"}};
constexpr TScaleLetterPicture kScaleOrientationPictures[] = {
    {'H', "TextHor"}, {'V', "TextVer"}, {'K', "TextKrs"}, {'Z', "TextZentr"}, {'S', "TextStrahlenf"}};

// The letter corrected to one of the table, and its picture.
const char* ScaleLetterPicture(uint8_t& letter, std::span<const TScaleLetterPicture> rows) {
  for (const TScaleLetterPicture& row : rows)
    if (row.letter == letter) return row.picture;
  // The letter is a reference into the scale record, so showing the side menu also repairs an
  // unknown letter there, and the next drawing uses the repaired one.
  letter = rows[0].letter;
  return rows[0].picture;
}

std::string ScaleFixed(float value) {
  // Three decimals, padded on the left to eight characters so the menu values line up: 12.5 gives
  // two spaces and 12.500.
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", double(value));
  return text;
}

// The mode comes from the run, not from the mode byte in the parameters; OpenScaleFileCommand
// copies that byte over after loading a file.
bool IsCircularRun() { return ScaleRun.mode == kScaleModeCircular; }

void DrawScaleUnlessWritten() {
  // Once the scale is written, the view drawn from the layers already holds it, so no preview goes
  // on top.
  if (!ScaleRun.written) DrawScale(kScaleShowColour);
}

// The preview goes by drawing the view again without it: painting it over in
// the paper colour would leave paper-coloured ticks beside the layout area
// and cut through the drawing and the layout's frame under it.
void EraseScalePreview() { RedrawFileView(kScaleViewFile, 2); }

void RedrawScaleView() {
  RedrawFileView(kScaleViewFile, 2);
  DrawScaleUnlessWritten();
}

// The byte of a value edited by EditScaleValue in the packed record.
size_t ScaleValueOffset(int kind) {
  // A new kind needs its case here and in ScaleValueLimits; with asserts compiled out, an unknown
  // kind would read and write endAngle.
  switch (kind) {
    case kScaleLength: return offsetof(TScaleParams, length);
    case kScaleAngle: return offsetof(TScaleParams, lineAngle);
    case kScaleDistance: return offsetof(TScaleParams, labelDistance);
    case kScaleRadius: return offsetof(TScaleParams, radius);
    case kScaleStart: return offsetof(TScaleParams, startAngle);
    default: assert(kind == kScaleEnd); return offsetof(TScaleParams, endAngle);
  }
}

// The record is packed: its values are copied, never referenced.
float ScaleValue(int kind) {
  float v = 0;
  // The copy takes the size of a float from the byte offset, so a field listed in ScaleValueOffset
  // must be a float.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&ScaleRun.params) + ScaleValueOffset(kind), sizeof v);
  return v;
}

void SetScaleValue(int kind, float v) {
  // Nothing is limited here; EditScaleValue clamps the value it finally keeps.
  std::memcpy(reinterpret_cast<uint8_t*>(&ScaleRun.params) + ScaleValueOffset(kind), &v, sizeof v);
}

// The limits serve twice, for the spin popup and for the clamp of the accepted value; the item
// places the popup and supplies its title.
struct TScaleValueLimits {
  float min, max, step;
  int item;  // side menu item (0-based)
};

TScaleValueLimits ScaleValueLimits(int kind) {
  // Length, start and end angle step by the spacing of the last level in use, so one step adds or
  // removes one of its ticks; line angle, radius and label distance have fixed steps.
  const float step = GetScaleSpinStep(ScaleRun.params);
  switch (kind) {
    case kScaleLength: return {kScaleLengthMin, kScaleLengthMax, step, 1};
    case kScaleAngle: return {-kScaleAngleLimit, kScaleAngleLimit, 1.0f, 2};
    case kScaleDistance:
      // The circular menu has one row more before the levels: radius, start, end and position fill
      // items 1 to 4, five levels follow at 5 to 9, distribution is 10 and label distance 11. The
      // linear menu has it at 10.
      return {-kScaleLabelDistanceLimit, kScaleLabelDistanceLimit, 0.5f, IsCircularRun() ? 11 : 10};
    case kScaleRadius: return {0.0f, kScaleRadiusMax, 1.0f, 1};
    case kScaleStart: return {-kScaleAngleLimit, kScaleAngleLimit, step, 2};
    default: return {-kScaleAngleLimit, kScaleAngleLimit, step, 3};
  }
}

// EditScaleValue: the spin popup beside the item, every change previewed.
void EditScaleValue(int kind) {
  TScaleRun& s = ScaleRun;
  const TScaleValueLimits limits = ScaleValueLimits(kind);
  SetArrowCursor();
  TSpinValue spin;
  // A stored value outside the limits enters the popup as the nearest limit; the record gets it
  // only after a change or on acceptance.
  spin.value = std::clamp(ScaleValue(kind), limits.min, limits.max);
  spin.min = limits.min;
  spin.max = limits.max;
  spin.step = limits.step;
  spin.decimals = 3;
  // The whole record is kept because the preview below writes trial values straight into the run's
  // parameters; cancelling puts this copy back.
  const TScaleParams kept = s.params;
  ShowSpinValuePopup(MaxX / 8, limits.item, ScaleSpinCaption(limits.item), spin);
  WaitForMouseRelease();
  // The value last drawn. The loop redraws only when the spin value differs from it, which spares
  // the view a repaint on idle passes.
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    // A close request ends the popup with a code other than 2, so it takes the same path as a
    // cancel and the kept parameters return.
    if (CloseRequested && spin.exitCode == 0) spin.exitCode = 3;
    if (spin.exitCode == 0 && spin.editFlag == 0 && spin.value != shown) {
      // Painted over while the popup stands; the view is drawn again when it closes.
      DrawScale(PaperColor);
      // The paper-coloured drawing above must come before this store: it paints over the old ticks
      // only while the record still holds the old value.
      SetScaleValue(kind, spin.value);
      DrawScale(kScaleShowColour);
      shown = spin.value;
    }
  } while (spin.exitCode == 0);
  // The popup goes first and the view is redrawn after it, which also repairs whatever the
  // paper-coloured drawing in the loop cut through.
  ClosePopupFrame(spin.frame);
  EraseScalePreview();
  // Exit code 2 alone accepts the value.
  if (spin.exitCode != 2) {
    s.params = kept;
    DrawScale(kScaleShowColour);
    return;
  }
  // The test for a finite number comes first because a clamp lets NaN through: both of its
  // comparisons are false.
  if (std::isfinite(spin.value)) SetScaleValue(kind, std::clamp(spin.value, limits.min, limits.max));
  DrawScale(kScaleShowColour);
}

// PickScaleOption: a popup list of the rows at the mouse; the letter chosen,
// or 0 when cancelled.
uint8_t PickScaleOption(int16_t title, std::span<const TScaleOptionRow> rows, uint8_t current) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(title, -39);
  // The caller's table must not have more rows than kPopupEntries, since the loop below fills this
  // array without a check.
  TPopupEntry entries[kPopupEntries] = {};
  for (size_t i = 0; i < rows.size(); ++i) {
    entries[i] = {rows[i].caption, rows[i].picture};
    // List results count from 1 and rows from 0: with the linear rows and the letter Z, found at
    // index 1, the list opens on entry 2.
    if (rows[i].letter == current) list.result = int16_t(i + 1);
  }
  SetPopupEntries(list, std::span<const TPopupEntry>(entries, rows.size()));
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  // A result outside the rows means nothing was chosen; 0 can report that because it is not a
  // letter in the tables.
  if (list.result < 1 || size_t(list.result) > rows.size()) return 0;
  return rows[size_t(list.result - 1)].letter;
}

void ChangeScaleOption(uint8_t& field, int16_t title, std::span<const TScaleOptionRow> rows) {
  const uint8_t letter = PickScaleOption(title, rows, field);
  // Cancelling or choosing the current letter again returns before the view is redrawn.
  if (letter == 0 || letter == field) return;
  // The old preview is removed by a full redraw before the new letter is drawn, otherwise the
  // ticks of both positions would stand together.
  EraseScalePreview();
  field = letter;
  DrawScale(kScaleShowColour);
}

void ChooseScaleDistribution() {
  TScaleParams& p = ScaleRun.params;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kScaleDistributionTitle, -39);
  // The second entry has no message number; its caption is set by hand below, after
  // SetPopupEntries has filled the list.
  const TPopupEntry entries[] = {{kScaleEvenCaption, "StrichOben"}, {0, "StrichSonder"}};
  SetPopupEntries(list, entries);
  list.captions[1] = kScaleAsinCaption;
  // Entry 1 is distribution 0 (even) and entry 2 is distribution 1 (arcsine), hence the shift by
  // one here and when the result is read.
  list.result = int16_t(p.distribution == 1 ? 2 : 1);
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  if (list.result != 1 && list.result != 2) return;
  // The choice is collected in a copy, so cancelling the count dialog leaves both the distribution
  // and the count as they were.
  TScaleParams changed = p;
  changed.distribution = int16_t(list.result - 1);
  if (changed.distribution == 1) {
    // The spin dialog edits 32 bits while the record holds 16; the count is limited before the
    // dialog and again before it is narrowed.
    int32_t count = std::clamp<int32_t>(p.asinCount, 1, kScaleAsinCountMax);
    uint8_t exitCode = 0;
    AskSpinInteger(GetMessageText(kScaleAsinCountCaption, -9), kScaleAsinRow, count, 1, kScaleAsinCountMax, 1,
                   exitCode);
    if (exitCode != 2) return;
    changed.asinCount = int16_t(std::clamp<int32_t>(count, 1, kScaleAsinCountMax));
  }
  // Choosing arcsine again with another count is still a change, so both fields are compared.
  if (changed.distribution == p.distribution && changed.asinCount == p.asinCount) return;
  EraseScalePreview();
  p = changed;
  DrawScale(kScaleShowColour);
}

// The tick shapes' list: a shape 0..5, or -1 when cancelled.
int PickTickShape(int current) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kScaleShapeTitle, -39);
  const TPopupEntry entries[kScaleShapeCount] = {{1276, "StrKein"},    {1277, "StrAkt"},     {1278, "StrRechtE"},
                                                 {1279, "StrEllipse"}, {1280, "StrDreiELi"}, {1281, "StrDreiESt"}};
  SetPopupEntries(list, entries);
  list.keyboardChoice = 1;
  // An unknown shape number opens the list on the nearest valid entry; shape 5 is entry 6.
  list.result = int16_t(std::clamp(current, 0, kScaleShapeCount - 1) + 1);
  ShowPopupMenu(list);
  // Shape 0 is a valid choice, so cancelling needs -1 where PickScaleOption can use 0.
  if (list.result < 1 || list.result > kScaleShapeCount) return -1;
  return list.result - 1;
}

// The level panel: popup rows (relative to its top row) and columns.
constexpr int kLevelPanelTopRow = 4;
constexpr int kLevelPanelColumns = 52;
constexpr int kLevelPanelLines = 10;
constexpr int kLevelValueColumn = 40;
constexpr int kLevelHintRow = 8;
constexpr int kLevelPreviewColumn = 30;
constexpr int16_t kLevelShapeHint = 603;
// Captions in row order: spacing, shape, tick length, tick width, label. DrawLevelValues and the
// cases of EditLevelPanelRow follow the same order and must change together with it.
constexpr int16_t kLevelCaptions[] = {560, 561, 562, 563, 588};
// The preview's tick: fixed pixels across and along, whatever the values.
constexpr int kLevelPreviewWidth = 12, kLevelPreviewLength = 40;

// Turns a panel row into a screen text row of 16 pixels: the hint row 8 becomes row 12, so its
// field starts at y = 192.
int LevelPanelRow(int row) { return kLevelPanelTopRow + row; }

// The tick shape in the preview box at the panel's left of the values.
void DrawLevelShapePreview(uint8_t shape) {
  const int x1 = kLevelPreviewColumn * 8, x2 = x1 + 63;
  const int y1 = LevelPanelRow(kScaleFirstLevelRow) * 16 + 2, y2 = LevelPanelRow(kScaleLastLevelRow) * 16 - 2;
  DrawWhiteField(x1, y1, x2, y2, 0);
  // Static, because 1001 records are a large block for the stack; a later call overwrites them
  // from the start.
  static TVectorRecord points[kScaleTickPointsMax];
  uint16_t count = 0;
  // Shape 0 yields no points, so the box just stays empty.
  BuildTickShape(shape, points, count, float(kLevelPreviewWidth), float(kLevelPreviewLength));
  SetDrawColorAndMode(plat::kRopCopy, kScaleShowColour);
  const int baseX = (x1 + x2) / 2, baseY = y2 - 6;
  for (uint16_t i = 0; i < count; ++i) {
    // Screen y grows downwards while the tick's length runs upwards, so y is subtracted; the tick
    // stands on a base 6 pixels above the lower edge of the box.
    const int x = baseX + int(std::lround(points[i].x)), y = baseY - int(std::lround(points[i].y));
    if (points[i].type == kRecContourStart) MoveToScreenPoint(x, y);
    else LineToScreenPoint(x, y);
  }
}

// The hint line under the rows: message 603 while the shape row is edited.
void ShowLevelShapeHint(bool shown) {
  const int y = LevelPanelRow(kLevelHintRow) * 16;
  // The field is painted before the test, so a call with false removes the text left by an earlier
  // call with true.
  DrawHintField(8, y, kLevelPanelColumns * 8 - 8, y + 15);
  if (!shown) return;
  SetPenColor(kFieldRestText);
  DrawScreenText(16, y + 4, GetMessageText(kLevelShapeHint, -(kLevelPanelColumns - 4)));
}

// Whatever IsYesLetter does not accept shows as message 101, the same text that the N choice of
// the label row has.
std::string LevelYesNoText(uint8_t letter) { return GetMessageText(IsYesLetter(letter) ? 100 : 101, -8); }

void DrawLevelValues(const TScaleLevel& level) {
  const int top = LevelPanelRow(0);
  const std::string shown[] = {FormatRealText(8, 3, level.spacing), FormatCellNumber(level.shape),
                               FormatRealText(8, 3, level.tickLength), FormatRealText(8, 3, level.tickWidth),
                               LevelYesNoText(level.label)};
  for (int i = 0; i < 5; ++i)
    DrawPlainCellButton(kLevelValueColumn, top + kScaleFirstLevelRow + i, shown[i], kFieldRestText, kFieldRestBox);
  // The preview is drawn with the values, so a shape picked in the list shows as soon as its row
  // has been edited.
  DrawLevelShapePreview(level.shape);
}

void DrawLevelPanel(TPopupFrame& frame, TBox& cancelBox, TBox& okBox, int k) {
  // Levels count from 0 in the code and from 1 in the title.
  const std::string title = GetMessageText(kScaleLevelTitle, -30) + " " + std::to_string(k + 1);
  OpenPopupWithOkCancel(frame, kLevelPanelTopRow, kLevelPanelColumns, kLevelPanelLines, title, cancelBox, okBox);
  for (int i = 0; i < 5; ++i) {
    SetPenColor(kFieldRestText);
    DrawScreenText(8, LevelPanelRow(kScaleFirstLevelRow + i) * 16 + 4,
                   GetMessageText(kLevelCaptions[i], -(kLevelPreviewColumn - 2)));
  }
  ShowLevelShapeHint(false);
}

// One row of the level panel edited in place; the shape row opens the list
// of shapes on F2 or a middle click (exit code 9).
void EditLevelPanelRow(TScaleLevel& level, int row, uint8_t& exitCode) {
  const int at = LevelPanelRow(row);
  switch (row) {
    case 2: {
      // The field editor needs a reference to a float, which cannot bind to a member of a packed
      // record, so the value goes through a local variable here and in the length and width rows.
      float v = level.spacing;
      EditRealFieldThreeDecimals(v, kLevelValueColumn, at, kScaleSpacingMax, 0.0f, exitCode);
      level.spacing = v;
      break;
    }
    case 3: {
      ShowLevelShapeHint(true);
      // The field edits a 16-bit number while the record holds a byte; a stored shape above 5
      // comes up as 5.
      int16_t shape = int16_t(std::min<int>(level.shape, kScaleShapeCount - 1));
      EditIntegerField(shape, kScaleShapeCount - 1, 0, kNumberCellWidth, kLevelValueColumn, at, exitCode);
      if (exitCode == 9 && !CloseRequested) {
        const int picked = PickTickShape(shape);
        if (picked >= 0) shape = int16_t(picked);
        // Code 0 makes NextScaleLevelRow stay on this row, so the field opens again with the
        // picked shape, or with the old one when the list was cancelled.
        exitCode = 0;
      }
      level.shape = uint8_t(std::clamp<int16_t>(shape, 0, kScaleShapeCount - 1));
      ShowLevelShapeHint(false);
      break;
    }
    case 4: {
      float v = level.tickLength;
      EditRealFieldThreeDecimals(v, kLevelValueColumn, at, kScaleTickLengthMax, 0.0f, exitCode);
      level.tickLength = v;
      break;
    }
    case 5: {
      float v = level.tickWidth;
      EditRealFieldThreeDecimals(v, kLevelValueColumn, at, kScaleTickWidthMax, 0.0f, exitCode);
      level.tickWidth = v;
      break;
    }
    // The remaining row is the label: J or N, stored as that letter. If the answer is anything
    // else, the stored letter stays.
    default: {
      TChoicePair pairs[2];
      pairs[0].key = 'J';
      pairs[0].text = GetMessageText(100, -8);
      pairs[1].key = 'N';
      pairs[1].text = GetMessageText(101, -8);
      char answer = IsYesLetter(level.label) ? 'J' : 'N';
      EditYesNoField(answer, pairs, 2, kLevelValueColumn, at, exitCode);
      ResolveYesNoChoice(answer, exitCode, kLevelValueColumn * 8, at);
      if (answer == 'J' || answer == 'N') level.label = uint8_t(answer);
      break;
    }
  }
}

// EditScaleLevel: the level panel; OK keeps the values, cancel restores all
// five; a change redraws the scale with the new level.
void EditScaleLevel(int k) {
  assert(k >= 0 && k < kScaleLevelCount);
  TScaleParams& p = ScaleRun.params;
  TScaleLevel& level = p.levels[k];
  // The panel works on this copy; the level in the record changes only after acceptance, so a
  // cancel needs no restoring.
  TScaleLevel edited = level;
  // The unary plus makes a temporary float, because std::clamp takes references and those cannot
  // bind to a packed member.
  edited.spacing = std::clamp(+edited.spacing, 0.0f, kScaleSpacingMax);
  edited.tickLength = std::clamp(+edited.tickLength, 0.0f, kScaleTickLengthMax);
  edited.tickWidth = std::clamp(+edited.tickWidth, 0.0f, kScaleTickWidthMax);
  const auto keptCursorMode = CursorMode;
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  DrawLevelPanel(frame, cancelBox, okBox, k);
  ShowArrowCursor();
  DrawLevelValues(edited);
  const TScaleRowsArea rows{8, LevelPanelRow(kScaleFirstLevelRow) * 16, kLevelPanelColumns * 8 - 8,
                            LevelPanelRow(kScaleLastLevelRow + 1) * 16 - 1};
  const bool accepted = RunScalePanelRows(
      kScaleFirstLevelRow, kScaleFirstLevelRow, kScaleLastLevelRow, rows, cancelBox, okBox,
      [&](int row) {
        uint8_t exitCode = 0;
        EditLevelPanelRow(edited, row, exitCode);
        // After an edited row all five values are drawn again, so the corrected form of the entry
        // replaces what was typed.
        DrawLevelValues(edited);
        return exitCode;
      },
      NextScaleLevelRow);
  ClosePopupFrame(frame);
  CursorMode = keptCursorMode;
  WaitForMouseRelease();
  if (!accepted) return;
  // A spacing too small to use becomes 0, which means the level is off; its side menu value is
  // then blank.
  if (edited.spacing < kScaleSpacingLeast) edited.spacing = 0.0f;
  // A comparison of the bytes. It also sees the clamps made before the panel opened, so accepting
  // a level that was stored out of range counts as a change even if nothing was typed.
  if (std::memcmp(&edited, &level, sizeof level) == 0) return;
  EraseScalePreview();
  level = edited;
  // The record is put in order after the level has gone in and before drawing, so the generators
  // meet the corrected values.
  SanitiseScaleParams(p);
  DrawScale(kScaleShowColour);
}

// The outline PickScaleOrigin moves: relative to the origin.
void DrawScaleOriginOutline(double x, double y) {
  const TScaleParams& p = ScaleRun.params;
  const float tick = p.levels[0].tickLength;
  // In XOR mode a second drawing at the same place removes the first. PickScaleOrigin relies on
  // this, so the parameters must not change between the two.
  SetDrawColorAndMode(kXorMode, kScaleShowColour);
  if (IsCircularRun()) {
    // A square around the circle, widened by the part of a level 1 tick outside it. With radius 50
    // and tick 6 the half side is 56 for A, 53 for Z and 50 for I; start and end angle play no
    // part.
    const float reach = p.circularPosition == 'A' ? tick : p.circularPosition == 'Z' ? tick / 2 : 0.0f;
    const double h = double(p.radius) + reach;
    MoveToWorldPoint(float(x - h), float(y - h));
    LineToWorldPoint(float(x + h), float(y - h));
    LineToWorldPoint(float(x + h), float(y + h));
    LineToWorldPoint(float(x - h), float(y + h));
    LineToWorldPoint(float(x - h), float(y - h));
    return;
  }
  // An arcsine scale lies centred on the origin, an even one starts there: with length 100 the
  // outline runs from -50 to 50 or from 0 to 100.
  const double x1 = p.distribution == 1 ? -p.length / 2.0 : 0.0, x2 = p.distribution == 1 ? p.length / 2.0 : p.length;
  // O puts the level 1 tick above the line, U below it and Z half on either side: a tick of 6
  // gives 0 to 6, -6 to 0 or -3 to 3.
  double y1 = 0, y2 = tick;
  if (p.linearPosition == 'U') y1 = -tick, y2 = 0;
  if (p.linearPosition == 'Z') y1 = -tick / 2.0, y2 = tick / 2.0;
  const double a = double(p.lineAngle) * std::acos(-1.0) / 180.0;
  // The first corner is repeated at the end to close the outline.
  const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 5; ++i) {
    // The corner is turned by the line angle about the origin and then moved to the cursor: at 90
    // degrees, corner (100, 0) lands 100 above it.
    const double cx = x + corners[i][0] * std::cos(a) - corners[i][1] * std::sin(a);
    const double cy = y + corners[i][0] * std::sin(a) + corners[i][1] * std::cos(a);
    if (i == 0) MoveToWorldPoint(float(cx), float(cy));
    else LineToWorldPoint(float(cx), float(cy));
  }
}

void PickScaleOrigin() {
  TScaleParams& p = ScaleRun.params;
  ShowInputPrompt(GetMessageText(kScaleOriginPrompt, -39));
  PollGraphicCursor();
  double x = CursorPoint.x, y = CursorPoint.y;
  // The first outline is at the cursor as it stands; if that is outside the layout area, the first
  // pass of the loop moves it in.
  DrawScaleOriginOutline(x, y);
  std::string typed;
  uint8_t buttons = 0;
  while (buttons == 0) {
    buttons = PromptStepButtons(typed, false);
    const double ax1 = LayoutArea.minCorner.x, ax2 = LayoutArea.maxCorner.x;
    const double ay1 = LayoutArea.minCorner.y, ay2 = LayoutArea.maxCorner.y;
    // The corners are sorted because std::clamp is undefined when its lower bound exceeds the
    // upper one.
    const double cx = std::clamp<double>(CursorPoint.x, std::min(ax1, ax2), std::max(ax1, ax2));
    const double cy = std::clamp<double>(CursorPoint.y, std::min(ay1, ay2), std::max(ay1, ay2));
    if (cx != x || cy != y) {
      // The old outline is removed with the old position before x and y change; drawing only on a
      // real move avoids flicker.
      DrawScaleOriginOutline(x, y);
      x = cx;
      y = cy;
      DrawScaleOriginOutline(x, y);
    }
  }
  // The last outline must go on both ways out, accepted or cancelled.
  DrawScaleOriginOutline(x, y);
  DrawPanelBackground();
  DrawGraphicIconBar();
  if (buttons != 2) return;
  // Typed coordinates take the place of the cursor position, but only as exactly two finite
  // numbers; otherwise the cursor position stands. They do not pass the clamp to the layout area
  // in the loop.
  if (!typed.empty()) {
    TCoordinateList list{};
    int count = 0;
    ParseCoordinateList(typed, list, 0, count);
    if (count == 2 && std::isfinite(CoordinateListValue(list, 1)) && std::isfinite(CoordinateListValue(list, 2))) {
      x = CoordinateListValue(list, 1);
      y = CoordinateListValue(list, 2);
    }
  }
  EraseScalePreview();
  p.originX = float(x);
  p.originY = float(y);
  SanitiseScaleParams(p);
  DrawScale(kScaleShowColour);
}

int16_t ScaleSideMenuOfMode() {
  return IsCircularRun() ? kScaleCircularSideMenu : kScaleLinearSideMenu;
}

void SwitchScaleMode(uint8_t mode) {
  ShowSideMenu(mode == kScaleModeCircular ? kScaleCircularSideMenu : kScaleLinearSideMenu);
  // The mode must be set before the redraw, which picks the generator by it. The values of both
  // modes stay in the record, so switching back finds the earlier ones.
  ScaleRun.mode = mode;
  RedrawScaleView();
}

void OpenScaleFileCommand() {
  // Remembered so that the side menu is exchanged only when the loaded file has the other mode.
  const uint8_t mode = ScaleRun.mode;
  // The file's mode byte chooses the mode: 1 linear, anything else circular.
  if (!RunScaleFileCommand(0)) return;
  const uint8_t fileMode = ScaleRun.params.mode == kScaleModeLinear ? kScaleModeLinear : kScaleModeCircular;
  ScaleRun.mode = fileMode;
  if (fileMode != mode) ShowSideMenu(ScaleSideMenuOfMode());
  RedrawFileView(kScaleViewFile, 2);
  DrawScale(kScaleShowColour);
}

bool IsScaleLoopEnd(uint16_t code) { return code == kScaleLeave || code == kScaleWritten || code == kScaleQuit; }

}  // namespace

bool RunScalePanelRows(int row, int first, int last, const TScaleRowsArea& rows, const TBox& cancelBox,
                       const TBox& okBox, const std::function<uint8_t(int row)>& edit,
                       int (*next)(int row, uint8_t exitCode)) {
  // Edits one row after another until OK, cancel or a close request. The edit callback returns the
  // exit code of its field and next turns that code into the following row.
  while (!CloseRequested) {
    const uint8_t exitCode = edit(row);
    // Code 2 is a mouse click only while MouseButtonState is 2; without it the code goes to next,
    // which for the level panel means one row down.
    if (exitCode == 2 && MouseButtonState == 2) {
      uint8_t code = 0;
      int line = row;
      HitTestListClick(rows.x1, rows.y1, rows.x2, rows.y2, cancelBox, okBox, first, last, code, line);
      if (code == 3 || code == 8) return code == 8;
      // The clicked line is limited to the editable rows, since edit must not be called for a
      // caption or hint row.
      row = std::clamp(line, first, last);
      // Without this wait, the field opened next would find the button still down and could end at
      // once on the same click.
      WaitForMouseRelease();
      continue;
    }
    if (exitCode == 3) return false;
    if (exitCode == 8) return true;
    row = next(row, exitCode);
  }
  // A close request counts as a cancel, so the caller drops its edited copy.
  return false;
}

int NextScaleLevelRow(int row, uint8_t exitCode) {
  // Codes 2 and 5 go down, 4 goes up and others stay. There is no wrap: going down from the last
  // row stays on it.
  if (exitCode == 2 || exitCode == 5) ++row;
  if (exitCode == 4) --row;
  return std::clamp(row, kScaleFirstLevelRow, kScaleLastLevelRow);
}

float GetScaleSpinStep(const TScaleParams& params) {
  // The search starts at the last level, usually the finest: spacings 10, 5, 1, 0, 0 give a step
  // of 1. With all levels off the step is 1.0, so the spin popup does not get a step of 0.
  for (int k = kScaleLevelCount - 1; k >= 0; --k)
    if (params.levels[k].spacing != 0.0f) return params.levels[k].spacing;
  return 1.0f;
}

// The popup title is the menu caption up to its colon and at most nine characters: "Startwinkel:"
// becomes "Startwink". An item outside the menu gives an empty title.
std::string ScaleSpinCaption(int item) {
  std::string head = item >= 0 && item < kSideItems ? SideItems[item].caption : "";
  const size_t colon = head.find(':');
  if (colon != std::string::npos) head.resize(colon);
  if (head.size() > 9) head.resize(9);
  return head;
}

void ShowScaleSideMenuValues() {
  TScaleParams& p = ScaleRun.params;
  const bool circular = IsCircularRun();
  // The first item after the block that belongs to the mode; what follows is placed relative to
  // it, so both menus share the code below. ScaleValueLimits holds the same item numbers and must
  // be kept in step.
  int at = 1;
  if (circular) {
    SetMenuItemValueText(1, ScaleFixed(p.radius));
    SetMenuItemValueText(2, ScaleFixed(p.startAngle));
    SetMenuItemValueText(3, ScaleFixed(p.endAngle));
    SetMenuItemPicture(4, ScaleLetterPicture(p.circularPosition, kScaleCircularPictures), 32, 16);
    at = 5;
  } else {
    SetMenuItemValueText(1, ScaleFixed(p.length));
    SetMenuItemValueText(2, ScaleFixed(p.lineAngle));
    SetMenuItemPicture(3, ScaleLetterPicture(p.linearPosition, kScaleLinearPictures), 32, 16);
    at = 4;
  }
  for (int k = 0; k < kScaleLevelCount; ++k)
    SetMenuItemValueText(at + k, p.levels[k].spacing > 0.0f ? ScaleFixed(p.levels[k].spacing) : std::string());
  at += kScaleLevelCount;
  SetMenuItemValueText(at, p.distribution == 1 ? "ASin(x)" : "linear");
  SetMenuItemValueText(at + 1, ScaleFixed(p.labelDistance));
  SetMenuItemPicture(at + 2, ScaleLetterPicture(p.orientation, kScaleOrientationPictures), 32, 16);
  // Letters other than N show the second picture; unlike the three letters above, this one is not
  // corrected in the record.
  SetMenuItemPicture(at + 3, p.direction == 'N' ? "TextRichtPos" : "TextRichtNeg", 40, 16);
}

void RunScaleCommand(uint16_t code) {
  TScaleRun& s = ScaleRun;
  TScaleParams& p = s.params;
  // Preview commands redraw through DrawScaleUnlessWritten or their own editor. A command may
  // leave a new code in CommandWord, and the loop in RunScaleGenerator acts on it.
  switch (code) {
    case 1092: RunSettingsDialog(); break;
    case 1102: RedrawScaleView(); break;
    case 1105:
    case 1111:
      RedrawWithExtent(LayoutArea, 2);
      DrawScaleUnlessWritten();
      break;
    case 1106:
      ZoomOutCurrentView(2);
      DrawScaleUnlessWritten();
      break;
    case 1107:
      ZoomWindowCurrentView(2);
      DrawScaleUnlessWritten();
      break;
    case 1510: PickScaleOrigin(); break;
    case 1511: EditScaleValue(kScaleLength); break;
    case 1512: EditScaleValue(kScaleAngle); break;
    case 1513: EditScaleValue(kScaleDistance); break;
    case 1514: ChangeScaleOption(p.linearPosition, kScalePositionTitle, kScaleLinearRows); break;
    case 1515: ChangeScaleOption(p.orientation, kScaleOrientationTitle, kScaleOrientationRows); break;
    case 1516: ChooseScaleDistribution(); break;
    // The five level commands map to the indices 0 to 4 that EditScaleLevel asserts.
    case 1517: case 1518: case 1519: case 1520: case 1521: EditScaleLevel(code - 1517); break;
    case 1525: OpenScaleFileCommand(); break;
    case 1526: RunScaleFileCommand(1); break;
    case 1527: RunScaleFileCommand(2); break;
    case 1528: ChangeScaleOption(p.direction, kScaleDirectionTitle, kScaleDirectionRows); break;
    case 1529: WriteScaleToLayer(); break;
    case 1531: EditScaleValue(kScaleRadius); break;
    case 1532: EditScaleValue(kScaleStart); break;
    case 1533: EditScaleValue(kScaleEnd); break;
    case 1534: ChangeScaleOption(p.circularPosition, kScalePositionTitle, kScaleCircularRows); break;
    case 7926:
      SelectCurrentLayer(false);
      break;
    case 9912: SwitchScaleMode(kScaleModeLinear); break;
    case 9913: SwitchScaleMode(kScaleModeCircular); break;
    case 9914: {
      // The label editor has a side menu of its own, so the menu of the current mode is put back
      // afterwards.
      const int16_t menu = ScaleSideMenuOfMode();
      ShowSideMenu(kScaleLabelSideMenu);
      RunScaleLabelEditor();
      ShowSideMenu(menu);
      break;
    }
    default: break;
  }
}

void RunScaleGenerator(int mode) {
  TScaleRun& s = ScaleRun;
  ResetDrawingArea();
  DrawGraphicIconBar();
  // Any mode other than circular runs as linear.
  s.mode = mode == kScaleModeCircular ? kScaleModeCircular : kScaleModeLinear;
  ShowSideMenu(ScaleSideMenuOfMode());
  // The parameters come from the block first and the work file is read after it; on leaving, the
  // file is saved and the block stored again.
  ReadScaleParamsFromBlock(s.params);
  InitScaleLabelJob(s.job);
  LoadOrSaveScaleWorkFile(false);
  s.written = false;
  s.active = true;
  DrawScale(kScaleShowColour);
  // Cleared so that an end code left by an earlier command cannot stop the loop before its first
  // pass.
  CommandWord = 0;
  while (!IsScaleLoopEnd(CommandWord)) {
    if (CloseRequested) break;
    // The menu values are refreshed on each pass, so the editors need not update the menu
    // themselves.
    ShowScaleSideMenuValues();
    WaitForMenuCommand();
    // A close request without a command ends here; if a command came with it, that command still
    // runs and the loop ends after it.
    if (CloseRequested && CommandWord == 0) break;
    if (RedrawRequested()) {
      RedrawScaleView();
      RedrawState = 0;
      // A pending redraw discards the command, and the pass goes on with code 0, which
      // RunScaleCommand ignores.
      CommandWord = 0;
    }
    // Kept because the command may change CommandWord while it runs.
    const uint16_t code = CommandWord;
    RunScaleCommand(code);
    if (CloseRequested) break;
    WaitForMouseRelease();
    if (RedrawRequested()) {
      RedrawScaleView();
      RedrawState = 0;
    }
    // A finished command is cleared so it does not run twice. An end code stays for the loop
    // condition, and so does a different code set by the command.
    if (!IsScaleLoopEnd(CommandWord) && CommandWord == code) CommandWord = 0;
  }
  // The view as the layers hold it: the written ruler in its layer's colour,
  // no preview left beside or under it.
  EraseScalePreview();
  // The work file and the block are saved however the loop ended, also after a close request.
  LoadOrSaveScaleWorkFile(true);
  StoreScaleParamsInBlock(s.params);
  s.active = false;
  // The end code is used up here, so the caller does not take it for a command of its own.
  CommandWord = 0;
}
