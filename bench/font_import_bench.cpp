// The TrueType import of DejaVu Sans (tables read, every code 32 .. 255
// converted, the font written aside and put in place) beside FreeType
// loading the same file and decomposing the same glyphs, in the same run;
// the import should take at most three times FreeType's time.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "frame/defaults.h"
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

int CountMove(const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; }
int CountLine(const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; }
int CountConic(const FT_Vector*, const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; }
int CountCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; }

// FreeType: the face opened, each code's glyph loaded unscaled and decomposed.
long FreeTypeOnce() {
  FT_Library lib;
  FT_Face face;
  long pieces = 0;
  if (FT_Init_FreeType(&lib) != 0) return -1;
  if (FT_New_Face(lib, kDejaVuSans, 0, &face) == 0) {
    const FT_Outline_Funcs funcs{CountMove, CountLine, CountConic, CountCubic, 0, 0};
    for (int code = 32; code <= 255; ++code) {
      const FT_UInt g = FT_Get_Char_Index(face, FT_ULong(TrueTypeUnicodeOf(code)));
      if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &pieces);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  if (pieces <= 0) gWrongResult = true;
  return pieces;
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
  if (gWrongResult) std::printf("a run gave a wrong result\n");
  const bool tooSlow = ours > 3.0 * freetype;
  return benchsupport::LeaveBenchFolder(folder, "error code", gWrongResult || tooSlow ? -1 : ErrorCode);
}
