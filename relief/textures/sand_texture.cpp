// The sand texture.
// Sections: the grain; the computation; the dialog; entry and replay.
#include "relief/textures/sand_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/program_random.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"

// --- the grain -----------------------------------------------------------------------------------

int32_t SandDensityOf(float density) {
  if (!std::isfinite(density)) return 1;
  return int32_t(std::nearbyint(std::clamp(density, -32768.0f, 32767.0f)));
}

bool DrawSandGrain(int32_t density, float scatterHeight, float lowerLimit, float& height) {
  if (density > 1 && NextRandomBelow(density) != 0) return false;
  height = float(NextRandomReal() * scatterHeight + lowerLimit);
  return true;
}

namespace {

// The draws of a long run go 64 at a time in 16 vectors of 4 lanes, draw k
// of a block holding the state k + 1 draws after the block's start.
// The generator's step taken n times is again s * factor + add, so each
// lane jumps a block on by itself and no draw waits for the one before.
constexpr int kDrawBlock = 64, kDrawLanes = 4, kDrawVectors = kDrawBlock / kDrawLanes;
using TDrawLanes = uint32_t __attribute__((vector_size(16)));

struct TDrawJumps {
  TDrawLanes factor[kDrawVectors], add[kDrawVectors];  // draw k: k + 1 steps
  uint32_t blockFactor = 1, blockAdd = 0;              // kDrawBlock steps
};

TDrawJumps MakeDrawJumps() {
  const uint32_t add = NextProgramRandomState(0), factor = NextProgramRandomState(1) - add;
  TDrawJumps j;
  uint32_t f = 1, a = 0;
  for (int k = 0; k < kDrawBlock; ++k) {
    f *= factor;
    a = a * factor + add;
    j.factor[k / kDrawLanes][k % kDrawLanes] = f;
    j.add[k / kDrawLanes][k % kDrawLanes] = a;
  }
  j.blockFactor = f;
  j.blockAdd = a;
  return j;
}

const TDrawJumps& DrawJumps() {
  static const TDrawJumps jumps = MakeDrawJumps();
  return jumps;
}

// The helpers of the block loops go inline into them: the loops are built
// once more for processors with AVX2 (no FMA: the heights' arithmetic
// stays that of the cell by cell draw).
#define TORV_SAND_INLINE [[gnu::always_inline]] inline

// The states of the block after state, in draw order.
TORV_SAND_INLINE void StartDrawBlock(const TDrawJumps& j, uint32_t state, TDrawLanes (&lanes)[kDrawVectors]) {
  for (int v = 0; v < kDrawVectors; ++v) lanes[v] = j.factor[v] * state + j.add[v];
}

TORV_SAND_INLINE void StepDrawBlock(const TDrawJumps& j, TDrawLanes (&lanes)[kDrawVectors]) {
  const uint32_t factor = j.blockFactor, add = j.blockAdd;
  for (TDrawLanes& lane : lanes) lane = lane * factor + add;
}

// Bit k set where draw k of the block lies below limit.
TORV_SAND_INLINE uint64_t DrawsBelow(const TDrawLanes (&lanes)[kDrawVectors], uint32_t limit) {
  const TDrawLanes below = {limit, limit, limit, limit};
  uint64_t mask = 0;
#if defined(__SSE2__)
  for (int q = 0; q < kDrawVectors; q += 4) {
    const __m128i low = _mm_packs_epi32(__m128i(lanes[q] < below), __m128i(lanes[q + 1] < below));
    const __m128i high = _mm_packs_epi32(__m128i(lanes[q + 2] < below), __m128i(lanes[q + 3] < below));
    mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << (q * kDrawLanes);
  }
#else
  for (int k = 0; k < kDrawBlock; ++k) mask |= uint64_t(lanes[k / kDrawLanes][k % kDrawLanes] < limit) << k;
#endif
  return mask;
}

// The draws of a block that choose a grain, from the draws below the
// limit: a cell starts with its integer draw; one below the limit makes a
// grain, and the next draw is its real, no cell's start. In a run of draws
// below the limit the cells start at its first draw and every second one
// after; the first draw of a run that begins at an odd place is found by
// the carry of adding it to the run (it clears the run). realFirst: draw 0
// is the real of the block before's last grain.
constexpr uint64_t kEvenDraws = 0x5555555555555555u, kOddDraws = ~kEvenDraws;
TORV_SAND_INLINE uint64_t GrainDraws(uint64_t below, uint64_t realFirst) {
  const uint64_t b = below & ~realFirst;
  const uint64_t starts = b & ~(b << 1);
  const uint64_t oddRuns = b & ~(b + (starts & kOddDraws));
  return (b & ~oddRuns & kEvenDraws) | (oddRuns & kOddDraws);
}

// The grains of count cells (density 2 or more), a block at a time:
// grain(column, state) for each, state that of its real draw, columns
// rising. Gives how many.
template <typename TGrain>
TORV_SAND_INLINE int32_t DrawGrainBlocks(uint32_t& state, uint32_t limit, int32_t count, TGrain grain) {
  const TDrawJumps& jumps = DrawJumps();
  TDrawLanes lanes[kDrawVectors];
  StartDrawBlock(jumps, state, lanes);
  uint32_t draws[kDrawBlock + 1];
  int32_t got = 0, cellsBefore = 0;
  uint64_t realFirst = 0;
  for (;;) {
    std::memcpy(draws, lanes, sizeof lanes);
    draws[kDrawBlock] = NextProgramRandomState(draws[kDrawBlock - 1]);
    const uint64_t grains = GrainDraws(DrawsBelow(lanes, limit), realFirst);
    StepDrawBlock(jumps, lanes);
    // Every grain before draw j took one draw that is no cell.
    const int32_t base = cellsBefore - int32_t(realFirst);
    int32_t blockGrains = 0, lastColumn = -1;
    uint64_t left = grains;
    for (; left != 0; ++blockGrains, left &= left - 1) {
      const int j = __builtin_ctzll(left);
      const int32_t column = base + j - blockGrains;
      if (column >= count) break;
      grain(column, draws[j + 1]);
      lastColumn = column;
    }
    got += blockGrains;
    const int32_t cells = kDrawBlock - int32_t(realFirst) - blockGrains + int32_t(grains >> 63);
    if (left == 0 && cellsBefore + cells < count) {
      cellsBefore += cells;
      realFirst = grains >> 63;
      continue;
    }
    // The last cell: its integer draw, and its real when it got a grain.
    const bool lastGrain = lastColumn == count - 1;
    const int32_t at = count - 1 - cellsBefore + int32_t(realFirst) + blockGrains - int32_t(lastGrain);
    state = draws[at + int32_t(lastGrain)];
    return got;
  }
}

// Density 1 and below: every cell a grain, one draw each.
template <typename TGrain>
TORV_SAND_INLINE void DrawEveryGrainBlocks(uint32_t& state, int32_t count, TGrain grain) {
  const TDrawJumps& jumps = DrawJumps();
  TDrawLanes lanes[kDrawVectors];
  StartDrawBlock(jumps, state, lanes);
  uint32_t draws[kDrawBlock];
  for (int32_t done = 0; done < count; done += kDrawBlock) {
    std::memcpy(draws, lanes, sizeof lanes);
    StepDrawBlock(jumps, lanes);
    const int32_t n = std::min(kDrawBlock, count - done);
    for (int32_t k = 0; k < n; ++k) grain(done + k, draws[k]);
    state = draws[n - 1];
  }
}

// The integer draw is 0 exactly when its state lies below 2^32 / density,
// rounded up.
uint32_t GrainLimit(int32_t density) {
  return uint32_t(((uint64_t(1) << 32) + uint64_t(density) - 1) / uint64_t(density));
}

TORV_SAND_INLINE float GrainHeight(uint32_t state, float scatterHeight, float lowerLimit) {
  return float(ProgramRandomRealOf(state) * scatterHeight + lowerLimit);
}

}  // namespace

int32_t DrawSandGrainRun(int32_t density, float scatterHeight, float lowerLimit, int32_t count, int32_t* columns,
                         float* heights) {
  uint32_t state = ProgramRandomState;
  int32_t got = 0;
  auto put = [&](int32_t column, uint32_t real) {
    columns[got] = column;
    heights[got] = GrainHeight(real, scatterHeight, lowerLimit);
    ++got;
  };
  if (count >= kDrawBlock) {
    if (density <= 1) DrawEveryGrainBlocks(state, count, put);
    else DrawGrainBlocks(state, GrainLimit(density), count, put);
  } else if (density <= 1) {
    for (int32_t i = 0; i < count; ++i) {
      state = NextProgramRandomState(state);
      put(i, state);
    }
  } else {
    // A short run cell by cell, the state two draws on taken from the state
    // at once; every cell's slot is written, one without a grain overwritten
    // by the next. The step is s * factor + add: twice, s * factor^2 +
    // (factor + 1) add.
    const uint32_t limit = GrainLimit(density);
    const uint32_t add = NextProgramRandomState(0), factor = NextProgramRandomState(1) - add;
    const uint32_t twoFactor = factor * factor, twoAdd = NextProgramRandomState(add);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t below = NextProgramRandomState(state);
      const uint32_t real = state * twoFactor + twoAdd;
      // A select, not a branch: a grain falls at random.
      const bool grain = __builtin_expect_with_probability(below < limit, true, 0.5);
      columns[got] = i;
      heights[got] = GrainHeight(real, scatterHeight, lowerLimit);
      got += int32_t(grain);
      state = grain ? real : below;
    }
  }
  ProgramRandomState = state;
  return got;
}

namespace {

TORV_SAND_INLINE int16_t GrainCellOf(float height, float zUnit) {
  const double v = FastNearbyInt(double(height) / double(zUnit));
  if (!(v == v)) return -32766;
  return int16_t(std::clamp(v, -32766.0, 32767.0));
}

TORV_SAND_INLINE int16_t SlotCellOf(const TSandGrainCells& grains, uint32_t state) {
  const TSandGrainCells::TSlot& slot = grains.slots[state >> TSandGrainCells::kSlotShift];
  const int16_t cell = state < slot.threshold ? slot.below : slot.above;
  if (cell != TSandGrainCells::kMixedCell) return cell;
  return GrainCellOf(GrainHeight(state, grains.scatterHeight, grains.lowerLimit), grains.zUnit);
}

}  // namespace

int16_t SandGrainCell(float height, float zUnit) { return GrainCellOf(height, zUnit); }

TSandGrainCells::TSandGrainCells(float scatter, float lower, float unit)
    : scatterHeight(scatter), lowerLimit(lower), zUnit(unit) {
  // With finite values and a Z unit other than 0 no step from state to cell
  // meets a NaN, and each keeps the order of the states (or turns it round
  // as a whole): a slot whose first and last state give one cell gives it
  // for every state between, and one whose first and last cell are
  // neighbours changes from the one to the other once, at the first state
  // that gives the last cell (found by halving).
  if (!std::isfinite(scatter) || !std::isfinite(lower) || !std::isfinite(unit) || unit == 0) return;
  auto cellOf = [&](uint32_t state) { return SandGrainCell(GrainHeight(state, scatter, lower), unit); };
  for (uint32_t k = 0; k < kSlots; ++k) {
    const uint32_t first = k << kSlotShift, last = first | ((uint32_t(1) << kSlotShift) - 1);
    const int16_t low = cellOf(first), high = cellOf(last);
    TSlot& slot = slots[k];
    if (low == high) {
      slot.below = slot.above = low;
    } else if (std::abs(int(high) - int(low)) == 1) {
      uint32_t from = first, to = last;  // from gives low, to high
      while (to - from > 1) {
        const uint32_t middle = from + (to - from) / 2;
        (cellOf(middle) == low ? from : to) = middle;
      }
      slot = {to, low, high};
    }
  }
}

int16_t TSandGrainCells::CellOf(uint32_t state) const { return SlotCellOf(*this, state); }

// Built twice: for processors with AVX2 and for the others.
__attribute__((target_clones("avx2", "default"))) int32_t DrawSandCellRun(int32_t density,
                                                                         const TSandGrainCells& grains, int32_t count,
                                                                         int16_t* cells, int32_t* columns) {
  if (count < kDrawBlock) {
    int32_t at[kDrawBlock];
    float heights[kDrawBlock];
    const int32_t got =
        DrawSandGrainRun(density, grains.scatterHeight, grains.lowerLimit, std::max(count, 0), at, heights);
    for (int32_t k = 0; k < got; ++k) cells[at[k]] = SandGrainCell(heights[k], grains.zUnit);
    if (columns != nullptr) std::copy(at, at + got, columns);
    return got;
  }
  uint32_t state = ProgramRandomState;
  int32_t got = 0;
  auto put = [&](int32_t column, uint32_t real) __attribute__((always_inline)) {
    cells[column] = SlotCellOf(grains, real);
  };
  auto putAndList = [&](int32_t column, uint32_t real) __attribute__((always_inline)) {
    cells[column] = SlotCellOf(grains, real);
    columns[got++] = column;
  };
  if (density <= 1) {
    if (columns == nullptr) DrawEveryGrainBlocks(state, count, put);
    else DrawEveryGrainBlocks(state, count, putAndList);
    got = count;
  } else {
    got = columns == nullptr ? DrawGrainBlocks(state, GrainLimit(density), count, put)
                             : DrawGrainBlocks(state, GrainLimit(density), count, putAndList);
  }
  ProgramRandomState = state;
  return got;
}

#undef TORV_SAND_INLINE

// --- the computation -----------------------------------------------------------------------------

namespace {

// The scan of both twins: select(y) gives the row of a line (nullptr:
// none), whose cells hold TCell (the 16-bit twin's cells, the float twin's
// heights). Esc after a line (confirmed) calls abort and ends the scan.
template <typename TCell, typename TSelect, typename TAbort>
bool ScanSandSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count, float start,
                   float end, bool echo, int32_t density, float scatterHeight, float lowerLimit, TSelect select,
                   TAbort abort) {
  constexpr bool kCells16 = std::is_same_v<TCell, int16_t>;
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, start, end);
  SeedProgramRandomFromClock();
  TCell* row = nullptr;
  int screenRow = 0;
  std::vector<int32_t> columns;
  std::vector<float> heights;
  std::optional<TSandGrainCells> grainCells;
  if constexpr (kCells16) grainCells.emplace(scatterHeight, lowerLimit, float(h.zUnit));  // a copy: the header is packed
  const bool scanned = ScanContourSpans(
      h, records, count, start, end,
      [&](float y) {
        row = select(y);
        screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        if (row == nullptr || right < left) return;
        const size_t cells = size_t(right - left + 1);
        if (echo && columns.size() < cells) columns.resize(cells);
        auto plot = [&](int32_t got) {
          for (int32_t k = 0; k < got && echo; ++k) {
            const double x = double(h.originX) + double(left + columns[size_t(k)]) * h.stepX;
            PlotReliefPixel(WorldXToScreenColumn(float(x)), screenRow);
          }
        };
        // The 16-bit cells are drawn straight into the row; the float
        // twin's grains drawn first, then set.
        if constexpr (kCells16) {
          plot(DrawSandCellRun(density, *grainCells, int32_t(cells), row + left, echo ? columns.data() : nullptr));
        } else {
          if (heights.size() < cells) {
            columns.resize(cells);
            heights.resize(cells);
          }
          const int32_t got =
              DrawSandGrainRun(density, scatterHeight, lowerLimit, int32_t(cells), columns.data(), heights.data());
          for (int32_t k = 0; k < got; ++k) row[left + columns[size_t(k)]] = heights[size_t(k)];
          plot(got);
        }
      },
      [&](float y) {
        StepGeneratorProgress(factor, progressStart, y);
        if (!abort()) return false;
        return true;
      });
  ClearProgressBox();
  return scanned;
}

}  // namespace

void ScatterSandIntoWorkRows(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                             bool echo, uint8_t mode, int32_t density, float scatterHeight, float lowerLimit) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  float start = 0, end = 0;
  GetGeneratorScanRange(start, end, h, box);
  const bool scanned = ScanSandSpans<int16_t>(
      h, records, count, start, end, echo, density, scatterHeight, lowerLimit,
      [&](float y) -> int16_t* {
        SelectReliefRowIndexAtY(g, rowIndex, y);
        return size_t(rowIndex) < g.rows16.size() ? g.rows16[size_t(rowIndex)].data() : nullptr;
      },
      [&] {
        if (CheckEscapeAbort() == 0) return false;
        ErrorCode = 1;
        return true;
      });
  RefuseCrossedScan(scanned, false);
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), mode);
}

void ScatterSandIntoFloatRows(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                              bool echo, uint8_t mode, int32_t density, float scatterHeight, float lowerLimit) {
  GenerateSandReliefFloat(records, count, box, echo, mode, density, scatterHeight, lowerLimit);
}

void GenerateSandReliefFloat(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                             bool show, uint8_t mode, int32_t density, float grainHeight, float baseHeight) {
  TReliefGrid g;
  if (QuietFileError == 0 && CreateBlankReliefFromWork(g)) {
    const TReliefHeader& h = g.header;
    float start = 0, end = 0;
    GetBoxScanRange(start, end, h, box);
    const bool scanned = ScanSandSpans<float>(
        h, records, count, start, end, show, density, grainHeight, baseHeight,
        [&](float y) -> float* {
          const int index = ReliefRowIndexAtY(g, y);
          return size_t(index) < g.rowsFloat.size() ? g.rowsFloat[size_t(index)].data() : nullptr;
        },
        [&] {
          if (!PollEscapeAbort()) return false;
          QuietFileError = 1;
          return true;
        });
    RefuseCrossedScan(scanned, true);
    CommitFloatReliefToWork(g, 1, mode);
  }
  ErrorCode = int16_t(GetProgramStateWord());
}

void ComputeSandTexture(int32_t density, uint8_t mode, bool echo, float scatterHeight, float lowerLimit) {
  TStorePaths store = LoadVectorStorePaths();
  if (FloatReliefMode)
    ScatterSandIntoFloatRows(store.records, store.count, store.box, echo, mode, density, scatterHeight, lowerLimit);
  else
    ScatterSandIntoWorkRows(store.records, store.count, store.box, echo, mode, density, scatterHeight, lowerLimit);
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

constexpr size_t kSandCaptionChars = 20, kSandHeightCaptionChars = 16;

std::string SandCaption(int16_t message, size_t chars) { return GetMessageText(message, -39).substr(0, chars); }

void SandInitialValues(TGeneratorRun& run, TSandParams& p, bool stored) {
  p = TSandParams{};
  if (stored) ReadSandParams(run.objectNumber, p);
  run.mode = p.mode;
}

void SandRows(const TGeneratorRun&, const TSandParams& p, TPopupList& list) {
  SetGeneratorRow(list, kSandHeightRow,
                  SandCaption(kMsgScatterHeight, kSandHeightCaptionChars) + " " + FormatThreeDecimals(p.scatterHeight),
                  "StreuHoehe");
  SetGeneratorRow(list, kSandDensityRow,
                  SandCaption(kMsgScatterDensity, kSandCaptionChars) + " " + FormatThreeDecimals(p.scatterDensity),
                  "StreuDichte");
  SetGeneratorRow(list, kSandLowerRow,
                  SandCaption(kMsgTextureLowerLimit, kSandCaptionChars) + " " + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
}

void SandRow(TGeneratorRun&, TSandParams& p, int row) {
  const int textRow = GeneratorRowTextRow(SandTextureKind, 6);
  switch (row) {
    case kSandHeightRow: InputValueOrPickHeight(GetMessageText(kMsgScatterHeight, -39), p.scatterHeight, textRow, 0); break;
    case kSandDensityRow: {
      uint8_t exit = 0;
      AskSpinValue(GetMessageText(kMsgScatterDensity, -39), textRow, p.scatterDensity, kSandDensityMin,
                   kSandDensityMax, 1, exit);
      break;
    }
    case kSandLowerRow: InputValueOrPickHeight(GetMessageText(kMsgTextureLowerLimit, -39), p.lowerLimit, textRow, 0); break;
    default: break;
  }
}

void SandCompute(TGeneratorRun& run, TSandParams& p) {
  ComputeSandTexture(SandDensityOf(p.scatterDensity), run.mode, true, p.scatterHeight, p.lowerLimit);
}

bool SandRecord(TGeneratorRun& run, TSandParams& p) { return WriteSandParams(kVectorStoreName, ParamsOfRun(run, p)); }

}  // namespace

const TGeneratorKind SandTextureKind = {kMsgSandTitle, "RelSand",    kSandModeRows,           0,
                                        kClassClosed,  false,        kGeneratorPopupBelowPanel};
const TGeneratorSteps<TSandParams> SandTextureSteps = {SandInitialValues, SandRows,    SandRow,
                                                       AcceptGeneratorOk, SandCompute, SandRecord};

// --- entry and replay -------------------------------------------------------------------------------

void GenerateSandTextureRelief(uint8_t flag) { RunReliefGenerator(SandTextureKind, SandTextureSteps, flag); }

void ReplaySandTexture(int32_t n) {
  TSandParams p;
  ReadSandParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] {
    ComputeSandTexture(SandDensityOf(p.scatterDensity), p.mode, true, p.scatterHeight, p.lowerLimit);
  });
}
