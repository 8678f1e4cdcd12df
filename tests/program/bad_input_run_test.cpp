// Bad input to the real torv, headless: each case names the message it must
// show (by number, its text read from the shipped message file) and loses
// nothing: the layer files and the text job are compared before and after.
// DXF files that are no DXF, binary, damaged, or hold only block
// definitions import nothing and say why; entities of kinds not read are
// named with their counts; a read-only program folder is named once at the
// start, and no file failure reaches the screen as a bare number.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "dxf_import_session.h"
#include "support/program_runner.h"

namespace bad_input_run_test {

namespace {

using namespace torvtest;
using dxfsession::WorkFiles;


// "Datei" -> "Importieren ..." -> "Alle ..." -> "DXF *.DXF", then the file dialog.
std::string OpenDxfDialog() { return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 345); }

// A drawing of two lines and a text, imported first so that the layers and
// the text job hold something to lose; no joining, layer names as tools.
constexpr const char* kFirstDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nKONTUR\n10\n512.5\n20\n310.25\n11\n587.75\n21\n310.25\n"
    "0\nLINE\n8\nKONTUR\n10\n587.75\n20\n320.5\n11\n587.75\n21\n360.5\n"
    "0\nTEXT\n8\nKONTUR\n10\n520\n20\n370\n40\n5\n1\nHallo\n"
    "0\nENDSEC\n0\nEOF\n";

std::string ImportAnswering(const std::string& name, const std::string& answers) {
  return OpenDxfDialog() + "text " + name + "\nkey Enter\n" + Pause(50) + answers + Pause(300);
}


// Garbage that no writer of DXF makes: random bytes with line ends.
std::string Garbage(size_t size) {
  std::mt19937 random(74);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += i % 37 == 36 ? '\n' : char(random() % 256);
  return bytes;
}

class BadInputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    WriteFile(home_.Path() / "ERSTE.DXF", kFirstDrawing);
    ASSERT_EQ(Run(StartScript() + ImportAnswering("ERSTE.DXF", "key n\n" + Pause(50) + "key y\n") + "close\n" +
                  Pause(300))
                  .exitCode,
              0);
    ASSERT_FALSE(WorkFiles(home_.Path()).at("HS01.TMP").empty()) << ReadFile(home_.Path() / "transcript.txt");
    fs::remove(home_.Path() / "transcript.txt");
  }
  TRunResult Run(const std::string& script) { return RunHeadlessIn(home_.Path(), script, ""); }
  std::string Transcript() { return ReadFile(home_.Path() / "transcript.txt"); }

  TempFolder home_;
};

// Each file refused or empty of drawing objects: its box (the message
// numbers in order, each followed by what the case adds), nothing changed.
TEST_F(BadInputRun, DxfFilesThatBringNothingSayWhyAndChangeNothing) {
  struct TCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> lines;  // message number and what follows it on its line
  } cases[] = {
      {"MUELL.DXF", Garbage(3000), {{5350, ""}}},
      {"LEER.DXF", "", {{5350, ""}}},
      {"BINAER.DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(64, '\x01'), {{5351, ""}}},
      {"KAPUTT.DXF", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\nzehn\n2\n0\nEOF\n", {{5352, ""}, {5353, " 9"}}},
      {"BLOECKE.DXF",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTEIL\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDBLK\n"
       "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
       {{5355, ""}, {5356, ""}, {5357, " 1"}}},
      {"NURFREMD.DXF",
       "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n5\n20\n5\n0\nSPLINE\n0\nSPLINE\n"
       "0\nTEXT\n10\n1\n20\n1\n40\n3\n1\n\n0\nENDSEC\n0\nEOF\n",
       {{5355, ""}, {5356, ""}, {5354, ""}, {0, "1 LWPOLYLINE"}, {0, "2 SPLINE"}, {0, "1 TEXT"}}},
  };
  const std::map<std::string, std::string> before = WorkFiles(home_.Path());
  std::string script = StartScript();
  for (const TCase& c : cases) {
    WriteFile(home_.Path() / c.name, c.bytes);
    script += ImportAnswering(c.name, "key Enter\n");
  }
  ASSERT_EQ(Run(script + "close\n" + Pause(300)).exitCode, 0);
  const std::string transcript = Transcript();
  size_t from = 0;
  for (const TCase& c : cases) {
    // The case's box: the transcript line that holds its first text; in it
    // each line of the case in order, and the file named.
    const std::string first = BuiltMessageText(c.lines.front().first);
    ASSERT_FALSE(first.empty()) << c.lines.front().first;
    const size_t hit = transcript.find(first, from);
    ASSERT_NE(hit, std::string::npos) << c.name << " shows " << first << "\n" << transcript;
    const size_t lineEnd = transcript.rfind('\n', hit);
    const size_t at = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    const std::string box = transcript.substr(at, transcript.find('\n', at) - at);
    EXPECT_EQ(box.rfind("msgbox|", 0), 0u) << box;
    size_t in = 0;
    for (const auto& [number, rest] : c.lines) {
      const std::string text = number == 0 ? rest : BuiltMessageText(number) + rest;
      ASSERT_FALSE(text.empty()) << number;
      const size_t found = box.find(text, in);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text << " in " << box;
      if (found != std::string::npos) in = found + text.size();
    }
    if (c.lines.front().first != 5355) {
      EXPECT_NE(box.find(c.name), std::string::npos) << "named: " << box;
    }
    from = at + box.size();
  }
  EXPECT_EQ(transcript.find("Linienstücke"), std::string::npos) << "nothing reached the merge: " << transcript;
  EXPECT_EQ(transcript.find(BuiltMessageText(42)), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("IOResult"), std::string::npos) << transcript;
  EXPECT_TRUE(WorkFiles(home_.Path()) == before) << "a refused import changes no layer file and no text job";
}

// A drawing with entities of kinds not read brings what it can and names
// the rest with their counts in one box after the merge.
TEST_F(BadInputRun, EntitiesNotReadAreNamedWithTheirCounts) {
  WriteFile(home_.Path() / "GEMISCHT.DXF",
            "0\nSECTION\n2\nENTITIES\n"
            "0\nLINE\n8\nNEU\n10\n0\n20\n0\n11\n10\n21\n0\n"
            "0\nLWPOLYLINE\n8\nNEU\n90\n2\n10\n0\n20\n0\n10\n5\n20\n5\n"
            "0\nMTEXT\n8\nNEU\n10\n0\n20\n0\n1\nText\n"
            "0\nLWPOLYLINE\n8\nNEU\n90\n2\n10\n1\n20\n1\n10\n6\n20\n6\n"
            "0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(Run(StartScript() + ImportAnswering("GEMISCHT.DXF", "key n\n" + Pause(50) + "key y\n" + Pause(50) +
                                                                    "key Enter\n") +
                "close\n" + Pause(300))
                .exitCode,
            0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Linienstücke"), std::string::npos) << "the line came in: " << transcript;
  const std::string box = "msgbox|TORV|" + BuiltMessageText(5354) + "\\n2 LWPOLYLINE\\n1 MTEXT|";
  EXPECT_NE(transcript.find(box), std::string::npos) << box << "\n" << transcript;
}

// A program folder the program may not write to, fresh (the shipped files
// only) and after a first session: one message at the start names it; no
// box without its texts, no bare I/O number, no repair count of files that
// could not be written; nothing in the folder changes but the journal.
TEST(BadInputStart, AReadOnlyProgramFolderIsNamedOnceAtTheStart) {
  for (bool used : {false, true}) {
    SCOPED_TRACE(used ? "after a session" : "fresh");
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    CopyShippedFiles(home.Path());
    if (used) {
      ASSERT_EQ(RunHeadless(home, StartScript() + "close\nkey n\nkey n\n").exitCode, 0);
      fs::remove(home.Path() / "transcript.txt");
    }
    const fs::path outside = home.Path() / "aussen";  // keeps the write right: the transcript goes there
    fs::create_directory(outside);
    WriteFile(outside / "script.txt", Pause(1500) + "key Enter\n" + StartScript() + "close\nkey n\nkey n\nkey n\n");
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(home.Path()))
      if (entry.is_regular_file()) before[entry.path().filename().string()] = ReadFile(entry.path());
    fs::permissions(home.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const TRunResult run = RunProgram({kTorv},
                                      {{"TORV_VIDEO", "headless"},
                                       {"TORV_SCREEN", ""},
                                       {"TORV_SCRIPT", (outside / "script.txt").string()},
                                       {"TORV_TRANSCRIPT", (outside / "transcript.txt").string()},
                                       {"TORV_HOME", home.Path().string()}},
                                      home.Path(), 60);
    fs::permissions(home.Path(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(run.finished);
    const std::string transcript = ReadFile(outside / "transcript.txt");
    const std::string title = BuiltMessageText(5347);
    ASSERT_FALSE(title.empty());
    const size_t at = transcript.find("msgbox|TORV|" + title + "\\n" + plat::DosPathOf(home.Path().string()));
    ASSERT_NE(at, std::string::npos) << "the folder named: " << transcript;
    // What it means: nothing of the session kept, no drawing saved there.
    EXPECT_NE(transcript.find(BuiltMessageText(5348) + "\\n" + BuiltMessageText(5349) + "\\n" + BuiltMessageText(7600) + "|", at),
              std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find(title, at + title.size()), std::string::npos) << "said once: " << transcript;
    EXPECT_EQ(transcript.find("msgbox|TORV|\\n"), std::string::npos) << "a box without its texts: " << transcript;
    EXPECT_EQ(transcript.find(BuiltMessageText(1234)), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("IOResult"), std::string::npos) << transcript;
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(home.Path()))
      if (entry.is_regular_file()) after[entry.path().filename().string()] = ReadFile(entry.path());
    before.erase("MENUREC.TXT");  // the journal of an earlier session takes the new lines
    after.erase("MENUREC.TXT");
    EXPECT_TRUE(after == before) << "nothing in the folder changed";
  }
}

// A drawing of an outline, a slot of two arcs and a block inserted at the
// end, as a writer leaves it whole.
const std::string kWholeDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSCHRAUBE\n10\n0\n20\n0\n0\nCIRCLE\n10\n0\n20\n0\n40\n2\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nPOLYLINE\n8\nKONTUR\n66\n1\n70\n1\n"
    "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n100\n20\n0\n0\nVERTEX\n10\n100\n20\n60\n0\nVERTEX\n10\n0\n20\n60\n0\nSEQEND\n"
    "0\nPOLYLINE\n8\nLANGLOCH\n66\n1\n70\n1\n"
    "0\nVERTEX\n10\n30\n20\n25\n42\n1\n0\nVERTEX\n10\n30\n20\n35\n0\nVERTEX\n10\n70\n20\n35\n42\n1\n"
    "0\nVERTEX\n10\n70\n20\n25\n0\nSEQEND\n"
    "0\nINSERT\n8\nKONTUR\n2\nSCHRAUBE\n10\n10\n20\n10\n"
    "0\nENDSEC\n0\nEOF\n";

// The first n lines of the drawing.
std::string FirstLines(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

int LineOf(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? -1 : int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// A DXF cut short is refused in one box that names the file, the line and
// the open section it ends in, and says the drawing stays as it was;
// nothing of it reaches the layers (no half slot as an open contour) and no
// second box about the blocks it had not reached follows.
TEST_F(BadInputRun, ADxfCutShortIsRefusedInOneBoxNamingWhereItEnds) {
  const int inSlot = LineOf(kWholeDrawing, "0\nVERTEX\n10\n70\n20\n35") + 1;   // after the slot's second vertex
  const int inBlocks = LineOf(kWholeDrawing, "0\nCIRCLE") + 3;                  // a code line without its value
  ASSERT_GT(inSlot, 0);
  ASSERT_GT(inBlocks, 0);
  const struct {
    const char* name;
    int lines;
    const char* section;
  } cases[] = {{"SCHNITT1.DXF", inSlot, "ENTITIES"}, {"SCHNITT2.DXF", inBlocks, "BLOCKS"}};
  const std::map<std::string, std::string> before = WorkFiles(home_.Path());
  std::string script = StartScript();
  for (const auto& c : cases) {
    WriteFile(home_.Path() / c.name, FirstLines(kWholeDrawing, c.lines));
    script += ImportAnswering(c.name, "key Enter\n");
  }
  ASSERT_EQ(Run(script + "close\n" + Pause(300)).exitCode, 0);
  const std::string transcript = Transcript();
  const std::vector<std::string> boxes = MessageBoxLines(transcript);
  ASSERT_EQ(boxes.size(), std::size(cases)) << transcript;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string expected = BuiltMessageText(7253) + "\\n" + plat::DosPathOf((home_.Path() / c.name).string()) +
                                 "\\n" + BuiltMessageText(7255) + " " + std::to_string(c.lines) + "\\n" + BuiltMessageText(7254) +
                                 " " + c.section + "\\n" + BuiltMessageText(7256) + "|OK";
    EXPECT_NE(boxes[i].find(expected), std::string::npos) << expected << "\n" << boxes[i];
  }
  EXPECT_EQ(transcript.find(BuiltMessageText(5357)), std::string::npos) << transcript;
  EXPECT_TRUE(WorkFiles(home_.Path()) == before) << "a refused import changes no layer file and no text job";

  // The whole drawing imports: the cut is what was refused.
  WriteFile(home_.Path() / "GANZ.DXF", kWholeDrawing);
  fs::remove(home_.Path() / "transcript.txt");
  ASSERT_EQ(Run(StartScript() + ImportAnswering("GANZ.DXF", "key n\n" + Pause(50) + "key y\n") + "close\n" +
                Pause(300))
                .exitCode,
            0);
  EXPECT_EQ(Transcript().find(BuiltMessageText(7253)), std::string::npos) << Transcript();
  EXPECT_FALSE(WorkFiles(home_.Path()) == before) << Transcript();
}

}  // namespace

}  // namespace bad_input_run_test
