// Sorting the current layer's contours into a layer of closed and a layer
// of open ones: the two target layers asked in one form must be two layers
// besides the current one; an answer that is not says so and asks again,
// and with fewer than three layers the command says so without asking.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/contour_split.h"
#include "view/contour_area_fixtures.h"

namespace contour_split_command_test {

namespace {

using namespace areatest;

const char* const kThreeLayers = "Drei verschiedene Layer n";

class SplitScreen : public ContourAreaScreen {
 public:
  SplitScreen(const std::string& script, int highest) : ContourAreaScreen(script) {
    HighestLayer = int16_t(highest);
    for (int n = 1; n <= highest; ++n) std::ofstream(Dir() / BareName(n), std::ios::binary);
    WriteLayer(Join({Rect(0, 0, 10, 10), {Rec(kRecContourStart, 20, 0), Rec(kRecLinePoint, 30, 5)}}));
  }
  ~SplitScreen() { HighestLayer = 0; }
  static std::string BareName(int n) {
    const std::string name = BuildLayerFileName(int16_t(n));
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }
  size_t Records(int n) const { return ReadFile(BareName(n)).size() / sizeof(TVectorRecord); }
};

TEST(SplitClosedAndOpen, TheDefaultLayersTakeTheClosedAndTheOpenContours) {
  SplitScreen screen("wait 1\nkey Enter\nkey Enter\n", 5);
  SplitClosedAndOpenContours();
  EXPECT_EQ(screen.Transcript().find(kThreeLayers), std::string::npos) << screen.Transcript();
  EXPECT_EQ(screen.Records(1), 5u) << screen.Transcript();  // the square
  EXPECT_EQ(screen.Records(2), 2u);  // the line
}

TEST(SplitClosedAndOpen, TwoLayersOnlyAreSaidAtOnce) {
  SplitScreen screen("wait 1\nkey Enter\n", 1);
  SplitClosedAndOpenContours();
  const std::string t = screen.Transcript();
  EXPECT_NE(t.find(kThreeLayers), std::string::npos) << t;
  EXPECT_EQ(screen.Records(1), 0u);
}

TEST(SplitClosedAndOpen, TheSameLayerTwiceIsSaidAndAskedAgain) {
  // Both targets typed as layer 1: refused with the box; then Esc.
  SplitScreen screen("wait 1\ntext 1\nkey Tab\ntext 1\nkey Enter\nwait 1\nkey Enter\nwait 1\nkey Esc\n", 5);
  SplitClosedAndOpenContours();
  const std::string t = screen.Transcript();
  EXPECT_NE(t.find(kThreeLayers), std::string::npos) << t;
  EXPECT_EQ(screen.Records(1), 0u);
  EXPECT_EQ(screen.Records(2), 0u);
}

}  // namespace

}  // namespace contour_split_command_test
