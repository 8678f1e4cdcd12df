// The glyph view, the character chooser and the record-file helpers of the
// character tools.
//
// Sections: record files; walking a glyph; the view; the chooser; shifting
// and arc rounding.
#include "text/glyph_view.h"
#include "text/zei_charset.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "text/font_file.h"
#include "text/glyph_spline.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Turns glyph record files into pictures, extents and snap values, and runs the character chooser.
// WalkGlyphRecords flattens lines, arcs, Beziers and splines into short line steps and reports
// them to a TGlyphWalk, so drawing, measuring and scaled previews share one geometry. The work
// glyph passes between the functions as a file, which ReadGlyphRecords and WriteGlyphRecords
// handle whole. ChooseCharacter saves the screen beneath its panel, redraws only what a key step
// changes and hands back a code or 0. Previews of font glyphs overwrite kGlyphSecondFile.
constexpr double kSamePointDistance = 0.002;  // a line point this close to the current one is not drawn
constexpr int kArrowDivisor = 180;            // arrowhead size: visible world height / 180
constexpr int kGuideColour = 11, kSplineColour = 14, kGlyphColour = 274;

constexpr int kMaxSnapValues = 10000;
constexpr uint8_t kGridDotGrey = 160;
constexpr float kGuideLines[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};
// Must stay within 65535, because block counts are passed and compared as uint16_t.
constexpr int kGlyphBlockRecords = 1000;

// Chooser panel, pixels from the top left of the graphic window.
constexpr int kChooserWidth = 705, kChooserHeight = 66;
// The 224 codes fill three rows of 75 cells, which end at 18 + 3 x 16 = 66 pixels, the panel
// height; a wider code range or row step needs a taller panel.
constexpr int kChooserRowTop = 18, kChooserRowStep = 16, kChooserCellWidth = 8;
constexpr int kPreviewLeft = 616;
constexpr int kDescriptionColumn = 65;

// --- walking a glyph -------------------------------------------------------------------

// What a walk reports: a move (pen up to a point), and drawn pieces.
struct TGlyphWalk {
  virtual ~TGlyphWalk() = default;
  virtual void Move(float, float) {}
  // A drawn point reached from (fromX, fromY); first tells the piece begins there.
  virtual void Line(float fromX, float fromY, float x, float y, bool first) = 0;
  // The end of a piece (line, arc, curve): where an arrowhead goes.
  virtual void PieceEnd(float, float, float, float) {}
  // Called with the spline colour before a chain record and with the walk's base colour after it.
  // Walks that keep one pen or draw nothing leave it empty.
  virtual void Colour(int) {}
};

// Keeps the current point while going through the records, since arcs, Beziers and splines start
// there without storing it. Each piece is sampled into points and handed to run, which reports it
// and moves the current point to its end. Before the first contour start the current point is (0,
// 0).
void WalkGlyphRecords(const std::vector<TVectorRecord>& records, TGlyphWalk& walk, int colour) {
  TVectorRecord current{kRecContourStart, 0.0f, 0.0f, 0.0f};
  TVectorRecord control1 = current, control2 = current;
  bool pendingMove = true;
  std::vector<TVectorRecord> points(kMaxSampledPoints);
  auto builder = std::make_unique<TCurveBuilder>();
  // The resolution setting is forced into the range the curve code accepts, so a setting of 0
  // still gives one point per span.
  const int n = std::clamp<int>(ArcResolution, 1, kMaxCurveResolution);
  InitSplineBuilder(*builder, 3, n);
  TGlyphSpline spline;
  InitGlyphSpline(spline, n, true);

  // Draws a run of points from the current point.
  auto run = [&](const TVectorRecord* p, int count) {
    if (count <= 0) return;
    // Kept because current is overwritten below, while a piece of one point still needs its start
    // for the arrow direction.
    const TVectorRecord from = current;
    float x = current.x, y = current.y;
    for (int i = 0; i < count; ++i) {
      walk.Line(x, y, p[i].x, p[i].y, i == 0);
      x = p[i].x;
      y = p[i].y;
    }
    pendingMove = false;
    current.x = x;
    current.y = y;
    current.type = kRecLinePoint;
    // The direction at the end of a piece comes from its last step, so an arrow on an arc follows
    // the last chord and not the line from start to end.
    const float px = count > 1 ? p[count - 2].x : from.x, py = count > 1 ? p[count - 2].y : from.y;
    walk.PieceEnd(px, py, x, y);
  };

  for (const TVectorRecord& r : records) {
    switch (r.type) {
      case kRecLinePoint: {
        // A skipped point leaves current where it was, so tiny steps add up: two steps of 0.0015
        // in x skip the first point and draw the second, 0.003 away.
        if (std::fabs(r.x - current.x) < kSamePointDistance && std::fabs(r.y - current.y) < kSamePointDistance) break;
        run(&r, 1);
        break;
      }
      case kRecContourStart:
        current = r;
        pendingMove = true;
        walk.Move(r.x, r.y);
        break;
      case kRecArc: {
        uint16_t count = 0;
        // The radius is passed twice, once for each axis, since r.x holds it and the record has no
        // second one; r.y and r.z are the start angle and the sweep.
        ApproximateArcToPoints(points.data(), count, current.x, current.y, 0.0f, r.x, r.x, r.y, r.z);
        run(points.data(), count);
        break;
      }
      // Control points are only stored; nothing is drawn until the Bezier end, which uses the last
      // two stored together with the current point.
      case kRecBezierControl1: control1 = r; break;
      case kRecBezierControl2: control2 = r; break;
      case kRecBezierEnd: {
        const TVectorRecord control[4] = {current, control1, control2, r};
        uint16_t count = 0;
        SampleBezierPoints(control, points.data(), count, int16_t(n));
        run(points.data(), count);
        break;
      }
      case kRecSplineStartEnd: case kRecSplinePoint: {
        walk.Colour(kSplineColour);
        // On a closing record AddGlyphSplineRecord has already moved current to the chain's end,
        // but run must start at the old point. So current is set back for the drawing and takes
        // the end point afterwards.
        const TVectorRecord before = current;
        const bool closed = AddGlyphSplineRecord(spline, r, current);
        const TVectorRecord after = current;
        current = before;
        run(spline.points, spline.pointCount);
        if (closed) current = after;
        walk.Colour(colour);
        break;
      }
      case kRecCurveListPoint: AddCurveListPoint(*builder, r); break;
      case kRecCurvePieceEnd: {
        FinishCurvePiece(*builder, current, r);
        run(builder->pieceOutput, builder->pieceCount);
        builder->listLength = 1;
        break;
      }
      default: break;
    }
  }
  (void)pendingMove;
}

// Draws a walk in world coordinates with the pen already set. The start marker waits for the first
// drawn piece after a move, so a contour start with nothing behind it leaves no mark.
struct TDrawWalk : TGlyphWalk {
  bool arrows = false;
  bool moveMarked = false;
  float arrowSize = 0.1f;
  void Move(float, float) override { moveMarked = false; }
  void Line(float fromX, float fromY, float x, float y, bool first) override {
    if (first) {
      if (!moveMarked) {
        DrawPointMarker(11, fromX, fromY);
        moveMarked = true;
      }
      MoveToWorldPoint(fromX, fromY);
    }
    LineOrDotToWorldPoint(x, y);
  }
  void PieceEnd(float px, float py, float x, float y) override {
    if (!arrows) return;
    const double dx = x - px, dy = y - py, d = std::hypot(dx, dy);
    // A step of length 0 has no direction, and dividing by d would give no usable numbers.
    if (d <= 0.0) return;
    const double ux = dx / d, uy = dy / d, s = arrowSize;
    // The two barbs end 2 s behind the tip and s to either side: for a piece running along +x to
    // (10, 0) with s 0.1 they lie at (9.8, -0.1) and (9.8, 0.1).
    MoveToWorldPoint(float(x - s * (ux * 2 - uy)), float(y - s * (uy * 2 + ux)));
    LineToWorldPoint(x, y);
    LineToWorldPoint(float(x - s * (ux * 2 + uy)), float(y - s * (uy * 2 - ux)));
    // Puts the pen back on the tip, where the piece ended, after the second barb has moved it
    // away.
    MoveToWorldPoint(x, y);
  }
  void Colour(int c) override { SetPenColor(c); }
};

// Measures the sampled points, so an arc or curve counts with the points it is drawn through and
// not with its control points or radius.
struct TExtentWalk : TGlyphWalk {
  TGlyphExtents* e = nullptr;
  void Widen(double x, double y) {
    // Points that are not finite are left out; an infinite one would otherwise stretch the extents
    // for good.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    e->minX = std::min(e->minX, x);
    e->maxX = std::max(e->maxX, x);
    e->minY = std::min(e->minY, y);
    e->maxY = std::max(e->maxY, y);
  }
  void Line(float fromX, float fromY, float x, float y, bool first) override {
    if (first) Widen(fromX, fromY);
    Widen(x, y);
  }
};

// --- the chooser -------------------------------------------------------------------------

struct TChooserPanel {
  int x0 = 0, y0 = 0;
  int kind = kChooseFontGlyph;
  std::string fontName;
};

// Codes without a glyph show as a blank, yet they stay selectable, since the key steps do not look
// at this.
char ChooserCellChar(const TChooserPanel& p, int code) {
  if (p.kind == kChooseLangCharacter) return ZeiHasGlyph(ZeiIndexOfCode(code)) ? char(code) : ' ';
  return HasGlyph(code) ? char(code) : ' ';
}

void CellPosition(const TChooserPanel& p, int code, int& x, int& y) {
  const int i = code - kChooserFirstCode;
  // Code 107 is index 75, so it falls in column 0 of the second row.
  x = p.x0 + 4 + (i % kChooserRowLength) * kChooserCellWidth;
  y = p.y0 + kChooserRowTop + (i / kChooserRowLength) * kChooserRowStep;
}

void DrawChooserCell(const TChooserPanel& p, int code, bool highlighted) {
  int x = 0, y = 0;
  CellPosition(p, code, x, y);
  FillColorRect(x, y, x + kChooserCellWidth - 1, y + kChooserRowStep - 1, GetColorRef(highlighted ? 274 : 261));
  SetPenColor(highlighted ? 261 : 274);
  DrawScreenText(x, y, std::string(1, ChooserCellChar(p, code)));
}

// Repaints the box each time, so the last character vanishes even when the new code has no glyph
// or the chooser shows the LANG set, which gets no preview.
void DrawChooserPreview(const TChooserPanel& p, int code) {
  const int x1 = p.x0 + kPreviewLeft, x2 = p.x0 + kChooserWidth - 1, y1 = p.y0 + 2, y2 = p.y0 + kChooserHeight - 2;
  FillColorRect(x1, y1, x2, y2, GetColorRef(261));
  SetPenColor(8);
  DrawFrameRect(x1, y1, x2 + 1, y2 + 1);
  if (p.kind != kChooseFontGlyph || !HasGlyph(code)) return;
  // The character at height 1 from y = -4, at least 19 units high, clipped to the box.
  const double w = std::max(GetGlyphWidth(code), 1.0);
  // The inner box is 88 by 62 pixels. Up to about 27 units of width the height rules, at 62 / 19 =
  // 3.26 pixels per unit; a glyph 40 wide takes 28.2 units of height and so gets 2.2 pixels per
  // unit.
  const double unitsHigh = std::max(19.0, w * (y2 - y1) / double(x2 - x1));
  const double scale = (y2 - y1) / unitsHigh;
  // Drawing inside the clip is relative to its corner.
  SetClipWindow(x1 + 1, y1 + 1, x2, y2);
  SetPenColor(13);
  DrawGlyphScaled(code, 3, y2 - y1 - 1 - 4 * scale, scale, true);
  // The small clip must not outlive the preview, or the next cells would be drawn relative to the
  // box and cut off by it.
  ClipToClientArea();
}

void DrawChooserDescription(const TChooserPanel& p, int code) {
  const std::string text = FormatCodeDescription(code, p.kind == kChooseFontGlyph ? GetGlyphWidth(code) : 0.0);
  const int x = p.x0 + 4 + (kDescriptionColumn - 1) * kChooserCellWidth;
  FillColorRect(x, p.y0 + 2, p.x0 + kPreviewLeft - 4, p.y0 + 17, GetColorRef(260));
  SetPenColor(274);
  DrawScreenText(x, p.y0 + 2, text);
}

void DrawChooserPanel(const TChooserPanel& p, int code) {
  DrawGreyDialogPanel(p.x0, p.y0, p.x0 + kChooserWidth, "", p.y0 + kChooserHeight);
  SetRopCopy();
  SetPenColor(274);
  std::string title = "Zeichensatz: " + p.fontName;
  // Cut to 24 characters, as the font's own name starts 25 cells in.
  DrawScreenText(p.x0 + 4, p.y0 + 2, title.substr(0, 24));
  if (p.kind == kChooseFontGlyph) {
    // fontName is a length-prefixed string: byte 0 holds the length and the text starts at byte 1,
    // with no terminator to rely on.
    const int n = std::min<int>(FontHeader.fontName[0], 20);
    DrawScreenText(p.x0 + 4 + 25 * kChooserCellWidth, p.y0 + 2,
                   "'" + std::string(reinterpret_cast<const char*>(FontHeader.fontName + 1), size_t(n)) + "'");
  }
  for (int c = kChooserFirstCode; c <= kChooserLastCode; ++c) DrawChooserCell(p, c, c == code);
  DrawChooserDescription(p, code);
  DrawChooserPreview(p, code);
}

// --- arc rounding ------------------------------------------------------------------------

double RoundAngleDegrees(double radians) {
  const double degrees = radians / kDegree;
  // Cuts to 0.01 degree towards zero after adding 0.001, so a value just short of a step still
  // reaches it: 44.9995 gives 45.00, but 44.998 gives 44.99. Working on the absolute value treats
  // both turning directions alike.
  const double rounded = std::trunc((std::fabs(degrees) + 0.001) * 100.0) / 100.0;
  return (degrees < 0 ? -rounded : rounded) * kDegree;
}

}  // namespace

// --- record files ----------------------------------------------------------------------------

std::vector<TVectorRecord> ReadGlyphRecords(const std::string& fileName) {
  std::vector<TVectorRecord> records;
  plat::TPasFile in;
  AssignFileChecked(in, fileName);
  ResetFileChecked(in, sizeof(TVectorRecord), 0);
  if (in.state != plat::kFileInput && in.state != plat::kFileInOut) return records;
  TVectorRecord block[kGlyphBlockRecords];
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block, kGlyphBlockRecords);
    records.insert(records.end(), block, block + got);
    // A block that is not full marks the end; a file of exactly 1000 records takes a second read
    // that returns 0.
    if (got < kGlyphBlockRecords) break;
  }
  CloseFileChecked(in);
  return records;
}

bool WriteGlyphRecords(const std::string& fileName, const std::vector<TVectorRecord>& records) {
  plat::TPasFile out;
  AssignFileChecked(out, fileName);
  RewriteFileChecked(out, sizeof(TVectorRecord));
  bool ok = out.state == plat::kFileOutput || out.state == plat::kFileInOut;
  // The loop is skipped when the file did not open and stops at the first failed block. An empty
  // list leaves an empty file and counts as success.
  for (size_t at = 0; ok && at < records.size(); at += kGlyphBlockRecords) {
    const uint16_t n = uint16_t(std::min<size_t>(kGlyphBlockRecords, records.size() - at));
    ok = WriteBlockChecked(out, records.data() + at, n) == n;
    // A short write without an I/O result (the disk full) is a failure too.
    if (!ok && ErrorCode == 0) FailShortWrite(out);
  }
  CloseFileChecked(out);
  return ok;
}

double ReadGlyphArcTolerance() {
  const float t = GetArcFitTolerance();
  // A tolerance that is negative or not a number also becomes 0, so callers need to test only for
  // 0.
  return std::isfinite(t) && t > 0.0f ? t : 0.0;
}

bool CheckFontSelected(const TFontEditorState& state) {
  if (!state.name.empty() && state.valid == 1) return true;
  ShowMessageNumber(kMsgNoFontSelected);
  return false;
}

// --- the view -------------------------------------------------------------------------------

std::string FormatCodeDescription(int code, double width) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", code);
  // Both forms are seven characters long, so the width column stays in place when the code changes
  // to or from the space.
  const std::string character = code == 32 ? "\"SPACE\"" : "\"" + std::string(1, char(code)) + "\"    ";
  char w[32];
  std::snprintf(w, sizeof w, "%6.2f", width);
  return std::string(" #") + number + " " + character.substr(0, 10) + (std::string(" >") + w).substr(0, 10);
}

std::string FormatGlyphStatusLine(const TFontEditorState& state) {
  if (state.name.empty() || state.valid != 1) return GetMessageLine(kMsgStatusNoFont);
  const int n = std::min<int>(FontHeader.fontName[0], 32);
  return state.name + " " + std::string(reinterpret_cast<const char*>(FontHeader.fontName + 1), size_t(n)) +
         FormatCodeDescription(state.code, state.width);
}

void SetGlyphEditView() {
  FitViewToExtent(MakeExtent(kGlyphViewXMin, kGlyphViewYMin, kGlyphViewXMax, kGlyphViewYMax));
}

void DrawGlyphGrid(const TFontEditorState& state) {
  SetRopCopy();
  // The grid draws in the view that is already set, so SetGlyphEditView has to come first, as in
  // ShowGlyphEditView.
  SetPenColor(kGuideColour);
  for (float y : kGuideLines) {
    MoveToWorldPoint(kGlyphViewXMin, y);
    LineToWorldPoint(kGlyphViewXMax, y);
  }
  MoveToWorldPoint(0.0f, kGlyphViewYMin);
  LineToWorldPoint(0.0f, kGlyphViewYMax);
  for (int x = int(kGlyphViewXMin); x <= int(kGlyphViewXMax); ++x) {
    for (int y = int(kGlyphViewYMin); y <= 15; ++y) {
      int16_t sx = 0, sy = 0;
      WorldToScreen(float(x), float(y), sx, sy);
      DrawGrayPixel(sx, sy, kGridDotGrey);
    }
  }
  DrawPointMarker(1, 0.0f, 0.0f);
  DrawPanelBackground();
  DrawCellButton(1, 2, FormatGlyphStatusLine(state), false, 274, 260);
}

void ShowGlyphEditView(TFontEditorState& state) {
  SetGlyphEditView();
  const TLayoutRect& a = DrawingArea;
  FillColorRect(a.x1, a.y1, a.x2, a.y2, GetColorRef(261));
  // The width is refreshed before the grid is drawn, because the status line drawn with the grid
  // shows it.
  if (state.valid == 1 && !state.name.empty()) state.width = float(GetGlyphWidth(state.code));
  DrawGlyphGrid(state);
  DrawGlyphRecordFile(kGlyphWorkFile, kCopyMode, kGlyphColour, true);
}

void DrawGlyphRecordFile(const std::string& fileName, int mode, int colour, bool arrows) {
  SetDrawColorAndMode(mode, colour);
  TDrawWalk walk;
  walk.arrows = arrows;
  // Follows the zoom, so arrowheads keep their size on the screen: a view 18 units high gives 0.1.
  walk.arrowSize = (WorldYMax - WorldYMin) / kArrowDivisor;
  WalkGlyphRecords(ReadGlyphRecords(fileName), walk, colour);
  // Ends in copy mode, so that a mode passed in for this glyph does not carry over to later
  // drawing.
  SetRopCopy();
}

// Only widens what extents already holds, so a fresh measurement needs a fresh TGlyphExtents.
void ComputeGlyphExtents(TGlyphExtents& extents) {
  TExtentWalk walk;
  walk.e = &extents;
  WalkGlyphRecords(ReadGlyphRecords(kGlyphWorkFile), walk, 0);
}

std::vector<float> CollectGlyphSnapXs() {
  std::vector<float> xs;
  TVectorRecord current{kRecContourStart, 0, 0, 0};
  for (const TVectorRecord& r : ReadGlyphRecords(kGlyphWorkFile)) {
    // Tested before each record, and a record adds at most one value, so the list cannot pass the
    // limit.
    if (xs.size() >= size_t(kMaxSnapValues)) break;
    switch (r.type) {
      case kRecLinePoint: case kRecContourStart: case kRecBezierEnd: case kRecSplinePoint:
        xs.push_back(float{r.x});
        current = r;
        break;
      case kRecArc: {
        double x = 0, y = 0;
        // An arc stores its radius in x, which is no position, so its end is worked out from the
        // point before it.
        ComputeArcEndPoint(current.x, current.y, r.x, r.y, r.z, x, y);
        if (std::isfinite(x)) xs.push_back(float(x));
        current.x = float(x);
        current.y = float(y);
        break;
      }
      default: break;
    }
  }
  return xs;
}

// --- the chooser -------------------------------------------------------------------------------

void DrawGlyphScaled(int code, double x, double y, double scale, bool pixels) {
  if (!HasGlyph(code)) return;
  // The decoded glyph replaces whatever kGlyphSecondFile held, so a conversion still needed there
  // must be used before this call.
  DecodeGlyphToVectorFile(kGlyphSecondFile, code);
  struct TPlacedWalk : TGlyphWalk {
    double x0 = 0, y0 = 0, scale = 1;
    bool pixels = false;
    void Point(float gx, float gy, bool move) {
      // Pixels count downwards: with y0 50 and scale 3 a glyph point at height 10 lands on row 20.
      const double px = x0 + gx * scale, py = pixels ? y0 - gy * scale : y0 + gy * scale;
      if (pixels) {
        if (move) MoveToScreenPoint(int(std::lround(px)), int(std::lround(py)));
        else LineToScreenPoint(int(std::lround(px)), int(std::lround(py)));
      } else if (move) {
        MoveToWorldPoint(float(px), float(py));
      } else {
        LineToWorldPoint(float(px), float(py));
      }
    }
    void Line(float fromX, float fromY, float gx, float gy, bool first) override {
      if (first) Point(fromX, fromY, true);
      Point(gx, gy, false);
    }
  } walk;
  walk.x0 = x;
  walk.y0 = y;
  walk.scale = scale;
  walk.pixels = pixels;
  WalkGlyphRecords(ReadGlyphRecords(kGlyphSecondFile), walk, CurrentColor);
}

uint16_t ClampChooserCode(int code) { return uint16_t(std::clamp(code, kChooserFirstCode, kChooserLastCode)); }

uint16_t StepChooserCode(uint16_t code, TChooserStep step) {
  const int c = ClampChooserCode(code);
  switch (step) {
    case kStepLeft: return ClampChooserCode(c - 1);
    case kStepRight: return ClampChooserCode(c + 1);
    // Up from the first row, codes 32 to 106, goes to 32 instead of keeping the column; 107 also
    // lands on 32.
    case kStepUp: return c > 106 ? uint16_t(c - kChooserRowLength) : uint16_t(kChooserFirstCode);
    // From 180 on a full row down would reach or pass 255, so the step stops there; 179 still
    // moves to 254.
    case kStepDown: return c > 179 ? uint16_t(kChooserLastCode) : uint16_t(c + kChooserRowLength);
    case kStepHome: return kChooserFirstCode;
    case kStepEnd: return kChooserLastCode;
  }
  return uint16_t(c);
}

void ChooseCharacter(int kind, const std::string& fontName, uint16_t& code) {
  TChooserPanel p;
  p.kind = kind;
  p.fontName = fontName;
  p.x0 = DrawingArea.x1;
  p.y0 = DrawingArea.y1;
  uint16_t c = ClampChooserCode(code);
  // The cursor is taken off before the screen is saved, or its picture would come back with the
  // restored block.
  if (CursorShown) EraseMouseCursor();
  uint32_t saved = 0;
  SaveScreenBlock(p.x0 + 1, p.x0 + kChooserWidth + 1, p.y0 + 1, saved, LinesForHeight(kChooserHeight + 2));
  DrawChooserPanel(p, c);
  // Waits out the click and drops the keys that came before the panel, as either could otherwise
  // choose a character at once.
  WaitForMouseRelease();
  ClearKeyBuffer();

  bool accepted = false;
  for (;;) {
    if (CloseRequested) break;
    uint16_t next = c;
    if (PollKeyPressed()) {
      // A key value of 0 announces a special key, whose scan code follows as a second read.
      const uint8_t key = ReadNextKey();
      if (key == 0) {
        switch (ReadNextKey()) {
          case kScanLeft: next = StepChooserCode(c, kStepLeft); break;
          case kScanRight: next = StepChooserCode(c, kStepRight); break;
          case kScanUp: case kScanPgUp: next = StepChooserCode(c, kStepUp); break;
          case kScanDown: case kScanPgDn: next = StepChooserCode(c, kStepDown); break;
          case kScanHome: case 254: next = StepChooserCode(c, kStepHome); break;
          case kScanEnd: case 255: next = StepChooserCode(c, kStepEnd); break;
          default: break;
        }
      } else if (key == 13) {
        accepted = true;
        break;
      } else if (key == 27) {
        break;
      } else if (key >= kChooserFirstCode) {
        next = key;
      }
    } else {
      const uint8_t buttons = GetMouseButtonState();
      // A button accepts the highlighted code; the pointer's position is not looked at.
      if (buttons == 2 || buttons == 1) {
        accepted = true;
        break;
      }
      if (buttons & 4) break;
      // Reached only when neither a key nor a button is pending, so the loop sleeps instead of
      // spinning.
      WaitForWindowMessage();
    }
    if (next != c) {
      // The old cell is redrawn while c still holds its code, then c moves on; swapping these
      // steps would leave two cells highlighted.
      DrawChooserCell(p, c, false);
      c = next;
      DrawChooserCell(p, c, true);
      DrawChooserDescription(p, c);
      DrawChooserPreview(p, c);
    }
  }
  if (CursorShown) EraseMouseCursor();
  RestoreScreenBlock(p.x0 + 1, p.y0 + 1, saved);
  // Keeps the closing click from reaching the caller's own mouse handling while the button is
  // still down.
  WaitForMouseRelease();
  code = accepted ? c : 0;
}

// --- shifting and arc rounding ------------------------------------------------------------------

void ShiftGlyphLeft(double dx) {
  std::vector<TVectorRecord> records = ReadGlyphRecords(kGlyphWorkFile);
  for (TVectorRecord& r : records)
    if (MovesWithGlyph(r.type)) r.x = float(r.x - dx);
  WriteGlyphRecords(kGlyphWorkFile, records);
}

// Rounding an arc moves its end a little, so each arc is checked against the line point behind it,
// and that point is kept only where the gap is large enough to need a line.
void RoundGlyphArcs(const std::string& source, const std::string& target) {
  const std::vector<TVectorRecord> in = ReadGlyphRecords(source);
  std::vector<TVectorRecord> out = ReadGlyphRecords(target);
  TVectorRecord previous{kRecContourStart, 0, 0, 0}, contourStart = previous;
  bool held = false;
  TVectorRecord arc{};
  for (size_t i = 0; i < in.size(); ++i) {
    const TVectorRecord& r = in[i];
    if (r.type == kRecArc) {
      // An arc waits for the line point behind it; one arc after another
      // keeps only the later.
      arc = r;
      held = true;
      continue;
    }
    if (r.type == kRecLinePoint && held) {
      held = false;
      TVectorRecord a = arc;
      // The radius goes to the nearest 0.01: 1.238 becomes 1.24.
      a.x = float(std::round(double(arc.x) * 100.0) / 100.0);
      a.y = float(RoundAngleDegrees(arc.y));
      a.z = float(RoundAngleDegrees(arc.z));
      out.push_back(a);
      double ex = 0, ey = 0;
      // previous is the point before the arc, since a held arc does not change it, and the rounded
      // values give the end that will really be drawn.
      ComputeArcEndPoint(previous.x, previous.y, a.x, a.y, a.z, ex, ey);
      const bool lastOfContour = i + 1 >= in.size() || in[i + 1].type == kRecContourStart;
      // An end 0.004 away makes the line point needless; at 0.03 it stays and bridges the gap.
      if (std::hypot(r.x - ex, r.y - ey) > 0.01) out.push_back(r);
      if (lastOfContour) {
        const double d = std::hypot(contourStart.x - ex, contourStart.y - ey);
        // Closes a contour whose last arc narrowly misses the start: a gap of 0.015 gets a line
        // back to it, while an exact hit or a gap of 0.02 or more gets none.
        if (d < 0.02 && d > 0.0) out.push_back(TVectorRecord{kRecLinePoint, contourStart.x, contourStart.y, r.z});
      }
      previous = r;
      continue;
    }
    if (r.type == kRecContourStart) contourStart = r;
    out.push_back(r);
    previous = r;
  }
  WriteGlyphRecords(target, out);
}
