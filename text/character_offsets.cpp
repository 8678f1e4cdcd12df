// Character offsets of a text line.
#include "text/character_offsets.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "text/font_file.h"
#include "text/glyph_view.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kOffsetPanelWidth = 350, kOffsetPanelHeight = 180;
constexpr int kOffsetMenuX = 356, kOffsetMenuY = 31;
constexpr float kOffsetStep = 0.05f;
constexpr double kCellLineBottom = -3.75, kCellLineTop = 13.0;
constexpr int kPreviewGlyphColour = 8, kCellLineColour = 13;
// The preview line is 10 mm high: one glyph unit is one millimetre.
constexpr double kPreviewScale = 1.0;

// What one run of EditCharacterOffsets shares with its helpers. start and end hold accepted values
// only; values being tried go to DrawPreview as arguments.
struct TOffsetSession {
  TSubViewFrame frame;
  TOffsetCharacters chars;
  std::string fontName;
  double spacing = 0;
  float start = 0, end = 0;
};

// The name is a length byte followed by the characters. The length is limited to 12, so a wrong
// length byte cannot read further.
std::string FontNameOf(const TTextParams& params) {
  return std::string(reinterpret_cast<const char*>(params.fontName + 1), std::min<size_t>(params.fontName[0], 12));
}

// Draws the three glyphs and the two cell lines for the offsets given, which need not be those in
// the session. Note the order: end comes before start here, but after it in ComputeOffsetPreview.
void DrawPreview(TOffsetSession& s, float end, float start) {
  EnterSubViewFrame(s.frame, true);
  LoadFontFile(s.fontName);
  const TOffsetPreview p = ComputeOffsetPreview(GetGlyphWidth(s.chars.left), GetGlyphWidth(s.chars.character),
                                                s.spacing, start, end);
  SetRopCopy();
  SetPenColor(kPreviewGlyphColour);
  DrawGlyphScaled(s.chars.left, 0.0, 0.0, kPreviewScale, false);
  DrawGlyphScaled(s.chars.character, p.characterX, 0.0, kPreviewScale, false);
  DrawGlyphScaled(s.chars.right, p.rightX, 0.0, kPreviewScale, false);
  SetPenColor(kCellLineColour);
  for (double x : {p.a, p.b}) {
    MoveToWorldPoint(float(x), float(kCellLineBottom));
    LineToWorldPoint(float(x), float(kCellLineTop));
  }
  RestoreScreenGeometry(s.frame);
}

// Edits one offset (1 start, 2 end) on the spin prompt line.
void EditCharacterOffsetValue(int which, TOffsetSession& s) {
  // Bound to the session's value, so the accepted number is stored by the one assignment below;
  // leaving in another way keeps the old offset.
  float& offset = which == 1 ? s.start : s.end;
  TSpinValue spin;
  spin.value = offset;
  spin.min = -kOffsetLimit;
  spin.max = kOffsetLimit;
  spin.step = kOffsetStep;
  spin.decimals = 2;
  ShowSpinPromptLine(which == 1 ? "AnfangsOffset:" : "EndOffset", spin);
  float shown = spin.value;
  for (;;) {
    EditSpinPromptValue(spin);
    // The preview follows stepped values only. While typed text is pending it stays as it is,
    // since the text may not be a complete number yet.
    if (spin.text.empty() && spin.value != shown) {
      shown = spin.value;
      if (which == 1) DrawPreview(s, s.end, shown);
      else DrawPreview(s, shown, s.start);
    }
    if (ButtonResult != 0 || CloseRequested) break;
  }
  if (ButtonResult == 2 && !CloseRequested) {
    float value = spin.value;
    // Typed text takes precedence over the stepped value. Text that is no number leaves the offset
    // unchanged.
    if (spin.text.empty() || ReadOffsetText(spin.text, value)) offset = std::clamp(value, -kOffsetLimit, kOffsetLimit);
  }
  ResetDrawingArea();
  // Drawn from the session again, so a tried value that was not accepted disappears from the
  // preview.
  DrawPreview(s, s.end, s.start);
}

}  // namespace

// Brings any position into the text. For "ABC", position 2 gives A, B, C; position 9 is cut to 4,
// then to 3, and gives B, C and "X" on the right; 0 or less is taken as 1, with "X" on the left.
TOffsetCharacters ChooseOffsetCharacters(const std::string& text, int position) {
  TOffsetCharacters c;
  const int n = int(text.size());
  int p = std::min(position, n + 1);
  if (p > 1 && p > n) p = p - 1;
  if (p > 1) c.left = uint8_t(text[size_t(p - 2)]);
  else p = 1;
  if (p < n) c.right = uint8_t(text[size_t(p)]);
  else p = n;
  // For an empty text p is 0 at this point; the position is lifted to 1 and the character becomes
  // "X".
  p = std::clamp(p, 1, std::max(n, 1));
  c.character = n > 0 ? uint8_t(text[size_t(p - 1)]) : uint8_t('X');
  c.position = p;
  return c;
}

// The cell begins at a and ends at b, and the start offset pulls the glyph left of a. With left
// width 6, width 5, spacing 1, start 0.5 and end 0.25: a = 7, characterX = 6.5, b = 11.75, rightX
// = 12.75. The cell, b - a = 4.75, equals the width that ApplyCharacterOffsets stores.
TOffsetPreview ComputeOffsetPreview(double leftWidth, double width, double spacing, double start, double end) {
  TOffsetPreview p;
  p.a = leftWidth + spacing;
  p.characterX = p.a - start;
  p.b = width + p.a - start + end;
  p.rightX = p.b + spacing;
  return p;
}

bool ReadOffsetText(const std::string& text, float& value) {
  int16_t code = 0;
  const float v = ParseNumberExpression(text, code);
  // value is written only on success, so the caller's number survives a text that cannot be read.
  if (code != 0 || !std::isfinite(v)) return false;
  value = std::clamp(v, -kOffsetLimit, kOffsetLimit);
  return true;
}

void ApplyCharacterOffsets(const std::string& fontName, uint8_t code, float start, float end) {
  LoadFontFile(fontName);
  if (CachedFontName.empty() || code < kFirstGlyphCode) return;
  // Read before the glyph is stored, because the new width is computed from the old one. The
  // offsets are therefore relative to the font as it is, and applying the same ones twice moves
  // the glyph twice.
  const double oldWidth = GetGlyphWidth(code);
  DecodeGlyphToVectorFile(kGlyphWorkFile, code);
  ShiftGlyphLeft(start);
  // A glyph that could not be stored was told once (the font is unchanged):
  // the width is not saved after it, with the same box again.
  if (StoreGlyphFromVectorFileChecked(kGlyphWorkFile, code)) SetGlyphWidth(code, std::max(0.0, oldWidth - start + end));
  FreeLoadedFont();
  LoadFontFile(fontName);
}

// Nothing is written to the font while the menu runs. The offsets collect in the session, starting
// at 0, and reach the font only through the menu's third entry, after the preview is closed.
void EditCharacterOffsets(TTextParams& params, int position) {
  const std::string text(reinterpret_cast<const char*>(params.text + 1), std::min<size_t>(params.text[0], 100));
  // An empty line has no character to edit.
  if (text.empty()) return;
  TOffsetSession s;
  s.fontName = FontNameOf(params);
  // A spacing that is not finite would spoil every position in the preview and its extent, so it
  // counts as 0.
  s.spacing = std::isfinite(params.spacing) ? params.spacing : 0.0;
  s.chars = ChooseOffsetCharacters(text, position);
  LoadFontFile(s.fontName);
  const double span = GetGlyphWidth(s.chars.left) + GetGlyphWidth(s.chars.character) + GetGlyphWidth(s.chars.right);
  // Wide enough for the worst case, start -20 and end 20, which moves the right neighbour by 40.
  // Widths of 17 in total with spacing 1 give 17 + 3 + 40 = 60.
  const double right = std::max(30.0, span + 3 * std::fabs(s.spacing) + 2 * kOffsetLimit);
  const int x1 = DrawingArea.x1, y1 = DrawingArea.y1;
  OpenSubViewFrame(s.frame, x1, y1, MakeExtent(-2.0, kCellLineBottom - 1, right, kCellLineTop + 1),
                   y1 + kOffsetPanelHeight, x1 + kOffsetPanelWidth);
  RestoreScreenGeometry(s.frame);
  DrawPreview(s, 0.0f, 0.0f);
  bool apply = false;
  for (;;) {
    // Built anew on each pass, so the captions show the offsets just edited.
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(DrawingArea.x1 + kOffsetMenuX);
    list.y = kOffsetMenuY;
    list.captions[0] = GetMessageText(kMsgStartOffset, -20) + " " + FormatRealText(6, 2, s.start);
    list.captions[1] = GetMessageText(kMsgEndOffset, -20) + " " + FormatRealText(6, 2, s.end);
    list.captions[2] = GetMessageText(kMsgApplyOffsets, -20);
    list.captions[3] = "Esc";
    ShowPopupMenu(list);
    if (list.result == 1) EditCharacterOffsetValue(1, s);
    else if (list.result == 2) EditCharacterOffsetValue(2, s);
    else {
      // Esc and any other result end the loop as well, but leave the font unchanged.
      apply = list.result == 3;
      break;
    }
    if (CloseRequested) break;
  }
  CloseSubViewFrame(s.frame);
  if (apply) ApplyCharacterOffsets(s.fontName, s.chars.character, s.start, s.end);
}
