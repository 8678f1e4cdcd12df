// The STL import into the relief: angle wrapping and the preview mode menu,
// the row gap fill and the median smoothing, the rasterisation of a read
// mesh (the higher of two overlapping surfaces, a Z range from 0, the undo
// copy, the operations' copies kept on cancel), and the Z = 0 question.
#include "relief/machining/mesh_relief_import.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "model/stl_file.h"
#include "relief/core/relief_files.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "relief_machining/relief_machining_support.h"
#include "support/kept_globals.h"

namespace mesh_relief_import_test {

namespace {

using reliefmachiningtest::ReliefScreenTest;
using TTri = std::array<float, 9>;

// Builds the whole STL file in memory: 80 header bytes, a 4-byte facet count, then 50 bytes per
// facet, so two facets give 184 bytes. The count and floats are copied in host byte order, which
// matches the format only on a little-endian machine.
std::string BinaryStl(const std::vector<TTri>& facets) {
  std::string b(80, '\0');
  const uint32_t count = uint32_t(facets.size());
  b.append(reinterpret_cast<const char*>(&count), 4);
  for (const TTri& t : facets) {
    // The normal stays zero, so a test facet is described by its three corners alone.
    b.append(12, '\0');
    b.append(reinterpret_cast<const char*>(t.data()), 36);
    // The two attribute bytes end each record; without them the next facet would be read two bytes
    // off.
    b.append(2, '\0');
  }
  return b;
}

using MeshReliefImport = reliefmachiningtest::ReliefImportTest;

TEST(MeshAngles, AnglesWrapAndThePreviewMenuSwitchesItsBits) {
  // Both ends of the range stay as they are: 180 does not become -180 or the reverse, while 190 -
  // 360 gives -170. Whole degrees are exact in a float, so EXPECT_EQ is enough.
  const struct {
    float in, out;
  } angles[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {360, 0}, {0, 0}, {45, 45}};
  for (const auto& a : angles) EXPECT_EQ(NormaliseMeshAngle(a.in), a.out) << a.in;
  const struct {
    uint8_t mode;
    int line;
    uint8_t next;
  } modes[] = {{5, 3, 1}, {1, 1, 4}, {5, 1, 4}, {4, 1, 5}, {1, 2, 3}, {3, 2, 1}, {2, 2, 1},
               {5, 2, 3}, {3, 3, 5}, {4, 3, 1}, {6, 9, 6}};
  for (const auto& m : modes) EXPECT_EQ(NextStlPreviewMode(m.mode, m.line), m.next) << int(m.mode) << " " << m.line;
}

TEST(MeshRows, SingleGapsTakeTheMeanAndTheMedianRemovesSpikes) {
  TReliefGrid g;
  constexpr int16_t N = kNoHeightCell;
  // Row 1 has a gap with heights above and below in its first two columns; the gap in row 2 is in
  // the last row, so it has no lower neighbour to average with.
  g.rows16 = {{10, 11, 12, 13}, {N, N, 50, 13}, {20, 21, N, 23}};
  FillSingleRowGaps(g);
  // (10 + 20) / 2 and (11 + 21) / 2 filled; a gap with no height below stays.
  EXPECT_EQ(g.rows16[1], (std::vector<int16_t>{15, 16, 50, 13}));
  EXPECT_EQ(g.rows16[2][2], N);

  g.rows16 = {{0, 0, 0, 0, 0}, {0, 0, 900, 0, 0}, {0, 0, 0, 0, 0}, {1, 5, 2, 8, 3}};
  SmoothWorkRowsMedian(g);
  EXPECT_EQ(g.rows16[1][2], 0) << "a one-cell spike goes";
  // Inner cells take the median of three neighbours in the row, read before smoothing: m(1, 5, 2)
  // = 2, m(5, 2, 8) = 5, m(2, 8, 3) = 3. The end cells keep 1 and 3.
  EXPECT_EQ(g.rows16[3], (std::vector<int16_t>{1, 2, 5, 3, 3})) << "the last row as the first: along itself";
  // The upper row is the smoothed one, the lower one as it was.
  g.rows16 = {{0, 9, 0}, {5, 5, 5}, {7, 7, 7}};
  SmoothWorkRowsMedian(g);
  EXPECT_EQ(g.rows16[0][1], 0);
  // This tells the two orders apart: with the unsmoothed 9 above, m(9, 5, 7) would be 7.
  EXPECT_EQ(g.rows16[1][1], 5);  // m(0, 5, 7)
}

TEST_F(MeshReliefImport, OverlapsKeepTheHigherSurfaceAndTheRangeStartsAtZero) {
  PutOldRelief();
  Put("RO000001.TMR", "copy");
  // Two overlapping flat triangles over 0..10 x 0..10, at 5 and 8 mm: the
  // whole mesh lies above Z = 0.
  Put("M.STL", BinaryStl({{0, 0, 5, 10, 0, 5, 0, 10, 5}, {10, 10, 8, 0, 10, 8, 10, 0, 8}, {0, 0, 5, 10, 0, 5, 10, 10, 5}}));
  // The box starts empty and is handed to the reader first, then to the rasteriser, so the order
  // of these calls matters.
  TVectorExtentsPair box{};
  std::string description;
  ReadStlFile("M.STL", kMeshTriangleFile, box, 80, description);
  ASSERT_EQ(QuietFileError, 0);
  // The form's fields confirmed as proposed.
  Answer("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n");
  const float angles[3] = {0, 0, 0};
  ASSERT_TRUE(RasteriseMeshIntoRelief(box, angles)) << Transcript() << ErrorCode;
  const TReliefHeader h = Header();
  EXPECT_FLOAT_EQ(h.originZ, 0.0f) << "the Z range holds 0";
  // The half extent is 5 mm, and 5 % of it is 0.25 mm beyond the mesh edge at x = 0.
  EXPECT_NEAR(h.originX, -0.25f, 1e-4f) << "widened by 5 % of the larger half extent";
  // The comment field holds its length in byte 0 and the text from byte 1, without relying on a
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.comment) + 1, h.comment[0]), "STL #ZKORR 0.0");
  ASSERT_GT(h.rows, 8);
  // (7, 6) lies on both the lower and the higher triangle; (2, 1) only on the lower.
  auto at = [&](float x, float y) {
    const int col = int(std::lround((x - h.originX) / h.stepX));
    // Row 0 is the top edge, at the largest y, so rows count downwards: y = originY gives row rows
    // - 1.
    const int row = int(std::lround((h.originY + float(h.rows - 1) * h.stepY - y) / h.stepY));
    return float(Cell(row, col)) * h.zUnit + h.originZ;
  };
  // The tolerance is two height units, since cells hold whole multiples of zUnit.
  EXPECT_NEAR(at(7, 6), 8.0f, 2 * h.zUnit) << "the higher of the two surfaces";
  EXPECT_NEAR(at(2, 1), 5.0f, 2 * h.zUnit);
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), old_) << "the relief before is the undo copy";
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "RO000001.TMR")) << "the copies go once the relief stands";
}

// Cancelling must leave the relief byte for byte as it was, and must not remove the operations'
// copy as a successful import does.
TEST_F(MeshReliefImport, ACancelledFormBringsTheReliefAndTheCopiesBack) {
  PutOldRelief();
  Put("RO000001.TMR", "copy");
  Put("M.STL", BinaryStl({{0, 0, 1, 10, 0, 1, 0, 10, 2}}));
  TVectorExtentsPair box{};
  std::string description;
  ReadStlFile("M.STL", kMeshTriangleFile, box, 80, description);
  Answer("key Esc\n");
  const float angles[3] = {0, 0, 0};
  EXPECT_FALSE(RasteriseMeshIntoRelief(box, angles));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), old_);
  EXPECT_TRUE(std::filesystem::exists(screen_->Dir() / "RO000001.TMR"));
}

// Goes through ImportStlRelief, which takes the file name itself, so the Esc meets the orientation
// panel before any rasterising.
TEST_F(MeshReliefImport, EscInTheOrientationPanelLeavesTheReliefAsItWas) {
  PutOldRelief();
  Put("RO000001.TMR", "copy");
  Put("M.STL", BinaryStl({{0, 0, 1, 10, 0, 1, 0, 10, 2}}));
  Answer("key Esc\n");
  EXPECT_FALSE(ImportStlRelief("M.STL"));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), old_);
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "RELAR0.BAK")) << "no undo copy before the form";
  EXPECT_TRUE(std::filesystem::exists(screen_->Dir() / "RO000001.TMR"));
}

TEST_F(MeshReliefImport, AMeshLargerThanAReliefIsRefusedBeforeTheReliefIsTouched) {
  PutOldRelief();
  // The facet is 12000 mm wide, although each single coordinate stays within 6000 of zero.
  Put("M.STL", BinaryStl({{-6000, 0, 0, 6000, 0, 1, 0, 10, 2}}));  // within the work area, wider than a relief
  TVectorExtentsPair box{};
  std::string description;
  ReadStlFile("M.STL", kMeshTriangleFile, box, 80, description);
  Answer("key Enter\n");
  const float angles[3] = {0, 0, 0};
  EXPECT_FALSE(RasteriseMeshIntoRelief(box, angles));
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), old_);
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "RELAR0.BAK"));
  // The search text stops before the ß, so the match does not depend on how the transcript encodes
  // that letter.
  EXPECT_NE(Transcript().find("|Das Netz ist zu gro"), std::string::npos) << "message 9514: " << Transcript();
}

TEST_F(MeshReliefImport, TheZeroPlaneQuestionMovesTheTopOrOnlyWritesTheComment) {
  TReliefHeader h;
  BuildReliefHeader(h, 2, 2, 0, 400, 1, 1, 0.01f, 0, 0, 1.5f, "X");
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  // Four 16-bit cells, all 0, although the header gives 400 as the highest: the shift expected
  // below can only come from the header's range, not from a scan of the cells.
  b.append(8, '\0');
  Put(CurrentReliefName, b);
  Answer("key n\n");
  AskShiftReliefToZeroPlane();
  TReliefHeader after = Header();
  // Answering no still writes the comment, with a correction of 0.0, and leaves originZ alone.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.comment) + 1, after.comment[0]), "STL #ZKORR 0.0");
  EXPECT_FLOAT_EQ(after.originZ, 1.5f);
  // The second call works on the file the first one left, with originZ still 1.5. The top is 1.5 +
  // 400 x 0.01 = 5.5, which goes into the comment, and originZ becomes 1.5 - 5.5 = -4.
  Answer("key y\nkey Enter\nkey Enter\n");
  AskShiftReliefToZeroPlane();
  after = Header();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.comment) + 1, after.comment[0]), "STL #ZKORR 5.5000");
  EXPECT_FLOAT_EQ(after.originZ, -4.0f) << "the highest cell (400 x 0.01) at Z = 0";
}

}  // namespace

}  // namespace mesh_relief_import_test
