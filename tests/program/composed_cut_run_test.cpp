// Depth passes, a holding tab and a lead move composed on one path through
// the real menus, headless, in every order the menus allow: a rectangle of
// 40 x 30 at the origin (layer 0) through "Fräsweg" kind 1 with tool 0 of
// the milling tool fixture (tip radius 1.5, plunge depth 2, Z feed 5 m/min)
// into layer 16; then, on layer 16, in the order of the case:
//   P "Fräsen > Spantiefen": 0.5 per pass, 30 degrees, each contour alone;
//   T "Fräsen > Haltestege": width 1, height 1, method 1, picked at (20, 0)
//     (the tab's raised stretch of 1 + 3 mm ends there, top at Z -1), or at
//     (40, 10) on the right side;
//   L "Fräsen > Anfahrbewegung": kind 2 (arcs in and out, radius 3), or 1
//     (an arc in) or 3 (a ramp along the contour), picked at (40, 15), at
//     (18, 0) inside the tab's stretch, at (20, 0) on its end or at (24, 0)
//     just after it.
// "Datei > Direkt fräsen" writes layer 16 in dialect 58. The program is
// read back as a control runs it and judged by the composed check
// (support/composed_cut_check.h). Every order keeps every step: a tab
// stands on every level below its top and a lead enters every level,
// whether set before or after the passes; a tab set after a lead lies on
// the loop between lead-in and lead-out; a lead picked at the tab's end
// attaches beside it; a ramp lead is each level's entry. A lead picked
// inside the tab's stretch, a tab whose stretch would reach over the
// lead's attach point, or a ramp lead and a tab where the ramp would come
// down through the tab, is refused with its numbered message and the
// program holds the steps before it. Besides, tabs on every contour of a
// layer in passes at once (method 3), with and without a lead (see
// WholeLayerTabsScript).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "milling_session.h"
#include "support/composed_cut_check.h"
#include "support/program_runner.h"

namespace composed_cut_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The steps; a refused pick shows a message box, answered by Enter.
// On a path with 3D points (a tab) the command first asks whether to keep
// them: "Behalten".
const std::string kKeep3DPoints = Click(441, 457);
std::string Passes(bool keep3D) {
  return kCuttingDepth + (keep3D ? kKeep3DPoints : "") + Key("Enter") + Typed("0.5") + Typed("30") + "text J\n" +
         Pause(50) + Key("F1");
}
std::string Tab(const std::string& at, bool refused) {
  return kHoldingTabs + Key("Enter") + Typed("1") + Key("F1") + Typed(at) + (refused ? Key("Enter") : "") +
         Key("Esc");
}
// The lead's popup opens on its first line, the kind's line is chosen, then
// "OK" (the last line, Up from the first).
std::string Lead(int kind, const std::string& at, bool refused, bool keep3D) {
  std::string s = kLeadMoves;
  for (int k = 1; k < kind; ++k) s += Key("Down");
  return s + Key("Enter") + Key("Up") + Key("Enter") + Typed(at) + (keep3D ? kKeep3DPoints : "") +
         (refused ? Key("Enter") : "") + Key("Esc");
}

struct TOrder {
  const char* name;     // the steps in order: P passes, T tab, L lead
  const char* leadAt;   // where the lead is picked
  char refused;         // the step the menus refuse ('T', 'L'), 0 for none
  const char* refusal;  // text of the refusal's message box, "" for none
  const char* tabAt = "20 0";  // where the tab is picked (its stretch ends there)
  int leadKind = 2;
};

// What the program must hold after the steps the menus took.
struct TExpected {
  bool passes, tab, lead;
};

TExpected Taken(const TOrder& order) {
  TExpected e{false, false, false};
  for (const char* step = order.name; *step != '\0' && *step != '_'; ++step) {
    if (*step == order.refused) continue;
    if (*step == 'P') e.passes = true;
    if (*step == 'T') e.tab = true;
    if (*step == 'L') e.lead = true;
  }
  return e;
}

std::string SessionScript(const TOrder& order) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += LayerBar(0) + kRectangleDxDy + Typed("0 0") + Typed("40 30");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + LayerBar(16);
  // 3D points on the path (a tab, a ramp lead): the passes ask whether to keep them.
  bool tab = false, ramp = false;
  for (const char* step = order.name; *step != '\0' && *step != '_'; ++step) {
    const bool refused = *step == order.refused;
    if (*step == 'P') s += Passes(tab || ramp);
    if (*step == 'T') s += Tab(order.tabAt, refused), tab = tab || !refused;
    if (*step == 'L') s += Lead(order.leadKind, order.leadAt, refused, tab), ramp = order.leadKind >= 3 && !refused;
  }
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + kOutput + kAllFormats + kDinIso + kDialectPageDown +
       kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk + "text D58\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  return s + "close\n" + Pause(300);
}

TPlanePoint LeadPoint(const char* at) {
  TPlanePoint p;
  std::sscanf(at, "%lf %lf", &p.x, &p.y);
  return p;
}

// The tab's raised stretch of 4 mm ending at its pick, on the lower or the
// right side of the rectangle (run counter-clockwise).
TTabStretch TabStretch(const char* at) {
  const TPlanePoint end = LeadPoint(at);
  const TPlanePoint from = end.y == 0 ? TPlanePoint{end.x - 4, 0} : TPlanePoint{end.x, end.y - 4};
  return {from, end, -1.0};
}

TComposedCutJob Job(const TOrder& order, const TExpected& e) {
  TComposedCutJob job;
  job.outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
  job.surfaceZ = 0;
  job.finalZ = -2;
  job.passDepth = e.passes ? 0.5 : 2;
  job.feedZ = 83;  // 5 m/min, written in mm/s as whole numbers
  if (e.tab) job.tabs.push_back(TabStretch(order.tabAt));
  // A ramp lead runs along the outline: no arrival from off it to check.
  if (e.lead && order.leadKind <= 2) {
    job.leads.push_back(LeadPoint(order.leadAt));
    job.leadOnEveryLevel = e.passes;
    job.leadReach = 6.5;  // the arc's diameter and a little
  }
  return job;
}

class ComposedCutRun : public ::testing::TestWithParam<TOrder> {};

TEST_P(ComposedCutRun, TheProgramKeepsEveryStepOrTheStepIsRefused) {
  const TOrder& order = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "FRAESER.WZB", ToolTableFile());
  const TRunResult run =
      RunHeadless(home, SessionScript(order), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<std::string> boxes = MessageBoxLines(transcript);
  const TExpected e = Taken(order);
  if (order.refusal[0] != '\0') {
    bool shown = false;
    for (const std::string& box : boxes) shown = shown || box.find(order.refusal) != std::string::npos;
    EXPECT_TRUE(shown) << "no refusal \"" << order.refusal << "\" among the boxes:\n" << transcript;
  } else {
    EXPECT_TRUE(boxes.empty()) << transcript;
  }
  const TCutMoveRead read = ReadCutMoves(home.Path() / "D58.NC");
  ASSERT_EQ(read.exitCode, 0) << read.out;
  ASSERT_GT(read.moves.size(), 8u) << read.out << transcript;
  const std::vector<std::string> faults = CheckComposedCut(read.moves, Job(order, e));
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all << ReadFile(home.Path() / "D58.NC") << transcript;
}

// clang-format off
const TOrder kOrders[] = {
    {"P", "40 15", 0, ""},
    {"TP", "40 15", 0, ""},
    {"LP", "40 15", 0, ""},
    {"PL", "40 15", 0, ""},
    {"PT", "40 15", 0, ""},
    {"TL", "40 15", 0, ""},
    {"LT", "40 15", 0, ""},
    {"TLP", "40 15", 0, ""},
    {"LTP", "40 15", 0, ""},
    {"PTL", "40 15", 0, ""},
    {"PLT", "40 15", 0, ""},
    {"TPL", "40 15", 0, ""},
    {"LPT", "40 15", 0, ""},
    // The lead's attach point inside the tab's stretch (16-20, 0): the tool
    // would cut through the tab, whichever comes second is refused.
    {"TL_AttachInTab", "18 0", 'L', "Anfahrpunkt"},
    {"LT_AttachInTab", "18 0", 'T', "Anfahrpunkt"},
    {"PTL_AttachInTab", "18 0", 'L', "Anfahrpunkt"},
    // The lead at the tab's end attaches beside the tab; just after it, the
    // tool steps down at the tab's end and cuts on to the lead at depth.
    {"TL_AtTabEnd", "20 0", 0, ""},
    {"TL_AfterTab", "24 0", 0, ""},
    {"TLP_AfterTab", "24 0", 0, ""},
    // A lead-in only: a tab in the loop's last stretch steps down before the lead's point.
    {"LT_InLastStretch", "40 15", 0, "", "40 10", 1},
    // A ramp lead is each level's entry, before or after the passes.
    {"LP_RampLead", "40 15", 0, "", "20 0", 3},
    {"PL_RampLead", "40 15", 0, "", "20 0", 3},
    // A ramp lead that would come down through the tab's stretch, whichever
    // comes second: refused.
    {"TL_RampThroughTab", "22 0", 'L', "Anfahrrampe", "20 0", 3},
    {"LT_TabOnTheRamp", "40 15", 'T', "Anfahrweg", "40 13", 3},
    // A ramp lead, a tab on its loop, then passes: each level is entered by
    // the lead's own ramp (one stretch, (40, 8.07) to (40, 15)). A tab whose
    // stretch would hold the ramp's start is picked on the ramp: refused.
    {"LTP_RampLead", "40 15", 0, "", "20 0", 3},
    {"LTP_TabOverTheRampsStart", "40 15", 'T', "Anfahrweg", "40 10", 3},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Orders, ComposedCutRun, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<TOrder>& info) { return std::string(info.param.name); });

// The same steps with a tool too slow for dialect 58's feed word (whole
// mm/s): its XY feed, or its Z feed, of 0.04 m/min would be written 50 %
// off. Passes, a tab and a lead (arcs, or a ramp that descends along the
// contour) change nothing of that: the output is refused with message 5210
// and no program is written.
TEST(ComposedCutRunSlowFeeds, TabsAndLeadsOnASlowToolAreRefusedWith5210AndNothingIsWritten) {
  struct TSlowCase {
    TOrder order;
    bool slowXY;  // else the Z feed is the slow one
  };
  const TSlowCase cases[] = {
      {{"PTL", "40 15", 0, ""}, true},
      {{"LTP", "40 15", 0, ""}, false},
      {{"PL_RampLead", "40 15", 0, "", "20 0", 3}, false},
      {{"LTP_RampLead", "40 15", 0, "", "20 0", 3}, true},
  };
  for (const TSlowCase& c : cases) {
    SCOPED_TRACE(std::string(c.order.name) + (c.slowXY ? ", slow XY feed" : ", slow Z feed"));
    TempFolder home;
    CopyShippedFiles(home.Path());
    std::string tools = ToolTableFile();
    TToolRecord first;
    std::memcpy(&first, tools.data() + sizeof(TFileNote), sizeof first);
    (c.slowXY ? first.feedXY : first.feedZ) = 0.04f;
    std::memcpy(tools.data() + sizeof(TFileNote), &first, sizeof first);
    WriteFile(home.Path() / "FRAESER.WZB", tools);
    const TRunResult run =
        RunHeadless(home, SessionScript(c.order), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    // The steps were taken: layer 16 holds the tab's 3D points.
    const std::string layer = ReadFile(home.Path() / "Layer16.TMP");
    int raised = 0;
    for (size_t at = 0; at + 13 <= layer.size(); at += 13) raised += uint8_t(layer[at]) == 12;
    EXPECT_GT(raised, 0) << "no tab in layer 16";
    const std::vector<std::string> boxes = MessageBoxLines(transcript);
    ASSERT_EQ(boxes.size(), 1u) << transcript;
    EXPECT_NE(boxes[0].find("Vorschub zu klein für dieses NC-Format"), std::string::npos) << boxes[0];
    EXPECT_FALSE(fs::exists(home.Path() / "D58.NC") && fs::file_size(home.Path() / "D58.NC") > 0)
        << ReadFile(home.Path() / "D58.NC");
  }
}

// Two contours cut in passes, then tabs on every contour of the layer at
// once ("Haltestege" method 3, width 1, height 1): rectangle A as above and
// B (30 x 20 at x 60) through one "Fräsweg" into layer 16, "Spantiefen" as
// above, with or without a lead on A after the passes (picked at (40, 15)),
// then the tab form with method 3. Each contour's tab is the last 4 mm of
// its path, ending at its start, or on A with the lead where the loop ends,
// at the lead's attach point; it stands on every pass below its top. The
// program cuts A, then B: each part is judged by the composed check against
// its own outline.
std::string WholeLayerTabsScript(bool leadOnA) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += LayerBar(0) + kRectangleDxDy + Typed("0 0") + Typed("40 30") + kRectangleDxDy + Typed("60 0") + Typed("30 20");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + LayerBar(16);
  s += Passes(false);
  if (leadOnA) s += Lead(2, "40 15", false, false);
  // Width kept, height 1, the method list down to line 3, confirmed.
  s += kHoldingTabs + Key("Enter") + Typed("1") + Key("Down") + Key("Down") + Key("F1");
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + kOutput + kAllFormats + kDinIso + kDialectPageDown +
       kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk + "text D58\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  return s + "close\n" + Pause(300);
}

TComposedCutJob RectangleJob(double x, double w, double h, TTabStretch tab) {
  TComposedCutJob job;
  job.outline = {{x, 0}, {x + w, 0}, {x + w, h}, {x, h}, {x, 0}};
  job.surfaceZ = 0;
  job.finalZ = -2;
  job.passDepth = 0.5;
  job.feedZ = 83;
  job.tabs.push_back(tab);
  return job;
}

double OutlineDistance(const TCutMove& m, const std::vector<TPlanePoint>& outline) {
  double d = 1e30;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const TPlanePoint a = outline[i], b = outline[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((m.x - a.x) * dx + (m.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    d = std::min(d, std::hypot(m.x - a.x - t * dx, m.y - a.y - t * dy));
  }
  return d;
}

class ComposedCutRunWholeLayer : public ::testing::TestWithParam<bool> {};

TEST_P(ComposedCutRunWholeLayer, TabsOnEveryContourAfterPassesStandOnEveryPassBelowThem) {
  const bool leadOnA = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "FRAESER.WZB", ToolTableFile());
  const TRunResult run =
      RunHeadless(home, WholeLayerTabsScript(leadOnA), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_TRUE(MessageBoxLines(transcript).empty()) << transcript;
  const TCutMoveRead read = ReadCutMoves(home.Path() / "D58.NC");
  ASSERT_EQ(read.exitCode, 0) << read.out;
  // The tabs end at each contour's start, (0, 0) and (60, 0), reached along its left side.
  TComposedCutJob a = RectangleJob(0, 40, 30, {{0, 4}, {0, 0}, -1.0});
  if (leadOnA) {
    // The loop runs from the attach point round to it: (40, 15), (40, 30) ... (40, 0), (40, 15).
    a.tabs = {{{40, 11}, {40, 15}, -1.0}};
    a.leads = {{40, 15}};
    a.leadOnEveryLevel = true;
    a.leadReach = 6.5;  // the arc's diameter and a little
  }
  const TComposedCutJob b = RectangleJob(60, 30, 20, {{60, 4}, {60, 0}, -1.0});
  // A's part ends with the last rapid before the first cut on B.
  size_t split = read.moves.size();
  for (size_t i = 0; i < read.moves.size(); ++i) {
    const TCutMove& m = read.moves[i];
    if (m.motion != "G0" && m.z < -0.002 && OutlineDistance(m, b.outline) <= 0.002) {
      split = i;
      break;
    }
  }
  // Back over the cuts that lead there and the rapids that position the tool for them.
  while (split > 0 && split < read.moves.size() && read.moves[split - 1].motion != "G0") --split;
  while (split > 0 && split < read.moves.size() && read.moves[split - 1].motion == "G0") --split;
  ASSERT_GT(split, 8u) << ReadFile(home.Path() / "D58.NC");
  ASSERT_LT(split + 8, read.moves.size()) << ReadFile(home.Path() / "D58.NC");
  const std::vector<TCutMove> partA(read.moves.begin(), read.moves.begin() + long(split));
  const std::vector<TCutMove> partB(read.moves.begin() + long(split), read.moves.end());
  for (const auto& [name, part, job] : {std::tuple{"A", partA, a}, std::tuple{"B", partB, b}}) {
    std::string all;
    for (const std::string& f : CheckComposedCut(part, job)) all += f + "\n";
    EXPECT_EQ(all, "") << name << "\n" << ReadFile(home.Path() / "D58.NC");
  }
}

INSTANTIATE_TEST_SUITE_P(Leads, ComposedCutRunWholeLayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LeadOnA" : "NoLead");
                         });

}  // namespace

}  // namespace composed_cut_run_test
