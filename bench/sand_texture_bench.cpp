// The sand texture on a 2000 x 2000 relief inside one square (density 3,
// every cell of the relief inside it) beside a plain read and write of the
// relief file (through a 64 kB stdio buffer), in three paired rounds (the
// ratios' min and median, the load): the goal is at most 3 x the plain copy. The open
// and close of the work buffer alone are printed beside them. The program
// prints a missed goal and exits 1 only on an error code. Not met: CPU
// ratio medians of three runs 7.1 / 6.6 / 6.4 (before 7.4 / 7.2 / 7.8 in
// the same minutes, load 29 on 8 cores, cores shared with builds; 6.5x in
// a quieter hour before). The grains' draw now takes the state two draws on
// from the state at once and tests a grain by a compare and a select (it
// was a multiply and a branch guessed wrong at every third cell): the
// draw's share of a run halved in a profile. What is left: the chain of
// draws itself (one generator step of about six cycles per cell, each
// depending on the one before), the open and close (the relief read, the
// merge, the relief and its safety copy written: 0.5-1.9x the copy) and,
// in the first round only, the work rows' fresh pages (later rounds take
// the rows the buffer before left).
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
