// The plotter settings of parameter block 2: the defaults of a new parameter
// file byte for byte at their offsets, and the printer target turned back
// into a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "machine/plotter_settings.h"

namespace plotter_settings_test {

namespace {

// The length of bytes is also the width of the field, so a zero byte needs an explicit count, as
// in std::string(1, '\0') at offset 9; a plain literal would end at its first NUL and check
// nothing.
struct TByteField {
  int offset;
  std::string bytes;  // little-endian, as stored
};

std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string I16(int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// Builds a length byte followed by room characters, the unused ones zero: Str("PLT", 3) gives four
// bytes, a name with room 127 gives 128. The text must not be longer than room, or the string
// grows past the field.
std::string Str(const std::string& s, int room) {
  std::string b(size_t(room) + 1, '\0');
  b[0] = char(s.size());
  b.replace(1, s.size(), s);
  return b;
}

// One laser parameter set at its offset in the block.
std::vector<TByteField> LaserSet(int n) {
  // Sets are numbered from 1 and take 39 bytes each: set 1 starts at 194, set 16 at 194 + 39 * 15
  // = 779 and ends at 818, the size of the block.
  const int at = 194 + 39 * (n - 1);
  return {{at + 0, F32(1.0f)},   {at + 4, F32(1.0f)},  {at + 8, I16(1)},    {at + 10, I16(1)},
          {at + 12, F32(15.0f)}, {at + 16, "\x01"},     {at + 17, F32(0)},   {at + 21, I16(3000)},
          {at + 23, F32(50.0f)}, {at + 27, I16(100)},   {at + 29, I16(5000)}, {at + 31, F32(0.5f)},
          {at + 35, std::string("\x01\x01\x00\x00", 4)}};
}

class PlotterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parameter image is global, so each test gets a zeroed one of its own and TearDown puts
    // the earlier pointer back.
    saved_ = ParamImage;
    ParamImage = new TParameterImage{};
  }
  void TearDown() override {
    delete ParamImage;
    ParamImage = saved_;
  }
  static std::string Block() {
    std::string b(818, '\0');
    GetParamBlock(2, b.data(), 818);
    return b;
  }
  TParameterImage* saved_ = nullptr;
};

TEST_F(PlotterSettingsTest, DefaultsStandAtTheirOffsetsAndEveryOtherByteIsZero) {
  // With the image filled with 0x5A, a byte the defaults leave unwritten shows up as 90 and can't
  // pass for a zero.
  std::memset(ParamImage->bytes, 0x5A, sizeof ParamImage->bytes);
  WritePlotterSettingsDefaults();
  std::vector<TByteField> fields = {
      {0, "\x02"},           {1, I32(9600)},        {5, "N"},           {6, "\x02"},
      {7, "\x08"},           {8, "\x02"},           {9, std::string(1, '\0')}, {10, F32(0.025f)},
      {14, F32(38.1f)},      {18, I16(0)},          {20, I16(0)},       {22, " "},
      {23, Str("PLT", 3)},   {27, F32(0)},          {31, F32(0)},       {35, F32(0)},
      {39, "J"},             {40, "JJN"},           {43, I16(0)},       {45, I16(11)},
      {47, I16(11)},         {49, "\x01"},          {50, "J"},          {51, "N"},
      {52, I16(-999)},       {54, Str("Roland EGX-350", 127)},          {182, I16(1)},
      {184, F32(0)},         {188, F32(0)},         {192, I16(1)},
  };
  for (int n = 1; n <= 16; ++n)
    for (const TByteField& f : LaserSet(n)) fields.push_back(f);
  const std::string block = Block();
  std::string expected(818, '\0');
  // Each field replaces as many bytes as it brings, so expected keeps its 818 bytes and the later
  // offsets stay right.
  for (const TByteField& f : fields) expected.replace(size_t(f.offset), f.bytes.size(), f.bytes);
  for (size_t i = 0; i < 818; ++i) EXPECT_EQ(int(uint8_t(block[i])), int(uint8_t(expected[i]))) << "byte " << i;
}

TEST_F(PlotterSettingsTest, ThePrinterTargetBecomesAFileAndOthersStay) {
  const struct {
    char before, after;
  } cases[] = {{'D', 'J'}, {'J', 'J'}, {'N', 'N'}};
  for (const auto& c : cases) {
    TPlotterSettings s;
    MakePlotterSettingsDefaults(s);
    s.OutputTarget = c.before;
    // ResetPrinterTarget takes no settings, so the letter has to be stored before the call and
    // loaded again after it.
    StorePlotterSettings(s);
    ResetPrinterTarget();
    LoadPlotterSettings(s);
    EXPECT_EQ(s.OutputTarget, c.after) << c.before;
  }
}

// A printer name is kept within its 127 characters; a longer one is cut.
TEST_F(PlotterSettingsTest, PrinterNameKeepsAtMost127Characters) {
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  SetPlotterText(s.PrinterName, kPrinterNameMax, std::string(200, 'x'));
  EXPECT_EQ(PlotterText(s.PrinterName, kPrinterNameMax), std::string(127, 'x'));
  // The check catches a text written past the room of the name. The braces copy the field, so
  // EXPECT_EQ binds its reference to the copy and not to the member.
  EXPECT_EQ(int16_t{s.LaserType}, 1) << "the next field is untouched";
}

}  // namespace

}  // namespace plotter_settings_test
