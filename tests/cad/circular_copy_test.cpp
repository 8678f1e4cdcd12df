// Circular copies: the panel's values (radius, start and step angles, the
// step setting the total), the copies on the circle with and without
// turning, the command from the typed centre to the layer, and an empty
// selection.
#include "cad/circular_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "ui/popup_list.h"
#include "frame/window_draw.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "layers_screen.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"

namespace circular_copy_test {

namespace {

using geomtest::ReadRaw;
using geomtest::Rec;

using TCircleScreen = cadtest::TLayersScreen;

TExtentsPair Extent(float x1, float y1, float x2, float y2) {
  TExtentsPair e;
  e.minCorner = TPointRecord{1, x1, y1};
  e.maxCorner = TPointRecord{5, x2, y2};
  return e;
}

// A 2 x 2 square round (10, 0): start, three corners, back to the start.
const std::vector<TVectorRecord> kSquare = {Rec(kRecContourStart, 9, -1), Rec(kRecLinePoint, 11, -1),
                                            Rec(kRecLinePoint, 11, 1), Rec(kRecLinePoint, 9, 1),
                                            Rec(kRecLinePoint, 9, -1)};

TEST(CircularCopy, ThePanelStartsFromTheCentreAndTheKeptSettings) {
  struct TCase {
    const char* name;
    double cx, cy;
    int16_t count;
    float total;
    double radius, start, step;
  } cases[] = {
      {"one copy", 0, 0, 1, 360, 10, 0, 0},
      {"four over 360", 0, 0, 4, 360, 10, 0, 90},
      {"centre below", 10, -5, 3, 90, 5, 90, 30},
      {"centre to the right", 20, 0, 2, -180, 10, 180, -90},
      {"centre above and left", 0, 10, 4, 360, std::hypot(10, 10), 315, 90},
      {"centre on the object", 10, 0, 6, 360, 0, -90, 60},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCircularCopyPanel p;
    InitCircularCopyPanel(c.cx, c.cy, Extent(9, -1, 11, 1), TCircularCopySettings{c.count, c.total, 'N'}, p);
    EXPECT_NEAR(p.radius, c.radius, 1e-9);
    EXPECT_NEAR(p.start, c.start, 1e-9);
    EXPECT_NEAR(p.step, c.step, 1e-9);
  }
}

TEST(CircularCopy, EditedFieldsCarryTheirDependents) {
  TCircularCopyPanel p;
  InitCircularCopyPanel(0, 0, Extent(9, -1, 11, 1), TCircularCopySettings{4, 360, 'N'}, p);
  // A step of 30 with six copies sets the total to 180.
  SetCircularCopyField(p, 3, 6);
  EXPECT_NEAR(p.step, 60, 1e-9);
  SetCircularCopyField(p, 6, 30);
  EXPECT_FLOAT_EQ(p.total, 180);
  // A new total divides by the count; one copy has no step.
  SetCircularCopyField(p, 5, -120);
  EXPECT_NEAR(p.step, -20, 1e-9);
  SetCircularCopyField(p, 3, 1);
  EXPECT_EQ(p.step, 0);
  // A new centre gives a new radius and start ...
  SetCircularCopyField(p, 1, -10);
  EXPECT_NEAR(p.radius, std::hypot(10, 10), 1e-9);
  EXPECT_NEAR(p.start, 45, 1e-9);
  // ... until the radius itself is set: it keeps the direction to the object.
  SetCircularCopyField(p, 2, 5);
  EXPECT_NEAR(p.radius, 5, 1e-9);
  EXPECT_NEAR(p.centreX, 10 - 5 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(p.centreY, -5 / std::sqrt(2.0), 1e-9);
  // A centre typed after it moves alone: the copies circle it at that radius.
  const double start = p.start;
  SetCircularCopyField(p, 0, 100);
  EXPECT_NEAR(p.centreX, 100, 1e-9);
  EXPECT_NEAR(p.centreY, -5 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(p.radius, 5, 1e-9);
  EXPECT_NEAR(p.start, start, 1e-9);
  // A value that is not a number changes nothing.
  SetCircularCopyField(p, 5, std::nan(""));
  EXPECT_FLOAT_EQ(p.total, -120);
}

TEST(CircularCopy, CopiesLieOnTheCircleAndTurnWhenAsked) {
  struct TCase {
    int16_t count;
    float total;
    uint8_t rotate;
    double centreX;  // the centre's x (y 0)
    std::vector<std::pair<double, double>> middles;  // the object's middle per copy
  } cases[] = {
      {4, 360, 'N', 0, {{10, 0}, {0, 10}, {-10, 0}, {0, -10}}},
      {1, 360, 'N', 0, {{10, 0}}},
      {3, 180, 'J', 0, {{10, 0}, {5, std::sqrt(75.0)}, {-5, std::sqrt(75.0)}}},
      // A centre on the object: every copy stays on it.
      {3, 360, 'N', 10, {{10, 0}, {10, 0}, {10, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.total));
    TCircleScreen screen;
    // A triangle, so that a turn shows.
    TCircleScreen::Select({Rec(kRecContourStart, 9, -1), Rec(kRecLinePoint, 12, -1), Rec(kRecLinePoint, 9, 2),
                           Rec(kRecLinePoint, 9, -1)});
    TCircularCopyPanel p;
    InitCircularCopyPanel(c.centreX, 0, Extent(9, -1, 11, 1), TCircularCopySettings{c.count, c.total, c.rotate}, p);
    EXPECT_EQ(WriteCircularCopies(p), c.count);
    const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
    ASSERT_EQ(layer.size(), size_t(4 * c.count));
    ASSERT_EQ(geomtest::Contours(layer).size(), c.middles.size());
    for (size_t k = 0; k < c.middles.size(); ++k) {
      // The start (9, -1) lies at (-1, -1) from the object's middle (10, 0);
      // it turns with its copy and goes with the middle onto the circle.
      const TVectorRecord& start = layer[4 * k];
      const double turn = c.rotate == 'J' ? double(k) * c.total / c.count * 3.14159265358979 / 180 : 0;
      const double ex = c.middles[k].first + (-1) * std::cos(turn) - (-1) * std::sin(turn);
      const double ey = c.middles[k].second + (-1) * std::sin(turn) + (-1) * std::cos(turn);
      EXPECT_NEAR(start.x, ex, 1e-4) << k;
      EXPECT_NEAR(start.y, ey, 1e-4) << k;
    }
  }
}

TEST(CircularCopy, TheCommandWritesTheCopiesAndEmptiesTheStore) {
  // The centre typed, the panel confirmed with its kept settings (4 over 360).
  TCircleScreen screen;
  TCircleScreen::Select(kSquare);
  uitest::NewScript(screen, "text 0 0\nkey Enter\nkey Enter\n");
  RunCircularCopy();
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), 4 * kSquare.size());
  const double expected[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(layer[5 * k].x, expected[k][0] - 1, 1e-4) << k;
    EXPECT_NEAR(layer[5 * k].y, expected[k][1] - 1, 1e-4) << k;
  }
  EXPECT_TRUE(ReadRaw(kVectorStoreName).empty());
}

TEST(CircularCopy, CancellingThePanelOrAnEmptySelectionWritesNothing) {
  {
    TCircleScreen screen;
    TCircleScreen::Select(kSquare);
    uitest::NewScript(screen, "text 0 0\nkey Enter\nkey Esc\n");
    RunCircularCopy();
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
    EXPECT_EQ(ReadRaw(kVectorStoreName).size(), kSquare.size());
  }
  {
    TCircleScreen screen;
    TCircleScreen::Select({});
    uitest::NewScript(screen, "key Enter\n");
    RunCircularCopy();
    EXPECT_TRUE(screen.Shows("Konturen anklicken"));
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  }
}

TEST(CircularCopy, ACountEditedInThePanelIsUsedAndKept) {
  // A click on the count's value (row 8 at the right edge), 2 typed, Enter
  // through the remaining fields, Enter for OK: two copies 180° apart.
  TCircleScreen screen;
  TCircleScreen::Select(kSquare);
  const int left = MaxX + 1 - 336;
  const std::string countField = "click " + std::to_string((left / 8 + 28) * 8 + 12) + " " + std::to_string(8 * 16 + 8);
  uitest::NewScript(screen, "text 0 0\nkey Enter\n" + countField + " left\ntext 2\nkey Enter\nkey Enter\nkey Enter\n" +
                                "key Enter\nkey Enter\nkey Enter\n");
  RunCircularCopy();
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), 2 * kSquare.size());
  EXPECT_NEAR(layer[0].x, 9, 1e-4);
  EXPECT_NEAR(layer[5].x, -11, 1e-4);
  EXPECT_NEAR(layer[5].y, -1, 1e-4);
  TCircularCopySettings kept{};
  GetParamBlock(31, &kept, sizeof kept);
  EXPECT_EQ(int(kept.count), 2);
}

TEST(CircularCopy, TheArrayModePopupStartsARowOrAGrid) {
  struct TCase {
    int entry;
    const char* answers;
    size_t records;
  } cases[] = {
      {1, "text 3\nkey Enter\nkey Enter\nkey Enter\n", 3 * kSquare.size()},
      {2, "text 2\nkey Enter\ntext 3\nkey Enter\nkey Enter\nkey Enter\n", 6 * kSquare.size()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry);
    TCircleScreen screen;
    TCircleScreen::Select(kSquare);
    TPopupList list;
    InitPopupList(list);
    list.x = 400;
    list.y = 300 - 32;
    list.title = GetMessageText(579, -39);
    FillArrayModePopup(list);
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    uitest::NewScript(screen, "click " + std::to_string(l.left + 40) + " " +
                                  std::to_string(l.top + 28 + (c.entry - 1) * 21 + 10) + " left\n" + c.answers);
    MouseX = 400;
    MouseY = 300;
    AskArrayMode(0);
    EXPECT_EQ(ReadRaw(BuildLayerBareName(0)).size(), c.records);
  }
}

}  // namespace

}  // namespace circular_copy_test
