// The former check of a run against a tab's stretch; see tab_cut_reference.h.
#include "tab_cut_reference.h"

#include <algorithm>
#include <cmath>

namespace tabcutref {

namespace {
// Collects the raised pieces of a tab's stretch, then tests each move of the run against them,
// first at exact crossings and then at samples along the move. A z counts as deeper the larger it
// is, so a move cuts in when its z exceeds the piece's by more than kAtTopLead. Contact within
// kOnStretchLead of a piece's end does not count.
constexpr double kOnStretchLead = 0.002, kAtTopLead = 0.001;
constexpr float kRaisedLead = 0.001f;
}  // namespace

// Both ranges exclude their last index, which is cut back to the list's size. The first hit
// returns true.
bool RunCutsIntoTab(const std::vector<TVectorRecord>& run, size_t first, size_t last,
                    const std::vector<TVectorRecord>& stretches, size_t stretchFirst, size_t stretchLast,
                    double depth, double samplesPerMm, double mostSamples) {
  struct TPiece {
    double ax, ay, az, bx, by, bz, length;
  };
  std::vector<TPiece> pieces;
  stretchLast = std::min(stretchLast, stretches.size());
  for (size_t k = stretchFirst + 1; k < stretchLast; ++k) {
    const TVectorRecord &a = stretches[k - 1], &b = stretches[k];
    if (a.type != kRec3DPoint || b.type != kRec3DPoint) continue;
    // Both ends must be raised, so a piece with one end at the full depth is left out. The negated
    // form also drops NaN heights.
    if (!(a.z < depth - kRaisedLead) || !(b.z < depth - kRaisedLead)) continue;
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // A shorter piece lies wholly within the two end leads and could never report; this also keeps
    // the later divisions by length from zero.
    if (length > 2 * kOnStretchLead) pieces.push_back({a.x, a.y, a.z, b.x, b.y, b.z, length});
  }
  if (pieces.empty()) return false;
  last = std::min(last, run.size());
  // A start followed by a 3D point stands at its own z (a ramp's top), else at the depth.
  auto zOf = [&](size_t k) {
    const TVectorRecord& r = run[k];
    if (r.type == kRec3DPoint) return double(r.z);
    if (r.type == kRecContourStart && k + 1 < last && run[k + 1].type == kRec3DPoint) return double(r.z);
    return depth;
  };
  for (size_t k = first + 1; k < last; ++k) {
    const TVectorRecord &a = run[k - 1], &b = run[k];
    // A contour start as b is a jump between contours, not a cut, so it is passed over.
    if (!IsLineOr3DPointType(b.type) || !(IsLineOr3DPointType(a.type) || a.type == kRecContourStart)) continue;
    const double za = zOf(k - 1), zb = zOf(k);
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // A run across the stretch: the points either side of it miss it, the
    // crossing itself must be found.
    if (length > 0) {
      const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
      for (const TPiece& piece : pieces) {
        const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
        const double across = rx * dy - ry * dx;
        if (std::fabs(across) <= 1e-12 * length * piece.length) continue;  // parallel: the samples judge it
        const double wx = piece.ax - a.x, wy = piece.ay - a.y;
        // t is the position on the move, u on the piece. Move (0, -1)-(0, 1) over piece (-1,
        // 0)-(3, 0): across = -8, t = 0.5, u = 0.25.
        const double t = (wx * dy - wy * dx) / across, u = (wx * ry - wy * rx) / across;
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        if (u * piece.length <= kOnStretchLead || (1 - u) * piece.length <= kOnStretchLead) continue;
        if (za + (zb - za) * t > piece.az + (piece.bz - piece.az) * u + kAtTopLead) return true;
      }
    }
    // At least one step, so a purely vertical move is still tested at both its heights. The cap
    // applies before the conversion to int.
    const int samples = std::max(1, int(std::min(mostSamples, std::ceil(length * samplesPerMm))));
    for (int n = 0; n <= samples; ++n) {
      const double t = double(n) / samples;
      const double px = a.x + (double(b.x) - a.x) * t, py = a.y + (double(b.y) - a.y) * t, pz = za + (zb - za) * t;
      for (const TPiece& piece : pieces) {
        const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
        const double u = std::clamp(((px - piece.ax) * dx + (py - piece.ay) * dy) / (piece.length * piece.length), 0.0, 1.0);
        // Samples beside the piece are ignored; parallel moves, skipped above, are caught here
        // when they run along it.
        if (std::hypot(px - piece.ax - u * dx, py - piece.ay - u * dy) > kOnStretchLead) continue;
        if (u * piece.length <= kOnStretchLead || (1 - u) * piece.length <= kOnStretchLead) continue;
        if (pz > piece.az + (piece.bz - piece.az) * u + kAtTopLead) return true;
      }
    }
  }
  return false;
}

}  // namespace tabcutref
