// The surface kinds on a 2000 x 2000 relief (0.1 mm cells) with 300 closed
// contours of 300 vertices (circles of radius 4.5 mm on a 10 mm grid): the
// three-point plane beside a memcpy of the relief's 8 MB (goal: at most
// 2 x), and the ball surface beside scipy's distance_transform_edt of the
// same inside mask, timed by python3 in the same run (goal: at most 3 x).
// The gradient (goal 3 x the transform of its own mask) fills the contours
// of its chain from a reference: over the 300 circles each cell's ray would
// meet 90,000 segments, so it gets one circle of 300 vertices over the
// relief (radius 74 mm), its reference a point on it. Three paired rounds, min and
// median, and the load. A missed goal is printed; the program exits 1 only on a wrong result or an error code. Each
// surface is timed whole: the work buffer's open, the scan and the close
// that merges it into the relief file and writes the safety copy.
//
// Measured on the shared 8-core machine (load 8 to 25): the ball 0.5-0.6 s
// beside 0.3-0.48 s (1.2-2.0 x, met), the gradient 0.6-0.8 s beside 0.27-0.35 s
// (1.9-2.3 x, met). The plane misses its goal: 33-47 ms beside 1.2 ms for
// the memcpy. Its scan and cells take a few ms; the rest is the work
// buffer's open and close, the relief file read and merged and written
// with its safety copy, 24 MB of file traffic against 8 MB in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>  // setenv

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/rounds_report.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/operations/ball_surface.h"
#include "relief/operations/gradient_relief.h"
#include "relief/operations/inclined_plane.h"

namespace {

constexpr int kSide = 2000;
constexpr int kColumns = 20, kRows = 15, kVertices = 300;
constexpr double kRadius = 4.5;

std::vector<int16_t> gRelief, gCopy;

void WriteRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen("RELAR0.TMR", "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::fwrite(gRelief.data(), 2, gRelief.size(), f);
  std::fclose(f);
}

void WriteContours() {
  std::vector<TVectorRecord> store;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double cx = 5 + 10.0 * c, cy = 5 + 10.0 * r;
      for (int i = 0; i <= kVertices; ++i) {
        const double t = 2 * M_PI * (i % kVertices) / kVertices;
        const bool start = i == 0;
        store.push_back({uint8_t(start && store.empty() ? kRecContourStart : kRecLinePoint),
                         float(cx + kRadius * std::cos(t)), float(cy + kRadius * std::sin(t)),
                         start && !store.empty() ? -10000.0f : 0.0f});
      }
    }
  WriteVectorRecords(kVectorStoreName, store.data(), store.size(), false);
}

double PlaneOnce() {
  WriteRelief();
  TInclinedPlaneParams p{};
  p.p[0] = {kRecLinePoint, 0, 150, 0};
  p.p[1] = {kRecLinePoint, 200, 150, 2};
  p.p[2] = {kRecLinePoint, 0, 0, 1};
  ComputeInclinedPlane3Points(p, 4, 'a', false);
  return ErrorCode;
}

double BallOnce() {
  WriteRelief();
  TBallSurfaceParams p;
  p.height = 5;
  p.centreX = 100;
  p.centreY = 75;
  p.radiusX = p.radiusY = 150;
  p.edgeWidth = 2;
  ComputeBallSurfaceRelief(p, 4, false);
  return ErrorCode;
}

// The gradient's contour: one circle of 300 vertices, radius 74 mm about
// (100, 75), its reference the point at vertex 1 (height 2, edge 0).
constexpr double kGradientRadius = 74;
void WriteGradientStore() {
  std::vector<TVectorRecord> circle;
  for (int i = 0; i <= kVertices; ++i) {
    const double t = 2 * M_PI * (i % kVertices) / kVertices;
    circle.push_back({uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(100 + kGradientRadius * std::cos(t)),
                      float(75 + kGradientRadius * std::sin(t)), 0.0f});
  }
  const std::vector<TVectorRecord> marked = MarkGradientReference(circle, 1, 1);
  WriteVectorRecords(kVectorStoreName, marked.data(), marked.size(), false);
}

double GradientOnce() {
  ComputeGradientRelief(4, false, 0, 2);
  return ErrorCode;
}

double CopyOnce() {
  std::memcpy(gCopy.data(), gRelief.data(), gRelief.size() * 2);
  benchmark::ClobberMemory();
  return gCopy[12345];
}

// scipy's exact distance transform of an inside mask, best of 3, in ms:
// "circles" the 300 contours', "one" the gradient's circle.
double ScipyMilliseconds(const std::string& folder, const char* mask) {
  static const char* const kScript =
      "import sys,time,numpy as np\n"
      "from scipy import ndimage\n"
      "y,x=np.mgrid[0:2000,0:2000]*0.1\n"
      "if sys.argv[1]=='circles':\n"
      " m=np.hypot((x%10)-5,(y%10)-5)<4.5\n"
      " m&=(x<200)&(y<150)\n"
      "else: m=np.hypot(x-100,y-75)<74\n"
      "b=1e9\n"
      "for k in range(3):\n"
      " t=time.process_time();ndimage.distance_transform_edt(m);b=min(b,time.process_time()-t)\n"
      "print(b*1000)\n";
  double ms = -1;
  if (!benchsupport::RunPythonForNumber(kScript, {mask}, folder + "/edt.txt", ms)) return -1;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::OpenBenchMessages(folder, TORV_MESSAGE_FILE_DIR);
  benchsupport::OpenBenchDrawingWindow();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchmark::Initialize(&argc, argv);
  gRelief.assign(size_t(kSide) * kSide, 0);
  gCopy.assign(gRelief.size(), 0);
  WriteContours();
  PlaneOnce();  // warms the caches and the program's buffers
  // Paired rounds: the plane beside the copy; the ball and the gradient
  // each beside scipy's transform in its child (its own figure).
  benchsupport::TPairedTimes plane, ball, gradient;
  bool scipyRan = true;
  for (int round = 0; round < 3; ++round) {
    plane.ours.push_back(benchsupport::TimeOnce(PlaneOnce));
    plane.theirs.push_back(benchsupport::TimeOnce(CopyOnce));
    const benchsupport::TRunTimes b = benchsupport::TimeOnce(BallOnce);
    std::fflush(stdout);
    const double edt = ScipyMilliseconds(folder, "circles");
    WriteRelief();
    WriteGradientStore();
    const benchsupport::TRunTimes g = benchsupport::TimeOnce(GradientOnce);
    std::fflush(stdout);
    const double edtOne = ScipyMilliseconds(folder, "one");
    WriteContours();
    scipyRan = scipyRan && edt > 0 && edtOne > 0;
    if (!scipyRan) continue;
    ball.ours.push_back(b), ball.theirs.push_back({edt, edt});
    gradient.ours.push_back(g), gradient.theirs.push_back({edtOne, edtOne});
  }
  char label[160];
  std::snprintf(label, sizeof label, "three-point plane, %d contours of %d vertices on %d x %d cells, beside memcpy",
                kColumns * kRows, kVertices, kSide, kSide);
  benchsupport::PrintPairedRounds(label, plane, 2);
  if (!scipyRan) {
    std::printf("scipy did not time distance_transform_edt\n");
  } else {
    std::printf("(scipy's CPU time is its own wall figure)\n");
    benchsupport::PrintPairedRounds("ball surface beside scipy distance_transform_edt", ball, 3);
    std::snprintf(label, sizeof label,
                  "gradient, one contour of %d vertices (radius %.0f mm), beside scipy distance_transform_edt",
                  kVertices, kGradientRadius);
    benchsupport::PrintPairedRounds(label, gradient, 3);
  }
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return code;  // a missed goal is printed, not an error
}
