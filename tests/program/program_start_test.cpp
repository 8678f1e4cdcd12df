// The program's start and its three roads to the end, run as the real torv.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/param_file.h"
#include "support/program_runner.h"

namespace program_start_test {

// The save question of a changed drawing, as the transcript has it.
const std::string kSaveQuestion = "msgbox|TORV|Nicht gespeichert: Zeichnung\\n\xC3\x84nderungen speichern?|";

namespace {

using namespace torvtest;


int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Switches the save question at exit on (block 3, byte 88 = 0) in TORV.PAR.
void AskAtExit(const fs::path& home) {
  std::fstream par(home / "TORV.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetParamBlockOffset(3) + 88);
  par.put('\0');
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(ProgramStart, FirstStartCreatesTheWorkFilesJournalAndSettings) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  TRunResult run = RunHeadless(home, StartScript() + "wait 10\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  std::vector<std::string> empty = {"VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR", "EIGENSCH.TMP", "RAHMEN.TMP",
                                    "HS07.TMP",   "VekArZw.TMP", "Layer0.TMP"};
  for (const std::string& name : empty) {
    ASSERT_TRUE(fs::exists(home.Path() / name)) << name;
    EXPECT_EQ(fs::file_size(home.Path() / name), 0u) << name;
  }
  // The text job gets its head (no lines) and the current line its place.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_GE(job.size(), 379u);
  EXPECT_EQ(job.substr(35, 2), std::string(2, '\0')) << "no text lines";
  EXPECT_TRUE(fs::is_directory(home.Path() / "PROJECT"));
  ASSERT_TRUE(fs::exists(home.Path() / "TORV.PAR"));
  EXPECT_EQ(fs::file_size(home.Path() / "TORV.PAR"), 62761u);
  // Path layer files and relief work copies do not outlive the run.
  EXPECT_FALSE(fs::exists(home.Path() / "RELAR1.TMR"));

  std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  std::vector<std::string> lines = Lines(journal);
  ASSERT_GE(lines.size(), 6u) << journal;
  EXPECT_EQ(CountOf(journal, "#0000 : Start Ver.: "), 1) << journal;
  EXPECT_EQ(CountOf(journal, "#0000 : AktVerz=Z:"), 1) << journal;
  EXPECT_EQ(CountOf(journal, "#9800 : EPar KA="), 1) << journal;
  EXPECT_EQ(CountOf(journal, "#9801 : EPar FR="), 1) << journal;
  EXPECT_EQ(CountOf(journal, "#9802 : FPar LF="), 1) << journal;
  EXPECT_EQ(lines.back().rfind("#0000 : Ende: ", 0), 0u) << journal;
  EXPECT_EQ(CountOf(journal, "Ende: "), 1) << journal;
  // Nothing is missing beside the program: no report of missing files.
  EXPECT_FALSE(fs::exists(home.Path() / "FehlerDatei.TXT"));
}

TEST(ProgramStart, SecondStartKeepsTheWorkFilesAndEmptiesOnlyTheStore) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  std::string record(13, '\x0B');
  WriteFile(home.Path() / "VekAR2.TMP", record);
  WriteFile(home.Path() / "VekAR1.TMP", record);
  // Only the layer files count as a drawing, so the end asks nothing.
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  EXPECT_EQ(fs::file_size(home.Path() / "VekAR2.TMP"), 13u);
  // The store was emptied at start; its record went nowhere else.
  EXPECT_EQ(fs::file_size(home.Path() / "VekAR1.TMP"), 0u);
  EXPECT_EQ(fs::file_size(home.Path() / "Layer0.TMP"), 0u);
}

// The journal keeps its last 400 lines at start.
TEST(ProgramStart, JournalIsCutToItsLast400Lines) {
  for (int count : {400, 401}) {
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    std::string journal;
    for (int i = 1; i <= count; ++i) journal += "#0000 : line " + std::to_string(i) + "\r\n";
    WriteFile(home.Path() / "MENUREC.TXT", journal);
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    std::string cut = ReadFile(home.Path() / "MENUREC.TXT");
    ASSERT_EQ(CountOf(cut, "Start Ver.: "), 1) << cut;
    std::vector<std::string> lines = Lines(cut);
    ASSERT_GT(lines.size(), 400u);
    if (count == 400) {
      EXPECT_EQ(lines[0], "#0000 : line 1") << count;
    } else {
      EXPECT_EQ(lines[0], "#0000 : line 2") << count;
    }
    EXPECT_EQ(lines[399], "#0000 : line " + std::to_string(count)) << count;
    EXPECT_FALSE(fs::exists(home.Path() / "MENUREC.BAK"));
  }
}

// Answering "No" to the save question at exit empties the work files.
TEST(ProgramStart, DiscardingAtExitEmptiesTheDrawing) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  AskAtExit(home.Path());
  WriteFile(home.Path() / "Layer0.TMP", std::string(13, '\x0B'));
  TRunResult run = RunHeadless(home, StartScript() + "close\nkey n\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(fs::file_size(home.Path() / "Layer0.TMP"), 0u);
  std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find(kSaveQuestion), std::string::npos) << transcript;
}

// Saving is not possible yet: answering "Yes" must keep the drawing.
TEST(ProgramStart, AnUnsavedDrawingIsKeptWhenSaveWasChosen) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  AskAtExit(home.Path());
  WriteFile(home.Path() / "Layer0.TMP", std::string(13, '\x0B'));
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\nkey y\n").exitCode, 0);
  EXPECT_NE(ReadFile(home.Path() / "transcript.txt").find(kSaveQuestion), std::string::npos);
  EXPECT_EQ(fs::file_size(home.Path() / "Layer0.TMP"), 13u);
}


// The welcome panel: shown through the start's pause with the program's
// name in its title bar and the starting text below, gone once a key has
// ended the pause and the main screen is drawn.
TEST(ProgramStart, TheWelcomePanelStaysThroughThePauseAndTheMainScreenCoversIt) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  // 3 s into the pause of up to 10 s; the key ends it, the right click
  // closes the start panel that may follow.
  const std::string shots = "wait 3000\n" + script::Shot(home, "pause.png") + "key Enter\nwait 500\n" +
                            "click 4 300 right\nwait 10\n" + script::Shot(home, "main.png");
  TRunResult run = RunHeadless(home, shots);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture pause = ReadPng(home.Path() / "pause.png");
  const TPicture main = ReadPng(home.Path() / "main.png");
  ASSERT_TRUE(pause.error.empty()) << pause.error;
  ASSERT_TRUE(main.error.empty()) << main.error;

  // The panel's grey face, looked for inside the graphic window (the menu
  // band, rulers and side panel left out).
  constexpr uint32_t kFace = 0xC0C0C0;
  int x1 = pause.width, y1 = pause.height, x2 = -1, y2 = -1;
  for (int y = 60; y < pause.height - 8; ++y)
    for (int x = 40; x < pause.width - 180; ++x)
      if (pause.At(x, y) == kFace) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  ASSERT_GE(x2, 0) << "no panel during the pause";
  EXPECT_GE(x2 - x1, 200);
  EXPECT_GE(y2 - y1, 50);
  EXPECT_LE(y2 - y1, 100);
  EXPECT_GT(x1, pause.width / 5) << "in the middle of the graphic window";
  EXPECT_LT(x2, pause.width * 4 / 5) << "in the middle of the graphic window";

  // "TORV" in white on the title bar's blue: a short word at its left.
  int titleLeft = x2, titleRight = x1;
  for (int y = y1 + 4; y < y1 + 20; ++y)
    for (int x = x1 + 4; x < x2 - 4; ++x)
      if (pause.At(x, y) == 0xFFFFFFu) titleLeft = std::min(titleLeft, x), titleRight = std::max(titleRight, x);
  EXPECT_LT(titleLeft - x1, 16);
  EXPECT_GT(titleRight - titleLeft, 15) << "TORV is four letters";
  EXPECT_LT(titleRight - titleLeft, 60) << "TORV is four letters";
  // The starting text in black on the face, centred, far wider than the title.
  int textLeft = x2, textRight = x1;
  for (int y = y1 + 22; y < y2 - 4; ++y)
    for (int x = x1 + 4; x < x2 - 4; ++x)
      if (pause.At(x, y) == 0u) textLeft = std::min(textLeft, x), textRight = std::max(textRight, x);
  EXPECT_GT(textRight - textLeft, 120) << "the starting text";
  EXPECT_NEAR((textLeft + textRight) / 2, (x1 + x2) / 2, 3) << "centred";
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;

  // After the pause the white paper of the layout area stands where the
  // panel stood (its rim included).
  EXPECT_EQ(CountInked(main, x1 - 2, y1 - 2, x2 + 2, y2 + 2), 0) << "a part of the panel is left";
}

}  // namespace

}  // namespace program_start_test
