// What reaches the ".MV3" export from the menus, headless: a circle drawn as
// one arc record in layer 0, "Datei > Direkt fräsen" with the layer ticked,
// the layer list's output, the export menu's list of all formats and its
// "Baublys *.MV3" entry, a file name. The export is handed the assembled
// job, not the drawing: the layer machining has walked the arc into the
// points along it, so the file holds the moves and lines along the whole
// circle, none across it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace mv3_export_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The circle about (40, 40) of radius 20, from (60, 40) counter-clockwise.
constexpr double kCx = 40, kCy = 40, kRadius = 20;

std::string SessionScript(const TempFolder& home) {
  WriteFile(home.Path() / "Layer0.TMP",
            Records({Rec(kRecContourStart, 60, 40), Rec(kRecArc, float(kRadius), 0, float(2 * std::numbers::pi))}));
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // Line 17 of the list of all formats: "Baublys *.MV3".
  s += kDirectMilling + kOutput + kAllFormats + Click(920, 507) + "text CIRCLE\n" + Pause(50) + Key("Enter");
  s += "close\n" + Pause(300);
  return s;
}

class Mv3ExportRun : public TSessionOnce<Mv3ExportRun> {
 protected:
  static void SetUpTestSuite() { RunWithTools(ToolTableFile(), SessionScript); }
};

// The ".MV3" records after its three head records: type byte, x, y, z.
struct TMv3Record {
  uint8_t type;
  float x, y, z;
};

TEST_F(Mv3ExportRun, TheCircleGoesOutAlongItsShape) {
  const std::string bytes = ReadFile(ExportedProgram(home_->Path(), "CIRCLE"));
  ASSERT_GT(bytes.size(), 3u * 13) << ReadFile(home_->Path() / "transcript.txt");
  ASSERT_EQ(bytes.size() % 13, 0u);
  std::vector<TMv3Record> records;
  for (size_t at = 3 * 13; at < bytes.size(); at += 13) {
    TMv3Record r;
    r.type = uint8_t(bytes[at]);
    std::memcpy(&r.x, &bytes[at + 1], 4);
    std::memcpy(&r.y, &bytes[at + 5], 4);
    std::memcpy(&r.z, &bytes[at + 9], 4);
    records.push_back(r);
  }
  // 11 is a line, 10 a move, 20 a 3D point: every one on the circle, and
  // the lines reach round it.
  int lines = 0;
  double low = 1e9, high = -1e9, left = 1e9, right = -1e9;
  for (const TMv3Record& r : records) {
    if (r.type != 10 && r.type != 11 && r.type != 20) continue;
    EXPECT_NEAR(std::hypot(r.x - kCx, r.y - kCy), kRadius, 0.05) << int(r.type) << " at " << r.x << " " << r.y;
    if (r.type == 10) continue;
    ++lines;
    low = std::min<double>(low, r.y), high = std::max<double>(high, r.y);
    left = std::min<double>(left, r.x), right = std::max<double>(right, r.x);
  }
  EXPECT_GE(lines, 16);
  EXPECT_NEAR(low, kCy - kRadius, 0.1);
  EXPECT_NEAR(high, kCy + kRadius, 0.1);
  EXPECT_NEAR(left, kCx - kRadius, 0.1);
  EXPECT_NEAR(right, kCx + kRadius, 0.1);
}

}  // namespace

}  // namespace mv3_export_run_test
