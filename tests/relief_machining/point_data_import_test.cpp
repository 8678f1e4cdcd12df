// Point and line data into the relief: the spacing analysis and the step
// proposals, the extents of a point file, the chaining of DXF support
// points, and the common build (the Z range asked, the lines drawn, the
// undo copy, a cancel, a box no relief can hold).
#include "relief/machining/point_data_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_files.h"
#include "relief_machining/relief_machining_support.h"
#include "support/arc_sampler_settings.h"
#include "support/kept_globals.h"

namespace point_data_import_test {

namespace {

using reliefmachiningtest::ReliefScreenTest;
using Records = std::vector<TVectorRecord>;
using reliefmachiningtest::RecordBytes;

class PointDataImport : public reliefmachiningtest::ReliefImportTest {
 protected:
  void PutRecords(const std::string& name, const Records& r) const { Put(name, RecordBytes(r)); }
  Records ReadRecords(const std::string& name) const {
    const std::string b = screen_->ReadFile(name);
    Records r(b.size() / 13);
    std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
  // Every form of the build accepted as it proposes.
  void AcceptTheForms() {
    std::string enters;
    for (int i = 0; i < 14; ++i) enters += "key Enter\n";
    Answer(enters);
  }
  // The cell under (x, y) of the current relief (rows stored from the top).
  int16_t CellAt(float x, float y) const {
    const TReliefHeader h = Header();
    const int col = int(std::lround((x - h.originX) / h.stepX));
    const int row = int(h.rows) - 1 - int(std::lround((y - h.originY) / h.stepY));
    return Cell(row, col);
  }
};

// A grid of points, row by row, each row a line.
Records GridLines(float stepX, float stepY, int columns, int rows) {
  Records r;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      if (i == 0) r.push_back({11, 0, j * stepY, 0});
      r.push_back({12, i * stepX, j * stepY, 1});
    }
  return r;
}

TEST_F(PointDataImport, TheSpacingIsTheMostFrequentStepAndTheProposalsAreEvened) {
  struct TCase {
    const char* what;
    float stepX, stepY;
    float proposedX, proposedY;
  } cases[] = {
      {"a 0.5 grid", 0.5f, 0.5f, 0.5f, 0.5f},
      {"0.5 by 0.52: the ratio is below 1.1", 0.5f, 0.52f, 0.5f, 0.5f},
      {"0.3 by 0.5 keeps both", 0.3f, 0.5f, 0.3f, 0.5f},
  };
  for (const TCase& c : cases) {
    PutRecords("V.TMP", GridLines(c.stepX, c.stepY, 6, 5));
    float sx = -1, sy = -1;
    AnalysePointSpacing("V.TMP", sx, sy);
    // Row starts jump back in X: the most frequent X step is still the grid's.
    EXPECT_NEAR(sx, c.stepX, 1e-6) << c.what;
    EXPECT_NEAR(sy, c.stepY, 1e-6) << c.what;
    EvenStepProposals(sx, sy);
    EXPECT_NEAR(sx, c.proposedX, 1e-6) << c.what;
    EXPECT_NEAR(sy, c.proposedY, 1e-6) << c.what;
  }
  float sx = 0, sy = 0;
  PutRecords("V.TMP", {{11, 1, 1, 0}});
  AnalysePointSpacing("V.TMP", sx, sy);
  EXPECT_EQ(sx, 0.0f) << "one record gives no spacing";
  EvenStepProposals(sx, sy);
  EXPECT_EQ(sx, 0.0005f);
  EXPECT_EQ(sy, 0.0005f);
}

TEST_F(PointDataImport, ExtentsTakeThePlaneFromStartsAndPointsAndZFromPoints) {
  PutRecords("V.TMP", {{11, -3, 1, 50}, {12, 2, 4, 2.5f}, {10, 8, -1, 99}, {27, 0, 9, -7}, {156, 0, 6, 0},
                       {12, 1, 1, 4}, {99, 500, 500, 500}});
  const TVectorExtentsPair e = ComputePointFileExtents("V.TMP");
  EXPECT_EQ(e.minCorner.x, -3.0f);
  EXPECT_EQ(e.maxCorner.x, 8.0f);
  EXPECT_EQ(e.minCorner.y, -1.0f);
  EXPECT_EQ(e.maxCorner.y, 9.0f);
  EXPECT_EQ(e.minCorner.z, 2.5f) << "only points give Z";
  EXPECT_EQ(e.maxCorner.z, 6.0f) << "a depth record raises the maximum to its Y";
  const TVectorExtentsPair none = ComputePointFileExtents("MISSING.TMP");
  EXPECT_EQ(none.minCorner.x, 100000.0f);
  EXPECT_EQ(none.maxCorner.z, -9999.0f);
}

TEST_F(PointDataImport, SupportPointsCloseTogetherAreChainedAndFarOnesStaySingle) {
  // Only the first point after each start counts; 2 mm apart chain, 10 mm
  // apart do not.
  PutRecords("S.TMP", {{11, 0, 0, 0}, {10, 0, 0, 1}, {12, 50, 50, 50},  // the second point is ignored
                       {11, 2, 0, 0}, {12, 2, 0, 2},                    // chained to (0, 0)
                       {11, 4, 0, 0}, {12, 4, 0, 3},                    // chained
                       {11, 14, 0, 0}, {12, 14, 0, 4},                  // 10 away: single
                       {11, 24, 0, 0}, {12, 24, 0, 5},                  // single
                       {11, 25, 0, 0}, {12, 25, 0, 6}});                // a new chain
  ASSERT_TRUE(ChainDxfSupportPoints("S.TMP", "C.TMP", 5.0f));
  const Records c = ReadRecords("C.TMP");
  const Records expected = {{11, 0, 0, -1}, {12, 0, 0, -1}, {12, 2, 0, -2}, {12, 4, 0, -3},
                            {11, 24, 0, -5}, {12, 24, 0, -5}, {12, 25, 0, -6}};
  ASSERT_EQ(c.size(), expected.size());
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].type, expected[i].type) << i;
    EXPECT_EQ(c[i].x, expected[i].x) << i;
    EXPECT_EQ(c[i].z, expected[i].z) << i;
  }
}

TEST_F(PointDataImport, TheBuildAsksTheZRangeAndDrawsTheLinesIntoANewRelief) {
  PutOldRelief();
  Put("RO000001.TMR", "copy");
  // Depths 2 to 4: the form proposes a range of 2.2 from Z 2.
  PutRecords("V.TMP", {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 10, 0, 3}, {12, 10, 10, 4}, {11, 0, 10, 0}, {12, 0, 10, 4}});
  AcceptTheForms();
  ASSERT_TRUE(BuildReliefFromPointFile("V.TMP", "LG1-Zeilen: L.LG1", 4, 4, 1, true, 1.0f, 1.0f))
      << Transcript() << ErrorCode;
  const TReliefHeader h = Header();
  EXPECT_FLOAT_EQ(h.originZ, 2.0f);
  EXPECT_FLOAT_EQ(h.stepX, 1.0f) << "the proposal as the step";
  EXPECT_EQ(ReliefComment(h), "LG1-Zeilen: L.LG1");
  // A point at depth z is drawn (4 - z) above the origin; the line start at
  // depth 0 leaves no spike (the pen is up).
  EXPECT_NEAR(CellAt(0, 0) * h.zUnit, 2.0f, h.zUnit);
  EXPECT_NEAR(CellAt(5, 0) * h.zUnit, 1.5f, h.zUnit);
  EXPECT_NEAR(CellAt(10, 10) * h.zUnit, 0.0f, h.zUnit);
  EXPECT_NEAR(CellAt(0, 10) * h.zUnit, 0.0f, h.zUnit) << "the second line's start";
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), old_);
}

// Lines with arcs (an arc from the current point, as the DIN/ISO reading
// writes G2/G3, and an arc about its centre, as a drawing holds it) are
// drawn into the relief along the arcs, not as the chord from the point
// before the arc to the point after it; the extents take the arcs in.
TEST_F(PointDataImport, ArcsOfTheLinesAreDrawnAlongTheArcs) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  struct TCase {
    const char* what;
    Records records;
  } cases[] = {
      // From (0, 0) about (5, 0) clockwise over (5, 5) to (10, 0).
      {"arc from the current point",
       {{11, 0, 0, 0}, {12, 0, 0, 2}, {13, 5, float(kPi), float(-kPi)}, {12, 10, 0, 3}, {11, 0, 12, 0}, {12, 0, 12, 4}}},
      {"arc about its centre",
       {{11, 0, 0, 0}, {12, 0, 0, 2}, {19, 5, 0, float(-kPi)}, {12, 10, 0, 2}, {12, 10, 0, 3}, {11, 0, 12, 0},
        {12, 0, 12, 4}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    PutOldRelief();
    PutRecords("L.LG1", c.records);
    const std::string before = screen_->ReadFile("L.LG1");
    AcceptTheForms();
    ASSERT_TRUE(BuildReliefFromPointFile("L.LG1", "LG1-Zeilen: L.LG1", 0, 0, 1, true, 1.0f, 1.0f))
        << Transcript() << ErrorCode;
    const TReliefHeader h = Header();
    // The arc's top at depth 2 lies 2 above the origin (the deepest point, 4).
    EXPECT_NEAR(CellAt(5, 5) * h.zUnit, 2.0f, 2 * h.zUnit);
    EXPECT_NEAR(CellAt(1.5f, 3.57f) * h.zUnit, 2.0f, 2 * h.zUnit) << "a point on the arc's flank";
    EXPECT_LE(CellAt(5, 0), 0) << "no chord under the arc";
    EXPECT_EQ(screen_->ReadFile("L.LG1"), before) << "the user's file stays as it is";
  }
}

TEST_F(PointDataImport, ACancelBringsTheReliefBackAndABoxTooLargeIsRefusedFirst) {
  PutOldRelief();
  PutRecords("V.TMP", {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 10, 0, 3}});
  Answer("key Esc\nkey Esc\n");
  EXPECT_FALSE(BuildReliefFromPointFile("V.TMP", "X", 4, 4, 1, true, 0, 0));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), old_);

  std::filesystem::remove(screen_->Dir() / "RELAR0.BAK");
  PutRecords("V.TMP", {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 50000, 0, 3}});
  Answer("key Enter\n");
  EXPECT_FALSE(BuildReliefFromPointFile("V.TMP", "X", 4, 4, 1, true, 0, 0));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), old_);
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "RELAR0.BAK"));
  EXPECT_NE(Transcript().find("|Die Daten sind zu gro"), std::string::npos) << Transcript();
}

}  // namespace

}  // namespace point_data_import_test
