// Relief reduction by the maxima around each coarse cell.
#include "relief/machining/relief_reduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/file_copy.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"

namespace {

// Inputs above this many rows show a progress bar in the slot form.
constexpr int kProgressRowsAbove = 500;
// The tolerance form caps each factor at Round(cells / this).
constexpr double kCellsPerFactor = 600.0;
constexpr uint32_t kHeaderRecords16 = kReliefHeaderBytes / 2;

enum class TReduceOutcome { kDone, kHeaderNotRead, kBeyondLimits, kHeaderNotWritten, kNoMemory, kAborted };

// How one reduction reaches its files; the quiet and the checked form differ
// only here.
struct TReduceFiles {
  plat::TPasFile* in = nullptr;
  plat::TPasFile* out = nullptr;
  TBlockReadCall read = nullptr;
  TBlockWriteCall write = nullptr;
  void (*repair)(TReliefHeader&) = nullptr;
  bool (*aborted)() = nullptr;
  bool progress = false;
};

template <typename T>
constexpr T NoHeightValue() {
  if constexpr (sizeof(T) == 2) return kNoHeightCell;
  else return kNoHeightFloat;
}

template <typename T>
void SetRange(TReliefHeader& h, T low, T high) {
  if constexpr (sizeof(T) == 2) {
    h.lowestCell = low;
    h.highestCell = high;
  } else {
    h.lowestHeight = low;
    h.highestHeight = high;
  }
}

std::string ReductionComment(int rx, int ry) {
  char text[40];
  std::snprintf(text, sizeof text, "reduziert mit rx=%2d ry=%2d", rx, ry);
  return text;
}

template <typename T>
TReduceOutcome Reduce(TReduceFiles& io, int rx, int ry) {
  constexpr uint32_t kCell = sizeof(T);
  const uint32_t headerRecords = kReliefHeaderBytes / kCell;
  TReliefHeader h{};
  uint32_t count = 0;
  io.read(*io.in, &h, headerRecords, count);
  if (count != headerRecords) return TReduceOutcome::kHeaderNotRead;
  io.repair(h);
  // A relief beyond the limits is refused before anything is written: a
  // factor of 1 would hand it on as it is.
  if (!ReliefWithinLimits(h)) return TReduceOutcome::kBeyondLimits;
  const int cols = h.cellsPerRow, rows = h.rows;
  const int outCols = (cols + rx - 1) / rx, outRows = (rows + ry - 1) / ry;
  TReliefHeader o = h;
  o.cellsPerRow = uint16_t(outCols);
  o.rows = uint16_t(outRows);
  o.stepX = float(rx) * h.stepX;
  o.stepY = float(ry) * h.stepY;
  SetReliefComment(o, ReductionComment(rx, ry));
  T low, high;
  if constexpr (sizeof(T) == 2) low = 32767, high = -32767;
  else low = 9999.999f, high = kNoHeightFloat;
  auto finish = [&](TReduceOutcome outcome) {
    SetRange(o, low, high);
    plat::Seek(*io.out, 0);
    plat::IoResult();
    io.write(*io.out, &o, headerRecords, count);
    return outcome;
  };
  io.write(*io.out, &o, headerRecords, count);
  if (count != headerRecords) return finish(TReduceOutcome::kHeaderNotWritten);
  // Output row r lies at input row r * ry + first (rows count from the top,
  // the grid from origin Y at the bottom, so the first output row lies
  // `first` rows below the input's top); output column i at input column
  // i * rx. Each output cell holds the highest input cell closer to it than
  // one output step in x and in y: every input cell lies inside the
  // output cells of all four corners that the interpolation between them
  // reads, so the coarse relief never passes below it.
  const int first = rows > 0 ? (rows - 1) - (outRows - 1) * ry : 0;
  std::vector<T> above, node, below, row;
  try {
    for (std::vector<T>* b : {&above, &node, &below, &row}) b->assign(size_t(cols), NoHeightValue<T>());
  } catch (const std::bad_alloc&) {
    return finish(TReduceOutcome::kNoMemory);
  }
  int nextRow = 0;
  // The next input row into b (cells a short file lacks without height).
  auto read = [&](std::vector<T>& b) {
    uint32_t got = 0;
    io.read(*io.in, b.data(), uint32_t(cols), got);
    std::fill(b.begin() + std::min<uint32_t>(got, uint32_t(cols)), b.end(), NoHeightValue<T>());
    ++nextRow;
  };
  // The highest of each column over the input rows up to `end` into b.
  auto gather = [&](std::vector<T>& b, int end) {
    std::fill(b.begin(), b.end(), NoHeightValue<T>());
    while (nextRow < end) {
      read(row);
      for (int c = 0; c < cols; ++c) b[size_t(c)] = std::max(b[size_t(c)], row[size_t(c)]);
    }
  };
  gather(above, first);
  std::vector<T> outRow(static_cast<size_t>(outCols));
  if (io.progress) StartProgressBar(outRows);
  for (int r = 0; r < outRows; ++r) {
    read(node);  // input row r * ry + first
    gather(below, std::min(rows, nextRow + ry - 1));
    for (int c = 0; c < cols; ++c)
      node[size_t(c)] = std::max({node[size_t(c)], above[size_t(c)], below[size_t(c)]});
    for (int i = 0; i < outCols; ++i) {
      const int from = std::max(0, (i - 1) * rx + 1), to = std::min(cols - 1, (i + 1) * rx - 1);
      T m = node[size_t(i) * size_t(rx)];
      for (int c = from; c <= to; ++c) m = std::max(m, node[size_t(c)]);
      outRow[size_t(i)] = m;
      if constexpr (sizeof(T) == 2) {
        if (m >= -32766) low = std::min(low, m);
      } else if (m > kNoHeightFloat) {
        low = std::min(low, m);
      }
      high = std::max(high, m);
    }
    io.write(*io.out, outRow.data(), uint32_t(outCols), count);
    if (io.progress) AdvanceProgressBar(r + 1);
    if (io.aborted()) {
      // The header states the rows written, so the file stays whole.
      o.rows = uint16_t(r + 1);
      return finish(TReduceOutcome::kAborted);
    }
    above.swap(below);
  }
  return finish(TReduceOutcome::kDone);
}

template <typename T>
void ReduceQuiet(const std::string& inName, const std::string& outName, int rx, int ry) {
  if (QuietFileError != 0) return;
  rx = std::clamp(rx, 1, kLargestReductionFactor);
  ry = std::clamp(ry, 1, kLargestReductionFactor);
  plat::TPasFile in, out;
  plat::Assign(in, inName);
  ResetFileQuiet(in, sizeof(T), 0);
  if (in.state < plat::kFileInput) return;
  plat::Assign(out, outName);
  RewriteFileQuiet(out, sizeof(T));
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  TReduceFiles io;
  io.in = &in;
  io.out = &out;
  io.read = BlockReadQuiet;
  io.write = BlockWriteQuiet;
  io.repair = SanitizeReliefHeader;
  io.aborted = PollEscapeAbort;
  switch (Reduce<T>(io, rx, ry)) {
    case TReduceOutcome::kDone: break;
    case TReduceOutcome::kHeaderNotRead:
    case TReduceOutcome::kHeaderNotWritten: QuietFileError = 1011; break;
    case TReduceOutcome::kBeyondLimits: QuietFileError = 1; break;
    case TReduceOutcome::kNoMemory: QuietFileError = 1080; break;
    case TReduceOutcome::kAborted: QuietFileError = 1; break;
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

}  // namespace

void ReduceRelief16File(const std::string& inName, const std::string& outName, int rx, int ry) {
  ReduceQuiet<int16_t>(inName, outName, rx, ry);
}

void ReduceFloatReliefFile(const std::string& inName, const std::string& outName, int rx, int ry) {
  ReduceQuiet<float>(inName, outName, rx, ry);
}

void ReduceReliefFile(const std::string& inName, const std::string& outName, float tolerance) {
  if (QuietFileError != 0) return;
  // The header first, on every road: a relief beyond the limits (error
  // word 1) or without a whole header is neither reduced nor copied on.
  TReliefHeader h;
  ReadReliefFileHeader(inName, h);
  if (QuietFileError != 0) return;
  if (!(tolerance > 0)) {
    CopyFileBytes(inName, outName, false);
    return;
  }
  auto factor = [&](float step, int cells) {
    const double f = std::trunc(double(tolerance) / std::fabs(double(step)));
    const double cap = std::nearbyint(cells / kCellsPerFactor);
    return int(std::clamp(std::min({f, double(cells), cap}), 0.0, double(kLargestReductionFactor + 1)));
  };
  const int rx = factor(h.stepX, h.cellsPerRow);
  const int ry = factor(h.stepY, h.rows);
  if (rx <= 1 && ry <= 1) {
    CopyFileBytes(inName, outName, false);
    return;
  }
  if (IsFloatRelief(h)) ReduceFloatReliefFile(inName, outName, rx, ry);
  else ReduceRelief16File(inName, outName, rx, ry);
}

void ReduceCurrentReliefForMilling(float tolerance) { ReduceReliefFile(CurrentReliefName, kMillingReliefName, tolerance); }

void ReduceRelief16ViaSlots(int rx, int ry, const std::string& inName, const std::string& outName) {
  rx = std::clamp(rx, 1, kLargestReductionFactor);
  ry = std::clamp(ry, 1, kLargestReductionFactor);
  int slotIn = 0, slotOut = 0;
  OpenDataFileSlot(inName, 11, slotIn, 0);
  if (slotIn != 0) OpenDataFileSlot(outName, 12, slotOut, 2);
  TReduceOutcome outcome = TReduceOutcome::kHeaderNotRead;
  if (slotIn != 0 && slotOut != 0) {
    TReliefHeader probe{};
    TReduceFiles io;
    io.in = &DataFileSlotFile(slotIn);
    io.out = &DataFileSlotFile(slotOut);
    io.read = ReadBlockCheckedCall;
    io.write = WriteBlockCheckedCall;
    io.repair = [](TReliefHeader& h) { CheckReliefHeaderAndWarn(h); };
    io.aborted = [] { return CheckEscapeAbort() != 0; };
    // The progress bar for inputs of more than 500 rows: peek at the count.
    uint32_t got = 0;
    ReadBlockCheckedCall(*io.in, &probe, kHeaderRecords16, got);
    plat::Seek(*io.in, 0);
    plat::IoResult();
    io.progress = got == kHeaderRecords16 && probe.rows > kProgressRowsAbove;
    outcome = Reduce<int16_t>(io, rx, ry);
  }
  if (slotOut != 0) CloseDataFileSlot(slotOut);
  if (slotIn != 0) CloseDataFileSlot(slotIn);
  if (outcome != TReduceOutcome::kDone && outcome != TReduceOutcome::kAborted) ShowMessageNumber(8);
}
