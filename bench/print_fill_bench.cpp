// The filled-area print of 2,000 closed contours (about 200,000 records) on
// an A4 page at 300 dpi (a frame buffer of 3508 x 2480 pixels as the drawing
// surface, the sheet fitted to it as a printed page is), beside cairo's
// even-odd fill of the same polygons into an image of the same size with the
// same world-to-page mapping, in the same run. Target: at most 3 times cairo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/cairo_fill.h"
#include "bench/bench_window.h"
#include "commands/printing.h"
#include "frame/data_slots.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "ui/pictures.h"
#include "view/view_transform.h"

namespace {

constexpr int kContours = 2000;
constexpr int kPointsPerContour = 99;  // + start = 100 records a contour
constexpr int kPageW = 3508, kPageH = 2480;

std::vector<TVectorRecord> Contours;
TDrawingBitmap Page;

// The page as the drawing surface and the view fitted to it.
void FitPage() {
  DrawingArea = TLayoutRect{1, 0, 0, kPageW, kPageH};
  MaxX = kPageW;
  MaxY = kPageH;
  FitExtentToPage(TExtentsPair{{1, 0, 0}, {5, 1000, 700}}, FitMargin);
}

int DrawFilledOnce() {
  TPrintSettings s;
  s.drawingKind = 'J';
  DrawFilledFile("FILL.TMP", s);
  return 0;
}

void BM_DrawFilledFile(benchmark::State& state) {
  FitPage();
  for (auto _ : state) DrawFilledOnce();
}

void BM_CairoEvenOddFill(benchmark::State& state) {
  FitPage();
  benchsupport::RunCairoEvenOddFill(state, Contours, kPageW, kPageH);
}

BENCHMARK(BM_DrawFilledFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoEvenOddFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::OpenBenchWindow();
  Contours = benchsupport::MakeStarContours(kContours, kPointsPerContour);
  std::ofstream(folder + "/FILL.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(Contours.data()), std::streamsize(Contours.size() * sizeof(TVectorRecord)));
  RedirectDrawingToBitmap(Page, kPageW, kPageH);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FitPage();
  {
    benchsupport::TCairoEvenOddFill cairo(kPageW, kPageH);
    benchsupport::ReportPairedRounds("filled print beside cairo", DrawFilledOnce,
                                     [&cairo] { return cairo.Fill(Contours); }, 5, 3);
  }
  std::printf("load at the end of the runs %.1f\n", benchsupport::LoadAverage());
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
