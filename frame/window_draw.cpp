// Drawing on the main window through its one drawing context.
//
// Sections: state; drawing context; colours and modes; lines and shapes;
// text; screen blocks; palette and pixels; mouse cursor.
#include "frame/window_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frame/codepage.h"
#include "frame/text_contrast.h"
#include "frame/window_state.h"
#include "frame/program_state.h"
#include "platform/window.h"

// --- state -----------------------------------------------------------------------------

uint8_t DcState = kDcNone;
// Colour number last passed to SetPenColor or SetPenColorOnly. SetPenRgb and FillColorRect change
// the pen's colour without touching it, so it need not describe the colour in CurrentPen.
int16_t CurrentColor = 0;
// Pen and brush are kept here as well as in the context. They can be changed while no context is
// active, and SetUpWindowDC then puts the kept values into it.
plat::TPen CurrentPen;
plat::TBrush CurrentBrush;
// Stands in for colour 12 when SetDrawColorAndMode is asked for xor drawing; in other modes 12
// keeps its own palette colour.
int16_t HighlightColor = 12;
uint8_t DisplayBitsPerPixel = 0;

// The text functions that switch fonts go back to this one when they are done, whatever font was
// selected before them.
plat::TFontSpec DefaultFont{"Courier New", 16, 8, 500, 0, true};
// Height 14 and width 6 are repeated as plain numbers in DrawTextSized and MeasureTextWidthSized,
// which reset the font to them. A change here has to be made there too.
plat::TFontSpec TextFont{"Arial", 14, 6, 600, 0, false};
const plat::TFontSpec MenuFont{"Tahoma", 14, 5, 500, 0, false};
const plat::TFontSpec ButtonFont{"Tahoma", 14, 5, 600, 0, false};

// The colour table holds blue, green, red, 0 per entry. LoadPaletteEntries and
// InitGrayBitmapHeader both write it, so the later of the two decides how DrawPaletteDibBlock
// paints.
TBitmapInfo8 DibHeader8 = {};

// Owns the saved screen blocks by handle until DeleteSavedBitmap drops them, together with one
// spare pixel storage for reuse. Handle 0 means that nothing was saved.
TSavedBlocks SavedBlocks;

// The low seven bits choose the shape in DrawMouseCursor. DrawCrossHair tests the whole byte, so
// the top bit still makes a difference there.
uint8_t CursorMode = 0;
uint8_t LastCursorMode = 0;
uint8_t SavedCursorMode = 0;
bool CursorShown = false;
// EraseMouseCursor redraws the cursor at this point, and DrawMouseCursor does not store its
// arguments here. The caller must keep the point equal to the last drawn one until the cursor has
// been erased.
int16_t CursorX = 0;
int16_t CursorY = 0;
int16_t PickBoxHalfWidth = 0;
int16_t PickBoxHalfHeight = 0;
int16_t CatchRadius = 0;
// Offsets from the cursor point, not screen positions. DrawCatchMarks joins the 40 points in order
// and closes the ring.
TCirclePoint CursorCircle[40];
int16_t CatchSquareSize = 0;
// The value 0x7070 makes DrawCrossHair show the system arrow instead of its lines; other values go
// to SetPenStyle as the dash pattern.
uint16_t DashPattern = 0xFFFF;

namespace {

// Windows system colours 0-30 of the classic scheme (red, green, blue).
constexpr uint8_t kSystemColors[31][3] = {
    {192, 192, 192},  //  0 scroll bar
    {0, 128, 128},    //  1 desktop
    {0, 0, 128},      //  2 active caption
    {128, 128, 128},  //  3 inactive caption
    {192, 192, 192},  //  4 menu
    {255, 255, 255},  //  5 window
    {0, 0, 0},        //  6 window frame
    {0, 0, 0},        //  7 menu text
    {0, 0, 0},        //  8 window text
    {255, 255, 255},  //  9 caption text
    {192, 192, 192},  // 10 active border
    {192, 192, 192},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {0, 0, 128},      // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {192, 192, 192},  // 15 button face
    {128, 128, 128},  // 16 button shadow
    {128, 128, 128},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {192, 192, 192},  // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {0, 0, 0},        // 21 3D dark shadow
    {223, 223, 223},  // 22 3D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {0, 0, 0},        // 25 (unused)
    {0, 0, 255},      // 26 hot-tracked item
    {16, 132, 208},   // 27 active caption gradient
    {181, 181, 181},  // 28 inactive caption gradient
    {0, 0, 128},      // 29 menu highlight
    {192, 192, 192},  // 30 menu bar
};

bool Active() { return DcState == kDcActive; }
plat::TDc& Dc() { return plat::WindowDc(); }

// Without a context the change just stays in CurrentPen and takes effect at the next
// SetUpWindowDC.
void ApplyPen() {
  if (Active()) plat::DcSetPen(Dc(), CurrentPen);
}

void ApplyBrush() {
  if (Active()) plat::DcSetBrush(Dc(), CurrentBrush);
}

// Copies the palette buffer into the context's palette.
void ApplyPalette() {
  if (!Active()) return;
  plat::TPalette& pal = Dc().palette;
  // The count is held to 1 .. 256, but the loop copies all 256 entries whatever the count says.
  pal.count = std::clamp<int>(PaletteBuffer.count, 1, 256);
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& e = PaletteBuffer.entries[i];
    pal.entries[size_t(i)] = plat::Rgb(e.red, e.green, e.blue);
  }
}

// A text that runs out of the window is cut on the screen: the harness
// transcript names it as a layout fault, as the toolkit does for its
// captions. Measured only while a transcript is written.
void NoteTextOutsideWindow(const plat::TDc& dc, int x, int y, const std::string& winText) {
  const char* transcript = std::getenv("TORV_TRANSCRIPT");
  if (transcript == nullptr || *transcript == 0 || winText.empty()) return;
  const int width = plat::DcMeasureText(dc, winText);
  int left = dc.viewportOrigin.x + x;
  // Centre is compared against its full mask and tested first, so a centre value that shares a bit
  // with the right-aligned one is not taken for it. With the origin at 100, x 50 and a centred
  // text 40 wide, left becomes 130.
  if ((dc.textAlign & plat::kAlignCenter) == plat::kAlignCenter) left -= width / 2;
  else if (dc.textAlign & plat::kAlignRight) left -= width;
  const int top = dc.viewportOrigin.y + y;
  // MaxX and MaxY are the last coordinates inside, and left + width is one past the text. With
  // MaxX 639, a text 40 wide at 600 ends at 640 and passes; one 41 wide is noted.
  if (left >= 0 && left + width <= MaxX + 1 && top >= 0 && top < MaxY + 1) return;
  plat::TranscriptWinLine("layout|outside|text|" + winText + "|" + std::to_string(left) + " " + std::to_string(top) +
                          " " + std::to_string(left + width));
}

// Relative luminance of a frame-buffer pixel (0x00RRGGBB), 0 .. 1.
double LuminanceOfPixel(uint32_t pixel) {
  // Undoes the sRGB curve for one channel, since luminance weights apply to linear light. The mask
  // inside lets the caller pass the shifted pixel without cutting off the higher bytes.
  auto channel = [](uint32_t v) {
    const double c = double(v & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(pixel >> 16) + 0.7152 * channel(pixel >> 8) + 0.0722 * channel(pixel);
}

// Contrast ratio as in the WCAG formula, independent of the order of the two colours. Equal
// colours give 1; black and white give 1.05 / 0.05 = 21. The added 0.05 also keeps black from
// causing a division by zero.
double PixelContrast(uint32_t a, uint32_t b) {
  const double la = LuminanceOfPixel(a) + 0.05, lb = LuminanceOfPixel(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

// The colour most pixels of the box hold (the smallest such colour on a
// tie). A text's box before the text is drawn holds a few colours: they are
// counted in a short list; a box of many colours is sorted instead.
uint32_t MostCommonPixelInBox(const plat::TFrameBuffer& fb, int x0, int y0, int x1, int y1) {
  // The ninth different colour ends the counting and sends the box to the sorting path. The box
  // must lie inside the frame buffer, because pixels are read without a bounds check.
  constexpr size_t kFewColours = 8;
  std::pair<uint32_t, size_t> few[kFewColours];
  size_t used = 0;
  bool many = false;
  for (int py = y0; py < y1 && !many; ++py)
    for (int px = x0; px < x1 && !many; ++px) {
      const uint32_t pixel = fb.pixels[size_t(py) * size_t(fb.width) + size_t(px)];
      size_t k = 0;
      while (k < used && few[k].first != pixel) ++k;
      if (k < used) ++few[k].second;
      else if (used < kFewColours) few[used++] = {pixel, 1};
      else many = true;
    }
  uint32_t best = 0;
  size_t bestCount = 0;
  if (!many) {
    for (size_t k = 0; k < used; ++k)
      if (few[k].second > bestCount || (few[k].second == bestCount && few[k].first < best))
        best = few[k].first, bestCount = few[k].second;
    return best;
  }
  std::vector<uint32_t> box;
  box.reserve(size_t(x1 - x0) * size_t(y1 - y0));
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) box.push_back(fb.pixels[size_t(py) * size_t(fb.width) + size_t(px)]);
  // Sorting puts equal pixels side by side, so the longest run is the commonest colour. Only a
  // strictly longer run replaces the best, which leaves the smallest colour on a tie: 1 1 2 2
  // gives 1.
  std::sort(box.begin(), box.end());
  for (size_t i = 0, run = 0; i < box.size(); ++i) {
    run = (i > 0 && box[i] == box[i - 1]) ? run + 1 : 1;
    if (run > bestCount) bestCount = run, best = box[i];
  }
  return best;
}

// A text drawn in (or too near) the colour of the ground it stands on
// cannot be read: the harness transcript names it as a layout fault. The
// ground is the opaque background, or else the colour most of the text's
// box holds before the text is drawn. Xor text (rubber bands, markers) and
// blank texts are not judged. Only while a transcript is written.
void NoteTextWithoutContrast(const plat::TDc& dc, int x, int y, const std::string& winText) {
  const char* transcript = std::getenv("TORV_TRANSCRIPT");
  if (transcript == nullptr || *transcript == 0 || dc.rop2 != plat::kRopCopy || dc.target == nullptr) return;
  if (winText.find_first_not_of(' ') == std::string::npos) return;
  // A colour reference may name a palette entry (high byte 1).
  auto pixelOf = [&dc](plat::TColorRef c) {
    if ((c >> 24) != 1) return plat::PixelFromColorRef(c);
    const size_t index = c & 0xFFFF;
    // An index at or beyond the palette's count is judged as black.
    return index < size_t(std::clamp(dc.palette.count, 0, 256)) ? plat::PixelFromColorRef(dc.palette.entries[index])
                                                                 : 0u;
  };
  uint32_t ground = pixelOf(dc.bkColor);
  if (dc.bkMode != plat::kBkOpaque) {
    const int width = plat::DcMeasureText(dc, winText), height = plat::DcFontHeight(dc);
    int left = dc.viewportOrigin.x + x, top = dc.viewportOrigin.y + y;
    if ((dc.textAlign & plat::kAlignCenter) == plat::kAlignCenter) left -= width / 2;
    else if (dc.textAlign & plat::kAlignRight) left -= width;
    // Turns the reference row into the top row of the text's box. For baseline text the part above
    // the baseline is estimated at three quarters of the height: 12 rows of a font 16 high.
    if ((dc.textAlign & plat::kAlignBaseline) == plat::kAlignBaseline) top -= height * 3 / 4;
    else if (dc.textAlign & plat::kAlignBottom) top -= height;
    const plat::TFrameBuffer& fb = *dc.target;
    // Cutting the box to the clip and the frame buffer keeps the pixel reads in range. If nothing
    // of the box is left, the text is not visible and is not judged.
    const int x0 = std::max({left, dc.clip.left, 0}), x1 = std::min({left + width, dc.clip.right, fb.width});
    const int y0 = std::max({top, dc.clip.top, 0}), y1 = std::min({top + height, dc.clip.bottom, fb.height});
    if (x0 >= x1 || y0 >= y1) return;
    ground = MostCommonPixelInBox(fb, x0, y0, x1, y1);
  }
  const uint32_t ink = pixelOf(dc.textColor);
  if (PixelContrast(ink, ground) >= kLeastTextContrast) return;
  char colours[40];
  std::snprintf(colours, sizeof colours, "%06X on %06X", unsigned(ink & 0xFFFFFF), unsigned(ground & 0xFFFFFF));
  plat::TranscriptWinLine("layout|contrast|" + winText + "|" + colours);
}

// Text with its reference point at (x, y - 3), already in the Windows code page.
void TextAt(int x, int y, const std::string& winText) {
  if (!Active()) return;
  // Both checks come before the drawing, because the contrast check reads the ground from the
  // frame buffer and would otherwise count the text's own pixels.
  NoteTextOutsideWindow(Dc(), x, y - 3, winText);
  NoteTextWithoutContrast(Dc(), x, y - 3, winText);
  plat::DcTextOut(Dc(), x, y - 3, winText);
}

// Converts a copy, so the caller's string stays as it was.
std::string WinTextOf(const std::string& text) {
  std::string s = text;
  MakeWinText(s, 255);
  return s;
}

// Width of the text in a font; the selected font is kept.
int MeasureIn(const plat::TFontSpec& font, const std::string& text) {
  // An empty text and a missing context both give width 0, so callers doing layout before
  // SetUpWindowDC get no usable widths.
  if (text.empty() || !Active()) return 0;
  plat::TDc& dc = Dc();
  plat::TFontSpec previous = dc.font;
  plat::DcSelectFont(dc, font);
  int width = plat::DcMeasureText(dc, WinTextOf(text));
  plat::DcSelectFont(dc, previous);
  return width;
}

// Draws a pixel block of 4-byte pixels given bottom row first.
void DrawBottomUp32(int x, int y, int width, int height, const uint8_t* pixels) {
  size_t rowBytes = size_t(width) * 4;
  // A single row is the same in either order, so it is drawn without the copy.
  if (height == 1) {
    plat::DcDrawPixels32(Dc(), x, y, width, height, pixels);
    return;
  }
  std::vector<uint8_t> topDown(rowBytes * size_t(height));
  // Row r of the copy comes from row height - 1 - r of the source. With height 3, rows 0, 1, 2 are
  // taken from 2, 1, 0.
  for (int r = 0; r < height; ++r)
    std::copy_n(pixels + size_t(height - 1 - r) * rowBytes, rowBytes, topDown.begin() + ptrdiff_t(size_t(r) * rowBytes));
  plat::DcDrawPixels32(Dc(), x, y, width, height, topDown.data());
}

// The pen, text colour, mode and position the cursor drawing changes.
struct TSavedDrawState {
  int16_t color;
  plat::TPen pen;
  int rop2;
  plat::TColorRef textColor;
  plat::TPoint current;
};

// Needs an active context. Brush, font, alignment and clip are not part of the saved state, so
// code between saving and restoring must leave those alone.
TSavedDrawState SaveDrawState() {
  plat::TDc& dc = Dc();
  return TSavedDrawState{CurrentColor, CurrentPen, dc.rop2, dc.textColor, dc.current};
}

// The fields are put back one by one rather than through SetPenColor, because pen colour, text
// colour and colour number may each have been set separately.
void RestoreDrawState(const TSavedDrawState& s) {
  plat::TDc& dc = Dc();
  CurrentColor = s.color;
  CurrentPen = s.pen;
  plat::DcSetPen(dc, CurrentPen);
  plat::DcSetRop2(dc, s.rop2);
  plat::DcSetTextColor(dc, s.textColor);
  plat::DcMoveTo(dc, s.current.x, s.current.y);
}

// Pixels x .. x + width - 1 of row y with the current pen and mode.
void Run(int x, int y, int width) {
  // The line leaves out its end pixel, so x + width - 1 is the last one set. DrawSmallArrow relies
  // on the zero check: its left tail shrinks 3, 2, 1, 0.
  if (width <= 0) return;
  plat::DcMoveTo(Dc(), x, y);
  plat::DcLineTo(Dc(), x + width, y);
}

// The small drawn arrow: horizontal runs below and right of the point.
void DrawSmallArrow(int x, int y) {
  // The runs do not overlap. In xor mode a pixel covered twice would be switched back and leave a
  // hole in the arrow.
  Run(x, y + 1, 1);
  for (int i = 0; i < 3; ++i) Run(x, y + 2 + i, 2 + i);
  for (int i = 0; i < 8; ++i) Run(x, y + 5 + i, 4 + i);
  Run(x, y + 13, 7);
  for (int i = 0; i < 4; ++i) Run(x, y + 14 + i, 3 - i);
  for (int i = 0; i < 3; ++i) Run(x + 5, y + 14 + i, 2);
  for (int i = 0; i < 3; ++i) {
    Run(x + 6 + i, y + 17 + 2 * i, 2);
    Run(x + 6 + i, y + 18 + 2 * i, 2);
  }
}

// Four corner marks around the point, each an L from the outside in.
void DrawCornerMarks(int x, int y) {
  for (int sx = -1; sx <= 1; sx += 2) {
    for (int sy = -1; sy <= 1; sy += 2) {
      // For the lower right mark the points are (x + 10, y + 1), (x + 1, y + 1), (x + 1, y + 10).
      // The cursor point itself stays free.
      plat::TPoint pts[3] = {{x + 10 * sx, y + sy}, {x + sx, y + sy}, {x + sx, y + 10 * sy}};
      plat::DcPolyline(Dc(), pts, 3);
    }
  }
}

void DrawCrossHair(int x, int y) {
  // Only inside the graphic window (and across its rulers): never over the
  // menu bar, the icon bar, the side menu or a dropdown beside them.
  const TLayoutRect& a = DrawingArea;
  const bool inside = x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
  if (DashPattern == 0x7070) {
    plat::SetCursorShape(plat::kCursorArrow);
  } else {
    plat::SetCursorShape(plat::kCursorNone);
    // The whole mode byte is tested, unlike the masked test in DrawMouseCursor. Mode 0 draws with
    // the dash pattern, while 1, 0x80 and 0x81 draw solid lines.
    if (CursorMode != 0) {
      SetPenStyle(0, 0, 1);
    } else {
      SetPenStyle(4, DashPattern, 1);
    }
    SetDrawColorAndMode(plat::kRopXor, 12);
    if (inside) {
      // The lines begin at the ruler's outer edge where a ruler is in use. They end one past the
      // area because the end pixel is not drawn.
      const int left = LeftRuler.used ? LeftRuler.x1 : a.x1;
      const int top = TopRuler.used ? TopRuler.y1 : a.y1;
      DrawScreenLine(left, y, a.x2 + 1, y);
      DrawScreenLine(x, top, x, a.y2 + 1);
    }
  }
  // The circle in DrawCatchMarks uses whatever mode is set, and the arrow branch above sets none.
  // Without this call the circle could be drawn in copy mode and would not vanish when drawn
  // again.
  SetDrawColorAndMode(plat::kRopXor, 12);
  if (inside) DrawCatchMarks(x, y);
}

}  // namespace

// --- drawing context -----------------------------------------------------------------------

void SetUpWindowDC() {
  // A second call while the context is active changes nothing, so pen, font and clip set since
  // then survive.
  if (Active()) return;
  plat::TDc& dc = Dc();
  plat::DcReset(dc, &plat::WindowFrameBuffer());
  // The state must be active before ApplyPalette runs, since that returns at once without an
  // active context.
  DcState = kDcActive;
  ApplyPalette();
  plat::DcSetPen(dc, CurrentPen);
  plat::DcSetBrush(dc, CurrentBrush);
  plat::DcSetRop2(dc, plat::kRopCopy);
  plat::DcSelectFont(dc, DefaultFont);
  plat::DcSetBkColor(dc, GetColorRef(260));
  plat::DcSetBkMode(dc, plat::kBkTransparent);
  // The window's frame buffer holds 32-bit pixels.
  DisplayBitsPerPixel = 32;
}

void ReleaseWindowDc() {
  if (!Active()) return;
  // From here on the drawing functions do nothing until SetUpWindowDC is called again. CurrentPen,
  // CurrentBrush and the fonts keep their values for that call.
  plat::DcReset(Dc(), &plat::WindowFrameBuffer());
  DcState = kDcReleased;
}

// Gives the last coordinates, not the sizes: a client area 640 wide yields x = 639.
void GetClientMaxXY(int16_t& x, int16_t& y) {
  int width = 0, height = 0;
  plat::GetClientSize(width, height);
  x = static_cast<int16_t>(width - 1);
  y = static_cast<int16_t>(height - 1);
}

void SetClipWindow(int x1, int y1, int x2, int y2) {
  if (!Active()) return;
  plat::TDc& dc = Dc();
  // The origin goes to 0 first so that the clip rectangle is taken in window coordinates. Only
  // then is it moved to (x1, y1), after which drawing coordinates count from the clip's corner.
  plat::DcSetViewportOrigin(dc, 0, 0);
  plat::DcResetClip(dc);
  plat::DcSetClipRect(dc, plat::TRect{x1, y1, x2, y2});
  plat::DcSetViewportOrigin(dc, x1, y1);
}

void ClipToClientArea() { SetClipWindow(0, 0, MaxX + 1, MaxY + 1); }

void IntersectClip(int x1, int y1, int x2, int y2) {
  if (!Active()) return;
  plat::DcIntersectClip(Dc(), plat::TRect{x1, y1, x2, y2});
}

TDrawClip SaveDrawClip() {
  if (!Active()) return {};
  const plat::TDc& dc = Dc();
  return TDrawClip{dc.clip, dc.viewportOrigin};
}

void RestoreDrawClip(const TDrawClip& state) {
  if (!Active()) return;
  plat::TDc& dc = Dc();
  // The saved clip is in window coordinates, so the origin has to be 0 while it is set. The saved
  // origin follows last.
  plat::DcSetViewportOrigin(dc, 0, 0);
  plat::DcSetClipRect(dc, state.clip);
  plat::DcSetViewportOrigin(dc, state.origin.x, state.origin.y);
}

void SetMainWindowCaption(const std::string& text) { plat::SetWindowCaption(WinTextOf(text)); }

// --- colours and modes -----------------------------------------------------------------------

plat::TColorRef GetColorRef(int colorNumber) {
  if (colorNumber >= 0 && colorNumber <= 255) {
    const TPaletteEntry& e = PaletteBuffer.entries[colorNumber];
    return plat::Rgb(e.red, e.green, e.blue);
  }
  switch (colorNumber) {
    case 260: return plat::Rgb(208, 208, 208);
    case 261: return plat::Rgb(255, 255, 255);
    case 272: return plat::Rgb(127, 127, 127);
    case 274: return plat::Rgb(0, 0, 0);
    case 509: return plat::Rgb(220, 220, 220);
    case 510: return plat::Rgb(192, 192, 192);
    case 511: return plat::Rgb(235, 235, 235);
    case 512: return plat::Rgb(24, 160, 238);
    default: break;
  }
  int system = colorNumber - 256;
  if (system < 0 || system > 30) return plat::Rgb(0, 0, 0);
  return plat::Rgb(kSystemColors[system][0], kSystemColors[system][1], kSystemColors[system][2]);
}

double ColourContrast(plat::TColorRef a, plat::TColorRef b) {
  return PixelContrast(plat::PixelFromColorRef(a), plat::PixelFromColorRef(b));
}

// Sets the text colour along with the pen. SetPenColorOnly is the variant that leaves the text
// colour alone.
void SetPenColor(int colorNumber) {
  if (!Active()) return;
  CurrentColor = static_cast<int16_t>(colorNumber);
  CurrentPen.color = GetColorRef(colorNumber);
  ApplyPen();
  plat::DcSetTextColor(Dc(), CurrentPen.color);
}

void SetPenColorOnly(int colorNumber) {
  if (!Active()) return;
  CurrentColor = static_cast<int16_t>(colorNumber);
  CurrentPen.color = GetColorRef(colorNumber);
  ApplyPen();
}

// Works without a context as well, since the colour is kept in CurrentPen. The number in
// CurrentColor is not updated.
void SetPenRgb(plat::TColorRef color) {
  CurrentPen.color = color;
  ApplyPen();
}

void SetPenAndTextRgb(plat::TColorRef color) {
  if (!Active()) return;
  SetPenRgb(color);
  plat::DcSetTextColor(Dc(), color);
}

int16_t GetCurrentColorIndex() { return CurrentColor; }

void SetRop2Mode(int mode) {
  if (Active()) plat::DcSetRop2(Dc(), mode);
}

void SetRopCopy() { SetRop2Mode(plat::kRopCopy); }

void SetDrawColorAndMode(int mode, int colorNumber) {
  int n = colorNumber;
  // A figure drawn in xor with colour 12 is erased by drawing it again, which works only if
  // HighlightColor has the same value both times.
  if (mode == plat::kRopXor && colorNumber == 12) n = HighlightColor;
  SetPenColor(n);
  SetRop2Mode(mode);
}

// Changes more than the brush: pen and text take the same colour and the mode goes back to copy.
// Types other than 3 and 8 fill solid.
void SetFillBrush(int type, int colorNumber) {
  SetPenColor(colorNumber);
  SetRopCopy();
  CurrentBrush.color = GetColorRef(colorNumber);
  CurrentBrush.hatch = 0;
  if (type == 3) {
    CurrentBrush.style = plat::kBrushHatched;
    CurrentBrush.hatch = plat::kHatchBDiagonal;
  } else if (type == 8) {
    CurrentBrush.style = plat::kBrushHatched;
    CurrentBrush.hatch = plat::kHatchDiagCross;
  } else {
    CurrentBrush.style = plat::kBrushSolid;
  }
  ApplyBrush();
}

void SetFillBrushRgb(plat::TColorRef color) {
  SetPenAndTextRgb(color);
  CurrentBrush = plat::TBrush{plat::kBrushSolid, 0, color};
  ApplyBrush();
  SetRopCopy();
}

// Type 4 picks the style from a few known bit patterns and type 1 is dotted whatever the pattern.
// Types 0, 1 and 4 apart, the pattern is read as a style number. A width below 1 becomes 1.
void SetPenStyle(int type, uint16_t pattern, int width) {
  int style = plat::kPenSolid;
  if (type == 0) {
    style = plat::kPenSolid;
  } else if (type == 1) {
    style = plat::kPenDot;
  } else if (type == 4) {
    switch (pattern) {
      case 0x3333:
      case 0x7777: style = plat::kPenDot; break;
      case 0x7070: style = plat::kPenDash; break;
      case 0xF18F: style = plat::kPenDashDot; break;
      default: style = plat::kPenSolid; break;
    }
  } else {
    // The pattern is the style number itself; numbers without a style of
    // their own (inside frame and above) draw solid.
    style = pattern <= plat::kPenNull ? int(pattern) : int(plat::kPenSolid);
  }
  CurrentPen.style = style;
  CurrentPen.width = std::max(1, width);
  ApplyPen();
}

void SetTextAlignment(int horizontal, int vertical) {
  int align = horizontal == 1 ? plat::kAlignCenter : horizontal == 2 ? plat::kAlignRight : plat::kAlignLeft;
  align |= vertical == 0 ? plat::kAlignBottom : vertical == 1 ? plat::kAlignBaseline : plat::kAlignTop;
  // Unlike pen and brush, the alignment is not kept in a variable of this module, so a call
  // without a context is lost.
  if (Active()) plat::DcSetTextAlign(Dc(), align);
}

void SelectDefaultFont(int angle) {
  // The angle stays in DefaultFont. Functions that return to the default font later bring it back
  // too, until this is called with another angle.
  DefaultFont.escapement = angle;
  if (Active()) plat::DcSelectFont(Dc(), DefaultFont);
}

// --- lines and shapes --------------------------------------------------------------------------

void MoveToScreenPoint(int x, int y) {
  if (Active()) plat::DcMoveTo(Dc(), x, y);
}

void LineToScreenPoint(int x, int y) {
  if (Active()) plat::DcLineTo(Dc(), x, y);
}

void LineToScreenPoints(int n, const plat::TPoint* points) {
  if (Active() && points != nullptr && n > 0) plat::DcPolylineTo(Dc(), points, n);
}

void DrawScreenLine(int x1, int y1, int x2, int y2) {
  MoveToScreenPoint(x1, y1);
  LineToScreenPoint(x2, y2);
}

void DrawFrameRect(int x1, int y1, int x2, int y2) {
  if (!Active()) return;
  plat::TDc& dc = Dc();
  // The current position is put back so that a frame can be drawn in the middle of a chain of
  // LineToScreenPoint calls. Each side leaves out its end pixel, which is the first of the next
  // side, so a frame with width and height sets its corners once, as xor drawing needs.
  plat::TPoint keep = dc.current;
  plat::DcMoveTo(dc, x1, y1);
  plat::DcLineTo(dc, x2, y1);
  plat::DcLineTo(dc, x2, y2);
  plat::DcLineTo(dc, x1, y2);
  plat::DcLineTo(dc, x1, y1);
  plat::DcMoveTo(dc, keep.x, keep.y);
}

void DrawPolyline(int n, const plat::TPoint* points) {
  if (Active() && points != nullptr && n > 1) plat::DcPolyline(Dc(), points, n);
}

void DrawPolygon(int n, const plat::TPoint* points) {
  if (Active() && points != nullptr && n > 1) plat::DcPolygon(Dc(), points, n);
}

// The hollow brush stays set afterwards, so later shapes are not filled until a fill brush is
// chosen. The corners are sorted because callers may give them in either order.
void DrawEllipseOutline(int left, int bottom, int right, int top) {
  CurrentBrush.style = plat::kBrushHollow;
  ApplyBrush();
  if (!Active()) return;
  plat::DcEllipse(Dc(), std::min(left, right), std::min(top, bottom), std::max(left, right),
                  std::max(top, bottom));
}

void FillScreenRect(int x1, int y1, int x2, int y2) {
  if (!Active()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 && y1 == y2) {
    plat::DcSetPixel(Dc(), x1, y1, CurrentPen.color);
    return;
  }
  // Both corners belong to the rectangle, but the call leaves out its right and bottom edge: 10 ..
  // 12 is passed as 10 .. 13.
  plat::DcRectangle(Dc(), x1, y1, x2 + 1, y2 + 1);
}

void FillColorRect(int x1, int y1, int x2, int y2, plat::TColorRef color) {
  if (!Active()) return;
  // The outline gets the fill's colour so that no border shows. Pen style and width stay as they
  // were, which is why the single-pixel case below has to test them. The text colour and
  // CurrentColor are not changed.
  CurrentPen.color = color;
  CurrentBrush = plat::TBrush{plat::kBrushSolid, 0, color};
  ApplyPen();
  ApplyBrush();
  SetRopCopy();
  // A single pixel with a solid thin pen is the rectangle's whole outline
  // and leaves no inside: set straight, as the many dots of a drawing are.
  if (x1 == x2 && y1 == y2 && CurrentPen.style == plat::kPenSolid && CurrentPen.width <= 1) {
    plat::DcSetPixel(Dc(), x1, y1, color);
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  plat::DcRectangle(Dc(), x1, y1, x2 + 1, y2 + 1);
}

// --- text ------------------------------------------------------------------------------------------

void DrawScreenChar(int x, int y, char character) {
  char c = character;
  ConvertOemCharToAnsi(c);
  TextAt(x, y, std::string(1, c));
}

void DrawScreenText(int x, int y, const std::string& text) { TextAt(x, y, WinTextOf(text)); }

// For text that is already in the Windows code page; passing it through DrawScreenText would
// convert it a second time.
void DrawScreenTextRaw(int x, int y, const std::string& text) { TextAt(x, y, text); }

void DrawTextInSetFont(int x, int y, const std::string& text) {
  if (!Active()) return;
  plat::DcSelectFont(Dc(), TextFont);
  TextAt(x, y, WinTextOf(text));
  plat::DcSelectFont(Dc(), DefaultFont);
}

void DrawMenuFontText(int x, int y, const std::string& text) {
  if (!Active()) return;
  plat::DcSelectFont(Dc(), MenuFont);
  TextAt(x, y, WinTextOf(text));
  plat::DcSelectFont(Dc(), DefaultFont);
}

void DrawTextAltFont(int x, int y, const std::string& text) {
  if (!Active()) return;
  plat::DcSelectFont(Dc(), ButtonFont);
  TextAt(x, y, WinTextOf(text));
  plat::DcSelectFont(Dc(), DefaultFont);
}

// Takes height before width, while MeasureTextWidthSized takes width before height. The size holds
// for this one text, after which TextFont goes back to 14 by 6.
void DrawTextSized(int x, int y, const std::string& text, int height, int width) {
  if (!Active()) return;
  TextFont.height = height;
  TextFont.width = width;
  plat::DcSelectFont(Dc(), TextFont);
  TextAt(x, y, WinTextOf(text));
  TextFont.height = 14;
  TextFont.width = 6;
  plat::DcSelectFont(Dc(), DefaultFont);
}

void DrawTextOnPanel(int x, int y, const std::string& text) {
  if (!Active()) return;
  plat::TDc& dc = Dc();
  plat::DcSelectFont(dc, MenuFont);
  plat::DcSetBkColor(dc, plat::Rgb(235, 235, 235));
  plat::DcSetBkMode(dc, plat::kBkOpaque);
  TextAt(x, y, WinTextOf(text));
  plat::DcSelectFont(dc, DefaultFont);
  // Only the mode is put back. The panel's background colour stays in the context, where it has no
  // effect on text while the mode is transparent.
  plat::DcSetBkMode(dc, plat::kBkTransparent);
}

void DrawTextCentredOnRow(const plat::TFontSpec& font, int x, int middleY, const std::string& text) {
  if (!Active()) return;
  plat::TDc& dc = Dc();
  const int keptAlign = dc.textAlign;
  plat::DcSelectFont(dc, font);
  plat::DcSetTextAlign(dc, plat::kAlignLeft | plat::kAlignTop);
  const int cellTop = middleY - plat::DcFontHeight(dc) / 2;
  // TextAt draws 3 rows higher than it is told, so 3 is added to cancel that. With middleY 100 and
  // a font 16 high, the cell's top is 92, 95 is passed and the text lands at 92.
  TextAt(x, cellTop + 3, WinTextOf(text));
  plat::DcSetTextAlign(dc, keptAlign);
  plat::DcSelectFont(dc, DefaultFont);
}

// Each measuring function belongs to one font. Text drawn by DrawTextInSetFont is measured here,
// DrawScreenText by MeasureScreenTextWidth, DrawTextAltFont by MeasureButtonTextWidth and
// DrawMenuFontText by MeasureMenuTextWidth.
int MeasureTextWidth(const std::string& text) { return MeasureIn(TextFont, text); }

int MeasureScreenTextWidth(const std::string& text) { return MeasureIn(DefaultFont, text); }

int MeasureButtonTextWidth(const std::string& text) { return MeasureIn(ButtonFont, text); }

int MeasureMenuTextWidth(const std::string& text) { return MeasureIn(MenuFont, text); }

int MeasureTextWidthSized(const std::string& text, int width, int height) {
  // The size is set on a copy, yet TextFont is still reset to 14 by 6 below, so a call also
  // discards any other size held there.
  plat::TFontSpec sized = TextFont;
  sized.width = width;
  sized.height = height;
  int result = MeasureIn(sized, text);
  TextFont.height = 14;
  TextFont.width = 6;
  return result;
}

// --- screen blocks -------------------------------------------------------------------------------------

void SaveScreenRectBitmap(int x1, int y1, int x2, int y2, TBitmapHandle& bitmap) {
  // Cleared first, so the caller gets 0 when there is no context or the saved area is empty. An
  // old handle in this variable is overwritten, not freed.
  bitmap = 0;
  if (!Active()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  plat::TPixelBlock block =
      plat::DcSaveBlock(Dc(), plat::TRect{x1, y1, x2 + 1, y2 + 1}, std::move(SavedBlocks.sparePixels));
  if (block.width <= 0 || block.height <= 0) return;
  bitmap = SavedBlocks.nextHandle++;
  // When the counter overflows it skips 0, which is kept for "no block".
  if (SavedBlocks.nextHandle == 0) SavedBlocks.nextHandle = 1;
  SavedBlocks.blocks[bitmap] = std::move(block);
}

void DrawSavedBitmap(int x, int y, TBitmapHandle bitmap) {
  if (!Active()) return;
  auto it = SavedBlocks.blocks.find(bitmap);
  if (it != SavedBlocks.blocks.end()) plat::DcDrawBlock(Dc(), x, y, it->second);
}

void DeleteSavedBitmap(TBitmapHandle bitmap) {
  auto it = SavedBlocks.blocks.find(bitmap);
  if (it == SavedBlocks.blocks.end()) return;
  // The largest storage is kept for the next block: popups come and go.
  const size_t capacity = it->second.pixels.capacity();
  // The storage is taken over only if it is larger than the spare one and holds at most 4096 *
  // 4096 = 16777216 elements, so one huge block does not tie up memory for good. This must come
  // before the erase, which ends the iterator's validity.
  if (capacity > SavedBlocks.sparePixels.capacity() && capacity <= size_t(4096) * 4096)
    SavedBlocks.sparePixels = std::move(it->second.pixels);
  SavedBlocks.blocks.erase(it);
}

// The handle is used up by this call. The block is released even when no context is active and
// nothing could be drawn.
void RestoreScreenRectBitmap(int x, int y, TBitmapHandle bitmap) {
  DrawSavedBitmap(x, y, bitmap);
  DeleteSavedBitmap(bitmap);
}

// --- palette and pixels ----------------------------------------------------------------------------------

void LoadPaletteEntries(const uint8_t* rgb, int first, int n) {
  if (rgb == nullptr || n <= 0) return;
  int from = std::max(first, 0);
  int to = std::min(first + n, 256);
  // The source is indexed by palette number, not from first, so rgb must point to the start of a
  // whole table. With first = 16 and n = 2, bytes 48 .. 53 are read.
  for (int i = from; i < to; ++i) {
    uint8_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    PaletteBuffer.entries[i] = TPaletteEntry{r, g, b, 1};
    DibHeader8.colors[i][0] = b;
    DibHeader8.colors[i][1] = g;
    DibHeader8.colors[i][2] = r;
    DibHeader8.colors[i][3] = 0;
  }
  ApplyPalette();
}

int GetPaletteEntriesOf(const TLogPalette& palette, int first, int n, TPaletteEntry* entries) {
  if (entries == nullptr || n <= 0) return 0;
  int from = std::max(first, 0);
  int to = std::min(first + n, 256);
  int copied = 0;
  // Each entry keeps its place relative to first, even when the range is cut. With first = -2 and
  // n = 5, entries 0 .. 2 go to places 2 .. 4, places 0 and 1 are left untouched and 3 is
  // returned.
  for (int i = from; i < to; ++i, ++copied) entries[i - first] = palette.entries[i];
  return copied;
}

int GetScreenPaletteEntries(int first, int n, TPaletteEntry* entries) {
  return GetPaletteEntriesOf(PaletteBuffer, first, n, entries);
}

int GetScreenPixelIndex(int x, int y) {
  if (!Active()) return 0;
  plat::TColorRef c = plat::DcGetPixel(Dc(), x, y);
  // This value means that no pixel could be read. The caller gets 0, which cannot be told apart
  // from palette index 0.
  if (c == 0xFFFFFFFFu) return 0;
  return plat::NearestPaletteIndex(Dc().palette, c);
}

void DrawDibBlock(int x, int y, const TDibBlock& block) {
  if (!Active() || block.width == 0 || block.height == 0) return;
  // A block whose pixel storage is too short for its size is skipped, so that the copying of rows
  // does not read past its end.
  if (block.pixels.size() < size_t(block.width) * block.height * 4) return;
  DrawBottomUp32(x, y, block.width, block.height, block.pixels.data());
}

void DrawPaletteDibBlock(int x, int y, const TDibBlock& block) {
  if (!Active() || block.width == 0 || block.height == 0) return;
  // One byte per pixel and no padding at the end of a row. The rows are stored bottom first and
  // are turned over below, as in DrawBottomUp32.
  size_t rowBytes = block.width;
  if (block.pixels.size() < rowBytes * block.height) return;
  DibHeader8.header.width = block.width;
  DibHeader8.header.height = block.height;
  const uint8_t* rows = block.pixels.data();
  std::vector<uint8_t> topDown;
  if (block.height > 1) {
    topDown.resize(rowBytes * block.height);
    for (int r = 0; r < block.height; ++r)
      std::copy_n(rows + size_t(block.height - 1 - r) * rowBytes, rowBytes,
                  topDown.begin() + ptrdiff_t(size_t(r) * rowBytes));
    rows = topDown.data();
  }
  plat::DcDrawPixels8(Dc(), x, y, block.width, block.height, rows, DibHeader8.colors, 256);
}

void DrawPixelColor(int x, int y, uint32_t pixel) {
  if (!Active()) return;
  // The lowest byte goes first, which is blue: the pixel 0x00FF0000, pure red, becomes 0, 0, 255,
  // 0.
  uint8_t bgra[4] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
  plat::DcDrawPixels32(Dc(), x, y, 1, 1, bgra);
}

void DrawGrayPixel(int x, int y, uint8_t gray) {
  DrawPixelColor(x, y, uint32_t(gray) | uint32_t(gray) << 8 | uint32_t(gray) << 16 | 1u << 24);
}

void AllocPixelRow(TDibBlock& block, int n) {
  // The width field has 16 bits, so a larger n is cut to 65535 instead of wrapping round. A
  // negative n gives an empty row, which DrawDibBlock skips.
  int width = std::clamp(n, 0, 65535);
  block.width = static_cast<uint16_t>(width);
  block.height = 1;
  block.pixels.assign(size_t(width) * 4, 0);
}

void FreePixelRow(TDibBlock& block) {
  block.width = 0;
  block.height = 0;
  block.pixels.clear();
  // Clearing alone would keep the capacity; this asks for the memory to be given back.
  block.pixels.shrink_to_fit();
}

void SetPixelRowValue(TDibBlock& block, int i, uint32_t pixel) {
  // Values outside the row are dropped silently, so callers may run past either end.
  if (i < 0 || i >= block.width || block.pixels.size() < size_t(i + 1) * 4) return;
  uint8_t* p = &block.pixels[size_t(i) * 4];
  p[0] = uint8_t(pixel);
  p[1] = uint8_t(pixel >> 8);
  p[2] = uint8_t(pixel >> 16);
  p[3] = uint8_t(pixel >> 24);
}

void SetPixelRowGray(TDibBlock& block, int i, uint8_t gray) {
  SetPixelRowValue(block, i, uint32_t(gray) | uint32_t(gray) << 8 | uint32_t(gray) << 16 | 1u << 24);
}

void DrawPixelRow(const TDibBlock& block, int x, int y) { DrawDibBlock(x, y, block); }

// Afterwards DrawPaletteDibBlock paints value v as the grey (v, v, v), until LoadPaletteEntries
// overwrites entries again. The screen palette itself is not touched.
void InitGrayBitmapHeader() {
  DibHeader8.header = TBitmapInfoHeader{40, 200, 1, 1, 8, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) {
    DibHeader8.colors[i][0] = uint8_t(i);
    DibHeader8.colors[i][1] = uint8_t(i);
    DibHeader8.colors[i][2] = uint8_t(i);
    DibHeader8.colors[i][3] = 0;
  }
}

// --- mouse cursor -------------------------------------------------------------------------------------------

void DrawMouseCursor(int x, int y) {
  // Modes 0 and 1 give the cross hair, 2 nothing, 3 the pick box, 5 .. 13 the corner marks and 127
  // the small arrow. Modes 4, 126 and 14 use system shapes. The drawn shapes are in xor, so a
  // second call at the same point removes them.
  uint8_t mode = CursorMode & 0x7F;
  if (mode == 4 || mode == 126) {
    plat::SetCursorShape(plat::kCursorArrow);
  } else if (mode == 14) {
    plat::SetCursorShape(plat::kCursorCross);
  } else if (mode <= 13 || mode == 127) {
    // Drawn shapes need the context; without it nothing is shown.
    if (!Active()) return;
    // The cursor may be drawn between two steps of other drawing, so pen, mode, text colour and
    // position must come out as they went in.
    TSavedDrawState saved = SaveDrawState();
    if (mode == 2) {
      plat::SetCursorShape(plat::kCursorNone);
    } else if (mode == 3) {
      plat::SetCursorShape(plat::kCursorNone);
      DrawPickBox(x, y);
    } else if (mode >= 5) {
      if (mode == 127) {
        plat::SetCursorShape(plat::kCursorNone);
        SetPenStyle(0, 0, 1);
        SetDrawColorAndMode(plat::kRopXor, 12);
        DrawSmallArrow(x, y);
      } else {
        plat::SetCursorShape(plat::kCursorCross);
        SetPenStyle(0, 0, 1);
        SetDrawColorAndMode(plat::kRopXor, 127);
        DrawCornerMarks(x, y);
      }
    } else {
      DrawCrossHair(x, y);
    }
    RestoreDrawState(saved);
  }
  // Not reached when a drawn shape had no context, so EraseMouseCursor does not draw a shape that
  // never appeared.
  CursorShown = true;
  LastCursorMode = CursorMode;
}

void EraseMouseCursor() {
  if (!CursorShown) return;
  if ((LastCursorMode & 0x7F) != 4) {
    // Drawn again with the shape it was drawn with, which erases it.
    uint8_t mode = CursorMode;
    // DrawMouseCursor takes its mode from this variable, so the old mode is lent to it for the
    // call. Erasing works only if what the shape is built from is unchanged since it was drawn:
    // position, highlight colour, dash pattern, box and circle sizes and drawing area.
    CursorMode = LastCursorMode;
    DrawMouseCursor(CursorX, CursorY);
    CursorMode = mode;
  }
  // Must come last, because the redraw above sets the flag to true.
  CursorShown = false;
}

void ShowSystemPointer() { plat::SetSystemCursorVisible(true); }

void SetArrowCursor() { plat::SetCursorShape(plat::kCursorArrow); }

void DrawPickBox(int x, int y) {
  if (!Active()) return;
  // Saves and restores for itself, so it can be called directly as well as from DrawMouseCursor,
  // which saves around it once more.
  TSavedDrawState saved = SaveDrawState();
  SetPenStyle(0, 0, 1);
  SetDrawColorAndMode(plat::kRopXor, 12);
  DrawFrameRect(x - PickBoxHalfWidth, y - PickBoxHalfHeight, x + PickBoxHalfWidth, y + PickBoxHalfHeight);
  RestoreDrawState(saved);
}

// Leaves pen style and mode changed, so the caller has to restore them; DrawMouseCursor does so
// for the cross hair. The circle appears only for a radius above 4, and the square reaches
// CatchSquareSize pixels to each side of the point.
void DrawCatchMarks(int x, int y) {
  if (!Active()) return;
  SetPenStyle(0, 0, 1);
  if (CatchRadius > 4) {
    plat::TDc& dc = Dc();
    plat::DcMoveTo(dc, x + CursorCircle[0].x, y + CursorCircle[0].y);
    for (int k = 1; k < 40; ++k) plat::DcLineTo(dc, x + CursorCircle[k].x, y + CursorCircle[k].y);
    plat::DcLineTo(dc, x + CursorCircle[0].x, y + CursorCircle[0].y);
  }
  if (CatchSquareSize != 0) {
    SetRop2Mode(plat::kRopXor);
    DrawFrameRect(x - CatchSquareSize, y - CatchSquareSize, x + CatchSquareSize, y + CatchSquareSize);
  }
}
