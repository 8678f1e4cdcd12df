// Machine-run support: the progress window (time estimate, redraws, the stop
// question on clicks), the report of MachineStatus, the information panel
// and the work-area placement view.
#include <string>
#include <vector>

#include "machine_screen_test.h"
#include "support/arc_sampler_settings.h"
#include "../view/view_screen.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "machine/job_placement_view.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/serial_port.h"
#include "machine/machine_info_panel.h"
#include "machine/machine_job.h"
#include "machine/run_progress.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"

namespace run_support_test {

namespace {

using uitest::TScreen;
using viewtest::ColourOf;
using viewtest::PixelAt;

class RunSupportTest : public machinetest::MachineScreenTest {
 protected:
};

// --- time estimate -----------------------------------------------------------------------------

TEST(RunTimeEstimate, TheFirstPartOfAJobCountsSlower) {
  // At 10 % the fraction is raised by (0.45 / 0.55)^2: about 0.167.
  EXPECT_NEAR(RaisedRunFraction(0.1), 0.1 * (1.0 + (0.45 / 0.55) * (0.45 / 0.55)), 1e-12);
  EXPECT_NEAR(RaisedRunFraction(0.1), 0.167, 0.0005);
  // From 55 % on the fraction is taken as it is; below it is always raised.
  for (double p : {0.55, 0.7, 1.0}) EXPECT_DOUBLE_EQ(RaisedRunFraction(p), p);
  for (double p : {0.01, 0.3, 0.549}) EXPECT_GT(RaisedRunFraction(p), p);
  EXPECT_NEAR(RaisedRunFraction(0.5499999), 0.55, 1e-6) << "no jump at 55 %";
}

TEST(RunTimeEstimate, ElapsedRemainingAndTotal) {
  TRunTimeEstimate t;
  ASSERT_TRUE(EstimateRunTimes(0.1, 10000, t));
  EXPECT_EQ(t.elapsedMs, 10000);
  EXPECT_NEAR(double(t.totalMs), 10000 / 0.16694, 2.0);
  EXPECT_EQ(t.remainingMs, t.totalMs - 10000);
  ASSERT_TRUE(EstimateRunTimes(0.8, 40000, t));
  EXPECT_EQ(t.totalMs, 50000);
  EXPECT_EQ(t.remainingMs, 10000);
  // At 0.1 % or less there is nothing to show.
  for (double p : {0.0, 0.0005, 0.001}) EXPECT_FALSE(EstimateRunTimes(p, 5000, t)) << p;
  EXPECT_TRUE(EstimateRunTimes(0.0011, 5000, t));
}

// --- progress window ----------------------------------------------------------------------------

class ProgressWindowTest : public RunSupportTest {
 protected:
  void SetUp() override {
    RunSupportTest::SetUp();
    CursorMode = 4;  // the system arrow of the direct-control dialogs: no drawn cursor
  }
  void Open(float elementLength) {
    p_.ElementLength = elementLength;
    p_.FeedXY = 1.2f;
    p_.FeedZ = 0.3f;
    p_.SpindleSpeed = 18000;
    Script("");
    OpenProgressWindow(p_);
  }
  // The run looks at the window once, the mouse moved off the last press and
  // "y" typed for a question: whether it asked "stop?" (message 29) and set
  // the stop flag; closes the window.
  void ExpectTheRunLooksAndAsks(bool asked, const std::string& what) {
    const size_t seen = Transcript().size();
    // The window's own look takes the move; the question the key.
    Script("move 100 400\nkey y\n");
    UpdateProgressWindow(p_, false);
    const std::string t = Transcript().substr(seen);
    EXPECT_EQ(t.find(Message(29)) != std::string::npos, asked) << what << "\n" << t;
    EXPECT_EQ(p_.AbortFlag, asked ? 1 : 0) << what;
    CloseProgressWindow(p_);
  }
  // The pixels of a value row of the window.
  std::vector<uint32_t> Row(int row) const {
    std::vector<uint32_t> out;
    for (int y = row; y <= row + 10; ++y)
      for (int x = p_.ValueLeft; x <= p_.ValueRight; ++x) out.push_back(PixelAt(x, y));
    return out;
  }
  TProgressWindow p_;
};

TEST_F(ProgressWindowTest, OpensAtTheRightEdgeAndPutsTheScreenBack) {
  const auto before = TScreen::Pixels();
  Open(100.0f);
  EXPECT_EQ(int(p_.Frame.left), MaxX + 1 - 167);
  EXPECT_EQ(int(p_.Frame.top), 52) << "a screen higher than 550";
  EXPECT_EQ(int(p_.Frame.bottom), 52 + 447);
  EXPECT_EQ(PixelAt(p_.ValueLeft + 1, p_.RowCopy + 1), 0xC0C0C0u) << "the grey value box";
  EXPECT_NE(TScreen::Pixels(), before);
  CloseProgressWindow(p_);
  EXPECT_EQ(TScreen::Pixels(), before);
}

TEST(ProgressWindowSmall, SmallScreenPutsTheWindowAtTheTop) {
  TScreen screen("", "800x550");
  TProgressWindow p;
  OpenProgressWindow(p);
  EXPECT_EQ(int(p.Frame.top), 4);
  EXPECT_EQ(int(p.Frame.left), 800 - 167);
  CloseProgressWindow(p);
}

// On the smallest screen the program serves (768 x 596) the window keeps
// its last column on the screen: its right edge is drawn there.
TEST(ProgressWindowSmall, TheWindowStaysInsideA768x596Screen) {
  TScreen screen("", "768x596");
  TProgressWindow p;
  OpenProgressWindow(p);
  EXPECT_EQ(int(p.Frame.left), 768 - 167);
  EXPECT_EQ(int(p.Frame.right), 767);
  EXPECT_LE(int(p.Frame.bottom), 595);
  EXPECT_NE(PixelAt(767, p.Frame.top + 200), PixelAt(760, p.Frame.top + 200)) << "the edge, not the face";
  CloseProgressWindow(p);
}

// Below 0.1 % no time is shown; at 10 % after 10 s the three times are those
// of the raised fraction.
TEST_F(ProgressWindowTest, TimesAppearOnlyAfterTheFirstTenthOfAPercent) {
  Open(1000.0f);
  const auto elapsed = Row(p_.RowElapsed), remaining = Row(p_.RowRemaining), total = Row(p_.RowTotal);
  DelayMs(10000);
  p_.LengthDone = 0.5f;  // 0.05 %
  UpdateProgressWindow(p_, true);
  EXPECT_EQ(Row(p_.RowElapsed), elapsed);
  EXPECT_EQ(Row(p_.RowRemaining), remaining);
  EXPECT_EQ(Row(p_.RowTotal), total);

  p_.LengthDone = 100.0f;  // 10 %
  UpdateProgressWindow(p_, true);
  const auto shown = TScreen::Pixels();
  EXPECT_NE(Row(p_.RowElapsed), elapsed);
  // Drawing the expected texts over the rows changes nothing: 10 s elapsed,
  // 10 / 0.16694 = 59.9 s in all, 49.9 s to go.
  DrawProgressValue(p_, p_.RowElapsed, FormatHoursMinutesSeconds(10));
  DrawProgressValue(p_, p_.RowTotal, FormatHoursMinutesSeconds(59));
  DrawProgressValue(p_, p_.RowRemaining, FormatHoursMinutesSeconds(49));
  DrawProgressValue(p_, p_.RowPercent, FormatLongText(10, 3));
  EXPECT_EQ(TScreen::Pixels(), shown);
  CloseProgressWindow(p_);
}

// Unforced updates within one 2-second slot draw nothing new.
TEST_F(ProgressWindowTest, RedrawsAtMostOncePerSlotUnlessForced) {
  Open(1000.0f);
  UpdateProgressWindow(p_, true);
  // Just after a slot began (the waits are virtual).
  DelayMs(uint16_t(kProgressSlotMs - GetTickMs() % kProgressSlotMs));
  UpdateProgressWindow(p_, false);
  const auto before = Row(p_.RowLengthDone);
  p_.LengthDone = 42.0f;
  UpdateProgressWindow(p_, false);
  EXPECT_EQ(Row(p_.RowLengthDone), before) << "same slot";
  DelayMs(kProgressSlotMs);
  UpdateProgressWindow(p_, false);
  EXPECT_NE(Row(p_.RowLengthDone), before) << "next slot";
  const auto after = Row(p_.RowLengthDone);
  DrawProgressValue(p_, p_.RowLengthDone, "42");
  EXPECT_EQ(Row(p_.RowLengthDone), after);
  // The contour and the feed are shown as they change, in the same slot.
  const auto contour = Row(p_.RowContour), feed = Row(p_.RowFeedXY);
  p_.ContourNumber = 7;
  p_.FeedXY = 2.5f;
  UpdateProgressWindow(p_, false);
  EXPECT_NE(Row(p_.RowContour), contour);
  EXPECT_NE(Row(p_.RowFeedXY), feed);
  const auto shown = Row(p_.RowContour);
  DrawProgressValue(p_, p_.RowContour, "7");
  EXPECT_EQ(Row(p_.RowContour), shown);
  CloseProgressWindow(p_);
}

// Which clicks ask the stop question (message 29), and the answer kept.
TEST_F(ProgressWindowTest, StopQuestionOnARightClickAnywhereOrALeftClickInside) {
  struct TCase {
    const char* what;
    const char* button;
    bool inside;
    float elementLength;
    const char* answer;
    bool asked;
    uint8_t flag;
  };
  const TCase cases[] = {
      {"right click outside, yes", "right", false, 100.0f, "y", true, 1},
      {"right click inside, no", "right", true, 100.0f, "n", true, 0},
      {"left click inside, yes", "left", true, 100.0f, "y", true, 1},
      {"left click outside", "left", false, 100.0f, "y", false, 0},
      {"element of length 0, right click, yes", "right", false, 0.0f, "y", true, 1},
  };
  for (const TCase& c : cases) {
    Open(c.elementLength);
    const int x = c.inside ? p_.Frame.left + 40 : 100;
    const int y = c.inside ? p_.Frame.top + 200 : 400;
    const std::string at = std::to_string(x) + " " + std::to_string(y) + " " + c.button;
    const size_t seen = Transcript().size();
    // The button is down at (x, y) when the window polls; the script
    // releases it when the question waits for that, then answers.
    Script("release " + at + "\nkey " + c.answer + "\n");
    MouseKeyFlags = std::string(c.button) == "left" ? 1 : 2;
    MouseX = int16_t(x);
    MouseY = int16_t(y);
    UpdateProgressWindow(p_, false);
    const std::string t = Transcript().substr(seen);
    EXPECT_EQ(t.find(Message(29)) != std::string::npos, c.asked) << c.what << "\n" << t;
    EXPECT_EQ(p_.AbortFlag, c.flag) << c.what;
    CloseProgressWindow(p_);
  }
}

// A click made and released before the window looks still asks: the run
// looks only every few records and not while the machine holds the line.
// A click before the window opened (the one that started the run) asks
// nothing.
TEST_F(ProgressWindowTest, AClickReleasedBeforeTheWindowLooksStillAsks) {
  struct TCase {
    const char* what;
    const char* button;
    bool inside;
    bool beforeOpening;
    bool asked;
  };
  const TCase cases[] = {
      {"left click inside", "left", true, false, true},
      {"right click outside", "right", false, false, true},
      {"left click outside", "left", false, false, false},
      {"a left click inside before the window opened", "left", true, true, false},
  };
  for (const TCase& c : cases) {
    Open(100.0f);
    const int x = c.inside ? p_.Frame.left + 40 : 100;
    const int y = c.inside ? p_.Frame.top + 200 : 400;
    const std::string at = std::to_string(x) + " " + std::to_string(y) + " " + c.button;
    Script("press " + at + "\nrelease " + at + "\n");
    for (int i = 0; i < 20; ++i) PollMouseButtons();
    ASSERT_EQ(GetMouseButtonState(), 0) << c.what << ": the button is up again";
    if (c.beforeOpening) {
      CloseProgressWindow(p_);
      Script("");
      Open(100.0f);
    }
    ExpectTheRunLooksAndAsks(c.asked, c.what);
  }
}

// A box shown during the run (a tool change, a report) answered with the
// right button: the press that answered it is no stop request. A stop click
// made before the box came up still asks when the run looks again.
TEST_F(ProgressWindowTest, ThePressThatAnsweredABoxDuringTheRunAsksNothing) {
  struct TCase {
    const char* what;
    const char* before;  // script lines before the box opens
    const char* answer;  // script lines that answer the box
    bool asked;
  };
  const TCase cases[] = {
      {"a right click answers the box", "", "click 400 400 right\n", false},
      {"a right press and release answer the box", "", "press 400 400 right\nrelease 400 400 right\n", false},
      {"Enter answers the box", "", "key Enter\n", false},
      {"a right click before the box, Enter answers it", "press 100 400 right\nrelease 100 400 right\n",
       "key Enter\n", true},
  };
  for (const TCase& c : cases) {
    Open(100.0f);
    if (*c.before != 0) {
      Script(c.before);
      for (int i = 0; i < 20; ++i) PollMouseButtons();
    }
    Script(c.answer);
    ShowTitledMessage("Werkzeugwechsel!");
    for (int i = 0; i < 20; ++i) PollMouseButtons();
    ASSERT_EQ(GetMouseButtonState(), 0) << c.what << ": the button is up again";
    ExpectTheRunLooksAndAsks(c.asked, c.what);
  }
}

// An element without length draws nothing, yet still lets the run stop.
// An element without length shows no lengths, percent or times, but its
// contour and feed as they change; the forced redraw waits for a length.
TEST_F(ProgressWindowTest, ElementOfLengthZeroShowsContourAndFeedButNoLengths) {
  Open(0.0f);
  const auto done = Row(p_.RowLengthDone), percent = Row(p_.RowPercent), elapsed = Row(p_.RowElapsed);
  const auto contour = Row(p_.RowContour), feed = Row(p_.RowFeedXY);
  p_.LengthDone = 50.0f;
  p_.ContourNumber = 9;
  p_.FeedXY = 3.0f;
  DelayMs(5000);
  UpdateProgressWindow(p_, true);
  EXPECT_EQ(Row(p_.RowLengthDone), done);
  EXPECT_EQ(Row(p_.RowPercent), percent);
  EXPECT_EQ(Row(p_.RowElapsed), elapsed);
  EXPECT_NE(Row(p_.RowContour), contour);
  EXPECT_NE(Row(p_.RowFeedXY), feed);
  EXPECT_EQ(p_.AbortFlag, 0);
  p_.ElementLength = 100.0f;
  UpdateProgressWindow(p_, false);
  EXPECT_NE(Row(p_.RowLengthDone), done) << "the forced redraw, once the length is known";
  CloseProgressWindow(p_);
}

// --- machine errors ------------------------------------------------------------------------------

TEST_F(RunSupportTest, ErrorReportByKindAndDetail) {
  struct TCase {
    uint16_t status;
    uint8_t box;  // 0 none, 1 error box, 2 titled box
    std::string text;
  };
  const std::string m877 = GetMessageText(877, -39);
  const std::string m835 = "\x9A" "bertragungsfehler Nr. ";  // the number follows its blank
  SerialFailure = TSerialFailure{};
  SerialPortNumber = 0;
  const TCase cases[] = {
      {0, 0, ""},
      {1, 1, GetMessageText(28, -39)},
      {2, 1, GetMessageText(42, -39)},
      // Then what happened in words (here no port was opened).
      {3 + 8 * 256, 1, m835 + "8\r\n" + GetMessageText(5268, -39)},
      {3 + 5 * 256, 1, m835 + "5\r\n" + GetMessageText(5258, -39)},
      {3 + 9 * 256, 1, m835 + "9\r\n" + GetMessageText(5258, -39)},  // a receive ended by its time limit
      {3 + 104 * 256, 0, ""},                             // the operator's Esc
      {4 + 1 * 256, 2, GetMessageText(836, -39) + "\r\nXMin < 0!"},
      {4 + 2 * 256, 2, GetMessageText(836, -39) + "\r\nYMin < 0!"},
      {4 + 3 * 256, 2, GetMessageText(836, -39) + "\r\nZMin < 0!"},
      {4 + 5 * 256, 2, GetMessageText(836, -39) + "\r\n" + ("YMax > " + m877 + "!").substr(0, 20)},
      {4 + 7 * 256, 2, GetMessageText(836, -39)},
      {5, 0, ""},
      {11, 0, ""},
      {6, 1, GetMessageText(837, -39)},
      {7, 1, GetMessageText(838, -39)},
      {8, 1, GetMessageText(839, -39)},
      {9, 1, GetMessageText(157, -39)},
      {10, 1, GetMessageText(1102, -39)},
      {20, 1, GetMessageText(kMachineErrorOtherMessage, -39)},
  };
  for (const TCase& c : cases) {
    const TMachineErrorReport r = MachineErrorReport(c.status);
    EXPECT_EQ(r.box, c.box) << c.status;
    EXPECT_EQ(r.text, c.text) << c.status;
  }
  // Every shown text has its words: no empty message behind a kind.
  for (const TCase& c : cases) {
    if (c.box == 0) continue;
    EXPECT_GT(c.text.size(), 2u) << c.status;
  }
}

TEST_F(RunSupportTest, ReportShowsAndClearsTheStatus) {
  Script("key Enter\nkey Enter\n");
  MachineStatus = 3 + 8 * 256;
  ReportMachineError();
  EXPECT_EQ(MachineStatus, 0);
  MachineStatus = 3 + 104 * 256;
  ReportMachineError();
  EXPECT_EQ(MachineStatus, 0);
  MachineStatus = 4 + 2 * 256;
  ReportMachineError();
  EXPECT_EQ(MachineStatus, 0);
  ReportMachineError();  // nothing to report
  const std::string t = Transcript();
  EXPECT_NE(t.find("msgbox|Error|" + Message(835) + " 8\\n"), std::string::npos) << t;
  EXPECT_NE(t.find("|" + Message(836) + "\\nYMin < 0!|"), std::string::npos) << t;
  size_t boxes = 0;
  for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 2u) << "nothing for the Esc and nothing for 0\n" << t;
}

// --- information panel ------------------------------------------------------------------------------

TMachineJob TwoElementJob() {
  TMachineJob job;
  job.Elements.assign(kJobElementMax, TJobElement{});
  job.ElementInfos.assign(kJobElementMax, TJobElementInfo{});
  job.ElementCount = 2;
  job.Elements[0].PathLength = 12.5f;
  job.Elements[1].PathLength = 3.25f;
  job.Elements[2].PathLength = 1000.0f;  // not an element of the job
  job.ElementInfos[0].MaxDepth = 2.0f;
  job.ElementInfos[1].MaxDepth = 0.75f;
  job.ElementInfos[2].MaxDepth = 9.0f;
  return job;
}

TEST_F(RunSupportTest, InfoPanelSumsLengthsAndTakesTheDeepestCut) {
  TMachineRecord m;
  SetMachineDefaults(m);
  m.machineType = 7;
  m.spindleTool = 4;
  m.toolChangerCheck = 'J';
  m.toolLengthMethod = 2;
  const TMachineJob job = TwoElementJob();
  const auto clean = TScreen::Pixels();
  ShowMachineInfoPanel(m, job);
  const auto shown = TScreen::Pixels();
  ASSERT_NE(shown, clean);
  // The same box drawn from the expected pairs looks alike.
  std::string pairs[7][2] = {{GetMessageText(2468, -39), "4"},
                             {GetMessageText(2466, -39), "2"},
                             {GetMessageText(2469, -39), GetMessageText(100, -39)},
                             {GetMessageText(2470, -39), GetMessageText(4832, -39)},
                             {"", ""},
                             {GetMessageText(2721, -39), "15.75"},
                             {GetMessageText(2722, -39), "2"}};
  ShowInfoPairsBox(pairs);
  EXPECT_EQ(TScreen::Pixels(), shown);
}

TEST_F(RunSupportTest, InfoPanelIsNotShownForMachinesWithTheirOwn) {
  TMachineRecord m;
  SetMachineDefaults(m);
  const TMachineJob job = TwoElementJob();
  const auto clean = TScreen::Pixels();
  for (uint8_t type : {4, 8, 9}) {
    m.machineType = type;
    ShowMachineInfoPanel(m, job);
    EXPECT_EQ(TScreen::Pixels(), clean) << int(type);
  }
  m.machineType = 10;
  ShowMachineInfoPanel(m, job);
  EXPECT_NE(TScreen::Pixels(), clean);
}

// --- placement view ---------------------------------------------------------------------------------

class PlacementTest : public RunSupportTest {
 protected:
  void SetUp() override {
    RunSupportTest::SetUp();
    SetMachineDefaults(m_);
    m_.workAreaX = 100.0f;
    m_.workAreaY = 80.0f;
    m_.currentClampPosition = 1;
    m_.clampPositions[0] = TClampPosition{};
    m_.clampPositions[0].centreX = 'N';
    m_.clampPositions[0].centreY = 'N';
    job_.JobFileName = "PLACE.TMP";
    job_.ExtentMin = {1, 0.0f, 0.0f, 0.0f};
    job_.ExtentMax = {5, 60.0f, 40.0f, 0.0f};
    viewtest::LoadTestPalette();
    ASSERT_NE(ColourOf(12), ColourOf(10));
  }
  uint32_t PixelAtWorld(float x, float y) const {
    int32_t sx, sy;
    WorldToScreenLong(x, y, sx, sy);
    return PixelAt(sx, sy);
  }
  TMachineRecord m_;
  TMachineJob job_;
};

TEST_F(PlacementTest, OffsetFollowsTheClampPositionAndItsCentreFlags) {
  struct TCase {
    char centreX, centreY;
    float dx, dy;
  };
  const TCase cases[] = {{'N', 'N', 20.0f, 10.0f}, {'J', 'N', 20.0f - 30.0f, 10.0f}, {'N', 'J', 20.0f, 10.0f - 20.0f},
                         {'J', 'J', -10.0f, -10.0f}};
  m_.clampPositions[0].x = 20.0f;
  m_.clampPositions[0].y = 10.0f;
  for (const TCase& c : cases) {
    m_.clampPositions[0].centreX = c.centreX;
    m_.clampPositions[0].centreY = c.centreY;
    float dx = 0, dy = 0;
    JobPlacementOffset(job_, m_, dx, dy);
    EXPECT_FLOAT_EQ(dx, c.dx) << c.centreX << c.centreY;
    EXPECT_FLOAT_EQ(dy, c.dy) << c.centreX << c.centreY;
  }
  m_.currentClampPosition = 3;
  m_.clampPositions[2].x = 5.0f;
  float dx = 0, dy = 0;
  JobPlacementOffset(job_, m_, dx, dy);
  EXPECT_FLOAT_EQ(dx, 5.0f) << "the current clamping position counts";
}

// A job placed at X 70 is 60 wide on a 100 mm table: 30 mm hang over the
// right edge and stay in colour 12; the rest is under colour 10.
TEST_F(PlacementTest, OverhangStaysInColourTwelve) {
  Put("PLACE.TMP", {{11, 0, 0, 0}, {10, 60, 40, 0}});
  m_.clampPositions[0].x = 70.0f;
  m_.clampPositions[0].y = 10.0f;
  ShowJobPlacement(job_, m_);
  EXPECT_EQ(PixelAtWorld(115.0f, 20.0f), ColourOf(12)) << "off the table";
  EXPECT_EQ(PixelAtWorld(85.0f, 45.0f), ColourOf(10)) << "job on the table";
  EXPECT_EQ(PixelAtWorld(20.0f, 70.0f), ColourOf(10)) << "table without job";
  EXPECT_EQ(PixelAtWorld(115.0f, 70.0f), PixelAtWorld(115.0f, 75.0f)) << "nothing beside both";
  EXPECT_NE(PixelAtWorld(115.0f, 70.0f), ColourOf(12));
  // The job's diagonal, shifted by (70, 10), is drawn in colour 274.
  int32_t sx, sy;
  WorldToScreenLong(100.0f, 30.0f, sx, sy);
  EXPECT_GT(viewtest::CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(274)), 0);
}

// A circle cut with arcs (about its centre, or one arc record) is drawn
// along the circle, shifted with the job: not as its chord or not at all.
TEST_F(PlacementTest, ArcsOfTheJobAreDrawnAlongTheirCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> circles[] = {
      {{11, 45, 20, 0}, {kRecArcCentre, 30, 20, 1}, {10, 15, 20, 0}, {kRecArcCentre, 30, 20, 1}, {10, 45, 20, 0}},
      {{11, 45, 20, 0}, {kRecArc, 15, 0, 6.2831853f}},
  };
  m_.clampPositions[0].x = 10.0f;
  m_.clampPositions[0].y = 5.0f;
  for (const std::vector<TVectorRecord>& circle : circles) {
    SCOPED_TRACE(circle.size());
    Put("PLACE.TMP", circle);
    ShowJobPlacement(job_, m_);
    // Top, bottom and the two sides of the circle about (40, 25), radius 15.
    const float at[4][2] = {{40, 40}, {40, 10}, {25, 25}, {55, 25}};
    for (const auto& p : at) {
      int32_t sx, sy;
      WorldToScreenLong(p[0], p[1], sx, sy);
      EXPECT_GT(viewtest::CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(274)), 0) << p[0] << " " << p[1];
    }
  }
}

// Centred on (50, 40), the 60 x 40 job fits: no colour 12 in the view.
TEST_F(PlacementTest, CentredJobThatFitsShowsNoOverhang) {
  Put("PLACE.TMP", {});
  m_.clampPositions[0].x = 50.0f;
  m_.clampPositions[0].y = 40.0f;
  m_.clampPositions[0].centreX = 'J';
  m_.clampPositions[0].centreY = 'J';
  ShowJobPlacement(job_, m_);
  int32_t x1, y1, x2, y2;
  WorldToScreenLong(0.0f, 0.0f, x1, y2);
  WorldToScreenLong(100.0f, 80.0f, x2, y1);
  EXPECT_EQ(viewtest::CountPixels(x1, y1, x2, y2, ColourOf(12)), 0);
  EXPECT_GT(viewtest::CountPixels(x1, y1, x2, y2, ColourOf(10)), (x2 - x1) * (y2 - y1) / 2);
}

TEST_F(PlacementTest, RectangleOutsideTheVisibleWorldIsNotFilled) {
  ShowJobPlacement(job_, m_);
  const auto before = TScreen::Pixels();
  FillWorldRectangle(TExtentsPair{{1, -1000.0f, 0.0f}, {5, 10.0f, 10.0f}}, 12);
  EXPECT_EQ(TScreen::Pixels(), before);
  FillWorldRectangle(TExtentsPair{{1, 10.0f, 10.0f}, {5, 20.0f, 20.0f}}, 12);
  EXPECT_EQ(PixelAtWorld(15.0f, 15.0f), ColourOf(12));
}

}  // namespace

}  // namespace run_support_test
