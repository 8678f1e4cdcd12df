// The DXF reader and the whole import on a generated R12 drawing of
// 1,000,000 entities (lines, arcs, circles, bulged polylines of four
// vertices and inserts of a block of 20 entities), beside a plain
// std::from_chars parse of the same file's group codes and numbers in the
// same run: the reader's cost over reading the numbers at all. The import
// runs with the joining declined; the joining of the line pieces is timed
// on its own at three sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "exchange/dxf_import.h"
#include "exchange/dxf_parser.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "platform/script.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int kEntities = 1000000;

void Pair(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += "\r\n";
  out += value;
  out += "\r\n";
}

void Num(std::string& out, int code, double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  Pair(out, code, buffer);
}

std::string MakeDrawing(int entities) {
  std::string s;
  s.reserve(size_t(entities) * 90);
  Pair(s, 0, "SECTION"), Pair(s, 2, "TABLES"), Pair(s, 0, "LAYER"), Pair(s, 2, "0"), Pair(s, 6, "CONTINUOUS");
  Pair(s, 0, "ENDSEC"), Pair(s, 0, "SECTION"), Pair(s, 2, "BLOCKS"), Pair(s, 0, "BLOCK"), Pair(s, 2, "B20");
  Num(s, 10, 0), Num(s, 20, 0);
  for (int i = 0; i < 20; ++i) {
    Pair(s, 0, "LINE"), Pair(s, 8, "0");
    Num(s, 10, i), Num(s, 20, 0), Num(s, 11, i), Num(s, 21, 1);
  }
  Pair(s, 0, "ENDBLK"), Pair(s, 0, "ENDSEC"), Pair(s, 0, "SECTION"), Pair(s, 2, "ENTITIES");
  int made = 0;
  for (int i = 0; made < entities; ++i) {
    const double x = i % 1000, y = i / 1000;
    switch (i % 5) {
      case 0:
        Pair(s, 0, "LINE"), Pair(s, 8, "0"), Num(s, 10, x), Num(s, 20, y), Num(s, 11, x + 0.5), Num(s, 21, y + 0.5);
        made += 1;
        break;
      case 1:
        Pair(s, 0, "ARC"), Pair(s, 8, "0"), Num(s, 10, x), Num(s, 20, y), Num(s, 40, 0.4), Num(s, 50, 10),
            Num(s, 51, 200);
        made += 1;
        break;
      case 2:
        Pair(s, 0, "CIRCLE"), Pair(s, 8, "0"), Num(s, 10, x), Num(s, 20, y), Num(s, 40, 0.3);
        made += 1;
        break;
      case 3:
        Pair(s, 0, "POLYLINE"), Pair(s, 8, "0"), Pair(s, 66, "1"), Pair(s, 70, "1");
        for (int v = 0; v < 4; ++v) {
          Pair(s, 0, "VERTEX"), Pair(s, 8, "0"), Num(s, 10, x + (v == 1 || v == 2) * 0.5), Num(s, 20, y + (v >= 2) * 0.5);
          if (v == 0) Num(s, 42, 0.4);
        }
        Pair(s, 0, "SEQEND");
        made += 4;
        break;
      default:
        Pair(s, 0, "INSERT"), Pair(s, 8, "0"), Pair(s, 2, "B20"), Num(s, 10, x), Num(s, 20, y), Num(s, 50, 15);
        made += 20;
        break;
    }
  }
  Pair(s, 0, "ENDSEC"), Pair(s, 0, "EOF");
  return s;
}

std::string gDrawing;
std::string gHostPath;
std::string gFolder;
double gJoinWallMs = 0, gJoinCpuMs = 0;

uint8_t ParseOnce() {
  uint8_t flags = 0, error = 0;
  ParseDxfFile("BENCH.DXF", "VekAR3.TMP", "VekAR2.TMP", flags, error, "Linetype.TMP");
  return error;
}

void BM_ParseDxfFile(benchmark::State& state) {
  for (auto _ : state) {
    if (ParseOnce() != 0) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gDrawing.size()));
}
BENCHMARK(BM_ParseDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawing files an import adds to, emptied before each run.
void EmptyDrawing() {
  for (int n = 0; n <= HighestLayer; ++n) DeleteFileIfExists(BuildLayerFileName(n));
  for (const char* name : {"HS01.TMP", kDxfVectorFile, kDxfTextFile, kDxfLineTypeFile, kDxfStoreFile})
    DeleteFileIfExists(name);
  RecountAllLayerRecords();
}

// The whole import, joining declined (not asked): reading, curves to line
// points, line types, layers, texts, zoom.
bool ImportOnce() {
  ErrorCode = 0;
  ImportDxfFile("BENCH.DXF", 0);
  return ErrorCode == 0 && GetFileByteSize(BuildLayerFileName(0)) > 0;
}

void BM_ImportDxfFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyDrawing();
    state.ResumeTiming();
    if (!ImportOnce()) state.SkipWithError("import failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gDrawing.size()));
}
BENCHMARK(BM_ImportDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The line points the import would join, made from a drawing of
// `entities` entities and kept apart, so that each joining starts from the
// same store.
void PrepareJoining(int entities) {
  std::ofstream(gFolder + "/JOIN.DXF", std::ios::binary) << MakeDrawing(entities);
  EmptyDrawing();
  uint8_t flags = 0, error = 0;
  ParseDxfFile("JOIN.DXF", kDxfVectorFile, kDxfTextFile, flags, error, kDxfLineTypeFile);
  ConvertCurvesToLines(kDxfVectorFile, kDxfStoreFile, GetCurrentLayerColour(), 0);
  ExpandLineTypes();
  std::filesystem::copy_file(gFolder + "/" + kDxfStoreFile, gFolder + "/JOIN.KEEP",
                             std::filesystem::copy_options::overwrite_existing);
}

// One joining (asked and answered yes) of the kept store; its records.
int64_t JoinOnce() {
  std::filesystem::copy_file(gFolder + "/JOIN.KEEP", gFolder + "/" + kDxfStoreFile,
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(gFolder + "/script.txt") << "key y\n";
  plat::ResetScript();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu0 = std::clock();
  JoinImportedContours(1);
  gJoinCpuMs = 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  gJoinWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return GetFileByteSize(kDxfStoreFile);
}

// The joining's growth: time per entity at 1x, 2x and 8x of 125,000
// entities, min and median of 3 (goal: 8x within 1.5x of 1x).
bool PrintJoiningGrowth() {
  double perAt1 = 0, perCpuAt1 = 0;
  bool ok = true;
  for (const int factor : {1, 2, 8}) {
    const int entities = 125000 * factor;
    PrepareJoining(entities);
    std::vector<double> wall, cpu;
    for (int k = 0; k < 3; ++k) {
      if (JoinOnce() <= 0) ok = false;
      wall.push_back(gJoinWallMs);
      cpu.push_back(gJoinCpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const double per = 1e6 * wall[0] / entities, perCpu = 1e6 * cpu[0] / entities;
    if (factor == 1) perAt1 = per, perCpuAt1 = perCpu;
    std::printf("joining %dx: %d entities, min / median %.1f / %.1f ms (CPU %.1f / %.1f), %.1f ns per entity "
                "(CPU %.1f), per entity / 1x %.2f (CPU %.2f; goal <= 1.5)\n",
                factor, entities, wall[0], wall[1], cpu[0], cpu[1], per, perCpu, per / perAt1, perCpu / perCpuAt1);
  }
  return ok;
}

// Reading the file and converting every code and number line, nothing more.
double FromCharsOnce() {
  // One read of the whole file into memory, as the reader takes it.
  std::string bytes;
  if (FILE* in = std::fopen(gHostPath.c_str(), "rb")) {
    std::fseek(in, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
  }
  double sum = 0;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  bool codeLine = true;
  int code = 0;
  while (p < end) {
    const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
    if (!eol) eol = end;
    const char* stop = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
    if (codeLine) {
      std::from_chars(p, stop, code);
    } else if (code >= 10 && code < 999) {
      double v = 0;
      std::from_chars(p, stop, v);
      sum += v;
    }
    codeLine = !codeLine;
    p = eol + 1;
  }
  return sum;
}

void BM_FromCharsOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsOnce());
  state.SetBytesProcessed(state.iterations() * int64_t(gDrawing.size()));
}
BENCHMARK(BM_FromCharsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The message file, for the joining's question, in the program folder; a
  // default start: the parameter defaults, the arc sampling of a fresh
  // program folder, the graphic window.
  const std::string folder = benchsupport::StartImportBench(TORV_MESSAGE_FILE_DIR);
  gFolder = folder;
  ArcResolutionWord = 20;
  ArcPointsPerRadian = float(12.0 / M_PI);
  ArcStepAngle = 80.0f;
  benchsupport::OpenBenchDrawingWindow();
  gDrawing = MakeDrawing(kEntities);
  std::ofstream(folder + "/BENCH.DXF", std::ios::binary) << gDrawing;
  gHostPath = folder + "/BENCH.DXF";
  std::printf("drawing: %s/BENCH.DXF (%zu bytes, %d entities)\n", folder.c_str(), gDrawing.size(), kEntities);
  benchsupport::RunBenchmarks(argc, argv);
  bool imported = true;
  benchsupport::ReportPairedRounds("reader beside the from_chars parse", ParseOnce, FromCharsOnce, 3, 0);
  benchsupport::ReportPairedRounds(
      "whole import beside the from_chars parse", [&imported] { return imported = ImportOnce() && imported; },
      EmptyDrawing, FromCharsOnce, [] {}, 3, 0);
  if (!imported) std::printf("an import failed\n");
  const bool joined = PrintJoiningGrowth();
  if (!joined) std::printf("joining failed\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", joined && imported ? ErrorCode : 1);
}
