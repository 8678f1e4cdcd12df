// Joining path ends: one pass record for record (end to end, reversed,
// gaps bridged straight on or linked, closing, ties, closed paths first),
// its errors, the growing passes, the split into closed and open paths and
// the whole joining with its report of open ends.
#include "paths/path_joining.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/files.h"

#include "dialog_test_support.h"
#include "paths_test_support.h"

namespace path_joining_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

class PathJoining : public PathsTest {
 protected:
  TRecords Pass(const TRecords& in, bool linkMode, double t, int32_t& openEnds) {
    WriteVectors("IN.TMP", in);
    JoinOpenPaths("IN.TMP", "OUT.TMP", linkMode, false, openEnds, t);
    return ReadVectors("OUT.TMP");
  }
  // The message boxes shown so far, as transcript lines.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& line : TranscriptLines())
      if (line.rfind("msgbox|", 0) == 0) boxes.push_back(line);
    return boxes;
  }
};

std::string Show(const TRecords& records) {
  std::string s;
  for (const TVectorRecord& r : records)
    s += std::to_string(r.type) + "(" + std::to_string(r.x) + "," + std::to_string(r.y) + ") ";
  return s;
}

bool Same(const TRecords& a, const TRecords& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// The paths of a file: each start record and what follows it.
std::vector<TRecords> Paths(const TRecords& records) {
  std::vector<TRecords> paths;
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart || paths.empty()) paths.emplace_back();
    paths.back().push_back(r);
  }
  return paths;
}

double SignedArea(const TRecords& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

bool HasPoint(const TRecords& path, float x, float y) {
  for (const TVectorRecord& r : path)
    if (r.x == x && r.y == y) return true;
  return false;
}

TEST_F(PathJoining, OnePassJoinsPiecesRecordForRecord) {
  struct TCase {
    const char* what;
    TRecords in;
    bool linkMode;
    double t;
    TRecords out;
    int32_t openEnds;
  } cases[] = {
      {"end to end exactly: no connecting record",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 0), Rec(10, 10, 10)}, false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 1},
      {"end meets a later end: that piece runs backwards",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 10), Rec(10, 10, 5), Rec(10, 10, 0)}, false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 5), Rec(10, 10, 10)}, 1},
      {"gap 0.003: straight on, the start left out",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.003f, 0), Rec(10, 10, 10)}, false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 1},
      {"gap 0.003 linked: the start becomes a line",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.003f, 0), Rec(10, 10, 10)}, true, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10.003f, 0), Rec(10, 10, 10)}, 1},
      {"gap 0.0005 linked: below the link gap, straight on",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.0005f, 0), Rec(10, 10, 10)}, true, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 1},
      {"gap 0.01 at t = 0.02: a connecting line",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.01f, 0), Rec(10, 10, 10)}, false, 0.02,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10.01f, 0), Rec(10, 10, 10)}, 1},
      {"gap 0.01 at t = 0.005: stays apart",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.01f, 0), Rec(10, 10, 10)}, false, 0.005,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.01f, 0), Rec(10, 10, 10)}, 2},
      {"gap 0.5 to a later end: its end point is kept, no corner cut off",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 10), Rec(10, 10.5f, 0)}, false, 1.0,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10.5f, 0), Rec(10, 10, 10)}, 1},
      {"back within t of its own start: a closing record",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(11, 10, 10), Rec(10, 0, 0.004f)}, false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0.004f), Rec(10, 0, 0)}, 0},
      {"back exactly on its own start: closed without a record",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(11, 10, 10), Rec(10, 0, 0)}, false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0)}, 0},
      {"equal gaps: the earlier candidate, a start before a later end",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 0.001f), Rec(10, 20, 5), Rec(11, 30, 30), Rec(10, 10, -0.001f)},
       false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 20, 5), Rec(11, 30, 30), Rec(10, 10, -0.001f)}, 2},
      {"the nearer of two ends wins",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.004f, 0), Rec(10, 20, 5), Rec(11, 10.002f, 0), Rec(10, 10, 9)},
       false, 0.01,
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 9), Rec(11, 10.004f, 0), Rec(10, 20, 5)}, 2},
      {"a line shorter than t is not closed onto itself",
       {Rec(11, 0, 0), Rec(10, 1, 0), Rec(11, 50, 50), Rec(10, 60, 50)}, false, 2.0,
       {Rec(11, 0, 0), Rec(10, 1, 0), Rec(11, 50, 50), Rec(10, 60, 50)}, 2},
      {"closed paths first; a lone start is no path; extents before the first start lead, a tool record there "
       "heads the first path",
       {Rec(1, 1, 2), Rec(150, 1, 2), Rec(11, 50, 50), Rec(10, 60, 50), Rec(11, 99, 99), Rec(11, 0, 0),
        Rec(10, 1, 0), Rec(10, 0, 1), Rec(10, 0, 0)},
       false, 0.01,
       {Rec(1, 1, 2), Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 1), Rec(10, 0, 0), Rec(150, 1, 2), Rec(11, 50, 50),
        Rec(10, 60, 50)},
       1},
      {"a layer record between pieces and a tool record inside one go to the chain's head; a path end trails",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(128, 2, 0), Rec(11, 10, 10), Rec(150, 1, 1), Rec(10, 10, 5),
        Rec(10, 10, 0), Rec(9, 0, 0)},
       false, 0.01,
       {Rec(128, 2, 0), Rec(150, 1, 1), Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 5), Rec(10, 10, 10),
        Rec(9, 0, 0)},
       1},
      {"a layer record behind a piece's last point is no end of that piece",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(128, 7, 7), Rec(11, 10, 0), Rec(10, 10, 10)}, false, 0.01,
       {Rec(128, 7, 7), Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 1},
      {"records that stood with a lone start go to the next path",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 99, 99), Rec(128, 3, 0), Rec(11, 10, 0), Rec(10, 10, 10)}, false,
       0.01, {Rec(128, 3, 0), Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCode = 0;
    int32_t openEnds = -1;
    const TRecords out = Pass(c.in, c.linkMode, c.t, openEnds);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(Same(out, c.out)) << Show(out);
    EXPECT_EQ(openEnds, c.openEnds);
  }
}

TEST_F(PathJoining, APassOverTooLittleOrTooManyWritesNothing) {
  int32_t openEnds = 0;
  WriteVectors("OUT.TMP", {Rec(11, 7, 7)});
  Pass({Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)}, false, 0.01, openEnds);
  EXPECT_EQ(ErrorCode, 100);
  EXPECT_EQ(ReadVectors("OUT.TMP").size(), 1u);

  TRecords many;
  for (int i = 0; i <= kMaxJoinPaths; ++i) {
    many.push_back(Rec(11, float(i), 0));
    many.push_back(Rec(10, float(i), 1));
  }
  ErrorCode = 0;
  Pass(many, false, 0.01, openEnds);
  EXPECT_EQ(ErrorCode, 101);
  EXPECT_EQ(ReadVectors("OUT.TMP").size(), 1u);

  many.resize(many.size() - 2);  // kMaxJoinPaths paths are taken
  ErrorCode = 0;
  Pass(many, false, 0.01, openEnds);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadVectors("OUT.TMP").size(), many.size());
  EXPECT_EQ(openEnds, kMaxJoinPaths);
}

TEST_F(PathJoining, SplitSendsClosedAndOpenPathsApart) {
  // A line drawn there and back closes on its start but has no area: it
  // stays with the open paths, where nothing drops it.
  WriteVectors("IN.TMP", {Rec(10, 5, 5), Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 0), Rec(11, 3, 3), Rec(10, 4, 4),
                          Rec(11, 6, 6), Rec(10, 7, 6), Rec(10, 7, 7), Rec(10, 6, 6)});
  SplitClosedAndOpenPaths("IN.TMP", "CLOSED.TMP", "OPEN.TMP", false);
  EXPECT_TRUE(Same(ReadVectors("CLOSED.TMP"), {Rec(11, 6, 6), Rec(10, 7, 6), Rec(10, 7, 7), Rec(10, 6, 6)}));
  EXPECT_TRUE(Same(ReadVectors("OPEN.TMP"),
                   {Rec(10, 5, 5), Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 0), Rec(11, 3, 3), Rec(10, 4, 4)}));

  // Through the whole joining the flat contour survives as well.
  WriteVectors("J.TMP", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 0), Rec(11, 6, 6), Rec(10, 7, 6), Rec(10, 7, 7),
                         Rec(10, 6, 6)});
  JoinPathEnds("J.TMP", 0, false, 0.01);
  EXPECT_EQ(Paths(ReadVectors("J.TMP")).size(), 2u) << Show(ReadVectors("J.TMP"));
}

// A path that ends with an arc joins at the arc's end: the half circle
// about (10, 5), radius 5, from (10, 0) ends at (10, 10), where the second
// path starts. The joined path runs round the arc (x 15), in one piece.
TEST_F(PathJoining, APathEndingInAnArcJoinsAtTheArcsEnd) {
  const pathstest::TProgramArcSampling sampling;
  WriteVectors("J.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, float(-M_PI / 2), float(M_PI)), Rec(11, 10, 10),
                         Rec(10, 0, 10)});
  JoinPathEnds("J.TMP", 0, false, 0.01);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 1u) << Show(ReadVectors("J.TMP"));
  double right = 0;
  for (const TVectorRecord& r : paths[0]) {
    EXPECT_TRUE(IsContourPointType(r.type)) << int(r.type);
    right = std::max(right, double(r.x));
    if (r.x > 10.001f) {
      EXPECT_NEAR(std::hypot(r.x - 10.0, r.y - 5.0), 5, 1e-3);
    }
  }
  EXPECT_NEAR(right, 15, 0.05);
  const TVectorRecord a = paths[0].front(), b = paths[0].back();
  // Either way round: from one free end to the other.
  const bool forward = a.x == 0 && a.y == 0 && b.x == 0 && b.y == 10;
  const bool backward = a.x == 0 && a.y == 10 && b.x == 0 && b.y == 0;
  EXPECT_TRUE(forward || backward) << Show(paths[0]);
}

TEST_F(PathJoining, LooseLinesBecomeOneOrientedContour) {
  // A clockwise square of four lines in mixed directions, with a hole of
  // four counter-clockwise lines: the outer contour comes out counter-
  // clockwise, the hole clockwise, each closed exactly.
  WriteVectors("J.TMP", {Rec(11, 0, 0), Rec(10, 0, 10), Rec(11, 10, 10), Rec(10, 0, 10), Rec(11, 10, 10),
                         Rec(10, 10, 0), Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 3, 3), Rec(10, 7, 3),
                         Rec(11, 7, 7), Rec(10, 7, 3), Rec(11, 7, 7), Rec(10, 3, 7), Rec(11, 3, 3),
                         Rec(10, 3, 7)});
  JoinPathEnds("J.TMP", 0, false, 0.01);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Boxes().empty());
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 2u) << Show(ReadVectors("J.TMP"));
  double outer = 0, hole = 0;
  for (const TRecords& p : paths) {
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(p.front().x == p.back().x && p.front().y == p.back().y);
    (std::fabs(SignedArea(p)) > 50 ? outer : hole) = SignedArea(p);
  }
  EXPECT_DOUBLE_EQ(outer, 100.0);
  EXPECT_DOUBLE_EQ(hole, -16.0);
}

TEST_F(PathJoining, EndsLeftOpenAreCountedInABox) {
  const TRecords apart = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 0, 5), Rec(10, 10, 5)};
  WriteVectors("J.TMP", apart);
  JoinPathEnds("J.TMP", 0, false, 0.01);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("|2\\n" + GetMessageText(kMsgOpenEnds, -kMessageTextMax) + "|"), std::string::npos)
      << boxes[0];
  EXPECT_EQ(JoinOpenEndCount, 2);
  EXPECT_EQ(ErrorCode, 0);
  // Both pieces are still there, each whole.
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 2u);
  for (const TRecords& p : paths) EXPECT_EQ(p.size(), 2u);

  // Flag 2: the same without the box.
  WriteVectors("J.TMP", apart);
  JoinPathEnds("J.TMP", kJoinQuietOpenEnds, false, 0.01);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(JoinOpenEndCount, 2);
}

TEST_F(PathJoining, SecondPassExtendsChainsAtTheirOtherEnd) {
  // B's end meets A's start: the first pass leaves A and B apart (A is
  // walked first and only from its end), the pass over the reversed chains
  // joins them.
  WriteVectors("J.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, -10, 0), Rec(10, -10, 5), Rec(10, 0, 0)});
  JoinPathEnds("J.TMP", 0, false, 0.01);
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 1u) << Show(ReadVectors("J.TMP"));
  EXPECT_EQ(paths[0].size(), 4u);
  EXPECT_EQ(JoinOpenEndCount, 1);
}

// Two pieces joined by the first pass into one chain of three records: the
// passes after it work on that chain instead of refusing it as too little,
// and the joined chain is written.
TEST_F(PathJoining, PiecesJoinedIntoOneShortChainAreKept) {
  const TRecords pieces = {Rec(11, 10, 10), Rec(10, 30, 10), Rec(11, 30, 10), Rec(10, 30, 20)};
  for (double t : {0.0, 0.01}) {
    SCOPED_TRACE(t);
    WriteVectors("J.TMP", pieces);
    JoinPathEnds("J.TMP", kJoinLinkMode, false, t);
    // The last pass ran over the reversed chain.
    EXPECT_TRUE(Same(ReadVectors("J.TMP"), {Rec(11, 30, 20), Rec(10, 30, 10), Rec(10, 10, 10)}))
        << Show(ReadVectors("J.TMP"));
    EXPECT_EQ(JoinOpenEndCount, 1);
  }
  // One box per run, each with the count of ends left open, no error.
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& b : boxes)
    EXPECT_NE(b.find(GetMessageText(kMsgOpenEnds, -kMessageTextMax)), std::string::npos) << b;
}

TEST_F(PathJoining, ToleranceZeroGrowsFromOneHundredthTo10Point24) {
  // Pairs 100 mm apart with gaps of 10.2 (joined in the sixth pass, at
  // 10.24) and 10.3 (no seventh pass at 40.96 joins them). Passes alternate
  // between the file's direction and the reversed one; the pairs are drawn
  // so that the sixth, reversed, pass can join them. Each line is shorter
  // than the last tolerances and must not be closed onto itself (and then
  // dropped as a contour without area).
  WriteVectors("J.TMP", {Rec(11, 20.2f, 0), Rec(10, 30, 0), Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 20.3f, 100),
                         Rec(10, 30, 100), Rec(11, 0, 100), Rec(10, 10, 100)});
  JoinPathEnds("J.TMP", kJoinQuietOpenEnds, false, 0);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 3u) << Show(ReadVectors("J.TMP"));
  int joined = 0;
  for (const TRecords& p : paths) {
    if (p.size() != 4u) continue;
    ++joined;
    EXPECT_TRUE(HasPoint(p, 0, 0) && HasPoint(p, 10, 0) && HasPoint(p, 20.2f, 0) && HasPoint(p, 30, 0));
  }
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(JoinOpenEndCount, 3);
}

TEST_F(PathJoining, GrowingPassesStopWhenNothingIsLeftOpen) {
  // A square of four lines with gaps of 0.03: joined and closed in the
  // second pass (0.04); nothing is left open, so no third pass runs and the
  // result holds no connecting line of a larger tolerance.
  WriteVectors("J.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10.03f, 0), Rec(10, 10.03f, 10),
                         Rec(11, 10.03f, 10.03f), Rec(10, 0, 10.03f), Rec(11, 0, 10), Rec(10, 0, 0.03f)});
  JoinInGrowingPasses("J.TMP", false, false, 0.01, 40);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(JoinOpenEndCount, 0);
  const std::vector<TRecords> paths = Paths(ReadVectors(kJoinResultFile));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].size(), 9u) << Show(paths[0]);
}

TEST_F(PathJoining, AFailedPassLeavesTheFileAndReportsOnce) {
  const TRecords line = {Rec(11, 0, 0), Rec(10, 1, 0)};
  WriteVectors("J.TMP", line);
  JoinPathEnds("J.TMP", 0, false, 0.01);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Same(ReadVectors("J.TMP"), line));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("KONTBILD : keine Daten"), std::string::npos) << boxes[0];
}

// Layer records and a tool block through the whole joining: the passes, the
// reversal between them, the split and the oriented append keep every one
// of them in front of the path it belongs to.
TEST_F(PathJoining, LayerAndToolRecordsStayAtTheHeadOfTheirPath) {
  WriteVectors("J.TMP", {Rec(128, 5, 0), Rec(11, 50, 50), Rec(10, 60, 50),  // stays open: a second pass runs
                         Rec(128, 3, 0), Rec(150, 0.5f, 0.1f, 30), Rec(11, 0, 0), Rec(10, 0, 10),
                         Rec(128, 4, 0), Rec(11, 10, 10), Rec(10, 0, 10), Rec(11, 10, 10), Rec(10, 10, 0),
                         Rec(11, 0, 0), Rec(10, 10, 0)});
  JoinPathEnds("J.TMP", kJoinQuietOpenEnds, false, 0.01);
  EXPECT_EQ(ErrorCode, 0);
  const TRecords out = ReadVectors("J.TMP");
  ASSERT_EQ(out.size(), 11u) << Show(out);
  const TRecords heads = {Rec(128, 5, 0), Rec(128, 3, 0), Rec(150, 0.5f, 0.1f), Rec(128, 4, 0)};
  TRecords kept;
  for (const TVectorRecord& r : out)
    if (r.type != kRecContourStart && r.type != kRecLinePoint) kept.push_back(r);
  EXPECT_TRUE(Same(kept, heads)) << Show(out);
  // The open line (reversed by the second pass) behind its layer record,
  // then the square behind its three.
  EXPECT_TRUE(Same({out[0], out[1], out[2]}, {Rec(128, 5, 0), Rec(11, 60, 50), Rec(10, 50, 50)})) << Show(out);
  EXPECT_EQ(float(out[4].z), 30.0f);  // the tool record whole
  EXPECT_EQ(out[6].type, kRecContourStart);
  const TRecords square(out.begin() + 6, out.end());
  EXPECT_EQ(square.size(), 5u);
  EXPECT_DOUBLE_EQ(SignedArea(square), 100.0);
}

// A write that fails (the disk full) at any byte of the joining leaves the
// file either as it was, with the error reported, or joined whole.
TEST_F(PathJoining, AFailedWriteAnywhereLeavesTheFileWholeAndIsReported) {
  const TRecords loose = {Rec(128, 2, 0), Rec(11, 0, 0),   Rec(10, 0, 10),  Rec(11, 10, 10), Rec(10, 0, 10),
                          Rec(11, 10, 10), Rec(10, 10, 0), Rec(11, 0, 0),   Rec(10, 10, 0),  Rec(11, 3, 3),
                          Rec(10, 7, 3),   Rec(11, 7, 7),  Rec(10, 7, 3),   Rec(11, 7, 7),   Rec(10, 3, 7),
                          Rec(11, 3, 3),   Rec(10, 3, 7)};
  constexpr int64_t kPlenty = 1 << 30;
  WriteVectors("J.TMP", loose);
  plat::gDiskBytesLeft = kPlenty;
  JoinPathEnds("J.TMP", 0, false, 0.01);
  const int64_t used = kPlenty - plat::gDiskBytesLeft;
  plat::gDiskBytesLeft = -1;
  const TRecords joined = ReadVectors("J.TMP");
  ASSERT_FALSE(Same(joined, loose));
  ASSERT_TRUE(Boxes().empty());
  int failures = 0;
  for (int64_t budget = 0; budget < used; budget += 5) {
    SCOPED_TRACE(budget);
    WriteVectors("J.TMP", loose);
    const size_t boxesBefore = Boxes().size();
    plat::gDiskBytesLeft = budget;
    JoinPathEnds("J.TMP", 0, false, 0.01);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ErrorCode, 0);
    const TRecords now = ReadVectors("J.TMP");
    const bool reported = Boxes().size() > boxesBefore;
    if (Same(now, loose)) {
      ++failures;
      EXPECT_TRUE(reported);
    } else {
      EXPECT_TRUE(Same(now, joined)) << Show(now);
      EXPECT_FALSE(reported);
    }
  }
  EXPECT_GT(failures, 0);
  // No temporary is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    EXPECT_EQ(entry.path().string().find(".$"), std::string::npos) << entry.path();
}

TEST_F(PathJoining, AFailedSplitWriteKeepsBothTargetsAsTheyWere) {
  const TRecords source = {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1), Rec(10, 0, 0), Rec(11, 5, 5), Rec(10, 6, 6)};
  const TRecords oldClosed = {Rec(11, 9, 9), Rec(10, 8, 8)};
  const TRecords oldOpen = {Rec(11, 7, 7), Rec(10, 6, 6), Rec(10, 5, 5)};
  // No byte at all; the closed contour fits but not the open path.
  for (int64_t budget : {int64_t(0), int64_t(4 * kVectorRecordSize)}) {
    SCOPED_TRACE(budget);
    WriteVectors("IN.TMP", source);
    WriteVectors("CLOSED.TMP", oldClosed);
    WriteVectors("OPEN.TMP", oldOpen);
    ErrorCode = 0;
    plat::gDiskBytesLeft = budget;
    SplitClosedAndOpenPaths("IN.TMP", "CLOSED.TMP", "OPEN.TMP", false);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ErrorCode, 102);
    EXPECT_TRUE(Same(ReadVectors("OPEN.TMP"), oldOpen)) << Show(ReadVectors("OPEN.TMP"));
    if (budget == 0) EXPECT_TRUE(Same(ReadVectors("CLOSED.TMP"), oldClosed));
    else EXPECT_TRUE(Same(ReadVectors("CLOSED.TMP"), TRecords(source.begin(), source.begin() + 4)));
  }
}

TEST_F(PathJoining, ImportJoiningLinksUpToOneMillimetreQuietly) {
  // Gap 0.5 (joined by the reversed pass at 0.64) and gap 2 (no pass at 2.56).
  WriteVectors("J.TMP", {Rec(11, 10.5f, 0), Rec(10, 20, 0), Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 12, 50),
                         Rec(10, 20, 50), Rec(11, 0, 50), Rec(10, 10, 50)});
  JoinImportedPaths("J.TMP");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Boxes().empty());
  const std::vector<TRecords> paths = Paths(ReadVectors("J.TMP"));
  ASSERT_EQ(paths.size(), 3u) << Show(ReadVectors("J.TMP"));
  int linked = 0;
  for (const TRecords& p : paths)
    if (p.size() == 4u && HasPoint(p, 10, 0) && HasPoint(p, 10.5f, 0)) ++linked;
  EXPECT_EQ(linked, 1);

  // An error (nothing to join) is cleared without a word.
  WriteVectors("J.TMP", {Rec(11, 0, 0)});
  JoinImportedPaths("J.TMP");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Boxes().empty());
}

// Loose pieces of random outlines: each outline cut into pieces at random
// points, pieces taken backwards at random, shuffled, with gaps of up to
// 0.06 at some joints, 3D points, layer and tool records between them and
// a few open lines among them.
TRecords RandomLoosePieces(uint32_t seed) {
  std::mt19937 random(seed);
  auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  std::vector<TRecords> pieces;
  const int outlines = 2 + int(random() % 5);
  for (int o = 0; o < outlines; ++o) {
    const double cx = uniform(0, 40), cy = uniform(0, 40), radius = uniform(1, 12);
    const int corners = 4 + int(random() % 20);
    std::vector<TVectorRecord> ring;
    for (int k = 0; k < corners; ++k) {
      const double a = 2 * M_PI * k / corners, r = radius * uniform(0.6, 1.0);
      ring.push_back(Rec(chance(0.1) ? 12 : 10, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)),
                         float(uniform(-1, 0))));
    }
    ring.push_back(ring.front());
    // Cut points along the ring; a gap moves the start of the next piece.
    size_t from = 0;
    while (from + 1 < ring.size()) {
      const size_t to = std::min(ring.size() - 1, from + 1 + random() % 6);
      TRecords piece(ring.begin() + std::ptrdiff_t(from), ring.begin() + std::ptrdiff_t(to) + 1);
      if (chance(0.3)) {
        const double gap = uniform(0, 0.06);
        piece.front().x += float(gap);
      }
      if (chance(0.5)) std::reverse(piece.begin(), piece.end());
      piece.front().type = kRecContourStart;
      pieces.push_back(piece);
      from = to;
    }
  }
  for (int k = int(random() % 4); k > 0; --k)
    pieces.push_back({Rec(11, float(uniform(0, 50)), float(uniform(0, 50))), Rec(10, float(uniform(0, 50)), 60)});
  std::shuffle(pieces.begin(), pieces.end(), random);
  TRecords records;
  for (TRecords& piece : pieces) {
    if (chance(0.05)) records.push_back(Rec(kRecLayer, float(random() % 4), 0));
    if (chance(0.03)) records.push_back(Rec(kRecTool1, 1.5f, 0.5f, 90));
    if (chance(0.03)) piece.insert(piece.begin() + 1, Rec(kRecLayer, 2, 0));
    records.insert(records.end(), piece.begin(), piece.end());
  }
  return records;
}

// The joining in memory gives what the joining of a file of the same
// records writes: the same bytes, ends left open and boxes, for each flag
// set and tolerance, on random loose pieces and on sources too small for a
// pass (left as they were on both roads).
TEST_F(PathJoining, InMemoryJoiningWritesWhatTheFileJoiningWrites) {
  struct TRun {
    int flags;
    double t;
  };
  const TRun runs[] = {{0, 0.0}, {0, 0.01}, {kJoinLinkMode, 0.02}, {kJoinQuietOpenEnds | kJoinGrowing, 0.005},
                       {kJoinLinkMode | kJoinQuietOpenEnds, 0.0}};
  std::vector<TRecords> sources;
  for (uint32_t seed = 1; seed <= 40; ++seed) sources.push_back(RandomLoosePieces(seed));
  sources.push_back({Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)});
  sources.push_back({});
  int closedSome = 0, leftOpen = 0, changed = 0;
  for (size_t k = 0; k < sources.size(); ++k) {
    for (const TRun& run : runs) {
      SCOPED_TRACE(testing::Message() << "source " << k << ", flags " << run.flags << ", t " << run.t);
      WriteVectors("J.TMP", sources[k]);
      const size_t boxesBefore = Boxes().size();
      JoinPathEnds("J.TMP", run.flags, false, run.t);
      const TRecords fromFile = ReadVectors("J.TMP");
      const int32_t fileEnds = JoinOpenEndCount;
      const size_t fileBoxes = Boxes().size() - boxesBefore;

      TRecords inMemory = sources[k];
      JoinPathEndsInMemory(inMemory, run.flags, false, run.t);
      EXPECT_EQ(ErrorCode, 0);
      EXPECT_EQ(JoinOpenEndCount, fileEnds);
      EXPECT_EQ(Boxes().size() - boxesBefore - fileBoxes, fileBoxes);
      ASSERT_EQ(inMemory.size(), fromFile.size()) << Show(inMemory) << "\n" << Show(fromFile);
      EXPECT_EQ(std::memcmp(inMemory.data(), fromFile.data(), inMemory.size() * sizeof(TVectorRecord)), 0);
      if (!Same(fromFile, sources[k])) ++changed;
      closedSome += fromFile.size() < sources[k].size() ? 1 : 0;
      leftOpen += fileEnds > 0 ? 1 : 0;
    }
  }
  // The cases reach both outcomes: chains closed and ends left open.
  EXPECT_GT(changed, 100);
  EXPECT_GT(closedSome, 50);
  EXPECT_GT(leftOpen, 50);
}

class JoinToleranceDialog : public pathstest::DialogScreenTest {};

TEST_F(JoinToleranceDialog, OkStoresTheToleranceAndCancelKeepsIt) {
  struct TCase {
    const char* script;
    bool confirmed;
    float stored;
  } cases[] = {
      {"text 2.5\nkey Enter\n", true, 2.5f},
      {"text 0\nkey Enter\n", true, 0.0f},
      {"text 2.5\nkey Esc\nkey Esc\n", false, 0.25f},
      // Above 100 the field asks again; Esc then cancels the form.
      {"text 150\nkey Enter\nkey Esc\nkey Esc\n", false, 0.25f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.script);
    const float preset = 0.25f;
    PutParamBlock(0, &preset, sizeof preset);
    uitest::Script(*screen_, c.script);
    float tolerance = -1.0f;
    EXPECT_EQ(EditJoinTolerance(tolerance), c.confirmed);
    float stored = -1.0f;
    GetParamBlock(0, &stored, sizeof stored);
    EXPECT_EQ(stored, c.stored);
    if (c.confirmed) {
      EXPECT_EQ(tolerance, c.stored);
    }
  }
}

TEST_F(JoinToleranceDialog, ACancelledDialogLeavesTheSelectionAsItWas) {
  const TRecords pieces = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 0), Rec(10, 10, 10)};
  WriteVectorRecords(kVectorStoreName, pieces.data(), pieces.size(), false);
  StoreHoldsData = 1;
  uitest::Script(*screen_, "key Esc\nkey Esc\n");
  RunJoinCommand();
  TRecords after;
  ReadVectorRecords(kVectorStoreName, -1, after);
  EXPECT_TRUE(Same(after, pieces)) << Show(after);
  StoreHoldsData = 0;
}

}  // namespace

}  // namespace path_joining_test
