// The laser output's port channel against a simulated machine on a real pty
// linked as COM1 in the program folder: the laser receives the bytes of the
// file run, and Esc in the middle of a run still delivers the safe tail
// (pen up, the outputs off, end) and nothing after it.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
#include <thread>

#include "frame/param_file.h"
#include "machine/laser_output.h"
#include "plotter_port_test.h"

namespace laser_port_test {

namespace {

using namespace hpgltest;
using torvtest::TMachineSimulator;

class LaserPortTest : public PlotterPortTest {
 protected:
  void SetUp() override {
    savedArea_ = LayoutArea;
    LayoutArea.minCorner = {1, 0, 0};
    LayoutArea.maxCorner = {5, 3000, 1000};
    PlotterPortTest::SetUp();
  }
  void TearDown() override {
    PlotterPortTest::TearDown();
    LayoutArea = savedArea_;
  }
  static TPlotterSettings PortSettings() {
    TPlotterSettings s = DefaultSettings();
    s.LaserClampX = 10;
    s.LaserClampY = 20;
    for (int n = 1; n <= kLaserParamSets; ++n) s.LaserParamSets[n - 1].CutSpeed = float(n) / 100.0f;
    SendToCom1(s);
    return s;
  }
  TExtentsPair savedArea_{};
};

TEST_F(LaserPortTest, TheLaserReceivesTheFileRunsBytes) {
  TPlotterSettings file = PortSettings();
  file.OutputTarget = 'J';
  StorePlotterSettings(file);
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  const std::string whole = ReadAll(screen_.Dir() / "OUT.TXT");
  ASSERT_GT(whole.size(), 200u);
  StorePlotterSettings(PortSettings());
  WriteLaserJob("JOB.TMP", "", 1);
  sim_.WaitForBytes(whole.size(), 3000);
  EXPECT_EQ(sim_.ReceivedWhenQuiet(), whole);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(SerialStatus, 0);
}

// Esc in the middle: what was sent is the start of the file run, then a
// lone line end, "PU", the outputs off and "EC"; no move home.
TEST_F(LaserPortTest, EscMidRunSendsTheSafeTail) {
  TPlotterSettings file = PortSettings();
  file.OutputTarget = 'J';
  StorePlotterSettings(file);
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  const std::string whole = ReadAll(screen_.Dir() / "OUT.TXT");
  StorePlotterSettings(PortSettings());
  gRecords = 0;
  gEscAt = 14;
  gReadBy = &sim_;
  gReadBefore = 0;
  WriteLaserJob("JOB.TMP", "", 1);
  gReadBy = nullptr;
  ErrorCode = 0;
  const std::string sent = sim_.ReceivedWhenQuiet();
  const std::string tail = "\r\nPU\r\nEO3\r\nEO4\r\nEC\r\n";
  ASSERT_GT(sent.size(), tail.size());
  const std::string head = sent.substr(0, sent.size() - tail.size());
  EXPECT_EQ(sent.substr(head.size()), tail) << sent;
  EXPECT_EQ(whole.substr(0, head.size()), head) << "the job's own bytes up to the Esc";
  EXPECT_LT(head.size() + 40, whole.size()) << "Esc must come in the middle of the job";
  EXPECT_EQ(sent.find("PA0,0"), std::string::npos) << sent;
  EXPECT_FALSE(SerialPortOpen);
}

// The file run draws its trace in runs and writes its moves in place; the
// port run goes record by record. On a seeded job over more than one block,
// with what placing would refuse (points that are not numbers, far ones),
// moves within one step, arcs with damaged sweeps, sets out of range and
// records of no concern, both send the same bytes, for both models.
TEST_F(LaserPortTest, ThePortRunSendsTheFileRunsBytesOfAnyJob) {
  std::vector<TVectorRecord> job = FixtureJob();
  std::mt19937 rng(92);
  std::uniform_real_distribution<float> anywhere(0, 400), step(-0.004f, 0.004f);
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1e12f, -1e12f, -0.0f, 4999999.0f};
  float x = 10, y = 10;
  for (int i = 0; i < 7000; ++i) {
    const uint32_t kind = rng() % 100;
    if (kind < 55) {
      x = anywhere(rng), y = anywhere(rng);
      job.push_back({uint8_t(rng() % 4 == 0 ? 12 : 10), x, y, 0});
    } else if (kind < 65) {
      job.push_back({10, x + step(rng), y + step(rng), 0});  // within one step: not sent
    } else if (kind < 75) {
      x = anywhere(rng), y = anywhere(rng);
      job.push_back({uint8_t(rng() % 3 == 0 ? 27 : 11), x, y, 0});
    } else if (kind < 80) {
      const float sweep = rng() % 5 == 0 ? odd[rng() % 3] : float(int(rng() % 13) - 6);
      job.push_back({19, x + 3, y - 2, sweep});
    } else if (kind < 84) {
      job.push_back({uint8_t(rng() % 2 == 0 ? 128 : 157), float(int(rng() % 40) - 10), 0, float(int(rng() % 40) - 10)});
    } else if (kind < 88) {
      const float o = odd[rng() % 7];
      job.push_back({uint8_t(rng() % 2 == 0 ? 10 : 11), rng() % 2 == 0 ? o : x, rng() % 2 == 0 ? o : y, 0});
    } else {
      job.push_back({uint8_t(rng() % 256), anywhere(rng), anywhere(rng), 0});
    }
  }
  WriteJob(screen_.Dir() / "RANDOM.TMP", job);
  for (const int16_t model : {1, 2}) {
    SCOPED_TRACE(model);
    TPlotterSettings fileSettings = PortSettings();
    fileSettings.OutputTarget = 'J';
    TLaserJobState file;
    InitLaserJobState(file, model, fileSettings);
    file.out.outputName = "RANDOM.PLT";
    ASSERT_TRUE(RunLaserJob(file, "RANDOM.TMP"));
    const std::string whole = ReadAll(screen_.Dir() / "RANDOM.PLT");
    ASSERT_GT(whole.size(), 40000u);
    const size_t before = sim_.ReceivedWhenQuiet().size();
    TLaserJobState port;
    InitLaserJobState(port, model, PortSettings());
    ASSERT_TRUE(RunLaserJob(port, "RANDOM.TMP"));
    sim_.WaitForBytes(before + whole.size(), 10000);
    const std::string sent = sim_.ReceivedWhenQuiet().substr(before);
    EXPECT_EQ(sent.size(), whole.size());
    EXPECT_TRUE(sent == whole) << "the port run's bytes differ from the file run's";
  }
}

}  // namespace

}  // namespace laser_port_test
