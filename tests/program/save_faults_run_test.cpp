// Saves that fail and saves cut short, as the user meets them in the real
// torv: a leftover temporary is offered at the next start (kept under a
// free name or deleted), and a save into a read-only folder or onto a full
// disk is told in words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>

#include "frame/param_file.h"
#include "machine/nc_settings.h"
#include "model/drawing_file.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/drawing_file_bytes.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "text_lines_drawing.h"

namespace save_faults_run_test {

namespace {

using namespace torvtest;

std::string LengthPrefixed(const std::string& text) { return std::string(1, char(text.size())) + text; }

std::string DosName(const fs::path& p) { return plat::DosPathOf(p.string()); }

// A program folder after one run.
void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
}

// The start up to the point where the program asks its first question; the
// answers follow, then the start panel is closed.
std::string StartWithAnswers(const std::string& answers) {
  return Pause(1500) + answers + "click 4 300 right\nwait 10\n";
}

// Leftovers: "B.$SL" and "TORVBak.PAR" in the program folder (where
// "B-gerettet.SLD" is taken already), "A.$SL" beside a recent drawing.
struct TLeftovers {
  fs::path folder;  // of the recent drawing
};

TLeftovers PlaceLeftovers(const TempFolder& home) {
  TLeftovers l{home.Path() / "Zeichnungen"};
  fs::create_directory(l.folder);
  WriteFile(l.folder / "A.SLD", "old drawing");
  WriteFile(l.folder / "A.$SL", "cut short A");
  WriteFile(home.Path() / "B.$SL", "cut short B");
  WriteFile(home.Path() / "B-gerettet.SLD", "kept earlier");
  WriteFile(home.Path() / "TORVBak.PAR", "cut short settings");
  PutParamBytes(home.Path(), 64, 0, LengthPrefixed(DosName(l.folder / "A.SLD")));
  return l;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A start that offers as many leftovers as said, its questions taking the
// answers: it ends with exit code 0; transcript is what this start alone
// wrote.
::testing::AssertionResult StartOffering(const TempFolder& home, size_t offered, const std::string& answers,
                                         std::string& transcript) {
  fs::remove(home.Path() / "transcript.txt");
  const TRunResult run = RunHeadless(home, StartWithAnswers(answers));
  transcript = ReadFile(home.Path() / "transcript.txt");
  if (!run.finished) return ::testing::AssertionFailure() << "the start did not end\n" << transcript;
  if (run.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << run.exitCode;
  const size_t asked = CountOf(transcript, "Abgebrochene Sicherung gefunden:");
  if (asked != offered) return ::testing::AssertionFailure() << asked << " offered\n" << transcript;
  return ::testing::AssertionSuccess();
}

TEST(SaveFaultsRun, LeftoversAreOfferedAndKeptUnderFreeNames) {
  TempFolder home;
  PrepareHome(home);
  const TLeftovers l = PlaceLeftovers(home);
  // Each question Yes, each report of the new name OK.
  std::string transcript;
  ASSERT_TRUE(StartOffering(home, 3u, "key y\nkey Enter\nkey y\nkey Enter\nkey y\nkey Enter\n", transcript));
  for (const fs::path& leftover : {l.folder / "A.$SL", home.Path() / "B.$SL", home.Path() / "TORVBak.PAR"})
    EXPECT_NE(transcript.find("Abgebrochene Sicherung gefunden:\\n" + DosName(leftover) + "\\n"), std::string::npos)
        << leftover << "\n" << transcript;
  EXPECT_NE(transcript.find("Gerettet als:\\n" + DosName(l.folder / "A-gerettet.SLD")), std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFile(l.folder / "A-gerettet.SLD"), "cut short A");
  EXPECT_EQ(ReadFile(l.folder / "A.SLD"), "old drawing");
  EXPECT_EQ(ReadFile(home.Path() / "B-gerettet2.SLD"), "cut short B");
  EXPECT_EQ(ReadFile(home.Path() / "B-gerettet.SLD"), "kept earlier");
  EXPECT_EQ(ReadFile(home.Path() / "TORV-gerettet.PAR"), "cut short settings");
  for (const fs::path& gone : {l.folder / "A.$SL", home.Path() / "B.$SL", home.Path() / "TORVBak.PAR"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_EQ(CountOf(journal, "Gerettet "), 3u) << journal;

  // Nothing is left to ask about at the next start.
  fs::remove(home.Path() / "transcript.txt");
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "transcript.txt").find("Abgebrochene Sicherung"), std::string::npos);
}

TEST(SaveFaultsRun, LeftoversAnsweredNoAreDeleted) {
  TempFolder home;
  PrepareHome(home);
  const TLeftovers l = PlaceLeftovers(home);
  std::string transcript;
  ASSERT_TRUE(StartOffering(home, 3u, "key n\nkey n\nkey n\n", transcript));
  EXPECT_NE(transcript.find(DosName(l.folder / "A.$SL") +
                            "\\nJa: behalten, Nein: löschen\\nAbbrechen: beim nächsten Start fragen|No"),
            std::string::npos)
      << transcript;
  for (const fs::path& gone : {l.folder / "A.$SL", home.Path() / "B.$SL", home.Path() / "TORVBak.PAR"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_FALSE(fs::exists(l.folder / "A-gerettet.SLD"));
  EXPECT_EQ(ReadFile(l.folder / "A.SLD"), "old drawing");
  EXPECT_EQ(ReadFile(home.Path() / "B-gerettet.SLD"), "kept earlier");
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_EQ(CountOf(journal, "Geloescht "), 3u) << journal;
}

// Esc (or a closed box) is no "Nein": the leftovers stay, out of the way
// of the next save of the same file, and are offered again at every start
// until they are kept or deleted by name.
TEST(SaveFaultsRun, LeftoversAnsweredEscAreKeptAndOfferedAgain) {
  TempFolder home;
  PrepareHome(home);
  const TLeftovers l = PlaceLeftovers(home);
  const struct {
    fs::path leftover;
    std::string content;
  } cases[] = {{l.folder / "A.$SL", "cut short A"},
               {home.Path() / "B.$SL", "cut short B"},
               {home.Path() / "TORVBak.PAR", "cut short settings"}};
  for (int start = 0; start < 2; ++start) {
    std::string transcript;
    ASSERT_TRUE(StartOffering(home, 3u, "key Esc\nkey Esc\nkey Esc\n", transcript));
    EXPECT_EQ(CountOf(transcript, "Abbrechen: beim nächsten Start fragen|Cancel"), 3u) << transcript;
    for (const auto& c : cases) {
      const fs::path aside = c.leftover.string() + ".$W1";
      EXPECT_EQ(ReadFile(aside), c.content) << aside;
      EXPECT_FALSE(fs::exists(c.leftover)) << c.leftover;
      EXPECT_FALSE(fs::exists(aside.string() + ".$W1")) << aside;
      // Asked by the name it has at that start.
      const fs::path asked = start == 0 ? c.leftover : aside;
      EXPECT_NE(transcript.find("Abgebrochene Sicherung gefunden:\\n" + DosName(asked) + "\\n"), std::string::npos)
          << asked << "\n" << transcript;
    }
    EXPECT_EQ(ReadFile(l.folder / "A.SLD"), "old drawing");
    EXPECT_FALSE(fs::exists(l.folder / "A-gerettet.SLD"));
  }
  // A third start keeps them under the names they stood for.
  fs::remove(home.Path() / "transcript.txt");
  ASSERT_TRUE(RunHeadless(home, StartWithAnswers("key y\nkey Enter\nkey y\nkey Enter\nkey y\nkey Enter\n")).finished);
  EXPECT_EQ(ReadFile(l.folder / "A-gerettet.SLD"), "cut short A");
  EXPECT_EQ(ReadFile(home.Path() / "B-gerettet2.SLD"), "cut short B");
  EXPECT_EQ(ReadFile(home.Path() / "TORV-gerettet.PAR"), "cut short settings");
  for (const auto& c : cases) EXPECT_FALSE(fs::exists(c.leftover.string() + ".$W1")) << c.leftover;
}

// The temporaries of a relief save killed in the relief folder (block 13)
// and of a tool-table save in the tool folder (block 61) are offered at the
// next start and kept under the file's own extension; the text job's own
// "HS01.$$$" in the program folder is no user's file and is left alone.
TEST(SaveFaultsRun, LeftoversOfReliefToolPictureInsertAndProjectSavesAreOffered) {
  TempFolder home;
  PrepareHome(home);
  // Each kind of file in the folder its dialog last used (its name block).
  const struct {
    int16_t block;
    const char* folder;
    const char* file;
    const char* kept;
  } saves[] = {
      {13, "Reliefs", "R.HRL", "R-gerettet.HRL"},    {61, "Werkzeuge", "T.WZB", "T-gerettet.WZB"},
      {10, "Bilder", "P.BMP", "P-gerettet.BMP"},     {12, "Einfuegen", "E.SLD", "E-gerettet.SLD"},
      {20, "Projekte", "J.PRO", "J-gerettet.PRO"},
  };
  std::string answers;
  for (const auto& s : saves) {
    const fs::path folder = home.Path() / s.folder;
    fs::create_directory(folder);
    WriteFile(folder / s.file, std::string("old ") + s.file);
    WriteFile(folder / (std::string(s.file) + ".$$$"), std::string("cut short ") + s.file);
    PutParamBytes(home.Path(), s.block, 0, LengthPrefixed(DosName(folder) + "\\"));
    answers += "key y\n" + Pause(200) + "key Enter\n" + Pause(200);
  }
  WriteFile(home.Path() / "HS01.$$$", "text job");
  std::string transcript;
  ASSERT_TRUE(StartOffering(home, std::size(saves), answers, transcript));
  for (const auto& s : saves) {
    const fs::path folder = home.Path() / s.folder;
    const fs::path leftover = folder / (std::string(s.file) + ".$$$");
    EXPECT_NE(transcript.find("Abgebrochene Sicherung gefunden:\\n" + DosName(leftover) + "\\n"), std::string::npos)
        << leftover << "\n" << transcript;
    EXPECT_EQ(ReadFile(folder / s.kept), std::string("cut short ") + s.file);
    EXPECT_EQ(ReadFile(folder / s.file), std::string("old ") + s.file);
    EXPECT_FALSE(fs::exists(leftover));
  }
  EXPECT_EQ(ReadFile(home.Path() / "HS01.$$$"), "text job");
}

// A drawing named for the save (block 26) in the folder, with content.
void NameDrawing(const TempFolder& home, const fs::path& file) {
  WriteFile(home.Path() / "Layer0.TMP",
            Records({Rec(11, 10, 10), Rec(10, 90, 10), Rec(10, 90, 90), Rec(10, 10, 90), Rec(10, 10, 10)}));
  PutParamBytes(home.Path(), 26, 0, LengthPrefixed(DosName(file)));
}

TEST(SaveFaultsRun, ASaveIntoAReadOnlyFolderNamesTheFolder) {
  TempFolder home;
  PrepareHome(home);
  const fs::path folder = home.Path() / "Schutz";
  fs::create_directory(folder);
  WriteFile(folder / "A.SLD", "old drawing");
  NameDrawing(home, folder / "A.SLD");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  fs::remove(home.Path() / "transcript.txt");
  const TRunResult run = RunHeadless(home, StartScript() + "key ctrl+s\n" + Pause(300) + "key Enter\n" + Pause(300) +
                                               "close\nkey n\n");
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Ordner ist schreibgeschützt:\\n" + DosName(folder) + "\\"), std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFile(folder / "A.SLD"), "old drawing");
  EXPECT_FALSE(fs::exists(folder / "A.$SL"));
}

TEST(SaveFaultsRun, ASaveOntoAFullDiskNamesTheFile) {
  TempFolder home;
  PrepareHome(home);
  WriteFile(home.Path() / "A.SLD", "old drawing");
  NameDrawing(home, home.Path() / "A.SLD");
  fs::remove(home.Path() / "transcript.txt");
  // One box: the settings save on the same full disk goes to the journal.
  const TRunResult run = RunHeadless(home, StartScript() + "disk 100\nkey ctrl+s\n" + Pause(300) + "key Enter\n" +
                                               Pause(300) + "disk -1\nclose\nkey n\n");
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Datenträger voll, nicht gespeichert:\\n" + DosName(home.Path() / "A.SLD")),
            std::string::npos)
      << transcript;
  EXPECT_EQ(CountOf(transcript, "msgbox|"), 1u) << transcript;
  EXPECT_EQ(transcript.find("TORV.PAR"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "A.SLD"), "old drawing");
  EXPECT_FALSE(fs::exists(home.Path() / "A.$SL"));

  // With room again the next save writes the drawing.
  const TRunResult again = RunHeadless(home, StartScript() + "disk 100\nkey ctrl+s\n" + Pause(300) + "key Enter\n" +
                                                 Pause(300) + "disk -1\nkey ctrl+s\n" + Pause(300) + "close\nkey n\n");
  ASSERT_TRUE(again.finished);
  EXPECT_GT(ReadFile(home.Path() / "A.SLD").size(), size_t(kTextJobHeadBytes)) << ReadFile(home.Path() / "transcript.txt");
}


// --- one failure, one box ------------------------------------------------------------

// Rows of the "Datei" dropdown at 1024 x 768.
const std::string kFileMenu = Click(20, 8);
const std::string kOpenRow = Click(60, 44);
const std::string kProjectSaveRow = Click(70, 299);

// The start in a read-only program folder: its box (answered), the start
// screen's pause waited out, the start panel closed.
std::string ReadOnlyStartScript() {
  return Pause(1500) + "key Enter\nwait 10000\nwait 500\nclick 4 300 right\nwait 10\n";
}

// Every entry below the folder with its bytes; folders as "name/".
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    files[e.is_directory() ? name + "/" : name] = e.is_directory() ? std::string() : ReadFile(e.path());
  }
  return files;
}

// The message boxes of a transcript that only tell (answered OK): the
// failures; questions answered Yes or No are no failure boxes.
std::vector<std::string> FailureBoxes(const std::string& transcript) {
  std::vector<std::string> boxes;
  size_t at = 0;
  while (at < transcript.size()) {
    size_t end = transcript.find('\n', at);
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(at, end - at);
    if (line.rfind("msgbox|", 0) == 0 && line.size() >= 3 && line.compare(line.size() - 3, 3, "|OK") == 0)
      boxes.push_back(line);
    at = end + 1;
  }
  return boxes;
}

// A session that meets a read-only folder or a full disk. The program folder
// is made (after a first run, or empty), then prepared; the folder kept is
// compared byte for byte before and after the run. Script, transcript and
// screenshots stand aside, outside the program folder.
struct TFaultSession {
  const char* what;
  bool emptyHome;     // an empty program folder, no first run
  bool readOnlyHome;  // the program folder made read-only before the run
  // Prepares the program folder; returns the folder to keep as it was.
  std::function<fs::path(const TempFolder& home)> prepare;
  std::function<std::string(const fs::path& home, const fs::path& aside)> script;
  std::vector<std::string> says;     // in the one box, in this order
  std::vector<std::string> saysNot;  // nowhere in the transcript
  bool settingsKept = false;  // "TORV.PAR" byte for byte (nothing of the settings could be saved)
  // When given, only these entries of the kept folder are compared (a name
  // that is in neither listing stays absent).
  std::vector<std::string> keptNames = {};
  // When given, what the command must have done besides (it worked).
  std::function<void(const fs::path& home)> check = {};
};

// The program run headless in the program folder on the script that
// stands aside, its transcript written aside.
TRunResult RunBesideAside(const TempFolder& home, const TempFolder& aside) {
  const fs::path a = aside.Path();
  const std::map<std::string, std::string> env = {{"TORV_VIDEO", "headless"}, {"TORV_SCREEN", ""},
                                                  {"TORV_SCRIPT", (a / "script.txt").string()},
                                                  {"TORV_TRANSCRIPT", (a / "transcript.txt").string()},
                                                  {"TORV_HOME", home.Path().string()}};
  return RunProgram({kTorv}, env, home.Path(), 60);
}

// A box may come after the step: answered when there, skipped when not.
const std::string kBoxAnswered = "answer Enter\n" + Pause(300);

// "A.SLD" of a closed square in the folder "ablage" beside the program.
fs::path PlaceDrawingAside(const TempFolder& home) {
  const fs::path folder = home.Path() / "ablage";
  fs::create_directory(folder);
  WriteFile(folder / "A.SLD", DrawingFileBytes(home, Records({Rec(11, 10, 10), Rec(10, 90, 10), Rec(10, 90, 90),
                                                              Rec(10, 10, 90), Rec(10, 10, 10)})));
  return folder;
}

// A folder below the program folder holding one old file; read-only when asked.
fs::path FolderWithOldFile(const TempFolder& home, const char* folderName, const char* file, const char* content,
                           bool readOnly) {
  const fs::path folder = home.Path() / folderName;
  fs::create_directory(folder);
  WriteFile(folder / file, content);
  if (readOnly) chmod(folder.c_str(), 0555);
  return folder;
}

// A square in layer 0 of the work files: a drawing to save.
void DrawSquare(const TempFolder& home) {
  WriteFile(home.Path() / "Layer0.TMP",
            Records({Rec(11, 10, 10), Rec(10, 90, 10), Rec(10, 90, 90), Rec(10, 10, 90), Rec(10, 10, 10)}));
}

// The square drawn; the program folder is the one kept.
fs::path SquareInHome(const TempFolder& home) {
  DrawSquare(home);
  return home.Path();
}

// The relief module ("Module > Relief") with a new relief by the short form
// (cell size 1, on the layout area), and its "Relief speichern" row.
const std::string kNewReliefInTheModule = reliefrun::kModuleRelief + reliefrun::SideItem(0) + reliefrun::SideItem(0) +
                                          "wait 1\ntext 1\n" + Pause(50) + "key Enter\n" + Pause(300) + "key Enter\n" +
                                          Pause(300) + "key Enter\n" + Pause(300);
const std::string kReliefSaveRow = reliefrun::SideItem(2);

// The font editor ("Module > Schrift-Editor"), its side menu's "Importieren"
// and the import menu's "TrueType".
const std::string kFontEditor = Click(415, 8) + Click(436, 119) + Pause(100);
const std::string kTrueTypeImport = Click(900, 76 + 17 * 15) + Click(900, 378);
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The import menu's "Type 1" (one font and its special font).
const std::string kType1Import = Click(900, 76 + 17 * 15) + Click(900, 336);
constexpr const char* kNimbusSansPfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
constexpr const char* kNimbusSansAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";

// "Zeichnen > Linie" in the side menu (the drawing menu shown by its title).
const std::string kLineRow = Click(920, 76 + 17 * 2);

// The fonts and the font index of the program folder, and the temporary
// of the imported font.
const std::vector<std::string> kFontFiles = {"DejaVuSa.HZE", "DejaVuSa.HZE.$$$", "FUTURAL.HZE",
                                             "G1500010.HZE", "SCRIPTS.HZE",      "TORVHZE.PAR"};
const std::vector<std::string> kType1FontFiles = {"NIMBUSSA.HZE", "NIMBUSSA.HZE.$$$", "NIMBUSSS.HZE",
                                                  "NIMBUSSS.HZE.$$$", "FUTURAL.HZE", "G1500010.HZE",
                                                  "SCRIPTS.HZE", "TORVHZE.PAR"};

std::map<std::string, std::string> OnlyNamed(const std::map<std::string, std::string>& files,
                                             const std::vector<std::string>& names) {
  if (names.empty()) return files;
  std::map<std::string, std::string> kept;
  for (const std::string& name : names)
    if (files.count(name) != 0) kept[name] = files.at(name);
  return kept;
}

// "Projekt speichern" to the file, the question whether to overwrite it answered Yes.
std::string SaveProjectAs(const fs::path& file) {
  return kFileMenu + kProjectSaveRow + script::Typed(DosName(file)) + "answer y\n" + Pause(300);
}

// --- exports onto a full disk ---------------------------------------------------------

// "Datei > Grafik ausgeben" with the layer list's "Ausgabe:" and the export
// menu's full list (its rows 21 pixels apart from "Zeichen *.ZEI").
const std::string kGraphicOutput = Click(20, 8) + Click(60, 197) + Click(812, 25) + Click(965, 166);
int ExportRow(int n) { return 171 + 21 * n; }

// One export of the square in layer 0 to a file of that name in "ablage"
// (an old one there), on a disk that fills once the format is chosen: the
// steps before the file's name (a menu, a controller dialog), the name and
// the question whether to overwrite the old file (Yes), the steps after it
// (forms, questions). Answers left over are harmless.
struct TFullDiskExport {
  const char* what;
  int row;
  const char* file;
  std::string before;
  std::string after;
  // The name typed when the file written is named otherwise (a project's
  // pass file from the project's name); "" for an export that asks no name
  // and writes the file its settings name.
  const char* typed = nullptr;
  bool pathBlock = false;  // layer 0 holds a tool path of layer 10, not the square
};

const TFullDiskExport kFullDiskExports[] = {
    {"ZEI", 0, "OUT.ZEI", "", script::Key("Enter") + script::Key("Enter")},
    // The options form (two fields) and the question whether to drop the
    // layer changes: the work file's rewrite meets the full disk.
    {"LG1", 2, "OUT.LG1", "", script::Key("Enter") + script::Key("Enter") + script::Key("Enter")},
    {"LDriver LDP", 3, "OUT.LDP", script::Key("Enter"), script::Key("Enter") + script::Key("Enter")},
    {"Marvek H2R", 4, "OUT.H2R", "", "answer y\n" + Pause(300) + script::Key("Enter")},
    {"EPS", 5, "OUT.EPS", Click(586, 334), ""},
    {"HP-GL", 6, "OUT.PLT", script::Key("Enter"), script::Key("Enter") + script::Key("Enter")},
    // "Trotec Speedy": its file is asked before the work files on the way.
    {"Laser", 8, "OUT.PLT", Click(937, 344), ""},
    {"DXF", 10, "OUT.DXF", "", script::Key("Enter") + script::Key("Enter")},
    {"Mastercam NCI", 11, "OUT.NCI", "", Click(570, 334)},
    {"ASCII", 12, "OUT.TXT", "", script::Key("Enter") + script::Key("Enter")},
    {"Generic MCR", 13, "OUT.MCR", "", script::Key("Enter") + script::Key("Enter")},
    {"DATRON MCR", 14, "OUTD.MCR", "", script::Key("Enter") + script::Key("Enter")},
    {"Kuhlmann SOR", 15, "OUT.SOR", "", script::Key("Enter") + script::Key("Enter")},
    {"Baublys MV3", 16, "OUT.MV3", "", script::Key("Enter") + script::Key("Enter")},
    {"Baublys DIG", 17, "OUT.DIG", "", script::Key("Enter") + script::Key("Enter")},
    {"Baublys .3", 18, "OUT.3", Click(958, 554), script::Key("Enter") + script::Key("Enter")},
    {"LaserProj LOG", 19, "OUT.LOG", "", script::Key("Enter") + script::Key("Enter")},
    {"DIN/ISO", 20, "OUT.TXT", Click(701, 312), ""},
    {"Bitmap", 23, "OUT.BMP", "", Click(617, 318)},
    // The pass of layer 10 goes to the project's name with its letter A.
    {"Projekt ZEI", 1, "OUTA01.ZEI", "", "", "OUT.ZEI", true},
    // The program named last, in the dialect chosen last (set beforehand).
    {"ISO Auto-Export", 21, "OUT.NC", "", "", ""},
};

// A tool path of layer 10 (its twelve header records and its end): what a
// project export writes as a pass.
std::string PathBlockOfLayer10() {
  std::string bytes;
  for (const uint8_t type : {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157}) {
    TVectorRecord r = Rec(type, 0, 0);
    if (type == kRecPathLayer) SetRecordZInt(r, 10);
    bytes += Records({r});
  }
  bytes += Records({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 40, 10), Rec(kRecLinePoint, 40, 30)});
  return bytes + Records({Rec(kRecPathEnd, 0, 0)});
}

std::string FullDiskExportScript(const TFullDiskExport& e, const fs::path& home) {
  const std::string end = e.after + kBoxAnswered + "disk -1\n" + script::Key("Esc") + script::Key("Esc") +
                          script::Key("Esc") + "close\nanswer n\n";
  // Without a dialog the export runs at the click: the disk is full before.
  if (e.typed != nullptr && *e.typed == 0)
    return StartScript() + kGraphicOutput + "disk 0\n" + Click(920, ExportRow(e.row)) + e.before + end;
  const char* typed = e.typed != nullptr ? e.typed : e.file;
  return StartScript() + kGraphicOutput + Click(920, ExportRow(e.row)) + "disk 0\n" + e.before + "text " +
         DosName(home / "ablage" / typed) + "\n" + Pause(50) + script::Key("Enter") + "answer y\n" + Pause(300) +
         end;
}

// One ctest test per export (and per fault session below): each is a few
// runs of the program, together minutes under the sanitizers, which would
// hold the end of a two-core run on one core.
class SaveFaultsRunExport : public ::testing::TestWithParam<size_t> {};

// The export's name without spaces and dots, as its case's name.
std::string ExportCaseName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (const char c : std::string(kFullDiskExports[info.param].what))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

// Every drawing export on a full disk: one box, naming the file and the
// full disk, and the old file there byte for byte; never "keine Daten".
TEST_P(SaveFaultsRunExport, EveryDrawingExportOnAFullDiskSaysSoOnceNamingTheFileAndKeepsTheOldOne) {
  const TFullDiskExport& e = kFullDiskExports[GetParam()];
  SCOPED_TRACE(e.what);
  TempFolder home;
  PrepareHome(home);
  DrawSquare(home);
  if (e.pathBlock) WriteFile(home.Path() / "Layer0.TMP", PathBlockOfLayer10());
  const fs::path folder = FolderWithOldFile(home, "ablage", e.file, "old export", false);
  if (e.typed != nullptr && *e.typed == 0) {
    // Dialect 0 and the program's name, as a DIN/ISO export leaves them.
    const int16_t dialect = 0;
    PutParamBytes(home.Path(), kNcSettingsBlock, int(offsetof(TNcSettings, CurrentDialect)), &dialect, 2);
    PutParamBytes(home.Path(), kNcSettingsBlock, int(offsetof(TNcSettings, LastNcFile)),
                  LengthPrefixed(DosName(folder / e.file)));
  }
  fs::remove(home.Path() / "transcript.txt");
  const TRunResult run = RunHeadless(home, FullDiskExportScript(e, home.Path()));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<std::string> boxes = FailureBoxes(transcript);
  ASSERT_EQ(boxes.size(), 1u) << transcript;
  EXPECT_NE(boxes[0].find("Datenträger voll"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("\\ablage\\" + std::string(e.file)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Die alte Datei ist unverändert."), std::string::npos) << boxes[0];
  EXPECT_EQ(transcript.find("keine Daten"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFile(folder / e.file), "old export");
  EXPECT_FALSE(fs::exists(folder / (std::string(e.file) + ".$$$")));
}

INSTANTIATE_TEST_SUITE_P(Exports, SaveFaultsRunExport, ::testing::Range(size_t(0), std::size(kFullDiskExports)),
                         ExportCaseName);

const std::vector<TFaultSession>& FaultSessions() {
  static const std::vector<TFaultSession> sessions = {
      {"a drawing opened in a read-only program folder", false, true,
       [](const TempFolder& home) { return PlaceDrawingAside(home); },
       [](const fs::path& home, const fs::path&) {
         return ReadOnlyStartScript() + kFileMenu + kOpenRow + script::Typed(DosName(home / "ablage" / "A.SLD")) +
                kBoxAnswered + "close\n";
       },
       {"Programmordner ist schreibgeschützt:", DosName(fs::temp_directory_path()), "Einstellungen und Arbeitsdateien",
        "Zeichnungen dort nicht speicherbar."},
       {"TORV.PAR", "Datenträger voll", "Error"},
       true,
       {},
       [](const fs::path& home) {
         // Reading a drawing works in a read-only program folder.
         EXPECT_EQ(fs::file_size(home / "Layer0.TMP"), 5 * 13u);
       }},
      {"texts turned into graphics in a read-only program folder", false, true,
       [](const TempFolder& home) {
         const fs::path folder = home.Path() / "ablage";
         fs::create_directory(folder);
         WriteFile(folder / "TEXTE.SLD", text_lines_drawing::Drawing(home));
         return folder;
       },
       [](const fs::path& home, const fs::path&) {
         std::string s = ReadOnlyStartScript() + kFileMenu + kOpenRow +
                         script::Typed(DosName(home / "ablage" / "TEXTE.SLD")) + kBoxAnswered;
         // "Ändern > Verzerren XYZ", the texts turned into graphics, factors 1, 1, 1.
         s += Click(253, 8) + Click(290, 299) + Click(305, 458);
         for (int i = 0; i < 3; ++i) s += script::Typed("1");
         return s + Pause(300) + kBoxAnswered + "close\nanswer n\n";
       },
       {"Programmordner ist schreibgeschützt:", DosName(fs::temp_directory_path()), "Einstellungen und Arbeitsdateien",
        "Zeichnungen dort nicht speicherbar."},
       {"VekAR", "Error", "Lesen oder Schreiben"},
       true,
       {},
       [](const fs::path& home) {
         // The mirrored line ("Spiegel" about x 230, layer 0) became strokes
         // there, as the straight one did, and the job holds no line.
         const std::string layer = ReadFile(home / "Layer0.TMP");
         int mirrored = 0, straight = 0;
         for (const TFileRecord& r : ParseRecords(layer, 0, layer.size())) {
           if (r.type != kRecContourStart) continue;
           (r.x > 150 ? mirrored : straight) += 1;
         }
         EXPECT_GT(straight, 0);
         EXPECT_GT(mirrored, 0) << "the mirrored line's strokes";
         const std::string job = ReadFile(home / "HS01.TMP");
         ASSERT_GE(job.size(), size_t(kTextJobHeadBytes));
         EXPECT_EQ(job.size(), size_t(kTextJobHeadBytes)) << "every line converted, none lost";
       }},
      {"an empty read-only program folder", true, true, [](const TempFolder& home) { return home.Path(); },
       [](const fs::path&, const fs::path& aside) {
         return ReadOnlyStartScript() + kFileMenu + "shot " + (aside / "menu.png").string() + "\n" +
                script::Key("Esc") + "close\n";
       },
       {"Programmordner ist schreibgeschützt:", DosName(fs::temp_directory_path()), "Einstellungen und Arbeitsdateien",
        "Zeichnungen dort nicht speicherbar."},
       {"TORV.PAR", "Error", "LEER.HZE"},
       true},
      {"a project saved into a read-only folder", false, false,
       [](const TempFolder& home) {
         DrawSquare(home);
         return FolderWithOldFile(home, "Schutz", "JOB.PRO", "old project", true);
       },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + SaveProjectAs(home / "Schutz" / "JOB.PRO") + kBoxAnswered + "close\nanswer n\n";
       },
       {"Ordner ist schreibgeschützt:", "\\Schutz\\", "JOB.PRO", "Die alte Datei ist unverändert."},
       {"msgbox|TORV|Datenträger", "TORV.PAR"}},
      {"a drawing saved into a read-only folder", false, false,
       [](const TempFolder& home) {
         const fs::path folder = FolderWithOldFile(home, "Schutz", "A.SLD", "old drawing", true);
         NameDrawing(home, folder / "A.SLD");
         return folder;
       },
       [](const fs::path&, const fs::path&) {
         return StartScript() + "key ctrl+s\n" + Pause(300) + kBoxAnswered + "close\nanswer n\n";
       },
       {"Ordner ist schreibgeschützt:", "\\Schutz\\", "A.SLD", "Die alte Datei ist unverändert."},
       {"TORV.PAR"}},
      {"a drawing opened on a full disk", false, false, [](const TempFolder& home) { return PlaceDrawingAside(home); },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + "disk 0\n" + kFileMenu + kOpenRow + script::Typed(DosName(home / "ablage" / "A.SLD")) +
                kBoxAnswered + "disk -1\nclose\n";
       },
       {"Datenträger voll, Laden abgebrochen:", "\\ablage\\A.SLD", "von 5 Datensätzen geladen"},
       {"TORV.PAR", "Zu wenig Platz", "Lesen oder Schreiben"}},
      {"a drawing saved on a full disk", false, false,
       [](const TempFolder& home) {
         const fs::path folder = FolderWithOldFile(home, "ablage", "A.SLD", "old drawing", false);
         NameDrawing(home, folder / "A.SLD");
         return folder;
       },
       [](const fs::path&, const fs::path&) {
         return StartScript() + "disk 100\nkey ctrl+s\n" + Pause(300) + kBoxAnswered + "disk -1\nclose\nanswer n\n";
       },
       {"Datenträger voll, nicht gespeichert:", "\\ablage\\A.SLD", "Die alte Datei ist unverändert."},
       {"TORV.PAR", "Zu wenig Platz"}},
      {"a project saved on a full disk", false, false,
       [](const TempFolder& home) {
         DrawSquare(home);
         return FolderWithOldFile(home, "ablage", "JOB.PRO", "old project", false);
       },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + "disk 100\n" + SaveProjectAs(home / "ablage" / "JOB.PRO") + kBoxAnswered +
                "disk -1\nclose\nanswer n\n";
       },
       {"Datenträger voll, nicht gespeichert:", "\\ablage\\JOB.PRO", "Die alte Datei ist unverändert."},
       {"_Project.SLD", "TORV.PAR", "Zu wenig Platz"}},
      {"a relief saved on a full disk", false, false,
       [](const TempFolder& home) { return FolderWithOldFile(home, "ablage", "R.HRL", "old relief", false); },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + kNewReliefInTheModule + "disk 0\n" + kReliefSaveRow +
                script::Typed(DosName(home / "ablage" / "R.HRL")) + "answer y\n" + Pause(300) + kBoxAnswered +
                "disk -1\nclose\n";
       },
       {"Datenträger voll, nicht gespeichert:", "\\ablage\\R.HRL", "Die alte Datei ist unverändert."},
       {"TORV.PAR", "Zu wenig Platz", "Relief nicht angelegt"}},
      // The disk full before the layers are put together for the output:
      // the work file it fills is named, no export menu comes.
      {"the layers put out on a full disk", false, false,
       SquareInHome,
       [](const fs::path&, const fs::path&) {
         return StartScript() + "disk 0\n" + Click(20, 8) + Click(60, 197) + Click(812, 25) + kBoxAnswered +
                script::Key("Esc") + "disk -1\nclose\nanswer n\n";
       },
       {"Lesen oder Schreiben fehlgeschlagen", "\\VekAR1.TMP", "Ursache: Datenträger voll"},
       {"Zu wenig Platz", "TORV.PAR", "keine Daten"},
       false,
       {"Layer0.TMP"}},
      {"the relief's scanner data exported on a full disk", false, false,
       [](const TempFolder& home) { return FolderWithOldFile(home, "ablage", "SCAN.DAT", "old scan", false); },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + kNewReliefInTheModule + "disk 0\n" + reliefrun::SideItem(20) +
                Click(940, 76 + 17 * 20 + 6 + 21 * 9) + script::Typed(DosName(home / "ablage" / "SCAN.DAT")) +
                "answer y\n" + Pause(300) + kBoxAnswered + "disk -1\nclose\n";
       },
       {"Datenträger voll, nicht gespeichert:", "\\ablage\\SCAN.DAT", "Die alte Datei ist unverändert."},
       {"TORV.PAR", "Zu wenig Platz", "keine Daten", "Schreibfehler"}},
      {"a font imported on a full disk over a font of that name", false, false,
       [](const TempFolder& home) {
         fs::create_directory(home.Path() / "src");
         fs::copy_file(kDejaVuSans, home.Path() / "src" / "DejaVuSans.ttf");
         WriteFile(home.Path() / "DejaVuSa.HZE", "an old font of that name, whole");
         return home.Path();
       },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + kFontEditor + "disk 0\n" + kTrueTypeImport +
                script::Typed(DosName(home / "src" / "DejaVuSans.ttf")) + "answer y\n" + Pause(300) + kBoxAnswered +
                "disk -1\nclose\n";
       },
       {"Datenträger voll, nicht gespeichert:", "DejaVuSa.HZE", "Die alte Datei ist unverändert."},
       {"TORV.PAR", "Zu wenig Platz", "Schreibfehler", "$$$", "Lesen oder Schreiben"},
       false,
       kFontFiles},
      {"a Type 1 font imported on a full disk over a font of that name", false, false,
       [](const TempFolder& home) {
         fs::create_directory(home.Path() / "src");
         fs::copy_file(kNimbusSansPfb, home.Path() / "src" / "NIMBUSSA.pfb");
         fs::copy_file(kNimbusSansAfm, home.Path() / "src" / "NIMBUSSA.afm");
         WriteFile(home.Path() / "NIMBUSSA.HZE", "an old font of that name, whole");
         return home.Path();
       },
       [](const fs::path& home, const fs::path&) {
         return StartScript() + kFontEditor + "disk 0\n" + kType1Import +
                script::Typed(DosName(home / "src" / "NIMBUSSA.pfb")) + Pause(300) + kBoxAnswered +
                "disk -1\nclose\n";
       },
       {"Datenträger voll, nicht gespeichert:", "NIMBUSSA.HZE", "Die alte Datei ist unverändert."},
       {"TORV.PAR", "Zu wenig Platz", "Schreibfehler", "$$$", "Lesen oder Schreiben", "Type-1-Umwandlung"},
       false,
       kType1FontFiles},
      {"a line drawn on a full disk", false, false,
       SquareInHome,
       [](const fs::path&, const fs::path&) {
         return StartScript() + "disk 0\n" + Click(10, 61) + Click(115, 8) + script::Key("Esc") + kLineRow +
                script::Typed("30 25") + script::Typed("70 25") + script::Key("Esc") + kBoxAnswered +
                "disk -1\nclose\nanswer n\n";
       },
       {"Lesen oder Schreiben fehlgeschlagen", "\\Layer0.TMP", "Ursache: Datenträger voll"},
       {"Zu wenig Platz", "TORV.PAR"},
       false,
       {"Layer0.TMP"}},
      // The second line is the same command given again by Enter in the
      // drawing: the same failure on the same file, told once.
      {"two lines drawn on a full disk", false, false,
       SquareInHome,
       [](const fs::path&, const fs::path&) {
         return StartScript() + "disk 0\n" + Click(10, 61) + Click(115, 8) + script::Key("Esc") + kLineRow +
                script::Typed("30 25") + script::Typed("70 25") + kBoxAnswered + script::TypedAgain("30 50") +
                script::Typed("70 50") + kBoxAnswered + script::Key("Esc") + kBoxAnswered +
                "disk -1\nclose\nanswer n\n";
       },
       {"Lesen oder Schreiben fehlgeschlagen", "\\Layer0.TMP", "Ursache: Datenträger voll"},
       {"Zu wenig Platz", "TORV.PAR"},
       false,
       {"Layer0.TMP"}},
  };
  return sessions;
}

class SaveFaultsRunFault : public ::testing::TestWithParam<size_t> {};

TEST_P(SaveFaultsRunFault, EachFailureIsOneBoxNamingTheFileAndTheCauseAndWritesNothing) {
  const TFaultSession& s = FaultSessions()[GetParam()];
  SCOPED_TRACE(s.what);
  TempFolder aside(TFolderStart::kEmpty);
  TempFolder home(s.emptyHome ? TFolderStart::kEmpty : TFolderStart::kMessageFile);
  if (!s.emptyHome) PrepareHome(home);
  fs::remove(home.Path() / "transcript.txt");
  fs::remove(home.Path() / "script.txt");
  const fs::path kept = s.prepare(home);
  const std::string parBefore = ReadFile(home.Path() / "TORV.PAR");
  if (s.readOnlyHome) {
    ASSERT_EQ(chmod(home.Path().c_str(), 0555), 0);
  }
  const auto before = OnlyNamed(FolderContents(kept), s.keptNames);
  WriteFile(aside.Path() / "script.txt", s.script(home.Path(), aside.Path()));
  const TRunResult run = RunBesideAside(home, aside);
  const auto after = OnlyNamed(FolderContents(kept), s.keptNames);
  chmod(home.Path().c_str(), 0755);
  chmod(kept.c_str(), 0755);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(aside.Path() / "transcript.txt");
  const std::vector<std::string> boxes = FailureBoxes(transcript);
  ASSERT_EQ(boxes.size(), 1u) << transcript;
  size_t at = 0;
  for (const std::string& word : s.says) {
    at = boxes[0].find(word, at);
    ASSERT_NE(at, std::string::npos) << word << "\n" << boxes[0];
  }
  for (const std::string& word : s.saysNot) EXPECT_EQ(transcript.find(word), std::string::npos) << word;
  // Compared whole, not printed: the files are binary.
  EXPECT_TRUE(after == before) << "nothing written, the old files byte for byte";
  // Whole in every case; byte for byte where nothing could be saved (the
  // full disk's rows save their settings at the end, with room again).
  const std::string parAfter = ReadFile(home.Path() / "TORV.PAR");
  EXPECT_EQ(parAfter.size(), parBefore.size());
  if (s.settingsKept) {
    EXPECT_TRUE(parAfter == parBefore) << "the settings kept";
  }
  if (s.check) s.check(home.Path());
  if (s.emptyHome) {
    // The menus came from beside the program: the bar's titles are drawn.
    const TPicture menu = ReadPng(aside.Path() / "menu.png");
    ASSERT_GT(menu.width, 0) << menu.error;
    EXPECT_GT(CountDark(menu, 0, 0, 470, 16), 300);
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SaveFaultsRunFault, ::testing::Range(size_t(0), FaultSessions().size()));

// A relief made after the disk filled cannot be written: one box names the
// work file and the cause. The save that follows has no relief to save: it
// says so instead of offering a file to overwrite, and the old file stays
// byte for byte.
TEST(SaveFaultsRun, AReliefMadeOnAFullDiskIsToldAndLeavesNothingToSave) {
  TempFolder home;
  PrepareHome(home);
  const fs::path folder = FolderWithOldFile(home, "ablage", "R.HRL", "old relief", false);
  const auto before = FolderContents(folder);
  fs::remove(home.Path() / "transcript.txt");
  const TRunResult run = RunHeadless(home, StartScript() + "disk 0\n" + kNewReliefInTheModule + kBoxAnswered +
                                               kReliefSaveRow + kBoxAnswered + "disk -1\nclose\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<std::string> boxes = FailureBoxes(transcript);
  ASSERT_EQ(boxes.size(), 2u) << transcript;
  EXPECT_NE(boxes[0].find("Relief nicht angelegt:\\n" + DosName(home.Path() / "RELAR0.TMR") +
                          "\\nUrsache: Datenträger voll"),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[1].find("Kein Relief, nichts gespeichert."), std::string::npos) << boxes[1];
  EXPECT_EQ(transcript.find("Überschreiben"), std::string::npos) << transcript;
  EXPECT_EQ(fs::file_size(home.Path() / "RELAR0.TMR"), 0u) << "no half relief";
  EXPECT_TRUE(FolderContents(folder) == before) << "nothing written, the old relief byte for byte";
}

// A read-only program folder that holds no font (none could be copied in)
// reads the fonts shipped beside the program: the text lines of a drawing in
// the default font are drawn, and no box speaks of a missing font.
TEST(SaveFaultsRun, AReadOnlyFolderWithoutFontsReadsTheShippedFonts) {
  TempFolder aside(TFolderStart::kEmpty);
  TempFolder home;
  PrepareHome(home);
  for (const char* font : {"G1500010.HZE", "FUTURAL.HZE", "SCRIPTS.HZE"}) fs::remove(home.Path() / font);
  fs::create_directory(home.Path() / "ablage");
  WriteFile(home.Path() / "ablage" / "TEXTE.SLD", text_lines_drawing::Drawing(home, "G1500010.HZE"));
  const std::string s = ReadOnlyStartScript() + "shot " + (aside.Path() / "empty.png").string() + "\n" + kFileMenu +
                        kOpenRow +
                        script::Typed(DosName(home.Path() / "ablage" / "TEXTE.SLD")) + kBoxAnswered + "shot " +
                        (aside.Path() / "texts.png").string() + "\nclose\n" + Pause(300) + "answer n\n";
  WriteFile(aside.Path() / "script.txt", s);
  ASSERT_EQ(chmod(home.Path().c_str(), 0555), 0);
  const TRunResult run = RunBesideAside(home, aside);
  chmod(home.Path().c_str(), 0755);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(aside.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find(".HZE"), std::string::npos) << transcript;
  EXPECT_EQ(FailureBoxes(transcript).size(), 1u) << "the read-only folder's box alone\n" << transcript;
  const TPicture empty = ReadPng(aside.Path() / "empty.png"), texts = ReadPng(aside.Path() / "texts.png");
  ASSERT_GT(empty.width, 0) << empty.error;
  ASSERT_GT(texts.width, 0) << texts.error;
  const int before = CountDark(empty, 40, 70, 850, 760, 600), after = CountDark(texts, 40, 70, 850, 760, 600);
  EXPECT_GT(after, before + 2000) << "the texts' glyphs drawn: " << before << " -> " << after;
  for (const char* font : {"G1500010.HZE", "FUTURAL.HZE", "SCRIPTS.HZE"})
    EXPECT_FALSE(fs::exists(home.Path() / font)) << font;
}

}  // namespace

}  // namespace save_faults_run_test
