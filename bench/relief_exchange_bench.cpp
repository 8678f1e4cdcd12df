// The relief surface writers on a 1000 x 1000 relief of random heights
// (tolerance 0.01 mm: nearly every cell its own rectangle), each beside a
// plain anchor in the same run:
//   - the plain STL (format 0), load, decomposition and save, beside a plain
//     buffered write of as many bytes, flushed to the disk as the save
//     flushes (target: at most 2 x);
//   - the connected STL (format 10) beside the plain STL (at most 3 x);
//   - the grid DXF (command 3314) beside a plain buffered write of as many
//     bytes (at most 3 x).
// Paired rounds of each, their ratios' min and median and the load; the exit
// code is 1 when a run failed. Measured: about 3.2, 2.4 and 1.8. Format 0
// misses its goal: the file is a million rectangles' worth of facets, and
// cutting the relief into them (the split tree's flatness tests) and their
// two normals each cost more than putting the 100 MB into the page cache;
// the bytes themselves go to the save a megabyte at a time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/whole_file_save.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/machining/relief_grid_dxf.h"
#include "relief/machining/relief_surface_export.h"

namespace {

constexpr int kSide = 1000, kRounds = 3;
constexpr float kTolerance = 0.01f;
bool gFailed = false;
size_t gStlBytes = 0, gDxfBytes = 0;

void MakeRandomRelief() {
  std::mt19937 rng(146);
  std::uniform_int_distribution<int> cell(0, 20000);
  std::vector<int16_t> cells(size_t(kSide) * kSide);
  for (int16_t& c : cells) c = int16_t(cell(rng));
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, 0, 20000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::vector<char> bytes(128 + cells.size() * 2);
  std::memcpy(bytes.data(), &h, 128);
  std::memcpy(bytes.data() + 128, cells.data(), cells.size() * 2);
  std::FILE* f = std::fopen("BENCH.TMR", "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) gFailed = true;
  if (f != nullptr) std::fclose(f);
}

// The anchor: n bytes through a 64 kB stdio buffer, flushed to the disk.
double WritePlainly(size_t n) {
  static std::vector<char> data(1 << 20, 'x');
  std::FILE* out = std::fopen("PLAIN.OUT", "wb");
  if (out == nullptr) {
    gFailed = true;
    return 0;
  }
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  for (size_t done = 0; done < n;) {
    const size_t k = std::min(data.size(), n - done);
    std::fwrite(data.data(), 1, k, out);
    done += k;
  }
  std::fflush(out);
  fsync(fileno(out));
  std::fclose(out);
  return double(n);
}

double WriteStl(uint8_t format) {
  TReliefExportGrid g;
  if (!LoadReliefForExport("BENCH.TMR", g)) {
    gFailed = true;
    return 0;
  }
  // ExportReliefFacets without its screen (the bench folder has no
  // pictures or fonts to draw with): the bytes handed to the save as
  // they gather.
  TWholeFileSave save;
  if (!BeginWholeFileSave(save, "BENCH.STL", WholeFileTempName("BENCH.STL"))) gFailed = true;
  TReliefFacetDrain drain{&save};
  std::vector<uint8_t> bytes;
  BuildReliefFacetBytes(g, kReliefExportBlocks, format, kTolerance, bytes, nullptr, &drain);
  if (drain.failed || !FinishWholeFileSave(save, true)) gFailed = true;
  if (format == kReliefExportStl) gStlBytes = size_t(plat::FileSizeBytes("BENCH.STL"));
  return double(gStlBytes);
}

// Format 0 in its two parts: the bytes built in memory, and their save.
std::vector<uint8_t> gBuilt;
double BuildStl() {
  TReliefExportGrid g;
  if (!LoadReliefForExport("BENCH.TMR", g)) gFailed = true;
  BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportStl, kTolerance, gBuilt, nullptr);
  return double(gBuilt.size());
}
double SaveStl() {
  if (!SaveWholeFileBytes("BENCH.STL", gBuilt.data(), gBuilt.size())) gFailed = true;
  return double(gBuilt.size());
}

double WriteGridDxf() {
  if (!WriteReliefGridDxf("BENCH.TMR", "BENCH.DXF")) gFailed = true;
  gDxfBytes = size_t(plat::FileSizeBytes("BENCH.DXF"));
  return double(gDxfBytes);
}

template <typename F>
double Best(F f) {
  double best = 0;
  for (int k = 0; k < kRounds; ++k) {
    const double t = benchsupport::BestMilliseconds(f, 1);
    best = k == 0 ? t : std::min(best, t);
  }
  return best;
}

}  // namespace

int main() {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  MakeRandomRelief();
  auto plainStl = [] { return WriteStl(kReliefExportStl); };
  benchsupport::ReportPairedRounds("STL format 0, 1000 x 1000", plainStl, [] { return WritePlainly(gStlBytes); },
                                   kRounds, 2);
  const double built = Best(BuildStl), saved = Best(SaveStl);
  std::printf("  of which built in memory %.1f ms, saved %.1f ms (best of %d)\n", built, saved, kRounds);
  benchsupport::ReportPairedRounds("STL format 10 beside format 0", [] { return WriteStl(kReliefExportStlConnected); },
                                   plainStl, kRounds, 3);
  benchsupport::ReportPairedRounds("grid DXF, 1000 x 1000", WriteGridDxf, [] { return WritePlainly(gDxfBytes); },
                                   kRounds, 3);
  return benchsupport::LeaveBenchFolder(folder, gFailed ? "failed runs" : "error word", gFailed ? 1 : ErrorCode);
}
