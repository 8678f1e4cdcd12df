// Projects in the real torv, through the "Datei" menu: a drawing with a text
// line and a note, a rectangle drawn on the "Zeichnen" page, "Projekt
// speichern" to a ".PRO" outside the project folder, "Projekt neu" answered
// "Löschen", "Projekt öffnen" of the saved file. The ".PRO" is read by the
// outside tools (lhasa, bsdtar) from byte 280 on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <map>

#include "model/project_file.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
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
  fs::create_directories(home.Path() / "lha");
  EXPECT_EQ(std::system(("cd '" + home.Path().string() + "' && lha tq ERG.LZH").c_str()), 0) << "lhasa's test";
  EXPECT_EQ(std::system(("cd '" + (home.Path() / "lha").string() + "' && lha xq ../ERG.LZH").c_str()), 0);
  EXPECT_EQ(ReadFile(home.Path() / "lha" / "_Project.SLD"), ReadFile(project / "_Project.SLD"));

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

  // The open dialog starts in the folder of the project file; its preview
  // shows the note of the file picked in the list.
  const std::string listed = (home.Path() / "listed.png").string(), picked = (home.Path() / "picked.png").string();
  s = StartScript() + kFileMenu + kProjectOpen + Click(444, 458) + "shot " + listed + "\n" + Click(250, 238) +
      "shot " + picked + "\n" + Key("Esc") + "close\n" + Key("n");
  ASSERT_TRUE(RunHeadless(home, s).finished);
  const TPicture before = ReadPng(listed), after = ReadPng(picked);
  ASSERT_TRUE(before.error.empty() && after.error.empty());
  // The preview box of the open dialog at 1024 x 768: the note's two lines.
  EXPECT_GT(CountChanged(before, after, 507, 476, 626, 520), 40);
  EXPECT_EQ(CountChanged(before, after, 507, 530, 626, 595), 0) << "two lines only";
  EXPECT_EQ(FolderNames(project), std::vector<std::string>{"_Project.SLD"}) << "a cancelled open changes nothing";

  // The text job file as opening the saved drawing itself gives it.
  fs::copy_file(project / "_Project.SLD", home.Path() / "SAME.SLD");
  fs::remove(home.Path() / "HS01.TMP");
  ASSERT_TRUE(RunHeadlessWithArguments(home, StartScript() + "key Enter\n" + Pause(300) + "close\nkey n\n",
                                       {"SAME.SLD"}).finished);
  EXPECT_EQ(ReadFile(home.Path() / "HS01.TMP"), head);
}


// --- the cases of the open and save commands ------------------------------------------------------------
// An archive of the files, packed by the program's own packer in a scratch
// folder of the home.
std::string Archive(const TempFolder& home, const std::vector<std::pair<std::string, std::string>>& files) {
  const fs::path scratch = home.Path() / "pack";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  for (const auto& [name, bytes] : files) WriteFile(scratch / name, bytes);
  const std::string previous = plat::CurrentFolder();
  plat::BindArchiveLibrary();
  std::string out;
  EXPECT_TRUE(plat::SetCurrentFolder(Dos(scratch)));
  EXPECT_EQ(plat::RunArchiveCommand(0, "A ERG *.*", out), 0) << out;
  plat::SetCurrentFolder(previous);
  const std::string archive = ReadFile(scratch / "ERG.LZH");
  fs::remove_all(scratch);
  return archive;
}

std::string Head(uint16_t tag) {
  TFileNote note{};
  std::string head = BuildProjectHead("Version", note);
  head[0] = char(tag);
  return head;
}

struct TOpenCase {
  const char* what;
  // The chosen file (relative to the home) and its bytes; a second file.
  const char* chosen;
  std::function<std::string(const TempFolder&)> bytes;
  bool folderHasFile;     // "KEEP.TXT" in the project folder before (asked, answered "Löschen")
  const char* message;    // a box that must be shown, or nullptr for none
  const char* caption;    // a name the window caption must show, or nullptr
  bool keepStays;         // "KEEP.TXT" still there afterwards
  const char* arrives;    // a file of the project folder afterwards, or nullptr
  const char* typedAfter; // typed into a file dialog opened after the unpack
};

std::string DrawingBytes(const TempFolder& home) { return StartDrawing(home); }

TEST(ProjectsRun, OpenCases) {
  const TOpenCase cases[] = {
      {"tag 1: the archive at byte 2", "ablage\\T1.PRO",
       [](const TempFolder& h) { return std::string("\x01\x00", 2) + Archive(h, {{"_Project.SLD", DrawingBytes(h)}}); },
       false, nullptr, "_Project.SLD]", false, "_Project.SLD", nullptr},
      {"tag 3 refused, the folder untouched", "ablage\\T3.PRO",
       [](const TempFolder& h) { return Head(3) + Archive(h, {{"_Project.SLD", DrawingBytes(h)}}); }, true,
       "Projektdatei unbekannter Art", nullptr, true, nullptr, nullptr},
      {"head cut short", "ablage\\CUT.PRO", [](const TempFolder&) { return Head(2).substr(0, 100); }, true,
       "Projektdatei besch", nullptr, true, nullptr, nullptr},
      {"archive damaged", "ablage\\BAD.PRO",
       [](const TempFolder& h) {
         std::string a = Archive(h, {{"_Project.SLD", DrawingBytes(h)}});
         a[a.size() - 10] ^= 0x21;
         return Head(2) + a;
       },
       true, "Projektdatei besch", nullptr, true, nullptr, nullptr},
      {"archive cut short", "ablage\\SHORT.PRO",
       [](const TempFolder& h) {
         const std::string a = Archive(h, {{"_Project.SLD", DrawingBytes(h)}});
         return Head(2) + a.substr(0, a.size() / 2);
       },
       true, "Projektdatei besch", nullptr, true, nullptr, nullptr},
      {"two drawings: the open dialog", "ablage\\TWO.PRO",
       [](const TempFolder& h) { return Head(2) + Archive(h, {{"A.SLD", DrawingBytes(h)}, {"B.SLD", DrawingBytes(h)}}); },
       false, nullptr, "B.SLD]", false, "A.SLD", "B.SLD"},
      {"one drawing of another name", "ablage\\ONE.PRO",
       [](const TempFolder& h) { return Head(2) + Archive(h, {{"Teil.SLD", DrawingBytes(h)}, {"x.txt", "x"}}); }, false,
       nullptr, "Teil.SLD]", false, "x.txt", nullptr},
      {"a DOS umlaut in a name", "ablage\\UML.PRO",
       [](const TempFolder& h) { return Head(2) + Archive(h, {{"\xC3\x84nderung.TXT", "1"}}); }, false, nullptr,
       nullptr, false, "\xC3\x84nderung.TXT", nullptr},
      {"a drawing opens as a drawing", "ablage\\PLAIN.SLD", DrawingBytes, true, nullptr, "PLAIN.SLD]", true,
       nullptr, nullptr},
      {"a .LG1 opens as a drawing", "ablage\\\\PLAIN.LG1",
       [](const TempFolder&) { return Records({Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 30), Rec(10, 0, 0)}); }, true,
       nullptr, "PLAIN.LG1]", true, nullptr, nullptr},
      {"a .PRO of the project folder refused", "PROJECT\\IN.PRO",
       [](const TempFolder& h) { return Head(2) + Archive(h, {{"_Project.SLD", DrawingBytes(h)}}); }, false,
       "Projektdateien im Projektordner", nullptr, false, "IN.PRO", nullptr},
  };
  for (const TOpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home;
    CopyShippedFiles(home.Path());
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    const fs::path project = home.Path() / "PROJECT";
    fs::create_directories(home.Path() / "ablage");
    if (c.folderHasFile) WriteFile(project / "KEEP.TXT", "keep");
    std::string chosen = c.chosen;
    std::replace(chosen.begin(), chosen.end(), '\\', '/');
    WriteFile(home.Path() / chosen, c.bytes(home));
    fs::remove(home.Path() / "transcript.txt");
    std::string s = StartScript() + kFileMenu + kProjectOpen;
    if (c.folderHasFile || chosen.rfind("PROJECT", 0) == 0) s += Click(444, 458);  // asked: "Löschen"
    s += Typed(Dos(home.Path() / chosen));
    if (c.message != nullptr) s += Key("Enter");
    if (c.typedAfter != nullptr) s += Typed(c.typedAfter);
    s += "close\n" + Key("n");
    ASSERT_TRUE(RunHeadless(home, s).finished);
    const std::string t = ReadFile(home.Path() / "transcript.txt");
    if (c.message != nullptr) {
      EXPECT_NE(t.find(std::string("msgbox|") + "TORV|" + c.message), std::string::npos) << t;
    } else {
      EXPECT_EQ(t.find("msgbox|TORV|"), std::string::npos) << t;
    }
    if (c.caption != nullptr) {
      EXPECT_NE(t.find(c.caption), std::string::npos) << t;
    }
    EXPECT_EQ(fs::exists(project / "KEEP.TXT"), c.keepStays);
    if (c.arrives != nullptr) {
      EXPECT_TRUE(fs::exists(project / c.arrives)) << c.arrives;
    }
    EXPECT_FALSE(fs::exists(home.Path() / "ERG.LZH")) << "the archive copy is removed";
  }
}

TEST(ProjectsRun, SaveCases) {
  // Nothing to save and an empty folder: no file asked for, nothing
  // written, and a box says there is nothing to save.
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const fs::path target = home.Path() / "X.PRO";
  ASSERT_TRUE(RunHeadless(home, StartScript() + kFileMenu + kProjectSave + Key("Enter") + Typed(Dos(target)) +
                                    "close\n" + Key("n"))
                  .finished);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(FolderNames(home.Path() / "PROJECT").empty());
  EXPECT_NE(ReadFile(home.Path() / "transcript.txt").find("msgbox|TORV|" + BuiltMessageText(42)), std::string::npos);

  // Into the project folder: refused, the folder as it was.
  WriteFile(home.Path() / "PROJECT" / "NOTE.TXT", "n");
  fs::remove(home.Path() / "transcript.txt");
  const fs::path inside = home.Path() / "PROJECT" / "IN.PRO";
  ASSERT_TRUE(RunHeadless(home, StartScript() + kFileMenu + kProjectSave + Typed(Dos(inside)) + Key("Enter") +
                                    "close\n" + Key("n"))
                  .finished);
  const std::string t = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(t.find("msgbox|TORV|Projektdatei nicht in den Projektordner"), std::string::npos) << t;
  EXPECT_EQ(FolderNames(home.Path() / "PROJECT"), std::vector<std::string>{"NOTE.TXT"});

  // Cancelling "Projekt neu" keeps the folder and the work files (the
  // drawing was saved into the folder before the question).
  WriteFile(home.Path() / "Layer0.TMP", std::string("\x0B", 1) + std::string(12, '\0'));
  ASSERT_TRUE(RunHeadless(home, StartScript() + kFileMenu + kProjectNew + Click(540, 458) + "close\n" + Key("n")).finished);
  EXPECT_EQ(FolderNames(home.Path() / "PROJECT"), (std::vector<std::string>{"NOTE.TXT", "_Project.SLD"}));
  EXPECT_EQ(fs::file_size(home.Path() / "Layer0.TMP"), 13u) << "the work files are kept";
}

}  // namespace

}  // namespace projects_run_test
