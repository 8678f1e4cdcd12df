// The oblique 3D view.
//
// Sections: projection and pen; set-up and box; one file; depth-shaded top
// view; extents and Z level; the command.
#include "projection/oblique_view.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/curve_records.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "frame/projection_params.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/extents.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace {

// Draws tool-path and vector files as wire lines in a tilted parallel projection, or from above
// with depth shown as palette colour when both angles are 0. The command checks that there is
// something to draw, settles the angles, computes the joint extents and then reads the files one
// after another in blocks. Records pass through a curve walker, which hands arcs and curves on as
// points. The context carries projection, colours and pen depth from file to file, while the
// drawing state of a file starts afresh. SetUpObliqueView must run before anything is projected,
// the Z level is asked after it because it resets the level, and FinishObliqueView comes last.
constexpr int kBlockRecords = 5000;
constexpr int kLastLayerFile = kToolLayerCount - 1;  // the tool-path and path layer files
constexpr int16_t kBoxColour = 11;
constexpr int16_t kOriginColour = 14;
constexpr int16_t kAxisMarkColour = 3;
constexpr int16_t kLevelBaseColour = 11;
constexpr int kAxisMarkPixels = 20;
constexpr int kFixedColours = 32;  // palette entries before the ramp
constexpr int16_t kMsgNothingToShow = 42;

// Leaves lastZ alone, as MoveTo does, so level grids and tool marks drawn with this pair do not
// disturb the level test in ObliqueLineTo.
void LineTo(const TObliqueViewContext& c, float x, float y, float z, int16_t colour) {
  float px = 0, py = 0;
  ProjectObliquePoint(c, x, y, z, px, py);
  SetDrawColorAndMode(kCopyMode, colour);
  LineToWorldPoint(px, py);
}

void MoveTo(const TObliqueViewContext& c, float x, float y, float z) {
  float px = 0, py = 0;
  ProjectObliquePoint(c, x, y, z, px, py);
  MoveToWorldPoint(px, py);
}

// Box corner i (0 .. 7) of the extents in world coordinates.
void BoxCorner(const TVectorExtentsPair& e, int i, float& x, float& y, float& z) {
  // The XY corners run round the rectangle, so neighbours differ in one coordinate and joining k
  // to k + 1 gives an edge. Corner 5, for example, has k = 2 and an odd index: (x max, y max) at z
  // max.
  static const int kXY[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int k = i / 2;
  x = kXY[k][0] ? e.maxCorner.x : e.minCorner.x;
  y = kXY[k][1] ? e.maxCorner.y : e.minCorner.y;
  z = (i % 2) ? e.maxCorner.z : e.minCorner.z;
}

// The stored corners are already projected, so they go straight to the world-coordinate pen;
// projecting them again would turn and tilt them twice.
void BoxLine(const TObliqueViewContext& c, int from, int to) {
  MoveToWorldPoint(c.boxCorners[from].x, c.boxCorners[from].y);
  SetDrawColorAndMode(kCopyMode, kBoxColour);
  LineToWorldPoint(c.boxCorners[to].x, c.boxCorners[to].y);
}

}  // namespace

// --- projection and pen ---------------------------------------------------------------------

void ProjectObliquePoint(const TObliqueViewContext& c, float x, float y, float z, float& px, float& py) {
  float X = x, Y = y;
  RotatePointAroundCentre(X, Y, c.centre, c.rotation);
  px = X;
  // The sum is formed in double and rounded once. With a tilt of 60 degrees, Y = 10 and z = 4 give
  // 5 - 3.46 = 1.54, so a deeper point lands lower. Y is not taken relative to the centre here,
  // which shifts the whole picture but not its shape.
  py = float(double(Y) * c.cosTilt - double(z) * c.sinTilt);
}

void ObliqueMoveTo(TObliqueViewContext& c, float x, float y, float z) {
  MoveTo(c, x, y, z);
  c.lastZ = z;
}

// The depth is recorded whether or not a line is drawn, because the next ObliqueLineTo tests the
// level at its starting point too.
void ObliqueTravelTo(TObliqueViewContext& c, float x, float y, float z) {
  if (c.travelLines) {
    LineTo(c, x, y, z, c.travelColour);
  } else {
    MoveTo(c, x, y, z);
  }
  c.lastZ = z;
}

void ObliqueLineTo(TObliqueViewContext& c, float x, float y, float z) {
  // One end above the level is enough to change the colour, and the line is not split where it
  // crosses. With the level at 5, a line from z 3 to z 6 gets levelColour, while one lying exactly
  // at 5 keeps baseColour.
  const bool aboveLevel = c.lastZ > c.zLevel || z > c.zLevel;
  LineTo(c, x, y, z, aboveLevel ? c.levelColour : c.baseColour);
  c.lastZ = z;
}

// --- set-up and box --------------------------------------------------------------------------

void SetUpObliqueView(const TVectorExtentsPair& extents, TObliqueViewContext& c, bool fit, float tiltDegrees,
                      float rotationDegrees) {
  // Angles, sine and cosine, and the centre further down have to be set before the corner loop,
  // since ProjectObliquePoint reads them from the context.
  c.tilt = float(tiltDegrees * kDegree);
  c.rotation = float(rotationDegrees * kDegree);
  c.cosTilt = float(std::cos(double(c.tilt)));
  c.sinTilt = float(std::sin(double(c.tilt)));
  // Any earlier level is dropped here, so a level chosen by the user has to be put into the
  // context after this call.
  c.zLevel = kNoZLevel;
  c.lastZ = 0;
  c.travelLines = 1;
  c.travelColour = 7;
  const bool lightPaper = PaperColor == 257 || PaperColor == 260 || PaperColor == 261;
  c.baseColour = lightPaper ? 8 : 7;
  c.levelColour = lightPaper ? 7 : 8;
  c.centre = TVectorRecord{kRecLinePoint, (extents.minCorner.x + extents.maxCorner.x) / 2,
                           (extents.minCorner.y + extents.maxCorner.y) / 2, 0.0f};
  for (int i = 0; i < 8; ++i) {
    float x = 0, y = 0, z = 0;
    BoxCorner(extents, i, x, y, z);
    float px = 0, py = 0;
    ProjectObliquePoint(c, x, y, z, px, py);
    c.boxCorners[i] = TPointRecord{kRecLinePoint, px, py};
  }
  c.boxDrawn = 1;
  // The fit uses the projected corners, not the extents, and must precede the drawing below, which
  // depends on the view transform.
  if (fit) {
    float x0 = c.boxCorners[0].x, x1 = x0, y0 = c.boxCorners[0].y, y1 = y0;
    for (const TPointRecord& p : c.boxCorners) {
      x0 = std::fmin(x0, p.x);
      x1 = std::fmax(x1, p.x);
      y0 = std::fmin(y0, p.y);
      y1 = std::fmax(y1, p.y);
    }
    const double pixelsWide = std::max(1, DrawingArea.x2 - DrawingArea.x1);
    const double pixelsHigh = std::max(1, DrawingArea.y2 - DrawingArea.y1);
    const double aspect = pixelsHigh / pixelsWide;
    double w = double(x1) - x0, h = double(y1) - y0;
    // A box without width or height would make the ratio below divide by zero; the negated test
    // also catches values that are not numbers.
    if (!(w > 0)) w = 1;
    if (!(h > 0)) h = 1;
    const double cx = (double(x0) + x1) / 2, cy = (double(y0) + y1) / 2;
    // The side that is too short for the window is enlarged about the middle, so nothing is cut
    // off. A box of 200 x 50 in a window of 800 x 600 has the ratio 0.25 against 0.75, so its
    // height becomes 150.
    if (h / w < aspect) {
      h = w * aspect;
    } else {
      w = h / aspect;
    }
    FitViewToExtent(MakeExtent(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2));
  }
  // Each pass draws one edge of the bottom, one of the top and one upright; for k = 3 the index
  // wraps to 0 and closes both rectangles. The four passes give the twelve edges.
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    BoxLine(c, 2 * k, 2 * next);          // bottom rectangle
    BoxLine(c, 2 * k + 1, 2 * next + 1);  // top rectangle
    BoxLine(c, 2 * k, 2 * k + 1);         // vertical edge
  }
  float ox = 0, oy = 0;
  ProjectObliquePoint(c, 0, 0, 0, ox, oy);
  int16_t sx = 0, sy = 0;
  WorldToScreen(ox, oy, sx, sy);
  DrawFlagMarker(sx, sy, kOriginColour);
}

void FinishObliqueView(const TObliqueViewContext& c) {
  // Without SetUpObliqueView the corners hold no projected box, so there is nothing to redraw.
  if (c.boxDrawn == 0) return;
  // (x min, y max), (x min, y min), (x max, y min), (x max, y max) at z min.
  BoxLine(c, 6, 0);
  BoxLine(c, 0, 2);
  BoxLine(c, 2, 4);
  // The two uprights stand at the corners with y min.
  BoxLine(c, 0, 1);
  BoxLine(c, 2, 3);
}

// --- one file ---------------------------------------------------------------------------------

namespace {

// The state of one file while its records are drawn. It is created anew for each file, so depth,
// tool angles and the last point do not carry over to the next one.
struct TFileDrawState {
  int16_t layerColour = 7;
  // Depth given to plain line points: first the tool's plunge depth, then the value of the latest
  // feed record. When it is not positive, the points keep their own z.
  float depth = 0;
  float axisLength = 0;
  bool axisMarks = false;
  TVectorRecord angles{};
  // While set, the next contour start is reached with the pen up, so no travel line leads to it
  // from an unrelated position.
  bool firstStartPending = true;
  // Set until the contour has its first point; it tells a line point to go down to depth first,
  // and the next start whether there is anything to lift from.
  bool contourJustStarted = true;
  bool havePrevious = false;
  TVectorRecord previous{};
  // Arcs and curves are drawn along the points the one walk gives them.
  TCurveWalker walker;
};

// Draws a short line along the tool axis, ending at the point so that the path goes on from there.
// The free end lies at (x + L sin aY, y + L sin aX), raised by L cos aX cos aY; z counts
// downwards, hence the subtraction. With aY = 30 degrees and aX = 0 it is 0.5 L to the side and
// 0.866 L up. The cosines come from the sines, and the limit at 0 keeps rounding from giving the
// root of a negative number.
void DrawToolAxisMark(TObliqueViewContext& c, TFileDrawState& s, const TVectorRecord& r) {
  const double a = std::sin(double(s.angles.y)), b = std::sin(double(s.angles.x));
  const double L = s.axisLength;
  const double top = double(r.z) - L * std::sqrt(std::max(0.0, 1 - a * a)) * std::sqrt(std::max(0.0, 1 - b * b));
  MoveTo(c, float(r.x + a * L), float(r.y + b * L), float(top));
  LineTo(c, r.x, r.y, r.z, kAxisMarkColour);
  c.baseColour = s.layerColour;
}

// The record is taken by value because a line point gets its depth written into z, and that z is
// what s.previous then keeps. Colour, feed, angle and other records without a position return
// early, so they never replace the previous point.
void DrawObliqueRecord(TObliqueViewContext& c, TFileDrawState& s, TVectorRecord r, uint8_t displayMode) {
  switch (r.type) {
    case kRecLinePoint:
      if (s.depth > 0) r.z = s.depth;
      // The contour start was drawn at z 0, so the first point begins with the plunge at the start
      // position: a visible line with travel lines on, otherwise a pen-up move.
      if (s.contourJustStarted) {
        if (c.travelLines) {
          ObliqueLineTo(c, s.previous.x, s.previous.y, r.z);
        } else {
          ObliqueMoveTo(c, s.previous.x, s.previous.y, r.z);
        }
        s.contourJustStarted = false;
      }
      ObliqueLineTo(c, r.x, r.y, r.z);
      break;
    case kRecContourStart:
      if (s.firstStartPending) {
        ObliqueMoveTo(c, r.x, r.y, 0);
        s.firstStartPending = false;
      } else {
        // Lifts to z 0 above the last point before crossing to the new start. After a contour
        // ending at (10, 0) in depth 5, a start at (30, 0) gives travel to (10, 0, 0), then to
        // (30, 0, 0). A start that directly follows another start has nothing to lift from.
        if (!s.contourJustStarted) ObliqueTravelTo(c, s.previous.x, s.previous.y, 0);
        ObliqueTravelTo(c, r.x, r.y, 0);
      }
      s.contourJustStarted = true;
      break;
    case kRec3DPoint:
      // A point with the same x and y as the one before is a pure move in z; with travel lines off
      // it is followed without drawing.
      if (!c.travelLines && s.havePrevious && r.x == s.previous.x && r.y == s.previous.y) {
        ObliqueMoveTo(c, r.x, r.y, r.z);
      } else {
        ObliqueLineTo(c, r.x, r.y, r.z);
      }
      s.contourJustStarted = false;
      break;
    case kRecAltContourStart:
      if (s.firstStartPending) {
        ObliqueMoveTo(c, r.x, r.y, r.z);
        s.firstStartPending = false;
      } else {
        ObliqueTravelTo(c, r.x, r.y, r.z);
      }
      break;
    case kRecAngles:
      // From the first angle record on, each drawn point gets a tool mark, and travel lines are
      // switched off for the rest of this file. DrawFileInObliqueView sets them again for the next
      // one.
      if (displayMode == 2) {
        s.angles = r;
        s.axisMarks = true;
        c.travelLines = 0;
      }
      return;
    case kRecToolColour: c.baseColour = GetRecordColorIndex(r); return;
    case kRecToolFeed: s.depth = r.y; return;
    case kRecTool8: s.firstStartPending = true; return;
    default: return;
  }
  s.previous = r;
  s.havePrevious = true;
  if (s.axisMarks) DrawToolAxisMark(c, s, r);
}

// Packs what DrawObliqueRecord needs behind the single context pointer of the curve sink.
struct TWalkedDraw {
  TObliqueViewContext* c;
  TFileDrawState* s;
  uint8_t displayMode;
};

void DrawWalkedPoints(void* context, const TVectorRecord* p, int32_t n, bool) {
  const TWalkedDraw& d = *static_cast<TWalkedDraw*>(context);
  for (int32_t i = 0; i < n; ++i) {
    // The walker's current point follows each point drawn, so the next arc or curve starts where
    // this one ended.
    d.s->walker.current = p[i];
    DrawObliqueRecord(*d.c, *d.s, p[i], d.displayMode);
  }
}

// One record of the file: an arc or curve as the points along it, the
// record that ends an arc about a centre after them.
void DrawObliqueRecordAlong(TObliqueViewContext& c, TFileDrawState& s, const TVectorRecord& r, uint8_t displayMode) {
  TWalkedDraw d{&c, &s, displayMode};
  // A curve in a 3D path stays at the depth of the point it starts from.
  s.walker.pointsAs3D = s.walker.current.type == kRec3DPoint;
  // A true result means the walker has taken the record over; otherwise it is drawn as it stands,
  // and if it carries a position it becomes the start for a following curve.
  if (WalkRecordAsLines(s.walker, r, TCurveSink{&d, nullptr, DrawWalkedPoints}, false)) return;
  DrawObliqueRecord(c, s, r, displayMode);
  if (IsContourPointType(r.type) || r.type == kRecAltContourStart) s.walker.current = r;
}

}  // namespace

bool DrawFileInObliqueView(TObliqueViewContext& c, const std::string& name, int layer, uint8_t displayMode) {
  TFileDrawState s;
  s.layerColour = MapLayerToColorIndex(layer);
  c.baseColour = s.layerColour;
  static const int16_t kTravelColours[4] = {0, 7, 3, 12};
  // Modes 1 to 3 draw travel lines in their own colour; entry 0 of the table only fills the place
  // of mode 0. Other modes, such as the preview's 4, move with the pen up.
  c.travelLines = displayMode >= 1 && displayMode <= 3 ? 1 : 0;
  if (c.travelLines) c.travelColour = kTravelColours[displayMode];
  TToolRecord tool;
  ReadToolRecord(tool, layer);
  s.depth = tool.plungeDepth;
  // Dividing by the view scale keeps the marks 20 pixels long at any zoom: a scale of 4 gives a
  // length of 5. It is read here, so the view must be fitted before the file is drawn.
  s.axisLength = ViewScaleX > 0 ? kAxisMarkPixels / ViewScaleX : 0.0f;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  // A file that cannot be opened counts as done, since false would make the caller stop the
  // remaining files as after Esc.
  if (ErrorCode != 0) return true;
  std::vector<TVectorRecord> buffer(kBlockRecords);
  bool aborted = false;
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, buffer.data(), kBlockRecords);
    for (uint16_t i = 0; i < got; ++i) DrawObliqueRecordAlong(c, s, buffer[i], displayMode);
    // A short block marks the end of the file, and a curve still pending in the walker must be
    // drawn now. With exactly 5000 records the second read returns 0 and gets here as well.
    if (got < kBlockRecords) {
      TWalkedDraw d{&c, &s, displayMode};
      FinishCurveWalk(s.walker, TCurveSink{&d, nullptr, DrawWalkedPoints});
    }
    if (CheckEscapeAbort() != 0) {
      aborted = true;
      break;
    }
    // Puts pen and lastZ back on the last point drawn, so that the first line of the next block
    // starts there.
    if (got > 0 && (buffer[got - 1].type == kRecLinePoint || buffer[got - 1].type == kRec3DPoint))
      ObliqueMoveTo(c, s.previous.x, s.previous.y, s.previous.z);
    if (got < kBlockRecords) break;
  }
  CloseFileChecked(f);
  return !aborted;
}

float OfferedObliqueZLevel(float stored, float zMin, float zMax) {
  // A stored "no level" of 10000 lies outside a range such as 0 .. 12, so 12 is offered; a value
  // that is not a number fails both comparisons and also gives z max.
  return stored >= zMin && stored <= zMax ? stored : zMax;
}

float EnteredObliqueZLevel(float entered, float zMin, float zMax) {
  // For a range of 0 .. 12, an entry of -3 becomes 0, 5 stays 5 and 15 switches the level off.
  if (entered < zMin) return zMin;
  if (!(entered <= zMax)) return kNoZLevel;  // above the range, or not a number
  return entered;
}

// --- depth-shaded top view -------------------------------------------------------------------

float ComputeDepthColourFactor(bool showScale, float a, float b) {
  double range = double(a) - b;
  if (!(range > 0)) range = 1;
  const int colours = PaletteSize;
  // With 256 colours and depths 0 .. 10 this gives 224 / 10 = 22.4 steps per millimetre; with 16
  // colours the whole palette is used, 1.6 steps.
  const double factor = (colours < kFixedColours + 1 ? colours : colours - kFixedColours) / range;
  if (showScale) DrawReliefColourScale();
  return float(factor);
}

int DepthShadeColour(float z, float lowest, float factor) {
  const int colours = std::max<int>(PaletteSize, 1);
  const double steps = (double(z) - lowest) * factor;
  const int k = std::isfinite(steps) ? colours - RoundNearest(steps) : 0;
  // The greatest depth gets the lowest ramp index: with 256 colours and a factor of 22.4, z = 10
  // gives 256 - 224 = 32, the first entry after the fixed colours. The lowest z gives 256, one
  // past the end, which the clamp brings to 255.
  return std::clamp(k, 0, colours - 1);
}

void DrawDepthShadedSegment(TShadedSegment& s) {
  const int k0 = DepthShadeColour(s.prevZ, s.lowest, s.factor);
  const int k1 = DepthShadeColour(s.z, s.lowest, s.factor);
  // One piece per palette step, both end colours included: from 200 to 197 there are four pieces
  // in 200, 199, 198 and 197. Equal colours give a single piece, and the direction then has no
  // effect.
  const int pieces = std::abs(k1 - k0) + 1;
  const int direction = k1 > k0 ? 1 : -1;
  MoveToWorldPoint(s.prevX, s.prevY);
  for (int i = 1; i <= pieces; ++i) {
    const double t = double(i) / pieces;
    SetDrawColorAndMode(kCopyMode, k0 + direction * (i - 1));
    LineToWorldPoint(float(s.prevX + (s.x - s.prevX) * t), float(s.prevY + (s.y - s.prevY) * t));
  }
  // Moving on to the current point here lets the caller draw a chain by setting only x, y and z
  // for each further point.
  s.prevX = s.x;
  s.prevY = s.y;
  s.prevZ = s.z;
}

namespace {

bool DrawFileDepthShaded(const std::string& name, float lowest, float highest, float factor) {
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (ErrorCode != 0) return true;
  std::vector<TVectorRecord> buffer(kBlockRecords);
  TShadedSegment seg;
  seg.lowest = lowest;
  seg.factor = factor;
  // Plain line points lie at the greatest depth of the extents until a feed record sets another.
  float depth = highest;
  uint8_t previousType = 0;
  bool aborted = false;
  // Brings both kinds of path to 3D points, so that one test decides whether a segment is drawn.
  const auto take = [&](TVectorRecord r) {
    if (r.type == kRecLinePoint) {
      r.type = kRec3DPoint;
      r.z = depth;
      // A plain line point is joined to its contour start, so the start is made to count as a
      // point. A 3D point right after a contour start is not joined; it only becomes the new
      // beginning.
      if (previousType == kRecContourStart) previousType = kRec3DPoint;
    } else if (r.type == kRecContourStart) {
      r.z = depth;
    } else if (r.type == kRecToolFeed) {
      depth = r.y;
    }
    seg.x = r.x;
    seg.y = r.y;
    seg.z = r.z;
    if (r.type == kRec3DPoint && previousType == kRec3DPoint) {
      DrawDepthShadedSegment(seg);
    } else if (r.type == kRecContourStart || r.type == kRec3DPoint) {
      seg.prevX = r.x;
      seg.prevY = r.y;
      seg.prevZ = r.z;
    }
    if (r.type == kRecContourStart || r.type == kRec3DPoint) previousType = r.type;
  };
  // Arcs and curves are drawn along the points the one walk gives them.
  TCurveWalker walker;
  // The lambda captures nothing, so it can serve as the sink's plain function pointer; the walker
  // and take reach it through the context pair, which has to outlive the loop below.
  const auto takePoints = [](void* context, const TVectorRecord* p, int32_t n, bool) {
    auto& [w, t] = *static_cast<std::pair<TCurveWalker*, decltype(take)*>*>(context);
    for (int32_t i = 0; i < n; ++i) (*t)(w->current = p[i]);
  };
  std::pair<TCurveWalker*, decltype(take)*> context{&walker, &take};
  const TCurveSink sink{&context, nullptr, takePoints};
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, buffer.data(), kBlockRecords);
    for (uint16_t i = 0; i < got; ++i) {
      const TVectorRecord& r = buffer[i];
      walker.pointsAs3D = walker.current.type == kRec3DPoint;
      if (WalkRecordAsLines(walker, r, sink, false)) continue;
      take(r);
      if (IsContourPointType(r.type) || r.type == kRecAltContourStart) walker.current = r;
    }
    if (got < kBlockRecords) FinishCurveWalk(walker, sink);
    if (CheckEscapeAbort() != 0) {
      aborted = true;
      break;
    }
    if (got < kBlockRecords) break;
  }
  CloseFileChecked(f);
  return !aborted;
}

// --- extents and Z level -------------------------------------------------------------------

std::string FileOfKind(uint8_t kind, int n) {
  switch (kind) {
    case kObliqueToolLayers: return BuildWLayerFileName(n);
    case kObliquePathLayers: return BuildPLayerFileName(n);
    case kObliqueCurrentLayer: return GetCurrentLayerFileName();
    case kObliqueSelection: return kVectorStoreName;
    default: return "";
  }
}

// Kinds with a single file use the current layer as both ends, so the callers' loops run once and
// still pass a layer number for colour and tool depth.
void KindRange(uint8_t kind, int& first, int& last) {
  if (kind == kObliqueToolLayers || kind == kObliquePathLayers) {
    first = 0;
    last = kLastLayerFile;
  } else {
    first = last = CurrentLayer;
  }
}

bool FileHasRecords(const std::string& name, int32_t atLeast) {
  return !name.empty() && TestFileExists(name) != 0 && CountFileRecords(name) >= atLeast;
}

void JoinExtents(TVectorExtentsPair& into, const TVectorExtentsPair& e) {
  into.minCorner.x = std::fmin(into.minCorner.x, e.minCorner.x);
  into.minCorner.y = std::fmin(into.minCorner.y, e.minCorner.y);
  into.minCorner.z = std::fmin(into.minCorner.z, e.minCorner.z);
  into.maxCorner.x = std::fmax(into.maxCorner.x, e.maxCorner.x);
  into.maxCorner.y = std::fmax(into.maxCorner.y, e.maxCorner.y);
  into.maxCorner.z = std::fmax(into.maxCorner.z, e.maxCorner.z);
}

TVectorExtentsPair ComputeObliqueViewExtent(uint8_t kind) {
  TVectorExtentsPair e{};
  ResetVectorExtents(e);
  if (kind == kObliqueCurrentLayer) {
    GetVectorFileExtent3D(GetCurrentLayerFileName(), true, e);
    TToolRecord tool;
    ReadToolRecord(tool, CurrentLayer);
    // Plain points are drawn at the tool's plunge depth, which the box has to enclose as well.
    e.maxCorner.z = std::fmax(e.maxCorner.z, tool.plungeDepth);
  } else if (kind == kObliqueSelection) {
    if (TestFileExists(kVectorStoreName) != 0) GetVectorFileExtent3D(kVectorStoreName, true, e);
  } else {
    const int last = std::min<int>(HighestLayer, kLastLayerFile);
    for (int n = 0; n <= last; ++n) {
      const std::string name = FileOfKind(kind, n);
      if (!FileHasRecords(name, 2)) continue;
      TVectorExtentsPair one{};
      GetVectorFileExtent3D(name, true, one);
      JoinExtents(e, one);
    }
  }
  return e;
}

// The Z level of display mode 0; false when cancelled.
bool AskObliqueZLevel(TObliqueViewContext& c, TProjectionParams& p, const TVectorExtentsPair& e) {
  // Only display mode 0 works with a level; the others go on without asking.
  c.zLevel = kNoZLevel;
  if (p.ViewStyle != 0) return true;
  const float zMin = e.minCorner.z, zMax = e.maxCorner.z;
  const std::string caption = "Level (" + FormatRealText(0, 3, zMin) + " .. " + FormatRealText(0, 3, zMax) + ")mm";
  const std::string captions[4] = {"Level Z        [mm]:", "", "", ""};
  float values[4] = {OfferedObliqueZLevel(p.ObliqueZLevel, zMin, zMax), 0, 0, 0};
  uint8_t code = 0;
  EditFourValues(caption, 1, captions, values, code);
  if (code == 3) return false;
  const float level = EnteredObliqueZLevel(values[0], zMin, zMax);
  p.ObliqueZLevel = level;
  // Stored before drawing, so that the level is offered again next time.
  PutProjectionParams(p);
  c.zLevel = level;
  c.baseColour = kLevelBaseColour;
  if (level < kNoZLevel) {
    // Shows the level as a grid of 11 lines in each direction, a tenth of the extents apart: every
    // 20 for a width of 200. It is drawn before the files, so the paths lie over it.
    const float dx = (e.maxCorner.x - e.minCorner.x) / 10, dy = (e.maxCorner.y - e.minCorner.y) / 10;
    for (int i = 0; i <= 10; ++i) {
      MoveTo(c, e.minCorner.x + i * dx, e.minCorner.y, level);
      LineTo(c, e.minCorner.x + i * dx, e.maxCorner.y, level, c.baseColour);
      MoveTo(c, e.minCorner.x, e.minCorner.y + i * dy, level);
      LineTo(c, e.maxCorner.x, e.minCorner.y + i * dy, level, c.baseColour);
    }
  }
  return true;
}

void DrawRangeOblique(TObliqueViewContext& c, uint8_t kind, uint8_t displayMode) {
  int first = 0, last = 0;
  KindRange(kind, first, last);
  for (int n = first; n <= last; ++n) {
    const std::string name = FileOfKind(kind, n);
    if (name.empty() || TestFileExists(name) == 0) continue;
    // False means Esc, which ends the whole range and not just this file.
    if (!DrawFileInObliqueView(c, name, n, displayMode)) break;
  }
}

}  // namespace

// --- the command -------------------------------------------------------------------------------

void ShowProjectionView(uint8_t flags) {
  const uint8_t kind = flags & kObliqueKindMask;
  assert(kind == kObliqueToolLayers || kind == kObliquePathLayers || kind == kObliqueCurrentLayer ||
         kind == kObliqueSelection);
  // Writes the records held in the vector store into the layer file first, because counting,
  // extents and drawing below all read the file.
  if (kind == kObliqueCurrentLayer) FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  int first = 0, last = 0;
  KindRange(kind, first, last);
  bool found = false;
  for (int n = first; n <= last && !found; ++n) found = FileHasRecords(FileOfKind(kind, n), 1);
  if (!found) {
    ShowMessageNumber(kMsgNothingToShow);
    ClearKeyBuffer();
    return;
  }
  TObliqueViewContext c;
  // The preview uses fixed angles and mode, asks nothing and leaves the stored parameters
  // unchanged.
  if (flags & kObliquePreview) {
    ViewSetFlag = kObliqueViewShown;
    SetUpObliqueView(ComputeObliqueViewExtent(kind), c, true, kPreviewTilt, kPreviewRotation);
    DrawRangeOblique(c, kind, kPreviewDisplayMode);
    FinishObliqueView(c);
    return;
  }
  TProjectionParams p;
  GetProjectionParams(p);
  const bool zoom = (flags & kObliqueZoomWindow) != 0;
  // Zooming within an oblique view already on screen keeps the stored angles; in all other cases
  // the panel asks for them, and leaving it with result 3 changes nothing.
  if (!(zoom && ViewSetFlag == kObliqueViewShown)) {
    float rotation = p.ViewRotation, tilt = p.ViewTilt;
    int16_t panelKind = 0;
    uint8_t result = 0, style = p.ViewStyle;
    RunViewRotationPanel(rotation, tilt, panelKind, 0, result, style);
    if (result == 3) return;
    p.ViewRotation = rotation;
    p.ViewTilt = tilt;
    p.ViewStyle = style;
    PutProjectionParams(p);
  }
  if (zoom) {
    TPointRecord corners[2]{};
    uint8_t taken = 0;
    PromptRectangle(corners, taken);
    if (taken == 0) return;
    // The rectangle is picked in projected coordinates, the same ones the view is fitted in, so it
    // can be used directly; SetUpObliqueView is then called without fit, which would undo the
    // zoom.
    FitViewToExtent(MakeExtent(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  }
  ViewSetFlag = kObliqueViewShown;
  const TVectorExtentsPair e = ComputeObliqueViewExtent(kind);
  if (!zoom) ClearGraphicWindow();
  SetUpObliqueView(e, c, !zoom, p.ViewTilt, p.ViewRotation);
  if (p.ViewTilt != 0.0f || p.ViewRotation != 0.0f) {
    // Cancelling the level question skips the files, but the box already drawn is still finished.
    if (AskObliqueZLevel(c, p, e)) DrawRangeOblique(c, kind, p.ViewStyle);
    FinishObliqueView(c);
    return;
  }
  // One factor from the joint extents serves all files, so equal depths have the same colour in
  // each of them.
  const float factor = ComputeDepthColourFactor(true, e.maxCorner.z, e.minCorner.z);
  for (int n = first; n <= last; ++n) {
    const std::string name = FileOfKind(kind, n);
    // A single record cannot form a segment, so at least two are required.
    if (!FileHasRecords(name, 2)) continue;
    if (!DrawFileDepthShaded(name, e.minCorner.z, e.maxCorner.z, factor)) break;
  }
}
