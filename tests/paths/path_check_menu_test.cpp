// The path check menu: loose pieces of a layer cleaned into one closed
// contour (kept or reversed by the direction popup), a cancelled direction
// popup leaves the layer as it was, an empty layer says so, and clearing
// the marks empties block 37.
#include "paths/path_check_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "paths/path_generation.h"
#include "dialog_test_support.h"
#include "ui/popup_list.h"

namespace path_check_menu_test {

namespace {

using Records = std::vector<TVectorRecord>;

// The click on entry k of a popup laid out as the menu lays it out.
std::string EntryClick(int16_t title, std::vector<TPopupEntry> entries, int k) {
  TPopupList list;
  InitPopupList(list);
  list.x = SideMenuTextArea.x1;
  list.y = SideMenuTextArea.y1;
  list.title = GetMessageText(title, -39);
  SetPopupEntries(list, std::span<const TPopupEntry>(entries.data(), entries.size()));
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int y = l.top + 4 + 24 + (k - 1) * 21 + 10;
  return "wait 20\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\nwait 20\n";
}

std::string DirectionClick(int k) { return EntryClick(1060, {{1549, ""}, {1550, ""}}, k); }

// Twice the signed area of the first contour (positive counter-clockwise).
double SignedArea(const Records& r) {
  double a = 0;
  for (size_t i = 1; i < r.size(); ++i) a += double(r[i - 1].x) * r[i].y - double(r[i].x) * r[i - 1].y;
  return a;
}

class PathCheckMenu : public ::testing::Test {
 protected:
  pathstest::TRecordScreen screen_;
  void PutLayer(const Records& r) const {
    WriteVectorRecords(GetCurrentLayerFileName(), r.data(), int32_t(r.size()), false);
    RecountCurrentLayerRecords();
  }
  Records Layer() const {
    Records r;
    ReadVectorRecords(GetCurrentLayerFileName(), -1, r);
    return r;
  }
};

// Four sides of a 10 mm square, one drawn backwards, with small gaps.
const Records kPieces = {{11, 0, 0, 0},     {10, 10, 0, 0},  {11, 10.003f, 0, 0}, {10, 10, 10, 0},
                         {11, 0, 10, 0},    {10, 10, 10.002f, 0}, {11, 0, 10, 0},   {10, 0, 0.004f, 0}};

TEST_F(PathCheckMenu, LoosePiecesBecomeOneClosedContourKeptOrReversed) {
  double areas[2] = {0, 0};
  for (int direction : {1, 2}) {
    PutLayer(kPieces);
    screen_.UseScript(DirectionClick(direction) + "wait 20\nkey Enter\nwait 20\nkey Enter\n");
    CheckAndRepairLayerPaths();
    const Records r = Layer();
    ASSERT_FALSE(r.empty()) << direction;
    int starts = 0;
    for (const auto& rec : r) starts += rec.type == 11;
    EXPECT_EQ(starts, 1) << "one contour, direction " << direction;
    EXPECT_NEAR(r.front().x, r.back().x, 1e-3) << direction;
    EXPECT_NEAR(r.front().y, r.back().y, 1e-3) << direction;
    areas[direction - 1] = SignedArea(r);
    EXPECT_NEAR(std::abs(areas[direction - 1]), 200.0, 0.5) << direction;
  }
  EXPECT_LT(areas[0] * areas[1], 0) << "the second entry reverses the contour";
}

TEST_F(PathCheckMenu, ACancelledDirectionLeavesTheLayerAndAnEmptyLayerSaysSo) {
  PutLayer(kPieces);
  screen_.UseScript("wait 20\nkey Esc\nwait 20\n");
  CheckAndRepairLayerPaths();
  const Records r = Layer();
  ASSERT_EQ(r.size(), kPieces.size());
  for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].x, kPieces[i].x) << i;

  PutLayer({});
  screen_.UseScript("wait 20\nkey Enter\nwait 20\n");
  CheckAndRepairLayerPaths();
  EXPECT_NE(screen_.ReadFile("transcript.txt").find("Nichts zu bearbeiten"), std::string::npos);
}

TEST_F(PathCheckMenu, ClearingTheMarksEmptiesTheirBlock) {
  TIntersectionMarks marks{};
  marks.count = 3;
  marks.x[0] = 5;
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  ClearIntersectionMarks();
  TIntersectionMarks after{};
  GetParamBlock(kIntersectionMarksBlock, &after, sizeof after);
  EXPECT_EQ(after.count, 0);
}

}  // namespace

}  // namespace path_check_menu_test
