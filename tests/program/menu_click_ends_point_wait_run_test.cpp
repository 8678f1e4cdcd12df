// A click on the menus while a drawing command waits for its next point, in
// the real window's geometry (768 x 596, headless): "Linie", "Rechteck",
// "Kreis Mitte Radius" and "Bogen 3 Punkte" from the "Zeichnen" menu draw
// one element each and then wait for the next one. A click on a menu title
// then ends that wait as the right button does and opens the title's menu;
// the next click on an entry of that menu runs the entry. The click on the
// title is no point: nothing is written up there, and the drawing command
// is not given again. The same for the point waits of the relief module's
// pages and the relief guide: a click on their side menu runs its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/projection_params.h"
#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace menu_click_ends_point_wait_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Typed;

// A repeating drawing command: its line on the "Zeichnen" page (from 1) and
// the clicks of one element, all well inside the 100 x 100 mm layout.
struct TDrawing {
  const char* name;
  int line;
  std::vector<std::pair<int, int>> clicks;
};
const TDrawing kDrawings[] = {
    {"Linie", 3, {{200, 300}, {320, 340}}},
    {"Bogen 3 Punkte", 14, {{200, 300}, {260, 250}, {320, 300}}},
    {"Kreis Mitte Radius", 18, {{260, 300}, {300, 300}}},
    {"Rechteck", 22, {{200, 260}, {320, 340}}},
};
constexpr int kDrawPage = 4;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \r"), b = s.find_last_not_of(" \r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A menu title (x of the title in the bar, its page) and the entry clicked
// on its menu: the first that neither replaces the drawing nor ends the
// program, read from the menu source the build turns into "TORV.TXT".
struct TTitle {
  int x, page;
  int line = 0;
  std::string caption;
  int command = 0;
};

// The command of a line of a page in the menu source; 0 for none.
int MenuCommand(int page, int line);
std::vector<TTitle> Titles() {
  std::vector<TTitle> titles;
  for (const auto& [x, page] : {std::pair{20, 2}, {64, 3}, {115, 4}, {165, 9}, {212, 5}, {253, 6}, {293, 10},
                                {331, 7}, {372, 8}, {415, 11}, {457, 16}})
    titles.push_back(TTitle{x, page, 0, "", 0});
  std::ifstream in(std::string(TORV_SOURCE_DIR) + "/data/menus/torv_menu.txt");
  int page = -1, line = 0;
  for (std::string text; std::getline(in, text);) {
    if (text.rfind("page ", 0) == 0) {
      page = std::stoi(text.substr(5));
      line = 0;
      continue;
    }
    if (page < 0 || text.empty() || text[0] == '#') continue;
    ++line;
    std::vector<std::string> parts;
    std::stringstream fields(text);
    for (std::string part; std::getline(fields, part, '|');) parts.push_back(Trim(part));
    const int command = parts.size() > 3 && !parts[3].empty() ? std::stoi(parts[3]) : 0;
    if (command == 0 || command == 38 || command == 3011 || command == 3012 || command == 9999) continue;
    for (TTitle& t : titles)
      if (t.page == page && t.line == 0) {
        t.line = line;
        t.caption = parts[0];
        t.command = command;
      }
  }
  return titles;
}

int MenuCommand(int page, int line) {
  std::ifstream in(std::string(TORV_SOURCE_DIR) + "/data/menus/torv_menu.txt");
  int at = -1, n = 0;
  for (std::string text; std::getline(in, text);) {
    if (text.rfind("page ", 0) == 0) {
      at = std::stoi(text.substr(5));
      n = 0;
      continue;
    }
    if (at != page || text.empty() || text[0] == '#' || ++n != line) continue;
    std::vector<std::string> parts;
    std::stringstream fields(text);
    for (std::string part; std::getline(fields, part, '|');) parts.push_back(Trim(part));
    return parts.size() > 3 && !parts[3].empty() ? std::stoi(parts[3]) : 0;
  }
  return 0;
}

struct TCase {
  TDrawing drawing;
  TTitle title;
};
std::ostream& operator<<(std::ostream& out, const TCase& c) {
  return out << c.drawing.name << ", then title x " << c.title.x << " and \"" << c.title.caption << "\"";
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const TDrawing& d : kDrawings)
    for (const TTitle& t : Titles()) cases.push_back({d, t});
  return cases;
}

// The codes of the commands the journal names ("#NNNN : date time name").
std::vector<int> JournalCodes(const fs::path& folder) {
  std::vector<int> codes;
  std::istringstream in(ReadFile(folder / "MENUREC.TXT"));
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 6 || line[0] != '#' || line.find(" h  ") == std::string::npos) continue;
    const int code = std::stoi(line.substr(1, 4));
    if (code != 0) codes.push_back(code);
  }
  return codes;
}

// The drawing's records: its layer and the store, which holds the last
// contour once a command ends with the right button (it becomes the selection).
std::vector<TFileRecord> DrawnRecords(const fs::path& folder) {
  std::vector<TFileRecord> records = ParseRecords(ReadFile(folder / "Layer15.TMP"), 0, SIZE_MAX);
  if (fs::exists(folder / "VekAR1.TMP")) {
    const std::vector<TFileRecord> store = ParseRecords(ReadFile(folder / "VekAR1.TMP"), 0, SIZE_MAX);
    records.insert(records.end(), store.begin(), store.end());
  }
  return records;
}

// Everything drawn lies inside the layout (0 .. 100 mm): a point taken at
// the menu bar would lie above it, at y 110 mm or more.
void ExpectNothingAboveTheDrawing(const fs::path& folder, const std::string& what) {
  const std::vector<TFileRecord> records = DrawnRecords(folder);
  EXPECT_GE(records.size(), 2u) << what << ": the element drawn";
  for (const TFileRecord& r : records) {
    EXPECT_LT(r.y, 100.0f) << what;
    EXPECT_GT(r.y, 0.0f) << what;
  }
}

// The start, the drawing command from the "Zeichnen" menu and its first element.
std::string DrawOneElement(const TDrawing& d) {
  std::string s = StartScript() + "wait 10\n" + Click(115, 8) + Click(140, 27 + 17 * (d.line - 1));
  for (const auto& [x, y] : d.clicks) s += Click(x, y);
  return s;
}

class MenuClickDuringPointWait : public ::testing::TestWithParam<TCase> {};

TEST_P(MenuClickDuringPointWait, TheTitleOpensItsMenuAndTheEntryRuns) {
  const TCase& c = GetParam();
  ASSERT_GT(c.title.line, 0) << c;
  TempFolder home;
  CopyShippedFiles(home.Path());
  const fs::path waiting = home.Path() / "waiting.png", opened = home.Path() / "opened.png";
  std::string s = DrawOneElement(c.drawing) + "shot " + waiting.string() + "\n";
  s += Click(c.title.x, 8) + "shot " + opened.string() + "\n";
  s += Click(c.title.x + 40, 27 + 17 * (c.title.line - 1)) + Pause(200) + "close\n" + Pause(300);
  const TRunResult run = RunHeadlessIn(home.Path(), s, "768x596");
  ASSERT_TRUE(run.finished) << c;
  const TPicture a = ReadPng(waiting), b = ReadPng(opened);
  ASSERT_TRUE(a.error.empty() && b.error.empty()) << c;
  // The menu hangs below its title, over the ruler and the drawing.
  EXPECT_GT(CountChanged(a, b, c.title.x + 4, 56, c.title.x + 90, 75), 400) << c << ": the menu opened";
  const std::vector<int> codes = JournalCodes(home.Path());
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  ASSERT_GE(codes.size(), 3u) << c << "\n" << journal;
  EXPECT_EQ(codes.back(), c.title.command) << c << ": the entry ran\n" << journal;
  // The title click gave nothing of its own: the entry follows the drawing
  // command given again by the finished element.
  EXPECT_EQ(codes[codes.size() - 2], MenuCommand(kDrawPage, c.drawing.line)) << c << "\n" << journal;
  ExpectNothingAboveTheDrawing(home.Path(), testing::PrintToString(c));
}

// The relief work guide's point waits are point waits too: while the
// guide's drawing waits for the point its origin goes to ("Bezugspunkt"),
// a click on the guide's side menu ends the wait, the drawing stays where
// it was (not moved under the menu, beyond the relief), and the click runs
// its line ("Ende" leaves the guide).
TEST(MenuClickDuringReliefPointWait, TheGuideKeepsItsDrawingAndTheSideMenuLineRuns) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const std::string drape = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "relief_drape.py").string();
  const TContourCheck relief = RunPythonScript(drape, {"write", (home.Path() / "RELAR0.TMR").string()});
  ASSERT_EQ(relief.exitCode, 0) << relief.out;
  const std::string rectangle =
      Records({Rec(11, 0, 0), Rec(10, 12, 0), Rec(10, 12, 6), Rec(10, 0, 6), Rec(10, 0, 0)});
  WriteFile(home.Path() / "RECHTECK.LG1", rectangle);
  // Module -> "Reliefassistent" (its navigation panel left), the side
  // menu's "Zeichnung" (line 10) and the drawing menu's rows at the drawing
  // area's right edge: "Zeichnung öffnen", then "Bezugspunkt" after the
  // question whether to drop the drawing opened (No).
  const auto sideLine = [](int i) { return Click(920, 76 + 17 * i) + Pause(300); };
  const auto menuRow = [](int k) { return Click(760, 134 + 21 * (k - 1)); };
  std::string s = StartScript() + "wait 10\n" + Click(414, 8) + Click(440, 44) + Pause(300) + "key Esc\n" + Pause(300);
  s += sideLine(10) + menuRow(1) + "text " + plat::DosPathOf((home.Path() / "RECHTECK.LG1").string()) + "\n" +
       Pause(50) + "key Enter\n" + Pause(300);
  s += sideLine(10) + "answer n\n" + Pause(300) + menuRow(3);
  s += sideLine(11) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(ReadFile(home.Path() / "VekAR2.TMP"), rectangle) << "the guide's drawing where it was opened";
  const std::vector<int> codes = JournalCodes(home.Path());
  ASSERT_GE(codes.size(), 2u) << ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_EQ(codes[codes.size() - 2], 8760) << "the drawing menu";
  EXPECT_EQ(codes.back(), 9998) << "the side menu's \"Ende\" ran";
}

// The other point waits of the relief module's pages: while one waits, a
// click on the side menu ends it as the right button does, the waiting
// command changes nothing (its file byte for byte) and the click runs its
// line. Each case: the folder prepared, the lines from the start to the
// waiting prompt, the side menu line clicked then (from 0), the file the
// wait would have changed, and the journal's last two codes (the waiting
// command's line and the line clicked).
struct TReliefWait {
  const char* name;
  void (*prepare)(const fs::path& home);
  std::string toTheWait;
  int sideLine;
  const char* kept;
  int pageCode, lineCode;
};
std::ostream& operator<<(std::ostream& out, const TReliefWait& c) { return out << c.name; }

std::string SideLine(int i) { return Click(920, 76 + 17 * i) + Pause(300); }

// A relief written by numpy (a 45 degree slope, 20 x 10 mm) and a line in
// layer 0 (5 5 to 15 5), the layer chosen as the projection's drawing.
void PrepareReliefAndLine(const fs::path& home) {
  const std::string drape = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "relief_drape.py").string();
  const TContourCheck relief = RunPythonScript(drape, {"write", (home / "RELAR0.TMR").string()});
  ASSERT_EQ(relief.exitCode, 0) << relief.out;
  WriteFile(home / "Layer0.TMP", Records({Rec(11, 5, 5), Rec(10, 15, 5)}));
  const int16_t layer0 = 0;
  PutParamBytes(home, 3, 89, &layer0, 2);
  PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);  // the drawing plane is projected
}

// "Module" -> "Relief", the surface chooser's cylinder (page 50), "Zurück"
// to page 31 and its relief loop: the projection's page 43.
const std::string kToProjectionPage = Click(415, 8) + Click(436, 34) + Pause(300) + SideLine(5) + SideLine(10) +
                                      Click(955, 283) + Pause(300) + SideLine(13) + SideLine(11);
// Page 43's "Vekt.Position" (line 11), its popup's line 1: the drawing's
// lower left corner goes where the next click is.
const std::string kShiftWait = SideLine(11) + Click(940, 76 + 17 * 11 + 37) + Pause(300);

// The relief module ("Module" -> "Relief") with the relief as it stands:
// the bar's pages 46 ("Bearbeiten", line 1) and 47 (line 2).
const std::string kToReliefModule = Click(415, 8) + Click(436, 34) + Pause(300);
// Page 46's "Anordnen" (line 3), the popup's zero point (row 5), and in its
// picture the place that asks for a cell of the relief.
const std::string kZeroPointPick =
    SideLine(1) + SideLine(3) + Click(900, 132 + 21 * 4) + Pause(200) + Click(703 + 88, 222 + 7) + Pause(300);
// Page 46's "Höhe ablesen" (line 13): the readout follows the cursor.
const std::string kHeightReadout = SideLine(1) + SideLine(13);
// Page 47's "Strecke messen" (line 6), its first point clicked in the view.
const std::string kMeasure = SideLine(2) + SideLine(6) + Click(300, 400) + Pause(300);
// No relief yet.
void PrepareNothing(const fs::path&) {}

// A new relief (cells of 1 mm) on layer 1, page 49's "Texturen" (line 0),
// the ornaments (row 9) of size 3 confirmed: the points are asked for.
std::string OrnamentPoints() {
  std::string s = SideLine(0) + SideLine(0) + Typed("1") + Key("Enter") + Typed("1") + SideLine(10) + SideLine(4);
  s += SideLine(0) + Click(800, 82 + 21 * 8) + Pause(200) + Click(925, 246 + 21 * 2) + Pause(100);
  for (int i = 0; i < 10; ++i) s += "key Backspace\n";
  return s + Typed("3") + Click(925, 246 + 21 * 11) + Pause(300);
}

const TReliefWait kReliefWaits[] = {
    // "Ende" (line 21) goes back to page 31.
    {"projection shift", PrepareReliefAndLine, kToProjectionPage + kShiftWait, 21, "VekAR2.TMP", 8791, 9998},
    // "Zurück" (line 22 of page 46, 20 of page 47, 11 of page 49) goes
    // back to the bar's first page.
    {"relief zero point pick", PrepareReliefAndLine, kToReliefModule + kZeroPointPick, 22, "RELAR0.TMR", 1739, 9900},
    {"relief height readout", PrepareReliefAndLine, kToReliefModule + kHeightReadout, 22, "RELAR0.TMR", 1714, 9900},
    {"relief measuring", PrepareReliefAndLine, kToReliefModule + kMeasure, 20, "RELAR0.TMR", 1776, 9900},
    {"relief ornament points", PrepareNothing, kToReliefModule + OrnamentPoints(), 11, "Layer1.TMP", 1736, 9900},
};

class MenuClickDuringReliefWait : public ::testing::TestWithParam<TReliefWait> {};

TEST_P(MenuClickDuringReliefWait, TheWaitChangesNothingAndTheSideMenuLineRuns) {
  const TReliefWait& c = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  c.prepare(home.Path());
  // The file as it stands while the command waits: a run stopped there.
  const TRunResult waiting = RunHeadless(home, StartScript() + "wait 10\n" + c.toTheWait + "close\n" + Pause(300));
  ASSERT_TRUE(waiting.finished) << c;
  const std::string before = ReadFile(home.Path() / c.kept);
  const TRunResult run =
      RunHeadless(home, StartScript() + "wait 10\n" + c.toTheWait + SideLine(c.sideLine) + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished) << c;
  EXPECT_TRUE(ReadFile(home.Path() / c.kept) == before) << c << ": " << c.kept << " as it was";
  // No point taken at the menu: nothing measured there either.
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << c << "\n" << transcript;
  const std::vector<int> codes = JournalCodes(home.Path());
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  ASSERT_GE(codes.size(), 2u) << c << "\n" << journal;
  EXPECT_EQ(codes[codes.size() - 2], c.pageCode) << c << "\n" << journal;
  EXPECT_EQ(codes.back(), c.lineCode) << c << ": the side menu line ran\n" << journal;
}

INSTANTIATE_TEST_SUITE_P(ReliefPages, MenuClickDuringReliefWait, ::testing::ValuesIn(kReliefWaits),
                         [](const ::testing::TestParamInfo<TReliefWait>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(DrawingCommands, MenuClickDuringPointWait, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                           std::string name = std::string(info.param.drawing.name) + "_title" +
                                              std::to_string(info.param.title.page);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace

}  // namespace menu_click_ends_point_wait_run_test
