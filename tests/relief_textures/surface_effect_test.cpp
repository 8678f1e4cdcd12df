// The 3D surface effect: its property line (H and the angles read as
// numbers), the solid's steps (compaction, wall quads, the turn, the
// invert, the reference plane), seeded random turns levelled back to the
// reference plane, the relief against numpy (walls, walls with base face,
// the relief form, turned and levelled), the exact fills of the unturned
// forms, several contours without a wall between them, Esc, the dialog
// (new, edit, an open contour keeping form 0) and the recompute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "frame/math_constants.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/textures/surface_effect.h"
#include "relief_textures/texture_test_support.h"
#include "support/property_line.h"

namespace surface_effect_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// A 15 x 10 mm rectangle well inside the 41 x 31 mm fixture.
const TRecs kRectangle = {Rec(kRecContourStart, 12, 10), Rec(kRecLinePoint, 27, 10), Rec(kRecLinePoint, 27, 20),
                          Rec(kRecLinePoint, 12, 20), Rec(kRecLinePoint, 12, 10)};

class SurfaceEffect : public texturetest::TextureWindow {
 protected:
  // The cell of the relief file at position row k (0 the lowest) and column c.
  int16_t Cell(const std::string& relief, int k, int c, int rows = replaytest::kRows,
               int cols = replaytest::kCols) const {
    int16_t v = 0;
    std::memcpy(&v, relief.data() + 128 + 2 * ((rows - 1 - k) * cols + c), 2);
    return v;
  }
  // One effect computed from the store into a fresh copy of the fixture;
  // the relief, the fixture and the store kept as NAME.TMR, NAMEB.TMR, NAME.TMP.
  std::string Keep(const std::string& name, const TRecs& store, const std::string& before, int16_t form,
                   int16_t level, float lower, float zScale, float a, float b, float h) {
    Put("RELAR0.TMR", before);
    PutRecords(kVectorStoreName, store);
    ComputeSurfaceEffect(form, level, kRelCopy, false, lower, zScale, b, a, h);
    EXPECT_EQ(ErrorCode, 0) << name;
    Put(name + ".TMR", Get("RELAR0.TMR"));
    Put(name + "B.TMR", before);
    PutRecords(name + ".TMP", store);
    char fields[200];
    std::snprintf(fields, sizeof fields, " %d %d %g %g %g %g %g", form, level, double(lower), double(zScale),
                  double(a), double(b), double(h));
    return HostOf(name + ".TMR") + " " + HostOf(name + "B.TMR") + " " + HostOf(name + ".TMP") + fields;
  }
  ::testing::AssertionResult Numpy(const std::vector<std::string>& cases, std::vector<std::string>* lines) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_surface_effect.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, cases);
    *lines = run.Lines();
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_surface_effect.py exit " << run.exitCode << ": " << run.out;
  }
  static std::string ClickRow(int row, const TSurfaceEffectDialog& d = {}, bool editing = false) {
    return ClickKindRow(SurfaceEffectKind, SurfaceEffectSteps, row, d, editing);
  }
  static constexpr int kActiveRow = 12, kOkRow = 13;
};

TEST_F(SurfaceEffect, PropertyLineKeepsHeightAndAnglesAsNumbers) {
  PutRecords(kVectorStoreName, kRectangle);
  TSurfaceEffectParams written = SurfaceEffectDialogDefaults();
  written.inputs[0] = 0.5f;
  written.inputs[1] = -30;
  written.inputs[2] = 12.5f;
  written.form = 2;
  written.position = 1;
  ASSERT_TRUE(WriteSurfaceEffectParams(kVectorStoreName, written));
  EXPECT_EQ(LineOf(1), "FLAE3D 0.2 0 0 0.5 -30 12.5 2 1") << "written as before";
  const struct {
    const char* line;
    float h, a, b, zScale, lower;
    int form, level, mode;
  } cases[] = {
      {"FLAE3D 0.2 0 0 0.5 -30 12.5 2 1", 0.5f, -30, 12.5f, 0.2f, 0, 2, 1, 0},
      {"FLAE3D 0.100 -0.500 4.000 -2.250 -179.000 35.000 1.000 1.000", -2.25f, -179, 35, 0.1f, -0.5f, 1, 1, 4},
      {"", 6, 10, 35, 0.1f, -0.5f, 0, 0, 0},                    // no line: the reader's defaults
      {"FLAE3D 1 2 132 3 4 5 300 -1", 3, 4, 5, 1, 2, 0, 0, 132},  // form and level beyond a byte
      {"FLAE3D 1 2", 0, 0, 0, 1, 2, 0, 0, 0},                   // a short line
  };
  for (const auto& c : cases) {
    const TSurfaceEffectParams p = torvtest::ReadObjectLine<TSurfaceEffectParams>(c.line, ReadSurfaceEffectParams);
    EXPECT_EQ(p.inputs[0], c.h) << c.line;
    EXPECT_EQ(p.inputs[1], c.a) << c.line;
    EXPECT_EQ(p.inputs[2], c.b) << c.line;
    EXPECT_EQ(p.zScale, c.zScale) << c.line;
    EXPECT_EQ(p.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(p.form, c.form) << c.line;
    EXPECT_EQ(p.position, c.level) << c.line;
    EXPECT_EQ(+p.mode, c.mode) << c.line;
  }
}

TEST_F(SurfaceEffect, CompactionKeepsLinePointsAfterTheirStarts) {
  TRecs r = {Rec(kRecContourStart, 0, 0, 7), Rec(kRecLinePoint, 1, 0), Rec(kRecArc, 5, 0, 90),
             Rec(kRecLinePoint, 1, 1), Rec(kRecContourStart, 9, 9), Rec(kRecContourStart, 3, 3),
             Rec(kRecLinePoint, 4, 3), Rec(kRecContourStart, 8, 8)};
  const int32_t n = CompactContourRecords(r.data(), int32_t(r.size()));
  const TRecs want = {Rec(kRecContourStart, 0, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 1, 1),
                      Rec(kRecContourStart, 3, 3, 0), Rec(kRecLinePoint, 4, 3)};
  ASSERT_EQ(n, int32_t(want.size()));
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(r[size_t(i)].type, want[size_t(i)].type) << i;
    EXPECT_EQ(float(r[size_t(i)].x), float(want[size_t(i)].x)) << i;
    EXPECT_EQ(float(r[size_t(i)].y), float(want[size_t(i)].y)) << i;
    EXPECT_EQ(float(r[size_t(i)].z), float(want[size_t(i)].z)) << i;
  }
}

TEST_F(SurfaceEffect, WallQuadsTurnAndInvert) {
  const TRecs contour = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 4, 0), Rec(kRecContourStart, 9, 9),
                         Rec(kRecLinePoint, 9, 5)};
  TSolid solid;
  BuildWallQuads(contour.data(), int32_t(contour.size()), 3, solid);
  ASSERT_EQ(solid.size(), 12u) << "one quad per segment, none from one contour to the next";
  const TRecs quad = {Rec(kRecContourStart, 0, 0, 0), Rec(kRec3DPoint, 0, 0, 0), Rec(kRec3DPoint, 4, 0, 0),
                      Rec(kRec3DPoint, 4, 0, 3),      Rec(kRec3DPoint, 0, 0, 3), Rec(kRec3DPoint, 0, 0, 0)};
  for (size_t i = 0; i < quad.size(); ++i) {
    EXPECT_EQ(solid[i].type, quad[i].type) << i;
    EXPECT_EQ(float(solid[i].x), float(quad[i].x)) << i;
    EXPECT_EQ(float(solid[i].z), float(quad[i].z)) << i;
  }
  // Both angles 0: nothing turns; the invert puts the tops at 0, the feet at H.
  TSolid still = solid;
  RotateSolid(still.data(), still.size(), MakeSolidTurn({0, 2, 0, 1.5f}, 0, 0), true);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(float(still[i].x), float(solid[i].x));
    EXPECT_EQ(float(still[i].z), 3 - float(solid[i].z)) << i;
  }
  // A quarter turn in XY, then in YZ, about the origin.
  const struct {
    double a, b;
    float x, y, z;
  } turns[] = {{90, 0, 0, 1, 0}, {0, 90, 1, 0, 0}, {90, 90, 0, 0, 1}, {180, 0, -1, 0, 0}};
  for (const auto& t : turns) {
    float x = 1, y = 0, z = 0;
    TurnPoint(MakeSolidTurn({0, 0, 0, 0}, t.a * kDegree, t.b * kDegree), x, y, z);
    EXPECT_NEAR(x, t.x, 1e-6) << t.a << " " << t.b;
    EXPECT_NEAR(y, t.y, 1e-6) << t.a << " " << t.b;
    EXPECT_NEAR(z, t.z, 1e-6) << t.a << " " << t.b;
  }
}

TEST_F(SurfaceEffect, ReferencePlaneNeedsThreePointsOffALine) {
  double b = 0, c = 0, d = 0;
  const TVectorRecord same[3] = {Rec(27, 1, 1, 2), Rec(27, 1, 1, 2), Rec(27, 5, 3, 1)};
  const TVectorRecord line[3] = {Rec(27, 0, 0, 0), Rec(27, 1, 1, 1), Rec(27, 2, 2, 2)};
  const TVectorRecord upright[3] = {Rec(27, 0, 0, 0), Rec(27, 1, 0, 5), Rec(27, 2, 0, 1)};
  const TVectorRecord slope[3] = {Rec(27, 0, 0, 1), Rec(27, 2, 0, 2), Rec(27, 0, 4, 3)};
  EXPECT_FALSE(ReferencePlane(same, b, c, d));
  EXPECT_FALSE(ReferencePlane(line, b, c, d));
  EXPECT_FALSE(ReferencePlane(upright, b, c, d));
  ASSERT_TRUE(ReferencePlane(slope, b, c, d));
  EXPECT_NEAR(b, 0.5, 1e-9);
  EXPECT_NEAR(c, 0.5, 1e-9);
  EXPECT_NEAR(d, 1, 1e-9);
  TRecs records = {Rec(12, 2, 2, 10)};
  EXPECT_FALSE(LevelByReferencePlane(records.data(), 1, line));
  EXPECT_EQ(float(records[0].z), 10) << "no plane: nothing changes";
}

// Whatever the angles, the levelled top plane of the walls lies at 0.
TEST_F(SurfaceEffect, LevellingPutsTheTopPlaneAtZeroForRandomTurns) {
  std::mt19937 random(144);
  std::uniform_real_distribution<double> angle(-180, 180), size(1, 40);
  for (int run = 0; run < 50; ++run) {
    const float w = float(size(random)), h = float(size(random)), height = float(size(random) / 4);
    const TRecs ring = {Rec(kRecContourStart, 3, 4), Rec(kRecLinePoint, 3 + w, 4), Rec(kRecLinePoint, 3 + w, 4 + h),
                        Rec(kRecLinePoint, 3, 4)};
    TSolid solid;
    BuildWallQuads(ring.data(), int32_t(ring.size()), height, solid);
    TExtentsPair box{};
    TVectorRecord centre{};
    ComputeSolidBox(solid, box, centre);
    EXPECT_FLOAT_EQ(centre.z, height / 2);
    AppendReferencePoints(solid, box, height);
    const double a = angle(random), b = angle(random);
    TSolid turned = solid;
    RotateSolid(turned.data(), turned.size(), MakeSolidTurn(centre, a * kDegree, b * kDegree), true);
    TVectorRecord reference[3];
    PopReferencePoints(turned, reference);
    if (std::fabs(std::cos(b * kDegree)) < 0.05) continue;  // the plane stands almost upright
    ASSERT_TRUE(LevelByReferencePlane(turned.data(), turned.size(), reference)) << a << " " << b;
    for (size_t i = 0; i < turned.size(); ++i)
      if (solid[i].type == kRec3DPoint && solid[i].z == height) {
        EXPECT_NEAR(float(turned[i].z), 0, 2e-3 * (1 + height) / std::fabs(std::cos(b * kDegree))) << a << " " << b;
      }
  }
}

TEST_F(SurfaceEffect, TurnedFormsMatchNumpy) {
  PutFlatRelief();
  const std::string flat = Get("RELAR0.TMR");
  // A plane rising 0.05 mm per column and 0.02 mm per row.
  const std::string slope =
      replaytest::ReliefBytes([](int r, int c) { return int16_t(c * 5 + (replaytest::kRows - 1 - r) * 2); });
  const TRecs triangle = {Rec(kRecContourStart, 8, 6), Rec(kRecLinePoint, 30, 9), Rec(kRecLinePoint, 16, 24),
                          Rec(kRecLinePoint, 8, 6)};
  const std::vector<std::string> cases = {
      Keep("W0", kRectangle, flat, 0, 0, 0.5f, 0.2f, 20, 35, 12),
      Keep("W1", kRectangle, flat, 1, 0, 0, 0.5f, 0, 0, 2),
      Keep("W2", triangle, flat, 1, 1, 0.25f, 0.3f, 30, -25, 4),
      Keep("R0", kRectangle, slope, 2, 0, 0.1f, 9, 15, 20, 2),
      Keep("R1", triangle, slope, 2, 1, 0, 9, -35, 30, 1.5f),
  };
  std::vector<std::string> lines;
  ASSERT_TRUE(Numpy(cases, &lines));
  for (int k = 0; k < int(cases.size()); ++k)
    EXPECT_GT(NumberAfter(lines, "case " + std::to_string(k) + " covered"), 20) << k << ": cells compared";
}

// Form 1, angles 0: the rectangle filled at H x Z scale + lower limit; the
// relief form, angles 0: each cell at H x its height + lower limit, so a
// negative H mirrors; with the level flag the base plane stays at 0.
TEST_F(SurfaceEffect, UnturnedFormsFillExactly) {
  PutFlatRelief();
  const std::string flat = Get("RELAR0.TMR");
  Keep("F1", kRectangle, flat, 1, 0, 0.5f, 0.2f, 0, 0, 2);
  const std::string filled = Get("F1.TMR");
  // The scan lines y = row + 0.1 within 10..20 give rows 10-19, the
  // crossings at x 12 and 27 columns 12-27 (both ends).
  int wrong = 0;
  for (int k = 0; k < replaytest::kRows; ++k)
    for (int c = 0; c < replaytest::kCols; ++c) {
      const bool inside = k >= 10 && k <= 19 && c >= 12 && c <= 27;
      wrong += Cell(filled, k, c) != (inside ? 90 : 0);
      EXPECT_EQ(Cell(filled, k, c), inside ? 90 : 0) << k << " " << c << ": (2 x 0.2 + 0.5) / 0.01 inside";
      if (wrong > 5) return;
    }
  // Heights rising by column: every quad is flat along its scan line.
  const std::string columns = replaytest::ReliefBytes([](int, int c) { return int16_t(c * 10); });
  const struct {
    float h, lower;
    int16_t level;
  } reliefCases[] = {{1, 0, 0}, {-1, 0.25f, 0}, {2.5f, -1, 0}, {-1, 0.25f, 1}};
  for (const auto& rc : reliefCases) {
    Keep("F2", kRectangle, columns, 2, rc.level, rc.lower, 9, 0, 0, rc.h);
    const std::string relief = Get("F2.TMR");
    for (int k = 12; k <= 18; ++k)
      for (int c = 14; c <= 25; ++c) {
        const double height = c * 10 * 0.01;
        // The base plane is z = 0 of the unturned relief: levelling keeps it.
        const double want = std::nearbyint((rc.lower + rc.h * height) / 0.01);
        EXPECT_NEAR(Cell(relief, k, c), want, 1) << rc.h << " " << k << " " << c;
      }
    EXPECT_EQ(Cell(relief, 2, 2), 20) << "outside the contour the relief stays";
  }
}

// A stored effect of two contours comes back as one chain with a pen-up
// mark: the walls are those of the two contours, none joins them.
TEST_F(SurfaceEffect, SeveralContoursGiveNoWallBetweenThem) {
  PutFlatRelief();
  const TRecs left = replaytest::Square(4, 4, 8), right = replaytest::Square(26, 18, 8);
  TRecs chain = replaytest::Join({left, right});
  chain[left.size()].type = kRecLinePoint;
  chain[left.size()].z = -10000;
  Keep("A", replaytest::Join({left, right}), Get("RELAR0.TMR"), 0, 0, 0, 1, 0, 90, 3);
  Keep("B", chain, Get("BEFORE.TMR"), 0, 0, 0, 1, 0, 90, 3);
  EXPECT_EQ(Get("A.TMR"), Get("B.TMR"));
  // Between the squares (around (19, 15)) nothing is raised.
  const std::string relief = Get("B.TMR");
  for (int c = 14; c <= 24; ++c) EXPECT_EQ(Cell(relief, 15, c), 0) << c;
  int raised = 0;
  for (int k = 0; k < replaytest::kRows; ++k)
    for (int c = 0; c < replaytest::kCols; ++c) raised += Cell(relief, k, c) != 0;
  EXPECT_GT(raised, 40) << "the walls turned upright onto the relief";
}

TEST_F(SurfaceEffect, EscLeavesTheReliefAsItWas) {
  PutRecords(kVectorStoreName, kRectangle);
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeSurfaceEffect(1, 0, kRelCopy, true, 0, 1, 35, 10, 2);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(SurfaceEffect, NewEffectThroughTheDialogAndItsRecompute) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, kRectangle);
  TSurfaceEffectDialog shown;
  shown.params = SurfaceEffectDialogDefaults();
  TSurfaceEffectDialog form1 = shown;
  form1.params.form = 1;
  // Form row once (walls with base face), the position kept (H 1, angles
  // 10 and 35; the program session sets it in its panel); OK.
  Script(ClickWorld(12, 15) + ClickRow(kSurfaceFormRow, shown) + ClickRow(kOkRow, form1));
  ReliefOperationEntry("FLAE3D", 1, 0);
  EXPECT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_EQ(LineOf(1), "FLAE3D 0.2 0 0 1 10 35 1 0");
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string computed = Get("RELAR0.TMR");
  EXPECT_FALSE(computed.substr(128) == Get("BEFORE.TMR").substr(128)) << "the turned walls raised cells";
  // The recompute without copies computes the same relief.
  std::filesystem::remove(dir_ / "RO000001.TMR");
  Put("RELAR0.TMR", Get("BEFORE.TMR"));
  ReplayReliefOperations(true);
  EXPECT_EQ(Get("RELAR0.TMR").substr(128), computed.substr(128));
}

TEST_F(SurfaceEffect, AnOpenContourKeepsFormZero) {
  PutFlatRelief();
  const TRecs line = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 20, 15), Rec(kRecLinePoint, 25, 20)};
  PutRecords(kScratchStoreName, line);
  TSurfaceEffectDialog open;
  open.params = SurfaceEffectDialogDefaults();
  open.allClosed = false;
  Script(ClickWorld(15, 15) + ClickRow(kSurfaceFormRow, open) + ClickRow(kSurfaceFormRow, open) +
         ClickRow(kOkRow, open));
  GenerateSurfaceEffectRelief(1);
  EXPECT_EQ(LineOf(1), "FLAE3D 0.2 0 0 1 10 35 0 0") << "the form row does nothing";
  EXPECT_TRUE(Get("RELAR0.TMR").substr(128) != before_.substr(128)) << "the walls of the open line";
}

TEST_F(SurfaceEffect, EditingReadsTheStoredLineAndDropsTheCopy) {
  TRecs chain = kRectangle;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nFLAE3D 0.300 -0.500 0.000 0.500 -30.000 35.000 2.000 0.000\r\n");
  Put("RO000001.TMR", "a copy");
  ASSERT_TRUE(CopyListObjectToStore(0));
  TSurfaceEffectDialog stored;
  stored.params.zScale = 0.3f;
  stored.params.inputs[0] = 0.5f;
  stored.params.inputs[1] = -30;
  stored.params.form = 2;
  TSurfaceEffectDialog levelled = stored;
  levelled.params.position = 1;
  Script(ClickRow(kSurfaceLevelRow, stored, true) + ClickRow(kOkRow, levelled, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "FLAE3D 0.3 -0.5 0 0.5 -30 35 2 1") << "the angle of -30 and H 0.5 kept";
  EXPECT_FALSE(Exists("RO000001.TMR")) << "the edit drops the copy";
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "editing does not compute";
}

}  // namespace

}  // namespace surface_effect_test
