// The set-up sections of the plain-language, blank-definition, Eckelmann,
// isel, robot and lathe-mill dialects: each sequence as a table of the
// blocks it writes, the rules around the start position and the safe
// height, and the named pieces no row can say by itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <memory>
#include <string>

#include "frame/param_file.h"
#include "machine/nc_blocks.h"
#include "machine/nc_export_fixture.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_test_support.h"

namespace nc_head_setup_test {

namespace {

using nctest::Buffered;

// The last loop of SequencePerDialect takes this list to prove that each of these dialects has a
// row in its table. A dialect added here without a row makes that test fail; a row whose dialect
// is not listed here is not reported.
const int kHeadDialects[] = {1,  4,  5,  9,  11, 12, 20, 22, 31, 32, 33, 34, 37, 39, 40,
                             44, 47, 54, 55, 59, 68, 69, 70, 71, 73, 74, 75, 91, 93, 99};

// The layout area is the drawing's; each test sets its own and puts the
// old one back.
struct TLayoutArea {
  // The initialiser of this member runs before the constructor's body, so the old area is taken
  // before the new one overwrites it.
  TExtentsPair saved = LayoutArea;
  explicit TLayoutArea(TExtentsPair area) { LayoutArea = area; }
  // The old area comes back when the object leaves its scope, also when an ASSERT ends the test
  // early.
  ~TLayoutArea() { LayoutArea = saved; }
};

// Start position (5, 6), safe height 10, first contour at (12.5, 7.25),
// first tool 1 at 18000 rpm with a clearance of 2 mm, coolant on, the job
// from (10, 20) to (110, 60) and 3 mm deep, two tools (stations 1 and 2),
// no block numbers.
std::unique_ptr<TNcWriterState> HeadState(int dialect) {
  // The state is a fresh one for each call. The setup writer changes it (last position, rotary
  // flags, text buffer), so the tests build a new state for each run instead of using one twice.
  auto st = nctest::FirstToolState(dialect);
  st->ExtentMin = {1, 10.0f, 20.0f, -3.0f};
  st->ExtentMax = {5, 110.0f, 60.0f, 0.0f};
  // Dialect 40 shows the radius as its double: 1.5 here gives "$Tooldia=3" in its row.
  st->ToolTable[0].tipRadius = 1.5f;
  st->ToolTable[0].plungeDepth = 2.0f;
  return st;
}

// Texts of some heads come from the message file, which these tests do not
// open: the error it leaves is cleared for the tests that follow.
class NcHeadSetupTest : public ::testing::Test {
 protected:
  void TearDown() override { ErrorCode = 0; }
};

// Runs the setup section on the state and returns the text it left in the buffer. The state keeps
// what the writer changed, and several tests read it afterwards. A failed write is reported with
// EXPECT, because ASSERT can't be used in a function that returns a value.
std::string SetupOf(TNcWriterState& st) {
  EXPECT_TRUE(WriteNcSetupBlocks(st)) << "dialect " << int(st.Dialect);
  return Buffered(st);
}

TEST_F(NcHeadSetupTest, SequencePerDialect) {
  // Dialects 5 and 37 take the blank from this area and not from the job's extents. The corners
  // (-5, -6) and (200, 150) make the two sources tell apart: the job would give X10 Y20 instead of
  // X-5 Y-6.
  TLayoutArea area({{0, -5.0f, -6.0f}, {0, 200.0f, 150.0f}});
  struct TCase {
    int dialect;
    const char* expected;
  };
  // The whole text is compared, so block order, blanks and line ends all count. Some numbers are
  // derived. Dialect 5 gives the far corner of the layout area, I200 J150, while 37 gives its
  // size: 200 - (-5) = 205 and 150 - (-6) = 156. Dialect 9 writes micrometres, so the height 10
  // becomes Z10000. Dialect 11 turns the start (5, 6) into X-5 Z6, and 74 into Z5 Y-6. Dialect 73
  // puts the bottom of the blank at -3 - 5 = -8.
  const TCase cases[] = {
      {1, "%TEIL1 G71 *\r\n"
          "G30 G17 X10 Y20 Z-3 *\r\n"
          "G31 G90 X110 Y60 Z2.2 *\r\n"
          "T1 G17 S18000 M06 *\r\n"
          "G00 Z10 *\r\n"
          "G00 G40 G90 X5 Y6 *\r\n"},
      {4, "G90\r\n"
          "R Z10.\r\n"
          "R X5. Y6.\r\n"
          "R Z10.\r\n"
          "M05\r\n"
          "G49 R\r\n"
          "T1 M06\r\n"
          "G48 R\r\n"
          "M03 S33 R Z10.\r\n"},
      {5, "G98 X-5 Y-6 Z-3 I200 J150 K2.2\r\n"
          "G54\r\n"
          "T1 M66\r\n"
          "S127 M3\r\n"
          "G0 G90 Z10\r\n"
          "G0 G40 G90 X12.5 Y7.25\r\n"},
      {9, "FASTVEL 166667\r\n"
          "FASTABS Z10000\r\n"
          "FASTABS X5000 Y6000\r\n"},
      {11, "%PM\r\n"
          "N9001\r\n"
          "G90\r\n"
          "G18 T1 M6\r\n"
          "G40 S18000 M3\r\n"
          "G0 Y10\r\n"
          "G0 X-5 Z6\r\n"},
      {12, "G0\r\n"
          "(UOT,1,X0,Y0,Z-240)\r\n"
          "G17\r\n"
          "M05 S0\r\n"
          "G79 Z0\r\n"
          "T1 M6\r\n"
          "h1\r\n"
          "M3 S18000\r\n"
          "M36\r\n"
          "G0 G90\r\n"},
      {20, ":P2011=0\r\n"
          "N1 T1 M6\r\n"
          "G17\r\n"
          "G60 X0\r\n"
          "G40\r\n"
          "G90\r\n"
          "P2000=18000 M03\r\n"
          "G4 X3\r\n"
          "G0 Z10\r\n"
          "G0 X5 Y6\r\n"
          "M8\r\n"},
      {22, "BEGIN PGM TEIL1 MM\r\n"
          "BLK FORM0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM0.2 X110 Y60 Z2.2\r\n"
          "TOOL CALL 1 Z S18000\r\n"
          "L R F M06\r\n"
          "L Z10 R FMAX M\r\n"
          "L X5 Y6 R FMAX M\r\n"},
      {31, "!1 SBC 0 0\r\n"
          "$1\r\n"
          "VEL X10000 Y10000 Z2000\r\n"
          "SCZ X0.00 Y0.00 ZVV32\r\n"
          "MOV Z-10.00\r\n"
          "MOV X5.00 Y6.00\r\n"
          "SEV VV99 18000\r\n"
          "SEO 99\r\n"
          "WTT 99\r\n"
          "SEO 110\r\n"
          "WTT 110\r\n"
          "TIM 2500\r\n"},
      {32, "G40 G80 G90 G97 G98\r\n"
          "G28 U0 W0\r\n"
          "M201\r\n"
          "T0100\r\n"
          "S18000 M203\r\n"
          "G50 H0.\r\n"
          "G0 C0.\r\n"
          "G12.1\r\n"
          "G0 Z10.\r\n"
          "G0 X5. Y6.\r\n"
          "M211\r\n"},
      {33, "G98 X10. Y20. Z-3. I110. J60. K2.2\r\n"
          "T1 M6\r\n"
          "S18000 M3\r\n"
          "G00 Z10.\r\n"
          "G00 G40 G90 X5. Y6.\r\n"},
      {34, "G98 X10 Y20 Z-3 I110 J60 K2.2\r\n"
          "T1 M6\r\n"
          "S18000 M3\r\n"
          "G00 Z10\r\n"
          "G00 G40 G80 G90 G54 X5 Y6 M10\r\n"},
      {37, "G98 X-5 Y-6 Z-3 I205 J156 K3\r\n"
          "G0 G17 G90 Z10\r\n"
          "T1 M6\r\n"
          "S18000 M3\r\n"
          "G0 X5 Y6\r\n"},
      {39, ":P2011=0\r\n"
          "N1 T1 M6\r\n"
          "G17\r\n"
          "G60 X0\r\n"
          "G40\r\n"
          "G90\r\n"
          "P2000=18000 M03\r\n"
          "G4 X3\r\n"
          "G0 Z10 B0\r\n"
          "G0 X5 Y6 C0\r\n"
          "M8\r\n"
          "M114\r\n"},
      {40, "if $nutze1==1\r\n"
          "TT=1\r\n"
          "S18000 M3\r\n"
          "//\r\n"
          "$Tooldia=3\r\n"
          "$Tooltip=0\r\n"
          "$Toolangle=0\r\n"
          "$Tooldia2=0\r\n"
          "$ZTIEFE=2\r\n"
          "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))\r\n"
          " Xcall $laenge\r\n"
          "ENDIF\r\n"
          "SH\r\n"
          "G0 Z10\r\n"
          "G0 X5 Y6\r\n"},
      {44, ";--------- Deklarationsteil ---------\r\n"
          "EXT BAS (BAS_COMMAND :IN,REAL :IN )\r\n"
          "DECL AXIS HOME\r\n"
          "\r\n"
          ";---------- Initialisierung ---------\r\n"
          "BAS (#INITMOV,0 )\r\n"
          ";Initialisierung von Geschwindigkeiten,\r\n"
          ";Beschleunigungen, $BASE, $TOOL, etc.\r\n"
          "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}\r\n"
          "\r\n"
          ";------------- Hauptteil ------------\r\n"
          "PTP HOME  ; SAK-Fahrt, Homeposition\r\n"
          "\r\n"
          "PTP {Z 10}\r\n"
          "PTP {X 5 Y 6}\r\n"},
      {47, "BEGIN PGM TEIL1 MM\r\n"
          "BLK FORM 0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM 0.2 X110 Y60 Z2.2\r\n"
          "TOOL DEF 1 L0 R0\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "L R F M06\r\n"
          "L Z10 R FMAX M03\r\n"
          "L X5 Y6 R FMAX M\r\n"},
      {54, "BEGIN PGM TEIL1 MM\r\n"
          "BLK FORM0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM0.2 X110 Y60 Z2.2\r\n"
          "TOOL CALL 1 Z S18000\r\n"
          "L Z10 R FMAX M03\r\n"
          "L X5 Y6 R FMAX M\r\n"},
      {55, ":P2011=0\r\n"
          "P2091=10\r\n"
          "P2092=110\r\n"
          "P2093=20\r\n"
          "P2094=60\r\n"
          "P2095=-3\r\n"
          "P2096=2.2\r\n"
          "T1 M6\r\n"
          "G17\r\n"
          "G60 X0\r\n"
          "G40\r\n"
          "G90\r\n"
          "P2000=18000 M03\r\n"
          "G0 Z10\r\n"
          "G0 X5 Y6\r\n"
          "M8\r\n"},
      {59, ":P2011=0\r\n"
          "T1 M6\r\n"
          "G17\r\n"
          "G60 X0\r\n"
          "G40\r\n"
          "G90\r\n"
          "G0 E18000 M3\r\n"
          "G4 X3\r\n"
          "G0 Z10\r\n"
          "G0 X5 Y6\r\n"
          "M8\r\n"
          "M10\r\n"},
      {68, "CYCL DEF 32.0 TOLERANZ\r\n"
          "CYCL DEF 32.1 T0.1\r\n"
          "TOOL CALL 1 Z S18000\r\n"
          "M3\r\n"
          "M8\r\n"
          "L Z10 FMAX\r\n"
          "L X5 Y6 FMAX\r\n"},
      {69, "BLK FORM 0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM 0.2 X110 Y60 Z2.2\r\n"
          "TOOL DEF 1 L0 R0\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "L M06\r\n"
          "M13\r\n"
          "L Z10 F MAX M03\r\n"
          "L X5 Y6 F MAX\r\n"},
      {70, "TOOL DEF 1 L0 R0\r\n"
          "L R0 M06\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "M8\r\n"
          "L Z10 F5000 M03\r\n"
          "L X5 Y6 F5000\r\n"},
      {71, "BLK FORM 0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM 0.2 X110 Y60 Z2.2\r\n"
          "TOOL DEF 1 L0 R0\r\n"
          "L R0 M06\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "M8\r\n"
          "L Z10 F5000 M03\r\n"
          "L X5 Y6 F5000\r\n"},
      {73, "BLK FORM 0.1 Z X10 Y20 Z-8\r\n"
          "BLK FORM 0.2 X110 Y60 Z0\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "L M6\r\n"
          "L Z10 F MAX M03\r\n"
          "L X5 Y6 F MAX M13\r\n"},
      {74, "G0 X300 D0\r\n"
          "G0 Z150 D0\r\n"
          "G19 T01 D1 M7\r\n"
          "SPOS[1]=0\r\n"
          "TRACYL(0)\r\n"
          "G54\r\n"
          "TRANS X0\r\n"
          "DIAMOF\r\n"
          "G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3\r\n"
          "M7\r\n"
          "G0 Z5 Y-6\r\n"},
      {75, "G0 X300 D0\r\n"
          "G0 Z150 D0\r\n"
          "G17 T01 D1 M7\r\n"
          "SPOS[1]=0\r\n"
          "DIAMOF\r\n"
          "TRANSMIT\r\n"
          "G54\r\n"
          "G0 G40 G90 G94 Z5 S2=18000 M2=3\r\n"
          "M7\r\n"
          "G0 X5 Y6\r\n"},
      {91, ":P2011=0\r\n"
          "T1 M6\r\n"
          "G17\r\n"
          "G60 X0\r\n"
          "G40\r\n"
          "G90\r\n"
          "G0 E18000 M3\r\n"
          "M8\r\n"
          "G4 X3\r\n"
          "G0 Z10\r\n"
          "G0 X5 Y6\r\n"
          "M10\r\n"},
      {93, "BLK FORM 0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM 0.2 X110 Y60 Z2.2\r\n"
          "TOOL DEF 1 L0 R0\r\n"
          "TOOL CALL 1 W S18000\r\n"
          "L M06\r\n"
          "M13\r\n"
          "L Z10 F MAX\r\n"
          "L X5 Y6 F MAX\r\n"},
      {99, "BLK FORM 0.1 Z X10 Y20 Z-3\r\n"
          "BLK FORM 0.2 X110 Y60 Z2.2\r\n"
          "TOOL CALL 1 Z S18000\r\n"
          "M3\r\n"
          "M8\r\n"
          "L Z10 FMAX\r\n"
          "L X5 Y6 FMAX\r\n"},
  };
  for (const TCase& c : cases) {
    auto st = HeadState(c.dialect);
    EXPECT_EQ(SetupOf(*st), c.expected) << "dialect " << c.dialect;
  }
  // Every dialect 0..99 writes a set-up section, this group's or a G-code one.
  for (int d = 0; d <= 99; ++d) {
    // A result of true alone would not show that a dialect wrote something, so the buffer is
    // checked as well. The loop has no gaps: a number from 0 to 99 that no branch of the writer
    // handles would show up here.
    auto st = HeadState(d);
    EXPECT_TRUE(WriteNcSetupBlocks(*st)) << "dialect " << d;
    EXPECT_FALSE(Buffered(*st).empty()) << "dialect " << d;
  }
  // Each dialect of the group has its row above.
  for (int d : kHeadDialects) {
    // A plain search through the table, so that the failure names the dialect whose row is absent.
    bool listed = false;
    for (const TCase& c : cases) listed = listed || c.dialect == d;
    EXPECT_TRUE(listed) << "dialect " << d;
  }
}


// The tool stands at a height nobody knows when the program starts: the
// safe-height block comes before the first X/Y rapid. An unset start
// position (-9999 or less, one coordinate is enough) is never a coordinate:
// the dialects that go to the start position itself leave that move out,
// the others go to the first contour start and record it as the last
// position.
TEST_F(NcHeadSetupTest, SafeHeightFirstAndNoUnsetStartPosition) {
  struct TCase {
    int dialect;
    const char* clearance;  // the safe-height block
    const char* withStart;  // the first X/Y rapid with the start position (5, 6)
    const char* withoutStart;  // the same without one: nullptr no move
  };
  // Dialect 12 has no row because its setup section holds no X/Y rapid. Dialect 5 has the same
  // block in both columns, since it goes to the first contour with or without a start position.
  // Rows 11 and 74 show the contour start (12.5, 7.25) in their own axes: X-12.5 Z7.25 and Z12.5
  // Y-7.25. For 74 and 75 the block that must come first is a retract to X300 or Z150, not the
  // height 10.
  const TCase cases[] = {
      {1, "G00 Z10 *", "G00 G40 G90 X5 Y6 *", nullptr},
      {4, "R Z10.", "R X5. Y6.", nullptr},
      {5, "G0 G90 Z10", "G0 G40 G90 X12.5 Y7.25", "G0 G40 G90 X12.5 Y7.25"},
      {9, "FASTABS Z10000", "FASTABS X5000 Y6000", nullptr},
      {11, "G0 Y10", "G0 X-5 Z6", "G0 X-12.5 Z7.25"},
      {20, "G0 Z10", "G0 X5 Y6", nullptr},
      {22, "L Z10 R FMAX M", "L X5 Y6 R FMAX M", nullptr},
      {31, "MOV Z-10.00", "MOV X5.00 Y6.00", nullptr},
      {32, "G0 Z10.", "G0 X5. Y6.", nullptr},
      {33, "G00 Z10.", "G00 G40 G90 X5. Y6.", nullptr},
      {34, "G00 Z10", "G00 G40 G80 G90 G54 X5 Y6 M10", nullptr},
      {37, "G0 G17 G90 Z10", "G0 X5 Y6", "G0 X12.5 Y7.25"},
      {39, "G0 Z10 B0", "G0 X5 Y6 C0", nullptr},
      {40, "G0 Z10", "G0 X5 Y6", nullptr},
      {44, "PTP {Z 10}", "PTP {X 5 Y 6}", nullptr},
      {47, "L Z10 R FMAX M03", "L X5 Y6 R FMAX M", nullptr},
      {54, "L Z10 R FMAX M03", "L X5 Y6 R FMAX M", "L X12.5 Y7.25 R FMAX M"},
      {55, "G0 Z10", "G0 X5 Y6", "G0 X12.5 Y7.25"},
      {59, "G0 Z10", "G0 X5 Y6", "G0 X12.5 Y7.25"},
      {68, "L Z10 FMAX", "L X5 Y6 FMAX", "L X12.5 Y7.25 FMAX"},
      {69, "L Z10 F MAX M03", "L X5 Y6 F MAX", "L X12.5 Y7.25 F MAX"},
      {70, "L Z10 F5000 M03", "L X5 Y6 F5000", "L X12.5 Y7.25 F5000"},
      {71, "L Z10 F5000 M03", "L X5 Y6 F5000", "L X12.5 Y7.25 F5000"},
      {73, "L Z10 F MAX M03", "L X5 Y6 F MAX M13", "L X12.5 Y7.25 F MAX M13"},
      {74, "G0 X300 D0", "G0 Z5 Y-6", "G0 Z12.5 Y-7.25"},
      {75, "G0 Z150 D0", "G0 X5 Y6", "G0 X12.5 Y7.25"},
      {91, "G0 Z10", "G0 X5 Y6", nullptr},
      {93, "L Z10 F MAX", "L X5 Y6 F MAX", "L X12.5 Y7.25 F MAX"},
      {99, "L Z10 FMAX", "L X5 Y6 FMAX", "L X12.5 Y7.25 FMAX"},
  };
  // A last position that is neither the start (5, 6) nor the contour start (12.5, 7.25), so the
  // checks below can tell whether the writer recorded a move.
  const TVectorRecord before = {0, 1.0f, 2.0f, -10.0f};
  for (const TCase& c : cases) {
    SCOPED_TRACE("dialect " + std::to_string(c.dialect));
    auto st = HeadState(c.dialect);
    // The added line feed lets a search for "\n" + block + "\r\n" find the first block too, such
    // as "G0 X300 D0" of dialect 74. With both ends fixed only a whole block matches: "G0 Z10" is
    // not found in "G0 Z10 B0".
    const std::string text = "\n" + SetupOf(*st);
    const size_t z = text.find("\n" + std::string(c.clearance) + "\r\n");
    const size_t xy = text.find("\n" + std::string(c.withStart) + "\r\n");
    // Both positions must be real before they are compared. npos is the largest size_t, so an
    // absent X/Y block would otherwise pass the "less than" check.
    ASSERT_NE(z, std::string::npos) << text;
    ASSERT_NE(xy, std::string::npos) << text;
    EXPECT_LT(z, xy) << text;

    // The three pairs cover X alone exactly on the limit of -9999, Y alone below it, and both
    // below it. In the first two the other coordinate is a valid one, which must not be used on
    // its own.
    for (auto unset : {std::pair{-9999.0f, 6.0f}, std::pair{5.0f, -10000.0f}, std::pair{-12000.0f, -9999.5f}}) {
      st = HeadState(c.dialect);
      st->Machine.StartX = unset.first;
      st->Machine.StartY = unset.second;
      // Set after the fresh state is built and before the setup runs, so that a change can only
      // come from the writer.
      st->LastPos = before;
      const std::string without = "\n" + SetupOf(*st);
      // The beginnings of the numbers are enough to catch each unset value in millimetres or
      // micrometres: "-999" finds -9999 and -9999.5, "-1000" finds -10000 and "-1200" finds
      // -12000. A proper word such as "Z-10.00" of dialect 31 does not match, because of its
      // decimal point.
      EXPECT_EQ(without.find("-999"), std::string::npos) << without;
      EXPECT_EQ(without.find("-1000"), std::string::npos) << without;
      EXPECT_EQ(without.find("-1200"), std::string::npos) << without;
      // Where both columns hold the same block, as for dialect 5, the block has to appear and its
      // absence can't be demanded. The test for nullptr comes first because strcmp must not get a
      // null pointer.
      if (c.withoutStart == nullptr || std::strcmp(c.withStart, c.withoutStart) != 0) {
        EXPECT_EQ(without.find("\n" + std::string(c.withStart) + "\r\n"), std::string::npos) << without;
      }
      if (c.withoutStart != nullptr) {
        const size_t move = without.find("\n" + std::string(c.withoutStart) + "\r\n");
        ASSERT_NE(move, std::string::npos) << without;
        // This also fails when the clearance block is absent, since npos is never less than the
        // position of the move.
        EXPECT_LT(without.find("\n" + std::string(c.clearance) + "\r\n"), move) << without;
        // The recorded position is the contour start in drawing coordinates, also for dialects 11
        // and 74, which write it with other axes and signs. The unary plus hands the macro a value
        // instead of a reference to the field.
        EXPECT_FLOAT_EQ(+st->LastPos.x, 12.5f);
        EXPECT_FLOAT_EQ(+st->LastPos.y, 7.25f);
      } else if (c.dialect != 32) {  // 32 starts the Y of the mantle at 0
        // An exact comparison is right here: the numbers have to be left as they were, not
        // computed again.
        EXPECT_EQ(+st->LastPos.x, +before.x) << "no move, no new last position";
        EXPECT_EQ(+st->LastPos.y, +before.y);
      }
    }
  }
}

// The pieces of the rows that no row can say by itself.
TEST_F(NcHeadSetupTest, EdgeCases) {
  // Needed for the dialect 37 case below, whose X-5 Y-6 I205 J156 come from this area.
  TLayoutArea area({{0, -5.0f, -6.0f}, {0, 200.0f, 150.0f}});
  // Looks for a whole block, the first one included, so "L" matches only a block made of that
  // single letter and not "L M6".
  auto has = [](const std::string& text, const std::string& block) {
    return ("\n" + text).find("\n" + block + "\r\n") != std::string::npos;
  };
  // Switches the rotary axis on with all the fields the cases below depend on. The diameter is in
  // millimetres, and the blocks show the radius: 40 gives P2011=20 and A20.
  auto rotary = [](TNcWriterState& st, float diameter) {
    st.Machine.RotaryDiameter = diameter;
    st.RotaryOn = 1;
    st.RotaryActive = 1;
    st.RotaryMode = 2;
    st.RotaryAxis = 1;
  };
  {
    SCOPED_TRACE("55 with the rotary axis: the radius, then no substitution of Y");
    auto st = HeadState(55);
    rotary(*st, 40.0f);
    const std::string text = SetupOf(*st);
    // Eleven characters are the whole first block with its line end, so the radius must stand at
    // the very start and have no further digits.
    EXPECT_EQ(text.substr(0, 11), ":P2011=20\r\n") << text;
    // The setup itself has switched the substitution off. FormatYWord therefore has to be called
    // after SetupOf: it reads the flag that the setup left behind.
    EXPECT_EQ(st->RotaryActive, 0);
    EXPECT_EQ(FormatYWord(*st, 6.0f), " Y6") << "the control winds the mantle itself";
    EXPECT_TRUE(has(text, "G115 X0 A20")) << text;
    // A new state is needed because the first run has cleared RotaryActive, and its buffer already
    // holds text.
    st = HeadState(55);
    rotary(*st, 40.0f);
    // This mode leaves out the G115 block but still writes the radius into P2011.
    st->Machine.Dialect55Mode = 1;
    const std::string unrolled = SetupOf(*st);
    EXPECT_EQ(unrolled.find("G115"), std::string::npos) << unrolled;
    EXPECT_EQ(unrolled.substr(0, 11), ":P2011=20\r\n");
  }
  {
    SCOPED_TRACE("55, 59, 91, 20 without the rotary axis; 39 always");
    for (int d : {20, 55, 59, 91, 39}) {
      auto st = HeadState(d);
      EXPECT_EQ(SetupOf(*st).substr(0, 10), ":P2011=0\r\n") << d;
    }
    auto st = HeadState(39);
    // The same rotary fields that give dialect 55 a radius of 20 leave the 0 of dialect 39 as it
    // is, and the flag stays set for the blocks after the setup.
    rotary(*st, 40.0f);
    EXPECT_EQ(SetupOf(*st).substr(0, 10), ":P2011=0\r\n");
    EXPECT_EQ(st->RotaryActive, 1) << "39 keeps its rotary axis";
  }
  {
    SCOPED_TRACE("20 and 39: the station starts the tool block without block numbers");
    for (int d : {20, 39}) {
      auto st = HeadState(d);
      // Station 3 differs from the default station 1 and from the block number 2 expected below,
      // so the N word shows where it came from: N3 is the station, N2 the counter that went on
      // from 1.
      st->FirstToolStation = 3;
      EXPECT_TRUE(has(SetupOf(*st), "N3 T3 M6")) << d;
      st = HeadState(d);
      st->FirstToolStation = 3;
      st->Machine.BlockNumbering = 1;
      st->BlockNumber = 1;
      EXPECT_TRUE(has(SetupOf(*st), "N2 T3 M6")) << d << ": the block number, then the tool word";
    }
  }
  {
    SCOPED_TRACE("73 without a change code: no L block, nothing pending");
    auto st = HeadState(73);
    EXPECT_TRUE(has(SetupOf(*st), "L M6"));
    st = HeadState(73);
    // With this code the record gives no tool change word. The block would then be a lone "L", and
    // it has to be left out altogether.
    st->Machine.DialectRecords[73].ToolChangeCode = 3;
    const std::string text = SetupOf(*st);
    EXPECT_FALSE(has(text, "L")) << text;
    EXPECT_EQ(st->CoolantPending, 0);
  }
  {
    SCOPED_TRACE("32: one branch by the incremental rotary words");
    // The flag RotaryIncremental alone chooses the branch. Here the start (5, 6) becomes "Z5.
    // C-12.": X goes to Z, and Y is multiplied by the factor 2 with its sign reversed. The safe
    // height 10 is written as X10, and the diameter appears as U-40 with the sign it was given.
    auto st = HeadState(32);
    st->RotaryIncremental = 1;
    st->RotaryFactor = 2.0f;
    st->Machine.RotaryDiameter = -40.0f;
    const std::string mantle = SetupOf(*st);
    EXPECT_TRUE(has(mantle, "G50 W0. H0. U-40.")) << mantle;
    EXPECT_TRUE(has(mantle, "G0 X10.")) << mantle;
    EXPECT_TRUE(has(mantle, "G0 Z5. C-12.")) << mantle;
    // The blocks of the other branch must be absent one by one, as a mixture of both would set the
    // zero point twice.
    for (const char* face : {"G50 H0.", "G0 C0.", "G12.1", "G0 Z10.", "G0 X5. Y6."})
      EXPECT_FALSE(has(mantle, face)) << face;
    // The last position keeps the drawing coordinates (5, 6), not the written words Z5 and C-12.
    EXPECT_FLOAT_EQ(+st->LastPos.x, 5.0f) << "the next move starts where the start move ended";
    EXPECT_FLOAT_EQ(+st->LastPos.y, 6.0f);
    st = HeadState(32);
    const std::string face = SetupOf(*st);
    for (const char* block : {"G50 H0.", "G0 C0.", "G12.1", "G0 Z10.", "G0 X5. Y6."})
      EXPECT_TRUE(has(face, block)) << block << "\n" << face;
    // Only the beginning of the block is searched, so a mantle block with any H or U value would
    // be found.
    EXPECT_EQ(face.find("G50 W0."), std::string::npos);
    EXPECT_FLOAT_EQ(+st->LastPos.y, 6.0f);
    st = HeadState(32);
    // One unset coordinate is enough to drop the start move. Y is then set to 0 instead of keeping
    // its old value, which is why the test above exempts dialect 32.
    st->Machine.StartX = -10000.0f;
    SetupOf(*st);
    EXPECT_EQ(+st->LastPos.y, 0.0f) << "without a start move the Y of the mantle starts at 0";
  }
  {
    SCOPED_TRACE("9: FASTVEL is the rapid speed in micrometres a second, rounded");
    // The speed in metres a minute is multiplied by 1,000,000 and divided by 60. 10 gives
    // 166666.67 and so 166667, where cutting off the decimals would give 166666; 0.5 gives 8333.33
    // and is rounded down to 8333.
    const std::pair<float, const char*> speeds[] = {{10.0f, "166667"}, {3.0f, "50000"}, {0.5f, "8333"}, {7.0f, "116667"}};
    for (const auto& [speed, text] : speeds) {
      auto st = HeadState(9);
      st->Machine.IselNcpFeed = speed;
      // The 10 counts the eight characters of "FASTVEL " and the two of the line end, so no digit
      // may follow the expected number.
      EXPECT_EQ(SetupOf(*st).substr(0, 10 + std::strlen(text)), std::string("FASTVEL ") + text + "\r\n");
    }
    auto st = HeadState(9);
    SetupOf(*st);
    EXPECT_FLOAT_EQ(+st->LastPos.x, 5.0f);
    EXPECT_FLOAT_EQ(+st->LastPos.y, 6.0f);
    // The height has the opposite sign in the last position: the safe height 10 is kept as -10,
    // though the block says Z10000.
    EXPECT_FLOAT_EQ(+st->LastPos.z, -10.0f);
  }
  {
    SCOPED_TRACE("37: K is the depth of the blank, a positive number");
    auto st = HeadState(37);
    // The depth differs from the 3 mm of the table, so a fixed K would show. Z keeps the minus
    // sign while K loses it.
    st->ExtentMin.z = -4.5f;
    EXPECT_TRUE(has(SetupOf(*st), "G98 X-5 Y-6 Z-4.5 I205 J156 K4.5"));
  }
  {
    SCOPED_TRACE("BLK FORM with and without a blank after FORM");
    for (int d : {22, 54}) {
      auto st = HeadState(d);
      const std::string text = SetupOf(*st);
      EXPECT_TRUE(has(text, "BLK FORM0.1 Z X10 Y20 Z-3")) << d;
      EXPECT_TRUE(has(text, "BLK FORM0.2 X110 Y60 Z2.2")) << d;
    }
    for (int d : {47, 69, 71, 93, 99}) {
      auto st = HeadState(d);
      const std::string text = SetupOf(*st);
      EXPECT_TRUE(has(text, "BLK FORM 0.1 Z X10 Y20 Z-3")) << d;
      EXPECT_TRUE(has(text, "BLK FORM 0.2 X110 Y60 Z2.2")) << d;
    }
    // Dialect 73 has the blank after FORM too but its own heights: the bottom is -3 - 5 = -8, and
    // the top is the job's own 0 instead of 2.2.
    auto st = HeadState(73);
    const std::string text = SetupOf(*st);
    EXPECT_TRUE(has(text, "BLK FORM 0.1 Z X10 Y20 Z-8")) << "five below the work";
    EXPECT_TRUE(has(text, "BLK FORM 0.2 X110 Y60 Z0"));
  }
}

// The first tool block and the start position of the header companions.
TEST_F(NcHeadSetupTest, FirstToolBlockAndStartPosition) {
  struct TToolCase {
    const char* a;
    const char* b;
    const char* block;
  };
  // The two texts go before and after the S word and have to bring their own blanks. The second
  // row shows the shortest form: the single blank keeps T4 and S16000 apart, and the empty text
  // adds nothing.
  const TToolCase tools[] = {{" G17 ", " M6", "T4 G17 S16000 M6\r\n"}, {" ", "", "T4 S16000\r\n"}};
  for (const TToolCase& c : tools) {
    auto st = HeadState(13);
    // Station and speed differ from the default tool 1 at 18000, so the block and the recorded
    // values can only come from these two fields.
    st->FirstToolStation = 4;
    st->FirstToolSpeed = 16000.0f;
    // Cleared first, so that the 1 checked below proves that the call has set it.
    st->CoolantPending = 0;
    WriteFirstToolBlock(*st, c.a, c.b);
    EXPECT_EQ(Buffered(*st), c.block);
    EXPECT_EQ(st->LastToolStation, 4);
    EXPECT_EQ(st->LastSpindleSpeed, 16000.0f);
    EXPECT_EQ(st->CoolantPending, 1) << "the coolant word follows with the first feed block";
  }

  struct TStartCase {
    float startX, startY;
    bool withZ;
    // When set, withZ has no effect, because the other function is called and takes no such
    // argument.
    bool xyOnly;  // WriteStartPositionXY
    const char* blocks;
    float lastX, lastY;
  };
  // Stands for "not recorded": with a valid start position both functions write the move but leave
  // X and Y of the last position alone.
  const float kept = 1.0f;
  // A start at (0, 0) is a real position and is written; only values from -9999 down count as
  // unset. The contour start 12.34567 is written as X12.346, and the last position gets this
  // rounded number too, since 12.34567 would fail the float comparison.
  const TStartCase starts[] = {
      {5.0f, 6.5f, true, false, "G0 Z10\r\nG0 X5 Y6.5\r\n", kept, kept},
      {5.0f, 6.5f, false, false, "G0 X5 Y6.5\r\n", kept, kept},
      {5.0f, 6.5f, false, true, "G0 X5 Y6.5\r\n", kept, kept},
      {0.0f, 0.0f, true, false, "G0 Z10\r\nG0 X0 Y0\r\n", kept, kept},
      {-9999.0f, 6.5f, true, false, "G0 Z10\r\nG0 X12.346 Y8\r\n", 12.346f, 8.0f},
      {5.0f, -10000.0f, false, false, "G0 X12.346 Y8\r\n", 12.346f, 8.0f},
      {-9999.0f, -9999.0f, false, true, "G0 X12.346 Y8\r\n", 12.346f, 8.0f},
  };
  for (const TStartCase& c : starts) {
    auto st = HeadState(0);
    st->Machine.StartX = c.startX;
    st->Machine.StartY = c.startY;
    st->FirstContourStart = {11, 12.34567f, 8.0f, 0.0f};
    st->LastPos = {0, kept, kept, -10.0f};
    if (c.xyOnly) WriteStartPositionXY(*st);
    else WriteStartPosition(*st, c.withZ);
    EXPECT_EQ(Buffered(*st), c.blocks) << c.startX << " " << c.startY;
    EXPECT_FLOAT_EQ(+st->LastPos.x, c.lastX);
    EXPECT_FLOAT_EQ(+st->LastPos.y, c.lastY);
    EXPECT_EQ(+st->LastPos.z, -10.0f);
  }
}

// Whole programs: what the head opens, the program closes (the goldens are
// the writer's programs, pinned by nc_dialect_goldens_test).
TEST_F(NcHeadSetupTest, ProgramsAreWhole) {
  // Puts the file name together with the dialect in two digits, for example
  // "dialect_40_tools_nostart.nc", and returns the file's text.
  const auto golden = [](int dialect, const char* job, const char* variant) {
    char name[64];
    std::snprintf(name, sizeof name, "dialect_%02d_%s_%s.nc", dialect, job, variant);
    return nctest::ReadAll(nctest::kGoldenDir / "dialects" / name);
  };
  for (int d : {22, 47, 54}) {
    for (const char* variant : {"nostart", "start"}) {
      const std::string text = golden(d, "base", variant);
      const size_t begin = text.find("BEGIN PGM PROG MM\r\n");
      ASSERT_NE(begin, std::string::npos) << d;
      // The search goes on one character behind the first match, so a second header anywhere in
      // the program is found.
      EXPECT_EQ(text.find("BEGIN PGM", begin + 1), std::string::npos) << d;
      EXPECT_LT(begin, text.find("TOOL CALL")) << d;
      EXPECT_NE(text.find("END PGM PROG MM\r\n"), std::string::npos) << d;
    }
  }
  {
    // Dialect 40 over three tools: each "if $nutze" closed by its "EndIf"
    // before the next opens, the last one before M30.
    const std::string text = golden(40, "tools", "nostart");
    // open is 1 between an "if $nutze" and its "EndIf"; opened counts the ifs and gives the number
    // the next one must carry.
    int open = 0, opened = 0;
    size_t at = 0;
    while (true) {
      const size_t ifAt = text.find("if $nutze", at);
      // The search is case-sensitive, so the upper-case IF and ENDIF around the Xcall line of
      // dialect 40 are not counted as part of the pairs.
      const size_t endAt = text.find("EndIf", at);
      if (ifAt == std::string::npos && endAt == std::string::npos) break;
      // Whichever comes first is handled next. npos is larger than any position, so the last
      // "EndIf", with no further if behind it, still gets to the else branch.
      if (ifAt < endAt) {
        EXPECT_EQ(open, 0) << "an if inside an if at " << ifAt;
        ++opened;
        // Twelve characters cover "if $nutze", one digit and "==", so the ifs have to be numbered
        // 1, 2, 3 in order. The comparison fits numbers of one digit.
        EXPECT_EQ(text.compare(ifAt, 12, "if $nutze" + std::to_string(opened) + "=="), 0);
        open = 1;
        // Moves past the start of this match, otherwise the next round would find it again and the
        // loop would not end.
        at = ifAt + 1;
      } else {
        EXPECT_EQ(open, 1) << "an EndIf without its if at " << endAt;
        open = 0;
        at = endAt + 1;
      }
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(open, 0);
  }
  for (const char* variant : {"nostart", "start"}) {
    // Dialect 44: declaration, initialisation and HOME before the first move.
    const std::string text = golden(44, "base", variant);
    // The brace marks a move with coordinates. "PTP HOME" has none, so it doesn't count as the
    // first move and may stand before it.
    const size_t firstMove = text.find("PTP {");
    ASSERT_NE(firstMove, std::string::npos);
    for (const char* part : {"DECL AXIS HOME", "BAS (#INITMOV,0 )", "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}",
                             "PTP HOME  ; SAK-Fahrt, Homeposition"})
      EXPECT_LT(text.find(part), firstMove) << part;
    // Eleven characters include the carriage return, so the block holds the height and no X or Y
    // beside it.
    EXPECT_EQ(text.compare(firstMove, 11, "PTP {Z 10}\r"), 0) << "up to the safe height first";
  }
  // No program of any dialect moves to an unset start position (-9999 or
  // the -10000 of the settings; dialect 87 writes micrometres, where -10000
  // is 10 mm of an arc centre word).
  for (const auto& e : std::filesystem::directory_iterator(nctest::kGoldenDir / "dialects")) {
    const std::string text = nctest::ReadAll(e.path());
    // "-9999" is searched without an axis letter and so is caught in any word. For -10000 the
    // letter X or Y is needed, because that number is proper in the arc centre words of dialect
    // 87.
    for (const char* unset : {"-9999", "X-10000", "Y-10000"})
      EXPECT_EQ(text.find(unset), std::string::npos) << e.path() << " " << unset;
  }
}

}  // namespace

}  // namespace nc_head_setup_test
