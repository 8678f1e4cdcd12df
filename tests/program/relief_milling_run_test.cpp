// Relief milling through the real menus, headless. A first run builds the
// relief the way a user does: a circle and a line through its centre drawn,
// a new relief (cell 1 mm over 100 x 50 mm) laid out on layer 1 and a
// contour cylinder added on the circle with the line as its axis (a ridge
// 6.5 mm high). A second run mills it: a ball roughing tool and a ball
// finishing tool in the tool table and in the roughing and finishing slots
// of block 25 (roughing by the ellipse spiral in two layers, finishing by
// the pair lines of 'R', smoothing off); "Relief > Fräsen > Relieffräsen"
// (1757) is confirmed with F1; "Exportieren" (9926) hands the path layers
// to the export menu, DIN/ISO dialect 0; the program erases the path layers
// when it ends, so "Fräsen" > "Bahnen in Layer" (3123) copies them into
// drawing layer 5 first. The copies start with their tool headers; gcode-toolpath reads the
// program; numpy checks that no feed point of either tool lies deeper than
// that tool's compensated relief (the brute-force reference of the
// compensation) beyond the path tolerance, and that every feed point lies
// within the relief's box; the finishing ball is also measured against
// every cell within its radius. A second suite mills the same relief with
// every strategy letter the dialog offers (no contours marked), for the
// roughing and the finishing tool at once, and checks both tools the same
// way; a third builds the cylinder in 201 x 201 cells of 0.5 mm and
// finishes it by the ellipse spiral, the ball measured against the cells.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "frame/projection_params.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "relief_machining/compensation_reference.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "milling_session.h"
#include "relief_session.h"

namespace relief_milling_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage47 = 2, kMillingOnPage47 = 0, kExportOnPage47 = 1, kPathsToLayerOnPage47 = 9;
// The export menu's line to all formats, its "DIN/ISO" entry, the dialect
// list's first row and OK (as in the direct milling run).
const std::string kAllFormats = Click(965, 166);
const std::string kDinIso = Click(920, 591);
const std::string kDialectOk = Click(690, 312);
const std::string kDialectRow0 = Click(400, 104);
// "Bahnen in Layer" (page 47 line 10) copies the path layers into the
// drawing layer chosen in the layer list: layer 5 is its row at 580 158.
const std::string kDrawingLayer5 = Click(580, 158);

constexpr float kRoughBall = 1.5f, kFineBall = 0.5f;

TToolRecord BallTool(float ball, int16_t station) {
  TToolRecord t;
  SetToolRecordDefaults(t, station);
  t.ballRadius = ball;
  t.shankRadius = ball;
  t.plungeDepth = 5;
  t.changeStation = station;
  return t;
}

template <typename T>
std::string BytesOf(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The first run: the contour cylinder relief in a fresh program folder.
void BuildCylinderRelief(const TempFolder& home) {
  const fs::path dir = home.Path();
  CopyShippedFiles(dir);
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  PutLayoutArea100x50(dir);
  const TRunResult build =
      RunHeadless(home, StartScript() + "wait 10\n" + ContourCylinderLines() + "close\n" + Pause(300));
  ASSERT_TRUE(build.finished);
  ASSERT_EQ(build.exitCode, 0);
}

// Both ball tools in the table and in the roughing (two layers) and
// finishing slots of block 25 with the letters given (and step-over, when
// given), smoothing off.
void PutMillingSlots(const fs::path& dir, char roughing, char finishing, int16_t stepPercent = 0) {
  PutParamBytes(dir, kToolTableBlock, 0, BytesOf(BallTool(kRoughBall, 1)));
  PutParamBytes(dir, kToolTableBlock, int(sizeof(TToolRecord)), BytesOf(BallTool(kFineBall, 2)));
  TLayerMillingBlock b;
  std::memcpy(&b, ReadParamBytes(dir, kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
  b.slots[kRoughingSlot].tool = 0;
  b.slots[kRoughingSlot].letter = roughing;
  b.slots[kRoughingSlot].layers = 2;
  b.slots[kFinishingSlot].tool = 1;
  b.slots[kFinishingSlot].letter = finishing;
  if (stepPercent > 0) b.slots[kRoughingSlot].stepPercent = b.slots[kFinishingSlot].stepPercent = stepPercent;
  BlockBytes(b)[kSmoothingByte] = 0;
  PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
}

// "Relief > Fräsen > Relieffräsen" confirmed with F1, then "Exportieren" in
// DIN/ISO dialect 0 as "RELIEF.TXT".
std::string MillAndExportLines(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + SideItem(kMillingOnPage47);
  s += Shot(home, "dialog.png") + "key F1\n" + Pause(300) + Shot(home, "milled.png");
  s += SideItem(kExportOnPage47) + Shot(home, "export.png") + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += Shot(home, "name.png") + "text RELIEF\n" + Pause(50) + "key Enter\n" + Pause(300) + Key("Esc") + Key("Esc");
  return s + Shot(home, "end.png");
}

// The program writes X, Y and Z with three decimals.
constexpr double kHalfLastDecimal = 0.0005;

// The path tolerance of the passes (block 0), the bound of the check with
// the rounding of Z and a little float slack.
double PathTolerance(const fs::path& dir) {
  float t = 0;
  std::memcpy(&t, ReadParamBytes(dir, kGeneralSettingsBlock, int(kToleranceAt), 4).data(), 4);
  return std::max(0.0, double(t)) + kHalfLastDecimal + 0.0002;
}

// The feed points of one tool of the program (as gcode-toolpath reads it)
// checked by numpy against that tool's compensated relief: the ball's
// brute-force reference over the relief's cells, the relief under a point
// the lowest within the rounding of X and Y. Empty when all holds.
// A coordinate as the shortest text that reads back as the same double.
std::string ExactText(double v) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

std::string CheckToolAgainstItsRelief(const fs::path& dir, const std::string& relief,
                                      const std::vector<millingrun::TToolMove>& moves, int tool, float ball,
                                      double tolerance) {
  std::string lines;
  int feeds = 0;
  for (const millingrun::TToolMove& m : moves) {
    if (m.tool != tool) continue;
    lines += m.motion + " " + ExactText(m.x) + " " + ExactText(m.y) + " " + ExactText(m.z) + "\n";
    feeds += m.motion != "G0";
  }
  if (feeds <= 20) return "tool " + std::to_string(tool) + ": " + std::to_string(feeds) + " feed moves";
  const std::string tag = "T" + std::to_string(tool);
  WriteFile(dir / ("moves" + tag + ".txt"), lines);
  TReliefHeader h{};
  if (relief.size() < sizeof h) return "no relief";
  std::memcpy(&h, relief.data(), sizeof h);
  const int rows = h.rows, cols = h.cellsPerRow;
  if (relief.size() != sizeof h + 2 * size_t(rows) * size_t(cols)) return "the relief's size";
  std::vector<std::vector<double>> s(size_t(rows), std::vector<double>(size_t(cols), 0.0));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int16_t cell = 0;
      std::memcpy(&cell, relief.data() + sizeof h + 2 * (size_t(r) * size_t(cols) + size_t(c)), 2);
      s[size_t(r)][size_t(c)] = cell;
    }
  const double range = double(h.highestCell - h.lowestCell) * h.zUnit;
  const TToolKernel k = compref::FullKernel({0, 0, ball, ball}, h, false, range);
  const auto ref = compref::Reference(s, k, 2, false);
  std::string grid;
  double top = -1e9;
  for (const auto& row : ref)
    for (double v : row) {
      const double mm = v * h.zUnit;
      top = std::max(top, mm);
      grid.append(reinterpret_cast<const char*>(&mm), 8);
    }
  WriteFile(dir / ("reference" + tag + ".bin"), grid);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_milling.py").string();
  const TContourCheck check = RunPythonScript(
      script, {(dir / ("moves" + tag + ".txt")).string(), (dir / ("reference" + tag + ".bin")).string(),
               std::to_string(rows), std::to_string(cols), std::to_string(h.stepX), std::to_string(h.stepY),
               std::to_string(h.originX), std::to_string(h.originY), std::to_string(top),
               std::to_string(tolerance), std::to_string(kHalfLastDecimal)});
  return check.exitCode == 0 ? "" : "tool " + std::to_string(tool) + ": " + check.out;
}

// The feed points of one ball tool of the program against the relief's
// cells: the ball with its tip at the point may stand inside no cell within
// its radius (each cell as its node) by more than 0.002 mm, and the tip may
// not lie below the relief read bilinear between cells by more than that.
// The program rounds X, Y and Z to three decimals: a cell counts as half a
// last decimal farther (in X and in Y) and the tip as half a decimal
// higher. Empty when all holds, else the first faults.
std::string CheckBallAgainstCells(const std::string& relief, const std::vector<millingrun::TToolMove>& moves,
                                  int tool, double ball) {
  TReliefHeader h{};
  if (relief.size() < sizeof h) return "no relief";
  std::memcpy(&h, relief.data(), sizeof h);
  const int rows = h.rows, cols = h.cellsPerRow;
  if (rows < 2 || cols < 2 || relief.size() != sizeof h + 2 * size_t(rows) * size_t(cols)) return "the relief's size";
  // Heights in mm by column and grid row j (from the last file row up).
  auto cell = [&](int c, int j) {
    int16_t v = 0;
    std::memcpy(&v, relief.data() + sizeof h + 2 * (size_t(rows - 1 - j) * size_t(cols) + size_t(c)), 2);
    return v * double(h.zUnit);
  };
  const double top = h.highestCell * double(h.zUnit), sx = h.stepX, sy = h.stepY;
  const double rounding = kHalfLastDecimal, allowed = 0.002;
  std::string faults;
  int feeds = 0, count = 0;
  auto fault = [&](const std::string& text) {
    if (++count <= 10) faults += text + "\n";
  };
  for (const millingrun::TToolMove& m : moves) {
    if (m.tool != tool || m.motion == "G0") continue;
    ++feeds;
    const double tip = top + m.z + rounding;
    const double u = (m.x - h.originX) / sx, w = (m.y - h.originY) / sy;
    if (u >= 0 && w >= 0 && u <= cols - 1 && w <= rows - 1) {
      const int c = std::min(int(u), cols - 2), j = std::min(int(w), rows - 2);
      const double fx = u - c, fy = w - j;
      const double under = cell(c, j) * (1 - fx) * (1 - fy) + cell(c + 1, j) * fx * (1 - fy) +
                           cell(c, j + 1) * (1 - fx) * fy + cell(c + 1, j + 1) * fx * fy;
      if (under - tip > allowed)
        fault("tip " + std::to_string(under - tip) + " below the relief at " + ExactText(m.x) + " " + ExactText(m.y));
    }
    const int c0 = std::max(0, int(std::ceil(u - ball / sx))), c1 = std::min(cols - 1, int(std::floor(u + ball / sx)));
    const int j0 = std::max(0, int(std::ceil(w - ball / sy))), j1 = std::min(rows - 1, int(std::floor(w + ball / sy)));
    double worst = 0;
    for (int j = j0; j <= j1; ++j)
      for (int c = c0; c <= c1; ++c) {
        const double dx = std::fabs(c - u) * sx + rounding, dy = std::fabs(j - w) * sy + rounding;
        const double d2 = dx * dx + dy * dy;
        if (d2 > ball * ball) continue;
        worst = std::max(worst, cell(c, j) - (tip + ball - std::sqrt(ball * ball - d2)));
      }
    if (worst > allowed)
      fault("ball " + std::to_string(worst) + " inside a cell at " + ExactText(m.x) + " " + ExactText(m.y));
  }
  if (feeds <= 20) return "tool " + std::to_string(tool) + ": " + std::to_string(feeds) + " feed moves";
  return count == 0 ? "" : std::to_string(count) + " of " + std::to_string(feeds) + " feed points:\n" + faults;
}

// A path layer copied into a drawing layer: its records up to the end
// record the copy adds.
struct TCopiedBlock {
  std::vector<TVectorRecord> records;
};

class ReliefMillingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    const fs::path dir = home_->Path();
    BuildCylinderRelief(*home_);
    relief_ = ReadFile(dir / "RELAR0.TMR");
    PutMillingSlots(dir, 'K', 'R');
    std::string s = MillAndExportLines(*home_);
    s += SideItem(kPathsToLayerOnPage47) + kDrawingLayer5 + Pause(300) + Shot(*home_, "copied.png");
    s += "close\n" + Pause(300);
    run_ = RunHeadlessIn(dir, s, "");
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots and the program for a look.
  static void TearDownTestSuite() {
    KeepTrialShots(*home_, "", {"RELIEF.TXT"});
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::string File(const char* name) { return ReadFile(home_->Path() / name); }
  // The relief as the first run left it: its header and its cells.
  static TReliefHeader Header() {
    TReliefHeader h{};
    if (relief_.size() >= sizeof h) std::memcpy(&h, relief_.data(), sizeof h);
    return h;
  }
  static std::vector<int16_t> Cells() {
    std::vector<int16_t> cells((relief_.size() - std::min(relief_.size(), sizeof(TReliefHeader))) / 2);
    if (!cells.empty()) std::memcpy(cells.data(), relief_.data() + sizeof(TReliefHeader), cells.size() * 2);
    return cells;
  }
  // The blocks of drawing layer 5, split at the record counts of their heads.
  static std::vector<TCopiedBlock> CopiedBlocks() {
    const std::string bytes = File("Layer5.TMP");
    std::vector<TVectorRecord> all(bytes.size() / sizeof(TVectorRecord));
    if (!all.empty()) std::memcpy(all.data(), bytes.data(), all.size() * sizeof(TVectorRecord));
    std::vector<TCopiedBlock> blocks;
    for (size_t at = 0; at < all.size();) {
      const int32_t count = GetRecordZInt(all[at]);
      if (all[at].type != kRecMinCorner || count < 12 || at + size_t(count) >= all.size()) break;
      blocks.push_back({std::vector<TVectorRecord>(all.begin() + long(at), all.begin() + long(at) + count)});
      EXPECT_EQ(+all[at + size_t(count)].type, kRecPathEnd);
      at += size_t(count) + 1;
    }
    return blocks;
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
  static std::string relief_;
};
std::unique_ptr<TempFolder> ReliefMillingRun::home_;
TRunResult ReliefMillingRun::run_;
std::string ReliefMillingRun::relief_;

// The relief of the first run: the ridge of the cylinder, its 5 mm fall
// standing on the lower limit of 1.5 mm.
TEST_F(ReliefMillingRun, TheContourCylinderBuiltTheRelief) {
  const TReliefHeader h = Header();
  ASSERT_EQ(relief_.size(), 128u + 2 * 51 * 101);
  EXPECT_EQ(h.rows, 51);
  EXPECT_EQ(h.cellsPerRow, 101);
  EXPECT_NEAR(double(h.highestCell) * h.zUnit, 6.5, 0.05);
}

// Roughing wrote path layer 2, finishing path layer 0 (no intermediate
// tool, no layer 1); each starts with the 12 records of its tool's header
// (path kind 40, the tool's ball and change station) and its paths stay
// over the relief.
TEST_F(ReliefMillingRun, ThePathLayersStartWithTheirToolHeaders) {
  const std::vector<TCopiedBlock> blocks = CopiedBlocks();
  ASSERT_EQ(blocks.size(), 2u) << File("transcript.txt");
  static const uint8_t kHeaderTypes[12] = {kRecMinCorner, kRecMaxCorner,  kRecPathFactor, kRecPathLayer,
                                           kRecTool1,     kRecToolColour, kRecToolName1,  kRecToolName2,
                                           kRecTool5,     kRecTool6,      kRecToolFeed,   kRecTool8};
  const TReliefHeader h = Header();
  const float xMax = h.originX + h.stepX * float(h.cellsPerRow - 1), yMax = h.originY + h.stepY * float(h.rows - 1);
  std::set<int32_t> layers;
  for (const TCopiedBlock& block : blocks) {
    const std::vector<TVectorRecord>& r = block.records;
    ASSERT_GT(r.size(), 40u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(+r[i].type, +kHeaderTypes[i]) << i;
    const int32_t layer = GetRecordZInt(r[3]);
    layers.insert(layer);
    EXPECT_FLOAT_EQ(r[9].x, 40.0f);
    EXPECT_FLOAT_EQ(r[5].x, layer == 2 ? kRoughBall : kFineBall) << layer;
    EXPECT_FLOAT_EQ(r[11].z, layer == 2 ? 1.0f : 2.0f) << layer;
    int points = 0;
    for (size_t i = 12; i < r.size(); ++i) {
      if (!IsContourPointType(r[i].type)) continue;
      ++points;
      EXPECT_TRUE(r[i].x >= h.originX - 1e-3f && r[i].x <= xMax + 1e-3f && r[i].y >= h.originY - 1e-3f &&
                  r[i].y <= yMax + 1e-3f)
          << "layer " << layer << " at " << r[i].x << " " << r[i].y;
    }
    EXPECT_GT(points, 20) << layer;
  }
  EXPECT_EQ(layers, (std::set<int32_t>{0, 2}));
  for (int n = 0; n < 16; ++n) EXPECT_FALSE(fs::exists(home_->Path() / ("PLayer" + std::to_string(n) + ".TMP"))) << n;
}

// The program carries both tools, the roughing ball first, and block 5
// holds the relief output mode 1.
TEST_F(ReliefMillingRun, BothToolsGoOutInTheirOrderAndTheOutputModeIsSet) {
  const std::string transcript = File("transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  const std::string program = File("RELIEF.TXT");
  const size_t rough = program.find("(T1 FrS=0 FrK=1.5 "), fine = program.find("(T2 FrS=0 FrK=0.5 ");
  ASSERT_NE(rough, std::string::npos) << program.substr(0, 400);
  ASSERT_NE(fine, std::string::npos) << program.substr(0, 400);
  // DIN/ISO calls each tool with its change word.
  const size_t change1 = program.find(" T1 M6\r\n"), change2 = program.find(" T2 M6\r\n");
  ASSERT_NE(change1, std::string::npos);
  ASSERT_NE(change2, std::string::npos);
  EXPECT_LT(change1, change2);
  EXPECT_EQ(ReadParamBytes(home_->Path(), kProjectionParamsBlock, 2719, 1), std::string(1, '\1'));
}

TEST_F(ReliefMillingRun, TheProgramStaysOnTheCompensatedReliefAndInItsBox) {
  const fs::path program = home_->Path() / "RELIEF.TXT";
  ASSERT_TRUE(fs::exists(program)) << File("transcript.txt");
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const double tolerance = PathTolerance(home_->Path());
  EXPECT_EQ(CheckToolAgainstItsRelief(home_->Path(), relief_, read.moves, 1, kRoughBall, tolerance), "");
  EXPECT_EQ(CheckToolAgainstItsRelief(home_->Path(), relief_, read.moves, 2, kFineBall, tolerance), "");
  EXPECT_EQ(CheckBallAgainstCells(relief_, read.moves, 2, kFineBall), "");
}

// "Relief beenden", the last line of the relief milling page (line 21).
const std::string kLeaveRelief = Click(900, 76 + 17 * 21);

// The relief's paths copied into drawing layer 5 ("Bahnen in Layer") and
// milled from there: back on the main screen, "Datei > Direkt fräsen" with
// only layer 5 ticked writes DIN/ISO dialect 0 as "DIRECT.TXT". The copies
// carry their tools' headers, so they go out as the relief's own export:
// the hold that keeps a drawn contour's 3D points within the layer tool's
// plunge depth leaves them alone, and the finishing still reaches the
// relief's floor 6.5 mm down (deeper than the tools' plunge depth of 5).
TEST(ReliefMillingDirect, ThePathsCopiedIntoALayerGoOutAsTheReliefsOwnExport) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(BuildCylinderRelief(home));
  PutMillingSlots(home.Path(), 'K', 'R');
  std::string s = MillAndExportLines(home) + SideItem(kPathsToLayerOnPage47) + kDrawingLayer5 + Pause(300);
  s += kLeaveRelief + Pause(500) + millingrun::kDirectMilling + Click(580, 58) + Click(580, 158) + Pause(300);
  s += millingrun::kOutput + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += "text DIRECT\n" + Pause(50) + Key("Enter") + Pause(300) + Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadlessIn(home.Path(), s, "");
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string exported = ReadFile(home.Path() / "RELIEF.TXT"), direct = ReadFile(home.Path() / "DIRECT.TXT");
  ASSERT_FALSE(exported.empty());
  ASSERT_FALSE(direct.empty()) << ReadFile(home.Path() / "transcript.txt");
  // The same program but for the export line's time.
  const std::regex stamp(R"(\(Export "DIN / ISO"[^)]*\))");
  EXPECT_TRUE(std::regex_replace(direct, stamp, "") == std::regex_replace(exported, stamp, ""))
      << "the direct program differs from the relief's export";
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(home.Path() / "DIRECT.TXT");
  ASSERT_EQ(read.exitCode, 0) << read.out;
  double deepest = 0;
  for (const millingrun::TToolMove& m : read.moves)
    if (m.tool == 2) deepest = std::min(deepest, m.z);
  EXPECT_LT(deepest, -6.0) << "the finishing reaches the relief's floor";
}

// "Nur schruppen" (page 47 line 18) and "Nur schlichten" (line 19): the
// one-tool table confirmed with F1 mills with that slot's tool alone into
// its path layer (roughing 2, finishing 0); "Bahnen in Layer" copies it
// into drawing layer 5, where its header names the slot's ball.
TEST(ReliefMillingOneTool, EachOneToolLineMillsWithItsSlotAlone) {
  const struct {
    int line;
    int32_t pathLayer;
    float ball;
  } cases[] = {{18, 2, kRoughBall}, {19, 0, kFineBall}};
  for (const auto& c : cases) {
    TempFolder home;
    ASSERT_NO_FATAL_FAILURE(BuildCylinderRelief(home));
    PutMillingSlots(home.Path(), 'K', 'R');
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + SideItem(c.line);
    s += Shot(home, "one_tool.png") + "key F1\n" + Pause(300);
    s += SideItem(kPathsToLayerOnPage47) + kDrawingLayer5 + Pause(300) + "close\n" + Pause(300);
    const TRunResult run = RunHeadlessIn(home.Path(), s, "");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0);
    const std::string bytes = ReadFile(home.Path() / "Layer5.TMP");
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    ASSERT_GT(r.size(), 40u) << "line " << c.line << ": " << ReadFile(home.Path() / "transcript.txt");
    const int32_t count = GetRecordZInt(r[0]);
    ASSERT_EQ(+r[0].type, +kRecMinCorner) << c.line;
    ASSERT_LT(size_t(count), r.size()) << c.line;
    EXPECT_EQ(+r[size_t(count)].type, +kRecPathEnd) << "one block only, line " << c.line;
    EXPECT_EQ(size_t(count) + 1, r.size()) << "one block only, line " << c.line;
    EXPECT_EQ(GetRecordZInt(r[3]), c.pathLayer) << c.line;
    EXPECT_FLOAT_EQ(r[5].x, c.ball) << c.line;
    int points = 0;
    for (size_t i = 12; i < size_t(count); ++i) points += IsContourPointType(r[i].type) ? 1 : 0;
    EXPECT_GT(points, 20) << c.line;
  }
}

// The bar of the milling runs by letter: 201 x 201 cells of 0.25 mm, a half
// cylinder of radius 8 mm along X from 10 to 40 mm at Y 25 standing 2 mm
// over the ground, its ends cut off straight: walls at both ends of the
// bar and along its sides.
std::string BarRelief() {
  constexpr int kCells = 201;
  constexpr float kStep = 0.25f, kZUnit = 0.001f;
  std::vector<int16_t> cells(size_t(kCells) * kCells, 0);
  int16_t top = 0;
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c) {
      const double x = c * double(kStep), dy = (kCells - 1 - r) * double(kStep) - 25.0;
      if (x < 10.0 || x > 40.0 || std::fabs(dy) >= 8.0) continue;
      const int16_t v = int16_t(std::lround((2.0 + std::sqrt(64.0 - dy * dy)) / kZUnit));
      cells[size_t(r) * kCells + size_t(c)] = v;
      top = std::max(top, v);
    }
  TReliefHeader h;
  BuildReliefHeader(h, kCells, kCells, 0, top, kStep, kStep, kZUnit, 0, 0, 0, "BAR");
  return BytesOf(h) + std::string(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
}

// Every letter of the dialog without marked contours, as the roughing and
// the finishing letter of one run over the bar: no feed point of either
// tool lies below its compensated relief beyond the path tolerance, at the
// ends of the passes and of the bar included.
class ReliefMillingLetters : public ::testing::TestWithParam<char> {};

TEST_P(ReliefMillingLetters, BothToolsStayOnTheirCompensatedReliefs) {
  const char letter = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  PutLayoutArea100x50(home.Path());
  const std::string relief = BarRelief();
  WriteFile(home.Path() / "RELAR0.TMR", relief);
  PutMillingSlots(home.Path(), letter, letter, 50);
  const TRunResult run = RunHeadlessIn(home.Path(), MillAndExportLines(home) + "close\n" + Pause(300), "");
  KeepTrialShots(home, std::string(1, letter) + "_", {"RELIEF.TXT"});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const fs::path program = home.Path() / "RELIEF.TXT";
  ASSERT_TRUE(fs::exists(program)) << ReadFile(home.Path() / "transcript.txt");
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const double tolerance = PathTolerance(home.Path());
  EXPECT_EQ(CheckToolAgainstItsRelief(home.Path(), relief, read.moves, 1, kRoughBall, tolerance), "");
  EXPECT_EQ(CheckToolAgainstItsRelief(home.Path(), relief, read.moves, 2, kFineBall, tolerance), "");
  EXPECT_EQ(CheckBallAgainstCells(relief, read.moves, 2, kFineBall), "");
}

// The view of the layout area 0..100 x 0..100 mm: 6.93 pixels a mm.
int FineScreenX(double x) { return int(45 + x * 6.93); }
int FineScreenY(double y) { return int(755 - y * 6.93); }

// A finer relief through the menus: the contour cylinder on a circle of
// radius 20 (centre 50 50) along a bar (the line 30 50 to 70 50) in a
// relief of 0.5 mm cells over 100 x 100 mm (201 x 201 cells), roughed and
// finished by the ellipse spiral ('K'); the finishing ball of radius 0.5
// is measured at every feed point of its program against every cell within
// its radius (each cell as its node, as the compensation takes it), and its
// tip against the relief read bilinear between cells.
TEST(ReliefFinishingRun, TheBallKeepsOffTheCellsOfAFineContourCylinder) {
  TempFolder home;
  const fs::path dir = home.Path();
  CopyShippedFiles(dir);
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  PutLayoutArea(dir, 0, 0, 100, 100);
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawCircleCentre, "50 50", "20");
  s += Drawn(kDrawLine, "30 50", "70 50") + Key("Esc");
  s += kSelectedIntoReliefModule;
  s += NewReliefThen(kPage48, "0.5");
  s += Shot(home, "relief.png");
  s += SideItem(kCylinder) + Click(FineScreenX(50), FineScreenY(70)) + Shot(home, "picked.png");
  s += Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  s += Row(2) + Typed("1.5");
  s += Row(4) + Typed("40 50") + Shot(home, "cylinder.png");
  s += Row(12) + Shot(home, "built.png") + "close\n" + Pause(300);
  const TRunResult build = RunHeadless(home, s);
  KeepTrialShots(home, "fine_");
  ASSERT_TRUE(build.finished);
  ASSERT_EQ(build.exitCode, 0);
  const std::string relief = ReadFile(dir / "RELAR0.TMR");
  TReliefHeader h{};
  ASSERT_GE(relief.size(), sizeof h);
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(h.rows, 201);
  EXPECT_EQ(h.cellsPerRow, 201);
  EXPECT_FLOAT_EQ(h.stepX, 0.5f);
  EXPECT_NEAR(double(h.highestCell) * h.zUnit, 6.5, 0.05);

  PutMillingSlots(dir, 'K', 'K');
  const TRunResult mill = RunHeadlessIn(dir, MillAndExportLines(home) + "close\n" + Pause(300), "");
  KeepTrialShots(home, "fine_", {"RELIEF.TXT"});
  ASSERT_TRUE(mill.finished);
  ASSERT_EQ(mill.exitCode, 0);
  const fs::path program = dir / "RELIEF.TXT";
  ASSERT_TRUE(fs::exists(program)) << ReadFile(dir / "transcript.txt");
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  EXPECT_EQ(CheckBallAgainstCells(relief, read.moves, 2, kFineBall), "");
}

INSTANTIATE_TEST_SUITE_P(RegionLetters, ReliefMillingLetters, ::testing::ValuesIn(std::string(kRegionStrategyLetters)),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

}  // namespace

}  // namespace relief_milling_run_test
