// Commands of the projection units that cannot run say why in a box: the
// support-point unit on a missing or flat grid, the projection by points'
// shaded result on a small palette. Esc in the support unit's new-grid form
// keeps the grid in hand, and so does a grid of too many nodes (message 264).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/window_state.h"
#include "projection/projection_sources.h"
#include "projection/support_grid.h"
#include "projection/surface_units.h"
#include "tests/projection/projection_test_support.h"

// The grid the support unit works on (set by its entry in the program).
namespace support_unit {
extern TSupportGrid grid;
}
// The shaded result of the projection by points (8620, 8621).
namespace plane_units {
void ShowShadedResult(bool dragged);
}

namespace surface_unit_refusals_test {
namespace {

using projectiontest::ProjectionFolderTest;

class SupportUnitCommands : public ProjectionFolderTest {
 protected:
  void TearDown() override {
    support_unit::grid = TSupportGrid{};
    ProjectionFolderTest::TearDown();
  }
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(screen_->ReadFile("transcript.txt")); }
};

TSupportGrid FlatGrid(int16_t nx, int16_t ny) {
  TSupportGrid g;
  NewSupportGrid(g, nx, ny, '0', 'N', LayoutArea);
  return g;
}

TEST_F(SupportUnitCommands, RefusalsSayWhyInABox) {
  struct TCase {
    const char* what;
    bool withGrid;
    uint16_t code;
    int16_t message;
  };
  const TCase cases[] = {
      {"grid info without a grid", false, 8778, 42},
      {"cross-sections without a grid", false, 8789, 42},
      {"preview of a flat grid", true, 8775, 4760},
      {"preview (side menu) of a flat grid", true, 8717, 4760},
      {"projecting a flat grid", true, 8776, 4760},
  };
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  Write(kProjectionSourceName, {{11, 0, 0, 0}, {10, 1, 1, 0}});  // a path to project
  for (const TCase& c : cases) {
    support_unit::grid = c.withGrid ? FlatGrid(4, 3) : TSupportGrid{};
    uitest::Script(*screen_, "key Enter\n");
    const size_t before = Boxes().size();
    ASSERT_TRUE(SupportPointSurfaceUnit.command(p, c.code)) << c.what;
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.what;
    EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(c.message)), std::string::npos)
        << c.what << ": " << boxes.back();
  }
}

TEST_F(SupportUnitCommands, EscInTheNewGridFormKeepsTheGrid) {
  TSupportGrid kept = FlatGrid(5, 4);
  kept.heights[size_t(SupportElement(kept.header, 2, 1))] = 7;
  support_unit::grid = kept;
  TProjectionParams p = Params();
  // Yes to "a new grid?", then Esc in the form.
  uitest::Script(*screen_, "key Enter\nkey Esc\n");
  ASSERT_TRUE(SupportPointSurfaceUnit.command(p, 8774));
  EXPECT_EQ(support_unit::grid.header.nx, 5);
  EXPECT_EQ(support_unit::grid.header.ny, 4);
  EXPECT_EQ(support_unit::grid.heights, kept.heights) << "the old heights stay";
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / kSupportWorkFile)) << "nothing written";
}

// A new grid of more nodes than the unit holds (border ring included) is
// refused with message 264 and the grid in hand stays; the largest that
// fits is made as typed.
TEST_F(SupportUnitCommands, ANewGridOfTooManyNodesIsRefusedNotShrunk) {
  struct TCase {
    int points;  // typed for X and for Y
    bool made;
  };
  const TCase cases[] = {{125, true}, {126, false}, {998, false}};
  TProjectionParams p = Params();
  for (const TCase& c : cases) {
    TSupportGrid kept = FlatGrid(5, 4);
    kept.heights[size_t(SupportElement(kept.header, 2, 1))] = 7;
    support_unit::grid = kept;
    std::filesystem::remove(screen_->Dir() / kSupportWorkFile);
    const std::string n = std::to_string(c.points);
    // Yes to "a new grid?", the counts, F1; then Esc in the height table
    // or Enter on the box.
    uitest::Script(*screen_, "key Enter\ntext " + n + "\nkey Enter\ntext " + n + "\nkey Enter\nkey F1\n" +
                                 (c.made ? "key Esc\n" : "key Enter\n"));
    const size_t before = Boxes().size();
    ASSERT_TRUE(SupportPointSurfaceUnit.command(p, 8774)) << n;
    const std::vector<std::string> boxes = Boxes();
    // The question, and after a refusal its box.
    if (c.made) {
      EXPECT_EQ(boxes.size(), before + 1) << n;
      EXPECT_EQ(support_unit::grid.header.nx, c.points);
      EXPECT_EQ(support_unit::grid.header.ny, c.points);
      EXPECT_TRUE(std::filesystem::exists(screen_->Dir() / kSupportWorkFile)) << n;
      continue;
    }
    ASSERT_EQ(boxes.size(), before + 2) << n;
    EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(kMsgSupportNodes)), std::string::npos)
        << n << ": " << boxes.back();
    EXPECT_EQ(support_unit::grid.header.nx, 5) << n << ": no smaller grid in its place";
    EXPECT_EQ(support_unit::grid.header.ny, 4) << n;
    EXPECT_EQ(support_unit::grid.heights, kept.heights) << n;
    EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / kSupportWorkFile)) << n << ": nothing written";
  }
}

TEST_F(ProjectionFolderTest, TheShadedResultOnASmallPaletteSaysWhy) {
  const int16_t kept = PaletteSize;
  PaletteSize = 15;
  for (const bool dragged : {false, true}) {
    uitest::Script(*screen_, "key Enter\n");
    plane_units::ShowShadedResult(dragged);
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen_->ReadFile("transcript.txt"));
    ASSERT_FALSE(boxes.empty()) << dragged;
    EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(760)), std::string::npos) << boxes.back();
  }
  PaletteSize = kept;
}

}  // namespace
}  // namespace surface_unit_refusals_test
