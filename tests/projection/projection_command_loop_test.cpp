// The projection workplace's own commands: the export of the projected
// path layers by the path output setting, the offer to project the drawing
// when the tool layers hold no paths, and the store left empty on leaving.
#include "projection/projection_command_loop.h"

#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/program_state.h"
#include "paths/direct_milling.h"
#include "projection/projection_sources.h"
#include "tests/projection/projection_test_support.h"
#include "tests/ui/paced_script.h"

namespace projection_command_loop_test {

namespace {

using projectiontest::ProjectionFolderTest;
using projectiontest::TRec;

// A contour start (type 11) and two line points (type 10). The offer test compares the size of
// VekAR2.TMP with these three records.
const std::vector<TRec> kLine = {{11, 10, 10, 0}, {10, 40, 10, 0}, {10, 40, 30, 0}};
const char* const kLayerZero = "Layer0.TMP";  // the current layer

// A projected path: more records than a tool header holds.
std::vector<TRec> Path() {
  // One start plus 14 points makes 15 records. The y value alternates between 1 and 0, so the path
  // is a zigzag at depth -1.
  std::vector<TRec> p = {{11, 0, 0, 0}};
  for (int i = 1; i <= 14; ++i) p.push_back({12, float(i), float(i % 2), -1});
  return p;
}

// The two ways out of the export, as the loop calls them.
std::vector<std::string> exportCalls;

// Replaces the two global export hooks with recorders, so a test can read from exportCalls which
// way out a command took and with which file.
class ProjectionCommands : public ProjectionFolderTest {
 protected:
  void SetUp() override {
    ProjectionFolderTest::SetUp();
    keptMenu_ = ShowExportMenuHook;
    keptDispatch_ = DispatchExportHook;
    exportCalls.clear();
    // The hooks are plain function pointers, so the lambdas cannot capture; that is why
    // exportCalls lives at namespace scope and is cleared for each test.
    ShowExportMenuHook = [](const std::string& file) { exportCalls.push_back("menu " + file); };
    DispatchExportHook = [](const std::string& file, uint8_t) { exportCalls.push_back("hand over " + file); };
    GetProjectionParams(ProjectionSettings);
  }
  void TearDown() override {
    // The hooks outlive the fixture, so without this a later test in the same program would still
    // call the recorders.
    ShowExportMenuHook = keptMenu_;
    DispatchExportHook = keptDispatch_;
    ProjectionFolderTest::TearDown();
  }
  void Script(const std::string& s) { uitest::NewScript(*screen_, s); }
  // The transcript keeps growing during a test. Passing its length from before a step as from
  // keeps an earlier message from counting as a new one.
  bool Asked(size_t from, const std::string& text) const { return Transcript().find(text, from) != std::string::npos; }

  void (*keptMenu_)(const std::string&) = nullptr;
  void (*keptDispatch_)(const std::string&, uint8_t) = nullptr;
};

TEST_F(ProjectionCommands, TheExportFollowsThePathOutputSettingAndNeedsProjectedPaths) {
  Script("key Enter\n");
  RunProjectionCommand(9926);
  EXPECT_TRUE(Asked(0, "Keine projizierten Bahnen")) << Transcript();
  EXPECT_TRUE(exportCalls.empty());

  Write("PLayer0.TMP", Path());
  // Modes 0 and 1 both open the menu, 2 hands the file over directly, and 3 calls neither hook.
  struct TCase {
    uint8_t mode;
    const char* call;
  } cases[] = {{0, "menu VekAR1.TMP"}, {1, "menu VekAR1.TMP"}, {2, "hand over VekAR1.TMP"}, {3, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    exportCalls.clear();
    SetPathOutputMode(c.mode);
    RunProjectionCommand(9926);
    if (c.call == nullptr) {
      EXPECT_TRUE(exportCalls.empty());
    } else {
      // Stops here unless there was exactly one call, because the next line reads element 0.
      ASSERT_EQ(exportCalls.size(), 1u);
      EXPECT_EQ(exportCalls[0], c.call);
    }
    EXPECT_EQ(Points("VekAR1.TMP").size(), Path().size()) << "the path layer is collected for the export";
    EXPECT_EQ(CommandWord, 0);
  }
}

TEST_F(ProjectionCommands, EmptyToolLayersOfferTheDrawingOnlyWhenItHoldsContours) {
  Write(kLayerZero, kLine);
  struct TCase {
    const char* answer;
    char mode;
  } cases[] = {{"key n\n", kSourceToolLayers}, {"key y\n", kSourceDrawing}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    // The answer y switches the mode to the drawing, so each case has to set the tool layers
    // again.
    ProjectionSettings.ProjectionMode = kSourceToolLayers;
    const size_t from = Transcript().size();
    Script(c.answer);
    CheckProjectionSource();
    EXPECT_TRUE(Asked(from, "Keine 2D-Werkzeugbahnen")) << Transcript();
    EXPECT_EQ(ProjectionSettings.ProjectionMode, c.mode);
    EXPECT_EQ(Params().ProjectionMode, c.mode) << "the mode is stored in block 5";
  }
  EXPECT_EQ(Read("VekAR2.TMP").size(), kLine.size()) << "the drawing became the source";

  // An empty drawing layer: nothing to offer.
  Write(kLayerZero, {});
  // The last case above left the drawing as the source. The scripted y would switch to it again if
  // the offer still came, so the unchanged mode confirms that nothing was asked.
  ProjectionSettings.ProjectionMode = kSourceToolLayers;
  const size_t from = Transcript().size();
  Script("key y\n");
  CheckProjectionSource();
  EXPECT_FALSE(Asked(from, "Keine 2D-Werkzeugbahnen")) << Transcript();
  EXPECT_EQ(ProjectionSettings.ProjectionMode, kSourceToolLayers);
}

TEST_F(ProjectionCommands, LeavingTheWorkplaceEmptiesTheStore) {
  Write(kLayerZero, kLine);
  Write("PLayer0.TMP", Path());
  // The store is filled beforehand, so finding it empty afterwards shows that the loop cleared it.
  Write("VekAR1.TMP", kLine);
  Script("key Enter\nkey Enter\nkey Enter\n");
  RunProjectionCommandLoop(kProjectionSideMenu, kProjectionLeaveCommand);
  EXPECT_TRUE(Bytes("VekAR1.TMP").empty());
  EXPECT_EQ(CommandWord, kProjectionLeaveCommand) << "the command word is left for the caller";
}

}  // namespace

}  // namespace projection_command_loop_test
