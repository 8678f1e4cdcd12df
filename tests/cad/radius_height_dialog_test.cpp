// The radius-and-height dialog: the recomputation by pair and the values on
// entry as tables, then the dialog run by scripted keys and clicks (OK, the
// J sign, cancel restoring the values, the third value) and the arc popup's
// arc by radius and height through it.
#include "cad/radius_height_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/arc_constructions.h"
#include "cad/construction_screen.h"
#include "frame/main_window.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"

namespace radius_height_dialog_test {

namespace {
using namespace cadtest;

TArcDialogValues Values(int pair, float r, float h, float w) {
  TArcDialogValues v;
  v.pair = pair;
  v.radius = r;
  v.height = h;
  v.width = w;
  return v;
}

TEST(ArcDialogValues, RecomputedByPair) {
  const struct { TArcDialogValues in; float r, h, w; } cases[] = {
      {Values(kArcPairRadiusHeight, 10, 2, 99), 10, 2, 12},
      {Values(kArcPairRadiusHeight, 5, 5, 0), 5.0001f, 5, 10},        // R raised above H
      {Values(kArcPairRadiusWidth, 10, 99, 12), 10, 2, 12},
      {Values(kArcPairRadiusWidth, 3, 0, 12), 6.0001f, 5.96546f, 12},  // R raised above W/2
      {Values(kArcPairHeightWidth, 99, 2, 12), 10, 2, 12},
      {Values(kArcPairHeightWidth, 99, 8, 12), 6.25f, 8, 12},         // more than a half circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.in.pair << " R " << c.in.radius << " H " << c.in.height
                                    << " W " << c.in.width);
    TArcDialogValues v = c.in;
    RecomputeArcDialogValues(v);
    EXPECT_NEAR(v.radius, c.r, 0.001);
    EXPECT_NEAR(v.height, c.h, 0.001);
    EXPECT_NEAR(v.width, c.w, 0.01);
  }
  // A flat arc from height and width: no radius; every value stays finite.
  TArcDialogValues flat = Values(kArcPairHeightWidth, 7, 0, 12);
  RecomputeArcDialogValues(flat);
  EXPECT_TRUE(std::isfinite(flat.radius) && std::isfinite(flat.height) && std::isfinite(flat.width));
  EXPECT_GT(flat.height, 0);
  EXPECT_GT(flat.radius, 6);
}

TEST(ArcDialogValues, OnEntry) {
  const struct { float r, h; char side; float height, width; } cases[] = {
      {10, 2, 'N', 2, 12},
      {10, -2, 'J', 2, 12},          // the sign goes into the J/N choice
      {10, 12, 'N', 9.9999f, 20},    // cut below the radius
      {0, 1, 'N', 0, 0},             // no room below a radius of 0
      {10, NAN, 'N', 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.r << " H " << c.h);
    TArcDialogValues v;
    PrepareArcDialogValues(c.r, c.h, -1, v);
    EXPECT_EQ(v.side, c.side);
    EXPECT_NEAR(v.height, c.height, 0.00001);
    EXPECT_NEAR(v.width, c.width, 0.01);
    EXPECT_EQ(v.pair, kArcPairRadiusHeight);
  }
}

// Panel geometry: the right edge of the window, 264 pixels wide.
int LabelColumn() { return (MaxX + 1 - 264) / 8 + 3; }
std::string ClickAt(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}
std::string ClickRow(int row) { return ClickAt(LabelColumn() * 8 + 200, (9 + row) * 16 + 8); }
std::string ClickOk() { return ClickAt(MaxX - 48 + 10, 49 + 4 + 10); }

TEST(ArcDialog, OkWithTheSignChoiceAndCancelRestores) {
  uitest::TScreen screen;
  const auto before = uitest::TScreen::Pixels();
  float r = 10, h = 2, v = -1;
  // Pair row: Enter keeps R + H; R 20; H kept; W skipped; side J; F1 is OK.
  uitest::NewScript(screen, "key Enter\ntext 20\nkey Enter\nkey Enter\ntext J\nkey F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(r, 20);
  EXPECT_FLOAT_EQ(h, -2);
  EXPECT_FLOAT_EQ(v, -1);
  EXPECT_EQ(uitest::TScreen::Pixels(), before) << "the screen under the dialog comes back";

  r = 10, h = -3, v = -1;
  uitest::NewScript(screen, "key Enter\ntext 20\nkey Enter\ntext 5\nkey Esc\n");
  EXPECT_FALSE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(r, 10);
  EXPECT_FLOAT_EQ(h, -3);

  // The right button cancels too.
  r = 10, h = 12;
  uitest::NewScript(screen, "key Enter\ntext 30\nclick 900 600 right\n");
  EXPECT_FALSE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(r, 10);
  EXPECT_FLOAT_EQ(h, 12);
}

TEST(ArcDialog, HeightCutOnEntryAndPairsChosenFromTheList) {
  uitest::TScreen screen;
  float r = 10, h = 12, v = -1;
  uitest::NewScript(screen, "key F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(r, 10);
  EXPECT_NEAR(h, 9.9999, 0.00001);

  // Pair 2 (R and W): R kept, H skipped, W 16 gives H 4.
  r = 10, h = 1;
  uitest::NewScript(screen, "key Down\nkey Enter\nkey Enter\ntext 16\nkey Enter\nkey F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_NEAR(r, 10, 0.0001);
  EXPECT_NEAR(h, 4, 0.0001);

  // Pair 3 (H and W): R follows; the value is taken by a click on OK.
  r = 1, h = 0.5;
  uitest::NewScript(screen, "key Down\nkey Down\nkey Enter\ntext 2\nkey Enter\ntext 12\n" + ClickOk());
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_NEAR(r, 10, 0.0001);
  EXPECT_NEAR(h, 2, 0.0001);
}

TEST(ArcDialog, AFlatArcFromHeightAndChordIsRefused) {
  uitest::TScreen screen;
  float r = 1, h = 0.5f, v = -1;
  // Pair 3, height 0 typed: refused with a message, the height stays.
  uitest::NewScript(screen, "key Down\nkey Down\nkey Enter\ntext 0\nkey Enter\nkey Enter\nkey F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_NEAR(h, 0.5, 1e-6);
  EXPECT_NEAR(r, 1, 1e-4) << "the radius from height 0.5 and the chord of the entry";
  const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgArcFlatRefused)), std::string::npos) << boxes[0];
}

TEST(ArcDialog, ThirdValueOnlyWhenOffered) {
  uitest::TScreen screen;
  float r = 10, h = 2, v = 3;
  // A click on the third row's box, 7 there, OK.
  uitest::NewScript(screen, "key Enter\n" + ClickRow(6) + "text 7\nkey F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(v, 7);

  // Without it, forward from the side row comes back to the side row.
  v = -1;
  uitest::NewScript(screen, "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext J\nkey F1\n");
  ASSERT_TRUE(RunArcDialog(r, h, v));
  EXPECT_FLOAT_EQ(v, -1);
  EXPECT_FLOAT_EQ(h, -2);
}

TEST(ArcDialog, ArcPopupDrawsTheArcByRadiusAndHeight) {
  TLineScreen screen;
  std::string help[kPopupHelpLines];
  const TPopupList list = ArcPopupAfterAStart(screen, help);
  screen.UseScript(PopupEntryClick(list, 3) +
                   uitest::Paced("key Enter\ntext 10\nkey Enter\ntext 2\nkey Enter\nkey F1\n"));
  screen.Run(133);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 3u);
  for (size_t i = 1; i < line.size(); ++i) EXPECT_NEAR(std::hypot(line[i].x - 16, line[i].y - 8), 10, 0.001);
  EXPECT_NEAR(line.back().x, 22, 0.001);
  EXPECT_NEAR(line.back().y, 0, 0.001);
}

}  // namespace

}  // namespace radius_height_dialog_test
