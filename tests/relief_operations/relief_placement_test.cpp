// The placement's own rules: the point input by cursor and typed numbers
// (one typed number for "SCHIEBEY" moves nothing, uniform scale with one
// number keeps the saved scale, a point within 0.001 changes nothing), the
// parameter form's percentages and sizes, the quarter turns, the level
// contours of a large insert traced on a copy reduced by at least 2 and
// leaving the scanned picture as it was, and the line of a stored placement
// rewritten for another file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "frame/system_services.h"
#include "model/property_store.h"
#include "relief/core/relief_insertion.h"
#include "relief/core/relief_transforms.h"
#include "relief/operations/relief_placement.h"
#include "relief/operations/texture_operation_params.h"
#include "replay_test_support.h"
#include "support/save_kill.h"
#include "view/scan_raster_view.h"
#include "support/scanned_picture.h"

namespace relief_placement_test {

namespace {

TReliefPlacement Placement() {
  TReliefPlacement p;
  p.position = {kRecLinePoint, 10, 20, 0.5f};
  p.scale = {kRecLinePoint, 2, 3, 1.5f};
  p.low = {kRecLinePoint, 0, 0, 0};
  p.high = {kRecLinePoint, 4, 5, 2};  // W 4, H 5, D 2
  return p;
}

TEST(ReliefPlacement, PointInputByCursorAndTypedNumbers) {
  struct TCase {
    const char* name;
    TPlacementInput mode;
    TVectorRecord point;
    int n;
    TVectorRecord position, scale;  // expected
  } cases[] = {
      {"move by cursor", TPlacementInput::kMove, {10, 30, 40, 0}, 0, {10, 30, 40, 0.5f}, {10, 2, 3, 1.5f}},
      {"move typed", TPlacementInput::kMove, {10, 7, 8, 0}, 2, {10, 7, 8, 0.5f}, {10, 2, 3, 1.5f}},
      {"shift X by cursor", TPlacementInput::kShiftX, {10, 33, 99, 0}, 0, {10, 33, 20, 0.5f}, {10, 2, 3, 1.5f}},
      {"shift X typed adds", TPlacementInput::kShiftX, {10, 5, 0, 0}, 1, {10, 15, 20, 0.5f}, {10, 2, 3, 1.5f}},
      {"shift Y adds the second number", TPlacementInput::kShiftY, {10, 0, 4, 0}, 2, {10, 10, 24, 0.5f},
       {10, 2, 3, 1.5f}},
      {"shift Y with one number adds it", TPlacementInput::kShiftY, {10, 6, 0, 0}, 1, {10, 10, 26, 0.5f},
       {10, 2, 3, 1.5f}},
      {"free scale by cursor", TPlacementInput::kFreeScale, {10, 14, 30, 0}, 0, {10, 10, 20, 0.5f},
       {10, 1, 2, 1.5f}},
      {"free scale two percentages", TPlacementInput::kFreeScale, {10, 50, -200, 0}, 2, {10, 10, 20, 0.5f},
       {10, 1, 6, 1.5f}},
      {"free scale three percentages", TPlacementInput::kFreeScale, {10, 50, 100, 200}, 3, {10, 10, 20, 0.5f},
       {10, 1, 3, 3}},
      {"free scale one number: unchanged", TPlacementInput::kFreeScale, {10, 50, 0, 0}, 1, {10, 10, 20, 0.5f},
       {10, 2, 3, 1.5f}},
      {"uniform by cursor: the smaller factor", TPlacementInput::kUniformScale, {10, 26, 80, 0}, 0,
       {10, 10, 20, 0.5f}, {10, 4, 6, 3}},
      {"uniform with one number keeps the scale", TPlacementInput::kUniformScale, {10, 99, 0, 0}, 1,
       {10, 10, 20, 0.5f}, {10, 2, 3, 1.5f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReliefPlacement p = Placement();
    TVectorRecord last{kRecLinePoint, -1e30f, -1e30f, 0};
    ASSERT_TRUE(ApplyPlacementPoint(p, c.mode, c.point, c.n, p.scale, last));
    EXPECT_NEAR(p.position.x, c.position.x, 1e-5);
    EXPECT_NEAR(p.position.y, c.position.y, 1e-5);
    EXPECT_EQ(p.position.z, 0.5f);
    EXPECT_NEAR(p.scale.x, c.scale.x, 1e-5);
    EXPECT_NEAR(p.scale.y, c.scale.y, 1e-5);
    EXPECT_NEAR(p.scale.z, c.scale.z, 1e-5);
    // The same point again changes nothing.
    const TReliefPlacement before = p;
    EXPECT_FALSE(ApplyPlacementPoint(p, c.mode, TVectorRecord{10, c.point.x + 0.0005f, c.point.y, 0}, c.n, p.scale,
                                     last));
    EXPECT_EQ(p.position.x, before.position.x);
    EXPECT_EQ(p.scale.x, before.scale.x);
  }
}

TEST(ReliefPlacement, TheFormTakesPercentagesOrSizesAndDegrees) {
  TReliefPlacement p = Placement();
  TPlacementFormValues v = PlacementFormValues(p);
  EXPECT_FLOAT_EQ(v.percentX, 200);
  EXPECT_FLOAT_EQ(v.sizeY, 15);  // H 5 x 3
  v.x = 30;
  v.base = -1;
  v.percentX = -250;             // a factor is always positive
  v.sizeY = 10;                  // Y's percentage unchanged: the size decides, 10 / 5
  v.degrees = 90;
  TakePlacementFormValues(p, v);
  EXPECT_FLOAT_EQ(p.position.x, 30);
  EXPECT_FLOAT_EQ(p.position.z, -1);
  EXPECT_FLOAT_EQ(p.scale.x, 2.5f);
  EXPECT_FLOAT_EQ(p.scale.y, 2);
  EXPECT_FLOAT_EQ(p.scale.z, 1.5f);
  EXPECT_NEAR(p.angle, std::numbers::pi / 2, 1e-6);
}

TEST(ReliefPlacement, QuarterTurnsStayWithinAFullTurn) {
  TReliefPlacement p = Placement();
  for (int i = 0; i < 9; ++i) TurnPlacementQuarter(p, 1);
  EXPECT_GT(p.angle, 0);
  EXPECT_LE(p.angle, 2 * std::numbers::pi + 1e-6);
  for (int i = 0; i < 20; ++i) TurnPlacementQuarter(p, -1);
  EXPECT_GE(p.angle, -2 * std::numbers::pi - 1e-6);
}

std::string gReducedSource;
int gReducedX = 0, gReducedY = 0;

// The cells of the user's relief the mirror tests start from: 3 rows of 4
// that differ from column to column, so a mirror in X changes bytes.
std::string UserReliefCells() {
  std::string cells;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      const int16_t v = int16_t(r + 10 * c);
      cells.append(reinterpret_cast<const char*>(&v), 2);
    }
  return cells;
}
// That relief's file "USER": its header and cells.
std::string UserRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 30, 0.1f, 0.1f, 0.01f, 0, 0, 0, "USER");
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + UserReliefCells();
}

class ReliefPlacementFiles : public relieftest::ReliefSettingsTest {
 protected:
  void TearDown() override {
    ReduceReliefFileHook = kept_;
    relieftest::ReliefSettingsTest::TearDown();
  }
  void (*kept_)(const std::string&, const std::string&, int, int) = ReduceReliefFileHook;
};

TEST_F(ReliefPlacementFiles, LevelContoursOfALargeInsertComeFromACopyReducedByAtLeastTwo) {
  ReduceReliefFileHook = [](const std::string& source, const std::string&, int rx, int ry) {
    gReducedSource = source;
    gReducedX = rx;
    gReducedY = ry;
  };
  struct TCase {
    int rows, cols, factor;  // 0: no copy
  } cases[] = {{100, 100, 0}, {500, 500, 0}, {500, 501, 2}, {1000, 1500, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    TReliefHeader h;
    BuildReliefHeader(h, uint16_t(c.rows), uint16_t(c.cols), 0, 100, 0.1f, 0.1f, 0.01f, 0, 0, 0, "BIG");
    Put("BIG.HRL", std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                       std::string(size_t(c.rows) * size_t(c.cols) * 2, '\0'));
    gReducedX = gReducedY = 0;
    TReliefPlacement p;
    p.insertName = "BIG.HRL";
    BuildInsertLevelContours(p);
    EXPECT_EQ(gReducedX, c.factor);
    EXPECT_EQ(gReducedY, c.factor);
    EXPECT_LE(p.levels.size(), size_t(kOutlineLevelRecordMax));
    EXPECT_FALSE(Exists(kInsertReducedName));
    EXPECT_FALSE(Exists(kInsertOneLevelName));
  }
}

// The level contours slice the relief through "Scan0.TMP": a scanned
// picture there comes back unchanged with its size; without one the
// scratch raster is left empty. A picture a run left aside is put back at
// the next start.
TEST_F(ReliefPlacementFiles, TheLevelContoursLeaveTheScannedPictureAsItWas) {
  TReliefHeader h;
  BuildReliefHeader(h, 10, 12, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "HILL");
  std::string cells;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 12; ++c) {
      const int16_t v = int16_t(std::min(100, 20 * std::min({r, c, 9 - r, 11 - c})));
      cells.append(reinterpret_cast<const char*>(&v), 2);
    }
  Put("HILL.HRL", std::string(reinterpret_cast<const char*>(&h), sizeof h) + cells);
  for (const auto& c : torvtest::kScannedPictureCases) {
    SCOPED_TRACE(c.what);
    torvtest::PutScannedPicture(dir_, c.withPicture, false);
    TReliefPlacement p;
    p.insertName = "HILL.HRL";
    BuildInsertLevelContours(p);
    torvtest::ExpectScannedPictureKept(dir_, c.withPicture);
  }
  const std::string picture = torvtest::ScannedPictureBytes();
  Put(kScanKeptAsideName, picture);
  Put("Scan0.TMP", "scratch");
  EXPECT_TRUE(RecoverScanRasterKeptAside());
  EXPECT_EQ(Get("Scan0.TMP"), picture);
  EXPECT_FALSE(Exists(kScanKeptAsideName));
  EXPECT_FALSE(RecoverScanRasterKeptAside());
  ScanRasterWidth = ScanRasterHeight = 0;
}

TEST_F(ReliefPlacementFiles, MirroringIntoANewFileNeverTouchesTheUsersFile) {
  const std::string cells = UserReliefCells();
  const std::string user = UserRelief();
  struct TCase {
    const char* what;
    const char* insert;  // the loaded copy the new file is made from
    bool mirrored;
  } cases[] = {
      {"the copy fails: nothing is mirrored", "GONE.TMR", false},
      {"the copy succeeds: only the new file is mirrored", "INS.TMR", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put("USER.HRL", user);
    Put("INS.TMR", user);
    TReliefPlacement p;
    p.chosenName = "USER.HRL";
    p.insertName = c.insert;
    EXPECT_EQ(MirrorPlacementFile(p, 1, true, "NEW.HRL"), c.mirrored);
    EXPECT_EQ(Get("USER.HRL"), user);
    EXPECT_EQ(p.chosenName, c.mirrored ? "NEW.HRL" : "USER.HRL");
    if (c.mirrored) {
      const std::string mirrored = Get("NEW.HRL");
      ASSERT_EQ(mirrored.size(), user.size());
      EXPECT_NE(mirrored.substr(sizeof(TReliefHeader)), cells);
    }
  }
}

// Answered "No" to a new file, the mirror rewrites the user's file in place
// through whole-file saves: mirrored, its old content kept as "USER.BAK", no
// work file left; killed before the file's own rename it is still the old
// relief, and after it the mirrored one.
TEST_F(ReliefPlacementFiles, MirroringTheUsersFileInPlaceLeavesItWhole) {
  const std::string cells = UserReliefCells();
  const std::string user = UserRelief();
  Put("USER.HRL", user);
  TReliefPlacement p;
  p.chosenName = p.insertName = "USER.HRL";
  ASSERT_TRUE(MirrorPlacementFile(p, 1, false, ""));
  const std::string mirrored = Get("USER.HRL");
  ASSERT_EQ(mirrored.size(), user.size());
  EXPECT_NE(mirrored.substr(sizeof(TReliefHeader)), cells);
  EXPECT_EQ(Get("USER.BAK"), user);
  EXPECT_FALSE(Exists(kTransformWorkName));
  EXPECT_FALSE(Exists("USER.HRL.$$$"));
  // The twin's save comes first: pass 2 is the file's own.
  for (const auto& [point, isNew] : {std::pair{kSaveBeforeRename, false}, std::pair{kSaveAfterRename, true}}) {
    Put("USER.HRL", user);
    ASSERT_TRUE(torvtest::RunSaveKilledAt(point, [&] { MirrorPlacementFile(p, 1, false, ""); }, 2)) << int(point);
    EXPECT_TRUE(Get("USER.HRL") == (isNew ? mirrored : user)) << int(point);
    std::filesystem::remove(dir_ / "USER.HRL.$$$");
  }
}

TEST_F(ReliefPlacementFiles, AReplayedPlacementGetsItsLineRewrittenForAnotherFile) {
  Put(kPropertyStoreName, "#000004\r\nRELIEF \"ALT.HRL\" 1 2 3 1 1 1 0 300\r\n");
  TReliefInsertParams before;
  ReadReliefInsertParams(4, before);
  EXPECT_EQ(before.mode, 4) << "a mode outside 0..254 replays as ADD";
  ASSERT_TRUE(RewriteInsertReliefProperties("NEU.HRL", before.position, TVectorRecord{kRecLinePoint, 2, 1, 1},
                                            5, float(std::numbers::pi), 4));
  EXPECT_EQ(Get(kPropertyStoreName),
            "#000004\r\nRELIEF \"NEU.HRL\" 1.000 2.000 3.000 2.000 1.000 1.000 180.000 5.000\r\n");
  EXPECT_FALSE(RewriteInsertReliefProperties("X.HRL", before.position, before.scale, 4, 0, 0));
}

}  // namespace

}  // namespace relief_placement_test
