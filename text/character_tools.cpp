// The font editor's character tools.
//
// Sections: width and bearing lines; moving, copying and deleting
// characters; copying between fonts; the font name dialog.
#include "text/character_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "model/font_index.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "text/font_chooser.h"
#include "text/font_file.h"
#include "text/font_index_rebuild.h"
#include "text/glyph_view.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

constexpr float kLineBottom = -3.0f, kLineTop = 12.0f;
constexpr int kValueColumn = 51;
constexpr int kLineColour = 12;
constexpr int kNameDialogWidth = 416;
constexpr int kEditMode = 5;  // plain text

// Drawn in XOR mode, so a second call with the same x removes the line again. TrackLine relies on
// this to move the line without redrawing the glyph. Copy mode is set again afterwards, because
// text and glyph drawing would otherwise be XORed too.
void DrawXorLine(double x) {
  SetDrawColorAndMode(kXorMode, kLineColour);
  MoveToWorldPoint(float(x), kLineBottom);
  LineToWorldPoint(float(x), kLineTop);
  SetRopCopy();
}

void ShowLineValue(double x) {
  FillCells(kValueColumn, kPromptRow, 10, GetColorRef(261));
  WriteCellText(kValueColumn, kPromptRow, FormatRealText(8, 2, float(x)), false, 274, 261);
}

// Runs the prompt line with a line following the mouse. snapping: F and A
// switch snapping to the glyph's points. Returns false when cancelled; x is
// the line's or the typed value.
bool TrackLine(const std::string& prompt, bool rounded, bool snapping, double& x) {
  ShowInputPrompt(prompt);
  // The snap positions are collected once, as the glyph does not change while the line is being
  // tracked.
  const std::vector<float> xs = snapping ? CollectGlyphSnapXs() : std::vector<float>{};
  bool snap = false;
  double shown = 0.0;
  bool drawn = false;
  std::string text;
  for (;;) {
    EditPromptLine(text);
    // A lone F or A is a switch, not a value. The text is cleared so that the next pass follows
    // the mouse again, and the prompt is shown afresh without the letter.
    if (snapping && (text == "F" || text == "f" || text == "A" || text == "a")) {
      snap = text == "F" || text == "f";
      text.clear();
      ShowInputPrompt(prompt);
      continue;
    }
    // The line follows the mouse only while nothing is typed; once there is text it stays where it
    // was last drawn.
    if (text.empty()) {
      double lineX = CursorPoint.x;
      if (rounded) lineX = RoundWidthLineX(lineX);
      // Snapping comes after rounding, so a snapped line keeps the exact x of the glyph point.
      if (snap) lineX = SnapToNearestX(lineX, xs);
      // An unmoved line must not be drawn again, since a second XOR pass would erase it.
      if (!drawn || lineX != shown) {
        if (drawn) DrawXorLine(shown);
        DrawXorLine(lineX);
        drawn = true;
        shown = lineX;
        ShowLineValue(lineX);
      }
    }
    if (ButtonResult != 0 || CloseRequested) break;
  }
  // Erases the line on every way out, before the result is looked at.
  if (drawn) DrawXorLine(shown);
  if (ButtonResult != 2 || CloseRequested) return false;
  // Empty text means that the mouse branch ran in this same pass, so shown holds a line position
  // and not its starting 0.0.
  if (text.empty()) {
    x = shown;
    return true;
  }
  // Typed text has to give exactly one finite number; anything else returns false and is treated
  // by the callers like a cancel.
  TCoordinateList list{};
  int count = 0;
  ParseCoordinateList(text, list, 1, count);
  if (count != 1) return false;
  x = CoordinateListValue(list, 1);
  return std::isfinite(x);
}

// Opens the code's glyph in the work file and the view; the chosen code, or
// 0 when the chooser was cancelled.
uint16_t ChooseAndShow(TFontEditorState& state, uint16_t start) {
  // The state's code changes only after a valid choice. Decoding replaces the contents of
  // kGlyphWorkFile, and the callers later store or shift the glyph from that file, so nothing else
  // may overwrite it in between.
  uint16_t code = start;
  ChooseCharacter(kChooseFontGlyph, state.name, code);
  if (code < kChooserFirstCode) return 0;
  state.code = code;
  DecodeGlyphToVectorFile(kGlyphWorkFile, code);
  ShowGlyphEditView(state);
  return code;
}

// The prompt shows two decimals, but the callers store the value unrounded after a yes.
bool ConfirmValue(TFontEditorState& state, double value) {
  ShowInputPrompt(state.name + " " + FormatRealText(8, 2, float(value)));
  return AskYesNoMessage(kMsgSaveChanges) == 1;
}

// Yes when the target is free or the user lets it be overwritten.
bool MayOverwrite(uint16_t target) {
  if (!HasGlyph(target)) return true;
  uint8_t yes = 0;
  AskYesNoTwoLines(GetMessageLine(kMsgTargetHasGlyph), GetMessageLine(kMsgOverwriteCharacter), yes);
  return yes == 1;
}

}  // namespace

// Rounds to tenths and stops at zero: 12.34 becomes 123.4, then 123, then 12.3, while -2 becomes
// 0. A value that is not finite gives 0 instead of reaching the line drawing.
double RoundWidthLineX(double x) {
  if (!std::isfinite(x)) return 0.0;
  return std::max(0.0, std::round(x * 10.0) / 10.0);
}

// The comparison is strict, so the first of two equally near values wins: x 2 with xs 1 and 3
// gives 1.
double SnapToNearestX(double x, const std::vector<float>& xs) {
  double best = x, distance = INFINITY;
  for (float v : xs) {
    if (std::fabs(v - x) < distance) {
      distance = std::fabs(v - x);
      best = v;
    }
  }
  return best;
}

// --- width and bearing ---------------------------------------------------------------------

void AdvanceWidthTool(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  const uint16_t code = ChooseAndShow(state, state.code);
  if (code == 0) return;
  // The present width is only shown in the prompt for comparison; the line itself starts at the
  // mouse.
  const double width = GetGlyphWidth(code);
  double x = 0.0;
  if (!TrackLine(GetMessageLine(kMsgWidthPrompt) + " " + FormatRealText(0, 2, float(width)), true, false, x)) {
    ResetDrawingArea();
    return;
  }
  if (ConfirmValue(state, x)) SetGlyphWidth(code, x);
  ResetDrawingArea();
  ShowGlyphEditView(state);
}

// Expects the glyph of code in the work file, as ChooseAndShow leaves it. The old width is read
// before storing, so the result does not depend on what storing does to the width. Width 10 with x
// 1.5 gives 8.5, width 1 with x 1.5 stops at 0, and a negative x of -2 widens 10 to 12.
void ApplyLeftBearing(TFontEditorState& state, uint16_t code, double x) {
  const double oldWidth = GetGlyphWidth(code);
  ShiftGlyphLeft(x);
  StoreGlyphFromVectorFile(kGlyphWorkFile, code);
  SetGlyphWidth(code, std::max(0.0, oldWidth - x));
  state.code = code;
}

void LeftBearingTool(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  const uint16_t code = ChooseAndShow(state, state.code);
  if (code == 0) return;
  double x = 0.0;
  if (!TrackLine(GetMessageLine(kMsgBearingPrompt), false, true, x)) {
    ResetDrawingArea();
    return;
  }
  if (ConfirmValue(state, x)) ApplyLeftBearing(state, code, x);
  ResetDrawingArea();
  ShowGlyphEditView(state);
}

// --- moving, copying, deleting ------------------------------------------------------------------

int NextCodeWithGlyph(int code) {
  // Looks in the font loaded last, so that font must be the source. The result past
  // kChooserLastCode is what ends the loops of the tools below.
  for (int c = code + 1; c <= kChooserLastCode; ++c)
    if (HasGlyph(c)) return c;
  return kChooserLastCode + 1;
}

// Uses the scratch file so that the glyph in the work file survives. The character's width is not
// set here.
void DeleteCharacter(uint16_t code) {
  CreateEmptyFile(kGlyphScratchFile);
  StoreGlyphFromVectorFile(kGlyphScratchFile, code);
}

// Source and target must differ, because a move empties the source last and would wipe out the
// glyph just stored; MoveOrCopyCharacters checks this. The glyph travels through the work file,
// whose earlier contents are lost.
void TransferCharacter(uint16_t source, uint16_t target, bool move) {
  const double width = GetGlyphWidth(source);
  DecodeGlyphToVectorFile(kGlyphWorkFile, source);
  StoreGlyphFromVectorFile(kGlyphWorkFile, target);
  SetGlyphWidth(target, width);
  if (move) DeleteCharacter(source);
}

void MoveOrCopyCharacters(TFontEditorState& state, bool copy) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  int next = 'A';
  while (next <= kChooserLastCode && !CloseRequested) {
    ShowGlyphEditView(state);
    ShowInputPrompt(GetMessageLine(kMsgChooseSource));
    const uint16_t source = ChooseAndShow(state, uint16_t(next));
    if (source == 0) break;
    ShowInputPrompt(GetMessageLine(kMsgChooseTarget));
    // The target chooser opens on the source code. Confirming it unchanged gives target == source,
    // which skips the transfer and goes on to the next character.
    uint16_t target = source;
    ChooseCharacter(kChooseFontGlyph, state.name, target);
    if (target == 0) break;
    if (target != source && target >= kChooserFirstCode && MayOverwrite(target))
      TransferCharacter(source, target, !copy);
    // Searched after the transfer, so a target filled just now counts: copying 65 to an empty 66
    // offers 66 next.
    next = NextCodeWithGlyph(source);
  }
  ResetDrawingArea();
  ShowGlyphEditView(state);
}

void DeleteCharacters(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  int next = 'A';
  while (next <= kChooserLastCode && !CloseRequested) {
    const uint16_t code = ChooseAndShow(state, uint16_t(next));
    if (code == 0) break;
    if (AskYesNoMessage(kMsgDeleteCharacter) == 1) DeleteCharacter(code);
    next = NextCodeWithGlyph(code);
  }
  // The work file still holds the glyph shown last, perhaps one just deleted. It is emptied so
  // that the editor does not go on with it.
  CreateEmptyFile(kGlyphWorkFile);
  ResetDrawingArea();
  ShowGlyphEditView(state);
}

// --- copying between fonts ---------------------------------------------------------------------

void CopyCharactersBetweenFonts(TFontEditorState& state) {
  ShowInputPrompt(GetMessageLine(kMsgChooseSourceFont));
  std::string source = state.name;
  ChooseFontFile(source, "");
  if (source.empty()) return;
  ShowInputPrompt(GetMessageLine(kMsgChooseTargetFont));
  std::string target = source;
  ChooseFontFile(target, "");
  if (target.empty()) return;
  // Compared as upper-case copies, since file names differing only in case mean the same file. The
  // chosen spellings stay as they are for loading.
  std::string a = source, b = target;
  UpperCaseString(a);
  UpperCaseString(b);
  if (a == b) {
    ShowMessageNumber(kMsgSameFontTwice);
    return;
  }
  state.name = source;
  state.valid = 1;
  int next = 'A';
  int targetCode = 'A';
  while (next <= kChooserLastCode && !CloseRequested) {
    // The glyph functions work on the font loaded last, so each pass loads the source to read and
    // the target to write. The glyph crosses over in kGlyphWorkFile and its width in a local
    // variable.
    LoadFontFile(source);
    ShowInputPrompt(GetMessageLine(kMsgChooseSource));
    const uint16_t code = ChooseAndShow(state, uint16_t(next));
    if (code == 0) break;
    // Has to be read before the target is loaded, or it would come from the wrong font.
    const double width = GetGlyphWidth(code);
    ShowInputPrompt(GetMessageLine(kMsgChooseTarget));
    LoadFontFile(target);
    // After a store at the last code the suggestion lies one past the end and is clamped back into
    // range.
    uint16_t to = ClampChooserCode(targetCode);
    ChooseCharacter(kChooseFontGlyph, target, to);
    if (to == 0) break;
    if (MayOverwrite(to)) {
      StoreGlyphFromVectorFile(kGlyphWorkFile, to);
      SetGlyphWidth(to, width);
      // The suggestion moves on only after a store, so refusing to overwrite offers the same
      // target place again.
      targetCode = to + 1;
    }
    // The search for the next character needs the source font loaded again.
    LoadFontFile(source);
    next = NextCodeWithGlyph(code);
  }
  // The editor goes on with the source font; the target keeps no backup
  // that nothing would ever remove.
  DeleteFileIfExists(MakeBackupName(target));
  LoadFontFile(state.name);
  ResetDrawingArea();
  ShowGlyphEditView(state);
}

// --- the font name dialog ------------------------------------------------------------------------

void FontNameDialog(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  if (CachedFontName.empty()) return;
  const int x1 = DrawingArea.x1 + 8, y1 = DrawingArea.y1 + 16;
  const int x2 = x1 + kNameDialogWidth, y2 = y1 + 6 * 16;
  TPopupFrame frame{};
  frame.left = int16_t(x1);
  frame.right = int16_t(x2);
  frame.top = int16_t(y1);
  frame.lines = int16_t(LinesForHeight(y2 - y1 + 1));
  frame.bottom = int16_t(y2);
  OpenPopupFrame(frame);
  TBox cancelBox{}, okBox{};
  DrawPanelWithOkCancel(x1, y1, x2, y2, GetMessageLine(kMsgNameDialogTitle), cancelBox, okBox);
  // Converts pixels to text cells of 8 by 16: x1 = 8 and y1 = 16 give column 2 and row 3.
  const int column = x1 / 8 + 1, row = y1 / 16 + 2;
  SetRopCopy();
  WriteCellText(column, row, GetMessageLine(kMsgNameDialogFile) + " " + CachedFontName, false, 274, 260);
  // The factor is kept in hundredths, so 150 is shown as 1.50.
  WriteCellText(column, row + 1,
                GetMessageLine(kMsgNameDialogFactor) + " " + FormatRealText(0, 2, FontHeader.kerningFactor / 100.0f),
                false, 274, 260);
  WriteCellText(column, row + 2, GetMessageLine(kMsgNameDialogName), false, 274, 260);
  // Byte 0 of the stored name is its length and the characters follow from byte 1. The length is
  // capped at kFontNameMax in case the byte holds more.
  const std::string old(reinterpret_cast<const char*>(FontHeader.fontName + 1),
                        size_t(std::min<int>(FontHeader.fontName[0], kFontNameMax)));
  std::string name = old;
  bool ok = false;
  for (;;) {
    uint8_t exitCode = 0;
    EditTextField(column, row + 3, kFontNameMax, kEditMode, name, 261, 274, exitCode);
    if (exitCode == 3 || CloseRequested) break;
    if (IsClickInBox(cancelBox)) break;
    // A click outside both boxes with the button still down accepts nothing; the field opens again
    // with the text typed so far.
    if (exitCode == 2 && (IsClickInBox(okBox) || MouseButtonState == 0)) {
      ok = true;
      break;
    }
    if (exitCode == 8) {
      ok = true;
      break;
    }
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  if (ok && name != old) {
    // The change is made in a copy, and FontHeader takes it over only once the file is written, so
    // memory and file keep the same name.
    TFontHeader header = FontHeader;
    const size_t n = std::min<size_t>(name.size(), kFontNameMax);
    // Clearing the field first leaves no tail of a longer old name behind a shorter new one.
    std::memset(header.fontName, 0, sizeof header.fontName);
    header.fontName[0] = uint8_t(n);
    std::memcpy(header.fontName + 1, name.data(), n);
    if (WriteFontHeaderOver(CachedFontName, header)) {
      FontHeader = header;
      AskFontListOrder();
    }
  }
  ShowGlyphEditView(state);
}
