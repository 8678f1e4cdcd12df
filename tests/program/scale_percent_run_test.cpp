// The drawing scaled by a percentage through the real menus, headless:
// "Ändern > Skalieren %" scales the square of the current layer about the
// origin; a percentage too small to leave a drawing (0, or below 0.01 %)
// is refused in a box that says so, as "Ändern > Verzerren %" refuses it,
// and the layer stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace scale_percent_run_test {

namespace {

using namespace torvtest;
using millingrun::PopupLine;

// Layer 0 made the current layer in the layer bar; "Ändern" and its lines
// "Verzerren %" and "Skalieren %".
const std::string kLayer0 = Click(10, 61);
std::string ChangeMenuLine(int line) { return Click(253, 8) + Click(290, PopupLine(line)); }
constexpr int kDistortPercent = 15, kScalePercent = 16;

std::string Square() {
  return Records({Rec(11, 10, 10), Rec(10, 40, 10), Rec(10, 40, 40), Rec(10, 10, 40), Rec(10, 10, 10)});
}

TEST(ScalePercentRun, APercentageTooSmallIsRefusedInABoxAndTheLayerStays) {
  const std::string refused = "msgbox|Error|" + BuiltMessageText(4011);
  ASSERT_NE(refused, "msgbox|Error|");
  struct TCase {
    const char* name;
    int line;
    const char* typed;
    bool refusedInABox;
    float corner;  // the square's far corner after the command
  };
  const TCase cases[] = {
      {"Skalieren % 50", kScalePercent, "50", false, 20.0f},
      {"Skalieren % 0", kScalePercent, "0", true, 40.0f},
      {"Skalieren % 0.001", kScalePercent, "0.001", true, 40.0f},
      {"Verzerren % 0", kDistortPercent, "0", true, 40.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    CopyShippedFiles(home.Path());
    WriteFile(home.Path() / "Layer0.TMP", Square());
    const std::string script =
        StartScript() + kLayer0 + ChangeMenuLine(c.line) + script::Typed(c.typed) + Pause(300) + "key Enter\n" + Pause(300);
    const TRunResult run = RunHeadless(home, script);
    ASSERT_TRUE(run.finished);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_EQ(transcript.find(refused) != std::string::npos, c.refusedInABox) << transcript;
    const std::vector<TFileRecord> layer = ParseRecords(ReadFile(home.Path() / "Layer0.TMP"), 0, 5 * 13);
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_FLOAT_EQ(layer[2].x, c.corner);
    EXPECT_FLOAT_EQ(layer[2].y, c.corner);
  }
}

}  // namespace

}  // namespace scale_percent_run_test
