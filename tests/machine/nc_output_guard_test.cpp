// What every NC program must satisfy, where all output passes: the words
// the block guard reads, the motion mode it sets before the first move, the
// spindle it stops before the end; the feeds a dialect can write; the
// drawn contour a compensation kept beside its twin, and the job check that
// leaves it out or refuses a job before any byte is written.
#include "machine/nc_output_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/nc_screen_preview.h"
#include "frame/defaults.h"
#include "machine/nc_blocks.h"
#include "machine/nc_preview.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_test_support.h"
#include "model/vector_store.h"
#include "support/work_folder.h"
#include "tests/ui/ui_screen.h"

namespace nc_output_guard_test {

namespace {

using nctest::Lines;
using nctest::MakeState;

// A block and the words the guard must find in it.
struct TBlockWordsCase {
  const char* block;
  bool axis, motion, noModal, on, off, twoDigit, end;
};

template <size_t N>
void ExpectBlockWords(const TBlockWordsCase (&cases)[N]) {
  for (const TBlockWordsCase& c : cases) {
    const TNcBlockWords w = ReadNcBlockWords(c.block);
    EXPECT_EQ(w.Axis, c.axis) << c.block;
    EXPECT_EQ(w.Motion, c.motion) << c.block;
    EXPECT_EQ(w.NoModalMotion, c.noModal) << c.block;
    EXPECT_EQ(w.SpindleOn, c.on) << c.block;
    EXPECT_EQ(w.SpindleOff, c.off) << c.block;
    EXPECT_EQ(w.TwoDigitStart, c.twoDigit) << c.block;
    EXPECT_EQ(w.EndWord, c.end) << c.block;
  }
}

TEST(NcOutputGuard, ReadsTheWordsOfABlock) {
  const TBlockWordsCase cases[] = {
      {"G43 H04 Z10.0", true, false, false, false, false, false, false},
      {"G53 Z100. M5", true, false, false, false, true, false, false},
      {"G00 X1 Y2", true, true, false, false, false, false, false},
      {"G91 G30Z0", true, false, true, false, false, false, false},
      {"G30X0Y0 M05", true, false, true, false, true, false, false},
      // Blank definitions: corners of the blank, no move.
      {"G31 G90 X110 Y40 Z5.5", true, false, true, false, false, false, false},
      {"G98 X10 Y10 Z-2 I110 J40 K5.5", true, false, true, false, false, false, false},
      {"S12000 M03", false, false, false, true, false, true, false},
      {"S10000 M13", false, false, false, true, false, false, false},
      {"T4 M6", false, false, false, false, true, false, false},
      {"M30", false, false, false, false, false, false, true},
      {"M02", false, false, false, false, false, false, true},
      {"M99", false, false, false, false, false, false, true},
      {"(G0 X5 M30 in a comment)", false, false, false, false, false, false, false},
      {"; X5 M3", false, false, false, false, false, false, false},
      {"TRANS Z1000", true, false, true, false, false, false, false},
      {"G0 G95 X300 D0 M2=5", true, true, false, false, false, false, false},
      {"L R F M30", false, false, false, false, false, false, true},
      {"FMAX", false, false, true, false, false, false, false},
  };
  ExpectBlockWords(cases);
}

// The numbers of G and M words are read as the C library reads them
// (strtod, atoi): plain digits up to nine, longer ones, points, signs and
// texts it reads only in part.
TEST(NcOutputGuard, ReadsTheNumbersOfGAndMWords) {
  const TBlockWordsCase cases[] = {
      {"G1.0 X5", true, true, false, false, false, false, false},
      {"G+1 X5", true, true, false, false, false, false, false},
      {"G-0 X5", true, true, false, false, false, false, false},
      {"G.0 X5", true, true, false, false, false, false, false},
      {"G+-1 X5", true, true, false, false, false, false, false},  // no number read: 0
      {"G1.5 X5", true, false, false, false, false, false, false},
      {"G0000000001 X5", true, true, false, false, false, false, false},  // ten digits
      {"G000000004 X5", true, false, true, false, false, false, false},   // nine
      {"G30.0 X5", true, false, true, false, false, false, false},
      {"G3-1 X5", true, true, false, false, false, false, false},  // read up to the sign
      {"M+3", false, false, false, true, false, false, false},
      {"M003", false, false, false, true, false, true, false},
      {"M-5", false, false, false, false, false, false, false},
      {"M3.0", false, false, false, false, false, false, false},  // a point: no M word read
      {"M000000030", false, false, false, false, false, false, true},
      {"M1234567890", false, false, false, false, false, false, false},
      {"M6-1", false, false, false, false, true, false, false},
  };
  ExpectBlockWords(cases);
}

// Before any motion word a positioning block gets G0; a reference return
// and the blocks after the first motion word are written as they are.
TEST(NcOutputGuard, SetsTheMotionModeBeforeTheFirstMove) {
  auto st = MakeState(42);
  StartNcOutputGuard(st->Guard, (*st->Rows.Rapids).Rapid);
  ASSERT_TRUE(st->Guard.Active);
  WriteNcBlock(*st, "G91 G30Z0");
  WriteNcBlock(*st, "G43 H04 Z10.0");
  WriteNcBlock(*st, "G43 H07 Z10.0");
  EXPECT_EQ(Lines(*st), "G91 G30Z0|G0 G43 H04 Z10.0|G43 H07 Z10.0|");
  auto first = MakeState(0);
  StartNcOutputGuard(first->Guard, (*first->Rows.Rapids).Rapid);
  WriteNcBlock(*first, "G1 Z-1 F100");
  WriteNcBlock(*first, "X20");
  EXPECT_EQ(Lines(*first), "G1 Z-1 F100|X20|");
}

// A language without G words is left alone.
TEST(NcOutputGuard, LeavesOtherLanguagesAlone) {
  auto st = MakeState(22);  // HEIDENHAIN plain language
  StartNcOutputGuard(st->Guard, (*st->Rows.Rapids).Rapid);
  EXPECT_FALSE(st->Guard.Active);
  WriteNcBlock(*st, "L Z10 R F MAX");
  EXPECT_EQ(Lines(*st), "L Z10 R F MAX|");
}

// The spindle the program started stops before the end word, in the
// dialect's form, or after the end blocks where none comes; a stopped one
// gets no second stop.
TEST(NcOutputGuard, StopsTheSpindleBeforeTheEnd) {
  struct TCase {
    int dialect;
    std::vector<const char*> blocks;  // before the end
    const char* expected;             // the end as written
  };
  const TCase cases[] = {
      {0, {"S12000 M3", "G0 Z10"}, "M9|S0|M5|M30|%|"},
      {42, {"S12000 M03", "G0 Z10"}, "G91 G30Z0|M09|G30X0Y0 M05|G90|M01|M30|"},
      {100, {"S12000 M3", "G0 Z10"}, "M5|"},
      {0, {"S12000 M3", "G0 Z10", "M5"}, "M9|S0|M30|%|"},
      {0, {"G0 Z10"}, "M9|S0|M30|%|"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->Machine.SafeZ = 10.0f;
    st->Machine.EndX = st->Machine.EndY = -1.0f;
    st->LastPos = {10, 0.0f, 0.0f, -10.0f};
    StartNcOutputGuard(st->Guard, (*st->Rows.Rapids).Rapid);
    for (const char* b : c.blocks) WriteNcBlock(*st, b);
    const size_t before = Lines(*st).size();
    WriteNcProgramEnd(*st);
    EXPECT_EQ(Lines(*st).substr(before), c.expected) << "dialect " << c.dialect;
  }
}

// The feeds a feed word can say: a whole number of mm/s holds no feed that
// rounds to 0 (0.03 m/min is half a mm/s, rounded to the even 0) nor one it
// would say more than 15 % faster or slower, and no dialect writes a feed of
// 0.01 m/min or less, nor one above 1000 m/min.
TEST(NcOutputGuard, KnowsTheFeedsADialectCanWrite) {
  struct TCase {
    int dialect;
    float feed;
    bool writable;
  };
  const TCase cases[] = {
      {58, 0.011f, false}, {58, 0.02f, false}, {58, 0.031f, false}, {58, 0.09f, false}, {25, 0.02f, false},
      {41, 0.011f, false}, {81, 0.02f, false}, {0, 0.011f, true},    {0, 0.02f, true},   {0, 0.01f, false},
      {29, 0.001f, true}, {56, 0.011f, true},
      // No feed at all: 0, below 0, not a number or endless.
      {0, 0.0f, false}, {0, -1.0f, false}, {0, std::nanf(""), false}, {0, INFINITY, false}, {58, 0.0f, false},
      // Beyond any machine: above 1000 m/min, in every dialect, also one
      // without feed words (29); 1000 itself is a feed.
      {0, 1e30f, false}, {58, 1e30f, false}, {0, 1000.5f, false}, {29, 1e30f, false}, {29, INFINITY, false},
      {0, 1000.0f, true}, {58, 1000.0f, true}, {29, 1000.0f, true},
      // whole mm/s: 0.04 m/min as F1 (+50 %), 0.1 as F2 (+20 %), 0.15 as F2
      // (-20 %) are other feeds; 0.06 is F1, 0.2 is F3 (-10 %), 0.07 is F1
      // (-14 %), 1.0 is F17 (+2 %)
      {25, 0.04f, false},  {41, 0.04f, false}, {58, 0.04f, false},  {81, 0.04f, false}, {58, 0.1f, false},
      {58, 0.15f, false},  {58, 0.06f, true},  {58, 0.2f, true},    {58, 0.07f, true},  {58, 1.0f, true},
      // tenths of mm/s: 0.011 m/min as F2 (+9 %)
      {48, 0.011f, true},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    EXPECT_EQ(IsNcFeedWritable(*st->Rows.Words, st->Machine, c.feed), c.writable) << "dialect " << c.dialect << " feed " << c.feed;
  }
}

// --- contours kept beside their compensated twin ---------------------------------------------

TVectorRecord R(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

void AddToolBlock(std::vector<TVectorRecord>& job, float tip, float station) {
  job.push_back(R(150, 3.0f, tip, 0.0f));
  job.push_back(R(156, 1.0f, 2.0f, 5.0f));
  job.push_back(R(157, 12000.0f, 0.0f, station));
}

// A rectangle, and its offset by d outside with round corners (arcs).
void AddRectangle(std::vector<TVectorRecord>& job, float x0, float y0, float x1, float y1) {
  job.push_back(R(11, x0, y0));
  job.push_back(R(10, x1, y0));
  job.push_back(R(10, x1, y1));
  job.push_back(R(10, x0, y1));
  job.push_back(R(10, x0, y0));
}

void AddRoundedOffset(std::vector<TVectorRecord>& job, float x0, float y0, float x1, float y1, float d) {
  job.push_back(R(11, x0, y0 - d));
  job.push_back(R(10, x1, y0 - d));
  job.push_back(R(19, x1, y0, 1.0f));
  job.push_back(R(10, x1 + d, y0));
  job.push_back(R(10, x1 + d, y1));
  job.push_back(R(19, x1, y1, 1.0f));
  job.push_back(R(10, x1, y1 + d));
  job.push_back(R(10, x0, y1 + d));
  job.push_back(R(19, x0, y1, 1.0f));
  job.push_back(R(10, x0 - d, y1));
  job.push_back(R(10, x0 - d, y0));
  job.push_back(R(19, x0, y0, 1.0f));
  job.push_back(R(10, x0, y0 - d));
}

struct TKeptCase {
  const char* name;
  std::vector<TVectorRecord> job;
  std::vector<std::pair<int32_t, int32_t>> kept;  // record ranges
};

TEST(NcOutputGuard, FindsTheOriginalKeptBesideItsCompensation) {
  std::vector<TKeptCase> cases;
  {
    TKeptCase c{"a rectangle and its offset by the tip radius", {}, {{3, 8}}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRoundedOffset(c.job, 0, 0, 60, 40, 1.5f);
    cases.push_back(c);
  }
  {
    TKeptCase c{"a sharp offset inside by the shank radius, hole first", {}, {{3, 8}}};
    AddToolBlock(c.job, 0.5f, 1.0f);
    AddRectangle(c.job, 10, 10, 50, 30);
    AddRectangle(c.job, 13, 13, 47, 27);
    cases.push_back(c);
  }
  {
    TKeptCase c{"the offset with another tool", {}, {}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddToolBlock(c.job, 1.5f, 2.0f);
    AddRoundedOffset(c.job, 0, 0, 60, 40, 1.5f);
    cases.push_back(c);
  }
  {
    TKeptCase c{"an offset by another distance", {}, {}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRoundedOffset(c.job, 0, 0, 60, 40, 2.0f);
    cases.push_back(c);
  }
  {
    TKeptCase c{"rings of a clearing, each the last one's offset", {}, {}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRectangle(c.job, 1.5f, 1.5f, 58.5f, 38.5f);
    AddRectangle(c.job, 3, 3, 57, 37);
    cases.push_back(c);
  }
  {
    TKeptCase c{"the outline and its offset, each twice", {}, {{3, 8}, {8, 13}}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRoundedOffset(c.job, 0, 0, 60, 40, 1.5f);
    AddRoundedOffset(c.job, 0, 0, 60, 40, 1.5f);
    cases.push_back(c);
  }
  {
    // Graded feeds put feed records inside both contours; the arc fitting
    // writes the offset's corners as arcs from the current point.
    TKeptCase c{"graded feeds and fitted corners", {}, {{3, 9}}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    c.job.insert(c.job.begin() + 5, R(156, 0.6f, 0));
    const float d = 1.5f, q = float(std::numbers::pi / 2);
    c.job.push_back(R(11, 0, -d));
    c.job.push_back(R(10, 60, -d));
    c.job.push_back(R(156, 0.3f, 0));
    c.job.push_back(R(13, d, -q, q));
    c.job.push_back(R(10, 60 + d, 40));
    c.job.push_back(R(13, d, 0, q));
    c.job.push_back(R(156, 0.6f, 0));
    c.job.push_back(R(10, 0, 40 + d));
    c.job.push_back(R(13, d, q, q));
    c.job.push_back(R(10, -d, 0));
    c.job.push_back(R(13, d, 2 * q, q));
    cases.push_back(c);
  }
  {
    TKeptCase c{"two unrelated contours", {}, {}};
    AddToolBlock(c.job, 1.5f, 1.0f);
    AddRectangle(c.job, 0, 0, 60, 40);
    AddRectangle(c.job, 100, 0, 130, 40);
    cases.push_back(c);
  }
  for (const TKeptCase& c : cases) {
    torvtest::TWorkFolder folder;
    ASSERT_TRUE(WriteVectorRecords("JOB.TMP", c.job.data(), c.job.size(), false));
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const TNcJobContour& k : FindKeptOriginals("JOB.TMP")) kept.push_back({k.First, k.Last});
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// What the job check hands the run's preview, in order.
std::vector<int16_t> JobCheckMessagesSeen;

// Records the job check's messages in place of the screen and puts the
// writer's own preview back after the test.
struct TJobCheckRecorder {
  TJobCheckRecorder() : saved(NcPreview) {
    JobCheckMessagesSeen.clear();
    NcPreview = NcSilentPreview();
    NcPreview.JobCheck = [](int16_t message) { JobCheckMessagesSeen.push_back(message); };
  }
  ~TJobCheckRecorder() { NcPreview = saved; }
  TNcPreview saved;
};

// The job check says once, through the preview, that the drawn contour is
// left out and hands the writer a copy without it; a feed the dialect
// cannot write refuses the job, said once too.
TEST(NcOutputGuard, TheJobCheckLeavesTheOriginalOutOrRefuses) {
  torvtest::TWorkFolder folder;
  TJobCheckRecorder recorder;
  std::vector<TVectorRecord> job;
  AddToolBlock(job, 1.5f, 1.0f);
  AddRectangle(job, 0, 0, 60, 40);
  AddRoundedOffset(job, 0, 0, 60, 40, 1.5f);
  ASSERT_TRUE(WriteVectorRecords("JOB.TMP", job.data(), job.size(), false));
  auto st = MakeState(0);
  st->InputFileName = "JOB.TMP";
  EXPECT_TRUE(CheckNcJobBeforeOutput(*st->Rows.Words, st->Machine, st->InputFileName));
  EXPECT_EQ(st->InputFileName, kNcGuardedJobName);
  const std::vector<TVectorRecord> cut = ReadAllVectorRecords(kNcGuardedJobName);
  ASSERT_EQ(cut.size(), job.size() - 5);
  EXPECT_EQ(cut[3].type, 11);
  EXPECT_EQ(cut[3].y, -1.5f) << "the compensated loop follows the tool block";
  EXPECT_EQ(ReadAllVectorRecords("JOB.TMP").size(), job.size()) << "the caller's job stays whole";
  EXPECT_EQ(JobCheckMessagesSeen, std::vector<int16_t>{kMsgNcOriginalLeftOut});

  job[1].x = 0.02f;  // 20 mm/min
  ASSERT_TRUE(WriteVectorRecords("JOB.TMP", job.data(), job.size(), false));
  JobCheckMessagesSeen.clear();
  auto slow = MakeState(58);
  slow->InputFileName = "JOB.TMP";
  EXPECT_FALSE(CheckNcJobBeforeOutput(*slow->Rows.Words, slow->Machine, slow->InputFileName));
  EXPECT_EQ(slow->InputFileName, "JOB.TMP");
  EXPECT_EQ(JobCheckMessagesSeen, std::vector<int16_t>{kMsgNcFeedTooSmall}) << "refused before the originals are looked at";

  // A job the check passes says nothing.
  job[1].x = 1.0f;
  job.resize(job.size() - 5);
  ASSERT_TRUE(WriteVectorRecords("JOB.TMP", job.data(), job.size(), false));
  JobCheckMessagesSeen.clear();
  auto plain = MakeState(58);
  plain->InputFileName = "JOB.TMP";
  EXPECT_TRUE(CheckNcJobBeforeOutput(*plain->Rows.Words, plain->Machine, plain->InputFileName));
  EXPECT_EQ(plain->InputFileName, "JOB.TMP");
  EXPECT_TRUE(JobCheckMessagesSeen.empty());
}

// On the screen the two messages are boxes in words.
TEST(NcOutputGuard, TheScreenTellsTheJobChecksMessagesInWords) {
  uitest::TScreen screen;  // the messages take their answers from the script
  screen.UseScript("key Enter\nkey Enter\n");
  const TNcPreview saved = NcPreview;
  NcPreview = NcScreenPreview();
  NcPreview.JobCheck(kMsgNcOriginalLeftOut);
  NcPreview.JobCheck(kMsgNcFeedTooSmall);
  NcPreview = saved;
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Original neben Radiuskorrektur"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Vorschub zu klein"), std::string::npos) << transcript;
  ErrorCode = 0;
}

}  // namespace

}  // namespace nc_output_guard_test
