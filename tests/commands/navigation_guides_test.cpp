// The navigation guides' step rule, the navigation switch and the guide
// screen's grid (the sessions through the menus are in tests/program).
#include "commands/navigation_guides.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "frame/param_file.h"
#include "ui/help_texts.h"
#include "ui/ui_screen.h"

namespace navigation_guides_test {

namespace {

TEST(NavigationGuides, OnlyTheCurrentStepsEntryBelowTheBoundAdvances) {
  struct TCase { int8_t step; int entry; int bound; int8_t after; };
  const TCase cases[] = {
      {0, 1, 7, 1},   // the current step's entry
      {3, 4, 7, 4},
      {5, 6, 7, 6},
      {6, 7, 7, 6},   // "Schild": saving (entry 7) is the bound
      {7, 8, 7, 7},   // direct milling, the last step
      {1, 1, 7, 1},   // an earlier step's entry
      {1, 4, 7, 1},   // a later step's entry
      {2, 9, 7, 2},   // "next" moves by its own rule, not here
      {9, 10, 10, 9}, // "Stempel": the last entry below the bound
      {8, 9, 10, 9},
  };
  const int8_t kept = GuideStep;
  for (const TCase& c : cases) {
    GuideStep = c.step;
    AdvanceGuideStep(c.entry, c.bound);
    EXPECT_EQ(GuideStep, c.after) << int(c.step) << " " << c.entry << " " << c.bound;
  }
  GuideStep = kept;
}

class NavigationSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = ParamImage;
    image_ = std::make_unique<TParameterImage>();
    ParamImage = image_.get();
    FillParamDefaults();
  }
  void TearDown() override {
    ParamImage = kept_;
    CurrentGuide = 0;
    GuideStep = 0;
  }
  uint8_t& Byte103() { return ParamImage->bytes[GetParamBlockOffset(0) + 103]; }
  uitest::TScreen screen_;

 private:
  TParameterImage* kept_ = nullptr;
  std::unique_ptr<TParameterImage> image_;
};

TEST_F(NavigationSwitch, WithoutForceASwitchedOffNavigationDoesNothing) {
  Byte103() = 0xFB;  // every bit but the navigation's
  const std::string before(reinterpret_cast<const char*>(ParamImage->bytes), sizeof ParamImage->bytes);
  CurrentGuide = 2;
  GuideStep = 4;
  RunNavigation(false, kOfferSchild | kOfferFrontplatte);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ParamImage->bytes), sizeof ParamImage->bytes), before);
  EXPECT_EQ(CurrentGuide, 2);
  EXPECT_EQ(GuideStep, 4);
  EXPECT_TRUE(uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt")).empty());
}

TEST_F(NavigationSwitch, TheGuideScreenGivesTheGridAndItsSnappingBack) {
  struct TCase { float x, y; uint8_t snapping; };
  for (const TCase c : {TCase{0.5f, 0.25f, 1}, TCase{2.0f, 2.0f, 0}}) {
    TrackGridX = c.x;
    TrackGridY = c.y;
    GridSnapOn = c.snapping;
    EnterGuideScreen();
    EXPECT_EQ(TrackGridX, 0.0f);
    EXPECT_EQ(TrackGridY, 0.0f);
    EXPECT_EQ(GridSnapOn, 0);
    LeaveGuideScreen(0);
    EXPECT_EQ(TrackGridX, c.x);
    EXPECT_EQ(TrackGridY, c.y);
    EXPECT_EQ(GridSnapOn, c.snapping);
  }
}

// Every panel's topic is in the shipped help file, and what it includes is
// there too: the shared blocks on moving through the steps, coming back to
// a step and ending the navigation (6027-6029) are reached that way.
TEST(NavigationHelp, EveryPanelTopicAndItsIncludesAreInTheHelpFile) {
  uitest::TScreen screen;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", screen.Dir() / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing);
  std::set<int> included;
  for (const int16_t topic : NavigationHelpTopics()) {
    std::string head;
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadHelpTopic(topic, head, lines)) << topic;
    EXPECT_FALSE(lines.empty()) << topic;
    std::vector<std::string> want;
    for (const std::string& line : lines) {
      if (line.empty() || line[0] != '$') {
        want.push_back(line);
        continue;
      }
      const int n = std::atoi(line.c_str() + 1);
      included.insert(n);
      std::string includedHead;
      std::vector<std::string> includedLines;
      ASSERT_TRUE(ReadHelpTopic(n, includedHead, includedLines)) << topic << " includes " << n;
      EXPECT_FALSE(includedLines.empty()) << n;
      want.insert(want.end(), includedLines.begin(), includedLines.end());
    }
    EXPECT_EQ(ExpandHelpIncludes(lines), want) << "topic " << topic << " as its panel shows it";
  }
  for (const int n : {6027, 6028, 6029}) EXPECT_EQ(included.count(n), 1u) << n;
}

}  // namespace

}  // namespace navigation_guides_test
