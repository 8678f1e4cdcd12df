// The TrueType import of DejaVu Sans (tables read, every code 32 .. 255
// converted, the font written aside and put in place) beside FreeType
// loading the same file and decomposing the same glyphs into records in
// memory, in the same run; the import should take at most three times
// FreeType's time. The import's durable save (flush of the file and of its
// folder), which FreeType's side has no counterpart for, is timed alone too.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/truetype_import.h"

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
bool gWrongResult = false;

int64_t ImportOnce() {
  int result = -1;
  ConvertTrueTypeToHze(plat::DosPathOf(kDejaVuSans), "DEJAVU.HZE", result);
  if (result != kTrueTypeDone) gWrongResult = true;
  return plat::FileSizeBytes("DEJAVU.HZE");
}

// FreeType's outlines as records in memory, as the import produces them:
// a start, then line points, the control points of conics and cubics and
// their end points (type codes of the program's font records).
struct TOutlineSink {
  std::vector<TVectorRecord> records;
};
void Put(void* user, uint8_t type, const FT_Vector* p) {
  static_cast<TOutlineSink*>(user)->records.push_back(TVectorRecord{type, float(p->x), float(p->y), 0.0f});
}
int Move(const FT_Vector* to, void* user) { return Put(user, 11, to), 0; }
int Line(const FT_Vector* to, void* user) { return Put(user, 10, to), 0; }
int Conic(const FT_Vector* c, const FT_Vector* to, void* user) { return Put(user, 25, c), Put(user, 26, to), 0; }
int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  return Put(user, 14, c1), Put(user, 15, c2), Put(user, 16, to), 0;
}

// FreeType: the face opened, each code's glyph loaded unscaled and its
// outline decomposed into records.
long FreeTypeOnce() {
  FT_Library lib;
  FT_Face face;
  TOutlineSink sink;
  sink.records.reserve(65536);
  if (FT_Init_FreeType(&lib) != 0) return -1;
  if (FT_New_Face(lib, kDejaVuSans, 0, &face) == 0) {
    const FT_Outline_Funcs funcs{Move, Line, Conic, Cubic, 0, 0};
    for (int code = 32; code <= 255; ++code) {
      const FT_UInt g = FT_Get_Char_Index(face, FT_ULong(TrueTypeUnicodeOf(code)));
      if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  if (sink.records.empty()) gWrongResult = true;
  return long(sink.records.size());
}

// The import's own durable save, alone: the bytes of the imported font
// written through the whole-file save (temporary, flush, replace, folder
// flush) to another name.
std::string gFontBytes;
int64_t DurableSaveOnce() {
  return SaveWholeFileBytes("FLOOR.HZE", gFontBytes.data(), gFontBytes.size()) ? int64_t(gFontBytes.size()) : -1;
}

void BM_ImportDejaVuSans(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ImportOnce());
}
BENCHMARK(BM_ImportDejaVuSans)->Unit(benchmark::kMillisecond);

void BM_FreeTypeDejaVuSans(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FreeTypeOnce());
}
BENCHMARK(BM_FreeTypeDejaVuSans)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::OpenBenchWindow();
  InitFontCache();
  benchsupport::RunBenchmarks(argc, argv);
  const double ours = benchsupport::BestMilliseconds(ImportOnce, 10);
  const double freetype = benchsupport::BestMilliseconds(FreeTypeOnce, 10);
  std::printf("best of 10: DejaVu Sans imported %.2f ms, FreeType %.2f ms, ratio %.2f (at most 3)\n", ours, freetype,
              ours / freetype);
  {
    std::ifstream in(folder + "/DEJAVU.HZE", std::ios::binary);
    gFontBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Paired rounds of ten runs each: the import, FreeType, and the import's
  // durable save of its font alone (what FreeType's side does not do).
  std::vector<double> wall, cpu, saveShare;
  for (int round = 0; round < 3; ++round) {
    const benchsupport::TRunTimes a = benchsupport::TimeOnce([] {
      int64_t n = 0;
      for (int k = 0; k < 10; ++k) n += ImportOnce();
      return n;
    });
    const benchsupport::TRunTimes b = benchsupport::TimeOnce([] {
      long n = 0;
      for (int k = 0; k < 10; ++k) n += FreeTypeOnce();
      return n;
    });
    const benchsupport::TRunTimes c = benchsupport::TimeOnce([] {
      int64_t n = 0;
      for (int k = 0; k < 10; ++k) n += DurableSaveOnce();
      return n;
    });
    wall.push_back(a.wallMs / b.wallMs);
    cpu.push_back(a.cpuMs / std::max(b.cpuMs, 1e-3));
    saveShare.push_back(c.wallMs / a.wallMs);
    std::printf("round %d: import %.2f ms (CPU %.2f), FreeType %.2f ms (CPU %.2f), durable save alone %.2f ms "
                "(CPU %.2f), per run\n",
                round + 1, a.wallMs / 10, a.cpuMs / 10, b.wallMs / 10, b.cpuMs / 10, c.wallMs / 10, c.cpuMs / 10);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(saveShare.begin(), saveShare.end());
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("import / FreeType: ratio min / median of 3, wall %.2f / %.2f, CPU %.2f / %.2f (goal <= 3); the "
              "durable save alone / the import, wall, median %.2f; load %.1f %.1f %.1f\n",
              wall[0], wall[1], cpu[0], cpu[1], saveShare[1], load[0], load[1], load[2]);
  if (gWrongResult) std::printf("a run gave a wrong result\n");
  const bool tooSlow = ours > 3.0 * freetype;
  return benchsupport::LeaveBenchFolder(folder, "error code", gWrongResult || tooSlow ? -1 : ErrorCode);
}
