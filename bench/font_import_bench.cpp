// The TrueType import of the DejaVu and Liberation fonts of the system (each
// font's tables read, every code 32 .. 255 converted, the font written aside
// and put in place) beside FreeType loading the same files and decomposing
// the same glyphs into records in memory, in the same run. One import is
// about a millisecond, so a round imports every font, ours and FreeType's
// alternating font by font, and the rounds' sums are compared.
//
// The import ends in one durable save of the new font: the temporary
// flushed to the disk, renamed over the old font, and the folder flushed.
// FreeType's side has nothing to put on the disk, and on a slow disk those
// two flushes are most of the import's wall time, so they are timed inside
// each import (through the save's step hook) and printed apart. The goal
// (import at most 3x FreeType, median of 5 rounds) is judged on the import
// without its two flushes; the wall as the user sees it and the CPU times
// are printed beside it.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "bench/save_flush_clock.h"
#include "frame/defaults.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/truetype_import.h"

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
bool gWrongResult = false;

// The fonts of the rounds: those of the two families that are installed.
std::vector<std::string> gFonts;

void FindFonts() {
  for (const char* folder : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.path().extension() == ".ttf") gFonts.push_back(entry.path().string());
  }
  std::sort(gFonts.begin(), gFonts.end());
  if (gFonts.empty()) gFonts.push_back(kDejaVuSans);
}

int64_t ImportFont(const std::string& font) {
  int result = -1;
  ConvertTrueTypeToHze(plat::DosPathOf(font), "IMPORT.HZE", result);
  if (result != kTrueTypeDone) {
    std::printf("import of %s: result %d\n", font.c_str(), result);
    gWrongResult = true;
  }
  return plat::FileSizeBytes("IMPORT.HZE");
}
int64_t ImportOnce() { return ImportFont(kDejaVuSans); }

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
long FreeTypeFont(const char* font) {
  FT_Library lib;
  FT_Face face;
  TOutlineSink sink;
  sink.records.reserve(65536);
  if (FT_Init_FreeType(&lib) != 0) return -1;
  if (FT_New_Face(lib, font, 0, &face) == 0) {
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
long FreeTypeOnce() { return FreeTypeFont(kDejaVuSans); }

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::OpenBenchWindow();
  InitFontCache();
  benchsupport::RegisterTimedRun("BM_ImportDejaVuSans", ImportOnce);
  benchsupport::RegisterTimedRun("BM_FreeTypeDejaVuSans", FreeTypeOnce);
  benchsupport::RunBenchmarks(argc, argv);
  // Paired rounds: every font imported (its save's flushes timed inside the
  // import) and read by FreeType, the two alternating font by font.
  FindFonts();
  constexpr int kRounds = 5;
  benchsupport::TPairedTimes asWaited, judged;
  std::vector<double> flushShare;
  for (int round = 0; round < kRounds; ++round) {
    benchsupport::TRunTimes ours, theirs, flushes;
    int saves = 0;
    for (const std::string& font : gFonts) {
      benchsupport::TFlushClock flush;
      const benchsupport::TRunTimes a = benchsupport::TimeOnceWithoutFlushes([&font] { return ImportFont(font); }, flush);
      const benchsupport::TRunTimes b = benchsupport::TimeOnce([&font] { return FreeTypeFont(font.c_str()); });
      ours.wallMs += a.wallMs, ours.cpuMs += a.cpuMs;
      flushes.wallMs += flush.wallMs, flushes.cpuMs += flush.cpuMs;
      theirs.wallMs += b.wallMs, theirs.cpuMs += b.cpuMs;
      saves += flush.flushes;
    }
    if (saves != int(gFonts.size())) {
      std::printf("round %d: %d durable saves in %zu imports\n", round + 1, saves, gFonts.size());
      gWrongResult = true;
    }
    judged.ours.push_back(ours);
    judged.theirs.push_back(theirs);
    asWaited.ours.push_back({ours.wallMs + flushes.wallMs, ours.cpuMs + flushes.cpuMs});
    asWaited.theirs.push_back(theirs);
    flushShare.push_back(flushes.wallMs / (ours.wallMs + flushes.wallMs));
    std::printf("round %d, %zu fonts: import %.2f ms (CPU %.2f), its flushes %.2f ms more (CPU %.2f); FreeType "
                "%.2f ms (CPU %.2f)\n",
                round + 1, gFonts.size(), ours.wallMs, ours.cpuMs, flushes.wallMs, flushes.cpuMs, theirs.wallMs,
                theirs.cpuMs);
  }
  asWaited.Print("import / FreeType as the user waits");
  judged.Print("import / FreeType without the durable saves' two flushes each (FreeType writes nothing)");
  // DejaVu Sans alone, as before: rounds of 20 imports, ours and FreeType
  // alternating import by import, each round's sums compared.
  benchsupport::TPairedTimes sans;
  for (int round = 0; round < kRounds; ++round) {
    benchsupport::TRunTimes ours, theirs;
    for (int k = 0; k < 20; ++k) {
      benchsupport::TFlushClock flush;
      const benchsupport::TRunTimes a = benchsupport::TimeOnceWithoutFlushes(ImportOnce, flush);
      const benchsupport::TRunTimes b = benchsupport::TimeOnce(FreeTypeOnce);
      ours.wallMs += a.wallMs, ours.cpuMs += a.cpuMs, theirs.wallMs += b.wallMs, theirs.cpuMs += b.cpuMs;
    }
    sans.ours.push_back(ours), sans.theirs.push_back(theirs);
  }
  sans.Print("DejaVu Sans alone, 20 imports a round, without the flushes");
  const double judgedMedian = benchsupport::MinMedian(judged.Ratios(false)).median,
               sansMedian = benchsupport::MinMedian(sans.Ratios(false)).median;
  std::printf("the saves' file and folder flushes are %.0f %% of the import's wall (median); goal at most 3 "
              "without them, on every font and on DejaVu Sans alone: %s\n",
              100.0 * benchsupport::MinMedian(flushShare).median,
              judgedMedian <= 3.0 && sansMedian <= 3.0 ? "met" : "missed");
  return benchsupport::LeaveCheckedBenchFolder(folder, gWrongResult, "a run gave a wrong result");
}
