// The outline command through the real menus, headless: a square drawn with
// "Zeichnen > Linienzug", marked, and "Bahnen > Strecke in Kontur" at a width
// of 2 mm. The current layer must hold the band round the square's outline
// in place of the square: shapely's buffer of the same square within 0.01 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace outline_menu_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kSquare[] = {{300, 300}, {500, 300}, {500, 500}, {300, 500}};
// The eighteenth line of the "Bahnen" page.
inline const std::string kOutlineLine = Click(372, 8) + Click(410, 316);

std::string SessionScript(const std::string& width) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosed(kSquare);
  s += kSelectAll + kOutlineLine + Typed(width) + Key("Enter");
  s += "close\n" + Pause(300);
  return s;
}

TEST(OutlineMenuRun, SquareOutlinedThroughTheBahnenPage) {
  const std::string checker = (fs::path(TORV_SOURCE_DIR) / "tests" / "raster" / "check_outline_buffer.py").string();
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript("2"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const fs::path layer = home.Path() / "Layer15.TMP";
  const std::string bytes = ReadFile(layer);
  const std::vector<TContour> contours = Contours(ParseRecords(bytes, 0, bytes.size()));
  ASSERT_EQ(contours.size(), 2u) << "the band's two rings, the square itself gone";
  // The square in millimetres from the band's outer ring: its box is the
  // square's grown by half the width on every side.
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const TContour& c : contours)
    for (const TPt& p : c) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  const double size = maxX - minX - 2.0;
  ASSERT_GT(size, 10.0);
  EXPECT_NEAR(maxY - minY - 2.0, size, 1e-3) << "a square drawn";
  const TContourCheck check = RunPythonScript(
      checker, {layer.string(), std::to_string(minX + 1.0), std::to_string(minY + 1.0), std::to_string(size), "2",
                "0.01"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// Marked elements without a line to go round (two records an import
// carries unchanged) give no outline: a box says so, and nothing of the
// layer is lost or added.
TEST(OutlineMenuRun, NoOutlineFromTheMarkedElementsIsSaidAndChangesNothing) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const std::string carried = Records({Rec(kRecPassThrough, 20, 50), Rec(kRecPassThrough, 80, 50)});
  WriteFile(home.Path() / "Layer15.TMP", carried);
  // The Enter after the width answers the box.
  const std::string s =
      StartScript() + "wait 10\n" + kSelectAll + kOutlineLine + Typed("2") + Key("Enter") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Kein Umriss entstanden, nichts geändert|"), std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "Layer15.TMP"), carried);
}

}  // namespace

}  // namespace outline_menu_run_test
