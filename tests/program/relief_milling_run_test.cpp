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
// program; numpy checks that no feed point lies deeper than the finishing
// tool's compensated relief (the brute-force reference of the compensation)
// and that every feed point lies within the relief's box.
#include <gtest/gtest.h>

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
#include "machine/nc_gcode_reader.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "projection/projection_params.h"
#include "relief/machining/layer_milling_block.h"
#include "relief_machining/compensation_reference.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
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
    CopyShippedFiles(dir);
    ASSERT_EQ(RunHeadless(*home_, StartScript()).exitCode, 0);
    PutLayoutArea100x50(dir);
    const TRunResult build =
        RunHeadless(*home_, StartScript() + "wait 10\n" + ContourCylinderLines() + "close\n" + Pause(300));
    ASSERT_TRUE(build.finished);
    ASSERT_EQ(build.exitCode, 0);
    relief_ = ReadFile(dir / "RELAR0.TMR");
    PutParamBytes(dir, kToolTableBlock, 0, BytesOf(BallTool(kRoughBall, 1)));
    PutParamBytes(dir, kToolTableBlock, int(sizeof(TToolRecord)), BytesOf(BallTool(kFineBall, 2)));
    TLayerMillingBlock b;
    std::memcpy(&b, ReadParamBytes(dir, kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
    b.slots[kRoughingSlot].tool = 0;
    b.slots[kRoughingSlot].letter = 'K';
    b.slots[kRoughingSlot].layers = 2;
    b.slots[kFinishingSlot].tool = 1;
    b.slots[kFinishingSlot].letter = 'R';
    BlockBytes(b)[kSmoothingByte] = 0;
    PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + SideItem(kMillingOnPage47);
    s += Shot(*home_, "dialog.png") + "key F1\n" + Pause(300) + Shot(*home_, "milled.png");
    s += SideItem(kExportOnPage47) + Shot(*home_, "export.png") + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
    s += Shot(*home_, "name.png") + "text RELIEF\n" + Pause(50) + "key Enter\n" + Pause(300) + Key("Esc") + Key("Esc");
    s += Shot(*home_, "end.png");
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
  const nctest::TGcodeScriptRun node = nctest::RunGcodeScript("moves.js", {program.string()});
  ASSERT_EQ(node.exitCode, 0) << node.out;
  static const std::regex kMove(R"re(\{"motion":"(G[0-3])","tool":(-?\d+),"x":([-+0-9.eE]+),"y":([-+0-9.eE]+),"z":([-+0-9.eE]+))re");
  std::string lines;
  int feeds = 0;
  for (auto it = std::sregex_iterator(node.out.begin(), node.out.end(), kMove); it != std::sregex_iterator(); ++it) {
    lines += (*it)[1].str() + " " + (*it)[3].str() + " " + (*it)[4].str() + " " + (*it)[5].str() + "\n";
    feeds += (*it)[1] != "G0";
  }
  ASSERT_GT(feeds, 100) << node.out.substr(0, 2000);
  WriteFile(home_->Path() / "moves.txt", lines);
  // The finishing ball's compensated relief, by the brute-force reference.
  const TReliefHeader h = Header();
  const std::vector<int16_t> cells = Cells();
  const int rows = h.rows, cols = h.cellsPerRow;
  ASSERT_EQ(cells.size(), size_t(rows) * size_t(cols));
  std::vector<std::vector<double>> s(size_t(rows), std::vector<double>(size_t(cols), 0.0));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s[size_t(r)][size_t(c)] = cells[size_t(r * cols + c)];
  const double range = double(h.highestCell - h.lowestCell) * h.zUnit;
  const TToolKernel k = compref::FullKernel({0, 0, kFineBall, kFineBall}, h, false, range);
  const auto ref = compref::Reference(s, k, 2, false);
  std::string grid;
  double top = -1e9;
  for (const auto& row : ref)
    for (double v : row) {
      const double mm = v * h.zUnit;
      top = std::max(top, mm);
      grid.append(reinterpret_cast<const char*>(&mm), 8);
    }
  WriteFile(home_->Path() / "reference.bin", grid);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_milling.py").string();
  const TContourCheck check = RunPythonScript(
      script, {(home_->Path() / "moves.txt").string(), (home_->Path() / "reference.bin").string(),
               std::to_string(rows), std::to_string(cols), std::to_string(h.stepX), std::to_string(h.stepY),
               std::to_string(h.originX), std::to_string(h.originY), std::to_string(top), "0.002"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace

}  // namespace relief_milling_run_test
