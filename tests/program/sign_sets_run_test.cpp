// Sign sets in the real torv: "Bemaßen > Schildsätze" on a fresh folder:
// the entries that need a layout greyed and doing nothing; the board's
// limits 100 x 60 with margins 5; a column layout of 3 signs at 60 % with
// its texts typed in the plain-text window that follows; the sheet 300 x 200
// with margins and gaps 5, 6 signs, cut lines on layer 8, alternating order,
// and the 15 new texts typed; "HS01.TMP" holds 18 lines at the positions
// worked out here, "Layer8.TMP" 4 horizontal and 3 vertical lines over the
// grid; the sheet saved as ".SLA" and read back without its texts changing;
// then milled directly to DIN/ISO dialect 58 and "HPGL (2D)": every cut line
// cut once, every glyph stroke inside its sign, no rapid into the work, and
// hp2xx reads the plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "machine/hpgl_goldens.h"
#include "model/vector_records.h"
#include "support/param_bytes.h"
#include "text/sign_sets.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"
#include "program/milling_session.h"

namespace sign_sets_run_test {

namespace {

using namespace torvtest;
using millingrun::TPt;

std::string ShotTo(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }

// The sign window opens 48 pixels above the mouse (not above the graphic
// area's top, 66): entry k lies 37 + 21 (k - 1) pixels below its top.
struct TSignMenu {
  int top = 0;
  void OpenedAt(int mouseY) { top = std::max(66, mouseY - 48); }
  int EntryY(int k) const { return top + 37 + 21 * (k - 1); }
  // Clicks entry k; the window opens again at the click.
  std::string Pick(int k) {
    const int y = EntryY(k);
    OpenedAt(y);
    return Click(900, y) + Pause(50);
  }
};

// The sheet dialog stands at the right edge under the graphic area's top.
std::string SheetEntry(int k) { return Click(940, 118 + 21 * (k - 1)) + Pause(20); }

// The plain-text window's close box and the question that keeps the text.
std::string CloseTextWindow() { return "move 842 78\nwait 2\nclick 842 78\nwait 5\nkey Enter\n" + Pause(50); }

// The sign window opened from the menu bar in a fresh run.
std::string OpenSigns() { return StartScript() + Click(165, 8) + Pause(10) + Click(200, 299) + Pause(100); }

// Entry 1: the board's limits 100 x 60 with margins 5.
std::string BoardLimits(TSignMenu& menu) {
  std::string s = menu.Pick(1);
  for (const char* v : {"100", "60", "5", "5", "5", "5"}) s += std::string("text ") + v + "\nkey Enter\n";
  return s + "key Enter\n" + Pause(50);
}

// The window opened and its limits set (entry 1).
std::string OpenedWithLimits(TSignMenu& menu) {
  menu.OpenedAt(299);
  return OpenSigns() + BoardLimits(menu);
}

// The file menu (entry 9): the layout saved by the save entry under the
// name, then read back through entry 1 as name.SLA. The sign menu stands
// where it opened again at that click.
std::string SavedAndReadBack(TSignMenu& menu, int saveEntry, const std::string& name) {
  std::string s = menu.Pick(9);
  TSignMenu files = menu;  // the file menu opens at the click as well
  const int saveY = files.EntryY(saveEntry);
  s += files.Pick(saveEntry) + "text " + name + "\nkey Enter\n" + Pause(50);
  menu.OpenedAt(saveY);
  s += menu.Pick(9);
  files = menu;
  const int readY = files.EntryY(1);
  s += files.Pick(1) + "text " + name + ".SLA\nkey Enter\n" + Pause(50);
  menu.OpenedAt(readY);
  return s;
}

// The window left with Esc and the program closed.
const std::string kEscAndClose = "key Esc\n" + Pause(50) + "close\n" + Pause(300);

// The plain-text window closed by its close box without a change.
const std::string kCloseUnchanged = "move 842 78\nwait 2\nclick 842 78\n" + Pause(50);

// A layout entry (2: columns, 3: matrix) with its two values confirmed (the
// shot taken before), and its texts window closed unchanged.
std::string LayoutConfirmed(TSignMenu& menu, int entry, const char* first, const char* second,
                            const std::string& shot = "") {
  const std::string s = menu.Pick(entry) + "text " + first + "\nkey Enter\ntext " + second + "\nkey Enter\n" +
                        Pause(20) + shot + "key F1\n" + Pause(50) + kCloseUnchanged;
  menu.OpenedAt(78);
  return s;
}

// A fresh folder with the shipped files that the program has started in
// once, then run the script given; each run ends with exit code 0.
::testing::AssertionResult StartedFresh(const TempFolder& home, const std::string& then = "") {
  CopyShippedFiles(home.Path());
  const int exitCode = RunHeadless(home, StartScript()).exitCode;
  if (exitCode != 0) return ::testing::AssertionFailure() << "the first start ended with " << exitCode;
  const int thenCode = then.empty() ? 0 : RunHeadless(home, then).exitCode;
  if (thenCode != 0) return ::testing::AssertionFailure() << "the run ended with " << thenCode;
  return ::testing::AssertionSuccess();
}

// Line i of a text job file's lines.
TTextParams JobLine(const std::string& job, size_t i) {
  TTextParams t;
  std::memcpy(&t, job.data() + kTextJobHeadBytes + i * kTextLineBytes, sizeof t);
  return t;
}

std::string TextOf(const TTextParams& t) { return std::string(reinterpret_cast<const char*>(t.text + 1), t.text[0]); }

// A value of the sign set block (68) in the parameter file's bytes.
template <typename T>
T SignSetValue(const std::string& par, size_t offset) {
  T v{};
  std::memcpy(&v, &par[size_t(GetParamBlockOffset(68)) + offset], sizeof v);
  return v;
}

// The sheet's geometry worked out independently: signs 100 x 60 in two
// columns and three rows from (5, 135), gaps 5, alternating rows.
constexpr double kSignW = 100, kSignH = 60, kGap = 5;
std::vector<TPt> SignCorners() {
  std::vector<TPt> corners;
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 2; ++k) {
      const int column = row % 2 == 0 ? k : 1 - k;
      corners.push_back({5 + column * (kSignW + kGap), 135 - row * (kSignH + kGap)});
    }
  return corners;
}
// Line i of a sign: height 10, gap 20 / 3 each (3 signs covering 60 % of
// the 50 mm between the margins), the sign's bottom its reference y.
TPt LinePoint(const TPt& corner, int i) {
  const double gap = 20.0 / 3;
  return {corner.x + 5 + 45, corner.y + 60 - 5 - i * (10 + gap) - gap / 2 - 10};
}

constexpr int kTextLayer = 15;  // the current layer of a fresh folder
constexpr int kBorderLayer = 8;

void PutEngravers(const TempFolder& home) {
  millingrun::PutToolTable(home.Path(), {{kTextLayer, millingrun::MakeTool("Stichel", kTextLayer, true)},
                                         {kBorderLayer, millingrun::MakeTool("Stichel", kBorderLayer, true)}});
  uint8_t chosen[51] = {};
  chosen[kTextLayer] = chosen[kBorderLayer] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
}

std::string SessionScript(const TempFolder& home) {
  const std::string open = Click(165, 8) + Pause(10) + Click(200, 299) + Pause(100);
  std::string s = StartScript() + open + ShotTo(home, "fresh.png") + "key Esc\n" + Pause(50);
  TSignMenu menu;
  // Entries 4 to 8 are greyed: each does nothing but open the window again,
  // which Esc closes.
  for (int k = 4; k <= 8; ++k) {
    menu.OpenedAt(299);
    s += open + menu.Pick(k) + "key Esc\n" + Pause(50);
  }
  s += open + ShotTo(home, "greyed.png");
  menu.OpenedAt(299);
  // Limits 100 x 60, margins 5.
  s += BoardLimits(menu);
  // The column layout: 3 signs, 60 %, OK; its three texts.
  s += menu.Pick(2) + "text 3\nkey Enter\ntext 60\nkey Enter\n" + Pause(20) + ShotTo(home, "columns.png") +
       "key F1\n" + Pause(50);
  for (const char* t : {"Erste", "Zweite", "Dritte"}) s += std::string("key End\ntext ") + t + "\nkey Down\n";
  s += CloseTextWindow();
  menu.OpenedAt(78);
  // The sheet: 300 x 200, margins and gaps as they are (5), cut lines on
  // layer 8 (the default), 6 signs, order 1 (the default), OK.
  s += menu.Pick(4) + ShotTo(home, "sheet_dialog.png");
  s += SheetEntry(2) + "text 300\nkey Enter\n" + Pause(20);
  s += SheetEntry(3) + "text 200\nkey Enter\n" + Pause(20);
  s += SheetEntry(10) + Click(960, 396) + Pause(20);
  s += SheetEntry(12) + "text 6\nkey Enter\n" + Pause(20) + ShotTo(home, "sheet_preview.png");
  s += SheetEntry(13) + Pause(50) + "key Down\nkey Down\nkey Down\n";
  for (int n = 4; n <= 18; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "Tafel %02d", n);
    s += std::string("key End\ntext ") + text + "\nkey Down\n";
  }
  s += CloseTextWindow() + ShotTo(home, "sheet.png");
  menu.OpenedAt(78);
  // Saved as "BOGEN.SLA" (file menu entry 4), read back (entry 1): the
  // sheet dialog that follows a sheet file is left with Esc.
  s += SavedAndReadBack(menu, 4, "BOGEN") + ShotTo(home, "read_back.png") + "key Esc\n" + Pause(50);
  // The column layout saved as "SPALTEN.SLA" (file menu entry 2).
  s += menu.Pick(9);
  TSignMenu files = menu;  // the file menu opens at the click as well
  s += files.Pick(2) + "text SPALTEN\nkey Enter\n" + Pause(50) + "key Esc\n" + Pause(100);
  // Direct milling: the chosen layers to "HPGL (2D)" as PLOT, then DIN/ISO
  // dialect 58 as D58.
  s += millingrun::kDirectMilling + millingrun::kOutput + Click(965, 166) + Click(935, 297) + Click(910, 302);
  s += "text PLOT\n" + Pause(50) + "key Enter\n" + "idle\n";
  s += Click(920, 591) + millingrun::kDialectPageDown + millingrun::kDialectPageDown + millingrun::kDialectPageDown +
       millingrun::DialectRow(58 - 45) + millingrun::kDialectOk;
  s += "text D58\n" + Pause(50) + "key Enter\n" + "idle\n" + "close\n" + Pause(300);
  return s;
}

class SignSetsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    ASSERT_EQ(RunHeadless(*home_, StartScript()).exitCode, 0);
    PutEngravers(*home_);
    run_ = RunHeadless(*home_, SessionScript(*home_));
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override { ASSERT_EQ(run_.exitCode, 0); }

  static std::vector<TTextLine> JobLines() { return TextJobLines(ReadFile(home_->Path() / "HS01.TMP")); }
  static std::filesystem::path Output(const char* stem) {
    for (const auto& entry : std::filesystem::directory_iterator(home_->Path()))
      if (entry.path().stem() == stem && entry.path().extension() != ".png") return entry.path();
    return {};
  }

  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
};

std::string TextOf(const TTextLine& line) { return TextOf(line.params); }

TEST_F(SignSetsRun, GreyedEntriesDoNothing) {
  // The first question of the session is the plain-text window's: the
  // greyed entries asked nothing.
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  const std::vector<std::string> boxes = millingrun::MessageBoxLines(transcript);
  ASSERT_FALSE(boxes.empty()) << transcript;
  EXPECT_NE(std::string::npos, boxes[0].find("bernehmen?")) << boxes[0];
  const TPicture fresh = ReadPng(home_->Path() / "fresh.png");
  const TPicture greyed = ReadPng(home_->Path() / "greyed.png");
  ASSERT_EQ("", fresh.error);
  ASSERT_EQ("", greyed.error);
  // The greyed clicks left the window as it was.
  int differ = 0;
  for (int y = 260; y < 520; y += 2)
    for (int x = 630; x < 1020; x += 2) differ += fresh.At(x, y) != greyed.At(x, y);
  EXPECT_EQ(0, differ);
  // Entry 4's caption is drawn greyer than entry 1's.
  auto darkest = [](const TPicture& p, int y) {
    int best = 255 * 3;
    for (int x = 870; x < 1000; ++x)
      for (int dy = -6; dy <= 6; ++dy) {
        const uint32_t c = p.At(x, y + dy);
        best = std::min<int>(best, int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255));
      }
    return best;
  };
  EXPECT_LT(darkest(fresh, 288), darkest(fresh, 351));
}

TEST_F(SignSetsRun, TheTextJobHoldsEighteenLinesAtTheSheetsPositions) {
  const std::vector<TTextLine> lines = JobLines();
  ASSERT_EQ(18u, lines.size());
  const std::vector<TPt> corners = SignCorners();
  const char* const first[3] = {"Erste", "Zweite", "Dritte"};
  for (size_t sign = 0; sign < 6; ++sign)
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(sign * 3 + size_t(i));
      const TTextLine& l = lines[sign * 3 + size_t(i)];
      const TPt at = LinePoint(corners[sign], i);
      EXPECT_NEAR(at.x, l.params.x, 1e-3);
      EXPECT_NEAR(at.y, l.params.y, 1e-3);
      EXPECT_NEAR(10, l.params.height, 1e-4);
      EXPECT_EQ('T', l.params.kind);
      EXPECT_EQ(kTextLayer, l.params.layer);
      char text[32];
      std::snprintf(text, sizeof text, "Tafel %02d", int(sign * 3) + i + 1);
      EXPECT_EQ(sign == 0 ? std::string(first[i]) : std::string(text), TextOf(l));
    }
}

TEST_F(SignSetsRun, LayerEightHoldsTheMergedCutLines) {
  const std::string bytes = ReadFile(home_->Path() / "Layer8.TMP");
  ASSERT_EQ(14u * 13u, bytes.size());
  std::vector<double> horizontal, vertical;
  for (size_t k = 0; k < 7; ++k) {
    TVectorRecord a, b;
    std::memcpy(&a, bytes.data() + 26 * k, 13);
    std::memcpy(&b, bytes.data() + 26 * k + 13, 13);
    EXPECT_EQ(11, a.type);
    EXPECT_EQ(10, b.type);
    if (a.y == b.y) {
      horizontal.push_back(a.y);
      EXPECT_FLOAT_EQ(2.5f, std::min(a.x, b.x));
      EXPECT_FLOAT_EQ(212.5f, std::max(a.x, b.x));
    } else {
      vertical.push_back(a.x);
      EXPECT_FLOAT_EQ(2.5f, std::min(a.y, b.y));
      EXPECT_FLOAT_EQ(197.5f, std::max(a.y, b.y));
    }
  }
  std::sort(horizontal.begin(), horizontal.end());
  std::sort(vertical.begin(), vertical.end());
  EXPECT_EQ((std::vector<double>{2.5, 67.5, 132.5, 197.5}), horizontal);
  EXPECT_EQ((std::vector<double>{2.5, 107.5, 212.5}), vertical);
}

TEST_F(SignSetsRun, TheSheetFileIsWrittenAndReadBackWithoutRewritingTexts) {
  const std::string file = ReadFile(home_->Path() / "BOGEN.SLA");
  ASSERT_EQ(167u, file.size());
  EXPECT_EQ(std::string("\x08MARVEK_M", 9), file.substr(0, 9));
  int16_t kind = -1;
  std::memcpy(&kind, file.data() + 9, 2);
  EXPECT_EQ(0, kind);
  int32_t signs = 0;
  std::memcpy(&signs, file.data() + 11 + 24, 4);
  EXPECT_EQ(3, signs);
  float sheet[2] = {};
  std::memcpy(sheet, file.data() + 11 + 74 + 42, 8);
  EXPECT_FLOAT_EQ(300, sheet[0]);
  EXPECT_FLOAT_EQ(200, sheet[1]);
  const std::string columns = ReadFile(home_->Path() / "SPALTEN.SLA");
  ASSERT_EQ(83u + 3u * 14u, columns.size());
  EXPECT_EQ(std::string("\x08MARVEK_S", 9), columns.substr(0, 9));
  EXPECT_EQ(file.substr(11, 74 + 42), columns.substr(9, 74 + 42)) << "the same column body";
  // After reading the texts are those typed (the job was not rewritten).
  const std::vector<TTextLine> lines = JobLines();
  ASSERT_EQ(18u, lines.size());
  EXPECT_EQ("Tafel 18", TextOf(lines[17]));
}

TEST_F(SignSetsRun, TheDinIsoProgramCutsEachCutLineOnceAndTheGlyphsInsideTheirSigns) {
  const std::filesystem::path program = Output("D58");
  ASSERT_FALSE(program.empty());
  std::vector<millingrun::TToolMove> moves;
  const auto cuts = millingrun::CutsOf(program, moves);
  ASSERT_GT(cuts.size(), 100u);
  for (const millingrun::TToolMove& m : moves)
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "a rapid into the work at " << m.x << " " << m.y;
    }
  constexpr double kTol = 0.01;
  const double levels[4] = {2.5, 67.5, 132.5, 197.5}, columns[3] = {2.5, 107.5, 212.5};
  double horizontal[4] = {}, vertical[3] = {};
  const std::vector<TPt> corners = SignCorners();
  int off = 0;
  for (const auto& [a, b] : cuts) {
    bool onLine = false;
    for (int k = 0; k < 4; ++k)
      if (std::fabs(a.y - levels[k]) < kTol && std::fabs(b.y - levels[k]) < kTol) {
        horizontal[k] += std::fabs(b.x - a.x);
        onLine = true;
      }
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a.x - columns[k]) < kTol && std::fabs(b.x - columns[k]) < kTol) {
        vertical[k] += std::fabs(b.y - a.y);
        onLine = true;
      }
    if (onLine) continue;
    bool inside = false;
    for (const TPt& c : corners)
      inside = inside || (std::min(a.x, b.x) >= c.x - kTol && std::max(a.x, b.x) <= c.x + kSignW + kTol &&
                          std::min(a.y, b.y) >= c.y - kTol && std::max(a.y, b.y) <= c.y + kSignH + kTol);
    if (!inside && off++ < 10) ADD_FAILURE() << "a stroke outside every sign: " << a.x << " " << a.y;
  }
  EXPECT_EQ(0, off);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(210, horizontal[k], 0.05) << "horizontal line " << k << " cut once";
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(195, vertical[k], 0.05) << "vertical line " << k << " cut once";
}

TEST_F(SignSetsRun, Hp2xxReadsThePlot) {
  const std::filesystem::path plot = Output("PLOT");
  ASSERT_FALSE(plot.empty()) << "no plot PLOT";
  const std::filesystem::path normal = home_->Path() / "hp2xx.out";
  const int rc = hpgltest::RunProgram({"hp2xx", "-q", "-t", "-m", "hpgl", "-f", normal.string(), plot.string()},
                                      home_->Path() / "hp2xx.log");
  ASSERT_EQ(rc, 0) << ReadFile(home_->Path() / "hp2xx.log");
  const std::string text = ReadFile(normal);
  size_t penDown = 0;
  for (size_t at = text.find("PD"); at != std::string::npos; at = text.find("PD", at + 2)) ++penDown;
  EXPECT_GT(penDown, 50u);
}


// The other entries walked in one session: the matrix editor (2 columns of
// 2 rows) with its texts window left unchanged; a text range 2..3 typed
// behind its numbers; the text settings with numbering off; the help topic;
// all texts left unchanged; the matrix saved as "MATRIX.SLA" and read back
// (its texts kept); the sheet dialog with a margin changed and cancelled.
std::string WalkScript(const TempFolder& home) {
  TSignMenu menu;
  std::string s = OpenedWithLimits(menu);
  s += LayoutConfirmed(menu, 3, "2", "2", ShotTo(home, "matrix.png"));
  s += menu.Pick(7) + "text 2\nkey Enter\ntext 3\nkey Enter\n" + Pause(50) +
       "key End\ntext Mitte\nkey Down\nkey End\ntext Rechts\n" + CloseTextWindow();
  menu.OpenedAt(78);
  s += menu.Pick(10) + "text N\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n" + Pause(50);
  // The right button closes the help window wherever its close box lies.
  s += menu.Pick(11) + ShotTo(home, "help.png") + Click(714, 349, "right") + Pause(50);
  menu.OpenedAt(349);
  s += menu.Pick(6) + kCloseUnchanged;
  menu.OpenedAt(78);
  s += SavedAndReadBack(menu, 3, "MATRIX");
  s += menu.Pick(4) + SheetEntry(5) + "text 4\nkey Enter\n" + Pause(20) + "key Esc\n" + Pause(50);
  return s + kEscAndClose;
}

TEST(SignSetsWalk, EveryEntryDoesItsJob) {
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home, WalkScript(home)));
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_GE(par.size(), size_t(GetParamBlockOffset(68)) + 162);
  EXPECT_EQ(2, SignSetValue<int32_t>(par, 82)) << "columns";
  EXPECT_EQ(2, SignSetValue<int32_t>(par, 86)) << "rows";
  EXPECT_EQ(0, SignSetValue<int16_t>(par, 154)) << "the settings form";
  EXPECT_FLOAT_EQ(5, SignSetValue<float>(par, 118)) << "the cancelled sheet dialog stores nothing";
  // The job: the matrix's four lines, the range's texts kept through the
  // matrix file read back.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_EQ(size_t(kTextJobHeadBytes) + 4u * kTextLineBytes, job.size());
  EXPECT_EQ("Mitte", TextOf(JobLine(job, 1)));
  EXPECT_EQ("Rechts", TextOf(JobLine(job, 2)));
  EXPECT_EQ(std::string(1, '\x01'), TextOf(JobLine(job, 0)));
  const std::string file = ReadFile(home.Path() / "MATRIX.SLA");
  ASSERT_EQ(106u + 2u * 11u, file.size());
  EXPECT_EQ(std::string("\x08MARVEK_K", 9), file.substr(0, 9));
  // Only the range's texts asked to be kept: the unchanged windows asked nothing.
  const auto boxes = millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  EXPECT_EQ(1u, boxes.size());
  // The help topic was shown over the board.
  const TPicture help = ReadPng(home.Path() / "help.png");
  ASSERT_EQ("", help.error);
  const uint32_t c = help.At(500, 400);
  EXPECT_GT((c >> 16) & 255, 200u);
  EXPECT_GT((c >> 8) & 255, 200u);
  EXPECT_LT(c & 255, 235u) << "the help window's light yellow";
}

// A file chosen in the file menu that is no sign layout (another kind of
// file, or an empty one) is said in a box, and the board stays as it was.
TEST(SignSetsWalk, AFileOfAnotherKindIsSaidInABox) {
  for (const std::string& bytes : {std::string("Hallo Welt\r\n"), std::string()}) {
    TempFolder home;
    ASSERT_TRUE(StartedFresh(home));
    WriteFile(home.Path() / "FREMD.SLA", bytes);
    const std::string before = ReadFile(home.Path() / "TORV.PAR");
    std::string s = OpenSigns();
    TSignMenu menu;
    menu.OpenedAt(299);
    s += menu.Pick(9);
    TSignMenu files = menu;
    s += files.Pick(1) + "text FREMD.SLA\nkey Enter\n" + Pause(50) + "key Enter\n" + Pause(50);
    s += "key Esc\n" + Pause(50) + "key Esc\n" + Pause(50) + "close\n" + Pause(300);
    ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_NE(transcript.find("Keine Schildlayout-Datei"), std::string::npos) << bytes.size() << transcript;
    const size_t at = size_t(GetParamBlockOffset(68));
    ASSERT_GE(before.size(), at + 162);
    EXPECT_EQ(before.substr(at, 162), ReadFile(home.Path() / "TORV.PAR").substr(at, 162)) << "the block stays";
  }
}

// A text range whose editor window is closed without a change keeps its
// texts: a matrix of 2 x 2 signs, the range 2..3 typed "Mitte" and
// "Rechts", then the same range opened and closed unchanged, once with the
// numbering on and once with it off.
std::string UnchangedRangeScript() {
  TSignMenu menu;
  std::string s = OpenedWithLimits(menu);
  s += LayoutConfirmed(menu, 3, "2", "2");
  const std::string range = "text 2\nkey Enter\ntext 3\nkey Enter\n" + Pause(50);
  s += menu.Pick(7) + range + "key End\ntext Mitte\nkey Down\nkey End\ntext Rechts\n" + CloseTextWindow();
  menu.OpenedAt(78);
  s += menu.Pick(7) + range + kCloseUnchanged;
  menu.OpenedAt(78);
  s += menu.Pick(10) + "text N\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n" + Pause(50);
  s += menu.Pick(7) + range + kCloseUnchanged;
  return s + kEscAndClose;
}

TEST(SignSetsWalk, ARangeLeftUnchangedKeepsItsTexts) {
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home, UnchangedRangeScript()));
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_GE(par.size(), size_t(GetParamBlockOffset(68)) + 162);
  ASSERT_EQ(0, SignSetValue<int16_t>(par, 154)) << "the last range was opened with the numbering off";
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_EQ(size_t(kTextJobHeadBytes) + 4u * kTextLineBytes, job.size());
  EXPECT_EQ("Mitte", TextOf(JobLine(job, 1)));
  EXPECT_EQ("Rechts", TextOf(JobLine(job, 2)));
}


// The rest of the window and the sheet dialog in one session: a column
// layout and a matrix, so that the sheet's first entry can switch the kind
// back to the columns; the sheet 300 x 200 with every margin and gap changed
// (left 7, bottom 6, right 8, top 9, gaps 4 and 3), cut lines on layer 9
// chosen from the layer list, 4 signs; then the full text editor (entry 5)
// with a line typed at a clicked point.
std::string SheetWalkScript() {
  TSignMenu menu;
  std::string s = OpenedWithLimits(menu);
  s += LayoutConfirmed(menu, 2, "3", "60");
  s += LayoutConfirmed(menu, 3, "2", "2");
  s += menu.Pick(4) + SheetEntry(1);
  const char* const values[8] = {"300", "200", "7", "6", "8", "9", "4", "3"};
  for (int k = 2; k <= 9; ++k) s += SheetEntry(k) + "text " + values[k - 2] + "\nkey Enter\n" + Pause(20);
  s += SheetEntry(10) + Click(960, 396) + Pause(20);
  s += SheetEntry(11) + Pause(50) + Click(575, 238) + Pause(50);  // layer 9's row in the layer list
  s += SheetEntry(12) + "text 4\nkey Enter\n" + Pause(20);
  s += SheetEntry(13) + Pause(50) + kCloseUnchanged;
  menu.OpenedAt(78);
  // The full text editor: a new line at a point below the sheet's signs,
  // left with the side menu's last item.
  s += menu.Pick(5) + Click(300, 600) + Pause(100) + "text Neu\nkey Enter\n" + Pause(100) + Click(900, 382) +
       Pause(100);
  return s + kEscAndClose;
}

TEST(SignSetsWalk, TheSheetDialogsEntriesAndTheFullTextEditor) {
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home, SheetWalkScript()));
  // Entries 2 to 9 and 12: the sheet's values stored.
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(68));
  ASSERT_GE(par.size(), at + sizeof(TSignSetParams));
  TSignSetParams p;
  std::memcpy(&p, &par[at], sizeof p);
  const float stored[8] = {p.sheetWidth, p.sheetHeight, p.sheetLeft,  p.sheetBottom,
                           p.sheetRight, p.sheetTop,    p.sheetGapX, p.sheetGapY};
  const float typed[8] = {300, 200, 7, 6, 8, 9, 4, 3};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(typed[k], stored[k]) << "sheet entry " << k + 2;
  EXPECT_EQ(4, int(p.borderStyle)) << "cut lines";
  EXPECT_EQ(9, int(p.borderLayer)) << "entry 11: the layer list";
  EXPECT_EQ(4, int(p.sheetCount));
  // The cut lines on layer 9, none on layer 8: signs 100 x 60 from the left
  // margin 7 and down from the top margin 9 (200 - 9 = 191), two columns 4
  // apart and two rows 3 apart; each line halfway in its gap, the outer
  // ones half a gap outside.
  EXPECT_EQ(0u, ReadFile(home.Path() / "Layer8.TMP").size());
  const std::string bytes = ReadFile(home.Path() / "Layer9.TMP");
  ASSERT_EQ(12u * 13u, bytes.size());
  std::vector<double> horizontal, vertical;
  for (size_t k = 0; k < 6; ++k) {
    TVectorRecord a, b;
    std::memcpy(&a, bytes.data() + 26 * k, 13);
    std::memcpy(&b, bytes.data() + 26 * k + 13, 13);
    if (a.y == b.y) {
      horizontal.push_back(a.y);
      EXPECT_FLOAT_EQ(7 - 2, std::min(a.x, b.x));
      EXPECT_FLOAT_EQ(7 + 2 * 100 + 4 + 2, std::max(a.x, b.x));
    } else {
      vertical.push_back(a.x);
      EXPECT_FLOAT_EQ(191 - 2 * 60 - 3 - 1.5, std::min(a.y, b.y));
      EXPECT_FLOAT_EQ(191 + 1.5, std::max(a.y, b.y));
    }
  }
  std::sort(horizontal.begin(), horizontal.end());
  std::sort(vertical.begin(), vertical.end());
  EXPECT_EQ((std::vector<double>{66.5, 129.5, 192.5}), horizontal);
  EXPECT_EQ((std::vector<double>{5, 109, 213}), vertical);
  // Entry 1 switched the sheet from the matrix (four cells a sign) to the
  // columns: three lines a sign, in the alternating order; then entry 5's
  // line.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_EQ(size_t(kTextJobHeadBytes) + 13u * kTextLineBytes, job.size());
  const TPt corners[4] = {{7, 131}, {111, 131}, {111, 68}, {7, 68}};
  for (size_t sign = 0; sign < 4; ++sign)
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(sign * 3 + size_t(i));
      const TPt want = LinePoint(corners[sign], i);
      const TTextParams t = JobLine(job, sign * 3 + size_t(i));
      EXPECT_NEAR(want.x, t.x, 1e-3);
      EXPECT_NEAR(want.y, t.y, 1e-3);
      EXPECT_NEAR(10, t.height, 1e-4);
    }
  // The editor's new line: typed at the clicked point below the signs, its
  // first letter an N, which the point prompt once took as its "no".
  const TTextParams typedLine = JobLine(job, 12);
  EXPECT_EQ("Neu", TextOf(typedLine));
  EXPECT_LT(typedLine.y, 66.5);
  EXPECT_GT(typedLine.y, 0);
  EXPECT_GT(typedLine.x, 0);
  EXPECT_LT(typedLine.x, 300);
}

}  // namespace

}  // namespace sign_sets_run_test
