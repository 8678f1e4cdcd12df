/*
 * Carries out the commands that change a text line's parameters, layer and position. A choice is
 * made on a copy of CurrentTextParams and passed with a change kind to ApplyTextLineChange, after
 * an undo snapshot. Numeric values share one path: GetTextValueRange, TextLineValue and
 * SetTextLineValue are driven by the same kind, and EditTextLineValue applies the value while the
 * popup is still open, so cancelling must restore the snapshot. Positioning runs its own loop,
 * which moves only the frame and marker until the input is accepted.
 */
#include "text/text_line_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/snapping.h"
#include "commands/side_menu.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/font_chooser.h"
#include "text/line_spacing_panel.h"
#include "text/text_editor.h"
#include "text/text_line_marks.h"
#include "text/text_line_operations.h"
#include "text/text_line_picking.h"
#include "text/text_option_pickers.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"

namespace {

constexpr char kDegreeSign = char(0xF8);  // the degree sign of the DOS code page
constexpr int16_t kPositionTitle = 4730;
constexpr int16_t kOutsideWindowMessage = 3140;

std::string Msg(int16_t n, int length = 39) { return GetMessageText(n, int16_t(length)); }

// The length byte in s[0] is capped at max, the number of characters the field may hold.
std::string Pascal(const uint8_t* s, size_t max) { return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], max)); }

// A chosen value that differs: snapshot, then the change through the paragraph.
void ApplyChosen(const TTextParams& changed, uint8_t kind) {
  // Callers return before this when the choice equals the old value, so an unchanged line makes no
  // undo step.
  TakeUndoSnapshot(kUndoTextJob);
  ApplyTextLineChange(CurrentTextLineNumber, changed, kind);
}

// A caption "Abstand: 2" gives "Abstand". The unit is added after the cut to 8 characters, so it
// stays whole. An item outside SideItems gives an empty caption, with the unit alone if the kind
// has one.
std::string SpinCaption(int item, int kind) {
  std::string head = item >= 0 && item < kSideItems ? SideItems[item].caption : "";
  const size_t colon = head.find(':');
  if (colon != std::string::npos) head.resize(colon);
  if (head.size() > 8) head.resize(8);
  if (kind == kChangeWidth || kind == kChangeFieldWidth) head += "[mm]";
  if (kind == kChangeArcDegrees) head += std::string("[") + kDegreeSign + "]";
  return head;
}

void ShowArcAngles(int kind) {
  TTextParams p = CurrentTextParams;
  TTextPlacement placement;
  ClearTextPlacement(placement);
  ComputeTextPlacement(TextJobHead, p, placement, plat::kRopXor, 12, false);
  // The placement's angles are in radians; dividing by kDegree, the radians in one degree, gives
  // degrees.
  const double a = double(placement.start1) / kDegree, e = double(placement.start2) / kDegree;
  std::string text;
  // While the arc is edited in degrees the spin field shows no width, so the bar adds it in mm.
  if (kind == kChangeArcDegrees) text = "Breite=" + FormatThreeDecimals(p.textWidth) + "mm  ";
  // The opening angle WL is shown without sign: 10 and 100 degrees give 90, whichever comes first.
  text += "AW=" + FormatThreeDecimals(a) + kDegreeSign + "  EW=" + FormatThreeDecimals(e) + kDegreeSign +
          "  WL=" + FormatThreeDecimals(std::fabs(a - e)) + kDegreeSign;
  ShowTopBarIconText("AnzeigWi", text);
}

int AskPositionMode() {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(MaxX + 1 - 200);
  list.y = 80;
  list.title = Msg(kPositionTitle);
  const TPopupEntry entries[] = {{664, "ABSOLUT"}, {665, "RELATIV"}, {666, "SCHIEBEN"}, {667, "SCHIEBEY"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  // Must stay in the order of the entries above, since the 1-based popup result picks the mode.
  // Leaving the popup without a choice gives 0.
  static const int kModes[4] = {kPositionAbsolute, kPositionRelative, kPositionX, kPositionY};
  return list.result >= 1 && list.result <= 4 ? kModes[list.result - 1] : 0;
}

// kPositionX holds y at the start value and kPositionY holds x; the other modes follow the cursor
// in both.
void FollowCursor(int mode, float sx, float sy, float& tx, float& ty) {
  tx = sx;
  ty = sy;
  if (mode != kPositionY) tx = CursorPoint.x;
  if (mode != kPositionX) ty = CursorPoint.y;
}

void ShowPositionDelta(int mode, float sx, float sy, float tx, float ty) {
  if (mode == kPositionAbsolute) {
    ShowTopBarIconText("PosAbs", "X=" + FormatThreeDecimals(tx) + " Y=" + FormatThreeDecimals(ty));
    return;
  }
  std::string text;
  // The difference is taken in double, from the start point and not from the last cursor place.
  if (mode != kPositionY) text = "dX=" + FormatThreeDecimals(double(tx) - sx);
  if (mode == kPositionRelative) text += " ";
  if (mode != kPositionX) text += "dY=" + FormatThreeDecimals(double(ty) - sy);
  ShowTopBarIconText("PosRel", text);
}

bool IsInsideWorldWindow(float x, float y) {
  return x >= WorldXMin && x <= WorldXMax && y >= WorldYMin && y <= WorldYMax;
}

}  // namespace

// Fills r with minimum, maximum, step and side menu item. The step grows with the value: a height
// of 0.04 steps by 0.005, 0.3 by 0.01, 8 by 0.1 and 20 by 0.5. A kind without a number returns
// false and leaves r as it was.
bool GetTextValueRange(int kind, float value, TTextValueRange& r) {
  // Compared as stored: a value shown as 0.05 is in the bracket "up to 0.05".
  const float v = std::fabs(value);
  switch (kind) {
    case kChangeWidthFactor:
    case kChangeFieldFactor:
      r = {-100, 100, v <= 2.0f ? 0.05f : 0.1f, 6};
      break;
    case kChangeWidth:
    case kChangeFieldWidth:
      r = {-9999.999f, 9999.999f, v <= 10.0f ? 0.2f : v <= 100.0f ? 1.0f : 5.0f, 7};
      break;
    case kChangeArcDegrees: r = {-360, 360, v <= 10.0f ? 0.2f : v <= 100.0f ? 1.0f : 5.0f, 7}; break;
    case kChangeSpacing: r = {0, 100, v <= 5.0f ? 0.05f : 0.1f, 9}; break;
    case kChangeRadius: r = {-9999.999f, 9999.999f, v <= 50.0f ? 0.5f : 1.0f, 11}; break;
    case kChangeHeight:
      r = {0.005f, 9999.99f, v <= 0.05f ? 0.005f : v <= 0.5f ? 0.01f : v <= 10.0f ? 0.1f : 0.5f, 5};
      break;
    case kChangeSlant: r = {-50, 50, 1, 8}; break;
    case kChangeAngle: r = {-359.999f, 359.999f, 1, 12}; break;
    default: return false;
  }
  return true;
}

float TextLineValue(const TTextParams& p, int kind) {
  switch (kind) {
    case kChangeWidthFactor:
    case kChangeFieldFactor: return p.widthFactor;
    case kChangeWidth:
    case kChangeFieldWidth: return p.textWidth;
    case kChangeArcDegrees:
      // Arc length over radius is the angle in radians: width 78.54 on radius 50 is 1.5708, or 90
      // degrees. A straight line with radius 0 reports 0 instead of dividing by it.
      return p.radius == 0 ? 0.0f : float(double(p.textWidth) / std::fabs(double(p.radius)) / kDegree);
    case kChangeSpacing: return p.spacing;
    case kChangeRadius: return p.radius;
    case kChangeHeight: return p.height;
    case kChangeSlant: return p.slant;
    case kChangeAngle: return p.angle;
    default: return 0;
  }
}

// The two factor kinds write the same field, as do the two width kinds; what the value means
// depends on p.kind, which is not set here.
void SetTextLineValue(TTextParams& p, int kind, float value) {
  switch (kind) {
    case kChangeWidthFactor:
    case kChangeFieldFactor: p.widthFactor = value; break;
    case kChangeWidth:
    case kChangeFieldWidth: p.textWidth = value; break;
    // The reverse of TextLineValue: 90 degrees on radius 50 becomes a width of 78.54. The radius
    // must not be 0, or the width becomes 0 as well.
    case kChangeArcDegrees: p.textWidth = float(std::fabs(double(p.radius)) * value * kDegree); break;
    case kChangeSpacing: p.spacing = value; break;
    case kChangeRadius: p.radius = value; break;
    case kChangeHeight: p.height = value; break;
    case kChangeSlant: p.slant = value; break;
    case kChangeAngle: p.angle = value; break;
    default: break;
  }
}

// Finds the largest width factor at which the text still fits its field. It measures a copy at
// factor 100 and scales down: a measured width of 400 in a field of 60 gives 15. The result never
// exceeds 100.
float GetMaxWidthRatio(const TTextParams& params) {
  TTextParams copy = params;
  copy.kind = 'V';
  copy.widthFactor = 100;
  double h = 0, w = 0;
  MeasureTextLine(TextJobHead, copy, h, w);
  // Written as a negation so that a width that is not a number also ends here, as does a text with
  // next to no width.
  if (!(w > 0.01)) return 100;
  return float(std::min(100.0, 100.0 * std::fabs(double(params.textWidth)) / w));
}

void EditTextLineValue(int kind) {
  TTextValueRange range;
  // This call only checks the kind, before any snapshot is taken; the real range follows once the
  // start value is known.
  if (!GetTextValueRange(kind, 0, range)) return;
  // Taken before the width kind changes, so one step back undoes both that and the value.
  TakeUndoSnapshot(kUndoTextJob);
  const int16_t n = CurrentTextLineNumber;
  TTextParams c = CurrentTextParams;
  uint8_t widthKind = 0;
  if (kind == kChangeWidthFactor) widthKind = 'V';
  if (kind == kChangeWidth || kind == kChangeArcDegrees) widthKind = 'B';
  if (kind == kChangeFieldFactor || kind == kChangeFieldWidth) widthKind = 'T';
  if (widthKind != 0) {
    c.kind = widthKind;
    // The width kind must be in place before the value is read. ApplyTextLineChange may adjust the
    // parameters, so the copy is taken again from CurrentTextParams.
    ApplyTextLineChange(n, c, kChangeWidthKind);
    c = CurrentTextParams;
  }
  const float start = TextLineValue(c, kind);
  GetTextValueRange(kind, start, range);
  if (kind == kChangeFieldFactor) {
    // The fixed range of 100 is replaced by what fits the field, the same for negative factors.
    range.max = GetMaxWidthRatio(c);
    range.min = -range.max;
  }
  TSpinValue spin;
  // A stored value outside the range starts at the nearest limit.
  spin.value = std::clamp(start, range.min, range.max);
  spin.min = range.min;
  spin.max = range.max;
  spin.step = range.step;
  spin.decimals = 3;
  EraseTextCursorBar();
  if (c.radius != 0) ShowArcAngles(kind);
  ShowSpinValuePopup(MaxX / 8, range.item, SpinCaption(range.item, kind), spin);
  // The click and keys that led here must not reach the popup as its first input.
  WaitForMouseRelease();
  ClearKeyBuffer();
  // Holds the value last passed to the line, so that an event without a change does not redraw the
  // paragraph.
  float applied = spin.value;
  do {
    HandleSpinValueEvent(spin);
    // While editFlag is set the number is held back and not yet applied.
    if (spin.exitCode == 0 && spin.editFlag == 0 && spin.value != applied) {
      SetTextLineValue(c, kind, spin.value);
      ApplyTextLineChange(n, c, uint8_t(kind));
      c = CurrentTextParams;
      if (kind == kChangeFieldFactor) {
        // The applied factor can differ from the one asked for, so the field shows what the line
        // now has.
        spin.value = c.widthFactor;
        DrawSpinValueField(spin);
      }
      applied = spin.value;
      if (c.radius != 0) ShowArcAngles(kind);
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  // Exit code 2 accepts the value. Any other code takes back the steps applied during the loop:
  // the snapshot is restored, the line is read again and the view is repainted, which makes the
  // xor flags stale.
  if (spin.exitCode != 2) {
    StepUndoRedo(0);
    ReadTextLine(n, CurrentTextParams);
    RedrawFileView("VekAR2.TMP", 2);
    ClearTextDrawnFlags();
    ShowTextLineFrame(n);
    return;
  }
  // Applying draws the paragraph in its layer colour; the frame is drawn last.
  SetTextLineValue(c, kind, std::clamp(spin.value, range.min, range.max));
  // Also brings in a number that editFlag held back in the loop, now clamped to the range.
  ApplyTextLineChange(n, c, uint8_t(kind));
}

void ChooseTextLineFont() {
  TTextParams c = CurrentTextParams;
  std::string name = Pascal(c.fontName, 12);
  const std::string before = name;
  ChooseFontFile(name, Pascal(c.text, kTextMaxChars));
  // An empty name means no choice was made.
  if (name.empty() || name == before) return;
  if (name.size() > 12) name.resize(12);
  // The field is cleared first so that nothing of a longer old name stays behind the new one.
  std::memset(c.fontName, 0, sizeof c.fontName);
  c.fontName[0] = uint8_t(name.size());
  std::memcpy(c.fontName + 1, name.data(), name.size());
  ApplyChosen(c, kChangeFont);
}

void ChooseLetterCase() {
  TTextParams c = CurrentTextParams;
  uint8_t letter = c.capitals;
  // Both leaving the popup and choosing the present letter end without a change.
  if (!BoolButtEin(kPickCapitals, Msg(1302), letter) || letter == c.capitals) return;
  c.capitals = letter;
  ApplyChosen(c, kChangeCapitals);
}

void ChooseTextAlignment() {
  TTextParams c = CurrentTextParams;
  uint8_t code = c.alignment;
  // Not a recursion: this calls the overload that takes a title and the code to change.
  ChooseTextAlignment(Msg(245, 8), code);
  if (code == c.alignment) return;
  c.alignment = code;
  ApplyChosen(c, kChangeAlignment);
}

void ChooseArcDirection() {
  TTextParams c = CurrentTextParams;
  const bool arc = c.radius != 0;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = Msg(1303);
  // The icons show the direction on an arc or on a straight line, depending on the radius.
  const TPopupEntry entries[] = {{356, arc ? "TextKAPos" : "TestGK"}, {357, arc ? "TextKANeg" : "TestGKNeg"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  if (list.result != 1 && list.result != 2) return;
  const uint8_t direction = list.result == 1 ? 'P' : 'N';
  if (direction == c.direction) return;
  c.direction = direction;
  ApplyChosen(c, kChangeDirection);
}

void EditLineSpacing() {
  TTextParams c = CurrentTextParams;
  float spacing = c.lineSpacing;
  // The overload with two parameters, which edits the copy; the text height goes along as a second
  // value.
  EditLineSpacing(spacing, c.height);
  if (spacing == c.lineSpacing) return;
  c.lineSpacing = spacing;
  ApplyChosen(c, kChangeLineSpacing);
}

// Returns 1 for mm, 2 for degrees and 0 when the popup was left without a choice.
int AskArcWidthUnit() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = Msg(3209);
  const TPopupEntry entries[] = {{3210, "_TEXTBINMM"}, {3211, "_TEXTBINGRAD"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  return list.result == 1 || list.result == 2 ? list.result : 0;
}

void RunTextParamCommand(uint16_t code) {
  switch (code) {
    case 1320: ChooseTextLineFont(); break;
    case 1321: ChooseLetterCase(); break;
    case 1322: EditTextLineValue(kChangeHeight); break;
    case 1324: {
      TTextParams c = CurrentTextParams;
      // Changes only the copy, whose kind then decides which value is edited. EditTextLineValue
      // writes the width kind to the line itself, so nothing is applied here.
      if (c.kind == 'T') ChooseTextKind(c);
      EditTextLineValue(c.kind == 'T' ? kChangeFieldFactor : kChangeWidthFactor);
      break;
    }
    case 1325: {
      TTextParams c = CurrentTextParams;
      if (c.kind == 'T') ChooseTextKind(c);
      // Tested again because the choice above may have turned the field text into another kind.
      if (c.kind == 'T') {
        EditTextLineValue(kChangeFieldWidth);
      } else if (c.radius != 0) {
        const int unit = AskArcWidthUnit();
        if (unit != 0) EditTextLineValue(unit == 1 ? kChangeWidth : kChangeArcDegrees);
      } else {
        EditTextLineValue(kChangeWidth);
      }
      break;
    }
    case 1326: EditTextLineValue(kChangeSlant); break;
    case 1327: EditTextLineValue(kChangeSpacing); break;
    case 1328: ChooseTextAlignment(); break;
    case 1329:
      // The radius is edited with paragraph mode off, and the mode stays off even when the edit is
      // cancelled.
      SetParagraphMode(false);
      ShowTextLineParams();
      EditTextLineValue(kChangeRadius);
      break;
    case 1330: EditTextLineValue(kChangeAngle); break;
    case 1331: ChooseArcDirection(); break;
    case 1332: EditLineSpacing(); break;
    default: break;
  }
}

void RunTextLayerCommand(uint16_t code) {
  TTextParams c = CurrentTextParams;
  uint16_t layer = c.layer;
  if (code == 7926) ChooseLayerForLine(layer);
  else PickLayerForLine(layer);
  // An unchanged layer number counts as no choice.
  if (layer == c.layer) return;
  c.layer = layer;
  ApplyChosen(c, kChangeLayer);
}

// From the start (10, 20), the numbers 5 and -3 lead to (15, 17) in relative mode and to (5, -3)
// in absolute mode; a single 5 in kPositionX leads to (15, 20). Without numbers the cursor
// decides. A count that does not suit the mode returns false with the target left at the start.
bool TypedPositionTarget(int mode, const float* numbers, int count, float sx, float sy, float cursorX,
                         float cursorY, float& tx, float& ty) {
  tx = sx;
  ty = sy;
  if (count == 0) {
    if (mode != kPositionY) tx = cursorX;
    if (mode != kPositionX) ty = cursorY;
    return true;
  }
  if (mode == kPositionX && count == 1) tx = sx + numbers[0];
  else if (mode == kPositionY && count == 1) ty = sy + numbers[0];
  else if (mode == kPositionRelative && count == 2) {
    tx = sx + numbers[0];
    ty = sy + numbers[1];
  } else if (mode == kPositionAbsolute && count == 2) {
    tx = numbers[0];
    ty = numbers[1];
  } else {
    return false;
  }
  return true;
}

void RunTextPositioning(int mode) {
  if (mode == kPositionAsk) mode = AskPositionMode();
  if (mode != kPositionX && mode != kPositionY && mode != kPositionRelative && mode != kPositionAbsolute) return;
  const int16_t prompt = mode == kPositionX ? 80 : mode == kPositionY ? 81 : mode == kPositionRelative ? 79 : 32;
  ShowInputPrompt(Msg(prompt));
  if (mode == kPositionAbsolute) BeepSignal();
  TakeUndoSnapshot(kUndoTextJob);
  EraseTextPositionMarker();
  const int16_t current = CurrentTextLineNumber;
  int16_t first = current, last = current;
  FindTextParagraph(current, TextEditor.paragraphMode == 1, first, last);
  TTextParams c{};
  // The paragraph moves by its first line, so that line's position is the start point even when
  // another line is current.
  ReadTextLine(first, c);
  // Moving the frame along with the cursor changes its stored place; this copy brings it back if
  // nothing is moved.
  const TTextEditorState saved = TextEditor;
  const float sx = c.x, sy = c.y;
  float lx = sx, ly = sy, tx = sx, ty = sy;
  PollGraphicCursor();
  FollowCursor(mode, sx, sy, tx, ty);
  auto show = [&] {
    ShowPositionDelta(mode, sx, sy, tx, ty);
    // The frame moves by the step since the last call, not by the whole distance, so lx and ly
    // must be updated right after.
    OffsetTextLineFrame(tx - lx, ty - ly);
    lx = tx;
    ly = ty;
    MoveTextPositionMarker(tx, ty);
  };
  show();
  std::string typed;
  ButtonResult = 0;
  // A new, empty line takes letters typed at its point prompt as its text.
  const bool typesText = mode == kPositionAbsolute && c.text[0] == 0;
  do {
    EditPromptAndSnapCursor(typed, typesText);
    float nx = tx, ny = ty;
    FollowCursor(mode, sx, sy, nx, ny);
    // Once something is typed, frame and marker stop following the cursor.
    if (typed.empty() && (nx != tx || ny != ty)) {
      tx = nx;
      ty = ny;
      show();
    }
    // A request to close ends the loop with a result other than 2, so the line is not moved.
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  } while (ButtonResult == 0);
  bool moved = false;
  if (ButtonResult == 2) {
    TCoordinateList list{};
    int count = 0;
    ParseCoordinateList(typed, list, 0, count);
    float numbers[6] = {};
    // CoordinateListValue counts from 1, and numbers beyond the sixth are ignored.
    for (int i = 0; i < count && i < 6; ++i) numbers[i] = CoordinateListValue(list, i + 1);
    TPointRecord point = CursorPoint;
    // Snapping matters only when the cursor gives the point; typed coordinates are taken exactly.
    if (count == 0) SnapCursorPoint(point);
    // Letters typed at the point prompt of a new, empty line (a click on an
    // empty place, then typing) were meant as its text: they become the
    // line's text where it was clicked instead of being dropped.
    if (count == 0 && mode == kPositionAbsolute && c.text[0] == 0 &&
        typed.find_first_not_of(' ') != std::string::npos)
      SetTextLineText(c, typed);
    float fx = 0, fy = 0;
    if (TypedPositionTarget(mode, numbers, count, sx, sy, point.x, point.y, fx, fy) && (fx != sx || fy != sy)) {
      // Only a notice: the position outside the window is still taken.
      if (!IsInsideWorldWindow(fx, fy)) ShowTitledMessage(Msg(kOutsideWindowMessage));
      tx = fx;
      ty = fy;
      ShowPositionDelta(mode, sx, sy, tx, ty);
      c.x = tx;
      c.y = ty;
      moved = true;
    }
  }
  if (!moved) {
    // Erases the marks at their shifted place before the old frame data is put back; the other way
    // round, the xor drawing would miss the frame on the screen.
    EraseTextEditorMarks();
    TextEditor.frameIsBox = saved.frameIsBox;
    TextEditor.framePlacement = saved.framePlacement;
    TextEditor.boxX1 = saved.boxX1;
    TextEditor.boxY1 = saved.boxY1;
    TextEditor.boxX2 = saved.boxX2;
    TextEditor.boxY2 = saved.boxY2;
    if (saved.frameDrawn) DrawTextLineFrame();
  }
  ShowArrowCursor();
  // The prompt strip closes with the prompt and what was typed at it: the
  // editor opens it again for its own field and top bar, over the bar's buttons.
  RestoreGraphicArea();
  // Runs without a move too, then with the start position still in c.
  ApplyTextLineChange(first, c, kChangePositions);
  MoveTextPositionMarker(c.x, c.y);
  // The change was applied to the paragraph's first line, so the line being edited is made current
  // again.
  CurrentTextLineNumber = current;
  ReadTextLine(current, CurrentTextParams);
  DrawTextCursorAt(Pascal(CurrentTextParams.text, kTextMaxChars));
  PollGraphicCursor();
  DrawCoordinateBox(false);
}

void SetParagraphMode(bool on) {
  TextEditor.paragraphMode = on ? 1 : 0;
  // The frame depends on the mode, a paragraph box or a single line's outline, so it is shown
  // anew.
  ShowTextLineFrame(CurrentTextLineNumber);
  CommandWord = 0;
}

void StoreTextLineDefaults() {
  TTextParams p{};
  ReadTextLine(1, p);
  p.x = 0;
  p.y = 0;
  TTextParams probe = p;
  probe.text[0] = 1;
  probe.text[1] = 'X';
  if (IsTextLineInvalid(probe)) return;
  std::memset(p.text, 0, sizeof p.text);
  // A field text is not kept as a default; it is stored with kind 'V', the one used for a width
  // factor.
  if (p.kind == 'T') p.kind = 'V';
  PutParamBlock(38, &p, sizeof p);
}
