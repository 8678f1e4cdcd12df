// The self-intersection check of the tool-path preview beside Clipper's
// SimplifyPolygons of the same contours, at four sizes of a traced picture
// with 100 figure-eights added: once right beside the picture and once a
// metre away, where the check's grid over the whole extent crowds the
// picture into few cells. Three rounds of each, ours and Clipper's run
// alternating; the min and median of the CPU-time ratios and the machine's
// load are printed. The goal is at most 2x at every size and shape.
//
// The bench's own check: the distinct crossings of both (the check's hits
// merged on a 0.001 mm grid, Clipper's the vertices of its result that no
// input contour has) must be the same; the bench exits 1 where they differ.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "crossing_keys.h"
#include "model/vector_records.h"
#include "offset_reference.h"
#include "paired_timing.h"
#include "paths/self_intersection.h"
#include "rounds_report.h"

namespace {

using namespace offsetref;

constexpr int kRounds = 3;

using TKeys = benchsupport::TCrossingKeys;

// The picture of about `points` records and its figure-eights: beside its
// right edge, or `away` mm beyond it.
TShape MakeJob(int points, double away) {
  TShape shape = MakeTracedPicture(std::max(40, points / 250), points, 3);
  double right = -1e300, bottom = 1e300;
  for (const TContour& c : shape)
    for (const TPt& q : c) right = std::max(right, q.x), bottom = std::min(bottom, q.y);
  for (int k = 0; k < 100; ++k) {
    const double x = right + away + 5 + 3 * k, y = bottom;
    shape.push_back({{x, y}, {x + 2, y + 2}, {x + 2, y}, {x, y + 2}});
  }
  return shape;
}

struct TCase {
  int points;
  bool far;
};

}  // namespace

int main() {
  benchsupport::EnterBenchFolder();
  const TCase cases[] = {{10000, false},  {10000, true},  {100000, false}, {100000, true},
                         {300000, false}, {300000, true}, {1000000, false}, {1000000, true}};
  bool wrong = false;
  std::printf("%-28s %9s %9s %15s %6s\n", "input", "ours ms", "clip ms", "CPU min/median", "load");
  for (const TCase& c : cases) {
    const TShape shape = MakeJob(c.points, c.far ? 1000.0 : 0.0);
    WriteShapeFile("PICTURE.TMP", shape);
    TVectorArray loaded;
    LoadVectorFileToBuffer("PICTURE.TMP", loaded);
    std::vector<TVectorRecord> records(loaded.records, loaded.records + loaded.count);
    FreeVectorBuffer(loaded);
    const ClipperLib::Paths in = benchsupport::ToClipperPaths(shape);
    TKeys inputVertices;
    for (const ClipperLib::Path& p : in)
      for (const ClipperLib::IntPoint& q : p) inputVertices.insert(benchsupport::CrossingKey(q));
    TKeys ours, theirs;
    // The search changes the array in place (merged points): each run gets
    // its own copy, made before the clock starts.
    std::vector<TVectorRecord> work(records.size());
    const auto runOurs = [&] {
      THitList hits;
      TCrossingCounts counts;
      TVectorArray array;
      array.records = work.data();
      array.count = int32_t(work.size());
      SearchCrossingsInGrid(array, hits, 0, counts);
      array.records = nullptr;
      ours.clear();
      for (int32_t i = 0; i < hits.Count(); ++i) ours.insert(benchsupport::CrossingKey(hits.x[size_t(i)], hits.y[size_t(i)]));
      return hits.Count();
    };
    const auto runTheirs = [&] {
      ClipperLib::Paths out;
      ClipperLib::SimplifyPolygons(in, out, ClipperLib::pftEvenOdd);
      theirs.clear();
      for (const ClipperLib::Path& p : out)
        for (const ClipperLib::IntPoint& q : p) {
          const auto k = benchsupport::CrossingKey(q);
          if (!inputVertices.count(k)) theirs.insert(k);
        }
      return out.size();
    };
    benchsupport::TPairedTimes times;
    for (int round = 0; round < kRounds; ++round) {
      work = records;
      times.ours.push_back(benchsupport::TimeOnce(runOurs));
      times.theirs.push_back(benchsupport::TimeOnce(runTheirs));
    }
    const benchsupport::TMinMedian ratio = benchsupport::MinMedian(times.Ratios(true));
    char label[64];
    std::snprintf(label, sizeof label, "%d records, %s", c.points, c.far ? "far part" : "part beside");
    std::printf("%-28s %9.1f %9.1f %7.2f/%-7.2f %6.1f\n", label, times.MinOurs(true),
                std::min({times.theirs[0].cpuMs, times.theirs[1].cpuMs, times.theirs[2].cpuMs}),
                ratio.min, ratio.median, benchsupport::LoadAverage());
    if (ours != theirs) {
      std::printf("  wrong result: distinct crossings ours %zu, clipper %zu\n", ours.size(), theirs.size());
      wrong = true;
    }
  }
  return wrong ? 1 : 0;
}
