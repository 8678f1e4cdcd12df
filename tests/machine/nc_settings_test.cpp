// The NC settings block: its default image byte for byte, the dialect
// captions and records, the file extensions of every dialect.
#include "machine/nc_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/param_file.h"
#include "frame/system_services.h"
#include "support/param_hooks.h"
#include "support/work_folder.h"

namespace nc_settings_test {

namespace {

// Captions and default extensions of dialects 0..99 and their default
// tool-change codes, as the dialect table of the NC output lists them (DOS
// code page; dialect 0 has the user extension, "TXT" by default).
const char* const kCaptions[100] = {
    "DIN / ISO",
    "HEIDENHAIN DIN/ISO",
    "K\x99RNER",
    "EBERLE",
    "BOSTOMATIC",
    "Kuhlmann FDIN",
    "DECKEL Dialog11",
    "ANDRONIC",
    "HEIDENHAIN Cont12",
    "isel-Zwischenformat",
    "DIGMA-PC",
    "MAHO-PHILIPS 432",
    "ALLEN BRADLEY",
    "MOVTEC",
    "HECKERT",
    "BENCHMAN 4000",
    "M\x82" "canum\x82ric",
    "WABECO",
    "Proteo FAGOR 8050M",
    "DIGMA PC HSM4",
    "Eckelmann (ME)",
    "VENTURE",
    "HEIDENHAIN Dialog",
    "Walter-Seibu",
    "FANUC O-MD",
    "MultiCam",
    "MaxNC",
    "ROTEX / Mitsubishi",
    "Mazak Bearbeitungsz.",
    "K\x99" "BLER CNC bis 1990",
    "FIDIA no TOOL",
    "Cobalm IDEA Plus",
    "Mazak Drehm.Mark 1-3",
    "FIDIA",
    "Siemens 8M",
    "Siemens 8M Unterprog.",
    "Siemens 840D-LANG",
    "BES-Grav",
    "FANUC O-MA Drahterod.",
    "Eckelmann MAchsen(ME)",
    "R\x94" "ders RMS6 Gravur",
    "AutoGrav",
    "FANUC / HITACHI SEIKI",
    "FADAL VMC4020HT",
    "KUKA Roboter",
    "FlexiCAM",
    "Graviersteuerung V4",
    "HEIDENH.DIALOG TNC407",
    "KOSY - MAX Computer",
    "BOSCH CC220",
    "CHARLYROBOT GPilote",
    "Siemens 810",
    "SELCA ISPER",
    "MAHO MH600",
    "HEID.Dial. HermleC800",
    "Eckelmann-NCMind",
    "isel-Knotenpkt.MM2000",
    "MACH 2/3/4 Mitsubishi",
    "WinPC-NC / PC-NC",
    "Eckelmann PASO",
    "Mazak M2 UP",
    "Kitamura Mycenter-5x",
    "FAGOR LNC500 Ch.Liang",
    "Andronic/8V Mikromat",
    "Siemens 840D-Unterpr.",
    "MACH 8 - Mitsubishi",
    "Eckelmann FLEXICAM C.",
    "Philips 3000",
    "Heidenh.Dial. iTNC530",
    "Heidenh.Dial. TNC426",
    "Heidenh.Dial. TNC150",
    "Heidenh.Dial. TNC155",
    "Siemens 840D-Standard",
    "Heid.Dia.T426 Auto.WW",
    "Spinner PD Umfang840D",
    "Spinner PD Stirn 840D",
    "BEAMICON",
    "ANDRONIC KM2060",
    "K\x99RNER (Bohrzyklen)",
    "S&H CNC",
    "XENETECH (INCH)",
    "Multicam G41/42",
    "Step Four",
    "Portatec-S840D",
    "OKUMA OSP-U100M",
    "ME HAAS",
    "Mach3 Fr\x84smaschine",
    "DECKEL FP3NC",
    "Portatec Eckelmann EC",
    "Mazak Mazatrol U-Prog",
    "FANUC Ser.31i Mod.A5",
    "Eckelm.PASO ECCPU 502",
    "PNC1 / Sicom 3000",
    "HEIDENHAIN TNC320 o.Z",
    "PowerCut",
    "VicCam",
    "AXYZ",
    "Maho MH600-432",
    "DECKEL Dialog4 (86)",
    "Heidenh.iTNC530-DMU50",
};
// Each entry is the complete suffix with its dot, so an empty entry (12 and 62) means that not
// even a dot is returned. Entry 0 holds only while the stored user extension is "TXT".
const char* const kExtensions[100] = {
    ".TXT",  // 0
    ".DNC",  // 1
    ".PGM",  // 2
    ".NC",  // 3
    ".TXT",  // 4
    ".PRG",  // 5
    ".NC",  // 6
    ".ISO",  // 7
    ".ISO",  // 8
    ".NCP",  // 9
    ".ISO",  // 10
    ".TXT",  // 11
    "",  // 12
    ".NC",  // 13
    ".TXT",  // 14
    ".TXT",  // 15
    ".ISO",  // 16
    ".ISO",  // 17
    ".TXT",  // 18
    ".ISO",  // 19
    ".DIN",  // 20
    ".CNC",  // 21
    ".HNC",  // 22
    ".TXT",  // 23
    ".TXT",  // 24
    ".CNC",  // 25
    ".T",  // 26
    ".TXT",  // 27
    ".EIA",  // 28
    ".CNC",  // 29
    ".TXT",  // 30
    ".SBL",  // 31
    ".EIA",  // 32
    ".TXT",  // 33
    ".DID",  // 34
    ".DID",  // 35
    ".MPF",  // 36
    ".DIN",  // 37
    ".TXT",  // 38
    ".DIN",  // 39
    ".ROD",  // 40
    ".NC",  // 41
    ".TXT",  // 42
    ".NC",  // 43
    ".TXT",  // 44
    ".CNC",  // 45
    ".TXT",  // 46
    ".H",  // 47
    ".KNC",  // 48
    ".TXT",  // 49
    ".ISO",  // 50
    ".MPF",  // 51
    ".DAT",  // 52
    ".TXT",  // 53
    ".H",  // 54
    ".DIN",  // 55
    ".NC",  // 56
    ".PRG",  // 57
    ".NC",  // 58
    ".DIN",  // 59
    ".EIA",  // 60
    ".ISO",  // 61
    "",  // 62
    ".HS1",  // 63
    ".SPF",  // 64
    ".PRG",  // 65
    ".DIN",  // 66
    ".NC",  // 67
    ".H",  // 68
    ".H",  // 69
    ".NC",  // 70
    ".NC",  // 71
    ".MPF",  // 72
    ".H",  // 73
    ".MPF",  // 74
    ".MPF",  // 75
    ".TXT",  // 76
    ".ISO",  // 77
    ".PGM",  // 78
    ".GIO",  // 79
    ".CNC",  // 80
    ".CNC",  // 81
    ".S4G",  // 82
    ".MPF",  // 83
    ".MIN",  // 84
    ".TXT",  // 85
    ".TAP",  // 86
    ".TXT",  // 87
    ".DIN",  // 88
    ".EIA",  // 89
    ".TAP",  // 90
    ".DIN",  // 91
    ".NC",  // 92
    ".H",  // 93
    ".CNC",  // 94
    ".NC",  // 95
    ".TXT",  // 96
    ".TXT",  // 97
    ".TAP",  // 98
    ".H",  // 99
};
// Expected first byte of each dialect record, indexed by dialect. ExpectedDefaults copies it to
// record offset 0, so an added or dropped value would shift the code of every later dialect.
const uint8_t kCodes[100] = {1, 1, 3, 3, 3, 2, 1, 1, 3, 3, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The default block, built field by field at the documented offsets.
struct TImage {
  // Starts as zeros, so a byte that no setter touches is expected to be zero too. That includes
  // the unused tail of each text field, which makes leftovers behind a short text show up as a
  // difference.
  std::vector<uint8_t> b = std::vector<uint8_t>(6639, 0);
  void Byte(int o, uint8_t v) { b[o] = v; }
  // Copies with memcpy because the block is packed: words stand at odd offsets such as 33 and 35,
  // where a cast pointer would be misaligned.
  void Word(int o, int16_t v) { std::memcpy(&b[o], &v, 2); }
  void Long(int o, int32_t v) { std::memcpy(&b[o], &v, 4); }
  void Float(int o, float v) { std::memcpy(&b[o], &v, 4); }
  // Stores a length byte followed by the characters, without a terminator. The caller must keep
  // the text within its field, since nothing here cuts it: "TXT" at 1850 fills 1850 to 1853 and
  // the next field begins at 1854.
  void Str(int o, const std::string& s) {
    b[o] = static_cast<uint8_t>(s.size());
    std::memcpy(&b[o + 1], s.data(), s.size());
  }
};

// Builds the expected image from offsets alone, without using TNcSettings, so a moved or resized
// member in the structure shows up as a difference. The root argument is the drive root that the
// five folder fields should hold.
std::vector<uint8_t> ExpectedDefaults(const std::string& root) {
  // Offset and value of each byte, word and float field.
  constexpr std::pair<int, uint8_t> kBytes[] = {{32, 1}, {1586, 1}, {1587, 2}, {1592, 1}, {1593, 1}};
  // Entries with the value 0 leave the zeroed image unchanged; they record where a field lies and
  // that its default is zero.
  constexpr std::pair<int, int16_t> kWords[] = {{33, 0},    {35, 10},  {37, 4},    {1580, 16},
                                                {1582, 0},  {1584, 1}, {1588, 0},  {1590, 1}};
  // The last float takes bytes 6635 to 6638 and so ends the block of 6639 bytes exactly.
  constexpr std::pair<int, float> kFloats[] = {{20, 10.0f}, {24, 10.0f}, {6635, 0.0f}};
  TImage m;
  for (const auto& [o, v] : kBytes) m.Byte(o, v);
  for (const auto& [o, v] : kWords) m.Word(o, v);
  for (const auto& [o, v] : kFloats) m.Float(o, v);
  m.Long(39, 999999);
  m.Str(300, "C:\\Programme\\VazEzuz\\EtOpen.EXE");
  // These text fields are 256 bytes apart, a length byte and up to 255 characters. The last one
  // runs from 1594 to 1849, right up to the extension field.
  for (int o : {556, 812, 1068, 1324, 1594}) m.Str(o, root);
  m.Str(1850, "TXT");
  m.Str(1854, "G90 G40 G17");
  m.Str(1871, "%");
  // The 101 dialects: a caption each and a record of 25 bytes.
  for (int d = 0; d <= 100; ++d) {
    // Slot 100 has no caption, but the resize below still turns it into 21 blanks, so its length
    // byte is 21 and not 0.
    std::string caption = d < 100 ? kCaptions[d] : "";
    caption.resize(21, ' ');
    // A caption takes 22 bytes, the length and 21 characters. The 101 captions need 2222 bytes, so
    // they end at 1888 + 2222 = 4110, where the records begin.
    m.Str(1888 + 22 * d, caption);
    // 101 records of 25 bytes take 2525 bytes and end at 6635, the offset of the closing float.
    // Dialect 39, for example, has its record at 4110 + 975 = 5085.
    const int r = 4110 + 25 * d;
    m.Byte(r + 0, d < 100 ? kCodes[d] : d == 100 ? 1 : 3);
    // Dialects 8, 39 and 60 differ from the common values in the bytes at record offsets 1 to 3;
    // dialect 39 differs in all three.
    m.Byte(r + 1, d == 8 ? 3 : d == 39 ? 4 : 1);
    m.Byte(r + 2, d == 39 ? 3 : d == 60 ? 4 : 2);
    m.Byte(r + 3, d == 39 ? 1 : 0);
    for (const auto& [o, v] : {std::pair<int, uint8_t>{4, 1}, {23, 1}, {24, 2}}) m.Byte(r + o, v);
    // The four floats fill record offsets 5 to 20. Offsets 21 and 22 are written by neither loop
    // and are therefore expected to be zero.
    for (const auto& [o, v] : {std::pair<int, float>{5, 1.0f}, {9, 1.0f}, {13, 1.0f}, {17, 0.0f}}) m.Float(r + o, v);
  }
  return m.b;
}

// Returns an empty text when the images agree, so a test can compare with "" and a failure prints
// the offset and both values. The actual buffer must hold at least as many bytes as the expected
// one, because its length is not passed.
std::string FirstDifference(const std::vector<uint8_t>& expected, const uint8_t* actual) {
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual[i])
      return "offset " + std::to_string(i) + ": expected " + std::to_string(expected[i]) + ", got " +
             std::to_string(actual[i]);
  return "";
}

class NcSettingsTest : public ::testing::Test {
 protected:
  // Gives each test its own parameter image, so settings stored by one test cannot reach the next.
  // Deleting first also covers an image left by other code, and a null pointer is harmless here.
  void SetUp() override {
    delete ParamImage;
    ParamImage = new TParameterImage{};
  }
  void TearDown() override {
    delete ParamImage;
    // The pointer must be cleared, or the delete in the next SetUp would free the same image
    // twice.
    ParamImage = nullptr;
  }
  TNcSettings settings_{};
};

TEST_F(NcSettingsTest, DefaultsMatchTheDocumentedImageByteForByte) {
  // The folder passed in is longer than the root expected below: only "C:\" of it may arrive in
  // the folder fields.
  MakeNcSettingsDefaults(settings_, "C:\\TORV\\");
  EXPECT_EQ(FirstDifference(ExpectedDefaults("C:\\"), reinterpret_cast<const uint8_t*>(&settings_)), "");
}

TEST_F(NcSettingsTest, ParameterFileDefaultsHoldTheNcBlock) {
  torvtest::TWorkFolder work;
  FillParamDefaults();
  std::vector<uint8_t> block(6639);
  // Block 14 is the NC settings block; the same number locates the extension field in a later
  // test.
  GetParamBlock(14, block.data(), 6639);
  // The first three characters of the program folder are the drive root, as in "C:\", so the
  // expectation follows the drive the test runs on.
  const std::string root = plat::ProgramFolder().substr(0, 3);
  EXPECT_EQ(FirstDifference(ExpectedDefaults(root), block.data()), "");
}

TEST_F(NcSettingsTest, AngleInputReadsTheRotaryDiameterField) {
  MakeNcSettingsDefaults(settings_, "C:\\");
  settings_.RotaryDiameter = 40.0f;
  // LoadAngleInputSetting takes no argument and works from the stored parameters, so the changed
  // diameter has to be stored before the call.
  StoreNcSettings(settings_);
  LoadAngleInputSetting();
  EXPECT_EQ(AngleInputDiameter, 40.0f);
}

TEST_F(NcSettingsTest, ExtensionOfEveryDialect) {
  MakeNcSettingsDefaults(settings_, "C:\\");
  StoreNcSettings(settings_);
  for (int16_t d = 0; d < 100; ++d) EXPECT_EQ(GetNcFileExtension(d), kExtensions[d]) << "dialect " << d;
  EXPECT_EQ(GetNcFileExtension(100), ".TXT");  // the generic dialect: as dialect 0
  EXPECT_EQ(GetNcFileExtension(12), "");
  EXPECT_EQ(GetNcFileExtension(62), "");
  EXPECT_EQ(GetNcFileExtension(26), ".T");
  EXPECT_EQ(GetNcFileExtension(47), ".H");
}

TEST_F(NcSettingsTest, UserExtensionIsCutToThreeCharacters) {
  struct TCase {
    std::string stored;
    uint8_t storedLength;
    std::string expected;
  };
  // The second case claims four characters where the field has room for three. The empty case
  // expects a lone dot, unlike dialects 12 and 62, which give no text at all.
  const TCase cases[] = {{"NCP", 3, ".NCP"}, {"ABCD", 4, ".ABC"}, {"", 0, "."}, {"AB", 2, ".AB"}};
  for (const TCase& c : cases) {
    // Restores the defaults for each case, so characters from the case before cannot remain in the
    // field.
    MakeNcSettingsDefaults(settings_, "C:\\");
    StoreNcSettings(settings_);
    // A foreign file may store a longer text than three characters: the
    // length byte is followed by the extension field's three bytes and the
    // start block text's length.
    uint8_t* field = ParamImage->bytes + GetParamBlockOffset(14) + 1850;
    field[0] = c.storedLength;
    // Copies three bytes at most, so the neighbouring length byte at 1854 stays intact. With
    // "ABCD" a reader that trusted the length 4 would append that byte, 11 for "G90 G40 G17", to
    // ".ABC".
    std::memcpy(field + 1, c.stored.data(), std::min<size_t>(c.stored.size(), 3));
    EXPECT_EQ(GetUserNcExtension(), c.expected) << c.stored;
    EXPECT_EQ(GetNcFileExtension(0), c.expected) << c.stored;
  }
}

TEST_F(NcSettingsTest, CaptionsArePaddedAndTheGenericSlotIsUsedForHighCodes) {
  MakeNcSettingsDefaults(settings_, "C:\\");
  // Six characters and 15 blanks make the full width of 21; the caption of dialect 39 below fills
  // it without padding.
  EXPECT_EQ(GetDialectCaption(settings_, 2), std::string("K\x99RNER") + std::string(15, ' '));
  EXPECT_EQ(GetDialectCaption(settings_, 39), "Eckelmann MAchsen(ME)");
  EXPECT_FALSE(GetDefaultDialectCaption(46).empty());
  EXPECT_FALSE(GetDefaultDialectCaption(86).empty());
  // The default code in slot 100 is 1, so finding 4 for dialect 250 proves that high codes read
  // this very record and not a fresh default.
  settings_.DialectRecords[100].ToolChangeCode = 4;
  EXPECT_EQ(GetDialectRecord(settings_, 100).ToolChangeCode, 4);
  EXPECT_EQ(GetDialectRecord(settings_, 250).ToolChangeCode, 4);
  EXPECT_EQ(GetDialectRecord(settings_, 39).SimpleForm, 1);
}

}  // namespace

}  // namespace nc_settings_test
