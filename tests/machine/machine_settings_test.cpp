// The machine settings record: defaults byte for byte at their offsets, the
// presets of a type change and of the serial page, and the readers that keep
// loaded indexes and string lengths in range.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "support/param_image.h"
#include "support/param_hooks.h"

namespace machine_settings_test {

namespace {

// kU8 and kChar are read, written and sized alike. The split lets the table below show a letter
// such as 'J' as a letter.
enum TKind { kU8, kChar, kI16, kU32, kF32 };

// A double holds each uint32_t, int16_t and float exactly, so one value column serves all kinds.
// Entries such as 0.005f are written as floats so that the cast back gives the same four bytes.
struct TField {
  int offset;
  TKind kind;
  double value;
};

// Offsets into this view match the table only while the record has no padding: an int16 lies at 3
// and a float directly after it at 5.
const uint8_t* Bytes(const TMachineRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

// The values are copied out with memcpy because many offsets are odd, such as the float at 5, and
// reading through a cast pointer would be a misaligned access.
double ValueAt(const uint8_t* bytes, int offset, TKind kind) {
  switch (kind) {
    case kU8:
    case kChar: return bytes[offset];
    case kI16: {
      int16_t v;
      std::memcpy(&v, bytes + offset, 2);
      return v;
    }
    case kU32: {
      uint32_t v;
      std::memcpy(&v, bytes + offset, 4);
      return v;
    }
    case kF32: {
      float v;
      std::memcpy(&v, bytes + offset, 4);
      return v;
    }
  }
  return 0;
}

// Must agree with the sizes copied in ValueAt and put, since the overlap check counts claimed
// bytes with it.
int Width(TKind kind) { return kind == kU8 || kind == kChar ? 1 : kind == kI16 ? 2 : 4; }

// Every named field of the record outside the arrays, at its offset.
const std::vector<TField> kScalarDefaults = {
    {0, kU8, 2},       {1, kChar, 'J'},    {2, kU8, 0},        {3, kI16, 500},     {5, kF32, 1.0},
    {9, kI16, 0},      {267, kI16, 1},     {269, kI16, 0},     {271, kF32, 10.0},  {275, kF32, 6.0},
    {279, kI16, 6},    {281, kI16, 6400},  {283, kF32, 60000}, {287, kF32, 5000},  {291, kChar, 'N'},
    {292, kChar, 'N'}, {293, kChar, 'J'},  {294, kF32, 1.0},   {298, kChar, 'N'},  {299, kF32, 0.005f},
    {303, kF32, 480},  {307, kF32, 300},   {311, kF32, 60},    {315, kF32, 360},   {319, kF32, 0.01f},
    {323, kF32, 0.01f}, {327, kF32, 0.01f}, {331, kF32, 0.01f}, {335, kChar, 'J'}, {336, kF32, 0},
    {340, kF32, 0},    {344, kChar, 'J'},  {345, kF32, 0},     {349, kF32, 0},     {353, kF32, 0},
    {357, kF32, 0},    {361, kF32, 1.0},   {365, kChar, 'X'},  {366, kChar, 'Y'},  {367, kChar, 'Z'},
    {368, kChar, 'A'}, {369, kU8, 1},      {370, kU32, 9600},  {374, kChar, 'E'},  {375, kU8, 1},
    {376, kU8, 7},     {377, kU8, 1},      {378, kU8, 0},      {395, kU8, 3},      {396, kChar, 'J'},
    {397, kF32, 50},   {401, kF32, 0.1f},  {405, kF32, 1.0},   {409, kChar, 'N'},  {410, kF32, 0},
    {414, kF32, 0},    {418, kF32, 0},     {422, kF32, 2.0},   {426, kChar, 'N'},  {427, kI16, 1},
    {429, kI16, 1},    {431, kI16, 1},     {433, kI16, 1},     {435, kF32, 0},     {2815, kChar, 'K'},
    {2816, kChar, 'R'}, {2817, kF32, 0},   {2821, kF32, 0},    {2825, kF32, 0},    {2829, kF32, 0},
    {2833, kF32, 1.0}, {2837, kF32, 0},    {2841, kF32, 0},    {2845, kF32, 0},    {2849, kF32, 90.0},
    {2853, kU8, 1},    {3894, kChar, 'N'}, {3895, kF32, 0},    {3899, kF32, 0},    {3903, kI16, 1},
    {3905, kI16, 1},   {3907, kU8, 0},     {3908, kI16, 0},    {3910, kChar, 'N'}, {3911, kI16, 0},
    {3913, kChar, 'J'}, {3914, kChar, 'N'}, {3915, kChar, 'J'}, {3916, kF32, 20},  {3920, kF32, 40},
    {3924, kU8, 1},    {3925, kChar, 'N'}, {3926, kChar, 'N'}, {3927, kChar, 'J'}, {3928, kF32, 1.0},
    {3932, kChar, 'N'}, {3933, kChar, 'J'}, {3934, kChar, 'N'}, {3935, kChar, 'N'}, {3936, kF32, 0.5f},
    {3940, kChar, 'N'}, {3941, kChar, 'N'}, {3942, kF32, 1000}, {3946, kF32, 0},   {4046, kF32, 0},
    {4050, kF32, 0},   {4054, kF32, 0},    {4058, kF32, 100},  {4062, kF32, 0},    {4066, kF32, 0},
    {4070, kF32, 0},   {4074, kChar, 'J'},
};

// The whole expected block: the scalar table, the strings and the arrays.
std::vector<uint8_t> ExpectedDefaults() {
  // 4075 is the last table offset, 4074, plus its one byte. Whatever is not written below is
  // expected to be zero, including the unused tails of the strings.
  std::vector<uint8_t> bytes(4075, 0);
  // The inverse of ValueAt: it narrows the double to the field's own type first, so that the bytes
  // stored are those of that type.
  auto put = [&bytes](int offset, TKind kind, double value) {
    switch (kind) {
      case kU8:
      case kChar: bytes[offset] = uint8_t(value); break;
      case kI16: {
        int16_t v = int16_t(value);
        std::memcpy(&bytes[offset], &v, 2);
        break;
      }
      case kU32: {
        uint32_t v = uint32_t(value);
        std::memcpy(&bytes[offset], &v, 4);
        break;
      }
      case kF32: {
        float v = float(value);
        std::memcpy(&bytes[offset], &v, 4);
        break;
      }
    }
  };
  for (const TField& f : kScalarDefaults) put(f.offset, f.kind, f.value);
  const std::string output = "AUSGABE.TXT";
  // Strings are a length byte followed by the characters, without a terminator. Here 11 holds the
  // length and the text starts at 12; the next scalar, at 267, leaves room for 255 characters.
  bytes[11] = uint8_t(output.size());
  std::memcpy(&bytes[12], output.data(), output.size());
  // Length byte 15, then fifteen '1' characters at 380 to 394, which ends right before the scalar
  // at 395.
  bytes[379] = 15;
  std::memset(&bytes[380], '1', 15);
  // t counts from 1: place 1 gives 435 + 24 = 459 and place 99 gives 2811, whose four bytes end
  // before the scalar at 2815. Starting at t = 0 would overwrite the travel height at 435.
  for (int t = 1; t <= 99; ++t) put(435 + 24 * t, kF32, 1.0);  // place lengths
  for (int n = 0; n < 20; ++n) {
    // Twenty entries of 52 bytes: the last starts at 3842 and ends at 3893, one byte before the
    // scalar at 3894.
    const int at = 2854 + 52 * n;
    put(at + 8, kF32, 1.5);
    bytes[at + 12] = 'N';
    bytes[at + 13] = 'N';
  }
  // The last float in each of three 16-byte groups, at 4010, 4026 and 4042. The third group ends
  // right before the scalar at 4046.
  put(3998 + 12, kF32, 30);
  put(3998 + 28, kF32, 150);
  put(3998 + 44, kF32, -90);
  return bytes;
}

TEST(MachineSettings, DefaultsAreByteExactAtEveryOffset) {
  TMachineRecord r;
  // A non-zero filler, so that a byte the defaults leave unset differs from the expected value
  // instead of passing as a zero.
  std::memset(&r, 0xAB, sizeof r);
  SetMachineDefaults(r);
  const std::vector<uint8_t> expected = ExpectedDefaults();
  // This pass goes first because it reports a wrong field by offset and value. It tolerates tiny
  // float differences, which the byte loop after it does not.
  for (const TField& f : kScalarDefaults) {
    EXPECT_FLOAT_EQ(ValueAt(Bytes(r), f.offset, f.kind), f.value) << "offset " << f.offset;
  }
  // Also covers the strings, the arrays and the bytes expected to be zero. ASSERT stops at the
  // first difference, so one shifted field does not print thousands of lines.
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(Bytes(r)[i], expected[i]) << "byte " << i;
  }
  // The scalar table covers every byte it claims exactly once.
  std::vector<int> claimed(4075, 0);
  for (const TField& f : kScalarDefaults) {
    for (int i = 0; i < Width(f.kind); ++i) ++claimed[size_t(f.offset + i)];
  }
  // A count of 2 means two table rows overlap or repeat an offset. 0 is accepted, because the
  // strings and arrays are not in the table.
  for (int i = 0; i < 4075; ++i) ASSERT_LE(claimed[size_t(i)], 1) << "byte " << i;
}

TEST(MachineSettings, ToolLengthsLieAtTheirPlacesAndNotOnTheTravelHeight) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.toolChangeTravelZ = 7.0f;
  r.toolPlaces[0].length = 11.0f;
  r.toolPlaces[98].length = 99.0f;
  // Index 0 is place 1, hence 435 + 24 * 1 = 459, and index 98 is 435 + 24 * 99 = 2811. The three
  // values differ, so a write to a neighbouring slot shows.
  EXPECT_FLOAT_EQ(ValueAt(Bytes(r), 459, kF32), 11.0);
  EXPECT_FLOAT_EQ(ValueAt(Bytes(r), 2811, kF32), 99.0);
  EXPECT_FLOAT_EQ(ValueAt(Bytes(r), 435, kF32), 7.0);
}

TEST(MachineSettings, FreshParameterFileHoldsTheMachineDefaultsInBlock22) {
  torvtest::TZeroedParamImage image;
  image.Install();
  FillParamDefaults();
  TMachineRecord r;
  ReadMachineRecord(r);
  // The image is taken out again before the comparison, so the result of the check cannot affect
  // the restoring.
  image.Restore();
  const std::vector<uint8_t> expected = ExpectedDefaults();
  EXPECT_EQ(0, std::memcmp(&r, expected.data(), expected.size()));
}

// The expected record after the change. An entry equal to the start value set in the loop means
// that the preset leaves the field alone: 9 to 10 keeps Z at 44 and step A at 0.5 while step X
// becomes 0.01.
struct TTypePresetCase {
  uint8_t from, to;
  float maxFeed, speedMax, speedMin, workX, workY, workZ, stepX, stepA;
  uint32_t baud;
  char axisY;
};

TEST(MachineSettings, TypeChangeAppliesThePresetsOfTheNewType) {
  // Start values that no preset has, so an untouched field shows.
  const std::vector<TTypePresetCase> cases = {
      {2, 4, 1.5f, 111, 11, 222, 333, 44, 0.001f, 0.001f, 19200, 'y'},
      {2, 8, 3.6f, 60000, 5000, 222, 333, 44, 0.01f, 0.01f, 19200, 'Y'},
      {2, 9, 6.0f, 30000, 8000, 407, 305, 42.5f, 0.01f, 0.01f, 19200, 'Y'},
      {9, 10, 3.0f, 15000, 4000, 305, 205, 44, 0.01f, 0.5f, 9600, 'Y'},
      {2, 6, 1.5f, 111, 11, 222, 333, 44, 0.5f, 0.5f, 4800, 'Y'},
  };
  for (const TTypePresetCase& c : cases) {
    TMachineRecord r;
    SetMachineDefaults(r);
    // Written directly rather than through ChooseMachineType, so that no preset of the old type
    // runs first.
    r.machineType = c.from;
    r.maxFeed = 1.5f;
    r.spindleSpeedMax = 111;
    r.spindleSpeedMin = 11;
    r.workAreaX = 222;
    r.workAreaY = 333;
    r.workAreaZ = 44;
    r.stepX = r.stepY = r.stepZ = r.stepA = 0.5f;
    r.baudRate = 4800;
    r.axisLetterX = 'x';
    // Neither 'Y' nor the 'y' of type 4 matches this start letter, so both outcomes prove a write.
    r.axisLetterY = 'z';
    r.parkAfterRun = 'N';
    EXPECT_TRUE(ChooseMachineType(r, c.to));
    SCOPED_TRACE(int(c.to));
    // The unary plus hands over a promoted copy. The macro takes references, which must not refer
    // to misaligned fields such as the baud rate at 370, and a plain uint8_t would print as a
    // character.
    EXPECT_EQ(+r.machineType, c.to);
    EXPECT_FLOAT_EQ(r.maxFeed, c.maxFeed);
    EXPECT_FLOAT_EQ(r.spindleSpeedMax, c.speedMax);
    EXPECT_FLOAT_EQ(r.spindleSpeedMin, c.speedMin);
    EXPECT_FLOAT_EQ(r.workAreaX, c.workX);
    EXPECT_FLOAT_EQ(r.workAreaY, c.workY);
    EXPECT_FLOAT_EQ(r.workAreaZ, c.workZ);
    EXPECT_FLOAT_EQ(r.stepX, c.stepX);
    EXPECT_FLOAT_EQ(r.stepA, c.stepA);
    EXPECT_EQ(+r.baudRate, c.baud);
    EXPECT_EQ(+r.axisLetterX, 'X');
    EXPECT_EQ(+r.axisLetterY, c.axisY);
    EXPECT_EQ(+r.parkAfterRun, c.to == 9 || c.to == 10 ? 'J' : 'N');
  }
}

TEST(MachineSettings, TypeChangeRules) {
  TMachineRecord r;
  SetMachineDefaults(r);
  // vhf from an engraver: every tool length 1.0.
  r.machineType = 9;
  // Differs from the default length 1.0; otherwise the checks below would pass even if nothing
  // were written.
  for (TToolPlace& p : r.toolPlaces) p.length = 5.0f;
  ChooseMachineType(r, 4);
  EXPECT_FLOAT_EQ(r.toolPlaces[0].length, 1.0f);
  EXPECT_FLOAT_EQ(r.toolPlaces[98].length, 1.0f);
  // Not from another type.
  SetMachineDefaults(r);
  r.machineType = 0;
  r.toolPlaces[3].length = 5.0f;
  ChooseMachineType(r, 4);
  EXPECT_FLOAT_EQ(r.toolPlaces[3].length, 5.0f);
  // Leaving type 1 or 3: probe height 1.0, clamping position 1 at Z 0.
  for (uint8_t from : {uint8_t(1), uint8_t(3)}) {
    // Rebuilt for each type, since the first change has already altered the probe height (default
    // 2.0) and the first clamping Z (default 1.5).
    SetMachineDefaults(r);
    r.machineType = from;
    ChooseMachineType(r, 6);
    EXPECT_FLOAT_EQ(r.toolProbeHeight, 1.0f);
    EXPECT_FLOAT_EQ(r.clampPositions[0].z, 0.0f);
    EXPECT_FLOAT_EQ(r.clampPositions[1].z, 1.5f);
  }
  SetMachineDefaults(r);
  r.machineType = 0;
  ChooseMachineType(r, 6);
  EXPECT_FLOAT_EQ(r.toolProbeHeight, 2.0f);
}

TEST(MachineSettings, ChoosingTheSameTypeChangesNothingExceptVhfAgain) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = 9;
  // The preset of type 9 is 6.0, so running the presets again would show in the byte comparison.
  r.maxFeed = 1.0f;
  TMachineRecord before = r;
  EXPECT_FALSE(ChooseMachineType(r, 9));
  EXPECT_EQ(0, std::memcmp(&r, &before, sizeof r));
  r.machineType = 4;
  r.baudRate = 4800;
  r.toolPlaces[7].length = 3.0f;
  r.stepX = 0.5f;
  // The result tells whether the type changed, not whether the record did: it is false here
  // although the baud rate and the tool lengths are rewritten.
  EXPECT_FALSE(ChooseMachineType(r, 4));
  EXPECT_EQ(+r.baudRate, 19200u);
  EXPECT_FLOAT_EQ(r.toolPlaces[7].length, 1.0f);
  EXPECT_FLOAT_EQ(r.stepX, 0.5f);  // no other preset
}

TEST(MachineSettings, SerialPresetsByType) {
  // Types 1 and 3 leave all five fields alone, while 2, 4 and 7 keep just the baud rate. For type
  // 4 the 19200 therefore comes from ChooseMachineType, not from the serial presets.
  struct TCase {
    uint8_t type;
    uint32_t baud;
    char parity;
    uint8_t stop, data, handshake;
  };
  // 4800 / 'M' / 2 / 5 / 9 stand for "unchanged".
  const std::vector<TCase> cases = {
      {0, 9600, 'E', 1, 7, 1},   {1, 4800, 'M', 2, 5, 9},   {2, 4800, 'N', 1, 8, 1},  {3, 4800, 'M', 2, 5, 9},
      {4, 4800, 'N', 1, 8, 1},   {5, 9600, 'O', 1, 8, 1},   {6, 115200, 'N', 1, 8, 3}, {7, 4800, 'N', 1, 8, 1},
      {8, 19200, 'O', 1, 8, 1},  {9, 19200, 'E', 1, 8, 1},  {10, 9600, 'N', 1, 8, 1},
  };
  for (const TCase& c : cases) {
    TMachineRecord r;
    SetMachineDefaults(r);
    r.machineType = c.type;
    r.baudRate = 4800;
    r.parity = 'M';
    r.stopBits = 2;
    r.dataBits = 5;
    r.handshake = 9;
    SetSerialPresets(r);
    SCOPED_TRACE(int(c.type));
    EXPECT_EQ(+r.baudRate, c.baud);
    EXPECT_EQ(+r.parity, c.parity);
    EXPECT_EQ(+r.stopBits, c.stop);
    EXPECT_EQ(+r.dataBits, c.data);
    EXPECT_EQ(+r.handshake, c.handshake);
  }
}

TEST(MachineSettings, ToolChangerSwitchedOffTakesZeroLengthsFromTheTable) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.toolPlaceCount = 0;
  r.toolLengthMethod = 1;
  r.toolChangerCheck = 'J';
  // The second argument is the place count before the edit; the record already holds the new one.
  // The function acts on a change from above zero to zero, here 12 to 0.
  ApplyToolChangerOff(r, 12);
  EXPECT_EQ(+r.toolLengthMethod, 3);
  EXPECT_EQ(+r.toolChangerCheck, 'N');
  EXPECT_FLOAT_EQ(r.toolPlaces[50].length, 0.0f);
  // Still off, or still on: nothing.
  SetMachineDefaults(r);
  // Not 3, so that an unwanted switch of the method would be seen.
  r.toolLengthMethod = 1;
  ApplyToolChangerOff(r, 0);
  EXPECT_EQ(+r.toolLengthMethod, 1);
  r.toolPlaceCount = 4;
  ApplyToolChangerOff(r, 12);
  EXPECT_FLOAT_EQ(r.toolPlaces[50].length, 1.0f);
}

TEST(MachineSettings, LoadedIndexesAndLengthsAreKeptInRangeWhereUsedAndStoredAsLoaded) {
  TMachineRecord r;
  SetMachineDefaults(r);
  // Tools outside 1 to 99 fall back to 1, the mark tool outside 0 to 199 to 0, and the clamping
  // position outside 1 to 20 to 1. The cases sit on both sides of these limits: 199 is kept as a
  // mark tool, 200 becomes 0.
  struct TCase {
    int16_t stored;
    int16_t tool, mark;
    uint8_t clamp;
  };
  const std::vector<TCase> cases = {
      {0, 1, 0, 1}, {1, 1, 1, 1}, {20, 20, 20, 20}, {21, 21, 21, 1}, {99, 99, 99, 1},
      {100, 1, 100, 1}, {199, 1, 199, 1}, {200, 1, 0, 1}, {-1, 1, 0, 1}, {-32768, 1, 0, 1},
  };
  for (const TCase& c : cases) {
    r.currentTool = c.stored;
    r.spindleTool = c.stored;
    r.copiesMarkTool = c.stored;
    // The cast keeps the low byte, so -1 is stored as 255 and -32768 as 0; both lie outside 1 to
    // 20 and give 1.
    r.currentClampPosition = uint8_t(c.stored);
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(UsedCurrentTool(r), c.tool);
    EXPECT_EQ(UsedSpindleTool(r), c.tool);
    EXPECT_EQ(UsedCopiesMarkTool(r), c.mark);
    // The readers return a corrected value without repairing the record, so the loaded number
    // survives.
    EXPECT_EQ(+r.currentTool, c.stored);
  }
  r.currentClampPosition = 255;
  EXPECT_EQ(UsedClampPosition(r), 1);
  EXPECT_EQ(+r.currentClampPosition, 255);
  // A length byte beyond the field reads only what the field holds.
  r.controllerFlags[0] = 255;
  // The field has room for 15 characters, so the length is cut from 255 to 15 and the default
  // flags come back whole.
  EXPECT_EQ(UsedControllerFlags(r), "111111111111111");
  EXPECT_EQ(r.controllerFlags[0], 255);
  r.driverOutputFile[0] = 255;
  // 255 is a legal length here, as the field holds that many characters. The result runs on
  // through the zero bytes after the name rather than stopping at the first one.
  EXPECT_EQ(UsedDriverOutputFile(r).size(), 255u);
  r.driverOutputFile[0] = 0;
  EXPECT_EQ(UsedDriverOutputFile(r), "");
}

}  // namespace

}  // namespace machine_settings_test
