// The height cuts of the limits menu and the extract dialog: a whole cut
// replaces the current relief; a cut stopped with Esc keeps the relief as it
// was, in place (from its undo copy) and through the scratch file alike.
#include "relief/editing/relief_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/main_window.h"
#include "relief/core/current_relief.h"
#include "relief_core/relief_test_support.h"

namespace relief_limits_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

// 6 rows of 5 cells from 0 to 290.
std::string SixRows() {
  std::vector<int16_t> cells(30);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(i * 10);
  return Bytes(Header16(6, 5, 0.01f, 0, 290), cells);
}

class HeightCutTest : public relieftest::ReliefFolderTest {};

struct TCutCase {
  const char* name;
  uint8_t mode;  // bit 1: in place with the undo copy
  bool esc;
};

TEST_F(HeightCutTest, AStoppedCutKeepsTheReliefAWholeOneReplacesIt) {
  const TCutCase cases[] = {
      {"in place, whole", 2, false},
      {"in place, Esc", 2, true},
      {"through the scratch, whole", 0, false},
      {"through the scratch, Esc", 0, true},
  };
  for (const TCutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put(CurrentReliefName, SixRows());
    if (c.esc) {
      Answer("key Enter\n");  // the abort question answered yes
      PushKeyCode(27);
    }
    CutReliefHeightWindow(100, 200, c.mode);
    if (c.esc) {
      EXPECT_EQ(Get(CurrentReliefName), SixRows());
    } else {
      TReliefHeader h;
      const std::vector<int16_t> cells = Cells(CurrentReliefName, h);
      ASSERT_EQ(cells.size(), 30u);
      EXPECT_EQ(+h.rows, 6);
      EXPECT_EQ(+h.highestCell, 100);
      EXPECT_EQ(cells[29], 100);  // 290 kept at the window's top
      EXPECT_EQ(cells[15], 50);   // 150 moved down by 100
      if (c.mode == 2) {
        EXPECT_EQ(Get(GetCurrentReliefBackupName()), SixRows());
      }
    }
    EXPECT_FALSE(Exists("RELAR2.TMR"));
  }
}

}  // namespace

}  // namespace relief_limits_test
