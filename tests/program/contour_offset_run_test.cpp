// The contour offset command through the real menus, headless: a square with
// a square hole drawn with "Zeichnen > Linienzug", a tool table with a
// V-cutter loaded, both contours marked, "Fräsen > Konturversatz" switched
// from the short form to the full one: the V-cutter, target layer 16,
// correction "2D+3D", sunken, clearing by rings, sources kept. Layer 16 must hold one
// block under the V-cutter's header with the clearing rings before the
// finishing path; the two contours come back into the current layer with
// their own points and direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace contour_offset_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kOuter[] = {{150, 600}, {450, 600}, {450, 300}, {150, 300}};
const TPixel kHole[] = {{250, 500}, {350, 500}, {350, 400}, {250, 400}};
const std::string kContourOffset = Click(331, 8) + Click(370, 418);  // "Fräsen > Konturversatz"

// Place 1 of the table: a V-cutter of 30 degrees with a tip of 0.2 mm.
constexpr float kVTip = 0.2f, kVAngle = 30.0f, kVDepth = 1.0f;

std::string ToolTableWithVCutter() {
  std::string bytes = ToolTableFile();
  TToolRecord v = MakeTool("V-Fraeser 60", 3, true);
  v.tipRadius = kVTip;
  v.angle = kVAngle;
  v.plungeDepth = kVDepth;
  const size_t at = bytes.size() - 200 * sizeof(TToolRecord) + sizeof(TToolRecord);
  bytes.replace(at, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosed(kOuter) + DrawClosed(kHole);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kSelectAll + kContourOffset;
  // Tool 1 typed in the short form, then the arrow button: the full form,
  // which starts from it.
  s += Typed("1") + Click(604, 254) + Pause(100);
  // Tool and layer 16 kept, no allowance, correction "2D+3D" (the list's
  // second entry), "vertieft", direction and rounding kept, sources kept,
  // header written, clearing "Ringe" (third entry), F1 confirms.
  s += Key("Enter") + Key("Enter") + Key("Enter") + ChooseNext(1) + ChooseNext(1) + Key("Enter") + Key("Enter");
  s += Key("Enter") + Key("Enter") + ChooseNext(2) + Key("F1");
  s += "close\n" + Pause(300);
  return s;
}

class ContourOffsetRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    WriteFile(home_.Path() / "FRAESER.WZB", ToolTableWithVCutter());
    const TRunResult run = RunHeadless(home_, SessionScript());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
  }
  std::vector<TFileRecord> Layer(int n) const {
    const std::string bytes = ReadFile(home_.Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return ParseRecords(bytes, 0, bytes.size());
  }
  TempFolder home_;
};

double SignedArea(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
  return a / 2;
}

TEST_F(ContourOffsetRun, SquareWithHoleOffsetWithRingsThroughTheMenus) {
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;

  // The sources are back as drawn: four corners and the start again, both
  // counter-clockwise as clicked (the orientation would turn the hole), each
  // starting at its first click, the lower left corner.
  const std::vector<TContour> sources = Contours(Layer(15));
  ASSERT_EQ(sources.size(), 2u);
  for (const TContour& c : sources) {
    ASSERT_EQ(c.size(), 5u);
    EXPECT_GT(SignedArea(c), 0.0) << "the drawn direction";
    for (const TPt& p : c) {
      EXPECT_GE(p.x, c.front().x - 1e-4);
      EXPECT_GE(p.y, c.front().y - 1e-4);
    }
  }

  // Layer 16: one block under the V-cutter's header, completed.
  const std::vector<TFileRecord> block = Layer(16);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(block));
  EXPECT_FLOAT_EQ(block[4].y, kVTip) << "the V-cutter typed in the short form";

  // The clearing rings (2D records) come first; the finishing path follows
  // from the move before its first 3D point: its line points at one distance
  // (the cutting radius at depth) from the sources and at the plunge depth,
  // rising towards the surface only where it climbs into the sharp inner
  // corners; the rings lie farther from the sources.
  size_t split = 12;
  while (split < block.size() && block[split].type != 12) ++split;
  ASSERT_LT(split, block.size()) << "a depth path";
  ASSERT_EQ(block[--split].type, 11);
  const std::vector<TContour> rings = Contours({block.begin() + 12, block.begin() + std::ptrdiff_t(split)});
  // The rings may be linked into one run where the links cross nothing.
  ASSERT_GT(split - 12, 100u) << "clearing rings before the finishing path";
  double low = 1e30, high = 0;
  int linePoints = 0;
  for (size_t i = split; i + 1 < block.size(); ++i) {
    const TFileRecord& r = block[i];
    const double d = Distance({r.x, r.y}, sources);
    EXPECT_GE(d, kVTip - 0.005) << i;
    if (r.type != 10) continue;
    ++linePoints;
    low = std::min(low, d);
    high = std::max(high, d);
    EXPECT_FLOAT_EQ(r.z, kVDepth) << i;
  }
  EXPECT_GT(linePoints, 8);
  EXPECT_GT(low, kVTip + 0.1) << "the flanks widen the cut beyond the tip";
  EXPECT_LT(high - low, 0.02) << "one distance all along";
  for (size_t k = 0; k < rings.size(); ++k) {
    for (const TPt& p : rings[k]) EXPECT_GT(Distance(p, sources), low - 0.01) << "ring " << k;
  }
}

}  // namespace

}  // namespace contour_offset_run_test
