// The extract's values in millimetres, millimetres with half a cell and
// cells; an unchanged value stores back to the same box in every unit; the
// width keeps the centre; three unit switches give the box back; the
// rectangle part equals numpy's slice with the whole relief's origin and a
// box partly outside is clamped; the ellipse goes to the store closed and
// cuts the relief in place, the whole relief kept for undo.
#include "relief/editing/relief_extract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>

#include "model/arcs_to_points.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "frame/program_state.h"
#include "ui/help_texts.h"
#include "relief_core/relief_test_support.h"
#include "tests/support/contour_checker.h"

namespace relief_extract_test {

namespace {

// 8 rows x 12 cells, X step 0.5, Y step 0.25, origin (10, 20).
TReliefHeader ExtractHeader() { return relieftest::Header16(8, 12, 0.01f, 0, 2000); }

struct TShownCase {
  int unit;
  TExtractValue kind;
  double want;
};

TEST(ExtractValues, EachUnitShowsTheBoxAsItSays) {
  const TReliefHeader h = ExtractHeader();
  const TExtractBox box{11.0f, 20.5f, 13.0f, 21.25f};
  const TShownCase cases[] = {
      {0, kExtractX0, 11.0},     {0, kExtractY0, 20.5},   {0, kExtractX1, 13.0},   {0, kExtractY1, 21.25},
      {0, kExtractWidth, 2.0},   {0, kExtractHeight, 0.75},
      {1, kExtractX0, 10.75},    {1, kExtractY0, 20.375}, {1, kExtractX1, 13.25},  {1, kExtractY1, 21.375},
      {1, kExtractWidth, 2.5},   {1, kExtractHeight, 1.0},
      {2, kExtractX0, 2.0},      {2, kExtractY0, 2.0},    {2, kExtractX1, 6.0},    {2, kExtractY1, 5.0},
      {2, kExtractWidth, 4.0},   {2, kExtractHeight, 3.0},
  };
  for (const TShownCase& c : cases)
    EXPECT_DOUBLE_EQ(ExtractBoxValue(h, box, c.unit, c.kind), c.want) << "unit " << c.unit << " kind " << c.kind;
}

TEST(ExtractValues, AValueConfirmedUnchangedMovesNothing) {
  const TReliefHeader h = ExtractHeader();
  const TExtractBox box{11.0f, 20.5f, 13.0f, 21.25f};
  for (int unit = 0; unit < 3; ++unit)
    for (int k = kExtractX0; k <= kExtractHeight; ++k) {
      TExtractBox b = box;
      const auto kind = TExtractValue(k);
      StoreExtractValue(h, b, unit, kind, ExtractBoxValue(h, b, unit, kind));
      EXPECT_FLOAT_EQ(b.x0, box.x0) << unit << " " << k;
      EXPECT_FLOAT_EQ(b.y0, box.y0) << unit << " " << k;
      EXPECT_FLOAT_EQ(b.x1, box.x1) << unit << " " << k;
      EXPECT_FLOAT_EQ(b.y1, box.y1) << unit << " " << k;
    }
}

TEST(ExtractValues, TheWidthKeepsTheCentreAndCountsCellsInUnit2) {
  const TReliefHeader h = ExtractHeader();
  TExtractBox b{11.0f, 20.5f, 13.0f, 21.25f};
  StoreExtractValue(h, b, 0, kExtractWidth, 3.0);
  EXPECT_FLOAT_EQ(b.x0, 10.5f);
  EXPECT_FLOAT_EQ(b.x1, 13.5f);
  StoreExtractValue(h, b, 2, kExtractWidth, 2.0);  // 2 cells of 0.5 mm
  EXPECT_FLOAT_EQ(b.x0, 11.5f);
  EXPECT_FLOAT_EQ(b.x1, 12.5f);
  StoreExtractValue(h, b, 2, kExtractHeight, 5.0);  // 5 cells of 0.25 mm around 20.875
  EXPECT_FLOAT_EQ(b.y0, 20.25f);
  EXPECT_FLOAT_EQ(b.y1, 21.5f);
  // Unit 2 corners are cells from the origin.
  StoreExtractValue(h, b, 2, kExtractX0, 1.0);
  EXPECT_FLOAT_EQ(b.x0, 10.5f);
}

TEST(ExtractValues, ThreeUnitSwitchesGiveTheBoxBack) {
  const TReliefHeader h = ExtractHeader();
  const TExtractBox box{11.0f, 20.5f, 13.0f, 21.25f};
  TExtractBox b = box;
  int16_t unit = 0;
  SwitchExtractUnit(h, b, unit);
  EXPECT_EQ(unit, 1);
  EXPECT_FLOAT_EQ(b.x0, 10.75f);
  EXPECT_FLOAT_EQ(b.y1, 21.375f);
  SwitchExtractUnit(h, b, unit);
  SwitchExtractUnit(h, b, unit);
  EXPECT_EQ(unit, 0);
  EXPECT_FLOAT_EQ(b.x0, box.x0);
  EXPECT_FLOAT_EQ(b.y0, box.y0);
  EXPECT_FLOAT_EQ(b.x1, box.x1);
  EXPECT_FLOAT_EQ(b.y1, box.y1);
}

TEST(ExtractValues, LimitsHoldTheBoxInsideTheRelief) {
  const TReliefHeader h = ExtractHeader();
  const TExtractBox box{11.0f, 20.5f, 13.0f, 21.25f};
  double lower = 0, upper = 0, step = 0;
  ExtractValueLimits(h, box, 0, kExtractX0, lower, upper, step);
  EXPECT_DOUBLE_EQ(lower, 10.0);
  EXPECT_DOUBLE_EQ(upper, 12.5);
  EXPECT_DOUBLE_EQ(step, 0.5);
  ExtractValueLimits(h, box, 2, kExtractY1, lower, upper, step);
  EXPECT_DOUBLE_EQ(lower, 3.0);
  EXPECT_DOUBLE_EQ(upper, 7.0);
  ExtractValueLimits(h, box, 2, kExtractWidth, lower, upper, step);
  EXPECT_DOUBLE_EQ(upper, 12.0);
  ExtractValueLimits(h, box, 1, kExtractHeight, lower, upper, step);
  EXPECT_DOUBLE_EQ(lower, 0.5);
  EXPECT_DOUBLE_EQ(step, 0.5);
}

class ExtractFileTest : public relieftest::ReliefSettingsTest {
 protected:
  ::testing::AssertionResult Numpy(const std::vector<std::string>& args) {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_extract.py").string();
    std::vector<std::string> all = {args[0], (dir_ / args[1]).string(), (dir_ / args[2]).string()};
    all.insert(all.end(), args.begin() + 3, args.end());
    const auto run = torvtest::RunPythonScript(script, all);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
};

// Distinct values 100.. in a random order.
std::vector<int16_t> DistinctCells(int n, unsigned seed) {
  std::vector<int16_t> cells(static_cast<size_t>(n));
  std::iota(cells.begin(), cells.end(), int16_t(100));
  std::shuffle(cells.begin(), cells.end(), std::mt19937(seed));
  return cells;
}

TEST_F(ExtractFileTest, TheRectanglePartIsNumpysSliceWithTheWholeReliefsOrigin) {
  // 8 rows x 12 cells, X 10..15.5, Y 20..21.75 (file row r at Y 21.75 - r / 4).
  Put("IN.TMR", relieftest::Bytes(ExtractHeader(), DistinctCells(8 * 12, 4)));
  struct TCase {
    TExtractBox box;
    const char* c0;
    const char* r0;
    const char* c1;
    const char* r1;
  } cases[] = {
      {{11.0f, 20.5f, 13.0f, 21.25f}, "2", "2", "6", "5"},
      {{7.0f, 20.4f, 11.0f, 30.0f}, "0", "0", "2", "5"},  // partly outside: clamped to the relief
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(CopyExtractRectangle("IN.TMR", "OUT.TMR", c.box));
    EXPECT_TRUE(Numpy({"slice", "IN.TMR", "OUT.TMR", c.c0, c.r0, c.c1, c.r1}));
  }
}

TEST_F(ExtractFileTest, TheEllipseGoesToTheStoreAndCutsTheReliefInPlace) {
  TReliefHeader h = relieftest::Header16(11, 13, 0.01f, 100, 100 + 11 * 13, 0, 0);
  h.stepX = h.stepY = 1;
  Put(CurrentReliefName, relieftest::Bytes(h, DistinctCells(11 * 13, 6)));
  const std::string before = Get(CurrentReliefName);
  const TExtractBox box{3.5f, 2.5f, 8.5f, 7.5f};
  SetArcPointLimits(5);
  ASSERT_TRUE(WriteExtractEllipseToStore(box));
  EXPECT_EQ(StoreHoldsData, 1);
  const std::string store = Get(kVectorStoreName);
  ASSERT_EQ(store.size() % sizeof(TVectorRecord), 0u);
  std::vector<TVectorRecord> records(store.size() / sizeof(TVectorRecord));
  std::memcpy(records.data(), store.data(), store.size());
  ASSERT_GT(records.size(), 8u);
  EXPECT_EQ(records.front().type, kRecContourStart);
  EXPECT_EQ(float(records.back().x), float(records.front().x));
  EXPECT_EQ(float(records.back().y), float(records.front().y));
  for (const TVectorRecord& r : records) {
    const double u = (r.x - 6.0) / 2.5, v = (r.y - 5.0) / 2.5;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-4);
  }
  TExtractSettings s;
  s.shape = 1;
  QuietFileError = 0;
  ApplyReliefExtract(box, s);
  EXPECT_EQ(QuietFileError, 0);
  // The whole relief is the undo copy; the part is the cells round the ellipse.
  EXPECT_EQ(Get(kCurrentReliefBackupName), before);
  const std::string part = Get(CurrentReliefName);
  ASSERT_GE(part.size(), sizeof(TReliefHeader));
  TReliefHeader ph{};
  std::memcpy(&ph, part.data(), sizeof ph);
  EXPECT_LE(ph.cellsPerRow, 6);
  EXPECT_LE(ph.rows, 7);
  EXPECT_EQ(part.size(), sizeof ph + size_t(ph.rows) * ph.cellsPerRow * 2);
}

TEST_F(ExtractFileTest, TheEllipsePartIsNumpysCutCellForCell) {
  // 20 rows x 24 cells, X 10..21.5 by 0.5, Y 20..24.75 by 0.25. The box
  // X 12.4..20.6, Y 20.9..23.45 puts no crossing of a scan line near a cell
  // boundary (numpy checks); its cells are columns 5..21, file rows 5..15.
  TReliefHeader h = relieftest::Header16(20, 24, 0.01f, 100, 100 + 20 * 24 - 1);
  Put(CurrentReliefName, relieftest::Bytes(h, DistinctCells(20 * 24, 9)));
  const std::string before = Get(CurrentReliefName);
  const TExtractBox box{12.4f, 20.9f, 20.6f, 23.45f};
  SetArcPointLimits(5);
  ASSERT_TRUE(WriteExtractEllipseToStore(box));
  Put("POLYGON.TMP", Get(kVectorStoreName));
  TExtractSettings s;
  s.shape = 1;
  QuietFileError = 0;
  ApplyReliefExtract(box, s);
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_EQ(Get(kCurrentReliefBackupName), before);
  Put("IN.TMR", before);
  Put("OUT.TMR", Get(CurrentReliefName));
  EXPECT_TRUE(Numpy({"ellipse", "IN.TMR", "OUT.TMR", (dir_ / "POLYGON.TMP").string(), "16.5", "22.175", "4.1",
                     "1.275", "5", "5", "21", "15"}));
}

TEST_F(ExtractFileTest, AnEmptyEllipseWritesNothingToCut) {
  Put(CurrentReliefName, relieftest::Bytes(ExtractHeader(), DistinctCells(8 * 12, 2)));
  const std::string before = Get(CurrentReliefName);
  TExtractSettings s;
  s.shape = 1;
  const TExtractBox flat{11.0f, 20.5f, 11.0f, 20.5f};
  ApplyReliefExtract(flat, s);
  EXPECT_EQ(Get(CurrentReliefName), before);
}

// F9 on the two commands tells what they do: the contour cut only saves
// the part under a new name (it never replaces the relief), and the
// rectangle's "SpeichUnter" offers the limit menu before its file dialog.
TEST_F(ExtractFileTest, TheHelpTopicsSayWhatTheCommandsDo) {
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", dir_ / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing);
  const auto topic = [](int n) {
    std::string head, text;
    std::vector<std::string> lines;
    const std::string kept = ProgramFolderName;
    ProgramFolderName = plat::ProgramFolder();
    EXPECT_TRUE(ReadHelpTopic(n, head, lines)) << n;
    ProgramFolderName = kept;
    for (const std::string& line : lines) text += line + " ";
    return text;
  };
  const std::string contours = topic(1768);
  EXPECT_NE(contours.find("Dateidialog"), std::string::npos) << contours;
  EXPECT_NE(contours.find("das Relief bleibt"), std::string::npos) << contours;
  EXPECT_EQ(contours.find("ersetzen"), std::string::npos) << "the command never replaces the relief: " << contours;
  const std::string part = topic(1767);
  for (const char* word : {"\"Auszug\"", "\"SpeichUnter\"", "\"Grenze Oben\"", "\"Grenze Unten\"", "\"Ausgabe:\""})
    EXPECT_NE(part.find(word), std::string::npos) << word << "\n" << part;
}

}  // namespace

}  // namespace relief_extract_test
