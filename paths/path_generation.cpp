// Path generation services; see path_generation.h.
//
// Sections: depth path - tool layer headers - loose segments - corner apexes -
// contour starts - extents.
#include "paths/path_generation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/offset_results.h"
#include "paths/tool_table.h"
#include "view/view_transform.h"

namespace {

// PutDepthPathRecord writes the buffer out when it holds this many, so it does not grow past its
// reserved size.
constexpr int kDepthBufferRecords = 1000;
// The loose segment search starts behind these records and keeps them whatever their type.
constexpr int32_t kLayerHeaderRecords = 12;
constexpr int kToolLayerFiles = 16;
// Files 0 to 9, the ones ResetPathLayersForTools fills from its list; file 10 with the chosen tool
// is not searched.
constexpr int kLooseSegmentLayers = 10;

TVectorRecord Record(uint8_t type, double x, double y, double z) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

// The limit itself still counts as near; a NaN on either side gives false.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

}  // namespace

// --- depth path -------------------------------------------------------------------------

namespace {

// State shared by the two stages of a depth path: EmitDepthPathRecord picks the parts to keep,
// PutDepthPathRecord drops repeated moves and fills the buffer. The buffer has to be flushed once
// more after the last record.
struct TDepthPathState {
  std::string target;
  std::vector<TVectorRecord> buffer;
  bool anyWritten = false;
  // PutDepthPathRecord: the last move and whether a line followed it.
  bool haveMove = false;
  double moveX = 0, moveY = 0;
  bool lineSinceMove = false;
  // EmitDepthPathRecord with depth only: the previous record and the pen.
  bool depthOnly = false;
  double limit = 0;
  bool havePrevious = false;
  TVectorRecord previous{};
  bool penDown = false;
};

// Adds the buffer to the end of the target. The buffer is emptied even when the write fails; the
// failure is passed on only through ErrorCode.
void FlushDepthPathBuffer(TDepthPathState& s) {
  if (s.buffer.empty()) return;
  if (!WriteVectorRecords(s.target, s.buffer.data(), s.buffer.size(), true)) ErrorCode = kErrorDepthPathWrite;
  s.buffer.clear();
}

void PutDepthPathRecord(TDepthPathState& s, const TVectorRecord& r) {
  if (r.type == kRecContourStart) {
    // A second move onto the last one with nothing drawn between says nothing.
    if (s.haveMove && !s.lineSinceMove && Near(r.x, s.moveX, 0.009) && Near(r.y, s.moveY, 0.009)) return;
    s.haveMove = true;
    s.moveX = r.x;
    s.moveY = r.y;
    s.lineSinceMove = false;
  } else {
    s.lineSinceMove = true;
  }
  if (s.buffer.size() >= size_t(kDepthBufferRecords)) FlushDepthPathBuffer(s);
  s.buffer.push_back(r);
}

// Where the segment from a to b reaches the depth limit.
TVectorRecord LimitCrossing(const TVectorRecord& a, const TVectorRecord& b, double limit) {
  // Share of the way from a to b: with a.z 1, b.z 2.96 and a limit of 1.98 it is 0.98 / 1.96 =
  // 0.5, the middle. The caller makes sure that just one of the two depths is below the limit, so
  // the divisor is not 0.
  const double t = (limit - a.z) / (double(b.z) - a.z);
  return Record(kRec3DPoint, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), limit);
}

// Compares the position only, not the depth, so going straight down on one spot is no difference.
bool Differs(const TVectorRecord& a, const TVectorRecord& b) {
  return !Near(a.x, b.x, 0.002) || !Near(a.y, b.y, 0.002);
}

// Without depthOnly the records pass straight on. With it, only the stretches shallower than the
// limit are kept, cut off where they cross it, and each new stretch gets its own move.
void EmitDepthPathRecord(TDepthPathState& s, const TVectorRecord& r) {
  if (!s.depthOnly) {
    PutDepthPathRecord(s, r);
    return;
  }
  if (r.type == kRecContourStart) {
    // The move is only remembered. It is written when a stretch to keep begins there, so a contour
    // wholly at full depth leaves no lone move behind.
    s.penDown = false;
    s.previous = r;
    s.havePrevious = true;
    return;
  }
  const bool cutting = r.z < s.limit;
  const bool prevCutting = s.havePrevious && s.previous.z < s.limit;
  if (s.havePrevious && cutting != prevCutting) {
    const TVectorRecord c = LimitCrossing(s.previous, r, s.limit);
    // Filters out the plunge at a contour start: a move at (5,5,0) followed by (5,5,2) crosses a
    // limit of 1.98 at (5,5), the same position, and writes nothing.
    if (Differs(c, s.previous)) {
      if (!s.penDown) PutDepthPathRecord(s, Record(kRecContourStart, c.x, c.y, 0));
      // The crossing ends a stretch that goes below the limit and begins one that comes back up
      // from it.
      PutDepthPathRecord(s, c);
      s.penDown = true;
    }
  }
  if (cutting) {
    if (!s.penDown) {
      const TVectorRecord& from = prevCutting ? s.previous : r;
      PutDepthPathRecord(s, Record(kRecContourStart, from.x, from.y, 0));
      s.penDown = true;
      if (&from != &r) PutDepthPathRecord(s, r);
    } else {
      PutDepthPathRecord(s, r);
    }
  } else {
    s.penDown = false;
  }
  s.previous = r;
  s.havePrevious = true;
}

}  // namespace

// Turns offset records, whose z is a share of the plunge depth, into a path with real depths.
// Parts with a share of 0 or less are cut away at the point where the path reaches the surface.
// The result is added to the target, not written over it.
void BuildDepthPathFromOffsets(const std::string& source, const std::string& target, uint8_t depthOnly,
                               int16_t colour, float plungeDepth, float scale) {
  // The scale is a quotient and becomes infinite when its divisor is 0; the target is then left
  // untouched.
  if (!std::isfinite(scale) || !std::isfinite(plungeDepth)) return;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) return;
  TDepthPathState s;
  s.target = target;
  s.depthOnly = depthOnly != 0;
  // Slightly less than full depth, so that rounding does not make a full-depth point count as
  // shallower: a plunge depth of 2 gives 1.98.
  s.limit = double(plungeDepth) - 0.02;
  s.buffer.reserve(kDepthBufferRecords);

  uint8_t prevType = kRecContourStart;
  double px = 0, py = 0, pz = 0;
  double lastX = 0, lastY = 0;
  bool newContour = true;
  bool seen = false;
  auto emit = [&](uint8_t type, double x, double y, double z) { EmitDepthPathRecord(s, Record(type, x, y, z)); };
  // A move to the previous point and down to its depth.
  auto enterAtPrevious = [&] {
    emit(kRecContourStart, px, py, 0);
    newContour = false;
    emit(kRec3DPoint, px, py, pz * plungeDepth);
    lastX = px;
    lastY = py;
  };

  for (const TVectorRecord& r : records) {
    // Only a real previous record makes a repeat: a first move at the origin
    // must not be lost.
    if (seen && r.type == prevType && Near(r.x, px, 0.002) && Near(r.y, py, 0.002)) continue;
    seen = true;
    // Stretches the share around full depth: 1 stays 1, while with a scale of 2 a share of 0.75
    // becomes 0.5 and 0.25 becomes -0.5, which lies above the surface.
    const double z = (double(r.z) - 1.0) * scale + 1.0;
    if (!std::isfinite(z)) continue;
    if (r.type == kRecLinePoint && z <= 0) {
      if (pz > 0) {
        if (newContour) enterAtPrevious();
        // The path leaves the material on this segment. From pz 0.5 to z -0.5 the share is 0.5 / 1
        // = 0.5, so the path ends halfway at depth 0.
        const double t = pz / (pz - z);
        emit(kRec3DPoint, px + t * (r.x - px), py + t * (r.y - py), 0);
      }
    } else if (r.type != kRecLinePoint) {
      // The record is not written. Its position is kept in px, py, and enterAtPrevious writes the
      // move once the path goes into the material from there.
      newContour = true;
    } else {
      if (newContour && pz > 0) enterAtPrevious();
      uint8_t type = kRecLinePoint;
      if (pz >= 0) {
        // A plain line point is enough only while both ends are practically at full depth; a
        // change of depth needs a 3D point.
        type = (z <= 0.99 || pz <= 0.99) ? kRec3DPoint : kRecLinePoint;
      } else {
        // The path comes back from above the surface. From pz -0.5 to z 0.5 the share is -0.5 / -1
        // = 0.5, and px, py move to that crossing.
        const double t = pz / (pz - z);
        px += t * (r.x - px);
        py += t * (r.y - py);
        if (!Near(px, lastX, 0.002) || !Near(py, lastY, 0.002)) {
          emit(kRecContourStart, px, py, 0);
          newContour = false;
          emit(kRec3DPoint, px, py, 0);
        }
        type = kRec3DPoint;
      }
      emit(type, r.x, r.y, z * plungeDepth);
      lastX = r.x;
      lastY = r.y;
    }
    prevType = r.type;
    // Back to the position of the record itself, also after px, py were moved to a crossing above.
    px = r.x;
    py = r.y;
    pz = z;
  }
  // Writes the records still in the buffer; without it the end of the path would be missing.
  FlushDepthPathBuffer(s);
  // A negative colour means that the path is not drawn.
  if (colour >= 0) DrawVectorFile(target, 13, colour, 0);
}

void BuildToolDepthPath(const std::string& target, uint8_t side, const TMethodToolRow& tool, float allowance,
                        float distance) {
  const float w = tool.cuttingRadius + allowance;
  // Fills the work file that BuildDepthPathFromOffsets reads next, so it has to run first.
  WriteOffsetResultFiles("", "VekAR2.TMP", side, distance, w, 0.0f, 0, -1, 1);
  // Makes the share 0 where the distance is the tip radius. With w 5, tip radius 1 and no
  // allowance the scale is 5 / 4 = 1.25, and a z of 0.2 becomes -0.8 * 1.25 + 1 = 0. Equal cutting
  // and tip radii give a divisor of 0, which the called function turns away.
  const float scale = w / (w - (tool.tipRadius + allowance));
  // Only tools of method 'A' get the path reduced to the parts above full depth.
  BuildDepthPathFromOffsets("VekAR2.TMP", target, tool.method == 'A' ? 1 : 0, tool.colorNumber, tool.plungeDepth,
                            scale);
}

// --- tool layer headers ---------------------------------------------------------------------

void WritePathLayerHeader(int32_t n, const TToolRecord& tool) {
  TToolPathHeader header{};
  BuildToolHeaderBlock(n, tool, header, 10.0f);
  // Replaces the content of the layer file, so the header has to be written before path records
  // are added.
  WriteVectorRecords(BuildWLayerFileName(n), header.records, kLayerHeaderRecords, false);
}

namespace {

void EmptyToolLayerFiles() {
  // Writing no records without appending leaves the file empty.
  for (int n = 0; n < kToolLayerFiles; ++n) WriteVectorRecords(BuildWLayerFileName(n), nullptr, 0, false);
}

}  // namespace

void ResetPathLayersForTool(int16_t t) {
  // All sixteen files are emptied, so that no paths of an earlier tool remain in layers this one
  // does not use.
  EmptyToolLayerFiles();
  TToolRecord tool;
  ReadToolRecord(tool, t);
  WritePathLayerHeader(0, tool);
}

// Entry i gets its header in file i, and the chosen entry gets a second one in file 10. A list of
// 3, 7, -1 with chosen 1 puts tool 3 in file 0 and tool 7 in files 1 and 10.
void ResetPathLayersForTools(const int16_t* list, int count, int chosen) {
  EmptyToolLayerFiles();
  // Limits the list to files 0 to 9, since file 10 belongs to the chosen tool.
  const int listed = std::min(count, 10);
  TToolRecord tool;
  // The first negative entry ends the list, even if count is larger.
  for (int i = 0; i < listed && list[i] >= 0; ++i) {
    ReadToolRecord(tool, list[i]);
    WritePathLayerHeader(i, tool);
  }
  if (chosen >= 0 && chosen < listed && list[chosen] >= 0) {
    ReadToolRecord(tool, list[chosen]);
    WritePathLayerHeader(10, tool);
  }
}

// --- loose segments ------------------------------------------------------------------------

namespace {

// A segment that may be loose, with its start (x1, y1) and end (x2, y2). An entry that is no
// longer live is a free place for a later segment.
struct TSegmentEntry {
  int32_t position = 0;  // the segment's move record
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool live = false;
};

bool SameEnds(const TSegmentEntry& e, const TSegmentEntry& f) {
  // Start is compared with start and end with end, so the same line drawn the other way is no
  // twin.
  return Near(e.x1, f.x1, 0.001) && Near(e.y1, f.y1, 0.001) && Near(e.x2, f.x2, 0.001) && Near(e.y2, f.y2, 0.001);
}

// Twins cancel in pairs and both stay in the file; a third equal segment is noted anew. When the
// table is full, a further segment is not noted and therefore also stays.
void NoteShortSegment(std::vector<TSegmentEntry>& table, const TSegmentEntry& segment) {
  for (TSegmentEntry& e : table) {
    if (e.live && SameEnds(e, segment)) {
      e.live = false;  // a twin cancels it
      return;
    }
  }
  for (TSegmentEntry& e : table) {
    if (!e.live) {
      e = segment;
      return;
    }
  }
  if (table.size() < size_t(kLooseSegmentTableMax)) table.push_back(segment);
}

// Follows the direction of drawing: a path that starts at the segment's end or one that ends at
// its start makes it connected. A segment shorter than the tolerance meets its own start and so
// counts as connected.
bool IsSegmentConnected(const std::vector<TVectorRecord>& r, const TSegmentEntry& e) {
  for (size_t i = kLayerHeaderRecords; i < r.size(); ++i) {
    if (r[i].type == kRecContourStart && Near(r[i].x, e.x2, 0.001) && Near(r[i].y, e.y2, 0.001)) return true;
    const bool pathEnd = i + 1 == r.size() || r[i + 1].type == kRecContourStart;
    if (pathEnd && IsLineOr3DPointType(r[i].type) && Near(r[i].x, e.x1, 0.001) && Near(r[i].y, e.y1, 0.001))
      return true;
  }
  return false;
}

}  // namespace

void RemoveLooseSegmentsFromFile(const std::string& name, TIntersectionMarks& marks) {
  std::vector<TVectorRecord> r;
  if (!ReadVectorRecords(name, -1, r) || r.size() <= size_t(kLayerHeaderRecords)) return;
  std::vector<TSegmentEntry> table;
  for (size_t i = kLayerHeaderRecords; i < r.size(); ++i) {
    if (r[i].type != kRecContourStart) continue;
    // Matches exactly a move, one 3D point and one line point, followed by the next move or the
    // end of the file; longer paths are not candidates.
    const bool single = i + 2 < r.size() && r[i + 1].type == kRec3DPoint && r[i + 2].type == kRecLinePoint &&
                        (i + 3 == r.size() || r[i + 3].type == kRecContourStart);
    if (!single) continue;
    TSegmentEntry e;
    e.position = int32_t(i);
    e.x1 = r[i].x;
    e.y1 = r[i].y;
    e.x2 = r[i + 2].x;
    e.y2 = r[i + 2].y;
    e.live = true;
    NoteShortSegment(table, e);
  }
  // Only the segments that touch nothing go; a live one that meets another
  // path is part of the work.
  bool removed = false;
  for (const TSegmentEntry& e : table) {
    if (!e.live || IsSegmentConnected(r, e)) continue;
    // When the marks are full the segment is still removed, only without a mark.
    if (marks.count >= 0 && marks.count < kIntersectionMarksMax) {
      marks.x[marks.count] = e.x1;
      marks.y[marks.count] = e.y1;
      ++marks.count;
    }
    for (size_t k = size_t(e.position); k < size_t(e.position) + 3 && k < r.size(); ++k) {
      if (k > size_t(e.position) && r[k].type == kRecContourStart) break;
      // Only marked here, because the positions in the table are indexes into r and would shift if
      // records were erased at once.
      r[k].type = kRecEmpty;
    }
    removed = true;
  }
  // Without a removal the file is not written again.
  if (!removed) return;
  std::vector<TVectorRecord> kept;
  kept.reserve(r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    if (i < size_t(kLayerHeaderRecords) || r[i].type != kRecEmpty) kept.push_back(r[i]);
  }
  WriteVectorRecords(name, kept.data(), kept.size(), false);
}

void RemoveLooseSegmentsFromPathLayers() {
  TIntersectionMarks marks{};
  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  // A stored count outside the arrays would lead to writes beyond them, so the marks then start
  // from none.
  if (marks.count < 0 || marks.count > kIntersectionMarksMax) marks.count = 0;
  for (int n = 0; n < kLooseSegmentLayers; ++n) {
    const std::string name = BuildWLayerFileName(n);
    if (FileExistsPlain(name)) RemoveLooseSegmentsFromFile(name, marks);
  }
  // Stored once after the last layer; the new marks follow those already in the block.
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
}

// --- corner apexes --------------------------------------------------------------------------

namespace {

// A turn of 36 degrees (within the noise of float records) gets no apex.
constexpr double kApexTurn = 0.6283185307179586 + 1e-6;

// P0 + (P1 - P0) offset sideways: to the right for side 0, to the left for 1.
void ComputeNormalOffset(double x0, double y0, double x1, double y1, uint8_t side, double d0, double d1,
                         double& ax, double& ay, double& bx, double& by) {
  // The right-hand normal of the direction (1,0) is (0,-1). For (0,0) to (10,0) with side 0 and
  // distances 1 and 2 the result is (0,-1) and (10,-2). Points that coincide have no direction and
  // are not shifted.
  const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  double nx = 0, ny = 0;
  if (len > 0) {
    nx = dy / len;
    ny = -dx / len;
  }
  if (side != 0) {
    nx = -nx;
    ny = -ny;
  }
  ax = x0 + nx * d0;
  ay = y0 + ny * d0;
  bx = x1 + nx * d1;
  by = y1 + ny * d1;
}

bool IntersectOffsetLines(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                          double& x, double& y) {
  const double ux = bx - ax, uy = by - ay, vx = dx - cx, vy = dy - cy;
  const double det = ux * vy - uy * vx;
  // Parallel lines have no single crossing; the caller then leaves the corner without an apex.
  if (std::fabs(det) < 1e-12) return false;
  // The share is not held between 0 and 1, because at an outer corner the crossing lies beyond the
  // ends of both lines.
  const double t = ((cx - ax) * vy - (cy - ay) * vx) / det;
  x = ax + t * ux;
  y = ay + t * uy;
  return std::isfinite(x) && std::isfinite(y);
}

void AddCornerApex(std::vector<TVectorRecord>& out, const TVectorRecord& p0, const TVectorRecord& p1,
                   const TVectorRecord& p2, uint8_t flag, double tangent) {
  // The corner itself is written first in every case; the apex is an extra that follows it.
  out.push_back(p1);
  double a = std::atan2(double(p2.y) - p1.y, double(p2.x) - p1.x) - std::atan2(double(p1.y) - p0.y, double(p1.x) - p0.x);
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  // Left turns are positive; for the other side the sign is changed, so that one test serves both.
  if (flag != 0) a = -a;
  if (!(a > kApexTurn) || p1.z < 0.01f) return;
  const uint8_t side = flag;
  double ax, ay, bx, by, cx, cy, dx, dy, x, y;
  ComputeNormalOffset(p0.x, p0.y, p1.x, p1.y, side, tangent * p0.z, tangent * p1.z, ax, ay, bx, by);
  ComputeNormalOffset(p1.x, p1.y, p2.x, p2.y, side, tangent * p1.z, tangent * p2.z, cx, cy, dx, dy);
  // With points (0,0), (10,0), (10,10), side 0 and an offset of 1 the lines are y = -1 and x = 11,
  // and the apex is (11,-1).
  if (!IntersectOffsetLines(ax, ay, bx, by, cx, cy, dx, dy, x, y)) return;
  // Runs up to the apex at depth 0 and back down to the corner, so the path goes on from where it
  // was.
  out.push_back(Record(kRec3DPoint, x, y, 0));
  out.push_back(Record(kRec3DPoint, p1.x, p1.y, p1.z));
}

// Writes a contour's points after its move; the closing corner of a closed
// contour is treated with its second point.
void ShiftCornerWindow(std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& c, uint8_t flag,
                       double tangent) {
  // The first entry is not written here, since AddCornerApexesToPath has already done so; the loop
  // therefore starts at 1.
  if (c.empty()) return;
  for (size_t i = 1; i < c.size(); ++i) {
    if (i + 1 < c.size()) {
      AddCornerApex(out, c[i - 1], c[i], c[i + 1], flag, tangent);
    } else if (c.size() >= 3 && Near(c[i].x, c[0].x, 0.001) && Near(c[i].y, c[0].y, 0.001)) {
      // The last point repeats the first, so the next different point is c[1]; c[0] would give a
      // segment without length.
      AddCornerApex(out, c[i - 1], c[i], c[1], flag, tangent);
    } else {
      out.push_back(c[i]);
    }
  }
}

}  // namespace

void AddCornerApexesToPath(const std::string& source, const std::string& target, uint8_t directionFlag,
                           const TCornerPassParams& params) {
  // Written as negated comparisons so that a NaN is refused as well.
  if (!(params.passDepth >= 0.01f) || !(params.third >= 0.01f) || !(params.flankAngle >= 1.0f)) {
    ErrorCode = kErrorCornerPassValues;
    return;
  }
  std::vector<TVectorRecord> in, out;
  if (!ReadVectorRecords(source, -1, in)) return;
  // Sideways reach per unit of depth: at 45 degrees it is 1, so a depth of 2 shifts the lines by
  // 2.
  const double tangent = std::tan(params.flankAngle * kPi / 180.0);
  std::vector<TVectorRecord> contour;  // the move (or first point) and the points after it
  auto endWindow = [&] {
    ShiftCornerWindow(out, contour, directionFlag, tangent);
    contour.clear();
  };
  for (TVectorRecord r : in) {
    // Line points carry no depth of their own here, and the offsets are worked out from z.
    if (r.type == kRecLinePoint) r.z = params.passDepth;
    if (IsLineOr3DPointType(r.type)) {
      // A contour without a move: its first point has to be written here, because the window
      // leaves its first entry out.
      if (contour.empty()) out.push_back(r);
      contour.push_back(r);
    } else if (r.type == kRecContourStart) {
      // Writes the points of the last contour before the new move goes out, which keeps the order
      // of the file.
      endWindow();
      r.z = params.passDepth;
      out.push_back(r);
      contour.push_back(r);
    } else {
      endWindow();
      out.push_back(r);
    }
  }
  // The last contour has no following record to end it.
  endWindow();
  if (!WriteVectorRecords(target, out.data(), out.size(), true)) ErrorCode = kErrorDepthPathWrite;
  if (params.colour >= 0) DrawVectorFile(target, 13, params.colour, 0);
}

// --- contour starts --------------------------------------------------------------------------

namespace {

// Expects a closed contour whose last point repeats the first. With points 0 to 4 and k = 2 the
// order is 2, 3, 4, 1, 2: point 0 is left out because 4 is the same place, and the chosen point
// closes the contour.
void RotateContourStart(std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& c, size_t k) {
  TVectorRecord first = c[k];
  first.type = kRecContourStart;
  out.push_back(first);
  for (size_t i = k + 1; i < c.size(); ++i) out.push_back(c[i]);
  for (size_t i = 1; i <= k; ++i) out.push_back(c[i]);
  if (k > 0) out.back().type = kRecLinePoint;
}

void UnitDirection(const TVectorRecord& a, const TVectorRecord& b, double& ux, double& uy, bool& ok) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len = std::hypot(dx, dy);
  ok = len > 0;
  ux = ok ? dx / len : 0;
  uy = ok ? dy / len : 0;
}

void StartAtSharpestCorner(std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& c, uint8_t flag) {
  const size_t n = c.size();
  size_t best = 0;
  double bestMeasure = 1e300;
  for (size_t i = 0; i + 1 < n; ++i) {
    // The last point repeats the first, so the neighbour before corner 0 is the last but one.
    const TVectorRecord& before = i == 0 ? c[n - 2] : c[i - 1];
    double ix, iy, ox, oy;
    bool inOk, outOk;
    UnitDirection(before, c[i], ix, iy, inOk);
    UnitDirection(c[i], c[i + 1], ox, oy, outOk);
    double measure = 0;
    if (inOk && outOk) {
      const double cross = ix * oy - iy * ox;
      const bool wrongWay = flag != 0 ? cross > 0 : cross < 0;
      // Squared length of the sum of both unit directions: 4 for straight on, 2 for a right angle,
      // near 0 for a turn back. Turns to the side not wanted get 4 and so rank with a straight
      // line.
      measure = wrongWay ? 4.0 : (ix + ox) * (ix + ox) + (iy + oy) * (iy + oy);
    }
    // Only a smaller value replaces the best, so the first of equal corners wins.
    if (measure < bestMeasure) {
      bestMeasure = measure;
      best = i;
    }
  }
  RotateContourStart(out, c, best);
}

// Takes the contour by value because it puts a point into it. In a rectangle of 10 by 4 whose
// first side runs from (0,0) to (10,0) the new start is (5,0).
void StartAtLongestSegmentMiddle(std::vector<TVectorRecord>& out, std::vector<TVectorRecord> c) {
  size_t best = 0;
  double longest = -1;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const double len = std::hypot(double(c[i + 1].x) - c[i].x, double(c[i + 1].y) - c[i].y);
    if (len > longest) {
      longest = len;
      best = i;
    }
  }
  const TVectorRecord& a = c[best];
  const TVectorRecord& b = c[best + 1];
  // Built before the insertion, which may move the records that a and b refer to. It takes the
  // type of b, so the first half is drawn as the whole segment was.
  const TVectorRecord middle = Record(b.type, (double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2,
                                      (double(a.z) + b.z) / 2);
  c.insert(c.begin() + std::ptrdiff_t(best + 1), middle);
  RotateContourStart(out, c, best + 1);
}

}  // namespace

void ChooseContourStarts(const std::string& name, uint8_t directionFlag, int16_t mode, int16_t colour) {
  if (mode != 2 && mode != 3) return;
  std::vector<TVectorRecord> in, out, contour;
  if (!ReadVectorRecords(name, -1, in)) return;
  out.reserve(in.size() + in.size() / 4);
  auto treat = [&] {
    // A move and at least three points are needed, the least for a closed contour with an area.
    bool allPoints = contour.size() > 3;
    for (size_t i = 1; allPoints && i < contour.size(); ++i) allPoints = IsLineOr3DPointType(contour[i].type);
    const bool closed = allPoints && Near(contour.front().x, contour.back().x, 0.001) &&
                        Near(contour.front().y, contour.back().y, 0.001);
    // Short contours, open ones and those holding other records keep their
    // start: turning them would join their ends.
    if (!closed || contour.front().type != kRecContourStart) {
      out.insert(out.end(), contour.begin(), contour.end());
    } else if (mode == 2) {
      StartAtSharpestCorner(out, contour, directionFlag);
    } else {
      StartAtLongestSegmentMiddle(out, contour);
    }
    contour.clear();
  };
  for (const TVectorRecord& r : in) {
    // Records before the first move form a group of their own, which treat() passes on unchanged
    // because it does not begin with a move.
    if (r.type == kRecContourStart && !contour.empty()) treat();
    contour.push_back(r);
  }
  if (!contour.empty()) treat();
  if (out.empty()) return;
  WriteVectorRecords(name, out.data(), out.size(), false);
  if (colour >= 0) DrawVectorFile(name, 13, colour, 0);
}

// --- extents ----------------------------------------------------------------------------------

TExtentsPair GrowExtentToLimits(const TExtentsPair& extent, float d) {
  // Widens the extent by d on each side and then at least to the layout area. A minimum of 5 with
  // d = 2 and an area from 0 gives 0; a maximum of 120 with an area up to 100 gives 122.
  TExtentsPair r = extent;
  r.minCorner.x = std::min(extent.minCorner.x - d, float(LayoutArea.minCorner.x));
  r.minCorner.y = std::min(extent.minCorner.y - d, float(LayoutArea.minCorner.y));
  r.maxCorner.x = std::max(extent.maxCorner.x + d, float(LayoutArea.maxCorner.x));
  r.maxCorner.y = std::max(extent.maxCorner.y + d, float(LayoutArea.maxCorner.y));
  return r;
}
