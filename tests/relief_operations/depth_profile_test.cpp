// The depth profile: the profile check and its failures, the tool-centre
// curve against a brute-force roll of the ball, the depth table (minimum
// grid, the cut at x = 0, the loader's record limit), and the dialog run by
// script: OK writes tool layer 11's header with plunge depth 0 and the table
// from (0, 0, 0), asks before clearing other tool layers, Esc writes
// nothing, a bad profile cancels before any layer is touched; the command
// without contours shows message 42 and no dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/tool_table.h"
#include "profile_test_support.h"
#include "relief/operations/depth_profile_editor.h"
#include "relief/operations/depth_profile_engraving.h"
#include "support/kept_globals.h"
#include "ui/popup_list.h"

namespace depth_profile_test {

namespace {

TVectorRecord V(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

std::vector<TVectorRecord> Ramp(float x0 = 0, float y0 = 0) {
  return {V(11, x0, 5 + y0), V(10, 2, 5 + y0), V(10, 6, y0), V(10, 9, y0)};
}

TEST(DepthProfileCheck, ResultsOfTheRecords) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    uint8_t result;
  };
  const TCase cases[] = {
      {"a ramp at the origin", Ramp(), kDepthProfileOk},
      {"start at (0.0005, 0) is accepted", {V(11, 0.0005f, 3), V(10, 4, 0.0f)}, kDepthProfileOk},
      {"start at (0.002, 0) is not at the origin", {V(11, 0.002f, 3), V(10, 4, 0.0f)}, kDepthProfileNotAtOrigin},
      {"no records", {}, kDepthProfileEmpty},
      {"a start alone", {V(11, 0, 0)}, kDepthProfileEmpty},
      {"a point left of the start", {V(11, 0, 5), V(10, 2, 1), V(10, -1, 0)}, kDepthProfileLeftOfStart},
      {"a second contour", {V(11, 0, 5), V(10, 2, 0), V(11, 3, 0), V(10, 4, 0)}, kDepthProfileSecondContour},
      {"leading records before the start are passed over", {V(150, 9, 9), V(11, 0, 2), V(10, 1, 0)},
       kDepthProfileOk},
      {"a lost coordinate", {V(11, 0, 0), V(10, std::nanf(""), 1)}, kDepthProfileBad},
  };
  for (const TCase& c : cases) {
    TDepthProfileCheck check;
    CheckDepthProfileRecords(c.records, check);
    EXPECT_EQ(check.result, c.result) << c.what;
  }
}

// The ball's centre height at x found by brute force: the least height at
// which a disk of radius r touches no point of the densely sampled profile
// run out flat by r at both ends.
double BruteCentre(const std::vector<TVectorRecord>& p, double r, double x) {
  std::vector<TVectorRecord> run = {V(10, p[0].x - float(r), p[0].y)};
  run.insert(run.end(), p.begin(), p.end());
  run.push_back(V(10, p.back().x + float(r), p.back().y));
  double best = -1e9;
  for (size_t i = 1; i < run.size(); ++i)
    for (int k = 0; k <= 2000; ++k) {
      const double t = k / 2000.0, px = run[i - 1].x + (run[i].x - run[i - 1].x) * t,
                   py = run[i - 1].y + (run[i].y - run[i - 1].y) * t, dx = x - px;
      if (std::fabs(dx) <= r) best = std::max(best, py + std::sqrt(r * r - dx * dx));
    }
  return best;
}

TEST(ToolCentreCurve, RollsTheBallOverTheProfile) {
  const std::vector<TVectorRecord> profile = Ramp();
  const float r = 1.5f;
  const std::vector<TVectorRecord> centre = ToolCentreCurve(profile, r, false);
  ASSERT_GT(centre.size(), 100u);
  EXPECT_EQ(int(centre.front().type), 11);
  EXPECT_NEAR(float(centre.front().x), 0, 1e-4) << "without the left extension the curve starts at the profile";
  EXPECT_NEAR(float(centre.back().x), 9 + r, 1e-4);
  for (size_t i = 0; i < centre.size(); i += 97)
    EXPECT_NEAR(float(centre[i].y), BruteCentre(profile, r, float(centre[i].x)), 0.003) << "at x " << float(centre[i].x);
  const std::vector<TVectorRecord> left = ToolCentreCurve(profile, r, true);
  EXPECT_NEAR(float(left.front().x), -r, 1e-4);
  EXPECT_NEAR(float(left.front().y), 5 + r, 1e-4) << "flat run-out at the left";
  // Radius 0: the profile itself.
  EXPECT_EQ(ToolCentreCurve(profile, 0, false).size(), profile.size());
}

TEST(DepthTable, StepsGridAndCut) {
  const std::vector<TVectorRecord> profile = Ramp();
  const float r = 1;
  const std::vector<TVectorRecord> centre = ToolCentreCurve(profile, r, false);
  std::vector<TVectorRecord> table = ResampleDepthProfile(centre, 0, 0.5f, r, 5, false);
  ASSERT_GT(table.size(), 10u);
  EXPECT_EQ(int(table[0].type), 11);
  EXPECT_EQ(float(table[0].x), 0);
  EXPECT_EQ(float(table[0].y), 0);
  EXPECT_EQ(float(table[0].z), 0);
  // The flat top: depth 0; the flat bottom beyond x = 6 + r: depth 5.
  EXPECT_NEAR(float(table[1].y), 0, 1e-3);
  EXPECT_NEAR(float(table.back().y), 5, 1e-3);
  for (size_t i = 2; i < table.size(); ++i) {
    EXPECT_EQ(int(table[i].type), 10);
    const double chord = std::hypot(table[i].x - table[i - 1].x, table[i].y - table[i - 1].y);
    EXPECT_LE(chord, 0.5 + 1e-3) << "arc-length steps on the centre curve";
    EXPECT_GE(chord, 0.4) << "a kink shortens a chord, never by much";
  }
  // The walk starts at 0 when the profile rises above its start.
  table = ResampleDepthProfile(centre, 0, 0.5f, r, 5, true);
  EXPECT_NEAR(float(table[1].x), 0, 1e-4);
  // A profile shorter than 0.05 is resampled on the minimum grid 0.01: the
  // table still reaches its end.
  const std::vector<TVectorRecord> tiny = {V(11, 0, 0.02f), V(10, 0.04f, 0)};
  table = ResampleDepthProfile(tiny, 0, 0.01f, 0, 0.02f, false);
  ASSERT_GE(table.size(), 4u);
  EXPECT_NEAR(float(table.back().x), 0.04, 0.011);
  // Mode 3 cuts the curve at x = 0.
  const std::vector<TVectorRecord> leftCurve = ToolCentreCurve(profile, r, true);
  table = ResampleDepthProfile(leftCurve, 3, 0.25f, r, 5, true);
  EXPECT_NEAR(float(table[1].x), 0, 1e-4) << "the first point at x 0, not -r";
  for (const TVectorRecord& p : table) EXPECT_GE(float(p.x), -1e-5);
  table = ResampleDepthProfile(leftCurve, 0, 0.25f, r, 5, true);
  EXPECT_LT(float(table[1].x), -0.5) << "mode 0 keeps the left extension";
  // A tiny step is widened so that the table loader reads the whole table.
  table = ResampleDepthProfile(centre, 0, 0.001f, r, 5, false);
  EXPECT_LE(int32_t(table.size()), kDepthTableRecordMax);
  EXPECT_NEAR(float(table.back().y), 5, 0.01);
}

class DepthDialog : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    TToolRecord tool;
    SetToolRecordDefaults(tool, 1);
    tool.ballRadius = 1;
    tool.tipRadius = 1;
    tool.angle = 60;
    tool.plungeDepth = 3;
    tool.clearanceHeight = 2;
    tool.changeStation = 1;
    WriteToolRecord(tool, 4);
    TCompensationSettings b{};
    GetParamBlock(kCompensationBlock, &b, sizeof b);
    b.engravingIndex = 4;
    b.engravingSpacing = 0.5f;
    PutParamBlock(kCompensationBlock, &b, sizeof b);
    LayOutDepthProfileDialog(layout_, 1);
    WriteVectorRecords(kDepthProfileFile, profile_.data(), profile_.size(), false);
    for (int n = 0; n < 16; ++n) EmptyVectorFile(BuildWLayerFileName(n));
  }
  std::string ClickAt(const TBox& b) const {
    const std::string at = std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
    return "move " + at + "\nclick " + at + " left\n";
  }
  std::vector<TVectorRecord> Records(const std::string& name) const { return ReadAllVectorRecords(name); }
  int Boxes() const { return MessageBoxes(); }
  uint8_t Run(const std::string& script, float& cosAngle, uint8_t variant = 1) {
    Script(script);
    uint8_t code = 0;
    EditDepthProfile(code, cosAngle, variant);
    return code;
  }
  TCompensationSettings Block7() const {
    TCompensationSettings b{};
    GetParamBlock(kCompensationBlock, &b, sizeof b);
    return b;
  }
  void SetMode(int32_t mode, float second) {
    TCompensationSettings b = Block7();
    b.engravingMode = mode;
    b.engravingWidth = second;
    PutParamBlock(kCompensationBlock, &b, sizeof b);
  }

  TDepthProfileDialogLayout layout_;
  std::vector<TVectorRecord> profile_ = Ramp();
};

TEST_F(DepthDialog, OkWritesTheHeaderOfLayerElevenAndTheTable) {
  float cosAngle = 0;
  EXPECT_EQ(Run(ClickAt(layout_.ok), cosAngle), 0) << Transcript();
  EXPECT_NEAR(cosAngle, 0.5, 1e-6) << "cos 60 degrees";
  const std::vector<TVectorRecord> header = Records(BuildWLayerFileName(11));
  ASSERT_EQ(header.size(), 12u);
  TToolRecord tool;
  ReadToolFromHeaderRecords(header.data(), int32_t(header.size()), tool);
  EXPECT_EQ(float(tool.plungeDepth), 0) << "plunge depth 0 in the header";
  EXPECT_FLOAT_EQ(float(tool.ballRadius), 1);
  const std::vector<TVectorRecord> table = Records(kDepthTableFile);
  ASSERT_GT(table.size(), 5u);
  EXPECT_EQ(int(table[0].type), 11);
  EXPECT_EQ(float(table[0].x), 0);
  EXPECT_EQ(float(table[0].y), 0);
  EXPECT_EQ(float(table[0].z), 0);
  EXPECT_EQ(Boxes(), 0) << "empty tool layers: nothing asked";
  TCompensationSettings b{};
  GetParamBlock(kCompensationBlock, &b, sizeof b);
  EXPECT_EQ(int32_t(b.engravingIndex), 4);
}

TEST_F(DepthDialog, OkAsksBeforeClearingOtherToolLayersAndNoClearsOnlyEleven) {
  const std::vector<TVectorRecord> path = {V(11, 0, 0), V(10, 5, 5)};
  WriteVectorRecords(BuildWLayerFileName(3), path.data(), path.size(), false);
  WriteVectorRecords(BuildWLayerFileName(11), path.data(), path.size(), false);
  float cosAngle = 0;
  EXPECT_EQ(Run(ClickAt(layout_.ok) + "key n\n", cosAngle), 0);
  EXPECT_EQ(Boxes(), 1) << Transcript();
  EXPECT_EQ(Records(BuildWLayerFileName(3)).size(), 2u) << "the computed path of layer 3 stays";
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 12u);
  EXPECT_EQ(Run(ClickAt(layout_.ok) + "key y\n", cosAngle), 0);
  EXPECT_EQ(Records(BuildWLayerFileName(3)).size(), 0u) << "yes clears every tool layer";
}

TEST_F(DepthDialog, EscAndABadProfileWriteNoPath) {
  const std::vector<TVectorRecord> path = {V(11, 0, 0), V(10, 5, 5)};
  WriteVectorRecords(BuildWLayerFileName(11), path.data(), path.size(), false);
  float cosAngle = 0;
  EXPECT_EQ(Run("key Esc\n", cosAngle), 3);
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 2u) << "Esc leaves layer 11";
  // A profile off the origin: messages 1813 and 1452 in the graph, then
  // OK cancels without touching the layers.
  profile_ = Ramp(0.5f, 0);
  WriteVectorRecords(kDepthProfileFile, profile_.data(), profile_.size(), false);
  EXPECT_EQ(Run("key Enter\n" + ClickAt(layout_.ok), cosAngle), 3);
  EXPECT_EQ(Boxes(), 1) << Transcript();
  EXPECT_NE(Transcript().find("Profil muss bei (0, 0) beginnen."), std::string::npos) << Transcript();
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 2u);
}

// A repaint of the screen while the dialog waits: the dialog draws itself
// again and goes on (OK still writes the table), and an Esc after it still
// cancels.
TEST_F(DepthDialog, ARepaintUnderTheDialogKeepsItOpen) {
  torvtest::TKeptGlobals kept;
  kept.Keep(RedrawState);
  float cosAngle = 0;
  RedrawState = kRedrawAfterRebuild;
  EXPECT_EQ(Run(ClickAt(layout_.ok), cosAngle), 0) << Transcript();
  EXPECT_EQ(RedrawState, 0);
  EXPECT_GT(Records(kDepthTableFile).size(), 5u);
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 12u);
  RedrawState = kRedrawAfterRebuild;
  EXPECT_EQ(Run("key Esc\n", cosAngle), 3) << "Esc after the repaint cancels";
  EXPECT_EQ(RedrawState, 0);
}

TEST_F(DepthDialog, AMissingProfileIsCreatedEmptyAndGivesMessage42) {
  DeleteFileIfExists(kDepthProfileFile);
  float cosAngle = 0;
  EXPECT_EQ(Run(ClickAt(layout_.ok) + "key Enter\n", cosAngle), 3);
  EXPECT_TRUE(Exists(kDepthProfileFile));
  EXPECT_EQ(Get(kDepthProfileFile), "");
  EXPECT_NE(Transcript().find(GetMessageText(42, -39)), std::string::npos) << Transcript();
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 0u);
}

TEST_F(DepthDialog, ALongProfileIsCutTo5000RecordsWithAWarning) {
  std::vector<TVectorRecord> longProfile = {V(11, 0, 5)};
  for (int i = 1; i < 5200; ++i) longProfile.push_back(V(10, i * 0.001f, std::max(0.0f, 5 - i * 0.002f)));
  WriteVectorRecords(kDepthProfileFile, longProfile.data(), longProfile.size(), false);
  TDepthProfileCheck check;
  Script("key Enter\n");
  CheckDepthProfile(check);
  EXPECT_TRUE(check.cut);
  EXPECT_EQ(check.result, kDepthProfileOk);
  EXPECT_EQ(check.points.size(), 5000u);
  EXPECT_EQ(Boxes(), 1) << "the warning";
}

TEST_F(DepthDialog, TheCommandWithoutContoursShowsMessage42AndNoDialog) {
  EmptyVectorFile("VekARH0.TMP");
  const std::vector<TVectorRecord> path = {V(11, 0, 0), V(10, 5, 5)};
  WriteVectorRecords(BuildWLayerFileName(11), path.data(), path.size(), false);
  Script("key Enter\n");
  RunDepthProfileEngraving();
  EXPECT_EQ(Boxes(), 1);
  EXPECT_NE(Transcript().find(GetMessageText(42, -39)), std::string::npos);
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 2u) << "no dialog, no header";
}

// Variant 0 (the island engraving's): mode and second value besides tool
// and step; Tab in the mode field opens the chooser below it.
class DepthDialogModes : public DepthDialog {
 protected:
  void SetUp() override {
    DepthDialog::SetUp();
    LayOutDepthProfileDialog(layout_, 0);
  }
  // The click on the chooser's entry of mode m when current is the mode shown.
  std::string ModeEntryClick(int current, int m) const {
    TPopupList list;
    FillDepthProfileModeList(list, current, layout_.fields[3].x1, layout_.fields[3].y2 + 1);
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    const int y = l.top + 4 + 24 + m * 21 + 10;
    return "wait 1\nmove " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\nclick " +
           std::to_string(l.right - 12) + " " + std::to_string(y) + " left\n";
  }
};

TEST_F(DepthDialogModes, TabInTheModeFieldChoosesTheModeAndOkStoresBoth) {
  SetMode(0, 1.5f);
  float cosAngle = 0;
  // Tool, step, then Tab in the mode field: mode 3 ("the profile inward")
  // from the list; the second value, now wanted, takes 2.5.
  const std::string script = "key Enter\nkey Enter\nkey Tab\n" + ModeEntryClick(0, 3) +
                             "wait 1\nkey Enter\ntext 2.5\nkey Enter\n" + ClickAt(layout_.ok);
  EXPECT_EQ(Run(script, cosAngle, 0), 0) << Transcript();
  const TCompensationSettings b = Block7();
  EXPECT_EQ(int32_t(b.engravingMode), 3);
  EXPECT_FLOAT_EQ(float(b.engravingWidth), 2.5f);
  EXPECT_NEAR(cosAngle, 0.5, 1e-6);
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 12u);
  // Mode 3 keeps the tool-centre curve inside the edge: the falling ramp's
  // table starts one step (0.5) from x 0.
  const std::vector<TVectorRecord> table = Records(kDepthTableFile);
  ASSERT_GT(table.size(), 5u);
  EXPECT_NEAR(float(table[1].x), 0.5, 1e-3);
  for (const TVectorRecord& p : table) EXPECT_GE(float(p.x), -1e-5);
}

TEST_F(DepthDialogModes, TheChooserLeftKeepsTheModeAndEscStoresNothing) {
  SetMode(6, 1.5f);
  float cosAngle = 0;
  // Mode 6 extends the curve left of the edge; the chooser is left with a
  // right click, then Esc cancels the dialog.
  EXPECT_EQ(Run("key Enter\nkey Enter\nkey Tab\nwait 1\nclick 5 700 right\nwait 1\nkey Esc\n", cosAngle, 0), 3)
      << Transcript();
  EXPECT_EQ(int32_t(Block7().engravingMode), 6);
  const std::vector<TVectorRecord> table = Records(kDepthTableFile);
  ASSERT_GT(table.size(), 5u);
  EXPECT_NEAR(float(table[1].x), -1 + 0.5, 1e-3) << "mode 6 starts a ball radius left of the edge, then a step";
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 0u);
}

// Where the mode does not read the second value (0, 1, 4, 5) the field is
// passed over: Enter in the mode field brings the focus to the "Parameter"
// button, whose Enter opens the compensation settings (Esc leaves them and
// not the dialog). Where it reads it (2, 3, 6, 7) the field takes the value.
TEST_F(DepthDialogModes, TheSecondValueTakesTheFocusOnlyWhereTheModeReadsIt) {
  for (int mode = 0; mode < kDepthProfileModeCount; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    SetMode(mode, 1.5f);
    for (int n = 0; n < 16; ++n) EmptyVectorFile(BuildWLayerFileName(n));
    const bool read = mode == 2 || mode == 3 || mode == 6 || mode == 7;
    EXPECT_EQ(IsDepthProfileSecondValueGreyed(mode), !read);
    float cosAngle = 0;
    const std::string script = "key Enter\nkey Enter\nkey Enter\ntext 4\nkey Enter\nwait 1\nkey Esc\nwait 1\n" +
                               ClickAt(layout_.ok);
    EXPECT_EQ(Run(script, cosAngle, 0), read ? 3 : 0) << Transcript();
    const TCompensationSettings b = Block7();
    EXPECT_EQ(int32_t(b.engravingMode), mode);
    EXPECT_FLOAT_EQ(float(b.engravingWidth), 1.5f) << "stored only by OK, and only typed where wanted";
  }
}

// The keyboard focus reaches the two buttons below the graph: Up from the
// tool field is "OEFFNEN", whose Enter opens the profile curve chooser (Esc
// leaves the chooser, the profile stays); Up again is "Parameter".
TEST_F(DepthDialog, TheKeyboardReachesTheOpenAndParameterButtons) {
  const std::string before = Get(kDepthProfileFile);
  float cosAngle = 0;
  EXPECT_EQ(Run("key Up\nkey Enter\nwait 1\nkey Esc\nwait 1\n" + ClickAt(layout_.ok), cosAngle), 0)
      << Transcript();
  EXPECT_EQ(Get(kDepthProfileFile), before) << "a left chooser copies nothing";
  EXPECT_EQ(Records(BuildWLayerFileName(11)).size(), 12u);
  EXPECT_EQ(Run("key Up\nkey Up\nkey Enter\nwait 1\nkey Esc\nwait 1\n" + ClickAt(layout_.ok), cosAngle), 0)
      << Transcript();
  // Up from "Parameter" wraps to the last field; Esc there ends the dialog.
  EXPECT_EQ(Run("key Up\nkey Up\nkey Up\nkey Esc\n", cosAngle), 3);
}

}  // namespace

}  // namespace depth_profile_test
