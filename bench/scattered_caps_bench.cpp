// The scattered caps on a 2000 x 2000 relief of 0.05 mm cells: the shapes
// placed in a 96.2 mm square (E = 1 mm, density 3, turned ellipses, heights
// 0.1 .. 0.2: about 200,000 caps), then stamped and merged (the work buffer
// opened, every cap of the shape list stamped, the merge written), in
// three paired rounds beside numpy computing the same caps from the
// same shape list (a python3 child: the cells of each cap's square in
// blocks of caps, the offsets turned by the cap's angle through atan, cos
// and sin as the stamp does, the heights rounded to Z units and merged by
// their maximum; only the computation timed, best of three). The child also
// writes its cells and the bench prints how many differ from the relief by
// more than one unit, a plausibility check of the anchor: a few thousand of
// about four million, on the steep rims of caps cut just below a semi-axis,
// where the float rounding of the cells' places moves the height by units.
// Goal: at most 1x numpy; met (0.34x, median of three: 1.7 s beside 5.0 s
// on a machine loaded 15-25 on 8 cores). A missed goal is printed; the
// program exits 1 only on an error code.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/textures/scattered_caps.h"

namespace {

constexpr int kCapsBenchSide = 2000;
constexpr float kCapsBenchCell = 0.05f, kCapsBenchSquareFrom = 1.9f, kCapsBenchSquareTo = 98.1f;
constexpr double kCapsBenchGoal = 1;

std::string gCapsRelief;

void WriteFlatCapsRelief() {
  TReliefHeader h{};
  BuildReliefHeader(h, kCapsBenchSide, kCapsBenchSide, 0, 0, kCapsBenchCell, kCapsBenchCell, 0.001f, 0, 0, 0,
                    "BENCH");
  std::FILE* f = std::fopen(plat::HostPathOf(gCapsRelief).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  const std::vector<int16_t> row(kCapsBenchSide, 0);
  for (int r = 0; r < kCapsBenchSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

// The caps of the shape list (argv 1) on a grid of n x n cells of step s
// from (0, 0) (argv 2, 3), Z unit argv 4: the stamp's rules in blocks of
// caps; the best of three of the computation in ms printed, the cells
// (rows from the top, as the relief file holds them) written to argv 5.
const char* const kCapsNumpy = R"(
import sys, time
import numpy as np
rec = np.fromfile(sys.argv[1], dtype=np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")]))
n, s, zu = int(sys.argv[2]), float(np.float32(sys.argv[3])), float(np.float32(sys.argv[4]))
starts = np.nonzero(rec["type"] == 11)[0]
starts = starts[starts + 2 < len(rec)]
cx = rec["x"][starts].astype(np.float64); cy = rec["y"][starts].astype(np.float64)
h0 = rec["z"][starts + 1].astype(np.float64)
a = rec["x"][starts + 2].astype(np.float64); b = rec["y"][starts + 2].astype(np.float64)
t = rec["z"][starts + 2].astype(np.float64)
def caps():
    out = np.zeros(n * n, dtype=np.int64)
    h = np.where(h0 > a - 0.0001, a - 0.0002, h0)
    h = np.where(h > b - 0.0001, b - 0.0002, h)
    big = np.maximum(a, b)
    c0 = np.clip(np.rint((cx - big) / s), 0, n - 1).astype(np.int64)
    c1 = np.clip(np.rint((cx + big) / s), 0, n - 1).astype(np.int64)
    top = np.clip(np.rint((cy + big) / s), 0, n - 1).astype(np.int64)
    yend = np.maximum(cy - big - 0.0001, 0.0)
    w = int(np.ceil(2 * big.max() / s)) + 2
    k = np.arange(w)
    block = 4096
    for i in range(0, len(cx), block):
        sl = slice(i, i + block)
        cols = c0[sl, None, None] + k[None, None, :]
        rows = top[sl, None, None] - k[None, :, None]
        # The first column and the top row at their float places, the others a step apart.
        x0 = (c0[sl] * s).astype(np.float32).astype(np.float64)
        y0 = (top[sl] * s).astype(np.float32).astype(np.float64)
        dx = x0[:, None, None] + k[None, None, :] * s - cx[sl, None, None]
        dy = y0[:, None, None] - k[None, :, None] * s - cy[sl, None, None]
        rho = np.hypot(dx, dy)
        with np.errstate(divide="ignore", invalid="ignore"):
            phi = np.where(dx == 0, np.where(dy > 0, np.pi / 2, -np.pi / 2), np.arctan(dy / dx) + np.where(dx < 0, np.pi, 0))
        ang = phi - t[sl, None, None]
        u = rho * np.cos(ang); v = rho * np.sin(ang)
        bb = b[sl, None, None]; aa = a[sl, None, None]
        q = (u * bb / aa) ** 2 + v ** 2
        inside = (q < bb * bb) & (cols <= c1[sl, None, None]) & (rows >= 0) & (dy + cy[sl, None, None] >= yend[sl, None, None] - 1e-6 * s)
        z = np.sqrt(np.where(inside, bb * bb - q, 0)) - (bb - h[sl, None, None])
        keep = inside & (z > 0)
        cells = np.rint(z[keep] / zu).astype(np.int64)
        at = np.broadcast_to(rows, keep.shape)[keep] * n + np.broadcast_to(cols, keep.shape)[keep]
        np.maximum.at(out, at, cells)
    return out
best = 1e300
for _ in range(3):
    st = time.process_time(); out = caps(); best = min(best, time.process_time() - st)
print(best * 1000)
np.clip(out, -32766, 32767).astype("<i2").reshape(n, n)[::-1].tofile(sys.argv[5])
)";

// The cells where the relief and numpy's cells differ by more than one
// unit; -1 when a file cannot be read.
int64_t CountCapsDifferences(const std::string& numpyCells) {
  std::FILE* ours = std::fopen(plat::HostPathOf(gCapsRelief).c_str(), "rb");
  std::FILE* theirs = std::fopen(numpyCells.c_str(), "rb");
  int64_t differing = -1;
  if (ours != nullptr && theirs != nullptr && std::fseek(ours, 128, SEEK_SET) == 0) {
    std::vector<int16_t> a(kCapsBenchSide), b(kCapsBenchSide);
    differing = 0;
    for (int r = 0; r < kCapsBenchSide; ++r) {
      if (std::fread(a.data(), 2, a.size(), ours) != a.size() || std::fread(b.data(), 2, b.size(), theirs) != b.size())
        return -1;
      for (int c = 0; c < kCapsBenchSide; ++c) differing += std::abs(int(a[c]) - int(b[c])) > 1;
    }
  }
  if (ours) std::fclose(ours);
  if (theirs) std::fclose(theirs);
  return differing;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  gCapsRelief = GetCurrentReliefFileName();
  const float a = kCapsBenchSquareFrom, b = kCapsBenchSquareTo;
  const TVectorRecord square[] = {{kRecContourStart, a, a, 0}, {kRecLinePoint, b, a, 0}, {kRecLinePoint, b, b, 0},
                                  {kRecLinePoint, a, b, 0}, {kRecLinePoint, a, a, 0}};
  WriteFlatCapsRelief();
  WriteVectorRecords(kVectorStoreName, square, std::size(square), false);
  TScatteredCapsParams p;
  p.extent = 1;
  p.density = 3;
  p.kind = kCapsTurned;
  int error = 0;
  if (!PlaceScatteredShapes(p) || ErrorCode != 0) error = ErrorCode != 0 ? ErrorCode : 1;
  const std::string list = folder + "/" + kShapeListName;
  std::FILE* f = std::fopen(list.c_str(), "rb");
  long bytes = 0;
  if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) bytes = std::ftell(f);
  if (f) std::fclose(f);
  const long caps = bytes / long(kVectorRecordSize) / 3;
  const std::string numpyCells = folder + "/numpy_cells.bin";
  bool ran = false;
  std::printf("scattered caps: %ld caps on %d x %d cells beside numpy\n", caps, kCapsBenchSide, kCapsBenchSide);
  benchsupport::ReportRoundsBesideTimedAnchor(
      "stamping beside numpy",
      [&] {
        StampScatteredShapes(kRelAdd, false);
        if (ErrorCode != 0) error = ErrorCode;
        return ErrorCode;
      },
      [] { WriteFlatCapsRelief(); },
      [&] {
        double numpy = 0;
        ran = benchsupport::RunPythonForNumber(
            kCapsNumpy, {list, std::to_string(kCapsBenchSide), std::to_string(kCapsBenchCell), "0.001", numpyCells},
            folder + "/numpy.txt", numpy);
        return ran ? numpy : -1.0;
      },
      3, kCapsBenchGoal);
  const int64_t differing = ran ? CountCapsDifferences(numpyCells) : -1;
  std::printf("cells differing from numpy by more than one unit: %lld\n", static_cast<long long>(differing));
  if (!ran) std::printf("python3 with numpy did not run\n");
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(folder, "error code", error);  // a missed goal is printed, not an error
}
