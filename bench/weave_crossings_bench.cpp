// The crossing search of the cross-section relief (the cell grid,
// FindPathCrossings with the distances of AccumulatePathDistances) over a
// braided path of 100,000 records beside Clipper's SimplifyPolygon of the
// same path, which finds its self-crossings too. Three rounds, ours and
// Clipper's alternating; the min and median of the CPU-time ratios and the
// machine's load are printed. The goal is at most 2x.
//
// The bench's own check: the distinct places of the crossings (the events'
// points merged on a 0.001 mm grid) must be the vertices Clipper's result
// adds, each within three grid steps of one of the other side, both leaving
// out what lies within three steps of the path's own vertices (a crossing
// there is found on both segments that meet at the vertex); the bench
// exits 1 where they differ.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "crossing_keys.h"
#include "frame/math_constants.h"
#include "model/vector_records.h"
#include "paired_timing.h"
#include "relief/textures/height_paths.h"
#include "rounds_report.h"

namespace {

constexpr int kRounds = 3;
constexpr int kRecords = 100000;
constexpr int kStrands = 3;

// Three strands of a plait along x, each a sine wave a third of a period
// apart, joined end to end into one closed path: every pair of strands
// crosses twice a period.
std::vector<TVectorRecord> BraidedPath() {
  std::vector<TVectorRecord> path;
  const int perStrand = kRecords / kStrands;
  const double step = 0.05, period = 20;
  for (int s = 0; s < kStrands; ++s) {
    const double phase = 2 * M_PI * s / kStrands;
    for (int k = 0; k < perStrand; ++k) {
      const int i = s % 2 == 0 ? k : perStrand - 1 - k;  // there and back
      const double x = i * step, y = 4 * std::sin(2 * M_PI * x / period + phase) + 0.001 * s;
      path.push_back({uint8_t(path.empty() ? kRecContourStart : kRecLinePoint), float(x), float(y), 0});
    }
  }
  path.push_back(path.front());
  path.back().type = kRecLinePoint;
  return path;
}

// A key of the set within three grid steps in x and y.
bool NearKey(const benchsupport::TCrossingKeys& keys, const std::pair<long long, long long>& k) {
  for (long long dx = -3; dx <= 3; ++dx)
    for (long long dy = -3; dy <= 3; ++dy)
      if (keys.count({k.first + dx, k.second + dy})) return true;
  return false;
}

}  // namespace

int main() {
  benchsupport::EnterBenchFolder();
  const std::vector<TVectorRecord> records = BraidedPath();
  ClipperLib::Path in;
  for (size_t k = 0; k + 1 < records.size(); ++k)
    in.emplace_back(ClipperLib::cInt(std::llround(records[k].x * benchsupport::kClipperUnitsPerMm)),
                    ClipperLib::cInt(std::llround(records[k].y * benchsupport::kClipperUnitsPerMm)));
  benchsupport::TCrossingKeys inputVertices;
  for (const ClipperLib::IntPoint& q : in) inputVertices.insert(benchsupport::CrossingKey(q));
  size_t ours = 0, theirs = 0;
  benchsupport::TCrossingKeys clipperPlaces;
  std::vector<TPathEvent> found;
  std::vector<TVectorRecord> measured;
  const auto runOurs = [&] {
    std::vector<TVectorRecord> work = records;
    bool several = false, over = true;
    std::vector<TPathEvent> events;
    AccumulatePathDistances(work, several);
    FindPathCrossings(work, events, over, true);
    ours = events.size() / 2;
    found = std::move(events);
    measured = std::move(work);
    return ours;
  };
  const auto runTheirs = [&] {
    ClipperLib::Paths out;
    ClipperLib::SimplifyPolygon(in, out, ClipperLib::pftEvenOdd);
    benchsupport::TCrossingKeys added;
    for (const ClipperLib::Path& p : out)
      for (const ClipperLib::IntPoint& q : p)
        if (!NearKey(inputVertices, benchsupport::CrossingKey(q))) added.insert(benchsupport::CrossingKey(q));
    theirs = added.size();
    clipperPlaces = std::move(added);
    return out.size();
  };
  benchsupport::TPairedTimes times;
  for (int round = 0; round < kRounds; ++round) {
    times.ours.push_back(benchsupport::TimeOnce(runOurs));
    times.theirs.push_back(benchsupport::TimeOnce(runTheirs));
  }
  const benchsupport::TMinMedian ratio = benchsupport::MinMedian(times.Ratios(true));
  std::printf("%-28s %9s %9s %15s %6s\n", "input", "ours ms", "clip ms", "CPU min/median", "load");
  std::printf("%-28s %9.1f %9.1f %7.2f/%-7.2f %6.1f\n", "braided path, 100000", times.MinOurs(true),
              std::min({times.theirs[0].cpuMs, times.theirs[1].cpuMs, times.theirs[2].cpuMs}), ratio.min,
              ratio.median, benchsupport::LoadAverage());
  // The events' places: the point at each event's distance along the path.
  benchsupport::TCrossingKeys places, clipped;
  for (size_t n = 0; n < found.size(); n += 2) {  // the first event of each crossing
    const TPathEvent& e = found[n];
    size_t k = 1;
    while (k + 1 < measured.size() && measured[k].z < e.position) ++k;
    const double a = measured[k - 1].z, b = measured[k].z, f = b > a ? (e.position - a) / (b - a) : 0;
    const double x = measured[k - 1].x + f * (double(measured[k].x) - measured[k - 1].x);
    const double y = measured[k - 1].y + f * (double(measured[k].y) - measured[k - 1].y);
    const auto key = benchsupport::CrossingKey(x, y);
    if (!NearKey(inputVertices, key)) places.insert(key);
  }
  // Each place of one side has one of the other within three grid steps (the
  // two round differently: Clipper to 0.0001 mm, the distances along the
  // path are 4-byte floats).
  size_t unmatched = 0;
  int shown = 0;
  for (const auto& k : places)
    if (!NearKey(clipperPlaces, k)) {
      ++unmatched;
      if (shown++ < 5) std::printf("  ours only: %.3f %.3f\n", k.first * 0.001, k.second * 0.001);
    }
  for (const auto& k : clipperPlaces)
    if (!NearKey(places, k)) {
      ++unmatched;
      if (shown++ < 10) std::printf("  clipper only: %.3f %.3f\n", k.first * 0.001, k.second * 0.001);
    }
  std::printf("crossings: ours %zu (%zu places), clipper %zu places, unmatched %zu\n", ours, places.size(), theirs,
              unmatched);
  return unmatched == 0 ? 0 : 1;
}
