// Reading a scanned page: a 2480 x 3508 (A4 at 300 dpi) CCITT modified
// Huffman TIFF, written by Pillow at the start, read into the raster work
// file "Scan0.TMP" by our reader, beside libtiff decoding the same file's
// rows in the same run. The goal: our reader takes at most twice as long.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "view/tiff_reader.h"

namespace {

std::string Folder;

// The page: lines of "text" (short black runs), a frame and a few filled
// boxes, as a scanned form has them.
const char* const kMakePage = R"(
import random, sys
from PIL import Image, ImageDraw
rng = random.Random(7)
img = Image.new("1", (2480, 3508), 1)
d = ImageDraw.Draw(img)
d.rectangle([100, 100, 2380, 3408], outline=0, width=6)
for row in range(200, 3300, 48):
    x = 200
    while x < 2200:
        w = rng.randint(8, 40)
        d.rectangle([x, row, x + w, row + rng.randint(18, 30)], fill=0)
        x += w + rng.randint(4, 30)
for i in range(12):
    x, y = rng.randint(200, 2000), rng.randint(200, 3000)
    d.rectangle([x, y, x + 200, y + 120], fill=0)
img.save(sys.argv[1], compression="tiff_ccitt")
)";

bool MakePage(const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/python3", "python3", "-c", kMakePage, file.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int32_t ReaderOnce() {
  int32_t result = 0;
  ReadTiffToRaster("PAGE.TIF", false, result);
  return result;
}

// libtiff's rows of the page; false when it cannot open the page.
bool LibtiffOnce() {
  const std::string file = Folder + "/PAGE.TIF";
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (t == nullptr) return false;
  uint32_t height = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
  for (uint32_t y = 0; y < height; ++y) TIFFReadScanline(t, row.data(), y, 0);
  benchmark::DoNotOptimize(row.data());
  TIFFClose(t);
  return true;
}

void BM_TorvReader(benchmark::State& state) {
  for (auto _ : state) {
    int32_t result = 0;
    benchmark::DoNotOptimize(ReadTiffToRaster("PAGE.TIF", false, result));
    if (result != 0) state.SkipWithError("the page was not read");
  }
}

// The decoder alone on the file's bytes in memory.
void BM_TorvDecoder(benchmark::State& state) {
  std::ifstream in(Folder + "/PAGE.TIF", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  for (auto _ : state) {
    TTiffPicture picture;
    int64_t ink = 0;
    DecodeTiff(bytes.data(), bytes.size(), picture, [&](int32_t, const uint8_t* row) {
      ink += row[0];
      return true;
    });
    benchmark::DoNotOptimize(ink);
  }
}

void BM_Libtiff(benchmark::State& state) {
  for (auto _ : state) {
    if (!LibtiffOnce()) {
      state.SkipWithError("libtiff cannot open the page");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  if (!MakePage(Folder + "/PAGE.TIF")) {
    std::printf("python3 with Pillow could not write the page\n");
    return 1;
  }
  benchmark::RegisterBenchmark("torv ReadTiffToRaster A4 300 dpi CCITT", BM_TorvReader)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv DecodeTiff in memory", BM_TorvDecoder)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("libtiff scanlines A4 300 dpi CCITT", BM_Libtiff)->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  bool read = true;
  benchsupport::ReportPairedRounds(
      "ReadTiffToRaster beside libtiff's scanlines", [&read] { return read = ReaderOnce() == 0 && read; },
      [&read] { return read = LibtiffOnce() && read; }, 5, 2);
  if (!read) std::printf("a run did not read the page\n");
  return benchsupport::LeaveBenchFolder(Folder, "error code", read ? ErrorCode : -1);
}
