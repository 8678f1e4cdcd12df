// The export of the relief path layers (9926): the collection of the
// "PLayer<n>.TMP" files into the selection, checked with numpy, and the
// hand-over by the path output mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/vector_store.h"
#include "paths/direct_milling.h"
#include "paths/path_layer_collection.h"
#include "relief/machining/relief_command_loop.h"
#include "relief/machining/relief_module_commands.h"
#include "relief/machining/relief_path_export.h"
#include "relief_machining_support.h"
#include "support/contour_checker.h"

namespace relief_path_export_test {

namespace {

using reliefmachiningtest::PathBlock;
using reliefmachiningtest::ReliefScreenTest;

// At namespace scope because the hooks are plain function pointers: their lambdas can't capture
// the fixture, so they record here. Entries read "menu " or "send " plus the file name, which
// tells the two roads apart.
std::vector<std::string> handedFiles;
// Copied inside the dispatch hook, so the test sees the command in force during the call, whatever
// CommandWord holds afterwards.
uint16_t commandAtDispatch = 0;

// Replaces both hand-over hooks with recorders, so an export can run to its end and the test can
// see which road it took and with which file.
class ReliefPathExportTest : public ReliefScreenTest {
 protected:
  // The hooks are saved before they are overwritten, and the records are emptied because they
  // outlive the single test.
  void SetUp() override {
    ReliefScreenTest::SetUp();
    keptMenu_ = ShowExportMenuHook;
    keptDispatch_ = DispatchExportHook;
    handedFiles.clear();
    commandAtDispatch = 0;
    ShowExportMenuHook = [](const std::string& name) { handedFiles.push_back("menu " + name); };
    DispatchExportHook = [](const std::string& name, uint8_t) {
      handedFiles.push_back("send " + name);
      commandAtDispatch = CommandWord;
    };
  }
  // The hooks are global, so without this restore later tests in the same process would still call
  // the recorders.
  void TearDown() override {
    ShowExportMenuHook = keptMenu_;
    DispatchExportHook = keptDispatch_;
    ReliefScreenTest::TearDown();
  }
  // Layer 0 ends with an end record, layer 1 holds a header only, layer 2
  // ends without one, layer 5 has a colour record and a plunge.
  void WriteFixtureLayers() {
    // Layer numbers 3 and 4 are left out on purpose of the data: the collection has to step over
    // gaps, giving 0, 1, 2, 5 or the reverse.
    WritePathLayer(0, PathBlock(0, {{11, 1, 2, 0}, {12, 4, 2, 0.5f}, {12, 4, 7, 1.5f}, {12, -3, 7, 0.25f}}, true));
    WritePathLayer(1, PathBlock(1, {}, false));
    WritePathLayer(2, PathBlock(2, {{11, 10, 10, 0}, {10, 20, 10, 0}, {12, 20, 30, 2}}, false));
    WritePathLayer(5, PathBlock(5, {{11, 0, -5, 0}, {12, 8, -6, 3}, {151, 2, 0, 0}, {12, 9, 9, 1}}, true));
  }
  ::testing::AssertionResult Collected(const std::vector<int>& order) const {
    // The collected file goes first, then the layers in the order expected inside it; exit code 0
    // counts as a match, and otherwise the script's output becomes the failure text.
    std::vector<std::string> args = {(screen_->Dir() / kVectorStoreName).string()};
    for (int n : order) args.push_back((screen_->Dir() / ("PLayer" + std::to_string(n) + ".TMP")).string());
    const std::string script = std::string(TORV_SOURCE_DIR) + "/tests/relief_machining/check_path_blocks.py";
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_path_blocks.py exit " << run.exitCode << ": " << run.out;
  }
  void (*keptMenu_)(const std::string&) = nullptr;
  void (*keptDispatch_)(const std::string&, uint8_t) = nullptr;
};

TEST_F(ReliefPathExportTest, WithoutPathsMessage42AndNothingHandedOn) {
  // Mode 1 is the one in which the export works, so the refusal here comes from the absence of
  // paths.
  SetOutputMode(1);
  WritePathLayer(1, PathBlock(1, {}, false));  // a header alone is no path
  Answer("key Enter\n");
  EXPECT_FALSE(ExportReliefPaths());
  EXPECT_EQ(Boxes(GetMessageText(42, -39)), 1u) << Transcript();
  EXPECT_TRUE(handedFiles.empty());
}

TEST_F(ReliefPathExportTest, OutsideOutputMode1Message1254) {
  SetOutputMode(0);
  // Layers with paths are present, so the refusal here comes from the output mode.
  WriteFixtureLayers();
  Answer("key Enter\n");
  EXPECT_FALSE(ExportReliefPaths());
  EXPECT_EQ(Boxes("Keine Reliefbahnen"), 1u) << Transcript();
  EXPECT_TRUE(handedFiles.empty());
}

TEST_F(ReliefPathExportTest, CollectsTheLayersFromTheLastAndHandsThemOnByOutputMode) {
  SetOutputMode(1);
  WriteFixtureLayers();
  // Modes 0 and 1 lead to the menu and 2 to direct sending; with 3 the export returns false, and
  // the null name means neither hook may run.
  const struct {
    uint8_t outputMode;
    bool handed;
    const char* to;
  } kCases[] = {{0, true, "menu VekAR1.TMP"}, {1, true, "menu VekAR1.TMP"}, {2, true, "send VekAR1.TMP"},
                {3, false, nullptr}};
  for (const auto& c : kCases) {
    // The hooks append, so entries from the previous round would break the comparison with a
    // single-element list.
    handedFiles.clear();
    SetPathOutputMode(c.outputMode);
    EXPECT_EQ(ExportReliefPaths(), c.handed) << int(c.outputMode);
    EXPECT_TRUE(Collected({5, 2, 1, 0})) << int(c.outputMode);
    if (c.to == nullptr) {
      EXPECT_TRUE(handedFiles.empty()) << int(c.outputMode);
    } else {
      EXPECT_EQ(handedFiles, std::vector<std::string>{c.to}) << int(c.outputMode);
    }
  }
  // Only the round with mode 2 reaches the dispatch hook, so its value is still there after the
  // round with mode 3.
  EXPECT_EQ(commandAtDispatch, 3113) << "direct sending runs as command 3113";
}

TEST_F(ReliefPathExportTest, TheCollectorOrdersLayersByItsFlags) {
  WriteFixtureLayers();
  WritePathLayer(10, PathBlock(10, {{11, 0, 0, 0}, {12, 1, 1, 1}}, true));
  AppendLayerPathFiles(kVectorStoreName, kCollectPathLayers | kCollectAscending | kCollectLayer10Last);
  EXPECT_TRUE(Collected({0, 1, 2, 5, 10}));
  // Appending keeps what the target held in front.
  AppendLayerPathFiles(kVectorStoreName, kCollectPathLayers | kCollectAppend);
  // The store now holds the ascending run followed by the descending one; building each run in its
  // own file and joining them must give the same bytes.
  const std::string both = screen_->ReadFile(kVectorStoreName);
  AppendLayerPathFiles("ONE.TMP", kCollectPathLayers | kCollectAscending | kCollectLayer10Last);
  AppendLayerPathFiles("TWO.TMP", kCollectPathLayers);
  EXPECT_EQ(both, screen_->ReadFile("ONE.TMP") + screen_->ReadFile("TWO.TMP"));
}

}  // namespace

}  // namespace relief_path_export_test
