// Text lines in the drawing after "Datei > Direkt fräsen", headless: a
// drawing of three text lines (two layers) opened through "Datei > Öffnen",
// output through the layer list ("Werkzeugwahl" answered with "Weiter") and
// the export menu closed with Esc: the drawing shows all three lines at
// once, as it did before the output, without waiting for another redraw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "support/program_runner.h"
#include "text_lines_drawing.h"

namespace text_lines_output_run_test {

namespace {

using namespace torvtest;

using namespace text_lines_drawing;


std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(300); }
std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }

TEST(TextLinesOutputRun, AllLinesShowAgainAfterDirectMilling) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  WriteFile(home.Path() / "TEXTE.SLD", Drawing(home));
  std::string s = StartScript() + Click(20, 8) + Click(60, 44) + "text TEXTE.SLD\n" + Pause(20) + Key("Enter") +
                  Pause(300) + Shot(home, "opened.png");
  // "Datei > Direkt fräsen", the layer list's output button, "Weiter" for
  // each layer without a tool change station, the export menu closed.
  s += Click(20, 8) + Click(60, 180) + Click(812, 25) + Click(437, 443) + Click(437, 443) + Key("Esc") + Key("Esc");
  s += Pause(300) + Shot(home, "after.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  KeepTrialShots(home.Path(), "textout_", {"opened.png", "after.png", "transcript.txt"});
  const TPicture opened = ReadPng(home.Path() / "opened.png"), after = ReadPng(home.Path() / "after.png");
  ASSERT_TRUE(opened.error.empty()) << opened.error;
  ASSERT_TRUE(after.error.empty()) << after.error;
  // The drawing area as it was after opening: the three lines in their places.
  EXPECT_LT(CountChanged(opened, after, 40, 70, 720, 740), 200) << ReadFile(home.Path() / "transcript.txt");
  EXPECT_GT(CountInked(after, 40, 70, 720, 740), 0);
  // The menu bar is back with its titles (the run's screen has none).
  EXPECT_GT(CountDark(after, 60, 2, 470, 14, 300), 300);
}

// Every layer file of the folder is empty or absent: the drawing of text
// lines has no vectors, and an output that found nothing to do changes none.
void ExpectLayerFilesEmpty(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Layer", 0) == 0 && entry.path().extension() == ".TMP") {
      EXPECT_EQ(fs::file_size(entry.path()), 0u) << name;
    }
  }
}

// The text lines all on layer 15 and layer 0 the row ticked for output (the
// fresh settings): the output button of "Direkt fräsen" names the layer it
// looked at and where the work lies, and changes nothing: no "keine Daten"
// for the drawing, the view as before, the layer files as they were.
class TextOnAnotherLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home.Path());
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    WriteFile(home.Path() / "TEXTE.SLD", Drawing(home, "G1500010.HZE", 15));
  }
  std::string Opened() {
    return StartScript() + Click(20, 8) + Click(60, 44) + "text TEXTE.SLD\n" + Pause(20) + Key("Enter") + Pause(300) +
           Shot(home, "opened.png");
  }
  // The drawing area before and after.
  void ExpectViewUnchanged() {
    const TPicture opened = ReadPng(home.Path() / "opened.png"), after = ReadPng(home.Path() / "after.png");
    ASSERT_TRUE(opened.error.empty() && after.error.empty());
    EXPECT_GT(CountInked(opened, 40, 70, 720, 740), 200) << "the lines are shown";
    EXPECT_LT(CountChanged(opened, after, 40, 70, 720, 740), 200) << ReadFile(home.Path() / "transcript.txt");
  }
  TempFolder home;
};

TEST_F(TextOnAnotherLayer, AnEmptyChoiceNamesTheLayerAndChangesNothing) {
  // The list as it opens (layer 0 ticked), its output button.
  std::string s = Opened() + Click(20, 8) + Click(60, 180) + Click(812, 25) + Answer("Enter") + Pause(300) + Shot(home, "after.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Layer 0 enthält keine Daten.\\nDaten liegen auf Layer 15"), std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("Die Zeichnung enthält keine Daten"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  ExpectViewUnchanged();
  ExpectLayerFilesEmpty(home.Path());
}

}  // namespace

}  // namespace text_lines_output_run_test
