// The roads to the end of the program, run in a child process each: the quit
// command after its question, the quit message, and a close while a command
// runs. Each must run the exit procedure exactly once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/dispatcher.h"
#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "app/program_start.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ProgramRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/torv_roadsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / "TORV.TX0", home_ / "TORV.TX0");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  // Prepares the child: headless window, the script, the program folder.
  void StartChild(const std::string& script) {
    std::ofstream(home_ / "script.txt") << script;
    setenv("TORV_VIDEO", "headless", 1);
    setenv("TORV_SCRIPT", (home_ / "script.txt").c_str(), 1);
    setenv("TORV_TRANSCRIPT", (home_ / "transcript.txt").c_str(), 1);
    setenv("TORV_HOME", home_.c_str(), 1);
    SetUpVariant("TORV", kBuildVariantCode);
    EnterProgramFolder();
    RunStartSequence();
  }
  std::string Journal() { return ReadAll(home_ / "MENUREC.TXT"); }
  fs::path home_;
};

// The font notice is answered; the start pause and the polls of the start
// take script lines as they go, so the answers that follow stand behind
// enough pauses (a message box skips the pauses left over).
std::string StartScript() {
  std::string script = "key Enter\n";
  for (int i = 0; i < 1500; ++i) script += "wait 1\n";
  return script;
}
const std::string kStartScript = StartScript();

TEST_F(ProgramRoads, QuitCommandEndsAfterYesAndRunsTheExitOnce) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript + "key y\n");
        CommandWord = kQuitCommand;
        DispatchMainCommand(VariantCode);
        if (CommandWord != kQuitCommand) std::_Exit(7);
        RunMainCommandLoop(VariantCode);
        HaltProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(CountOf(Journal(), "Ende: "), 1) << Journal();
  EXPECT_NE(ReadAll(home_ / "transcript.txt").find("msgbox|TORV|Programm beenden?|Yes"), std::string::npos);
}

TEST_F(ProgramRoads, QuitCommandAnsweredNoKeepsRunning) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript + "key n\n");
        CommandWord = kQuitCommand;
        DispatchMainCommand(VariantCode);
        std::_Exit(CommandWord == 0 ? 42 : 7);
      },
      ::testing::ExitedWithCode(42), "");
  EXPECT_EQ(CountOf(Journal(), "Ende: "), 0) << Journal();
}

TEST_F(ProgramRoads, QuitMessageEndsWith255AndRunsTheExitOnce) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript);
        plat::PostWindowMessage(plat::kMsgQuit, 0, 0);
        PumpWindowMessages();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(CountOf(Journal(), "Ende: "), 1) << Journal();
}

TEST_F(ProgramRoads, CloseMessageEndsWithZeroAndRunsTheExitOnce) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript);
        plat::PostWindowMessage(plat::kMsgClose, 0, 0);
        PumpWindowMessages();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(CountOf(Journal(), "Ende: "), 1) << Journal();
}

// A close while a command writes its work file waits until the command has
// returned: the file is complete and the exit runs once, from the main loop.
TEST_F(ProgramRoads, CloseDuringACommandWaitsForTheCommand) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript);
        CommandRunning = true;
        std::ofstream work(home_ / "VekAR2.TMP", std::ios::binary);
        work << std::string(13, '\x0B');
        plat::PostWindowMessage(plat::kMsgClose, 0, 0);
        PumpWindowMessages();  // the close arrives in the middle of the write
        work << std::string(13, '\x0A');
        work.close();
        CommandRunning = false;
        if (!CloseRequested) std::_Exit(8);
        RunMainCommandLoop(VariantCode);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(fs::file_size(home_ / "VekAR2.TMP"), 26u);
  EXPECT_EQ(CountOf(Journal(), "Ende: "), 1) << Journal();
}

}  // namespace

namespace {

// The low-disk warning compares bytes with bytes: 100 records need 1300.
TEST(LowDiskWarning, ComparesFreeBytesWithTheLayerSizeInBytes) {
  struct TCase {
    int64_t freeBytes;
    int32_t records;
    bool warn;
  };
  const TCase cases[] = {{1000, 100, true}, {1300, 100, true}, {1301, 100, false}, {0, 0, true}, {5000, 0, false}};
  for (const TCase& c : cases)
    EXPECT_EQ(IsDiskTooFullForLayer(c.freeBytes, c.records), c.warn) << c.freeBytes << " " << c.records;
}

// A full disk is warned of once, not at every command, and again only after
// it had room in between.
TEST(LowDiskWarning, IsGivenOncePerFullDisk) {
  FullDiskWarned = false;
  const bool full[] = {false, true, true, true, false, true, true};
  const bool warned[] = {false, true, false, false, false, true, false};
  for (size_t i = 0; i < std::size(full); ++i) EXPECT_EQ(WarnOnceOfFullDisk(full[i]), warned[i]) << i;
  FullDiskWarned = false;
}

// Only a refused step on a file of the read-only program folder is taken as
// told by the start; any other folder, cause or code still gets its box.
TEST(ReadOnlyProgramFolder, OnlyItsOwnRefusedFilesAreTakenAsTold) {
  const std::string keptFolder = ProgramFolderName;
  const bool keptReadOnly = ProgramFolderReadOnly;
  ProgramFolderName = "Z:\\tmp\\torv_ro\\";
  struct {
    bool readOnly;
    int32_t code;
    int failure;
    const char* file;
    bool told;
  } cases[] = {
      {true, 1008, 5, "Z:\\tmp\\torv_ro\\EIGENSCH.$$$", true},
      {true, 1006, 5, "z:\\TMP\\torv_ro\\TORVBak.PAR", true},   // the host's case of the folder
      {true, 1008, 5, "Z:\\tmp\\ablage\\A.$SL", false},        // another folder: the user's file
      {true, 1008, 5, "Z:\\tmp\\torv_ro\\PROJECT\\X.SLD", false},
      {true, 1011, 101, "Z:\\tmp\\torv_ro\\Layer0.TMP", false},  // a full disk is no read-only folder
      {true, 60, 5, "Z:\\tmp\\torv_ro\\Layer0.TMP", false},     // no file step
      {true, 1008, 5, "", false},
      {false, 1008, 5, "Z:\\tmp\\torv_ro\\EIGENSCH.$$$", false},
  };
  for (const auto& c : cases) {
    ProgramFolderReadOnly = c.readOnly;
    ErrorCode = c.code;
    LastIoFailure = c.failure;
    LastIoFailureFile = c.file;
    EXPECT_EQ(IsReadOnlyProgramFolderFailure(), c.told) << c.code << " " << c.failure << " " << c.file;
  }
  ErrorCode = 0;
  LastIoFailure = 0;
  LastIoFailureFile.clear();
  ProgramFolderReadOnly = keptReadOnly;
  ProgramFolderName = keptFolder;
}

}  // namespace

#include <fstream>

#include "support/work_folder.h"
#include "model/text_job.h"

namespace program_start_test {

namespace {

// Emptying all texts keeps the head and the lines, each text a single blank.
TEST(TextLineClearing, EmptyingAllTextsBlanksEveryLine) {
  torvtest::TWorkFolder work;
  ASSERT_TRUE(work.Entered());
  std::ofstream(work.Path() + "/script.txt") << "key y\n";
  std::string head(kTextJobHeadBytes, '\x01');
  head[35] = 1;
  head[36] = 0;
  std::ofstream(work.Path() + "/HS01.TMP", std::ios::binary) << head << std::string(219, 'T');
  ReloadTextJobHead();
  ASSERT_EQ(int(TextJobHead.lineCount), 1);
  ConfirmClearTextLinesKeepHead();
  std::ifstream in(work.Path() + "/HS01.TMP", std::ios::binary);
  const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + kTextLineBytes));
  EXPECT_EQ(job.substr(0, kTextJobHeadBytes), head) << "the head and its count stay";
  EXPECT_EQ(job.substr(kTextJobHeadBytes + 57, 2), std::string("\x01 ", 2));
  EXPECT_EQ(job.substr(kTextJobHeadBytes + 59), std::string(219 - 59, 'T')) << "only the text changes";
}

}  // namespace

namespace {

// Texts are kept in the DOS code page; after the start the system gets them
// in the Windows code page, so an umlaut reaches a message box whole.
TEST_F(ProgramRoads, MessagesReachTheSystemWithTheirUmlauts) {
  EXPECT_EXIT(
      {
        StartChild(kStartScript + "key Enter\n");
        ShowMessageNumber(44);
        std::_Exit(42);
      },
      ::testing::ExitedWithCode(42), "");
  EXPECT_NE(ReadAll(home_ / "transcript.txt").find("\xC3\x9C" "bernehmen"), std::string::npos)
      << ReadAll(home_ / "transcript.txt");
}

}  // namespace

namespace {

// The save question names what is not saved and asks what it asks; with a
// single part it is more than that part's name.
TEST(UnsavedWorkQuestion, NamesWhatIsUnsavedAndAsks) {
  torvtest::TWorkFolder work;
  ASSERT_TRUE(work.Entered());
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "TORV.TX0", fs::path(work.Path()) / "TORV.TX0", ec);
  ASSERT_FALSE(ec) << ec.message();
  setenv("TORV_HOME", work.Path().c_str(), 1);
  OpenMessageFile();
  const std::string ask = "\r\n\x8Enderungen speichern?";  // the DOS code page's capital A umlaut
  struct {
    bool drawing, texts, relief;
    const char* expected;
  } cases[] = {
      {true, false, false, "Nicht gespeichert: Zeichnung"},
      {false, true, false, "Nicht gespeichert: Texte"},
      {false, false, true, "Nicht gespeichert: Relief"},
      {true, true, false, "Nicht gespeichert: Zeichnung + Texte"},
      {true, true, true, "Nicht gespeichert: Zeichnung, Texte + Relief"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnsavedWorkQuestion(c.drawing, c.texts, c.relief), c.expected + ask) << c.expected;
  CloseMessageFile();
  unsetenv("TORV_HOME");
}

}  // namespace

}  // namespace program_start_test

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "support/host_files.h"
#include "tests/ui/ui_screen.h"

// The choice of what to clear (command 39, the new drawing with choice): one
// yes/no field per part that holds something, yes by default; a part answered
// No is kept, a part holding nothing is never cleared, Esc clears nothing.
TEST(WorkFilesToClear, TheFormOffersThePartsThatHoldSomethingAndKeepsThoseAnsweredNo) {
  uitest::TScreen screen;
  OpenParamImage(1);
  FillParamDefaults();
  const int16_t lines = TextJobHead.lineCount;
  TextJobHead.lineCount = 0;
  const std::string square(13 * 2, '\0');
  torvtest::WriteHostFile(screen.Dir() / "Layer0.TMP", std::string("\x0B", 1) + std::string(12, '\0') +
                                                           std::string("\x0A", 1) + std::string(12, '\0'));
  torvtest::WriteHostFile(screen.Dir() / "RAHMEN.TMP", square);

  screen.UseScript("key F1\n");
  uint16_t flags = AskWorkFilesToClear(1);
  EXPECT_EQ(flags & kClearDrawing, kClearDrawing);
  EXPECT_EQ(flags & kClearFrame, kClearFrame);
  EXPECT_EQ(flags & (kClearRaster | kClearRelief | kClearLaserProject | kClearTexts), 0) << "parts holding nothing";

  // The drawing is the first field: No keeps it, the frame is still cleared.
  uitest::Script(screen, "text n\nkey F1\n");
  flags = AskWorkFilesToClear(1);
  EXPECT_EQ(flags & kClearDrawing, 0);
  EXPECT_EQ(flags & kClearFrame, kClearFrame);

  uitest::Script(screen, "key Esc\n");
  EXPECT_EQ(AskWorkFilesToClear(1), 0);
  EXPECT_EQ(AskWorkFilesToClear(0), 0xF7FF);
  EXPECT_EQ(AskWorkFilesToClear(-1), 0xFFFF);
  TextJobHead.lineCount = lines;
  OpenParamImage(0);
}
