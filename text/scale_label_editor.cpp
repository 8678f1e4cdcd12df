// The scale label editor on side menu 14: steps through the labels, edits
// their texts and looks, applies one label's look to all, clears or numbers
// them; see scale_generator.h.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "text/font_chooser.h"
#include "text/scale_generation.h"
#include "text/scale_generator.h"
#include "text/text_conversion.h"
#include "text/text_option_pickers.h"
#include "text/text_placement.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr uint16_t kLabelEditorLeave = 9900;
constexpr int16_t kNoLabelsMessage = 78;
constexpr int16_t kClearLabelsQuestion = 4;
constexpr int16_t kCaseTitle = 1302;
constexpr int16_t kNumberingTitle = 2005;
constexpr int16_t kNumberingFirstCaption = 2006;
constexpr int16_t kNumberingStepCaption = 2007;
constexpr int16_t kNumberingCountCaption = 2008;
constexpr int16_t kNumberingFirstLabelCaption = 8210;
constexpr int16_t kNumberingLastLabelCaption = 8211;
// Bounds both the first number and the step, in either direction. Products of the two can still
// leave 32 bits, so the label sums are formed in int64_t.
constexpr int32_t kNumberingLimit = 99999999;
constexpr const char* kLabelViewFile = "VekAR2.TMP";
constexpr uint8_t kLabelSampleMax = 100;

// One value of a label: its byte in the packed record, limits, side menu
// item (0-based).
struct TLabelValueRow {
  // The command code that selects the row; it is the same code HandleScaleLabelCommand receives.
  int code;
  size_t at;
  float min, max;
  int item;
};
// One row for each value that can be edited as a number. Code 1323 has no row, so
// FindLabelValueRow gives nullptr for it. The item numbers must agree with the items
// ShowScaleLabelValues fills, 3 for the height up to 7 for the spacing.
constexpr TLabelValueRow kLabelValueRows[] = {
    {1322, offsetof(TTextParams, height), 0.1f, 9999.99f, 3},
    {1324, offsetof(TTextParams, widthFactor), -100.0f, 100.0f, 4},
    {1325, offsetof(TTextParams, textWidth), -9999.999f, 9999.999f, 5},
    {1326, offsetof(TTextParams, slant), -50.0f, 50.0f, 6},
    {1327, offsetof(TTextParams, spacing), -100.0f, 100.0f, 7},
};

// The fields lie unaligned in the packed record: copied, never referenced.
float LabelValue(const TTextParams& label, const TLabelValueRow& row) {
  float v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&label) + row.at, sizeof v);
  return v;
}
void SetLabelValue(TTextParams& label, const TLabelValueRow& row, float v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&label) + row.at, &v, sizeof v);
}

// Gives a pointer into the constant table, valid for the whole run, or nullptr for a code without
// a row. EditScaleLabelValue and SetScaleLabelValue assert that a row was found.
const TLabelValueRow* FindLabelValueRow(int code) {
  for (const TLabelValueRow& row : kLabelValueRows)
    if (row.code == code) return &row;
  return nullptr;
}

// The step grows with the size of the value, sign ignored. For code 1325 a value of -150 gives a =
// 150 and a step of 5, 50 gives 1 and 10 gives 0.2, as the comparisons are strict.
float LabelSpinStep(int code, float value) {
  const float a = std::fabs(value);
  switch (code) {
    case 1322: return a > 10.0f ? 0.5f : 0.1f;
    case 1324: return a > 2.0f ? 0.1f : 0.05f;
    case 1325: return a > 100.0f ? 5.0f : a > 10.0f ? 1.0f : 0.2f;
    case 1326: return 0.5f;
    default: return a > 5.0f ? 0.1f : 0.05f;
  }
}

// Right-aligned in 8 characters with three decimals, so 2.5 becomes three blanks and "2.500". Even
// the largest finite float needs only 44 characters, which the buffer holds.
std::string LabelFixed(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", double(value));
  return text;
}

// The text is stored with its length in byte 0 and the characters from byte 1. The length is
// capped at kTextMaxChars, so a larger count in the record is not followed.
std::string LabelText(const TTextParams& label) {
  const int n = std::min<int>(label.text[0], kTextMaxChars);
  return std::string(reinterpret_cast<const char*>(label.text + 1), size_t(n));
}

// Cuts the text at kTextMaxChars and clears the whole field first, so no characters of a longer
// earlier text stay behind the new one. An empty string leaves length 0, which IsLabelEmpty tests.
void SetLabelText(TTextParams& label, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kTextMaxChars);
  std::memset(label.text, 0, sizeof label.text);
  label.text[0] = uint8_t(n);
  std::memcpy(label.text + 1, text.data(), n);
}

bool IsLabelEmpty(const TTextParams& label) { return label.text[0] == 0; }

int LabelCount() { return ScaleLabelCount(ScaleRun.job); }

// Gives a reference into the job itself, so a change through it takes effect at once. It names
// another label as soon as ScaleRun.currentLabel changes; a reference taken earlier stays with the
// old label.
TTextParams& CurrentLabel() {
  TScaleRun& s = ScaleRun;
  assert(s.currentLabel >= 0 && s.currentLabel < kScaleMaxLabels);
  return s.job.labels[s.currentLabel];
}

// RedrawScaleLabel: the current label's outline and glyphs, placed off its tick.
void RedrawScaleLabel(int16_t outline, int16_t glyphs) {
  TScaleRun& s = ScaleRun;
  if (LabelCount() == 0) return;
  TTextParams& label = CurrentLabel();
  // The position is kept here and put back at the end, so a shift made for drawing does not add up
  // from one redraw to the next.
  const float keptX = label.x, keptY = label.y;
  TTextPlacement placement;
  ClearTextPlacement(placement);
  ComputeTextPlacement(s.job.head, label, placement, plat::kRopCopy, outline, false);
  MoveLabelOffTick(label, placement, s.params.orientation, s.params.labelDistance);
  SetDrawColorAndMode(plat::kRopCopy, outline);
  DrawTextOutline(placement);
  // The height times the view scale decides whether the glyphs are drawn; below
  // kScaleLabelLeastPixels only the outline is used.
  if (label.height * ViewScaleX >= kScaleLabelLeastPixels) {
    SetDrawColorAndMode(plat::kRopCopy, glyphs);
    ConvertTextLineToVectors(s.job.head, label, placement, 0);
  } else {
    SetDrawColorAndMode(kXorMode, outline);
    DrawTextOutline(placement);
  }
  label.x = keptX;
  label.y = keptY;
}

// Highlighting shows on the outline alone; the glyphs keep the normal colour.
void HighlightLabel() { RedrawScaleLabel(kScaleLabelHighlightColour, kScaleShowColour); }
// Paints the outline in the paper colour and then draws the glyphs again, which restores strokes
// the outline may have crossed.
void UnhighlightLabel() { RedrawScaleLabel(PaperColor, kScaleShowColour); }
// Paints outline and glyphs in the paper colour. The placement is computed from the label's
// present values, so this has to run before the text, font or size changes; afterwards it would
// paint over the wrong shape.
void EraseLabel() { RedrawScaleLabel(PaperColor, PaperColor); }

// Fills side menu items 0 to 7 and the top bar from the current label. The counter starts at 1 for
// the user, so index 0 of 25 labels shows as "  1/ 25".
void ShowScaleLabelValues() {
  const TTextParams& label = CurrentLabel();
  char counter[32];
  std::snprintf(counter, sizeof counter, "%3d/%3d", ScaleRun.currentLabel + 1, LabelCount());
  SetMenuItemValueText(0, counter);
  SetMenuItemValueText(1, std::string(reinterpret_cast<const char*>(label.fontName + 1),
                                      std::min<size_t>(label.fontName[0], sizeof label.fontName - 1)));
  SetMenuItemValueText(2, GetTextCodeCaption(label.capitals));
  SetMenuItemValueText(3, LabelFixed(label.height));
  SetMenuItemValueText(4, LabelFixed(label.widthFactor));
  SetMenuItemValueText(5, LabelFixed(label.textWidth));
  SetMenuItemValueText(6, LabelFixed(label.slant));
  SetMenuItemValueText(7, LabelFixed(label.spacing));
  // The top bar is counted in cells of 8 pixels: a MaxX of 639 gives 79 - 1 = 78 characters,
  // further limited by kTextMaxChars.
  const int room = std::clamp(MaxX / 8 - 1, 0, int(kTextMaxChars));
  ShowTopBarText(LabelText(label).substr(0, size_t(room)));
}

void RefreshScaleLabels() {
  if (!ScaleRun.written) DrawScale(kScaleShowColour);
  HighlightLabel();
}

// Every label without text takes what apply does to the current label.
template <typename TApply>
void ApplyToCurrentAndEmptyLabels(TApply apply) {
  // Needs at least one label, since the current one is changed in any case. The loop skips it so
  // that apply runs once per label. Labels that already have a text keep their own settings.
  const int n = LabelCount();
  TTextParams& current = CurrentLabel();
  apply(current);
  for (int i = 0; i < n; ++i)
    if (i != ScaleRun.currentLabel && IsLabelEmpty(ScaleRun.job.labels[i])) apply(ScaleRun.job.labels[i]);
}

void ChooseScaleLabelFont() {
  const TTextParams& label = CurrentLabel();
  std::string name(reinterpret_cast<const char*>(label.fontName + 1),
                   std::min<size_t>(label.fontName[0], sizeof label.fontName - 1));
  const std::string kept = name;
  ChooseFontFile(name, "0123456789");
  // An empty or unchanged name leaves without touching the labels, so nothing is erased or
  // redrawn.
  if (name.empty() || name == kept) return;
  ApplyScaleLabelFont(name);
}

void ChooseScaleLabelCase() {
  // The picker works on a copy, so a cancelled choice leaves the label as it was.
  uint8_t letter = CurrentLabel().capitals;
  if (!BoolButtEin(kPickCapitals, GetMessageText(kCaseTitle, -39), letter)) return;
  if (letter == CurrentLabel().capitals) return;
  ApplyScaleLabelCase(letter);
}

// Runs the spin popup for one value and previews each change on the current label only. Exit code
// 2 accepts and passes the value to SetScaleLabelValue, which also reaches the labels without
// text; any other exit code puts the kept record back.
void EditScaleLabelValue(int code) {
  const TLabelValueRow* row = FindLabelValueRow(code);
  assert(row != nullptr);
  TTextParams& label = CurrentLabel();
  if (code == 1324) label.kind = 'V';
  if (code == 1325) label.kind = 'B';
  SetArrowCursor();
  TSpinValue spin;
  spin.value = std::clamp(LabelValue(label, *row), row->min, row->max);
  spin.min = row->min;
  spin.max = row->max;
  // The step is picked from the value the popup opens with: a height of 12 starts with 0.5, one of
  // 8 with 0.1.
  spin.step = LabelSpinStep(code, spin.value);
  spin.decimals = 3;
  const TTextParams kept = label;
  ShowSpinValuePopup(MaxX / 8, row->item, ScaleSpinCaption(row->item), spin);
  WaitForMouseRelease();
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    // A close request counts as exit code 3, so the loop ends and the value is discarded.
    if (CloseRequested && spin.exitCode == 0) spin.exitCode = 3;
    // The preview waits until editFlag is 0 and the value differs from the one last shown, so an
    // idle pass through the loop redraws nothing.
    if (spin.exitCode == 0 && spin.editFlag == 0 && spin.value != shown) {
      RedrawScaleLabel(PaperColor, kScaleShowColour);
      SetLabelValue(label, *row, spin.value);
      RedrawScaleLabel(kScaleLabelHighlightColour, kScaleShowColour);
      shown = spin.value;
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  if (spin.exitCode != 2) {
    // The label is erased while it still holds the previewed value, because that is the shape on
    // the screen; only then is the kept record put back.
    EraseLabel();
    label = kept;
    HighlightLabel();
    return;
  }
  EraseLabel();
  label = kept;
  // std::clamp would hand a NaN through, as its comparisons are all false. A value that is not
  // finite is therefore replaced by the one the label had before.
  const float value = std::isfinite(spin.value) ? std::clamp(spin.value, row->min, row->max) : LabelValue(kept, *row);
  SetScaleLabelValue(code, value);
  HighlightLabel();
}

// The label's text in a field on the prompt strip; Up and PgUp go to the
// previous label, Down and PgDn to the next, until Enter or Esc. Esc keeps
// the text the field had when it was entered.
void EditScaleLabelText() {
  ShowInputPrompt("");
  for (;;) {
    // Taken anew in each round, because StepScaleLabel may have moved to another label.
    TTextParams& label = CurrentLabel();
    std::string text = LabelText(label);
    const int room = std::clamp(MaxX / 8 - 2, 1, int(kTextMaxChars));
    uint8_t exitCode = 0;
    EditTextField(1, kPromptRow, room, 0, text, 261, 274, exitCode);
    // A close request is treated like Esc: the typed text is dropped and the loop ends.
    if (CloseRequested) exitCode = 3;
    if (exitCode != 3 && text != LabelText(label)) {
      // Erased with the old text still in the record, then drawn with the new one. An unchanged
      // text skips this.
      EraseLabel();
      SetLabelText(label, text);
      HighlightLabel();
    }
    if (exitCode == 2 || exitCode == 3) break;
    // An exit code that is neither an end nor a move gives 0, and the field opens again on the
    // same label.
    const int step = ScaleLabelTextStep(exitCode);
    if (step != 0) {
      StepScaleLabel(step);
      ShowScaleLabelValues();
    }
  }
  DrawPanelBackground();
  DrawGraphicIconBar();
}

// The numbering panel: pixels, rows and the value column.
constexpr int kNumberingLeft = 0, kNumberingRight = 312, kNumberingTop = 48, kNumberingBottom = 190;
constexpr int kNumberingValueColumn = 30;
constexpr int kNumberingCountRow = 8, kNumberingFirstLabelRow = 9, kNumberingLastLabelRow = 10;

void DrawNumberingValues(int32_t first, int32_t step, int n) {
  // The number of the last label, in 64 bits: first 10, step 5 and 4 labels give 10 + 5 x 3 = 25.
  // With both values at the limit, 22 labels already pass the 32-bit range.
  const int64_t last = int64_t(first) + int64_t(step) * (n - 1);
  DrawPlainCellButton(kNumberingValueColumn, kScaleNumberingFirstRow, FormatCellNumber(first), kFieldRestText,
                      kFieldRestBox);
  DrawPlainCellButton(kNumberingValueColumn, kScaleNumberingStepRow, FormatCellNumber(step), kFieldRestText,
                      kFieldRestBox);
  const int rows[3] = {kNumberingCountRow, kNumberingFirstLabelRow, kNumberingLastLabelRow};
  const int64_t shown[3] = {n, first, last};
  for (int i = 0; i < 3; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%9lld", static_cast<long long>(shown[i]));
    DrawPlainCellButton(kNumberingValueColumn, rows[i], text, kFieldRestText, kFieldRestBox);
  }
}

void DrawNumberingPanel(TBox& cancelBox, TBox& okBox) {
  DrawGreyDialogPanel(kNumberingLeft, kNumberingTop, kNumberingRight, GetMessageText(kNumberingTitle, -30),
                      kNumberingBottom);
  PlaceCancelButton(kNumberingRight - 26, kNumberingTop + 4, cancelBox);
  PlaceOkButton(kNumberingRight - 48, kNumberingTop + 4, okBox);
  const std::pair<int, int16_t> captions[] = {{kScaleNumberingFirstRow, kNumberingFirstCaption},
                                              {kScaleNumberingStepRow, kNumberingStepCaption},
                                              {kNumberingCountRow, kNumberingCountCaption},
                                              {kNumberingFirstLabelRow, kNumberingFirstLabelCaption},
                                              {kNumberingLastLabelRow, kNumberingLastLabelCaption}};
  for (const auto& [row, caption] : captions) {
    SetPenColor(kFieldRestText);
    // Rows are 16 pixels high, and the caption sits 4 pixels below the row's top: row 5 is drawn
    // at y = 84.
    DrawScreenText(8, row * 16 + 4, GetMessageText(caption, -(kNumberingValueColumn - 2)));
  }
}

// RunLabelNumberingDialog: first number and step from block 4; true with
// both stored back when confirmed.
bool RunLabelNumberingDialog(int32_t& first, int32_t& step) {
  TScaleParams block;
  ReadScaleParamsFromBlock(block);
  // The unary plus makes a temporary copy of the field, so std::clamp, which takes references,
  // does not bind to the field in the record.
  first = std::clamp(+block.firstNumber, -kNumberingLimit, kNumberingLimit);
  step = std::clamp(+block.numberStep, -kNumberingLimit, kNumberingLimit);
  const int n = LabelCount();
  const auto keptCursorMode = CursorMode;
  TPopupFrame frame{};
  frame.left = kNumberingLeft;
  frame.right = kNumberingRight;
  frame.top = kNumberingTop;
  frame.bottom = kNumberingBottom;
  frame.lines = int16_t(LinesForHeight(kNumberingBottom - kNumberingTop + 1));
  OpenPopupFrame(frame);
  ShowArrowCursor();
  TBox cancelBox{}, okBox{};
  DrawNumberingPanel(cancelBox, okBox);
  DrawNumberingValues(first, step, n);
  // The clickable area covers the two editable rows only: x from 240 to 303 and y from 80 to 111.
  // The count and the first and last label rows below are display only.
  const TScaleRowsArea rows{kNumberingValueColumn * 8, kScaleNumberingFirstRow * 16, (kNumberingValueColumn + 8) * 8 - 1,
                            (kScaleNumberingStepRow + 1) * 16 - 1};
  const bool accepted = RunScalePanelRows(
      kScaleNumberingFirstRow, kScaleNumberingFirstRow, kScaleNumberingStepRow, rows, cancelBox, okBox,
      [&](int row) {
        uint8_t exitCode = 0;
        // The fields write straight into the caller's variables, so these may have changed even
        // when the panel is cancelled. The caller must use them only when the result is true.
        int32_t& value = row == kScaleNumberingFirstRow ? first : step;
        EditLongField(value, kNumberingLimit, -kNumberingLimit, kNumberingValueColumn, row, exitCode);
        // Redrawn after each field, so that the last label's number follows the new first number
        // or step.
        DrawNumberingValues(first, step, n);
        return exitCode;
      },
      NextScaleNumberingRow);
  ClosePopupFrame(frame);
  CursorMode = keptCursorMode;
  WaitForMouseRelease();
  if (!accepted) return false;
  // Read again just before storing, so that only the two number fields differ from what the block
  // holds at this moment.
  ReadScaleParamsFromBlock(block);
  block.firstNumber = first;
  block.numberStep = step;
  StoreScaleParamsInBlock(block);
  return true;
}

}  // namespace

int NextScaleNumberingRow(int row, uint8_t exitCode) {
  if (exitCode == 2 || exitCode == 5 || exitCode == 7) ++row;
  if (exitCode == 4 || exitCode == 6) --row;
  // Keeps the cursor within the two rows: Down on row 6 gives 7, which is brought back to 6.
  return std::clamp(row, kScaleNumberingFirstRow, kScaleNumberingStepRow);
}

int ScaleLabelTextStep(uint8_t exitCode) {
  if (exitCode == 4 || exitCode == 7) return -1;
  if (exitCode == 5 || exitCode == 6) return 1;
  return 0;
}

// The old label loses its highlight before the index changes, because the drawing helpers work on
// the current label.
void StepScaleLabel(int direction) {
  const int target = ScaleRun.currentLabel + direction;
  if (target < 0 || target >= LabelCount()) return;
  UnhighlightLabel();
  ScaleRun.currentLabel = int16_t(target);
  HighlightLabel();
}

// Writes the value as given, without limits and without drawing. The caller clamps it, erases the
// label before and highlights it after.
void SetScaleLabelValue(int code, float value) {
  const TLabelValueRow* row = FindLabelValueRow(code);
  assert(row != nullptr);
  // Codes 1324 and 1325 also set the label's kind; the other codes leave the kind alone.
  const uint8_t kind = code == 1324 ? 'V' : code == 1325 ? 'B' : 0;
  ApplyToCurrentAndEmptyLabels([&](TTextParams& label) {
    SetLabelValue(label, *row, value);
    if (kind != 0) label.kind = kind;
  });
}

void ApplyScaleLabelFont(const std::string& font) {
  // One byte of the field holds the length, so a longer name is cut to the space that is left.
  const size_t n = std::min<size_t>(font.size(), sizeof(TTextParams::fontName) - 1);
  // Only the current label is erased here; the others that take the font have no text.
  EraseLabel();
  ApplyToCurrentAndEmptyLabels([&](TTextParams& label) {
    std::memset(label.fontName, 0, sizeof label.fontName);
    label.fontName[0] = uint8_t(n);
    std::memcpy(label.fontName + 1, font.data(), n);
  });
  HighlightLabel();
}

void ApplyScaleLabelCase(uint8_t letter) {
  EraseLabel();
  ApplyToCurrentAndEmptyLabels([&](TTextParams& label) { label.capitals = letter; });
  HighlightLabel();
}

void ApplyLabelStyleToAll() {
  TScaleRun& s = ScaleRun;
  // All labels are painted out with their old looks first; once the style is copied, their old
  // shapes could no longer be computed.
  DrawScaleLabels(s.job, PaperColor, s.params.orientation, false, s.params.labelDistance);
  // A full copy, so that the loop can write to every label, the current one included, without
  // disturbing its source. Text and position are not copied and stay with each label.
  const TTextParams style = CurrentLabel();
  const int n = LabelCount();
  for (int i = 0; i < n; ++i) {
    TTextParams& l = s.job.labels[i];
    std::memcpy(l.fontName, style.fontName, sizeof l.fontName);
    l.capitals = style.capitals;
    l.height = style.height;
    l.kind = style.kind;
    l.widthFactor = style.widthFactor;
    l.textWidth = style.textWidth;
    l.slant = style.slant;
    l.spacing = style.spacing;
    l.alignment = style.alignment;
    l.direction = style.direction;
    l.layer = style.layer;
  }
  DrawScaleLabels(s.job, kScaleShowColour, s.params.orientation, false, s.params.labelDistance);
  HighlightLabel();
}

void ClearScaleLabelTexts(bool ask) {
  // With ask false the question is skipped; an answer of 0 leaves the labels unchanged.
  if (ask && AskYesNoMessage(kClearLabelsQuestion) == 0) return;
  TScaleRun& s = ScaleRun;
  // Painted out before clearing, since the texts are needed to cover the glyphs on the screen.
  DrawScaleLabels(s.job, PaperColor, s.params.orientation, false, s.params.labelDistance);
  for (int i = 0; i < LabelCount(); ++i) SetLabelText(s.job.labels[i], std::string());
  HighlightLabel();
}

// Steps currentLabel through all labels, because EraseLabel and RedrawScaleLabel act on the
// current one, and puts the index back at the end. Existing texts are replaced: first 10 and step
// -5 give "10", "5", "0", "-5".
void NumberScaleLabels(int32_t first, int32_t step) {
  TScaleRun& s = ScaleRun;
  const int16_t kept = s.currentLabel;
  for (int i = 0; i < LabelCount(); ++i) {
    s.currentLabel = int16_t(i);
    EraseLabel();
    SetLabelText(CurrentLabel(), std::to_string(int64_t(first) + int64_t(step) * i));
    RedrawScaleLabel(PaperColor, kScaleShowColour);
  }
  s.currentLabel = kept;
  HighlightLabel();
}

void HandleScaleLabelCommand(int code) {
  switch (code) {
    case 1320: ChooseScaleLabelFont(); break;
    case 1321: ChooseScaleLabelCase(); break;
    case 1322: case 1324: case 1325: case 1326: case 1327: EditScaleLabelValue(code); break;
    case 1344: case 1347: EditScaleLabelText(); break;
    case 1345: StepScaleLabel(-1); break;
    case 1346: StepScaleLabel(1); break;
    case 1523: ApplyLabelStyleToAll(); break;
    case 1524: ClearScaleLabelTexts(true); break;
    case 1530: {
      int32_t first = 0, step = 0;
      // Cancelling the panel skips the numbering, and the values it left in first and step are
      // dropped.
      if (RunLabelNumberingDialog(first, step)) NumberScaleLabels(first, step);
      break;
    }
    case -4: ShowScaleLabelValues(); break;
    case -3: UnhighlightLabel(); break;
    case -2: case -1: HighlightLabel(); break;
    default: break;
  }
}

// Each round shows the current label's values, waits for a command and runs it, until the leave
// command or a close request. View commands are handled here and followed by RefreshScaleLabels;
// codes without a case of their own go to HandleScaleLabelCommand.
void RunScaleLabelEditor() {
  TScaleRun& s = ScaleRun;
  // Without labels there is no current label to show or edit, so only a message appears.
  if (LabelCount() < 1) {
    ShowMessageNumber(kNoLabelsMessage);
    CommandWord = 0;
    ResetDrawingArea();
    return;
  }
  // The numbering panel reads and stores its numbers through the block, so the run's parameters
  // must be there before the loop starts.
  StoreScaleParamsInBlock(s.params);
  s.currentLabel = 0;
  HighlightLabel();
  CommandWord = 0;
  while (CommandWord != kLabelEditorLeave) {
    if (CloseRequested) break;
    ShowScaleLabelValues();
    WaitForMouseRelease();
    WaitForMenuCommand();
    // A close request with no command pending ends at once. If a command is pending it is still
    // carried out, and the test at the top of the loop ends the editor afterwards.
    if (CloseRequested && CommandWord == 0) break;
    if (RedrawRequested()) {
      RedrawFileView(kLabelViewFile, 2);
      RefreshScaleLabels();
      RedrawState = 0;
      // The pending command is dropped after a redraw; code 0 then falls through to the default
      // branch and does nothing.
      CommandWord = 0;
    }
    // Kept apart from CommandWord, which a handler may change while it runs.
    const uint16_t code = CommandWord;
    switch (code) {
      case 1092: RunSettingsDialog(); break;
      case 1102:
        RedrawFileView(kLabelViewFile, 2);
        RefreshScaleLabels();
        break;
      case 1105: case 1111:
        RedrawWithExtent(LayoutArea, 2);
        RefreshScaleLabels();
        break;
      case 1106:
        ZoomOutCurrentView(2);
        RefreshScaleLabels();
        break;
      case 1107:
        ZoomWindowCurrentView(2);
        RefreshScaleLabels();
        break;
      case 7926: SelectCurrentLayer(false); break;
      case kLabelEditorLeave: break;
      default: HandleScaleLabelCommand(code); break;
    }
    // Clears only the command just carried out. A different one set by a handler stays, and so
    // does the leave code, which the loop condition tests.
    if (CommandWord == code && code != kLabelEditorLeave) CommandWord = 0;
  }
  UnhighlightLabel();
  // Takes over what was stored in the block meanwhile, such as a new first number and step;
  // without it the run would go on with its old values.
  ReadScaleParamsFromBlock(s.params);
  CommandWord = 0;
  ResetDrawingArea();
}
