// The real torv in a program folder of its own (TORV_HOME): started in an
// empty folder it finds the data files that ship with it, a folder's own
// files stay as they are, and a plain click after a wait line reaches the
// start panel in both backends.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "support/program_runner.h"

namespace fresh_home_run_test {

namespace {

using namespace torvtest;

constexpr size_t kRecordSize = 42;  // one message: 40 text bytes, CR LF
constexpr int kQuitQuestion = 10;   // "Programmende" asks this before the end

std::string RecordText(const std::string& messageFile, int number) {
  std::string text = messageFile.substr(size_t(number) * kRecordSize, 40);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Waits out the start screen's pause, closes the start panel, then "Datei" >
// "Programmende" in the menu bar and "Yes".
const char* const kQuitThroughTheMenu =
    "wait 10000\nclick 4 300 right\nwait 500\n"
    "click 20 8\nwait 500\nclick 70 341\nwait 500\nkey Enter\n";

TEST(FreshHomeRun, AnEmptyProgramFolderGetsTheShippedFilesAndWorks) {
  TempFolder home(TFolderStart::kEmpty);
  ASSERT_FALSE(home.Path().empty());
  ASSERT_TRUE(fs::is_empty(home.Path()));
  TRunResult run = RunHeadless(home, kQuitThroughTheMenu);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // The fonts came along: the one message box is the quit question, its
  // text from the message file.
  const std::string shipped = ReadFile(fs::path(TORV_BINARY_DIR) / "TORV.TX0");
  const std::string question = RecordText(shipped, kQuitQuestion);
  ASSERT_FALSE(question.empty());
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox|");
  ASSERT_NE(box, std::string::npos) << transcript;
  EXPECT_NE(transcript.find(question, box), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox|", box + 1), std::string::npos) << transcript;
  // The menu bar was there to end the program with.
  EXPECT_NE(ReadFile(home.Path() / "MENUREC.TXT").find("Programmende"), std::string::npos);
  for (const std::string& name : ShippedFileNames()) {
    EXPECT_FALSE(ReadFile(fs::path(TORV_BINARY_DIR) / name).empty()) << name;
    EXPECT_EQ(ReadFile(home.Path() / name), ReadFile(fs::path(TORV_BINARY_DIR) / name)) << name;
  }
  EXPECT_FALSE(fs::exists(home.Path() / "FehlerDatei.TXT"));
  EXPECT_FALSE(fs::exists(home.Path() / "LEER.HZE"));
}

// The program's own list of shipped files against the build's manifest of
// every file the data rules write beside the program: each one is copied
// into a new program folder, stands in the HTML help folder (copied as a
// folder), or is read beside the executable where the folder lacks it (the
// relief guide's start tools and examples). A data file added to the build
// and forgotten in the list fails here.
TEST(FreshHomeRun, EveryDataFileTheBuildWritesShips) {
  const fs::path programDir = fs::path(TORV_BINARY_DIR);
  const std::string manifest = ReadFile(programDir / "data" / "data_outputs.txt");
  ASSERT_FALSE(manifest.empty());
  std::set<std::string> shipped;
  for (const std::string& name : ShippedFileNames()) shipped.insert(name);
  const std::set<std::string> besideTheExecutable = {"StartWerkz.WZB", "Beispiele/Relief/Kuppel.HRL",
                                                     "Beispiele/Relief/Grau.BMP", "Beispiele/Relief/Flach.HRP"};
  int beside = 0;
  std::istringstream lines(manifest);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const fs::path file = line;
    const fs::path relative = file.lexically_relative(programDir);
    // Outside the program folder or in the data rules' own build folder
    // (the tests' character sets): not beside the program.
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == "data") continue;
    ++beside;
    const std::string name = relative.generic_string();
    EXPECT_TRUE(fs::exists(file)) << name;
    if (name.rfind("help/", 0) == 0) continue;
    EXPECT_TRUE(shipped.count(name) || besideTheExecutable.count(name)) << name << " is not shipped";
  }
  EXPECT_GE(beside, int(shipped.size()));
  // And the other way: the list names nothing the build does not write.
  for (const std::string& name : shipped) EXPECT_NE(manifest.find("/" + name + "\n"), std::string::npos) << name;
}

// A message file the folder has already, in any case of its name, is the
// user's: it is used and neither replaced nor joined by a second copy.
TEST(FreshHomeRun, TheFoldersOwnFilesAreKept) {
  const std::string shipped = ReadFile(fs::path(TORV_BINARY_DIR) / "TORV.TX0");
  ASSERT_GT(shipped.size(), (kQuitQuestion + 1) * kRecordSize);
  std::string own = shipped;
  const std::string text = "Eigene Frage zum Programmende";
  own.replace(kQuitQuestion * kRecordSize, 40, text + std::string(40 - text.size(), ' '));
  for (const char* name : {"TORV.TX0", "torv.tx0"}) {
    SCOPED_TRACE(name);
    TempFolder home(TFolderStart::kEmpty);
    ASSERT_FALSE(home.Path().empty());
    WriteFile(home.Path() / name, own);
    TRunResult run = RunHeadless(home, kQuitThroughTheMenu);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(home.Path() / name), own);
    int messageFiles = 0;
    for (const auto& entry : fs::directory_iterator(home.Path())) {
      std::string upper = entry.path().filename().string();
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      messageFiles += upper == "TORV.TX0";
    }
    EXPECT_EQ(messageFiles, 1);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_NE(transcript.find(text), std::string::npos) << transcript;
    // The files the folder lacked were still copied.
    EXPECT_TRUE(fs::exists(home.Path() / "TORV.TXT"));
  }
}

// Once the start screen's pause has run out, "wait 500" and a plain click
// on "Neue Zeichnung beginnen" open the layout dialog, whose title bar runs
// across the top left of the drawing area.
TEST(FreshHomeRun, AClickAfterAWaitReachesTheStartPanel) {
  const struct {
    const char* backend;
    int x, y;  // the button in the backend's client area
  } cases[] = {
      {"headless", 340, 332},  // 1024 x 768
      {"xvfb", 212, 236},      // 768 x 596, the first size without a window manager
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backend);
    const bool xvfb = std::string(c.backend) == "xvfb";
    if (xvfb) {
      ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is missing";
    }
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    const fs::path before = home.Path() / "panel.png", after = home.Path() / "dialog.png";
    const std::string script = "wait 10000\nshot " + before.string() + "\nwait 500\nclick " +
                               std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 500\nshot " +
                               after.string() + "\nkey Esc\nwait 500\n";
    TRunResult run = xvfb ? RunUnderXvfb(home, script, 180) : RunHeadless(home, script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    TPicture panel = ReadPng(before), dialog = ReadPng(after);
    ASSERT_TRUE(panel.error.empty()) << panel.error;
    ASSERT_TRUE(dialog.error.empty()) << dialog.error;
    const int area = (200 - 10 + 1) * (66 - 56 + 1);
    EXPECT_LT(CountDark(panel, 10, 56, 200, 66, 300), area / 3) << "no dialog before the click";
    EXPECT_GT(CountDark(dialog, 10, 56, 200, 66, 300), area * 2 / 3) << "the layout dialog's title bar";
  }
}

}  // namespace

}  // namespace fresh_home_run_test
