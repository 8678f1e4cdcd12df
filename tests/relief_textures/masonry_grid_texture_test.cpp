// The masonry and the woven grid on the 16-bit relief (numpy: the joints at
// the top and every course below and nothing outside; the lattice raised
// by the lower limit plus profile and lift), the gap held to the spacing,
// the refusals that merge nothing, the stored profile names (the chosen
// standard name kept through an edit, an old "Standard.LG1" read as the
// kind's own), a new operation through its dialog, and the replay.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frame/main_window.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/textures/masonry_grid_texture.h"
#include "relief/textures/woven_grid_paths.h"
#include "relief_textures/texture_test_support.h"

namespace masonry_grid_texture_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// A closed rectangle from (5, 5) to (35, 25) on the 1 mm cells of the fixture.
TRecs Rectangle(float z = 0) {
  return {Rec(kRecContourStart, 5, 5, z), Rec(kRecLinePoint, 35, 5), Rec(kRecLinePoint, 35, 25),
          Rec(kRecLinePoint, 5, 25), Rec(kRecLinePoint, 5, 5)};
}

constexpr int kOkRow = 12;

using Pattern = texturetest::TextureWindow;

TEST_F(Pattern, DefaultMasonryCutsItsJointsAndTheDefaultGridRaisesItsLattice) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, Rectangle());
  PutRecords("RECT.TMP", Rectangle());
  TMasonryParams wall;
  wall.mode = kRelSubtract;  // a new masonry's mode
  ComputeMasonry(wall.profileName, wall, false);
  ASSERT_EQ(ErrorCode, 0);
  Put("WALL.TMR", Get("RELAR0.TMR"));
  Put("RELAR0.TMR", before_);
  const TGridParams grid;  // add, lower limit 2, weave height 2, "#Rad003.000" (1 mm high)
  ComputeGrid(grid.profileName, grid, false);
  ASSERT_EQ(ErrorCode, 0);
  Put("GRID.TMR", Get("RELAR0.TMR"));
  std::vector<std::string> lines;
  EXPECT_TRUE(CheckPaths({{"joints", HostOf("WALL.TMR"), HostOf("BEFORE.TMR"), HostOf("RECT.TMP"), "2", "5", "0.2"},
                          {"raised", HostOf("GRID.TMR"), HostOf("BEFORE.TMR"), HostOf("RECT.TMP"), "2", "5"}},
                         &lines));
  // Courses at y 25, 23, .. 5: those off the contour line, 23 .. 7, cut
  // from side to side.
  EXPECT_EQ(NumberAfter(lines, "courses"), 9);
  EXPECT_GT(NumberAfter(lines, "raised"), 200);
}

TEST_F(Pattern, AGapWiderThanTheSpacingCountsAsTheSpacing) {
  const TExtentsPair box{{kRecMinCorner, 0, 0}, {kRecMaxCorner, 40, 30}};
  for (uint8_t extend : {0, 1}) {
    ASSERT_TRUE(WriteWovenGridPathFile("WIDE.TMP", box, extend, 25, 1, 0, 6));
    ASSERT_TRUE(WriteWovenGridPathFile("HELD.TMP", box, extend, 6, 1, 0, 6));
    EXPECT_EQ(Get("WIDE.TMP"), Get("HELD.TMP")) << int(extend);
  }
}

TEST_F(Pattern, AMissingProfileOrAPatternTooLargeMergesNothing) {
  PutFlatRelief();
  struct TCase {
    const char* what;
    TRecs store;
    std::string profile;
    float stone;
    bool tooLarge;
  } cases[] = {
      {"missing profile", Rectangle(), Project("NONE.PLI"), 5, false},
      {"empty profile", Rectangle(), "", 5, false},
      {"stones of 0.1 over 100 m", {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 100000, 0),
                                    Rec(kRecLinePoint, 100000, 100000), Rec(kRecLinePoint, 0, 0)},
       "#Rad004.000", 0.1f, true},
  };
  for (const TCase& c : cases) {
    Put("RELAR0.TMR", before_);
    Put("transcript.txt", "");
    PutRecords(kVectorStoreName, c.store);
    TMasonryParams p;
    p.values[0] = p.values[1] = c.stone;
    ErrorCode = 0;
    Script("key Enter\nkey Enter\n");
    ComputeMasonry(c.profile, p, false);
    EXPECT_EQ(ErrorCode, 1) << c.what;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << c.what;
    EXPECT_EQ(Shows(kMsgPatternTooLarge), c.tooLarge) << c.what << Transcript();
    EXPECT_FALSE(Exists(kReliefSafetyCopyName)) << c.what;
    ErrorCode = 0;
    TGridParams g;
    g.values[0] = c.stone;
    ComputeGrid(c.profile, g, false);
    EXPECT_EQ(ErrorCode, 1) << c.what;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << c.what;
  }
  ErrorCode = 0;
}

// A disk that cannot take the path file: the write failure is told as one
// (8), not as a pattern too large (1097), and nothing is merged.
TEST_F(Pattern, APathFileTheDiskCannotHoldIsToldAsAWriteFailure) {
  PutFlatRelief();
  // Profiles of the project: nothing is written for them before the path file.
  const std::string wall = PatternProfileFile(kMasonryDefaultProfile), lattice = PatternProfileFile(kGridDefaultProfile);
  std::filesystem::create_directories(std::filesystem::path(Project("WALL.PLI")).parent_path());
  torvtest::WriteHostFile(Project("WALL.PLI"), Get(wall));
  torvtest::WriteHostFile(Project("GRID.PLI"), Get(lattice));
  for (const bool masonry : {true, false}) {
    SCOPED_TRACE(masonry ? "masonry" : "grid");
    Put("RELAR0.TMR", before_);
    Put("transcript.txt", "");
    PutRecords(kVectorStoreName, Rectangle());
    ErrorCode = 0;
    Script("key Enter\nkey Enter\n");
    plat::gDiskBytesLeft = 13 * 4;  // a few records of the pattern
    if (masonry) ComputeMasonry(Project("WALL.PLI"), TMasonryParams{}, false);
    else ComputeGrid(Project("GRID.PLI"), TGridParams{}, false);
    plat::gDiskBytesLeft = -1;
    EXPECT_NE(ErrorCode, 0);
    EXPECT_EQ(Get("RELAR0.TMR"), before_);
    EXPECT_TRUE(Shows(8)) << Transcript();
    EXPECT_FALSE(Shows(kMsgPatternTooLarge)) << Transcript();
    ErrorCode = 0;
  }
}

TEST_F(Pattern, EscDuringTheStampLeavesTheReliefAsItWas) {
  PutRecords(kVectorStoreName, Rectangle());
  for (bool masonry : {true, false}) {
    ErrorCode = 0;
    Script("key Enter\n");  // yes, abort
    PushKeyCode(27);
    if (masonry) ComputeMasonry(kMasonryDefaultProfile, TMasonryParams{}, true);
    else ComputeGrid(kGridDefaultProfile, TGridParams{}, true);
    EXPECT_EQ(ErrorCode, 1) << masonry;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << masonry;
    EXPECT_FALSE(Exists(kReliefSafetyCopyName)) << masonry;
  }
  ErrorCode = 0;
}

TEST_F(Pattern, StoredProfileNamesAsTheOperationUsesThem) {
  const struct {
    const char* stored;
    const char* standard;
    std::string used;
  } cases[] = {
      {"Standard.LG1", kMasonryDefaultProfile, "#Rad004.000"},
      {"STANDARD.lg1", kGridDefaultProfile, "#Rad003.000"},
      {"#Rad002.000", kMasonryDefaultProfile, "#Rad002.000"},
      {"LIN.PLI", kGridDefaultProfile, ProjectFolder() + "LIN.PLI"},
      {"", kGridDefaultProfile, ""},
  };
  for (const auto& c : cases) {
    std::string name = c.stored;
    TakeStoredPatternProfile(name, c.standard);
    EXPECT_EQ(name, c.used) << c.stored;
  }
  EXPECT_EQ(PatternProfileFile(""), "");
  EXPECT_EQ(PatternProfileFile("#Rad002.000"), "Standard.LG1");
  EXPECT_TRUE(Exists("Standard.LG1"));
  EXPECT_EQ(PatternProfileFile(Project("LIN.PLI")), Project("LIN.PLI"));
}

TEST_F(Pattern, AnEmptyProfileNameIsStoredAsLeer) {
  PutRecords(kVectorStoreName, Rectangle(-1001));
  TMasonryParams wall;
  wall.profileName.clear();
  ASSERT_TRUE(WriteMasonryParams(kVectorStoreName, wall));
  EXPECT_EQ(LineOf(1), "RMAUER \"leer\" 5.000 2.000 0.000 0.000 0.000 4.000");
  TMasonryParams readWall;
  ReadMasonryParams(1, readWall);
  EXPECT_EQ(readWall.profileName, "");
  TGridParams grid;
  grid.profileName.clear();
  ASSERT_TRUE(WriteGridParams(kVectorStoreName, grid));
  EXPECT_EQ(LineOf(1), "GITTER \"leer\" 5.000 0.000 2.000 2.000 0.000 2.000 0.000 4.000");
  TGridParams readGrid;
  ReadGridParams(1, readGrid);
  EXPECT_EQ(readGrid.profileName, "");
  // An old line with an empty name reads empty too.
  Put(kPropertyStoreName, "#000001\r\nGITTER \"\" 5 0 2 2 0 2 0 4\r\n");
  ReadGridParams(1, readGrid);
  EXPECT_EQ(readGrid.profileName, "");
}

// Editing keeps the standard profile the line names: an edit that only
// confirms leaves "#Rad002.000", and an old "Standard.LG1" line becomes
// the kind's own standard name.
TEST_F(Pattern, AnEditKeepsTheChosenStandardProfile) {
  const struct {
    const char* line;
    const char* kept;
    bool masonry;
  } cases[] = {
      {"RMAUER \"#Rad002.000\" 6 3 0 0.5 1 5", "RMAUER \"#Rad002.000\" 6.000 3.000 0.000 0.500 1.000 5.000", true},
      {"RMAUER \"Standard.LG1\" 5 2 0 0 0 5", "RMAUER \"#Rad004.000\" 5.000 2.000 0.000 0.000 0.000 5.000", true},
      {"GITTER \"#Rad005.000\" 4 0 1 1 0 2 0 4",
       "GITTER \"#Rad005.000\" 4.000 0.000 1.000 1.000 0.000 2.000 0.000 4.000", false},
      {"GITTER \"Standard.LG1\" 4 0 1 1 0 2 0 4",
       "GITTER \"#Rad003.000\" 4.000 0.000 1.000 1.000 0.000 2.000 0.000 4.000", false},
  };
  for (const auto& c : cases) {
    Put(kPropertyStoreName, std::string("#000001\r\n") + c.line + "\r\n");
    PutRecords(kVectorStoreName, Rectangle(-1001));
    Script(c.masonry ? ClickKindRow(MasonryKind, MasonrySteps, kOkRow) : ClickKindRow(GridKind, GridSteps, kOkRow));
    if (c.masonry) GenerateMasonryRelief(0);
    else GenerateGridRelief(0);
    EXPECT_EQ(LineOf(1), c.kept) << c.line << Transcript();
  }
}

// The value forms: typed values taken (a value outside its limits asked
// again), the extend flag as yes/no, Esc keeps every value.
TEST_F(Pattern, TheValueFormsTakeTypedValuesAndEscKeepsThem) {
  TGridParams grid;
  Script("text 3\nkey Enter\ntext 1\nkey Enter\ntext 400\nkey Enter\ntext 30\nkey Enter\n"
         "text 9\nkey Enter\ntext j\nkey Enter\n");
  ASSERT_TRUE(EditGridParameters(grid));
  EXPECT_EQ(grid.values[0], 3);   // spacing
  EXPECT_EQ(grid.values[2], 1);   // weave height
  EXPECT_EQ(grid.values[1], 30);  // angle: 400 lay beyond a turn
  EXPECT_EQ(grid.values[3], 9);   // gap: held to the spacing when the lines are built
  EXPECT_EQ(grid.value5, 1);
  const TGridParams kept = grid;
  Script("text 7\nkey Esc\n");
  EXPECT_FALSE(EditGridParameters(grid));
  EXPECT_EQ(std::memcmp(grid.values, kept.values, sizeof grid.values), 0);
  TMasonryParams wall;
  Script("text 0.05\nkey Enter\ntext 6\nkey Enter\ntext 1.5\nkey Enter\ntext -45\nkey Enter\n");
  ASSERT_TRUE(EditMasonryParameters(wall));
  EXPECT_EQ(wall.values[0], 6);  // stone length: 0.05 lay below 0.1
  EXPECT_EQ(wall.values[1], 1.5f);
  EXPECT_EQ(wall.values[2], -45);
}

TEST_F(Pattern, OpenContoursAreRefused) {
  Put(kPropertyStoreName, "#000001\r\nRMAUER \"#Rad004.000\" 5 2 0 0 0 5\r\n");
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 5, 5, -1001), Rec(kRecLinePoint, 30, 5)});
  Script("key Enter\n");
  GenerateMasonryRelief(0);
  EXPECT_TRUE(Shows(kMsgWrongSelection)) << Transcript();
  EXPECT_EQ(LineOf(1), "RMAUER \"#Rad004.000\" 5 2 0 0 0 5");
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(Pattern, ANewMasonryThroughTheTextureRowEqualsItsReplay) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, Rectangle());
  TMasonryParams shown;
  shown.mode = kRelSubtract;
  Script(ClickWorld(20, 5) + ClickKindRow(MasonryKind, MasonrySteps, kOkRow, shown));
  ReliefOperationEntry("RMAUER", 1, 0);
  EXPECT_EQ(LineOf(1), "RMAUER \"#Rad004.000\" 5.000 2.000 0.000 0.000 0.000 5.000") << Transcript();
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  EXPECT_EQ(Records(replaytest::kListName).size(), Rectangle().size());
  // The replay without the copy computes the same relief; with it, merges the copy.
  std::remove(HostOf("RO000001.TMR").c_str());
  for (int pass = 0; pass < 2; ++pass) {
    Put("RELAR0.TMR", before_);
    ASSERT_TRUE(CopyListObjectToStore(0));
    ReplayMasonry(1);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_EQ(Get("RELAR0.TMR"), made) << pass;
    EXPECT_TRUE(Exists("RO000001.TMR")) << pass;
  }
  // Inactive: nothing.
  Put(kPropertyStoreName, "#000001\r\nRMAUER \"#Rad004.000\" 5 2 0 0 0 133\r\n");
  Put("RELAR0.TMR", before_);
  ReplayMasonry(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

}  // namespace

}  // namespace masonry_grid_texture_test
