// The relief border against numpy's edge and constant padding: both edge
// switches, a width below half a step, unequal X and Y steps, the Z-zero
// flag, a height outside the header's range, float reliefs; too wide a
// relief writes nothing and the current relief comes back whole.
#include "relief/editing/relief_border.h"

#include <gtest/gtest.h>

#include <random>

#include "relief/core/current_relief.h"
#include "relief/machining/tool_compensation.h"
#include "relief_editing/relief_widen_test_support.h"
#include "tests/support/contour_checker.h"

namespace relief_border_test {

namespace {

class BorderTest : public relieftest::ReliefWidenTest {
 protected:
  ::testing::AssertionResult Numpy(const std::string& in, const std::string& out, char edge, float height,
                                   float width) {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_border.py").string();
    // The flag is read when the check runs, not when the border was laid, so it must not change
    // between the two calls.
    const auto run = torvtest::RunPythonScript(
        script, {(dir_ / in).string(), (dir_ / out).string(), std::string(1, edge), std::to_string(height),
                 std::to_string(width), ReliefZeroFlag != 0 ? "1" : "0"});
    // The script's exit code is the verdict; what it printed becomes the failure text.
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
};

// The fixed seed gives the same cells on every run. The callers state 100 and 900 as the header's
// range too, so all values lie inside it.
std::vector<int16_t> RandomCells(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(100, 900);
  std::vector<int16_t> cells(static_cast<size_t>(n));
  for (auto& c : cells) c = int16_t(value(rng));
  return cells;
}

struct TBorderCase {
  const char* what;
  char edge;
  float height, width;  // mm
  float stepX, stepY, originZ;
  uint8_t zeroFlag;
};

TEST_F(BorderTest, SixteenBitBordersEqualNumpysPadding) {
  const TBorderCase cases[] = {
      {"flat at a height inside the range", 'N', 3.0f, 1.0f, 0.5f, 0.5f, 0, 0},
      {"edge cells continued", 'J', 3.0f, 1.5f, 0.5f, 0.5f, 0, 0},
      {"a width below half a step adds one cell", 'N', 5.0f, 0.1f, 0.5f, 0.5f, 0, 0},
      {"edge with a width below half a step", 'J', 0, 0.2f, 0.5f, 0.5f, 0, 0},
      {"unequal steps: each origin by its own step", 'N', 2.0f, 2.0f, 0.5f, 0.25f, 0, 0},
      {"a height below the range widens it down", 'N', -4.0f, 1.0f, 0.5f, 0.5f, 0, 0},
      {"a height above the range widens it up", 'N', 20.0f, 1.0f, 0.5f, 0.5f, 0, 0},
      {"the Z origin taken off with the Z-zero flag", 'N', 12.0f, 1.0f, 0.5f, 0.5f, 7.5f, 1},
      {"the Z origin ignored without the flag", 'N', 2.5f, 1.0f, 0.5f, 0.5f, 7.5f, 0},
      {"a height far below saturates above no-height", 'N', -1000.0f, 0.5f, 0.5f, 0.5f, 0, 0},
  };
  for (const TBorderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With a Z unit of 0.01 the range 100 to 900 is 1 to 9 mm, so -4 mm (cell -400) and 20 mm
    // (cell 2000) fall outside it. With the flag, 12 mm less the origin of 7.5 mm is cell 450.
    TReliefHeader h = relieftest::Header16(6, 9, 0.01f, 100, 900, 10, 20, c.originZ);
    // The steps are set apart so that they can differ: 2 mm is 4 columns at 0.5 mm but 8 rows at
    // 0.25 mm.
    h.stepX = c.stepX;
    h.stepY = c.stepY;
    Put("IN.TMR", relieftest::Bytes(h, RandomCells(6 * 9, 3)));
    ReliefZeroFlag = c.zeroFlag;
    QuietFileError = 0;
    AddReliefBorderFiles(c.edge, "IN.TMR", "OUT.TMR", c.height, c.width);
    ASSERT_EQ(QuietFileError, 0);
    EXPECT_TRUE(Numpy("IN.TMR", "OUT.TMR", c.edge, c.height, c.width));
  }
}

TEST_F(BorderTest, FloatBordersEqualNumpysPadding) {
  // The cells run from 1.0 to 2.9 mm, inside the stated 1 to 3, while the border height of -0.5 mm
  // lies below it.
  TReliefHeader h = relieftest::HeaderFloat(4, 5, 1.0f, 3.0f);
  std::vector<float> cells(4 * 5);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = 1.0f + float(i) / 10.0f;
  Put("IN.TMR", relieftest::Bytes(h, cells));
  for (char edge : {'J', 'N'}) {
    QuietFileError = 0;
    AddReliefBorderFiles(edge, "IN.TMR", "OUT.TMR", -0.5f, 1.0f);
    ASSERT_EQ(QuietFileError, 0);
    EXPECT_TRUE(Numpy("IN.TMR", "OUT.TMR", edge, -0.5f, 1.0f)) << edge;
  }
}

TEST_F(BorderTest, TooWideWritesNothingAndTheCurrentReliefComesBack) {
  // 32760 columns + 2 x 5 cells reach the limit.
  const TReliefHeader h = relieftest::Header16(1, 32760, 0.01f, 0, 9);
  const std::string relief = relieftest::Bytes(h, std::vector<int16_t>(32760, 5));
  QuietFileError = 0;
  Put("IN.TMR", relief);
  AddReliefBorderFiles('N', "IN.TMR", "OUT.TMR", 0, 2.5f);
  EXPECT_EQ(QuietFileError, kBorderTooWideError);
  EXPECT_FALSE(Exists("OUT.TMR"));

  Put(CurrentReliefName, relief);
  // If the border came back from a stale undo copy, the current relief would hold this text and
  // the comparison below would fail.
  Put(kCurrentReliefBackupName, "older undo copy");
  QuietFileError = 0;
  AddReliefBorder('J', 0, 2.5f);
  EXPECT_EQ(QuietFileError, kBorderTooWideError);
  EXPECT_EQ(Get(CurrentReliefName), relief);
  // A border after a failure waits until the error word is cleared.
  AddReliefBorder('J', 0, 0.5f);
  // One cell a side makes 32762 columns, fewer than the 32770 refused above; here the error word
  // still set is what holds the border back.
  EXPECT_EQ(Get(CurrentReliefName), relief);
}

TEST_F(BorderTest, TheCurrentReliefKeepsItsUndoCopy) {
  const TReliefHeader h = relieftest::Header16(3, 4, 0.01f, 100, 900);
  const std::string relief = relieftest::Bytes(h, RandomCells(12, 9));
  Put(CurrentReliefName, relief);
  QuietFileError = 0;
  AddReliefBorder('N', 1.0f, 0.5f);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Get(kCurrentReliefBackupName), relief);
  // The border replaces the current relief in place, so the source is written again under another
  // name for numpy to pad.
  Put("IN.TMR", relief);
  EXPECT_TRUE(Numpy("IN.TMR", CurrentReliefName, 'N', 1.0f, 0.5f));
}

TEST_F(BorderTest, WithoutTheWideningNothingIsWritten) {
  // Empties the hook through which the border reaches the widening; the call must then end in an
  // error, not in a file.
  ReliefWidenServices = TReliefWidenServices{};
  Put("IN.TMR", relieftest::Bytes(relieftest::Header16(2, 2), std::vector<int16_t>(4, 0)));
  QuietFileError = 0;
  AddReliefBorderFiles('N', "IN.TMR", "OUT.TMR", 0, 1);
  EXPECT_NE(QuietFileError, 0);
  EXPECT_FALSE(Exists("OUT.TMR"));
}

TEST_F(BorderTest, AMissingOrShortSourceWritesNoRelief) {
  QuietFileError = 0;
  AddReliefBorderFiles('N', "NONE.TMR", "OUT.TMR", 0, 1);
  EXPECT_NE(QuietFileError, 0);
  EXPECT_FALSE(Exists("OUT.TMR"));
  QuietFileError = 0;
  // 60 bytes are less than the 128-byte header, so not even the grid can be read whole.
  Put("IN.TMR", std::string(60, '\0'));
  AddReliefBorderFiles('J', "IN.TMR", "OUT.TMR", 0, 1);
  EXPECT_NE(QuietFileError, 0);
  // A header that states more rows than the file holds: a cut file, not a
  // relief to widen into the size it states.
  for (const char edge : {'J', 'N'}) {
    QuietFileError = 0;
    // The header states 6,000,000 cells, and 8 follow it.
    Put("IN.TMR", relieftest::Bytes(relieftest::Header16(3000, 2000), std::vector<int16_t>(8, 0)));
    AddReliefBorderFiles(edge, "IN.TMR", "OUT.TMR", 0, 1);
    EXPECT_NE(QuietFileError, 0) << edge;
    EXPECT_FALSE(Exists("OUT.TMR")) << edge;
  }
  QuietFileError = 0;
}

}  // namespace

}  // namespace relief_border_test
