// Projects in the real torv, through the "Datei" menu: a drawing with a text
// line and a note, a rectangle drawn on the "Zeichnen" page, "Projekt
// speichern" to a ".PRO" outside the project folder, "Projekt neu" answered
// "Löschen", "Projekt öffnen" of the saved file. The ".PRO" is read by the
// outside tools (lhasa, bsdtar) from byte 280 on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/files.h"
#include "support/program_runner.h"
#include "text_lines_drawing.h"

namespace projects_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Typed;

// Rows of the "Datei" dropdown at 1024 x 768 (17 pixels a row).
const std::string kFileMenu = Click(20, 8);
const std::string kProjectNew = Click(70, 265);
const std::string kProjectOpen = Click(70, 282);
const std::string kProjectSave = Click(70, 299);
// Line 23 of the "Zeichnen" page: rectangle by corner and size.
const std::string kRectangle = Click(920, 76 + 17 * 22);

constexpr const char* kNote1 = "Schild Meier";
constexpr const char* kNote2 = "Messing 2 mm";

// The text-line drawing with a two-line note.
std::string StartDrawing(const TempFolder& home) {
  std::string bytes = text_lines_drawing::Drawing(home);
  auto putLine = [&](int line, const char* text) {
    const size_t at = 175 + size_t(line) * 51;
    bytes[at] = char(std::strlen(text));
    std::memcpy(&bytes[at + 1], text, std::strlen(text));
  };
  putLine(0, kNote1);
  putLine(1, kNote2);
  return bytes;
}

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }

std::vector<std::string> FolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The work files that make up the drawing, by name.
std::map<std::string, std::string> WorkFiles(const fs::path& home) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(home)) {
    const std::string name = e.path().filename().string();
    if ((name.rfind("Layer", 0) == 0 && e.path().extension() == ".TMP") || name == "HS01.TMP")
      files[name] = ReadFile(e.path());
  }
  return files;
}

TEST(ProjectsRun, SaveNewAndOpenBringTheDrawingBack) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  WriteFile(home.Path() / "START.SLD", StartDrawing(home));
  fs::create_directories(home.Path() / "ablage");
  const fs::path pro = home.Path() / "ablage" / "JOB.PRO";
  const fs::path project = home.Path() / "PROJECT";

  // 1: the drawing opened, a rectangle drawn, the project saved.
  std::string s = StartScript() + "key Enter\n" + Pause(300);
  s += Click(115, 8) + Key("Esc") + kRectangle + Typed("30 30") + Typed("20 10");
  s += kFileMenu + kProjectSave + Typed(Dos(pro)) + "close\n";
  ASSERT_TRUE(RunHeadlessWithArguments(home, s, {"START.SLD"}).finished);
  ASSERT_TRUE(fs::exists(pro)) << ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(FolderNames(project), std::vector<std::string>{"_Project.SLD"});
  const std::map<std::string, std::string> saved = WorkFiles(home.Path());
  size_t layerBytes = 0;
  for (const auto& [name, data] : saved) layerBytes += name == "HS01.TMP" ? 0 : data.size();
  EXPECT_GE(layerBytes, 5 * 13u) << "the rectangle";

  // The file: tag 2, the title line, the note, then the archive.
  const std::string bytes = ReadFile(pro);
  ASSERT_GT(bytes.size(), 300u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(bytes.substr(2, 18), " Marvek-Project \r\n");
  EXPECT_EQ(bytes.substr(78, 2), "\r\n");
  EXPECT_EQ(bytes.substr(80, 30), std::string(kNote1) + "\r\n" + kNote2 + "\r\n\r\n");
  EXPECT_EQ(bytes.substr(110, 170), std::string(170, ' ')) << "blanks to the end of the info block";
  WriteFile(home.Path() / "ERG.LZH", bytes.substr(280));
  fs::create_directories(home.Path() / "tar");
  EXPECT_EQ(std::system(("bsdtar -xf '" + (home.Path() / "ERG.LZH").string() + "' -C '" +
                         (home.Path() / "tar").string() + "'").c_str()),
            0);
  EXPECT_EQ(ReadFile(home.Path() / "tar" / "_Project.SLD"), ReadFile(project / "_Project.SLD"));

  // 2: "Projekt neu", answered "Löschen": the folder and the drawing empty.
  fs::remove(home.Path() / "transcript.txt");
  s = StartScript() + kFileMenu + kProjectNew + Click(444, 458) + "close\n" + Key("n");
  ASSERT_TRUE(RunHeadless(home, s).finished);
  EXPECT_TRUE(FolderNames(project).empty()) << ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(fs::file_size(home.Path() / "Layer15.TMP"), 0u);

  // 3: "Projekt öffnen" on the saved file: the drawing is back, named.
  fs::remove(home.Path() / "transcript.txt");
  s = StartScript() + kFileMenu + kProjectOpen + Typed(Dos(pro)) + "close\n" + Key("n");
  ASSERT_TRUE(RunHeadless(home, s).finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(FolderNames(project), std::vector<std::string>{"_Project.SLD"});
  std::map<std::string, std::string> opened = WorkFiles(home.Path());
  const std::string head = opened["HS01.TMP"];
  opened.erase("HS01.TMP");
  std::map<std::string, std::string> layers = saved;
  layers.erase("HS01.TMP");
  EXPECT_EQ(opened, layers) << "the layer files as they were saved";
  EXPECT_NE(transcript.find("_Project.SLD]"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;

  // The text job file as opening the saved drawing itself gives it.
  fs::copy_file(project / "_Project.SLD", home.Path() / "SAME.SLD");
  fs::remove(home.Path() / "HS01.TMP");
  ASSERT_TRUE(RunHeadlessWithArguments(home, StartScript() + "key Enter\n" + Pause(300) + "close\nkey n\n",
                                       {"SAME.SLD"}).finished);
  EXPECT_EQ(ReadFile(home.Path() / "HS01.TMP"), head);
}

}  // namespace

}  // namespace projects_run_test
