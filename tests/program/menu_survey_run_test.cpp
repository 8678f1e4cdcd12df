// The survey of the whole program: every title of the menu bars, every line
// of the pages they open (chosen from the title's dropdown and from the side
// menu), every line of the relief module's pages and every button of the
// graphic icon bar (left and middle click), each chosen in a fresh headless
// session of the real torv. The dialogs and prompts a choice opens are left
// with Esc and the right button, the program is closed, and it must end by
// itself with exit code 0 and without the "not yet available" box. One ctest
// entry per page, so the sessions spread over the cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/main_screen.h"
#include "commands/menu_bar.h"
#include "commands/menu_pages.h"
#include "commands/side_menu.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/projection_params.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "support/param_bytes.h"
#include "support/param_image.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "ui/graphic_controls.h"
#include "ui/ui_screen.h"

namespace menu_survey_run_test {

namespace {

using namespace torvtest;

const char kNotYetAvailable[] = "Diese Funktion ist noch nicht verf\xC3\xBC" "gbar";

// Choices whose command is not built: they would answer with the box (a
// choice listed here that no longer does fails). Every command is built, so
// the list is empty.
const std::map<uint16_t, const char*> kExpectedNotYet = {};

// The main menu bar (page 0) and the relief module's bar (page 44).
constexpr int kMainBar = 0, kReliefBar = 44;
constexpr int kMenuPagesSurveyed = 51;

struct TTitle {
  int x = 0;  // where a click takes the title
  int page = 0;
  std::string caption;
};

struct TLine {
  int index = 0;  // 1-based line of the page
  uint16_t code = 0;
  std::string caption;
};

struct TIconClick {
  int x = 0, y = 0;
  uint8_t buttons = 0;  // 2 left, 1 middle
  uint16_t code = 0;
};

// The layout the real program shows at 1024 x 768, worked out once by the
// program's own code in this process: the titles of both bars, the lines of
// every page and the first pixel of each icon bar command.
struct TLayout {
  std::map<int, std::vector<TTitle>> bars;
  std::map<int, std::vector<TLine>> pages;
  std::vector<TIconClick> icons;
  int sideX = 0;
  int sideItemTop0 = 0;
};

std::vector<TLine> PageLines(int page) {
  std::vector<TLine> lines;
  TMenuPage p;
  ReadMenuPage(page, p);
  for (int i = 0; i < kMenuPageLines; ++i) {
    const int32_t code = DecodeMenuLineNumber(p.lines[i]);
    std::string caption = MenuLineCaption(p.lines[i]);
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    if (code <= 0 || code >= 0x10000 || caption.empty()) continue;
    lines.push_back(TLine{i + 1, uint16_t(code), plat::Utf8FromDos(caption)});
  }
  return lines;
}

TLayout WorkOutLayout() {
  TLayout layout;
  uitest::TScreen screen("", "1024x768");
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / kMenuTextFileName, screen.Dir() / kMenuTextFileName, ec);
  OpenMenuTextFile();
  torvtest::TZeroedParamImage params;
  params.Install();
  LayOutScreen();
  for (int bar : {kMainBar, kReliefBar}) {
    DrawMenuBar(int16_t(bar));
    for (int k = 1; k <= kMenuBarTitles; ++k) {
      const TMenuBarTitle& t = MenuBarTitles[k - 1];
      if (t.title.empty() || t.code < 9900) continue;
      layout.bars[bar].push_back(TTitle{t.startPixel + 8, t.code - 9900, plat::Utf8FromDos(t.title)});
      if (!layout.pages.count(t.code - 9900)) layout.pages[t.code - 9900] = PageLines(t.code - 9900);
    }
  }
  // The module windows' pages, reached through lines of other pages.
  for (int page = 1; page < kMenuPagesSurveyed; ++page)
    if (!layout.pages.count(page)) layout.pages[page] = PageLines(page);
  DrawMenuBar(kMainBar);
  layout.sideX = SidePanelX1();
  layout.sideItemTop0 = SideItemTop(0);
  // Every pixel of the icon bar's two rows, with the left and the middle
  // button: the first pixel of each command.
  const uint8_t keptBarMode = IconBarMode;
  IconBarMode = 1;
  DrawGraphicIconBar();
  std::set<std::pair<uint16_t, uint8_t>> seen;
  for (int y : {12, 38})
    for (int x = 0; x <= MaxX; ++x)
      for (uint8_t buttons : {uint8_t(2), uint8_t(1)}) {
        CommandWord = 0;
        CommandGiven = 0;
        const TBarClick click = ClickGraphicControls(x, y, buttons);
        if (!click.given || CommandWord == 0 || !seen.insert({CommandWord, buttons}).second) continue;
        // A pixel a little inside the button: its first one may be its frame.
        layout.icons.push_back(TIconClick{x + 3, y, buttons, CommandWord});
      }
  IconBarMode = keptBarMode;
  CommandWord = 0;
  CommandGiven = 0;
  CloseMenuTextFile();
  params.Restore();
  return layout;
}

const TLayout& Layout() {
  static const TLayout layout = WorkOutLayout();
  return layout;
}

// --- the sessions ------------------------------------------------------------------------

struct TOutcome {
  bool finished = false;
  int exitCode = -1;
  std::string transcript;
  std::string journal;  // the command journal "MENUREC.TXT"
  int dropdownPixels = -1;  // pixels the last click changed below the bar
  int screenPixels = -1;    // and on the whole screen
  uintmax_t drawingBytes = 0;  // layers 0 and 1 at the end
};

// How a session shows that its click chose the entry.
enum class TProof : uint8_t {
  kJournal,   // the command stands in the program's journal
  kDropdown,  // a title: its dropdown shows below the bar
  kScreen,    // a module whose loop keeps no journal: the click changed the screen
};

// Esc, the right button in the drawing and Esc again end what a choice
// opened (a message box takes Esc as its answer); then the window closes.
std::string LeaveAndClose() {
  return Pause(200) + script::Key("Esc") + script::Key("Esc") + Click(500, 400, "right") + script::Key("Esc") +
         Click(500, 400, "right") + "close\n";
}

// prepared: a program folder laid out before the session (its files are
// copied into the session's own folder), else the shipped files alone.
TOutcome RunSession(const std::string& steps, const fs::path* prepared = nullptr) {
  TempFolder home;
  if (prepared != nullptr) fs::copy(*prepared, home.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  else CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "script.txt", StartScript() + steps + LeaveAndClose());
  // A choice that loops is ended by the processor-time limit: a session
  // takes a fraction of a second.
  const TRunResult run = RunProgram({kTorv},
                                    {{"TORV_VIDEO", "headless"},
                                     {"TORV_SCREEN", ""},
                                     {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
                                     {"TORV_TRANSCRIPT", (home.Path() / "transcript.txt").string()},
                                     {"TORV_HOME", home.Path().string()}},
                                    home.Path(), 10);
  TOutcome out{run.finished, run.exitCode, ReadFile(home.Path() / "transcript.txt"),
               ReadFile(home.Path() / "MENUREC.TXT")};
  std::error_code ec;
  for (const char* layer : {"Layer0.TMP", "Layer1.TMP"}) {
    const uintmax_t bytes = fs::file_size(home.Path() / layer, ec);
    if (!ec) out.drawingBytes += bytes;
  }
  if (fs::exists(home.Path() / "before.png") && fs::exists(home.Path() / "after.png")) {
    const TPicture a = ReadPng(home.Path() / "before.png"), b = ReadPng(home.Path() / "after.png");
    if (a.error.empty() && b.error.empty()) {
      out.dropdownPixels = CountChanged(a, b, 0, 30, a.width - 170, 60);
      out.screenPixels = CountChanged(a, b, 0, 0, a.width - 1, a.height - 1);
    }
  }
  return out;
}

// Runs one choice and judges it; the line of the survey's table it gives.
size_t CountOf(const std::string& text, const std::string& mark) {
  size_t n = 0;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) ++n;
  return n;
}

// Shots before and after the last click of the steps, the first with the
// mouse already on its place: a move alone redraws the cross hair.
std::string ShotsAroundTheLastClick(const std::string& steps) {
  const size_t at = steps.rfind("\nclick ");
  if (at == std::string::npos) return steps;
  return steps.substr(0, at + 1) + "shot before.png\n" + steps.substr(at + 1) + "shot after.png\n";
}

constexpr uint16_t kCurrentLayerChoice = 7926;

// before: the journal of the steps that lead to the choice, run alone; the
// choice must add its own line to what they journal already.
std::string Survey(const std::string& name, uint16_t code, const std::string& steps, TProof proof = TProof::kJournal,
                   const fs::path* prepared = nullptr, const std::string& before = "") {
  // The current-layer choice keeps no journal line of its own: its proof is
  // the screen its click changes (the layer list it opens).
  const bool layerChoice = code == kCurrentLayerChoice && proof == TProof::kJournal;
  if (layerChoice) proof = TProof::kScreen;
  const TOutcome out = RunSession(layerChoice ? ShotsAroundTheLastClick(steps) : steps, prepared);
  const bool notYet = out.transcript.find(kNotYetAvailable) != std::string::npos;
  const auto expected = kExpectedNotYet.find(code);
  std::string verdict = "ok";
  if (layerChoice) verdict += " (" + std::to_string(out.screenPixels) + " pixels)";
  // The program notes every command it is given in its journal ("#CODE :").
  char mark[16];
  std::snprintf(mark, sizeof mark, "#%04u :", unsigned(code));
  const bool reached = proof == TProof::kDropdown ? out.dropdownPixels >= 200
                       : proof == TProof::kScreen ? out.screenPixels >= 50
                                                  : CountOf(out.journal, mark) > CountOf(before, mark);
  if (!reached) {
    verdict = "NOT REACHED";
    ADD_FAILURE() << name << " (" << code << "): the session did not choose it\n" << out.journal;
  }
  if (!out.finished) {
    verdict = "HANG";
    ADD_FAILURE() << name << " (" << code << "): the session did not end (a loop or a wait that never ends)";
  } else if (out.exitCode != 0) {
    verdict = "CRASH " + std::to_string(out.exitCode);
    ADD_FAILURE() << name << " (" << code << "): the program ended with " << out.exitCode;
  }
  if (notYet && expected == kExpectedNotYet.end()) {
    verdict += " NOT-YET";
    ADD_FAILURE() << name << " (" << code << ") answers \"Diese Funktion ist noch nicht verf\xC3\xBCgbar\"";
  } else if (notYet) {
    verdict += " (expected: " + std::string(expected->second) + ")";
  } else if (expected != kExpectedNotYet.end()) {
    ADD_FAILURE() << name << " (" << code << ") is built now: take it out of kExpectedNotYet";
  }
  return name + " | " + std::to_string(code) + " | " + verdict + "\n";
}

std::string TitleClick(const TTitle& t) { return Click(t.x, 8); }
// A click between two shots (a title's shows its dropdown), the first with
// the mouse already there.
std::string ShotClick(const std::string& click) { return ShotsAroundTheLastClick(click); }
// Line i of the dropdown a title opens: 17 pixels a line from y 20.
std::string DropdownClick(const TTitle& t, int line) { return Click(t.x + 22, 20 + 17 * (line - 1) + 8); }
// Line i of the side menu the title's page shows once the dropdown is closed.
std::string SideClick(int line) {
  const TLayout& l = Layout();
  return Click(l.sideX + 60, l.sideItemTop0 + kSideItemHeight * (line - 1) + 8);
}

const TTitle* TitleOfPage(int bar, int page) {
  for (const TTitle& t : Layout().bars.at(bar))
    if (t.page == page) return &t;
  return nullptr;
}

// The line of a page that gives the command.
const TLine* LineOfCode(int page, uint16_t code) {
  for (const TLine& line : Layout().pages.at(page))
    if (line.code == code) return &line;
  ADD_FAILURE() << "page " << page << " has no line " << code;
  return nullptr;
}

// The relief module, entered through Module > Relief.
std::string EnterReliefModule() {
  const TTitle* modules = TitleOfPage(kMainBar, 11);
  const TLine* relief = LineOfCode(11, 9944);
  if (modules == nullptr || relief == nullptr) return "";
  return TitleClick(*modules) + script::Key("Esc") + SideClick(relief->index) + Pause(300);
}

// Every line of the page, from the dropdown and from the side menu.
std::string SurveyPage(int bar, int page) {
  const TTitle* title = TitleOfPage(bar, page);
  if (title == nullptr) {
    ADD_FAILURE() << "no title of bar " << bar << " opens page " << page;
    return "";
  }
  const std::string enter = bar == kReliefBar ? EnterReliefModule() : "";
  std::string table;
  for (const TLine& line : Layout().pages.at(page)) {
    const std::string name = title->caption + " > " + line.caption;
    table += Survey(name + " (dropdown)", line.code, enter + TitleClick(*title) + DropdownClick(*title, line.index));
    table += Survey(name + " (side menu)", line.code,
                    enter + TitleClick(*title) + script::Key("Esc") + SideClick(line.index));
  }
  return table;
}

// --- with work to act on -----------------------------------------------------------------


// On layer 0 a circle (centre 50 25, radius 20) and a line (30 25 to 70 25)
// drawn through "Zeichnen" and selected: most commands then act instead of
// saying there is nothing to work on.
std::string DrawAndSelect() {
  const TTitle* drawing = TitleOfPage(kMainBar, 4);
  const TLine* circle = LineOfCode(4, 100);
  const TLine* line = LineOfCode(4, 106);
  if (drawing == nullptr || circle == nullptr || line == nullptr) return "";
  return Click(10, 61) + TitleClick(*drawing) + script::Key("Esc") + SideClick(circle->index) +
         script::Typed("50 25") + script::Typed("20") + SideClick(line->index) + script::Typed("30 25") +
         script::Typed("70 25") + script::Key("Esc") + "key ctrl+a\n" + Pause(300);
}

// The drawing, then the relief module with a new relief (cell 1 mm, height
// 10) on layer 1 through "Datei > Neues Relief" of the module's side menu.
std::string DrawAndMakeRelief() {
  const TLine* make = LineOfCode(45, 1715);
  const TTitle* file = TitleOfPage(kReliefBar, 45);
  if (make == nullptr || file == nullptr) return "";
  return DrawAndSelect() + EnterReliefModule() + TitleClick(*file) + script::Key("Esc") + SideClick(make->index) +
         script::Typed("1") + script::Key("Enter") + script::Typed("1");
}

// Every line of a main or relief page chosen from the side menu after the
// work above.
std::string SurveyPageWithWork(int bar, int page) {
  const TTitle* title = TitleOfPage(bar, page);
  if (title == nullptr) {
    ADD_FAILURE() << "no title of bar " << bar << " opens page " << page;
    return "";
  }
  const std::string work = bar == kReliefBar ? DrawAndMakeRelief() : DrawAndSelect();
  // The work alone: the circle and the line were drawn (the end of the
  // program puts them back into the current layer: the relief's layer 1 in
  // the relief module), and the relief was made.
  const TOutcome alone = RunSession(work);
  EXPECT_GE(alone.drawingBytes, 13u * 6) << "the circle and the line are drawn";
  for (const char* mark : {"#0100 :", "#0106 :"}) EXPECT_NE(alone.journal.find(mark), std::string::npos) << mark;
  if (bar == kReliefBar) {
    EXPECT_NE(alone.journal.find("#1715 :"), std::string::npos) << "a new relief";
  }
  std::string table;
  for (const TLine& line : Layout().pages.at(page))
    table += Survey(title->caption + " > " + line.caption + " (with work)", line.code,
                    work + TitleClick(*title) + script::Key("Esc") + SideClick(line.index));
  return table;
}

// --- the module windows -----------------------------------------------------------------

// A module window that shows one of the pages as its side menu: entered by
// a line of a main page (found by its command), or by a line of another
// module page (a line that opens that page).
// The program folder a module page's sessions start from.
enum class TSetUp : uint8_t {
  kShipped,     // the shipped files alone
  kProjection,  // a relief, a drawing line and a tool for the projection workplace
  kMachineLine,  // "COM1" a plain file: the machine's port opens on no device
};

struct TModulePage {
  int page;
  int parent;           // the main or module page whose line enters it
  uint16_t enterCode;   // that line's command
  bool journaled = true;  // its loop notes the commands in the journal
  TSetUp setUp = TSetUp::kShipped;
};
const TModulePage kModulePages[] = {
    {17, 11, 9917},  // Module > Scanner
    {19, 11, 9911},  // Module > Schrift-Editor
    {23, 11, 9923},  // Module > Fotofräsen
    {20, 9, 9920, false},  // Bemaßen > Text und Schild
    {21, 20, 9921},  // its text objects
    {22, 21, 9922, false},  // the parameters of its text objects
    {12, 9, 9912},   // Bemaßen > Skala
    {13, 12, 9913},  // its circular scale
    {14, 12, 9914},  // its labels
    {29, 11, 9929},  // Module > Werkzeugvorschau
    {15, 11, 9915},  // Module > Reliefassistent: the relief guide
    // The curve smoothing's editor, on the drawn circle and line: the
    // line's end picked as first and second point takes the whole contour.
    {24, 6, 649},
    // The projection workplace, opened by the relief module's surface
    // chooser with the cylinder unit, left back to its own page 31; its
    // units 32-43 entered from there.
    {31, 50, 1802, true, TSetUp::kProjection},
    {32, 31, 9932, true, TSetUp::kProjection},
    {33, 31, 9933, true, TSetUp::kProjection},
    {34, 31, 9934, true, TSetUp::kProjection},
    {35, 31, 9935, true, TSetUp::kProjection},
    {36, 31, 9936, true, TSetUp::kProjection},
    {37, 31, 9937, true, TSetUp::kProjection},
    {38, 31, 9938, true, TSetUp::kProjection},
    {39, 31, 9939, true, TSetUp::kProjection},
    {40, 31, 9940, true, TSetUp::kProjection},
    {41, 31, 9941, true, TSetUp::kProjection},
    {42, 31, 9942, true, TSetUp::kProjection},
    {43, 31, 9943, true, TSetUp::kProjection},
    // The machine window, over the drawn circle and line: "Datei > Direkt
    // fräsen" put out to the export format "Direkt an Maschine".
    {27, 2, 3198, true, TSetUp::kMachineLine},
    // The preview's page of path edits, over the drawn circle and line: the
    // navigation guide "Stempel" at its preview step.
    {30, 10, 6001},
};
// Page 26 holds only notes.

void PrintTo(const TModulePage& m, std::ostream* os) { *os << "page " << m.page; }

const TModulePage* FindModulePage(int page) {
  for (const TModulePage& m : kModulePages)
    if (m.page == page) return &m;
  return nullptr;
}

// --- the projection workplace's folder ---------------------------------------------------

// A relief of 3 x 4 cells 10 mm apart, heights 0..11 hundredths.
std::string WorkplaceRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 11, 10.0f, 10.0f, 0.01f, 0, 0, 0, "Walze");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int16_t cell = 0; cell < 12; ++cell) bytes.append(reinterpret_cast<const char*>(&cell), 2);
  return bytes;
}

void PutSurveyFloat(const fs::path& home, int16_t block, int at, float v) { PutParamBytes(home, block, at, &v, 4); }

// Laid out once per process: the program started once in it, then the
// relief, a line on layer 0 (the current layer), drawing mode with 1 mm
// steps, and tool 0 with a ball of radius 1 and a plunge of 0.5.
const fs::path& ProjectionFolder() {
  static TempFolder folder;
  static bool made = false;
  if (made) return folder.Path();
  made = true;
  const fs::path& home = folder.Path();
  CopyShippedFiles(home);
  EXPECT_EQ(RunHeadless(folder, StartScript()).exitCode, 0);
  WriteFile(home / "RELAR0.TMR", WorkplaceRelief());
  WriteFile(home / "Layer0.TMP", Records({Rec(11, 20, 30), Rec(10, 20, 70)}));
  const int16_t layer0 = 0, station = 1;
  PutParamBytes(home, 3, 89, &layer0, 2);
  PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
  PutSurveyFloat(home, kProjectionParamsBlock, 17, 1);
  PutSurveyFloat(home, kProjectionParamsBlock, 21, 1);
  PutSurveyFloat(home, kToolTableBlock, 42, 0.5f);  // plunge depth
  PutSurveyFloat(home, kToolTableBlock, 50, 0.5f);  // tip radius
  PutSurveyFloat(home, kToolTableBlock, 58, 1);     // ball radius
  PutSurveyFloat(home, kToolTableBlock, 66, 0.6f);  // XY feed, m/min
  PutSurveyFloat(home, kToolTableBlock, 70, 0.3f);  // Z feed, m/min
  PutParamBytes(home, kToolTableBlock, 82, &station, 2);
  return folder.Path();
}

// The shipped files and "COM1", a plain file in the program folder: the
// machine window's runs, probing and measuring open it and stop with the
// port's failure ("kein serielles Gerät"), where without it the port would
// be the system's first serial device.
const fs::path& MachineLineFolder() {
  static TempFolder folder;
  static bool made = false;
  if (made) return folder.Path();
  made = true;
  CopyShippedFiles(folder.Path());
  WriteFile(folder.Path() / "COM1", "");
  return folder.Path();
}

const fs::path* PreparedFolder(TSetUp setUp) {
  switch (setUp) {
    case TSetUp::kProjection: return &ProjectionFolder();
    case TSetUp::kMachineLine: return &MachineLineFolder();
    default: return nullptr;
  }
}

// Page 31: the relief module's "Regelflächen" (page 50) opens the surface
// chooser, its "Radius/Zylinder" the workplace with the cylinder unit
// (page 34), whose "Zurück" leaves to the workplace's own page.
std::string EnterProjectionWorkplace(std::string& path) {
  const TTitle* surfaces = TitleOfPage(kReliefBar, 50);
  const TLine* chooser = LineOfCode(50, 1802);
  const TLine* back = LineOfCode(34, 9998);
  if (surfaces == nullptr || chooser == nullptr || back == nullptr) return "";
  path = "Relief > " + surfaces->caption + " > " + chooser->caption + " > Radius/Zylinder > " + back->caption;
  const std::string cylinderInChooser = Click(955, 283);
  return EnterReliefModule() + TitleClick(*surfaces) + script::Key("Esc") + SideClick(chooser->index) +
         cylinderInChooser + Pause(300) + SideClick(back->index) + Pause(300);
}

// Page 27: the layer list of "Direkt fräsen" put out ("Weiter" past the
// note that layer 0 has no tool change station), the export menu's list of
// all formats and "Direkt an Maschine"; the job without tool data takes the
// standard tool ("Ja"), whose dialog is left with its OK.
std::string MachineWindowFromTheLayerList() {
  const std::string output = Click(812, 25), goOn = Click(437, 443), allFormats = Click(965, 511),
                    toMachine = Click(950, 709), toolDialogOk = Click(985, 82);
  return output + goOn + allFormats + toMachine + Pause(300) + script::Key("Enter") + Pause(300) + toolDialogOk +
         Pause(300);
}

// Page 30: the guide chooser's "Stempel" (its third guide), "weiter" (the
// guide's twelfth entry) eight times to the preview step, and that step's
// entry "Vorschau Stempel" (the ninth). The guide's entries stand in rows of
// 21 pixels from y 78.
std::string StempelGuideAtItsPreview() {
  auto entryY = [](int n) { return 78 + 21 * (n - 1); };
  std::string s = Click(200, entryY(3));
  for (int step = 0; step < 8; ++step) s += Click(100, entryY(12));
  return s + Click(100, entryY(9)) + Pause(300);
}

// The clicks that show the page as the side menu: the main title of the
// first page, Esc for its dropdown, then each line down to the page.
std::string EnterPage(int page, std::string& path) {
  if (page == 31) return EnterProjectionWorkplace(path);
  const TModulePage* m = FindModulePage(page);
  if (m == nullptr) {
    const TTitle* title = nullptr;
    for (const TTitle& t : Layout().bars.at(kMainBar))
      if (t.page == page) title = &t;
    if (title == nullptr) {
      ADD_FAILURE() << "no title of the main bar opens page " << page;
      return "";
    }
    path = title->caption;
    return TitleClick(*title) + script::Key("Esc");
  }
  std::string steps = EnterPage(m->parent, path);
  std::string after;
  if (page == 15) after = script::Key("Esc");  // the relief guide's navigation panel closed
  if (page == 24) {
    steps = DrawAndSelect() + steps;
    after = script::Typed("70 25") + script::Typed("70 25");
  }
  if (page == 27) {
    steps = DrawAndSelect() + steps;
    after = MachineWindowFromTheLayerList();
  }
  if (page == 30) {
    steps = DrawAndSelect() + steps;
    after = StempelGuideAtItsPreview();
  }
  for (const TLine& line : Layout().pages.at(m->parent))
    if (line.code == m->enterCode) {
      path += " > " + line.caption;
      if (page == 27) path += " > Direkt an Maschine";
      if (page == 30) path += " > Stempel > Vorschau Stempel";
      return steps + SideClick(line.index) + Pause(300) + after;
    }
  ADD_FAILURE() << "page " << m->parent << " has no line " << m->enterCode;
  return steps;
}

std::string SurveyModulePage(int page) {
  std::string path;
  const std::string enter = EnterPage(page, path);
  std::string table;
  const TModulePage* m = FindModulePage(page);
  const bool journaled = m->journaled;
  const fs::path* prepared = PreparedFolder(m->setUp);
  // The way in alone: it reaches the page (its last choice is journaled
  // where the page it stands on keeps the journal).
  const TOutcome entered = RunSession(enter, prepared);
  const TModulePage* parent = FindModulePage(m->parent);
  char mark[16];
  std::snprintf(mark, sizeof mark, "#%04u :", unsigned(m->enterCode));
  if (parent == nullptr || parent->journaled) {
    EXPECT_NE(entered.journal.find(mark), std::string::npos) << path << ": not entered\n" << entered.journal;
  }
  for (const TLine& line : Layout().pages.at(page))
    table += Survey(path + " > " + line.caption, line.code,
                    enter + (journaled ? SideClick(line.index) : ShotClick(SideClick(line.index))),
                    journaled ? TProof::kJournal : TProof::kScreen, prepared, entered.journal);
  return table;
}

// --- the shards ---------------------------------------------------------------------------

// The pages of both bars; a page a bar opens that is not listed here fails
// the bar's shard, so no page is left out of the survey.
const int kMainPages[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16};
const int kReliefPages[] = {45, 46, 47, 48, 49, 50};

TEST(MenuSurvey, BarTitlesAndIconButtons) {
  const TLayout& l = Layout();
  ASSERT_EQ(l.bars.count(kMainBar), 1u);
  ASSERT_EQ(l.bars.count(kReliefBar), 1u);
  std::set<int> listed(std::begin(kMainPages), std::end(kMainPages));
  for (const TTitle& t : l.bars.at(kMainBar))
    EXPECT_TRUE(listed.count(t.page)) << t.caption << " opens page " << t.page;
  listed = std::set<int>(std::begin(kReliefPages), std::end(kReliefPages));
  for (const TTitle& t : l.bars.at(kReliefBar))
    EXPECT_TRUE(listed.count(t.page)) << t.caption << " opens page " << t.page;
  EXPECT_GE(l.icons.size(), 20u) << "the icon bar was laid out";

  std::string table;
  for (const TTitle& t : l.bars.at(kMainBar))
    table += Survey("bar: " + t.caption, uint16_t(9900 + t.page), ShotClick(TitleClick(t)), TProof::kDropdown);
  for (const TTitle& t : l.bars.at(kReliefBar))
    table += Survey("relief bar: " + t.caption, uint16_t(9900 + t.page), EnterReliefModule() + ShotClick(TitleClick(t)),
                    TProof::kDropdown);
  for (const TIconClick& icon : l.icons)
    table += Survey("icon at " + std::to_string(icon.x) + "," + std::to_string(icon.y) +
                        (icon.buttons == 1 ? " middle" : " left"),
                    icon.code, Click(icon.x, icon.y, icon.buttons == 1 ? "middle" : "left"));
  std::cout << table;
}

class MenuSurveyPage : public ::testing::TestWithParam<int> {};

TEST_P(MenuSurveyPage, EveryLineEndsWithoutCrashHangOrNotYetAvailable) {
  const int page = GetParam();
  const bool relief = std::find(std::begin(kReliefPages), std::end(kReliefPages), page) != std::end(kReliefPages);
  ASSERT_EQ(Layout().pages.count(page), 1u) << "page " << page << " is opened by no title";
  EXPECT_FALSE(Layout().pages.at(page).empty()) << "page " << page << " has lines";
  std::cout << SurveyPage(relief ? kReliefBar : kMainBar, page);
}

INSTANTIATE_TEST_SUITE_P(Main, MenuSurveyPage, ::testing::ValuesIn(kMainPages),
                         [](const auto& info) { return "Page" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Relief, MenuSurveyPage, ::testing::ValuesIn(kReliefPages),
                         [](const auto& info) { return "Page" + std::to_string(info.param); });

// The same pages again with a drawing selected (and in the relief module a
// relief made): the commands then go past their "nothing to work on" check.
class MenuSurveyPageWithWork : public ::testing::TestWithParam<int> {};

TEST_P(MenuSurveyPageWithWork, EveryLineEndsWithoutCrashHangOrNotYetAvailable) {
  const int page = GetParam();
  const bool relief = std::find(std::begin(kReliefPages), std::end(kReliefPages), page) != std::end(kReliefPages);
  ASSERT_EQ(Layout().pages.count(page), 1u) << "page " << page << " is opened by no title";
  std::cout << SurveyPageWithWork(relief ? kReliefBar : kMainBar, page);
}

INSTANTIATE_TEST_SUITE_P(Main, MenuSurveyPageWithWork, ::testing::ValuesIn(kMainPages),
                         [](const auto& info) { return "Page" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Relief, MenuSurveyPageWithWork, ::testing::ValuesIn(kReliefPages),
                         [](const auto& info) { return "Page" + std::to_string(info.param); });

class MenuSurveyModulePage : public ::testing::TestWithParam<TModulePage> {};

TEST_P(MenuSurveyModulePage, EveryLineEndsWithoutCrashHangOrNotYetAvailable) {
  const int page = GetParam().page;
  ASSERT_EQ(Layout().pages.count(page), 1u);
  EXPECT_FALSE(Layout().pages.at(page).empty()) << "page " << page << " has lines";
  std::cout << SurveyModulePage(page);
}

INSTANTIATE_TEST_SUITE_P(Module, MenuSurveyModulePage, ::testing::ValuesIn(kModulePages),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

// Every button of the icon bar (left and middle click) in the machine
// window (page 27): those the window shows and those its prompt strip
// covers, one shard per mouse button.
class MenuSurveyMachineWindowIcons : public ::testing::TestWithParam<uint8_t> {};

TEST_P(MenuSurveyMachineWindowIcons, EveryIconEndsWithoutCrashHangOrNotYetAvailable) {
  const uint8_t buttons = GetParam();
  std::string path;
  const std::string enter = EnterPage(27, path);
  const fs::path* prepared = PreparedFolder(TSetUp::kMachineLine);
  const TOutcome entered = RunSession(enter, prepared);
  EXPECT_NE(entered.journal.find("#3198 :"), std::string::npos) << path << ": not entered\n" << entered.journal;
  // The way in reaches the machine window: its own line "Job-Werkzeuge"
  // answers there.
  const TLine* jobTools = LineOfCode(27, 3218);
  ASSERT_NE(jobTools, nullptr);
  const TOutcome inWindow = RunSession(enter + SideClick(jobTools->index), prepared);
  EXPECT_NE(inWindow.journal.find("#3218 :"), std::string::npos) << path << ": not the machine window\n"
                                                                 << inWindow.journal;
  std::string table;
  int surveyed = 0;
  for (const TIconClick& icon : Layout().icons) {
    if (icon.buttons != buttons) continue;
    ++surveyed;
    table += Survey(path + " > icon at " + std::to_string(icon.x) + "," + std::to_string(icon.y) +
                        (buttons == 1 ? " middle" : " left"),
                    icon.code, enter + Click(icon.x, icon.y, buttons == 1 ? "middle" : "left"), TProof::kJournal,
                    prepared, entered.journal);
  }
  EXPECT_GE(surveyed, 10) << "the icon bar was laid out";
  std::cout << table;
}

INSTANTIATE_TEST_SUITE_P(Module, MenuSurveyMachineWindowIcons, ::testing::Values(uint8_t(2), uint8_t(1)),
                         [](const auto& info) { return info.param == 1 ? "Middle" : "Left"; });

}  // namespace

}  // namespace menu_survey_run_test
