// The sand texture (kind "SAND__"): every relief cell inside the marked
// closed contours gets, with probability 1 / density, a grain of a random
// height between the lower limit and the lower limit plus the scatter
// height; the grain relief is merged into the current relief by the
// operation's combination mode. An operation of the relief list: its
// parameters are a "SAND__" line (texture_operation_params.h), its grain
// is frozen in its relief copy "RO<n>.TMR" until an edit drops the copy.
//
// The scan: scan lines from the box top down, one relief row apart, 0.1
// step Y inside the box (GetGeneratorScanRange); the crossings of each line
// with the contours are paired from the largest x down, so holes stay
// empty; each span's cells are drawn in turn: an integer draw below the
// density (only for a density of 2 or more) chooses the cell, a real draw
// r gives the height r x scatter + lower limit. The generator is seeded
// from the clock at the start of every computation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgSandTitle = 2125;
constexpr int16_t kMsgScatterHeight = 1016;
constexpr int16_t kMsgScatterDensity = 2140;
constexpr int16_t kMsgTextureLowerLimit = 1969;
constexpr float kSandDensityMin = 1, kSandDensityMax = 20;

// The dialog's rows: the scatter height, the density, the lower limit, the
// mode rows from 4, the active row 10 and the OK row 11.
constexpr int kSandHeightRow = 1, kSandDensityRow = 2, kSandLowerRow = 3, kSandModeRows = 4;
extern const TGeneratorKind SandTextureKind;
extern const TGeneratorSteps<TSandParams> SandTextureSteps;

// The entry: non-zero makes a new operation, 0 edits the one in the store.
void GenerateSandTextureRelief(uint8_t flag);
void ReplaySandTexture(int32_t n);

// The density as the computation takes it: rounded to a 16-bit integer.
int32_t SandDensityOf(float density);
// One cell's grain drawn from the program's generator: false when the cell
// gets none; the height in mm otherwise.
bool DrawSandGrain(int32_t density, float scatterHeight, float lowerLimit, float& height);
// The grains of count cells in a row, drawn as DrawSandGrain draws them cell
// by cell (the generator's state afterwards the same), without a branch on
// the draw: the offsets (0 .. count - 1) of the cells that get one in
// columns, their heights in heights (both of count places); gives how many.
int32_t DrawSandGrainRun(int32_t density, float scatterHeight, float lowerLimit, int32_t count, int32_t* columns,
                         float* heights);
// A grain height as a 16-bit cell: rounded half to even, within the cells
// that hold a height (no number: the lowest).
int16_t SandGrainCell(float height, float zUnit);
// The cells of grains of one scatter height, lower limit and Z unit, by
// the state of the real draw: the top 12 bits of a state choose a slot;
// its states below the threshold give the cell below, the others the cell
// above (one cell: no threshold). A slot whose states give more than two
// cells holds kMixedCell: the cell is then worked out.
struct TSandGrainCells {
  static constexpr int kSlotShift = 20;
  static constexpr uint32_t kSlots = uint32_t(1) << (32 - kSlotShift);
  static constexpr int16_t kMixedCell = -32768;  // no cell is this
  struct TSlot {
    uint32_t threshold = 0;
    int16_t below = kMixedCell, above = kMixedCell;
  };
  TSandGrainCells(float scatterHeight, float lowerLimit, float zUnit);
  int16_t CellOf(uint32_t state) const;
  float scatterHeight, lowerLimit, zUnit;
  std::array<TSlot, kSlots> slots;
};
// The grains of count cells as DrawSandGrainRun draws them (the generator
// afterwards the same), each as its SandGrainCell into cells at its
// offset; the cells without one are left as they are. Gives how many; with
// columns (count places) their offsets in it.
int32_t DrawSandCellRun(int32_t density, const TSandGrainCells& grains, int32_t count, int16_t* cells,
                        int32_t* columns = nullptr);
// The store's contours filled with grain into the current relief (the
// float twin in 4-byte mode); Esc (confirmed) combines nothing.
void ComputeSandTexture(int32_t density, uint8_t mode, bool echo, float scatterHeight, float lowerLimit);
void ScatterSandIntoWorkRows(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                             bool echo, uint8_t mode, int32_t density, float scatterHeight, float lowerLimit);
void ScatterSandIntoFloatRows(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                              bool echo, uint8_t mode, int32_t density, float scatterHeight, float lowerLimit);
// The float computation: a blank float layer, scan lines from the box top
// down one row apart, 0.2 step Y above each row (GetBoxScanRange); each
// cell of a span gets, with probability 1 / density (every cell for a
// density below 2), grain x a random real + base, replacing what the layer
// held; the layer merged into the float work relief by the mode, its
// safety copy written. The generator is seeded from the clock: every run a
// new grain. Esc (confirmed) sets the relief error word 1 and combines
// nothing; ErrorCode takes the word at the end.
void GenerateSandReliefFloat(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                             bool show, uint8_t mode, int32_t density, float grainHeight, float baseHeight);
