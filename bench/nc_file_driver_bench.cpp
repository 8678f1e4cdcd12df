// The NC file of machine type 3 (dialect 0) for a job of 1,000,000 moves,
// beside the formatting floor: the same coordinates formatted with
// std::to_chars at three decimals into a 64 kB buffer written whole, as the
// driver writes its blocks.
//
// BM_NcFileJobRun: the whole machine run (RunMachineJob: job file read in
// blocks, placement, progress window, the driver) into "AUSGABE.TXT".
// BM_NcFileDriverMoves: the driver alone, 1,000,000 feed moves through
// MoveTo. "ratio" is the time over the floor's (the goal is at most 1.5).
// After them, three paired rounds of each beside the floor (alternating,
// min and median of the ratios by wall and CPU time, the load printed);
// a run that leaves an error status or no output exits 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/machine_settings.h"
#include "platform/files.h"

namespace {

constexpr int kMoves = 1000000;
std::string Folder;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct TPoint {
  float x, y, z;
};

TPoint MoveAt(int i) {
  const double a = i * 0.01;
  return {float(50 + 40 * std::cos(a) + i * 1e-4), float(50 + 40 * std::sin(a * 1.3)),
          float(1.0 + 0.5 * std::sin(a * 0.1))};
}

void PrepareFolder() {
  if (!Folder.empty()) return;
  Folder = benchsupport::EnterMachineRunFolder("/tmp/torv_bench_ncfile_XXXXXX");
  std::vector<TVectorRecord> r = benchsupport::BenchMovesJobHead();
  for (int i = 0; i < kMoves; ++i) {
    const TPoint p = MoveAt(i);
    r.push_back({12, p.x, p.y, p.z});
  }
  benchsupport::WriteBenchJob(Folder + "/BENCHJOB.TMP", r);
}

TMachineRecord NcMachine() {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = 3;
  r.ncDialect = 0;
  benchsupport::MakeBenchRunMachine(r);
  SetFieldText(r.driverOutputFile, sizeof r.driverOutputFile, "AUSGABE.TXT");
  return r;
}

// The floor: " X", " Y", " Z" and the three numbers of every move, to_chars
// at three decimals, in 64 kB writes.
double FloorSeconds() {
  const int64_t start = NowNs();
  std::FILE* out = std::fopen((Folder + "/FLOOR.TXT").c_str(), "wb");
  std::vector<char> buffer(65536);
  size_t used = 0;
  for (int i = 0; i < kMoves; ++i) {
    const TPoint p = MoveAt(i);
    if (used + 64 > buffer.size()) {
      std::fwrite(buffer.data(), 1, used, out);
      used = 0;
    }
    char* at = buffer.data() + used;
    char* end = buffer.data() + buffer.size();
    const double words[3] = {p.x, p.y, -double(p.z)};
    const char* letters[3] = {"G1 X", " Y", " Z"};
    for (int k = 0; k < 3; ++k) {
      for (const char* l = letters[k]; *l != '\0'; ++l) *at++ = *l;
      at = std::to_chars(at, end, words[k], std::chars_format::fixed, 3).ptr;
    }
    *at++ = '\r';
    *at++ = '\n';
    used = size_t(at - buffer.data());
  }
  std::fwrite(buffer.data(), 1, used, out);
  std::fclose(out);
  return double(NowNs() - start) / 1e9;
}

// The counters of one timed run beside the floor.
void Count(benchmark::State& state, double seconds, double floor) {
  state.counters["run_s"] = seconds;
  state.counters["floor_s"] = floor;
  state.counters["ratio"] = seconds / floor;
  state.counters["bytes"] = double(std::filesystem::file_size(Folder + "/AUSGABE.TXT"));
  state.counters["machine_status"] = MachineStatus;
}

// The driver run of the moves: open, the feed, every move, the finish.
void DriveMoves(TMachineRecord& r) {
  OpenMachine(r, nullptr);
  SetFeedXY(r, 25.0f);
  for (int i = 0; i < kMoves; ++i) {
    const TPoint p = MoveAt(i);
    MoveTo(r, false, p.x, p.y, p.z);
  }
  FinishMachineRun(r);
}

void BM_NcFileJobRun(benchmark::State& state) {
  PrepareFolder();
  const double floor = FloorSeconds();
  for (auto _ : state) {
    TMachineJob job;
    job.JobFileName = "BENCHJOB.TMP";
    PrepareMachineJob(job, false, 0.0f);
    TMachineRecord r = NcMachine();
    MachineStatus = 0;
    const int64_t start = NowNs();
    RunMachineJob(job, true, r);
    Count(state, double(NowNs() - start) / 1e9, floor);
    FreeMachineJob(job);
  }
}
BENCHMARK(BM_NcFileJobRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NcFileDriverMoves(benchmark::State& state) {
  PrepareFolder();
  const double floor = FloorSeconds();
  for (auto _ : state) {
    TMachineRecord r = NcMachine();
    MachineStatus = 0;
    const int64_t start = NowNs();
    DriveMoves(r);
    Count(state, double(NowNs() - start) / 1e9, floor);
  }
}
BENCHMARK(BM_NcFileDriverMoves)->Unit(benchmark::kMillisecond)->Iterations(1);

bool gWrongResult = false;

// The output's size after a run; a run with an error status or no output
// is a wrong result.
void CheckRun() {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(Folder + "/AUSGABE.TXT", ec);
  if (ec || bytes == 0 || MachineStatus != 0) gWrongResult = true;
}

int JobRunOnce() {
  TMachineJob job;
  job.JobFileName = "BENCHJOB.TMP";
  PrepareMachineJob(job, false, 0.0f);
  TMachineRecord r = NcMachine();
  MachineStatus = 0;
  RunMachineJob(job, true, r);
  FreeMachineJob(job);
  CheckRun();
  return MachineStatus;
}

int DriverMovesOnce() {
  TMachineRecord r = NcMachine();
  MachineStatus = 0;
  DriveMoves(r);
  CheckRun();
  return MachineStatus;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrepareFolder();
  const benchsupport::TMinMedian job =
      benchsupport::ReportPairedRounds("NC file job run beside the formatting floor", JobRunOnce, FloorSeconds, 3, 1.5);
  const benchsupport::TMinMedian driver =
      benchsupport::ReportPairedRounds("driver moves beside the formatting floor", DriverMovesOnce, FloorSeconds, 3, 1.5);
  if (gWrongResult) std::printf("a run left an error status or no output\n");
  std::error_code ec;
  std::filesystem::remove_all(Folder, ec);
  return gWrongResult || !(job.median > 0 && driver.median > 0) ? 1 : 0;
}
