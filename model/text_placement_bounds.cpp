// The area a text line's placement covers.
#include "model/text_placement_bounds.h"

#include <algorithm>
#include <cmath>

#include "frame/math_constants.h"

namespace {

void Widen(TTextPlacementBounds& b, double x, double y) {
  b.minX = std::min(b.minX, x);
  b.maxX = std::max(b.maxX, x);
  b.minY = std::min(b.minY, y);
  b.maxY = std::max(b.maxY, y);
}

// An arc that starts at (x, y): its end and the points where it crosses
// the axes through its centre.
void WidenByArc(TTextPlacementBounds& b, double x, double y, double radius, double start, double sweep) {
  const double ox = x - radius * std::cos(start), oy = y - radius * std::sin(start);
  Widen(b, ox + radius * std::cos(start + sweep), oy + radius * std::sin(start + sweep));
  if (std::fabs(sweep) >= kTwoPi) {
    Widen(b, ox - std::fabs(radius), oy - std::fabs(radius));
    Widen(b, ox + std::fabs(radius), oy + std::fabs(radius));
    return;
  }
  // Counted from the start taken into one turn, so that the steps stay
  // whole quarters even for a start angle of many turns.
  const double from = std::fmod(start, kTwoPi);
  const double lo = std::min(from, from + sweep), hi = std::max(from, from + sweep);
  const double quarter = kPi / 2.0;
  for (double k = std::ceil(lo / quarter); k * quarter <= hi; ++k) {
    Widen(b, ox + radius * std::cos(k * quarter), oy + radius * std::sin(k * quarter));
  }
}

bool Fits(double v) { return std::isfinite(v) && std::fabs(v) < 1e30; }

}  // namespace

bool GetTextPlacementBounds(const TTextPlacement& placement, TTextPlacementBounds& bounds) {
  const auto& p = placement.corners;
  for (const auto& c : p) {
    if (!Fits(c[0]) || !Fits(c[1])) return false;
  }
  bounds = TTextPlacementBounds{p[0][0], p[0][1], p[0][0], p[0][1]};
  for (const auto& c : p) Widen(bounds, c[0], c[1]);
  if (placement.onCircle == 1) {
    const float arcs[6] = {placement.radius1, placement.start1, placement.sweep1,
                           placement.radius2, placement.start2, placement.sweep2};
    for (float v : arcs) {
      if (!std::isfinite(v)) return false;
    }
    WidenByArc(bounds, p[0][0], p[0][1], placement.radius1, placement.start1, placement.sweep1);
    WidenByArc(bounds, p[2][0], p[2][1], placement.radius2, placement.start2, placement.sweep2);
  }
  return Fits(bounds.minX) && Fits(bounds.minY) && Fits(bounds.maxX) && Fits(bounds.maxY);
}
