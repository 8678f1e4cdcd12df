// Contours turned to run the other way, one or by their nesting (see contour_reversal.h).
#include "cad/contour_reversal.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "cad/contour_direction.h"
#include "model/curve_records.h"
#include "model/record_walk.h"
#include "view/curves_to_lines.h"

namespace {

enum class TPieceKind : uint8_t { kLine, kArc, kEllipse, kCentreArc, kBezier };

// One step of the contour from the end of the one before: its first record
// and the point it ends on.
struct TPiece {
  TPieceKind kind;
  size_t at;
  TVectorRecord radii;  // kEllipse: the radii it is drawn with
  TVectorRecord end;
};

// The pieces of records[1, count); false when a record stands out of its
// order or cannot be turned (curves through points, builder curves).
bool SplitIntoPieces(const TVectorRecord* records, size_t count, TVectorRecord& radii, std::vector<TPiece>& pieces) {
  TEndTracker ends;
  TrackRecordEnd(ends, records[0]);
  if (radii.type == kRecEllipseRadii) TrackRecordEnd(ends, radii);  // radii from before the contour
  for (size_t k = 1; k < count;) {
    const uint8_t t = records[k].type;
    size_t length = 1;
    TPieceKind kind = TPieceKind::kLine;
    if (t == kRecEllipseRadii) {
      radii = records[k];
      TrackRecordEnd(ends, records[k]);
      ++k;
      continue;
    }
    if (IsLineOr3DPointType(t)) {
      kind = TPieceKind::kLine;
    } else if (t == kRecArc) {
      kind = TPieceKind::kArc;
    } else if (t == kRecEllipticArc && radii.type == kRecEllipseRadii && radii.x > 0 && radii.y > 0) {
      kind = TPieceKind::kEllipse;
    } else if (t == kRecArcCentre && k + 1 < count && IsLineOr3DPointType(records[k + 1].type)) {
      kind = TPieceKind::kCentreArc;
      length = 2;
    } else if (t == kRecBezierControl1 && k + 2 < count && records[k + 1].type == kRecBezierControl2 &&
               records[k + 2].type == kRecBezierEnd) {
      kind = TPieceKind::kBezier;
      length = 3;
    } else {
      return false;
    }
    for (size_t j = k; j < k + length; ++j) TrackRecordEnd(ends, records[j]);
    pieces.push_back(TPiece{kind, k, radii, ends.walker.current});
    k += length;
  }
  return true;
}

// The point record a reversed piece ends on: the point record that held it
// (line points without their z), or a line point there.
TVectorRecord EndRecord(const TVectorRecord* records, const std::vector<TPiece>& pieces, size_t j) {
  if (j == 0) return TVectorRecord{kRecLinePoint, records[0].x, records[0].y, 0.0f};
  const TPiece& p = pieces[j - 1];
  if (p.kind == TPieceKind::kLine || p.kind == TPieceKind::kCentreArc) {
    TVectorRecord r = records[p.kind == TPieceKind::kLine ? p.at : p.at + 1];
    if (r.type == kRecLinePoint) r.z = 0.0f;
    return r;
  }
  return TVectorRecord{kRecLinePoint, p.end.x, p.end.y, 0.0f};
}

// An arc centre's turn the other way: the direction records 1 and 0 swap,
// a signed sweep changes its sign.
float ReversedCentreTurn(float z) {
  if (z == 1.0f) return 0.0f;
  if (z == 0.0f) return 1.0f;
  return -z;
}

bool SameRadii(const TVectorRecord& a, const TVectorRecord& b) {
  return a.type == b.type && a.x == b.x && a.y == b.y;
}

// Reversed as points: the line points along the contour, last first.
void ReverseAlongPoints(const TVectorRecord* records, size_t count, std::vector<TVectorRecord>& out) {
  std::vector<TVectorRecord> lines = DrawingRecordsAsLines(std::vector<TVectorRecord>(records, records + count));
  std::vector<TVectorRecord> points;
  for (const TVectorRecord& r : lines)
    if (IsContourStartType(r.type) || IsLineOr3DPointType(r.type)) points.push_back(r);
  if (points.empty()) return;
  points.front().type = kRecLinePoint;
  for (TVectorRecord& p : points)
    if (p.type == kRecLinePoint) p.z = 0.0f;
  std::reverse(points.begin(), points.end());
  out.insert(out.end(), points.begin(), points.end());
}

}  // namespace

bool IsReversibleContourType(uint8_t type) { return IsLineOr3DPointType(type) || IsLineWalkRecordType(type); }

void ReverseContourRecords(const TVectorRecord* records, size_t count, TVectorRecord& radii,
                           std::vector<TVectorRecord>& out) {
  if (count == 0) return;
  const float startZ = records[0].z;
  const size_t first = out.size();
  std::vector<TPiece> pieces;
  TVectorRecord radiiAfter = radii;
  if (!SplitIntoPieces(records, count, radiiAfter, pieces)) {
    ReverseAlongPoints(records, count, out);
  } else {
    const TVectorRecord& last = pieces.empty() ? records[0] : pieces.back().end;
    out.push_back(TVectorRecord{kRecContourStart, last.x, last.y, 0.0f});
    TVectorRecord emittedRadii = radii;
    for (size_t j = pieces.size(); j >= 1; --j) {
      const TPiece& p = pieces[j - 1];
      const TVectorRecord& r = records[p.at];
      switch (p.kind) {
        case TPieceKind::kLine: out.push_back(EndRecord(records, pieces, j - 1)); break;
        case TPieceKind::kArc: out.push_back(TVectorRecord{kRecArc, r.x, r.y + r.z, -r.z}); break;
        case TPieceKind::kEllipse:
          if (!SameRadii(emittedRadii, p.radii)) out.push_back(p.radii);
          emittedRadii = p.radii;
          out.push_back(TVectorRecord{kRecEllipticArc, r.x + r.y, -r.y, r.z});
          break;
        case TPieceKind::kCentreArc:
          out.push_back(TVectorRecord{kRecArcCentre, r.x, r.y, ReversedCentreTurn(r.z)});
          out.push_back(EndRecord(records, pieces, j - 1));
          break;
        case TPieceKind::kBezier: {
          const TVectorRecord& c2 = records[p.at + 1];
          const TVectorRecord to = EndRecord(records, pieces, j - 1);
          out.push_back(TVectorRecord{kRecBezierControl1, c2.x, c2.y, c2.z});
          out.push_back(TVectorRecord{kRecBezierControl2, r.x, r.y, r.z});
          out.push_back(TVectorRecord{kRecBezierEnd, to.x, to.y, records[p.at + 2].z});
          break;
        }
      }
    }
    // Radii a later contour may still draw with stay in force.
    if (!SameRadii(emittedRadii, radiiAfter) && radiiAfter.type == kRecEllipseRadii) out.push_back(radiiAfter);
  }
  radii = radiiAfter;
  if (out.size() > first) {
    out[first].type = kRecContourStart;
    out[first].z = startZ < 0.0f ? startZ : 0.0f;
  }
}

namespace {

// One contour of a record list: its records [begin, end), the ellipse radii
// in force before it and the points it is drawn along.
struct TDrawnContour {
  size_t begin = 0, end = 0;
  TVectorRecord radii{};
  std::vector<TVectorRecord> lines;
};

std::vector<TDrawnContour> SplitDrawnContours(const std::vector<TVectorRecord>& records) {
  std::vector<TDrawnContour> contours;
  TVectorRecord radii{};
  for (size_t i = 0; i < records.size();) {
    if (!IsContourStartType(records[i].type)) {
      if (records[i].type == kRecEllipseRadii) radii = records[i];
      ++i;
      continue;
    }
    TDrawnContour c;
    c.begin = i;
    c.end = i + 1;
    while (c.end < records.size() && IsReversibleContourType(records[c.end].type)) ++c.end;
    c.radii = radii;
    std::vector<TVectorRecord> drawn;
    if (radii.type == kRecEllipseRadii) drawn.push_back(radii);
    drawn.insert(drawn.end(), records.begin() + std::ptrdiff_t(c.begin), records.begin() + std::ptrdiff_t(c.end));
    drawn[drawn.size() - (c.end - c.begin)].type = kRecContourStart;
    c.lines = ConvertRecordsToLines(drawn);
    for (size_t k = c.begin; k < c.end; ++k)
      if (records[k].type == kRecEllipseRadii) radii = records[k];
    contours.push_back(std::move(c));
    i = contours.back().end;
  }
  return contours;
}

}  // namespace

std::vector<TVectorRecord> OrientContoursKeepingCurves(const std::vector<TVectorRecord>& records, bool reverseAll) {
  const std::vector<TDrawnContour> contours = SplitDrawnContours(records);
  std::vector<TVectorRecord> all;
  for (const TDrawnContour& c : contours) all.insert(all.end(), c.lines.begin(), c.lines.end());
  TNestingIndex index;
  BuildNestingIndex(all.data(), int32_t(all.size()), index);
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  size_t at = 0;
  for (const TDrawnContour& c : contours) {
    out.insert(out.end(), records.begin() + std::ptrdiff_t(at), records.begin() + std::ptrdiff_t(c.begin));
    at = c.end;
    bool reverse = false;
    if (c.lines.size() > 3) {
      float low = c.lines[0].y, high = c.lines[0].y;
      for (const TVectorRecord& r : c.lines) {
        const float y = r.y;
        low = std::min(low, y);
        high = std::max(high, y);
      }
      double level = (double(low) + high) / 2.0;
      bool descending = false, outer = true;
      IsOuterContourIndexed(index, c.lines.data(), int32_t(c.lines.size()), false, level, descending, outer);
      reverse = (descending != outer) != reverseAll;
    }
    if (reverse) {
      TVectorRecord radii = c.radii;
      ReverseContourRecords(records.data() + c.begin, c.end - c.begin, radii, out);
    } else {
      out.insert(out.end(), records.begin() + std::ptrdiff_t(c.begin), records.begin() + std::ptrdiff_t(c.end));
    }
  }
  out.insert(out.end(), records.begin() + std::ptrdiff_t(at), records.end());
  return out;
}
