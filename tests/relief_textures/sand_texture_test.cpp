// The sand texture: its property line, the grain against numpy (every
// cell of the scan within the lower limit and the scatter height, the
// outside unchanged, holes empty), the density's share of grains within
// binomial bounds, a scatter of 0, the float twin, Esc, the dialog (new,
// inactive, wrong selection, edit) and the replay from a copy or anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/program_random.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/textures/sand_texture.h"
#include "relief_textures/texture_test_support.h"
#include "support/property_line.h"
#include "support/arc_sampler_settings.h"

namespace sand_texture_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);

class SandTexture : public texturetest::TextureWindow {
 protected:
  ::testing::AssertionResult SandMatches(const std::string& store, float lower, float scatter, int mode,
                                         std::vector<std::string>* lines = nullptr) const {
    return Check({"sand", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(store), std::to_string(lower),
                  std::to_string(scatter), std::to_string(mode)},
                 lines);
  }
  static std::string ClickSandRow(int row, const TSandParams& p = {}, bool editing = false, uint8_t mode = 4) {
    TGeneratorRun run;
    run.editing = editing;
    run.mode = mode;
    TPopupList list;
    BuildGeneratorPopup(SandTextureKind, SandTextureSteps, run, p, list);
    const TPopupLayout layout = LayOutPopupList(list, 21, 2);
    const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\n";
  }
  static constexpr int kActiveRow = 10, kOkRow = 11;
};

TEST_F(SandTexture, PropertyLineHasThreeDecimalsAndReadsBack) {
  PutRecords(kVectorStoreName, kSquare);
  ASSERT_TRUE(WriteSandParams(kVectorStoreName, TSandParams{}));
  EXPECT_EQ(LineOf(1), "SAND__ 0.000 0.200 3.000 4.000");
  const struct {
    const char* line;
    float lower, scatter, density;
    int mode;
  } cases[] = {
      {"", 0, 0.2f, 3, 4},                              // no line: the defaults
      {"SAND__ -1.250 0.500 20.000 132.000", -1.25f, 0.5f, 20, 132},
      {"SAND__ 1 2 3 256", 1, 2, 3, 0},                 // a mode beyond a byte
      {"SAND__ 1 2", 1, 2, 0, 0},                       // a short line
  };
  for (const auto& c : cases) {
    const TSandParams p = torvtest::ReadObjectLine<TSandParams>(c.line, ReadSandParams);
    EXPECT_EQ(p.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(p.scatterHeight, c.scatter) << c.line;
    EXPECT_EQ(p.scatterDensity, c.density) << c.line;
    EXPECT_EQ(+p.mode, c.mode) << c.line;
  }
  EXPECT_EQ(SandDensityOf(2.5f), 2);
  EXPECT_EQ(SandDensityOf(3.5f), 4);
  EXPECT_EQ(SandDensityOf(NAN), 1);
  EXPECT_EQ(SandDensityOf(1e9f), 32767);
}

// Density 1 fills every cell of the scan; the rest of the relief stays.
TEST_F(SandTexture, EveryCellOfTheScanGetsAGrainWithinItsRange) {
  const struct {
    float lower, scatter;
    uint8_t mode;
  } cases[] = {{0, 0.2f, kRelAdd}, {0.5f, 1, kRelCopy}, {-0.3f, 0.1f, kRelAdd}};
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    PutRecords(kVectorStoreName, kSquare);
    ComputeSandTexture(1, c.mode, false, c.scatter, c.lower);
    ASSERT_EQ(ErrorCode, 0);
    std::vector<std::string> lines;
    EXPECT_TRUE(SandMatches(kVectorStoreName, c.lower, c.scatter, c.mode, &lines)) << c.lower;
    EXPECT_EQ(NumberAfter(lines, "inside"), 20 * 21);
    EXPECT_TRUE(Exists("ROSICH.TMR"));
  }
}

// A circle in record form (start, radii, elliptic arc, end) is filled as
// the contour along it; read as its start and end alone it gave nothing.
TEST_F(SandTexture, ACircleInRecordFormIsFilled) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  Put("RELAR0.TMR", before_);
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 28, 15), {kRecEllipseRadii, 8, 8, -1},
                                {kRecEllipticArc, 0, float(2 * M_PI), 0}, Rec(kRecLinePoint, 28, 15)});
  ComputeSandTexture(1, kRelCopy, false, 0, 1.0f);
  ASSERT_EQ(ErrorCode, 0);
  const std::string relief = Get("RELAR0.TMR");
  for (const auto& [x, y] : {std::pair{20, 15}, std::pair{13, 15}, std::pair{27, 15}, std::pair{20, 8}, std::pair{20, 22}})
    EXPECT_EQ(replaytest::CellOf(relief, x, y), 100) << "inside at " << x << ", " << y;
  for (const auto& [x, y] : {std::pair{20, 25}, std::pair{10, 15}, std::pair{30, 15}, std::pair{27, 22}})
    EXPECT_EQ(replaytest::CellOf(relief, x, y), replaytest::CellOf(before_, x, y)) << "outside at " << x << ", " << y;
}

TEST_F(SandTexture, AHoleStaysEmptyAndAContourBesideTheReliefIsClipped) {
  PutFlatRelief();
  const TRecs store = replaytest::Join({kSquare, replaytest::Square(10, 10, 8), replaytest::Square(30, 20, 30)});
  PutRecords(kVectorStoreName, store);
  ComputeSandTexture(1, kRelAdd, false, 0, 1);
  ASSERT_EQ(ErrorCode, 0);
  std::vector<std::string> lines;
  EXPECT_TRUE(SandMatches(kVectorStoreName, 1, 0, kRelAdd, &lines));
  const std::string after = Get("RELAR0.TMR");
  // The hole's centre (15, 14): grid row 14, file row 16.
  int16_t centre = 0, ring = 0;
  std::memcpy(&centre, after.data() + 128 + 2 * ((replaytest::kRows - 1 - 14) * replaytest::kCols + 15), 2);
  std::memcpy(&ring, after.data() + 128 + 2 * ((replaytest::kRows - 1 - 7) * replaytest::kCols + 7), 2);
  EXPECT_EQ(centre, 0) << "the hole stays empty";
  EXPECT_EQ(ring, 100) << "scatter 0: every grain at the lower limit";
}

// Density 20 gives one grain in twenty cells, within binomial bounds of
// five standard deviations.
TEST_F(SandTexture, DensityTwentyFillsAboutOneCellInTwenty) {
  PutFlatRelief(201, 201);
  PutRecords(kVectorStoreName, replaytest::Square(0.5f, 0.5f, 199));
  ComputeSandTexture(20, kRelAdd, false, 0.2f, 1);
  ASSERT_EQ(ErrorCode, 0);
  std::vector<std::string> lines;
  ASSERT_TRUE(SandMatches(kVectorStoreName, 1, 0.2f, kRelAdd, &lines));
  const double n = double(NumberAfter(lines, "inside")), grains = double(NumberAfter(lines, "grains"));
  ASSERT_GT(n, 39000);
  const double mean = n / 20, sd = std::sqrt(n * 0.05 * 0.95);
  EXPECT_NEAR(grains, mean, 5 * sd) << grains << " grains in " << n << " cells";
}

TEST_F(SandTexture, GrainDrawsFollowTheProgramGenerator) {
  SeedProgramRandom(7);
  float h = 0;
  EXPECT_TRUE(DrawSandGrain(1, 0.5f, 2, h));
  SeedProgramRandom(7);
  const double r = NextRandomReal();
  EXPECT_FLOAT_EQ(h, float(r * 0.5 + 2)) << "density 1 draws no integer";
  SeedProgramRandom(7);
  int chosen = 0;
  for (int i = 0; i < 2000; ++i) chosen += DrawSandGrain(4, 1, 0, h);
  EXPECT_NEAR(chosen, 500, 5 * std::sqrt(2000 * 0.25 * 0.75));
}

// A run of cells draws what DrawSandGrain draws cell by cell: the same
// cells get grains of the same heights, and the generator ends in the same
// state, for densities of every kind (0 and below draw no integer, as 1)
// and runs of every length.
TEST_F(SandTexture, GrainRunDrawsAsCellByCell) {
  struct TRun {
    int32_t density;
    float scatter, lower;
    int32_t cells;
    uint32_t seed;
  };
  const TRun runs[] = {{1, 0.2f, 0, 500, 1},  {3, 0.2f, 0, 2000, 2},  {20, 1.5f, -0.3f, 4000, 3},
                       {2, 0, 0.7f, 999, 4},  {0, 0.4f, 0.1f, 300, 5}, {-5, 0.4f, 0.1f, 300, 6},
                       {32767, 1, 0, 3000, 7}, {4, 0.25f, 0, 0, 8},   {7, 3, 1, 1, 0xffffffffu},
                       // Runs of 64 cells and more draw in blocks of 64: runs
                       // beside that length; one whose last cell gets a grain
                       // by the last draw of a block (its real the first of the
                       // next; seed 135 gives it); long runs (density 2: long
                       // stretches of grains).
                       {2, 0.3f, 0, 63, 9},   {2, 0.3f, 0, 64, 10},  {2, 0.3f, 0, 65, 11},
                       {2, 0.3f, 0, 90, 135},
                       {3, 0.3f, 0, 127, 12}, {1, 0.3f, 0, 64, 13},  {0, 0.3f, 0, 129, 14},
                       {2, 0.5f, 0.1f, 20000, 15}, {5, 0.5f, 0.1f, 20001, 0x80000000u}};
  for (const TRun& t : runs) {
    SeedProgramRandom(t.seed);
    std::vector<int32_t> wantColumns;
    std::vector<float> wantHeights;
    for (int32_t i = 0; i < t.cells; ++i) {
      float h = 0;
      if (!DrawSandGrain(t.density, t.scatter, t.lower, h)) continue;
      wantColumns.push_back(i);
      wantHeights.push_back(h);
    }
    const uint32_t wantState = ProgramRandomState;
    SeedProgramRandom(t.seed);
    std::vector<int32_t> columns(size_t(t.cells) + 1, -1);
    std::vector<float> heights(size_t(t.cells) + 1, -1);
    const int32_t got = DrawSandGrainRun(t.density, t.scatter, t.lower, t.cells, columns.data(), heights.data());
    ASSERT_EQ(got, int32_t(wantColumns.size())) << "density " << t.density;
    columns.resize(size_t(got));
    heights.resize(size_t(got));
    EXPECT_EQ(columns, wantColumns) << "density " << t.density;
    EXPECT_EQ(heights, wantHeights) << "density " << t.density;
    EXPECT_EQ(ProgramRandomState, wantState) << "density " << t.density;
  }
}

// The 16-bit scan draws its cells straight into the row: the same cells
// as the grains drawn one by one and each made a cell, the cells without a
// grain left, the generator in the same state, and for the echo the same
// columns; also for the values whose cells the lookup cannot hold (a Z
// unit of 0, an endless scatter height) and a falling Z unit.
TEST_F(SandTexture, CellRunSetsTheCellsOfTheGrainRun) {
  struct TRun {
    int32_t density;
    float scatter, lower, zUnit;
    int32_t cells;
    uint32_t seed;
  };
  const TRun runs[] = {{3, 0.2f, 0, 0.001f, 2000, 21},      {1, 0.2f, 0.1f, 0.001f, 700, 22},
                       {20, 5, -2, 0.0005f, 4000, 23},      {2, 0.3f, 0, 0.01f, 63, 24},
                       {2, 0.3f, 0, 0.01f, 90, 135},        {3, 40, 1, 0.001f, 3000, 25},
                       {3, 0.2f, 0, 0, 500, 26},            {3, INFINITY, 0, 0.001f, 500, 27},
                       {4, 0.2f, 0.05f, -0.001f, 1000, 28}, {0, 0.2f, 0, 0.001f, 0, 29}};
  constexpr int16_t kLeft = 12345;  // a cell no grain sets here
  for (const TRun& t : runs) {
    SeedProgramRandom(t.seed);
    std::vector<int32_t> columns(size_t(t.cells) + 1);
    std::vector<float> heights(size_t(t.cells) + 1);
    const int32_t got = DrawSandGrainRun(t.density, t.scatter, t.lower, t.cells, columns.data(), heights.data());
    std::vector<int16_t> want(size_t(t.cells), kLeft);
    for (int32_t k = 0; k < got; ++k) want[size_t(columns[size_t(k)])] = SandGrainCell(heights[size_t(k)], t.zUnit);
    const uint32_t wantState = ProgramRandomState;
    columns.resize(size_t(got));
    const TSandGrainCells grains(t.scatter, t.lower, t.zUnit);
    // Without and with the list of the grains' columns (the echo's).
    for (const bool listed : {false, true}) {
      SeedProgramRandom(t.seed);
      std::vector<int16_t> row(size_t(t.cells), kLeft);
      std::vector<int32_t> at(size_t(t.cells) + 1, -1);
      const int32_t set = DrawSandCellRun(t.density, grains, t.cells, row.data(), listed ? at.data() : nullptr);
      EXPECT_EQ(set, got) << "density " << t.density << ", Z unit " << t.zUnit;
      EXPECT_EQ(row, want) << "density " << t.density << ", Z unit " << t.zUnit;
      EXPECT_EQ(ProgramRandomState, wantState) << "density " << t.density << ", Z unit " << t.zUnit;
      at.resize(size_t(std::max(set, 0)));
      if (listed) {
        EXPECT_EQ(at, columns) << "density " << t.density << ", Z unit " << t.zUnit;
      }
    }
  }
}

// Each slot of the lookup gives the cell of every state in it: its first
// and last state, the states on both sides of its threshold and some
// between, where the cells step often (a small Z unit), more often than
// the slots (those are worked out), rarely, downwards (a negative scatter
// or Z unit) and beyond the 16-bit range.
TEST_F(SandTexture, GrainCellLookupGivesTheCellOfEveryState) {
  const struct {
    float scatter, lower, zUnit;
    bool everySlot;  // at most two cells in every slot: all looked up
  } cases[] = {{0.2f, 0, 0.001f, true},   {0.2f, 0.1f, 0.0001f, true}, {5, -2, 0.0005f, false},
               {-0.5f, 0, 0.001f, true},  {0.4f, 0, -0.002f, true},    {100, -50, 0.001f, false}};
  for (const auto& c : cases) {
    const TSandGrainCells grains(c.scatter, c.lower, c.zUnit);
    int looked = 0;
    for (uint32_t k = 0; k < TSandGrainCells::kSlots; ++k) {
      const TSandGrainCells::TSlot& slot = grains.slots[k];
      looked += slot.above != TSandGrainCells::kMixedCell;
      const uint32_t first = k << TSandGrainCells::kSlotShift;
      std::vector<uint32_t> states = {first, first + 1, first + 4093, first + 300001, first + 1048574, first + 1048575};
      if (slot.threshold > first) states.insert(states.end(), {slot.threshold - 1, slot.threshold});
      for (const uint32_t state : states) {
        const int16_t want = SandGrainCell(float(ProgramRandomRealOf(state) * c.scatter + c.lower), c.zUnit);
        ASSERT_EQ(grains.CellOf(state), want) << "state " << state << ", scatter " << c.scatter;
      }
    }
    if (c.everySlot) {
      EXPECT_EQ(looked, int(TSandGrainCells::kSlots)) << "scatter " << c.scatter;
    } else {
      EXPECT_LT(looked, int(TSandGrainCells::kSlots)) << "scatter " << c.scatter;
    }
  }
}

TEST_F(SandTexture, FloatTwinFillsTheScanWithinItsRange) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  Put("SRELAR0.TMR", relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f)));
  PutRecords(kVectorStoreName, kSquare);
  TStorePaths store = LoadVectorStorePaths();
  ScatterSandIntoFloatRows(store.records, store.count, store.box, false, kRelCopy, 1, 0.25f, 0.5f);
  ASSERT_EQ(ErrorCode, 0);
  const std::string cells = Get("SRELAR0.TMR");
  ASSERT_EQ(cells.size(), 128u + 4 * replaytest::kRows * replaytest::kCols);
  int raised = 0;
  for (int i = 0; i < replaytest::kRows * replaytest::kCols; ++i) {
    float f = 0;
    std::memcpy(&f, cells.data() + 128 + 4 * i, 4);
    if (f == 0) continue;
    ++raised;
    EXPECT_GE(f, 0.5f);
    EXPECT_LT(f, 0.75f);
  }
  EXPECT_EQ(raised, 20 * 21);
}

// The store's records are loaded into memory kept from the load before,
// and that memory is as fresh memory would be: the records read, then
// zeros up to the capacity (room a generator may write into), whatever the
// load before held or had written there.
TEST_F(SandTexture, AStoreLoadedIntoKeptMemoryHoldsOnlyItsOwnRecords) {
  TRecs many;
  for (int k = 0; k < 60; ++k) many.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(k), 1, 2));
  PutRecords(kVectorStoreName, many);
  const TVectorRecord* before = nullptr;
  {
    TStorePaths store = LoadVectorStorePaths();
    ASSERT_EQ(store.count, 60);
    ASSERT_EQ(store.records.size(), size_t(kReliefRecordCapacity));
    before = store.records.data();
    for (size_t k = 60; k < 70; ++k) store.records[k] = Rec(kRecLinePoint, 9, 9, 9);  // an outline written behind
    store.records.back() = Rec(kRecLinePoint, 8, 8, 8);
  }
  PutRecords(kVectorStoreName, kSquare);
  const TStorePaths store = LoadVectorStorePaths();
  EXPECT_EQ(store.records.data(), before) << "the memory of the load before";
  ASSERT_EQ(store.count, int32_t(kSquare.size()));
  ASSERT_EQ(store.records.size(), size_t(kReliefRecordCapacity));
  EXPECT_EQ(std::memcmp(store.records.data(), kSquare.data(), kSquare.size() * sizeof(TVectorRecord)), 0);
  const std::vector<TVectorRecord> zeros(store.records.size() - kSquare.size(), TVectorRecord{});
  EXPECT_EQ(std::memcmp(store.records.data() + kSquare.size(), zeros.data(), zeros.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(SandTexture, EscLeavesTheReliefAsItWas) {
  PutRecords(kVectorStoreName, kSquare);
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeSandTexture(1, kRelAdd, true, 0.2f, 0);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(SandTexture, NewOperationThroughTheDialogAndItsRecompute) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, kSquare);
  // Density row: the spin popup typed to 1; OK.
  Script(ClickWorld(5, 20) + ClickSandRow(2) + "text 1\nkey Enter\n" + ClickSandRow(kOkRow));
  ReliefOperationEntry("SAND__", 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "SAND__ 0.000 0.200 1.000 4.000");
  ASSERT_TRUE(Exists("RO000001.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  PutRecords("CHAIN.TMP", Records(replaytest::kListName));
  EXPECT_TRUE(SandMatches("CHAIN.TMP", 0, 0.2f, kRelAdd));
  // The recompute combines the copy: the same relief byte for byte.
  const std::string computed = Get("RELAR0.TMR");
  ReplayReliefOperations(true);
  EXPECT_EQ(Get("RELAR0.TMR").substr(128), computed.substr(128));
}

TEST_F(SandTexture, ANewOperationAcceptedInactiveIsStoredWithoutComputing) {
  PutRecords(kScratchStoreName, kSquare);
  Script(ClickWorld(5, 20) + ClickSandRow(kActiveRow) + ClickSandRow(kOkRow, {}, false, 4 | kRelInactive));
  GenerateSandTextureRelief(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "no height dropped to 0";
  EXPECT_EQ(LineOf(1), "SAND__ 0.000 0.200 3.000 132.000");
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_EQ(Records(replaytest::kListName).size(), kSquare.size());
  // Its replay leaves it out too.
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplaySandTexture(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(SandTexture, AnOpenContourIsRefusedWith1289) {
  const TRecs line = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 20, 15)};
  PutRecords(kScratchStoreName, line);
  Script(ClickWorld(15, 15) + "key Enter\n");
  GenerateSandTextureRelief(1);
  EXPECT_TRUE(Shows(1289)) << Transcript();
  EXPECT_EQ(Records(kScratchStoreName).size(), line.size());
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(LineOf(1), "");
}

TEST_F(SandTexture, EditDropsTheCopyAndTheReplayComputesOrCombines) {
  TRecs chain = kSquare;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nSAND__ 0.000 0.000 1.000 4.000\r\n");
  Put("RO000001.TMR", "a copy");
  ASSERT_TRUE(CopyListObjectToStore(0));
  TSandParams stored;
  stored.scatterHeight = 0;
  stored.scatterDensity = 1;
  // The scatter height typed to 0.5 (the row's spin popup), OK.
  Script(ClickSandRow(3, stored, true) + "text 0.5\nkey Enter\n" + ClickSandRow(kOkRow, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "SAND__ 0.500 0.000 1.000 4.000");
  EXPECT_FALSE(Exists("RO000001.TMR")) << "the edit drops the copy";
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "editing does not compute";
  // Scatter 0: the replay computes the same grain each time; the copy
  // it keeps gives the same relief as a computation without copies.
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplaySandTexture(1);
  const std::string computed = Get("RELAR0.TMR");
  PutRecords("CHAIN.TMP", chain);
  EXPECT_TRUE(SandMatches("CHAIN.TMP", 0.5f, 0, kRelAdd));
  ASSERT_TRUE(Exists("RO000001.TMR"));
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplaySandTexture(1);
  EXPECT_EQ(Get("RELAR0.TMR"), computed) << "combined from the copy";
}

}  // namespace

}  // namespace sand_texture_test
