// A DXF drawing through the real menus of torv: "Datei > Importieren",
// "Alle ...", "DXF", the file dialog. A drawing of two layers and a text
// (written with ezdxf) fills the layer files and the text job, the layer
// names become tool names and the view is zoomed onto it; the undo icon
// restores the layer files and the text job byte for byte. A missing file
// is reported and Esc in the file dialog changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "dxf_import_session.h"
#include "support/program_runner.h"

namespace dxf_import_run_test {

namespace {

using namespace torvtest;
using namespace dxfsession;

// The drawing: two lines apart on "KONTUR", a circle on "LOCH", a text on "KONTUR".
const std::string kMakeDrawing = DrawingScript(true);


const std::string kUndo = Click(437, 37);


// The tool names of the parameter file's tool table (block 15).
std::vector<std::string> ToolNames(const fs::path& home) {
  const std::string par = ReadFile(home / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(15));
  std::vector<std::string> names;
  for (size_t n = 0; at + (n + 1) * sizeof(TToolRecord) <= par.size() && n < 200; ++n) {
    TToolRecord t;
    std::memcpy(&t, par.data() + at + n * sizeof(TToolRecord), sizeof t);
    names.emplace_back(reinterpret_cast<const char*>(t.name + 1), std::min<size_t>(t.name[0], kToolNameMax));
  }
  return names;
}

int ToolNamed(const std::vector<std::string>& names, const std::string& name) {
  for (size_t n = 0; n < names.size(); ++n)
    if (names[n].rfind(name, 0) == 0) return int(n);
  return -1;
}

class DxfImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    const TRunResult made =
        RunProgram({"/usr/bin/python3", "-c", kMakeDrawing, (home_.Path() / "ZWEI.DXF").string()}, {}, home_.Path(), 60);
    ASSERT_EQ(made.exitCode, 0) << "python3-ezdxf writes the drawing";
  }
  // One run in the program folder, which keeps what earlier runs left.
  TRunResult Run(const std::string& script) { return RunHeadlessIn(home_.Path(), script, ""); }
  std::string Transcript() { return ReadFile(home_.Path() / "transcript.txt"); }

  TempFolder home_;
};

TEST_F(DxfImportRun, TheDrawingComesIntoTheLayersTheTextJobAndTheToolNames) {
  const fs::path before = home_.Path() / "before.png", after = home_.Path() / "after.png";
  const TRunResult run = Run(StartScript() + Pause(100) + "shot " + before.string() + "\n" + ImportScript("ZWEI.DXF") +
                             "shot " + after.string() + "\nclose\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Linienstücke zu Konturen verbinden?"), std::string::npos) << transcript;

  // The layer names became the tools of their layers.
  const std::vector<std::string> tools = ToolNames(home_.Path());
  const int kontur = ToolNamed(tools, "KONTUR"), loch = ToolNamed(tools, "LOCH");
  ASSERT_GE(kontur, 0) << "tool named KONTUR";
  ASSERT_GE(loch, 0) << "tool named LOCH";
  ASSERT_NE(kontur, loch);

  // The two lines as written, unjoined, in the KONTUR layer.
  const std::string konturFile = ReadFile(home_.Path() / ("Layer" + std::to_string(kontur) + ".TMP"));
  const std::vector<TFileRecord> lines = ParseRecords(konturFile, 0, konturFile.size());
  const float expected[4][3] = {{11, 512.5f, 310.25f}, {10, 587.75f, 310.25f}, {11, 587.75f, 320.5f}, {10, 587.75f, 360.5f}};
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(int(lines[i].type), int(expected[i][0])) << i;
    EXPECT_EQ(lines[i].x, expected[i][1]) << i;
    EXPECT_EQ(lines[i].y, expected[i][2]) << i;
  }
  // The circle as line points on its radius, closed, in the LOCH layer.
  const std::string lochFile = ReadFile(home_.Path() / ("Layer" + std::to_string(loch) + ".TMP"));
  const std::vector<TFileRecord> circle = ParseRecords(lochFile, 0, lochFile.size());
  ASSERT_GE(circle.size(), 8u);
  EXPECT_EQ(int(circle.front().type), 11);
  for (const TFileRecord& r : circle) EXPECT_NEAR(std::hypot(r.x - 550.0, r.y - 335.0), 10.0, 1e-3);
  EXPECT_NEAR(circle.back().x, circle.front().x, 1e-3);
  EXPECT_NEAR(circle.back().y, circle.front().y, 1e-3);

  // The text is the one line of the text job, on the KONTUR layer.
  const std::string job = ReadFile(home_.Path() / "HS01.TMP");
  ASSERT_GE(job.size(), size_t(kTextJobHeadBytes + kTextLineBytes));
  TTextJobHead head;
  std::memcpy(&head, job.data(), sizeof head);
  EXPECT_EQ(int(head.lineCount), 1);
  TTextLine line;
  std::memcpy(&line, job.data() + kTextJobHeadBytes, sizeof line);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.params.text + 1), line.params.text[0]), "Hallo");
  EXPECT_EQ(line.params.x, 520.0f);
  EXPECT_EQ(line.params.y, 370.0f);
  EXPECT_EQ(int(line.params.layer), kontur);

  // The drawing lies far outside the view of a fresh start (the 100 x 100
  // layout area): it shows only when the view is zoomed onto it. Zoomed to
  // the layout area and the drawing together, the drawing's strokes stand
  // at the top right of the graphic area.
  const TPicture a = ReadPng(before), b = ReadPng(after);
  ASSERT_TRUE(a.error.empty()) << a.error;
  ASSERT_TRUE(b.error.empty()) << b.error;
  EXPECT_LT(CountDark(a, 735, 255, 852, 345, 400), 10) << "nothing there before";
  EXPECT_GT(CountDark(b, 735, 255, 852, 345, 400), 150) << "the lines and the circle";
}

TEST_F(DxfImportRun, UndoRestoresTheLayersAndTheTextJob) {
  ASSERT_EQ(Run(StartScript() + ImportScript("ZWEI.DXF") + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> once = WorkFiles(home_.Path());
  ASSERT_FALSE(once.at("HS01.TMP").empty());
  // The same drawing a second time, then the undo icon.
  fs::remove(home_.Path() / "transcript.txt");
  ASSERT_EQ(Run(StartScript() + ImportScript("ZWEI.DXF") + kUndo + Pause(100) + "close\n" + Pause(300)).exitCode, 0);
  EXPECT_NE(Transcript().find("Linienstücke zu Konturen verbinden?"), std::string::npos) << "imported again";
  const std::map<std::string, std::string> undone = WorkFiles(home_.Path());
  ASSERT_EQ(undone.size(), once.size());
  for (const auto& [name, bytes] : once) EXPECT_TRUE(undone.at(name) == bytes) << name;
}

// A missing file is named by the file dialog, a binary DXF is named as
// such, Esc in the file dialog closes it; none of them changes a byte of
// the layer files or the text job.
TEST_F(DxfImportRun, AMissingOrUnreadableFileAndEscChangeNothing) {
  ASSERT_EQ(Run(StartScript() + ImportScript("ZWEI.DXF") + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> once = WorkFiles(home_.Path());
  WriteFile(home_.Path() / "BINAER.DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(64, '\x01'));
  fs::remove(home_.Path() / "transcript.txt");
  const std::string missing =
      OpenDxfDialog() + "text FEHLT.DXF\nkey Enter\n" + Pause(50) + "key Enter\n" + Pause(50) + "key Esc\n" + Pause(100);
  const std::string binary = OpenDxfDialog() + "text BINAER.DXF\nkey Enter\n" + Pause(50) + "key Enter\n" + Pause(100);
  const std::string esc = OpenDxfDialog() + "key Esc\n" + Pause(100);
  ASSERT_EQ(Run(StartScript() + missing + binary + esc + "close\n" + Pause(300)).exitCode, 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("FEHLT.DXF\\nDatei nicht gefunden"), std::string::npos) << transcript;
  const size_t shown = transcript.find("Binäre DXF-Datei, nichts importiert:\\n");
  ASSERT_NE(shown, std::string::npos) << transcript;
  EXPECT_NE(transcript.substr(shown, transcript.find('\n', shown) - shown).find("BINAER.DXF|"), std::string::npos)
      << "the file is named: " << transcript;
  EXPECT_EQ(transcript.find("Linienstücke"), std::string::npos) << transcript;
  EXPECT_TRUE(WorkFiles(home_.Path()) == once);
}

}  // namespace

}  // namespace dxf_import_run_test
