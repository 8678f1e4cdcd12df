// The correction filter: scipy's grey closing with the cutter's disk in the
// interior, the extent kept, a relief without narrow grooves back within
// the rounding, the dialog's values and block 48, a failed pass.
#include "relief/editing/relief_correction_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/messages.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/machining/tool_compensation.h"
#include "relief_editing/relief_widen_test_support.h"

namespace relief_correction_filter_test {

namespace {

// The widening reaches the filter through the border's hook, as at start.
class CorrectionFilterFiles : public relieftest::ReliefWidenTest {
 protected:
  ::testing::AssertionResult Py(std::vector<std::string> args) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_correction.py").string();
    const size_t files = args[0] == "fixture" ? 2 : 3;  // the file names after the command
    for (size_t i = 1; i < args.size() && i < files; ++i) args[i] = (dir_ / args[i]).string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_correction.py exit " << run.exitCode << ": " << run.out;
  }
};

TEST_F(CorrectionFilterFiles, AFlatCutterClosesTheReliefAsScipyDoes) {
  ASSERT_TRUE(Py({"fixture", "IN.TMR", "grooves"}));
  // 1.25 mm on cells of 0.5 mm: a disk of 2.5 cells.
  ASSERT_TRUE(CorrectionFilterReliefFile16("IN.TMR", "OUT.TMR", 2, 1.25f, 0));
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Py({"closing", "IN.TMR", "OUT.TMR", "2.5"}));
  EXPECT_FALSE(Exists("RELAR1.TMR"));
  EXPECT_FALSE(Exists("RELAR1.BAK"));
}

TEST_F(CorrectionFilterFiles, AReliefWithoutNarrowGroovesComesBack) {
  ASSERT_TRUE(Py({"fixture", "IN.TMR", "smooth"}));
  for (uint8_t form : {0, 1})
    for (int16_t mode : {2, 3}) {
      SCOPED_TRACE(int(form) * 10 + mode);
      ASSERT_TRUE(CorrectionFilterReliefFile16("IN.TMR", "OUT.TMR", mode, 1.0f, form));
      EXPECT_TRUE(Py({"same", "IN.TMR", "OUT.TMR"}));
    }
}

TEST_F(CorrectionFilterFiles, TheCurrentReliefIsFilteredThroughItsBackup) {
  ASSERT_TRUE(Py({"fixture", "RELAR0.TMR", "grooves"}));
  const std::string before = Get("RELAR0.TMR");
  ApplyReliefCorrectionFilter16(2, 0, false, 1.25f);
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  Put("IN.TMR", before);
  EXPECT_TRUE(Py({"closing", "IN.TMR", "RELAR0.TMR", "2.5"}));
}

TEST_F(CorrectionFilterFiles, TheBorderStaysAtTheLowestCellWithTheZZeroFlag) {
  // 12 x 16 cells at 3 mm above an origin Z of 5 mm, an edge groove down
  // columns 0 and 1 at the lowest cell: a border at the lowest cell leaves
  // it open; one lifted by the origin would close it.
  std::vector<int16_t> cells(12 * 16, 300);
  for (int r = 0; r < 12; ++r) cells[size_t(r * 16)] = cells[size_t(r * 16 + 1)] = 0;
  Put("IN.TMR", relieftest::Bytes(relieftest::Header16(12, 16, 0.01f, 0, 300, 10, 20, 5.0f), cells));
  std::string out[2];
  for (uint8_t flag : {0, 1}) {
    SCOPED_TRACE(int(flag));
    ReliefZeroFlag = flag;
    ASSERT_TRUE(CorrectionFilterReliefFile16("IN.TMR", "OUT.TMR", 2, 1.0f, 0));
    out[flag] = Get("OUT.TMR");
    ASSERT_EQ(out[flag].size(), 128u + cells.size() * 2);
    std::vector<int16_t> got(cells.size());
    std::memcpy(got.data(), out[flag].data() + 128, got.size() * 2);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cells[i]) << i;
  }
  EXPECT_EQ(out[0], out[1]);
}

TEST_F(CorrectionFilterFiles, AFailedPassStopsWithErrorCode10) {
  // A method the compensation does not know: its result 3, message 5066.
  Put("IN.TMR", relieftest::Bytes(relieftest::Header16(8, 8, 0.01f, 0, 9), std::vector<int16_t>(64, 9)));
  Answer("key Enter\nkey Enter\n");
  EXPECT_FALSE(CorrectionFilterReliefFile16("IN.TMR", "OUT.TMR", 7, 1.0f, 0));
  EXPECT_EQ(ErrorCode, kCorrectionToolError);
  EXPECT_NE(Transcript().find(GetMessageText(kCompensationMethodMessage, -39)), std::string::npos) << Transcript();
  EXPECT_FALSE(Exists("RELAR1.TMR"));
  ErrorCode = 0;
}

TEST_F(CorrectionFilterFiles, TheFloatFilterFillsAGrooveAndKeepsTheExtent) {
  // 12 x 16 float cells of 0.5 mm: a plane at 2 mm with a groove one cell
  // wide, 1 mm deep, down column 7.
  TReliefHeader h = relieftest::HeaderFloat(12, 16, 1.0f, 2.0f);
  std::vector<float> cells(12 * 16, 2.0f);
  for (int r = 2; r < 10; ++r) cells[size_t(r * 16 + 7)] = 1.0f;
  Put("IN.TMR", relieftest::Bytes(h, cells));
  CorrectionFilterReliefFile32("IN.TMR", "OUT.TMR", 2, 1.0f, 0);
  EXPECT_EQ(QuietFileError, 0);
  const std::string out = Get("OUT.TMR");
  ASSERT_EQ(out.size(), 128u + cells.size() * 4);
  TReliefHeader o{};
  std::memcpy(&o, out.data(), sizeof o);
  EXPECT_EQ(o.rows, h.rows);
  EXPECT_EQ(o.cellsPerRow, h.cellsPerRow);
  EXPECT_FLOAT_EQ(o.originX, h.originX);
  EXPECT_FLOAT_EQ(o.originY, h.originY);
  std::vector<float> got(cells.size());
  std::memcpy(got.data(), out.data() + 128, got.size() * 4);
  // Float cells are heights in mm; the cut-out moves only its header's origin Z.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], 2.0f, 1e-4) << i;
  EXPECT_FALSE(Exists("SRELAR1.TMR"));
  EXPECT_FALSE(Exists("SRELAR1.BAK"));
}

TEST(CorrectionFilterValues, Block48AndTheFormsChoices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int16_t mode;
    float radius;
    uint8_t form;
    int16_t wantMode;
    float wantRadius;
    uint8_t wantForm;
  } cases[] = {
      {2, 0.5f, 1, 2, 0.5f, 1},  {3, 10.0f, 0, 3, 10.0f, 0}, {0, 0.0f, 0, 2, 0.1f, 0},
      {7, 0.005f, 9, 2, 0.1f, 0}, {3, 11.0f, 1, 3, 0.1f, 1},  {2, nan, 1, 2, 0.1f, 1},
  };
  for (const Case& c : cases) {
    uint8_t block[kCorrectionBlockSize];
    std::memset(block, 0xA5, sizeof block);
    TCorrectionFilterValues v;
    v.mode = c.mode;
    v.radius = c.radius;
    v.form = c.form;
    CorrectionValuesToBlock(v, block);
    EXPECT_EQ(block[0], 0xA5);  // the draft angle's bytes stay
    EXPECT_EQ(block[12], 0xA5);
    const TCorrectionFilterValues back = CorrectionValuesFromBlock(block);
    EXPECT_EQ(back.mode, c.wantMode);
    EXPECT_FLOAT_EQ(back.radius, c.wantRadius);
    EXPECT_EQ(back.form, c.wantForm);
  }
  EXPECT_EQ(CorrectionModeFromChoice(2), 3);
  EXPECT_EQ(CorrectionModeFromChoice(1), 2);
  EXPECT_FLOAT_EQ(CorrectionChoiceFromMode(3), 2);
  EXPECT_FLOAT_EQ(CorrectionChoiceFromMode(2), 1);
}

}  // namespace

}  // namespace relief_correction_filter_test
