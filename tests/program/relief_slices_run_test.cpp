// Milling the relief level by level through the real menus, headless. The
// relief is written by numpy (check_relief_slices.py): 80 x 80 cells of
// 0.25 mm, plateaus at 2, 5 and 9 mm on a 0 mm base. Each run goes into the
// module, picks the command on page 47, confirms its form with F1, exports
// the path layers (DIN/ISO dialect 0) and copies them into drawing layer 5
// (the program erases the path layers when it ends):
//   - "Schichtkonturen" (1761), a 2 mm flat tool, 3 levels: closed contours
//     at 3, 6 and 9 mm, shapely finds them around exactly the plateaus that
//     reach each level, grown by the tool's radius;
//   - "Schichtbild" (1760) in hatching mode: no point within the tool's
//     radius of a plateau that stands above its depth;
//   - both programs read by gcode-toolpath, every feed point inside the
//     relief's box, at a feed with the spindle on, the flat tool never
//     below the relief's surface along the moves and no rapid below its top;
//   - "Werkzeugbild" (1756) with a ball: "RELAR0.TMR" is the compensation
//     engine's result on the relief from before; cancelled, the relief stays;
//   - "Einzelschichten" (1759): four slices through the menus, the full
//     relief back under its name;
//   - "Laserschichten" (1785): lines at 0 and 90 degrees in every slice, in
//     both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/machining/tool_compensation.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "milling_session.h"
#include "relief_session.h"

namespace relief_slices_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;
using millingrun::TToolMove;

constexpr int kPage47 = 2, kExportOnPage47 = 1, kClearingOnPage47 = 4, kPathsToLayerOnPage47 = 9;
constexpr int kOutlinesOnPage47 = 12, kCompensationOnPage47 = 13, kSlicesOnPage47 = 14, kLaserOnPage47 = 15;
const std::string kAllFormats = Click(965, 166);
const std::string kDinIso = Click(920, 591);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);
const std::string kDrawingLayer5 = Click(580, 158);
constexpr double kBoxEnd = 79 * 0.25;

template <typename T>
std::string BytesOf(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

TToolRecord Tool(float tip, float ball, int16_t station) {
  TToolRecord t;
  SetToolRecordDefaults(t, station);
  t.tipRadius = tip;
  t.ballRadius = ball;
  t.angle = 0;
  t.shankRadius = std::max(tip, ball) + 1;
  t.plungeDepth = 12;
  t.clearanceHeight = 5;
  t.changeStation = station;
  return t;
}

// A host path as the program sees it ("Z:" and backslashes).
std::string WindowsName(const fs::path& p) {
  std::string s = "Z:" + p.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string Checker() {
  return (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_slices.py").string();
}

::testing::AssertionResult Check(const std::vector<std::string>& args) {
  const TContourCheck run = RunPythonScript(Checker(), args);
  if (run.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "check_relief_slices.py " << args[0] << ": " << run.out;
}

// The relief module's page 47 in a fresh run.
std::string Page47() { return StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47); }

// The paths copied into drawing layer 5, then the program closed.
std::string CopyToLayer5AndClose() {
  return SideItem(kPathsToLayerOnPage47) + kDrawingLayer5 + Pause(300) + "close\n" + Pause(300);
}

// The command on page 47 confirmed with F1, the export as name, the copy
// into drawing layer 5.
std::string MillExportCopy(const TempFolder& home, int line, const std::string& name) {
  std::string s = Page47() + SideItem(line);
  s += Shot(home, (name + "_form.png").c_str()) + "key F1\n" + Pause(300) + Shot(home, (name + "_milled.png").c_str());
  s += SideItem(kExportOnPage47) + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += "text " + name + "\n" + Pause(50) + "key Enter\n" + Pause(300) + Key("Esc") + Key("Esc");
  s += SideItem(kPathsToLayerOnPage47) + kDrawingLayer5 + Pause(300);
  return s + "close\n" + Pause(300);
}

class ReliefSlicesRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    const fs::path dir = home_->Path();
    CopyShippedFiles(dir);
    ASSERT_EQ(RunHeadless(*home_, StartScript()).exitCode, 0);
    PutLayoutArea(dir, 0, 0, 20, 20);
    ASSERT_TRUE(Check({"write", (dir / "RELAR0.TMR").string()}));
    relief_ = ReadFile(dir / "RELAR0.TMR");
    PutParamBytes(dir, kToolTableBlock, 0, BytesOf(Tool(1.0f, 0.0f, 1)));                        // 2 mm flat
    PutParamBytes(dir, kToolTableBlock, int(sizeof(TToolRecord)), BytesOf(Tool(0.0f, 1.0f, 2)));  // ball 1
    float flank = 90;  // no flank passes: the contours stand at the levels
    PutParamBytes(dir, kGeneralSettingsBlock, int(kRampAngleAt), BytesOf(flank));
    PutSlot(dir, 0, 3, 'N');
    outlines_ = RunHeadlessIn(dir, MillExportCopy(*home_, kOutlinesOnPage47, "OUTLINE"), "");
    outlineBlock_ = LastCopiedBlock(dir);
    PutSlot(dir, 0, 3, 'N');
    fs::remove(dir / "Layer5.TMP");
    clearing_ = RunHeadlessIn(dir, MillExportCopy(*home_, kClearingOnPage47, "HATCH"), "");
    clearingBlock_ = LastCopiedBlock(dir);
  }
  static void TearDownTestSuite() {
    KeepTrialShots(*home_, "slices_", {"OUTLINE.TXT", "HATCH.TXT"});
    home_.reset();
  }
  static void PutSlot(const fs::path& dir, int16_t tool, int16_t levels, char mode) {
    TLayerMillingBlock b = LayerMilling(dir);
    TLayerMillingSlot& s = b.slots[kRoughingSlot];
    s.tool = tool;
    s.layers = levels;
    s.stepPercent = 100;
    s.modeLetter = mode;
    s.borderLetter = 'N';
    s.contoursLetter = 'N';
    s.allowance = 0;
    s.hatchAngle = 0;
    PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
  }
  // The last block of drawing layer 5 written as a path file (its 12
  // header records and its paths) for the checker.
  static std::string LastCopiedBlock(const fs::path& dir) {
    const std::string bytes = ReadFile(dir / "Layer5.TMP");
    std::vector<TVectorRecord> all(bytes.size() / sizeof(TVectorRecord));
    if (!all.empty()) std::memcpy(all.data(), bytes.data(), all.size() * sizeof(TVectorRecord));
    std::string last;
    for (size_t at = 0; at < all.size();) {
      const int32_t count = GetRecordZInt(all[at]);
      if (all[at].type != kRecMinCorner || count < 12 || at + size_t(count) > all.size()) break;
      last.assign(bytes.data() + at * sizeof(TVectorRecord), size_t(count) * sizeof(TVectorRecord));
      at += size_t(count) + 1;
    }
    return last;
  }
  static std::vector<TVectorRecord> Records(const std::string& block) {
    std::vector<TVectorRecord> r(block.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), block.data(), r.size() * sizeof(TVectorRecord));
    return r;
  }
  // The burnt lines of a laser block's paths: the slice depths in the order
  // met, the lines' directions (degrees, 0 to 179), the y of the 0-degree
  // lines in the slice at rowDepth and the x range of the points.
  struct TLaserLines {
    std::vector<int> sequence;
    std::set<int> angles;
    std::set<float> rows;
    float minX = 1e9f, maxX = -1e9f;
  };
  static TLaserLines LaserLines(const std::string& block, int rowDepth) {
    const std::vector<TVectorRecord> r = Records(block);
    TLaserLines lines;
    const TVectorRecord* prev = nullptr;
    for (size_t i = 12; i < r.size(); ++i) {
      if (r[i].type == kRecContourStart) prev = nullptr;
      if (r[i].type != kRec3DPoint) continue;
      const int d = int(std::lround(r[i].z));
      if (lines.sequence.empty() || lines.sequence.back() != d) lines.sequence.push_back(d);
      if (prev && (prev->x != r[i].x || prev->y != r[i].y)) {
        const int a = int(std::lround(std::atan2(r[i].y - prev->y, r[i].x - prev->x) * 180 / 3.14159265358979));
        lines.angles.insert((a + 360) % 180);
        if (a == 0 && d == rowDepth) lines.rows.insert(r[i].y);
      }
      prev = &r[i];
      lines.minX = std::min(lines.minX, r[i].x);
      lines.maxX = std::max(lines.maxX, r[i].x);
    }
    return lines;
  }
  // The laser block with no overlap; the paths copied before are removed.
  static void PutLaserHatch(const fs::path& dir, char joined, float spacing, uint8_t oneWay, char outline,
                            uint8_t directions, float sliceDistance, int16_t order) {
    const TLaserHatchParams p{joined, spacing, oneWay, outline, directions, 0, sliceDistance, order};
    PutParamBytes(dir, kLaserHatchBlock, 0, BytesOf(p));
    fs::remove(dir / "Layer5.TMP");
  }
  static TLayerMillingBlock LayerMilling(const fs::path& dir) {
    TLayerMillingBlock b;
    std::memcpy(&b, ReadParamBytes(dir, kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
    return b;
  }
  // The outline resolution of block 0.
  static int16_t Resolution(const fs::path& dir) {
    int16_t stored = 0;
    std::memcpy(&stored, ReadParamBytes(dir, kGeneralSettingsBlock, 80, 2).data(), 2);
    return stored;
  }
  static void PutResolution(const fs::path& dir, int16_t resolution) {
    PutParamBytes(dir, kGeneralSettingsBlock, 80, BytesOf(resolution));
  }
  static std::string PathFile(const std::string& name, const std::string& block) {
    const fs::path p = home_->Path() / name;
    WriteFile(p, block);
    return p.string();
  }
  // Feed moves of the program: inside the box, never below the bottom, at
  // a feed above 0 with the spindle running; with the flat tool of radius
  // r never below the relief's surface, no rapid below its top (numpy).
  // The deepest feed reaches the bottom (-9).
  static void ExpectFeedsInsideTheBox(const std::string& program, double radius) {
    const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(home_->Path() / program);
    ASSERT_EQ(read.exitCode, 0) << read.out;
    ASSERT_EQ(read.states.size(), read.moves.size());
    int feeds = 0;
    double deepest = 0;
    std::string listed;
    for (size_t i = 0; i < read.moves.size(); ++i) {
      const TToolMove& m = read.moves[i];
      listed += m.motion + " " + std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.z);
      if (m.arc) listed += " " + std::to_string(m.cx) + " " + std::to_string(m.cy);
      listed += "\n";
      if (m.motion == "G0") continue;
      ++feeds;
      EXPECT_GE(m.x, -0.126) << m;
      EXPECT_LE(m.x, kBoxEnd + 0.126) << m;
      EXPECT_GE(m.y, -0.126) << m;
      EXPECT_LE(m.y, kBoxEnd + 0.126) << m;
      EXPECT_GE(m.z, -9.0 - 0.001) << m;
      deepest = std::min(deepest, m.z);
      EXPECT_GT(read.states[i].feed, 0) << m;
      EXPECT_TRUE(read.states[i].spindle == "M3" || read.states[i].spindle == "M4")
          << m << " spindle " << read.states[i].spindle;
    }
    EXPECT_GT(feeds, 20) << program;
    EXPECT_NEAR(deepest, -9.0, 0.001) << program << ": the last level reaches the bottom";
    const fs::path list = home_->Path() / (program + ".moves");
    WriteFile(list, listed);
    EXPECT_TRUE(Check({"moves", list.string(), std::to_string(radius)}));
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult outlines_, clearing_;
  static std::string relief_, outlineBlock_, clearingBlock_;
};
std::unique_ptr<TempFolder> ReliefSlicesRun::home_;
TRunResult ReliefSlicesRun::outlines_, ReliefSlicesRun::clearing_;
std::string ReliefSlicesRun::relief_, ReliefSlicesRun::outlineBlock_, ReliefSlicesRun::clearingBlock_;

TEST_F(ReliefSlicesRun, OutlinesEncloseThePlateausReachingEachLevel) {
  ASSERT_TRUE(outlines_.finished);
  ASSERT_EQ(outlines_.exitCode, 0);
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("nicht verf"), std::string::npos) << transcript;
  ASSERT_GT(outlineBlock_.size(), 12 * sizeof(TVectorRecord)) << transcript;
  const std::string file = PathFile("OUTLINE.PTH", outlineBlock_);
  EXPECT_TRUE(Check({"outlines", file, "1.0", "3,6,9"}));
  EXPECT_TRUE(Check({"clear", file, "1.0"}));
  ExpectFeedsInsideTheBox("OUTLINE.TXT", 1.0);
}

TEST_F(ReliefSlicesRun, HatchingStaysOffThePlateaus) {
  ASSERT_TRUE(clearing_.finished);
  ASSERT_EQ(clearing_.exitCode, 0);
  ASSERT_GT(clearingBlock_.size(), 12 * sizeof(TVectorRecord));
  ASSERT_TRUE(clearingBlock_ != outlineBlock_) << "no block of the clearing";
  EXPECT_TRUE(Check({"clear", PathFile("HATCH.PTH", clearingBlock_), "1.0"}));
  ExpectFeedsInsideTheBox("HATCH.TXT", 1.0);
}

TEST_F(ReliefSlicesRun, CompensationCancelledAndConfirmed) {
  const fs::path dir = home_->Path();
  WriteFile(dir / "RELAR0.TMR", relief_);
  PutSlot(dir, 1, 3, 'N');
  std::string cancel = Page47() +
                       SideItem(kCompensationOnPage47) + Shot(*home_, "compensation_form.png") + "key Esc\n" +
                       Pause(300) + "close\n" + Pause(300);
  const TRunResult cancelled = RunHeadlessIn(dir, cancel, "");
  ASSERT_EQ(cancelled.exitCode, 0);
  EXPECT_TRUE(ReadFile(dir / "RELAR0.TMR") == relief_) << "the relief stays";
  std::string run = Page47() + SideItem(kCompensationOnPage47) +
                    "key F1\n" + Pause(300) + Shot(*home_, "compensated.png") + "close\n" + Pause(300);
  const TRunResult confirmed = RunHeadlessIn(dir, run, "");
  ASSERT_EQ(confirmed.exitCode, 0);
  const std::string after = ReadFile(dir / "RELAR0.TMR");
  ASSERT_EQ(after.size(), relief_.size());
  // The compensation engine run here on the relief from before gives the
  // same cells (the program's exit removes its "RELAR0.BAK").
  WriteFile(dir / "BEFORE.TMR", relief_);
  CompensateReliefForTool(WindowsName(dir / "BEFORE.TMR"), WindowsName(dir / "EXPECT.TMR"), 2, 0.0f, 0.0f, 1.0f,
                          2.0f);
  ASSERT_EQ(TakeCompensationResult(), 0);
  const std::string expected = ReadFile(dir / "EXPECT.TMR");
  ASSERT_EQ(expected.size(), after.size());
  EXPECT_TRUE(expected.compare(128, std::string::npos, after, 128, std::string::npos) == 0)
      << "the cells are the engine's compensation";
  // The ball of 1 mm lifts the base beside each plateau and nowhere lowers it.
  std::vector<int16_t> a(after.size() / 2 - 64), b(a.size());
  std::memcpy(a.data(), after.data() + 128, a.size() * 2);
  std::memcpy(b.data(), relief_.data() + 128, b.size() * 2);
  int raised = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_GE(a[i], b[i]) << i;
    raised += a[i] > b[i];
  }
  EXPECT_GT(raised, 100);
}

// "Einzelschichten" (1759) on the relief scaled to 0 .. 10 mm: slice depth
// 3 typed into its menu, each slice milled through the relief milling
// dialog (a ball finishing tool, F1) and gone on with from the result menu
// (Enter): four slices, the last 1 mm thick, whose paths are copied into
// drawing layer 5 at the end; the full relief is back under its name.
TEST_F(ReliefSlicesRun, SliceBySliceThroughTheMenus) {
  const fs::path dir = home_->Path();
  ASSERT_TRUE(Check({"write", (dir / "RELAR0.TMR").string(), "1.1111111"}));
  const std::string relief = ReadFile(dir / "RELAR0.TMR");
  TLayerMillingBlock b = LayerMilling(dir);
  for (TLayerMillingSlot& slot : b.slots) slot.tool = -1;
  b.slots[kFinishingSlot].tool = 1;  // the ball
  b.slots[kFinishingSlot].letter = 'R';
  b.slots[kFinishingSlot].layers = 1;
  b.slots[kFinishingSlot].stepPercent = 100;
  PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
  fs::remove(dir / "Layer5.TMP");
  std::string s = Page47() + SideItem(kSlicesOnPage47);
  s += "move 1000 700\n" + Pause(300) + Shot(*home_, "slices_menu.png");
  s += Key("Up") + Key("Up") + Key("Up") + Key("Up") + Key("Enter") + Pause(300) + "text 3\n" + Pause(100) +
       Key("Enter") + Pause(300) + Shot(*home_, "slices_depth.png") + Key("Enter") + Pause(3000);
  for (int k = 0; k < 4; ++k) {
    s += "key F1\n" + Pause(3000) + (k == 3 ? Shot(*home_, "slices_result.png") : std::string()) + Key("Enter") +
         Pause(3000);
  }
  s += CopyToLayer5AndClose();
  const TRunResult run = RunHeadlessIn(dir, s, "");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFile(dir / "RELAR0.TMR") == relief) << "the full relief is back";
  EXPECT_FALSE(fs::exists(dir / "RELAR2.TMR"));
  const std::string block = LastCopiedBlock(dir);
  ASSERT_GT(block.size(), 13 * sizeof(TVectorRecord)) << ReadFile(dir / "transcript.txt");
  const std::vector<TVectorRecord> r = Records(block);
  double deepest = 0;
  for (size_t i = 12; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) deepest = std::max<double>(deepest, r[i].z);
  EXPECT_GT(deepest, 0.5);
  EXPECT_LT(deepest, 1.0 + 1e-3) << "the last slice is 1 mm thick";
}

// "Laserschichten" (1785) on the relief scaled to 0 .. 5 mm, slice distance
// 1, two directions, both orders: lines at 0 and 90 degrees in the slices
// at 1, 2, 3, 4 and 5 mm (the last burns the base), from the top or from
// the bottom.
TEST_F(ReliefSlicesRun, LaserSlicesInBothOrders) {
  const fs::path dir = home_->Path();
  ASSERT_TRUE(Check({"write", (dir / "RELAR0.TMR").string(), "0.5555556"}));
  for (const int16_t order : {int16_t(0), int16_t(1)}) {
    SCOPED_TRACE(order);
    PutLaserHatch(dir, 'N', 0.5f, 1, 'N', 2, 1, order);
    std::string s = Page47() + SideItem(kLaserOnPage47);
    s += Shot(*home_, order == 0 ? "laser_form.png" : "laser_form1.png") + "key F1\n" + Pause(300);
    s += Shot(*home_, order == 0 ? "laser.png" : "laser1.png");
    s += CopyToLayer5AndClose();
    const TRunResult run = RunHeadlessIn(dir, s, "");
    ASSERT_EQ(run.exitCode, 0);
    const std::string block = LastCopiedBlock(dir);
    ASSERT_GT(block.size(), 13 * sizeof(TVectorRecord));
    const TLaserLines lines = LaserLines(block, 1);
    EXPECT_GE(lines.minX, -0.001f);
    EXPECT_LE(lines.maxX, float(kBoxEnd) + 0.001f);
    EXPECT_EQ(lines.sequence, order == 0 ? (std::vector<int>{1, 2, 3, 4, 5}) : (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(lines.angles, (std::set<int>{0, 90}));
  }
}


// The lines after the key that starts a run: a shot once the run has
// polled for Esc a while (an empty poll moves the headless clock by 1 ms)
// and a wait that ends with the run (a program waiting for input ends it
// at once), so that what follows is not taken by the run's polls.
std::string DuringTheRun(const fs::path& shot, int polls) {
  return "shot " + (shot.parent_path() / "confirmed.png").string() + "\nwait " + std::to_string(polls) + "\nshot " +
         shot.string() + "\nwait 600000\n";
}

// The script run after the transcript is removed: it ends with exit code 0,
// and no caption of a panel was cut and no panel left the window.
::testing::AssertionResult RunsWithoutLayoutFault(const fs::path& dir, const std::string& script) {
  fs::remove(dir / "transcript.txt");
  const TRunResult run = RunHeadlessIn(dir, script, "");
  if (run.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << run.exitCode;
  const std::string transcript = ReadFile(dir / "transcript.txt");
  if (transcript.find("layout|") != std::string::npos) return ::testing::AssertionFailure() << transcript;
  return ::testing::AssertionSuccess();
}

// The right part of the relief view, which no panel of these commands covers.
constexpr int kViewLeft = 470, kViewRight = 725, kViewTop = 75, kViewBottom = 755;

// Pixels of that part that differ between two shots.
int ViewDifference(const TPicture& a, const TPicture& b) {
  int n = 0;
  for (int y = kViewTop; y < kViewBottom; ++y)
    for (int x = kViewLeft; x < kViewRight; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// The laser panel through its keys: F2 on the spacing row opens the width
// form (width 0.4, overlap 50: spacing 0.2), 'J' on row 3 (all lines one
// way) clears the joined row, PgUp on the directions row makes 3, the
// order row opens its popup (the second entry: from the bottom). Block 60
// keeps it all, the slices run from the bottom up with lines at 0, 60 and
// 120 degrees, 0.2 mm apart; a shot taken while the slices are burnt
// shows them drawn in the view.
TEST_F(ReliefSlicesRun, LaserPanelKeysChangeTheBlockAndTheCut) {
  const fs::path dir = home_->Path();
  ASSERT_TRUE(Check({"write", (dir / "RELAR0.TMR").string(), "0.5555556"}));
  PutLaserHatch(dir, 'J', 0.5f, 0, 'N', 2, 1, 0);
  std::string s = Page47() + Shot(*home_, "laser_before.png");
  s += "move 1000 700\n" + SideItem(kLaserOnPage47);
  s += Key("F2") + Pause(100) + Shot(*home_, "laser_width_form.png") + Typed("0.4") + "text 50\n" + Pause(50) +
       Key("F1") + Pause(100);
  s += Key("Down") + Key("Down") + "text J\n" + Pause(50) + Key("Down") + Key("Down") + Key("PgUp") + Pause(50);
  s += Key("F2") + Pause(100) + Shot(*home_, "laser_directions.png") + Key("Enter") + Pause(100);
  s += Key("Down") + Key("Down") + Pause(100) + Shot(*home_, "laser_order.png") + Key("Down") + Key("Enter") +
       Pause(100) + Shot(*home_, "laser_panel.png");
  s += "key F1\n" + DuringTheRun(dir / "laser_during.png", 1200) + Shot(*home_, "laser_after.png");
  s += CopyToLayer5AndClose();
  ASSERT_TRUE(RunsWithoutLayoutFault(dir, s));
  TLaserHatchParams q{};
  std::memcpy(&q, ReadParamBytes(dir, kLaserHatchBlock, 0, sizeof q).data(), sizeof q);
  EXPECT_NEAR(q.spacing, 0.2f, 1e-5f);
  EXPECT_NEAR(q.overlap, 50.0f, 1e-5f);
  EXPECT_EQ(q.oneWay, 1);
  EXPECT_EQ(q.joined, 'N') << "lines all one way are not joined";
  EXPECT_EQ(q.directions, 3);
  EXPECT_EQ(q.order, 1);
  EXPECT_NEAR(q.sliceDistance, 1.0f, 1e-6f);
  const std::string block = LastCopiedBlock(dir);
  ASSERT_GT(block.size(), 13 * sizeof(TVectorRecord)) << ReadFile(dir / "transcript.txt");
  const TLaserLines lines = LaserLines(block, 5);  // rows: the first slice's
  EXPECT_EQ(lines.sequence, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(lines.angles, (std::set<int>{0, 60, 120}));
  ASSERT_GT(lines.rows.size(), 20u);
  std::vector<float> ys(lines.rows.begin(), lines.rows.end());
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 0.2, 0.002) << ys[i];
  const TPicture before = ReadPng(dir / "laser_before.png");
  const TPicture during = ReadPng(dir / "laser_during.png");
  const TPicture after = ReadPng(dir / "laser_after.png");
  ASSERT_TRUE(before.error.empty() && during.error.empty() && after.error.empty());
  EXPECT_GT(ViewDifference(before, during), 2000) << "the slices are drawn while they are burnt";
  EXPECT_GT(ViewDifference(after, during), 2000);
}

// The layer clearing panel through its keys: PgUp on the level row makes
// 12 levels of 11, 'J' on the mode row clears by offsets (the hatch angle row is
// then passed over), the Parameter button opens the form of flank angle
// and raster resolution (90 typed, the resolution list dropped and its
// second name taken). Blocks 25 and 0 keep it; the paths stand at the 12
// levels and keep the tool off the plateaus.
TEST_F(ReliefSlicesRun, ClearingPanelKeysChangeTheBlocksAndTheCut) {
  const fs::path dir = home_->Path();
  WriteFile(dir / "RELAR0.TMR", relief_);
  PutSlot(dir, 0, 11, 'N');
  float flank = 45;
  PutParamBytes(dir, kGeneralSettingsBlock, int(kRampAngleAt), BytesOf(flank));
  PutResolution(dir, 1);
  fs::remove(dir / "Layer5.TMP");
  std::string s = Page47() + "move 1000 700\n" +
                  SideItem(kClearingOnPage47);
  s += Key("Down") + Key("PgUp") + Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Down") + "text J\n" +
       Pause(50) + Key("Down") + Key("Down") + Pause(50) + Shot(*home_, "clearing_panel.png") + Key("Enter") +
       Pause(100);
  s += Typed("90") + Pause(100) + Shot(*home_, "clearing_parameters.png") + Key("Down") + Key("Enter") + Pause(100) +
       Shot(*home_, "clearing_parameters2.png") + Key("F1") + Pause(100) + Shot(*home_, "clearing_panel2.png");
  s += "key F1\n" + Pause(300) + Shot(*home_, "clearing_after.png");
  s += CopyToLayer5AndClose();
  ASSERT_TRUE(RunsWithoutLayoutFault(dir, s));
  TLayerMillingBlock b = LayerMilling(dir);
  EXPECT_EQ(b.slots[kRoughingSlot].layers, 12);
  EXPECT_EQ(b.slots[kRoughingSlot].modeLetter, 'J');
  float storedFlank = 0;
  std::memcpy(&storedFlank, ReadParamBytes(dir, kGeneralSettingsBlock, int(kRampAngleAt), 4).data(), 4);
  EXPECT_FLOAT_EQ(storedFlank, 90.0f);
  EXPECT_EQ(Resolution(dir), 2);
  const std::string block = LastCopiedBlock(dir);
  ASSERT_GT(block.size(), 13 * sizeof(TVectorRecord)) << ReadFile(dir / "transcript.txt");
  const std::vector<TVectorRecord> r = Records(block);
  std::set<int> depths;
  for (size_t i = 12; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) depths.insert(int(std::lround(r[i].z * 100)));
  std::set<int> levels;
  for (int i = 1; i <= 12; ++i) levels.insert(75 * i);
  EXPECT_EQ(depths, levels);
  EXPECT_TRUE(Check({"clear", PathFile("OFFSETS.PTH", block), "1.0"}));
}


// The outline panel's resolution row: a click on its field drops the list
// of the six names and a click on the fifth ("Grob") takes it; or the row
// reached by Down drops it and Down, Down, Enter take the third ("Fein").
// Block 0 keeps the choice.
TEST_F(ReliefSlicesRun, OutlineResolutionChosenFromTheDroppedList) {
  const fs::path dir = home_->Path();
  // Rows 16-18 of the panel below its picture; values from column 23; the
  // dropped options one a row below the field.
  const struct {
    std::string keys;
    int16_t chosen;
  } kWays[] = {{Click(200, 18 * 16 + 8) + Pause(100) + Shot(*home_, "outline_list.png") + Click(200, 23 * 16 + 8), 5},
               {Key("Down") + Key("Down") + Pause(100) + Shot(*home_, "outline_dropped.png") + Key("Down") +
                    Key("Down") + Key("Enter"),
                3}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.chosen);
    WriteFile(dir / "RELAR0.TMR", relief_);
    PutSlot(dir, 0, 3, 'N');
    PutResolution(dir, 1);
    std::string s = Page47() + "move 1000 700\n" +
                    SideItem(kOutlinesOnPage47);
    s += way.keys + Pause(100) + Shot(*home_, "outline_chosen.png") + "key F1\n" + Pause(300);
    s += "close\n" + Pause(300);
    ASSERT_TRUE(RunsWithoutLayoutFault(dir, s));
    EXPECT_EQ(Resolution(dir), way.chosen);
  }
}

// The tool-tip surface panel: F2 on the method row opens the method popup
// (its second entry clicked: sharp corners, method 3), 'N' on the reduction row
// asks for the reduced copy. Block 25 keeps both, and the relief is what
// the engine makes of the relief from before with method 3 through the
// reduced copy.
TEST_F(ReliefSlicesRun, CompensationMethodFromItsPopup) {
  const fs::path dir = home_->Path();
  WriteFile(dir / "RELAR0.TMR", relief_);
  PutSlot(dir, 1, 3, 'N');
  std::string s = Page47() + "move 1000 700\n" +
                  SideItem(kCompensationOnPage47);
  // The popup stands at x 448 at the window's top; its second entry at y 74.
  s += Key("Down") + Key("F2") + Pause(100) + Shot(*home_, "compensation_methods.png") + Click(510, 74) +
       Pause(100) + Key("Down") + "text N\n" + Pause(50) + Shot(*home_, "compensation_panel.png") +
       "key F1\n" + Pause(300) + "close\n" + Pause(300);
  ASSERT_TRUE(RunsWithoutLayoutFault(dir, s));
  TLayerMillingBlock b = LayerMilling(dir);
  EXPECT_EQ(b.slots[kRoughingSlot].method, 3);
  EXPECT_EQ(b.slots[kRoughingSlot].reductionLetter, 'N');
  const std::string after = ReadFile(dir / "RELAR0.TMR");
  WriteFile(dir / "BEFORE.TMR", relief_);
  CompensateReliefWithReduction(WindowsName(dir / "BEFORE.TMR"), WindowsName(dir / "EXPECT.TMR"), 0.0f, 0.0f, 1.0f,
                                2.0f, 3, true);
  ASSERT_EQ(TakeCompensationResult(), 0);
  const std::string expected = ReadFile(dir / "EXPECT.TMR");
  ASSERT_GT(expected.size(), 128u);
  EXPECT_TRUE(expected == after) << "the relief is the engine's method 3 through the reduced copy";
  EXPECT_TRUE(after != relief_);
}


// Laser slices on a relief whose plateaus run into its edges (slice
// distance 1.5: depths 1.5 and 3, lines at 0 degrees, the outline too):
// each slice burns exactly the part of the box that numpy finds from the
// relief widened by two repeated edge cells, right up to the box's edges
// and never onto a plateau standing above the slice, also where the
// plateau meets the edge. The relief file stays as it was.
TEST_F(ReliefSlicesRun, LaserSlicesBurnUpToTheEdgesOfTheWidenedRelief) {
  const fs::path dir = home_->Path();
  ASSERT_TRUE(Check({"write_edge", (dir / "RELAR0.TMR").string()}));
  const std::string relief = ReadFile(dir / "RELAR0.TMR");
  PutLaserHatch(dir, 'N', 0.25f, 1, 'J', 1, 1.5f, 0);
  std::string s = Page47() + SideItem(kLaserOnPage47);
  s += "key F1\n" + Pause(300) + Shot(*home_, "laser_edges.png");
  s += CopyToLayer5AndClose();
  const TRunResult run = RunHeadlessIn(dir, s, "");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFile(dir / "RELAR0.TMR") == relief) << "the relief stays";
  const std::string block = LastCopiedBlock(dir);
  ASSERT_GT(block.size(), 13 * sizeof(TVectorRecord)) << ReadFile(dir / "transcript.txt");
  EXPECT_TRUE(Check({"laser_edges", PathFile("EDGES.PTH", block)}));
}


// "Schichtbild" with an allowance deeper than the relief (12 mm on a relief
// 9 mm deep): no level lies between the top and the bottom less the
// allowance, so no path can be made. The command says so in a box instead
// of ending with an empty path layer and nothing said.
TEST_F(ReliefSlicesRun, AnAllowanceDeeperThanTheReliefIsSaid) {
  const fs::path dir = home_->Path();
  WriteFile(dir / "RELAR0.TMR", relief_);
  PutSlot(dir, 0, 3, 'N');
  TLayerMillingBlock b = LayerMilling(dir);
  b.slots[kRoughingSlot].allowance = 12;
  PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
  std::string s = Page47() + SideItem(kClearingOnPage47);
  s += "key F1\nanswer Enter\n" + Pause(300) + Shot(*home_, "allowance_deeper.png");
  s += "close\n" + Pause(300);
  fs::remove(dir / "transcript.txt");
  const TRunResult run = RunHeadlessIn(dir, s, "");
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(dir / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Relief nicht tiefer als das Aufma"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace relief_slices_run_test
