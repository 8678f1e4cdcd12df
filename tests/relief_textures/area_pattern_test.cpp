// The pattern in an area: its property line, hatch rows and columns shaped
// by the profile and cut at the contours, the area around the contours,
// shapes at the grid points, the profile scratch emptied and a missing
// curve refused, too few contours, the dialog's method row and file checks,
// the chooser's previews (decoded by giflib's tools), relief pictures in a
// 16-bit and a float relief, and a replay that combines its own copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/record_files.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/path_stamping.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/woven_grid_paths.h"
#include "ui/pictures.h"
#include "relief_core/relief_test_support.h"
#include "relief_textures/texture_test_support.h"
#include "tests/ui/ui_screen.h"

namespace area_pattern_test {

namespace {

using texturetest::PyramidRelief;
using texturetest::Rec;
using texturetest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);  // 5..25 in x and y

class AreaPattern : public texturetest::TextureWindow {
 protected:
  void SetUp() override {
    TextureWindow::SetUp();
    PutFlatRelief();
    PutRecords(kVectorStoreName, kSquare);
    // A dome of radius 1.5 across the line: 1.5 high on it, none beyond 1.5.
    std::vector<TPointRecord> dome;
    for (int i = 0; i <= 150; ++i) {
      const float x = 1.5f * float(i) / 150;
      dome.push_back({uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), x, std::sqrt(std::max(2.25f - x * x, 0.0f))});
    }
    Put("PROJECT/DOME.PLI", PointBytes(dome));
  }
  // The cell at (x, y) of the fixture relief (1 mm cells from (0, 0)).
  int16_t Cell(int x, int y) const { return CellIn(Get("RELAR0.TMR"), x, y); }
  static int16_t CellIn(const std::string& bytes, int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(replaytest::kRows - 1 - y) * replaytest::kCols + size_t(x)) * 2, 2);
    return v;
  }
  static TAreaPatternParams Hatch(int16_t kind, float spacing, const std::string& profile) {
    TAreaPatternParams p;
    p.kind = kind;
    p.spacingX = p.spacingY = spacing;
    p.fileName = profile;
    p.mode = kRelMax;
    return p;
  }
};

TEST_F(AreaPattern, PropertyLineHasThreeDecimalsAndReadsBack) {
  TAreaPatternParams p;
  p.fileName = "DOME.PLI";
  p.seed = 7;
  p.angle = -30;
  ASSERT_TRUE(WriteAreaPatternParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1),
            "MUSTFL 1.000 10.000 10.000 1.000 1.000 7.000 -30.000 1.000 1.000 1.000 \"DOME.PLI\" 0.000 1.000 0.000 "
            "0.000 0.000 0.000");
  TAreaPatternParams back;
  ReadAreaPatternParams(1, back);
  EXPECT_EQ(back.kind, 1);
  EXPECT_EQ(back.seed, 7);
  EXPECT_EQ(back.angle, -30);
  EXPECT_EQ(back.fileName, "DOME.PLI");
  EXPECT_EQ(back.mode, 1);
  // Without a line: the defaults with kind 0, which computes nothing.
  Put(kPropertyStoreName, "#000001\r\n");
  ReadAreaPatternParams(1, back);
  EXPECT_EQ(back.kind, 0);
  EXPECT_EQ(back.spacingX, 10);
  EXPECT_FALSE(ComputeAreaPattern(back, false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

// Kind 1: rows from 25 - 2 = 23 down every 4 mm; kind 2: columns from
// 5 + 2 = 7 right. Each cell inside the square holds the dome at its
// distance from the nearest line (none beyond 1.5); outside it nothing
// changes.
TEST_F(AreaPattern, HatchLinesCarryTheProfileAndStopAtTheContours) {
  for (const int16_t kind : {1, 2}) {
    Put("RELAR0.TMR", before_);
    ASSERT_TRUE(ComputeAreaPattern(Hatch(kind, 4, Project("DOME.PLI")), false)) << kind;
    EXPECT_EQ(ErrorCode, 0);
    int raised = 0;
    const std::string relief = Get("RELAR0.TMR");
    for (int y = 0; y < replaytest::kRows; ++y)
      for (int x = 0; x < replaytest::kCols; ++x) {
        const bool inside = x > 5 && x < 25 && y > 5 && y < 25;
        const int across = kind == 1 ? y : x;
        const int first = kind == 1 ? 23 : 7;
        double d = 99;
        for (int line = first; line > -10 && line < 40; line += kind == 1 ? -4 : 4)
          d = std::min(d, std::fabs(double(across - line)));
        const int16_t want = inside && d < 1.5 ? int16_t(std::lround(std::sqrt(2.25 - d * d) / 0.01)) : 0;
        const int16_t got = CellIn(relief, x, y);
        if (x >= 5 && x <= 25 && y >= 5 && y <= 25 && !inside) continue;  // on the contour
        EXPECT_NEAR(got, want, 2) << "kind " << kind << " at " << x << " " << y;
        raised += got > 0;
      }
    EXPECT_GT(raised, 100) << kind;
  }
}

TEST_F(AreaPattern, AroundTheContoursThePatternCoversTheOutsideOnly) {
  TAreaPatternParams p = Hatch(1, 4, Project("DOME.PLI"));
  p.aroundContour = 1;
  ASSERT_TRUE(ComputeAreaPattern(p, false));
  int outside = 0;
  const std::string relief = Get("RELAR0.TMR");
  for (int y = 0; y < replaytest::kRows; ++y)
    for (int x = 0; x < replaytest::kCols; ++x) {
      if (x > 5 && x < 25 && y > 5 && y < 25) {
        EXPECT_EQ(CellIn(relief, x, y), 0) << x << " " << y;
      }
      if ((x < 5 || x > 25 || y < 5 || y > 25) && CellIn(relief, x, y) > 0) ++outside;
    }
  EXPECT_GT(outside, 100);
}

TEST_F(AreaPattern, ShapesStandAtTheGridPointsInsideTheArea) {
  // Kind 14: the plus (stroke shape 5) of size 2 at the points of the
  // 10 mm grid, (10, 20), (20, 20), (10, 10), (20, 10) inside; (30, 20)
  // and (10, 0) lie outside and are cut away.
  TAreaPatternParams p = Hatch(14, 10, Project("DOME.PLI"));
  p.sizeX = 2;
  ASSERT_TRUE(ComputeAreaPattern(p, false));
  for (const auto& at : {std::pair{10, 20}, {20, 20}, {10, 10}, {20, 10}}) {
    EXPECT_NEAR(Cell(at.first, at.second), 150, 2) << at.first << " " << at.second;
    EXPECT_NEAR(Cell(at.first + 2, at.second), 150, 2);  // the arm's end
    EXPECT_NEAR(Cell(at.first, at.second - 2), 150, 2);
    EXPECT_EQ(Cell(at.first + 4, at.second + 4), 0);  // between the arms
  }
  EXPECT_EQ(Cell(30, 20), 0);
  EXPECT_EQ(Cell(10, 0), 0);
  // Kind 9: the profile as a round dot at each point.
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(ComputeAreaPattern(Hatch(9, 10, Project("DOME.PLI")), false));
  EXPECT_NEAR(Cell(10, 20), 150, 2);
  EXPECT_NEAR(Cell(11, 20), 112, 2);
  EXPECT_EQ(Cell(12, 20), 0);
}

TEST_F(AreaPattern, TheProfileScratchIsEmptiedAndAMissingCurveComputesNothing) {
  // Another operation's profile waits in the scratch: a hatch that names
  // no curve stamps nothing with it.
  Put(kProfileScratchName, PointBytes({{11, 0, 9}, {10, 3, 9}}));
  TAreaPatternParams p = Hatch(1, 4, "");
  ComputeAreaPattern(p, false);
  for (int y = 6; y < 25; ++y) EXPECT_LE(Cell(15, y), 0) << y;
  EXPECT_TRUE(Get(kProfileScratchName).empty());
  // A named curve that is missing: the file-name message, nothing computed.
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");
  EXPECT_FALSE(ComputeAreaPattern(Hatch(1, 4, Project("GONE.PLI")), false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_NE(Transcript().find("GONE.PLI"), std::string::npos) << Transcript();
}

TEST_F(AreaPattern, FewerThanFourContourRecordsComputeNothing) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 20, 5), Rec(kRecLinePoint, 20, 20)});
  for (const int16_t kind : {1, 14, 50}) {
    ErrorCode = 0;
    EXPECT_FALSE(ComputeAreaPattern(Hatch(kind, 4, Project("DOME.PLI")), false)) << kind;
    EXPECT_EQ(ErrorCode, 1) << kind;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << kind;
  }
  ErrorCode = 0;
}

TEST_F(AreaPattern, MethodRowAndFileChecks) {
  TAreaPatternDialog d;
  d.params.kind = 12;
  ToggleAreaPatternMethod(d);
  EXPECT_EQ(d.params.kind, kAreaPatternPictureKind);
  ToggleAreaPatternMethod(d);
  EXPECT_EQ(d.params.kind, 12) << "back to the numbered kind that was active";
  // kind: file slot filled, message when the file is missing.
  const struct {
    int16_t kind;
    const char* relief;
    const char* slot1;
    const char* slot2;
    int16_t message;
  } rows[] = {
      {45, "", "", "", 0},                        // solid shapes need no file
      {1, "", "", "", kMsgNoProfileChosen},       // hatch: the first slot
      {1, "", "PROJECT/DOME.PLI", "", 0},
      {43, "", "", "PROJECT/DOME.PLI", kMsgNoProfileChosen},
      {50, "", "PROJECT/DOME.PLI", "", kMsgNoProfileChosen},  // contour shapes: the second slot
      {50, "", "", "PROJECT/DOME.PLI", 0},
      {50, "", "", "PROJECT/GONE.PLI", kMsgNoProfileChosen},
      {-1, "", "PROJECT/DOME.PLI", "", kMsgPatternNoReliefFile},
      {-1, "RELAR0.TMR", "", "", 0},
  };
  for (const auto& r : rows) {
    TAreaPatternDialog c;
    c.params.kind = r.kind;
    c.reliefFile = *r.relief ? HostOf(r.relief) : "";
    c.profileSlot1 = *r.slot1 ? HostOf(r.slot1) : "";
    c.profileSlot2 = *r.slot2 ? HostOf(r.slot2) : "";
    EXPECT_EQ(CheckAreaPatternFiles(c), r.message) << r.kind << " " << r.slot1 << r.slot2;
  }
  EXPECT_EQ(AreaPatternPictureName(7), "Fu007.GIF");
  EXPECT_EQ(AreaPatternPictureName(66), "Fu066.GIF");
}

TEST_F(AreaPattern, TheReplayComputesOnceAndThenCombinesItsCopy) {
  TRecs chain = kSquare;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nMUSTFL 1 4 4 1 1 0 30 1 1 1 \"DOME.PLI\" 0 1 0 0 0 0\r\n");
  // Another profile in the scratch must not change the replay.
  Put(kProfileScratchName, PointBytes({{11, 0, 9}, {10, 3, 9}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayAreaPatternOperation(1);
  const std::string computed = Get("RELAR0.TMR");
  EXPECT_TRUE(computed != before_);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  // Anew without the copy: byte for byte the same.
  std::remove(HostOf("RO000001.TMR").c_str());
  Put("RELAR0.TMR", before_);
  Put(kProfileScratchName, PointBytes({{11, 0, 2}, {10, 8, 0}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayAreaPatternOperation(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == computed);
  // From the copy.
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayAreaPatternOperation(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == computed);
  // An inactive operation does nothing.
  Put(kPropertyStoreName, "#000001\r\nMUSTFL 1 4 4 1 1 0 30 1 1 1 \"DOME.PLI\" 0 129 0 0 0 0\r\n");
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayAreaPatternOperation(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

TEST_F(AreaPattern, ANewOperationWithoutItsProfileStaysInTheDialogAndEscCancels) {
  PutRecords(kScratchStoreName, kSquare);
  PutRecords(kVectorStoreName, {});
  const int ok = kAreaModeRows + 8 + 1;
  Script(ClickWorld(5, 15) + ClickKindRow(AreaPatternKind, AreaPatternSteps, ok) + "key Enter\nkey Esc\n");
  ReliefOperationEntry("MUSTFL", 1, 0);
  EXPECT_TRUE(Shows(kMsgNoProfileChosen)) << Transcript();
  EXPECT_EQ(LineOf(1), "");
  EXPECT_EQ(Records(kScratchStoreName).size(), kSquare.size()) << "the contours handed back";
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

TEST_F(AreaPattern, AnEditTakesTheSpacingAndTheRecomputeUsesIt) {
  TRecs chain = kSquare;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nMUSTFL 1 4 4 1 1 0 0 1 1 1 \"DOME.PLI\" 0 1 0 0 0 0\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  TAreaPatternDialog stored;
  stored.params.spacingX = stored.params.spacingY = 4;
  stored.profileSlot1 = Project("DOME.PLI");
  const int ok = kAreaModeRows + 8 + 1;
  // Spacing Y typed to 5; OK.
  Script(ClickKindRow(AreaPatternKind, AreaPatternSteps, kAreaSpacingYRow, stored, true) + "text 5\nkey Enter\n" +
         ClickKindRow(AreaPatternKind, AreaPatternSteps, ok, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1),
            "MUSTFL 1.000 4.000 5.000 1.000 1.000 0.000 0.000 1.000 1.000 1.000 \"DOME.PLI\" 0.000 1.000 0.000 "
            "0.000 0.000 0.000")
      << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "editing does not compute";
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayAreaPatternOperation(1);
  // Rows every 5 mm from 25 - 2.5: the line at 22.5 lies between rows 22 and 23.
  EXPECT_NEAR(Cell(15, 22), std::lround(std::sqrt(2.25 - 0.25) / 0.01), 2);
  EXPECT_NEAR(Cell(15, 17), std::lround(std::sqrt(2.25 - 0.25) / 0.01), 2);
  EXPECT_EQ(Cell(15, 20), 0);
}

// Kind -1: a 5 x 5 pyramid (1 mm cells) centred at each grid point inside
// the square; the copies at points outside it are cut away, and a copy
// whose footprint misses the relief frame is skipped.
TEST_F(AreaPattern, ReliefPicturesStandAtTheGridPoints) {
  Put("PYRAMID.HRL", PyramidRelief());
  TAreaPatternParams p = Hatch(kAreaPatternPictureKind, 10, HostOf("PYRAMID.HRL"));
  ASSERT_TRUE(ComputeAreaPattern(p, false)) << Transcript();
  const std::string r = Get("RELAR0.TMR");
  for (const auto& at : {std::pair{10, 20}, {20, 20}, {10, 10}, {20, 10}}) {
    EXPECT_GT(CellIn(r, at.first, at.second), CellIn(r, at.first + 2, at.second)) << at.first << " " << at.second;
    EXPECT_GT(CellIn(r, at.first + 1, at.second), 0) << at.first << " " << at.second;
    EXPECT_EQ(CellIn(r, at.first + 5, at.second), 0) << "between the copies";
  }
  for (int x = 0; x < replaytest::kCols; ++x) EXPECT_EQ(CellIn(r, x, 2), 0) << "outside the square " << x;
  // A missing picture: the file-name message, nothing computed.
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");
  EXPECT_FALSE(ComputeAreaPattern(Hatch(kAreaPatternPictureKind, 10, HostOf("GONE.HRL")), false));
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

// Relief pictures 0.4 mm apart over a 1000 mm square: 2500 x 2500 copies,
// more than a pattern may hold. Refused before the first copy with the
// message the hatch and point grids give, the relief unchanged; not a
// silent stop after millions of copies.
TEST_F(AreaPattern, APictureGridBeyondThePatternLimitIsRefusedAndSaid) {
  Put("PYRAMID.HRL", PyramidRelief());
  PutRecords(kVectorStoreName, replaytest::Square(0, 0, 1000));
  const size_t told = Transcript().size();
  Script("key Enter\n");
  EXPECT_FALSE(ComputeAreaPattern(Hatch(kAreaPatternPictureKind, 0.4f, HostOf("PYRAMID.HRL")), false));
  EXPECT_NE(Transcript().find(uitest::TranscriptMessage(kMsgPatternTooLarge), told), std::string::npos)
      << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  ErrorCode = 0;
}

// Kind -1 in a float relief: a 5 x 5 float picture (1 mm cells) centred at
// the grid points (10, 20), (20, 20), (10, 10), (20, 10) lies on the
// relief's cells, so each of them takes the picture's height exactly; its
// lowest cell is not raised, the copies beyond the square are cut away and
// the 16-bit relief stays as it was. A picture that cannot be read is
// named and nothing is combined.
TEST_F(AreaPattern, AFloatReliefTakesThePictureCellsExactly) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string flat = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  Put("SRELAR0.TMR", flat);
  // File row 0 is the picture's top row; heights 0.3 .. 0.7 with one step
  // a thousandth that no Z unit would keep.
  auto height = [](int fileRow, int c) { return fileRow == 4 && c == 0 ? 0.25f : 0.3f + 0.1f * c + 0.001f * fileRow; };
  std::vector<float> picture;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) picture.push_back(height(r, c));
  TReliefHeader ph;
  BuildFloatReliefHeader(ph, 5, 5, 1, 1, 40, 30, "PICTURE");
  ph.lowestHeight = 0.25f;
  ph.highestHeight = 0.704f;
  Put("PICTURE.HRS", relieftest::Bytes(ph, picture));
  TAreaPatternParams p = Hatch(kAreaPatternPictureKind, 10, HostOf("PICTURE.HRS"));
  ASSERT_TRUE(LayPictureGridFloat(p, false)) << Transcript();
  TReliefGrid g;
  ASSERT_TRUE(LoadFloatReliefFile(HostOf("SRELAR0.TMR"), g));
  ASSERT_EQ(g.rowsFloat.size(), size_t(replaytest::kRows));
  auto at = [&](int x, int y) { return g.rowsFloat[size_t(replaytest::kRows - 1 - y)][size_t(x)]; };
  for (const auto& centre : {std::pair{10, 20}, {20, 20}, {10, 10}, {20, 10}})
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        const int x = centre.first - 2 + c, y = centre.second + 2 - r;
        const float want = r == 4 && c == 0 ? 0.0f : height(r, c);
        EXPECT_EQ(at(x, y), want) << x << " " << y;
      }
  for (int x = 0; x < replaytest::kCols; ++x) EXPECT_EQ(at(x, 2), 0.0f) << "outside the square " << x;
  EXPECT_EQ(at(28, 20), 0.0f) << "the copy at (30, 20) is cut at the square";
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "the 16-bit relief untouched";

  Put("SRELAR0.TMR", flat);
  Script("key Enter\n");
  EXPECT_FALSE(LayPictureGridFloat(Hatch(kAreaPatternPictureKind, 10, HostOf("GONE.HRS")), false));
  EXPECT_TRUE(Get("SRELAR0.TMR") == flat);
  // A picture without a single height is named too.
  Put("HOLES.HRS", relieftest::Bytes(ph, std::vector<float>(25, kNoHeightFloat)));
  Script("key Enter\n");
  EXPECT_FALSE(LayPictureGridFloat(Hatch(kAreaPatternPictureKind, 10, HostOf("HOLES.HRS")), false));
  EXPECT_TRUE(Get("SRELAR0.TMR") == flat);
}

// Every preview the two choosers name is in the picture table beside the
// program, a GIF.
TEST_F(AreaPattern, TheChoosersFindEveryPreview) {
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / kPatternPictureTable, dir_ / kPatternPictureTable,
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> names;
  for (int n = 1; n <= kAreaPatternLastKind; ++n) names.push_back(AreaPatternPictureName(n));
  for (int n = 1; n <= 57; ++n) names.push_back(LinePatternPreviewName(n));
  std::vector<std::string> files;
  for (const std::string& name : names) {
    ASSERT_TRUE(ExtractTablePicture(kPatternPictureTable, name, name)) << name;
    EXPECT_EQ(Get(name).substr(0, 4), "GIF8") << name;
    files.push_back(HostOf(name));
  }
  // giflib's giftext and gif2rgb decode every one of them.
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_gifs.py").string();
  const torvtest::TContourCheck decoded = torvtest::RunPythonScript(script, files);
  EXPECT_EQ(decoded.exitCode, 0) << decoded.out;
  EXPECT_NE(decoded.out.find("decoded 123"), std::string::npos) << decoded.out;
}

TEST_F(AreaPattern, TheKindTableReachesTheEntryAndTheReplay) {
  const TReliefKind* kind = FindReliefKind(kKindAreaPattern);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(ReliefTextureDoor.areaPattern.entry, &GenerateAreaPatternRelief);
  EXPECT_EQ(ReliefTextureDoor.areaPattern.replay, &ReplayAreaPatternOperation);
}

// The footprint test of a relief picture against a relief of 31 x 21 cells
// of 1 mm from (10, 5): its cell centres span x 10..40 and y 5..25. A 4 x 2
// picture wholly beyond any side is skipped; one that reaches the frame by
// any amount, on a side or a corner, is placed; a quarter turn swaps its
// reach in x and y.
TEST(PictureFootprint, APictureWhollyOutsideTheReliefFrameIsSkipped) {
  TReliefHeader h{};
  h.cellsPerRow = 31;
  h.rows = 21;
  h.stepX = h.stepY = 1;
  h.originX = 10;
  h.originY = 5;
  const double w = 4, hgt = 2, quarter = std::acos(-1.0) / 2;
  const struct {
    double x, y, angle;
    bool misses;
  } cases[] = {
      {25, 15, 0, false},        // inside
      {7.9, 15, 0, true},        // left: reaches 9.9
      {8.0, 15, 0, false},       //   reaches 10 exactly
      {42.1, 15, 0, true},       // right
      {41.9, 15, 0, false},
      {25, 3.9, 0, true},        // below: reaches 4.9
      {25, 4.1, 0, false},
      {25, 26.1, 0, true},       // above
      {25, 25.9, 0, false},
      {8.05, 4.05, 0, false},    // over the lower left corner
      {7.9, 4.05, 0, true},      // beside it
      {8.5, 15, quarter, true},  // turned: reaches 9.5 in x
      {9.5, 15, quarter, false},
      {25, 3.5, quarter, false}, // turned: reaches 5.5 in y
      {25, 3.5, 0, true},        //   unturned only 4.5
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureMissesReliefFrame(h, c.x, c.y, w, hgt, c.angle), c.misses) << c.x << " " << c.y << " " << c.angle;
}

}  // namespace

}  // namespace area_pattern_test
