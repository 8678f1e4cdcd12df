// The hand-over to an outside controller program, with a recording program
// written by the test as the controller (its folder and name hold blanks):
// the arguments each kind passes, the program each writes with its dialect
// and approach position, the bare start of WinPC-NC, the refusals, and the
// automatic kind that repeats the last export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <cstring>
#include <memory>
#include <vector>

#include "app/nc_screen_preview.h"
#include "exchange/export_helper.h"
#include "exchange/format_menus.h"
#include "exchange/format_registry.h"
#include "fixtures/nc/nc_job_fixture.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "machine/hpgl_writer.h"
#include "machine/plotter_settings.h"
#include "machine/nc_fixed_clock.h"
#include "machine/nc_gcode_reader.h"
#include "machine/nc_handover_settings.h"
#include "machine/nc_preview.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "model/drawing_file.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "tests/ui/ui_screen.h"

namespace handover_test {

namespace {

namespace fs = std::filesystem;

const char kNotYetAvailable[] = "Diese Funktion ist noch nicht verf";
const char kMissing[] = "Programm oder Ausgabedatei fehlt";

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nctest::FixClock());
    kept_ = ParamImage;
    image_ = std::make_unique<TParameterImage>();
    ParamImage = image_.get();
    MakeNcSettingsDefaults(settings_, "C:\\");
    settings_.StartX = settings_.StartY = 12.5f;
    settings_.EndX = settings_.EndY = -1.0f;
    folder_ = screen_.Dir() / "Steuer Programm";
    fs::create_directories(folder_);
    fs::create_directories(screen_.Dir() / "out");
    program_ = folder_ / "ctl prog.sh";
    calls_ = screen_.Dir() / "calls.txt";
    // Each start appends one line: CALL and each argument in brackets.
    std::ofstream(program_) << "#!/bin/sh\n{ printf 'CALL'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                               "printf '\\n'; } >> '"
                            << calls_.string() << "'\n";
    chmod(program_.c_str(), 0755);
    ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), ncfixture::BuildJob().records);
  }
  void TearDown() override {
    ErrorCode = 0;
    CommandWord = 0;
    ParamImage = kept_;
  }
  static std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }
  // Block 14 with the kind, the recording program in the kind's field and the output name.
  void Configure(int kind, const std::string& output, const std::string& program = "") {
    TNcSettings s = settings_;
    const std::string path = program.empty() ? Dos(program_) : program;
    for (uint8_t* field : {s.IselNcpProgramPath, s.GPiloteProgramPath, s.IselRemoteProgramPath,
                           s.WinPcNcProgramPath, s.BeamiconProgramPath})
      WriteNcString(field, 255, path);
    WriteNcString(s.LastNcFile, 255, output.empty() ? "" : Dos(screen_.Dir() / output));
    s.HandoverTarget = int16_t(kind);
    StoreNcSettings(s);
  }
  // The calls recorded, waiting until count have arrived (or the time is up);
  // count 0 waits a while and gives whatever came. Only whole lines count:
  // the recording program writes a call in pieces.
  std::vector<std::string> Calls(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
      lines.clear();
      std::ifstream in(calls_, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
      if (count > 0 && lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(count == 0 ? 10 : 50));
    }
    return lines;
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }
  static TNcSettings Stored() {
    TNcSettings s;
    LoadNcSettings(s);
    return s;
  }
  // The program without its lines of date and time.
  static std::string Masked(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return std::regex_replace(text, std::regex(R"([^\n]*11\.12\.26[^\n]*)"), "(date)");
  }
  // The written program (masked) against what WriteNcProgram writes for the
  // job at the same place with block 14 as the hand-over left it.
  void ExpectSameAsWriter(const fs::path& written, int dialect) {
    const fs::path got = written.string() + ".got";
    fs::rename(written, got);
    WriteNcProgram("JOB.TMP", Dos(written), written.stem().string(), uint8_t(dialect), 1);
    EXPECT_EQ(Masked(got), Masked(written));
    EXPECT_GT(Masked(got).size(), 100u);
    fs::remove(got);
  }

  uitest::TScreen screen_;
  TParameterImage* kept_ = nullptr;
  std::unique_ptr<TParameterImage> image_;
  TNcSettings settings_{};
  fs::path folder_, program_, calls_;
};

// Kinds 1, 2, 3 and 6: the program file written in the kind's dialect with
// its approach position stored in block 14 first, then the controller
// started with the kind's arguments (no shell: a path with blanks is one
// argument; BEAMICON's name follows -u at once).
TEST_F(HandOver, EachKindWritesItsDialectAndPassesItsArguments) {
  const struct {
    int kind;
    const char* output;   // under the program folder; "" for none
    const char* written;  // the file the program gets
    int dialect;
    float start;  // the approach position stored
    std::vector<std::string> args;  // "{out}": the written file's host path
  } cases[] = {
      {1, "", "Steuer Programm/isel.ncp", 9, 0.0f, {"isel.ncp"}},
      {1, "out/TEIL.NCP", "out/TEIL.NCP", 9, 0.0f, {"TEIL.NCP"}},
      {2, "out/TEIL.ISO", "out/TEIL.ISO", 50, -9999.999f, {"{out}"}},
      {3, "out/REMOTE.NCP", "out/REMOTE.NCP", 9, 0.0f, {"{out}", "/RESTORE"}},
      {6, "out/BEAM 1.TXT", "out/BEAM 1.TXT", 76, 12.5f, {"-q", "-u{out}"}},
  };
  size_t calls = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.output);
    Configure(c.kind, c.output);
    HandOverToControllerProgram("JOB.TMP");
    const fs::path written = screen_.Dir() / c.written;
    ASSERT_TRUE(fs::exists(written));
    const TNcSettings s = Stored();
    EXPECT_EQ(int(s.CurrentDialect), c.dialect);
    EXPECT_FLOAT_EQ(float(s.StartX), c.start);
    EXPECT_FLOAT_EQ(float(s.StartY), c.start);
    ExpectSameAsWriter(written, c.dialect);
    std::string expected = "CALL";
    for (std::string a : c.args) {
      const size_t at = a.find("{out}");
      if (at != std::string::npos) a.replace(at, 5, written.string());
      expected += " [" + a + "]";
    }
    const std::vector<std::string> got = Calls(++calls);
    ASSERT_EQ(got.size(), calls);
    EXPECT_EQ(got.back(), expected);
    fs::remove(written);
  }
  EXPECT_EQ(Transcript().find("msgbox|"), std::string::npos) << Transcript();
}

// A program that cannot be written whole (a full disk) is not handed over:
// the controller would get the old file or none. One message names it (the
// writer's screen preview, as the program sets it, tells the failure).
TEST_F(HandOver, AProgramThatWasNotWrittenIsNotHandedOver) {
  const TNcPreview silent = NcPreview;
  NcPreview = NcScreenPreview();
  Configure(2, "out/TEIL.ISO");
  std::ofstream(screen_.Dir() / "out/TEIL.ISO", std::ios::binary) << "old program";
  screen_.UseScript("key Enter\n");
  plat::gDiskBytesLeft = 200;
  HandOverToControllerProgram("JOB.TMP");
  plat::gDiskBytesLeft = -1;
  NcPreview = silent;
  EXPECT_TRUE(Calls(0).empty()) << "nothing started";
  std::ifstream in(screen_.Dir() / "out/TEIL.ISO", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old program");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "out/TEIL.ISO.$$$"));
  EXPECT_NE(Transcript().find("TEIL.ISO"), std::string::npos) << Transcript();
}

// WinPC-NC with DIN/ISO: started bare before writing when "winpcnc.fil" is
// missing in its folder, not at all when it is there; the program is dialect
// 58 and gcode-toolpath reads it.
TEST_F(HandOver, WinPcNcIsStartedBareOnlyWithoutItsMarkerFile) {
  Configure(4, "out/WINPCNC.TMP");
  HandOverToControllerProgram("JOB.TMP");
  EXPECT_EQ(Calls(1), std::vector<std::string>{"CALL"});
  const fs::path written = screen_.Dir() / "out/WINPCNC.TMP";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_EQ(int(Stored().CurrentDialect), 58);
  EXPECT_FLOAT_EQ(float(Stored().StartX), 0.0f);
  ExpectSameAsWriter(written, 58);
  const nctest::TGcodeScriptRun read = nctest::RunGcodeScript("moves.js", {written.string()});
  EXPECT_EQ(read.exitCode, 0) << read.out;
  EXPECT_NE(read.out.find("\"motion\":\"G1\""), std::string::npos) << read.out;

  std::ofstream(folder_ / "winpcnc.fil") << "";
  fs::remove(written);
  HandOverToControllerProgram("JOB.TMP");
  EXPECT_TRUE(fs::exists(written));
  EXPECT_EQ(Calls(0).size(), 1u) << "no second start";
}

// A help request on the hand-over's way (F9 opens the topic of the command
// word) finds the hand-over's own topic, not the drawing save's, which
// shares its export code; afterwards the command word is the caller's again.
// The screen rebuild after WinPC-NC's write stands for such a request.
TEST_F(HandOver, ItRunsUnderItsOwnHelpTopic) {
  static TCommandCode asked;
  asked = 0;
  const THookProc kept = RepaintHook;
  RepaintHook = [] { asked = CommandWord; };
  Configure(4, "out/WINPCNC.TMP");
  std::ofstream(folder_ / "winpcnc.fil") << "";
  CommandWord = kHandOverCode;
  HandOverToControllerProgram("JOB.TMP");
  RepaintHook = kept;
  EXPECT_TRUE(fs::exists(screen_.Dir() / "out/WINPCNC.TMP"));
  EXPECT_EQ(asked, kHandOverHelpTopic);
  EXPECT_EQ(CommandWord, kHandOverCode);
}

// A missing program, an empty program path or an empty output name: message
// 3117, nothing written, nothing started, block 14 as it was.
TEST_F(HandOver, AMissingProgramOrOutputNameIsRefused) {
  const struct {
    int kind;
    const char* output;
    std::string program;
  } cases[] = {
      {2, "out/A.ISO", Dos(screen_.Dir() / "fehlt.sh")},
      {3, "", ""},
      {6, "", ""},
      {4, "", ""},
      {1, "out/A.NCP", "C:\\"},
  };
  int boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Configure(c.kind, c.output, c.program);
    const TNcSettings before = Stored();
    HandOverToControllerProgram("JOB.TMP");
    ++boxes;
    const std::string t = Transcript();
    int shown = 0;
    for (size_t at = t.find(kMissing); at != std::string::npos; at = t.find(kMissing, at + 1)) ++shown;
    EXPECT_EQ(shown, boxes);
    EXPECT_TRUE(fs::is_empty(screen_.Dir() / "out"));
    const TNcSettings after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  }
  EXPECT_TRUE(Calls(0).empty());
}

// WinPC-NC with HPGL: started bare when its marker file is missing, the job
// written as plain HPGL (the plotter writer's own output for the job), block
// 14 untouched.
TEST_F(HandOver, HpglForWinPcNcIsThePlainHpglOfTheJob) {
  WritePlotterSettingsDefaults();
  Configure(5, "out/WINPCNC.TMP");
  const TNcSettings before = Stored();
  HandOverToControllerProgram("JOB.TMP");
  EXPECT_EQ(Transcript().find(kNotYetAvailable), std::string::npos) << Transcript();
  EXPECT_EQ(Calls(1), std::vector<std::string>{"CALL"});
  const fs::path written = screen_.Dir() / "out/WINPCNC.TMP";
  ASSERT_TRUE(fs::exists(written));
  const TNcSettings after = Stored();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  WriteHpglFamilyJob("JOB.TMP", "out/DIRECT.PLT", kHpglPlainVariant);
  const std::string handed = torvtest::ReadHostFile(written), direct = torvtest::ReadHostFile(screen_.Dir() / "out/DIRECT.PLT");
  EXPECT_FALSE(handed.empty());
  EXPECT_EQ(handed, direct);
  EXPECT_NE(handed.find("PD"), std::string::npos) << handed;
}

// Kind 0 repeats the most recent export with its settings; with none, or
// with the hand-over itself as the last export, it does nothing at all.
TEST_F(HandOver, TheAutomaticKindRepeatsTheLastExport) {
  // No export chosen yet, then the hand-over itself as the last export (it
  // would call itself): nothing is written and each time a box says why.
  const std::string box = "msgbox|TORV|Auto-Export: kein Export gew";
  Configure(0, "");
  HandOverToControllerProgram("JOB.TMP");
  EXPECT_NE(Transcript().find(box), std::string::npos) << Transcript();
  EXPECT_TRUE(fs::is_empty(screen_.Dir() / "out"));
  RememberExportFormat(kHandOverCode);
  HandOverToControllerProgram("JOB.TMP");
  EXPECT_NE(Transcript().find(box, Transcript().find(box) + 1), std::string::npos) << Transcript();
  EXPECT_TRUE(fs::is_empty(screen_.Dir() / "out"));

  WriteParamNameBlock(11, Dos(screen_.Dir() / "out") + "\\");
  RememberExportFormat(3104);
  uitest::Script(screen_, "text AUTO\nkey Enter\nkey F1\n");
  HandOverToControllerProgram("JOB.TMP");
  ASSERT_TRUE(fs::exists(screen_.Dir() / "out/AUTO.DXF"));
  std::ifstream in(screen_.Dir() / "out/AUTO.DXF", std::ios::binary);
  const std::string dxf((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(dxf.rfind("  0\r\nSECTION\r\n", 0), 0u);
  EXPECT_NE(dxf.find("LINE"), std::string::npos);
  EXPECT_TRUE(Calls(0).empty());
}

}  // namespace

}  // namespace handover_test
