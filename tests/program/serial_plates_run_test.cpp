// Serial plates in the real torv: "Bemaßen > Serienschilder" with the
// plates of block 33 (layout 200 x 100, plates 45 x 20, gaps 5, 2 lines,
// frames on layer 8, text on layer 1) and "SERTXT.TXT" in the Windows code
// page; generating from the template writes the numbered lines with the
// rooms in order into "HS01.TMP" and 16 frames at the grid positions into
// "Layer8.TMP"; the plates milled directly to "HPGL (2D)" and DIN/ISO
// dialect 58, the plot read by hp2xx lying on the program's cuts; the plate
// array, also over other contours drawn on the border layer after the
// plates, one program per cell holding plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "machine/hpgl_goldens.h"
#include "machine/plotter_settings.h"
#include "model/vector_records.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"
#include "program/milling_session.h"
#include "program/serial_plates_session.h"
#include "text/plate_grid.h"

namespace serial_plates_run_test {

namespace {

using namespace torvtest;

std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }
// The layout area 0..200 x 0..100 fills the drawing window from (40, 358) to (848, 762).
int ScreenX(double x) { return int(40 + x * 808.0 / 200.0 + 0.5); }
int ScreenY(double y) { return int(762 - y * 808.0 / 200.0 + 0.5); }
// "Bemaßen > Serienschilder".
std::string OpenSerialPlates() { return Click(165, 8) + Click(200, 282) + Pause(100); }
// Entry k of the serial plate menu.
constexpr int kSerialEntryX = 900;
// The retry question's first button: the width factor divided by the largest ratio.
constexpr int kShrinkX = 323, kShrinkY = 480;
constexpr int kSerialEntryY(int k) { return 197 + 21 * (k - 1); }

const char* const kRooms[] = {"B\xfcro", "Lager", "Keller", "Flur", "K\xfc" "che", "Bad", "Archiv", "Technik",
                              "Server", "Empfang", "Labor", "Werkstatt", "Kantine", "Garage", "Dach", "Hof"};

using platesrun::SessionPlates;

void PrepareHome(const TempFolder& home) {
  std::string text = "Nr. \xb3" "007\r\nRaum ~\r\n";
  for (const char* room : kRooms) text += std::string(room) + "\r\n";
  platesrun::PreparePlatesHome(home, text);
}

std::vector<TTextLine> JobLines(const TempFolder& home) {
  return TextJobLines(ReadFile(home.Path() / "HS01.TMP"));
}

}  // namespace

TEST(SerialPlatesRun, TheTemplateFillsSixteenPlatesThroughTheMenu) {
  TempFolder home;
  PrepareHome(home);
  const std::string script = StartScript() + OpenSerialPlates() + Shot(home, "menu.png") +
                             Click(kSerialEntryX, kSerialEntryY(5)) + Pause(300) + Shot(home, "too_wide.png") +
                             Click(kShrinkX, kShrinkY) + Pause(300) + Shot(home, "plates.png") + "close\n" +
                             Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::vector<TTextLine> lines = JobLines(home);
  ASSERT_EQ(32u, lines.size());
  const TPlateParams p = SessionPlates();
  const TExtentsPair area{{1, 0, 0}, {5, 200, 100}};
  for (int plate = 0; plate < 16; ++plate) {
    char number[16];
    std::snprintf(number, sizeof number, "Nr. %03d", 7 + plate);
    const TTextLine& first = lines[size_t(plate) * 2];
    const TTextLine& second = lines[size_t(plate) * 2 + 1];
    EXPECT_EQ(number, std::string(reinterpret_cast<const char*>(first.params.text + 1), first.params.text[0]));
    std::string room = kRooms[plate];
    for (char& c : room) if (c == '\xfc') c = '\x81';
    EXPECT_EQ("Raum " + room, std::string(reinterpret_cast<const char*>(second.params.text + 1), second.params.text[0]));
    // Each placement inside its plate's margin box.
    const TPlateRect box = GetPlateMarginBox(p, GetPlateRect(p, area, plate / 4, plate % 4));
    for (const TTextLine* l : {&first, &second}) {
      EXPECT_EQ(1, l->params.layer);
      for (const auto& corner : l->placement.corners) {
        EXPECT_GE(corner[0], box.x1 - 1e-3) << plate;
        EXPECT_LE(corner[0], box.x2 + 1e-3) << plate;
        EXPECT_GE(corner[1], box.y1 - 1e-3) << plate;
        EXPECT_LE(corner[1], box.y2 + 1e-3) << plate;
      }
    }
  }
  // The screen shows every plate white with its two lines of text in it.
  const TPicture shot = ReadPng(home.Path() / "plates.png");
  ASSERT_EQ("", shot.error);
  for (int plate = 0; plate < 16; ++plate) {
    const TPlateRect r = GetPlateRect(p, area, plate / 4, plate % 4);
    int white = 0, ink = 0;
    for (int y = ScreenY(r.y2) + 3; y <= ScreenY(r.y1) - 3; ++y)
      for (int x = ScreenX(r.x1) + 3; x <= ScreenX(r.x2) - 3; ++x) {
        const uint32_t c = shot.At(x, y);
        if (c == 0xFFFFFF) ++white;
        else ++ink;
      }
    EXPECT_GT(white, ink) << plate;
    EXPECT_GT(ink, 300) << plate << ": the frame and the text are drawn";
  }
  // Between the plates the layout area is grey.
  EXPECT_NE(0xFFFFFFu, shot.At(ScreenX(47.5), ScreenY(90)));
  // 16 frames at the grid positions.
  const std::string frames = ReadFile(home.Path() / "Layer8.TMP");
  ASSERT_EQ(16u * 5u * 13u, frames.size());
  for (int plate = 0; plate < 16; ++plate) {
    const TPlateRect r = GetPlateRect(p, area, plate / 4, plate % 4);
    TVectorRecord start, corner;
    std::memcpy(&start, frames.data() + size_t(plate) * 65, 13);
    std::memcpy(&corner, frames.data() + size_t(plate) * 65 + 26, 13);
    EXPECT_EQ(kRecContourStart, start.type);
    EXPECT_FLOAT_EQ(float(r.x1), start.x);
    EXPECT_FLOAT_EQ(float(r.y1), start.y);
    EXPECT_FLOAT_EQ(float(r.x2), corner.x);
    EXPECT_FLOAT_EQ(float(r.y2), corner.y);
  }
}

// "Bemaßen > Plattenfeld ausg." over the plates: layers 1 and 8 chosen,
// cells 98 x 48 from the top left; the first cell holding plates is asked
// for; no and then yes to stopping ends the run with nothing output and no
// other cell asked.
TEST(SerialPlatesRun, PlateArrayAsksForTheFirstCellAndStops) {
  TempFolder home;
  PrepareHome(home);
  uint8_t chosen[51] = {};
  chosen[1] = chosen[8] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
  float cells[4] = {98, 48, 0, 0};
  PutParamBytes(home.Path(), 21, 8, cells, sizeof cells);
  const uint8_t corner = 1;
  PutParamBytes(home.Path(), 21, 24, &corner, 1);
  const std::string script = StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) +
                             Pause(300) + Click(kShrinkX, kShrinkY) + Pause(300) + Click(165, 8) +
                             Click(200, 231) + Pause(100) + Click(812, 25) + Pause(200) + Click(443, 449) + Pause(100) + Click(443, 449) + Pause(200) + Shot(home, "cells.png") + Click(887, 264) + Pause(200) +
                             "key n\n" + Pause(50) + "key y\n" + Pause(200) + Shot(home, "stopped.png") +
                             "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t asked = transcript.find("Schild Nr. 1\\n");
  ASSERT_NE(std::string::npos, asked) << transcript;
  const size_t stop = transcript.find("Vorgang abbrechen?|Yes", asked);
  EXPECT_NE(std::string::npos, stop) << transcript;
  EXPECT_EQ(std::string::npos, transcript.find("Schild Nr. 2", asked)) << transcript;
  // Afterwards the view is drawn again with the plates' texts in it.
  const TPicture shot = ReadPng(home.Path() / "stopped.png");
  ASSERT_EQ("", shot.error);
  int ink = 0;
  for (int y = ScreenY(100); y <= ScreenY(80); ++y)
    for (int x = ScreenX(0); x <= ScreenX(45); ++x) ink += shot.At(x, y) != shot.At(ScreenX(20), ScreenY(150));
  EXPECT_GT(ink, 300);
}

// The menu's entries in turn: the plate form left with Esc keeps block 33,
// the marker dialog left with Esc keeps the markers, then the plates from
// the file one after the other (mode 1): two lines each, the placeholder
// removed, the number kept.
TEST(SerialPlatesRun, MenuEntriesFormMarkersAndPlatesFromTheFile) {
  TempFolder home;
  PrepareHome(home);
  const std::string before = ReadParamBytes(home.Path(), kPlateParamsBlock, 0, sizeof(TPlateParams));
  const std::string script = StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(1)) +
                             Pause(200) + Shot(home, "form.png") + "key Esc\n" + Pause(200) +
                             Click(kSerialEntryX, kSerialEntryY(2)) + Pause(200) + Shot(home, "markers.png") +
                             "key Esc\n" + Pause(200) + Click(kSerialEntryX, kSerialEntryY(4)) + Pause(300) +
                             Shot(home, "from_file.png") + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  EXPECT_EQ(before, ReadParamBytes(home.Path(), kPlateParamsBlock, 0, sizeof(TPlateParams)));
  const std::vector<TTextLine> lines = JobLines(home);
  std::vector<std::string> texts;
  for (const TTextLine& l : lines) texts.emplace_back(reinterpret_cast<const char*>(l.params.text + 1), l.params.text[0]);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ("Nr. 007", texts[0]);
  EXPECT_EQ("Raum ", texts[1]);
  EXPECT_EQ("B\x81ro", texts[2]);
  EXPECT_EQ("Lager", texts[3]);
  EXPECT_EQ(18u, texts.size());  // 2 + 16 rooms: 9 plates
  // The form and the marker dialog were drawn over the screen.
  const TPicture form = ReadPng(home.Path() / "form.png");
  const TPicture markers = ReadPng(home.Path() / "markers.png");
  ASSERT_EQ("", form.error);
  ASSERT_EQ("", markers.error);
  int differ = 0;
  for (int y = 40; y < 500; y += 4)
    for (int x = 8; x < 330; x += 4) differ += form.At(x, y) != markers.At(x, y);
  EXPECT_GT(differ, 500);
}

// The tool table of block 15: tools 1 and 8 (layers 1 and 8) engravers.
void PutEngravingTools(const TempFolder& home) {
  millingrun::PutToolTable(
      home.Path(), {{1, millingrun::MakeTool("Stichel", 1, true)}, {8, millingrun::MakeTool("Stichel", 8, true)}});
}

// The plates milled directly, layers 1 and 8 with tools 1 and 8, first to
// "HPGL (2D)" as "PLOT", then to DIN/ISO dialect 58 as "D58".
class SerialPlatesMilled : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    PrepareHome(*home_);
    uint8_t chosen[51] = {};
    chosen[1] = chosen[8] = 1;
    PutParamBytes(home_->Path(), 19, 0, chosen, sizeof chosen);
    PutEngravingTools(*home_);
    std::string script = StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) + Pause(300) +
                         Click(kShrinkX, kShrinkY) + Pause(300);
    // "Datei > Direkt fräsen", the layers of block 19 put out: "Alle ...",
    // "HP-GL 2D/3D", "HPGL (2D)".
    script += millingrun::kDirectMilling + millingrun::kOutput + Click(965, 166) + Click(935, 297) + Click(910, 302);
    script += "text PLOT\n" + Pause(50) + "key Enter\n" + "idle\n";
    // The export menu stays open: "DIN/ISO", dialect 58 three pages down.
    script += Click(920, 591);
    script += millingrun::kDialectPageDown + millingrun::kDialectPageDown + millingrun::kDialectPageDown +
              millingrun::DialectRow(58 - 45) + millingrun::kDialectOk;
    script += "text D58\n" + Pause(50) + "key Enter\n" + "idle\n" + "close\n" + Pause(300);
    run_ = RunHeadless(*home_, script);
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override { ASSERT_EQ(run_.exitCode, 0); }

  static std::filesystem::path Output(const char* stem) { return millingrun::ExportedProgram(home_->Path(), stem); }
  static std::vector<TPlateRect> Plates() {
    const TPlateParams p = SessionPlates();
    const TExtentsPair area{{1, 0, 0}, {5, 200, 100}};
    std::vector<TPlateRect> plates;
    for (int plate = 0; plate < 16; ++plate) plates.push_back(GetPlateRect(p, area, plate / 4, plate % 4));
    return plates;
  }
  static std::vector<std::pair<millingrun::TPt, millingrun::TPt>> NcCuts(std::vector<millingrun::TToolMove>& moves) {
    return millingrun::CutsOf(Output("D58"), moves);
  }

  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
};

// For each plate and edge (bottom, right, top, left), how many of the
// segments run its full length along it.
std::vector<int> FrameEdgesCut(const std::vector<TPlateRect>& plates,
                               const std::vector<std::pair<millingrun::TPt, millingrun::TPt>>& segments,
                               double tol) {
  std::vector<int> edges(plates.size() * 4, 0);
  for (const auto& [a, b] : segments)
    for (size_t k = 0; k < plates.size(); ++k) {
      const TPlateRect& r = plates[k];
      const bool onBottom = std::fabs(a.y - r.y1) < tol && std::fabs(b.y - r.y1) < tol;
      const bool onTop = std::fabs(a.y - r.y2) < tol && std::fabs(b.y - r.y2) < tol;
      const bool onLeft = std::fabs(a.x - r.x1) < tol && std::fabs(b.x - r.x1) < tol;
      const bool onRight = std::fabs(a.x - r.x2) < tol && std::fabs(b.x - r.x2) < tol;
      const bool spansX = std::fabs(std::fabs(a.x - b.x) - (r.x2 - r.x1)) < tol;
      const bool spansY = std::fabs(std::fabs(a.y - b.y) - (r.y2 - r.y1)) < tol;
      const bool withinX = std::min(a.x, b.x) >= r.x1 - tol && std::max(a.x, b.x) <= r.x2 + tol;
      const bool withinY = std::min(a.y, b.y) >= r.y1 - tol && std::max(a.y, b.y) <= r.y2 + tol;
      if (onBottom && spansX && withinX) ++edges[k * 4 + 0];
      if (onRight && spansY && withinY) ++edges[k * 4 + 1];
      if (onTop && spansX && withinX) ++edges[k * 4 + 2];
      if (onLeft && spansY && withinY) ++edges[k * 4 + 3];
    }
  return edges;
}

double DistanceToSegment(millingrun::TPt p, millingrun::TPt a, millingrun::TPt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// gcode-toolpath reads every frame edge cut, every cut on a plate and no
// rapid into the work.
TEST_F(SerialPlatesMilled, TheDinIsoProgramCutsEveryFrameEdgeAndOnlyOnThePlates) {
  std::vector<millingrun::TToolMove> moves;
  const auto cuts = NcCuts(moves);
  ASSERT_GT(moves.size(), 200u);
  for (const millingrun::TToolMove& m : moves) {
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "a rapid into the work at " << m.x << " " << m.y;
    }
  }
  const std::vector<TPlateRect> plates = Plates();
  constexpr double kTol = 0.01;
  for (const auto& [a, b] : cuts) {
    bool inside = false;
    for (const TPlateRect& r : plates)
      inside = inside || (std::min(a.x, b.x) >= r.x1 - kTol && std::max(a.x, b.x) <= r.x2 + kTol &&
                          std::min(a.y, b.y) >= r.y1 - kTol && std::max(a.y, b.y) <= r.y2 + kTol);
    EXPECT_TRUE(inside) << "a cut outside every plate: " << a.x << " " << a.y << " - " << b.x << " " << b.y;
  }
  const std::vector<int> edges = FrameEdgesCut(plates, cuts, kTol);
  for (size_t e = 0; e < edges.size(); ++e) EXPECT_GT(edges[e], 0) << "plate " << e / 4 << " edge " << e % 4;
}

// hp2xx reads the plot (true size, its own HPGL out); every pen-down segment
// lies on a cut of the NC program within one plotter unit, and the pen
// draws every frame edge.
TEST_F(SerialPlatesMilled, Hp2xxPenDownSegmentsLieOnTheNcCuts) {
  const std::filesystem::path plot = Output("PLOT");
  ASSERT_FALSE(plot.empty()) << "no plot PLOT";
  const std::filesystem::path normal = home_->Path() / "hp2xx.out";
  const int rc = hpgltest::RunProgram({"hp2xx", "-q", "-t", "-m", "hpgl", "-f", normal.string(), plot.string()},
                                      home_->Path() / "hp2xx.log");
  ASSERT_EQ(rc, 0) << ReadFile(home_->Path() / "hp2xx.log");
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kPlotterSettingsBlock));
  TPlotterSettings settings;
  ASSERT_GE(par.size(), at + sizeof settings);
  std::memcpy(&settings, &par[at], sizeof settings);
  const double unit = settings.PlotterUnit;
  ASSERT_GT(unit, 0);
  // hp2xx puts the lower left corner of what the pen draws at its origin;
  // the frames hold everything drawn, so that corner is the plates' lower
  // left one, and the plot's own pen-down coordinates begin there.
  const std::vector<TPlateRect> plates = Plates();
  millingrun::TPt corner{1e9, 1e9};
  for (const TPlateRect& r : plates) corner = {std::min(corner.x, r.x1), std::min(corner.y, r.y1)};
  {
    const std::string raw = ReadFile(plot);
    long lowX = LONG_MAX, lowY = LONG_MAX;
    for (size_t at = raw.find("PD"); at != std::string::npos; at = raw.find("PD", at + 2)) {
      char* next = nullptr;
      const long x = std::strtol(raw.c_str() + at + 2, &next, 10);
      const long y = std::strtol(next + 1, nullptr, 10);
      lowX = std::min(lowX, x);
      lowY = std::min(lowY, y);
    }
    EXPECT_NEAR(corner.x, double(lowX) * unit, unit);
    EXPECT_NEAR(corner.y, double(lowY) * unit, unit);
  }
  // hp2xx's HPGL: "PU x,y;" and "PD x,y;" in plotter units.
  std::vector<std::pair<millingrun::TPt, millingrun::TPt>> penDown;
  millingrun::TPt pen{0, 0};
  const std::string text = ReadFile(normal);
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    const std::string command = text.substr(from, end - from);
    from = end + 1;
    if (command.size() < 2 || (command.compare(0, 2, "PU") != 0 && command.compare(0, 2, "PD") != 0)) continue;
    std::vector<double> numbers;
    const char* c = command.c_str() + 2;
    char* next = nullptr;
    for (double v = std::strtod(c, &next); next != c; v = std::strtod(c, &next)) {
      numbers.push_back(v);
      c = *next == ',' ? next + 1 : next;
    }
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const millingrun::TPt to{corner.x + numbers[i] * unit, corner.y + numbers[i + 1] * unit};
      if (command[1] == 'D' && (to.x != pen.x || to.y != pen.y)) penDown.push_back({pen, to});
      pen = to;
    }
  }
  ASSERT_GT(penDown.size(), 200u) << text.substr(0, 400);
  std::vector<millingrun::TToolMove> moves;
  const auto cuts = NcCuts(moves);
  ASSERT_FALSE(cuts.empty());
  int off = 0;
  for (const auto& [a, b] : penDown) {
    const millingrun::TPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    for (const millingrun::TPt q : {a, mid, b}) {
      double best = 1e9;
      for (const auto& [c0, c1] : cuts) best = std::min(best, DistanceToSegment(q, c0, c1));
      if (best > unit + 1e-9) {
        if (off++ < 10) ADD_FAILURE() << "pen-down point " << q.x << " " << q.y << " is " << best << " mm off the cuts";
      }
    }
  }
  EXPECT_EQ(0, off);
  const std::vector<int> edges = FrameEdgesCut(plates, penDown, unit);
  for (size_t e = 0; e < edges.size(); ++e) EXPECT_GT(edges[e], 0) << "plate " << e / 4 << " edge " << e % 4;
}

// "Bemaßen > Plattenfeld ausg." over the plates, layers 1 and 8, cells
// 98 x 48 from the top left: of the nine cells (three columns from x 0, 98,
// 196; rows from y 52, 4, -44) cells 1, 2, 4 and 5 hold plates.
constexpr double kCellW = 98, kCellH = 48;
millingrun::TPt CellCorner(int n) { return {kCellW * ((n - 1) % 3), 100 - kCellH - kCellH * ((n - 1) / 3)}; }

// Whether the cut from a to b lies on one of the plates (each grown by tol).
bool OnAPlate(const millingrun::TPt& a, const millingrun::TPt& b, const std::vector<TPlateRect>& plates, double tol) {
  for (const TPlateRect& r : plates)
    if (std::min(a.x, b.x) >= r.x1 - tol && std::max(a.x, b.x) <= r.x2 + tol && std::min(a.y, b.y) >= r.y1 - tol &&
        std::max(a.y, b.y) <= r.y2 + tol)
      return true;
  return false;
}

// The cuts that lie on none of the plates; the first five are reported
// with the cell.
int CutsOffThePlates(const std::vector<std::pair<millingrun::TPt, millingrun::TPt>>& cuts,
                     const std::vector<TPlateRect>& plates, double tol, int cell) {
  int off = 0;
  for (const auto& [a, b] : cuts)
    if (!OnAPlate(a, b, plates, tol) && off++ < 5)
      ADD_FAILURE() << "cell " << cell << ": a cut off its plates " << a.x << " " << a.y;
  return off;
}

// The engraving tools, layers 1 and 8 put out, cells 98 x 48 from the top left.
void PutPlateArraySettings(const TempFolder& home) {
  PutEngravingTools(home);
  uint8_t chosen[51] = {};
  chosen[1] = chosen[8] = 1;
  PutParamBytes(home.Path(), 19, 0, chosen, sizeof chosen);
  float cells[4] = {float(kCellW), float(kCellH), 0, 0};
  PutParamBytes(home.Path(), 21, 8, cells, sizeof cells);
  const uint8_t corner = 1;
  PutParamBytes(home.Path(), 21, 24, &corner, 1);
}

// "Bemaßen > Plattenfeld ausg.", the layer panel's OK, the panel's OK.
std::string OpenPlateArray() {
  return Click(165, 8) + Click(200, 231) + Pause(100) + Click(812, 25) + Pause(200) + Click(443, 449) + Pause(100) +
         Click(443, 449) + Pause(200) + Click(887, 264) + Pause(200);
}

// The plates generated, then the array opened.
std::string StartPlateArray(const TempFolder& home) {
  PutPlateArraySettings(home);
  return StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) + Pause(300) +
         Click(kShrinkX, kShrinkY) + Pause(300) + OpenPlateArray();
}

// Yes to the cell's question, then in the export menu DIN/ISO dialect 58 as
// NAME: the first time through "Alle ..." (Esc back to the short menu and
// Esc to close it), then the remembered "DIN/ISO" of the short menu, the
// chooser opening on dialect 58.
std::string YesToCell(const std::string& name, bool first) {
  std::string s = "key y\n" + std::string("idle\n");
  s += first ? Click(960, 332) + "idle\n" + Click(920, 667) : Click(965, 318);
  // The dialect chooser opens with the current dialect at the top.
  s += first ? millingrun::kDialectPageDown + millingrun::kDialectPageDown + millingrun::kDialectPageDown +
                   millingrun::DialectRow(58 - 45)
             : millingrun::DialectRow(0);
  s += millingrun::kDialectOk;
  s += "text " + name + "\n" + Pause(50) + "key Enter\n" + "idle\n" + "key Esc\n" + "idle\n";
  return first ? s + "key Esc\n" + "idle\n" : s;
}

// The plates lying wholly in cell n, shifted by its corner.
std::vector<TPlateRect> PlatesOfCell(int n) {
  const TPlateParams p = SessionPlates();
  const TExtentsPair area{{1, 0, 0}, {5, 200, 100}};
  const millingrun::TPt c = CellCorner(n);
  std::vector<TPlateRect> in;
  for (int plate = 0; plate < 16; ++plate) {
    TPlateRect r = GetPlateRect(p, area, plate / 4, plate % 4);
    if (r.x1 >= c.x && r.x2 <= c.x + kCellW && r.y1 >= c.y && r.y2 <= c.y + kCellH) {
      r.x1 -= c.x, r.x2 -= c.x, r.y1 -= c.y, r.y2 -= c.y;
      in.push_back(r);
    }
  }
  return in;
}

// Yes to each cell asked: cells 1, 2, 4 and 5 are asked, in turn and no
// other; each writes its program: every cut on one of the cell's four
// plates shifted by its corner, every frame edge and every plate's text cut
// (the menus closed with Esc after a cell leave nothing that stops the next
// cell's output short), no rapid into the work.
TEST(SerialPlatesRun, PlateArrayWritesOneProgramPerCellHoldingPlates) {
  TempFolder home;
  PrepareHome(home);
  const std::string script = StartPlateArray(home) + YesToCell("C1", true) + YesToCell("C2", false) +
                             YesToCell("C4", false) + YesToCell("C5", false) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  std::vector<std::string> asked;
  for (const std::string& line : millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt")))
    if (line.find("Schild Nr.") != std::string::npos) asked.push_back(line);
  ASSERT_EQ(4u, asked.size());
  const int cells[4] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    const int n = cells[k];
    EXPECT_NE(std::string::npos, asked[size_t(k)].find("Schild Nr. " + std::to_string(n) + "\\n")) << asked[size_t(k)];
    const std::vector<TPlateRect> plates = PlatesOfCell(n);
    ASSERT_EQ(4u, plates.size()) << "cell " << n;
    const std::filesystem::path program = home.Path() / ("C" + std::to_string(n) + ".NC");
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::vector<millingrun::TToolMove> moves;
    const auto cuts = millingrun::CutsOf(program, moves);
    ASSERT_GT(cuts.size(), 40u) << "cell " << n;
    for (const millingrun::TToolMove& m : moves) {
      if (m.motion == "G0") {
        EXPECT_GE(m.z, 0.0) << "cell " << n << ": a rapid into the work at " << m.x << " " << m.y;
      }
    }
    constexpr double kTol = 0.01;
    EXPECT_EQ(0, CutsOffThePlates(cuts, plates, kTol, n)) << "cell " << n;
    // The whole job of the cell, not a part of it: each plate's four frame
    // edges and its text (cuts off the frame) are in the program.
    const std::vector<int> edges = FrameEdgesCut(plates, cuts, kTol);
    for (size_t e = 0; e < edges.size(); ++e)
      EXPECT_GE(edges[e], 1) << "cell " << n << ": plate " << e / 4 << " edge " << e % 4 << " not cut";
    for (const TPlateRect& r : plates) {
      int text = 0;
      for (const auto& [a, b] : cuts)
        text += std::min(a.x, b.x) > r.x1 + 1 && std::max(a.x, b.x) < r.x2 - 1 && std::min(a.y, b.y) > r.y1 + 1 &&
                std::max(a.y, b.y) < r.y2 - 1;
      EXPECT_GT(text, 20) << "cell " << n << ": the text of the plate at " << r.x1 << " " << r.y1;
    }
  }
  for (const int n : {3, 6, 7, 8, 9}) EXPECT_FALSE(std::filesystem::exists(home.Path() / ("C" + std::to_string(n) + ".NC")));
}

// The border layer holding another contour beside the frames: a square
// drawn on layer 8 after the plates were made (appended to its file between
// two runs), wholly inside cell 5 and off its plates. The plate array puts
// it into cell 5's program at its place in the cell, beside the cell's four
// plates whole; the other cells' programs do not hold it.
TEST(SerialPlatesRun, PlateArrayTakesTheBorderLayersOtherContourIntoItsCell) {
  TempFolder home;
  PrepareHome(home);
  ASSERT_EQ(RunHeadless(home, StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) +
                                  Pause(300) + Click(kShrinkX, kShrinkY) + Pause(300) + "close\n" + Pause(300))
                .exitCode,
            0);
  // A 3 x 2 rectangle in cell 5 (x 98..196, y 4..52) in a gap between its
  // plates, 1 mm from every plate.
  const TPlateParams p = SessionPlates();
  const TExtentsPair area{{1, 0, 0}, {5, 200, 100}};
  const millingrun::TPt c5 = CellCorner(5);
  TPlateRect square{};
  bool found = false;
  for (double y = c5.y + 1; y + 2 <= c5.y + kCellH - 1 && !found; y += 0.5)
    for (double x = c5.x + 1; x + 3 <= c5.x + kCellW - 1 && !found; x += 0.5) {
      bool clear = true;
      for (int plate = 0; plate < 16; ++plate) {
        const TPlateRect r = GetPlateRect(p, area, plate / 4, plate % 4);
        clear = clear && (x + 3 < r.x1 - 1 || x > r.x2 + 1 || y + 2 < r.y1 - 1 || y > r.y2 + 1);
      }
      if (clear) square = TPlateRect{x, y, x + 3, y + 2}, found = true;
    }
  ASSERT_TRUE(found) << "cell 5 has room beside its plates";
  std::string layer8 = ReadFile(home.Path() / "Layer8.TMP");
  ASSERT_EQ(16u * 5u * 13u, layer8.size()) << "the frames alone after the run";
  const double corners[5][2] = {{square.x1, square.y1}, {square.x2, square.y1}, {square.x2, square.y2},
                                {square.x1, square.y2}, {square.x1, square.y1}};
  for (int i = 0; i < 5; ++i) {
    const TVectorRecord r{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(corners[i][0]),
                          float(corners[i][1]), 0.0f};
    layer8.append(reinterpret_cast<const char*>(&r), 13);
  }
  WriteFile(home.Path() / "Layer8.TMP", layer8);

  PutPlateArraySettings(home);
  const std::string script = StartScript() + Click(165, 8) + Click(200, 231) + Pause(100) + Click(812, 25) +
                             Pause(200) + Click(443, 449) + Pause(100) + Click(443, 449) + Pause(200) +
                             Click(887, 264) + Pause(200) + YesToCell("C1", true) + YesToCell("C2", false) +
                             YesToCell("C4", false) + YesToCell("C5", false) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const TPlateRect shifted{square.x1 - c5.x, square.y1 - c5.y, square.x2 - c5.x, square.y2 - c5.y};
  constexpr double kTol = 0.01;
  for (const int n : {1, 2, 4, 5}) {
    const std::filesystem::path program = home.Path() / ("C" + std::to_string(n) + ".NC");
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::vector<millingrun::TToolMove> moves;
    const auto cuts = millingrun::CutsOf(program, moves);
    std::vector<TPlateRect> allowed = PlatesOfCell(n);
    ASSERT_EQ(4u, allowed.size()) << "cell " << n;
    const std::vector<TPlateRect> plates = allowed;
    if (n == 5) allowed.push_back(shifted);
    EXPECT_EQ(0, CutsOffThePlates(cuts, allowed, kTol, n)) << "cell " << n;
    const std::vector<int> edges = FrameEdgesCut(plates, cuts, kTol);
    for (size_t e = 0; e < edges.size(); ++e)
      EXPECT_GE(edges[e], 1) << "cell " << n << ": plate " << e / 4 << " edge " << e % 4 << " not cut";
    const std::vector<int> squareEdges = FrameEdgesCut({shifted}, cuts, kTol);
    for (size_t e = 0; e < squareEdges.size(); ++e) {
      if (n == 5) EXPECT_GE(squareEdges[e], 1) << "the square's edge " << e << " in cell 5";
      else EXPECT_EQ(squareEdges[e], 0) << "cell " << n << " holds the square's edge " << e;
    }
  }
}

// Yes to cell 1, then no and yes to stopping at cell 2: the run ends with
// only cell 1's program; while cell 2 is asked, cell 1 is crossed out (the
// final redraw of the drawing removes the crosses, so the shot is taken
// with the question up) and cell 2 is not.
TEST(SerialPlatesRun, PlateArrayStopsWithTheDoneCellsCrossedOut) {
  TempFolder home;
  PrepareHome(home);
  const std::string script = StartPlateArray(home) + YesToCell("C1", true) + Shot(home, "asked.png") + "key n\n" +
                             "key y\n" + "idle\n" + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::vector<std::string> boxes = millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt"));
  ASSERT_EQ(3u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].find("Schild Nr. 1\\n")) << boxes[0];
  EXPECT_NE(std::string::npos, boxes[1].find("Schild Nr. 2\\n")) << boxes[1];
  EXPECT_NE(std::string::npos, boxes[1].find("|No")) << boxes[1];
  EXPECT_NE(std::string::npos, boxes[2].find("Vorgang abbrechen?|Yes")) << boxes[2];
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "C1.NC"));
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "C2.NC"));
  const TPicture shot = ReadPng(home.Path() / "asked.png");
  ASSERT_EQ("", shot.error);
  // The diagonals of a cell: the crosses' colour is the one where cell 1's
  // diagonals meet (in the gap between its plates).
  auto onDiagonals = [&](int n, uint32_t colour) {
    const millingrun::TPt c = CellCorner(n);
    int hits = 0;
    for (int i = 2; i < 38; ++i) {
      const double t = i / 40.0;
      for (const millingrun::TPt q : {millingrun::TPt{c.x + t * kCellW, c.y + t * kCellH},
                                     millingrun::TPt{c.x + t * kCellW, c.y + kCellH - t * kCellH}}) {
        bool hit = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) hit = hit || shot.At(ScreenX(q.x) + dx, ScreenY(q.y) + dy) == colour;
        hits += hit;
      }
    }
    return hits;
  };
  const uint32_t cross = shot.At(ScreenX(CellCorner(1).x + kCellW / 2), ScreenY(CellCorner(1).y + kCellH / 2));
  EXPECT_NE(cross, shot.At(ScreenX(CellCorner(2).x + kCellW / 2), ScreenY(CellCorner(2).y + kCellH / 2)));
  EXPECT_GE(onDiagonals(1, cross), 60) << "cell 1 is crossed out";
  EXPECT_LE(onDiagonals(2, cross), 4) << "cell 2 is not";
}

// The plate array after the plates, with the border layer (8) holding other
// contours drawn there after the plates were made: a rectangle in the gap
// between the two columns of cell 1's plates (46 60 to 49 70) and a line
// across the border of cells 1 and 2 (96.5 60 to 99.5 60), both on no
// plate. A first start makes the plates and draws them; a second one puts
// out the cells. Only cells 1, 2, 4 and 5 are asked; the layer file stays
// byte for byte what the first start left; each cell's program cuts its
// plates shifted by its corner, the other contours' parts that lie in the
// cell (the line cut at the cells' border) shifted the same way, and
// nothing else.
TEST(SerialPlatesRun, PlateArrayKeepsTheBorderLayersOtherContoursAndPutsThemWithTheirCell) {
  TempFolder home;
  PrepareHome(home);
  const std::string layer8 = Click(10, 51 + 20 * 8 + 10);
  // "Zeichnen" as the side menu: line 3 "Linie", line 22 "Rechteck".
  const std::string line = Click(920, 76 + 17 * 2), rectangle = Click(920, 76 + 17 * 21);
  std::string script = StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) + Pause(300) +
                       Click(kShrinkX, kShrinkY) + Pause(300) + layer8 + Click(115, 8) + "key Esc\n" + Pause(300);
  script += rectangle + script::Typed("46 60") + script::Typed("49 70");
  script += line + script::Typed("96.5 60") + script::Typed("99.5 60") + "key Esc\n" + Pause(300) + "close\n" +
            Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::string drawn = ReadFile(home.Path() / "Layer8.TMP");
  // The 16 frames of five records, then the rectangle and the line.
  const std::vector<TFileRecord> records = ParseRecords(drawn, 0, drawn.size());
  ASSERT_EQ(records.size(), 16u * 5u + 5u + 2u);
  const float others[7][3] = {{11, 46, 60}, {10, 49, 60}, {10, 49, 70}, {10, 46, 70},
                              {10, 46, 60}, {11, 96.5f, 60}, {10, 99.5f, 60}};
  for (size_t i = 0; i < 7; ++i) {
    const TFileRecord& r = records[16 * 5 + i];
    EXPECT_EQ(int(r.type), int(others[i][0])) << i;
    EXPECT_FLOAT_EQ(r.x, others[i][1]) << i;
    EXPECT_FLOAT_EQ(r.y, others[i][2]) << i;
  }
  const std::string textJob = ReadFile(home.Path() / "HS01.TMP");

  PutPlateArraySettings(home);
  script = StartScript() + OpenPlateArray() + YesToCell("C1", true) + YesToCell("C2", false) +
           YesToCell("C4", false) + YesToCell("C5", false) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  EXPECT_TRUE(ReadFile(home.Path() / "Layer8.TMP") == drawn) << "the border layer as the first start left it";
  EXPECT_TRUE(ReadFile(home.Path() / "HS01.TMP") == textJob) << "the plates' text lines as they were";
  std::vector<std::string> asked;
  for (const std::string& box : millingrun::MessageBoxLines(ReadFile(home.Path() / "transcript.txt")))
    if (box.find("Schild Nr.") != std::string::npos) asked.push_back(box);
  ASSERT_EQ(4u, asked.size());

  // The other contours' parts in each cell, in the cell's own coordinates.
  constexpr double kTol = 0.01;
  const TPlateRect gapRectangle{46, 60 - CellCorner(1).y, 49, 70 - CellCorner(1).y};
  struct TPiece {
    int cell;
    millingrun::TPt a, b;
  };
  const TPiece pieces[] = {{1, {96.5, 60 - CellCorner(1).y}, {kCellW, 60 - CellCorner(1).y}},
                           {2, {0, 60 - CellCorner(2).y}, {1.5, 60 - CellCorner(2).y}}};
  const int cells[4] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    const int n = cells[k];
    EXPECT_NE(std::string::npos, asked[size_t(k)].find("Schild Nr. " + std::to_string(n) + "\\n")) << asked[size_t(k)];
    std::vector<TPlateRect> plates = PlatesOfCell(n);
    ASSERT_EQ(4u, plates.size()) << "cell " << n;
    std::vector<millingrun::TToolMove> moves;
    const auto cuts = millingrun::CutsOf(home.Path() / ("C" + std::to_string(n) + ".NC"), moves);
    ASSERT_GT(cuts.size(), 40u) << "cell " << n;
    const std::vector<int> edges = FrameEdgesCut(plates, cuts, kTol);
    for (size_t e = 0; e < edges.size(); ++e)
      EXPECT_GE(edges[e], 1) << "cell " << n << ": plate " << e / 4 << " edge " << e % 4;
    // Where a cut may lie: on a plate, on the gap rectangle in cell 1, on
    // the line's part in the cell.
    if (n == 1) plates.push_back(gapRectangle);
    std::vector<const TPiece*> own;
    for (const TPiece& p : pieces)
      if (p.cell == n) own.push_back(&p);
    int off = 0;
    for (const auto& [a, b] : cuts) {
      bool inside = OnAPlate(a, b, plates, kTol);
      for (const TPiece* p : own)
        inside = inside || (DistanceToSegment(a, p->a, p->b) < kTol && DistanceToSegment(b, p->a, p->b) < kTol);
      if (!inside && off++ < 5)
        ADD_FAILURE() << "cell " << n << ": a cut off its contours " << a.x << " " << a.y << " - " << b.x << " " << b.y;
    }
    EXPECT_EQ(0, off) << "cell " << n;
    // The other contours are cut whole where they lie in the cell.
    if (n == 1) {
      const std::vector<int> rectangleEdges = FrameEdgesCut({gapRectangle}, cuts, kTol);
      for (size_t e = 0; e < 4; ++e) EXPECT_GE(rectangleEdges[e], 1) << "the gap rectangle's edge " << e;
    }
    for (const TPiece* p : own) {
      auto near = [&](millingrun::TPt q, millingrun::TPt r) { return std::hypot(q.x - r.x, q.y - r.y) < kTol; };
      bool whole = false;
      for (const auto& [a, b] : cuts)
        whole = whole || (near(a, p->a) && near(b, p->b)) || (near(b, p->a) && near(a, p->b));
      EXPECT_TRUE(whole) << "cell " << n << ": the line's part from " << p->a.x << " to " << p->b.x;
    }
  }
}

// Other contours in the border layer before the plates are made: the run
// makes the layer anew with the frames alone (each run replaces the frames
// of the run before), and one "Rückgängig" (the icon bar's undo) gives the
// other contours back byte for byte. The rooms' names are short: no line is
// too wide, so one run makes the plates.
TEST(SerialPlatesRun, OneUndoAfterThePlatesGivesTheBorderLayersOtherContoursBack) {
  TempFolder home;
  std::string text = "Nr. \xb3" "007\r\nRaum ~\r\n";
  for (int plate = 1; plate <= 16; ++plate) text += std::to_string(plate) + "\r\n";
  platesrun::PreparePlatesHome(home, text);
  const std::string others =
      Records({Rec(11, 46, 60), Rec(10, 49, 60), Rec(10, 49, 70), Rec(11, 96.5f, 60), Rec(10, 99.5f, 60)});
  WriteFile(home.Path() / "Layer8.TMP", others);
  const std::string undo = Click(427, 38);
  const std::string script = StartScript() + OpenSerialPlates() + Click(kSerialEntryX, kSerialEntryY(5)) +
                             Pause(300) + Shot(home, "plates.png") + undo + Pause(300) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, script).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  // The plates were made: grey between them, a frame's edge on the screen.
  const TPicture shot = ReadPng(home.Path() / "plates.png");
  ASSERT_EQ("", shot.error);
  EXPECT_NE(0xFFFFFFu, shot.At(ScreenX(47.5), ScreenY(90)));
  EXPECT_NE(shot.At(ScreenX(20), ScreenY(80)), shot.At(ScreenX(20), ScreenY(85))) << "plate 1's lower frame edge";
  EXPECT_TRUE(ReadFile(home.Path() / "Layer8.TMP") == others) << "the border layer as it was before the plates";
}

}  // namespace serial_plates_run_test
