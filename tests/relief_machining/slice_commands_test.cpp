// The level-by-level relief commands run through their dialogs in the
// headless window on a stepped relief (plateaus at 2, 5 and 9 mm on a 0 mm
// base): 1761 outlines, 1760 clearing, 1756 the tool-tip surface (and Esc
// in it), 1785 laser slices. Every path point of a level keeps the tool's
// radius off the plateaus that reach above its depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/hook_setup.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_table.h"
#include "platform/backend.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/level_panels.h"
#include "relief/machining/relief_command_loop.h"
#include "relief/machining/relief_raster_slices.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/machining/tool_compensation.h"
#include "relief_machining_support.h"
#include "ui/info_window.h"
#include "ui/paced_script.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace slice_commands_test {

namespace {

using reliefmachiningtest::PathBlock;
using reliefmachiningtest::ReliefScreenTest;
constexpr size_t kHeader = 12;

struct TPlateau {
  int c0, c1, r0, r1;  // rows counted from the bottom
  double height;
};
constexpr TPlateau kPlateaus[3] = {{8, 23, 8, 23, 2.0}, {36, 55, 10, 27, 5.0}, {14, 31, 40, 57, 9.0}};
constexpr int kCells = 64;
constexpr double kStep = 0.25;

std::string SteppedRelief(double scale = 1.0) {
  TReliefHeader h;
  BuildReliefHeader(h, kCells, kCells, 0, int16_t(900 * scale), float(kStep), float(kStep), 0.01f, 0, 0, 0, "T");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c) {
      const int rb = kCells - 1 - r;
      int16_t cell = 0;
      for (const TPlateau& p : kPlateaus)
        if (c >= p.c0 && c <= p.c1 && rb >= p.r0 && rb <= p.r1) cell = int16_t(std::lround(p.height * 100 * scale));
      bytes.append(reinterpret_cast<const char*>(&cell), 2);
    }
  return bytes;
}

// Whether the segment a-b runs over the inside of the plateau's cells
// (their squares less 0.01 mm).
bool SegmentCrossesPlateau(const TPlateau& p, const TVectorRecord& a, const TVectorRecord& b) {
  const double x0 = (p.c0 - 0.5) * kStep + 0.01, x1 = (p.c1 + 0.5) * kStep - 0.01;
  const double y0 = (p.r0 - 0.5) * kStep + 0.01, y1 = (p.r1 + 0.5) * kStep - 0.01;
  double t0 = 0, t1 = 1;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double pk[4] = {-dx, dx, -dy, dy}, qk[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int k = 0; k < 4; ++k) {
    if (pk[k] == 0) {
      if (qk[k] < 0) return false;
      continue;
    }
    const double t = qk[k] / pk[k];
    if (pk[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  return t0 < t1;
}

// Distance from (x, y) to the plateau's cells (their squares).
double DistanceToPlateau(const TPlateau& p, double x, double y) {
  const double x0 = (p.c0 - 0.5) * kStep, x1 = (p.c1 + 0.5) * kStep;
  const double y0 = (p.r0 - 0.5) * kStep, y1 = (p.r1 + 0.5) * kStep;
  const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
  return std::hypot(dx, dy);
}

class SliceCommandTest : public ReliefScreenTest {
 protected:
  void SetUp() override {
    ReliefScreenTest::SetUp();
    // The raster tracer the start connects to the slices.
    InstallReliefHooks();
    // The message texts beside the program, as the dialogs and the status
    // line read them.
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0", screen_->Dir() / "TORV.TX0", ec);
    OpenMessageFile();
    Put("RELAR0.TMR", SteppedRelief());
    ReliefZeroFlag = 0;
  }
  void TearDown() override {
    CloseMessageFile();
    ReliefScreenTest::TearDown();
  }
  static void SetTool(int n, float tip, float ball) {
    TToolRecord tool;
    SetToolRecordDefaults(tool, 1);
    tool.tipRadius = tip;
    tool.ballRadius = ball;
    tool.angle = 0;
    tool.plungeDepth = 5;
    tool.changeStation = int16_t(n + 1);
    tool.shankRadius = std::max(tip, ball) + 2;
    WriteToolRecord(tool, n);
  }
  static void SetRoughingSlot(int16_t tool, int16_t levels, char mode, float allowance = 0) {
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    TLayerMillingSlot& s = b.slots[kRoughingSlot];
    s.tool = tool;
    s.layers = levels;
    s.stepPercent = 100;
    s.modeLetter = mode;
    s.borderLetter = 'N';
    s.contoursLetter = 'N';
    s.allowance = allowance;
    s.hatchAngle = 0;
    WriteLayerMillingBlock(b);
  }
  // A relief of 20 rows of 40 cells (0.5 mm) rising along X from 0 to
  // 10 mm; the file holds its first rowsWritten rows.
  static std::string RampRelief(int rowsWritten) {
    TReliefHeader h;
    BuildReliefHeader(h, 20, 40, 0, 1000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "T");
    std::string ramp(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < rowsWritten; ++r)
      for (int c = 0; c < 40; ++c) {
        const int16_t cell = int16_t(std::min(1000, c * 1000 / 39));
        ramp.append(reinterpret_cast<const char*>(&cell), 2);
      }
    return ramp;
  }
  // 1759 with a 0.5 mm ball (tool 4) in the finishing slot, one layer at a
  // full step: entry 1 (four up from the preset start entry), the depth 3,
  // then start; each of four slices confirmed with F1 and gone on with
  // through the result menu. The mouse away from the lists: Enter takes the
  // highlighted or preset entry.
  void RunSliceBySlice() {
    SetTool(4, 0.0f, 0.5f);
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    b.slots[kFinishingSlot].tool = 4;
    b.slots[kFinishingSlot].letter = 'R';
    b.slots[kFinishingSlot].layers = 1;
    b.slots[kFinishingSlot].stepPercent = 100;
    WriteLayerMillingBlock(b);
    std::string script = "move 1000 700\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\ntext 3\nkey Enter\nkey Enter\n";
    for (int k = 0; k < 4; ++k) script += "wait 3000\nkey F1\nwait 3000\nkey Enter\n";
    Answer(uitest::Paced(script));
    RunReliefCommand(1759, kReliefEntryPage);
  }
  std::string Dir(const std::string& name) const { return (screen_->Dir() / name).string(); }
  std::vector<TVectorRecord> Layer0() const { return ReadAllVectorRecords(Dir("PLayer0.TMP")); }
  // Every 3D point keeps radius off the plateaus reaching above its depth,
  // and stays within the relief box widened by half a cell.
  // Every 3D point and the stretches between them, sampled every 0.05 mm,
  // keep the radius off the plateaus standing above their depth.
  static void ExpectClear(const std::vector<TVectorRecord>& r, double radius) {
    int points = 0;
    const TVectorRecord* prev = nullptr;
    for (size_t i = kHeader; i < r.size(); ++i) {
      if (r[i].type == kRecContourStart) prev = nullptr;
      if (r[i].type != kRec3DPoint) continue;
      ++points;
      const TVectorRecord& a = prev ? *prev : r[i];
      const int n = std::max(1, int(std::ceil(std::hypot(r[i].x - a.x, r[i].y - a.y) / 0.05)));
      for (int k = prev ? 0 : n; k <= n; ++k) {
        const double t = double(k) / n;
        const double x = a.x + (r[i].x - a.x) * t, y = a.y + (r[i].y - a.y) * t, z = a.z + (r[i].z - a.z) * t;
        for (const TPlateau& p : kPlateaus)
          if (9.0 - p.height < z - 1e-4) {
            EXPECT_GE(DistanceToPlateau(p, x, y), radius - 0.01) << x << " " << y << " " << z;
          }
      }
      prev = &r[i];
      EXPECT_GE(r[i].x, -kStep);
      EXPECT_LE(r[i].x, (kCells - 0.5) * kStep + 0.1);
      EXPECT_GE(r[i].y, -kStep);
      EXPECT_LE(r[i].y, (kCells - 0.5) * kStep + 0.1);
      EXPECT_GT(r[i].z, 0.0f);
    }
    EXPECT_GT(points, 10);
  }
};

TEST_F(SliceCommandTest, OutlinesOfThreeLevelsWithAFlatTool) {
  SetTool(3, 1.0f, 0.0f);  // 2 mm flat
  SetRoughingSlot(3, 3, 'N');
  uint8_t general[kGeneralSettingsSize];
  GetParamBlock(kGeneralSettingsBlock, general, kGeneralSettingsSize);
  PutFloatAt(general, kRampAngleAt, 90.0f);  // no flank passes
  PutParamBlock(kGeneralSettingsBlock, general, kGeneralSettingsSize);
  WritePathLayer(13, PathBlock(13, {{11, 1, 1, 0}, {12, 2, 2, 1}}, true));  // stale
  Answer("key F1\n");
  RunReliefCommand(1761, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_FALSE(std::filesystem::exists(Dir("PLayer13.TMP"))) << "path layers 0-15 are cleared";
  const std::vector<TVectorRecord> r = Layer0();
  ASSERT_GT(r.size(), kHeader + 10);
  EXPECT_EQ(+r[3].type, kRecPathLayer);
  EXPECT_EQ(+r[9].type, kRecTool6);
  ExpectClear(r, 1.0);
  std::set<int> depths;
  for (size_t i = kHeader; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) depths.insert(int(std::lround(r[i].z * 1000)));
  EXPECT_EQ(depths, (std::set<int>{3000, 6000, 9000})) << Transcript();
}

// Flank angles of 45 and 20 degrees (and a stored 0, which gives no offset):
// the passes step down between the levels, offset outward, and neither they
// nor the stretches between them come onto a plateau standing above them;
// the outlines (1761) and the hatching (1760) alike.
TEST_F(SliceCommandTest, FlankPassesStayOffThePlateaus) {
  SetTool(3, 1.0f, 0.0f);
  for (const int command : {1761, 1760}) {
    for (const float flank : {45.0f, 20.0f, 0.0f}) {
      SCOPED_TRACE(std::to_string(command) + " at " + std::to_string(flank));
      SetRoughingSlot(3, 3, 'N');
      uint8_t general[kGeneralSettingsSize];
      GetParamBlock(kGeneralSettingsBlock, general, kGeneralSettingsSize);
      PutFloatAt(general, kRampAngleAt, flank);
      PutParamBlock(kGeneralSettingsBlock, general, kGeneralSettingsSize);
      // 1761 takes the stored angle as it is; the form of 1760 holds it within 10..90.
      Answer("key F1\n");
      RunReliefCommand(command, kReliefEntryPage);
      ASSERT_EQ(ErrorCode, 0) << Transcript();
      const std::vector<TVectorRecord> r = Layer0();
      ASSERT_GT(r.size(), kHeader + 10);
      ExpectClear(r, 1.0);
      std::set<int> depths;
      for (size_t i = kHeader; i < r.size(); ++i)
        if (r[i].type == kRec3DPoint) depths.insert(int(std::lround(r[i].z * 1000)));
      // With passes the depths between the levels appear too.
      if (flank > 0 && command == 1761) {
        EXPECT_GT(depths.size(), 3u);
      }
      EXPECT_EQ(*depths.rbegin(), 9000);
    }
  }
}

TEST_F(SliceCommandTest, ClearingByHatchingStaysOffThePlateaus) {
  SetTool(3, 1.0f, 0.0f);
  SetRoughingSlot(3, 3, 'N', 0.6f);
  Answer("key F1\n");
  RunReliefCommand(1760, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  const std::vector<TVectorRecord> r = Layer0();
  ASSERT_GT(r.size(), kHeader + 10);
  // The lateral allowance 0.3 keeps the tool further off.
  ExpectClear(r, 1.0 + 0.3);
  double deepest = 0;
  for (size_t i = kHeader; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) deepest = std::max<double>(deepest, r[i].z);
  EXPECT_NEAR(deepest, 9.0 - 0.6, 1e-3);
}

// Border 'J': the relief and its extent grow by the widened tool's cutting
// radius (1 + 0.25 grid step) on every side, so the hatching reaches out
// there; inside the old box the paths still keep off the plateaus.
TEST_F(SliceCommandTest, BorderGrowsTheExtentByTheToolRadius) {
  SetTool(3, 1.0f, 0.0f);
  SetRoughingSlot(3, 2, 'N');
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  b.slots[kRoughingSlot].borderLetter = 'J';
  WriteLayerMillingBlock(b);
  Answer("key F1\n");
  RunReliefCommand(1760, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  const std::vector<TVectorRecord> r = Layer0();
  ASSERT_GT(r.size(), kHeader + 10);
  double minX = 1e9, maxX = -1e9;
  for (size_t i = kHeader; i < r.size(); ++i) {
    if (r[i].type != kRec3DPoint) continue;
    minX = std::min<double>(minX, r[i].x);
    maxX = std::max<double>(maxX, r[i].x);
    for (const TPlateau& p : kPlateaus)
      if (9.0 - p.height < r[i].z - 1e-4) {
        EXPECT_GE(DistanceToPlateau(p, r[i].x, r[i].y), 1.0 - 0.01);
      }
  }
  // The hatching stops a quarter of the line distance (1.25) short of the
  // frame: without the border it ends near +0.3 and 15.4.
  EXPECT_LT(minX, -0.75);
  EXPECT_GE(minX, -1.25 - kStep);
  EXPECT_GT(maxX, (kCells - 1) * kStep + 0.75);
  EXPECT_LE(maxX, (kCells - 1) * kStep + 1.25 + kStep);
}

TEST_F(SliceCommandTest, ClearingByOffsetsStaysOffThePlateaus) {
  SetTool(3, 1.0f, 0.0f);
  SetRoughingSlot(3, 2, 'J');
  Answer("key F1\n");
  RunReliefCommand(1760, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  ExpectClear(Layer0(), 1.0);
}

TEST_F(SliceCommandTest, CompensationReplacesTheReliefByTheToolTipSurface) {
  SetTool(5, 0.0f, 1.0f);  // ball of 1 mm
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  b.slots[kRoughingSlot].tool = -1;  // opens on tool 0 ...
  WriteLayerMillingBlock(b);
  Answer("text 5\nkey Enter\nkey F1\n");
  const size_t before = Transcript().size();
  RunReliefCommand(1756, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  ReadLayerMillingBlock(b);
  EXPECT_EQ(b.slots[kRoughingSlot].tool, 5);
  ASSERT_TRUE(std::filesystem::exists(Dir("RELAR0.BAK")));
  // The independent run of the engine on the kept relief.
  CompensateReliefForTool("RELAR0.BAK", "EXPECT.TMR", 2, 0.0f, 0.0f, 1.0f, 3.0f);
  ASSERT_EQ(TakeCompensationResult(), 0);
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), screen_->ReadFile("EXPECT.TMR"));
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), SteppedRelief());
  EXPECT_NE(screen_->ReadFile("RELAR0.TMR"), SteppedRelief());
  // The window title is built again for the relief now current, by the
  // command itself (not a caption from before it).
  const std::string t = Transcript();
  const size_t caption = t.rfind("caption|");
  ASSERT_NE(caption, std::string::npos) << t;
  EXPECT_GE(caption, before) << t;
  EXPECT_EQ(t.substr(caption + 8, t.find('\n', caption) - caption - 8),
            plat::wnd::Utf8FromWin(BuildWindowTitle(kVersionThousandths)));
}

// A folder named "RELAR0.BAK" keeps the relief from being moved aside: the
// command says so and leaves the relief as it was (it used to erase it
// when the compensation then failed).
TEST_F(SliceCommandTest, CompensationLeavesTheReliefWhenItCannotBeMovedAside) {
  SetTool(5, 0.0f, 1.0f);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  b.slots[kRoughingSlot].tool = 5;
  WriteLayerMillingBlock(b);
  std::filesystem::create_directory(Dir("RELAR0.BAK"));
  Answer("key F1\nkey Enter\nkey Enter\nkey Enter\n");
  RunReliefCommand(1756, kReliefEntryPage);
  ASSERT_TRUE(std::filesystem::is_regular_file(Dir("RELAR0.TMR"))) << Transcript();
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), SteppedRelief());
  EXPECT_NE(Transcript().find("RELAR0"), std::string::npos) << "the failure names the file";
}

TEST_F(SliceCommandTest, EscInTheCompensationLeavesTheRelief) {
  SetTool(5, 0.0f, 1.0f);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  b.slots[kRoughingSlot].tool = 5;
  WriteLayerMillingBlock(b);
  Answer("key F1\nkey Esc\nkey y\n");
  RunReliefCommand(1756, kReliefEntryPage);
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), SteppedRelief());
  EXPECT_FALSE(std::filesystem::exists(Dir("RELAR0.BAK")));
  // Cancelling the dialog changes nothing either.
  Answer("key Esc\n");
  RunReliefCommand(1756, kReliefEntryPage);
  EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), SteppedRelief());
}

TEST_F(SliceCommandTest, LaserSlicesAtEveryDepthInBothOrders) {
  Put("RELAR0.TMR", SteppedRelief(5.0 / 9.0));  // 0 .. 5 mm
  for (const int16_t order : {int16_t(0), int16_t(1)}) {
    SCOPED_TRACE(order);
    TLaserHatchParams p;
    GetParamBlock(kLaserHatchBlock, &p, sizeof p);
    p.spacing = 0.5f;
    p.directions = 2;
    p.sliceDistance = 1.0f;
    p.order = order;
    p.joined = 'N';
    p.oneWay = 1;
    PutParamBlock(kLaserHatchBlock, &p, sizeof p);
    Answer("key F1\n");
    RunReliefCommand(1785, kReliefEntryPage);
    ASSERT_EQ(ErrorCode, 0) << Transcript();
    const std::vector<TVectorRecord> r = Layer0();
    ASSERT_GT(r.size(), kHeader);
    std::vector<int> sequence;
    std::set<int> angles;
    // Per slice depth: the plateaus a point of it lies on.
    std::map<int, std::set<int>> burned;
    const TVectorRecord* prev = nullptr;
    for (size_t i = kHeader; i < r.size(); ++i) {
      if (r[i].type == kRecContourStart) prev = nullptr;
      if (r[i].type != kRec3DPoint) continue;
      const int d = int(std::lround(r[i].z));
      if (sequence.empty() || sequence.back() != d) sequence.push_back(d);
      if (prev && (prev->x != r[i].x || prev->y != r[i].y))
        angles.insert(int(std::lround(std::atan2(std::fabs(r[i].y - prev->y), std::fabs(r[i].x - prev->x)) * 180 /
                                      3.14159265358979)));
      if (prev)
        for (int k = 0; k < 3; ++k)
          if (SegmentCrossesPlateau(kPlateaus[k], *prev, r[i])) burned[d].insert(k);
      prev = &r[i];
    }
    // The slice at the full height burns the bottom.
    if (order == 0)
      EXPECT_EQ(sequence, (std::vector<int>{1, 2, 3, 4, 5}));
    else
      EXPECT_EQ(sequence, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(angles, (std::set<int>{0, 90}));
    // A slice burns the plateaus that lie at or below its depth (1.11 mm at
    // 3.89 below the top, 2.78 mm at 2.22) and never one standing above it.
    for (int d = 1; d <= 5; ++d) {
      std::set<int> expected;
      for (int k = 0; k < 3; ++k)
        if (5.0 - kPlateaus[k].height * 5.0 / 9.0 >= d - 1e-9) expected.insert(k);
      EXPECT_EQ(burned[d], expected) << "slice " << d;
    }
  }
  std::set<int16_t> colours;
  for (int k = 1; k <= 5; ++k) colours.insert(LaserSliceColour(k, 5));
  EXPECT_EQ(colours.size(), 5u);
}

// 1785 closes its block: record 0 holds the relief box's lower corner and
// the block's record count, record 1 the upper corner, a single closing
// record ends the file.
TEST_F(SliceCommandTest, LaserBlockIsClosedWithTheReliefBox) {
  Put("RELAR0.TMR", SteppedRelief(5.0 / 9.0));
  TLaserHatchParams p;
  GetParamBlock(kLaserHatchBlock, &p, sizeof p);
  p.spacing = 0.5f;
  p.directions = 1;
  p.sliceDistance = 2.0f;
  PutParamBlock(kLaserHatchBlock, &p, sizeof p);
  Answer("key F1\n");
  RunReliefCommand(1785, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  TReliefGrid g;
  ASSERT_TRUE(LoadSlicingRelief(Dir("RELAR0.TMR"), g));
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(g.header, low, high, false);
  const std::vector<TVectorRecord> r = Layer0();
  ASSERT_GT(r.size(), kHeader + 1);
  EXPECT_EQ(r[0].type, kRecMinCorner);
  EXPECT_EQ(r[0].x, low.x);
  EXPECT_EQ(r[0].y, low.y);
  EXPECT_EQ(GetRecordZInt(r[0]), int32_t(r.size()));
  EXPECT_EQ(r[1].type, kRecMaxCorner);
  EXPECT_EQ(r[1].x, high.x);
  EXPECT_EQ(r[1].y, high.y);
  EXPECT_EQ(r[1].z, low.x);
  EXPECT_EQ(r[3].y, low.y);
  EXPECT_EQ(r.back().type, kRecPathEnd);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TVectorRecord& v) { return v.type == kRecPathEnd; }), 1);
  // The export takes the closed block as one block.
  AppendLayerPathFiles(Dir("VekAR1.TMP"), kCollectPathLayers);
  const std::vector<TVectorRecord> out = ReadAllVectorRecords(Dir("VekAR1.TMP"));
  EXPECT_EQ(out.size(), r.size());
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const TVectorRecord& v) { return v.type == kRecPathEnd; }), 1);
}

// Every slice is drawn in its own colour of the height ramp, slice k in
// the ramp's step k + 1: on the 0 .. 5 mm relief, sliced 1 mm apart from
// the top down, the last slice to burn a place leaves its colour there:
// slice 2 on the plateau at 2.78 mm, slice 3 on the one at 1.11 mm,
// slice 5 on the base; the plateau at the top is never burned.
TEST_F(SliceCommandTest, EachLaserSliceIsDrawnInItsOwnColour) {
  Put("RELAR0.TMR", SteppedRelief(5.0 / 9.0));
  TReliefGrid g;
  ASSERT_TRUE(LoadSlicingRelief(Dir("RELAR0.TMR"), g));
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(g.header, low, high, false);
  TLaserSliceRun run;
  GetParamBlock(kLaserHatchBlock, &run.params, sizeof run.params);
  run.params.spacing = 0.5f;
  run.params.directions = 2;
  run.params.joined = 'N';
  run.params.outline = 'N';
  run.x0 = low.x, run.y0 = low.y, run.x1 = high.x, run.y1 = high.y;
  const std::vector<double> depths = LaserSliceDepths(5.0, 1.0, 0);
  ASSERT_EQ(depths.size(), 5u);
  // A palette of 256 distinct colours, so that every index reads back.
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = 128;
  LoadPaletteEntries(rgb, 0, 256);
  uitest::UseTwoPixelWorldView();
  ClearGraphicWindow();
  BurnLaserSlices(g, run, depths, Dir("PLayer0.TMP"));
  ASSERT_EQ(ErrorCode, 0);
  std::set<int16_t> colours;
  for (int k = 1; k <= 5; ++k) colours.insert(LaserSliceColour(k + 1, 5));
  EXPECT_EQ(colours.size(), 5u);
  // Which slice last burned a place: its plateau's, or the base's.
  const auto lastSlice = [](double x, double y) {
    for (int k = 0; k < 3; ++k) {
      const TPlateau& q = kPlateaus[k];
      if (DistanceToPlateau(q, x, y) > 0) continue;
      return int(std::floor(5.0 - q.height * 5.0 / 9.0 + 1e-9));  // 0 for the top
    }
    return 5;
  };
  // Places at least 0.75 mm from every plateau's edge and the box.
  const auto clearOfEdges = [&](double x, double y) {
    if (x < low.x + 0.75 || x > high.x - 0.75 || y < low.y + 0.75 || y > high.y - 0.75) return false;
    for (const TPlateau& q : kPlateaus) {
      const double x0 = (q.c0 - 0.5) * kStep, x1 = (q.c1 + 0.5) * kStep;
      const double y0 = (q.r0 - 0.5) * kStep, y1 = (q.r1 + 0.5) * kStep;
      const bool near = x > x0 - 0.75 && x < x1 + 0.75 && y > y0 - 0.75 && y < y1 + 0.75;
      const bool deepInside = x > x0 + 0.75 && x < x1 - 0.75 && y > y0 + 0.75 && y < y1 - 0.75;
      if (near && !deepInside) return false;
    }
    return true;
  };
  std::map<int, int> matched;
  int wrong = 0;
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(Dir("PLayer0.TMP"));
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].type != kRec3DPoint || r[i - 1].type != kRec3DPoint) continue;
    for (double t = 0.05; t < 1; t += 0.1) {
      const double x = r[i - 1].x + t * (r[i].x - r[i - 1].x), y = r[i - 1].y + t * (r[i].y - r[i - 1].y);
      if (!clearOfEdges(x, y)) continue;
      const int k = lastSlice(x, y);
      ASSERT_GT(k, 0) << "a line on the top plateau at " << x << " " << y;
      int16_t sx = 0, sy = 0;
      WorldToScreen(float(x), float(y), sx, sy);
      if (GetScreenPixelIndex(sx, sy) == LaserSliceColour(k + 1, 5)) {
        ++matched[k];
      } else {
        if (wrong++ < 5)
          ADD_FAILURE() << "at " << x << " " << y << ": colour " << GetScreenPixelIndex(sx, sy) << ", slice " << k;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  for (const int k : {2, 3, 5}) EXPECT_GT(matched[k], 50) << "slice " << k;
}

// Row 3 of the laser form reads "all lines one way": 'J' typed there makes
// every hatch line run towards increasing x (lines at 0 degrees), 'N' lets
// them alternate; block 60 keeps what the row said.
TEST_F(SliceCommandTest, LaserRowThreeMeansWhatItSays) {
  Put("RELAR0.TMR", SteppedRelief(5.0 / 9.0));
  for (const char letter : {'J', 'N'}) {
    SCOPED_TRACE(letter);
    TLaserHatchParams p;
    GetParamBlock(kLaserHatchBlock, &p, sizeof p);
    p.spacing = 0.5f;
    p.directions = 1;
    p.sliceDistance = 2.0f;
    p.order = 0;
    p.joined = 'N';
    p.oneWay = letter == 'J' ? 0 : 1;  // the other way round before
    PutParamBlock(kLaserHatchBlock, &p, sizeof p);
    Answer(std::string("key Enter\nkey Enter\ntext ") + letter + "\nkey F1\n");
    RunReliefCommand(1785, kReliefEntryPage);
    ASSERT_EQ(ErrorCode, 0) << Transcript();
    GetParamBlock(kLaserHatchBlock, &p, sizeof p);
    EXPECT_EQ(p.oneWay, letter == 'J' ? 1 : 0);
    const std::vector<TVectorRecord> r = Layer0();
    int forward = 0, backward = 0;
    for (size_t i = kHeader + 1; i < r.size(); ++i)
      if (r[i].type == kRec3DPoint && r[i - 1].type == kRec3DPoint && r[i].y == r[i - 1].y) {
        forward += r[i].x > r[i - 1].x;
        backward += r[i].x < r[i - 1].x;
      }
    EXPECT_GT(forward, 10);
    if (letter == 'J') {
      EXPECT_EQ(backward, 0);
    } else {
      EXPECT_GT(backward, 10);
    }
  }
}

// The names and labels the panels show, and the two laser rows that
// exclude each other.
TEST_F(SliceCommandTest, PanelNamesAndLaserRows) {
  const struct {
    int32_t choice;
    int16_t message;
  } kNames[] = {{1, 3095}, {2, 3096}, {3, 3097}, {4, 3098}, {5, 3099}, {6, 3100}, {0, 3100}, {7, 3100}, {-1, 3100}};
  for (const auto& n : kNames) {
    std::string text;
    GetRasterResolutionName(n.choice, text);
    EXPECT_EQ(text, GetMessageLine(n.message)) << n.choice;
    EXPECT_FALSE(text.empty()) << n.choice;
  }
  EXPECT_EQ(LaserDirectionLabel(1), "1 " + GetMessageLine(2863) + " [0\xF8]");
  EXPECT_EQ(LaserDirectionLabel(3), "3 " + GetMessageLine(2863) + " [0\xF8/60\xF8/120\xF8]");
  EXPECT_EQ(LaserDirectionLabel(9), LaserDirectionLabel(6));
  EXPECT_NEAR(LaserWidthOfSpacing(0.2, 50), 0.4, 1e-12);
  EXPECT_NEAR(LaserSpacing(LaserWidthOfSpacing(0.3, 25), 25), 0.3, 1e-12);
  // Row 2 (joined) set to 'J' makes the lines alternate; row 3 (one way)
  // set to 'J' parts the joined lines; the other settings stay.
  const struct {
    char joined;
    uint8_t oneWay;
    int changed;
    char joinedAfter;
    uint8_t oneWayAfter;
  } kRows[] = {{'J', 1, 1, 'J', 0}, {'N', 1, 1, 'N', 1}, {'J', 1, 2, 'N', 1}, {'J', 0, 2, 'J', 0}};
  for (const auto& r : kRows) {
    TLaserHatchParams p{};
    p.joined = r.joined;
    p.oneWay = r.oneWay;
    KeepLaserRowsApart(p, r.changed);
    EXPECT_EQ(p.joined, r.joinedAfter) << r.joined << int(r.oneWay) << r.changed;
    EXPECT_EQ(p.oneWay, r.oneWayAfter) << r.joined << int(r.oneWay) << r.changed;
  }
}

TEST(ReliefSlicePlan, TenMillimetresInSlicesOfThree) {
  TReliefHeader h;
  BuildReliefHeader(h, 4, 4, 0, 1000, 1, 1, 0.01f, 0, 0, 0, "T");
  const std::vector<TReliefSlice> s = PlanReliefSlices(h, 10, 0, 3);
  ASSERT_EQ(s.size(), 4u);
  const int windows[4][2] = {{700, 1000}, {400, 700}, {100, 400}, {0, 100}};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(s[k].lowCell, windows[k][0]) << k;
    EXPECT_EQ(s[k].highCell, windows[k][1]) << k;
  }
  EXPECT_NEAR(s[3].top - s[3].bottom, 1.0, 1e-9);
  EXPECT_EQ(PlanReliefSlices(h, 10, 0, 2.5).size(), 4u);
  EXPECT_TRUE(PlanReliefSlices(h, 10, 10, 3).empty());
}

// 1759 on a ramp 10 mm high, slice depth 3 typed into the menu: four
// slices milled (the finishing slot confirmed with F1 each time), each
// gone on with through the result menu; the full relief is back under its
// name and "RELAR2.TMR" is gone. The last slice is 1 mm thick.
TEST_F(SliceCommandTest, SliceBySliceMillsFourSlicesAndPutsTheReliefBack) {
  const std::string ramp = RampRelief(20);
  Put("RELAR0.TMR", ramp);
  RunSliceBySlice();
  EXPECT_TRUE(screen_->ReadFile("RELAR0.TMR") == ramp) << Transcript();
  EXPECT_FALSE(std::filesystem::exists(Dir("RELAR2.TMR")));
  // The paths of the last slice: a relief 1 mm thick.
  double deepest = 0;
  const std::vector<TVectorRecord> r = Layer0();
  for (size_t i = kHeader; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) deepest = std::max<double>(deepest, r[i].z);
  EXPECT_GT(deepest, 0.5) << Transcript();
  EXPECT_LT(deepest, 1.0 + 1e-3);
}

// A relief whose file ends before its last row (8 of its 20 rows there):
// its first slice cannot be cut whole, so no slice is milled from a part of
// the relief, and the relief comes back as it was.
TEST_F(SliceCommandTest, SliceBySliceMillsNothingFromAReliefCutShort) {
  const std::string shortRamp = RampRelief(8);
  Put("RELAR0.TMR", shortRamp);
  RunSliceBySlice();
  EXPECT_TRUE(screen_->ReadFile("RELAR0.TMR") == shortRamp) << Transcript();
  EXPECT_FALSE(std::filesystem::exists(Dir("RELAR2.TMR")));
  int points = 0;
  for (const TVectorRecord& r : Layer0()) points += r.type == kRec3DPoint ? 1 : 0;
  EXPECT_EQ(points, 0) << Transcript();
  EXPECT_NE(Transcript().find("Relief unvollst"), std::string::npos) << Transcript();
}

// Slice by slice cuts 16-bit reliefs only: a float relief and a relief of
// no cells are refused with message 42 and stay as they were.
TEST_F(SliceCommandTest, SliceBySliceRefusesFloatAndEmptyReliefs) {
  TReliefHeader f;
  BuildReliefHeader(f, 8, 8, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "F");
  f.cellFormat = kFloatCellFormat;
  std::string floatRelief(reinterpret_cast<const char*>(&f), sizeof f);
  for (int k = 0; k < 64; ++k) {
    const float cell = float(k % 8);
    floatRelief.append(reinterpret_cast<const char*>(&cell), 4);
  }
  TReliefHeader e;
  BuildReliefHeader(e, 0, 0, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "E");
  const std::string empty(reinterpret_cast<const char*>(&e), sizeof e);
  for (const std::string& relief : {floatRelief, empty}) {
    SCOPED_TRACE(relief.size());
    Put("RELAR0.TMR", relief);
    std::filesystem::remove(Dir("transcript.txt"));
    Answer("key Enter\nkey Enter\nkey Enter\n");
    RunReliefCommand(1759, kReliefEntryPage);
    EXPECT_NE(Transcript().find(GetMessageLine(kMsgNoData)), std::string::npos) << Transcript();
    EXPECT_EQ(screen_->ReadFile("RELAR0.TMR"), relief);
    EXPECT_FALSE(std::filesystem::exists(Dir("RELAR2.TMR")));
  }
}

// A folder named "RELAR2.TMR" keeps the relief from being moved aside: the
// command says so and stops with the relief where and as it was (it used
// to erase the relief at its end).
TEST_F(SliceCommandTest, SliceBySliceLeavesTheReliefWhenItCannotBeMovedAside) {
  Put("RELAR0.TMR", SteppedRelief());
  std::filesystem::create_directory(Dir("RELAR2.TMR"));
  std::string script = "move 1000 700\nkey Enter\n";
  for (int k = 0; k < 6; ++k) script += "wait 3000\nkey Esc\n";
  Answer(uitest::Paced(script));
  RunReliefCommand(1759, kReliefEntryPage);
  ASSERT_TRUE(std::filesystem::is_regular_file(Dir("RELAR0.TMR"))) << Transcript();
  EXPECT_TRUE(screen_->ReadFile("RELAR0.TMR") == SteppedRelief()) << Transcript();
  EXPECT_TRUE(std::filesystem::is_directory(Dir("RELAR2.TMR")));
  EXPECT_NE(Transcript().find("RELAR0.TMR"), std::string::npos) << "the failure names the relief";
}

}  // namespace

}  // namespace slice_commands_test
