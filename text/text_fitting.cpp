// Fitting the text block into the layout area.
//
// Sections: the settings; measuring and fitting; the run; the dialog.
#include "text/text_fitting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "text/text_job_lines.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"

namespace {

constexpr int16_t kMsgFitCaption = 1510;
// The measuring values of the modes: height 10, width factor 1, line
// spacing 15 tenths.
constexpr float kFitMeasureHeight = 10.0f, kFitMeasureFactor = 1.0f, kFitMeasureSpacing = 15.0f;
// Horizontal codes (low six bits of the alignment byte) and the baseline bits.
constexpr uint8_t kFitCodeLeft = 12, kFitCodeRight = 18, kFitCodeCentre = 26;
// Placing masks a line's alignment byte to its low six bits and sets 64 again. A byte of 64 + 18 =
// 82 gives code 18, right.
constexpr uint8_t kFitHorizontalMask = 63, kFitBaselineBits = 64;
// Dialog geometry (pixels from the popup's top and edges).
constexpr int kFitDialogHeight = 126, kFitButtonRow = 34, kFitButtonSize = 33;
constexpr int kFitDescriptionTop = 80, kFitDescriptionLine1 = 84, kFitDescriptionLine2 = 100;
constexpr int kFitButtonInset = 8, kFitRightInset = 41;
constexpr int kFitPictureInset = 3, kFitPictureSize = 27;
constexpr int kFitTextColour = 274;

// Height fit and enlarge are two values of the same field, so at most one of them holds; spacing
// and distortion have fields of their own.
bool IsHeightFit(const TTextFitSettings& s) { return s.heightMode == kFitOn; }
bool IsEnlarge(const TTextFitSettings& s) { return s.heightMode == kFitEnlarge; }
bool IsSpacingFit(const TTextFitSettings& s) { return s.spacingMode == kFitOn; }
bool IsDistortionFit(const TTextFitSettings& s) { return s.distortionMode == kFitOn; }

// Also turns away the infinity or NaN that a division by a zero length or height leaves behind.
bool IsFinitePositive(double v) { return std::isfinite(v) && v > 0; }

// The horizontal code the stored letter gives; a line keeps its own with
// any other letter.
uint8_t HorizontalCodeFor(uint8_t letter, uint8_t own) {
  switch (letter) {
    case 'l': return kFitCodeLeft;
    case 'r': return kFitCodeRight;
    case 'z': return kFitCodeCentre;
    default: return uint8_t(own & kFitHorizontalMask);
  }
}

// Any code other than right or centre lands on the left edge. With x from 0 to 200 and margins of
// 20 left and 10 right: left 20, right 190, centre 105.
double LineXFor(uint8_t code, const TTextFitArea& a) {
  const double left = a.x0 + a.left, right = a.x1 - a.right;
  switch (code) {
    case kFitCodeRight: return right;
    case kFitCodeCentre: return (left + right) / 2;
    default: return left;
  }
}

// The top of a block of height b centred in the available height.
double BlockTop(const TTextFitArea& a, double b) {
  // y grows upwards, so the top is the middle of the available height plus half the block. For 0
  // to 100 without margins and b = 40 that is 50 + 20 = 70.
  const double low = a.y0 + a.bottom, high = a.y1 - a.top;
  return low + b / 2 + (high - low) / 2;
}

// Alignment and x of every line; with positions also y, stacked from the
// block's top by the next-line rule.
void PlaceFittedLines(std::vector<TTextLine>& lines, uint8_t letter, const TTextFitArea& area, double blockHeight,
                      bool positions) {
  // The lines must already have their final heights and spacings, because the stacking is computed
  // from them.
  const double top = BlockTop(area, blockHeight);
  for (size_t i = 0; i < lines.size(); ++i) {
    TTextParams& p = lines[i].params;
    const uint8_t code = HorizontalCodeFor(letter, p.alignment);
    p.alignment = uint8_t(code | kFitBaselineBits);
    p.x = float(LineXFor(code, area));
    if (!positions) continue;
    if (i == 0) {
      // y is the line's base, so the first line sits its own height below the block's top.
      p.y = float(top - p.height);
    } else {
      float x = 0, y = 0;
      // Builds on the y just given to the line before, so the order of the loop matters. The x
      // returned is dropped, as the alignment has already set it.
      ComputeNextLinePosition(lines[i - 1].params, p, x, y);
      p.y = y;
    }
  }
}

}  // namespace

// --- the settings ------------------------------------------------------------------------------

void ReadTextFitSettings(TTextFitSettings& settings) {
  // Starts from the defaults, so a field that the stored block does not fill keeps its default.
  // The block is the raw struct: changing the layout of TTextFitSettings changes what is stored.
  settings = TTextFitSettings{};
  GetParamBlock(kTextFitBlock, &settings, sizeof settings);
}

void WriteTextFitSettings(const TTextFitSettings& settings) {
  PutParamBlock(kTextFitBlock, &settings, sizeof settings);
}

// One button steps through off, enlarge, fit and back to off.
void CycleFitHeightMode(TTextFitSettings& s) {
  if (IsEnlarge(s)) {
    s.heightMode = kFitOn;
  } else if (IsHeightFit(s)) {
    s.heightMode = kFitOff;
  } else {
    s.heightMode = kFitEnlarge;
  }
  // Either height mode switches the other two off, while spacing and distortion may be on
  // together. The two toggles below keep the same rule from their side.
  if (s.heightMode != kFitOff) {
    s.spacingMode = kFitOff;
    s.distortionMode = kFitOff;
  }
}

void ToggleFitSpacingMode(TTextFitSettings& s) {
  s.spacingMode = IsSpacingFit(s) ? kFitOff : kFitOn;
  if (IsSpacingFit(s)) s.heightMode = kFitOff;
}

void ToggleFitDistortionMode(TTextFitSettings& s) {
  s.distortionMode = IsDistortionFit(s) ? kFitOff : kFitOn;
  if (IsDistortionFit(s)) s.heightMode = kFitOff;
}

void FitDescriptionMessages(const TTextFitSettings& s, int16_t& first, int16_t& second) {
  second = 2073;
  if (IsHeightFit(s)) {
    first = 2072;
  } else if (IsEnlarge(s)) {
    first = 2411;
  } else if (IsSpacingFit(s) && IsDistortionFit(s)) {
    first = 2074;
    second = 2075;
  } else if (IsSpacingFit(s)) {
    first = 2076;
    second = 2077;
  } else if (IsDistortionFit(s)) {
    first = 2078;
    second = 2079;
  } else {
    first = 2070;
    second = 2071;
  }
}

// --- measuring and fitting ------------------------------------------------------------------

TTextFitArea CurrentTextFitArea() {
  TTextFitArea a;
  a.x0 = LayoutArea.minCorner.x;
  a.y0 = LayoutArea.minCorner.y;
  a.x1 = LayoutArea.maxCorner.x;
  a.y1 = LayoutArea.maxCorner.y;
  const TLayoutMargins m = GetLayoutMargins();
  a.left = m.left;
  a.bottom = m.bottom;
  a.right = m.right;
  a.top = m.top;
  return a;
}

// Measures on copies and leaves the lines as they are. Returns 0 or the number of the message that
// RunTextFit shows.
int16_t MeasureTextBlock(const TTextJobHead& head, const TTextFitSettings& s, const std::vector<TTextLine>& lines,
                         TTextBlockMeasures& m) {
  m = TTextBlockMeasures{};
  for (size_t i = 0; i < lines.size(); ++i) {
    TTextParams p = lines[i].params;
    const bool hasText = p.text[0] != 0;
    // A line on an arc or at an angle refuses the whole block, but only if it has text; empty
    // lines just take up height.
    if (hasText && (p.radius != 0 || p.angle != 0)) return kFitLineNotStraight;
    const double storedHeight = p.height;
    // The measuring values go for every line, so that an empty line takes
    // the share of the block the fitted layout gives it.
    if (IsHeightFit(s)) p.height = kFitMeasureHeight;
    if (IsDistortionFit(s)) p.widthFactor = kFitMeasureFactor;
    if (IsSpacingFit(s)) p.lineSpacing = kFitMeasureSpacing;
    // Changes the measured copy only; the line keeps its kind in the job.
    if (p.kind == 'T') p.kind = 'V';
    if (hasText) {
      double h = 0, w = 0;
      MeasureTextLine(head, p, h, w);
      m.longest = std::max(m.longest, std::fabs(w));
      m.anyText = true;
    }
    const double h = p.height, spacing = p.lineSpacing;
    // The first line counts with its height, each later one with its step. A spacing from 0 up is
    // in tenths of the height: height 10 with 15 gives 15. A negative one is a distance added to
    // the height, scaled when the measuring height replaces the stored one: stored height 5,
    // spacing -2, measured at 10 gives 10 + 2 * 2 = 14.
    if (i == 0) m.blockHeight += h;
    else if (spacing >= 0) m.blockHeight += h * spacing / 10;
    else m.blockHeight += h + std::fabs(spacing) * (storedHeight != 0 ? h / storedHeight : 1.0);
    m.heightSum += h;
  }
  return m.anyText ? int16_t(0) : kFitNothingToDo;
}

// Works on a copy that replaces the caller's lines only at the end, so every refusal leaves them
// unchanged.
int16_t FitTextBlock(const TTextJobHead& head, const TTextFitSettings& s, const TTextFitArea& area,
                     std::vector<TTextLine>& lines) {
  std::vector<TTextLine> work(lines);
  for (TTextLine& line : work) RepairTextParams(line.params);
  if (work.empty()) return kFitNothingToDo;
  // Fitting the spacing stacks lines of the first line's height.
  if (IsSpacingFit(s))
    for (TTextLine& line : work) line.params.height = work.front().params.height;
  TTextBlockMeasures m;
  const int16_t measured = MeasureTextBlock(head, s, work, m);
  if (measured != 0) return measured;

  // Margins wider than the area make W or H negative, which the next check refuses.
  const double W = (area.x1 - area.x0) - area.left - area.right;
  const double H = (area.y1 - area.y0) - area.bottom - area.top;
  if (!IsFinitePositive(W) || !IsFinitePositive(H)) return kFitDoesNotFit;
  const double T = m.blockHeight, S = m.heightSum;
  const double n = double(work.size());

  // Enlarge takes effect only without spacing and distortion fit; the branch below does not look
  // at it.
  if (!IsHeightFit(s) && !IsSpacingFit(s) && !IsDistortionFit(s)) {
    if (IsEnlarge(s)) {
      // The smaller ratio keeps both directions inside. W = 200 with longest 100 and H = 90 with T
      // = 60 give min(2, 1.5) = 1.5.
      const double scale = std::min(W / m.longest, H / T);
      if (!IsFinitePositive(scale)) return kFitDoesNotFit;
      for (TTextLine& line : work) line.params.height = float(line.params.height * scale);
      PlaceFittedLines(work, s.alignment, area, T * scale, true);
    } else {
      // With every mode off the sizes stay and the block is only aligned and centred. The negated
      // test also refuses a NaN.
      if (!(T <= H)) return kFitDoesNotFit;
      PlaceFittedLines(work, s.alignment, area, T, true);
    }
  } else {
    const double sx = W / m.longest, sy = H / T;
    const double scale = std::min(sx, sy);
    double newHeight = 0, gap = 0, block = T;
    bool hasHeight = false, hasGap = false;
    if (IsHeightFit(s) && IsDistortionFit(s)) {
      // n lines with n - 1 gaps of half a line height fill H exactly. For n = 3 and H = 80: 80 / 4
      // = 20, gap 10, and 3 * 20 + 2 * 10 = 80. The dialog's buttons do not produce this pair of
      // modes, but stored settings may hold it.
      newHeight = H / (1.5 * n - 0.5);
      gap = newHeight / 2;
      hasHeight = hasGap = true;
      block = H;
    } else if (IsHeightFit(s)) {
      // The block was measured at height 10, so the scale applies to 10 and not to the stored
      // heights.
      newHeight = 10 * scale;
      hasHeight = true;
      block = T * scale;
    } else if (IsSpacingFit(s)) {
      // S is the sum of the bare line heights; without room beyond it no gap is left to share out.
      if (H <= S) return kFitDoesNotFit;
      // A single line has no gap, and n - 1 would divide by zero. Its block stays T, the line's
      // own height, and is centred.
      if (work.size() > 1) {
        gap = (H - S) / (n - 1);
        hasGap = true;
        block = H;
      }
    }
    if (hasHeight && !IsFinitePositive(newHeight)) return kFitDoesNotFit;
    // sx was measured at height 10, so a new height takes its share of the widening out of the
    // factor. With sx = 2 and a new height of 20 the factor is 2 * 10 / 20 = 1. Without a new
    // height sx applies as it is.
    const double factor = hasHeight ? sx * 10 / newHeight : sx;
    if (IsDistortionFit(s) && !IsFinitePositive(factor)) return kFitDoesNotFit;
    for (TTextLine& line : work) {
      TTextParams& p = line.params;
      if (hasHeight) p.height = float(newHeight);
      // Turns the clear gap into tenths of the height, measured from line to line. Three lines of
      // height 20 in H = 100 leave a gap of 20, so 20 / 20 * 10 + 10 = 20, a step of 40.
      if (hasGap) p.lineSpacing = float(gap / p.height * 10 + 10);
      // A mirrored line stays mirrored.
      if (IsDistortionFit(s)) p.widthFactor = float(p.widthFactor < 0 ? -factor : factor);
    }
    // Distortion alone changes widths only, so the lines keep their y and the block's height is
    // not tested against H.
    PlaceFittedLines(work, s.alignment, area, block, IsHeightFit(s) || IsSpacingFit(s));
  }
  // A result no line can take (a height or factor out of range) writes nothing.
  for (const TTextLine& line : work)
    if (line.params.text[0] != 0 && IsTextLineInvalid(line.params)) return kFitDoesNotFit;
  assert(work.size() == lines.size());
  lines = std::move(work);
  return 0;
}

// --- the run -----------------------------------------------------------------------------------

bool RunTextFit(TTextFitSettings s, uint8_t alignment) {
  // A job without a single byte after its head has no line; it is refused before an undo step is
  // taken.
  if (GetFileByteSize(kTextJobFileName) < kTextJobHeadBytes + 1) {
    ShowMessageNumber(kFitNothingToDo);
    return false;
  }
  // Has to come before the job is rewritten, or undo would hold the fitted lines.
  TakeUndoSnapshot(kUndoTextJob);
  // The fitting does not read these two fields; they are set for the stored block.
  s.fixedSpacing = 0;
  s.verticalPosition = kFitCentred;
  // Enlarge always centres. Otherwise the caller's alignment picks the letter, and an unlisted
  // code leaves the stored one; if that is none of l, r and z, each line keeps its own alignment.
  if (IsEnlarge(s)) {
    s.alignment = 'z';
  } else {
    switch (alignment & kFitHorizontalMask) {
      case kFitCodeLeft: s.alignment = 'l'; break;
      case kFitCodeRight: s.alignment = 'r'; break;
      case kFitCodeCentre: s.alignment = 'z'; break;
      default: break;
    }
  }
  // Stored before the fit is tried, so the chosen modes stay even when the block does not fit.
  WriteTextFitSettings(s);
  TTextJobHead head;
  std::vector<TTextLine> lines;
  if (!ReadTextJobLines(head, lines) || lines.empty()) {
    ShowMessageNumber(kFitNothingToDo);
    return false;
  }
  const int16_t result = FitTextBlock(head, s, CurrentTextFitArea(), lines);
  if (result != 0) {
    ShowMessageNumber(result);
    return false;
  }
  return WriteTextJobLines(1, lines);
}

// --- the dialog --------------------------------------------------------------------------------

namespace {

// The three boxes are filled by drawing the buttons, so DrawFitModes must run before a click is
// tested against them.
struct TFitDialog {
  int left = 0, right = 0, top = 0;
  TBox height{}, spacing{}, distortion{};
};

void DrawFitButton(TBox& box, int x, int y, const std::string& picture, bool pressed) {
  // The corners are inclusive, hence the - 1. The picture of 27 with an inset of 3 on both sides
  // fills the 33 pixels.
  box = TBox{1, int16_t(x), int16_t(y), int16_t(x + kFitButtonSize - 1), int16_t(y + kFitButtonSize - 1)};
  DrawIconButton("", "", box, pressed ? 1 : 0, 274, 260);
  DrawResourceBitmap(x + kFitPictureInset, y + kFitPictureInset, kFitPictureSize, kFitPictureSize, kRopSrcCopy,
                     picture);
}

void DrawFitModes(TFitDialog& d, const TTextFitSettings& s) {
  const int y = d.top + kFitButtonRow;
  // Enlarge and height fit share this button: it is pressed in both modes and only the picture
  // tells them apart.
  DrawFitButton(d.height, d.left + kFitButtonInset, y, IsEnlarge(s) ? "TextAnpVergr" : "TextAnpassHoehe",
                IsHeightFit(s) || IsEnlarge(s));
  DrawFitButton(d.spacing, (d.left + d.right) / 2 - 16, y, "TextAnpassAbst", IsSpacingFit(s));
  DrawFitButton(d.distortion, d.right - kFitRightInset, y, "TextAnpassVerz", IsDistortionFit(s));
  // Clears the description of the previous mode, which would otherwise show through the new text.
  FillColorRect(d.left + 2, d.top + kFitDescriptionTop, d.right - 2, d.top + kFitDialogHeight - 2,
                plat::Rgb(192, 192, 192));
  int16_t first = 0, second = 0;
  FitDescriptionMessages(s, first, second);
  SetRopCopy();
  SetPenColor(kFitTextColour);
  DrawMenuFontText(d.left + kFitButtonInset, d.top + kFitDescriptionLine1, GetMessageLine(first));
  DrawMenuFontText(d.left + kFitButtonInset, d.top + kFitDescriptionLine2, GetMessageLine(second));
}

}  // namespace

bool RunTextFitDialog(int top, uint8_t alignment) {
  TFitDialog d;
  d.left = DrawingArea.x1;
  d.right = DrawingArea.x2;
  d.top = top;
  TPopupFrame frame{};
  frame.left = int16_t(d.left);
  frame.right = int16_t(d.right);
  frame.top = int16_t(top);
  frame.bottom = int16_t(top + kFitDialogHeight);
  // Rounds up to whole steps of 16: (126 + 15) / 16 = 8, where 126 / 16 would give 7.
  frame.lines = int16_t((kFitDialogHeight + 15) / 16);
  OpenPopupFrame(frame);
  TBox cancelBox{}, okBox{};
  DrawPanelWithOkCancel(d.left, top, d.right, top + kFitDialogHeight, GetMessageLine(kMsgFitCaption), cancelBox,
                        okBox);
  TTextFitSettings s;
  ReadTextFitSettings(s);
  DrawFitModes(d, s);
  bool fit = false;
  // A button still held from opening the dialog, or a key typed before it, must not count as an
  // answer.
  WaitForMouseRelease();
  ClearKeyBuffer();
  for (;;) {
    if (CloseRequested) break;
    WaitForWindowMessage();
    if (PollKeyPressed()) {
      const uint8_t key = ReadNextKey();
      if (key == 0) {
        // A 0 announces a key of two codes. The second is read and dropped, or it could pass for
        // Enter or Escape.
        ReadNextKey();
        continue;
      }
      if (key == 27) break;
      if (key == 13) {
        fit = true;
        break;
      }
      continue;
    }
    const uint8_t buttons = GetMouseButtons();
    if (buttons == 4) break;
    if (buttons != 2) continue;
    if (IsClickInBox(okBox)) {
      fit = true;
      break;
    }
    if (IsClickInBox(cancelBox)) break;
    // Changes only the local settings; they are stored by RunTextFit, so cancelling drops them.
    if (IsClickInBox(d.height)) CycleFitHeightMode(s);
    else if (IsClickInBox(d.spacing)) ToggleFitSpacingMode(s);
    else if (IsClickInBox(d.distortion)) ToggleFitDistortionMode(s);
    // Without this wait a held button would switch the mode again on each pass.
    WaitForMouseRelease();
    DrawFitModes(d, s);
  }
  WaitForMouseRelease();
  // The popup is closed before the fit runs, so a refusal message does not appear over it.
  ClosePopupFrame(frame);
  if (!fit) return false;
  return RunTextFit(s, alignment);
}
