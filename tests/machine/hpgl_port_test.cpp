// The HPGL-family writer's port channel against a simulated machine on a real
// pty linked as COM1 in the program folder: the machine receives the same
// bytes as the file channel writes, Esc still delivers the end sequence, and
// a line held by XOFF for ever or dropped mid-job ends in the serial failure
// message without hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "plotter_port_test.h"

namespace hpgl_port_test {

namespace {

using namespace hpgltest;
using torvtest::FakeOperator;
using torvtest::TMachineSimulator;

// The settings the variant's golden was made with, sent to COM1 at 115200
// with XON/XOFF.
TPlotterSettings PortSettings(THpglVariant v) {
  TPlotterSettings s = VariantSettings(v);
  SendToCom1(s);
  return s;
}

class HpglPortTest : public PlotterPortTest {
 protected:
  // Runs the variant through the entry with its settings stored; returns
  // how long the run took in milliseconds.
  long long RunToPort(THpglVariant v, const TPlotterSettings& s) {
    StorePlotterSettings(s);
    const auto start = std::chrono::steady_clock::now();
    WriteHpglFamilyJob("JOB.TMP", "", v);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
  // Everything the machine received, once nothing more comes.
  std::string Received() { return sim_.ReceivedWhenQuiet(); }
};

// Every variant sends the machine exactly the bytes of its file golden, and
// the port is closed afterwards. The variants with an option dialog take its
// defaults.
TEST_F(HpglPortTest, TheMachineReceivesTheGoldenBytesOfEveryVariant) {
  for (int n = 1; n <= kHpglMenuVariants; ++n) {
    const THpglVariant v = GetHpglMenuEntry(n)->variant;
    SCOPED_TRACE(GetHpglVariantName(v));
    const std::string before = Received();
    uitest::Script(screen_, GetHpglMenuEntry(n)->optionDialog ? "wait 10\nkey F1\nwait 100\n" : "");
    RunToPort(v, PortSettings(v));
    const std::string golden = ReadAll(kGoldenDir / ("variant_" + std::to_string(v) + ".txt"));
    ASSERT_FALSE(golden.empty());
    sim_.WaitForBytes(before.size() + golden.size(), 3000);
    EXPECT_EQ(Received().substr(before.size()), golden);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_EQ(SerialStatus, 0);
  }
  EXPECT_EQ(Transcript().find("Fehler an der seriellen Schnittstelle"), std::string::npos) << Transcript();
}

// Esc in the middle of a port run (once the machine has read what was
// sent, so that the drop of the line's queue takes nothing): what was sent
// so far is what a file run broken off at the same record holds, and then
// the machine still gets a lone terminator (for a command the drop may have
// cut) and its end sequence: lift where it stopped, park, spindle or pen off.
TEST_F(HpglPortTest, EscOnThePortStillDeliversTheEndSequence) {
  const struct {
    THpglVariant v;
    int escAt;
    std::vector<std::string> speed;  // the rapid speed first, where the variant sets one
    std::string liftForm;  // printf form of the lift over the last point
    std::vector<std::string> rest;
  } cases[] = {
      {8, 14, {"V 100", "F 100"}, "Z %d,%d,80", {"!MC 0", "Z 200,200,80", "!ZM 0", "!ZM 0"}},
      {-1, 14, {}, "PU%d %d;", {"PU200 200;", "SP0;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    const std::vector<std::string> whole = Lines(ReadAll(kGoldenDir / ("variant_" + std::to_string(c.v) + ".txt")));
    const std::string before = Received();
    gRecords = 0;
    gEscAt = c.escAt;
    gReadBy = &sim_;
    gReadBefore = before.size();
    RunToPort(c.v, PortSettings(c.v));
    gReadBy = nullptr;
    const std::string sent = Received().substr(before.size());
    // What went out before the Esc is the start of the whole job; the end
    // sequence follows it.
    const std::vector<std::string> sentLines = Lines(sent);
    const size_t endLines = 2 + c.speed.size() + c.rest.size();  // ";", the speeds, the lift, the rest
    ASSERT_GT(sentLines.size(), endLines + 2) << sent;
    const std::vector<std::string> lines(sentLines.begin(), sentLines.end() - long(endLines));
    ASSERT_LT(lines.size() + 4, whole.size()) << "Esc must come in the middle of the job";
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), whole.begin())) << sent;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), c.v == 8 ? "Z %d,%d" : "P%*c%d %d", &x, &y), 2) << lines.back();
    char lift[64];
    std::snprintf(lift, sizeof lift, c.liftForm.c_str(), x, y);
    std::vector<std::string> end = {";"};
    end.insert(end.end(), c.speed.begin(), c.speed.end());
    end.push_back(lift);
    end.insert(end.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(std::vector<std::string>(sentLines.end() - long(endLines), sentLines.end()), end) << sent;
    EXPECT_EQ(SerialStatus, 0);
    EXPECT_FALSE(SerialPortOpen);
  }
  EXPECT_EQ(Transcript().find("Fehler an der seriellen Schnittstelle"), std::string::npos) << Transcript();
}

// XOFF held for ever in the middle of a run: the wait shows message 759,
// Esc ends it, and the run ends with message 1612 instead of waiting on.
TEST_F(HpglPortTest, XoffHeldForEverShowsTheWaitAndEscEndsTheRun) {
  gEscAt = 14;
  gXoffFrom = &sim_;
  FakeOperator.escOnceShown = true;
  uitest::Script(screen_, "key Enter\n");
  const long long ms = RunToPort(8, PortSettings(8));
  EXPECT_LT(ms, 20000);
  ASSERT_FALSE(FakeOperator.shownAt.empty());
  // The end sequence may wait once more (the machine should still be told to
  // stop), but never once per byte after the user gave up.
  EXPECT_LE(FakeOperator.shownAt.size(), 2u);
  EXPECT_EQ(FakeOperator.lastShown, "Maschine antwortet nicht (Esc: Abbruch)");
  EXPECT_NE(Transcript().find("Fehler an der seriellen Schnittstelle"), std::string::npos) << Transcript();
  EXPECT_FALSE(SerialPortOpen);
  const std::string golden = ReadAll(kGoldenDir / "variant_8.txt");
  const std::string sent = Received();
  EXPECT_LT(sent.size(), golden.size());
  EXPECT_EQ(golden.substr(0, sent.size()), sent) << "nothing but the job's own bytes went out";
}

// A line dropped mid-job: the run stops at once with message 1612, the port
// is closed and nothing after the drop is sent. The job is far longer than
// the line's buffers, so the drop comes before the writer is done.
TEST_F(HpglPortTest, ADroppedLineEndsInTheSerialFailureMessage) {
  std::vector<TVectorRecord> job = FixtureJob();
  const TVectorRecord last = job.back();
  job.pop_back();
  for (int i = 0; i < 20000; ++i) job.push_back(Rec(10, float(10 + i % 100), float(10 + (i / 100) % 2), 0));
  job.push_back(last);
  TPlotterSettings file = PortSettings(8);
  file.OutputTarget = 'J';
  const std::string whole = Run(8, file, job);  // also leaves the job in JOB.TMP
  ASSERT_GT(whole.size(), 200000u);
  sim_.DropLineAfter(200);
  uitest::Script(screen_, "key Enter\n");
  const long long ms = RunToPort(8, PortSettings(8));
  EXPECT_LT(ms, 20000);
  EXPECT_NE(Transcript().find("Fehler an der seriellen Schnittstelle"), std::string::npos) << Transcript();
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(SerialStatus, 8);
  const std::string sent = Received();
  EXPECT_GE(sent.size(), 200u);
  // The start of the job and no end sequence ("!ZM 0" alone also stands in
  // the job's tool change, which may have gone out before the drop).
  EXPECT_LT(sent.size(), whole.size());
  EXPECT_EQ(whole.substr(0, sent.size()), sent) << "no end sequence on a dead line";
}

}  // namespace

}  // namespace hpgl_port_test
