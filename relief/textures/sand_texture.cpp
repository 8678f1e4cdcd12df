// The sand texture.
// Sections: the grain; the computation; the dialog; entry and replay.
#include "relief/textures/sand_texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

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

int32_t DrawSandGrainRun(int32_t density, float scatterHeight, float lowerLimit, int32_t count, int32_t* columns,
                         float* heights) {
  uint32_t state = ProgramRandomState;
  int32_t got = 0;
  if (density <= 1) {
    for (int32_t i = 0; i < count; ++i) {
      state = NextProgramRandomState(state);
      columns[i] = i;
      heights[i] = float(ProgramRandomRealOf(state) * scatterHeight + lowerLimit);
    }
    got = std::max(count, 0);
  } else {
    // Every cell's slot is written; a cell without a grain is overwritten
    // by the next one, and the real draw only advances the state of a cell
    // that gets one. The chain from cell to cell is what takes the time:
    // the state two draws on comes from the state at once (the generator's
    // step taken twice), and the integer draw is 0 exactly when its state
    // lies below 2^32 / density, rounded up.
    // The step is s * factor + add: twice, s * factor^2 + (factor + 1) add.
    const uint32_t add = NextProgramRandomState(0), factor = NextProgramRandomState(1) - add;
    const uint32_t twoFactor = factor * factor, twoAdd = NextProgramRandomState(add);
    const uint64_t belowFirst = ((uint64_t(1) << 32) + uint64_t(density) - 1) / uint64_t(density);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t below = NextProgramRandomState(state);
      const uint32_t real = state * twoFactor + twoAdd;
      // A select, not a branch: a grain falls at random, and a branch on
      // it would be guessed wrong at every third cell.
      const bool grain = __builtin_expect_with_probability(uint64_t(below) < belowFirst, true, 0.5);
      columns[got] = i;
      heights[got] = float(ProgramRandomRealOf(real) * scatterHeight + lowerLimit);
      got += int32_t(grain);
      state = grain ? real : below;
    }
  }
  ProgramRandomState = state;
  return got;
}

// --- the computation -----------------------------------------------------------------------------

namespace {

// The scan of both twins: select(y) makes the row of a line current
// (false: none), grain(column, height) sets a cell. Esc after a line
// (confirmed) calls abort and ends the scan.
template <typename TSelect, typename TGrain, typename TAbort>
bool ScanSandSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count, float start,
                   float end, bool echo, int32_t density, float scatterHeight, float lowerLimit, TSelect select,
                   TGrain grain, TAbort abort) {
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, start, end);
  SeedProgramRandomFromClock();
  bool live = false;
  int screenRow = 0;
  std::vector<int32_t> columns;
  std::vector<float> heights;
  const bool scanned = ScanContourSpans(
      h, records, count, start, end,
      [&](float y) {
        live = select(y);
        screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        if (!live || right < left) return;
        // A span's grains drawn first, then set.
        const size_t cells = size_t(right - left + 1);
        if (columns.size() < cells) {
          columns.resize(cells);
          heights.resize(cells);
        }
        const int32_t got =
            DrawSandGrainRun(density, scatterHeight, lowerLimit, int32_t(cells), columns.data(), heights.data());
        for (int32_t k = 0; k < got; ++k) {
          const int i = left + columns[size_t(k)];
          grain(i, heights[size_t(k)]);
          if (echo) PlotReliefPixel(WorldXToScreenColumn(float(double(h.originX) + double(i) * h.stepX)), screenRow);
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

// A grain height as a 16-bit cell: rounded half to even, within the cells
// that hold a height.
int16_t SandCell(float height, float zUnit) {
  const double v = FastNearbyInt(double(height) / double(zUnit));
  if (!(v == v)) return -32766;
  return int16_t(std::clamp(v, -32766.0, 32767.0));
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
  int16_t* row = nullptr;
  const bool scanned = ScanSandSpans(
      h, records, count, start, end, echo, density, scatterHeight, lowerLimit,
      [&](float y) {
        SelectReliefRowIndexAtY(g, rowIndex, y);
        row = size_t(rowIndex) < g.rows16.size() ? g.rows16[size_t(rowIndex)].data() : nullptr;
        return row != nullptr;
      },
      [&](int column, float height) {
        assert(column >= 0 && column < h.cellsPerRow);
        row[column] = SandCell(height, h.zUnit);
      },
      [&] {
        if (CheckEscapeAbort() == 0) return false;
        ErrorCode = 1;
        return true;
      });
  if (!scanned) {
    ShowMessageNumber(kTooManyCrossingsMessage);
    ErrorCode = kTooManyCrossingsError;
  }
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
    float* row = nullptr;
    const bool scanned = ScanSandSpans(
        h, records, count, start, end, show, density, grainHeight, baseHeight,
        [&](float y) {
          const int index = ReliefRowIndexAtY(g, y);
          row = size_t(index) < g.rowsFloat.size() ? g.rowsFloat[size_t(index)].data() : nullptr;
          return row != nullptr;
        },
        [&](int column, float height) {
          assert(column >= 0 && column < h.cellsPerRow);
          row[column] = height;
        },
        [&] {
          if (!PollEscapeAbort()) return false;
          QuietFileError = 1;
          return true;
        });
    if (!scanned) {
      ShowMessageNumber(kTooManyCrossingsMessage);
      QuietFileError = kTooManyCrossingsError;
    }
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

TGeneratorOk SandOk(TGeneratorRun&, TSandParams&) { return TGeneratorOk::kAccept; }

void SandCompute(TGeneratorRun& run, TSandParams& p) {
  ComputeSandTexture(SandDensityOf(p.scatterDensity), run.mode, true, p.scatterHeight, p.lowerLimit);
}

bool SandRecord(TGeneratorRun& run, TSandParams& p) {
  p.mode = run.mode;
  return WriteSandParams(kVectorStoreName, p);
}

}  // namespace

const TGeneratorKind SandTextureKind = {kMsgSandTitle, "RelSand",    kSandModeRows,           0,
                                        kClassClosed,  false,        kGeneratorPopupBelowPanel};
const TGeneratorSteps<TSandParams> SandTextureSteps = {SandInitialValues, SandRows,    SandRow,
                                                       SandOk,            SandCompute, SandRecord};

// --- entry and replay -------------------------------------------------------------------------------

void GenerateSandTextureRelief(uint8_t flag) { RunReliefGenerator(SandTextureKind, SandTextureSteps, flag); }

void ReplaySandTexture(int32_t n) {
  TSandParams p;
  ReadSandParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] {
    ComputeSandTexture(SandDensityOf(p.scatterDensity), p.mode, true, p.scatterHeight, p.lowerLimit);
  });
}
