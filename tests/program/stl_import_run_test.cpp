// An STL mesh into the relief through the real menus, headless: the import
// menu's "STL" line, the file typed, the orientation panel over the live
// preview (its mode switched in the preview mode menu), the new-relief form
// and the Z = 0 question; numpy checks the relief's surface against the
// mesh turned as the panel was set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace stl_import_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kImportMenu = 19, kStlEntry = 13;
// The orientation panel: the first angle's value field and "OK".
const std::string kFirstAngleField = Click(940, 200), kPanelOk = Click(985, 101);
const std::string kPreviewModeButton = Click(940, 414);
// The new-relief form's question when the steps do not divide the sizes:
// "Rasterweite" fits the steps.
const std::string kFitTheSteps = Click(330, 464);

// Entry k of the menu opened by page 45 line i (its title strip above).
std::string ImportMenuEntry(int line, int k) { return Click(940, 76 + 17 * line + 6 + 21 * (k - 1)); }

// A binary STL of the triangles (nine coordinates each).
std::string BinaryStlOf(const std::vector<std::vector<float>>& triangles) {
  std::string b(80, '\0');
  const uint32_t n = uint32_t(triangles.size());
  b.append(reinterpret_cast<const char*>(&n), 4);
  for (const auto& t : triangles) {
    b.append(12, '\0');
    b.append(reinterpret_cast<const char*>(t.data()), 36);
    b.append(2, '\0');
  }
  return b;
}

class StlImportRun : public ReliefSessionTest {
 protected:
  void TearDown() override { KeepTrialShots(home_, "stl_", {"transcript.txt"}); }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
};

// A plate 40 x 10 mm rising from z 0 at x 0 to z 10 at x 40.
TEST_F(StlImportRun, APlateTurnedInThePanelBecomesTheRelief) {
  std::ofstream(home_.Path() / "R.STL", std::ios::binary)
      << BinaryStlOf({{0, 0, 0, 40, 0, 10, 40, 10, 10}, {0, 0, 0, 40, 10, 10, 0, 10, 0}});
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kImportMenu) +
                  ImportMenuEntry(kImportMenu, kStlEntry) + "text " + plat::DosPathOf(Path("R.STL")) + "\n" +
                  Pause(50) + "key Enter\n" + Pause(500) + Shot(home_, "panel.png");
  // The preview mode menu: line 2 takes the grey picture instead of the
  // shaded one, the wireframe stays.
  s += kPreviewModeButton + Pause(300) + Shot(home_, "modes.png") + Key("Down") + Key("Enter") + Pause(300) +
       Shot(home_, "grey.png");
  // 190 typed into the first angle's field: the field shows -170.
  s += kFirstAngleField + "text 190\n" + Pause(50) + Key("Enter") + Pause(300) + Shot(home_, "turned.png");
  s += kPanelOk + Pause(300) + Shot(home_, "form.png");
  // The new-relief form: origin, base height, sizes and height as
  // proposed, steps of 0.2 mm, which the form then fits to the sizes.
  for (int i = 0; i < 6; ++i) s += Key("Enter");
  s += Typed("0.2") + Typed("0.2") + Shot(home_, "steps.png") + kFitTheSteps + Pause(300);
  s += Pause(300) + Shot(home_, "question.png") + "answer n\n" + Pause(300) + Shot(home_, "relief.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = Read("transcript.txt");
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("msgbox|TORV|Relief auf Z=0 verschieben [J/N]?|No"), std::string::npos) << transcript;
  const TContourCheck check =
      RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_stl_import.py").string(),
                      {"plate", Path("RELAR0.TMR"), "-170", "STL #ZKORR 0.0"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  for (const char* shot : {"panel.png", "modes.png", "grey.png", "turned.png", "relief.png"})
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
}

}  // namespace

}  // namespace stl_import_run_test
