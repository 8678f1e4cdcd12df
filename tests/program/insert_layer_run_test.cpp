// "Layer einfügen" through the real menus, headless. Layer 2 holds a
// contour cylinder (the relief session's circle); a new flat relief of the
// same layout on layer 1 gets layer 2's relief inserted (mode add): the
// relief is then layer 2's cell for cell, and the kept copy holds it in
// reversed rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace insert_layer_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kInsertLayer = 1;  // page 48

std::string NewReliefOnLayer(const char* layer) {
  return SideItem(kPage45) + SideItem(kNewRelief) + Typed("1") + Key("Enter") + Typed(layer) +
         SideItem(kBackOnPage45) + SideItem(kPage48);
}

class InsertLayerRun : public ReliefSessionTest {};

TEST_F(InsertLayerRun, AnotherLayersReliefInsertedThroughTheMenus) {
  TRunResult run = RunHeadless(home_, StartScript() + "wait 10\n" + ContourCylinderLines(NewReliefOnLayer("2")) +
                                          "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  const std::string layer2 = Read("RELAR0.TMR");
  ASSERT_GT(layer2.size(), 128u);

  // Layer 1: a new relief, "Layer einfügen": row 1 opens the layer chooser
  // (layer 2 picked), row 3 the mode add, row 13 "Berechnen".
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefOnLayer("1");
  s += SideItem(kInsertLayer) + Click(910, 134) + Pause(200) + Click(575, 98) + Pause(200) + Shot(home_, "dialog.png");
  s += Click(910, 176) + Pause(200) + Click(910, 386) + Pause(300) + Shot(home_, "inserted.png");
  fs::remove(home_.Path() / "transcript.txt");
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find("EINF\x9AG 2 "), std::string::npos) << Read("EIGENSCH.TMP");

  // Layer 1's list: the frame of the insertion, object 2.
  const std::string list = Read("Layer1.TMP");
  ASSERT_EQ(5u * 13u, list.size());
  float startZ = 0;
  std::memcpy(&startZ, list.data() + 9, sizeof startZ);
  EXPECT_EQ(-1002.0f, startZ);
  // A flat relief plus layer 2's: layer 2's cells, the same layout.
  const std::string layer1 = Read("RELAR0.TMR");
  ASSERT_EQ(layer2.size(), layer1.size());
  EXPECT_EQ(layer2.substr(offsetof(TReliefHeader, rows), 4), layer1.substr(offsetof(TReliefHeader, rows), 4))
      << "rows and columns";
  EXPECT_TRUE(layer2.compare(128, std::string::npos, layer1, 128, std::string::npos) == 0) << "the cells";
  // The copy of layer 2's relief, kept for the replays, in reversed rows.
  const std::string copy = Read("RO000002.TMR");
  ASSERT_EQ(copy.size(), layer2.size());
  TReliefHeader header{};
  std::memcpy(&header, layer2.data(), sizeof header);
  const size_t rows = header.rows, cols = header.cellsPerRow;
  ASSERT_EQ(128 + rows * cols * 2, layer2.size());
  for (size_t r = 0; r < rows; ++r)
    ASSERT_TRUE(copy.compare(128 + r * cols * 2, cols * 2, layer2, 128 + (rows - 1 - r) * cols * 2, cols * 2) == 0)
        << "row " << r;
  KeepTrialShots(home_, "insert_layer_");
}

}  // namespace

}  // namespace insert_layer_run_test
