// Packing a project folder of 20 MB of layer files ("A ERG *.*": read,
// "-lh5-" encode, archive written) beside zlib's deflate at level 6 of the
// same files' bytes (read and compressed in memory) in the same run. The
// goal: the packer takes at most three times as long as deflate.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "model/vector_records.h"
#include "platform/archive.h"
#include "platform/files.h"

namespace {

constexpr int kLayers = 16;
constexpr int64_t kBytes = 20 * 1000 * 1000;
std::string Folder;

// Layer files as a drawing has them: contours of line points on a 0.125 mm
// grid with arcs among them.
void WriteLayers() {
  std::filesystem::create_directories(Folder + "/P");
  const int64_t perLayer = kBytes / kLayers / kVectorRecordSize;
  for (int n = 0; n < kLayers; ++n) {
    std::vector<TVectorRecord> records;
    records.push_back(TVectorRecord{128, float(n), 0, 0});
    for (int64_t i = 1; i < perLayer; ++i) {
      const float x = float((i * 7 + n) % 4000) * 0.125f, y = float((i / 40) % 4000) * 0.125f;
      if (i % 100 == 1)
        records.push_back(TVectorRecord{11, x, y, 0});
      else if (i % 10 == 5)
        records.push_back(TVectorRecord{13, 2.5f, float(i % 360), 90});
      else
        records.push_back(TVectorRecord{10, x, y, -1.5f});
    }
    std::ofstream(Folder + "/P/Layer" + std::to_string(n) + ".TMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * kVectorRecordSize));
  }
}

int64_t FolderBytes() {
  int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(Folder + "/P"))
    if (e.path().filename() != "ERG.LZH") n += int64_t(e.file_size());
  return n;
}

bool Pack() {
  std::filesystem::remove(Folder + "/P/ERG.LZH");
  plat::SetCurrentFolder(plat::DosPathOf(Folder + "/P"));
  std::string out;
  const bool ok = plat::RunArchiveCommand(0, "A ERG *.*", out) == plat::kArchiveOk;
  plat::SetCurrentFolder(plat::DosPathOf(Folder));
  return ok;
}

// Every file read and deflated at level 6; the compressed size.
int64_t Deflate() {
  int64_t packed = 0;
  std::vector<uint8_t> out;
  for (const auto& e : std::filesystem::directory_iterator(Folder + "/P")) {
    if (e.path().filename() == "ERG.LZH") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uLongf size = compressBound(uLong(data.size()));
    out.resize(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), 6) != Z_OK) return -1;
    packed += int64_t(size);
  }
  return packed;
}

void BM_PackProjectFolder(benchmark::State& state) {
  for (auto _ : state)
    if (!Pack()) {
      state.SkipWithError("packing failed");
      break;
    }
  state.SetBytesProcessed(state.iterations() * FolderBytes());
  state.counters["ratio"] = double(std::filesystem::file_size(Folder + "/P/ERG.LZH")) / double(FolderBytes());
}

void BM_ZlibDeflate6(benchmark::State& state) {
  int64_t packed = 0;
  for (auto _ : state) packed = Deflate();
  state.SetBytesProcessed(state.iterations() * FolderBytes());
  state.counters["ratio"] = double(packed) / double(FolderBytes());
}

BENCHMARK(BM_PackProjectFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibDeflate6)->Unit(benchmark::kMillisecond)->Iterations(3);

// Alternating pairs on a shared machine: the time ratios (packer / deflate)
// of the rounds, min and median, beside the load.
void PrintPairedRatios() {
  std::printf("%.1f MB of layers\n", double(FolderBytes()) / 1e6);
  benchsupport::ReportPairedRounds("packer beside deflate-6", Pack, Deflate, 5, 3);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  plat::BindArchiveLibrary();
  WriteLayers();
  benchsupport::RunBenchmarks(argc, argv);
  PrintPairedRatios();
  return benchsupport::LeaveBenchFolder(Folder, "packed", Pack() ? 0 : 1);
}
