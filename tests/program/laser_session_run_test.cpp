// The exports of a two-tool path job through the real menus, headless: two
// open polylines milled along ("Fräsweg") with tool 0 into layer 16 and with
// tool 1 into layer 17; "Datei > Direkt fräsen" with both layers ticked, the
// layer list's output button, all export formats and "DATRON *.MCR" with
// the tool numbers switched on ('J'). The macro is read back: both tools are
// listed and called in turn, and every cut lies on a point of the path it
// belongs to at minus the plunge depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace laser_session_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kFirst[] = {{150, 150}, {350, 120}, {550, 160}};
const TPixel kSecond[] = {{200, 450}, {400, 500}, {600, 420}};

// The layer list's output button, the export menu's line to all formats and
// its "DATRON *.MCR" entry.
const std::string kOutput = Click(812, 25);
const std::string kAllFormats = Click(965, 166);
const std::string kDatron = Click(920, 465);
std::string LayerBar(int layer) { return Click(10, 51 + 20 * layer + 10); }

// Places 0 and 1 usable, at change stations 1 and 2; place 1 a 1 mm cutter
// plunging 1 mm at 18000 rpm.
std::string TwoToolTable() {
  std::string bytes = ToolTableFile();
  TToolRecord second = MakeTool("Fraeser 2 mm", 4, true);
  second.tipRadius = 1.0f;
  second.shankRadius = 1.0f;
  second.plungeDepth = 1.0f;
  second.spindleSpeed = 18000.0f;
  second.changeStation = 2;
  std::memcpy(&bytes[sizeof(TFileNote) + sizeof(TToolRecord)], &second, sizeof second);
  return bytes;
}

std::string DrawOpen(const TPixel (&points)[3]) {
  std::string s = kDrawPolyline;
  for (const TPixel& p : points) s += Click(p.x, p.y);
  return s + Click(points[2].x, points[2].y, "right");
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawOpen(kFirst);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + Shot(home, "path16.png");
  s += LayerBar(0) + DrawOpen(kSecond);
  s += kMillingPath + Shot(home, "pathform.png") + Typed("1") + Typed("17") + Click(320, 141) + Key("F1") +
       Shot(home, "path17.png");
  // Layer 0 (the drawn lines) unticked, 16 and 17 ticked.
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + Click(850, 78) + Shot(home, "layerlist.png") + kOutput +
       kAllFormats + Shot(home, "formats.png") + kDatron + Shot(home, "mcrname.png") + "text JOB\n" + Pause(50) +
       Key("Enter") + Shot(home, "mcroptions.png") + "text J\n" + Pause(50) + Key("F1") + Shot(home, "mcrdone.png") +
       Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

class LaserSessionRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    CopyShippedFiles(home_->Path());
    WriteFile(home_->Path() / "FRAESER.WZB", TwoToolTable());
    run_ = RunHeadless(*home_, SessionScript(*home_), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::vector<TContour> Paths(int layer) {
    const std::string bytes = ReadFile(home_->Path() / ("Layer" + std::to_string(layer) + ".TMP"));
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> LaserSessionRun::home_;
TRunResult LaserSessionRun::run_;

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

bool OnPoint(const std::vector<TContour>& paths, double x, double y) {
  for (const TContour& c : paths)
    for (const TPt& p : c)
      if (std::fabs(p.x - x) <= 0.001 && std::fabs(p.y - y) <= 0.001) return true;
  return false;
}

// The macro lists both tools, calls tool 1 for layer 16 and tool 2 for
// layer 17, and every cut lies on a point of the current tool's path at
// minus its plunge depth; rapid moves stay above the surface.
TEST_F(LaserSessionRun, DatronMacroCutsEachLayerWithItsTool) {
  const std::string text = ReadFile(home_->Path() / "JOB.MCR");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Materialoberfl\xE4" "che"), std::string::npos) << "the Windows code page";
  const std::vector<TContour> paths[2] = {Paths(16), Paths(17)};
  ASSERT_FALSE(paths[0].empty());
  ASSERT_FALSE(paths[1].empty());
  const double depth[2] = {kPlungeDepth, 1.0};
  static const std::regex kAxyz(R"(^Axyz ([01]),(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+),0,0;$)");
  static const std::regex kTool(R"(^Werkzeug ([0-9]+), 0, 0, 1;$)");
  std::vector<int> calls;
  int listed = 0, feeds[2] = {0, 0};
  for (const std::string& line : TextLines(text)) {
    std::smatch m;
    if (line.rfind(";!(T", 0) == 0) ++listed;
    if (std::regex_match(line, m, kTool)) calls.push_back(std::stoi(m[1]));
    if (!std::regex_match(line, m, kAxyz)) continue;
    const double x = std::stod(m[2]), y = std::stod(m[3]), z = std::stod(m[4]);
    if (m[1] == "1") {
      EXPECT_GE(z, 0) << line;
      continue;
    }
    ASSERT_FALSE(calls.empty()) << "a cut before any tool call: " << line;
    const int which = calls.back() - 1;
    ASSERT_TRUE(which == 0 || which == 1) << line;
    ++feeds[which];
    EXPECT_TRUE(OnPoint(paths[which], x, y)) << line << " is not on the path of tool " << calls.back();
    EXPECT_NEAR(z, -depth[which], 0.001) << line;
  }
  EXPECT_EQ(listed, 2) << text;
  EXPECT_EQ(calls, (std::vector<int>{1, 2})) << text;
  EXPECT_GE(feeds[0], 3);
  EXPECT_GE(feeds[1], 3);
}

}  // namespace

}  // namespace laser_session_run_test
