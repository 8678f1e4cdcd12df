// The guide-curve surface on a relief of 2000 x 2000 cells of 0.05 mm:
// two wavy 300-vertex guides across the relief (each about 170 mm long, so
// that "sehr fein" keeps its 1600 cross-sections), a 50-segment profile
// (a sine hump with its apex marked): the band rasterised into a work grid
// held in memory (sections, quads, rows and spans; no file), beside a
// memcpy of as many 16-bit cells as the band covers. Paired rounds of
// three; the goal is at most 3x the memcpy. The whole computation through the work
// buffer (the relief file read, merged and written with its safety copy)
// is printed too. Not met (about 900x: 91 ms against 0.1 ms for 1.44
// million cells): the band is 80000 quads (1600 sections x 50 segments),
// each crossed row by row with its four edges and written as a span of
// one or two cells, so every cell costs a quad's row set-up; a memcpy of
// cells already in the cache moves 30 GB/s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_surface.h"

namespace {

constexpr int kGuideBenchCells = 2000, kGuideBenchVertices = 300, kGuideBenchProfileSegments = 50;
constexpr float kGuideBenchCell = 0.05f;
constexpr double kGuideBenchGoal = 3.0;
constexpr int16_t kGuideBenchSections = 4;  // "sehr fein": 1600

std::vector<TVectorRecord> WavyGuide(double side, double y) {
  std::vector<TVectorRecord> guide;
  for (int k = 0; k < kGuideBenchVertices; ++k) {
    const double t = double(k) / (kGuideBenchVertices - 1);
    guide.push_back({uint8_t(k == 0 ? kRecContourStart : kRecLinePoint), float(side * (0.05 + 0.9 * t)),
                     float(y + side * 0.08 * std::sin(t * 12 * M_PI)), 0});
  }
  return guide;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = benchsupport::EnterBenchFolder();
  TReliefHeader h;
  BuildReliefHeader(h, kGuideBenchCells, kGuideBenchCells, 0, 0, kGuideBenchCell, kGuideBenchCell, 0.001f, 0, 0, 0,
                    "BENCH");
  CreateReliefFileFilled(h, 0);
  const double side = kGuideBenchCells * kGuideBenchCell;
  const std::vector<TVectorRecord> guide1 = WavyGuide(side, side * 0.3), guide2 = WavyGuide(side, side * 0.7);
  std::vector<TVectorRecord> profile;
  for (int k = 0; k <= kGuideBenchProfileSegments; ++k) {
    const double x = 6.0 * k / kGuideBenchProfileSegments;
    profile.push_back({uint8_t(k == 0 ? kRecContourStart : k == kGuideBenchProfileSegments / 2 ? kRecBezierEnd
                                                                                                : kRecLinePoint),
                       float(x), float(3 * std::sin(M_PI * x / 6)), 0});
  }
  TGuideSurfaceParams p;
  p.resolution = kGuideBenchSections;
  p.variableHeight = 0;
  p.mode = 0;
  TGuidePolyline s1, s2;
  BuildGuideCrossSections(GuidePolylineOfRecords(guide1), GuidePolylineOfRecords(guide2), p.resolution,
                          kGuideBenchCell, s1, s2);

  TReliefGrid g;
  g.header = h;
  AllocateRelief16Rows(g);
  int error = 0;
  auto fillRun = [&] {
    FillGuideSurface(g, GuidePolylineOfRecords(guide1), GuidePolylineOfRecords(guide2), {}, profile, p, false);
    if (ErrorCode != 0) error = ErrorCode;
    ErrorCode = 0;
    return 0;
  };
  auto fillPrepare = [&] { FillRelief16(g, kNoHeightCell); };
  fillPrepare();
  fillRun();
  size_t covered = 0;
  for (const auto& row : g.rows16)
    for (const int16_t c : row) covered += c != kNoHeightCell;

  std::vector<int16_t> from(covered == 0 ? 1 : covered, 7), to(from.size());
  auto copyRun = [&] {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
    return to[from.size() / 2];
  };
  std::printf("guide-curve surface, %zu cross-sections x %d profile segments on %d x %d cells, %zu cells covered\n",
              std::min(s1.size(), s2.size()), kGuideBenchProfileSegments, kGuideBenchCells, kGuideBenchCells, covered);
  benchsupport::ReportPairedRounds("band beside a memcpy of the covered cells", fillRun, fillPrepare, copyRun, [] {}, 3,
                                   kGuideBenchGoal);

  // The whole computation: the profile from its file, the work buffer opened and merged.
  std::vector<TPointRecord> file;
  for (const TVectorRecord& r : profile) file.push_back({r.type, r.x, r.y});
  std::FILE* out = std::fopen((folder + "/HUMP.PLI").c_str(), "wb");
  if (out != nullptr) {
    std::fwrite(file.data(), sizeof(TPointRecord), file.size(), out);
    std::fclose(out);
  }
  p.profileName = "HUMP.PLI";
  if (LoadGuideProfilePoints(p.profileName).size() != profile.size()) error = 1;  // the band would be empty
  const double whole = benchsupport::BestMilliseconds(
      [&] {
        ComputeGuideCurveSurface(guide1, guide2, {}, p, false);
        if (ErrorCode != 0) error = ErrorCode;
        ErrorCode = 0;
        return 0;
      },
      3);
  std::printf("through the work buffer and the relief file %.1f ms (best of three)\n", whole);
  benchmark::Shutdown();
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}
