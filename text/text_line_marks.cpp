/*
 * Draws the editor's marks over the graphic (line frame, cursor bar, position marker) and the text
 * lines themselves. The marks are drawn in xor mode, so drawing one again with the same geometry
 * removes it. TextEditor keeps each mark's geometry and a drawn flag, and the geometry may change
 * only after the mark is erased, or the old one stays on the screen. Text lines are drawn in copy
 * mode and would spoil a mark beneath them, so marks are taken off first and shown again
 * afterwards.
 */
#include "text/text_line_marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "view/view_transform.h"
#include "text/text_conversion.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"

namespace {

constexpr int kHighlight = 12;
constexpr int kMarkerSymbol = 9;

void XorPen() { SetDrawColorAndMode(plat::kRopXor, kHighlight); }

void WorldLine(float x1, float y1, float x2, float y2) {
  MoveToWorldPoint(x1, y1);
  LineToWorldPoint(x2, y2);
}

// Both showing and erasing come through here, so the shape must depend on nothing but the stored
// state: a box around several lines, two joined arcs for a line on a circle, or the four corners
// of a straight line.
void DrawFrameGeometry() {
  const TTextEditorState& e = TextEditor;
  XorPen();
  SetPenStyle(4, 0x3333, 1);
  if (e.frameIsBox) {
    WorldLine(e.boxX1, e.boxY1, e.boxX2, e.boxY1);
    LineToWorldPoint(e.boxX2, e.boxY2);
    LineToWorldPoint(e.boxX1, e.boxY2);
    LineToWorldPoint(e.boxX1, e.boxY1);
  } else {
    float c[4][2];
    std::memcpy(c, e.framePlacement.corners, sizeof c);
    if (e.framePlacement.onCircle == 1) {
      const TTextPlacement& p = e.framePlacement;
      DrawPlacementArc(c[0][0], c[0][1], p.radius1, p.start1, p.sweep1);
      DrawPlacementArc(c[2][0], c[2][1], p.radius2, p.start2, p.sweep2);
      // The arcs' ends joined: the end of the first arc to the start of the
      // second and back.
      const double r1 = p.radius1, r2 = p.radius2;
      // Corner 0 is the start of the first arc, so the centre lies one radius back from it. With
      // corner (10, 0), radius 10 and start 0 the centre is (0, 0); a sweep of a quarter turn then
      // ends the arc at (0, 10).
      const double cx = c[0][0] - r1 * std::cos(double(p.start1)), cy = c[0][1] - r1 * std::sin(double(p.start1));
      const double e1 = double(p.start1) + p.sweep1, e2 = double(p.start2) + p.sweep2;
      WorldLine(float(cx + r1 * std::cos(e1)), float(cy + r1 * std::sin(e1)), c[2][0], c[2][1]);
      WorldLine(float(cx + r2 * std::cos(e2)), float(cy + r2 * std::sin(e2)), c[0][0], c[0][1]);
    } else if (c[0][0] != c[1][0] || c[0][1] != c[1][1]) {
      WorldLine(c[0][0], c[0][1], c[1][0], c[1][1]);
      LineToWorldPoint(c[2][0], c[2][1]);
      LineToWorldPoint(c[3][0], c[3][1]);
      LineToWorldPoint(c[0][0], c[0][1]);
    }
  }
  // Back to the solid pen, or later lines would be drawn in the frame's broken pattern.
  SetPenStyle(0, 0xFFFF, 1);
}

void DrawCursorGeometry() {
  const TTextEditorState& e = TextEditor;
  XorPen();
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(e.cursorX1, e.cursorY1, x1, y1);
  WorldToScreen(e.cursorX2, e.cursorY2, x2, y2);
  DrawScreenLine(x1, y1, x2, y2);
  DrawScreenLine(x1 + 1, y1, x2 + 1, y2);
  const double length = std::hypot(double(x2 - x1), double(y2 - y1));
  // A bar shorter than a pixel has no direction, and the division below would fail for length 0.
  if (length < 1) return;
  // Cross strokes along the bar's normal.
  const int nx = int(std::lround(-(y2 - y1) / length * 4)), ny = int(std::lround((x2 - x1) / length * 4));
  // For a bar from (100, 200) to (100, 180) the length is 20, nx = 20 / 20 * 4 = 4 and ny = 0, so
  // the stroke runs from x = 96 to 104.
  DrawScreenLine(x1 - nx, y1 - ny, x1 + nx, y1 + ny);
  DrawScreenLine(x2 - nx, y2 - ny, x2 + nx, y2 + ny);
}

void DrawMarkerGeometry() {
  XorPen();
  DrawPointMarker(kMarkerSymbol, TextEditor.markerX, TextEditor.markerY);
}

}  // namespace

// Forgets the marks without drawing. Use it only when the view has been painted anew; with the
// marks still visible they could no longer be erased.
void ClearTextDrawnFlags() {
  TextEditor.frameDrawn = 0;
  TextEditor.cursorDrawn = 0;
  TextEditor.markerDrawn = 0;
}

int16_t TextLineColour(const TTextParams& params) { return MapLayerToColorIndex(params.layer); }
int16_t TextEraseColour() { return PaperColor; }

void ShowTextLineFrame(int16_t n) {
  // The old frame must go while its geometry is still stored; the code below overwrites it.
  EraseTextLineFrame();
  int16_t first = n, last = n;
  FindTextParagraph(n, TextEditor.paragraphMode == 1, first, last);
  TTextEditorState& e = TextEditor;
  // The limits start inverted, so the first corner replaces all four.
  float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
  TTextPlacement placement{};
  for (int16_t k = first; k <= last; ++k) {
    TTextParams p{};
    ReadTextLine(k, p);
    ClearTextPlacement(placement);
    ComputeTextPlacement(TextJobHead, p, placement, plat::kRopXor, kHighlight, false);
    float corners[4][2];
    std::memcpy(corners, placement.corners, sizeof corners);
    for (const auto& c : corners) {
      x1 = std::min(x1, c[0]);
      y1 = std::min(y1, c[1]);
      x2 = std::max(x2, c[0]);
      y2 = std::max(y2, c[1]);
    }
  }
  e.frameIsBox = last > first ? 1 : 0;
  // After the loop this is the placement of the last line, which for a single line is the line
  // itself; with several lines the box is drawn instead.
  e.framePlacement = placement;
  e.boxX1 = x1;
  e.boxY1 = y1;
  e.boxX2 = x2;
  e.boxY2 = y2;
  DrawTextLineFrame();
}

void DrawTextLineFrame() {
  if (TextEditor.frameDrawn) return;
  DrawFrameGeometry();
  TextEditor.frameDrawn = 1;
}

void EraseTextLineFrame() {
  if (!TextEditor.frameDrawn) return;
  DrawFrameGeometry();
  TextEditor.frameDrawn = 0;
}

// Finds the cursor's place by laying out a copy of the line that holds just the text left of it;
// the right edge of that copy, corners 1 and 2, becomes the bar. With "He" left of the cursor the
// copy has length byte 2.
void DrawTextCursorAt(const std::string& left) {
  TTextParams line = CurrentTextParams;
  TTextPlacement placement{};
  ClearTextPlacement(placement);
  ComputeTextPlacement(TextJobHead, line, placement, plat::kRopXor, kHighlight, false);
  TTextParams copy = line;
  const size_t n = std::min<size_t>(left.size(), kTextMaxChars);
  copy.text[0] = uint8_t(n);
  std::memcpy(copy.text + 1, left.data(), n);
  // The copy starts at the whole line's corner 0 and is set from the left, so a centred or
  // right-aligned line does not shift the shorter text.
  copy.alignment = kAlignLeftBottom;
  copy.x = placement.corners[0][0];
  copy.y = placement.corners[0][1];
  if (copy.kind == 'T') {
    // A field line: its own factor, or squeezed to the field when wider.
    copy.kind = 'V';
    double h = 0, w = 0;
    TTextParams probe = copy;
    MeasureTextLine(TextJobHead, probe, h, w);
    // The 0.002 absorbs rounding: for a field of 50 a measured 50.001 keeps the own factor, 50.01
    // is squeezed.
    if (w > double(line.textWidth) + 0.002) copy.kind = 'B';
  }
  if (line.radius != 0) {
    // The vertical alignment sits in the top two bits. As the copy is now set from the bottom, a
    // negative radius is reduced to match: radius -50 and height 10 give -45 for vertical 1 and
    // -40 for vertical 2.
    const uint8_t vertical = line.alignment / 64;
    if (line.radius < 0) {
      float r = std::fabs(line.radius);
      if (vertical == 1) r -= line.height / 2;
      if (vertical == 2) r -= line.height;
      copy.radius = -r;
    }
    const float a = float(double(placement.start1) / kDegree);
    // The start angle is measured from the centre, the text runs at right angles to it: a start of
    // 30 degrees gives 120 for direction 'P' and -60 otherwise. With 'P' the copy is anchored at
    // corner 3 instead of corner 0.
    copy.angle = line.direction == 'P' ? a + 90 : a - 90;
    if (line.direction == 'P') {
      copy.x = placement.corners[3][0];
      copy.y = placement.corners[3][1];
    }
  }
  TTextPlacement cp{};
  ClearTextPlacement(cp);
  ComputeTextPlacement(TextJobHead, copy, cp, plat::kRopXor, kHighlight, false);
  MoveTextCursorBar(cp.corners[1][0], cp.corners[1][1], cp.corners[2][0], cp.corners[2][1]);
}

void MoveTextCursorBar(float x1, float y1, float x2, float y2) {
  // Erased with the old ends before they are overwritten; the same order holds for the position
  // marker.
  EraseTextCursorBar();
  TTextEditorState& e = TextEditor;
  e.cursorX1 = x1;
  e.cursorY1 = y1;
  e.cursorX2 = x2;
  e.cursorY2 = y2;
  DrawCursorGeometry();
  e.cursorDrawn = 1;
}

void EraseTextCursorBar() {
  if (!TextEditor.cursorDrawn) return;
  DrawCursorGeometry();
  TextEditor.cursorDrawn = 0;
}

void MoveTextPositionMarker(float x, float y) {
  EraseTextPositionMarker();
  TextEditor.markerX = x;
  TextEditor.markerY = y;
  DrawMarkerGeometry();
  TextEditor.markerDrawn = 1;
}

void EraseTextPositionMarker() {
  if (!TextEditor.markerDrawn) return;
  DrawMarkerGeometry();
  TextEditor.markerDrawn = 0;
}

void EraseTextEditorMarks() {
  EraseTextCursorBar();
  EraseTextPositionMarker();
  EraseTextLineFrame();
}

// Takes the parameters by value, so the layout calls work on a copy and the caller's line stays as
// it is. Invalid or empty lines draw nothing.
void DrawTextLine(TTextParams params, uint16_t slot, int16_t colour) {
  if (IsTextLineInvalid(params) || params.text[0] == 0) return;
  TTextPlacement placement{};
  ClearTextPlacement(placement);
  ComputeTextPlacement(TextJobHead, params, placement, plat::kRopXor, kHighlight, false);
  // The pen is set after the placement, which is handed the xor mode and the highlight colour.
  SetDrawColorAndMode(plat::kRopCopy, colour);
  ConvertTextLineToVectors(TextJobHead, params, placement, slot);
}

void DrawCurrentTextLine(int16_t colour) {
  // The marker goes first: a line drawn over it would spoil its xor erase.
  EraseTextPositionMarker();
  DrawTextLine(CurrentTextParams, 0, colour);
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
}

// Leaves the marks alone, so callers take them off beforehand.
void DrawTextLineRange(int16_t first, int16_t last, int16_t colour) {
  for (int16_t k = first; k <= last; ++k) {
    TTextParams p{};
    ReadTextLine(k, p);
    DrawTextLine(p, 0, colour);
  }
}

// Erases by drawing the lines again in the paper colour, so the job must still hold them as they
// were drawn. The cursor bar is not removed here.
void EraseTextLineRange(int16_t first, int16_t last) {
  EraseTextLineFrame();
  EraseTextPositionMarker();
  DrawTextLineRange(first, last, TextEraseColour());
}

// Moves the frame without laying the lines out again. Box and corners are both shifted, so it
// works for either shape; arcs follow because their centre is derived from corner 0. The frame is
// shown afterwards even if it was not before.
void OffsetTextLineFrame(float dx, float dy) {
  EraseTextLineFrame();
  TTextEditorState& e = TextEditor;
  e.boxX1 += dx;
  e.boxX2 += dx;
  e.boxY1 += dy;
  e.boxY2 += dy;
  // The packed corners are copied out, moved and copied back.
  float corners[4][2];
  std::memcpy(corners, e.framePlacement.corners, sizeof corners);
  for (auto& c : corners) {
    c[0] += dx;
    c[1] += dy;
  }
  std::memcpy(e.framePlacement.corners, corners, sizeof corners);
  DrawTextLineFrame();
}
