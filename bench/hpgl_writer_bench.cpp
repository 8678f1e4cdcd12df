// The HPGL-family writer on a job of 1,000,000 records as HPGL (2D) and as
// PERITEC (3D) into a file, each beside a plain buffered write of the same
// bytes and beside the least work any writer of these lines does
// (LeastWork: read, round, format, trace). The goal is the writer at half
// the MB/s of the least work or better: a copy of finished bytes runs at
// the page cache's speed, which no text formatter reaches (the least work
// itself makes a tenth of it), so that copy is shown but is no yardstick.
// And as HPGL (2D) to the port on a simulated 115200-baud line with
// XON/XOFF (bench/simulated_serial_line.h): "idle_pct" is the share of the
// time from the first byte to the last that the line sent nothing although
// the machine could take bytes (the goal is under 1).
//
// Runs in a fresh temporary folder, headless, with the view fitted to the
// job, so that its trace is drawn into the headless frame buffer as the
// user sees it on the screen.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_tool_job.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "bench/simulated_serial_line.h"
#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "machine/hpgl_moves.h"
#include "machine/hpgl_writer.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "machine/serial_port.h"
#include "model/vector_records.h"
#include "view/view_transform.h"

namespace {

constexpr int64_t kRecords = 1000000;
constexpr int64_t kPortRecords = 100000;  // about 1.4 MB: two simulated minutes of the line
std::string Folder;

int64_t Bytes(const std::string& name) { return int64_t(std::filesystem::file_size(Folder + "/" + name)); }

int WriteOnce(THpglVariant variant, const char* name) {
  TPlotterSettings settings;
  LoadPlotterSettings(settings);
  THpglJobState* st = new THpglJobState;
  InitHpglJobState(*st, variant, settings);
  st->outputName = name;
  RunHpglJob(*st, "JOB.TMP");
  delete st;
  return ErrorCode;
}

void RunVariant(benchmark::State& state, THpglVariant variant, const char* name) {
  for (auto _ : state) WriteOnce(variant, name);
  state.SetBytesProcessed(state.iterations() * Bytes(name));
  state.counters["output_MB"] = double(Bytes(name)) / 1e6;
}

// The same bytes through a plain 64 kB stdio buffer.
bool PlainOnce(const char* name) {
  return benchsupport::CopyThroughPlainBuffer(Folder + "/" + name, Folder + "/PLAIN.TXT");
}

void PlainWrite(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    if (!PlainOnce(name)) {
      state.SkipWithError("cannot open the output");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(name));
}

// The least any writer of these lines does: the job read in the writer's
// blocks, every point rounded to plotter units as the writer rounds and
// written as "PDx y;" (PERITEC (3D): "MRdx dy dz;" from the carried
// position) and the line end, through std::to_chars into the writer's
// 64 kB blocks, and its trace drawn on the screen as every writer draws
// it; no Esc poll, no state of a variant.
// The least work's bytes, -1 when a file cannot be opened.
int64_t LeastWorkOnce(bool relative) {
  TPlotterSettings settings;
  LoadPlotterSettings(settings);
  const double unit = settings.PlotterUnit;
  const char sep = settings.CoordSeparator;
  static std::vector<TVectorRecord> block(kHpglBlockRecords);
  static std::vector<char> out(kHpglFileBufferSize);
  std::FILE* in = std::fopen((Folder + "/JOB.TMP").c_str(), "rb");
  std::FILE* to = std::fopen((Folder + "/LEAST.TXT").c_str(), "wb");
  if (in == nullptr || to == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (to != nullptr) std::fclose(to);
    return -1;
  }
  std::setvbuf(to, nullptr, _IONBF, 0);
  int64_t bytes = 0;
  size_t count = 0, got = 0;
  int64_t atX = 0, atY = 0, atZ = 0;
  while ((got = std::fread(block.data(), kVectorRecordSize, block.size(), in)) > 0) {
    SetDrawColorAndMode(13, 13);
    for (size_t i = 0; i < got; ++i) {
      if (block[i].type == 11) MoveToWorldPoint(block[i].x, block[i].y);
      else LineToWorldPoint(block[i].x, block[i].y);
      if (count > out.size() - 80) {
        std::fwrite(out.data(), 1, count, to);
        bytes += int64_t(count);
        count = 0;
      }
      char* p = out.data() + count;
      char* const end = out.data() + out.size();
      const int64_t sx = HpglRound(block[i].x / unit), sy = HpglRound(block[i].y / unit);
      const int64_t sz = HpglRound(block[i].z / unit);
      *p++ = relative ? 'M' : 'P';
      *p++ = relative ? 'R' : 'D';
      p = std::to_chars(p, end, relative ? sx - atX : sx).ptr;
      *p++ = sep;
      p = std::to_chars(p, end, relative ? sy - atY : sy).ptr;
      if (relative) {
        *p++ = sep;
        p = std::to_chars(p, end, sz - atZ).ptr;
      }
      *p++ = ';';
      *p++ = '\r';
      *p++ = '\n';
      atX = sx;
      atY = sy;
      atZ = sz;
      count = size_t(p - out.data());
    }
  }
  std::fwrite(out.data(), 1, count, to);
  bytes += int64_t(count);
  std::fclose(in);
  std::fclose(to);
  return bytes;
}

void LeastWork(benchmark::State& state, bool relative) {
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = LeastWorkOnce(relative);
    if (bytes < 0) {
      state.SkipWithError("cannot open the files");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["output_MB"] = double(bytes) / 1e6;
}

// Paired rounds of the writer, the plain write of its bytes and the least
// work in turn. The goal (the writer's MB/s at least half the least
// work's) is a time ratio of at most twice their bytes' ratio.
void ReportVariant(const char* label, THpglVariant variant, const char* name, bool relative) {
  benchsupport::TPairedTimes plain, least;
  int64_t leastBytes = 0;
  for (int round = 0; round < 3; ++round) {
    const benchsupport::TRunTimes w = benchsupport::TimeOnce([&] { return WriteOnce(variant, name); });
    plain.ours.push_back(w), least.ours.push_back(w);
    plain.theirs.push_back(benchsupport::TimeOnce([&] { return PlainOnce(name); }));
    least.theirs.push_back(benchsupport::TimeOnce([&] { return leastBytes = LeastWorkOnce(relative); }));
  }
  std::printf("%s:\n", label);
  benchsupport::PrintPairedRounds("writer beside a plain write of its bytes", plain, 0);
  const double goal = leastBytes > 0 ? 2.0 * double(Bytes(name)) / double(leastBytes) : 0.0;
  benchsupport::PrintPairedRounds("writer beside the least work (time)", least, goal);
}

void BM_Hpgl2d(benchmark::State& state) { RunVariant(state, -1, "HPGL2D.PLT"); }
void BM_Hpgl2dPlainWrite(benchmark::State& state) { PlainWrite(state, "HPGL2D.PLT"); }
void BM_Hpgl2dLeastWork(benchmark::State& state) { LeastWork(state, false); }
void BM_Peritec3d(benchmark::State& state) { RunVariant(state, 0, "PERITEC.PLT"); }
void BM_Peritec3dPlainWrite(benchmark::State& state) { PlainWrite(state, "PERITEC.PLT"); }
void BM_Peritec3dLeastWork(benchmark::State& state) { LeastWork(state, true); }
// HPGL (2D) to COM1 at 115200 baud, 8N1, XON/XOFF, on the simulated line.
void BM_Hpgl2dToASimulatedLine(benchmark::State& state) {
  TPlotterSettings settings;
  LoadPlotterSettings(settings);
  settings.OutputTarget = 'N';
  settings.ComPort = 1;
  settings.BaudRate = 115200;
  settings.Parity = 'N';
  settings.StopBits = 1;
  settings.DataBits = 8;
  settings.Handshake = 3;
  settings.CharDelay = 0;
  for (auto _ : state) {
    benchsupport::TSimulatedLine line;
    plat::TSerialLine* previous = SerialLine;
    SerialLine = &line;
    THpglJobState* st = new THpglJobState;
    InitHpglJobState(*st, -1, settings);
    RunHpglJob(*st, "PORTJOB.TMP");
    delete st;
    line.Drain();
    SerialLine = previous;
    const double runUs = line.TotalUs() - line.firstByteUs;
    state.counters["idle_pct"] = 100.0 * (line.idleUs - line.idleAtFirstByteUs) / runUs;
    state.counters["xoff_pct"] = 100.0 * line.stoppedUs / runUs;
    state.counters["line_s"] = runUs / 1e6;
    state.counters["bytes"] = double(line.bytes);
    state.counters["overflows"] = double(line.overflows);
    state.counters["serial_status"] = SerialStatus;
  }
}

BENCHMARK(BM_Hpgl2d)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hpgl2dPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hpgl2dLeastWork)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Peritec3d)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Peritec3dPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Peritec3dLeastWork)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hpgl2dToASimulatedLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::StartDrawingBench();
  TExtentsPair job = {{1, 0, 0}, {5, 500, 32}};
  FitViewToExtent(job);
  delete ParamImage;
  ParamImage = new TParameterImage{};
  WritePlotterSettingsDefaults();
  PlotterEscapeHook = [] { return false; };
  benchsupport::WriteBenchToolJob(Folder + "/JOB.TMP", kRecords);
  benchsupport::WriteBenchToolJob(Folder + "/PORTJOB.TMP", kPortRecords);
  std::printf("job: %s/JOB.TMP (%lld records)\n", Folder.c_str(), static_cast<long long>(kRecords));
  benchsupport::RunBenchmarks(argc, argv);
  ReportVariant("HPGL (2D)", -1, "HPGL2D.PLT", false);
  ReportVariant("PERITEC (3D)", 0, "PERITEC.PLT", true);
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}
