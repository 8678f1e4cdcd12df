// Conversion between the DOS and the Windows code page and the text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "frame/codepage.h"

namespace codepage_test {

namespace {

// Windows code page -> DOS code page, the only characters that change.
const std::map<int, int> kAnsiToOem = {
    {176, 248}, {177, 241}, {178, 253}, {182, 227}, {196, 142}, {214, 153},
    {220, 154}, {223, 225}, {228, 132}, {246, 148}, {252, 129},
};

// CodePageConversion is a global switch, so a test that turns it on would change the results of
// the next one; TearDown puts it back to 0 after each test, also when an assertion stopped it
// early.
class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { CodePageConversion = 0; }
};

TEST_F(CodePage, TypedCharactersMapToTheDosCodePage) {
  for (int c = 0; c < 256; ++c) {
    auto it = kAnsiToOem.find(c);
    // A character that is not in the table must come back unchanged: 65 stays 65, while 228 gives
    // 132.
    int expected = it == kAnsiToOem.end() ? c : it->second;
    EXPECT_EQ(MapAnsiCharToOem(uint8_t(c)), expected) << c;
  }
  // Always active, whatever the switch says.
  CodePageConversion = 0;
  EXPECT_EQ(MapAnsiCharToOem(228), 132);
}

TEST_F(CodePage, DosCharactersMapBackOnlyWhileTheSwitchIsOn) {
  // Turning the table round loses nothing because no DOS code occurs in it twice; 132 leads back
  // to 228.
  std::map<int, int> oemToAnsi;
  for (auto [ansi, oem] : kAnsiToOem) oemToAnsi[oem] = ansi;
  CodePageConversion = 1;
  for (int c = 0; c < 256; ++c) {
    uint8_t b = uint8_t(c);
    ConvertOemCharToAnsi(b);
    auto it = oemToAnsi.find(c);
    EXPECT_EQ(b, it == oemToAnsi.end() ? c : it->second) << c;
  }
  CodePageConversion = 0;
  for (int c = 0; c < 256; ++c) {
    char ch = char(c);
    ConvertOemCharToAnsi(ch);
    // The comparison goes through uint8_t because a plain char may be signed, and 228 would then
    // read as -28.
    EXPECT_EQ(uint8_t(ch), c) << c;
  }
}

TEST_F(CodePage, ConvertingBackGivesTheTypedCharacter) {
  CodePageConversion = 1;
  for (auto [ansi, oem] : kAnsiToOem) {
    uint8_t c = MapAnsiCharToOem(uint8_t(ansi));
    ConvertOemCharToAnsi(c);
    EXPECT_EQ(c, ansi);
  }
}

TEST_F(CodePage, StringConversion) {
  // The literal is split after \xE1 because a hex escape takes in every hex digit that follows,
  // and the letter e is one. The last \xE4 is already a Windows character and no DOS code of the
  // table, so it must stay.
  std::string text = "Gr\x94\xE1" "e \x84 A\xE4";
  CodePageConversion = 1;
  ConvertOemStringToAnsi(text);
  EXPECT_EQ(text, "Gr\xF6\xDF" "e \xE4 A\xE4");
}

TEST_F(CodePage, WinTextIsCutSoTheZeroByteFits) {
  CodePageConversion = 1;
  std::string full(255, 'x');
  full[0] = '\x84';
  // The limit counts the zero byte: 255 leaves room for 254 characters, and the passed string
  // itself is shortened to match.
  const char* p = MakeWinText(full, 255);
  EXPECT_EQ(full.size(), 254u);
  EXPECT_EQ(std::strlen(p), 254u);
  EXPECT_EQ(uint8_t(p[0]), 228);
  EXPECT_EQ(p[254], '\0');

  std::string shorter = "Fr\x84sen";
  p = MakeWinText(shorter, 255);
  EXPECT_STREQ(p, "Fr\xE4sen");

  std::string plain = "Fr\x84sen";
  // A limit of 4 leaves three characters and the zero byte.
  p = MakeZeroTerminated(plain, 4);
  EXPECT_STREQ(p, "Fr\x84");  // cut, not converted

  std::string empty;
  // With a limit of 0 there is not even room for the zero byte, yet the result must still be a
  // readable empty text.
  EXPECT_STREQ(MakeWinText(empty, 0), "");
}

TEST_F(CodePage, ZeroTerminatedTextBecomesAShortString) {
  EXPECT_EQ(PCharToShortString(nullptr), "");
  EXPECT_EQ(PCharToShortString("Werkzeug"), "Werkzeug");
  std::string longText(300, 'a');
  EXPECT_EQ(PCharToShortString(longText.c_str()), std::string(255, 'a'));
  // Only 256 characters are looked at: a source without a zero in them is still cut.
  char unterminated[256];
  std::memset(unterminated, 'b', sizeof unterminated);
  EXPECT_EQ(PCharToShortString(unterminated), std::string(255, 'b'));
}

TEST_F(CodePage, MultiplyLongKeepsTheFullProduct) {
  // (2^31 - 1) squared is 2^62 - 2^32 + 1, far outside 32 bits, so the product has to be formed in
  // 64 bits.
  EXPECT_EQ(MultiplyLong(2147483647, 2147483647), 4611686014132420609LL);
  EXPECT_EQ(MultiplyLong(-2147483647 - 1, 2), -4294967296LL);
  EXPECT_EQ(MultiplyLong(-3, -7), 21);
}

}  // namespace

}  // namespace codepage_test
