// The relief exchange menus in the real program, headless: a dome relief
// written by numpy (one corner cell without height) goes out through the
// export menu as "STL (CAD)", "STL (verbunden)", "STL (geschl.)",
// "DXF-3DFace", "VDA" and scanner data, and through "Relief als DXF" as the
// grid DXF, each name typed into the file dialog, tolerance 0.01; admesh,
// ezdxf and the VDA-FS checker read the files, and the scanner file
// imported through the import menu gives the relief back. The export menus
// without a relief give message 42 and a cancelled import menu runs
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_exchange_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 45 lines.
constexpr int kImportMenu = 19, kExportMenu = 20, kGridDxf = 21;

class ReliefExchangeRun : public ReliefSessionTest {
 protected:
  void TearDown() override { KeepTrialShots(home_, "exchange_", {"transcript.txt"}); }
  static TContourCheck Check(const std::vector<std::string>& args) {
    return RunPythonScript(
        (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_relief_surfaces.py").string(), args);
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  std::string TypedName(const char* name) const {
    return "text " + plat::DosPathOf(Path(name)) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  }
};

// Entry k of the menu opened by page 45 line i (its title strip above).
std::string MenuEntry(int line, int k) { return Click(940, 76 + 17 * line + 6 + 21 * (k - 1)); }

uint32_t StlCount(const fs::path& name) {
  const std::string bytes = ReadFile(name);
  uint32_t n = 0;
  if (bytes.size() >= 84) std::memcpy(&n, bytes.data() + 80, 4);
  return n;
}

TEST_F(ReliefExchangeRun, EveryFormatOutThroughTheMenusAndTheScannerDataBack) {
  ASSERT_EQ(Check({"dome", Path("RELAR0.TMR")}).exitCode, 0);
  fs::copy_file(home_.Path() / "RELAR0.TMR", home_.Path() / "DOME.TMR");
  // Export menu entries: 2 "STL (CAD)", 3 "STL (geschl.)", 4 "STL
  // (verbunden)", 5 "DXF-3DFace", 9 "VDA", 10 the scanner; each asks the
  // name, the surfaces the tolerance (0.01, taken with Enter).
  const struct {
    int entry;
    const char* name;
  } exports[] = {{2, "CAD.STL"}, {3, "CLOSED.STL"}, {4, "JOINED.STL"}, {5, "FACES.DXF"}, {9, "DOME.VDA"}};
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  for (const auto& e : exports)
    s += SideItem(kExportMenu) + MenuEntry(kExportMenu, e.entry) + TypedName(e.name) + Key("Enter") + Pause(300);
  s += SideItem(kExportMenu) + MenuEntry(kExportMenu, 10) + TypedName("SCAN.DAT");
  s += SideItem(kGridDxf) + TypedName("GRID.DXF") + Shot(home_, "exported.png");
  // The scanner data back through the import menu (entry 16).
  s += SideItem(kImportMenu) + MenuEntry(kImportMenu, 16) + TypedName("SCAN.DAT") + Shot(home_, "imported.png");
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));

  std::vector<std::string> admesh = {"admesh"};
  for (const char* stl : {"CAD.STL", "CLOSED.STL", "JOINED.STL"}) {
    ASSERT_TRUE(fs::exists(home_.Path() / stl)) << stl << transcript;
    admesh.push_back(Path(stl) + "=" + std::to_string(StlCount(home_.Path() / stl)) +
                     (std::string(stl) == "JOINED.STL" ? ":1" : ":0"));
  }
  TContourCheck check = Check(admesh);
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // The closed variant moves corners onto the sides of rectangles whose own
  // corners may have moved: its corners stay within twice the tolerance.
  for (const auto& [stl, format, tolerance] :
       {std::tuple{"CAD.STL", "0", "0.01"}, {"JOINED.STL", "10", "0.01"}, {"CLOSED.STL", "11", "0.02"}}) {
    check = Check({"stl", Path(stl), Path("DOME.TMR"), format, tolerance});
    EXPECT_EQ(check.exitCode, 0) << stl << ": " << check.out;
  }
  check = Check({"dxffaces", Path("FACES.DXF"), Path("DOME.TMR"), "0.01"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  check = Check({"griddxf", Path("GRID.DXF"), Path("DOME.TMR")});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  check = Check({"vda", Path("DOME.VDA"), Path("DOME.TMR"), "0.04", "0.05"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  check = Check({"scanback", Path("DOME.TMR"), Path("RELAR0.TMR")});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  for (const char* shot : {"exported.png", "imported.png"}) EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
}

// An export stopped by Esc (the stop confirmed) is no surface to keep:
// every format leaves the old file there byte for byte, or makes none, and
// one box says it was stopped, naming the file, and that the old file is
// unchanged (or that none was written); no temporary is left.
TEST_F(ReliefExchangeRun, AnExportStoppedByEscKeepsTheOldFileOrWritesNone) {
  ASSERT_EQ(Check({"dome", Path("RELAR0.TMR")}).exitCode, 0);
  const struct {
    int entry;
    const char* name;
    bool old;  // a file of that name is there before
  } exports[] = {{2, "CAD.STL", true},    {3, "CLOSED.STL", false}, {4, "JOINED.STL", true},
                 {5, "FACES.DXF", false}, {9, "DOME.VDA", true},    {9, "NEW.VDA", false}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    fs::remove(home_.Path() / "transcript.txt");
    if (e.old) WriteFile(home_.Path() / e.name, "old export");
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
    s += SideItem(kExportMenu) + MenuEntry(kExportMenu, e.entry) + "text " + plat::DosPathOf(Path(e.name)) + "\n" +
         Pause(50) + Key("Enter") + (e.old ? Answer("y") : "") + Pause(300);  // the old file overwritten
    // The tolerance taken; the tolerance popup empties the key buffer as it
    // closes, so the Esc comes a few polls later (a pause would hold it
    // until the export waits for input): during the export. The stop
    // confirmed, the box read.
    s += "key Enter\nmove 500 500\nmove 500 500\nmove 500 500\nkey Esc\n";
    s += Answer("y") + Answer("Enter") + Pause(300);
    s += "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
    const std::string box = "Ausgabe mit Esc abgebrochen:\\n" + plat::DosPathOf(Path(e.name)) + "\\n" +
                            (e.old ? "Die alte Datei ist unverändert." : "Es wurde keine Datei geschrieben.");
    EXPECT_NE(transcript.find(box), std::string::npos) << transcript;
    if (e.old) EXPECT_EQ(ReadFile(home_.Path() / e.name), "old export");
    else EXPECT_FALSE(fs::exists(home_.Path() / e.name));
    EXPECT_FALSE(fs::exists(home_.Path() / (std::string(e.name) + ".$$$")));
  }
}

TEST_F(ReliefExchangeRun, MenusWithoutAReliefAndACancelledImport) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45);
  s += SideItem(kExportMenu) + Key("Enter") + Pause(300);  // message 42
  s += SideItem(kImportMenu) + Key("Esc") + Pause(300);   // cancelled
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace relief_exchange_run_test
