// Holes, a pecked bolt circle and two pockets through the real menus,
// headless. A tool table with a drill (place 1: depth 5, 3000 rpm, Z feed
// 0.3, XY feed 5) and an end mill (place 2: depth 3, 12000 rpm, Z feed 0.4,
// XY feed 4) is loaded. A 24 x 18 rectangle typed in layer 1 becomes a
// pocket by "Fräsen > Konturversatz" (end mill, layer 16, sunken); another
// in layer 2 gets "Tasche" by "Bahnen > Fräseigenschaften". Two circles
// typed in layer 0 become drill points by "Punkte > Durch Bohrpunkt".
// "Fräsen > Bohrbild > Lochkreis" about (30, 40) opens its form; F2 opens
// the tool dialog, where the drill gets 2 mm per pass and a retract of
// 10 mm and is taken; six holes of 3 mm on a circle of 30 go into layer 0,
// behind the drill points. "Direkt fräsen" writes layers 0, 2 and 16 in
// dialect 0 (DIN/ISO); gcode-toolpath reads the program back with the feed
// of every move. The drill points are drilled to the drill's depth at its Z
// feed and speed (they stand ahead of the drill's header in layer 0); every
// peck of the bolt circle leaves the hole above the surface before the
// next; the plunges into the first pocket run at the end mill's Z feed, and
// no ramp into the second sinks faster than that.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/composed_cut_check.h"
#include "support/program_runner.h"

namespace drilling_run_test {

namespace {

using namespace torvtest;
using script::SideLine;
using namespace millingrun;

// The drill and the end mill of the table (feeds in m/min; the program
// writes them in mm/min).
constexpr float kDrillDepth = 5, kDrillFeedZ = 0.3f, kDrillFeedXY = 5, kDrillSpeed = 3000;
constexpr float kMillDepth = 3, kMillFeedZ = 0.4f, kMillFeedXY = 4, kMillSpeed = 12000;
constexpr float kPerPass = 2, kRetract = 10;

// The view of a fresh drawing on 1024 x 768: 0.1445 mm per pixel, world
// (37.572, 66.763) at pixel (300, 300).
constexpr double kMmPerPixel = 0.14450867652893065, kX300 = 37.5722541809082, kY300 = 66.76300811767578;
TPixel At(double x, double y) {
  return {int(std::lround(300 + (x - kX300) / kMmPerPixel)), int(std::lround(300 - (y - kY300) / kMmPerPixel))};
}

constexpr int kCircleCentre = 18, kRectangleDxDy = 23;

const std::string kDrillPoint = Click(220, 8) + Click(260, 282);       // "Punkte > Durch Bohrpunkt"
const std::string kBoltCircle = Click(331, 8) + Click(360, 316) + Click(620, 342);  // "Fräsen > Bohrbild", "Lochkreis"
const std::string kContourOffset = Click(331, 8) + Click(370, 418);   // "Fräsen > Konturversatz"
const std::string kMarkContours = Click(64, 8) + Click(100, 27);      // "Markieren > Markieren"
const std::string kProperties = Click(372, 8) + Click(410, 95);       // "Bahnen > Fräseigenschaften"
// The tool dialog: the line of the depth per pass, and its OK button.
const std::string kPerPassLine = Click(300, 473);
const std::string kToolDialogOk = Click(985, 96);

const TPt kPoints[2] = {{20, 80}, {80, 80}};
constexpr double kCircleX = 30, kCircleY = 40, kCircleRadius = 15;
constexpr int kCircleHoles = 6;
constexpr double kPocketX0 = 60, kPocketY0 = 20, kPocketX1 = 84, kPocketY1 = 38;
constexpr double kRampPocketX0 = 60, kRampPocketY0 = 50, kRampPocketX1 = 84, kRampPocketY1 = 68;

std::string ToolTable() {
  std::string bytes = ToolTableFile();
  const TToolRecord drill = MakeFedTool("Bohrer 3", 2, 3, kDrillDepth, kDrillFeedZ, kDrillFeedXY, kDrillSpeed);
  const TToolRecord mill = MakeFedTool("Fraeser 3", 4, 4, kMillDepth, kMillFeedZ, kMillFeedXY, kMillSpeed);
  const size_t place1 = sizeof(TFileNote) + sizeof(TToolRecord);
  std::memcpy(bytes.data() + place1, &drill, sizeof drill);
  std::memcpy(bytes.data() + place1 + sizeof(TToolRecord), &mill, sizeof mill);
  return bytes;
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // The pocket: a rectangle in layer 1, all marked; the short form with the
  // end mill, layer 16 kept, "vertieft", clearing kept.
  s += LayerBar(1) + Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Typed("60 20") + Typed("24 18");
  s += kSelectAll + kContourOffset + Typed("2") + Key("Enter") + ChooseNext(1) + Key("Enter") + Key("F1");
  // The second pocket: a rectangle in layer 2 marked "Tasche" by "Bahnen >
  // Fräseigenschaften"; the layer's tool (the end mill) clears it, entered
  // by ramps.
  s += LayerBar(2) + Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Typed("60 50") + Typed("24 18");
  const TPixel edge = At(kRampPocketX0, (kRampPocketY0 + kRampPocketY1) / 2);
  s += kMarkContours + Click(edge.x, edge.y) + Click(edge.x, edge.y, "right") + Key("Esc");
  s += kProperties + Click(680, 100 + 21 * 2 + 8);
  // Two circles in layer 0 turned into drill points.
  s += LayerBar(0) + Click(115, 8) + Key("Esc");
  for (const char* centre : {"20 80", "80 80"}) s += SideLine(kCircleCentre) + Typed(centre) + Typed("3");
  for (const TPt& p : kPoints) {
    const TPixel onCircle = At(p.x - 3, p.y);
    s += kDrillPoint + Click(onCircle.x, onCircle.y);
  }
  s += Shot(home, "points.png");
  // The bolt circle: F2 in its form opens the tool dialog, PgDn goes to the
  // drill, whose pecking is set there and which the form then takes; layer
  // 0 kept.
  s += kBoltCircle + Typed("30 40") + Shot(home, "form.png") + Key("F2") + Key("PgDn") + Shot(home, "tool.png") +
       kPerPassLine + Typed(std::to_string(int(kPerPass))) + Typed(std::to_string(int(kRetract))) + kToolDialogOk;
  s += Key("Enter") + Key("Enter") + Typed("3") + Typed("6") + Typed("0") + Typed("30") + Shot(home, "circle.png") +
       Key("F1");
  // "Direkt fräsen": layers 0, 2 and 16, DIN/ISO, dialect 0.
  s += kDirectMilling + Click(580, 98) + Click(850, 58) + Click(812, 25) + Click(965, 166) + Click(920, 591);
  s += Click(400, 96 + 8) + Click(690, 312);
  s += "text HOLES\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
  return s + "close\n" + Pause(300);
}

// A move of the program with the feed it runs at (F in mm/min, modal; 0
// before the first F word).
struct TFedMove {
  std::string motion;
  double x = 0, y = 0, z = 0, f = 0;
};

std::vector<TFedMove> ReadFedMoves(const std::filesystem::path& program) {
  const torvtest::TCutMoveRead read = torvtest::ReadCutMoves(program);
  EXPECT_EQ(read.exitCode, 0) << read.out;
  std::vector<TFedMove> moves;
  for (const torvtest::TCutMove& m : read.moves) moves.push_back({m.motion, m.x, m.y, m.z, m.feed});
  return moves;
}

bool At(const TFedMove& m, TPt p) { return std::hypot(m.x - p.x, m.y - p.y) < 0.01; }

TPt CircleHole(int k) {
  const double a = k * 2 * M_PI / kCircleHoles;
  return {kCircleX + kCircleRadius * std::cos(a), kCircleY + kCircleRadius * std::sin(a)};
}

bool InPocket(const TFedMove& m) {
  return m.x >= kPocketX0 - 0.01 && m.x <= kPocketX1 + 0.01 && m.y >= kPocketY0 - 0.01 && m.y <= kPocketY1 + 0.01;
}

bool InRampPocket(const TFedMove& m) {
  return m.x >= kRampPocketX0 - 0.01 && m.x <= kRampPocketX1 + 0.01 && m.y >= kRampPocketY0 - 0.01 &&
         m.y <= kRampPocketY1 + 0.01;
}

// How fast the move sinks, mm/min: its feed times the share of its length
// that goes down; 0 for a move that does not go down into the material.
double SinkRate(const TFedMove& from, const TFedMove& m) {
  const double dz = from.z - m.z;
  if (m.motion == "G0" || m.z >= 0 || dz <= 0.001) return 0;
  return m.f * dz / std::sqrt((m.x - from.x) * (m.x - from.x) + (m.y - from.y) * (m.y - from.y) + dz * dz);
}

class DrillingRun : public TSessionOnce<DrillingRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTable(), SessionScript);
    moves_ = ReadFedMoves(home_->Path() / "HOLES.TXT");
  }
  static inline std::vector<TFedMove> moves_;
};

TEST_F(DrillingRun, TheDrillPointsAreDrilledAtTheDrillsDepthZFeedAndSpeed) {
  ASSERT_GT(moves_.size(), 20u);
  for (const TPt& p : kPoints) {
    int plunges = 0;
    for (const TFedMove& m : moves_) {
      if (!At(m, p) || m.motion == "G0" || m.z >= 0) continue;
      EXPECT_NEAR(m.z, -kDrillDepth, 0.001) << "the drill's depth at " << p.x << " " << p.y;
      EXPECT_NEAR(m.f, kDrillFeedZ * 1000, 0.5) << "the drill's Z feed at " << p.x << " " << p.y;
      ++plunges;
    }
    EXPECT_EQ(plunges, 1) << "one plunge at " << p.x << " " << p.y;
  }
  // Only the tools' speeds are written (and the stop, S0).
  const std::string program = ReadFile(home_->Path() / "HOLES.TXT");
  std::set<double> speeds;
  static const std::regex kSpeed(R"((?:^| )S([0-9.]+))");
  for (const std::string& line : ProgramLines(program))
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kSpeed); it != std::sregex_iterator(); ++it)
      speeds.insert(std::stod((*it)[1]));
  EXPECT_EQ(speeds, (std::set<double>{0, kDrillSpeed, kMillSpeed})) << program;
  for (const TFedMove& m : moves_) EXPECT_GE(m.z, -kDrillDepth - 0.001) << "below every tool's depth";
}

TEST_F(DrillingRun, EveryPeckOfTheBoltCircleLeavesTheHoleAboveTheSurface) {
  for (int k = 0; k < kCircleHoles; ++k) {
    const TPt hole = CircleHole(k);
    SCOPED_TRACE(k);
    // The depths the pecks reach, and whether the tool stood above the
    // surface between each two.
    std::vector<double> bottoms;
    bool above = true;
    for (size_t i = 1; i < moves_.size(); ++i) {
      const TFedMove &from = moves_[i - 1], &m = moves_[i];
      if (!At(m, hole)) continue;
      if (m.z > 0) above = true;
      if (m.motion == "G0" || m.z >= 0 || !(m.z < from.z)) continue;
      EXPECT_TRUE(At(from, hole)) << "a straight plunge";
      EXPECT_NEAR(m.f, kDrillFeedZ * 1000, 0.5) << "into the hole at the drill's Z feed, to " << m.z;
      if (from.z < 0) continue;  // goes on down from inside the hole
      EXPECT_TRUE(above) << "a peck to " << m.z << " without leaving the hole";
      above = false;
      bottoms.push_back(m.z);
    }
    EXPECT_EQ(bottoms, (std::vector<double>{-kPerPass, -2 * kPerPass, -kDrillDepth})) << "pecks of 2 to the depth";
  }
}

TEST_F(DrillingRun, ThePocketIsEnteredByStraightPlungesAtTheEndMillsZFeed) {
  int plunges = 0;
  for (size_t i = 1; i < moves_.size(); ++i) {
    const TFedMove &from = moves_[i - 1], &m = moves_[i];
    if (!InPocket(m) || m.motion == "G0" || m.z >= 0 || !(m.z < from.z - 0.001)) continue;
    const bool straight = std::hypot(m.x - from.x, m.y - from.y) < 0.001;
    EXPECT_TRUE(straight) << "the pocket has no ramp: a plunge from " << from.x << " " << from.y;
    EXPECT_NEAR(m.z, -kMillDepth, 0.001);
    EXPECT_NEAR(m.f, kMillFeedZ * 1000, 0.5) << "a plunge at " << m.x << " " << m.y << " not at the Z feed";
    ++plunges;
  }
  EXPECT_GE(plunges, 2) << "the clearing and the outline";
  int cuts = 0;
  for (const TFedMove& m : moves_)
    if (InPocket(m) && m.motion == "G1" && std::fabs(m.z + kMillDepth) < 0.001) ++cuts;
  EXPECT_GT(cuts, 8) << "the pocket is cleared";
}

// The marked pocket is entered by ramps (its clearing and its outline);
// none sinks faster than the end mill's Z feed, however steep.
TEST_F(DrillingRun, ThePocketsRampsSinkNoFasterThanTheZFeed) {
  int ramps = 0, cuts = 0;
  for (size_t i = 1; i < moves_.size(); ++i) {
    const TFedMove &from = moves_[i - 1], &m = moves_[i];
    if (!InRampPocket(m)) continue;
    cuts += m.motion == "G1" && std::fabs(m.z + kMillDepth) < 0.001;
    const double rate = SinkRate(from, m);
    if (rate <= 0) continue;
    ++ramps;
    EXPECT_LE(rate, kMillFeedZ * 1000 + 0.5) << "sinks at " << rate << " mm/min to " << m.x << " " << m.y << " " << m.z;
  }
  EXPECT_GE(ramps, 2) << "the ramps of the clearing and of the outline";
  EXPECT_GT(cuts, 8) << "the pocket is cleared";
}

}  // namespace

}  // namespace drilling_run_test
