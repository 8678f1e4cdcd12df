// Photo milling by layer hatching of a 1000 x 1000 relief (0.1 mm cells, a
// picture of soft hills) in n = 8 layers, beside shapely (python3-shapely)
// hatching the same slice polygons at the same spacings and angles
// (bench/layer_hatching_shapely.py; goal: at most 2 times its time). Ours is
// the whole command: inverting the relief, slicing and tracing each level,
// and hatching each band; shapely is given the traced rings. The slice
// rings are made once beforehand by the same slicing and tracing steps.
// Rounds alternate; the ratio is ours (min / median of the rounds, wall and
// CPU) over shapely's best time of as many rounds.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/progress_bar.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "raster/layer_hatching.h"
#include "raster/raster_passes.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_slicing.h"
#include "view/scan_raster_view.h"

namespace {

constexpr int kSide = 1000, kLayers = 8, kRounds = 5;
constexpr double kGoal = 2.0;

// Soft hills and a ramp: every layer has a band of a few dozen rings.
void WritePicture() {
  std::vector<int16_t> row(kSide);
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, 0, 255, 0.1f, 0.1f, 0.02f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(CurrentReliefName.c_str(), "wb");
  std::fwrite(&h, 128, 1, f);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double v = 128 + 70 * std::sin(x / 45.0) * std::cos(y / 60.0) + 40 * std::sin((x + 2 * y) / 110.0) +
                       15 * std::cos(x / 17.0 + y / 23.0);
      row[size_t(x)] = int16_t(std::clamp(v, 0.0, 255.0));
    }
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

TLayerHatchSettings Settings() {
  TLayerHatchSettings s;
  std::memset(&s, 0, sizeof s);
  s.layerCount = kLayers;
  s.angle = -1;
  s.directions = 1;
  s.hatchSwitch = 'N';
  s.addContours = 'N';
  SetToolRecordDefaults(s.tool, 1);
  s.tool.tipRadius = 0.25f;
  return s;
}

// The slice rings of every layer, as the command traces them, into the
// anchor's text file with each layer's spacing and angle.
bool WriteSliceRings(const std::string& path) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, true);
  const double step = (double(high.z) - double(low.z)) / kLayers;
  TLayerHatchTables t;
  ComputeLayerHatchTables(Settings(), t);
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  const std::string relief = GetCurrentReliefFileName();
  TransformReliefFile(relief, 3);  // inverted, as the command cuts it
  int b = 1;
  for (double v = high.z - 0.5 * step; v >= low.z && b <= kLayers; v -= step, ++b) {
    std::fprintf(out, "L %.6f %.6f\n", t.spacing[size_t(b - 1)], t.angle[size_t(b - 1)]);
    if (SliceReliefToRaster(relief, kScanRasterFile, false, float(v)) <= 0 || !HasScanRaster()) continue;
    ThickenScanRaster();
    RunRasterEdgeSearch(1, 0, 0, "BSLICE.TMP", h.stepX, h.stepY, float(low.x - h.stepX),
                        float(low.y - 2.0 * h.stepY));
    std::vector<TVectorRecord> rings;
    ReadVectorRecords("BSLICE.TMP", -1, rings);
    if (rings.size() < 4) continue;
    for (const TVectorRecord& r : rings) {
      if (r.type == kRecContourStart) std::fprintf(out, "C\n");
      if (r.type == kRecContourStart || r.type == kRecLinePoint) std::fprintf(out, "%.4f %.4f\n", r.x, r.y);
    }
  }
  RestoreReliefFromBackup();
  return std::fclose(out) == 0;
}

double HatchLength(const std::vector<TVectorRecord>& r) {
  double length = 0;
  for (size_t i = 1; i < r.size(); ++i)
    if (r[i].type == kRecLinePoint && (r[i - 1].type == kRecLinePoint || r[i - 1].type == kRecContourStart))
      length += std::hypot(double(r[i].x) - r[i - 1].x, double(r[i].y) - r[i - 1].y);
  return length;
}

// Shapely's best of `rounds` and its hatch length; a negative time when the
// script did not answer.
double ShapelyMilliseconds(const std::string& slices, int rounds, double& length) {
  const std::string command = std::string("/usr/bin/python3 ") + TORV_SOURCE_DIR + "/bench/layer_hatching_shapely.py " +
                              slices + " " + std::to_string(rounds);
  std::FILE* p = popen(command.c_str(), "r");
  double ms = -1;
  if (p == nullptr || std::fscanf(p, "%lf %lf", &ms, &length) != 2) ms = -1;
  if (p != nullptr) pclose(p);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::UseDefaultParams();
  benchsupport::OpenBenchDrawingWindow();
  ProgressDisplayOn = 0;
  WritePicture();
  benchmark::Initialize(&argc, argv);
  const std::string slices = folder + "/SLICES.TXT";
  if (!WriteSliceRings(slices)) return 1;
  const TLayerHatchSettings s = Settings();
  std::vector<benchsupport::TRunTimes> ours;
  double shapely = 1e300, shapelyLength = 0;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const benchsupport::TRunTimes t = benchsupport::TimeOnce([&s] { return HatchReliefInLayers(s) ? 0 : 1; });
    const double ms = ShapelyMilliseconds(slices, 1, shapelyLength);
    if (ms < 0) {
      std::printf("shapely did not answer (python3-shapely installed?)\n");
      return 1;
    }
    if (round == 0) continue;
    ours.push_back(t);
    shapely = std::min(shapely, ms);
  }
  std::vector<TVectorRecord> path;
  ReadVectorRecords(BuildWLayerFileName(0), -1, path);
  std::vector<double> wall, cpu;
  for (const benchsupport::TRunTimes& t : ours) wall.push_back(t.wallMs / shapely), cpu.push_back(t.cpuMs / shapely);
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("layer hatching of %d x %d cells in %d layers: %zu path records, hatch length %.0f mm "
              "(shapely %.0f mm)\n",
              kSide, kSide, kLayers, path.size(), HatchLength(path), shapelyLength);
  double best = 1e300;
  for (const benchsupport::TRunTimes& t : ours) best = std::min(best, t.wallMs);
  std::printf("ours best %.1f ms, shapely best %.1f ms\n", best, shapely);
  std::printf("ours / shapely's best: ratio min / median of %d, wall %.2f / %.2f, CPU %.2f / %.2f (goal <= %.0f by "
              "CPU: %s); load %.1f\n",
              kRounds, wall.front(), wall[wall.size() / 2], cpu.front(), cpu[cpu.size() / 2], kGoal,
              cpu[cpu.size() / 2] <= kGoal ? "met" : "missed", benchsupport::LoadAverage());
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}
