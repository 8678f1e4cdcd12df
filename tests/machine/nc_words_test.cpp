// Tool, spindle, feed, coolant, dwell and cycle words of the NC dialects.
#include "machine/nc_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "app/nc_screen_preview.h"
#include "machine/nc_gcode_dialects.h"
#include "machine/nc_preview.h"
#include "machine/nc_test_support.h"
#include "support/work_folder.h"
#include "ui/common_dialogs.h"

namespace nc_words_test {

namespace {

using nctest::Buffered;
using nctest::MakeState;

// Formatting the tool word also changes the run state. Even a dialect with an empty word, such as
// 23, must set NumberNextToolBlock to 1 and zero PathLength.
TEST(NcToolWordTest, ToolCallsOfTheDialects) {
  struct TCase {
    int dialect;
    int32_t tool;
    const char* expected;
  };
  // Stations above 1000 take their own form in dialect 6: 1002 is written as 1002 - 1000 = 2
  // behind "TT", while 999 stays a plain tool number. Dialects 42, 74, 75 and 87 pad to two
  // digits, so 5 gives T05 and 12 stays T12.
  const TCase cases[] = {
      {0, 7, "T7"},           {22, 5, "TOOL CALL 5 Z"}, {69, 5, "TOOL CALL 5 W"}, {42, 5, "T05"},
      {42, 12, "T12"},        {6, 1002, "TT2"},         {6, 999, "T999"},         {9, 4, "GETTOOL 4"},
      {18, 3, "T3 D3"},       {40, 3, "TT=3"},          {60, 3, "(Werkzeug: T3)"}, {74, 5, "T05"},
      {87, 12, "T12"},        {80, 2, "G0 C2"},         {81, 2, "G00 T2"},        {98, 1, "G17 T1"},
      {23, 5, ""},            {44, 5, ""},              {2, 4, "T4"},             {100, 4, "T4"},
      // the dialects whose programs never call the tool word in the goldens
      {29, 5, ""},            {30, 5, ""},              {31, 5, ""},              {38, 5, ""},
      {82, 5, ""},            {93, 5, "TOOL CALL 5 W"}, {48, 5, "T5"},            {75, 7, "T07"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->LastToolStation = c.tool;
    // Starts away from zero so that the check for 0 below proves a reset and not just an untouched
    // default.
    st->PathLength = 12.0;
    EXPECT_EQ(FormatToolWord(*st), c.expected) << "dialect " << c.dialect;
    EXPECT_EQ(st->NumberNextToolBlock, 1);
    EXPECT_EQ(st->PathLength, 0.0);
  }
}

// Every dialect's tool, spindle, feed and coolant words against the lists.
TEST(NcWordSweep, EveryDialectByItsList) {
  // Both ends of a range belong to it, so a single dialect is written with the same number twice,
  // as in {22, 22}.
  auto in = [](int d, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [a, b] : ranges)
      if (d >= a && d <= b) return true;
    return false;
  };
  // Each word is built on a state of its own, because the formatters write back into it: a limited
  // speed or a remembered drill head would otherwise leak into the next check. An expected word
  // starts as the common form and the first matching branch replaces it, so a dialect listed in
  // two branches takes the earlier one.
  for (int d = 0; d <= 99; ++d) {
    SCOPED_TRACE("dialect " + std::to_string(d));
    // tool word, tool 7
    {
      auto st = MakeState(d);
      st->LastToolStation = 7;
      std::string want = "T7";
      if (d == 9) want = "GETTOOL 7";
      else if (d == 18) want = "T7 D7";
      else if (in(d, {{22, 22}, {54, 54}, {68, 68}, {99, 99}})) want = "TOOL CALL 7 Z";
      else if (in(d, {{47, 47}, {69, 71}, {73, 73}, {93, 93}})) want = "TOOL CALL 7 W";
      else if (d == 25) want = "G00 T7";
      else if (d == 40) want = "TT=7";
      else if (in(d, {{42, 42}, {74, 75}, {87, 87}})) want = "T07";
      else if (d == 60) want = "(Werkzeug: T7)";
      else if (d == 80) want = "G0 C7";
      else if (d == 81) want = "G00 T7";
      else if (d == 98) want = "G17 T7";
      else if (in(d, {{23, 23}, {29, 31}, {35, 35}, {38, 38}, {44, 44}, {82, 82}})) want = "";
      // Dialects 32, 36 and 78 need more than the station number: the tests below give them
      // changer bits, a tool name and a change code.
      if (d != 32 && d != 36 && d != 51 && d != 2 && d != 78) {
        EXPECT_EQ(FormatToolWord(*st), want) << "tool";
      }
    }
    // spindle 8000
    if (d != 5) {
      // Dialect 5 is left out here because 8000 is above its limit of 127 and would raise its
      // warning; the test with the captured message box covers it.
      auto st = MakeState(d);
      st->LastSpindleSpeed = 8000.0f;
      // The expected number comes from the dialect's own number formatter, so these branches check
      // the letter, the spacing and the unit but not the digits. Branches with a literal such as
      // "S8000" pin the digits as well.
      const std::string fmt = FormatNcNumber(*st, 8000.0f);
      std::string want = "S" + fmt;
      // Dialect 4 writes the speed as a percentage of 54000: 8000 / 54000 * 100 = 14.8, rounded to
      // 15.
      if (d == 4) want = " S15";
      else if (in(d, {{6, 6}, {8, 8}, {10, 10}, {19, 19}})) want = " S" + fmt;
      else if (d == 9) want = " SPINDLE CW RPM8000 TIME2000";
      else if (in(d, {{20, 20}, {39, 39}, {55, 55}, {88, 88}})) want = " P2000=" + fmt;
      else if (d == 31) want = "SEV VV99 8000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
      else if (d == 37) want = "S8000";
      else if (d == 48) want = "U" + FormatNcNumber(*st, 3.3f);
      else if (in(d, {{59, 59}, {66, 66}, {91, 91}})) want = " E" + fmt;
      else if (in(d, {{74, 75}})) want = "S2=8000";
      else if (d == 76) want = "M3 S" + fmt;
      else if (in(d, {{87, 87}, {98, 98}})) want = "S+8000";
      else if (in(d, {{25, 28}, {32, 34}, {36, 36}, {40, 43}, {45, 46}, {49, 52}, {60, 61}, {72, 72}, {81, 81},
                      {84, 84}, {89, 90}}))
        want = "S8000";
      else if (in(d, {{23, 23}, {29, 30}, {35, 35}, {38, 38}, {44, 44}})) want = "";
      EXPECT_EQ(FormatSpindleWord(*st), want) << "spindle";
    }
    // feed 1.2 m/min
    {
      auto st = MakeState(d);
      st->LastFeed = 1.2f;
      // LastFeed is in m/min, and the branches differ mainly in the unit they write: 1.2 m/min is
      // 1200 mm/min, 20 mm/s, 200 tenths of a mm/s for dialect 48 and 20000 micrometres/s for
      // dialect 9.
      std::string want = " F" + FormatNcNumber(*st, 1200.0f);
      if (d == 9) want = " VEL 20000";
      else if (d == 31) want = " FED 1200";
      else if (d == 37) want = " F1200";
      else if (in(d, {{3, 3}, {56, 56}})) want = " F" + FormatNcNumber(*st, 1.2f);
      else if (d == 13) want = " F" + FormatNcNumber(*st, 20.0f);
      else if (in(d, {{25, 25}, {41, 41}, {58, 58}, {81, 81}})) want = " F20";
      else if (d == 48) want = " F200";
      else if (in(d, {{4, 4}, {26, 28}, {30, 30}, {32, 34}, {36, 36}, {49, 52}, {60, 61}, {72, 72}, {87, 87},
                      {89, 89}, {98, 98}}))
        want = " F1200";
      else if (in(d, {{29, 29}, {35, 35}, {38, 38}, {44, 44}})) want = "";
      EXPECT_EQ(FormatFeedWord(*st), want) << "feed";
    }
    // coolant on and off (kind 1)
    for (uint8_t on : {uint8_t(1), uint8_t(0)}) {
      auto st = MakeState(d);
      st->Machine.CoolantOn = on;
      st->Machine.CoolantKind = 1;
      std::string want = on ? "M8" : "M9";
      // M13 turns the spindle on together with the coolant, so the off word here is M03: the
      // coolant ends while the spindle keeps turning. A plain M9 in the expectation would miss
      // that pairing.
      if (in(d, {{1, 1}, {22, 22}, {47, 47}, {54, 54}, {69, 69}, {73, 73}, {93, 93}})) want = on ? "M13" : "M03";
      else if (in(d, {{8, 8}, {10, 10}, {19, 19}})) want = on ? "M3 M8" : "M3";
      else if (d == 9) want = on ? "COOLANT ON" : "COOLANT OFF";
      else if (d == 12) want = on ? "M36" : "";
      else if (in(d, {{42, 42}, {90, 90}})) want = on ? "M08" : "M09";
      else if (d == 48) want = on ? "M10 O4.1" : "M10 O4.0";
      else if (in(d, {{74, 75}})) want = on ? "M7" : "M27";
      else if (d == 92) want = on ? "M12" : "M22";
      else if (d == 98) want = on ? "M8 G4 F4" : "M9";
      else if (in(d, {{0, 0}, {2, 5}, {13, 13}, {24, 24}, {78, 78}})) want = on ? "M8" : "";
      else if (in(d, {{21, 21}, {23, 23}, {25, 25}, {27, 27}, {29, 31}, {35, 35}, {38, 38}, {44, 46}, {79, 79},
                      {81, 82}, {84, 84}, {94, 95}}))
        want = "";
      // The word of dialect 57 also depends on the CoolantM50 and CoolantM52 settings of its
      // record, which the on and off test further down sets explicitly.
      if (d != 57) {
        EXPECT_EQ(GetCoolantWord(*st), want) << "coolant " << int(on);
      }
    }
  }
}

TEST(NcToolWordTest, DialectTwoCallsToolZeroWithCodeTwo) {
  auto st = MakeState(78);
  // The state is made for dialect 78, yet the change code is set in record 2, not in record 78.
  // With code 2 there, station 4 gives way to T0.
  st->Machine.DialectRecords[2].ToolChangeCode = 2;
  st->LastToolStation = 4;
  EXPECT_EQ(FormatToolWord(*st), "T0");
}

// One state serves all the calls, and their order matters, since each word depends on the head
// left active by the call before. The first head writes M38, a change to another head leaves M38
// out, the same head again writes nothing, and the return to a normal tool puts M48 first.
TEST(NcToolWordTest, DrillHeadsOfDialect25) {
  auto st = MakeState(25);
  st->LastToolStation = 3;
  EXPECT_EQ(FormatToolWord(*st), "G00 T3");
  st->LastToolStation = 1002;
  EXPECT_EQ(FormatToolWord(*st), "M38\r\nG98 P300 D2");
  st->LastToolStation = 1003;
  EXPECT_EQ(FormatToolWord(*st), "\r\nG98 P300 D3");
  EXPECT_EQ(FormatToolWord(*st), "");
  st->LastToolStation = 3;
  EXPECT_EQ(FormatToolWord(*st), "M48\r\nG00 T3");
}

TEST(NcToolWordTest, MazakToolFormats) {
  struct TCase {
    uint8_t bits;
    int32_t tool;
    const char* expected;
  };
  // The bits combine. 16 appends ".0" and 32 appends ".1"; 1 widens the station to three digits
  // followed by 000, so 12 becomes 012000; 4 repeats the station, so 7 becomes 0707. In 21 = 16 +
  // 4 + 1 the three-digit form wins and nothing is repeated: 300 gives 300000. With 3 only the
  // bare letter is left.
  const TCase cases[] = {{16, 7, "T0700.0"}, {17, 300, "T300000.0"}, {17, 12, "T012000.0"},
                         {20, 7, "T0707.0"}, {32, 7, "T0700.1"},      {3, 7, "T"},
                         {21, 300, "T300000.0"}, {0, 7, "T0700"}};
  for (const TCase& c : cases) {
    auto st = MakeState(32);
    st->ToolChangerBits = c.bits;
    st->LastToolStation = c.tool;
    EXPECT_EQ(FormatToolWord(*st), c.expected) << int(c.bits) << " " << c.tool;
  }
}

TEST(NcToolWordTest, ToolChangeCodes) {
  struct TCase {
    int dialect;
    uint8_t code;
    const char* expected;
  };
  // The same code can give different words: 1 is M6 in dialect 0, M06 in dialect 1 and nothing in
  // 48 or 93. Code 3 writes a bare M in 22 and 47 but nothing in 0, 1 and 44. An unknown code such
  // as 9 yields an empty word, not an error.
  const TCase cases[] = {{0, 1, " M6"},  {1, 1, " M06"}, {5, 2, " M66"}, {22, 3, " M"}, {1, 3, ""},
                         {0, 3, ""},     {0, 4, " M00"}, {48, 1, ""},    {93, 4, ""},   {0, 9, ""},
                         {23, 1, " M6"}, {29, 1, " M6"}, {30, 2, " M66"}, {31, 4, " M00"}, {38, 1, " M6"},
                         {44, 3, ""},    {60, 1, " M6"}, {82, 1, " M6"},  {93, 1, ""},     {47, 3, " M"}};
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    // The record is picked by the dialect number, so the code has to be set in the entry of the
    // dialect under test.
    st->Machine.DialectRecords[c.dialect].ToolChangeCode = c.code;
    EXPECT_EQ(GetToolChangeCode(*st), c.expected) << "dialect " << c.dialect << " code " << int(c.code);
  }
}

TEST(NcToolWordTest, NextToolOfDialect61) {
  auto st = MakeState(61);
  st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
  st->ToolTable[0].changeStation = 4;
  st->ToolTable[1].changeStation = 9;
  st->ToolCount = 2;
  // ToolHeaderCount acts as the zero-based index of the current tool: at 0 the next one is entry 1
  // with station 9. ToolCount bounds the search, so the unused rest of the table is not reached.
  st->ToolHeaderCount = 0;
  EXPECT_EQ(FormatNextToolWord(*st), "T9");
  st->ToolHeaderCount = 1;  // the last tool: back to the first
  EXPECT_EQ(FormatNextToolWord(*st), "T4");
  // Dialects without a next-tool word return an empty text but still set NumberNextToolBlock.
  auto other = MakeState(0);
  EXPECT_EQ(FormatNextToolWord(*other), "");
  EXPECT_EQ(other->NumberNextToolBlock, 1);
}

TEST(NcSpindleWordTest, SpeedsOfTheDialects) {
  struct TCase {
    int dialect;
    float speed;
    const char* expected;
  };
  // Dialect 48 divides the speed by 2400 and keeps one decimal: 24000 gives 10 and 10000 gives
  // 4.2; 1000 would give 0.4 and is raised to 2. In dialect 4, 60000 is first limited to 54000,
  // hence 100 percent. Dialect 0 limits 200000 to 100000 and writes that with a trailing point.
  // Speed 0 writes no word.
  const TCase cases[] = {
      {0, 12000.0f, "S12000"},     {4, 24000.0f, " S44"},       {6, 8000.0f, " S8000"},
      {9, 8000.0f, " SPINDLE CW RPM8000 TIME2000"},            {20, 8000.0f, " P2000=8000"},
      {48, 24000.0f, "U10"},       {48, 10000.0f, "U4.2"},      {48, 1000.0f, "U2"},
      {59, 8000.0f, " E8000"},     {74, 8000.0f, "S2=8000"},    {76, 8000.0f, "M3 S8000"},
      {87, 8000.0f, "S+8000"},     {42, 8000.0f, "S8000"},      {4, 60000.0f, " S100"},
      {23, 8000.0f, ""},           {0, 0.0f, ""},               {0, 200000.0f, "S100000."},
      {31, 8000.0f, "SEV VV99 8000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->LastSpindleSpeed = c.speed;
    EXPECT_EQ(FormatSpindleWord(*st), c.expected) << "dialect " << c.dialect << " speed " << c.speed;
  }
}

TEST(NcSpindleWordTest, CappedSpeedsAreKeptForTheRun) {
  auto st = MakeState(4);
  st->LastSpindleSpeed = 60000.0f;
  // Called only for its effect on LastSpindleSpeed: the limited value replaces the requested one,
  // so later code that reads the speed sees what was really written.
  FormatSpindleWord(*st);
  EXPECT_EQ(st->LastSpindleSpeed, 54000.0f);
  auto st48 = MakeState(48);
  st48->LastSpindleSpeed = 70000.0f;
  // 70000 is limited to 60000 before the division, and 60000 / 2400 = 25.
  EXPECT_EQ(FormatSpindleWord(*st48), "U25");
  EXPECT_EQ(st48->LastSpindleSpeed, 60000.0f);
}

TEST(NcSpindleWordTest, MacroVariablesOfDialect37) {
  auto st = MakeState(37);
  st->Machine.CurrentDialect = 37;
  st->Machine.DialectRecords[37].MacroVariables = 1;
  // The variable names count tools from 1 while ToolHeaderCount counts from 0, so 2 gives the
  // suffix 3.
  st->ToolHeaderCount = 2;
  st->LastSpindleSpeed = 8000.0f;
  st->LastFeed = 1.0f;
  EXPECT_EQ(FormatSpindleWord(*st), "S[SpdDrehz__3]");
  EXPECT_EQ(FormatFeedWord(*st), " F[VorschubXY3]");
  // Plunging switches the feed variable from the XY one to the Z one; the spindle variable has no
  // such pair.
  st->Plunging = 1;
  EXPECT_EQ(FormatFeedWord(*st), " F[VorschubZ_3]");
  // Only the value 1 selects variable names here; 2 is non-zero as well but gives plain numbers,
  // so the setting must not be tested as a mere flag.
  st->Machine.DialectRecords[37].MacroVariables = 2;
  EXPECT_EQ(FormatSpindleWord(*st), "S8000");
  EXPECT_EQ(FormatFeedWord(*st), " F1000");
}

TEST(NcSpindleWordTest, Dialect5CapsAt127WithOneWarningPerRun) {
  torvtest::TWorkFolder work;
  // Told in a box, as the program's screen preview tells it.
  const TNcPreview saved = NcPreview;
  // NcPreview is a global, so it is saved before and put back at the end; otherwise later tests in
  // the same process would run with the screen preview.
  NcPreview = NcScreenPreview();
  auto st = MakeState(5);
  st->LastSpindleSpeed = 24000.0f;
  EXPECT_EQ(FormatSpindleWord(*st), " S127");
  EXPECT_EQ(st->LastSpindleSpeed, 127.0f);
  EXPECT_EQ(st->SpindleSpeed, 127.0f);
  EXPECT_EQ(st->SpeedCapWarned, 1);
  // The first call has overwritten the speed with 127, so it must be raised again to exceed the
  // limit a second time. SpeedCapWarned then keeps the second message away.
  st->LastSpindleSpeed = 20000.0f;
  EXPECT_EQ(FormatSpindleWord(*st), " S127");
  std::ifstream in(work.Path() + "/transcript.txt");
  const std::string transcript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One message box in all: one transcript line.
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), '\n'), 1) << transcript;
  NcPreview = saved;
}

TEST(NcFeedWordTest, FeedsOfTheDialects) {
  struct TCase {
    int dialect;
    float feed;
    const char* expected;
  };
  // The threshold itself is excluded: 0.01 m/min writes no word, while 0.0125 m/min is written as
  // 12.5 mm/min.
  const TCase cases[] = {
      {0, 0.01f, ""},         {0, 1.2f, " F1200"},       {25, 1.2f, " F20"},    {9, 1.2f, " VEL 20000"},
      {31, 1.2f, " FED 1200"}, {3, 1.2f, " F1.2"},       {13, 1.2f, " F20"},    {48, 1.2f, " F200"},
      {4, 1.2f, " F1200"},    {29, 1.2f, ""},            {0, 0.0125f, " F12.5"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->LastFeed = c.feed;
    EXPECT_EQ(FormatFeedWord(*st), c.expected) << "dialect " << c.dialect << " feed " << c.feed;
  }
}

// A feed the control would read as F0 stops the cut or trips the control:
// every feed above the threshold of 0.01 m/min writes a non-zero word, by
// unit and number kind.
TEST(NcFeedWordTest, SlowFeedsNeverWriteZero) {
  struct TCase {
    int dialect;
    float feed;  // m/min
    const char* expected;
  };
  // 0.011 m/min is 0.183 mm/s, which would round to 0 and is raised to 1; 0.1 m/min is 1.67 mm/s
  // and rounds to 2. In the finer units rounding is enough: 1.83 tenths of a mm/s give 2 and 183.3
  // micrometres/s give 183. For dialect 80, 11 mm/min / 25.4 = 0.4331 inch/min.
  const TCase cases[] = {
      // whole mm/s: rounded to the nearest, 1 where that would be 0
      {25, 0.011f, " F1"},   {41, 0.02f, " F1"},    {58, 0.029f, " F1"},   {81, 0.03f, " F1"},
      {58, 0.045f, " F1"},   {58, 0.1f, " F2"},     {58, 0.6f, " F10"},    {25, 1.2f, " F20"},
      // tenths of mm/s, whole mm/min, micrometres/s: the threshold keeps them above 0
      {48, 0.011f, " F2"},   {4, 0.011f, " F11"},   {31, 0.011f, " FED 11"}, {9, 0.011f, " VEL 183"},
      // decimal numbers in m/min, mm/min, mm/s and inch/min
      {3, 0.011f, " F0.011"}, {0, 0.011f, " F11"},  {13, 0.011f, " F0.183"}, {80, 0.011f, " F0.4331"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->LastFeed = c.feed;
    EXPECT_EQ(FormatFeedWord(*st), c.expected) << "dialect " << c.dialect << " feed " << c.feed;
  }
}

TEST(NcCoolantWordTest, OnAndOffWordsOfTheDialects) {
  struct TCase {
    int dialect;
    uint8_t on;
    uint8_t kind;
    const char* expected;
  };
  // The kind matters only in some dialects: 7 writes M7 for kind 2 and M8 for kind 3, and 88
  // writes M50 for kind 3. Several off words are empty, as in 0 and 12.
  const TCase cases[] = {
      {12, 0, 1, ""},     {12, 1, 1, "M36"},    {8, 0, 1, "M3"},       {8, 1, 1, "M3 M8"},
      {1, 1, 1, "M13"},   {1, 0, 1, "M03"},     {7, 1, 2, "M7"},       {7, 1, 3, "M8"},
      {88, 1, 3, "M50"},  {88, 1, 2, "M7"},     {9, 0, 1, "COOLANT OFF"}, {48, 1, 1, "M10 O4.1"},
      {74, 0, 1, "M27"},  {92, 1, 1, "M12"},    {98, 1, 1, "M8 G4 F4"}, {0, 0, 1, ""},
      {0, 1, 1, "M8"},    {25, 1, 1, ""},       {50, 0, 1, "M9"},      {42, 1, 1, "M08"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->Machine.CoolantOn = c.on;
    st->Machine.CoolantKind = c.kind;
    EXPECT_EQ(GetCoolantWord(*st), c.expected) << "dialect " << c.dialect;
    // The request counts as settled even when the dialect has no word for it; a flag left set
    // would keep asking for a coolant change that can't be written.
    EXPECT_EQ(st->CoolantPending, 0);
  }
  // Each extra valve setting adds its own code, and the off word mirrors it: M50 is undone by M51
  // and M52 by M53. The first check relies on MakeState leaving the coolant on.
  auto st = MakeState(57);
  st->Machine.DialectRecords[57].CoolantM50 = 1;
  st->Machine.DialectRecords[57].CoolantM52 = 1;
  EXPECT_EQ(GetCoolantWord(*st), "M8 M50 M52");
  st->Machine.CoolantOn = 0;
  EXPECT_EQ(GetCoolantWord(*st), "M9 M51 M53");
}

// The words from their values alone, without a run: the drill head opens
// and closes its fixture through the value it is given, a nameless tool
// called by name gets its stand-in name, the capped speed word says when it
// cut the speed.
TEST(NcWordValues, WordsAreMadeFromTheirValuesAlone) {
  const TNcWordsRow& drillHead = *ResolveNcDialect(25).Words;
  struct TCase {
    int32_t station;
    int16_t fixtureBefore, fixtureAfter;
    const char* word;
  };
  // The fixture value is 0 when no head is active, otherwise the number of the active head. So
  // 1003 after 0 writes M38 and leaves 3, 1003 after 3 writes nothing, and a normal tool after 3
  // writes M48 and returns it to 0.
  const TCase cases[] = {{5, 0, 0, "G00 T5"},
                         {5, 3, 0, "M48\r\nG00 T5"},
                         {1003, 0, 3, "M38\r\nG98 P300 D3"},
                         {1003, 3, 3, ""},
                         {1004, 3, 4, "\r\nG98 P300 D4"}};
  for (const TCase& c : cases) {
    TNcToolWordValues v;
    v.Station = c.station;
    // A copy, because the formatter updates it through a reference and the table is constant.
    int16_t fixture = c.fixtureBefore;
    EXPECT_EQ(FormatNcToolWord(drillHead, v, fixture), c.word) << c.station << " after " << c.fixtureBefore;
    EXPECT_EQ(fixture, c.fixtureAfter) << c.station << " after " << c.fixtureBefore;
  }
  const TNcWordsRow& byName = *ResolveNcDialect(36).Words;
  TNcToolWordValues named;
  named.Station = 7;
  int16_t fixture = 0;
  EXPECT_EQ(FormatNcToolWord(byName, named, fixture), "T=\"Werkzeug7\"");
  named.Name = "Fraeser 3mm";
  EXPECT_EQ(FormatNcToolWord(byName, named, fixture), "T=\"Fraeser 3mm\"");

  const TNcWordsRow& capped = *ResolveNcDialect(5).Words;
  struct TSpeed {
    float before, after;
    bool cut;
  };
  // The limit itself is allowed: 127 passes uncut, 128 is the first value reported as cut. Speed 0
  // is neither cut nor written.
  const TSpeed speeds[] = {{100.0f, 100.0f, false}, {127.0f, 127.0f, false}, {128.0f, 127.0f, true},
                           {200000.0f, 127.0f, true}, {0.0f, 0.0f, false}};
  for (const TSpeed& c : speeds) {
    float s = c.before;
    // Preset to the opposite of the expected answer, so the check fails if the formatter leaves
    // the flag unset in either case.
    bool cut = !c.cut;
    const std::string word = FormatNcSpindleWord(capped, TNcSpindleWordValues{}, s, cut);
    EXPECT_EQ(s, c.after) << c.before;
    EXPECT_EQ(cut, c.cut) << c.before;
    EXPECT_EQ(word.empty(), c.before == 0.0f) << c.before << ": " << word;
  }
  EXPECT_EQ(FormatNcNextToolWord(*ResolveNcDialect(0).Words, std::nullopt), "");
}

// The writer's own number texts say what the general number texts of the
// program say for the same forms, for every kind of value.
TEST(NcExtraBlocksTest, DecimalTextsMatchTheProgramsRealTexts) {
  // 0.0005 and 0.00049 lie on either side of the rounding step at three decimals. Negative zero,
  // values too wide for eight characters, infinity and NaN cover the forms where two number
  // formatters most easily differ.
  const float values[] = {0.0f, -0.0f, 1.5f, -0.5f, 0.0005f, 0.00049f, 2.25f, 12.3456789f, -123.4567f,
                          123456.789f, -99999.9f, 1e20f, -1e-7f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(NcThreeDecimals(v), FormatRealText(0, 3, v));
    EXPECT_EQ(NcDecimals(v, 4, 20), FormatRealText(0, 4, v));
    std::string eight = FormatRealText(8, 3, v);
    // The width 8 form is padded on the left while the writer's text is not, so the blanks are
    // removed first. The min covers a text of blanks only, where find_first_not_of returns npos.
    eight.erase(0, std::min(eight.find_first_not_of(' '), eight.size()));
    EXPECT_EQ(NcDecimals(v, 3, 8), eight);
  }
  EXPECT_EQ(FormatDialectDwell(0.0f), "");
  EXPECT_EQ(FormatDialectDwell(std::numeric_limits<float>::quiet_NaN()), "") << "no dwell of no time";
  EXPECT_EQ(FormatDialectDwell(0.25f), "G04 X0.25");
}

// The blocks all collect in one buffer that is compared once at the end, so the order of the calls
// is part of the expected text. Calls that must write nothing show up there as a missing line.
TEST(NcExtraBlocksTest, DwellCycleRotaryAndRapidBlocks) {
  auto st = MakeState(0);
  // The dwell is looked up through CurrentDialect, so record 5 is used although the state was made
  // for dialect 0.
  st->Machine.CurrentDialect = 5;
  st->Machine.DialectRecords[5].DwellTime = 1.5f;
  WriteNcDialectDwell(*st);
  st->Machine.DialectRecords[5].DwellTime = 0.0f;
  WriteNcDialectDwell(*st);
  // Both steps include their upper limit: 15000 still waits 2 and 15001 waits 3; 30000 still waits
  // 3 and 30001 waits 4.
  for (float s : {15000.0f, 15001.0f, 30000.0f, 30001.0f}) {
    st->LastSpindleSpeed = s;
    WriteNcSpindleRampDwell(*st);
  }
  WriteNcCycleCall(*st);
  // The feed word appears only once a cycle feed is set, converted from m/min to mm/min: 1.5 gives
  // F1500.
  st->Machine.CycleFeed = 1.5f;
  WriteNcCycleCall(*st);
  WriteNcRotaryAxisDeclaration(*st);  // no rotary diameter: nothing
  st->RotaryOn = 1;
  // The block carries the radius, so a diameter of 40 is written as 20. Mode 2 gives X0 and mode 1
  // gives Y0; axis 1 writes the letter A, while axis 4 leaves a blank in its place, hence the two
  // spaces in the expected text.
  st->Machine.RotaryDiameter = 40.0f;
  st->RotaryAxis = 1;
  st->RotaryMode = 2;
  WriteNcRotaryAxisDeclaration(*st);
  st->RotaryMode = 1;
  st->RotaryAxis = 4;
  WriteNcRotaryAxisDeclaration(*st);
  // Two identical calls write $nutze1 and then $nutze2, so the number is counted in the state and
  // repeating a call is not harmless.
  WriteNcToolUseCondition(*st);
  WriteNcToolUseCondition(*st);
  TVectorRecord p{11, 1.00049f, 2.0f, 0.0f};
  WriteNcBlock(*st, "G0" + FormatXYWords(*st, p));
  TVectorRecord q{11, 1.0f, 2.0f, 0.0f};
  WriteNcBlock(*st, "L" + FormatXYWords(*st, q) + " FMAX");  // repeated position: both words anyway
  EXPECT_EQ(Buffered(*st),
            "G04 X1.5\r\nG4 X2\r\nG4 X3\r\nG4 X3\r\nG4 X4\r\nG188 G79\r\nF1500 G188 G79\r\n"
            "G115 X0 A20\r\nG115 Y0  20\r\nif $nutze1==1\r\nif $nutze2==1\r\nG0 X1 Y2\r\nL X1 Y2 FMAX\r\n");
  // The unary plus passes the value itself, so EXPECT_EQ does not bind a reference to the record's
  // field.
  EXPECT_EQ(+st->LastPos.x, 1.0f);
}

TEST(NcExtraBlocksTest, MacroVariablesOfTheCurrentTool) {
  auto st = MakeState(37);
  st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
  for (auto& t : st->ToolTable) SetToolRecordDefaults(t, 1);
  TToolRecord& tool = st->ToolTable[0];
  tool.changeStation = 3;
  tool.tipRadius = 0.1f;
  tool.ballRadius = 0.0f;
  tool.angle = 30.0f;
  tool.plungeDepth = 0.25f;
  st->ToolCount = 1;
  // The tool is found by its change station, not by its table index. With no entry at station 4
  // the writer leaves the buffer empty instead of falling back to the first tool.
  st->LastToolStation = 4;  // another tool: nothing
  WriteNcToolMacroVariables(*st);
  EXPECT_EQ(st->OutCount, 0);
  st->LastToolStation = 3;
  WriteNcToolMacroVariables(*st);
  const std::string text = Buffered(*st);
  // rfind with position 0 tests for a prefix only, which leaves the value of $Tooldia2 open. The
  // diameter is twice the tip radius: 2 * 0.1 = 0.2.
  EXPECT_EQ(text.rfind("//\r\n$Tooldia=0.2\r\n$Tooltip=0\r\n$Toolangle=30\r\n$Tooldia2=", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n$ZTIEFE=0.25\r\n"), std::string::npos) << text;
}

}  // namespace

// The strict check asks no feed of a G-code dialect only where the writer
// writes none: the check's traits and the word table must agree.
TEST(NcFeedWordTest, GcodeDialectsWithoutFeedWordsAreKnownToTheCheck) {
  for (const ncdialects::TGcodeDialect& row : ncdialects::kDialects) {
    if (!row.gcode) continue;
    auto st = MakeState(row.dialect);
    st->LastFeed = 1.2f;
    // Either trait alone is enough to expect no feed word. The comparison works both ways: a
    // dialect with a trait that writes a feed fails, and so does one without a trait that writes
    // none.
    const bool noFeed = (row.traits & (ncdialects::kFeedByControl | ncdialects::kPlanar)) != 0;
    EXPECT_EQ(FormatFeedWord(*st).empty(), noFeed) << "dialect " << row.dialect;
  }
}

}  // namespace nc_words_test
