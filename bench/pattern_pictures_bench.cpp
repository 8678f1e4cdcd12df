// The picture grid of the pattern in an area: about 1000 copies of a
// 100 x 100 relief (0.1 mm cells) laid on a 6.3 mm grid over a 2000 x 2000
// relief inside one square (the work buffer opened, every copy inserted,
// the outside cleared, the merge written), three rounds, the best compared
// with scipy.ndimage.map_coordinates (order 1) of the same number of sample
// points (one per inserted cell; only the call timed, best of three). Goal:
// at most 1 x scipy. A missed goal is printed; the program exits 1 only on a wrong result or an error code.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/textures/area_pattern.h"

namespace {

constexpr int kSide = 2000, kPicture = 100;
constexpr float kStep = 0.1f, kSpacing = 6.3f;
constexpr double kGoal = 1;

std::string gRelief, gFolder;

void WriteRelief(const std::string& name, int side, bool wavy) {
  TReliefHeader h{};
  BuildReliefHeader(h, uint16_t(side), uint16_t(side), 0, 1000, kStep, kStep, 0.001f, 0, 0, 0, "BENCH");
  h.lowestHeight = 0;
  h.highestHeight = 1;
  std::FILE* f = std::fopen(plat::HostPathOf(name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  std::vector<int16_t> row(size_t(side), 0);
  for (int r = 0; r < side; ++r) {
    if (wavy)
      for (int c = 0; c < side; ++c) row[size_t(c)] = int16_t(500 + 400 * std::sin(r * 0.07) * std::cos(c * 0.05));
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

// map_coordinates of n sample points spread over a 100 x 100 grid; best
// of three calls, in milliseconds.
const char* const kScipy = R"(
import sys, time
import numpy as np
from scipy import ndimage
n = int(sys.argv[1])
grid = np.fromfile(sys.argv[2], dtype=np.uint8)[128:].view('<i2').reshape(100, 100).astype(np.float64)
rng = np.random.default_rng(1)
coords = rng.random((2, n)) * 98.9
best = 1e300
for _ in range(3):
    t = time.process_time(); ndimage.map_coordinates(grid, coords, order=1); best = min(best, time.process_time() - t)
print(best * 1000)
)";

double ScipyMilliseconds(int64_t points) {
  const std::string out = gFolder + "/scipy.txt";
  const std::string picture = plat::HostPathOf("PICTURE.HRL");
  const std::string count = std::to_string(points);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    const char* argv[] = {"python3", "-c", kScipy, count.c_str(), picture.c_str(), nullptr};
    execv("/usr/bin/python3", const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  double ms = 0;
  in >> ms;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : 0;
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  gRelief = GetCurrentReliefFileName();
  WriteRelief("PICTURE.HRL", kPicture, true);
  const float side = kSide * kStep;
  const TVectorRecord square[] = {{kRecContourStart, -1, -1, 0}, {kRecLinePoint, side + 1, -1, 0},
                                  {kRecLinePoint, side + 1, side + 1, 0}, {kRecLinePoint, -1, side + 1, 0},
                                  {kRecLinePoint, -1, -1, 0}};
  TAreaPatternParams p;
  p.kind = kAreaPatternPictureKind;
  p.fileName = "PICTURE.HRL";
  p.spacingX = p.spacingY = kSpacing;
  p.mode = 1;
  // The copies on the grid: rows and columns of the grown box, each a
  // 100 x 100 insert.
  const int64_t perSide = int64_t(std::ceil((side + 2) / kSpacing)) + 1;
  const int64_t points = perSide * perSide * kPicture * kPicture;
  std::printf("picture grid of %lld copies at most beside map_coordinates of %lld points\n",
              static_cast<long long>(perSide * perSide), static_cast<long long>(points));
  benchsupport::ReportRoundsBesideTimedAnchor(
      "picture grid beside map_coordinates",
      [&] {
        ComputeAreaPattern(p, false);
        return ErrorCode;
      },
      [&] {
        WriteRelief(gRelief, kSide, false);
        WriteVectorRecords(kVectorStoreName, square, std::size(square), false);
      },
      [points] { return ScipyMilliseconds(points); }, 3, kGoal);
  // What the last round left: the cells the copies raised.
  int64_t raised = 0;
  {
    std::ifstream in(plat::HostPathOf(gRelief), std::ios::binary);
    in.seekg(128);
    std::vector<int16_t> row(kSide);
    while (in.read(reinterpret_cast<char*>(row.data()), kSide * 2))
      for (const int16_t v : row) raised += v > 0;
  }
  std::printf("cells raised %lld of %d\n", static_cast<long long>(raised), kSide * kSide);
  benchsupport::RunBenchmarks(argc, argv);
  const int left = benchsupport::LeaveBenchFolder(gFolder, "ErrorCode", ErrorCode);
  return left != 0 || raised == 0 ? 1 : 0;  // a missed goal is printed, not an error
}
