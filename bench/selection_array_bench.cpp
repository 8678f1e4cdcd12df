// A row array of a selection of 100,000 records (contours of 100 points)
// written ten times into the current layer (13 MB), beside a plain buffered
// write of the same output bytes (the copies computed beforehand, written
// through a 64 kB stdio buffer) in the same run. The array's time over the
// plain write is printed as "ratio" (target: at most 3).
//
// Runs in a fresh temporary folder, headless (the copies are drawn into the
// headless frame buffer as they are on the screen, the view showing them all).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "cad/selection_arrays.h"
#include "frame/data_slots.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "view/view_transform.h"

namespace {

constexpr int kSelectionRecords = 100000;
constexpr int kCopies = 10;
constexpr float kDx = 250.0f;
std::string Folder;
std::vector<TVectorRecord> Selection;
std::vector<TVectorRecord> Expected;  // the ten copies, as the layer must hold them


void MakeSelection() {
  for (int i = 0; i < kSelectionRecords; ++i) {
    const float x = float(i % 1000) * 0.2f, y = float(i / 1000) * 2.0f + float(i % 7) * 0.1f;
    Selection.push_back(TVectorRecord{uint8_t(i % 100 == 0 ? kRecContourStart : kRecLinePoint), x, y, 0.0f});
  }
  for (int k = 0; k < kCopies; ++k)
    for (TVectorRecord r : Selection) {
      r.x = float(r.x + double(k) * kDx);
      Expected.push_back(r);
    }
}

size_t WritePlain() {
  FILE* f = std::fopen((Folder + "/PLAIN.TMP").c_str(), "wb");
  if (f == nullptr) return 0;
  std::setvbuf(f, nullptr, _IOFBF, 65536);
  const size_t n = std::fwrite(Expected.data(), 1, Expected.size() * kVectorRecordSize, f);
  std::fclose(f);
  return n;
}

// The layer holds exactly the expected bytes.
bool LayerAsExpected() {
  std::vector<TVectorRecord> layer;
  if (!ReadVectorRecords(GetCurrentLayerFileName(), -1, layer) || layer.size() != Expected.size()) return false;
  return std::memcmp(layer.data(), Expected.data(), layer.size() * kVectorRecordSize) == 0;
}

// The selection in the store, the layer empty.
void PrepareStore() {
  WriteVectorRecords(kVectorStoreName, Selection.data(), Selection.size(), false);
  StoreHoldsData = 1;
  WriteVectorRecords(GetCurrentLayerFileName(), nullptr, 0, false);
}

int64_t LayerBytes() { return int64_t(std::filesystem::file_size(Folder + "/" + BuildLayerBareName(0))); }

void BM_RowArray100000x10(benchmark::State& state) {
  TArrayParameters p;
  p.countX = kCopies;
  p.dx = kDx;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareStore();
    state.ResumeTiming();
    if (!WriteArrayCopies(kArrayRow, p)) state.SkipWithError("the array was not written");
  }
  state.SetBytesProcessed(state.iterations() * LayerBytes());
  state.counters["layer_MB"] = double(LayerBytes()) / 1e6;
}

// The same bytes, computed before the clock runs, through a 64 kB buffer.
void BM_PlainBufferedWrite(benchmark::State& state) {
  for (auto _ : state)
    if (WritePlain() == 0) state.SkipWithError("cannot write");
  state.SetBytesProcessed(state.iterations() * int64_t(Expected.size() * kVectorRecordSize));
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::StartDrawingBench();
  LoadParamFile();
  HighestLayer = 0;
  CurrentLayer = 0;
  InitUndoSlots();
  MakeSelection();
  // The view shows every copy, so that each is drawn, not clipped away.
  TExtentsPair all;
  all.minCorner = TPointRecord{1, 0.0f, 0.0f};
  all.maxCorner = TPointRecord{5, float(kDx * kCopies), 200.0f};
  FitViewToExtent(all);
  // Both in one run, alternating in paired rounds, and their ratio.
  benchsupport::ReportPairedRounds(
      "array beside a plain write",
      [] {
        TArrayParameters p;
        p.countX = kCopies;
        p.dx = kDx;
        return WriteArrayCopies(kArrayRow, p);
      },
      PrepareStore, WritePlain, [] {}, 7, 3);
  const bool same = LayerAsExpected();
  std::printf("%zu bytes, %s\n", Expected.size() * kVectorRecordSize, same ? "as expected" : "OUTPUT DIFFERS");
  benchmark::RegisterBenchmark("BM_RowArray100000x10", BM_RowArray100000x10)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PlainBufferedWrite", BM_PlainBufferedWrite)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(Folder, "error code", same ? 0 : 1);
}
