// The whole-drawing commands run with scripted forms and picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "cad/drawing_transforms.h"
#include "cad/snapping.h"
#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "param_world_screen.h"
#include "ui/ui_screen.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace drawing_commands_test {

namespace {

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm, the
// parameter image loaded, one drawing layer.
class TCommandScreen : public cadtest::TParamWorldScreen {
 public:
  // Only layer 0 exists, so the commands work on Layer0.TMP alone. The snap point cache outlives a
  // single test, and without clearing it a pick could catch points of the previous test's drawing.
  TCommandScreen() {
    HighestLayer = 0;
    CurrentLayer = 0;
    CheckToolRecords = 0;
    Check3DPoints = 0;
    InvalidateSnapPointCache();
  }
  void SetLayer(const std::vector<TVectorRecord>& records) const {
    std::ofstream(Dir() / "Layer0.TMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Layer() const {
    const std::string bytes = ReadFile("Layer0.TMP");
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
  // Turns world millimetres into pixels at 2 per mm. Screen y grows downwards, so it is subtracted
  // from the lower edge. Adding 0.5 rounds to the nearest pixel for coordinates from 0 up: (11,
  // 12) becomes x1 + 22, y2 - 24. DrawingArea has to be laid out first, so call this only once a
  // screen exists.
  static std::string Click(double x, double y) {
    const std::string at =
        std::to_string(DrawingArea.x1 + int(x * 2 + 0.5)) + " " + std::to_string(DrawingArea.y2 - int(y * 2 + 0.5));
    return "move " + at + "\nclick " + at + " left\n";
  }
};

// A closed rectangle of 50 by 20 mm. Record 2 is the corner opposite the start, so it shows a
// change in both axes.
const std::vector<TVectorRecord> kFrame = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                           Rec(kRecLinePoint, 60, 30), Rec(kRecLinePoint, 10, 30),
                                           Rec(kRecLinePoint, 10, 10)};

// The factor is 100 / 50 = 2 and the first picked point stays fixed. The corner (60, 30) goes to
// 10 + 50 * 2 = 110 and 10 + 20 * 2 = 50, or keeps y = 30 when only x is scaled. The clicks
// themselves are just 48 mm apart, so the result also depends on both picks catching the corners.
TEST(DrawingCommands, ScaleToAMeasuredWidth) {
  const struct { int kind; float x, y; } cases[] = {
      {kMeasureWidth, 110, 50},   // "MassX": both axes
      {kMeasureXWidth, 110, 30},  // "VerzerrX": x only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TCommandScreen screen;
    screen.SetLayer(kFrame);
    // Picks near (10, 10) and (60, 10): 50 mm apart; the target is 100.
    screen.UseScript(TCommandScreen::Click(11, 12) + TCommandScreen::Click(59, 12) + "text 100\nkey Enter\n");
    ScaleDrawingToMeasure(c.kind);
    const auto r = screen.Layer();
    ASSERT_EQ(r.size(), kFrame.size());
    EXPECT_NEAR(r[0].x, 10, 1e-4);
    EXPECT_NEAR(r[0].y, 10, 1e-4);
    EXPECT_NEAR(r[2].x, c.x, 1e-4);
    EXPECT_NEAR(r[2].y, c.y, 1e-4);
  }
}

TEST(DrawingCommands, RightClickCancelsTheMeasure) {
  TCommandScreen screen;
  screen.SetLayer(kFrame);
  const std::string before = screen.ReadFile("Layer0.TMP");
  // The right click comes in place of the second pick, when one point has already been taken.
  screen.UseScript(TCommandScreen::Click(11, 12) + "move 300 300\nclick 300 300 right\n");
  ScaleDrawingToMeasure(kMeasureWidth);
  EXPECT_EQ(screen.ReadFile("Layer0.TMP"), before);
}

TEST(DrawingCommands, DistortionFactorsAreLimitedAndStored) {
  TCommandScreen screen;
  screen.SetLayer({Rec(kRecContourStart, 100, 10), Rec(kRec3DPoint, 50, 20, -2)});
  screen.UseScript("text 0\nkey Enter\ntext 2\nkey Enter\ntext 1.5\nkey Enter\n");
  DistortDrawingXYZ(false);
  float factors[3] = {};
  GetParamBlock(6, factors, sizeof factors);
  EXPECT_FLOAT_EQ(factors[0], 0.001f);
  EXPECT_FLOAT_EQ(factors[1], 2.0f);
  EXPECT_FLOAT_EQ(factors[2], 1.5f);
  const auto r = screen.Layer();
  EXPECT_NEAR(r[0].x, 0.1, 1e-5);
  EXPECT_NEAR(r[0].y, 20, 1e-5);
  EXPECT_NEAR(r[1].z, -3, 1e-5);
}

// The sign is dropped, so -50 shrinks to half without mirroring. The origin stays fixed, which
// takes (60, 30) to (30, 15).
TEST(DrawingCommands, PercentScalingTakesTheMagnitude) {
  TCommandScreen screen;
  screen.SetLayer(kFrame);
  screen.UseScript("text -50\nkey Enter\n");
  ScaleDrawingByPercent(false);
  const auto r = screen.Layer();
  EXPECT_NEAR(r[2].x, 30, 1e-4);
  EXPECT_NEAR(r[2].y, 15, 1e-4);
}

TEST(DrawingCommands, MirrorKeepsTheReferenceChoice) {
  TCommandScreen screen;
  screen.SetLayer({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 30, 20)});
  uint8_t block0[153] = {};
  // Block 0 holds other settings too, so it is read, changed in byte 138 only and written back
  // whole.
  GetParamBlock(0, block0, sizeof block0);
  block0[138] = 1;
  PutParamBlock(0, block0, sizeof block0);
  screen.UseScript("key F1\n");  // OK with X and the drawing's extent
  MirrorDrawingCommand(false);
  const auto r = screen.Layer();
  ASSERT_EQ(r.size(), 2u);
  // x' = 40 - x, then reversed.
  EXPECT_EQ(r[0].type, kRecContourStart);
  // The extent runs from x = 10 to 30 with its middle at 20. The points mirror to (30, 10) and
  // (10, 20), and the reversal puts the second one first. The start type stays with the first
  // record and does not travel with its point.
  EXPECT_NEAR(r[0].x, 10, 1e-4);
  EXPECT_NEAR(r[0].y, 20, 1e-4);
  EXPECT_NEAR(r[1].x, 30, 1e-4);
  EXPECT_NEAR(r[1].y, 10, 1e-4);
  GetParamBlock(0, block0, sizeof block0);
  EXPECT_EQ(block0[138], 1);
}

TEST(DrawingCommands, MirrorChoicesKeepTheirValueWhenVisited) {
  TCommandScreen screen;
  screen.SetLayer({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 30, 20)});
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  // Setting 2 is not the choice used in the test above, so a field that fell back to another entry
  // when visited would show up here.
  block0[138] = 2;
  PutParamBlock(0, block0, sizeof block0);
  // Through both choice fields: the axis as it stands, the reference taken from its list, then OK.
  screen.UseScript("key Down\nwait 1\nkey Enter\nwait 1\nkey F1\n");
  MirrorDrawingCommand(false);
  GetParamBlock(0, block0, sizeof block0);
  EXPECT_EQ(block0[138], 2) << "the layout reference stays chosen";
}

// Both picks lie on the 45 degree line itself. Turned about the middle (30, 30), both ends land on
// y = 30, and the length stays sqrt(20 * 20 + 20 * 20). The positive difference in x shows that
// the line keeps its direction.
TEST(DrawingCommands, RotatePickedLineHorizontal) {
  TCommandScreen screen;
  screen.SetLayer({Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 40, 40)});
  screen.UseScript(TCommandScreen::Click(21, 21) + TCommandScreen::Click(39, 39));
  RotateDrawing(2 + 4);  // horizontal, about the middle of the extent, current layer
  const auto r = screen.Layer();
  EXPECT_NEAR(r[0].y, 30, 1e-4);
  EXPECT_NEAR(r[1].y, 30, 1e-4);
  EXPECT_NEAR(r[1].x - r[0].x, std::sqrt(800.0), 1e-3);
}

TEST(DrawingCommands, ShiftByTypedOffsets) {
  TCommandScreen screen;
  screen.SetLayer(kFrame);
  // The first field is the x offset and the second the y offset, so the corner (10, 10) moves to
  // (15, 8).
  screen.UseScript("text 5\nkey Enter\ntext -2\nkey Enter\n");
  ShiftDrawing(1);
  const auto r = screen.Layer();
  EXPECT_NEAR(r[0].x, 15, 1e-4);
  EXPECT_NEAR(r[0].y, 8, 1e-4);
}

}  // namespace

}  // namespace drawing_commands_test
