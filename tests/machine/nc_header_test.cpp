// The head of an NC program: comment lines per dialect, the reset of the
// last position, the set-up sections of the G-code dialects and the
// hand-over to the record loop. The date and time come from a fixed clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "frame/messages.h"
#include "machine/nc_blocks.h"
#include "machine/nc_fixed_clock.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_test_support.h"
#include "support/work_folder.h"
#include "machine/nc_settings.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"

namespace nc_header_test {

namespace {

using nctest::Buffered;

// The DOS code page letters of the program's own texts as the NC file
// holds them (Windows code page).
std::string Win(std::string t) {
  // Three bytes are replaced: 0x81 by 0xFC, 0x84 by 0xE4 and 0x94 by 0xF6, the small umlauts.
  // Other bytes come through as they are, so a program text with a capital umlaut or a sharp s
  // would need a further case here if the writer converts it. The argument is taken by value,
  // which leaves the caller's string alone.
  for (char& c : t) {
    if (c == '\x81') c = '\xFC';
    else if (c == '\x84') c = '\xE4';
    else if (c == '\x94') c = '\xF6';
  }
  return t;
}

// Gives each test a fixed clock, an open message file and helpers that build a job and the text
// expected for it; the tests then compare that text with the output buffer. A failed assertion in
// SetUp makes GoogleTest skip the test body, but TearDown still runs. Since work_ is a member, it
// is destroyed after TearDown, so the message file is closed before the folder object goes.
class NcHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.Entered());
    ASSERT_TRUE(nctest::FixClock());
    // Set before OpenMessageFile, so that the opening already runs with this value. The final 1
    // makes setenv replace a value inherited from the shell.
    setenv("TORV_HOME", TORV_BINARY_DIR, 1);
    OpenMessageFile();
  }
  void TearDown() override { CloseMessageFile(); }

  // A job with two tools, its first contour at (12.5, 7.25), the first tool
  // 1 at 18000 rpm with a clearance of 2 mm; safe height 10, start position
  // (0, 0), no block numbers unless asked.
  std::unique_ptr<TNcWriterState> State(int dialect, int16_t numbering = 0) {
    auto st = nctest::MakeState(dialect, numbering);
    // The dialect is given twice, as the argument of MakeState and as CurrentDialect. The two
    // table tests that build their state without this helper do the same, and the two values
    // should be kept equal.
    st->Machine.CurrentDialect = static_cast<int16_t>(dialect);
    st->ProgramName = "TEIL1";
    st->OutputFileName = "C:\\NC\\TEIL1.NC";
    // Fills the table to its full size with zeroed records. This has to come before AddTool, which
    // indexes the table directly and does not make it grow.
    st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
    AddTool(*st, 0, 1, "STICHEL 30", 0.5f, 30.0f, 0.0f, 3.0f, 0.2f);
    // The name is padded with two blanks on purpose: Tools() expects it without them, so a
    // comparison with a whole head also checks that the padding is cut.
    AddTool(*st, 1, 2, "KUGEL 3  ", 1.5f, 0.0f, 1.5f, 3.0f, 1.0f);
    st->ToolCount = 2;
    // The first tool is described a second time in fields of the state. AddTool leaves the speed
    // in the table record at zero, so the S18000 expected in the whole heads can come from
    // FirstToolSpeed alone.
    st->FirstToolStation = 1;
    st->FirstToolSpeed = 18000.0f;
    st->FirstToolClearance = 2.0f;
    st->FirstToolName = "STICHEL 30";
    // The second and third values are the X and Y of the first contour. They reach the output when
    // no start position is set, as the Dialect58WithoutStartPosition test shows.
    st->FirstContourStart = {11, 12.5f, 7.25f, 0.0f};
    return st;
  }

  // Overwrites the named fields of record i and leaves the rest, feeds and speed included, as they
  // were. The table must already hold more than i records. The name goes in as a length byte plus
  // characters, so "A" is stored as 1 and then the letter; the array must have room for both.
  static void AddTool(TNcWriterState& st, int i, int16_t station, const std::string& name, float tip, float angle,
                      float ball, float shank, float depth) {
    TToolRecord& t = st.ToolTable[static_cast<size_t>(i)];
    t.name[0] = static_cast<uint8_t>(name.size());
    for (size_t k = 0; k < name.size(); ++k) t.name[k + 1] = static_cast<uint8_t>(name[k]);
    t.changeStation = station;
    t.tipRadius = tip;
    t.angle = angle;
    t.ballRadius = ball;
    t.shankRadius = shank;
    t.plungeDepth = depth;
  }

  // The standard comment set (title, version, export line) with the given marks.
  static std::string Set(const std::string& open, const std::string& close, const std::string& dialectName,
                         const std::string& end = "\r\n") {
    // The title and version lines pass through Win because they come from the program in the DOS
    // code page. The export line does not, so dialectName has to be given in Windows bytes
    // already. Two blanks separate the quoted name from the date. The marks enclose each line, and
    // end follows the closing mark.
    return Win(open + FormatProgramTitleLine() + close) + end + Win(open + FormatVersionLine() + close) + end +
           open + "Export \"" + dialectName + "\"  " + nctest::kFixedDateTimeText + close + end;
  }
  // Mirrors the two tools added by State, and has to change with them. The first has no ball
  // radius and therefore no FrK entry; the second has an angle of zero, which is still written as
  // FWi=0.
  static std::string Tools(const std::string& open, const std::string& close, const std::string& end = "\r\n") {
    return open + "T1 FrS=0.5 FWi=30 SnR=3 FEt=0.2  STICHEL 30" + close + end + open +
           "T2 FrS=1.5 FrK=1.5 FWi=0 SnR=3 FEt=1  KUGEL 3" + close + end;
  }

  torvtest::TWorkFolder work_;
};

// --- whole heads ---------------------------------------------------------------------------

TEST_F(NcHeaderTest, DialectZeroWithDefaultSettings) {
  // Numbering 4 gives an N word to the tool change and leaves the other blocks without one. The
  // comments stay unnumbered as well.
  auto st = State(0, 4);
  WriteNcProgramHeader(*st);
  EXPECT_EQ(Buffered(*st), Set("(", ")", "DIN / ISO") + Tools("(", ")") +
                               "G90 G40 G17\r\n"
                               "N1 T1 M6\r\n"
                               "S18000 M3\r\n"
                               "G0 Z10\r\n"
                               "G0 X0 Y0\r\n");
  // From here on the test checks what the header leaves in the state for the code that runs after
  // it, since a wrong value here would not show up in the text above.
  EXPECT_EQ(st->ToolStation, 1);
  EXPECT_EQ(st->LastSpindleSpeed, 18000.0f);
  EXPECT_EQ(st->ClearanceHeight, 10.0f);
  // The unary plus yields a temporary value, so EXPECT_EQ binds its reference to that copy and not
  // to the field itself.
  EXPECT_EQ(+st->LastPos.x, 0.0f);
  EXPECT_EQ(+st->LastPos.y, 0.0f);
  // The stored Z has the opposite sign to the written one: the block says Z10, and the state keeps
  // -10. ClearanceHeight, by contrast, stays positive.
  EXPECT_EQ(+st->LastPos.z, -10.0f);
}

TEST_F(NcHeaderTest, Dialect58WithoutStartPosition) {
  auto st = State(58, 4);
  // A value of -9999 on both axes stands for no start position. The head then moves to the first
  // contour start, (12.5, 7.25), and LastPos must follow that move, not the marker.
  st->Machine.StartX = -9999.0f;
  st->Machine.StartY = -9999.0f;
  WriteNcProgramHeader(*st);
  EXPECT_EQ(Buffered(*st), Set("(", ")", "WinPC-NC / PC-NC") + Tools("(", ")") +
                               "%12345*%\r\n"
                               "G64 G17 G90 \r\n"
                               "N1 T1 M6\r\n"
                               "S18000 M3\r\n"
                               "M8\r\n"
                               "G0 Z10\r\n"
                               "G0 X12.5 Y7.25\r\n");
  EXPECT_EQ(+st->LastPos.x, 12.5f);
  EXPECT_EQ(+st->LastPos.y, 7.25f);
  EXPECT_EQ(+st->LastPos.z, -10.0f);
  // The head has already written M8, so coolant must no longer be pending; otherwise later code
  // could not tell that it was switched on.
  EXPECT_EQ(st->CoolantPending, 0);
  EXPECT_EQ(st->ToolStation, 1);
}

TEST_F(NcHeaderTest, GenericDialectWritesNothingButHandsOver) {
  auto st = State(100, 1);
  st->Machine.StartX = 3.0f;
  st->Machine.StartY = 4.0f;
  // With this at 0, the check below can tell the two sources apart: ToolStation has to end at 0
  // and not at 1, the station in FirstToolStation, because no tool change was written.
  st->LastToolStation = 0;
  WriteNcProgramHeader(*st);
  EXPECT_EQ(Buffered(*st), "");
  // Numbering is on, but as no block was written the counter must still stand at its first value.
  // The position and clearance are handed over all the same.
  EXPECT_EQ(st->BlockNumber, 1);
  EXPECT_EQ(+st->LastPos.x, 3.0f);
  EXPECT_EQ(+st->LastPos.y, 4.0f);
  EXPECT_EQ(+st->LastPos.z, -10.0f);
  EXPECT_EQ(st->ToolStation, 0);
  EXPECT_EQ(st->ClearanceHeight, 10.0f);
}


// --- comment lines --------------------------------------------------------------------------

// {T}, {V} and {D} stand for the title line, the version line and the date
// and time of the export line, {R} for the text before the rotary diameter.
std::string Expand(std::string t) {
  // Looks up program texts, so it has to be called while the message file is open, that is, inside
  // a test body. The date is left out of the conversion by Win, like the date in Set().
  const std::pair<std::string, std::string> keys[] = {
      {"{T}", Win(FormatProgramTitleLine())}, {"{V}", Win(FormatVersionLine())}, {"{D}", nctest::kFixedDateTimeText},
      {"{R}", Win(GetMessageText(kMsgNcRotaryDiameter, -29))}};
  // The search goes on behind the inserted text, so a text that contains its own key cannot loop
  // for ever. Keys are handled in array order, which means that a later key inside an earlier
  // replacement would still be expanded.
  for (const auto& [key, text] : keys)
    for (size_t at = t.find(key); at != std::string::npos; at = t.find(key, at + text.size()))
      t.replace(at, key.size(), text);
  return t;
}

TEST_F(NcHeaderTest, CommentLinesPerDialect) {
  // A row lists the complete output of the comment header, and an empty string means that the
  // dialect writes nothing. Dialect 35 has no row because its header asks for note lines on the
  // screen. Where a hex escape is followed by a letter from a to f, the literal is split, as in
  // "R\xF6" "ders"; joined, the compiler would read the d and e as part of the escape.
  struct TCase {
    int dialect;
    const char* expected;
  };
  // One tool "A" (tip radius 0.5); no rotary axis; no block numbers.
  const TCase cases[] = {
      {0, "({T})\r\n"
          "({V})\r\n"
          "(Export \"DIN / ISO\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {1, "({T})\r\n"
          "({V})\r\n"
          "(Export \"HEIDENHAIN DIN/ISO\"  {D})\r\n"
          ";(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {2, "({T})\r\n"
          "({V})\r\n"
          "(Export \"K\xD6RNER\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {3, "({T})\r\n"
          "({V})\r\n"
          "(Export \"EBERLE\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {4, "%({T})\r\n"
          "%({V})\r\n"
          "%(Export \"BOSTOMATIC\"  {D})\r\n"
          "%(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {5, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Kuhlmann FDIN\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {6, ""},
      {7, "({T})\r\n"
          "({V})\r\n"
          "(Export \"ANDRONIC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {8, "({T})\r\n"
          "({V})\r\n"
          "(Export \"HEIDENHAIN Cont12\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {9, "IMF_PBL\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"isel-Zwischenformat\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {10, "({T})\r\n"
          "({V})\r\n"
          "(Export \"DIGMA-PC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {11, "({T})\r\n"
          "({V})\r\n"
          "(Export \"MAHO-PHILIPS 432\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {12, ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"ALLEN BRADLEY\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {13, "({T})\r\n"
          "({V})\r\n"
          "(Export \"MOVTEC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {14, "({T})\r\n"
          "({V})\r\n"
          "(Export \"HECKERT\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {15, "({T})\r\n"
          "({V})\r\n"
          "(Export \"BENCHMAN 4000\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {16, "%1\r\n"},
      {17, "({T})\r\n"
          "({V})\r\n"
          "(Export \"WABECO\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {18, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Proteo FAGOR 8050M\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {19, "({T})\r\n"
          "({V})\r\n"
          "(Export \"DIGMA PC HSM4\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {20, "%0001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelmann [ME]\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {21, ""},
      {22, ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"HEIDENHAIN Dialog\"  {D}\r\n"
          ";(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {23, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Walter-Seibu\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {24, "({T})\r\n"
          "({V})\r\n"
          "(Export \"FANUC O-MD\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {25, "M90\r\n"
          "//{T}\r\n"
          "//{V}\r\n"
          "//Export \"MultiCam\"  {D}\r\n"
          "//T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {26, "({T})\r\n"
          "({V})\r\n"
          "(Export \"MaxNC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {27, ""},
      {28, "O0001;\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Mazak Bearbeitungsz.\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {29, "%10\r\n"},
      {30, ""},
      {31, ""},
      {32, "O00000001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Mazak Drehm.Mark 1-3\"  {D})\r\n"
          "(Planseite, kartesisch, T32-Betrieb A-Code )\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {33, "({T})\r\n"
          "({V})\r\n"
          "(Export \"FIDIA\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {34, "%\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Siemens 8M\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {36, ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Siemens 840D-LANG\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {37, "({T})\r\n"
          "({V})\r\n"
          "(Export \"BES-Grav\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {38, "({T})\r\n"
          "({V})\r\n"
          "(Export \"FANUC O-MA Drahterod.\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {39, "%0001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelmann MAchsen[ME]\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {40, "//{T}\r\n"
          "//{V}\r\n"
          "//Export \"R\xF6" "ders RMS6 Gravur\"  {D}\r\n"
          "//T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {41, ""},
      {42, "O0001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"FANUC / HITACHI SEIKI\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {43, "({T})\r\n"
          "({V})\r\n"
          "(Export \"FADAL VMC4020HT\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {44, "DEF TEST ( )\r\n"
          "\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"KUKA Roboter\"  {D})\r\n"
          "\r\n"},
      {45, ""},
      {46, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Graviersteuerung V4\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"
          "%%%%\r\n"},
      {47, ""},
      {48, "11.12.26  \r\n"
          "Marvek\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"KOSY - MAX Computer\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {49, "\x02\r\r\n"
          "(DFS,P 1234, Marvek,RWED)\r\n"
          "(* {T} *)\r\n"
          "(* {V} *)\r\n"
          "(* Export \"BOSCH CC220\"  {D} *)\r\n"
          "(* T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A *)\r\n"},
      {50, "( {T} )\r\n"
          "( {V} )\r\n"
          "( Export \"CHARLYROBOT GPilote\"  {D} )\r\n"
          "( T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A )\r\n"},
      {51, "%_N_TEIL1_NC\r\n"
          ";$PATH=/_N_WKS_DIR/_N_C:\\NC\\_WPD\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Siemens 810\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {52, "[{T}]\r\n"
          "[{V}]\r\n"
          "[Export \"SELCA ISPER\"  {D}]\r\n"
          "[T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A]\r\n"},
      {53, "%PM\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"MAHO MH600\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {54, ""},
      {55, "%001 (TEIL1)\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelmann-NCMind\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {56, "({T})\r\n"
          "({V})\r\n"
          "(Export \"isel-Knotenpkt.MM2000\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"
          "%1000\r\n"},
      {57, "O1233\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"MACH 2/3/4 Mitsubishi\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {58, "({T})\r\n"
          "({V})\r\n"
          "(Export \"WinPC-NC / PC-NC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {59, "%0001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelmann PASO\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {60, ""},
      {61, "\x12%\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Kitamura Mycenter-5x\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {62, "/*{T}*/\r\n"
          "/*{V}*/\r\n"
          "/*Export \"FAGOR LNC500 Ch.Liang\"  {D}*/\r\n"
          "/*T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A*/\r\n"},
      {63, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Andronic/8V Mikromat\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {64, ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Siemens 840D-Unterpr.\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {65, "O1233\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"MACH 8 - Mitsubishi\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {66, "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelmann FLEXICAM C.\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {67, "%PM\r\n"
          "N9001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Philips 3000\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {68, "BEGIN PGM 9001 MM\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Heidenh.Dial. iTNC530\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {69, "BEGIN PGM TEIL1 MM\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Heidenh.Dial. TNC426\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {70, "BEGIN PGM TEIL1 MM\r\n"},
      {71, "BEGIN PGM TEIL1 MM\r\n"},
      {72, "%_N_TEIL1_MPF\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Siemens 840D-Standard\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {73, "BEGIN PGM TEIL1 MM\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Heid.Dia.T426 Auto.WW\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {74, "%_N_TEIL1_MPF\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Spinner PD Umfang840D\"  {D}\r\n"
          ";Gravur auf Mantelflaeche\r\n"
          ";{R}0.000\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"
          "GETD(AX5)\r\n"
          "TRANS\r\n"
          "TRAFOOF\r\n"
          "DIAMON\r\n"
          "M48\r\n"
          "SETMS()\r\n"
          "SYNC_OFF\r\n"
          "G0 Q1=20\r\n"
          "G54\r\n"},
      {75, "%_N_TEIL1_MPF\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Spinner PD Stirn 840D\"  {D}\r\n"
          ";Gravur auf Stirnflaeche\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"
          "GETD(AX5)\r\n"
          "TRANS\r\n"
          "TRAFOOF\r\n"
          "DIAMON\r\n"
          "M48\r\n"
          "SETMS()\r\n"
          "SYNC_OFF\r\n"
          "G0 Q1=20\r\n"
          "G54\r\n"},
      {76, "({T})\r\n"
          "({V})\r\n"
          "(Export \"BEAMICON\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {77, "({T})\r\n"
          "({V})\r\n"
          "(Export \"ANDRONIC KM2060\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"
          "(Werkzeugvermessung mit Laser)\r\n"},
      {78, "({T})\r\n"
          "({V})\r\n"
          "(Export \"K\xD6RNER [Bohrzyklen]\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {79, "[\r\n"
          "\"TEIL1\"\r\n"},
      {80, "({T})\r\n"
          "({V})\r\n"
          "(Export \"XENETECH [INCH]\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {81, "M90\r\n"
          "//{T}\r\n"
          "//{V}\r\n"
          "//Export \"Multicam G41/42\"  {D}\r\n"
          "//T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {82, "% //Programmstart\r\n"
          "//{T}\r\n"
          "//{V}\r\n"
          "//Export \"Step Four\"  {D}\r\n"
          "//T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {83, "%_N_TEIL1_MPF\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Portatec-S840D\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {84, "%\r\n"
          "O1\r\n"
          "/{T}\r\n"
          "/{V}\r\n"
          "/Export \"OKUMA OSP-U100M\"  {D}\r\n"
          "/T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {85, "%\r\n"
          "O1233\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"ME HAAS\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {86, "%1\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Mach3 Fr\xE4smaschine\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {87, "({T})\r\n"
          "({V})\r\n"
          "(Export \"DECKEL FP3NC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"
          "%\r\n"
          "(&P01/0000)\r\n"},
      {88, "%1234 (TEIL1)\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Portatec Eckelmann EC\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {89, "O0001\r\n"},
      {90, "00001 (TEIL1)\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"FANUC Ser.31i Mod.A5\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {91, "%0001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Eckelm.PASO ECCPU 502\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {92, "%\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"PNC1 / Sicom 3000\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {93, "BEGIN PGM TEIL1 MM\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"HEIDENHAIN TNC320 o.Z\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {94, "({T})\r\n"
          "({V})\r\n"
          "(Export \"PowerCut\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {95, "({T})\r\n"
          "({V})\r\n"
          "(Export \"VicCam\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {96, "({T})\r\n"
          "({V})\r\n"
          "(Export \"AXYZ\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {97, "%PM9001\r\n"
          "N9001\r\n"
          "({T})\r\n"
          "({V})\r\n"
          "(Export \"Maho MH600-432\"  {D})\r\n"
          "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A)\r\n"},
      {98, "&%TEIL1\r\n"
          "%\r\n"
          "(&%TEIL1/000000\")\r\n"},
      {99, "BEGIN PGM 9001 MM\r\n"
          ";{T}\r\n"
          ";{V}\r\n"
          ";Export \"Heidenh.iTNC530-DMU50\"  {D}\r\n"
          ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  A\r\n"},
      {100, ""},
  };
  // Builds a smaller job than State(), with a single tool, to keep the rows short. Lines that come
  // from settings rely on the defaults of MakeState: the 001 of dialect 55, for example, or the
  // measuring comment of dialect 77. A changed default therefore shows up here as a failing row.
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect, 0);
    st->Machine.CurrentDialect = static_cast<int16_t>(c.dialect);
    st->ProgramName = "TEIL1";
    st->OutputFileName = "C:\\NC\\TEIL1.NC";
    st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
    AddTool(*st, 0, 1, "A", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    st->ToolCount = 1;
    // Runs the comment part alone, without the set-up sections that WriteNcProgramHeader adds. The
    // machine commands in rows 74 and 75 are thus written by the comment header itself.
    WriteNcCommentHeader(*st);
    EXPECT_EQ(Buffered(*st), Expand(c.expected)) << "dialect " << c.dialect;
  }
}

// The value 2 turns the comments off. Dialect 0 has nothing else to write at this point, whereas
// 25 and 81 keep their M90 line, because it is a command and not a comment.
TEST_F(NcHeaderTest, CommentHeaderSwitchOfDialects0_25_81) {
  auto st = State(0);
  st->Machine.DialectRecords[0].CommentHeaderOn = 2;
  WriteNcCommentHeader(*st);
  EXPECT_EQ(Buffered(*st), "");
  for (int d : {25, 81}) {
    st = State(d);
    st->Machine.DialectRecords[d].CommentHeaderOn = 2;
    WriteNcCommentHeader(*st);
    EXPECT_EQ(Buffered(*st), "M90\r\n") << d;
  }
}

// Comments never nest: a tool name or program name holding the marks of the
// comment it stands in has them written as the other kind of bracket; a
// comment after ";" keeps them, as do lines that are no comments.
TEST_F(NcHeaderTest, NamesInCommentsNeverNestOrCloseThem) {
  struct TCase {
    int dialect;
    const char* line;
  };
  // The tool name "Fraeser (R1) [K]" holds both kinds of bracket, so a row shows which pair was
  // swapped. Inside round marks (R1) turns into [R1] and [K] stays; inside square marks, dialect
  // 52, [K] turns into (K) and (R1) stays. Dialect 98 has two rows because it writes the program
  // name once outside a comment, unchanged, and once inside one.
  const TCase cases[] = {
      {0, "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser [R1] [K])"},
      {4, "%(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser [R1] [K])"},
      {11, "(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser [R1] [K])"},
      {49, "(* T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser [R1] [K] *)"},
      {50, "( T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser [R1] [K] )"},
      {52, "[T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser (R1) (K)]"},
      {1, ";(T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser (R1) [K])"},
      {12, ";T1 FrS=0.5 FWi=0 SnR=0 FEt=0  Fraeser (R1) [K]"},
      {55, "%001 (TEIL[2])"},
      {88, "%1234 (TEIL[2])"},
      {90, "00001 (TEIL[2])"},
      {98, "&%TEIL(2)"},
      {98, "(&%TEIL[2]/000000\")"},
      {69, "BEGIN PGM TEIL(2) MM"},
  };
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect, 0);
    st->Machine.CurrentDialect = static_cast<int16_t>(c.dialect);
    st->ProgramName = "TEIL(2)";
    st->ToolTable.assign(kNcToolTableSize, TToolRecord{});
    AddTool(*st, 0, 1, "Fraeser (R1) [K]", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    st->ToolCount = 1;
    WriteNcCommentHeader(*st);
    // The line break put in front lets the first line of the output be found in the same way as
    // the others. The search below includes the breaks on both sides, so a line with extra text
    // before or after the expected part does not match.
    const std::string text = "\r\n" + Buffered(*st);
    EXPECT_NE(text.find("\r\n" + std::string(c.line) + "\r\n"), std::string::npos)
        << "dialect " << c.dialect << ":\n" << text;
  }
}

// A dialect caption holding parentheses stands in brackets in the export line.
TEST_F(NcHeaderTest, CaptionInTheExportLineNeverNests) {
  auto st = State(0);
  // The caption tests two conversions in one go: the DOS byte 0x84 must come out as 0xE4, and the
  // round brackets must come out square because the export line itself stands in round ones.
  WriteNcString(st->Machine.DialectNames[0], kNcCaptionLength, "Fr\x84se (3 Achsen)");
  WriteNcCommentHeader(*st);
  EXPECT_NE(Buffered(*st).find("\r\n(Export \"Fr\xE4se [3 Achsen]\"  " + std::string(nctest::kFixedDateTimeText) +
                               ")\r\n"),
            std::string::npos)
      << Buffered(*st);
}

// Codes above the generic dialect write no comment lines, as the generic one.
TEST_F(NcHeaderTest, CodesAboveTheGenericDialectWriteNoComments) {
  // The rotary axis is switched on so that the diameter line would appear if these codes reached
  // that part of the header. Code 100 is the generic dialect itself and serves as the reference.
  for (int d : {100, 101, 200, 255}) {
    auto st = State(d);
    st->RotaryActive = 1;
    WriteNcCommentHeader(*st);
    EXPECT_EQ(Buffered(*st), "") << d;
  }
}

TEST_F(NcHeaderTest, RotaryDiameterCommentOnlyWithTheRotaryAxis) {
  for (int d = 0; d < 100; ++d) {
    if (d == 35) continue;  // its header asks for note lines on the screen
    auto st = State(d);
    // The diameter is picked so that its printed form, 40.000, can be searched for in the whole
    // header. With the axis off, dialect 74 is the one expected to write it, since its header
    // includes the line regardless of RotaryActive.
    st->Machine.RotaryDiameter = 40.0f;
    st->RotaryActive = 0;
    WriteNcCommentHeader(*st);
    const bool written = Buffered(*st).find("40.000") != std::string::npos;
    EXPECT_EQ(written, d == 74) << "dialect " << d;
  }
  const std::string message = Win(GetMessageText(kMsgNcRotaryDiameter, -29));
  // The second half turns the axis on for dialect 0 and compares the complete text, which also
  // fixes the place of the line: after the export line and before the tools.
  auto st = State(0);
  st->Machine.RotaryDiameter = 40.0f;
  st->RotaryActive = 1;
  WriteNcCommentHeader(*st);
  EXPECT_EQ(Buffered(*st), Set("(", ")", "DIN / ISO") + "(" + message + "40.000)\r\n" + Tools("(", ")"));
}

// InitNcWriterState derives RotaryActive from the diameter, and the limit is strict. 0.001 equals
// the limit and leaves the axis off, a negative value does too, and 0.0011 turns it on.
TEST_F(NcHeaderTest, RotaryDiameterOfOneThousandthIsNoRotaryAxis) {
  for (float diameter : {0.001f, -0.001f, 0.0011f}) {
    auto st = State(0);
    st->Machine.RotaryDiameter = diameter;
    InitNcWriterState(*st);
    WriteNcCommentHeader(*st);
    EXPECT_EQ(st->RotaryActive, diameter > 0.001f ? 1 : 0) << diameter;
    // Three decimals are printed, so the active diameter 0.0011 appears as 0.001. The closing
    // bracket in the search text ties the match to the end of the comment.
    EXPECT_EQ(Buffered(*st).find("0.001)") != std::string::npos, diameter > 0.001f) << diameter;
  }
}

// Unlike dialect 0, where the diameter line has no block number, these two count it. The title,
// version and export lines take N1 to N3, the diameter N4, and the first tool N5.
TEST_F(NcHeaderTest, Dialects2And78WriteTheDiameterAsABlock) {
  const std::string message = Win(GetMessageText(kMsgNcRotaryDiameter, -29));
  for (int d : {2, 78}) {
    auto st = State(d, 1);
    st->Machine.RotaryDiameter = 25.5f;
    st->RotaryActive = 1;
    WriteNcCommentHeader(*st);
    EXPECT_NE(Buffered(*st).find("N4 (" + message + "25.500)\r\nN5 (T1 "), std::string::npos) << Buffered(*st);
  }
}

// With numbering on, the comments use a range of their own from 9001 upwards. The diameter is
// written twice in dialect 53: first in square brackets without a number, then as a numbered
// comment, N9004, so the tools start at N9005.
TEST_F(NcHeaderTest, Dialects53And97NumberTheirCommentsFrom9001) {
  const std::string message = Win(GetMessageText(kMsgNcRotaryDiameter, -29));
  auto st = State(53, 1);
  st->Machine.RotaryDiameter = 30.0f;
  st->RotaryActive = 1;
  WriteNcCommentHeader(*st);
  EXPECT_EQ(Buffered(*st), "%PM\r\n"
                           "N9001 " + Win("(" + FormatProgramTitleLine() + ")") + "\r\n" +
                               "N9002 " + Win("(" + FormatVersionLine() + ")") + "\r\n" +
                               "N9003 (Export \"MAHO MH600\"  " + nctest::kFixedDateTimeText + ")\r\n" +
                               "[" + message + "30.000]\r\n" +
                               "N9004 (" + message + "30.000)\r\n" +
                               "N9005 (T1 FrS=0.5 FWi=30 SnR=3 FEt=0.2  STICHEL 30)\r\n"
                               "N9006 (T2 FrS=1.5 FrK=1.5 FWi=0 SnR=3 FEt=1  KUGEL 3)\r\n");
  // The counter must be back at 1 after the comments, so that the blocks which follow do not carry
  // on from the 9000 range.
  EXPECT_EQ(st->BlockNumber, 1);

  st = State(97, 1);
  // The count is added to 9000 for the two opening lines, so 7 gives 9007. The comments do not
  // depend on it and still start at N9001.
  st->Machine.Dialect55Count = 7;
  WriteNcCommentHeader(*st);
  // The 23 characters are the two opening lines with their line ends, 9 and 7 characters, plus the
  // 7 characters of "N9001 (".
  EXPECT_EQ(Buffered(*st).substr(0, 23), "%PM9007\r\nN9007\r\nN9001 (");
  EXPECT_EQ(st->BlockNumber, 1);
}

// The number is padded with zeros to three digits and is not cut when longer: 7 becomes 007, 42
// becomes 042, and 1234 stays as it is.
TEST_F(NcHeaderTest, ProgramNumberOfDialect55) {
  for (int16_t number : {int16_t(7), int16_t(42), int16_t(1234)}) {
    auto st = State(55);
    st->Machine.Dialect55Count = number;
    WriteNcCommentHeader(*st);
    const std::string first = Buffered(*st).substr(0, Buffered(*st).find("\r\n"));
    EXPECT_EQ(first, number == 7 ? "%007 (TEIL1)" : number == 42 ? "%042 (TEIL1)" : "%1234 (TEIL1)");
  }
}

// RotaryIncremental chooses between two fixed comments. The second check makes sure that the one
// for the other mode is replaced and not merely followed by the new one; the row for dialect 32 in
// CommentLinesPerDialect covers the mode with the flag off.
TEST_F(NcHeaderTest, Dialect32CommentFollowsTheRotaryMode) {
  auto st = State(32);
  st->RotaryIncremental = 1;
  WriteNcCommentHeader(*st);
  const std::string text = Buffered(*st);
  // The literal is split after \xE4 because the c that follows is a hex digit and would otherwise
  // be read as part of the escape.
  EXPECT_NE(text.find("(Mantelfl\xE4" "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Planseite"), std::string::npos);
}

TEST_F(NcHeaderTest, Dialect77MeasuringComment) {
  // The index is the value of ToolMeasuring. Values 1 to 3 select a comment; 0 and 4, just outside
  // that range, must add no line at all. The comment comes after the tool list, which is why it is
  // appended last in the comparison.
  const char* lines[] = {"", "(Werkzeugvermessung mit Laser)\r\n", "(Werkzeugvermessung mit Me\xDF" "dose)\r\n",
                         "(keine Werkzeugvermessung)\r\n", ""};
  for (int16_t m = 0; m <= 4; ++m) {
    auto st = State(77);
    st->Machine.ToolMeasuring = m;
    WriteNcCommentHeader(*st);
    EXPECT_EQ(Buffered(*st), Set("(", ")", "ANDRONIC KM2060") + Tools("(", ")") + lines[m]) << m;
  }
}

TEST_F(NcHeaderTest, EmptyToolTableAndProgramName) {
  auto st = State(88);
  // The table still holds the two tools from State, so this shows that the count alone decides
  // whether tool lines appear. An empty program name leaves its brackets standing as "()".
  st->ToolCount = 0;
  st->ProgramName = "";
  WriteNcCommentHeader(*st);
  EXPECT_EQ(Buffered(*st), "%1234 ()\r\n" + Set("(", ")", "Portatec Eckelmann EC"));
}

// --- reset and hand-over ------------------------------------------------------------------

TEST_F(NcHeaderTest, RotaryModeMarksTheReplacedAxisAsUnwritten) {
  // Mode 1 replaces X and mode 2 replaces Y. The other axis must keep its start value, 5 or 6.
  for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
    auto st = State(23);  // its set-up moves nowhere
    st->Machine.StartX = 5.0f;
    st->Machine.StartY = 6.0f;
    st->RotaryActive = 1;
    st->RotaryMode = mode;
    WriteNcProgramHeader(*st);
    // The long decimal is the float nearest to -9999.999, written out exactly so that comparing
    // the float with a double literal can succeed. It is a different value from the -9999 that
    // marks a missing start position.
    EXPECT_EQ(+st->LastPos.x, mode == 1 ? -9999.9990234375f : 5.0f);
    EXPECT_EQ(+st->LastPos.y, mode == 2 ? -9999.9990234375f : 6.0f);
  }
}

// Numbering 1 is requested here and the dialect has to ignore it. Header and end are written into
// the same buffer, so one search covers both.
TEST_F(NcHeaderTest, Dialect44WritesNoBlockNumbers) {
  auto st = State(44, 1);
  InitNcWriterState(*st);
  // Assigned after InitNcWriterState, so that the initialisation cannot overwrite the position or
  // the safe height set here.
  st->LastPos = {0, 1.0f, 2.0f, 3.0f};
  st->Machine.SafeZ = 5.0f;
  WriteNcProgramHeader(*st);
  WriteNcProgramEnd(*st);
  const std::string text = Buffered(*st);
  // A block number would stand directly after a line break, so "\nN" finds one at the start of a
  // line without reacting to an N inside a comment or a command.
  EXPECT_EQ(text.find("\nN"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nPTP HOME\r\nEND\r\n"), std::string::npos) << text;
}

}  // namespace

}  // namespace nc_header_test
