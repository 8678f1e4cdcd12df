// Relief milling through the real menus, headless: a ridge relief (a
// cylinder lying along X, 4 mm high), a ball roughing tool and a ball
// finishing tool in the tool table and in the roughing and finishing slots
// of block 25 (roughing by the ellipse spiral in two layers, finishing by
// the pair lines of 'R', smoothing off). "Relief > Fräsen > Relieffräsen"
// (1757) is confirmed with F1; "Exportieren" (9926) hands the path layers
// to the export menu, DIN/ISO dialect 0. gcode-toolpath reads the program;
// numpy checks that no feed point lies deeper than the finishing tool's
// compensated relief (the brute-force reference of the compensation) and
// that every feed point lies within the relief's box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "machine/nc_gcode_reader.h"
#include "model/relief_header.h"
#include "projection/projection_params.h"
#include "relief/machining/layer_milling_block.h"
#include "relief_machining/compensation_reference.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "milling_session.h"
#include "relief_session.h"

namespace relief_milling_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;
using millingrun::Shot;

constexpr int kPage47 = 2, kMillingOnPage47 = 0, kExportOnPage47 = 1;
// The export menu's line to all formats, its "DIN/ISO" entry, the dialect
// list's first row and OK (as in the direct milling run).
const std::string kAllFormats = Click(965, 166);
const std::string kDinIso = Click(920, 591);
const std::string kDialectOk = Click(690, 312);
const std::string kDialectRow0 = Click(400, 104);

// The ridge: 41 x 41 cells of 0.5 mm, heights in 0.01 mm.
constexpr int kRows = 41, kCols = 41;
constexpr float kStep = 0.5f, kZUnit = 0.01f;
constexpr float kRoughBall = 1.5f, kFineBall = 0.5f;

std::vector<int16_t> RidgeCells() {
  std::vector<int16_t> cells;
  for (int r = 0; r < kRows; ++r) {
    const double y = (kRows - 1 - r) * double(kStep), t = (y - 10.0) / 8.0;
    const double h = 4.0 * std::sqrt(std::max(0.0, 1.0 - t * t));
    for (int c = 0; c < kCols; ++c) cells.push_back(int16_t(std::lround(h / kZUnit)));
  }
  return cells;
}

TReliefHeader RidgeHeader() {
  TReliefHeader h;
  BuildReliefHeader(h, kRows, kCols, 0, 400, kStep, kStep, kZUnit, 0, 0, 0, "Walze");
  return h;
}

std::string RidgeFile() {
  const TReliefHeader h = RidgeHeader();
  const std::vector<int16_t> cells = RidgeCells();
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
  return bytes;
}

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

class ReliefMillingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    const fs::path dir = home_->Path();
    CopyShippedFiles(dir);
    ASSERT_EQ(RunHeadless(*home_, StartScript()).exitCode, 0);
    WriteFile(dir / "RELAR0.TMR", RidgeFile());
    constexpr int16_t kToolTableBlock = 15;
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
    s += Shot(*home_, "name.png") + "text RELIEF\n" + Pause(50) + "key Enter\n" + Pause(300) + Shot(*home_, "end.png");
    s += "close\n" + Pause(300);
    run_ = RunHeadless(*home_, s);
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots and the program for a look.
  static void TearDownTestSuite() {
    if (const char* keep = std::getenv("TORV_TRIAL_SHOTS")) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(home_->Path(), ec))
            if (entry.path().extension() == ".png" || entry.path().filename() == "RELIEF.TXT")
          fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing,
                        ec);
    }
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::string File(const char* name) { return ReadFile(home_->Path() / name); }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> ReliefMillingRun::home_;
TRunResult ReliefMillingRun::run_;

// The path layers are gone after the program's end (the tests of the
// passes read their headers); the program carries both tools from them,
// the roughing ball first, and block 5 holds the relief output mode 1.
TEST_F(ReliefMillingRun, BothToolsGoOutInTheirOrderAndTheOutputModeIsSet) {
  EXPECT_EQ(File("transcript.txt").find("msgbox|"), std::string::npos) << File("transcript.txt");
  const std::string program = File("RELIEF.TXT");
  const size_t rough = program.find("(T1 FrS=0 FrK=1.5 "), fine = program.find("(T2 FrS=0 FrK=0.5 ");
  ASSERT_NE(rough, std::string::npos) << program.substr(0, 400);
  ASSERT_NE(fine, std::string::npos) << program.substr(0, 400);
  const size_t change1 = program.find(" T1\r\n"), change2 = program.find(" T2\r\n");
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
  const TReliefHeader h = RidgeHeader();
  const std::vector<int16_t> cells = RidgeCells();
  std::vector<std::vector<double>> s(kRows, std::vector<double>(kCols));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) s[size_t(r)][size_t(c)] = cells[size_t(r * kCols + c)];
  const TToolKernel k = compref::FullKernel({0, 0, kFineBall, kFineBall}, h, false, 4.0);
  const auto ref = compref::Reference(s, k, 2, false);
  std::string grid;
  double top = -1e9;
  for (const auto& row : ref)
    for (double v : row) {
      const double mm = v * kZUnit;
      top = std::max(top, mm);
      grid.append(reinterpret_cast<const char*>(&mm), 8);
    }
  WriteFile(home_->Path() / "reference.bin", grid);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_milling.py").string();
  const TContourCheck check = RunPythonScript(
      script, {(home_->Path() / "moves.txt").string(), (home_->Path() / "reference.bin").string(),
               std::to_string(kRows), std::to_string(kCols), "0.5", "0.5", "0", "0", std::to_string(top), "0.002"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace

}  // namespace relief_milling_run_test
