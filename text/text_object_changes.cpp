// Changing the marked text lines in one step and the fonts by height; see
// text_object_changes.h.
//
// Sections: the change record and its application; the parameter commands
// and their spin popup; the fonts-by-height dialog.
#include "text/text_object_changes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "commands/menu_pages.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "text/font_chooser.h"
#include "text/line_spacing_panel.h"
#include "text/text_editor.h"
#include "text/text_objects.h"
#include "text/text_option_pickers.h"
#include "text/text_paragraphs.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr int16_t kSizeFactorCaption = 8000;
constexpr int16_t kCapitalsCaption = 1302;
constexpr int16_t kDirectionCaption = 1303;
constexpr int16_t kAlignmentCaption = 245;
constexpr int kSpinCaptionMax = 9;

// The first byte holds the length and the characters follow it. A length beyond the field is cut
// to most, so the read stays inside the field.
std::string PascalText(const uint8_t* s, size_t most) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], most));
}

// The field must be most + 1 bytes long. It is zeroed first so that a shorter text leaves no
// remains of the old one behind it; a longer text is cut.
void SetPascalText(uint8_t* s, size_t most, const std::string& text) {
  const size_t n = std::min(text.size(), most);
  std::memset(s, 0, most + 1);
  s[0] = uint8_t(n);
  std::memcpy(s + 1, text.data(), n);
}

// --- the spin-edited values ---------------------------------------------------------------

struct TTemplateValue {
  uint16_t code;
  int row;        // character row of the popup
  float min, max;
  // The step for the value the popup opens with: small below the bound, large above.
  float smallStep, bound, largeStep;
  float bound2, largerStep;  // a third step above bound2 (0: none)
};

// One row for each command whose value is edited in the spin popup. For 1325, an opening value of
// 5 steps by 0.2, 50 by 1 and 150 by 5. Rows with equal small and large steps have a single step
// whatever the value.
constexpr TTemplateValue kTemplateValues[] = {
    {1322, 12, 0.1f, 9999.999f, 0.1f, 10, 0.5f, 0, 0},
    {1323, 13, 0.001f, 1000, 0.05f, 0, 0.05f, 0, 0},
    {1324, 14, -100, 100, 0.05f, 2, 0.1f, 0, 0},
    {1325, 15, -9999.999f, 9999.999f, 0.2f, 10, 1, 100, 5},
    {1326, 16, -50, 50, 1, 0, 1, 0, 0},
    {1327, 17, -100, 100, 0.05f, 5, 0.1f, 0, 0},
    {1329, 19, -9999.999f, 9999.999f, 0.5f, 50, 1, 0, 0},
    {1330, 20, -359.999f, 359.999f, 1, 0, 1, 0, 0},
};

// A null result tells EditTemplateValue that the command has no spin value, and it then returns
// without opening a popup.
const TTemplateValue* FindTemplateValue(uint16_t code) {
  for (const TTemplateValue& v : kTemplateValues)
    if (v.code == code) return &v;
  return nullptr;
}

// Goes by magnitude, so -150 steps like 150. The upper bound is tested first because a value
// beyond it is beyond the lower one too. A value exactly on a bound keeps the smaller step.
float StepForValue(const TTemplateValue& v, float value) {
  const float a = std::fabs(value);
  if (v.bound2 > 0 && a > v.bound2) return v.largerStep;
  return a > v.bound ? v.largeStep : v.smallStep;
}

// The template's value a command edits (the size factor for 1323). Read
// and written by value: the packed record's floats are not aligned.
float TemplateValue(const TTextParams& t, float factor, uint16_t code) {
  switch (code) {
    case 1322: return t.height;
    case 1323: return factor;
    case 1324: return t.widthFactor;
    case 1325: return t.textWidth;
    case 1326: return t.slant;
    case 1327: return t.spacing;
    case 1329: return t.radius;
    case 1330: return t.angle;
    default: return 0;
  }
}

// The cases must match those of TemplateValue, since a popup opens with what that function reads
// and writes back through this one.
void SetTemplateValue(TTextParams& t, float& factor, uint16_t code, float value) {
  switch (code) {
    case 1322: t.height = value; break;
    case 1323: factor = value; break;
    case 1324: t.widthFactor = value; break;
    case 1325: t.textWidth = value; break;
    case 1326: t.slant = value; break;
    case 1327: t.spacing = value; break;
    case 1329: t.radius = value; break;
    case 1330: t.angle = value; break;
    default: break;
  }
}

// One value through the spin popup, written into the template (or the
// factor) as it is stepped. True when it ended with OK; a cancel restores
// template and factor as they were when the popup opened.
bool EditTemplateValue(uint16_t code, TTextParams& t, float& factor) {
  const TTemplateValue* v = FindTemplateValue(code);
  if (v == nullptr) return false;
  const TTextParams keptTemplate = t;
  const float keptFactor = factor;
  const float start = TemplateValue(t, factor, code);
  TSpinValue spin;
  // A slant of 80 opens as 50, the edge of its range. A value that is not finite is replaced by
  // the minimum, because clamp would hand a NaN on unchanged.
  spin.value = std::isfinite(start) ? std::clamp(start, v->min, v->max) : v->min;
  spin.min = v->min;
  spin.max = v->max;
  spin.step = StepForValue(*v, spin.value);
  spin.decimals = 3;
  ShowSpinValuePopup(MaxX / 8, v->row, TextObjectSpinCaption(code), spin);
  WaitForMouseRelease();
  ClearKeyBuffer();
  do {
    HandleSpinValueEvent(spin);
    // A value is held back while editFlag is set; the write after the loop picks it up if the
    // popup ends with it accepted.
    if (spin.exitCode == 0 && spin.editFlag == 0) SetTemplateValue(t, factor, code, spin.value);
    // A request to close the program ends the loop with a code that takes the restoring path
    // below.
    if (CloseRequested && spin.exitCode == 0) spin.exitCode = 3;
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  // Exit code 2 accepts. Any other code undoes the values written live, in the template as well as
  // in the factor, since either may be the one edited.
  if (spin.exitCode != 2) {
    t = keptTemplate;
    factor = keptFactor;
    return false;
  }
  // Written once more because the loop skips the write as soon as an exit code is set, so the
  // final value may not have arrived yet.
  if (std::isfinite(spin.value)) SetTemplateValue(t, factor, code, std::clamp(spin.value, v->min, v->max));
  return true;
}

// The template edited by one command; the flags of what changed set.
void EditTemplate(uint16_t code, TTextParams& t, TTextParamChanges& c) {
  // Edits work on the template alone. The marked lines change later, when ApplyParameterChanges
  // copies the flagged fields, so a branch that returns without setting a flag leaves those fields
  // of the lines as they were.
  switch (code) {
    case 1320: {
      // The chooser works on a copy of the name; an empty one coming back means that nothing was
      // chosen.
      std::string name = PascalText(t.fontName, 12);
      ChooseFontFile(name, PascalText(t.text, kTextMaxChars));
      if (name.empty()) return;
      SetPascalText(t.fontName, 12, name);
      c.flags[kChangeFontName] = 1;
      return;
    }
    case 1321: {
      uint8_t letter = t.capitals;
      if (!BoolButtEin(kPickCapitals, GetMessageText(kCapitalsCaption, -39), letter)) return;
      t.capitals = letter;
      c.flags[kChangeCapitalsLetter] = 1;
      return;
    }
    case 1322:
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeTextHeight] = 1;
      return;
    // The factor needs no flag: a value other than 1 counts as pending by itself, and a cancel
    // puts the earlier factor back.
    case 1323: EditTemplateValue(code, t, c.sizeFactor); return;
    // The kind is set before the value and stays when the value is cancelled.
    case 1324:
      // V goes with the width factor and B, in the next case, with the text width. As the letter's
      // flag is already set, the marked lines receive the letter even when the value is cancelled.
      t.kind = 'V';
      c.flags[kChangeKindLetter] = 1;
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeTextWidthFactor] = 1;
      return;
    case 1325:
      t.kind = 'B';
      c.flags[kChangeKindLetter] = 1;
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeTextWidth] = 1;
      return;
    case 1326:
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeTextSlant] = 1;
      return;
    case 1327:
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeCharSpacing] = 1;
      return;
    case 1328: {
      uint8_t alignment = t.alignment;
      ChooseTextAlignment(GetMessageText(kAlignmentCaption, 8), alignment);
      // The chooser reports no outcome, so a change is recognised by comparing the value with the
      // one it started from.
      if (alignment == t.alignment) return;
      t.alignment = alignment;
      c.flags[kChangeAlignmentByte] = 1;
      return;
    }
    case 1329:
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeCircleRadius] = 1;
      return;
    case 1330:
      if (EditTemplateValue(code, t, c.sizeFactor)) c.flags[kChangeTextAngle] = 1;
      return;
    case 1331: {
      uint8_t letter = t.direction;
      if (!BoolButtEin(kPickDirection, GetMessageText(kDirectionCaption, -39), letter)) return;
      t.direction = letter;
      c.flags[kChangeCircleDirection] = 1;
      return;
    }
    case 1332: {
      // Held in a local variable because the packed record's float may be unaligned and cannot be
      // handed over for editing directly.
      float spacing = t.lineSpacing;
      EditLineSpacing(spacing, t.height);  // Esc keeps the last value edited: the lines are stacked either way
      t.lineSpacing = spacing;
      c.flags[kChangeLineSpacingStack] = 1;
      return;
    }
    default: return;
  }
}

}  // namespace

// --- the change record --------------------------------------------------------------------

bool IsTextChangePending(const TTextParamChanges& c) {
  // A factor of exactly 1 is the neutral value. The flags are numbered from 1 up to and including
  // kTextParamChangeFlags, so place 0 of the array is not looked at.
  if (c.sizeFactor != 1.0f) return true;
  for (int i = 1; i <= kTextParamChangeFlags; ++i)
    if (c.flags[i] != 0) return true;
  return false;
}

// The template began as a copy of the first marked line, so its unflagged fields are that line's
// own values. Copying only flagged ones lets a change of slant reach all marked lines while each
// keeps its font, height and position.
void CopyTemplateChanges(const TTextParams& t, const TTextParamChanges& c, TTextParams& p) {
  if (c.flags[kChangeFontName]) std::memcpy(p.fontName, t.fontName, sizeof p.fontName);
  if (c.flags[kChangeCapitalsLetter]) p.capitals = t.capitals;
  if (c.flags[kChangeTextHeight]) p.height = t.height;
  if (c.flags[kChangeKindLetter]) p.kind = t.kind;
  if (c.flags[kChangeTextWidthFactor]) p.widthFactor = t.widthFactor;
  if (c.flags[kChangeTextWidth]) p.textWidth = t.textWidth;
  if (c.flags[kChangeTextSlant]) p.slant = t.slant;
  if (c.flags[kChangeCharSpacing]) p.spacing = t.spacing;
  if (c.flags[kChangeAlignmentByte]) p.alignment = t.alignment;
  if (c.flags[kChangeCircleRadius]) p.radius = t.radius;
  if (c.flags[kChangeTextAngle]) p.angle = t.angle;
  if (c.flags[kChangeCircleDirection]) p.direction = t.direction;
  if (c.flags[kChangeLineSpacingStack]) p.lineSpacing = t.lineSpacing;
  if (c.flags[kChangeTextLayer]) p.layer = t.layer;
  // A factor that would carry the height out of the valid heights stops at
  // their edge: a line out of range would vanish from the drawing.
  const double h = double(p.height) * double(c.sizeFactor);
  // Comes after the height copy, so a new height is scaled too: 10 with a factor of 1.5 becomes
  // 15. With a factor of 1 the clamp still applies, and a product that is not finite leaves the
  // height alone.
  if (std::isfinite(h)) p.height = float(std::clamp(h, double(kLeastTextHeight), double(kLargestTextHeight)));
}

// Goes through the marked lines in marking order, which is also the order of stacking when the
// line spacing changed. Returns false without touching the job when nothing is pending.
bool ApplyParameterChanges(const TTextParams& templ, const TTextParamChanges& changes) {
  if (!IsTextChangePending(changes)) return false;
  TTextParams previous{};
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    // Line numbers count from 1; a mark outside the present lines is passed over.
    if (n < 1 || n > TextObjectCount()) continue;
    TTextParams p;
    ReadTextObjectParams(n, p);
    CopyTemplateChanges(templ, changes, p);
    // The first marked line keeps its position and is the anchor for those stacked after it.
    if (changes.flags[kChangeLineSpacingStack] && i > 0) {
      float x = p.x, y = p.y;
      ComputeNextLinePosition(previous, p, x, y);
      if (std::isfinite(x) && std::isfinite(y)) {
        p.x = x;
        p.y = y;
      }
    }
    PlaceAndWriteTextObject(n, p, true);
    // Kept with its new position, so the third line is stacked on the moved second line and not on
    // the place the second line had before.
    previous = p;
  }
  return true;
}

// Takes the caption from the side menu line that carries the same command number, so popup and
// menu show the same words. The size factor is looked up as a message instead. The result is empty
// when no menu line matches.
std::string TextObjectSpinCaption(uint16_t code) {
  std::string caption;
  if (code == 1323) {
    caption = GetMessageText(kSizeFactorCaption, -39);
  } else {
    TMenuPage page;
    ReadMenuPage(kTextEditorSideMenu, page);
    for (const TMenuLine& line : page.lines) {
      if (DecodeMenuLineNumber(line) != code) continue;
      caption = MenuLineCaption(line);
      break;
    }
  }
  // What follows a colon is dropped and the rest cut to nine characters: "Height: 10" gives
  // "Height", "Linespacing:" gives "Linespaci".
  const size_t colon = caption.find(':');
  if (colon != std::string::npos) caption.resize(colon);
  if (caption.size() > size_t(kSpinCaptionMax)) caption.resize(kSpinCaptionMax);
  return caption;
}

bool RunChangeMarkedTextParameters(uint16_t code) {
  if (TextObjectMarks.count <= 0 || code < 1320 || code > 1332) return false;
  // Taken before the editing starts, so the snapshot exists even when the user then cancels; it
  // has to precede the first line written.
  TakeUndoSnapshot(kUndoTextJob);
  TTextParams templ;
  // The first marked line supplies the values the popups open with, whatever the other marked
  // lines hold.
  ReadTextObjectParams(TextObjectMarks.lines[0], templ);
  TTextParamChanges changes;
  EditTemplate(code, templ, changes);
  return ApplyParameterChanges(templ, changes);
}

// --- fonts by height -----------------------------------------------------------------------

void ReadFontByHeight(TFontByHeight& fonts) {
  // Starts as zeros so that bytes the call leaves unfilled still have a defined value. The font
  // settings are a part of this larger block, at their own offset.
  uint8_t block[177] = {};
  GetParamBlock(kTextObjectParamBlock, block, sizeof block);
  std::memcpy(&fonts, block + kFontByHeightOffset, sizeof fonts);
  // A length byte beyond the field reads as the field's 12 characters.
  for (uint8_t* s : {fonts.font1, fonts.font2, fonts.font3}) s[0] = std::min<uint8_t>(s[0], 12);
}

void WriteFontByHeight(const TFontByHeight& fonts) {
  uint8_t block[177] = {};
  // The block is read before it is written because the bytes around the font settings belong to
  // other settings and must survive.
  GetParamBlock(kTextObjectParamBlock, block, sizeof block);
  std::memcpy(block + kFontByHeightOffset, &fonts, sizeof fonts);
  PutParamBlock(kTextObjectParamBlock, block, sizeof block);
}

// Each limit belongs to the font below it. With limits 5 and 10, a height of 5 takes the first
// font, 5.1 and 10 the second, and 10.1 the third.
const uint8_t* FontForTextHeight(const TFontByHeight& fonts, float height) {
  if (height <= fonts.lowerLimit) return fonts.font1;
  if (height <= fonts.upperLimit) return fonts.font2;
  return fonts.font3;
}

void ApplyFontsByHeight(const TFontByHeight& fonts) {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    if (n < 1 || n > TextObjectCount()) continue;
    TTextParams p;
    ReadTextObjectParams(n, p);
    const uint8_t* font = FontForTextHeight(fonts, p.height);
    // An empty font name would leave the line without a font: it keeps its own.
    if (font[0] != 0) SetPascalText(p.fontName, 12, PascalText(font, 12));
    // The line is placed again because its box depends on the font.
    PlaceAndWriteTextObject(n, p, true);
  }
}

namespace {

constexpr int16_t kFontPanelTitle = 677;
constexpr int16_t kFontPanelLabel = 678;
constexpr int16_t kCorrectQuestion = 679;
constexpr int16_t kLimitsWrong = 680;
constexpr int kFontPanelWidth = 400;
constexpr int kFontPanelHeight = 110;
constexpr int kFontPanelTop = 48;
// A character row is 16 pixels high, so the three rows from here cover pixels 96 to 143, within a
// panel that reaches from 48 to 157.
constexpr int kFontPanelFirstRow = 6;
constexpr int kFontButtonCells = 8;
constexpr float kLimitMin = 0.1f;
constexpr float kLimitMax = 9999.999f;
constexpr int16_t kFontPanelTextColour = 274;

// The fields in their order of editing.
enum TFontPanelField { kLowerField = 0, kFont1Field, kUpperField, kFont2Field, kFont3Field, kFontFieldCount };

// The columns count character cells of 8 pixels, while the frame and the button boxes are in
// pixels; drawing and hit tests multiply the columns by 8.
struct TFontPanel {
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  int labelColumn = 0, limitColumn = 0, fontColumn = 0;
};

// A limit shares its row with the font used up to it. The third font stands alone in the last row,
// as it has no upper limit.
int FieldRow(int field) {
  switch (field) {
    case kLowerField:
    case kFont1Field: return kFontPanelFirstRow;
    case kUpperField:
    case kFont2Field: return kFontPanelFirstRow + 1;
    default: return kFontPanelFirstRow + 2;
  }
}

bool IsLimitField(int field) { return field == kLowerField || field == kUpperField; }

// Whatever is not the first or second font field yields the third font, so callers sort out the
// limit fields beforehand with IsLimitField.
uint8_t* FontOfField(TFontByHeight& f, int field) {
  return field == kFont1Field ? f.font1 : field == kFont2Field ? f.font2 : f.font3;
}

// The font's file name without extension, padded and cut to 8 characters.
std::string FontButtonText(const uint8_t* font) {
  std::string name = PascalText(font, 12);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // The fixed width lets a short name cover a longer one drawn before it, and it matches the width
  // that FieldAtMouse tests.
  name.resize(kFontButtonCells, ' ');
  return name;
}

// Passing -1 as the current field draws every font button at rest.
void DrawFontPanelValues(const TFontPanel& p, const TFontByHeight& f, int current) {
  for (int field = 0; field < kFontFieldCount; ++field) {
    const int row = FieldRow(field);
    if (IsLimitField(field)) {
      const float v = field == kLowerField ? f.lowerLimit : f.upperLimit;
      DrawPlainCellButton(p.limitColumn, row, FormatRealText(8, 3, v), kFieldRestText, kFieldRestBox);
    } else {
      // FontOfField hands out a writable pointer, so the constant settings are copied before it is
      // called.
      TFontByHeight copy = f;
      DrawCellButton(p.fontColumn, row, FontButtonText(FontOfField(copy, field)), field == current,
                     kFieldRestText, kFieldRestBox);
    }
  }
}

void DrawFontPanel(TFontPanel& p) {
  const TPopupFrame& fr = p.frame;
  DrawGreyDialogPanel(fr.left, fr.top, fr.right, GetMessageText(kFontPanelTitle, -30), fr.bottom);
  // Besides drawing, these calls fill the boxes that the dialog tests clicks against, so the panel
  // has to be drawn before the first field is edited.
  PlaceCancelButton(fr.right - 26, fr.top + 4, p.cancelBox);
  PlaceOkButton(fr.right - 48, fr.top + 4, p.okBox);
  for (int row = kFontPanelFirstRow; row < kFontPanelFirstRow + 3; ++row) {
    SetPenColor(kFontPanelTextColour);
    DrawScreenText(p.labelColumn * 8, row * 16 + 12, GetMessageText(kFontPanelLabel, -20));
  }
}

// The field under a click, -1 none.
int FieldAtMouse(const TFontPanel& p) {
  for (int field = 0; field < kFontFieldCount; ++field) {
    const int column = IsLimitField(field) ? p.limitColumn : p.fontColumn;
    const int row = FieldRow(field);
    // The right and bottom edges are included, hence the -1 and +15: column 106 in row 6 covers x
    // 848 to 911 and y 96 to 111.
    if (IsMouseInRect(column * 8, row * 16, (column + kFontButtonCells) * 8 - 1, row * 16 + 15)) return field;
  }
  return -1;
}

// A font button as the current field: Enter or a click on it opens the
// chooser; the other keys move on as a field's exit code does.
void EditFontButton(TFontPanel& p, TFontByHeight& f, int field, uint8_t& exitCode) {
  DrawFontPanelValues(p, f, field);
  // The codes are those the dialog loop sorts out for both sorts of field: 2 done or clicked, 3
  // cancel, 4 up, 5 down or Tab, 6 page down, 7 page up. Zero keeps this loop waiting.
  exitCode = 0;
  bool choose = false;
  while (exitCode == 0 && !CloseRequested) {
    PollGraphicCursor();
    if (GetMouseButtonState() == 2) {
      if (FieldAtMouse(p) == field) {
        // Waiting here keeps the click that opened the chooser from being taken for a click inside
        // it.
        WaitForMouseRelease();
        choose = true;
        break;
      }
      // The button is left pressed on purpose: the dialog sees it still down, takes the exit for a
      // click and looks up what was hit.
      exitCode = 2;
      break;
    }
    if (GetMouseButtonState() == 4) {
      exitCode = 3;
      break;
    }
    if (!PollKeyPressed()) continue;
    const uint8_t key = ReadNextKey();
    if (key == 13) {
      choose = true;
      break;
    }
    if (key == 27) exitCode = 3;
    else if (key == 9) exitCode = 5;
    else if (key == 0) {
      // The second code of a two-part key. One that is not listed gives 0, and the waiting goes
      // on.
      const uint8_t scan = ReadNextKey();
      exitCode = scan == kScanUp ? 4 : scan == kScanDown ? 5 : scan == kScanPgDn ? 6 : scan == kScanPgUp ? 7 : 0;
    }
  }
  if (CloseRequested && exitCode == 0) exitCode = 3;
  if (choose) {
    uint8_t* font = FontOfField(f, field);
    std::string name = PascalText(font, 12);
    ChooseFontFile(name, std::string());
    if (!name.empty()) SetPascalText(font, 12, name);
    // Set whether or not a font was chosen, so the dialog moves on to the next field after the
    // chooser closes.
    exitCode = 2;
  }
  DrawFontPanelValues(p, f, -1);
}

// The dialog; true when it ended with OK and the limits are usable.
bool EditFontsByHeight(TFontByHeight& f) {
  TFontPanel p;
  TPopupFrame& fr = p.frame;
  // Rounded down so that the panel ends on a cell boundary: a last x of 1003 gives a right edge of
  // 999, a left edge of 600 and columns 76, 96 and 106. In a very narrow drawing area the left
  // edge would fall below 0 and is held there.
  fr.right = int16_t(std::max(kFontPanelWidth - 1, int(DrawingAreaLastX)) / 8 * 8 - 1);
  fr.left = int16_t(std::max(0, fr.right + 1 - kFontPanelWidth));
  fr.top = int16_t(kFontPanelTop);
  fr.bottom = int16_t(fr.top + kFontPanelHeight - 1);
  fr.lines = int16_t(kFontPanelHeight / 16 + 1);
  p.labelColumn = fr.left / 8 + 1;
  p.limitColumn = p.labelColumn + 20;
  p.fontColumn = p.limitColumn + 10;
  OpenPopupFrame(fr);
  ShowArrowCursor();
  DrawFontPanel(p);
  DrawFontPanelValues(p, f, -1);
  int field = kLowerField;
  bool ok = false, done = false;
  while (!done && !CloseRequested) {
    uint8_t exitCode = 0;
    if (IsLimitField(field)) {
      // Edited as a copy: the packed record's floats are not aligned.
      float v = field == kLowerField ? f.lowerLimit : f.upperLimit;
      // A stored limit that is not finite is replaced before editing, so the field opens with a
      // usable number.
      if (!std::isfinite(v)) v = kLimitMin;
      EditRealField(v, p.limitColumn, FieldRow(field), kLimitMax, kLimitMin, 3, exitCode);
      if (field == kLowerField) f.lowerLimit = v;
      else f.upperLimit = v;
      DrawFontPanelValues(p, f, -1);
    } else {
      EditFontButton(p, f, field, exitCode);
    }
    // Code 2 stands for a click as well as for Enter; the button still being down tells the two
    // apart.
    if (exitCode == 2 && MouseButtonState == 2) {
      // A click ended the field: OK, Cancel or another field.
      if (IsClickInBox(p.okBox) || IsClickInBox(p.cancelBox)) {
        ok = IsClickInBox(p.okBox);
        done = true;
      } else {
        const int hit = FieldAtMouse(p);
        WaitForMouseRelease();
        if (hit >= 0) field = hit;
      }
    } else if (exitCode == 2) {
      // Enter follows the order of the enum, and after the third font it goes to the upper limit.
      field = field == kFont3Field ? kUpperField : field + 1;
    } else if ((exitCode == 4 || exitCode == 7) && field == kUpperField) {
      field = kLowerField;
    } else if ((exitCode == 5 || exitCode == 6) && field == kLowerField) {
      field = kUpperField;
    } else if (exitCode == 3) {
      done = true;
    } else if (exitCode == 8) {
      // Code 8 accepts the whole dialog from within a limit field; EditFontButton does not produce
      // it.
      ok = done = true;
    }
    // Checked only on acceptance. The negated comparison refuses equal limits, such as 5 and 5,
    // and also a NaN. On answer 1 the dialog resumes at the lower limit; any other answer ends it
    // as not accepted.
    if (done && ok && (!(f.lowerLimit < f.upperLimit) || f.upperLimit >= kLimitMax)) {
      uint8_t answer = 0;
      AskYesNoTwoLines(GetMessageText(kLimitsWrong, -39), GetMessageText(kCorrectQuestion, -39), answer);
      if (answer == 1) {
        done = ok = false;
        field = kLowerField;
      } else {
        ok = false;
      }
    }
  }
  ClosePopupFrame(fr);
  WaitForMouseRelease();
  return ok;
}

}  // namespace

// The settings are stored before the outcome is looked at, while the undo snapshot and the changes
// to the marked lines follow only after OK.
void RunFontByHeight() {
  if (TextObjectMarks.count <= 0) {
    ShowMessageNumber(1249);
    return;
  }
  TFontByHeight fonts;
  ReadFontByHeight(fonts);
  const bool ok = EditFontsByHeight(fonts);
  // The block keeps the values as edited, also after Cancel.
  WriteFontByHeight(fonts);
  SaveParamFileSafely();
  if (!ok) return;
  TakeUndoSnapshot(kUndoTextJob);
  ApplyFontsByHeight(fonts);
}
