// The Trotec laser output and the DATRON macro writer on a job of 1,000,000
// records into a file, each beside a plain buffered write of the bytes it
// wrote, in the same run. The goal: each writer at 25 % of the plain
// write's speed or better (plain time / writer time >= 0.25, the median of
// seven paired rounds: a round takes 50 ms, and on a busy machine one
// round in three can be slowed by another's work); a missed goal is
// printed, the program ends with 1 only when a writer leaves no output.
//
// The writers run as the user runs them after their dialogs: the laser
// places the job on the table (a work file), then writes the stream; the
// DATRON writer streams its text into the whole-file save of the ".MCR".
// The folder lies on a memory file system (/dev/shm) where there is one:
// the flush to the disk that ends every save of a user's file is the
// disk's time, not the writer's, and the plain write makes none.
//
// Headless, with the view fitted to the job, so that the writers' trace is
// drawn as the user sees it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_tool_job.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "machine/datron_macro.h"
#include "machine/laser_output.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "view/view_transform.h"

namespace {

constexpr int64_t kRecords = 1000000;
constexpr double kGoal = 0.25;
constexpr int kRounds = 7;
std::string Folder;

// The benchmark folder on the memory file system when there is one.
std::string EnterMemoryFolder() {
  const std::string folder = benchsupport::EnterBenchFolder();
  char pattern[] = "/dev/shm/torv_bench_XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm") || mkdtemp(pattern) == nullptr) return folder;
  std::filesystem::copy_file(folder + "/script.txt", std::string(pattern) + "/script.txt");
  setenv("TORV_SCRIPT", (std::string(pattern) + "/script.txt").c_str(), 1);
  plat::SetCurrentFolder(plat::DosPathOf(pattern));
  std::filesystem::remove_all(folder);
  return pattern;
}

int64_t Bytes(const std::string& name) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(Folder + "/" + name, ec);
  return ec ? 0 : int64_t(n);
}

// Each run writes a new file: the old one is removed first, untimed in
// the rounds, so that no run pays for freeing another's pages.
void Remove(const char* name) { std::filesystem::remove(Folder + "/" + name); }

int64_t LaserOnce() {
  WriteLaserJob("JOB.TMP", "LASER.PLT", 1);
  return Bytes("LASER.PLT");
}
int64_t DatronOnce() { return WriteDatronMacroFile("JOB.TMP", true, "DATRON.MCR") ? Bytes("DATRON.MCR") : -1; }
int64_t PlainOnce(const char* name) {
  return benchsupport::CopyThroughPlainBuffer(Folder + "/" + name, Folder + "/PLAIN.TXT") ? Bytes("PLAIN.TXT") : -1;
}

void BM_LaserSpeedy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LaserOnce());
  state.SetBytesProcessed(state.iterations() * Bytes("LASER.PLT"));
  state.counters["output_MB"] = double(Bytes("LASER.PLT")) / 1e6;
}
void BM_LaserPlainWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainOnce("LASER.PLT"));
  state.SetBytesProcessed(state.iterations() * Bytes("LASER.PLT"));
}
void BM_DatronMacro(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DatronOnce());
  state.SetBytesProcessed(state.iterations() * Bytes("DATRON.MCR"));
  state.counters["output_MB"] = double(Bytes("DATRON.MCR")) / 1e6;
}
void BM_DatronPlainWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainOnce("DATRON.MCR"));
  state.SetBytesProcessed(state.iterations() * Bytes("DATRON.MCR"));
}

BENCHMARK(BM_LaserSpeedy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LaserPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DatronMacro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DatronPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Paired rounds of the writer and the plain write of its bytes; the
// speed ratio of a round is plain time / writer time. False when the writer
// left no output; the verdict is judged on the median CPU ratio.
bool PairedRounds(const char* label, const char* output, int64_t (*writer)()) {
  std::vector<double> ours, plain, wallRatio, cpuRatio;
  bool wrong = false;
  for (int round = 0; round < kRounds; ++round) {
    Remove(output);
    const benchsupport::TRunTimes a = benchsupport::TimeOnce(writer);
    wrong = wrong || Bytes(output) <= 0;
    Remove("PLAIN.TXT");
    const benchsupport::TRunTimes b = benchsupport::TimeOnce([output] { return PlainOnce(output); });
    ours.push_back(a.wallMs);
    plain.push_back(b.wallMs);
    wallRatio.push_back(b.wallMs / a.wallMs);
    cpuRatio.push_back(b.cpuMs / std::max(a.cpuMs, 1e-3));
  }
  const benchsupport::TMinMedian o = benchsupport::MinMedian(ours), p = benchsupport::MinMedian(plain),
                                 w = benchsupport::MinMedian(wallRatio), c = benchsupport::MinMedian(cpuRatio);
  std::printf("%s (%.1f MB): writer %.1f / %.1f ms (min / median of %d), plain write %.1f / %.1f ms; speed ratio "
              "wall %.3f / %.3f, CPU %.3f / %.3f (goal: median CPU >= %.2f: %s); load %.1f\n",
              label, double(Bytes(output)) / 1e6, o.min, o.median, kRounds, p.min, p.median, w.min, w.median, c.min,
              c.median, kGoal, c.median >= kGoal ? "met" : "missed", benchsupport::LoadAverage());
  if (wrong) std::printf("%s: the writer left no output\n", label);
  return !wrong;
}

}  // namespace

int main(int argc, char** argv) {
  Folder = EnterMemoryFolder();
  // The message file in the program folder: the writers' prompt lines read
  // it, and a read of a file never opened would leave its error code.
  benchsupport::OpenBenchMessages(Folder, TORV_MESSAGE_FILE_DIR);
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchsupport::OpenBenchDrawingWindow();
  TExtentsPair job = {{1, 0, 0}, {5, 500, 32}};
  FitViewToExtent(job);
  delete ParamImage;
  ParamImage = new TParameterImage{};
  WritePlotterSettingsDefaults();
  LayoutArea = {{1, 0, 0}, {5, 1000, 1000}};
  PlotterEscapeHook = [] { return false; };
  DatronEscapeHook = [] { return false; };
  benchsupport::WriteBenchToolJob(Folder + "/JOB.TMP", kRecords);
  std::printf("job: %s/JOB.TMP (%lld records)\n", Folder.c_str(), static_cast<long long>(kRecords));
  benchsupport::RunBenchmarks(argc, argv);
  const bool laser = PairedRounds("laser (Trotec Speedy)", "LASER.PLT", LaserOnce);
  const bool datron = PairedRounds("DATRON macro", "DATRON.MCR", DatronOnce);

  const int code = benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
  return code != 0 ? code : (laser && datron ? 0 : 1);
}
