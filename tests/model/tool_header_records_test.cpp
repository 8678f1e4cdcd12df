// The tool header records 150-158: every field written and read back at the
// edges of its range, the change station read one way, the bytes of a
// header for values in range.
#include "model/tool_header_records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tool_header_records_test {

namespace {

// Sends tools through EncodeToolHeaderRecords and back through ReadToolHeaderRecord, one record
// per call, and compares what arrives. ToolOf and SetName build the tool that goes out, NameOf and
// SameBits compare the one that comes back. A record changes only the fields it carries, so the
// receiving tool has to be filled by SetToolRecordDefaults before the first record is read.
// Further tests check how stations and block kinds are made from floats, the exact bytes of a
// header, and record types that must have no effect.
std::string NameOf(const TToolRecord& tool) {
  return std::string(reinterpret_cast<const char*>(&tool.name[1]), tool.name[0]);
}

// Byte 0 holds the length and the characters follow. The field is zeroed first so that nothing of
// an earlier name stays behind a shorter one. The longest name used here has 40 characters.
void SetName(TToolRecord& tool, const std::string& name) {
  std::memset(tool.name, 0, sizeof tool.name);
  tool.name[0] = uint8_t(name.size());
  std::memcpy(&tool.name[1], name.data(), name.size());
}

// The case tables fill this by position. All members are floats, so two values in the wrong order
// still compile.
struct TFloats {
  float shank, tip, angle, ball, feedZ, feedXY, plunge, clearance, speed, life;
};

TToolRecord ToolOf(const TFloats& f, const std::string& name, int16_t station, int16_t colour) {
  TToolRecord tool;
  // Sets the whole record, the colour included, and therefore has to come before the single
  // fields.
  SetToolRecordDefaults(tool, colour);
  tool.shankRadius = f.shank;
  tool.tipRadius = f.tip;
  tool.angle = f.angle;
  tool.ballRadius = f.ball;
  tool.feedZ = f.feedZ;
  tool.feedXY = f.feedXY;
  tool.plungeDepth = f.plunge;
  tool.clearanceHeight = f.clearance;
  tool.spindleSpeed = f.speed;
  tool.toolLifePath = f.life;
  tool.changeStation = station;
  SetName(tool, name);
  return tool;
}

// Compares bytes because == takes -0.0 and 0.0 as equal, and one of the cases sends -0.0.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Each tool goes out through the eight records and comes back: every float
// bit for bit, the first 20 name characters (blank-padded), the station,
// and the colour as the number of its packed colour value.
TEST(ToolHeaderRecords, EveryFieldTravelsAtTheEdgesOfItsRange) {
  // kTiny is the smallest float above zero, a denormal that a rounding or scaling step on the way
  // could easily lose.
  constexpr float kMax = FLT_MAX, kTiny = FLT_TRUE_MIN;
  const struct {
    const char* what;
    TFloats f;
    std::string name;
    int16_t station;
    // The header carries a colour value, not the number, so the number found on the way back can
    // differ: 16 returns as 2, 31 as 3 and 4 as 6.
    int16_t colour, colourBack;
  } kCases[] = {
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "", 0, 0, 0},
      {"the dialogs' highest", {1000, 1000, 90, 1000, 1000, 1000, 1000, 1000, 500000, 1e9f},
       "ABCDEFGHIJKLMNOPQRST", 10000, 15, 15},
      {"beyond every limit", {kMax, -kMax, -90, kTiny, -kTiny, kMax, -0.0f, kMax, -kMax, kMax},
       "1234567890", 32767, 16, 2},
      {"the lowest station", {0.001f, 0.005f, 0.1f, 0.25f, 0.8f, 1.2f, 0.3f, 0.5f, 18000, 0}, "A", -32768, 31, 3},
      {"a name of 40", {2, 0.1f, 30, 0, 1, 2, 1, 5, 24000, 100}, std::string(25, 'x') + "yyyyyyyyyyyyyyy", 1, 4, 6},
      {"an unknown colour", {2, 0, 0, 0, 1, 2, 0, 0.5f, 0, 0}, "Fraeser 11", 9999, 32, 0},
  };
  for (const auto& c : kCases) {
    const TToolRecord out = ToolOf(c.f, c.name, c.station, c.colour);
    // Zeroed because the encoder leaves some fields to its caller: x, y and z of record 154 and x
    // and y of record 155.
    TVectorRecord records[kToolHeaderRecordCount] = {};
    EncodeToolHeaderRecords(out, records);
    TToolRecord back;
    // Colour 7 is not expected in any case, so a colour that was never read back would show.
    SetToolRecordDefaults(back, 7);
    for (const TVectorRecord& r : records) ReadToolHeaderRecord(r, back);
    EXPECT_TRUE(SameBits(back.shankRadius, out.shankRadius)) << c.what;
    EXPECT_TRUE(SameBits(back.tipRadius, out.tipRadius)) << c.what;
    EXPECT_TRUE(SameBits(back.angle, out.angle)) << c.what;
    EXPECT_TRUE(SameBits(back.ballRadius, out.ballRadius)) << c.what;
    EXPECT_TRUE(SameBits(back.feedZ, out.feedZ)) << c.what;
    EXPECT_TRUE(SameBits(back.feedXY, out.feedXY)) << c.what;
    EXPECT_TRUE(SameBits(back.plungeDepth, out.plungeDepth)) << c.what;
    EXPECT_TRUE(SameBits(back.clearanceHeight, out.clearanceHeight)) << c.what;
    EXPECT_TRUE(SameBits(back.spindleSpeed, out.spindleSpeed)) << c.what;
    EXPECT_TRUE(SameBits(back.toolLifePath, out.toolLifePath)) << c.what;
    EXPECT_EQ(back.changeStation, c.station) << c.what;
    EXPECT_EQ(back.colorNumber, c.colourBack) << c.what;
    // Appending 20 blanks and cutting at 20 covers both ends: "A" becomes A and 19 blanks, and the
    // name of 40 loses its second half.
    EXPECT_EQ(NameOf(back), (c.name + std::string(20, ' ')).substr(0, 20)) << c.what;
  }
}

// One rule wherever a station is read: rounded half to even, held to the
// signed 16-bit field instead of wrapping into another station.
TEST(ToolHeaderRecords, TheChangeStationIsReadOneWay) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 40000 is held at 32767, where
  // wrapping would give 40000 - 65536 = -25536. NaN and both infinities give 0, not a limit.
  const struct {
    float z;
    int16_t station;
  } kCases[] = {{0, 0},           {1, 1},           {9999, 9999},     {10000, 10000},   {2.5f, 2},
                {3.5f, 4},        {-0.5f, 0},       {32767, 32767},   {32767.4f, 32767}, {40000, 32767},
                {65535, 32767},   {1e9f, 32767},    {-1, -1},         {-32768, -32768}, {-40000, -32768},
                {kNan, 0},        {kInf, 0},        {-kInf, 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(ChangeStationOfValue(c.z), c.station) << c.z;
    TToolRecord tool;
    SetToolRecordDefaults(tool, 0);
    // Set by hand first, so that the check below sees it being cleared.
    tool.radiusLimited = 1;
    ReadToolHeaderRecord(TVectorRecord{kRecTool8, 1, 2, c.z}, tool);
    EXPECT_EQ(tool.changeStation, c.station) << c.z;
    EXPECT_EQ(tool.radiusLimited, 0) << "record 157 clears the radius-capped mark";
  }
  // A float holds every 16-bit whole number exactly, so a station survives the way to its record
  // value and back.
  for (int16_t s : {int16_t(-32768), int16_t(-1), int16_t(0), int16_t(1), int16_t(9999), int16_t(32767)})
    EXPECT_EQ(ChangeStationOfValue(ChangeStationValue(s)), s);
}

TEST(ToolHeaderRecords, TheBlockKindIsAWholeNumberUpTo255) {
  // 255.6 gives 255 although it would round to 256, while 256 itself gives 0. The range is thus
  // judged before rounding, and the rounded result is capped at 255. Negative values and NaN give
  // 0.
  const struct {
    float x;
    uint8_t kind;
  } kCases[] = {{0, 0}, {12.6f, 13}, {33, 33}, {255.4f, 255}, {255.6f, 255}, {256, 0}, {300, 0}, {-0.1f, 0},
                {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(BlockKindOfValue(c.x), c.kind) << c.x;
    TToolRecord tool;
    SetToolRecordDefaults(tool, 0);
    ReadToolHeaderRecord(TVectorRecord{kRecTool6, c.x, 0, 6.0f}, tool);
    EXPECT_EQ(tool.switch132, c.kind) << c.x;
    // The feed in z is taken over even when x holds no valid block kind.
    EXPECT_EQ(tool.feedZ, 6.0f);
  }
}

// The bytes of a header as the path writers have always written them: a
// file written now reads the same in older hands.
TEST(ToolHeaderRecords, TheRecordsKeepTheirBytes) {
  // The name has exactly 20 characters, so both name records are filled without padding.
  const TToolRecord tool = ToolOf({2.0f, 0.1f, 30.0f, 0.5f, 0.8f, 1.2f, 0.3f, 5.0f, 18000.0f, 250.0f},
                                  "Stichel 30 Grad fein", 7, 1);
  TVectorRecord records[kToolHeaderRecordCount] = {};
  records[4] = TVectorRecord{0, 11.0f, 12.0f, 13.0f};  // 154: the caller's
  records[5] = TVectorRecord{0, 33.0f, 1.0f, 99.0f};   // 155: x and y the caller's
  // The types above start as 0 and must become 154 and 155. The 99 in z of record 155 must give
  // way to the feed of 0.8.
  EncodeToolHeaderRecords(tool, records);
  auto bytes = [](const TVectorRecord& r) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(b, b + sizeof r);
  };
  auto floats = [&](uint8_t type, float x, float y, float z) { return bytes(TVectorRecord{type, x, y, z}); };
  EXPECT_EQ(bytes(records[0]), floats(150, 2.0f, 0.1f, 30.0f));
  std::vector<uint8_t> colour = floats(151, 0.5f, 0.0f, 0.0f);
  const int32_t blue128 = 0x800000;  // colour number 1
  // Record 151 holds the colour as a 4-byte integer in the place of z: one type byte, then x at 1,
  // y at 5 and z at 9.
  std::memcpy(colour.data() + 9, &blue128, 4);
  EXPECT_EQ(bytes(records[1]), colour);
  // The length byte says 11 for ten characters because it counts the closing zero. The name is cut
  // after ten characters, which leaves the blank before "Grad" at the start of the second record.
  const std::vector<uint8_t> name1 = {152, 11, 'S', 't', 'i', 'c', 'h', 'e', 'l', ' ', '3', '0', 0};
  const std::vector<uint8_t> name2 = {153, 11, ' ', 'G', 'r', 'a', 'd', ' ', 'f', 'e', 'i', 'n', 0};
  EXPECT_EQ(bytes(records[2]), name1);
  EXPECT_EQ(bytes(records[3]), name2);
  EXPECT_EQ(bytes(records[4]), floats(154, 11.0f, 12.0f, 13.0f));
  EXPECT_EQ(bytes(records[5]), floats(155, 33.0f, 1.0f, 0.8f));
  EXPECT_EQ(bytes(records[6]), floats(156, 1.2f, 0.3f, 5.0f));
  EXPECT_EQ(bytes(records[7]), floats(157, 18000.0f, 250.0f, 7.0f));
}

// Record 154, the Z correction and every other type leave a tool as it was.
TEST(ToolHeaderRecords, OtherRecordsChangeNothing) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 5);
  SetName(tool, "Kugel");
  const TToolRecord before = tool;
  // 149 and 158 are the neighbours just outside the records that are read, and 154 lies among
  // them. The large values would show in any field that took them.
  for (uint8_t type : {uint8_t(0), uint8_t(10), uint8_t(128), uint8_t(149), uint8_t(154), uint8_t(158), uint8_t(255)})
    ReadToolHeaderRecord(TVectorRecord{type, 1e9f, -1e9f, 12345.0f}, tool);
  EXPECT_EQ(std::memcmp(&tool, &before, sizeof tool), 0);
}

}  // namespace tool_header_records_test
