// A DIN/ISO program through the real menus of torv: "Datei > Importieren",
// "Alle ...", "DIN/ISO", the file dialog, the options form with 3D and the
// tool records kept: the NC writer's two-tool program lands in the current
// layer as two tool blocks whose arcs are points on their circles; the undo
// icon restores every layer file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dxf_import_session.h"
#include "support/program_runner.h"

namespace din_iso_import_run_test {

namespace {

using namespace torvtest;
using namespace dxfsession;

const std::string kUndo = Click(437, 37);

// "Datei" -> "Importieren ..." -> "Alle ..." -> "DIN/ISO", the file dialog
// with the name typed, then the options form: 3D and the tool records ticked.
std::string ImportDinIso(const char* name, const std::string& formShot = "") {
  std::string s = Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 555) + "text " + name +
                  "\nkey Enter\n" + Pause(100);
  s += "key Down\nkey y\nkey Down\nkey y\n" + Pause(50);
  if (!formShot.empty()) s += "shot " + formShot + "\n";
  return s + "key F1\n" + Pause(300);
}

class DinIsoImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    fs::copy_file(fs::path(TORV_FIXTURES_DIR) / "nc" / "dialect_0.nc", home_.Path() / "ZWEI.NC");
  }
  TRunResult Run(const std::string& script) { return RunHeadlessIn(home_.Path(), script, ""); }

  TempFolder home_;
};

TEST_F(DinIsoImportRun, TwoToolBlocksWithTheirArcsAsPoints) {
  ASSERT_EQ(Run(StartScript() + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> before = WorkFiles(home_.Path());
  const fs::path form = home_.Path() / "form.png", after = home_.Path() / "after.png";
  const TRunResult run = Run(StartScript() + Pause(100) + ImportDinIso("ZWEI.NC", form.string()) + "shot " +
                             after.string() + "\nclose\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // One layer gained the program.
  std::vector<std::string> grown;
  for (const auto& [name, bytes] : WorkFiles(home_.Path()))
    if (!before.count(name) || before.at(name) != bytes) grown.push_back(name);
  ASSERT_EQ(grown.size(), 1u);
  const std::string layer = ReadFile(home_.Path() / grown[0]);
  const std::vector<TFileRecord> records = ParseRecords(layer, 0, layer.size());
  const auto count = [&](int type) {
    return std::count_if(records.begin(), records.end(), [&](const TFileRecord& r) { return r.type == type; });
  };
  EXPECT_EQ(count(1), 2) << "two tool blocks";
  EXPECT_EQ(count(9), 2) << "each closed";
  EXPECT_EQ(count(13), 0) << "arcs as points";
  // "G3 Y40 I0 J10" from (30, 20): points on the circle about (30, 30), 2 mm deep.
  size_t onArc = 0;
  for (const TFileRecord& r : records)
    onArc += r.type == 12 && std::fabs(std::hypot(r.x - 30.0, r.y - 30.0) - 10.0) < 1e-3 && r.x > 20.001 &&
             std::fabs(r.z - 2.0f) < 1e-5;
  EXPECT_GT(onArc, 5u);
  EXPECT_TRUE(fs::exists(form) && fs::exists(after));
}

TEST_F(DinIsoImportRun, UndoRestoresEveryLayer) {
  ASSERT_EQ(Run(StartScript() + ImportDinIso("ZWEI.NC") + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> once = WorkFiles(home_.Path());
  ASSERT_EQ(Run(StartScript() + ImportDinIso("ZWEI.NC") + kUndo + Pause(100) + "close\n" + Pause(300)).exitCode, 0);
  const std::map<std::string, std::string> undone = WorkFiles(home_.Path());
  ASSERT_EQ(undone.size(), once.size());
  for (const auto& [name, bytes] : once) EXPECT_TRUE(undone.at(name) == bytes) << name;
}

}  // namespace

}  // namespace din_iso_import_run_test
