// The masonry through the real menus, headless. A user draws a rectangle
// (5..25 x 15..35) in layer 0, enters the relief module, lays out a new
// flat relief on layer 1 and opens "Texturen" -> "Mauerwerk": stone length
// 5, course height 2, angle 0 typed into the value form, mode add. numpy
// finds the joints raised 0.2 mm by the standard profile on every course
// row inside the rectangle, 2 mm apart from its top, and on the head
// joints only, and no height outside; the line and the copy are stored.
// With the copy deleted, the recompute after a new relief makes the copy
// again byte for byte, and a woven grid laid through "Texturen" on a
// second rectangle changes the relief only there. A stored masonry whose
// profile file is gone names the file at the recompute.
#include <gtest/gtest.h>

#include <string>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace masonry_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 49 line 1 "Texturen"; the texture popup's rows stand at the drawing
// area's right edge, lifted above the click: masonry is row 2.
constexpr int kMasonryRow = 2;
// The masonry dialog: values 1, the mode "add" 5, OK 12.
constexpr int kValues = 1, kAdd = 5, kOk = 12;

class MasonryRun : public ReliefSessionTest {
 protected:
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
};

TEST_F(MasonryRun, JointsOnTheRectangleThenRecomputedWithoutTheCopyBesideAGrid) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "5 15", "25 35") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + Shot(home_, "01-textures.png") + TextureRow(kMasonryRow);
  s += Click(ScreenX(5), ScreenY(25)) + Pause(200);  // the rectangle's left side
  s += Shot(home_, "02-masonry-dialog.png") + Row(kValues) + Pause(200) + Shot(home_, "03-values.png");
  s += Typed("5") + Typed("2") + Typed("0") + Pause(200);
  s += Row(kAdd) + Shot(home_, "04-add.png") + Row(kOk) + Pause(300) + Shot(home_, "05-masonry.png");
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "masonry-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nRMAUER \"#Rad004.000\" 5.000 2.000 0.000 0.000 0.000 4.000\r\n"),
            std::string::npos)
      << store;
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::string relief = Read("RELAR0.TMR"), copy = Read("RO000001.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  std::string flat = relief;
  std::fill(flat.begin() + 128, flat.end(), '\0');
  WriteFile(home_.Path() / "FLAT.TMR", flat);
  const std::string list = Read("Layer1.TMP");
  ASSERT_EQ(list.size(), 5 * sizeof(TVectorRecord));
  WriteFile(home_.Path() / "RECT.TMP", list);
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_woven_paths.py").string();
  const TContourCheck check =
      RunPythonScript(script, {"joints", Host("RELAR0.TMR"), Host("FLAT.TMR"), Host("RECT.TMP"), "2", "5", "-0.2"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // Courses at y 35, 33, .. 15: those off the contour line, 33 .. 17.
  EXPECT_NE(check.out.find("courses 9"), std::string::npos) << check.out;

  // A later start: the copy deleted, a second rectangle (60..90 x 15..35)
  // drawn; the recompute after the new relief makes the copy again byte for
  // byte, then "Texturen" -> "Gitter" with its defaults on the second
  // rectangle raises the lattice there (2 mm lower limit, the standard
  // profile 1 mm high, weave height 2 mm) and nothing else: the masonry
  // stays as the first run left it.
  fs::remove(home_.Path() / "RO000001.TMR");
  constexpr int kGridRow = 1;
  s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "60 15", "90 35") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49) + Shot(home_, "06-recomputed.png");
  s += SideItem(kTextures) + TextureRow(kGridRow) + Click(ScreenX(60), ScreenY(25)) + Pause(200);
  s += Shot(home_, "07-grid-dialog.png") + Row(kOk) + Pause(300) + Shot(home_, "08-grid.png");
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  KeepTrialShots(home_, "masonry-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RO000001.TMR") == copy) << "the copy made again byte for byte";
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000002\r\nGITTER \"#Rad003.000\" 5.000 0.000 2.000 2.000 0.000 2.000 0.000 "
                                      "4.000\r\n"),
            std::string::npos)
      << Read("EIGENSCH.TMP");
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000002.TMR"));
  WriteFile(home_.Path() / "MASONRY.TMR", relief);
  const std::string grid = Read("Layer1.TMP");
  ASSERT_EQ(grid.size(), 10 * sizeof(TVectorRecord));
  WriteFile(home_.Path() / "GRID.TMP", grid.substr(5 * sizeof(TVectorRecord)));
  const TContourCheck lattice =
      RunPythonScript(script, {"raised", Host("RELAR0.TMR"), Host("MASONRY.TMR"), Host("GRID.TMP"), "2", "5"});
  EXPECT_EQ(lattice.exitCode, 0) << lattice.out;
}

// A stored masonry whose profile file is gone: the recompute after a new
// relief says so, naming the file, and stops there as for any operation
// that fails; the relief keeps no joints.
TEST_F(MasonryRun, RecomputeOfAMasonryWithoutItsProfileFileNamesTheFile) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "5 15", "25 35") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + TextureRow(kMasonryRow) + Click(ScreenX(5), ScreenY(25)) + Pause(200);
  s += Row(kValues) + Pause(200) + Typed("5") + Typed("2") + Typed("0") + Pause(200) + Row(kAdd) + Row(kOk);
  s += Pause(300) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  // The line names a profile file of its own, which is not there.
  std::string store = Read("EIGENSCH.TMP");
  const size_t at = store.find("RMAUER \"#Rad004.000\"");
  ASSERT_NE(at, std::string::npos) << store;
  store.replace(at, 20, "RMAUER \"STEINE.PRO\"");
  WriteFile(home_.Path() / "EIGENSCH.TMP", store);
  fs::remove(home_.Path() / "RO000001.TMR");
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage49) + "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = Read("transcript.txt");
  const size_t box = transcript.find("msgbox|");
  ASSERT_NE(box, std::string::npos) << transcript;
  const std::string line = transcript.substr(box, transcript.find('\n', box) - box);
  EXPECT_NE(line.find(BuiltMessageText(49)), std::string::npos) << line;
  EXPECT_NE(line.find("STEINE.PRO"), std::string::npos) << line;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_GT(relief.size(), 128u);
  EXPECT_EQ(relief.find_first_not_of('\0', 128), std::string::npos) << "no joints without the profile";
}

}  // namespace

}  // namespace masonry_run_test
