// The zero point: the code read from the relief's box (a box at none of the
// positions reads as the pick point), the origins each of the 27 codes sets
// (checked by reading the code back), a picked cell as origin, the picture's
// hit test; the layout commands on the header and the work area.
#include "relief/editing/relief_layout.h"

#include <gtest/gtest.h>

#include "frame/param_file.h"
#include "view/redraw.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_zero_flag.h"
#include "relief_core/relief_test_support.h"

namespace relief_layout_test {

namespace {

TVectorRecord Corner(float x, float y, float z) { return TVectorRecord{10, x, y, z}; }

TEST(ZeroPoint, TheCodeOfABox) {
  struct TCase {
    float x1, y1, z1, x2, y2, z2;
    uint8_t code;
  } cases[] = {
      {0, 0, 0, 20, 10, 5, 32},         // low corner, bottom at zero
      {-10, -5, -2.5f, 10, 5, 2.5f, 21},  // centred everywhere
      {-20, -10, -5, 0, 0, 0, 10},      // high corner, top at zero
      {0, -5, -5, 20, 5, 0, 4},         // X low, Y centre, top
      {0, 0, 0, 20, 10, 0, 32},         // flat at zero: the bottom is tested first
      {1, 0, 0, 20, 10, 5, 128},        // X at no position
      {0, 3, 0, 20, 10, 5, 128},        // Y at no position
      {0, 0, 1, 20, 10, 5, 128},        // Z at no position
      {0.0009f, 0, 0, 20, 10, 5, 32},   // within the tolerance
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReliefZeroPointCode(Corner(c.x1, c.y1, c.z1), Corner(c.x2, c.y2, c.z2)), c.code) << int(c.code);
}

TEST(ZeroPoint, EachCodeSetsTheOriginsItNames) {
  // 21 x 11 cells of 1 mm, cells 100 .. 600 at 0.01 mm.
  const TReliefHeader base = relieftest::Header16(11, 21, 0.01f, 100, 600, 7, 3, 1.5f);
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        TReliefHeader h = base;
        h.stepX = h.stepY = 1;
        TVectorRecord low{}, high{};
        ComputeReliefHeaderBox(h, low, high, true);
        const uint8_t code = uint8_t(x + 4 * y + 16 * z);
        ApplyReliefZeroPointCode(h, code, low, high);
        ComputeReliefHeaderBox(h, low, high, true);
        EXPECT_EQ(ReliefZeroPointCode(low, high), code);
      }
  TReliefHeader h = base;
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, true);
  ApplyReliefZeroPointCode(h, 21, low, high);  // the box's centre
  EXPECT_FLOAT_EQ(h.originX, -0.5f * 20 * base.stepX);
  EXPECT_FLOAT_EQ(h.originY, -0.5f * 10 * base.stepY);
  EXPECT_FLOAT_EQ(h.originZ, -3.5f);
}

TEST(ZeroPoint, APickedCellBecomesTheOrigin) {
  TReliefHeader h = relieftest::Header16(11, 21, 0.01f, 0, 600);
  SetReliefZeroPointAtCell(h, 4, 2, 250);  // file row 2 is row 8 from the bottom
  EXPECT_FLOAT_EQ(h.originX, -4 * h.stepX);
  EXPECT_FLOAT_EQ(h.originY, -8 * h.stepY);
  EXPECT_FLOAT_EQ(h.originZ, -2.5f);
}

TEST(ZeroPoint, ThePictureHitTest) {
  struct TCase {
    int dx, dy;
    uint8_t current, want;
  } cases[] = {
      {50, 42, 0, 21},   {53, 45, 0, 21},  {54, 42, 0, 0},    // within 3 pixels; beside all points
      {88, 7, 0, 128},   {2, 52, 0, 40},   {98, 32, 5, 2},
      {26, 47, 0, 4},    {26, 50, 0, 4},   // between (26, 47) and (26, 57): the first in the table
      {70, 100, 128, 128},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPointCodeAt(c.dx, c.dy, c.current), c.want) << c.dx << "," << c.dy;
  int x = 0, y = 0;
  ZeroPointMark(37, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 52);
  ZeroPointMark(132, x, y);  // no such code: the pick point
  EXPECT_EQ(x, 88);
  EXPECT_EQ(y, 7);
}

class LayoutTest : public relieftest::ReliefSettingsTest {};

TEST_F(LayoutTest, CentringMovesOnlyTheOrigins) {
  // 11 rows x 21 cells of 0.5 x 0.25 mm at (10, 20): 10 x 2.5 mm.
  const std::string relief = relieftest::Bytes(relieftest::Header16(11, 21, 0.01f, 0, 600), std::vector<int16_t>(231, 7));
  Put(CurrentReliefName, relief);
  LayoutArea = MakeExtent(0, 0, 100, 50);
  CentreReliefInWorkArea();
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName, h);
  EXPECT_FLOAT_EQ(h.originX, 45.0f);
  EXPECT_FLOAT_EQ(h.originY, 23.75f);
  EXPECT_EQ(Get(CurrentReliefName).substr(128), relief.substr(128));
  CentreWorkAreaAndRelief();
  ReadReliefFileHeader(CurrentReliefName, h);
  EXPECT_FLOAT_EQ(h.originX, -5.0f);
  EXPECT_FLOAT_EQ(h.originY, -1.25f);
  EXPECT_FLOAT_EQ(LayoutArea.minCorner.x, -50.0f);
  EXPECT_FLOAT_EQ(LayoutArea.maxCorner.y, 25.0f);
  FitWorkAreaToReliefView(false);
  EXPECT_FLOAT_EQ(LayoutArea.minCorner.x, -5.0f);
  EXPECT_FLOAT_EQ(LayoutArea.maxCorner.x, 5.0f);
  EXPECT_FLOAT_EQ(LayoutArea.maxCorner.y, 1.25f);
}

// Reliefs the layout commands must move: a flat one (one height), one row,
// one column, and a relief of height and area; cells of 0.5 x 0.25 mm at
// (10, 20), values at 0.01 mm.
struct TLayoutRelief {
  const char* name;
  int rows, cols;
  int16_t low, high;
  double Width() const { return (cols - 1) * 0.5; }
  double Height() const { return (rows - 1) * 0.25; }
};
const TLayoutRelief kLayoutReliefs[] = {
    {"flat", 11, 21, 300, 300},
    {"one row", 1, 21, 0, 600},
    {"one column", 11, 1, 0, 600},
    {"height and area", 11, 21, 0, 600},
};

class LayoutWindowTest : public relieftest::ReliefWindowTest {
 protected:
  void PutRelief(const TLayoutRelief& r) {
    Put(CurrentReliefName, relieftest::Bytes(relieftest::Header16(r.rows, r.cols, 0.01f, r.low, r.high),
                                             std::vector<int16_t>(size_t(r.rows * r.cols), r.low)));
  }
  TReliefHeader Header() const {
    TReliefHeader h{};
    ReadReliefFileHeader(CurrentReliefName, h);
    return h;
  }
};

TEST_F(LayoutWindowTest, TheCentringCommandsMoveEveryRelief) {
  for (const TLayoutRelief& r : kLayoutReliefs) {
    SCOPED_TRACE(r.name);
    PutRelief(r);
    LayoutArea = MakeExtent(0, 0, 100, 50);
    CentreReliefInWorkArea();
    EXPECT_FLOAT_EQ(Header().originX, float(50 - r.Width() / 2));
    EXPECT_FLOAT_EQ(Header().originY, float(25 - r.Height() / 2));
    LayoutArea = MakeExtent(10, 10, 110, 60);
    CentreWorkAreaAndRelief();
    EXPECT_FLOAT_EQ(Header().originX, float(-r.Width() / 2));
    EXPECT_FLOAT_EQ(Header().originY, float(-r.Height() / 2));
    EXPECT_FLOAT_EQ(LayoutArea.minCorner.x, -50.0f);
    EXPECT_FLOAT_EQ(LayoutArea.maxCorner.y, 25.0f);
  }
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

TEST_F(LayoutWindowTest, TheMouseMoveAndTheZeroPointMoveEveryRelief) {
  const uint8_t keptFlag = ReliefZeroFlag;
  ReliefZeroFlag = 1;  // heights with the Z origin: no notice box
  for (const TLayoutRelief& r : kLayoutReliefs) {
    SCOPED_TRACE(r.name);
    PutRelief(r);
    // The frame dragged to a typed place: its lower left corner lands there.
    Script("text 30 40\nkey Enter\n");
    MoveReliefByMouse();
    EXPECT_FLOAT_EQ(Header().originX, 30.0f);
    EXPECT_FLOAT_EQ(Header().originY, 40.0f);
    // The zero point's picture clicked at code 0: low corner, top at zero.
    MouseY = 300;
    const int px = DrawingArea.x2 - DrawingArea.x1 - 133 + 16, py = 300 - 32 + 38;
    Script("click " + std::to_string(px + 50) + " " + std::to_string(py + 62) + " left\n");
    ChooseReliefZeroPoint();
    EXPECT_FLOAT_EQ(Header().originX, 0.0f);
    EXPECT_FLOAT_EQ(Header().originY, 0.0f);
    EXPECT_FLOAT_EQ(Header().originZ, -r.high * 0.01f);
  }
  ReliefZeroFlag = keptFlag;
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// A header without cells cannot be placed: each command says so and leaves it.
TEST_F(LayoutWindowTest, AReliefWithoutCellsIsRefusedInABox) {
  Put(CurrentReliefName, relieftest::Bytes(relieftest::Header16(0, 21, 0.01f, 0, 600), std::vector<int16_t>(21, 0)));
  const std::string before = Get(CurrentReliefName);
  LayoutArea = MakeExtent(0, 0, 100, 50);
  Script("key Enter\nkey Enter\nkey Enter\nkey Enter\n");
  CentreReliefInWorkArea();
  CentreWorkAreaAndRelief();
  MoveReliefByMouse();
  ChooseReliefZeroPoint();
  EXPECT_EQ(MessageBoxes(), 4) << Transcript();
  EXPECT_NE(Transcript().find("ohne Zeilen oder Spalten"), std::string::npos) << Transcript();
  EXPECT_EQ(Get(CurrentReliefName), before);
}

}  // namespace

}  // namespace relief_layout_test
