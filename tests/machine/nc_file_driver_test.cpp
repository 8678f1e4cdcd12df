// Machine type 3: a two-tool job with coolant through RunMachineJob in each
// of the 15 dialects against reviewed goldens (tests/fixtures/nc_driver/),
// the block numbering and line ends, the number format, a feed to where the
// tool stands, the rotary word, the spindle speed not sent, the pause between
// copies, dialect 0 read back by gcode-toolpath onto the placed cuts, and an
// output file that cannot be created or is written short.
// TORV_RECORD_GOLDENS=1 writes the goldens instead of comparing.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "machine/nc_file_driver.h"
#include "machine_run_support.h"
#include "nc_fixed_clock.h"
#include "nc_gcode_reader.h"
#include "platform/files.h"
#include "support/crlf_lines.h"

namespace nc_file_driver_test {

namespace {

using namespace runtest;

const fs::path kGoldenDir = fs::path(TORV_FIXTURES_DIR) / "nc_driver";

std::vector<TVectorRecord> TwoToolJob() {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser 2", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{10, 10}, {30, 10}, {30, 20.5f}, {10, 20.5f}, {10, 10}});
  AddHeader(r, TTool{"Stichel", 0.3f, 0.8f, 0.5f, 1.0f, 18000.0f, 0.0f, 2});
  AddContour(r, {{40, 40}, {45.25f, 40}, {50, 45.125f}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

TMachineRecord NcMachine(int16_t dialect) {
  TMachineRecord m = PlainMachine(3);
  m.ncDialect = dialect;
  m.coolantAtOpen = 'J';
  m.toolChangerCheck = 'J';
  m.homeZ = 5.0f;
  m.homeX = 0.0f;
  m.homeY = 0.0f;
  m.rotaryRadius = 0.0f;
  m.workAreaX = 300.0f;
  m.workAreaY = 200.0f;
  m.workAreaZ = 80.0f;
  m.clampPositions[0].x = 2.0f;
  m.clampPositions[0].y = 3.0f;
  SetFieldText(m.driverOutputFile, sizeof m.driverOutputFile, "AUSGABE.TXT");
  return m;
}

class NcFileRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    ASSERT_TRUE(nctest::FixClock());
    Prepare(TwoToolJob());
  }
  void TearDown() override {
    plat::gDiskBytesLeft = -1;
    RunTest::TearDown();
  }
  std::string RunDialect(int16_t dialect) {
    TMachineRecord m = NcMachine(dialect);
    return RunWith(m);
  }
  std::string RunWith(TMachineRecord& m) {
    SetMachineDriver(3, nullptr);
    std::error_code ec;
    fs::remove(screen.Dir() / "AUSGABE.TXT", ec);
    RunMachineJob(job, true, m);
    return screen.ReadFile("AUSGABE.TXT");
  }
  static std::vector<std::string> Lines(const std::string& text) { return torvtest::SplitCrLf(text); }
};

TEST_F(NcFileRun, EveryDialectWritesItsGolden) {
  const bool record = std::getenv("TORV_RECORD_GOLDENS") != nullptr;
  for (int16_t d = 0; d < kNcDriverDialectCount; ++d) {
    const std::string text = RunDialect(d);
    EXPECT_EQ(MachineStatus, 0);
    char name[32];
    std::snprintf(name, sizeof name, "dialect_%02d.txt", d);
    const fs::path golden = kGoldenDir / name;
    if (record) {
      fs::create_directories(kGoldenDir);
      std::ofstream(golden, std::ios::binary) << text;
      continue;
    }
    const std::string expected = torvtest::ReadHostFile(golden);
    if (text != expected) {
      std::ofstream(screen.Dir() / name, std::ios::binary) << text;
      ADD_FAILURE() << "dialect " << d << " differs from " << golden << "\n--- got:\n" << text;
    }
  }
}

TEST_F(NcFileRun, DialectsAboveFourteenWriteAsZero) {
  const std::string zero = RunDialect(0);
  EXPECT_EQ(RunDialect(15), zero);
  EXPECT_EQ(RunDialect(-3), zero);
  EXPECT_EQ(RunDialect(99), zero);
}

TEST_F(NcFileRun, NineNumbersEveryBlockAndOneEndsEveryBlockWithAStar) {
  const std::vector<std::string> nine = Lines(RunDialect(9));
  ASSERT_GT(nine.size(), 10u);
  long last = 0;
  for (const std::string& line : nine) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("^N([0-9]+) "))) << line;
    EXPECT_GT(std::stol(m[1]), last) << line;
    last = std::stol(m[1]);
  }
  const std::string one = RunDialect(1);
  const std::vector<std::string> lines = Lines(one);
  ASSERT_GT(lines.size(), 10u);
  for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 2), " *") << line;
  // One number per contour: the first block of each.
  size_t numbered = 0;
  for (const std::string& line : lines) numbered += line.rfind("N", 0) == 0;
  EXPECT_LT(numbered, lines.size() / 2);
  EXPECT_GE(numbered, 3u);
}

TEST(NcDriverNumbers, TrailingZerosGoAndDialectsKeepTheirForms) {
  struct TCase {
    int16_t dialect;
    double x;
    const char* text;
  };
  for (const TCase& c : std::vector<TCase>{{0, 12.5, "12.5"},
                                           {0, 12.0, "12"},
                                           {0, 12.345, "12.345"},
                                           {0, -0.0004, "0"},
                                           {0, -3.1, "-3.1"},
                                           {0, 0.05, "0.05"},
                                           {0, 100.0, "100"},
                                           {4, 12.0, "12."},
                                           {4, 12.25, "12.25"},
                                           {9, 12.3456, "12346"},
                                           {9, -1.0, "-1000"},
                                           {15, 12.5, "12.5"}}) {
    EXPECT_EQ(FormatDriverNumber(c.dialect, c.x), c.text) << c.dialect << " " << c.x;
  }
}

// A short run of the driver alone, on machine type 3.
class NcDriverSteps : public NcFileRun {
 protected:
  std::string Program(TMachineRecord& m, const std::function<void()>& steps) {
    OpenMachine(m, &job);
    steps();
    FinishMachineRun(m);
    return screen.ReadFile("AUSGABE.TXT");
  }
};

TEST_F(NcDriverSteps, AFeedToTheLastPositionWritesNothing) {
  TMachineRecord m = NcMachine(0);
  auto base = [&] {
    MoveTo(m, true, 10, 10, 0);
    SetSpindleSpeed(m, 9000);
    SetFeedXY(m, 25);
    MoveTo(m, false, 12, 10, 1);
  };
  const std::string plain = Program(m, base);
  const std::string again = Program(m, [&] {
    base();
    SetSpindleSpeed(m, 7000);
    SetFeedXY(m, 30);
    MoveTo(m, false, 12, 10, 1);
  });
  EXPECT_EQ(again, plain);
  EXPECT_NE(plain.find("G1 X12 Z-1 S9000 F1500 M8"), std::string::npos) << plain;
}

TEST_F(NcDriverSteps, ARotaryAxisWritesDegrees) {
  TMachineRecord m = NcMachine(1);
  m.rotaryRadius = 20.0f;
  const std::string text = Program(m, [&] {
    MoveTo(m, true, 2, 0, 0);
    MoveTo(m, false, 2, 10, 0);
  });
  EXPECT_NE(text.find("G1 B28.648"), std::string::npos) << text;
  EXPECT_EQ(text.find("G1 Y"), std::string::npos) << text;
}

// A machine whose spindle speed is set by hand takes no speed from the
// program: no block may carry a speed that would stop it ("S0 M3", "G11 S0",
// "SPINDLE CW RPM0"); only the blocks that stop it on purpose (tool change,
// program end) name S0. After the pause between copies the spindle starts
// again. With the speed sent, the spindle words are as before (the goldens).
TEST_F(NcFileRun, WithoutTheSpindleSpeedNoBlockStopsTheSpindleAndThePauseStartsItAgain) {
  static const std::regex kSpeedWord(R"((^| )(S[0-9]+|G11 S|SPINDLE CW))");
  static const std::regex kStop(R"((^| )(M0?5|M0|M0?9)( |$)|^S0$)");
  for (int16_t d = 0; d < kNcDriverDialectCount; ++d) {
    SCOPED_TRACE(d);
    TMachineRecord m = NcMachine(d);
    m.sendSpindleSpeed = 'N';
    m.repeatCount = 2;
    const std::vector<std::string> lines = Lines(RunWith(m));
    ASSERT_EQ(MachineStatus, 0);
    ASSERT_GT(lines.size(), 5u);
    bool paused = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (std::regex_search(lines[i], kSpeedWord)) {
        EXPECT_TRUE(std::regex_search(lines[i], kStop) || (i > 0 && lines[i - 1].find("M9") != std::string::npos))
            << lines[i];
      }
      if (lines[i].find("M01") != std::string::npos) {
        paused = true;
        bool started = false;
        for (size_t k = i + 1; k < lines.size() && k <= i + 2; ++k)
          started = started || lines[k].find("M03") != std::string::npos;
        EXPECT_TRUE(started) << "the spindle starts again after the pause";
      }
    }
    EXPECT_TRUE(paused);
  }
}

TEST_F(NcFileRun, CopiesWriteThePauseBlocks) {
  TMachineRecord m = NcMachine(0);
  m.repeatCount = 2;
  const std::string text = RunWith(m);
  ASSERT_EQ(MachineStatus, 0);
  size_t pauses = 0;
  for (size_t at = text.find("M05\r\nM09\r\n"); at != std::string::npos; at = text.find("M05\r\nM09\r\n", at + 1))
    ++pauses;
  EXPECT_EQ(pauses, 2u);
  const size_t first = text.find("M01\r\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.substr(first, 20).find("M03\r\n"), 9u) << text.substr(first, 20);
}

// A plain DIN/ISO controller turns the spindle on with M3 only (S sets its
// speed, M6 changes the tool): dialect 0 starts it after the first tool
// change, before the first cut, with the speed sent and with it set by hand.
// Dialect 13 is dialect 0 with feeds in mm/s: both plain DIN/ISO.
TEST_F(NcFileRun, PlainDinIsoDialectsStartTheSpindleBeforeTheirFirstCut) {
  static const std::regex kSpindleOn(R"((^| )M0?3( |$))");
  static const std::regex kToolChange(R"((^| )M0?6( |$))");
  static const std::regex kCut(R"(^(N[0-9]+ )?G1 )");
  const struct {
    int16_t dialect;
    char speed;
  } cases[] = {{0, 'J'}, {0, 'N'}, {13, 'J'}, {13, 'N'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialect) + c.speed);
    TMachineRecord m = NcMachine(c.dialect);
    m.sendSpindleSpeed = c.speed;
    const std::vector<std::string> lines = Lines(RunWith(m));
    ASSERT_EQ(MachineStatus, 0);
    size_t change = lines.size(), on = lines.size(), cut = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (change == lines.size() && std::regex_search(lines[i], kToolChange)) change = i;
      if (on == lines.size() && std::regex_search(lines[i], kSpindleOn)) on = i;
      if (cut == lines.size() && std::regex_search(lines[i], kCut)) cut = i;
    }
    ASSERT_LT(cut, lines.size());
    EXPECT_LE(change, on) << "the spindle starts after the tool change";
    EXPECT_LT(on, cut) << "the first cut runs with the spindle on";
  }
}

// The cuts of dialect 0 as gcode-toolpath reads them lie on the cuts the
// run placed (a recording driver's), Z turned over.
TEST_F(NcFileRun, DialectZeroReadsBackOntoThePlacedCuts) {
  TMachineRecord recorded = NcMachine(0);
  Run(recorded);
  std::vector<std::array<double, 3>> cuts;
  for (const std::string& op : driver.ops) {
    double x = 0, y = 0, z = 0;
    if (op[0] == 'C' && std::sscanf(op.c_str() + 2, "%lf %lf %lf", &x, &y, &z) == 3) cuts.push_back({x, y, -z});
  }
  ASSERT_GE(cuts.size(), 6u);
  SetMachineDriver(3, nullptr);
  TMachineRecord m = NcMachine(0);
  RunWith(m);
  const nctest::TGcodeScriptRun read = nctest::RunGcodeScript("moves.js", {(screen.Dir() / "AUSGABE.TXT").string()});
  ASSERT_EQ(read.exitCode, 0) << read.out;
  std::vector<std::array<double, 3>> g1;
  const std::regex move(R"re(\{"motion":"G1","tool":[0-9]+,"x":([-0-9.e]+),"y":([-0-9.e]+),"z":([-0-9.e]+))re");
  for (auto it = std::sregex_iterator(read.out.begin(), read.out.end(), move); it != std::sregex_iterator(); ++it)
    g1.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  // Every cut placed is reached by a G1 in order, and no G1 goes elsewhere.
  size_t k = 0;
  for (const auto& p : g1) {
    bool onACut = false;
    for (const auto& c : cuts)
      onACut = onACut || (std::fabs(p[0] - c[0]) <= 0.001 && std::fabs(p[1] - c[1]) <= 0.001 && std::fabs(p[2] - c[2]) <= 0.001);
    EXPECT_TRUE(onACut) << p[0] << " " << p[1] << " " << p[2];
    if (k < cuts.size() && std::fabs(p[0] - cuts[k][0]) <= 0.001 && std::fabs(p[1] - cuts[k][1]) <= 0.001 &&
        std::fabs(p[2] - cuts[k][2]) <= 0.001)
      ++k;
  }
  EXPECT_EQ(k, cuts.size()) << read.out;
}

TEST_F(NcFileRun, AFileThatCannotBeCreatedStopsTheRunWithMessage28) {
  screen.UseScript("key Enter\n");
  TMachineRecord m = NcMachine(0);
  SetFieldText(m.driverOutputFile, sizeof m.driverOutputFile, "KEINORDNER\\AUSGABE.TXT");
  RunWith(m);
  EXPECT_EQ(MachineStatus, 0) << "reported";
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Datei kann nicht ge"), std::string::npos) << transcript;
  EXPECT_FALSE(fs::exists(screen.Dir() / "KEINORDNER"));
}

TEST_F(NcFileRun, AShortWriteStopsWithMessage8AndLeavesTheOldFile) {
  torvtest::WriteHostFile(screen.Dir() / "AUSGABE.TXT", "OLD\r\n");
  screen.UseScript("key Enter\n");
  TMachineRecord m = NcMachine(0);
  plat::gDiskBytesLeft = 200;
  SetMachineDriver(3, nullptr);
  RunMachineJob(job, true, m);
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(screen.ReadFile("AUSGABE.TXT"), "OLD\r\n");
  EXPECT_FALSE(fs::exists(screen.Dir() / "AUSGABE.TXT.$$$"));
  // A notice naming the file and the cause, not an "Error".
  const std::string transcript = Transcript();
  const size_t box = transcript.find("Schreibfehler: Daten unvollst");
  ASSERT_NE(box, std::string::npos) << transcript;
  const size_t start = transcript.rfind("msgbox|", box);
  ASSERT_NE(start, std::string::npos) << transcript;
  const std::string line = transcript.substr(start, transcript.find('\n', box) - start);
  EXPECT_EQ(line.find("|Error|"), std::string::npos) << line;
  EXPECT_NE(line.find("ger voll, nicht gespeichert"), std::string::npos) << line;
  EXPECT_NE(line.find("AUSGABE.TXT"), std::string::npos) << line;
  EXPECT_NE(line.find("Die alte Datei ist unver"), std::string::npos) << line;
}

TEST_F(NcFileRun, AStoppedRunLeavesTheFileThereBefore) {
  torvtest::WriteHostFile(screen.Dir() / "AUSGABE.TXT", "OLD\r\n");
  TMachineRecord m = NcMachine(0);
  SetMachineDriver(3, nullptr);
  OpenMachine(m, &job);
  MoveTo(m, true, 1, 2, 0);
  MachineStatus = 5;  // the operator stopped
  MoveTo(m, false, 3, 4, 1);
  FinishMachineRun(m);
  EXPECT_EQ(screen.ReadFile("AUSGABE.TXT"), "OLD\r\n");
  EXPECT_FALSE(fs::exists(screen.Dir() / "AUSGABE.TXT.$$$"));
}

}  // namespace

}  // namespace nc_file_driver_test
