// What the simulated LANG MCG's probe touches: solids and surfaces.
//
// A workpiece on the simulated LANG MCG's table: solids in XY (rectangular
// blocks and round bosses, with bores cut into them) of one top height, and
// a probe tip of a diameter. The machine's Z grows downwards from 0, so the
// material lies at Z from the top height on. The inputs read 223 (contact)
// while the tip touches material, 255 otherwise: the model's inputs for
// TMachineSimulator::TMcgController, the position in motor steps of `step`
// millimetres on every axis.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/machine_simulator.h"

namespace torvtest {

struct TMcgWorkpiece {
  struct TBlock {
    double x1, y1, x2, y2;
  };
  struct TCircle {
    double cx, cy, r;
  };
  std::vector<TBlock> blocks;
  std::vector<TCircle> bosses;
  std::vector<TCircle> bores;  // holes through the blocks and bosses
  double top = 0;              // Z of the surface
  double tip = 2;              // probe tip diameter

  // The tip centred at (x, y) at depth z touches material.
  bool Touches(double x, double y, double z) const {
    if (z < top) return false;
    const double r = tip / 2;
    for (const TCircle& b : bores)
      if (std::hypot(x - b.cx, y - b.cy) < b.r - r) return false;  // free inside the bore
    for (const TCircle& b : bores)
      if (std::hypot(x - b.cx, y - b.cy) <= b.r + r && std::hypot(x - b.cx, y - b.cy) >= b.r - r) return true;
    for (const TBlock& b : blocks) {
      const double dx = std::max({b.x1 - x, 0.0, x - b.x2});
      const double dy = std::max({b.y1 - y, 0.0, y - b.y2});
      if (std::hypot(dx, dy) <= r) return true;
    }
    for (const TCircle& b : bosses)
      if (std::hypot(x - b.cx, y - b.cy) <= b.r + r) return true;
    return false;
  }

  std::function<uint8_t(const TMachineSimulator::TMcgStep&)> Inputs(double step) const {
    const TMcgWorkpiece w = *this;
    return [w, step](const TMachineSimulator::TMcgStep& at) {
      return uint8_t(w.Touches(at.x * step, at.y * step, at.z * step) ? 223 : 255);
    };
  }
};

// The workpiece of the probing sessions: a 100 x 60 block (X 10..110,
// Y 20..80) with a bore of radius 9 at (85, 50), a boss of radius 25 at
// (200, 100), the top at Z 12.5, a tip of 2 mm.
inline TMcgWorkpiece ProbingBlockWorkpiece() {
  TMcgWorkpiece w;
  w.blocks.push_back({10, 20, 110, 80});
  w.bores.push_back({85, 50, 9});
  w.bosses.push_back({200, 100, 25});
  w.top = 12.5;
  w.tip = 2;
  return w;
}

}  // namespace torvtest

namespace torvtest {

// A surface under the simulated LANG MCG's probe: its depth z = f(x, y) in
// mm (Z grows downwards from 0). The measuring run (55) counts the steps
// from the probe's position down to it, 0 when the probe is at or below it.
struct TMcgSurface {
  std::function<double(double, double)> depth = [](double, double) { return 0.0; };

  // The travel of a measuring run from (x, y, z), in mm.
  double TravelFrom(double x, double y, double z) const { return std::max(0.0, depth(x, y) - z); }

  std::function<uint16_t(const TMachineSimulator::TMcgStep&)> SensorCount(double step) const {
    const TMcgSurface s = *this;
    return [s, step](const TMachineSimulator::TMcgStep& at) {
      const double n = std::round(s.TravelFrom(at.x * step, at.y * step, at.z * step) / step);
      return uint16_t(std::clamp(n, 0.0, 65535.0));
    };
  }

  // z = z0 + ax x + ay y.
  static TMcgSurface TiltedPlane(double z0, double ax, double ay) {
    return TMcgSurface{[=](double x, double y) { return z0 + ax * x + ay * y; }};
  }
  // A cylinder of radius r lying along X with its axis at (y = yAxis, depth
  // zAxis): the depth of its top, zAxis - r, where |y - yAxis| >= r.
  static TMcgSurface CylinderAlongX(double yAxis, double zAxis, double r) {
    return TMcgSurface{[=](double, double y) {
      const double d = std::fabs(y - yAxis);
      return d >= r ? zAxis : zAxis - std::sqrt(r * r - d * d);
    }};
  }
  // A round bump of height h and radius r at (cx, cy) on a flat at depth base.
  static TMcgSurface Bump(double cx, double cy, double h, double r, double base) {
    return TMcgSurface{[=](double x, double y) {
      const double d = std::hypot(x - cx, y - cy);
      return d >= r ? base : base - h * 0.5 * (1 + std::cos(3.14159265358979323846 * d / r));
    }};
  }
};

}  // namespace torvtest
