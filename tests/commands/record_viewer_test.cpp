// The record viewer's list lines and its edit texts read back.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/record_viewer.h"

namespace record_viewer_test {

namespace {
TVectorRecord Rec(uint8_t t, float x, float y, float z = 0) { return TVectorRecord{t, x, y, z}; }
TVectorRecord Text(uint8_t t, const char* s) {
  TVectorRecord r{t, 0, 0, 0};
  char bytes[12] = {};
  std::strncpy(bytes, s, sizeof bytes);
  std::memcpy(&r.x, bytes, 4);
  std::memcpy(&r.y, bytes + 4, 4);
  std::memcpy(&r.z, bytes + 8, 4);
  return r;
}
float IntBits(int32_t i) {
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}
}  // namespace

TEST(RecordViewerLines, EachTypeShowsItsColumns) {
  const struct {
    TVectorRecord r;
    const char* line;
  } cases[] = {
      {Rec(10, 12.5f, -3, 0), "PE  12.500  -3.000  0"},
      {Rec(10, 1, 2, -905), "PE   1.000   2.000  KrP"},
      {Rec(10, 1, 2, -917), "PE   1.000   2.000  AkE"},
      {Rec(10, 1, 2, -900), "PE   1.000   2.000 -900.0"},
      {Rec(11, 1234.5678f, 0, 1.25f), "PA 1234.56   0.000  1.250"},
      {Rec(12, 0, 0, -2), "P3   0.000   0.000 -2.000"},
      {Rec(131, 0.5235988f, 1.5707964f, 0), "W5  30.000  90.000  0"},
      {Rec(7, 1, 0, IntBits(16)), "O3   1.000   0.000      16"},
      {Rec(1, 0, 0, IntBits(3)), "R0   0.000   0.000       3"},
      {Rec(157, 12000, 0, 1), "T8   12000   0.000  1.000"},
      {Text(152, "FRAESER3"), "T3   \"FRAESER\""},
      {Rec(128, 3, 0), "Bl   3.000   0.000  0"},
      {Rec(42, 1, 1), "42   1.000   1.000  0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatViewerLine(c.r), c.line) << int(c.r.type);
}

TEST(RecordViewerEdits, TheTextChoosesTheNewRecord) {
  EXPECT_EQ(ViewerEditText(Rec(12, 1, 2, 3)), "P3 =     1.0000     2.0000     3.0000");
  EXPECT_EQ(ViewerEditText(Rec(10, -5, 6)), "PE =    -5.0000     6.0000");
  const struct {
    const char* text;
    bool changed;
    TVectorRecord after;
  } cases[] = {
      {"PE 5 6", true, Rec(10, 5, 6, 0)},
      {"pa = 1.5 -2", true, Rec(11, 1.5f, -2, 0)},
      {"P3 = 7 8 -9", true, Rec(12, 7, 8, -9)},
      {"P3 = 7 8", false, Rec(12, 1, 2, 3)},
      {"PE 5", false, Rec(12, 1, 2, 3)},
      {"XX 1 2 3", false, Rec(12, 1, 2, 3)},
      {"PE 1e300 2", false, Rec(12, 1, 2, 3)},
  };
  for (const auto& c : cases) {
    TVectorRecord r = Rec(12, 1, 2, 3);
    EXPECT_EQ(ParseViewerEdit(c.text, r), c.changed) << c.text;
    EXPECT_EQ(r.type, c.after.type) << c.text;
    EXPECT_EQ(r.x, c.after.x) << c.text;
    EXPECT_EQ(r.y, c.after.y) << c.text;
    EXPECT_EQ(r.z, c.after.z) << c.text;
  }
}

}  // namespace record_viewer_test
