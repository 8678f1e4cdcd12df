// Plotter output to the serial port through the real menus, headless, with a
// simulated machine on a pty linked as COM1 in the program folder: a drawing
// opened with "Datei > Öffnen", "Datei > Direkt fräsen", the layer list's
// output button, "HP-GL 2D/3D", the variant menu's "Parameter" switched to
// the port (not to a file) and "Schnittstelle" set to COM1 with XON/XOFF,
// then "HPGL (2D)":
// - the machine receives the bytes of the reviewed golden of the drawing;
// - a run broken off with Esc still sends the end sequence (lift, park, pen
//   away) right after the last move it sent;
// - XOFF held for ever and a dropped line each end in the serial failure
//   message, and the menus go on: the same job is then written to a file,
//   and what the machine got is the start of that file.
#include <gtest/gtest.h>
#include <termios.h>

#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/hpgl_goldens.h"
#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace plotter_port_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

constexpr double kUnit = 0.025;  // the default plotter unit, mm

// The corners of the polyline of the plot session's golden (its pen points
// times the unit), closed.
const std::vector<std::pair<float, float>> kGoldenCorners = {
    {30.35f, 23.4f}, {73.7f, 23.4f}, {66.475f, 66.775f}, {33.225f, 59.55f}, {30.35f, 23.4f}};

std::string ContourRecords(const std::vector<std::vector<std::pair<float, float>>>& contours) {
  std::string bytes = Records({Rec(128, 0, 0)});
  for (const auto& c : contours)
    for (size_t i = 0; i < c.size(); ++i) bytes += Records({Rec(i == 0 ? 11 : 10, c[i].first, c[i].second)});
  return bytes;
}

// A long job: 100 zigzag contours of 200 points, far more bytes than the
// pty holds, so that the machine's XOFF or hang-up comes in the middle.
std::vector<std::vector<std::pair<float, float>>> LongJob() {
  std::vector<std::vector<std::pair<float, float>>> contours(100);
  for (int c = 0; c < 100; ++c)
    for (int i = 0; i < 200; ++i) contours[size_t(c)].push_back({float(10 + i * 0.5), float(10 + c * 1.5 + (i % 2) * 0.75)});
  return contours;
}

// --- the menus ----------------------------------------------------------------------------------

// "Datei > Öffnen" with the name typed; the layer list's output button,
// "Weiter" of the question about the missing tool station, the export
// menu's "Alle ..." (first use) or its recent "HP-GL 2D/3D" (afterwards),
// and "HP-GL 2D/3D" in the list of all formats.
std::string OpenDrawing(const std::string& name) {
  return Click(20, 8) + Click(60, 44) + "text " + name + "\n" + Pause(20) + Key("Enter") + Pause(300);
}
const std::string kGoOn = Click(437, 443);
const std::string kAllFormats = Click(965, 511);
const std::string kRecentHpgl = Click(960, 448);
const std::string kHpgl2d3d = Click(935, 373);
std::string VariantEntry(int n) { return Click(910, 331 + 21 * (n - 1)); }
const std::string kHpgl2d = VariantEntry(1);
const std::string kParameter = VariantEntry(19);
const std::string kInterface = VariantEntry(20);
// Back from the variant menu's road to the main window.
const std::string kBack = Key("Esc") + Key("Esc");

// The variant menu opened on the drawing; first tells whether the export
// menu is used for the first time in the session.
std::string VariantMenu(bool first) {
  return kDirectMilling + kOutput + kGoOn + (first ? kAllFormats + kHpgl2d3d : kRecentHpgl);
}

// Output to the port, COM1, 38400 baud, XON/XOFF: "Parameter" with "to a
// file" off, then "Schnittstelle": the port number typed, Enter through baud
// rate, parity, stop and data bits to the handshake list, one line down from
// DTR/DSR, OK.
std::string ToThePort() {
  std::string s = kParameter + "text N\n" + Pause(50) + Key("F1");
  s += kInterface + "text 1\n" + Pause(50) + Key("Enter") + "text 38400\n" + Pause(50) + Key("Enter");
  s += Key("Enter") + Key("Enter") + Key("Enter") + Key("Down") + Key("Enter");
  return s + Key("F1");
}

// Back to a file: "Parameter" with "to a file" on, then HPGL (2D) into name.
// The record loop asks for keys after every record: the wait keeps the
// next keys from it until the long job is written.
std::string ToAFile(const std::string& name) {
  return kParameter + "text J\n" + Pause(50) + Key("F1") + kHpgl2d + "text " + name + "\n" + Pause(50) + Key("Enter") +
         "wait 60000\n";
}

// After the port run's failure message: the menus again, the same job into
// the file AFTER, and the end of the session.
std::string AfterTheFailure() { return kBack + VariantMenu(false) + ToAFile("AFTER") + kBack + "close\n" + Pause(300); }

// A program folder after one start (it then holds the parameter file), with
// the two drawings and COM1 linked to the simulator.
void PrepareHome(const TempFolder& home, const TMachineSimulator& sim) {
  ASSERT_TRUE(sim.Ready());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  WriteFile(home.Path() / "PLOT.SLD", DrawingFileBytes(home, ContourRecords({kGoldenCorners})));
  WriteFile(home.Path() / "LANG.SLD", DrawingFileBytes(home, ContourRecords(LongJob())));
  std::error_code ec;
  fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
  ASSERT_FALSE(ec) << ec.message();
}

// The pen point of a "PU x y;" or "PD x y;" line; false for any other line.
bool PenPoint(const std::string& line, long& x, long& y) {
  static const std::regex kPen(R"(P[UD](-?\d+) (-?\d+);)");
  std::smatch m;
  if (!std::regex_match(line, m, kPen)) return false;
  x = std::stol(m[1]);
  y = std::stol(m[2]);
  return true;
}

// Every point of the long job in plotter units.
std::set<std::pair<long, long>> LongJobSteps() {
  std::set<std::pair<long, long>> steps;
  for (const auto& c : LongJob())
    for (const auto& [x, y] : c) steps.insert({std::lrint(x / kUnit), std::lrint(y / kUnit)});
  return steps;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The serial failure box: its first line, then the words of what happened.
const std::string kSerialFailure = "msgbox|TORV|Fehler an der seriellen Schnittstelle\\n";

// A stream to the port that the operator stopped: the job's bytes as far as
// the machine got them (a prefix of the file's, cut anywhere), a lone ";"
// line that ends a cut command, then the end sequence: the lift ("PU" at a
// point of the drawing), the park "PU0 0;" and "SP0;", and nothing after it.
struct TStoppedStream {
  bool ok = false;
  std::string why;
  size_t moves = 0;  // bytes of the job
};
TStoppedStream SplitStoppedStream(const std::string& stream, const std::string& file) {
  TStoppedStream out;
  static const std::regex kEnd(R"(;\r\nPU(-?\d+) (-?\d+);\r\nPU0 0;\r\nSP0;\r\n$)");
  std::smatch m;
  if (!std::regex_search(stream, m, kEnd)) {
    out.why = "no terminator and end sequence at the end: ..." + stream.substr(stream.size() - std::min<size_t>(stream.size(), 80));
    return out;
  }
  out.moves = size_t(m.position(0));
  if (file.compare(0, out.moves, stream, 0, out.moves) != 0) {
    out.why = "the moves are not the start of the job";
    return out;
  }
  const std::pair<long, long> lift{std::stol(m[1]), std::stol(m[2])};
  if (LongJobSteps().count(lift) == 0 && lift != std::pair<long, long>{0, 0}) {
    out.why = "the lift is not over a point of the drawing";
    return out;
  }
  out.ok = true;
  return out;
}

// --- the golden and Esc -----------------------------------------------------------------------

class PlotterPortRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = std::make_unique<TMachineSimulator>();
    home_ = std::make_unique<TempFolder>();
    PrepareHome(*home_, *sim_);
    // The golden drawing to the port; then the long one, broken off with
    // Esc (the question answered yes) while it is sent; last the long one
    // into a file.
    std::string s = StartScript() + "wait 10\n" + OpenDrawing("PLOT.SLD") + VariantMenu(true) + ToThePort();
    s += kHpgl2d + Idle() + kBack;
    s += OpenDrawing("LANG.SLD") + VariantMenu(false) + kHpgl2d + Key("Esc") + Answer("Enter") + Idle() + kBack;
    s += VariantMenu(false) + ToAFile("LANG") + kBack + "close\n" + Pause(300);
    run_ = RunHeadless(*home_, s, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    received_ = sim_->ReceivedWhenQuiet(10, 2000);
    line_ = sim_->SlaveSettings();
  }
  static void TearDownTestSuite() {
    home_.reset();
    sim_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::string Transcript() { return ReadFile(home_->Path() / "transcript.txt"); }
  static std::unique_ptr<TMachineSimulator> sim_;
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
  static std::string received_;
  static termios line_;  // the pty's settings as the port left them
};
std::unique_ptr<TMachineSimulator> PlotterPortRun::sim_;
std::unique_ptr<TempFolder> PlotterPortRun::home_;
TRunResult PlotterPortRun::run_;
std::string PlotterPortRun::received_;
termios PlotterPortRun::line_{};

TEST_F(PlotterPortRun, TheMachineReceivesTheGoldenBytes) {
  const std::string golden = hpgltest::ReadAll(hpgltest::kGoldenDir / "session_hpgl2d.plt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(received_.substr(0, golden.size()), golden) << received_.substr(0, 400);
  // The port took the interface dialog's settings and wrote no file.
  EXPECT_EQ(cfgetospeed(&line_), speed_t(B38400));
  EXPECT_NE(line_.c_iflag & IXON, 0u) << "XON/XOFF";
  EXPECT_FALSE(fs::exists(home_->Path() / "PLOT.PLT"));
  EXPECT_EQ(Transcript().find(kSerialFailure), std::string::npos) << Transcript();
}

TEST_F(PlotterPortRun, EscOnThePortStillSendsTheEndSequence) {
  const std::string golden = hpgltest::ReadAll(hpgltest::kGoldenDir / "session_hpgl2d.plt");
  ASSERT_GT(received_.size(), golden.size());
  const std::string brokenOff = received_.substr(golden.size());
  const std::string file = ReadFile(home_->Path() / "LANG.PLT");
  ASSERT_GT(file.size(), 100000u) << "the long job written to a file";

  // The Esc question was asked and answered yes; no serial failure.
  const std::string t = Transcript();
  EXPECT_EQ(Count(t, "msgbox|TORV|"), 1) << t;
  EXPECT_NE(t.find("|Yes"), std::string::npos) << t;
  EXPECT_EQ(t.find(kSerialFailure), std::string::npos) << t;

  // The moves the machine got are the start of the file's (what waited in
  // the line at the Esc was dropped, perhaps in the middle of a command);
  // then a lone terminator, the lift over a point of the drawing, the park
  // at 0 0 and the pen put away.
  const TStoppedStream stopped = SplitStoppedStream(brokenOff, file);
  ASSERT_TRUE(stopped.ok) << stopped.why;
  ASSERT_LT(stopped.moves * 4, file.size()) << "Esc must come early in the job";
  // Every whole pen point of the job's part is a point of the drawing (a
  // command cut by the drop is no whole point).
  const std::string moves = brokenOff.substr(0, stopped.moves);
  const std::vector<std::string> lines = hpgltest::Lines(moves.substr(0, moves.rfind("\r\n") + 2));
  const std::set<std::pair<long, long>> steps = LongJobSteps();
  long x = 0, y = 0;
  int points = 0;
  for (const std::string& line : lines)
    if (PenPoint(line, x, y) && line != "PU0 0;") {
      EXPECT_EQ(steps.count({x, y}), 1u) << line;
      ++points;
    }
  EXPECT_GT(points, 50);
}

// --- XOFF held for ever and a dropped line ----------------------------------------------------

enum class TLineFault { kXoffForEver, kDropped, kStopsReading };

struct TFaultRun {
  TRunResult run;
  std::string received;
  std::string transcript;
  std::string after;  // the file written once the failure was shown
  std::string receivedBeforeResume;  // a machine that stopped reading: until it reads on
};

// The long drawing to the port; the machine holds XOFF for ever, hangs up
// or stops reading (no XOFF) once 2000 bytes have come. The script waits
// (the serial waits end such a wait at once) so that no key reaches the
// record loop before the fault; a held XOFF is given up with Esc twice: in
// the job and in the end sequence, which waits on the machine once more,
// then the message's OK. A machine that stops reading is given up with Esc
// once: what waited in the line is dropped, so the end sequence goes into
// the line at once, and there is no message; once the program has ended the
// machine reads on. After a hang-up, the same job to the port once more
// (secondRun) ends in its message at once.
TFaultRun RunWithLineFault(TLineFault fault, bool secondRun = false) {
  TFaultRun out;
  TMachineSimulator sim;
  TempFolder home;
  PrepareHome(home, sim);
  if (::testing::Test::HasFatalFailure()) return out;
  // A machine that stops reading is stopped by the operator only once it
  // has taken its 2000 bytes, however slowly it reads: else the stop drops
  // bytes it never read, and what it got depends on its pace.
  const fs::path stoppedMark = home.Path() / "stopped.mark";
  if (fault == TLineFault::kXoffForEver) sim.HoldXoffAfter(2000);
  else if (fault == TLineFault::kDropped) sim.DropLineAfter(2000);
  else sim.StopReadingAfter(2000, stoppedMark.string());
  std::string s = StartScript() + "wait 10\n" + OpenDrawing("LANG.SLD") + VariantMenu(true) + ToThePort();
  s += kHpgl2d + (fault == TLineFault::kStopsReading ? Await(stoppedMark.string()) : std::string()) + "wait 100000\n";
  if (fault == TLineFault::kXoffForEver) s += Key("Esc") + Answer("Enter") + Key("Esc") + Answer("Enter");
  if (fault == TLineFault::kStopsReading) s += Key("Esc") + Answer("Enter");
  else s += Answer("Enter");
  if (secondRun) s += Idle() + kBack + VariantMenu(false) + kHpgl2d + Answer("Enter");
  s += Idle() + AfterTheFailure();
  out.run = RunHeadless(home, s, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  if (fault == TLineFault::kStopsReading) {
    out.receivedBeforeResume = sim.Received();
    sim.ResumeReading();
  }
  out.received = sim.ReceivedWhenQuiet(10, 2000);
  out.transcript = ReadFile(home.Path() / "transcript.txt");
  out.after = ReadFile(home.Path() / "AFTER.PLT");
  return out;
}

// The run ended by itself with one serial message after the waits given up
// (answered yes); the file written afterwards is whole, and the line took
// only the first part of the job, nothing but the job's own bytes.
void ExpectTheJobCutShort(const TFaultRun& r, int givenUp) {
  ASSERT_TRUE(r.run.finished) << r.transcript;
  ASSERT_EQ(r.run.exitCode, 0);
  EXPECT_EQ(Count(r.transcript, kSerialFailure), 1) << r.transcript;
  EXPECT_EQ(Count(r.transcript, "|Yes"), givenUp) << r.transcript;
  ASSERT_GT(r.after.size(), 100000u) << "the file written afterwards\n" << r.transcript;
  EXPECT_EQ(r.after.substr(r.after.size() - 6), "SP0;\r\n");
  ASSERT_GE(r.received.size(), 2000u);
  EXPECT_LT(r.received.size(), r.after.size() / 2);
  EXPECT_EQ(r.after.substr(0, r.received.size()), r.received) << "nothing but the job's own bytes went out";
}

TEST(PlotterPortFaultRun, XoffHeldForEverEndsInTheSerialMessageAndTheMenusGoOn) {
  // Given up twice: the job's wait and the end sequence's.
  ASSERT_NO_FATAL_FAILURE(ExpectTheJobCutShort(RunWithLineFault(TLineFault::kXoffForEver), 2));
}

TEST(PlotterPortFaultRun, ADroppedLineEndsInTheSerialMessageAndTheMenusGoOn) {
  const TFaultRun r = RunWithLineFault(TLineFault::kDropped);
  ASSERT_NO_FATAL_FAILURE(ExpectTheJobCutShort(r, 0));
  EXPECT_EQ(r.received.find("SP0;"), std::string::npos) << "no end sequence on a dead line";
  // The message says what happened, on which port, and what was last sent
  // (the line may drop anywhere in a command, even after its first letter).
  const size_t box = r.transcript.find(kSerialFailure);
  ASSERT_NE(box, std::string::npos) << r.transcript;
  const std::string text = r.transcript.substr(box, r.transcript.find('\n', box) - box);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\\nLeitung getrennt\\nSchnittstelle COM1 \(Z:.*\\COM1\)\\n)"
                                                 R"(Zuletzt gesendet: P[UD]?[-\d ,;]*\\nGesendete Bytes: \d+\\n)"
                                                 R"(Maschine kann Gesendetes noch ausführen\|OK$)")))
      << text;
}

// The line pulled, then the same job to the port once more: the second run
// ends in a message that names the port's link and its missing device and
// says that nothing was sent; the machine got nothing more, and no other
// device was opened in its place.
TEST(PlotterPortFaultRun, ASecondRunAfterAPulledLineSaysSoAndSendsNothing) {
  const TFaultRun r = RunWithLineFault(TLineFault::kDropped, true);
  ASSERT_TRUE(r.run.finished) << r.transcript;
  ASSERT_EQ(r.run.exitCode, 0);
  EXPECT_EQ(Count(r.transcript, kSerialFailure), 2) << r.transcript;
  const size_t second = r.transcript.rfind(kSerialFailure);
  const std::string text = r.transcript.substr(second, r.transcript.find('\n', second) - second);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\\nSchnittstelle COM1 lässt sich nicht öffnen\\nZ:.*\\COM1\\n)"
                                                 R"(Gerät fehlt \(Leitung getrennt\?\)\\nNichts wurde gesendet\.\|OK$)")))
      << text;
  ASSERT_GE(r.received.size(), 2000u);
  EXPECT_EQ(r.after.substr(0, r.received.size()), r.received) << "the first run's bytes alone";
  ASSERT_GT(r.after.size(), 100000u) << "the file written afterwards";
}

// A machine that stops reading without a word on the line: the program
// waits at the full line and says so; Esc and Yes stop the run. What waited
// in the line for the machine is dropped: when the machine reads on after
// the program has ended, it gets at most what its own side of the line
// already held (the pty's 4096-byte buffer) and then only the end sequence
// (lift, park, pen away), no move of the stopped job after it.
TEST(PlotterPortFaultRun, AMachineThatReadsOnAfterTheStopGetsNothingOfTheStoppedJob) {
  const TFaultRun r = RunWithLineFault(TLineFault::kStopsReading);
  ASSERT_TRUE(r.run.finished) << r.transcript;
  ASSERT_EQ(r.run.exitCode, 0);
  EXPECT_EQ(Count(r.transcript, "|Yes"), 1) << "one question, no second wait: " << r.transcript;
  EXPECT_EQ(Count(r.transcript, kSerialFailure), 0) << r.transcript;
  ASSERT_GT(r.after.size(), 100000u) << "the file written afterwards\n" << r.transcript;
  EXPECT_EQ(r.receivedBeforeResume, r.after.substr(0, 2000)) << "it read 2000 bytes, then nothing";
  const TStoppedStream stopped = SplitStoppedStream(r.received, r.after);
  ASSERT_TRUE(stopped.ok) << stopped.why;
  ASSERT_GE(stopped.moves, 2000u);
  EXPECT_LE(stopped.moves - 2000, 4096u) << "the job's bytes that still reached the machine after its stop";
}

}  // namespace

}  // namespace plotter_port_run_test
