// The pictures of a sign set; see sign_previews.h.
#include "text/sign_previews.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "frame/param_file.h"
#include "model/text_job.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/text_job_lines.h"
#include "text/text_placement.h"

namespace {

// Draws sign layouts and the job's text lines as numbered boxes in the graphic window. Both layout
// previews run the same sequence: clear the window and paint the board, then fill, outline and
// label each cell, then draw the margin dimensions on top. The text line frames use the same
// labels, on boxes derived from computed text placements. Positions are in world units, while the
// choice of what a label shows depends on the cell's size in pixels.
constexpr uint8_t kSignFrameColour = 3;
constexpr int16_t kSignMarginColour = 13;

}  // namespace

namespace {

void SignScreenBox(const TSignRect& r, int& left, int& top, int& right, int& bottom) {
  WorldBoxToScreen(float(r.x1), float(r.y1), float(r.x2), float(r.y2), left, top, right, bottom);
}

void FillSignRect(const TSignRect& r, plat::TColorRef colour) {
  int left = 0, top = 0, right = 0, bottom = 0;
  SignScreenBox(r, left, top, right, bottom);
  FillColorRect(left, top, right, bottom, colour);
}

void OutlineSignRect(const TSignRect& r, int colour) {
  SetDrawColorAndMode(kCopyMode, colour);
  MoveToWorldPoint(float(r.x1), float(r.y1));
  LineToWorldPoint(float(r.x2), float(r.y1));
  LineToWorldPoint(float(r.x2), float(r.y2));
  LineToWorldPoint(float(r.x1), float(r.y2));
  LineToWorldPoint(float(r.x1), float(r.y1));
}

std::string SignSizeText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Centres the value on the line by moving left three pixels per character; 12.50 has five
// characters and starts 15 pixels left of the middle.
void DrawMarginDimension(double x1, double y1, double x2, double y2, double value) {
  SetDrawColorAndMode(kCopyMode, kSignMarginColour);
  MoveToWorldPoint(float(x1), float(y1));
  LineToWorldPoint(float(x2), float(y2));
  int32_t sx = 0, sy = 0;
  WorldToScreenLong(float((x1 + x2) / 2), float((y1 + y2) / 2), sx, sy);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  DrawSymbolText(int(sx) - int(std::strlen(text)) * 3, int(sy) - 6, text);
}

void StartSignPreview(const TSignSetParams& p) {
  ClearGraphicWindow();
  FillSignRect(TSignRect{0, 0, p.width, p.height}, plat::Rgb(210, 255, 210));
  DrawLayoutFrame(true);
}

// Called after the cells so that they do not cover the dimensions. With a width of 200 and a right
// margin of 10, the right line runs from 190 to 200 at half height.
void EndSignPreview(const TSignSetParams& p) {
  DrawMarginDimension(p.width / 2.0, double(p.height) - p.top, p.width / 2.0, p.height, p.top);
  DrawMarginDimension(0, p.height / 2.0, p.left, p.height / 2.0, p.left);
  DrawMarginDimension(double(p.width) - p.right, p.height / 2.0, p.width, p.height / 2.0, p.right);
  DrawMarginDimension(p.width / 2.0, 0, p.width / 2.0, p.bottom, p.bottom);
}

void DrawSignCell(const TSignRect& r, int number, uint8_t alignment) {
  FillSignRect(r, plat::Rgb(255, 210, 210));
  OutlineSignRect(r, kSignFrameColour);
  DrawSignCellLabel(number, r, alignment);
}

}  // namespace

int SignLabelMarker(int pixelHeight, uint8_t alignment) {
  if (pixelHeight <= 9) return 0;
  if (alignment != 'L' && alignment != 'R' && alignment != 'Z') return 0;
  return pixelHeight > 22 ? 9 : 14;
}

// Three digits are a minimum, not a limit: 7 gives <007> and 1234 gives <1234>. Negative numbers
// show as <000>.
std::string SignLabelNumber(int number) {
  char text[24];
  std::snprintf(text, sizeof text, "<%03d>", std::clamp(number, 0, 999999));
  return text;
}

void DrawSignCellLabel(int number, const TSignRect& rect, uint8_t alignment) {
  int left = 0, top = 0, right = 0, bottom = 0;
  SignScreenBox(rect, left, top, right, bottom);
  // Relies on screen coordinates growing downwards, with bottom larger than top. A cell of nine
  // pixels or less gets no label at all.
  const int height = bottom - top;
  if (height <= 9) return;
  const std::string label = SignLabelNumber(number);
  DrawSymbolText(left + 2, bottom - 9 - 12, label);
  const int marker = SignLabelMarker(height, alignment);
  if (marker != 0) {
    // The marker sits on the lower edge of the cell, at the point the text is aligned to: left
    // end, right end or middle.
    const double x = alignment == 'L' ? rect.x1 : alignment == 'R' ? rect.x2 : (rect.x1 + rect.x2) / 2;
    DrawPointMarker(marker, float(x), float(rect.y1));
  }
  const std::string size = SignSizeText(rect.x2 - rect.x1) + "x" + SignSizeText(rect.y2 - rect.y1);
  // The size follows 48 pixels after the number, and only where the cell is wide enough. The text
  // 120.5x60 has eight characters, so the cell must be wider than 8 * 8 + 40 = 104 pixels.
  if (int(size.size()) * 8 + 40 < right - left) DrawSymbolText(left + 2 + 48, bottom - 9 - 12, size);
}

void DrawSignColumnsPreview(const TSignSetParams& p, const TSignColumnEntry* table) {
  assert(table != nullptr);
  StartSignPreview(p);
  for (int i = 0; i < p.signCount; ++i) DrawSignCell(GetColumnSignRect(p, table, i), i + 1, p.alignment);
  EndSignPreview(p);
}

// The row gap comes before the row height here, the reverse of BuildMatrixSignFile. Both are
// floats, so the compiler does not notice an exchange.
void DrawSignMatrixPreview(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap, float rowHeight) {
  assert(table != nullptr);
  StartSignPreview(p);
  const int32_t count = CountMatrixLines(p);
  for (int i = 0; i < count; ++i) {
    TSignRect r;
    // One call yields both the cell's rectangle, through r, and its own alignment; the column
    // preview uses one alignment for all signs.
    const TSignLinePosition pos = GetColumnLinePosition(p, table, rowGap, rowHeight, i, &r);
    DrawSignCell(r, i + 1, pos.alignment);
  }
  EndSignPreview(p);
}

void DrawTextLineFrames() {
  TTextJobHead head{};
  std::vector<TTextLine> lines;
  if (!ReadTextJobLines(head, lines)) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    TTextLine& line = lines[i];
    // Ends the whole loop, not just this step: lines behind the first invalid one are not drawn.
    if (IsTextLineInvalid(line.params) || line.params.layer > kMaxLayerNumber) break;
    ClearTextPlacement(line.placement);
    ComputeTextPlacement(head, line.params, line.placement, kCopyMode, kSignFrameColour, false);
    // The corners by value: the placement record is packed.
    const float x0 = line.placement.corners[0][0], y0 = line.placement.corners[0][1];
    const float x2 = line.placement.corners[2][0], y2 = line.placement.corners[2][1];
    // Corners 0 and 2 are used as a diagonal. Their order can vary with the placement, so they are
    // sorted: (50, 20) and (10, 5) give a box from (10, 5) to (50, 20).
    const TSignRect box{std::min(x0, x2), std::min(y0, y2), std::max(x0, x2), std::max(y0, y2)};
    FillSignRect(box, plat::Rgb(240, 235, 235));
    SetDrawColorAndMode(kCopyMode, kSignFrameColour);
    DrawTextOutline(line.placement);
    // Keeps the low six bits and sets bit 6, which turns a stored 12 into 76, the letter L that
    // the label code compares with.
    DrawSignCellLabel(int(i) + 1, box, uint8_t(line.params.alignment & 0x3F) | 0x40);
  }
}

void RedrawBoardAndTexts() {
  ClearGraphicWindow();
  DrawLayoutFrame(true);
  RedrawWithExtent(LayoutArea, 2);
}
