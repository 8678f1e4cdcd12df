// The composed check of a cut program; see composed_cut_check.h.
//
// Sections: reading the program - geometry - the rules.
#include "support/composed_cut_check.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include "support/test_dirs.h"

namespace torvtest {

// --- reading the program ------------------------------------------------------------------------

TCutMoveRead ReadCutMoves(const std::filesystem::path& program) {
  TCutMoveRead read;
  const std::filesystem::path modules = std::filesystem::path(TorvTestBinaryDir()) / "gcode" / "node_modules";
  const std::filesystem::path script = std::filesystem::path(TorvTestSourceDir()) / "tests" / "gcode" / "moves.js";
  if (!std::filesystem::exists(modules / "gcode-toolpath")) {
    read.out = "gcode-toolpath is not installed: run the ctest step gcode_reader_install (npm ci)";
    return read;
  }
  const std::string command =
      "NODE_PATH='" + modules.string() + "' node '" + script.string() + "' '" + program.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    read.out = "node could not be started";
    return read;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) read.out.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) read.exitCode = WEXITSTATUS(status);
  static const std::regex kMove(
      R"re(\{"motion":"(G[0-3])","tool":-?\d+,"x":([-+0-9.eE]+),"y":([-+0-9.eE]+),"z":([-+0-9.eE]+))re"
      R"re((?:,"cx":([-+0-9.eE]+),"cy":([-+0-9.eE]+))?,"feed":([-+0-9.eE]+),"spindle":"(M[0-9]+)")re");
  for (auto it = std::sregex_iterator(read.out.begin(), read.out.end(), kMove); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    TCutMove move;
    move.motion = m[1];
    move.x = std::stod(m[2]);
    move.y = std::stod(m[3]);
    move.z = std::stod(m[4]);
    if (m[5].matched) {
      move.arc = true;
      move.cx = std::stod(m[5]);
      move.cy = std::stod(m[6]);
    }
    move.feed = std::stod(m[7]);
    move.spindleOn = m[8] == "M3" || m[8] == "M4";
    read.moves.push_back(move);
  }
  return read;
}

std::vector<TCutMove> ParseCutMoves(const std::string& program) {
  std::vector<TCutMove> moves;
  std::string motion = "G0";
  double x = 0, y = 0, z = 0, feed = 0;
  bool spindleOn = false;
  std::istringstream in(program);
  std::string line;
  while (std::getline(in, line)) {
    bool move = false, arcWords = false;
    std::string blockMotion = motion;
    double nx = x, ny = y, nz = z, i = 0, j = 0;
    size_t at = 0;
    while (at < line.size()) {
      const char c = char(std::toupper(static_cast<unsigned char>(line[at])));
      if (c == ';') break;
      if (c == '(') {
        const size_t end = line.find(')', at);
        if (end == std::string::npos) break;
        at = end + 1;
        continue;
      }
      if (c < 'A' || c > 'Z') {
        ++at;
        continue;
      }
      ++at;
      size_t used = 0;
      double value = 0;
      try {
        value = std::stod(line.substr(at), &used);
      } catch (...) {
        continue;  // a letter without a number
      }
      at += used;
      switch (c) {
        case 'G':
          if (value == 0 || value == 1 || value == 2 || value == 3) blockMotion = "G" + std::to_string(int(value));
          break;
        case 'X': nx = value, move = true; break;
        case 'Y': ny = value, move = true; break;
        case 'Z': nz = value, move = true; break;
        case 'I': i = value, arcWords = true; break;
        case 'J': j = value, arcWords = true; break;
        case 'F': feed = value; break;
        case 'M':
          if (value == 3 || value == 4) spindleOn = true;
          if (value == 5 || value == 2 || value == 30) spindleOn = false;
          break;
        default: break;
      }
    }
    motion = blockMotion;
    const bool arc = motion == "G2" || motion == "G3";
    if (!move && !(arc && arcWords)) continue;
    TCutMove m;
    m.motion = motion;
    m.x = nx, m.y = ny, m.z = nz;
    m.feed = feed;
    m.spindleOn = spindleOn;
    if (arc) {
      m.arc = true;
      m.cx = x + i;
      m.cy = y + j;
    }
    moves.push_back(m);
    x = nx, y = ny, z = nz;
  }
  return moves;
}

// --- geometry -------------------------------------------------------------------------------------

namespace {

// The parameter (0..1, clamped) and distance of p from the segment a-b.
double SegmentParameterCutCheck(TPlanePoint p, TPlanePoint a, TPlanePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  return len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
}

double SegmentDistanceCutCheck(TPlanePoint p, TPlanePoint a, TPlanePoint b) {
  const double t = SegmentParameterCutCheck(p, a, b);
  return std::hypot(p.x - a.x - t * (b.x - a.x), p.y - a.y - t * (b.y - a.y));
}

double OutlineDistanceCutCheck(TPlanePoint p, const std::vector<TPlanePoint>& outline) {
  double d = 1e30;
  for (size_t i = 0; i + 1 < outline.size(); ++i) d = std::min(d, SegmentDistanceCutCheck(p, outline[i], outline[i + 1]));
  return d;
}

// p lies on the stretch; inside: not within tol of either end.
bool OnStretchCutCheck(TPlanePoint p, const TTabStretch& tab, double tol, bool inside) {
  if (SegmentDistanceCutCheck(p, tab.from, tab.to) > tol) return false;
  if (!inside) return true;
  return std::hypot(p.x - tab.from.x, p.y - tab.from.y) > tol && std::hypot(p.x - tab.to.x, p.y - tab.to.y) > tol;
}

// p lies on the arc from a to b about c (clockwise or not), within tol of
// its radius and inside its sweep (a full circle when a meets b).
bool OnArcCutCheck(TPlanePoint p, TPlanePoint a, TPlanePoint b, TPlanePoint c, bool clockwise, double tol) {
  const double r = std::hypot(a.x - c.x, a.y - c.y);
  if (std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) > tol) return false;
  const double turn = 2 * M_PI;
  auto angle = [&](TPlanePoint q) { return std::atan2(q.y - c.y, q.x - c.x); };
  // The counter-clockwise sweep from `from` to `to`, in [0, 2 pi).
  auto sweep = [&](double from, double to) { return std::fmod(std::fmod(to - from, turn) + turn, turn); };
  double whole = clockwise ? sweep(angle(b), angle(a)) : sweep(angle(a), angle(b));
  if (whole < 1e-9) whole = turn;
  const double part = clockwise ? sweep(angle(p), angle(a)) : sweep(angle(a), angle(p));
  return part <= whole + tol / std::max(r, tol);
}

TPlanePoint At(const TCutMove& m) { return {m.x, m.y}; }

std::string MoveText(size_t i, const TCutMove& m) {
  std::ostringstream s;
  s << "move " << i << " (" << m.motion << " X" << m.x << " Y" << m.y << " Z" << m.z << " F" << m.feed << ")";
  return s.str();
}

constexpr size_t kMostFaults = 40;
// A run is level when its Z changes by no more than the tolerance and by
// no more than this per millimetre: a short piece of a ramp that sinks by
// less than the tolerance is no level of its own.
constexpr double kLevelSlope = 0.01;
// A point this far from the outline lies off it (a lead's start).
constexpr double kOffTheOutline = 0.01;
// Points of a straight cut judged against the tabs, per millimetre.
constexpr double kSamplesPerMm = 4;

}  // namespace

// --- the rules ------------------------------------------------------------------------------------

std::vector<std::string> CheckComposedCut(const std::vector<TCutMove>& moves, const TComposedCutJob& job) {
  std::vector<std::string> faults;
  auto fault = [&](size_t i, const TCutMove& m, const std::string& what) {
    if (faults.size() < kMostFaults) faults.push_back(MoveText(i, m) + ": " + what);
  };
  const double tol = job.tolerance;
  const double surface = job.surfaceZ;
  auto inTabStretch = [&](TPlanePoint p, bool inside) {
    for (const TTabStretch& tab : job.tabs)
      if (OnStretchCutCheck(p, tab, job.arcTolerance, inside)) return &tab;
    return static_cast<const TTabStretch*>(nullptr);
  };
  auto nearLead = [&](TPlanePoint p) {
    for (const TPlanePoint& f : job.leads)
      if (std::hypot(p.x - f.x, p.y - f.y) <= job.leadReach) return true;
    return false;
  };

  double deepest = surface;  // the deepest Z cut so far
  double lowestLevel = surface;  // the deepest level cut along the outline so far
  std::vector<double> levels;  // levels along the outline outside the tabs, in order
  std::vector<int> tabRaised(job.tabs.size(), 0);
  std::vector<size_t> leadArrivals(job.leads.size(), 0);
  std::vector<bool> approaching(job.leads.size(), false);
  // Samples of the outline every half millimetre, and whether each was cut at the final depth.
  std::vector<TPlanePoint> samples;
  for (size_t i = 0; i + 1 < job.outline.size(); ++i) {
    const TPlanePoint a = job.outline[i], b = job.outline[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    for (double t = 0; t < len; t += 0.5) samples.push_back({a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len});
  }
  std::vector<bool> finalCut(samples.size(), false);

  TCutMove last{"G0", 0, 0, surface + 10, 0, false, false, 0, 0};
  if (!moves.empty()) last.z = std::max(moves.front().z, surface);
  for (size_t i = 0; i < moves.size(); ++i) {
    const TCutMove& m = moves[i];
    const bool rapid = m.motion == "G0";
    const bool inWork = std::min(m.z, last.z) < surface - tol;
    const TPlanePoint a = At(last), b = At(m);
    const double run = std::hypot(b.x - a.x, b.y - a.y);
    const double dz = m.z - last.z;
    if (rapid) {
      if (inWork && !(m.z >= last.z - tol && run <= tol)) fault(i, m, "rapid in the work");
      std::fill(approaching.begin(), approaching.end(), false);
      last = m;
      continue;
    }
    if (!inWork) {
      last = m;
      continue;
    }
    if (!m.spindleOn) fault(i, m, "cut with the spindle stopped");
    // Where the cut runs: on the outline, or on a lead.
    const double tolHere = m.arc ? job.arcTolerance : tol;
    const bool onOutline = OutlineDistanceCutCheck(a, job.outline) <= tolHere &&
                           OutlineDistanceCutCheck(b, job.outline) <= tolHere &&
                           (m.arc || OutlineDistanceCutCheck({(a.x + b.x) / 2, (a.y + b.y) / 2}, job.outline) <= tol);
    if (!onOutline && !(nearLead(a) && nearLead(b))) fault(i, m, "cut off the outline");
    // Down: within one pass of the deepest level, plunges at the Z feed.
    if (dz < -tol) {
      if (m.z < deepest - job.passDepth - tol) fault(i, m, "deeper than one pass below the deepest cut before");
      if (run < -dz && m.feed > job.feedZ + 1e-6) fault(i, m, "plunge faster than the Z feed");
    }
    // Up: only onto a tab or out of the work.
    if (dz > tol && last.z < surface - tol) {
      const TTabStretch* tab = inTabStretch(b, false);
      const bool ontoTab = tab != nullptr && m.z <= tab->topZ + tol && run <= tol;
      const bool retract = m.z >= surface - tol && run <= tol;
      if (!ontoTab && !retract) fault(i, m, "climbs while cutting");
    }
    // Tabs: never below the top inside the stretch (told once a move).
    const int steps = m.arc ? 0 : std::max(1, int(std::ceil(run * kSamplesPerMm)));
    bool tabCut = false;
    for (int s = 0; s <= steps && !tabCut; ++s) {
      const double t = steps == 0 ? 1.0 : double(s) / steps;
      const TPlanePoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      const double z = last.z + dz * t;
      for (size_t k = 0; k < job.tabs.size(); ++k) {
        const TTabStretch& tab = job.tabs[k];
        if (!OnStretchCutCheck(p, tab, tol, true)) continue;
        if (z < tab.topZ - tol) {
          fault(i, m, "cuts the tab below its top");
          tabCut = true;
          break;
        }
      }
    }
    // A level arc along the outline at the final depth cuts the samples of
    // its sweep (its levels and tabs are judged by its end points).
    if (std::fabs(dz) <= tol && onOutline && m.arc && std::fabs(m.z - job.finalZ) <= tol)
      for (size_t s = 0; s < samples.size(); ++s)
        if (!finalCut[s] && OnArcCutCheck(samples[s], a, b, {m.cx, m.cy}, m.motion == "G2", job.arcTolerance))
          finalCut[s] = true;
    // Level runs along the outline.
    if (std::fabs(dz) <= tol && std::fabs(dz) <= run * kLevelSlope && onOutline && !m.arc && run > tol) {
      // A tab round a corner comes as one stretch a side: the run lies on
      // the one that holds both its ends, the closest where a nearly
      // straight corner lets both sides hold them.
      const TTabStretch* tab = nullptr;
      double tabOff = 0;
      for (const TTabStretch& t : job.tabs)
        if (OnStretchCutCheck(a, t, job.arcTolerance, false) && OnStretchCutCheck(b, t, job.arcTolerance, false)) {
          const double off = std::max(SegmentDistanceCutCheck(a, t.from, t.to), SegmentDistanceCutCheck(b, t.from, t.to));
          if (tab == nullptr || off < tabOff) tab = &t, tabOff = off;
        }
      if (tab != nullptr && std::fabs(m.z - tab->topZ) <= tol && m.z > lowestLevel + tol) {
        ++tabRaised[size_t(tab - job.tabs.data())];
      } else {
        if (m.z > lowestLevel + tol) fault(i, m, "a level above one cut before");
        // A run on a tab's stretch at a level within the tolerance of the
        // tab's top is that level or the tab; the levels are counted off the tabs.
        if (tab == nullptr && (levels.empty() || std::fabs(levels.back() - m.z) > tol)) levels.push_back(m.z);
        lowestLevel = std::min(lowestLevel, m.z);
        if (std::fabs(m.z - job.finalZ) <= tol)
          for (size_t s = 0; s < samples.size(); ++s)
            if (!finalCut[s] && SegmentDistanceCutCheck(samples[s], a, b) <= tol) finalCut[s] = true;
      }
    }
    // Leads: an arrival at the attach point from off the outline, in one
    // move (an arc) or in a run of moves each nearer the point (an arc
    // written as chords, whose last chords lie close to the outline). Off
    // is more than the writer's rounding away: an arc lead attached just
    // after a sharp corner starts a few hundredths beside the side before.
    const bool fromOff = OutlineDistanceCutCheck(a, job.outline) > kOffTheOutline;
    for (size_t k = 0; k < job.leads.size(); ++k) {
      const TPlanePoint f = job.leads[k];
      const double before = std::hypot(a.x - f.x, a.y - f.y), after = std::hypot(b.x - f.x, b.y - f.y);
      approaching[k] = fromOff || (approaching[k] && after < before);
      if (after <= job.arcTolerance && approaching[k]) {
        ++leadArrivals[k];
        approaching[k] = false;
      }
    }
    deepest = std::min(deepest, m.z);
    last = m;
  }

  const TCutMove none{};
  if (deepest > job.finalZ + tol) fault(moves.size(), none, "the final depth is never reached");
  for (size_t s = 0; s < samples.size(); ++s) {
    if (finalCut[s] || inTabStretch(samples[s], false) != nullptr) continue;
    std::ostringstream text;
    text << "the outline at " << samples[s].x << " " << samples[s].y << " is not cut at the final depth";
    fault(moves.size(), none, text.str());
    break;
  }
  for (size_t k = 0; k < job.tabs.size(); ++k) {
    const bool below = std::any_of(levels.begin(), levels.end(), [&](double l) { return l < job.tabs[k].topZ - tol; });
    if (below && tabRaised[k] == 0) fault(moves.size(), none, "tab " + std::to_string(k) + " never stands raised");
  }
  // Each level once, however often the cut comes back to it (after a tab
  // whose top lies within the tolerance of a level, say).
  std::vector<double> distinct = levels;
  std::sort(distinct.begin(), distinct.end());
  size_t levelCount = 0;
  for (size_t k = 0; k < distinct.size(); ++k)
    if (k == 0 || distinct[k] - distinct[k - 1] > tol) ++levelCount;
  const size_t wanted = job.leadOnEveryLevel ? std::max<size_t>(levelCount, 1) : 1;
  for (size_t k = 0; k < job.leads.size(); ++k)
    if (leadArrivals[k] < wanted)
      fault(moves.size(), none,
            "lead " + std::to_string(k) + " reaches its point " + std::to_string(leadArrivals[k]) + " times, wanted " +
                std::to_string(wanted));
  return faults;
}

}  // namespace torvtest
