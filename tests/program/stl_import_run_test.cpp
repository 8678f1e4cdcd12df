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
#include "support/param_bytes.h"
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

// "Konverter-Import" (page 45's last line), line 1 (IGES): block 49 names a
// stand-in converter that writes "KUGEL.STL", a hemisphere of radius 20 in
// ASCII (admesh -a); a file typed for the converter, then its STL typed,
// the panel, the form and the Z = 0 question confirmed: every cell holds
// the hemisphere's height within one cell's slope. A second run takes
// "Rückgängig" after the import: the relief before it comes back byte for
// byte, so the undo copy held it.
constexpr int kConverterMenu = 25, kUndoOnPage45 = 6;

TEST_F(StlImportRun, AConverterWritesTheStlThatBecomesTheRelief) {
  const fs::path converter = home_.Path() / "CONV.PY";
  fs::copy_file(fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "make_hemisphere_stl.py", converter);
  fs::permissions(converter, fs::perms::owner_all, fs::perm_options::add);
  const std::string name = plat::DosPathOf(converter.string());
  std::string block(256, '\0');
  block[0] = char(name.size());
  block.replace(1, name.size(), name);
  PutParamBytes(home_.Path(), 49, 0, block);
  std::ofstream(home_.Path() / "PART.IGS") << "IGES\n";
  std::string before(128, '\0');
  const uint16_t two = 2;
  std::memcpy(&before[2], &two, 2);
  std::memcpy(&before[4], &two, 2);
  const float steps[3] = {1, 1, 0.01f};
  std::memcpy(&before[10], steps, sizeof steps);
  before.append(8, '\x07');
  const auto typedName = [&](const char* file) {
    return "text " + plat::DosPathOf(Path(file)) + "\n" + Pause(50) + "key Enter\n" + Pause(500);
  };
  std::string import = SideItem(kPage45) + SideItem(kConverterMenu) + Shot(home_, "converter_menu.png") +
                       ImportMenuEntry(kConverterMenu, 1) + typedName("PART.IGS") + typedName("KUGEL.STL") +
                       Shot(home_, "converter_panel.png") + kPanelOk + Pause(300);
  for (int i = 0; i < 6; ++i) import += Key("Enter");
  import += Typed("0.2") + Typed("0.2") + Pause(300) + Shot(home_, "converter_steps.png") + "answer n\n" + Pause(300);
  for (const bool undo : {false, true}) {
    std::ofstream(home_.Path() / "RELAR0.TMR", std::ios::binary | std::ios::trunc) << before;
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + import + Shot(home_, "converter_relief.png");
    if (undo) s += SideItem(kUndoOnPage45) + Key("Enter");
    const TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = Read("transcript.txt");
    EXPECT_TRUE(fs::exists(home_.Path() / "KUGEL.STL")) << "the converter ran";
    if (undo) {
      EXPECT_TRUE(Read("RELAR0.TMR") == before) << "the undo copy is the relief before the import";
      continue;
    }
    const TContourCheck check =
        RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_stl_import.py").string(),
                        {"hemisphere", Path("RELAR0.TMR"), "20", "20", "20"});
    EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  }
}

}  // namespace

}  // namespace stl_import_run_test
