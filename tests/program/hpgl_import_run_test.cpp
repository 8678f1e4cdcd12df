// An HP-GL plot through the real menus of torv: "Datei > Importieren",
// "Alle ...", "HP-GL", the file dialog, hp2xx's "at.hpg": pen 1's layer
// file holds its lines and arcs as points, the skipped instructions are
// listed on the screen, and the undo icon restores every layer file.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dxf_import_session.h"
#include "support/program_runner.h"

namespace hpgl_import_run_test {

namespace {

using namespace torvtest;
using namespace dxfsession;

const std::string kUndo = Click(437, 37);

// "Datei" -> "Importieren ..." -> "Alle ..." -> "HP-GL", the file dialog
// with the name typed.
std::string ImportHpgl(const char* name) {
  return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 303) + "text " + name + "\nkey Enter\n" +
         Pause(300);
}

class HpglImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    fs::copy_file(fs::path(TORV_SOURCE_DIR) / "fuzz" / "corpus" / "hpgl" / "hp2xx_at.hpg", home_.Path() / "at.hpg");
  }
  TRunResult Run(const std::string& script) { return RunHeadlessIn(home_.Path(), script, ""); }

  TempFolder home_;
};

TEST_F(HpglImportRun, ThePlotComesIntoPenOnesLayer) {
  const fs::path after = home_.Path() / "after.png";
  const TRunResult run =
      Run(StartScript() + Pause(100) + ImportHpgl("at.hpg") + "shot " + after.string() + "\nclose\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string layer = ReadFile(home_.Path() / "Layer0.TMP");
  const std::vector<TFileRecord> records = ParseRecords(layer, 0, layer.size());
  ASSERT_GT(records.size(), 40u);
  // "SP1PA1000,100PD2500,100": a move and a line, in millimetres.
  EXPECT_EQ(int(records[0].type), 11);
  EXPECT_FLOAT_EQ(records[0].x, 25.0f);
  EXPECT_FLOAT_EQ(records[0].y, 2.5f);
  EXPECT_EQ(int(records[1].type), 10);
  EXPECT_FLOAT_EQ(records[1].x, 62.5f);
  // The first arc runs from (2500, 1500) through (3200, 800) to (2500, 100):
  // its points lie on the circle about (62.5, 20) mm of radius 17.5 mm.
  size_t onArc = 0;
  for (const TFileRecord& r : records) onArc += std::fabs(std::hypot(r.x - 62.5, r.y - 20.0) - 17.5) < 2e-3;
  EXPECT_GT(onArc, 20u) << "the arc resolution setting gives the count";
  for (const TFileRecord& r : records) EXPECT_TRUE(r.type == 10 || r.type == 11) << int(r.type);
  // No other layer gained records.
  for (const auto& [name, bytes] : WorkFiles(home_.Path())) {
    EXPECT_TRUE(name == "Layer0.TMP" || name == "HS01.TMP" || bytes.empty()) << name;
  }
  EXPECT_TRUE(fs::exists(after));
}

TEST_F(HpglImportRun, UndoRestoresEveryLayer) {
  ASSERT_EQ(Run(StartScript() + ImportHpgl("at.hpg") + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> once = WorkFiles(home_.Path());
  ASSERT_FALSE(once.at("Layer0.TMP").empty());
  ASSERT_EQ(Run(StartScript() + ImportHpgl("at.hpg") + kUndo + Pause(100) + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> undone = WorkFiles(home_.Path());
  ASSERT_EQ(undone.size(), once.size());
  for (const auto& [name, bytes] : once) EXPECT_TRUE(undone.at(name) == bytes) << name;
}

}  // namespace

}  // namespace hpgl_import_run_test
