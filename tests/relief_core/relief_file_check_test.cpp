// The check of the current relief at module entry and the relief Z-zero
// flag: headers the program's own creators write pass, broken files are
// moved aside whole (never emptied) with journal line 9944 and a message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/checked_files.h"
#include "frame/param_file.h"
#include "relief/core/relief_file_check.h"
#include "relief/core/relief_zero_flag.h"
#include "relief_test_support.h"
#include "support/param_image.h"

namespace relief_file_check_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

// Builds the plausible base header (3 rows of 4 cells, Z unit 0.5, cells -100 to 19999) and lets
// the case alter it. The parameter is a plain function pointer, so the lambdas in the tables
// cannot capture anything.
TReliefHeader With(void (*change)(TReliefHeader&)) {
  TReliefHeader h = Header16(3, 4, 0.5f, -100, 19999);
  change(h);
  return h;
}

TEST(ReliefHeaderPlausibility, CreatorsLimitsPassAndBrokenHeadersFail) {
  // Each case spoils only the fields it needs, so a wrong verdict points at one limit. The box is
  // measured between cell centres: 20001 cells at step 1 span 20000 mm. The last case spans only
  // about 4000 mm (39999 steps of 0.1), so it is the cell count that has to fail it. With Z unit
  // 0.5 the highest cell 19999 stands for 9999.5 mm.
  const struct {
    const char* what;
    void (*change)(TReliefHeader&);
    bool plausible;
  } kCases[] = {
      {"a new relief at the creators' limits", [](TReliefHeader&) {}, true},
      {"origin Z 5000", [](TReliefHeader& h) { h.originZ = 5000; }, true},
      {"origin Z -5000", [](TReliefHeader& h) { h.originZ = -5000; }, true},
      {"heights to 9999.999 at Z unit 0.5", [](TReliefHeader& h) { h.highestCell = 19999; }, true},
      {"cells without height", [](TReliefHeader& h) { h.lowestCell = kNoHeightCell; }, true},
      {"box of 9999.999 mm", [](TReliefHeader& h) { h.cellsPerRow = 10000; h.stepX = 0.9999999f; }, true},
      {"origin Z 5001", [](TReliefHeader& h) { h.originZ = 5001; }, false},
      {"origin X -10001", [](TReliefHeader& h) { h.originX = -10001; }, false},
      {"origin Y not a number", [](TReliefHeader& h) { h.originY = std::numeric_limits<float>::quiet_NaN(); }, false},
      {"Z unit 0", [](TReliefHeader& h) { h.zUnit = 0; }, false},
      {"negative step", [](TReliefHeader& h) { h.stepY = -0.25f; }, false},
      {"infinite step", [](TReliefHeader& h) { h.stepX = std::numeric_limits<float>::infinity(); }, false},
      {"box of 20000 mm in X", [](TReliefHeader& h) { h.cellsPerRow = 20001; h.stepX = 1; }, false},
      {"heights to 32767 mm", [](TReliefHeader& h) { h.zUnit = 1; h.highestCell = 32767; }, false},
      {"beyond the row limit", [](TReliefHeader& h) { h.cellsPerRow = 40000; h.stepX = 0.1f; }, false},
  };
  // With starts from a new header for each case, so no change carries over into the next.
  for (const auto& c : kCases) EXPECT_EQ(IsPlausibleReliefHeader(With(c.change)), c.plausible) << c.what;
}

class ReliefFileCheckTest : public relieftest::ReliefFolderTest {};

// The check has two ways to pass: a plausible header, or a file of no bytes. The second matters
// because moving a broken relief aside leaves an empty one in its place.
TEST_F(ReliefFileCheckTest, AGoodOrEmptyReliefPassesUntouched) {
  // Origin Z 4999 lies just inside the limit of 5000, and the six cells match the 2 x 3 of the
  // header.
  const std::string good = Bytes(Header16(2, 3, 0.01f, 0, 10, 10, 20, 4999), std::vector<int16_t>{1, 2, 3, 4, 5, 6});
  Put("RELAR0.TMR", good);
  EXPECT_TRUE(CheckCurrentReliefFile());
  EXPECT_EQ(Get("RELAR0.TMR"), good);
  Put("RELAR0.TMR", "");
  EXPECT_TRUE(CheckCurrentReliefFile());
  // The journal need not exist after a good check, so Exists guards the read. Other journal lines
  // are allowed; only 9944 must be missing.
  EXPECT_FALSE(Exists("MENUREC.TXT") && Get("MENUREC.TXT").find("9944") != std::string::npos);
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ReliefFileCheckTest, ABrokenReliefIsMovedAsideWholeEachUnderItsOwnName) {
  // Only the Z unit is broken here. The four cells fit the 2 x 2 header, so the header alone
  // causes the refusal.
  TReliefHeader bad = Header16(2, 2);
  bad.zUnit = 0;
  const std::string first = Bytes(bad, std::vector<int16_t>{7, 8, 9, 10});
  const std::string second = "short";  // shorter than a header
  Put("RELAR0.TMR", first);
  // One Enter for the message box of each of the two failing checks below.
  Answer("key Enter\nkey Enter\n");
  EXPECT_FALSE(CheckCurrentReliefFile());
  EXPECT_EQ(Get("RELAR0.BAD"), first);
  // The current relief stays behind as an empty file, which the next check would accept.
  EXPECT_EQ(Get("RELAR0.TMR"), "");
  Put("RELAR0.TMR", second);
  // RELAR0.BAD is taken by now, so the second file has to get the suffix _1 instead of replacing
  // the first.
  EXPECT_FALSE(CheckCurrentReliefFile());
  EXPECT_EQ(Get("RELAR0.BAD"), first) << "the first file is kept";
  EXPECT_EQ(Get("RELAR0_1.BAD"), second);
  const std::string journal = Get("MENUREC.TXT");
  EXPECT_NE(journal.find("#9944 : Fehler Reliefdatei!"), std::string::npos) << journal;
  EXPECT_EQ(MessageBoxes(), 2);
  EXPECT_NE(Transcript().find("RELAR0_1.BAD"), std::string::npos) << Transcript();
}

// --- the Z-zero flag --------------------------------------------------------------------

TEST(ReliefZeroFlag, OptionTextsAreTheFirstEightCharactersRightAligned) {
  // The text is cut to eight characters first and loses its trailing blanks before it is aligned.
  // "Oben     Tiefen ab Oberkante" is cut to "Oben" and four blanks, and comes out with the four
  // blanks in front. An empty message still gives eight blanks.
  const struct {
    const char* message;
    const char* option;
  } kCases[] = {
      {"Nullpkt.", "Nullpkt."},
      {"Nullpunkt des Reliefs", "Nullpunk"},
      {"Absolute", "Absolute"},
      {"Oben", "    Oben"},
      {"Oben     Tiefen ab Oberkante", "    Oben"},
      {"Aus", "     Aus"},
      {"", "        "},
  };
  for (const auto& c : kCases) EXPECT_EQ(ZeroFlagOptionText(c.message), c.option) << c.message;
}

class ReliefZeroFlagTest : public relieftest::ReliefFolderTest {
 protected:
  // The parameter image goes in after the folder is set up and comes out before it is torn down,
  // so the two are undone in reverse order.
  void SetUp() override {
    relieftest::ReliefFolderTest::SetUp();
    params_.Install();
  }
  void TearDown() override {
    params_.Restore();
    relieftest::ReliefFolderTest::TearDown();
  }
  torvtest::TZeroedParamImage params_;
};

// The options name the depth reference, not the circle centres that share
// the dialog's old message numbers.
using ZeroFlagMessagesTest = relieftest::ReliefSettingsTest;
TEST_F(ZeroFlagMessagesTest, DialogOptionsAreOnTopAndZeroPoint) {
  EXPECT_EQ(ZeroFlagOptionOff(), "    Oben");
  EXPECT_EQ(ZeroFlagOptionOn(), "Nullpkt.");
}

TEST_F(ReliefZeroFlagTest, SetStoresTheFlagInBlock3Byte81) {
  // 1 goes first, so that storing 0 has to overwrite a set flag.
  for (uint8_t value : {1, 0}) {
    SetReliefZeroFlag(value);
    // A new zeroed buffer in each pass keeps the byte of the pass before from satisfying the
    // check.
    uint8_t block3[kParamBlockSizes[3]] = {};
    GetParamBlock(3, block3, sizeof block3);
    EXPECT_EQ(block3[kReliefZeroFlagByte], value);
    EXPECT_EQ(ReliefZeroFlag, value);
  }
}

TEST_F(ReliefZeroFlagTest, PositiveDepthsAreRefusedOnlyWithTheFlagOn) {
  // Only zMax decides: with the flag on, -3 to 0 passes and -3 to 0.001 is refused.
  const struct {
    uint8_t flag;
    float zMin, zMax;
    bool goesOn;
  } kCases[] = {
      {0, -3, 2, true},   // flag off: even positive depths pass
      {1, -3, 0, true},   // exactly 0 passes
      {1, 0, 0, true},
      {1, -3, 0.001f, false},
      {1, 0.5f, 1, false},
  };
  for (const auto& c : kCases) {
    Answer("key Enter\n");
    SetReliefZeroFlag(c.flag);
    TVectorExtentsPair e{{1, 0, 0, c.zMin}, {5, 1, 1, c.zMax}};
    EXPECT_EQ(WarnPositiveDepth(e), c.goesOn) << int(c.flag) << " " << c.zMin << " " << c.zMax;
    EXPECT_EQ(ReliefZeroFlag, c.flag) << "the warning never changes the flag";
  }
  // The transcript writes a line break in a message as a backslash and an n, hence the doubled
  // backslash.
  EXPECT_NE(Transcript().find("Positive Tiefe bei Relief-Nullpunkt Z!\\nDie Bahnen"), std::string::npos)
      << Transcript();
}

}  // namespace

}  // namespace relief_file_check_test
