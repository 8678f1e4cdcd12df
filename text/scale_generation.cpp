// Scale ticks and labels; see scale_generation.h.
#include "text/scale_generation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"
#include "view/view_transform.h"

namespace {

// Builds the ticks and labels of a linear or circular scale from ScaleRun.params, draws them and,
// when writing, appends them to the current layer file. A generator resets the label count, opens
// the slot if needed and calls PlaceScaleTick, which turns an upright tick about the origin and
// fills the next label of ScaleRun.job. DrawScaleLabels works on the labels left there, so a
// generator has to run first. The tick's angle in radians travels in the label's lineSpacing from
// PlaceScaleTick to MoveLabelOffTick.
constexpr uint8_t kScaleMoveRecord = 11;
constexpr uint8_t kScaleDrawRecord = 10;
// Length of the ray that MoveLabelOffTick sends from a label's centre; it must reach beyond the
// text box, or no edge is hit and the label stays put.
constexpr double kScaleOffTickReach = 10000.0;
constexpr uint16_t kScaleEndCommand = 9901;
constexpr int kScaleCentreMarker = 3;

// One generation run: the level state and the output slot.
struct TScaleGenerationRun {
  // Next position of each level, measured from the scale's start: a length on a linear scale,
  // degrees on a circular one.
  float next[kScaleLevelCount] = {};
  bool done[kScaleLevelCount] = {};
  int slot = 0;      // open layer file when writing, else 0
  int16_t colour = 0;
  bool circular = false;
};

// Steps a level to its next multiple and retires it once past limit. A position equal to limit
// still counts: spacing 25 with limit 100 gives 25, 50, 75, 100 and ends at 125. The negated test
// also retires a level whose spacing is zero, negative or NaN, since next starts at 0.
void AdvanceScaleLevel(TScaleGenerationRun& run, const TScaleParams& p, int k, float limit) {
  run.next[k] += p.levels[k].spacing;
  run.done[k] = !(run.next[k] > 0.0f) || run.next[k] > limit;
}

// The current layer file opened at its end (created when missing).
int OpenScaleLayerSlot() { return OpenVectorSlotAtEnd(GetCurrentLayerFileName()); }

// Clearing the caller's slot keeps a second call from closing it twice.
void CloseScaleLayerSlot(int& slot) {
  if (slot != 0) CloseDataFileSlot(slot);
  slot = 0;
}

void AppendScaleTickRecords(int slot, const TVectorRecord* points, uint16_t count) {
  // Slot 0 marks a run that only draws, so callers need no test of their own.
  if (slot == 0 || count == 0) return;
  TRecordBuffer buffer;
  buffer.bytes.resize(size_t(count) * sizeof(TVectorRecord));
  std::memcpy(buffer.bytes.data(), points, buffer.bytes.size());
  int32_t written = 0;
  WriteDataFileSlot(slot, buffer, count, written);
}

// The label fields an orientation sets (alignment, circle radius and
// direction, text angle) for a tick at angle radians.
void OrientScaleLabel(TTextParams& label, const TScaleParams& p, bool circular, double angle) {
  const bool reading = p.direction == 'N';
  const float tickDegrees = float(angle * 180.0 / std::numbers::pi);
  // One subtraction is enough for sums up to 720: 200 + 180 = 380 becomes 20, while exactly 360
  // stays.
  auto turned = [](float degrees) { return degrees > 360.0f ? degrees - 360.0f : degrees; };
  switch (p.orientation) {
    case 'H':
      label.alignment = 'Z';
      label.radius = 0.0f;
      label.direction = 'P';
      label.angle = reading ? 0.0f : 180.0f;
      break;
    case 'V':
      label.alignment = 'Z';
      label.radius = 0.0f;
      label.direction = 'P';
      label.angle = reading ? 90.0f : -90.0f;
      break;
    case 'K':
      label.alignment = 'Z';
      // On a circular scale the text follows a circle labelDistance outside the scale's radius; on
      // a linear one radius 0 goes with straight text turned to the tick.
      label.radius = circular ? p.radius + p.labelDistance : 0.0f;
      label.direction = circular ? 'N' : 'P';
      label.angle = tickDegrees;
      break;
    case 'Z':
    case 'T':
      label.alignment = reading ? 'Z' : kAlignCentreTop;
      label.radius = 0.0f;
      label.direction = 'P';
      label.angle = reading ? tickDegrees : turned(tickDegrees + 180.0f);
      break;
    case 'S':
      label.alignment = reading ? kAlignLeftMiddle : kAlignRightMiddle;
      label.radius = 0.0f;
      // A tick at angle 0 points upwards, so adding 90 degrees lays the text along it; the other
      // reading direction adds a further 180 and swaps the aligned end.
      label.angle = reading ? tickDegrees + 90.0f : turned(tickDegrees + 270.0f);
      break;
    default: break;
  }
}

// One tick of level k at (x, y) turned by angle about the origin, and its
// label when asked for and a slot is free.
void PlaceScaleTick(TScaleGenerationRun& run, int k, bool label, double angle, float x, float y) {
  TScaleRun& s = ScaleRun;
  const TScaleParams& p = s.params;
  assert(k >= 0 && k < kScaleLevelCount);
  const TScaleLevel& level = p.levels[k];
  if (level.shape >= kScaleShapeCount) return;
  TVectorRecord points[kScaleTickPointsMax];
  uint16_t count = 0;
  BuildTickShape(level.shape, points, count, level.tickWidth, level.tickLength);
  const uint8_t position = run.circular ? p.circularPosition : p.linearPosition;
  const float b = level.tickLength;
  TVectorRecord origin{};
  origin.x = p.originX;
  origin.y = p.originY;
  for (uint16_t i = 0; i < count; ++i) {
    TVectorRecord& r = points[i];
    if (position == 'O' || position == 'A') {
      r.x = x + r.x;
      r.y = y + r.y;
    } else if (position == 'I' || position == 'U') {
      r.x = x + r.x;
      // Mirrored at the base line, so the tick points to the other side.
      r.y = y - r.y;
    } else if (position == 'Z') {
      r.x = x + r.x;
      // Shifted down by half its length, so the tick straddles the base line: length 6 runs from y
      // - 3 to y + 3.
      r.y = y + r.y - b / 2.0f;
    }
    if (angle != 0.0) {
      float px = r.x, py = r.y;  // the record is packed: turned in copies
      RotatePointAroundCentre(px, py, origin, angle);
      r.x = px;
      r.y = py;
    }
  }
  if (count > 0) {
    SetDrawColorAndMode(plat::kRopCopy, run.colour);
    MoveToWorldPoint(points[0].x, points[0].y);
    for (uint16_t i = 1; i < count; ++i) LineOrDotToWorldPoint(points[i].x, points[i].y);
  }
  const int n = ScaleLabelCount(s.job);
  // With all label slots taken, further ticks are still drawn and written, only without labels.
  if (label && n < kScaleMaxLabels) {
    // The generators reset the count but not the slots, so a text belongs to the n-th labelled
    // tick and survives a new run. Changing the order in which ticks are placed would move texts
    // to other ticks.
    TTextParams& slot = s.job.labels[n];
    float lx = x, ly = y + p.labelDistance;
    if (angle != 0.0) RotatePointAroundCentre(lx, ly, origin, angle);
    slot.x = lx;
    slot.y = ly;
    slot.lineSpacing = float(angle);
    // A label without text has nothing to show, so it takes the current layer and a square marks
    // its place.
    if (slot.text[0] == 0) {
      slot.layer = uint16_t(CurrentLayer);
      DrawSquareMark(kScaleMarkHalfSize, lx, ly);
    }
    OrientScaleLabel(slot, p, run.circular, angle);
    s.job.head.lineCount = int16_t(n + 1);
  }
  AppendScaleTickRecords(run.slot, points, count);
}

// The level loop of both even generators: ticks at the levels' multiples up
// to limit, merged within kScaleMergeDistance; place(position, level, label).
template <typename TPlace>
void RunScaleLevelLoop(TScaleGenerationRun& run, const TScaleParams& p, float limit, TPlace place) {
  // Position 0 is not produced here: the first advance takes each level to its first multiple, and
  // the callers place the start tick themselves.
  for (int k = 0; k < kScaleLevelCount; ++k) {
    run.next[k] = 0.0f;
    AdvanceScaleLevel(run, p, k, limit);
  }
  for (;;) {
    float best = limit;
    int m = -1;
    for (int k = kScaleLevelCount - 1; k >= 0; --k) {
      // Running downwards with <= lets the lowest-numbered level win a tie.
      if (!run.done[k] && run.next[k] <= best) {
        best = run.next[k];
        m = k;
      }
    }
    if (m < 0) break;
    bool label = false;
    // Asked before any level advances, because a tick that merges several levels gets a label if
    // one of them wants it.
    for (int k = 0; k < kScaleLevelCount && !label; ++k)
      if (!run.done[k] && run.next[k] - kScaleMergeDistance <= best) label = IsYesLetter(p.levels[k].label);
    // Merges levels that fall on nearly the same place. A higher-numbered one is skipped by
    // advancing it; a lower-numbered one takes over as m and the former winner advances. With
    // spacings 10, 5 and 1, position 10 gives a single level 0 tick, and at 5 level 1 absorbs
    // level 2.
    for (int k = kScaleLevelCount - 1; k >= 0; --k) {
      if (run.done[k] || k == m || run.next[k] - kScaleMergeDistance > best) continue;
      if (k > m) {
        AdvanceScaleLevel(run, p, k, limit);
      } else {
        AdvanceScaleLevel(run, p, m, limit);
        m = k;
      }
    }
    // The position is that of the final winner, not best, so rounding in the sums of a finer level
    // does not shift the tick.
    place(run.next[m], m, label);
    AdvanceScaleLevel(run, p, m, limit);
  }
}

void GenerateLinearAsinScale(TScaleGenerationRun& run) {
  const TScaleParams& p = ScaleRun.params;
  const int as = p.asinCount;
  if (as > 0 && p.levels[0].spacing > 0.0f) {
    const int d = CountActiveScaleLevels(p);
    const double angle = double(p.lineAngle) * std::numbers::pi / 180.0;
    for (int c = -as; c <= as; ++c) {
      // The levels take turns outwards from the middle: with d = 3, c = 0, 1, 2, 3 gives levels 0,
      // 1, 2, 0. The spacings only decide which levels are active, not the distances.
      const int k = std::abs(c) % d;
      const double position = GetLinearAsinPosition(c, as, p.length);
      PlaceScaleTick(run, k, IsYesLetter(p.levels[k].label), angle, float(p.originX + position), p.originY);
    }
  }
}

void GenerateCircularAsinScale(TScaleGenerationRun& run) {
  const TScaleParams& p = ScaleRun.params;
  const int as = p.asinCount;
  if (as > 0 && p.levels[0].spacing > 0.0f) {
    const int d = CountActiveScaleLevels(p);
    // Ticks are built at the top of the circle, which is 90 degrees, so a start angle of 90 means
    // no turn. The ticks spread up to 90 degrees to either side of it.
    const double start = (double(p.startAngle) - 90.0) * std::numbers::pi / 180.0;
    for (int c = -as; c <= as; ++c) {
      const int k = std::abs(c) % d;
      PlaceScaleTick(run, k, IsYesLetter(p.levels[k].label), start + GetCircularAsinAngle(c, as), p.originX,
                     p.originY + p.radius);
    }
  }
}

}  // namespace

// Counts up to the first spacing that is not above 0, so spacings 10, 0, 1 give 1. The result is
// at least 1 because the callers use it as a divisor.
int CountActiveScaleLevels(const TScaleParams& params) {
  int d = 0;
  while (d < kScaleLevelCount && params.levels[d].spacing > 0.0f) ++d;
  return std::max(d, 1);
}

// The angle runs from -pi/2 to pi/2, so the positions cover length, centred on 0. With as = 4 and
// length 100, c = 2 gives asin(0.5) = pi/6 and thus -16.67.
double GetLinearAsinPosition(int c, int as, double length) {
  return GetCircularAsinAngle(c, as) / std::numbers::pi * length;
}

double GetCircularAsinAngle(int c, int as) {
  assert(as > 0);
  const int a = std::abs(c);
  // From as upwards the end angle is returned directly, which keeps the quotient within the range
  // of asin.
  const double angle = a >= as ? std::numbers::pi / 2.0 : std::asin(double(a) / double(as));
  // Positive c turns clockwise, hence the minus sign.
  return c > 0 ? -angle : angle;
}

// The shape stands on y = 0 around x = 0, with a as its width and b as its length. The first
// record moves and the rest draw; closed shapes repeat their first point. A shape without a case
// leaves count at 0.
void BuildTickShape(uint8_t shape, TVectorRecord* points, uint16_t& count, float a, float b) {
  count = 0;
  auto add = [&](uint8_t type, float x, float y) {
    assert(count < kScaleTickPointsMax);
    points[count++] = TVectorRecord{type, x, y, 0.0f};
  };
  switch (shape) {
    case 1:
      add(kScaleMoveRecord, 0, 0);
      add(kScaleDrawRecord, 0, b);
      break;
    case 2:
      add(kScaleMoveRecord, -a / 2, 0);
      add(kScaleDrawRecord, a / 2, 0);
      add(kScaleDrawRecord, a / 2, b);
      add(kScaleDrawRecord, -a / 2, b);
      add(kScaleDrawRecord, -a / 2, 0);
      break;
    case 3: {
      add(kScaleMoveRecord, a / 2, b / 2);
      uint16_t arc = 0;
      ApproximateArcToPoints(points + 1, arc, a / 2, b / 2, 0.0f, a / 2, b / 2, 0.0f,
                             float(2.0 * std::numbers::pi));
      // Leaves two places free, one for the move record before the arc and one for the closing
      // point after it.
      arc = std::min<uint16_t>(arc, kScaleTickPointsMax - 2);
      for (uint16_t i = 0; i < arc; ++i) points[1 + i].type = kScaleDrawRecord;
      // The arc was written past the add helper, so count has to catch up before the closing point
      // is added.
      count = uint16_t(1 + arc);
      add(kScaleDrawRecord, a / 2, b / 2);  // closed on its first point
      break;
    }
    case 4:
      add(kScaleMoveRecord, -a / 2, 0);
      add(kScaleDrawRecord, a / 2, 0);
      add(kScaleDrawRecord, 0, b);
      add(kScaleDrawRecord, -a / 2, 0);
      break;
    case 5:
      add(kScaleMoveRecord, 0, 0);
      add(kScaleDrawRecord, a / 2, b);
      add(kScaleDrawRecord, -a / 2, b);
      add(kScaleDrawRecord, 0, 0);
      break;
    default: break;
  }
}

// Solves for s from a towards b and for t from d back towards c. For (0,0)-(4,0) and (2,-1)-(2,3),
// det is -16, s = 0.5 and t = 0.75, giving (2,0). Points a and d are excluded and b and c
// included, so a ray through a corner shared by two edges counts for one of them. ix and iy are
// set only on a hit.
bool IntersectSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                       double& ix, double& iy) {
  const double dx1 = bx - ax, dy1 = by - ay, dx2 = dx - cx, dy2 = dy - cy;
  const double det = dy1 * dx2 - dx1 * dy2;
  if (det == 0.0) return false;
  const double s = ((dy - ay) * dx2 - (dx - ax) * dy2) / det;
  const double t = ((dx - ax) * dy1 - (dy - ay) * dx1) / det;
  if (!(s > 0.0 && s <= 1.0 && t > 0.0 && t <= 1.0)) return false;
  ix = ax + s * dx1;
  iy = ay + s * dy1;
  return true;
}

// Pushes level or upright text outwards until its box clears the tick; the other orientations
// already turn with the tick. Take a box 8 wide and 2 high, anchored at its bottom middle, with
// tick angle -pi/2: the ray leaves through the right edge, so dx = 4 and dy = -1, and the box ends
// up to the right of the anchor, centred on its height.
void MoveLabelOffTick(TTextParams& label, TTextPlacement& placement, uint8_t orientation, float distance) {
  if (orientation != 'H' && orientation != 'V') return;
  // The placement is packed: its corners are worked on in a copy.
  float c[4][2];
  std::memcpy(c, placement.corners, sizeof c);
  const double mx = (double(c[0][0]) + c[2][0]) / 2.0, my = (double(c[0][1]) + c[2][1]) / 2.0;
  const double b = label.lineSpacing;
  const double fx = mx - kScaleOffTickReach * std::sin(b), fy = my - kScaleOffTickReach * std::cos(b);
  double ix = 0, iy = 0;
  bool hit = false;
  for (int e = 0; e < 4 && !hit; ++e) {
    const int f = (e + 1) % 4;
    hit = IntersectSegments(mx, my, fx, fy, c[e][0], c[e][1], c[f][0], c[f][1], ix, iy);
  }
  if (!hit) return;
  // The ray's x already points outwards but its y points inwards, so the two differences are taken
  // in opposite order.
  double dx = ix - label.x, dy = double(label.y) - iy;
  // A negative distance puts the label on the inner side, so the shift is reversed after allowing
  // for the box height. For the same box at tick angle 0, dy = 0 + 2 becomes -2 and the text hangs
  // below its anchor.
  if (distance < 0.0f) {
    if (orientation == 'H') dy += double(c[2][1]) - c[0][1];
    dx = -dx;
    dy = -dy;
  } else if (orientation == 'V') {
    dx -= double(c[2][0]) - c[0][0];
  }
  label.x = float(label.x + dx);
  label.y = float(label.y + dy);
  // The corners move with the label, so the outline and the converted text land in the same place.
  for (auto& corner : c) {
    corner[0] = float(corner[0] + dx);
    corner[1] = float(corner[1] + dy);
  }
  std::memcpy(placement.corners, c, sizeof c);
}

void GenerateLinearScale(bool write, int16_t colour) {
  TScaleRun& s = ScaleRun;
  const TScaleParams& p = s.params;
  TScaleGenerationRun run;
  run.colour = colour;
  s.job.head.lineCount = 0;
  if (write) run.slot = OpenScaleLayerSlot();
  if (p.distribution == 1) {
    GenerateLinearAsinScale(run);
  } else if (p.levels[0].spacing > 0.0f) {
    const double angle = double(p.lineAngle) * std::numbers::pi / 180.0;
    // The start tick, which the level loop leaves out. All ticks are laid on a horizontal line and
    // turned by lineAngle in PlaceScaleTick.
    PlaceScaleTick(run, 0, IsYesLetter(p.levels[0].label), angle, p.originX, p.originY);
    RunScaleLevelLoop(run, p, p.length, [&](float position, int m, bool label) {
      PlaceScaleTick(run, m, label, angle, p.originX + position, p.originY);
    });
  }
  CloseScaleLayerSlot(run.slot);
}

void GenerateCircularScale(bool write, int16_t colour) {
  TScaleRun& s = ScaleRun;
  TScaleParams& p = s.params;
  TScaleGenerationRun run;
  run.colour = colour;
  run.circular = true;
  s.job.head.lineCount = 0;
  if (write) run.slot = OpenScaleLayerSlot();
  if (p.distribution == 1) {
    GenerateCircularAsinScale(run);
  } else {
    // The scale runs clockwise from start down to end. Start 90 and end 270 become 90 and -90, a
    // span of 180. The changed end angle stays in ScaleRun.params.
    if (p.endAngle > 0.0f && p.endAngle > p.startAngle) p.endAngle -= 360.0f;
    const float span = p.startAngle - p.endAngle;
    if (p.levels[0].spacing > 0.0f) {
      const float start = p.startAngle;
      const float x = p.originX, y = p.originY + p.radius;
      PlaceScaleTick(run, 0, IsYesLetter(p.levels[0].label), (double(start) - 90.0) * std::numbers::pi / 180.0, x,
                     y);
      RunScaleLevelLoop(run, p, span, [&](float position, int m, bool label) {
        // Positions are subtracted because they run clockwise: start 90 and position 30 give a
        // turn of -30 degrees from the top.
        PlaceScaleTick(run, m, label, (double(start) - position - 90.0) * std::numbers::pi / 180.0, x, y);
      });
    }
  }
  CloseScaleLayerSlot(run.slot);
  // The centre marker is drawn in XOR mode, so drawing it again at the same place removes it.
  SetDrawColorAndMode(kXorMode, kScaleShowColour);
  DrawPointMarker(kScaleCentreMarker, p.originX, p.originY);
}

void GenerateScale(bool write, int16_t colour) {
  if (ScaleRun.mode == kScaleModeCircular) GenerateCircularScale(write, colour);
  else GenerateLinearScale(write, colour);
}

void DrawScaleLabels(TScaleLabelJob& job, int16_t colour, uint8_t orientation, bool write, float distance) {
  const int count = ScaleLabelCount(job);
  if (count == 0) return;
  int slot = write ? OpenScaleLayerSlot() : 0;
  for (int i = 0; i < count; ++i) {
    TTextParams& label = job.labels[i];
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(job.head, label, placement, plat::kRopCopy, colour, false);
    // The shift off the tick is for this pass only. Without putting x and y back, each further
    // pass over the same labels would push them out again.
    const float keptX = label.x, keptY = label.y;
    MoveLabelOffTick(label, placement, orientation, distance);
    SetDrawColorAndMode(plat::kRopCopy, colour);
    // Writing needs the real vectors at any size; on the screen, text below the pixel limit is
    // shown as its outline only.
    if (write || label.height * ViewScaleX >= kScaleLabelLeastPixels)
      ConvertTextLineToVectors(job.head, label, placement, uint16_t(slot));
    else
      DrawTextOutline(placement);
    label.x = keptX;
    label.y = keptY;
  }
  CloseScaleLayerSlot(slot);
}

void DrawScale(int16_t colour) {
  // Also refreshes the label count and positions that the next call draws.
  GenerateScale(false, colour);
  const TScaleParams& p = ScaleRun.params;
  DrawScaleLabels(ScaleRun.job, colour, p.orientation, false, p.labelDistance);
}

void WriteScaleToLayer() {
  TScaleRun& s = ScaleRun;
  // Taken before the first record is appended, so the snapshot holds the layer without the scale.
  TakeUndoSnapshot(1);
  const int16_t colour = GetCurrentLayerColour();
  GenerateScale(true, colour);
  // The ticks' slot is already closed here; the labels open the same layer file again and follow
  // the ticks.
  DrawScaleLabels(s.job, colour, s.params.orientation, true, s.params.labelDistance);
  s.written = true;
  CommandWord = kScaleEndCommand;
  // Comes last, when both ticks and labels are in the file.
  RecountCurrentLayerRecords();
}
