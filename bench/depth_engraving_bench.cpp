// Engraving by depth profile of a 200 x 60 mm sign of letter contours (4
// rows of 20 letters, an outline and a hole of 100 points each) at step 0.05,
// and the nearest-edge queries of its walk answered by our edge grid beside
// nanoflann's k-d tree on the same edge samples, in the same run. The grid
// and the tree are built inside the timed runs; both must give the same
// distances (up to the profile length L, beyond which the engraving takes
// the end depth whatever the distance).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <nanoflann.hpp>

#include "bench_support.h"
#include "paired_timing.h"
#include "frame/defaults.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/operations/depth_profile_editor.h"
#include "relief/operations/depth_profile_engraving.h"

namespace {

constexpr int kColumns = 20, kRows = 4, kPointsPerContour = 100;
constexpr float kStep = 0.05f;
constexpr double kLength = 3.0;  // profile length L of the table below

std::vector<TEdgePoint> Edges;
std::vector<float> Queries;  // x, y pairs: the points the walk asks for

void WriteSign() {
  std::vector<TVectorRecord> records;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const double cx = 10.0 * col + 5, cy = 15.0 * row + 7.5, phase = 0.37 * (row * kColumns + col);
      for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < kPointsPerContour; ++k) {
          const int i = k % (kPointsPerContour - 1);
          const double a = 2 * M_PI * i / (kPointsPerContour - 1);
          double r = ring == 0 ? 4.2 + 0.35 * std::sin(5 * a + phase) : 1.6 + 0.25 * std::cos(3 * a + phase);
          if (ring == 0 && std::fabs(a - 0.3) < 0.35) r -= 1.8;  // the notch of a "C"
          records.push_back(TVectorRecord{uint8_t(k == 0 ? 11 : 10), float(cx + r * std::cos(a)),
                                          float(cy + 1.5 * r * std::sin(a)), 0});
        }
    }
  WriteVectorRecords("SIGN.TMP", records.data(), records.size(), false);
  // Depth 0 at the edge, 2 from 3 mm on.
  const std::vector<TVectorRecord> table = {{11, 0, 0, 0}, {10, 0, 0, 0}, {10, 3, 2, 0}};
  WriteVectorRecords(kDepthTableFile, table.data(), table.size(), false);
}

size_t EngraveOnce() {
  EmptyVectorFile("OUT.TMP");
  EngraveDepthProfileAlongPaths("SIGN.TMP", "", "OUT.TMP", kStep);
  return size_t(CountVectorRecordsQuiet("OUT.TMP"));
}

// The edge samples and the points of the walk (the hatch lines of the last
// engraving split as the walk splits them).
void CollectQueries() {
  TEdgeCloud cloud;
  SampleContourPoints("SIGN.TMP", 1, kStep, cloud);
  Edges = cloud.points;
  std::vector<TVectorRecord> lines;
  ConvertPointFileToVectorFile(kProfileHatchLines, "LINES.TMP", false);
  ReadVectorRecords("LINES.TMP", -1, lines);
  const double split = double(kStep) * kPathSplitFactor;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].type == kRecContourStart || i == 0) {
      Queries.push_back(lines[i].x);
      Queries.push_back(lines[i].y);
      continue;
    }
    const TVectorRecord a = lines[i - 1], b = lines[i];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const int64_t n = int64_t(std::max(std::fabs(dx), std::fabs(dy)) / split);
    for (int64_t k = 1; k <= n + 1; ++k) {
      Queries.push_back(float(a.x + dx * double(k) / double(n + 1)));
      Queries.push_back(float(a.y + dy * double(k) / double(n + 1)));
    }
  }
}

double GridQueries(std::vector<double>* out) {
  TEdgeCloud cloud;
  cloud.points = Edges;
  BuildEdgeGrid(cloud, kLength);
  double sum = 0;
  for (size_t i = 0; i < Queries.size(); i += 2) {
    const double d = NearestEdgeDistance(cloud, Queries[i], Queries[i + 1], kLength);
    sum += d;
    if (out) out->push_back(d);
  }
  return sum;
}

struct TCloudAdaptor {
  size_t kdtree_get_point_count() const { return Edges.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? Edges[i].x : Edges[i].y; }
  template <class B>
  bool kdtree_get_bbox(B&) const { return false; }
};
using TTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, TCloudAdaptor>, TCloudAdaptor, 2>;

double TreeQueries(std::vector<double>* out) {
  TCloudAdaptor adaptor;
  TTree tree(2, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  double sum = 0;
  for (size_t i = 0; i < Queries.size(); i += 2) {
    uint32_t index = 0;
    float d2 = 0;
    const float q[2] = {Queries[i], Queries[i + 1]};
    tree.knnSearch(q, 1, &index, &d2);
    // The same distance computed as the grid computes it, limited to L.
    const double d = std::min(kLength, std::hypot(double(Edges[index].x) - q[0], double(Edges[index].y) - q[1]));
    sum += d;
    if (out) out->push_back(d);
  }
  return sum;
}

void BM_Engraving(benchmark::State& state) {
  size_t records = 0;
  for (auto _ : state) records = EngraveOnce();
  state.counters["records"] = double(records);
}
void BM_GridQueries(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GridQueries(nullptr));
  state.counters["queries"] = double(Queries.size() / 2);
}
void BM_NanoflannQueries(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TreeQueries(nullptr));
  state.counters["queries"] = double(Queries.size() / 2);
}

BENCHMARK(BM_Engraving)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridQueries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NanoflannQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  WriteSign();
  const size_t records = EngraveOnce();
  CollectQueries();
  std::vector<double> ours, theirs;
  GridQueries(&ours);
  TreeQueries(&theirs);
  // nanoflann compares squared distances in float: between two samples at
  // nearly the same distance it may take the farther by a float's rounding.
  size_t differ = 0;
  double largest = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const double gap = std::fabs(ours[i] - theirs[i]);
    largest = std::max(largest, gap);
    differ += gap > 1e-5 ? 1 : 0;
  }
  std::printf("%zu edge samples, %zu queries, %zu output records; %zu distances differ by more than 1e-5 mm "
              "(largest difference %.2g mm)\n",
              Edges.size(), ours.size(), records, differ, largest);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds(
      "grid beside nanoflann", [] { return GridQueries(nullptr); }, [] { return TreeQueries(nullptr); }, 3, 3);
  return benchsupport::LeaveBenchFolder(folder, "error code", differ != 0 ? -1 : ErrorCode);
}
