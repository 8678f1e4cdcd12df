// The generic input form.
//
// Sections: display texts; layout; drawing; the field editors by kind; the
// run (editing, navigation, ending); the wrappers; the picture card.
#include "ui/input_form.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/field_choice_list.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "ui/ui_hooks.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

// Runs a modal form of captioned fields on a grid of 8 x 16 pixel cells. LayOutForm measures the
// caller's fields and places the frame; DrawForm then paints it and sets the button boxes, so both
// must run before a click is tested. EditInputForm loops over one cycle: edit the current field,
// let HandleFormClick turn a left click into an exit code or a new field, then let StepFormField
// act on the code. One TFormLayout is shared by drawing, hit tests and editors. The outcome goes
// back through the entry kInputResultEntry of the same array, and choice lists are deleted when
// the run ends.
void (*ToolChooserHook)() = nullptr;
// Carries the number both ways: StepFormField stores the field's value here before calling
// ToolChooserHook and copies it back to the field afterwards. With no hook set the number comes
// back as it went in.
int16_t ToolChooserNumber = 0;
// Fills the record for a tool number. While it is null, the profile beside the picture is drawn
// from an empty record.
void (*ToolRecordReader)(TToolRecord&, int32_t) = nullptr;
// Bit 0 decides what a redraw request does to an open form: when set, the form ends with code 3;
// when clear, it is painted again and editing goes on.
uint8_t SettingsWindowFlags = 0;

namespace {

constexpr int kTitleStripHeight = 22;

// Halves go to the even neighbour in the default rounding mode (2.5 gives 2, 3.5 gives 4). NaN and
// infinities give 0, and the clamp comes before the cast because converting a double outside the
// int32_t range is undefined.
int32_t RoundValue(float v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(double(v));
  return int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

// Navigation, clicks and the main loop all ask this before opening an editor. An 'A' field counts
// only with a list attached, since EditChoiceInForm dereferences choiceList without a test.
bool IsEditableField(const TInputField& f) {
  switch (f.kind) {
    case 'I': case 'S': case 'L': case 'W': case 'T': case 'B': case 'D': return true;
    case 'A': return f.choiceList != nullptr;
    default: return false;  // 'F' and unknown kinds have no editor
  }
}

// Pads on the left and never shortens; a text already wider than width passes unchanged.
std::string RightAligned(std::string text, int width) {
  if (int(text.size()) < width) text.insert(0, size_t(width - int(text.size())), ' ');
  return text;
}

}  // namespace

// --- display texts ------------------------------------------------------------------------------

std::string FormatInputFieldText(const TInputField& f, int width) {
  // Numbers are padded to the field's own width first and cut to the caller's width only at the
  // end, so a narrower request keeps the left part of the text.
  const int own = std::max<int>(f.width, 1);
  std::string text;
  switch (f.kind) {
    case 'S': text = RightAligned(FormatRealText(own, f.decimals, f.value), own); break;
    case 'I': text = RightAligned(FormatLongText(RoundValue(f.value), own), own); break;
    case 'L':
    case 'W':
      text = RightAligned(FormatLongText(RoundValue(f.value), own), own);
      // The mark overwrites the first character instead of being put in front, so the length stays
      // the same: "  5" becomes "# 5", but a full "123" becomes "#23". EditNumberInForm therefore
      // must not parse a text that was left unedited.
      if (!text.empty()) text[0] = '#';
      break;
    case 'B':
    case 'D': text = GetMessageText(f.value == 1.0f ? 100 : 101, 5); break;
    case 'F':
    case 'T': text = f.valueText; break;
    case 'A':
      if (f.choiceList != nullptr) text = FieldChoiceOption(*f.choiceList, RoundValue(f.value));
      break;
    default: break;
  }
  // A negative width asks for the whole text.
  if (width >= 0 && int(text.size()) > width) text.resize(size_t(width));
  return text;
}

// Rounds halves away from zero (2.5 gives 3), unlike RoundValue. The previous number stands when
// the field holds NaN or an infinity.
int16_t RoundedFieldValue(const TInputField& field, int16_t previous) {
  return std::isfinite(field.value) ? int16_t(std::lround(field.value)) : previous;
}

float TakenFieldValue(const TInputField& field, float previous) {
  return std::isfinite(field.value) ? field.value : previous;
}

// Only exactly 1 is yes, the same test that picks the displayed text; every other value, NaN
// included, gives 'N'.
uint8_t YesNoFieldValue(const TInputField& field) { return field.value == 1.0f ? 'J' : 'N'; }

namespace {

// --- layout -------------------------------------------------------------------------------------

struct TFormLayout {
  int n = 0;
  int captionWidth = 15, valueWidth = 8;
  bool hasPicture = false;
  int pictureRows = 0;
  int toolIndex = -1;  // field holding the tool number shown, -1 none
  int rows = 0;
  // 1 to 9 choose a place in a 3 x 3 grid, read row by row; other values centre the form. 0 also
  // stops the title strip from dragging it.
  int placement = 0;
  // 1 and 2 put a picture button in the title strip; kFormScrollBar and kFormScrollArrows put four
  // arrows beside the fields. Only kFormScrollBar also lets the keys run past the first or last
  // field and end the form.
  int arrowButton = 0;
  // Field positions are computed from this frame at each use, while the button boxes below hold
  // fixed coordinates and have to be moved along with it.
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{}, arrowBox{};
  TBox scroll[4]{};     // the scroll bar's arrows: one back, a page back, a page on, one on
  int scrollArrow = 0;  // the arrow that ended the form
};

bool HasScrollBar(const TFormLayout& L) {
  return L.arrowButton == kFormScrollBar || L.arrowButton == kFormScrollArrows;
}

// A cell number, not pixels. Captions start one cell inside the frame and one blank cell follows
// them: with left 80 and captionWidth 15, captions fill cells 11 to 25 and values start at 27.
int ValueColumn(const TFormLayout& L) { return L.frame.left / 8 + L.captionWidth + 2; }
// Two rows are kept for the title, then come the picture rows. Like the column, this relies on the
// frame's corner lying on the cell grid.
int FirstFieldRow(const TFormLayout& L) { return L.frame.top / 16 + 2 + L.pictureRows; }
int PictureAreaBottom(const TFormLayout& L) { return L.frame.top + 29 + 16 * L.pictureRows; }

// Cells of field i's value (0-based) and where they start.
int FieldCells(const TFormLayout& L, const TInputField& f) {
  return std::clamp<int>(f.width, 1, L.valueWidth);
}
// Narrow fields are pushed right so that all values end in the same column: with values from cell
// 27 and valueWidth 8, a field of 3 cells starts at 32.
int FieldColumn(const TFormLayout& L, const TInputField& f) {
  return ValueColumn(L) + L.valueWidth - FieldCells(L, f);
}
int FieldRow(const TFormLayout& L, int i) { return FirstFieldRow(L) + i; }

// Works in a fixed order, since each step needs the one before: column widths, picture room, row
// count, then the frame. It also changes the caller's fields by cutting captions and texts that
// are too long.
void LayOutForm(TFormLayout& L, const std::string& title, TInputField (&fields)[kInputFieldEntries]) {
  L.captionWidth = 15;
  L.valueWidth = 8;
  for (int i = 0; i < L.n; ++i) {
    TInputField& f = fields[i];
    if (f.caption.size() > size_t(kInputCaptionMax)) f.caption.resize(kInputCaptionMax);
    L.captionWidth = std::max(L.captionWidth, int(f.caption.size()));
    L.valueWidth = std::max(L.valueWidth, int(f.width));
  }
  L.valueWidth = std::min(L.valueWidth, kInputTextMax);
  // A long title widens the caption column, not the values: 30 characters with valueWidth 8 make
  // captionWidth 22.
  if (int(title.size()) > L.valueWidth + L.captionWidth) L.captionWidth = int(title.size()) - L.valueWidth;
  // EditInputForm takes its copy of the texts after this cut, so the cut alone is not reported as
  // a change.
  for (int i = 0; i < L.n; ++i)
    if (fields[i].valueText.size() > size_t(L.valueWidth)) fields[i].valueText.resize(size_t(L.valueWidth));

  int pictureWidth = 0, pictureHeight = 0;
  bool toolField = false;
  L.toolIndex = -1;
  for (int i = 0; i < L.n; ++i) {
    const TInputField& f = fields[i];
    if (!f.pictureName.empty()) {
      pictureWidth = std::max<int>(pictureWidth, f.pictureWidth);
      pictureHeight = std::max<int>(pictureHeight, f.pictureHeight);
    }
    // The first field marked as a tool field supplies the number for the profile; later ones are
    // ignored.
    if (f.toolField == 1 && L.toolIndex < 0) {
      L.toolIndex = i;
      toolField = true;
    }
  }
  L.hasPicture = pictureWidth >= 2 && pictureHeight >= 2;
  L.pictureRows = 0;
  if (L.hasPicture) {
    // Both sizes round up to whole cells: a picture of 100 x 100 pixels takes 13 columns and 7
    // rows.
    int columns = (pictureWidth + 7) / 8;
    L.pictureRows = (pictureHeight + 15) / 16;
    if (toolField) {
      // Room for the tool profile, which DrawPictureArea paints 104 pixels wide and 142 high: 13
      // columns are 104 pixels, 9 rows are 144.
      columns += 13;
      L.pictureRows = std::max(L.pictureRows, 9);
    }
    L.captionWidth = std::max(L.captionWidth, columns - L.valueWidth - 2);
  }
  // Three rows are added for the title and the margins. Five fields without a picture give 8 rows
  // and a height of 120 pixels.
  L.rows = L.n + 3 + L.pictureRows;

  // The scroll bar stands right of the values.
  const int width = (L.captionWidth + 3 + L.valueWidth) * 8 + (HasScrollBar(L) ? kScrollBarRoom : 0);
  const int height = L.rows * 16 - 8;
  int16_t centreX = 0, centreY = 0;
  GetWindowCentreCell(centreX, centreY);
  int rowOf = 1, columnOf = 1;
  if (L.placement >= 1 && L.placement <= 9) {
    // Placement 6, for example, gives row 1 and column 2: halfway down at the right edge.
    rowOf = (L.placement - 1) / 3;
    columnOf = (L.placement - 1) % 3;
  }
  int left = columnOf == 0 ? DrawingArea.x1 : columnOf == 1 ? centreX - width / 2 : MaxX - width;
  int top = rowOf == 0 ? DrawingArea.y1 : rowOf == 1 ? centreY - L.rows * 8 : MaxY - height;
  // Rounds down to a multiple of 8 across and 16 down, because fields are drawn by cell number
  // while frame and boxes use pixels; off the grid the two would drift apart. 645 becomes 640.
  // Negative positions are raised to 0 first.
  left = std::max(left, 0) / 8 * 8;
  top = std::max(top, 0) / 16 * 16;
  L.frame = TPopupFrame{};
  L.frame.left = int16_t(left);
  L.frame.top = int16_t(top);
  L.frame.right = int16_t(left + width);
  L.frame.bottom = int16_t(top + height);
  L.frame.lines = int16_t(L.rows);
  L.frame.grid = 1;
}

// The caption's room in line i: from its cell to the value's white field.
TBox FieldCaptionBox(const TFormLayout& L, int i) {
  const int row = FieldRow(L, i);
  return TBox{1, int16_t((L.frame.left / 8 + 1) * 8), int16_t(16 * row), int16_t(ValueColumn(L) * 8 - 3),
              int16_t(16 * row + 15)};
}
TBox FieldValueBox(const TFormLayout& L, int i) {
  const int row = FieldRow(L, i);
  return TBox{1, int16_t(ValueColumn(L) * 8 - 2), int16_t(16 * row + 2),
              int16_t(L.frame.right - 6 - (HasScrollBar(L) ? kScrollBarRoom : 0)), int16_t(16 * row + 17)};
}

// The scroll bar's four arrows beside the field lines, as DrawScrollBarButtons
// places them (double arrows page, single ones step by one).
void LayOutScrollBar(TFormLayout& L) {
  for (TBox& b : L.scroll) b = TBox{};
  if (!HasScrollBar(L)) return;
  const int right = L.frame.right - 6, d = kScrollBarButton;
  const int top = 16 * FirstFieldRow(L) + 2, bottom = 16 * (FirstFieldRow(L) + L.n) + 1;
  // The index is the arrow's meaning, not its place: from top to bottom stand 1, 0, 3 and 2.
  // Callers get this index back in the result entry, so a new arrangement must keep the numbers.
  L.scroll[1] = TBox{1, int16_t(right - d), int16_t(top), int16_t(right), int16_t(top + d)};
  L.scroll[0] = TBox{1, int16_t(right - d), int16_t(top + d), int16_t(right), int16_t(top + 2 * d)};
  L.scroll[3] = TBox{1, int16_t(right - d), int16_t(bottom - 2 * d), int16_t(right), int16_t(bottom - d)};
  L.scroll[2] = TBox{1, int16_t(right - d), int16_t(bottom - d), int16_t(right), int16_t(bottom)};
}

// --- drawing ------------------------------------------------------------------------------------

void DrawFieldValue(const TFormLayout& L, const TInputField& f, int i, bool highlighted = false) {
  const int cells = FieldCells(L, f);
  std::string text = FormatInputFieldText(f, cells);
  // Text kinds are filled with blanks on the right so that a shorter text covers what a longer one
  // left behind; numbers were already padded on the left.
  if (f.kind == 'T' || f.kind == 'F' || f.kind == 'A') text.resize(size_t(cells), ' ');
  if (CursorShown) EraseMouseCursor();
  int16_t ink = 274, box = 261;
  if (f.kind == 'L' || f.kind == 'W') {
    // Layer and 'W' fields show their number on the colour mapped to it, with an ink that
    // contrasts.
    box = MapLayerToColorIndex(RoundValue(f.value));
    ink = ContrastTextColor(RoundValue(f.value));
  }
  if (highlighted) std::swap(ink, box);
  DrawCellButton(FieldColumn(L, f), FieldRow(L, i), text, false, ink, box);
  SetRopCopy();
}

void DrawFieldLine(const TFormLayout& L, const TInputField& f, int i) {
  const int row = FieldRow(L, i);
  WriteCellText(L.frame.left / 8 + 1, row, f.caption, false, 274, 274);
  const TBox value = FieldValueBox(L, i);
  DrawWhiteField(value.x1, value.y1, value.x2, value.y2, 0);
  DrawFieldValue(L, f, i);
}

// current counts from 1. The area is filled afresh each time, so moving to a field without a
// picture clears the one shown before.
void DrawPictureArea(const TFormLayout& L, const TInputField (&fields)[kInputFieldEntries], int current) {
  if (!L.hasPicture) return;
  const int x1 = L.frame.left + 6, y1 = L.frame.top + 29, x2 = L.frame.right - 6, y2 = PictureAreaBottom(L);
  if (CursorShown) EraseMouseCursor();
  FillColorRect(x1, y1, x2, y2, plat::Rgb(192, 192, 192));
  SetPenColor(274);
  DrawScreenLine(x1, y2, x2 + 1, y2);
  SetRopCopy();
  const TInputField& f = fields[current - 1];
  if (!f.pictureName.empty() && f.pictureWidth > 1 && f.pictureHeight > 1)
    DrawNamedPicture(f.pictureName, x1, y2 - f.pictureHeight, f.pictureWidth, f.pictureHeight, 0);
  if (L.toolIndex >= 0) {  // the tool's profile beside the picture
    TToolRecord tool{};
    if (ToolRecordReader != nullptr) ToolRecordReader(tool, RoundValue(fields[L.toolIndex].value));
    // HandleFormClick tests this same rectangle to open the tool chooser; change both together.
    DrawToolProfileHook(L.frame.right - 110, y2 - 143, L.frame.right - 6, y2 - 1, 0, tool);
  }
}

// The frame, the buttons and every field line (the screen under the form
// is saved by the caller).
void DrawForm(TFormLayout& L, const std::string& title, const TInputField (&fields)[kInputFieldEntries]) {
  // Also sets the OK, cancel, arrow and scroll boxes that HandleFormClick tests, so every newly
  // opened frame needs this call before clicks are read.
  std::string caption = title;
  TrimTrailingBlanks(caption);
  if (CursorShown) EraseMouseCursor();
  DrawDialogFrameWithButtons(L.frame, caption, false, L.cancelBox, L.okBox);
  L.arrowBox = TBox{};
  if (L.arrowButton == 1 || L.arrowButton == 2) {
    L.arrowBox.flag = 1;
    PlacePictureButton(L.arrowBox, L.frame.right - 70, L.frame.top + 4,
                       L.arrowButton == 1 ? "_BUPFEILAB" : "_BUPFEILAUF");
  }
  LayOutScrollBar(L);
  if (HasScrollBar(L))
    DrawScrollBarButtons(L.scroll[1].x2, L.scroll[1].y1, L.scroll[2].y2, kScrollBarButton, L.scroll[1], L.scroll[0],
                         L.scroll[3], L.scroll[2]);
  for (int i = 0; i < L.n; ++i) DrawFieldLine(L, fields[i], i);
  // The form has just been painted, so the request is settled here. EditInputForm notes it
  // separately and raises a redraw again when the form is gone. With bit 0 set the request stays
  // pending and ends the form.
  if (!(SettingsWindowFlags & 1) && RedrawRequested()) RedrawState = 0;
}

// The edges themselves do not count, and a box whose flag is not 1 never matches.
bool IsClickInside(const TBox& box) {
  return box.flag == 1 && MouseX > box.x1 && MouseX < box.x2 && MouseY > box.y1 && MouseY < box.y2;
}

// --- the field editors ----------------------------------------------------------------------------

// 'I', 'S', 'L' and 'W': the line editor on the display text, asked again
// while the number is outside the limits or cannot be read.
void EditNumberInForm(const TFormLayout& L, TInputField& f, int i, uint8_t& exitCode) {
  const int cells = FieldCells(L, f);
  const float before = f.value;
  for (;;) {
    const std::string shown = FormatInputFieldText(f, cells);
    std::string text = shown;
    EditTextField(FieldColumn(L, f), FieldRow(L, i), cells, 2, text, 261, 274, exitCode);
    // Stays 0 when the entry is unchanged and nothing is parsed, so such an entry goes straight to
    // the limit check.
    int16_t code = 0;
    // An entry left as it was shown keeps the value: the shown text may be
    // rounded or, in "L" and "W" fields, have lost a digit to the "#".
    const float typed = text == shown ? f.value : ParseNumberExpression(text, code);
    // Esc always leaves; an entry that is no number or lies outside the
    // limits is dropped and the field keeps the value it had.
    if (code != 0 || !std::isfinite(typed)) {
      if (exitCode == 3) {
        f.value = before;
        return;
      }
      continue;
    }
    // Stored before the limits are checked, so the next round shows the rejected number for
    // correction. With limits 1 to 20, typing 25 in an 'I' field asks again with 25 shown.
    f.value = typed;
    if (typed >= f.lowerLimit && typed <= f.upperLimit) return;
    if (exitCode == 3) {
      f.value = before;
      return;
    }
    // A 'W' field is asked again with the nearest allowed number instead: 25 against a limit of 20
    // comes back as 20, which can be confirmed as it stands. The inner max keeps the bounds
    // ordered, as std::clamp requires.
    if (f.kind == 'W') f.value = std::clamp(f.value, f.lowerLimit, std::max(f.lowerLimit, f.upperLimit));
  }
}

// 'B' and 'D': J, O or Y yes, N no; the text follows at once.
void EditYesNoInForm(const TFormLayout& L, TInputField& f, int i, uint8_t& exitCode) {
  exitCode = 0;
  DrawFieldValue(L, f, i, true);
  // The click that led to this field must be over first, or the loop would take it as a new one
  // and leave at once.
  WaitForMouseRelease();
  while (exitCode == 0) {
    PollMouseButtons();
    if (RedrawRequested() || CloseRequested) {
      exitCode = 3;
      break;
    }
    const uint8_t buttons = GetMouseButtonState();
    // The left button reports 2, the same code as Enter; HandleFormClick then looks at the mouse
    // state and replaces the code if something was hit.
    if (buttons == 2) exitCode = 2;
    else if (buttons == 1) exitCode = 9;
    else if (buttons >= 4) exitCode = 3;
    if (exitCode != 0) break;
    if (!PollKeyPressed()) {
      WaitForWindowMessage();
      continue;
    }
    uint8_t key = ReadNextKey();
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    switch (key) {
      case 0: MapExtendedKeyToExitCode(exitCode); break;
      case 9: exitCode = 5; break;
      case 13: exitCode = 2; break;
      case 27: exitCode = 3; break;
      case 'J': case 'O': case 'Y': f.value = 1.0f; break;
      case 'N': f.value = 0.0f; break;
      default: break;
    }
    DrawFieldValue(L, f, i, true);
    // Yes in a 'D' field needs no Enter: the code leaves this loop, and EditInputForm ends the
    // whole form on the same condition.
    if (f.kind == 'D' && f.value == 1.0f && exitCode == 0) exitCode = 2;
  }
}

void EditTextInForm(const TFormLayout& L, TInputField& f, int i, uint8_t& exitCode) {
  const int cells = FieldCells(L, f);
  std::string text = f.valueText;
  EditTextField(FieldColumn(L, f), FieldRow(L, i), cells, cells == 1 ? 1 : 0, text, 261, 274, exitCode);
  // Only Esc drops the typed text; leaving by Tab, an arrow key or a click keeps it.
  if (exitCode != 3) f.valueText = text.substr(0, kInputTextMax);
}

void EditChoiceInForm(const TFormLayout& L, TInputField& f, int i, bool dropDown, uint8_t& exitCode) {
  TFieldChoiceList& list = *f.choiceList;
  list.Column = int16_t(FieldColumn(L, f));
  list.Row = int16_t(FieldRow(L, i));
  list.Width = int16_t(FieldCells(L, f));
  // Choices count from 1, so an unset or unreadable value, which rounds to 0, starts at the first
  // option.
  list.Chosen = int16_t(std::clamp(RoundValue(f.value), 1, kChoiceOptions));
  RunFieldChoiceList(list, dropDown);
  f.value = std::clamp(float(list.Chosen), f.lowerLimit, std::max(f.lowerLimit, f.upperLimit));
  exitCode = list.ExitCode;
}

// Waits for a key or a click when no field can be edited.
void WaitOnForm(uint8_t& exitCode) {
  exitCode = 0;
  WaitForMouseRelease();
  while (exitCode == 0) {
    PollMouseButtons();
    if (RedrawRequested() || CloseRequested) exitCode = 3;
    else if (MouseButtonState == 2) exitCode = 2;
    else if (MouseButtonState == 1) exitCode = 9;
    else if (MouseButtonState >= 4) exitCode = 3;
    if (exitCode != 0) break;
    ReadFormExitKey(exitCode, 2);
  }
}

// The nearest editable field from start in direction step (start included);
// 0 when there is none before the end of the list.
int FindEditable(const TInputField (&fields)[kInputFieldEntries], int n, int start, int step) {
  // With the kinds F, I, F, S, a start at 3 finds 4 going forward and 2 going back. The 0 for none
  // is unambiguous because fields count from 1 here.
  for (int k = start; k >= 1 && k <= n; k += step)
    if (IsEditableField(fields[k - 1])) return k;
  return 0;
}

}  // namespace

// Measures a form without opening or painting it, using the same routines as the run so that the
// boxes agree with the screen. It shortens overlong captions and texts in the caller's fields just
// as a run does.
void LayOutInputForm(const std::string& title, TInputField (&fields)[kInputFieldEntries], uint8_t count,
                     int placement, TInputFormLayout& layout, int arrowButton) {
  TFormLayout L;
  // The low six bits are the number of fields; the bits above them are option flags and must be
  // masked off.
  L.n = std::min(count & 0x3F, kInputFieldsMax);
  L.placement = placement;
  L.arrowButton = arrowButton;
  LayOutForm(L, title, fields);
  LayOutScrollBar(L);
  layout = TInputFormLayout{};
  layout.frame = L.frame;
  layout.titleBox = GetDialogTitleBox(L.frame);
  for (int i = 0; i < L.n; ++i) {
    layout.captionBoxes[i] = FieldCaptionBox(L, i);
    layout.valueBoxes[i] = FieldValueBox(L, i);
  }
  for (int k = 0; k < 4; ++k) layout.scrollBoxes[k] = L.scroll[k];
}

// --- the run ----------------------------------------------------------------------------------------

namespace {

// Edits the current field by its kind; a form without an editable field
// only waits.
void EditFormField(TFormLayout& L, TInputField& f, int i, bool anyEditable, bool firstField, uint8_t& exitCode) {
  if (!anyEditable) {
    WaitOnForm(exitCode);
    return;
  }
  switch (f.kind) {
    case 'I':
    case 'S': EditNumberInForm(L, f, i, exitCode); break;
    case 'L':
      EditNumberInForm(L, f, i, exitCode);
      // A right click opens the layer choice instead of ending the form, which is what code 9
      // would otherwise do in the main loop.
      if (exitCode == 9) {
        int16_t layer = int16_t(std::clamp(RoundValue(f.value), -32768, 32767));
        if (ChooseLayerNumber(layer)) f.value = float(layer);
        exitCode = 0;  // the field stays current
      }
      break;
    case 'W':
      EditNumberInForm(L, f, i, exitCode);
      // 11 makes StepFormField open the tool chooser for this field.
      if (exitCode == 9) exitCode = 11;
      break;
    case 'T': EditTextInForm(L, f, i, exitCode); break;
    case 'B':
    case 'D': EditYesNoInForm(L, f, i, exitCode); break;
    // The list drops down by itself except on the first field when the form has just opened, so
    // the form does not come up with a list covering it.
    case 'A': EditChoiceInForm(L, f, i, !firstField, exitCode); break;
    default: break;
  }
}

// The scroll bar arrow under the mouse, -1 none.
int ScrollArrowAt(const TFormLayout& L) {
  for (int k = 0; k < 4; ++k)
    if (IsClickInside(L.scroll[k])) return k;
  return -1;
}

// A left click that ended the edit: OK, cancel, the arrow, a drag of the
// title strip, the tool picture or another field; true when a click outside
// ends a form that ends so.
bool HandleFormClick(TFormLayout& L, TInputField (&fields)[kInputFieldEntries], int& current, bool outsideEnds,
                     uint8_t& exitCode) {
  // The order of the tests matters: the buttons lie in or near the title strip and must be tried
  // before the drag. If no test applies, the exit code stays as the editor left it.
  if (MouseButtonState != 2) return false;
  if (IsClickInside(L.okBox)) {
    exitCode = 8;
  } else if (IsClickInside(L.cancelBox)) {
    exitCode = 3;
  } else if (IsClickInside(L.arrowBox)) {
    exitCode = 10;
  } else if (const int arrow = ScrollArrowAt(L); arrow >= 0) {
    exitCode = 10;
    L.scrollArrow = arrow;
  } else if (L.placement != 0 && MouseX > L.frame.left && MouseX < L.frame.right &&
             MouseY > L.frame.top && MouseY < L.frame.top + kTitleStripHeight) {
    const int oldLeft = L.frame.left, oldTop = L.frame.top;
    DragPopupFrame(L.frame);
    const int dx = L.frame.left - oldLeft, dy = L.frame.top - oldTop;
    // These boxes were fixed when the form was painted, so they move by the distance the frame
    // moved. The field lines need nothing, as their places follow from the frame.
    MoveBox(L.okBox, dx, dy);
    MoveBox(L.cancelBox, dx, dy);
    MoveBox(L.arrowBox, dx, dy);
    for (TBox& b : L.scroll) MoveBox(b, dx, dy);
    exitCode = 0;
  } else if (L.hasPicture && L.toolIndex >= 0 && MouseX > L.frame.right - 110 && MouseX < L.frame.right - 6 &&
             MouseY > PictureAreaBottom(L) - 143 && MouseY < PictureAreaBottom(L) - 1) {
    exitCode = 11;
  } else if (MouseX > L.frame.left && MouseX < L.frame.right && MouseY >= 16 * FirstFieldRow(L) &&
             MouseY < 16 * (FirstFieldRow(L) + L.n)) {
    // With the first field in row 10, a click at y 200 falls in row 12 and picks field 3. A line
    // without an editor is left alone.
    const int picked = (MouseY / 16 - FirstFieldRow(L)) + 1;
    if (picked >= 1 && picked <= L.n && IsEditableField(fields[picked - 1])) {
      current = picked;
      // 0 keeps StepFormField from moving on from the field just picked.
      exitCode = 0;
    }
  } else if (outsideEnds && (MouseX < L.frame.left || MouseX > L.frame.right || MouseY < L.frame.top ||
                             MouseY > L.frame.bottom)) {
    return true;
  }
  return false;
}

// The field the exit code moves to; 11 opens the tool chooser for the tool
// field (or the tool number field being edited).
void StepFormField(TFormLayout& L, TInputField (&fields)[kInputFieldEntries], int& current,
                   uint8_t& exitCode) {
  switch (exitCode) {
    // Enter steps on without looking for an editor. The main loop passes over fields that have
    // none, and a step beyond the last field ends the form.
    case 2: ++current; break;
    case 4:
    case 7:
      if (const int previous = FindEditable(fields, L.n, current - 1, -1); previous != 0) {
        // When no editable field lies in this direction, current stays where it is unless the form
        // has the scroll bar.
        current = previous;
      } else if (L.arrowButton == kFormScrollBar) {
        exitCode = 10;  // up from the first line: the lines one back
        L.scrollArrow = 0;
      }
      break;
    case 5:
    case 6:
      if (const int next = FindEditable(fields, L.n, current + 1, 1); next != 0) {
        current = next;
      } else if (L.arrowButton == kFormScrollBar) {
        exitCode = 10;  // down from the last line: the lines one on
        L.scrollArrow = 3;
      }
      break;
    case 11: {
      // The tool field, or the tool number field being edited.
      int target = L.toolIndex;
      // target counts from 0 while current counts from 1. A marked tool field takes precedence
      // over the 'W' field being edited.
      if (target < 0 && fields[current - 1].kind == 'W') target = current - 1;
      if (target >= 0) {
        TInputField& tool = fields[target];
        ToolChooserNumber = int16_t(std::clamp(RoundValue(tool.value), -32768, 32767));
        if (ToolChooserHook != nullptr) ToolChooserHook();
        tool.value = float(ToolChooserNumber);
        DrawFieldValue(L, tool, target);
      }
      exitCode = 0;
      break;
    }
    default: break;
  }
}

}  // namespace

uint8_t EditInputForm(const std::string& title, TInputField (&fields)[kInputFieldEntries], uint8_t count,
                      int placement, int arrowButton, uint8_t& exitCode) {
  exitCode = 3;
  const bool outsideEnds = (count & kFormEndsOnOutsideClick) != 0;
  const bool keepsEdits = (count & kFormKeepsEditsOnEsc) != 0;
  // An empty form returns 3 at once and leaves the result entry untouched.
  if ((count & 0x3F) == 0) {
    WaitForMouseRelease();
    return exitCode;
  }
  const TCommandCode commandWord = CommandWord;
  if (CursorShown) EraseMouseCursor();
  // Has to be read before the first DrawForm, which may clear the request.
  const bool redrawAtStart = RedrawRequested();
  bool redrawHandled = false;

  TFormLayout L;
  L.n = std::min(count & 0x3F, kInputFieldsMax);
  L.placement = placement;
  L.arrowButton = arrowButton;
  LayOutForm(L, title, fields);

  // The copy Esc puts back.
  std::string savedTexts[kInputFieldsMax];
  float savedValues[kInputFieldsMax];
  for (int i = 0; i < L.n; ++i) {
    savedTexts[i] = fields[i].valueText;
    savedValues[i] = fields[i].value;
  }
  const bool anyEditable = FindEditable(fields, L.n, 1, 1) != 0;

  // A form with a scroll bar starts at the line the caller asks for.
  const int start = HasScrollBar(L) ? std::clamp(RoundValue(fields[kInputResultEntry].lowerLimit), 1, L.n) : 1;
  int current = start;
  bool firstOpen = true;
  OpenPopupFrame(L.frame);
  for (;;) {
    DrawForm(L, title, fields);
    current = start;
    // Counts as having arrived by Enter, so leading fields without an editor are passed over
    // forwards.
    exitCode = 2;
    bool ended = false;
    while (!ended) {
      // The current field is one with an editor: others are passed over in
      // the direction of travel.
      if (!IsEditableField(fields[current - 1]) && anyEditable) {
        const bool back = exitCode == 4 || exitCode == 7;
        int next = FindEditable(fields, L.n, current, back ? -1 : 1);
        if (next == 0 && !back && exitCode == 2) {
          current = L.n + 1;  // Enter passed the last field
          break;
        }
        // Nothing editable lies ahead, so the search turns round and settles on the nearest field
        // the other way.
        if (next == 0) next = FindEditable(fields, L.n, current, back ? 1 : -1);
        current = next;
      }
      TInputField& f = fields[current - 1];
      const int i = current - 1;
      DrawPictureArea(L, fields, current);
      EditFormField(L, f, i, anyEditable, current == 1 && firstOpen, exitCode);
      firstOpen = false;
      DrawFieldValue(L, f, i);

      if (RedrawRequested()) {
        if (SettingsWindowFlags & 1) {
          exitCode = 3;
          break;
        }
        // 0 keeps the same field current for another edit after the repaint.
        exitCode = 0;
        redrawHandled = true;
        DrawForm(L, title, fields);
        continue;
      }

      if (HandleFormClick(L, fields, current, outsideEnds, exitCode)) break;
      CommandWord = commandWord;
      // The other fields show what this one chose: the caller shows the new choice.
      if (f.endsOnChange != 0 && f.value != savedValues[i] && exitCode != 3 && exitCode != 8 && exitCode != 9) {
        exitCode = 2;
        break;
      }

      StepFormField(L, fields, current, exitCode);
      if (exitCode == 3 || exitCode == 8 || exitCode == 9 || exitCode == 10) ended = true;
      if (f.kind == 'D' && f.value == 1.0f && IsEditableField(f)) ended = true;
      if (current > L.n) ended = true;
      if (CloseRequested && !ended) {
        exitCode = 3;
        ended = true;
      }
    }

    ClosePopupFrame(L.frame);
    // Closing the frame can leave a redraw request standing. The form is then opened again with
    // its edited values, but starts over at the start line.
    if (RedrawRequested() && !(SettingsWindowFlags & 1) && !CloseRequested) {
      // Drawn again at the same place with the values as they stand.
      OpenPopupFrame(L.frame);
      redrawHandled = true;
      continue;
    }
    break;
  }
  if (redrawAtStart || redrawHandled) RedrawState = kRedrawAfterRebuild;

  // From here on decimals carries results, not the number of places, so a caller reusing the array
  // has to set the places again before the next run.
  for (int i = 0; i < kInputFieldEntries; ++i) fields[i].decimals = 0;
  for (int i = 0; i < L.n; ++i) {
    if (fields[i].kind == 'A') {
      // The form owns the lists: each must come from new and lasts for one run. An 'A' field needs
      // a fresh list before it can be edited again.
      delete fields[i].choiceList;
      fields[i].choiceList = nullptr;
    }
  }
  // Marks the field in which the run ended for codes above 8, such as a right click (9) or an
  // arrow (10).
  if (exitCode > 8 && current >= 1 && current <= L.n) fields[current - 1].decimals = exitCode;

  if (exitCode == 3 && !keepsEdits) {
    for (int i = 0; i < L.n; ++i) {
      fields[i].valueText = savedTexts[i];
      fields[i].value = savedValues[i];
    }
  }
  // Compared after the restore above, so a form left by Esc reports no change unless it was told
  // to keep its edits.
  uint8_t changed = 0;
  for (int i = 0; i < L.n; ++i)
    if (fields[i].valueText != savedTexts[i] || fields[i].value != savedValues[i]) changed = 1;
  TInputField& result = fields[kInputResultEntry];
  // After Enter on the last field this is one more than the number of fields.
  result.lowerLimit = float(current);
  result.width = changed;
  result.decimals = exitCode;
  result.upperLimit = HasScrollBar(L) && exitCode == 10 ? float(L.scrollArrow) : 0.0f;
  // A form that ends on an outside click returns without waiting, so the button may still be down
  // when the caller goes on.
  if (!outsideEnds) WaitForMouseRelease();
  return exitCode;
}

// --- wrappers ---------------------------------------------------------------------------------------

uint8_t ShowInputForm(const std::string& title, TInputField (&fields)[kInputFieldEntries], uint8_t count,
                      int placement, int pictureWidth, int pictureHeight, const std::string& pictureName) {
  const int n = std::min(count & 0x7F, kInputFieldsMax);
  for (int i = 0; i < n; ++i) {
    // Every field gets the same picture, so it stays in view while the user moves through the
    // form. Clearing toolField keeps the tool profile out of these forms.
    fields[i].pictureName = pictureName.substr(0, kInputPictureNameMax);
    fields[i].pictureWidth = int16_t(pictureWidth);
    fields[i].pictureHeight = int16_t(pictureHeight);
    fields[i].toolField = 0;
  }
  uint8_t exitCode = 3;
  // Placement 1 is turned into 5, the centre, so a form opened here cannot be put at the top left.
  // Unlike 0, which is centred too, it can be dragged.
  return EditInputForm(title, fields, count, placement == 1 ? 5 : placement, 0, exitCode);
}

// Does not touch valueText, choiceList, toolField or endsOnChange, so a reused entry keeps what it
// had there.
void SetMessageField(TInputField& f, int16_t caption, char kind, float value, float lower, float upper, int width,
                     int decimals, const char* picture, int pictureWidth, int pictureHeight) {
  f.caption = GetMessageText(caption, -29);
  f.kind = kind;
  f.value = value;
  f.lowerLimit = lower;
  f.upperLimit = upper;
  f.width = uint8_t(width);
  f.decimals = uint8_t(decimals);
  f.pictureName = picture;
  f.pictureWidth = int16_t(pictureWidth);
  f.pictureHeight = int16_t(pictureHeight);
}

// Leaves the picture members alone as well, so a picture set earlier stays with the field.
void SetCaptionedField(TInputField& f, int16_t message, char kind, float value, float low, float high, uint8_t width,
                       uint8_t decimals) {
  f.caption = GetMessageText(message, kInputCaptionMax);
  f.kind = kind;
  f.value = value;
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = width;
  f.decimals = decimals;
}

TInputField MessageRealField(int16_t caption, float value, float low, float high) {
  TInputField f;
  f.caption = GetMessageText(caption, -kInputCaptionMax);
  f.kind = 'S';
  f.value = value;
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = 8;
  f.decimals = 3;
  return f;
}

uint8_t RunInputForm(const std::string& title, TInputField (&fields)[kInputFieldEntries], uint8_t count) {
  return ShowInputForm(title, fields, count, 1, 0, 0, "");
}

uint8_t RunInputFormWithPicture(const std::string& title, TInputField (&fields)[kInputFieldEntries], uint8_t count,
                                int pictureWidth, int pictureHeight, const std::string& pictureName) {
  return ShowInputForm(title, fields, count, 1, pictureWidth, pictureHeight, pictureName);
}

void EditFourValues(const std::string& title, int count, const std::string (&captions)[4], float (&values)[4],
                    uint8_t& exitCode) {
  // Keeps the loops inside the four captions and values. A count of 0 returns with exit code 3 and
  // no form shown.
  count = std::clamp(count, 0, 4);
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < count; ++i) {
    TInputField& f = fields[i];
    f.caption = captions[i];
    f.kind = 'S';
    f.value = values[i];
    f.upperLimit = kInputUpperLimit;
    f.lowerLimit = kInputLowerLimit;
    f.width = 8;
    f.decimals = 3;
  }
  exitCode = RunInputForm(title, fields, uint8_t(count));
  // Copied back after Esc too; the run has restored the starting values by then, so the caller's
  // numbers do not change.
  for (int i = 0; i < count; ++i) values[i] = fields[i].value;
}

// --- the picture card ---------------------------------------------------------------------------------

void ShowPictureCard(int x, int y, const std::string& pictureName, TPopupFrame& frame,
                     const std::string& upperCaption, const std::string& lowerCaption, int width, int height) {
  // Each caption that is not empty adds a strip of 16 pixels. A 200 x 100 picture with only an
  // upper caption makes a frame 228 wide and 144 high.
  const int upper = upperCaption.empty() ? 0 : 16;
  const int lower = lowerCaption.empty() ? 0 : 16;
  frame = TPopupFrame{};
  frame.left = int16_t(x);
  frame.top = int16_t(y);
  frame.right = int16_t(x + width + 28);
  frame.bottom = int16_t(y + height + 28 + upper + lower);
  frame.lines = int16_t(LinesForHeight(frame.bottom - frame.top + 2));
  if (CursorShown) EraseMouseCursor();
  // The frame is still open on return; the caller keeps it to close the card later.
  OpenPopupFrame(frame);
  const int x1 = frame.left, y1 = frame.top, x2 = frame.right, y2 = frame.bottom;
  DrawDialogPanel(x1, y1, x2, 6, "", y2);
  FillColorRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, plat::Rgb(220, 220, 220));
  FillColorRect(x1 + 8, y1 + 8, x2 - 8, y2 - 8, plat::Rgb(255, 255, 255));
  // The margin of 14 pixels matches the 28 added to the frame's width and height; the upper
  // caption's strip pushes the picture down.
  DrawNamedPicture(pictureName, x + 14, y + 14 + upper, width, height, 0);
  SetPenColor(1);
  auto centred = [&](const std::string& text, int ty) {
    const int w = MeasureTextWidthSized(text, 7, 16);
    DrawTextSized((x1 + x2) / 2 - w / 2, ty, text, 16, 7);
  };
  if (!upperCaption.empty()) centred(upperCaption, y + 6);
  if (!lowerCaption.empty()) centred(lowerCaption, y2 - 24);
  SetRopCopy();
}
