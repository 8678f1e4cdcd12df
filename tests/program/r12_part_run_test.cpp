// A whole part made through the real menus, headless, and cut with depth
// passes, holding tabs and a lead move on its outside path in every order
// the menus allow.
//
// The part (made once, its program folder copied for each order): a tool
// table is loaded (place 0: end mill, tip radius 1.5, depth 4, Z feed 0.5,
// station 1; place 1: drill, depth 5, 3000 rpm, Z feed 0.3, station 3;
// place 2: end mill, depth 3, Z feed 0.4, station 4). In layer 2 an 80 x 50
// rectangle at (10, 20) gets its four corners rounded to r 5 ("Punkte >
// Ecken abrunden"), is compensated 1.5 mm outside ("Fräsen >
// Radiuskorrektur", original dropped) and made a path by "Fräsweg" (tool 0,
// layer 16). In layer 1 a 24 x 18 pocket and a 30 x 8 slot become sunken
// clearings in layer 17 by "Fräsen > Konturversatz" (tool 2). In layer 0
// two circles become drill points ("Punkte > Durch Bohrpunkt") and a bolt
// circle of six holes on 16 mm about (64, 45) is made by "Fräsen > Bohrbild
// > Lochkreis" with the drill, pecked 2 mm a pass.
//
// Then, on layer 16, in the order of the case:
//   P "Spantiefen": 1 mm a pass (4 passes), ramp 15 degrees;
//   T "Haltestege": width 3, height 1, picked at the middle of each side
//     (each tab's raised stretch of 3 + 2 x 1.5 mm ends at its pick, its
//     top at Z -3);
//   L "Anfahrbewegung": arcs in and out (radius 3), picked at (30, 18.5).
// "Direkt fräsen" writes layers 0, 16 and 17 in dialect 0 (DIN/ISO). The
// program is read back as a control runs it (gcode-toolpath): the outline
// tool's moves must keep every rule of the composed check against the
// compensated path as "Fräsweg" made it (arcs included) with the steps the
// menus took; a step the menus refuse shows its numbered message, and the
// program then holds the part without it (a trace of the refused step
// would break the check). On the same program the holes go to the drill's
// depth at its Z feed and speed, and every descent into the pocket and the
// slot sinks no faster than the end mill's Z feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/composed_cut_check.h"
#include "support/program_runner.h"

namespace r12_part_run_test {

namespace {

using namespace torvtest;
using script::SideLine;
using namespace millingrun;

// --- the tools --------------------------------------------------------------------------------

constexpr float kOutlineDepth = 4, kOutlineFeedZ = 0.5f;
constexpr float kDrillDepth = 5, kDrillFeedZ = 0.3f, kDrillSpeed = 3000;
constexpr float kMillFeedZ = 0.4f;
constexpr int kOutlineStation = 1, kDrillStation = 3, kMillStation = 4;

std::string ToolTable() {
  std::string bytes = ToolTableFile();
  const TToolRecord tools[3] = {
      MakeFedTool("Schaftfraeser 3 mm", 2, kOutlineStation, kOutlineDepth, kOutlineFeedZ, 4, 12000),
      MakeFedTool("Bohrer 3", 2, kDrillStation, kDrillDepth, kDrillFeedZ, 5, kDrillSpeed),
      MakeFedTool("Fraeser 3", 2, kMillStation, 3, kMillFeedZ, 4, 12000)};
  for (size_t k = 0; k < 3; ++k)
    std::memcpy(bytes.data() + sizeof(TFileNote) + k * sizeof(TToolRecord), &tools[k], sizeof(TToolRecord));
  return bytes;
}

// --- the part ------------------------------------------------------------------------------------

// The view of a fresh drawing on 1024 x 768: 0.1445 mm per pixel, world
// (37.572, 66.763) at pixel (300, 300).
constexpr double kMmPerPixel = 0.14450867652893065, kX300 = 37.5722541809082, kY300 = 66.76300811767578;
TPixel At(double x, double y) {
  return {int(std::lround(300 + (x - kX300) / kMmPerPixel)), int(std::lround(300 - (y - kY300) / kMmPerPixel))};
}

constexpr int kCircleCentre = 18, kRectangleDxDy = 23;
std::string Rectangle(const char* corner, const char* size) {
  return Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Typed(corner) + Typed(size);
}

const std::string kRoundCorners = Click(220, 8) + Click(260, PopupLine(18));  // "Punkte > Ecken abrunden"
const std::string kDrillPoint = Click(220, 8) + Click(260, PopupLine(16));    // "Punkte > Durch Bohrpunkt"
const std::string kBoltCircle = Click(331, 8) + Click(360, 316) + Click(620, 342);  // "Fräsen > Bohrbild", "Lochkreis"
const std::string kContourOffset = Click(331, 8) + Click(370, 418);           // "Fräsen > Konturversatz"
// The compensation popup's lines: width, "Original behalten" (toggled to
// drop the original), "Ausführen".
const std::string kCompensationWidth = Click(440, 83), kDropOriginal = Click(440, 146), kRun = Click(440, 167);

constexpr double kX0 = 10, kY0 = 20, kX1 = 90, kY1 = 70, kOutside = 1.5;
const TPt kDrillPoints[2] = {{84, 28}, {84, 62}};
constexpr double kCircleX = 64, kCircleY = 45, kCircleDiameter = 16;
constexpr int kCircleHoles = 6;
constexpr double kPerPass = 2;
struct TBox {
  double x0, y0, x1, y1;
  bool Holds(double x, double y) const { return x >= x0 - 0.01 && x <= x1 + 0.01 && y >= y0 - 0.01 && y <= y1 + 0.01; }
};
const TBox kPocket{16, 26, 40, 44}, kSlot{50, 56, 80, 64};

std::string PartScript() {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // The outline: rounded, compensated outside, made a path into layer 16.
  s += LayerBar(2) + Rectangle("10 20", "80 50");
  s += kRoundCorners + Typed("5") + Key("F1");
  for (const TPt& c : {TPt{kX0, kY0}, TPt{kX1, kY0}, TPt{kX1, kY1}, TPt{kX0, kY1}}) {
    const TPixel p = At(c.x, c.y);
    s += Click(p.x, p.y);
  }
  s += Click(500, 450, "right");
  s += kSelectAll + kCompensation + kCompensationWidth + Typed("1.5") + kDropOriginal + kRun;
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1");
  // The pocket and the slot: the end mill, layer 17, "vertieft", clearing kept.
  s += LayerBar(1) + Rectangle("16 26", "24 18") + Rectangle("50 56", "30 8");
  s += kSelectAll + kContourOffset + Typed("2") + Typed("17") + ChooseNext(1) + Key("Enter") + Key("F1");
  // Two circles made drill points; the bolt circle with the drill (F2 opens
  // the tool dialog: PgDn to the drill, 2 mm a pass, retract 10).
  s += LayerBar(0) + Click(115, 8) + Key("Esc");
  for (const char* centre : {"84 28", "84 62"}) s += SideLine(kCircleCentre) + Typed(centre) + Typed("2");
  for (const TPt& p : kDrillPoints) {
    const TPixel onCircle = At(p.x - 2, p.y);
    s += kDrillPoint + Click(onCircle.x, onCircle.y);
  }
  s += kBoltCircle + Typed("64 45") + Key("F2") + Key("PgDn") + Click(300, 473) + Typed("2") + Typed("10") +
       Click(985, 96);
  s += Key("Enter") + Key("Enter") + Typed("3") + Typed("6") + Typed("0") + Typed("16") + Key("F1");
  return s + "close\n" + Pause(300);
}

// --- the steps -----------------------------------------------------------------------------------

// The tabs' picks, the middle of each side of the path, and the lead's.
const TPt kTabPicks[4] = {{50, kY0 - kOutside}, {kX1 + kOutside, 45}, {50, kY1 + kOutside},
                          {kX0 - kOutside, 45}};
const TPt kLeadPick{30, kY0 - kOutside};
constexpr double kTabWidth = 3, kTabHeight = 1, kTipRadius = 1.5;

std::string Point(TPt p) {
  char text[40];
  std::snprintf(text, sizeof text, "%g %g", p.x, p.y);
  return text;
}

// On a path with 3D points (a tab) passes and a lead first ask whether to
// keep them: "Behalten". The menus take every order here (the lead is picked
// away from the tabs); a refusal would show a box the check below names.
const std::string kKeep3DPoints = Click(441, 457);

std::string Steps(const std::string& order) {
  std::string s;
  bool tab = false;
  for (char step : order) {
    if (step == 'P') {
      s += kCuttingDepth + (tab ? kKeep3DPoints : "") + Key("Enter") + Typed("1") + Typed("15") + "text J\n" +
           Pause(50) + Key("F1");
    } else if (step == 'T') {
      s += kHoldingTabs + Typed(std::to_string(int(kTabWidth))) + Typed(std::to_string(int(kTabHeight))) + Key("F1");
      for (const TPt& p : kTabPicks) s += Typed(Point(p));
      s += Key("Esc");
      tab = true;
    } else {
      s += kLeadMoves + Key("Down") + Key("Enter") + Key("Up") + Key("Enter") + Typed(Point(kLeadPick)) +
           (tab ? kKeep3DPoints : "") + Key("Esc");
    }
  }
  return s;
}

std::string DosPath(const std::filesystem::path& p) {
  std::string s = "Z:" + p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// The order's steps on layer 16, then "Direkt fräsen" of layers 0, 16 and
// 17 in dialect 0 into the program folder of the run (named in full: the
// output folder of the settings is the part's).
std::string OrderScript(const std::string& order, const std::filesystem::path& home) {
  std::string s = StartScript() + "wait 10\n" + LayerBar(16) + Steps(order);
  s += kDirectMilling + Click(850, 58) + Click(850, 78) + kOutput + Click(965, 166) + Click(920, 591) + DialectRow(0) +
       kDialectOk;
  s += "text " + DosPath(home / "R12") + "\n" + Pause(50) + Key("Enter") + Answer("Enter") + Key("Esc") + Key("Esc");
  return s + "close\n" + Pause(300);
}

// --- what the menus took -------------------------------------------------------------------------

// The message boxes that refuse a tab or a lead (their numbers in the
// comments).
const char* const kTabRefusals[] = {"Haltesteg wird nicht gesetzt.",           // 7401
                                    "Haltesteg läge auf dem Anfahrweg.",       // 7405
                                    "Kontur ist nicht geschlossen",             // 1508
                                    "Kontur zu kurz für einen Haltesteg",       // 2361
                                    "3D-Punkt im Stegbereich: kein Steg"};      // 2362
const char* const kLeadRefusals[] = {"Anfahrweg läge nur auf einer Zustellung",  // 7053
                                     "Anfahrbewegung wird nicht gesetzt.",       // 7402
                                     "der Steg würde durchgefräst."};            // 7404

bool Shows(const std::vector<std::string>& boxes, const char* text) {
  for (const std::string& box : boxes)
    if (box.find(text) != std::string::npos) return true;
  return false;
}

// The outline as "Fräsweg" made it: the points of the one block of layer 16.
std::vector<TPlanePoint> PathOfLayer16(const std::filesystem::path& home) {
  const std::string bytes = ReadFile(home / "Layer16.TMP");
  std::vector<TPlanePoint> path;
  for (const TFileRecord& r : ParseRecords(bytes, 0, bytes.size()))
    if (r.type == 10 || r.type == 11) path.push_back({r.x, r.y});
  return path;
}

// The tab stretch that ends at the pick on a side of the path: 3 + 2 x 1.5
// long, back along the direction of travel.
TTabStretch TabStretch(TPt pick, double dx, double dy) {
  const double length = kTabWidth + 2 * kTipRadius;
  return {{pick.x - dx * length, pick.y - dy * length}, {pick.x, pick.y}, -(kOutlineDepth - kTabHeight)};
}

// --- the runs ------------------------------------------------------------------------------------

struct TOrderRun {
  std::string transcript;
  std::vector<std::string> boxes;
  std::string program;
  TCutMoveRead cut;             // the moves with feed and spindle
  std::vector<TToolMove> tools;  // the same moves with their tool
};

class R12PartRun : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    part_ = std::make_unique<TempFolder>();
    CopyShippedFiles(part_->Path());
    WriteFile(part_->Path() / "FRAESER.WZB", ToolTable());
    partRun_ = RunHeadless(*part_, PartScript(), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    path_ = PathOfLayer16(part_->Path());
  }
  static void TearDownTestSuite() { part_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(partRun_.finished);
    ASSERT_EQ(partRun_.exitCode, 0);
    ASSERT_GT(path_.size(), 20u) << "the outline's path";
  }

  // The part's folder copied, the order's steps and the output run there.
  static TOrderRun Run(const std::string& order, const TempFolder& home) {
    std::filesystem::copy(part_->Path(), home.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(home.Path() / "transcript.txt");
    TOrderRun r;
    const TRunResult run =
        RunHeadless(home, OrderScript(order, home.Path()), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    r.transcript = ReadFile(home.Path() / "transcript.txt");
    r.boxes = MessageBoxLines(r.transcript);
    r.program = ReadFile(home.Path() / "R12.TXT");
    r.cut = ReadCutMoves(home.Path() / "R12.TXT");
    TToolMoveRead tools = ReadProgramMoves(home.Path() / "R12.TXT");
    EXPECT_EQ(tools.exitCode, 0) << tools.out;
    r.tools = std::move(tools.moves);
    return r;
  }

  static inline std::unique_ptr<TempFolder> part_;
  static inline TRunResult partRun_;
  static inline std::vector<TPlanePoint> path_;
};

TEST_P(R12PartRun, TheOutlineKeepsEveryStepOrTheStepIsRefusedAndTheHolesAndPocketsStayRight) {
  const std::string order = GetParam();
  TempFolder home;
  const TOrderRun run = Run(order, home);
  ASSERT_EQ(run.cut.exitCode, 0) << run.cut.out << run.transcript;
  ASSERT_EQ(run.cut.moves.size(), run.tools.size()) << "both readers see the same moves";
  ASSERT_GT(run.cut.moves.size(), 50u) << run.program << run.transcript;

  // The steps the menus took: a refused one shows its message.
  const bool passes = order.find('P') != std::string::npos;
  bool tabRefused = false, leadRefused = false;
  for (const char* text : kTabRefusals) tabRefused = tabRefused || Shows(run.boxes, text);
  for (const char* text : kLeadRefusals) leadRefused = leadRefused || Shows(run.boxes, text);
  const bool tab = order.find('T') != std::string::npos && !tabRefused;
  const bool lead = order.find('L') != std::string::npos && !leadRefused;
  EXPECT_FALSE(tabRefused && order.find('T') == std::string::npos) << run.transcript;
  EXPECT_FALSE(leadRefused && order.find('L') == std::string::npos) << run.transcript;
  // On this part every order composes: passes, tabs and lead all stay.
  EXPECT_FALSE(tabRefused || leadRefused) << run.transcript;
  for (const std::string& box : run.boxes) {
    bool known = false;
    for (const char* text : kTabRefusals) known = known || box.find(text) != std::string::npos;
    for (const char* text : kLeadRefusals) known = known || box.find(text) != std::string::npos;
    EXPECT_TRUE(known) << "a box that refuses no step: " << box;
  }

  // The outline tool's moves against the composed check.
  std::vector<TCutMove> outline;
  for (size_t i = 0; i < run.cut.moves.size(); ++i)
    if (run.tools[i].tool == kOutlineStation) outline.push_back(run.cut.moves[i]);
  TComposedCutJob job;
  job.outline = path_;
  job.surfaceZ = 0;
  job.finalZ = -kOutlineDepth;
  job.passDepth = passes ? 1 : kOutlineDepth;
  job.feedZ = kOutlineFeedZ * 1000;  // dialect 0 writes mm/min
  // The writer fits arcs through the path's points within the arc tolerance
  // of the settings (0.01 mm): the chords between them stand that far off.
  job.arcTolerance = 0.012;
  if (tab) {
    job.tabs = {TabStretch(kTabPicks[0], 1, 0), TabStretch(kTabPicks[1], 0, 1), TabStretch(kTabPicks[2], -1, 0),
                TabStretch(kTabPicks[3], 0, -1)};
  }
  if (lead) {
    job.leads.push_back({kLeadPick.x, kLeadPick.y});
    job.leadOnEveryLevel = passes && order.find('L') < order.find('P');
    job.leadReach = 6.5;  // the arc's diameter and a little
  }
  const std::vector<std::string> faults = CheckComposedCut(outline, job);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all << run.program << run.transcript;

  // The drill: each hole to the drill's depth at its Z feed, at its speed.
  std::vector<TPt> holes(std::begin(kDrillPoints), std::end(kDrillPoints));
  for (int k = 0; k < kCircleHoles; ++k) {
    const double a = k * 2 * M_PI / kCircleHoles;
    holes.push_back({kCircleX + kCircleDiameter / 2 * std::cos(a), kCircleY + kCircleDiameter / 2 * std::sin(a)});
  }
  for (const TPt& h : holes) {
    double deepest = 0;
    for (size_t i = 0; i < run.cut.moves.size(); ++i) {
      const TCutMove& m = run.cut.moves[i];
      if (run.tools[i].tool != kDrillStation || std::hypot(m.x - h.x, m.y - h.y) > 0.01 || m.z >= 0) continue;
      EXPECT_NEAR(m.feed, kDrillFeedZ * 1000, 0.5) << "into the hole at " << h.x << " " << h.y << " to " << m.z;
      EXPECT_TRUE(m.spindleOn);
      deepest = std::min(deepest, m.z);
    }
    EXPECT_NEAR(deepest, -kDrillDepth, 0.001) << "the hole at " << h.x << " " << h.y;
  }
  static const std::regex kDrillChange("T" + std::to_string(kDrillStation) + R"( M6\r?\n(?:N\d+ )?S(\d+) M3)");
  std::smatch speed;
  ASSERT_TRUE(std::regex_search(run.program, speed, kDrillChange)) << run.program;
  EXPECT_EQ(std::stod(speed[1]), kDrillSpeed);

  // The pocket and the slot: every descent into the material sinks no
  // faster than the end mill's Z feed, whatever its slope.
  int descents = 0, cuts = 0;
  for (size_t i = 1; i < run.cut.moves.size(); ++i) {
    const TCutMove &from = run.cut.moves[i - 1], &m = run.cut.moves[i];
    if (run.tools[i].tool != kMillStation || !(kPocket.Holds(m.x, m.y) || kSlot.Holds(m.x, m.y))) continue;
    cuts += m.motion != "G0" && m.z < 0;
    if (m.motion == "G0" || m.z >= 0 || !(m.z < from.z - 0.001)) continue;
    ++descents;
    const double dz = from.z - m.z;
    const double run3 = std::sqrt((m.x - from.x) * (m.x - from.x) + (m.y - from.y) * (m.y - from.y) + dz * dz);
    const double sink = m.feed * dz / run3;
    EXPECT_LE(sink, kMillFeedZ * 1000 + 0.5) << "sinks at " << sink << " mm/min to " << m.x << " " << m.y << " " << m.z;
  }
  EXPECT_GE(descents, 2) << "the pocket and the slot are entered";
  EXPECT_GT(cuts, 16) << "the pocket and the slot are cleared";
}

// The five orders a user tried first and three more: each pair both ways,
// and all three as the menus list them.
INSTANTIATE_TEST_SUITE_P(Orders, R12PartRun, ::testing::Values("P", "TP", "LP", "PL", "PT", "TL", "LT", "PTL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

}  // namespace r12_part_run_test
