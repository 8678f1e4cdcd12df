// The milling trace: how a move is cut into parts and how long each part
// waits, and a playback whose waits add up to the path length at the feed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "relief/machining/milling_trace.h"
#include "support/arc_sampler_settings.h"
#include "support/host_files.h"
#include "support/journal_folder.h"
#include "support/transcript_checks.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace milling_trace_test {

using namespace viewtest;

TEST(MillingTraceTiming, PartsAndWaits) {
  const struct {
    double distance, speed;
    int32_t parts;
    double waitMs;  // of each part
  } cases[] = {
      {90, 5, 11, 90.0 / 11 / 5 * 60},   // 8.18 mm parts of about 98 ms
      {5, 5, 1, 5.0 / 5 * 60},           // shorter than a step (8.333 mm): one part
      {30, 10, 2, 15.0 / 10 * 60},       // step 16.67
      {30, 100, 1, 30.0 / 100 * 60},     // factor 10: ten times shorter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TraceMoveParts(c.distance, c.speed), c.parts) << c.distance << " at " << c.speed;
    EXPECT_NEAR(TraceWaitMs(c.speed, c.distance / c.parts), c.waitMs, 1e-9) << c.distance << " at " << c.speed;
  }
  EXPECT_NEAR(TraceStepLength(5), 8.3333, 1e-3);
  EXPECT_NEAR(TraceWaitMs(5, 90.0 / 11), 98.18, 0.01);
  EXPECT_EQ(TraceWaitMs(0.1, 1000), 5000) << "a wait is at most 5 s";
}

// A feed of 0 (or below 0.1) counts as 0.1: the step is never 0, so a move
// has a finite number of parts and the playback ends.
TEST(MillingTraceTiming, AZeroFeedStillEnds) {
  for (double speed : {0.0, -3.0, 0.05}) {
    EXPECT_NEAR(TraceStepLength(speed), TraceStepLength(0.1), 1e-12) << speed;
    EXPECT_NEAR(TraceMoveParts(10, speed), 60, 1) << speed;
    EXPECT_TRUE(std::isfinite(TraceWaitMs(speed, 1))) << speed;
  }
  EXPECT_EQ(TraceMoveParts(std::nan(""), 5), 1);
}

class MillingTracePlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    FitViewToExtent(Extent(-10, -10, 150, 110));
  }
  void TearDown() override { OpenParamImage(0); }
  // A tool block (feed in record 156), then the records.
  static void WritePath(float feed, const std::vector<TVectorRecord>& moves) {
    std::vector<TVectorRecord> r = {Rec(150, 0, 0), Rec(151, 0, 0), Rec(152, 0, 0), Rec(153, 0, 0),
                                    Rec(154, 1.5f, 0, 3), Rec(155, 0, 0), Rec(156, feed, -1, 5),
                                    Rec(157, 12000, 0, 1)};
    r.insert(r.end(), moves.begin(), moves.end());
    WriteRecordFile("PATH.TMP", r);
  }
  static double Play(float factor, bool rapids) { return Play("PATH.TMP", factor, rapids); }
  static double Play(const std::string& name, float factor, bool rapids = false) {
    const double before = TraceWaitedMs;
    RunMillingTrace(name, 12, false, rapids, false, 0, false, factor);
    return TraceWaitedMs - before;
  }
  TViewScreen screen_;
};

// Path length / feed x 60 ms within 5 %; factor 10 ten times shorter; the
// plunge comes first at the contour start; a 90 mm rapid at speed 5 adds 11
// waits of 98 ms.
TEST_F(MillingTracePlayback, WaitsAddUpToThePathAtTheFeed) {
  // A 40 x 30 rectangle at feed 10: 140 mm.
  WritePath(10, {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 30), Rec(10, 0, 30), Rec(10, 0, 0)});
  const double expected = 140.0 / 10 * 60;
  const double once = Play(1, false);
  EXPECT_NEAR(once, expected, expected * 0.05);
  const double fast = Play(10, false);
  EXPECT_NEAR(fast, expected / 10, expected / 10 * 0.05 + 1);
  EXPECT_NE(ErrorCode, 1) << "not stopped";
  // A second contour 90 mm to the right: the rapid is played at speed 5
  // when rapid moves are shown, jumped over otherwise.
  WritePath(10, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 100, 0), Rec(10, 110, 0)});
  const double jumped = Play(1, false);
  EXPECT_NEAR(jumped, 2 * 10.0 / 10 * 60, 2);
  const double shown = Play(1, true);
  EXPECT_NEAR(shown - jumped, 11 * 98, 3) << "11 parts of 8.18 mm, about 98 ms each";
}

// The plunge at a contour start is drawn at the same x, y before the first
// line: with a deep working depth the playback waits for it too.
TEST_F(MillingTracePlayback, TheLinePointFirstPlungesAtTheStart) {
  WritePath(10, {Rec(11, 5, 5), Rec(10, 5, 5)});
  EXPECT_NEAR(Play(1, false), 0, 1e-9) << "a plunge to depth -1 counts as 0: no distance";
  // A 3D point goes down to its own depth: 6 mm at feed 10.
  WritePath(10, {Rec(11, 5, 5), Rec(12, 5, 5, 6)});
  EXPECT_NEAR(Play(1, false), 6.0 / 10 * 60, 1);
}

// A layer without a whole path record has nothing to play: message 42 says
// so, alone, before the view is cleared; not a disk failure (error code 4,
// "Disketten/Plattenfehler") for an empty or short file, nor an input error
// for a missing one.
TEST_F(MillingTracePlayback, AnEmptyOrMissingPathFileSaysThereIsNothingToPlay) {
  const char* transcript = std::getenv("TORV_TRANSCRIPT");
  ASSERT_NE(transcript, nullptr);
  const std::filesystem::path folder = std::filesystem::path(transcript).parent_path();
  // The message texts beside the program, as the boxes read them.
  const torvtest::TBuiltMessages messages(folder);
  const std::string said = MessageNumberText(42);
  ASSERT_FALSE(said.empty());
  // The layer's tool is usable: the playback would take it.
  TToolRecord tool{};
  SetToolRecordDefaults(tool, 1);
  tool.changeStation = 1;
  tool.plungeDepth = 1;
  tool.tipRadius = 1.5f;
  WriteToolRecord(tool, CurrentLayer);
  WriteRecordFile("EMPTY.TMP", {});
  std::ofstream(folder / "SHORT.TMP", std::ios::binary) << "12345";
  for (const char* name : {"EMPTY.TMP", "SHORT.TMP", "NONE.TMP"}) {
    ErrorCode = 0;
    const int boxesBefore = torvtest::MessageBoxCount(torvtest::ReadHostFile(transcript));
    EXPECT_NEAR(Play(name, 1), 0, 1e-9) << name;
    EXPECT_NE(ErrorCode, 4) << name;
    const std::string t = torvtest::ReadHostFile(transcript);
    ASSERT_EQ(torvtest::MessageBoxCount(t), boxesBefore + 1) << name << "\n" << t;
    EXPECT_TRUE(torvtest::TranscriptShows(t.substr(t.rfind("msgbox|")), said)) << name << "\n" << t;
  }
}

// An arc is played along its curve, as the machine cuts it: by its centre
// (19, ended by the point after it) or from the current point (13: radius,
// start angle, sweep). Neither is a straight line nor a move to the record's
// x, y: a 20 mm line, a half turn of radius 20 (62.83 mm, chord 40) and a
// 10 mm line take their length at feed 1 (waits are whole milliseconds).
TEST_F(MillingTracePlayback, AnArcIsPlayedAlongItsCurve) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::numbers::pi);
  const struct {
    const char* what;
    std::vector<TVectorRecord> moves;
  } cases[] = {
      {"by its centre", {Rec(11, 0, 40), Rec(10, 20, 40), Rec(19, 40, 40, 1), Rec(10, 60, 40), Rec(10, 60, 50)}},
      {"from the current point", {Rec(11, 0, 40), Rec(10, 20, 40), Rec(13, 20, pi, pi), Rec(10, 60, 50)}},
  };
  const double expected = (20 + 20 * std::numbers::pi + 10) * 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePath(1, c.moves);
    EXPECT_NEAR(Play(1, false), expected, expected * 0.02);
  }
}

// Esc during the playback asks message 29; "Ja" stops it with error code 1
// before the rest of the path is played.
TEST(MillingTraceEsc, EscAndYesStopThePlayback) {
  // The answer waits behind a long pause, so no poll takes it for a key.
  TViewScreen screen("wait 60000\nkey y\n");
  OpenParamImage(1);
  FillParamDefaults();
  FitViewToExtent(Extent(-10, -10, 150, 110));
  std::vector<TVectorRecord> moves = {Rec(11, 0, 0)};
  for (int i = 1; i <= 20; ++i) moves.push_back(Rec(10, float(5 * i), 0));
  std::vector<TVectorRecord> r = {Rec(156, 10, -1, 5), Rec(157, 12000, 0, 1)};
  r.insert(r.end(), moves.begin(), moves.end());
  WriteRecordFile("PATH.TMP", r);
  ErrorCode = 0;
  PushKeyCode(27);
  const double before = TraceWaitedMs;
  RunMillingTrace("PATH.TMP", 12, false, true, false, 0, false, 1);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_LT(TraceWaitedMs - before, 100.0 / 10 * 60 / 2) << "stopped before the end";
  ErrorCode = 0;
  OpenParamImage(0);
}

}  // namespace milling_trace_test
