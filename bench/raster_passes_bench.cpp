// The raster passes on a scanned drawing: 4960 x 7016 pixels (A4 at 600
// dpi), thinning, thickening and one skeleton pass of "Scan0.TMP" into
// "Scan1.TMP" and back, beside scipy.ndimage binary_erosion and
// binary_dilation (3 x 3) of the same picture in memory, timed in the same
// run by a python3 child. The goal: thinning and thickening take at most 1.5
// times scipy's erosion and dilation. A table after the runs gives the times
// and ratios. scipy works a byte per pixel; the fair floor is a bit-parallel
// 3 x 3 erosion and dilation of the same packed file (read whole, 64 pixels
// a word, written whole), timed beside our thinning and thickening in three
// paired rounds each (min and median, the load).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "platform/files.h"
#include "raster/raster_passes.h"
#include "raster/raster_work_file.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016, kRowBytes = kWidth / 8;

std::string Folder;
std::vector<uint8_t> Picture;
double OursThin = 0, OursThicken = 0, OursSkeleton = 0;

// Lines of a drawing: frames, hatched boxes and rows of short strokes.
void MakePicture() {
  Picture.assign(size_t(kRowBytes) * kHeight, 0);
  auto set = [](int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) Picture[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
  };
  std::mt19937 rng(3);
  for (int t = 0; t < 8; ++t)
    for (int i = 200 + t; i < kWidth - 200; ++i) set(i, 200 + t), set(i, kHeight - 200 - t);
  for (int t = 0; t < 8; ++t)
    for (int j = 200; j < kHeight - 200; ++j) set(200 + t, j), set(kWidth - 200 - t, j);
  for (int box = 0; box < 300; ++box) {
    const int x = int(rng() % (kWidth - 600)) + 300, y = int(rng() % (kHeight - 600)) + 300;
    const int w = int(rng() % 250) + 20, h = int(rng() % 250) + 20, pen = int(rng() % 5) + 2;
    for (int t = 0; t < pen; ++t)
      for (int i = 0; i < w; ++i) set(x + i, y + t), set(x + i, y + h - t);
    for (int t = 0; t < pen; ++t)
      for (int j = 0; j < h; ++j) set(x + t, y + j), set(x + w - t, y + j);
    for (int d = 0; d < w + h; d += 12)
      for (int s = 0; s < std::min(w, h); ++s) set(x + d - s, y + s);
  }
  for (int row = 400; row < kHeight - 400; row += 90)
    for (int x = 400; x < kWidth - 400;) {
      const int w = int(rng() % 40) + 6, h = int(rng() % 30) + 30;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < 5; ++i) set(x + i, row + j);
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < 5; ++j) set(x + i, row + h / 2 + j);
      x += w + int(rng() % 30) + 8;
    }
}

void PutRaster() {
  std::ofstream(Folder + "/Scan0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(Picture.data()), std::streamsize(Picture.size()));
  ScanRasterWidth = kWidth;
  ScanRasterHeight = kHeight;
}

void RunPass(benchmark::State& state, TRasterPass pass, double& best) {
  best = 1e300;
  for (auto _ : state) {
    state.PauseTiming();
    PutRaster();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!RunRasterPassOnFile(pass)) state.SkipWithError("the pass failed");
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_Thin(benchmark::State& state) { RunPass(state, TRasterPass::kThin, OursThin); }
void BM_Thicken(benchmark::State& state) { RunPass(state, TRasterPass::kThicken, OursThicken); }
void BM_Skeleton(benchmark::State& state) { RunPass(state, TRasterPass::kSkeleton, OursSkeleton); }

// The bit-parallel floor: "Scan0.TMP" eroded (else dilated) by a 3 x 3
// square into "Scan1.TMP", pixels outside the picture unset (scipy's
// border). Gives the bytes written.
size_t BitParallelPassOnce(bool erode) {
  constexpr int kWords = (kRowBytes + 7) / 8;
  static std::vector<uint8_t> bytes(size_t(kRowBytes) * kHeight);
  static std::vector<uint64_t> words(size_t(kWords) * kHeight), across(size_t(kWords) * kHeight);
  FILE* in = std::fopen((Folder + "/Scan0.TMP").c_str(), "rb");
  if (in == nullptr) return 0;
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  std::fclose(in);
  if (got != bytes.size()) return 0;
  // Each row as big-endian words: the leftmost pixel in the highest bit.
  for (int y = 0; y < kHeight; ++y)
    for (int k = 0; k < kWords; ++k) {
      uint8_t part[8] = {};
      std::memcpy(part, &bytes[size_t(y) * kRowBytes + size_t(k) * 8], std::min(8, kRowBytes - k * 8));
      uint64_t w = 0;
      std::memcpy(&w, part, 8);
      words[size_t(y) * kWords + size_t(k)] = __builtin_bswap64(w);
    }
  for (int y = 0; y < kHeight; ++y) {
    const uint64_t* row = &words[size_t(y) * kWords];
    uint64_t* out = &across[size_t(y) * kWords];
    for (int k = 0; k < kWords; ++k) {
      const uint64_t w = row[k], before = k > 0 ? row[k - 1] : 0, after = k + 1 < kWords ? row[k + 1] : 0;
      const uint64_t left = (w >> 1) | (before << 63), right = (w << 1) | (after >> 63);
      out[k] = erode ? w & left & right : w | left | right;
    }
  }
  for (int y = 0; y < kHeight; ++y)
    for (int k = 0; k < kWords; ++k) {
      const uint64_t above = y > 0 ? across[size_t(y - 1) * kWords + size_t(k)] : 0;
      const uint64_t below = y + 1 < kHeight ? across[size_t(y + 1) * kWords + size_t(k)] : 0;
      const uint64_t here = across[size_t(y) * kWords + size_t(k)];
      const uint64_t w = __builtin_bswap64(erode ? above & here & below : above | here | below);
      std::memcpy(&bytes[size_t(y) * kRowBytes + size_t(k) * 8], &w, std::min(8, kRowBytes - k * 8));
    }
  FILE* out = std::fopen((Folder + "/Scan1.TMP").c_str(), "wb");
  if (out == nullptr) return 0;
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return written;
}

// scipy's best of five erosions and dilations of the same picture.
const char* const kScipy = R"(
import sys, time
import numpy as np
from scipy import ndimage
w, h = 4960, 7016
rows = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w // 8)
img = np.unpackbits(rows, axis=1).astype(bool)
square = np.ones((3, 3), dtype=bool)
def best(f):
    t = 1e300
    for _ in range(5):
        s = time.process_time(); f(img, structure=square); t = min(t, time.process_time() - s)
    return t
print(best(ndimage.binary_erosion), best(ndimage.binary_dilation))
)";

bool RunScipy(double& erosion, double& dilation) {
  const std::string out = Folder + "/scipy.txt";
  if (!benchsupport::RunPythonToFile(kScipy, {Folder + "/PICTURE.RAW"}, out)) return false;
  std::ifstream in(out);
  return bool(in >> erosion >> dilation);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  MakePicture();
  std::ofstream(Folder + "/PICTURE.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(Picture.data()), std::streamsize(Picture.size()));
  benchmark::RegisterBenchmark("torv thinning 4960 x 7016", BM_Thin)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv thickening 4960 x 7016", BM_Thicken)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv one skeleton pass 4960 x 7016", BM_Skeleton)->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  double erosion = 0, dilation = 0;
  if (!RunScipy(erosion, dilation)) {
    std::printf("python3 with scipy could not time the erosion and dilation\n");
  } else {
    std::printf("\n%-28s %10s %10s %7s\n", "pass", "torv ms", "scipy ms", "ratio");
    std::printf("%-28s %10.1f %10.1f %7.2f\n", "thinning / erosion", OursThin * 1e3, erosion * 1e3, OursThin / erosion);
    std::printf("%-28s %10.1f %10.1f %7.2f\n", "thickening / dilation", OursThicken * 1e3, dilation * 1e3,
                OursThicken / dilation);
    std::printf("%-28s %10.1f %10.1f %7.2f\n", "skeleton pass / erosion", OursSkeleton * 1e3, erosion * 1e3,
                OursSkeleton / erosion);
    std::printf("goal: thinning and thickening at most 1.5 x scipy\n");
  }
  // Beside the bit-parallel floor, in paired rounds on the same file.
  bool passesRan = true;
  const auto pass = [&passesRan](TRasterPass p) {
    passesRan = RunRasterPassOnFile(p) && passesRan;
    return passesRan;
  };
  PutRaster();
  const size_t floorBytes = BitParallelPassOnce(true);
  benchsupport::ReportPairedRounds(
      "thinning beside a bit-parallel erosion", [&] { return pass(TRasterPass::kThin); }, PutRaster,
      [] { return BitParallelPassOnce(true); }, PutRaster, 3, 0);
  benchsupport::ReportPairedRounds(
      "thickening beside a bit-parallel dilation", [&] { return pass(TRasterPass::kThicken); }, PutRaster,
      [] { return BitParallelPassOnce(false); }, PutRaster, 3, 0);
  if (!passesRan || floorBytes != Picture.size()) std::printf("a pass or the floor failed\n");
  return benchsupport::LeaveBenchFolder(Folder, "error code", passesRan && floorBytes == Picture.size() ? ErrorCode : -1);
}
