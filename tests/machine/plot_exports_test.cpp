// The HPGL plot file and the numbered-command ".OUT" file: the fixture job
// against goldens, hp2xx reading the plot file back, the cases each line
// rule exists for, Esc (message 8) and a full disk (told once) keeping the
// old file, and a
// damaged plotter unit refused before anything is written.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "hpgl_test_support.h"
#include "platform/files.h"

namespace plot_exports_test {

namespace {

using namespace hpgltest;

class PlotExportsTest : public HpglTest {
 protected:
  std::string PlotFile(const std::vector<TVectorRecord>& job) {
    WriteJob(screen_.Dir() / "JOB.TMP", job);
    WritePlotFile("JOB.TMP", "JOB.PLT");
    return screen_.ReadFile("JOB.PLT");
  }
  std::string OutFile(const std::vector<TVectorRecord>& job) {
    WriteJob(screen_.Dir() / "JOB.TMP", job);
    WriteOutFile("JOB.TMP", "JOB.OUT");
    return screen_.ReadFile("JOB.OUT");
  }
  int Boxes(const std::string& text) const {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(PlotExportsTest, FixtureJobMatchesTheGoldens) {
  CheckGolden("fixture.plt", PlotFile(FixtureJob()));
  CheckGolden("fixture.out", OutFile(FixtureJob()));
}

// hp2xx reads the plot file, and its own HP-GL output has every pen point at
// a point of the job in plotter units (or the origin of the end line).
TEST_F(PlotExportsTest, Hp2xxReadsThePlotFileWithTheJobsPoints) {
  PlotFile(FixtureJob());
  ExpectHp2xxPenPointsAtFixturePoints(screen_.Dir(), "JOB.PLT");
}

// One case per rule of the lines: the mark of a one-point contour, pens from
// 10 up in decimal, the first pen, the limits of the coordinates.
TEST_F(PlotExportsTest, LineRulesOfThePlotFile) {
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
    std::vector<std::string> lines;  // the lines after "IN;" and "VS38;"
  } cases[] = {
      {"a one-point contour is marked one unit left before the next contour",
       {Rec(11, 1, 1, 0), Rec(10, 1, 1, 0), Rec(11, 2, 2, 0), Rec(10, 3, 2, 0)},
       {"SP1;", "PU40 40;", "PD40 40;", "PD39 40;", "PU80 80;", "PD120 80;", "PU0 0;", "SP0;"}},
      {"pen 10 and up are written in decimal",
       {Rec(128, 9, 0, 0), Rec(11, 0, 0, 0), Rec(157, 0, 0, 12), Rec(11, 0, 1, 0)},
       {"SP10;", "PU0 0;", "SP12;", "PU0 40;", "PU0 0;", "SP0;"}},
      {"layer 0 selects pen 1; the same pen is not selected twice",
       {Rec(128, 0, 0, 0), Rec(11, 0, 0, 0), Rec(157, 0, 0, 1), Rec(10, 1, 0, 0)},
       {"SP1;", "PU0 0;", "PD40 0;", "PU0 0;", "SP0;"}},
      {"a pen change after a pen-down move lifts the pen first",
       {Rec(128, 0, 0, 0), Rec(11, 0, 0, 0), Rec(10, 1, 0, 0), Rec(128, 1, 0, 0), Rec(11, 2, 0, 0), Rec(10, 3, 0, 0)},
       {"SP1;", "PU0 0;", "PD40 0;", "PU;", "SP2;", "PU80 0;", "PD120 0;", "PU0 0;", "SP0;"}},
      {"huge and non-finite coordinates are limited",
       {Rec(11, 1e9f, -1e9f, 0), Rec(10, std::nanf(""), INFINITY, 0)},
       {"SP1;", "PU1000000 -1000000;", "PD0 1000000;", "PU0 0;", "SP0;"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = Lines(PlotFile(c.job));
    ASSERT_GE(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[0], "IN;");
    EXPECT_EQ(lines[1], "VS38;");
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(PlotExportsTest, OffsetsAndSeparatorOfTheSettings) {
  TPlotterSettings s = DefaultSettings();
  s.PlotOffsetX = 100;
  s.PlotOffsetY = -20;
  s.CoordSeparator = ',';
  s.PlotterUnit = 0.01f;
  StorePlotterSettings(s);
  const std::vector<std::string> lines = Lines(PlotFile({Rec(11, 1, 2, 0), Rec(10, 3, 4, 0)}));
  EXPECT_EQ(lines, (std::vector<std::string>{"IN;", "VS38;", "SP1;", "PU200,180;", "PD400,380;", "PU0,0;", "SP0;"}));
}

TEST_F(PlotExportsTest, AJobOfOneRecordGetsOnlyTheFirstTwoLines) {
  EXPECT_EQ(PlotFile({Rec(11, 1, 1, 0)}), "IN;\r\nVS38;\r\n");
}

TEST_F(PlotExportsTest, LineRulesOfTheOutFile) {
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
    std::vector<std::string> lines;
  } cases[] = {
      {"a first draw still gets tool 1; 2500 mm is limited to 200000",
       {Rec(10, 2500, -2500, 0), Rec(11, 1.234f, 0.005f, 0)},
       {"3072,0,0", "5,1,0", "4,200000,-200000", "3,123,0", "2,0,0"}},
      {"layers and tool blocks choose tools; the same tool is not chosen twice",
       {Rec(128, 0, 0, 0), Rec(11, 1, 1, 0), Rec(157, 0, 0, 1), Rec(128, 4, 0, 0), Rec(12, 2, 2, 7)},
       {"3072,0,0", "5,1,0", "3,100,100", "5,5,0", "4,200,200", "2,0,0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(OutFile(c.job)), c.lines) << c.what;
}

// Esc confirmed: message 8, and the file under the chosen name is the one
// there before (none, or the last whole export): never a cut plot.
TEST_F(PlotExportsTest, EscStopsBothExportsAndKeepsTheOldFile) {
  const std::string plotBefore = PlotFile(FixtureJob()), outBefore = OutFile(FixtureJob());
  ASSERT_NE(plotBefore.find("SP0;"), std::string::npos);
  PlotterEscapeHook = [] { return true; };
  uitest::Script(screen_, "key Enter\nkey Enter\n");
  EXPECT_EQ(PlotFile(FixtureJob()), plotBefore);
  EXPECT_EQ(OutFile(FixtureJob()), outBefore);
  EXPECT_EQ(Boxes("Schreibfehler"), 2) << Transcript();
  EXPECT_FALSE(fs::exists(screen_.Dir() / "JOB.PLT.$$$"));
  fs::remove(screen_.Dir() / "JOB.PLT");
  EXPECT_EQ(PlotFile(FixtureJob()), "");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "JOB.PLT"));
}

// A full disk stops the export with one message naming the file, and the
// file there before stays whole.
TEST_F(PlotExportsTest, AFullDiskIsToldOnceAndKeepsTheOldFile) {
  std::vector<TVectorRecord> job = {Rec(11, 0, 0, 0)};
  for (int i = 0; i < 3000; ++i) job.push_back(Rec(10, float(i), float(i % 7), 0));
  for (const bool plot : {true, false}) {
    const std::string before = plot ? PlotFile(FixtureJob()) : OutFile(FixtureJob());
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    plat::gDiskBytesLeft = 7000;
    const std::string text = plot ? PlotFile(job) : OutFile(job);
    plat::gDiskBytesLeft = -1;
    ErrorCode = 0;
    EXPECT_EQ(text, before);
    EXPECT_EQ(Boxes("msgbox|"), 1) << Transcript();
    EXPECT_EQ(Boxes(plot ? "JOB.PLT" : "JOB.OUT"), 1) << Transcript();
    EXPECT_EQ(Transcript().find("IOResult"), std::string::npos) << Transcript();
  }
}

// The finding this guards against: a tool record at change station 0 chose
// "SP0;" (pen away) and the job went on with a pen-down move of 2.5 m, which
// a cutter that ignores SP0 cuts with its knife down. A job that chooses a
// pen below 1 (a tool at station 0, a layer below 0) is refused with its
// message before anything is written: a file of that name stays as it was.
// The HPGL-family variants that send the station as the pen number refuse
// it as well; a variant that does not use it writes the job.
TEST_F(PlotExportsTest, APenBelowOneIsRefusedBeforeAnythingIsWritten) {
  const std::vector<TVectorRecord> stationZero = {Rec(157, 18000, 0, 0), Rec(11, 10, 10, 0), Rec(10, 2510, 10, 0)};
  const std::vector<TVectorRecord> layerBelowZero = {Rec(128, -1, 0, 0), Rec(11, 10, 10, 0), Rec(10, 20, 10, 0)};
  int refusals = 0;
  for (const auto& job : {stationZero, layerBelowZero}) {
    uitest::Script(screen_, "key Enter\n");
    std::ofstream(screen_.Dir() / "JOB.PLT", std::ios::binary) << "old";
    EXPECT_EQ(PlotFile(job), "old");
    EXPECT_EQ(Boxes("Werkzeug ohne Stift/Messer (Platz 0)"), ++refusals) << Transcript();
  }
  struct TCase {
    THpglVariant variant;
    bool refused;
  };
  for (const TCase c : {TCase{-1, true}, TCase{11, true}, TCase{7, true}, TCase{8, false}, TCase{0, false}}) {
    SCOPED_TRACE(c.variant);
    uitest::Script(screen_, "key Enter\n");
    WriteJob(screen_.Dir() / "JOB.TMP", stationZero);
    std::error_code ec;
    fs::remove(screen_.Dir() / "JOB.HPG", ec);
    THpglJobState st;
    InitHpglJobState(st, c.variant, DefaultSettings());
    st.channel = kHpglFile;
    st.buffer.assign(kHpglFileBufferSize, 0);
    st.outputName = "JOB.HPG";
    EXPECT_EQ(RunHpglJob(st, "JOB.TMP"), !c.refused);
    EXPECT_EQ(screen_.ReadFile("JOB.HPG").empty(), c.refused);
    if (c.refused) ++refusals;
    EXPECT_EQ(Boxes("Werkzeug ohne Stift/Messer (Platz 0)"), refusals) << Transcript();
  }
}

// A damaged unit is refused before anything is written.
TEST_F(PlotExportsTest, ADamagedUnitWritesNothing) {
  for (const float unit : {0.0f, -0.025f, 5.0f, std::nanf("")}) {
    TPlotterSettings s = DefaultSettings();
    s.PlotterUnit = unit;
    StorePlotterSettings(s);
    std::error_code ec;
    fs::remove(screen_.Dir() / "JOB.PLT", ec);
    EXPECT_EQ(PlotFile(FixtureJob()), "") << unit;
  }
}

}  // namespace

}  // namespace plot_exports_test
