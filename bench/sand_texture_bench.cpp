// The sand texture on a 2000 x 2000 relief inside one square (density 3,
// every cell of the relief inside it) beside a plain read and write of the
// relief file (through a 64 kB stdio buffer), in three paired rounds (the
// ratios' min and median, the load): the goal is at most 3 x the plain copy. The open
// and close of the work buffer alone are printed beside them. The program
// prints a missed goal and exits 1 only on an error code. Not met: 6.5x (median of nine, 31 ms
// beside 4.8 ms, on a machine loaded 9-14 on 8 cores; 8.1x, 38 ms, before
// the draws and the cell rounding went without calls and a span's grains
// were drawn in one run without a branch on the draw):
// the open and close alone (the relief read, the merge, the relief and its
// safety copy written) take 2.5-4x the copy, and every cell takes an integer
// draw, a third of them a real draw and a division by the Z unit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/textures/sand_texture.h"

namespace {

constexpr int kSide = 2000;
constexpr double kGoal = 3;

std::string gRelief;

void WriteFlatRelief() {
  TReliefHeader h{};
  BuildReliefHeader(h, kSide, kSide, 0, 0, 0.05f, 0.05f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(plat::HostPathOf(gRelief).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  const std::vector<int16_t> row(kSide, 0);
  for (int r = 0; r < kSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  gRelief = GetCurrentReliefFileName();
  const float side = kSide * 0.05f;
  const TVectorRecord square[] = {{kRecContourStart, -1, -1, 0}, {kRecLinePoint, side + 1, -1, 0},
                                  {kRecLinePoint, side + 1, side + 1, 0}, {kRecLinePoint, -1, side + 1, 0},
                                  {kRecLinePoint, -1, -1, 0}};
  // Paired rounds: the sand, the work buffer's open and close alone (the
  // merge, the relief and the safety copy written: what every relief
  // operation pays besides its computation), the plain copy.
  auto sandRun = [] {
    ComputeSandTexture(3, 4, false, 0.2f, 0);
    return ErrorCode;
  };
  auto frameRun = [] {
    TReliefGrid g;
    int rowIndex = 0;
    if (OpenReliefWorkBuffer(g, rowIndex)) CloseReliefWorkBuffer(g, 0, 4);
    return ErrorCode;
  };
  auto copyRun = [] { return benchsupport::CopyThroughPlainBuffer(gRelief, "COPY.TMR"); };
  benchsupport::TPairedTimes sand, frame;
  for (int round = 0; round < 3; ++round) {
    WriteFlatRelief();
    WriteVectorRecords(kVectorStoreName, square, std::size(square), false);
    sand.ours.push_back(benchsupport::TimeOnce(sandRun));
    WriteFlatRelief();
    frame.ours.push_back(benchsupport::TimeOnce(frameRun));
    WriteFlatRelief();
    const benchsupport::TRunTimes copy = benchsupport::TimeOnce(copyRun);
    sand.theirs.push_back(copy), frame.theirs.push_back(copy);
  }
  benchsupport::PrintPairedRounds("sand beside a plain read and write", sand, kGoal);
  benchsupport::PrintPairedRounds("the work buffer's open and close alone beside it", frame, 0);
  benchsupport::RunBenchmarks(argc, argv);
  const int left = benchsupport::LeaveBenchFolder(folder, "ErrorCode", ErrorCode);
  return left != 0 ? 1 : 0;  // a missed goal is printed, not an error
}
