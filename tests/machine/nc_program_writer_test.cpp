// The NC program writer: the record handling that the golden programs do
// not show (tool life, feeds, markers, fixture shifts, numbering, rotary
// axis, tool changer bits), the approach and arc rules, the Esc abort and a
// failed write, and the caller's job file staying untouched by pre-passes.
#include "frame/arc_fit_setting.h"
#include "machine/nc_program_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "app/nc_screen_preview.h"
#include "fixtures/nc/nc_job_fixture.h"
#include "frame/checked_files.h"
#include "frame/param_file.h"
#include "machine/nc_blocks.h"
#include "machine/nc_export_commands.h"
#include "machine/nc_output_guard.h"
#include "machine/nc_preview.h"
#include "machine/nc_settings.h"
#include "machine/nc_test_support.h"
#include "tests/ui/ui_screen.h"
#include "support/arc_sampler_settings.h"
#include "support/read_stops.h"

namespace nc_program_writer_test {

namespace {

namespace fs = std::filesystem;
using ncfixture::Rec;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program's lines without their CR LF.
std::vector<std::string> ProgramLines(const std::string& all) {
  std::vector<std::string> lines;
  for (size_t at = 0, end = 0; at < all.size(); at = end + 1) {
    end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string l = all.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

TEST(NcWriterRecords, FixtureShiftOfDialect25) {
  struct TCase {
    int station;
    float dx, dy;
  };
  const TCase cases[] = {{1000, 0, 0}, {1001, 0, 0},    {1002, 0, 32},   {1004, 0, 64}, {1005, 0, 0},
                         {1016, 0, 128}, {1032, 32, 128}, {1256, 128, 128}, {1512, 0, 0}, {999, 0, 0}};
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(25);
    st->ToolStation = c.station;
    float x = 10.0f, y = 20.0f;
    ApplyFixtureOffset(*st, x, y);
    EXPECT_EQ(x, 10.0f + c.dx) << c.station;
    EXPECT_EQ(y, 20.0f + c.dy) << c.station;
  }
  auto other = nctest::MakeState(0);
  other->ToolStation = 1002;
  float x = 1.0f, y = 1.0f;
  ApplyFixtureOffset(*other, x, y);
  EXPECT_EQ(y, 1.0f);
}

TEST(NcWriterRecords, ToolHeaderValues) {
  auto st = nctest::MakeState(0);
  TNcLoopState loop;
  struct TCase {
    float life;
    double expected;
  };
  for (const TCase c : {TCase{1.0f, 1000000000.0}, TCase{1.5f, 1.5}, TCase{0.0f, 1000000000.0},
                        TCase{250.0f, 250.0}}) {
    HandleNcRecord(*st, loop, Rec(157, 9000.0f, c.life, 4.6f));
    EXPECT_EQ(st->ToolLife, c.expected) << c.life;
  }
  EXPECT_EQ(st->ToolStation, 5);
  EXPECT_EQ(st->SpindleSpeed, 9000.0f);
  HandleNcRecord(*st, loop, Rec(155, 0, 0, 0.7f));
  EXPECT_EQ(st->FeedZ, 0.7f);
  HandleNcRecord(*st, loop, Rec(155, 0, 0, -2.0f));  // a negative Z feed is not taken
  EXPECT_EQ(st->FeedZ, 0.7f);
  HandleNcRecord(*st, loop, Rec(156, 1.1f, 2.5f, 4.0f));
  EXPECT_EQ(st->FeedXY, 1.1f);
  EXPECT_EQ(st->CutDepth, 2.5f);
  EXPECT_EQ(st->ClearanceHeight, 4.0f);
  HandleNcRecord(*st, loop, ncfixture::NameRecord(152, "ABCDEFGHIJ"));
  HandleNcRecord(*st, loop, ncfixture::NameRecord(153, "KLM"));
  EXPECT_EQ(st->FirstToolName, "ABCDEFGHIJKLM");
}

// A 3D move down into the material goes at the Z feed (0.4 m/min) when at
// the XY feed (4 m/min) it would sink faster than that; gentler ramps, level
// moves and moves up keep the XY feed.
TEST(NcWriterRecords, RampsThatWouldSinkFasterThanTheZFeedGoAtIt) {
  struct TCase {
    float dx, dz;  // from (10, 10) at depth 1
    const char* feed;
  } cases[] = {
      {0, 1, " F400"},      // a plunge
      {1.09f, 1.5f, " F400"},  // a ramp of 20 degrees from the vertical
      {20, 1, " F4000"},    // 2.9 degrees: sinks at 0.2 m/min
      {5, 0.5f, " F4000"},  // 5.7 degrees: sinks at 0.398 m/min
      {4, 0.5f, " F400"},   // 7.1 degrees: would sink at 0.496 m/min
      {5, 0, " F4000"},     // level
      {5, -0.5f, " F4000"},  // up
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.dx);
    auto st = nctest::MakeState(0);
    TNcLoopState loop;
    HandleNcRecord(*st, loop, Rec(155, 0, 0, 0.4f));
    HandleNcRecord(*st, loop, Rec(156, 4.0f, 3.0f, 5.0f));
    HandleNcRecord(*st, loop, Rec(11, 10, 10, 0));
    HandleNcRecord(*st, loop, Rec(12, 10, 10, 1));
    st->OutCount = 0;
    st->LastFeed = 0;
    HandleNcRecord(*st, loop, Rec(12, 10 + c.dx, 10, 1 + c.dz));
    const std::string text = nctest::Buffered(*st);
    EXPECT_NE(text.find(c.feed), std::string::npos) << text;
  }
}

TEST(NcWriterRecords, MarkersCancelTheApproachOrInsertFiles) {
  uitest::TScreen screen;
  std::ofstream(screen.Dir() / "ErgaenzStart.TXT") << "(START)\r\n";
  auto st = nctest::MakeState(0);
  TNcLoopState loop;
  st->NeedApproach = 1;
  HandleNcRecord(*st, loop, Rec(128, -1.0f, 1.0f, 0));  // cancels, never inserts
  EXPECT_EQ(st->NeedApproach, 0);
  EXPECT_EQ(nctest::Buffered(*st), "");
  st->NeedApproach = 1;
  HandleNcRecord(*st, loop, Rec(128, 999.0f, 2.0f, 0));
  EXPECT_EQ(st->NeedApproach, 0);
  HandleNcRecord(*st, loop, Rec(128, 3.0f, 1.0f, 0));
  EXPECT_EQ(nctest::Buffered(*st), "(START)\r\n");
}

TEST(NcWriterRecords, Dialect78InsertsTheCycleAtAPointContour) {
  uitest::TScreen screen;
  std::ofstream(screen.Dir() / "Zyklus.PGM") << "CYCL DEF 200\r\n";
  auto st = nctest::MakeState(78);
  TNcLoopState loop;
  HandleNcRecord(*st, loop, Rec(156, 1.0f, 2.0f, 5.0f));
  HandleNcRecord(*st, loop, Rec(11, 10.0f, 20.0f, 0));
  HandleNcRecord(*st, loop, Rec(10, 10.0f, 20.0f, 0));  // on its start: a point
  std::string text = nctest::Buffered(*st);
  EXPECT_NE(text.find("CYCL DEF 200"), std::string::npos) << text;
  const size_t cycles = text.size();
  HandleNcRecord(*st, loop, Rec(11, 30.0f, 20.0f, 0));
  HandleNcRecord(*st, loop, Rec(10, 40.0f, 20.0f, 0));  // a real line: no cycle
  text = nctest::Buffered(*st);
  EXPECT_EQ(text.find("CYCL DEF 200", cycles), std::string::npos) << text;
  EXPECT_NE(text.find("X40", cycles), std::string::npos) << text;
}

// A centre waits for its arc's end across a feed record, but a contour
// start leaves it unused: the point after the start is a straight cut from
// there, not an arc about a centre of the contour before (its radius would
// not even meet the new start).
TEST(NcWriterRecords, AContourStartLeavesAWaitingCentreUnused) {
  uitest::TScreen screen;
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    bool arc;
  } cases[] = {
      {"a feed record between", {Rec(11, 30, 20, 0), Rec(19, 20, 20, 1), Rec(156, 1, 2, 5), Rec(10, 10, 20, 0)}, true},
      {"a contour start between", {Rec(11, 30, 20, 0), Rec(19, 20, 20, 1), Rec(11, 10, 20, 0), Rec(10, 10, 25, 0)},
       false},
  };
  for (const auto& c : cases) {
    auto st = nctest::MakeState(0);
    TNcLoopState loop;
    HandleNcRecord(*st, loop, Rec(156, 1.0f, 2.0f, 5.0f));
    for (const TVectorRecord& r : c.records) HandleNcRecord(*st, loop, r);
    const std::string text = nctest::Buffered(*st);
    const bool arc = text.find("G3") != std::string::npos || text.find("G2") != std::string::npos;
    EXPECT_EQ(arc, c.arc) << c.what << "\n" << text;
    EXPECT_FALSE(loop.arcPending) << c.what;
  }
}

// A job whose first records are line points: the first one starts the
// contour, so the approach goes there, never to the writer's unset
// position, and the cut goes on from it.
TEST(NcWriterRecords, LinePointsBeforeAnyStartBeginAtTheirFirstPoint) {
  uitest::TScreen screen;
  for (int dialect : {0, 58}) {
    auto st = nctest::MakeState(dialect);
    TNcLoopState loop;
    // As the record loop starts after a header that went to (0, 0).
    st->NeedApproach = 1;
    st->LastPos = Rec(0, 0.0f, 0.0f, 0.0f);
    HandleNcRecord(*st, loop, Rec(10, 10.0f, 20.0f, 0));
    HandleNcRecord(*st, loop, Rec(10, 30.0f, 20.0f, 0));
    HandleNcRecord(*st, loop, Rec(10, 30.0f, 40.0f, 0));
    const std::string text = nctest::Buffered(*st);
    EXPECT_EQ(text.find("9999"), std::string::npos) << dialect << "\n" << text;
    const size_t first = text.find("X10");
    ASSERT_NE(first, std::string::npos) << dialect << "\n" << text;
    EXPECT_NE(text.find("X30", first), std::string::npos) << dialect << "\n" << text;
    EXPECT_NE(text.find("Y40", first), std::string::npos) << dialect << "\n" << text;
  }
}

TEST(NcWriterState, NumberingRotaryAndAngleFactors) {
  struct TCase {
    int dialect;
    int16_t numbering;
    int16_t expected;
  };
  for (const TCase c : {TCase{44, 1, 0}, TCase{44, 3, 0}, TCase{11, 0, 1}, TCase{12, 0, 1}, TCase{14, 0, 1},
                        TCase{14, 2, 2}, TCase{0, 0, 0}}) {
    auto st = nctest::MakeState(c.dialect, c.numbering);
    InitNcWriterState(*st);
    EXPECT_EQ(int(st->Machine.BlockNumbering), c.expected) << c.dialect;
  }
  for (const float d : {0.001f, -0.001f, 0.0f}) {
    auto st = nctest::MakeState(0);
    st->Machine.RotaryDiameter = d;
    InitNcWriterState(*st);
    EXPECT_EQ(st->RotaryActive, 0) << d;
    EXPECT_EQ(st->RotaryOn, 0) << d;
    EXPECT_EQ(st->RotaryFactor, 1.0f) << d;
  }
  auto rotary = nctest::MakeState(0);
  rotary->Machine.RotaryDiameter = 0.0011f;
  InitNcWriterState(*rotary);
  EXPECT_EQ(rotary->RotaryActive, 1);
  auto dia = nctest::MakeState(0);
  dia->Machine.RotaryDiameter = 40.0f;
  InitNcWriterState(*dia);
  EXPECT_NEAR(dia->RotaryFactor, 360.0 / (std::numbers::pi * 40.0), 1e-5);
  auto lathe = nctest::MakeState(74);
  lathe->Machine.RotaryDiameter = 40.0f;
  InitNcWriterState(*lathe);
  EXPECT_EQ(lathe->RotaryActive, 0);
  EXPECT_EQ(lathe->RotaryOn, 1);
  // Dialect 39: A 1.0, B byte 9, C byte 13.
  auto angles = nctest::MakeState(39);
  angles->Machine.DialectRecords[39].SignB = 0.5f;
  angles->Machine.DialectRecords[39].SignC = -1.0f;
  InitNcWriterState(*angles);
  EXPECT_EQ(angles->AngleFactorA, 1.0f);
  EXPECT_EQ(angles->AngleFactorB, 0.5f);
  EXPECT_EQ(angles->AngleFactorC, -1.0f);
}

TEST(NcWriterState, ToolChangerBits) {
  EXPECT_EQ(ToolChangerBitsOf(1.0, 0.0), 0x10);
  EXPECT_EQ(ToolChangerBitsOf(2.0, 0.0), 0x11);
  EXPECT_EQ(ToolChangerBitsOf(3.0, 1.0), 0x06);
  EXPECT_EQ(ToolChangerBitsOf(2.0, 1.0), 0x15);
  EXPECT_EQ(ToolChangerBitsOf(7.0, 0.5), 0x10);
  struct TCase {
    int dialect;
    float diameter;
    int16_t stored;
    uint8_t bits;
    uint8_t incremental;
  };
  const TCase cases[] = {{32, 40.0f, 0x11, 0x21, 1}, {32, 0.0f, 0x15, 0x15, 0}, {32, 40.0f, 0x02, 0x02, 1},
                         {32, 0.0f, 0x26, 0x16, 0}, {0, 40.0f, 0x11, 0x11, 0}};
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect);
    st->Machine.RotaryDiameter = c.diameter;
    st->Machine.MazakToolFormat = c.stored;
    InitNcWriterState(*st);
    SetUpToolChangerBits(*st);
    EXPECT_EQ(st->ToolChangerBits, c.bits) << c.dialect << " " << c.stored;
    EXPECT_EQ(st->RotaryIncremental, c.incremental) << c.dialect;
  }
}

TEST(NcApproach, ClearanceForms) {
  struct TCase {
    int dialect;
    const char* text;
  };
  const TCase cases[] = {{0, "G0 Z5\r\n"}, {87, " D+05\r\n"}, {38, ""}, {93, ""}};
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect);
    st->ClearanceHeight = 5.0f;
    st->ToolStation = st->LastToolStation = 5;
    st->LastPos.z = 2.0f;
    WriteClearanceMove(*st);
    const std::string text = nctest::Buffered(*st);
    if (std::string(c.text).empty()) EXPECT_EQ(text, "") << c.dialect;
    else EXPECT_NE(text.find(c.text), std::string::npos) << c.dialect << ": " << text;
    EXPECT_EQ(float(st->LastPos.z), -5.0f) << c.dialect;  // counted at the clearance level
    EXPECT_EQ(float(st->TargetPos.z), -5.0f) << c.dialect;
  }
}

TEST(NcApproach, SecondStartWritesNoClearanceButPositionsAgain) {
  auto st = nctest::MakeState(0);
  st->ClearanceHeight = 5.0f;
  st->CutDepth = 2.0f;
  st->LastPos = {0, 0.0f, 0.0f, -5.0f};
  st->TargetPos = {11, 10.0f, 20.0f, -5.0f};
  st->NeedApproach = 1;
  WriteApproachMove(*st, -5.0f);  // not below the clearance level: no plunge
  const std::string text = nctest::Buffered(*st);
  EXPECT_EQ(text.find("Z5"), std::string::npos) << text;
  EXPECT_NE(text.find("X10 Y20"), std::string::npos) << text;
  EXPECT_EQ(text.find("G1"), std::string::npos) << text;
  EXPECT_EQ(st->NeedApproach, 0);
}

TEST(NcApproach, Dialect25AlternatesM12AndM22) {
  auto st = nctest::MakeState(25);
  st->ClearanceHeight = 5.0f;
  st->LastPos = {0, 0.0f, 0.0f, 0.0f};
  st->TargetPos = {11, 10.0f, 20.0f, 0.0f};
  st->ToolStation = st->LastToolStation = 3;
  st->NeedApproach = 1;
  WriteApproachMove(*st, 2.0f);
  EXPECT_EQ(st->ApproachCodeWritten, 1);
  st->TargetPos = {11, 30.0f, 20.0f, 0.0f};
  st->NeedApproach = 1;
  WriteApproachMove(*st, 2.0f);
  const std::string text = nctest::Buffered(*st);
  const size_t m12 = text.find("M12"), m22 = text.find("M22"), second = text.find("M12", m12 + 1);
  ASSERT_NE(m12, std::string::npos) << text;
  ASSERT_NE(m22, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(m12, m22);
  EXPECT_LT(m22, second);
  // A fixture station never writes M12.
  auto fixture = nctest::MakeState(25);
  fixture->ClearanceHeight = 5.0f;
  fixture->TargetPos = {11, 10.0f, 20.0f, 0.0f};
  fixture->ToolStation = fixture->LastToolStation = 1002;
  fixture->NeedApproach = 1;
  WriteApproachMove(*fixture, 2.0f);
  EXPECT_EQ(nctest::Buffered(*fixture).find("M12"), std::string::npos);
}

// The turn of the rotary axis to an index angle: one block by dialect; the
// compensation and a due coolant word go first where the dialect asks.
TEST(NcApproach, IndexMoveOfEachDialect) {
  struct TCase {
    int dialect;
    uint8_t axis;
    uint8_t compensationOn;
    const char* before;  // a block that comes first, or ""
    const char* form;    // the index block, "@" standing for the axis word
  };
  const TCase cases[] = {{0, 1, 0, "", "G0@"},         {1, 2, 0, "", "G00@"},
                         {42, 3, 0, "", "G00@"},       {4, 1, 0, "", "R@"},
                         {5, 1, 1, "G40", "G0@"},      {81, 1, 1, "G40", "G0@"},
                         {5, 1, 0, "", "G0@"},         {9, 1, 0, "", "FASTABS@"},
                         {12, 1, 1, "", "G0 G40@"},    {12, 1, 0, "", "G0@"},
                         {22, 1, 0, "", "L@ R FMAX M"}, {47, 1, 0, "", "L@ R FMAX M"},
                         {69, 1, 0, "", "L@ F MAX"},   {93, 1, 0, "", "L@ F MAX"},
                         {70, 1, 0, "", "L@ F5000"},   {31, 1, 0, "", "G0@"},
                         {0, 0, 0, "", "G0"}};
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect);
    st->RotaryActive = 0;
    st->RotaryAxis = c.axis;
    st->CompensationOn = c.compensationOn;
    st->CoolantPending = 0;
    const TVectorRecord index{132, 90.0f, 0.0f, 0.0f};
    WriteAxisIndexMove(*st, index);
    std::string word;
    if (c.axis >= 1 && c.axis <= 3) word = std::string(" ") + "ABC"[c.axis - 1] + FormatNcNumber(*st, 90.0f);
    std::string block = c.form;
    if (const size_t at = block.find('@'); at != std::string::npos) block.replace(at, 1, word);
    const std::string lines = nctest::Lines(*st);
    // The block, ended by the line end or the dialect's block end (" *").
    size_t found = lines.find(block);
    while (found != std::string::npos && lines[found + block.size()] != '|' && lines[found + block.size()] != ' ')
      found = lines.find(block, found + 1);
    ASSERT_NE(found, std::string::npos) << c.dialect << ": " << lines;
    if (*c.before != 0) {
      const size_t first = lines.find(std::string(c.before) + "|");
      ASSERT_NE(first, std::string::npos) << c.dialect << ": " << lines;
      EXPECT_LT(first, found) << c.dialect << ": " << lines;
    } else {
      EXPECT_EQ(lines.find("G40|"), std::string::npos) << c.dialect << ": " << lines;
    }
    EXPECT_EQ(st->CompensationOn, 0) << c.dialect;
  }
  // Dialect 12 writes a coolant word that is still due before the turn.
  auto due = nctest::MakeState(12);
  due->CoolantPending = 1;
  due->CompensationOn = 1;
  WriteAxisIndexMove(*due, TVectorRecord{132, 45.0f, 0.0f, 0.0f});
  const std::string dueLines = nctest::Lines(*due);
  EXPECT_EQ(due->CoolantPending, 0) << dueLines;
  EXPECT_GT(dueLines.find("G0 G40 A"), dueLines.find('|')) << dueLines;
  // An unrolled rotary axis has no index moves; dialect 55 in its unrolled
  // mode still takes the shift of later points.
  auto unrolled = nctest::MakeState(55);
  unrolled->RotaryActive = 1;
  unrolled->Machine.Dialect55Mode = 1;
  WriteAxisIndexMove(*unrolled, TVectorRecord{132, 90.0f, 12.5f, 0.0f});
  EXPECT_EQ(nctest::Buffered(*unrolled), "");
  EXPECT_EQ(unrolled->IndexAxisShift, 12.5f);
  auto other = nctest::MakeState(55);
  other->Machine.Dialect55Mode = 0;
  WriteAxisIndexMove(*other, TVectorRecord{132, 90.0f, 12.5f, 0.0f});
  EXPECT_EQ(other->IndexAxisShift, 0.0f);
}

// The positioning move of an approach carries the radius compensation where
// the dialect has one: in the move (5, 12) or as a block after it (81).
TEST(NcApproach, CompensationOnThePositioningMove) {
  struct TCase {
    int dialect;
    uint8_t side, tip;
    const char* inMove;   // the word on the positioning block, or ""
    const char* after;    // a block of its own after it, or ""
    uint8_t on;
  };
  const TCase cases[] = {{5, 2, 0, " G41", "", 1},  {5, 3, 0, " G42", "", 1}, {5, 1, 0, "", "", 0},
                         {12, 1, 1, " G41", "", 1}, {12, 2, 0, "", "", 0},    {81, 2, 0, "", "G41", 1},
                         {81, 3, 0, "", "G42", 1},  {81, 1, 0, "", "", 0},    {0, 2, 0, "", "", 0}};
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect);
    st->ClearanceHeight = 5.0f;
    st->LastPos = {0, 0.0f, 0.0f, -5.0f};
    st->TargetPos = {11, 10.0f, 20.0f, -5.0f};
    st->CompensationSide = c.side;
    st->TipCompensation = c.tip;
    st->NeedApproach = 1;
    WriteApproachMove(*st, -5.0f);
    const std::string lines = nctest::Lines(*st);
    const size_t move = lines.find(FormatNcNumber(*st, 20.0f));
    ASSERT_NE(move, std::string::npos) << c.dialect << ": " << lines;
    const std::string moveLine = lines.substr(move, lines.find('|', move) - move);
    for (const char* word : {" G41", " G42"}) {
      if (std::string(c.inMove) == word) EXPECT_NE(moveLine.find(word), std::string::npos) << c.dialect << ": " << lines;
      else EXPECT_EQ(moveLine.find(word), std::string::npos) << c.dialect << ": " << lines;
    }
    // Nothing cancels the compensation the move switches on.
    EXPECT_EQ(lines.find("G40"), std::string::npos) << c.dialect << ": " << lines;
    const std::string rest = lines.substr(move + moveLine.size());
    if (*c.after != 0) EXPECT_NE(rest.find(std::string(c.after) + "|"), std::string::npos) << c.dialect << ": " << lines;
    else EXPECT_EQ(rest.find("G4"), std::string::npos) << c.dialect << ": " << lines;
    EXPECT_EQ(st->CompensationOn, c.on) << c.dialect << ": " << lines;
  }
}

// After 3D points the cut goes on from where they ended: no clearance, no
// positioning, only the move down at the plunge feed.
TEST(NcApproach, After3DPointsOnlyTheDescent) {
  auto st = nctest::MakeState(0);
  st->ClearanceHeight = 5.0f;
  st->SurfaceDepth = 0.0f;
  st->LastPos = {12, 10.0f, 20.0f, 1.0f};
  st->TargetPos = {11, 70.0f, 80.0f, -5.0f};  // a start that must not be approached
  st->After3DPoint = 1;
  WriteApproachMove(*st, 3.0f);
  const std::string lines = nctest::Lines(*st);
  EXPECT_EQ(lines.find("G0"), std::string::npos) << lines;
  EXPECT_EQ(lines.find(FormatNcNumber(*st, 70.0f)), std::string::npos) << lines;
  EXPECT_NE(lines.find("Z" + FormatNcNumber(*st, -3.0f)), std::string::npos) << lines;
  EXPECT_EQ(st->Plunging, 1);
  EXPECT_EQ(float(st->TargetPos.x), 10.0f);
  EXPECT_EQ(float(st->TargetPos.z), 3.0f);
  EXPECT_EQ(st->After3DPoint, 0);
  EXPECT_EQ(st->ApproachDepth, st->SurfaceDepth);
}

// A centre record's z is its direction (1 counter-clockwise, 0 clockwise)
// or its arc's signed sweep: the arc code turns as the sign says.
TEST(NcArcs, TheCentresDirectionOrSignedSweepGivesTheTurn) {
  const struct {
    float z;
    const char* code;
  } cases[] = {{1.0f, "G3"}, {0.0f, "G2"}, {float(std::numbers::pi / 2), "G3"}, {float(-1.5 * std::numbers::pi), "G2"}};
  for (const auto& c : cases) {
    auto st = nctest::MakeState(0);
    st->LastPos = {10, 10.0f, 0.0f, 2.0f};
    st->LastFeed = 1.0f;
    TVectorRecord end{10, 0.0f, 10.0f, 0.0f};
    WriteNcArc(*st, Rec(19, 0, 0, c.z), end, 1.0f);
    const std::string text = nctest::Buffered(*st);
    EXPECT_EQ(text.substr(0, 3), std::string(c.code) + " ") << c.z << ": " << text;
  }
}

TEST(NcArcs, CentreWordsAndLength) {
  struct TCase {
    int dialect;
    uint8_t arcFormat;
    const char* text;
  };
  // From (10, 0) around (0, 0) clockwise to (0, -10).
  const TCase cases[] = {
      {0, 2, "G2 X0 Y-10 I-10.0000 J0.0000"},  // incremental, after the end words
      {0, 1, "G2 I0.0000 J0.0000 X0 Y-10"},    // absolute, before the end words
      {40, 2, "G2 I0.0000 J0.0000 X0 Y-10"},   // absolute
      {20, 2, "G2 I-10 J0 X0 Y-10"},           // incremental, 3 decimals at most
      {1, 2, "G02 I0 J0 X0 Y-10"},
  };
  for (const TCase& c : cases) {
    auto st = nctest::MakeState(c.dialect);
    st->Machine.ArcFormat = c.arcFormat;
    st->LastPos = {10, 10.0f, 0.0f, 2.0f};
    st->LastFeed = 1.0f;
    TVectorRecord end{10, 0.0f, -10.0f, 0.0f};
    WriteNcArc(*st, Rec(19, 0, 0, 0), end, 1.0f);
    std::string text = nctest::Buffered(*st);
    const size_t n = text.find(' ');
    if (text.rfind("N", 0) == 0 && n != std::string::npos) text = text.substr(n + 1);
    EXPECT_EQ(text.substr(0, text.find_first_of("\r *")), std::string(c.text).substr(0, std::string(c.text).find(' ')))
        << c.dialect;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.dialect << ": " << text;
    EXPECT_NEAR(st->PathLength, 0.5 * std::numbers::pi * 10.0, 1e-3) << c.dialect;  // a quarter
    EXPECT_EQ(float(st->LastPos.y), -10.0f);
  }
  // Only exactly 0 is clockwise; an arc back to its start is a full circle.
  auto st = nctest::MakeState(0);
  st->LastPos = {10, 10.0f, 0.0f, 2.0f};
  TVectorRecord end{10, 10.0f, 0.0f, 0.0f};
  WriteNcArc(*st, Rec(19, 0, 0, 0.5f), end, 1.0f);
  EXPECT_EQ(nctest::Buffered(*st).rfind("G3", 0), 0u) << nctest::Buffered(*st);
  EXPECT_NEAR(st->PathLength, 2.0 * std::numbers::pi * 10.0, 1e-3);
  EXPECT_NEAR(ComputeArcLength(Rec(19, 0, 0, 0), 10, 0, end, false), 2.0 * std::numbers::pi * 10.0, 1e-3);
}

TEST(NcArcs, ConversationalFormAndEndRounding) {
  auto st = nctest::MakeState(22);
  st->LastPos = {10, 10.0f, 0.0f, 2.0f};
  st->LastFeed = 1.0f;
  TVectorRecord end{10, 0.00049f, 10.0f, 0.0f};
  WriteNcArc(*st, Rec(19, 0, 0, 1.0f), end, 1.0f);
  EXPECT_EQ(float(end.x), 0.0f);  // rounded to 0.001 and stored back
  const std::string text = nctest::Buffered(*st);
  EXPECT_NE(text.find("CC X0 Y0"), std::string::npos) << text;
  EXPECT_NE(text.find("DR+ R F M"), std::string::npos) << text;  // unchanged feed
}

// The program's screen preview for one test; the test's own comes back after.
struct TScreenPreviewInUse {
  TScreenPreviewInUse() : saved(NcPreview) { NcPreview = NcScreenPreview(); }
  ~TScreenPreviewInUse() { NcPreview = saved; }
  TNcPreview saved;
};

// What a run hands its preview beside the path: the tool changer question,
// a failed save, the end of the run. Recorded by the test's preview.
struct TRunSeen {
  std::vector<int> changerBitsAsked;
  uint8_t changerAnswer = 0;  // 0: the form is cancelled
  std::vector<std::string> savesFailed;
  std::vector<std::pair<bool, std::string>> ends;
  int starts = 0;
};
TRunSeen RunSeen;

struct TRunRecorder {
  TRunRecorder() : saved(NcPreview) {
    RunSeen = TRunSeen{};
    NcPreview = NcSilentPreview();
    NcPreview.RunStarts = [] { ++RunSeen.starts; };
    NcPreview.ToolChanger = [](uint8_t& bits) {
      RunSeen.changerBitsAsked.push_back(bits);
      if (RunSeen.changerAnswer == 0) return false;
      bits = RunSeen.changerAnswer;
      return true;
    };
    NcPreview.SaveFailed = [](const TWholeFileSave& save) { RunSeen.savesFailed.push_back(save.target); };
    NcPreview.RunEnded = [](bool sister, const std::string& turned) { RunSeen.ends.emplace_back(sister, turned); };
  }
  ~TRunRecorder() { NcPreview = saved; }
  TNcPreview saved;
};

// A whole run through WriteNcProgram in a fresh program folder.
class NcWriterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = nctest::FreshNcSettingsImage();
  }
  void TearDown() override { ErrorCode = 0; }
  std::string Job() const { return plat::DosPathOf((screen_.Dir() / "JOB.TMP").string()); }
  std::string Out() const { return plat::DosPathOf((screen_.Dir() / "OUT.NC").string()); }
  // A job of one tool and n line points.
  void WriteLongJob(int n) {
    ncfixture::TJob job;
    ncfixture::AddTool(job, 1.0f, "T", 0.5f, 1.0f, 1.0f, 5.0f, 10000.0f, 0.0f, 1.0f);
    job.records.push_back(Rec(11, 0, 0, 0));
    for (int i = 1; i <= n; ++i) job.records.push_back(Rec(10, float(i), float(i % 2), 0));
    ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  }
  uitest::TScreen screen_;
  std::unique_ptr<TNcSettings> settings_;
};

// With an arc tolerance set, Esc during the arc fit before the program is
// written, confirmed with yes, stops the run there: the old program stays,
// no program of the fitted part of the job replaces it.
TEST_F(NcWriterRun, EscDuringTheArcFitKeepsTheOldProgram) {
  WriteLongJob(3000);
  SetArcFitTolerance(0.01f);
  std::ofstream(screen_.Dir() / "OUT.NC", std::ios::binary) << "old program\r\n";
  screen_.UseScript("answer y\n");
  PushKeyCode(27);
  WriteNcProgram(Job(), Out(), "OUT", 0, 0);
  EXPECT_NE(screen_.ReadFile("transcript.txt").find("Vorgang abbrechen?"), std::string::npos);
  EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.NC"), "old program\r\n");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.NC.$$$"));
}

// Esc confirmed while the moves are written (after the first block of the
// job): no part of the job closed with a program end replaces the old
// program, and the stop is said.
TEST_F(NcWriterRun, EscDuringTheMovesKeepsTheOldProgram) {
  WriteLongJob(12000);
  std::ofstream(screen_.Dir() / "OUT.NC", std::ios::binary) << "old program\r\n";
  PushKeyCode(27);
  screen_.UseScript("key Enter\nwait 10\nkey y\nwait 10\nkey Enter\n");  // the notice, "stop?" yes, the stop
  EXPECT_FALSE(WriteNcProgram(Job(), Out(), "OUT", 0, 0));
  EXPECT_NE(screen_.ReadFile("transcript.txt").find(GetMessageLine(5030)), std::string::npos)
      << screen_.ReadFile("transcript.txt");
  EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.NC"), "old program\r\n");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.NC.$$$"));
}

TEST_F(NcWriterRun, AFailedWriteIsToldOnceAndKeepsTheOldProgram) {
  const TScreenPreviewInUse screenPreview;
  WriteLongJob(6000);
  std::ofstream(screen_.Dir() / "OUT.NC", std::ios::binary) << "old program\r\n";
  screen_.UseScript("key Enter\n");  // the error box
  // The output file may not grow beyond 20000 bytes: the writes behind fail.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old;
  limit.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &limit);
  WriteNcProgram(Job(), Out(), "OUT", 0, 0);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  const std::string text = ReadAll(screen_.Dir() / "OUT.NC");
  EXPECT_LE(text.size(), 20000u);
  EXPECT_EQ(text, "old program\r\n") << "the old program stays whole, no cut one replaces it";
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.NC.$$$"));
  const std::string transcript = screen_.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("OUT.NC"), std::string::npos) << transcript;
  size_t boxes = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 1u) << transcript;
}

// Drill points ahead of the first tool header (a layer sent on without a
// tool before a path layer) are drilled by that first tool, which the head
// has called: its depth, Z feed and speed, not the writer's start values
// (S1000, 1 m/min, the depth plus the clearance).
TEST_F(NcWriterRun, PointsAheadOfTheFirstToolHeaderAreCutByThatTool) {
  ncfixture::TJob job;
  for (const float x : {10.0f, 20.0f}) {
    job.records.push_back(Rec(11, x, 10.0f, 0));
    job.records.push_back(Rec(10, x, 10.0f, 0));
  }
  ncfixture::AddTool(job, 1.5f, "Bohrer", 0.3f, 5.0f, 5.0f, 4.0f, 3000.0f, 0.0f, 1.0f);
  job.records.push_back(Rec(11, 30.0f, 10.0f, 0));
  job.records.push_back(Rec(10, 40.0f, 10.0f, 0));
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  WriteNcProgram(Job(), Out(), "OUT", 0, 0);
  const std::string all = ReadAll(screen_.Dir() / "OUT.NC");
  const std::vector<std::string> lines = ProgramLines(all);
  EXPECT_EQ(all.find("S1000"), std::string::npos) << all;
  EXPECT_NE(all.find("S3000 M3"), std::string::npos) << all;
  EXPECT_EQ(all.find("Z-9"), std::string::npos) << "deeper than the tool's depth\n" << all;
  int plunges = 0;
  for (const std::string& l : lines) {
    if (l.rfind("G1 Z", 0) != 0) continue;
    EXPECT_TRUE(l == "G1 Z-5" || l.rfind("G1 Z-5 ", 0) == 0) << l;
    EXPECT_TRUE(l.find(" F") == std::string::npos || l.find(" F300") != std::string::npos) << l;
    ++plunges;
  }
  EXPECT_EQ(plunges, 3) << all;
  EXPECT_NE(all.find("G1 Z-5 F300"), std::string::npos) << "the first plunge at the tool's Z feed\n" << all;
}

// The axis values a program's lines reach: the number after each letter.
std::vector<double> AxisValues(const std::string& all, char letter) {
  std::vector<double> values;
  for (const std::string& line : ProgramLines(all))
    for (size_t at = line.find(letter); at != std::string::npos; at = line.find(letter, at + 1))
      if (at + 1 < line.size() && (std::isdigit(uint8_t(line[at + 1])) || line[at + 1] == '-'))
        values.push_back(std::atof(line.c_str() + at + 1));
  return values;
}

// Curves with no words of their own are cut along the points of the curve:
// a record-form circle all round, an arc from the current point over its
// top; not skipped, not cut as the chord from its start to the next point;
// an arc far into a large job too (the job is scanned block by block).
TEST_F(NcWriterRun, CurvesAreCutAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  std::vector<TVectorRecord> late{Rec(11, 10, -8, 0)};
  for (int i = 1; i <= 12000; ++i) late.push_back(Rec(10, 10, float(-8 + ((i + 1) % 2) * 8), 0));  // ends at (10, 0)
  late.push_back(Rec(13, 10, 0, float(std::numbers::pi)));
  late.push_back(Rec(10, -10, -5, 0));
  const struct {
    const char* what;
    std::vector<TVectorRecord> body;
    char letter;
    double reached;  // the axis value the cut must reach
  } cases[] = {
      {"record-form circle",
       {Rec(11, 10, 0, 0), Rec(20, 10, 10, -1), Rec(21, 0, float(2 * std::numbers::pi), 0), Rec(10, 10, 0, 0)},
       'X', -10},
      {"arc from the current point, then a line",
       {Rec(11, 10, 0, 0), Rec(13, 10, 0, float(std::numbers::pi)), Rec(10, -10, -5, 0)}, 'Y', 10},
      {"an arc past the first blocks of the job", late, 'Y', 10},
  };
  SetArcFitTolerance(0.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ncfixture::TJob job;
    ncfixture::AddTool(job, 1.0f, "T", 0.5f, 1.0f, 1.0f, 5.0f, 10000.0f, 0.0f, 1.0f);
    job.records.insert(job.records.end(), c.body.begin(), c.body.end());
    ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
    ASSERT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 0, 0));
    const std::string all = ReadAll(screen_.Dir() / "OUT.NC");
    const std::vector<double> values = AxisValues(all, c.letter);
    ASSERT_FALSE(values.empty()) << all;
    const double reached = c.reached < 0 ? *std::min_element(values.begin(), values.end())
                                         : *std::max_element(values.begin(), values.end());
    EXPECT_NEAR(reached, c.reached, 0.05) << all;
    EXPECT_GT(ProgramLines(all).size(), 20u) << "the points along the curve\n" << all;
    EXPECT_FALSE(fs::exists(screen_.Dir() / "NCLINES.TMP")) << "the scratch file is gone";
  }
}

// A job without any tool header keeps the start values: cut at the surface.
TEST_F(NcWriterRun, AJobWithoutToolHeadersStaysAtTheSurface) {
  ncfixture::TJob job;
  job.records.push_back(Rec(11, 10.0f, 10.0f, 0));
  job.records.push_back(Rec(10, 20.0f, 10.0f, 0));
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  WriteNcProgram(Job(), Out(), "OUT", 0, 0);
  const std::string text = ReadAll(screen_.Dir() / "OUT.NC");
  EXPECT_NE(text.find("G1 Z0 "), std::string::npos) << text;
  EXPECT_EQ(text.find("Z-"), std::string::npos) << text;
}

TEST_F(NcWriterRun, AfterAFailedWriteNothingMoreIsWritten) {
  auto st = nctest::MakeState(0);
  st->WriteFailed = 1;
  FinishNcProgram(*st);
  EXPECT_EQ(st->OutCount, 0);
  EXPECT_EQ(st->OutTotal, 0) << "no program end after a failed write";
}

TEST_F(NcWriterRun, AnOutputThatCannotBeCreatedWritesNothing) {
  const TScreenPreviewInUse screenPreview;
  WriteLongJob(10);
  screen_.UseScript("key Enter\nkey Enter\n");
  const std::string out = plat::DosPathOf((screen_.Dir() / "missing" / "OUT.NC").string());
  EXPECT_FALSE(WriteNcProgram(Job(), out, "OUT", 0, 0));
  EXPECT_EQ(ErrorCode, 0) << "told once, in words, and not again by the main loop";
  EXPECT_NE(screen_.ReadFile("transcript.txt").find("OUT.NC"), std::string::npos) << screen_.ReadFile("transcript.txt");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "missing" / "OUT.NC"));
  EXPECT_EQ(fs::file_size(screen_.Dir() / "VekAR3.TMP"), 0u);
}

// The tool changer of dialect 32 is asked through the preview with the
// stored bits, once a run and never in auto mode; confirmed bits are stored
// in block 14, a cancelled form keeps them. Each run starts and ends once.
TEST_F(NcWriterRun, TheToolChangerIsAskedThroughThePreview) {
  const TRunRecorder recorder;
  WriteLongJob(10);
  struct TCase {
    uint8_t autoMode, answer;
    std::vector<int> asked;
    uint8_t stored;
  };
  const TCase cases[] = {{0, 0, {16}, 16}, {0, 0x11, {16}, 0x11}, {0, 0x06, {0x11}, 0x06}, {1, 0x15, {}, 0x06}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("auto " + std::to_string(c.autoMode) + " answer " + std::to_string(c.answer));
    RunSeen.changerBitsAsked.clear();
    RunSeen.changerAnswer = c.answer;
    RunSeen.ends.clear();
    EXPECT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 32, c.autoMode));
    EXPECT_EQ(RunSeen.changerBitsAsked, c.asked);
    TNcSettings stored{};
    LoadNcSettings(stored);
    EXPECT_EQ(stored.MazakToolFormat, c.stored);
    EXPECT_EQ(RunSeen.ends.size(), 1u);
  }
  EXPECT_EQ(RunSeen.starts, 4);
  EXPECT_TRUE(RunSeen.savesFailed.empty());
}

// A save that fails reaches the preview once with the user's file; without
// a screen the failure stays in the error code for the caller to tell. A
// turned job (dialect 46) is named at the end for the redraw.
TEST_F(NcWriterRun, AFailedSaveAndTheTurnedJobReachThePreview) {
  const TRunRecorder recorder;
  WriteLongJob(10);
  const std::string out = plat::DosPathOf((screen_.Dir() / "missing" / "OUT.NC").string());
  EXPECT_FALSE(WriteNcProgram(Job(), out, "OUT", 0, 0));
  EXPECT_EQ(RunSeen.savesFailed, std::vector<std::string>{out});
  EXPECT_NE(ErrorCode, 0) << "not told: the caller sees the failure";
  EXPECT_TRUE(RunSeen.ends.empty()) << "nothing was written, so no run ended";
  ErrorCode = 0;
  EXPECT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 46, 0));
  EXPECT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 0, 0));
  const std::vector<std::pair<bool, std::string>> ends = {{false, Job()}, {false, ""}};
  EXPECT_EQ(RunSeen.ends, ends);
  EXPECT_EQ(RunSeen.savesFailed.size(), 1u);
}

TEST_F(NcWriterRun, PrePassesLeaveTheCallersJobAlone) {
  ncfixture::TJob job = ncfixture::BuildJob();
  job.records.push_back(Rec(10, 1.00049f, 2.0f, 0));  // off the 0.001 grid
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  const std::string before = ReadAll(screen_.Dir() / "JOB.TMP");
  // Arc fitting on (a tolerance in block 0) snaps a copy, never the job.
  SetArcFitTolerance(0.01f);
  WriteNcProgram(Job(), Out(), "OUT", 100, 0);
  EXPECT_EQ(ReadAll(screen_.Dir() / "JOB.TMP"), before);
  EXPECT_NE(ReadAll(screen_.Dir() / "OUT.NC").find("G1 X1 Y2"), std::string::npos);
  // Dialect 55 with the rotary preparation adds records to a copy only.
  settings_->RotaryDiameter = 40.0f;
  settings_->Dialect55Mode = 1;
  StoreNcSettings(*settings_);
  WriteNcProgram(Job(), Out(), "OUT", 55, 0);
  EXPECT_EQ(ReadAll(screen_.Dir() / "JOB.TMP"), before);
  // The scratch copies are emptied at the end.
  EXPECT_EQ(fs::file_size(screen_.Dir() / "VekAR2.TMP"), 0u);
  EXPECT_EQ(fs::file_size(screen_.Dir() / "VekAR3.TMP"), 0u);
}

// A read of the job that fails (a failing disk) or comes short (a file cut
// short while it is read) anywhere from the first byte to the last, in the
// quarter turn of dialect 46, the scan, the arc fit's copy, snap and fit or
// the moves' own read: no part of a program replaces the old one, no
// temporary is left, no save failure is told, and the read's failure stays
// for the command's loop with the file it read. Read whole, the program is
// saved.
TEST_F(NcWriterRun, AJobNotReadWholeKeepsTheOldProgram) {
  const TRunRecorder recorder;
  WriteLongJob(3000);
  const std::string old("old program\r\n");
  const struct {
    uint8_t dialect;
    float tolerance;
    std::set<std::string> named;  // every file the run reads
  } cases[] = {{0, 0.0f, {Job()}},
               {0, 0.01f, {Job(), "VekAR2.TMP", "VekAR3.TMP"}},
               {46, 0.0f, {Job(), "VekAR3.TMP"}},
               {46, 0.01f, {Job(), "VekAR2.TMP", "VekAR3.TMP"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("dialect " + std::to_string(c.dialect) + ", tolerance " + std::to_string(c.tolerance));
    SetArcFitTolerance(c.tolerance);
    bool saved = false;
    const int64_t readBytes =
        torvtest::BytesReadBy([&] { saved = WriteNcProgram(Job(), Out(), "OUT", c.dialect, 0); });
    ASSERT_TRUE(saved);
    const std::string whole = ReadAll(screen_.Dir() / "OUT.NC");
    ASSERT_NE(whole.find("M30"), std::string::npos);
    ASSERT_GT(whole.size(), 3000u * 8) << "every move is in the program";
    std::set<std::string> named;
    for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
      SCOPED_TRACE(stop.Text());
      std::ofstream(screen_.Dir() / "OUT.NC", std::ios::binary) << old;
      ErrorCode = 0;
      torvtest::RunWithReadStop(stop, [&] { EXPECT_FALSE(WriteNcProgram(Job(), Out(), "OUT", c.dialect, 0)); });
      EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.NC"), old);
      EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.NC.$$$"));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailure, stop.err == 0 ? 100 : 5);
      named.insert(LastIoFailureFile);
    }
    EXPECT_TRUE(RunSeen.savesFailed.empty()) << "no write failed";
    EXPECT_EQ(named, c.named);
    ErrorCode = 0;
    EXPECT_TRUE(WriteNcProgram(Job(), Out(), "OUT", c.dialect, 0));
    // Read whole again: the same program (but for the clock in its head).
    const std::string again = ReadAll(screen_.Dir() / "OUT.NC");
    EXPECT_EQ(again.substr(again.find("(T1")), whole.substr(whole.find("(T1")));
  }
}

// A contour start of type 27 (the start of a height path, z its depth) after
// a cut at depth: the tool goes up to the clearance height, across at it and
// down at the Z feed to the start's depth, never across at rapid through the
// work; the cut then goes on from that start.
TEST_F(NcWriterRun, AStartOf27IsApproachedFromTheClearanceHeight) {
  ncfixture::TJob job;
  ncfixture::AddTool(job, 1.5f, "Fraeser", 0.3f, 1.2f, 2.0f, 5.0f, 18000.0f, 0.0f, 1.0f);
  job.records.push_back(Rec(11, 0.0f, 0.0f, 0));
  job.records.push_back(Rec(10, 10.0f, 0.0f, 0));
  job.records.push_back(Rec(27, 50.0f, 50.0f, 1.0f));
  job.records.push_back(Rec(12, 60.0f, 50.0f, 1.5f));
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  WriteNcProgram(Job(), Out(), "OUT", 0, 0);
  const std::string all = ReadAll(screen_.Dir() / "OUT.NC");
  const std::vector<std::string> lines = ProgramLines(all);
  size_t cut = 0;
  while (cut < lines.size() && lines[cut].find("X10") == std::string::npos) ++cut;
  ASSERT_LT(cut + 3, lines.size()) << all;
  const std::vector<std::string> expected = {"G0 Z5", "G0 X50 Y50", "G1 Z-1 F300", "G1 X60 Z-1.5 F1200"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(cut) + 1, lines.begin() + long(cut) + 5), expected) << all;
}

// Garbage in a job (unknown types, huge and non-finite values, arcs without
// an end, a zero-radius arc) never stops a run of any dialect.
TEST_F(NcWriterRun, EveryDialectSurvivesAGarbageJob) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, 1.5f, -3.0f, 1e30f, -1e30f, nan, inf, 1000.0f, 0.0005f};
  const uint8_t types[] = {10, 11, 12, 19, 27, 128, 130, 131, 132, 134, 150, 152, 153, 155, 156, 157, 200, 1};
  std::vector<TVectorRecord> records;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 400; ++i)
    records.push_back(Rec(types[next() % std::size(types)], values[next() % std::size(values)],
                          values[next() % std::size(values)], values[next() % std::size(values)]));
  // Feeds a dialect can write: a feed it cannot write (too slow for its
  // word, 0, below 0, no number, endless, above any machine's) refuses the
  // job before the record loop this test is about (nc_output_guard_test.cpp).
  // A Z feed below 0 or of no number is no change of the feed and stays.
  auto sound = [](float feed) { return feed >= 0.1f && feed <= kMostNcFeed; };
  for (TVectorRecord& r : records) {
    if (r.type == 155 && r.z >= 0.0f && !sound(r.z)) r.z = 0.5f;
    if (r.type == 156 && !sound(r.x)) r.x = 0.5f;
  }
  records.push_back(Rec(19, 5.0f, 5.0f, 1.0f));
  records.push_back(Rec(10, 5.0f, 5.0f, 0.0f));  // an arc of radius 0
  records.push_back(Rec(19, 1.0f, 1.0f, 0.0f));  // an arc that never ends
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), records);
  for (int d = 0; d <= 100; ++d) {
    screen_.UseScript(d == 12 || d == 31 ? "key n\n" : d == 35 ? "key Esc\n" : "");
    WriteNcProgram(Job(), Out(), "OUT", static_cast<uint8_t>(d), 1);
    EXPECT_GT(fs::file_size(screen_.Dir() / "OUT.NC"), 0u) << d;
    ErrorCode = 0;
  }
}

}  // namespace

}  // namespace nc_program_writer_test
