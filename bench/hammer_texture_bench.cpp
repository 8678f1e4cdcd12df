// The hammer-blow texture on a 2000 x 2000 relief of 0.05 mm cells inside
// one square over the whole relief: blows of 20 cells radius (1 mm), 36
// cells apart (1.8 mm), no variations, seed 3. Timed: the whole
// computation, the work buffer's open and close alone (the merge, the
// relief and the safety copy written), and their difference, the field;
// beside it a memcpy writing each raised cell twice (16-bit cells). Paired
// rounds of three; the goal is a field of at most 5x the copy. Not met: 72x
// (median of eleven, 73 ms beside 1.0 ms, machine loaded 12-16 on 8 cores;
// 88x, and a quarter more instructions, before each line took only the
// outline segments near it, the cells were written without a call per
// cell, the outline was no longer cleared per blow and a chord's quotients
// were taken before its look-ups). What is left is the arithmetic of the
// exact cells: about four million cells are each reached by a row and a
// column pass, which take a chord fraction and a profile index each (four
// divisions), and the column pass a square root and the division by the Z
// unit; a copy only moves two bytes a cell.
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
#include "relief/textures/hammer_texture.h"

namespace {

constexpr int kHammerBenchSide = 2000;
constexpr float kHammerBenchCell = 0.05f;
constexpr double kHammerBenchGoal = 5;

std::string gHammerRelief;

void WriteFlatHammerRelief() {
  TReliefHeader h{};
  BuildReliefHeader(h, kHammerBenchSide, kHammerBenchSide, 0, 0, kHammerBenchCell, kHammerBenchCell, 0.001f, 0, 0, 0,
                    "BENCH");
  std::FILE* f = std::fopen(plat::HostPathOf(gHammerRelief).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  const std::vector<int16_t> row(kHammerBenchSide, 0);
  for (int r = 0; r < kHammerBenchSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

// The cells above 0 of the relief file.
int64_t RaisedHammerCells() {
  std::FILE* f = std::fopen(plat::HostPathOf(gHammerRelief).c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 128, SEEK_SET);
  std::vector<int16_t> row(kHammerBenchSide);
  int64_t raised = 0;
  while (std::fread(row.data(), 2, row.size(), f) == row.size())
    for (const int16_t c : row) raised += c > 0;
  std::fclose(f);
  return raised;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  ApplyParamSettings();
  gHammerRelief = GetCurrentReliefFileName();
  const float side = kHammerBenchSide * kHammerBenchCell;
  const TVectorRecord square[] = {{kRecContourStart, -0.01f, -0.01f, 0}, {kRecLinePoint, side, -0.01f, 0},
                                  {kRecLinePoint, side, side, 0}, {kRecLinePoint, -0.01f, side, 0},
                                  {kRecLinePoint, -0.01f, -0.01f, 0}};
  THammerParams p;
  p.level = 0.5f;
  p.radiusX = p.radiusY = 20 * kHammerBenchCell;
  p.variationX = p.variationY = 0;
  p.spacingX = p.spacingY = 36 * kHammerBenchCell;
  p.seed = 3;
  int error = 0;
  auto wholeRun = [&] {
    ComputeHammerRelief(p, false);
    if (ErrorCode != 0) error = ErrorCode;
    return ErrorCode;
  };
  auto wholePrepare = [&] {
    WriteFlatHammerRelief();
    WriteVectorRecords(kVectorStoreName, square, std::size(square), false);
  };
  auto frameRun = [] {
    TReliefGrid g;
    int rowIndex = 0;
    if (OpenReliefWorkBuffer(g, rowIndex)) CloseReliefWorkBuffer(g, 0, 4);
    return ErrorCode;
  };
  wholePrepare();
  wholeRun();
  const int64_t raised = RaisedHammerCells();
  std::vector<int16_t> from(size_t(std::max<int64_t>(raised, 1)), 7), to(from.size());
  auto copyRun = [&] {
    std::memcpy(to.data(), from.data(), to.size() * 2);
    benchmark::ClobberMemory();
    std::memcpy(to.data(), from.data(), to.size() * 2);
    benchmark::ClobberMemory();
    return int(to[0]);
  };
  // Paired rounds: the whole computation, the work buffer's open and close,
  // the copy; the field of a round is the first less the second.
  benchsupport::TPairedTimes field;
  std::vector<double> wholeMs, frameMs;
  for (int round = 0; round < 3; ++round) {
    wholePrepare();
    const benchsupport::TRunTimes w = benchsupport::TimeOnce(wholeRun);
    WriteFlatHammerRelief();
    const benchsupport::TRunTimes f = benchsupport::TimeOnce(frameRun);
    field.ours.push_back({w.wallMs - f.wallMs, w.cpuMs - f.cpuMs});
    field.theirs.push_back(benchsupport::TimeOnce(copyRun));
    wholeMs.push_back(w.wallMs), frameMs.push_back(f.wallMs);
  }
  const benchsupport::TMinMedian whole = benchsupport::MinMedian(wholeMs), frame = benchsupport::MinMedian(frameMs);
  std::printf("hammer %d x %d cells, %lld raised: whole %.1f / %.1f ms, work buffer open and close %.1f / %.1f ms "
              "(min / median)\n",
              kHammerBenchSide, kHammerBenchSide, static_cast<long long>(raised), whole.min, whole.median, frame.min,
              frame.median);
  benchsupport::PrintPairedRounds("field beside a memcpy of each raised cell twice", field, kHammerBenchGoal);
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}
