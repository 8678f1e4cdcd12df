// The scan-line fill of 2,000 closed contours (about 200,000 records) over
// 1,000 scan lines in the headless graphic window, beside cairo's even-odd
// fill of the same polygons into an image of the window's size (target: at
// most 3 times cairo); and the tool-width preview of a path file of
// 1,000,000 records beside DrawVectorFile of the same file (target: at most
// 4 times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/cairo_fill.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "view/contour_area.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

namespace {

constexpr int kContours = 2000;
constexpr int kPointsPerContour = 99;  // + start = 100 records a contour

// A milling path: contours of 3D points at depths 0 .. 2 mm with tool records.
std::vector<TVectorRecord> MakePath(int32_t count) {
  std::vector<TVectorRecord> records;
  records.reserve(size_t(count));
  records.push_back(TVectorRecord{kRecTool1, 2.0f, 0.2f, 30.0f});
  records.push_back(TVectorRecord{kRecToolFeed, 100.0f, 1.0f, 5.0f});
  int32_t i = 0;
  while (int32_t(records.size()) < count) {
    if (i % 25 == 0) {
      records.push_back(TVectorRecord{kRecContourStart, float((i * 37) % 1000), float((i * 53) % 700), 0.0f});
    } else {
      const TVectorRecord& p = records.back();
      const double a = (i % 25) * 0.25;
      records.push_back(TVectorRecord{kRec3DPoint, float(p.x + 3 * std::cos(a)), float(p.y + 3 * std::sin(a)),
                                      float((i % 7) * 0.3)});
    }
    ++i;
  }
  return records;
}

void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}


void FitSheet() {
  TExtentsPair e = {{1, 0, 0}, {5, 1000, 700}};
  FitViewToExtent(e);
}

std::vector<TVectorRecord> Contours;
TRamFile ContourRam;

// 1,000 scan lines over the contours' y range.
double Spacing() { return 700.0 / 1000.0; }

double ScanFillOnce() {
  uint8_t failed = 0;
  double sum = 0;
  ScanFillRamContours(failed, ContourRam, 12, sum, true, Spacing());
  return sum;
}

void BM_ScanFill(benchmark::State& state) {
  FitSheet();
  for (auto _ : state) benchmark::DoNotOptimize(ScanFillOnce());
}

// The same polygons filled by cairo (even-odd, no antialiasing) into an
// image of the window's size, with the same world-to-screen mapping.
void BM_CairoFill(benchmark::State& state) {
  FitSheet();
  const plat::TFrameBuffer& window = plat::WindowFrameBuffer();
  benchsupport::RunCairoEvenOddFill(state, Contours, window.width, window.height);
}

int PreviewOnce() {
  PreviewToolWidth("PATH.TMP", 0, 12);
  return 0;
}

int DrawOnce() {
  DrawVectorFile("PATH.TMP", plat::kRopCopy, 12, 0);
  return 0;
}

void BM_PreviewToolWidth(benchmark::State& state) {
  FitSheet();
  for (auto _ : state) PreviewOnce();
}

void BM_DrawVectorFile(benchmark::State& state) {
  FitSheet();
  for (auto _ : state) DrawOnce();
}

BENCHMARK(BM_ScanFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewToolWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVectorFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::OpenBenchDrawingWindow();
  LayoutArea = TExtentsPair{{1, 0, 0}, {5, 1000, 700}};
  Contours = benchsupport::MakeStarContours(kContours, kPointsPerContour);
  InitRamFile(ContourRam);
  int32_t written = 0;
  WriteRamFile(ContourRam, Contours.data(), int32_t(Contours.size()), written);
  WriteRecords(folder + "/PATH.TMP", MakePath(1000000));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FitSheet();
  {
    const plat::TFrameBuffer& window = plat::WindowFrameBuffer();
    benchsupport::TCairoEvenOddFill cairo(window.width, window.height);
    benchsupport::ReportPairedRounds("scan fill beside cairo", ScanFillOnce, [&cairo] { return cairo.Fill(Contours); },
                                     5, 3);
  }
  benchsupport::ReportPairedRounds("tool-width preview beside drawing the file", PreviewOnce, DrawOnce, 5, 4);
  std::printf("load at the end of the runs %.1f\n", benchsupport::LoadAverage());
  FreeRamFile(ContourRam);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
