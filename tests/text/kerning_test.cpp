// Kerning pairs of the font header and the class pair table.
#include "text/kerning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/font_file.h"

namespace kerning_test {

namespace {

// The header and the kerning tables are globals, so each test starts from a freshly built default
// header and frees the font afterwards. Tests that need a class table call MakeTables themselves.
class KerningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFontCache();
    BuildDefaultFontHeader();
  }
  void TearDown() override { FreeLoadedFont(); }
  // Kerning tables as a font without a pair table leaves them.
  void MakeTables() {
    // All zero means that inUse is off and every pair is 0, so the header pairs count until
    // EnableClassKerning is called.
    KerningTables = std::make_unique<TKerningTables>();
    std::memset(KerningTables.get(), 0, sizeof(TKerningTables));
  }
};

// The number is the index into FontHeader.simplePairs; -1 marks a pair without a place there.
TEST_F(KerningTest, FixedPairNumbers) {
  struct TCase {
    char left, right;
    int32_t number;
  };
  const TCase cases[] = {
      {'A', '\'', 0}, {'A', 'T', 1},  {'A', 'y', 7},  {'F', ',', 8},   {'L', 'y', 16}, {'O', 'T', 17},
      {'R', 'Y', 24}, {'T', ',', 25}, {'T', 'y', 41}, {'V', 'y', 54},  {'W', 'y', 65}, {'Y', 'v', 79},
      {'f', '\'', 80}, {'r', '.', 84}, {'y', '.', 90}, {'\'', 's', 91}, {'A', 'A', -1}, {'B', 'T', -1},
      {'T', 'T', -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.number, GetKerningPairNumber(c.left, c.right)) << c.left << c.right;
  }
}

// Classes count from 1 and 0 means none. Letters run on in order: 'A' is 19, so 'Z' is 19 + 25 =
// 44.
TEST_F(KerningTest, CharacterClasses) {
  struct TCase {
    int ch, cls;
  };
  const TCase cases[] = {{'!', 1}, {',', 2}, {'.', 3}, {'/', 4}, {'0', 5}, {'9', 14}, {':', 15},
                         {';', 16}, {'=', 17}, {'?', 18}, {'A', 19}, {'Z', 44}, {'a', 45}, {'z', 70},
                         {129, 71}, {132, 72}, {142, 73}, {148, 74}, {153, 75}, {154, 76}, {225, 77},
                         {' ', 0},  {'-', 0},  {'@', 0},  {130, 0},  {255, 0},  {31, 0}};
  for (const TCase& c : cases) EXPECT_EQ(c.cls, GetCharacterClass(c.ch)) << c.ch;
}

TEST_F(KerningTest, FixedValuesAreClampedAndReadBack) {
  SetKerningValue('A', 'T', 200);
  SetKerningValue('A', 'V', -300);
  SetKerningValue('T', 'y', -12);
  SetKerningValue('B', 'B', 50);  // no pair number: nothing stored
  EXPECT_EQ(127, GetKerningValue('A', 'T'));
  EXPECT_EQ(-127, GetKerningValue('A', 'V'));
  EXPECT_EQ(-12, GetKerningValue('T', 'y'));
  EXPECT_EQ(0, GetKerningValue('B', 'B'));
  EXPECT_EQ(127, FontHeader.simplePairs[1]);
  EXPECT_EQ(-12, FontHeader.simplePairs[41]);
  // Exactly three entries differ from zero, so the refused pair 'B', 'B' wrote nowhere else.
  int nonZero = 0;
  for (int8_t v : FontHeader.simplePairs) nonZero += v != 0;
  EXPECT_EQ(3, nonZero);
}

TEST_F(KerningTest, ClassTable) {
  MakeTables();
  // The index is (left class - 1) * 80 + right class: 'A' is 19 and 'V' is 40, so 18 * 80 + 40 =
  // 1480. '.' has a class but gives -1 as the left character.
  EXPECT_EQ(1480, GetKerningPairIndex(true, 'A', 'V'));
  EXPECT_EQ(-1, GetKerningPairIndex(true, '.', 'A'));
  EXPECT_EQ(-1, GetKerningPairIndex(true, 'A', ' '));
  EXPECT_EQ(1, GetKerningPairIndex(false, 'A', 'T'));

  // This value goes to the header and must outlive the class edits below, as the last check reads
  // it back.
  SetSimplePairKerning('A', 'V', 33);
  EnableClassKerning();
  SetKerningValue('A', 'V', 90);
  SetKerningValue('A', 'W', 400);
  SetKerningValue('A', '-', 5);  // '-' has no class: nothing stored
  EXPECT_EQ(90, KerningTables->pairs[1480]);
  EXPECT_EQ(90, GetKerningValue('A', 'V'));
  EXPECT_EQ(127, GetKerningValue('A', 'W'));
  EXPECT_EQ(0, GetKerningValue('A', '-'));
  KerningTables->pairs[(3 - 1) * 80 + 19] = -7;
  EXPECT_EQ(-7, GetKerningValue('.', 'A'));  // readable, though not editable

  // Switching on again clears the class values; the header pairs come back
  // when the class table is out of use.
  EnableClassKerning();
  EXPECT_EQ(0, GetKerningValue('A', 'V'));
  KerningTables->inUse = 0;
  EXPECT_EQ(33, GetKerningValue('A', 'V'));
}

// Enabling does not create the tables; without them values are still stored in and read from the
// header pairs.
TEST_F(KerningTest, WithoutTablesClassModeIsOff) {
  EXPECT_EQ(-1, GetKerningPairIndex(true, 'A', 'V'));
  EnableClassKerning();
  EXPECT_EQ(nullptr, KerningTables.get());
  SetSimplePairKerning('L', 'T', 9);
  EXPECT_EQ(9, GetKerningValue('L', 'T'));
}

// The position counts from 1 and is added to the base: 'V' is second, giving 102. When the
// character is missing the index stays untouched, so it is set to -1 beforehand.
TEST(KerningClass, PositionOfTheSecondCharacter) {
  int32_t index = -1;
  FindPairCharInKerningClass(100, "AVW", 'V', index);
  EXPECT_EQ(index, 102);
  index = -1;
  FindPairCharInKerningClass(100, "AVW", 'x', index);
  EXPECT_EQ(index, -1);
}

}  // namespace

}  // namespace kerning_test
