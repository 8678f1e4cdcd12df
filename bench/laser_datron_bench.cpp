// The Trotec laser output and the DATRON macro writer on a job of 1,000,000
// records into a file, each beside a plain buffered write of the bytes it
// wrote (the goal: the writer at 25 % of the plain write's MB/s or better).
// Runs in a fresh temporary folder, headless, with the view fitted to the
// job, so that the writers' trace is drawn as the user sees it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "machine/datron_macro.h"
#include "machine/laser_output.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "model/vector_records.h"
#include "view/view_transform.h"

namespace {

constexpr int64_t kRecords = 1000000;
std::string Folder;

// One tool, then contours of 100 records (a start and 99 line points).
void WriteJob(const std::string& hostPath, int64_t count) {
  std::vector<TVectorRecord> records = {{150, 3, 1.5f, 0}, {151, 0, 0, 0},    {152, 0, 0, 0},    {153, 0, 0, 0},
                                        {154, 0, 0, 0},    {155, 0, 0, 0.5f}, {156, 1.2f, 2, 5}, {157, 18000, 0, 1}};
  for (int64_t i = int64_t(records.size()); i < count; ++i) {
    const float x = float(i % 4000) * 0.125f, y = float((i / 4000) % 4000) * 0.125f;
    records.push_back(TVectorRecord{uint8_t(i % 100 == 0 ? 11 : 10), x, y, 0.0f});
  }
  std::ofstream(hostPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 13));
}

int64_t Bytes(const std::string& name) { return int64_t(std::filesystem::file_size(Folder + "/" + name)); }

void BM_LaserSpeedy(benchmark::State& state) {
  for (auto _ : state) WriteLaserJob("JOB.TMP", "LASER.PLT", 1);
  state.SetBytesProcessed(state.iterations() * Bytes("LASER.PLT"));
  state.counters["output_MB"] = double(Bytes("LASER.PLT")) / 1e6;
}

void BM_DatronMacro(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    WriteDatronMacroText("JOB.TMP", true, text);
    std::FILE* to = std::fopen((Folder + "/DATRON.MCR").c_str(), "wb");
    if (to == nullptr) {
      state.SkipWithError("cannot open the output");
      break;
    }
    std::fwrite(text.data(), 1, text.size(), to);
    std::fclose(to);
    bytes = int64_t(text.size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["output_MB"] = double(bytes) / 1e6;
}

void PlainWrite(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    if (!benchsupport::CopyThroughPlainBuffer(Folder + "/" + name, Folder + "/PLAIN.TXT")) {
      state.SkipWithError("cannot open the output");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(name));
}

void BM_LaserPlainWrite(benchmark::State& state) { PlainWrite(state, "LASER.PLT"); }
void BM_DatronPlainWrite(benchmark::State& state) { PlainWrite(state, "DATRON.MCR"); }

BENCHMARK(BM_LaserSpeedy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LaserPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatronMacro)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatronPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  // The message file in the program folder: the writers' prompt lines read
  // it, and a read of a file never opened would leave its error code.
  setenv("TORV_HOME", Folder.c_str(), 1);
  std::error_code ec;
  std::filesystem::copy_file(std::string(TORV_MESSAGE_FILE_DIR) + "/TORV.TX0", Folder + "/TORV.TX0", ec);
  OpenMessageFile();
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
  WriteJob(Folder + "/JOB.TMP", kRecords);
  std::printf("job: %s/JOB.TMP (%lld records)\n", Folder.c_str(), static_cast<long long>(kRecords));
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}
