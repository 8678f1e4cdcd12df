// Mastercam NCI export and import, and the ".DOC" / ".FIA" point lists: the
// number formats, the written lines of small path jobs, the records the
// reader makes of small NCI files, and an export read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/nci_export.h"
#include "exchange/nci_import.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "support/crlf_lines.h"
#include "support/arc_sampler.h"
#include "support/param_image.h"
#include "support/record_folder.h"
#include "support/read_stops.h"

namespace nci_exchange_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

constexpr float kMachine[3] = {0.0f, 0.0f, 50.0f};

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

// A tool's records as a path block carries them: speed and tool number,
// XY feed / plunge depth / clearance, plunge feed.
std::vector<TVectorRecord> Tool(float tool, float speed, float feed, float depth, float clearance, float plunge) {
  return {Rec(kRecTool8, speed, 0, tool), Rec(kRecToolFeed, feed, depth, clearance), Rec(kRecTool6, 0, 0, plunge)};
}

std::vector<std::string> Lines(const std::string& text) { return torvtest::CrLfLines(text); }

const std::vector<std::string> kHeader = {"1011", "0. 0. 0. 0. 0. 0. 0. 0. 0. 0.", "1012", "0 0 1 0 0 0 0 0 0 0",
                                          "1013", "0 10. 0. 1 0 0 0 0 2 C:\\"};
const std::vector<std::string> kTrailer = {"1003", "0. 0. 50."};

std::vector<std::string> Framed(std::vector<std::string> body) {
  std::vector<std::string> all = kHeader;
  all.insert(all.end(), body.begin(), body.end());
  all.insert(all.end(), kTrailer.begin(), kTrailer.end());
  return all;
}

class NciExchangeTest : public torvtest::RecordFolderTest {
 protected:
  TFreshArcSampler sampler_;
  std::vector<std::string> Export(const std::vector<TVectorRecord>& job) {
    Write("JOB.TMP", job);
    EXPECT_TRUE(WriteNciProgram("JOB.TMP", "OUT.NCI", kMachine));
    return Lines(Bytes("OUT.NCI"));
  }
  // The NCI text read into "VekAR2.TMP" (emptied first).
  std::vector<TVectorRecord> Import(const std::string& text, int mode) {
    WriteHostFile(Host("IN.NCI"), text);
    Write("VekAR2.TMP", {Rec(kRecLinePoint, 99, 99, 99)});
    ReadNciFile("IN.NCI", "VekAR2.TMP", mode);
    return Read("VekAR2.TMP");
  }
  // The point records (types 10, 11, 12, 27) of a record list.
  static std::vector<TVectorRecord> Points(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : records)
      if (IsContourPointType(r.type) || r.type == kRecAltContourStart) points.push_back(r);
    return points;
  }
};

TEST(NciNumbers, FormatsAndReads) {
  const struct {
    double value;
    const char* real;
    const char* integer;
  } cases[] = {{12, "12.", "12"},         {12.5, "12.5", "12"},      {12.125, "12.125", "12"}, {-2, "-2.", "-2"},
               {0, "0.", "0"},            {3.5, "3.5", "4"},         {-0.0001, "0.", "0"},     {0.1004, "0.1", "0"},
               {1234567.125, "1234567.125", "1234567"}, {-2.5, "-2.5", "-2"}, {1000, "1000.", "1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatNciReal(c.value), c.real);
    EXPECT_EQ(FormatNciInteger(c.value), c.integer);
  }
  // The reader: the number, then the one character after it, leave the line.
  const struct {
    const char* line;
    bool ok;
    double value;
    const char* rest;
  } reads[] = {{"0 10.5 20.", true, 0, "10.5 20."}, {"  -2. x", true, -2, "x"}, {"abc", false, 0, ""},
               {"1.2.3 4", false, 0, "4"},          {".5", true, 0.5, ""},      {"- 3", false, 0, "3"},
               {"1e5 2", true, 1, "5 2"},          {"9e99999", true, 9, "99999"}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.line);
    std::string line = r.line;
    double v = 7.0;
    EXPECT_EQ(ReadNciNumber(line, v), r.ok);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(line, r.rest);
  }
  std::string withExponent = "1E1 -2.5e-1 x";
  double v = 0;
  EXPECT_TRUE(ReadNciNumber(withExponent, v, true));
  EXPECT_EQ(v, 10.0);
  EXPECT_TRUE(ReadNciNumber(withExponent, v, true));
  EXPECT_EQ(v, -0.25);
  std::string huge = "1e999";
  EXPECT_FALSE(ReadNciNumber(huge, v, true)) << "a number no float holds is unreadable";
}

TEST_F(NciExchangeTest, TwoToolJobWritesToolChangesRapidsAndFeeds) {
  std::vector<TVectorRecord> job = Tool(3, 18000, 2, 1.5f, 5, 0.5f);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 10, 20, 0), Rec(kRecLinePoint, 30, 20, 0),
                                 Rec(kRecLinePoint, 30, 40, 0)})
    job.push_back(r);
  for (const TVectorRecord& r : Tool(4, 12000, 2, 1.5f, 5, 0.5f)) job.push_back(r);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 50, 20, 0), Rec(kRecLinePoint, 60, 20, 0)}) job.push_back(r);
  const std::vector<std::string> expected = Framed({
      // The first tool: "1001" without the retract that brought it.
      "1001", "0 1 1 3 3 3 0 18000 2. 0 0. 0. 0. 0. 0. 50. 0 1.",
      "0", "0 10. 20. 5. -2.",        // to the contour start at the clearance
      "1", "0 10. 20. -1.5 500.",     // plunge at the plunge feed
      "1", "0 30. 20. -1.5 2000.",    // XY feed x 1000
      "1", "0 30. 40. -1.5 -1.",      // the same feed again
      // A later tool: the retract at the old place, then "1002".
      "0", "0 30. 40. 5. -2.", "1002", "0 1 1 4 4 4 0 12000 2. 0 0. 0. 0. 0. 0. 50. 0 1.",
      "0", "0 50. 20. 5. -2.",
      "1", "0 50. 20. -1.5 500.",
      "1", "0 60. 20. -1.5 2000."});
  EXPECT_EQ(Export(job), expected);
}

// With a clearance of 0 no retract comes before the first contour: the
// rapid to its start is no retract and stays behind "1001" and the tool
// line, so the plunge starts there and not where the machine stood.
TEST_F(NciExchangeTest, AtClearanceZeroTheFirstRapidToTheContourStaysWithTheFirstTool) {
  std::vector<TVectorRecord> job = Tool(3, 18000, 2, 1.5f, 0, 0.5f);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 10, 20, 0), Rec(kRecLinePoint, 30, 20, 0)}) job.push_back(r);
  const std::vector<std::string> expected = Framed({
      "1001", "0 1 1 3 3 3 0 18000 2. 0 0. 0. 0. 0. 0. 50. 0 1.",
      "0", "0 10. 20. 0. -2.",
      "1", "0 10. 20. -1.5 500.",
      "1", "0 30. 20. -1.5 2000."});
  EXPECT_EQ(Export(job), expected);
}

// A tool whose feeds are 0 (or below) gives no move without a feed: the
// feeds before it stay, here the initial 1.0 for plunge and XY.
TEST_F(NciExchangeTest, AZeroFeedKeepsTheFeedBeforeIt) {
  for (const float zero : {0.0f, -2.0f}) {
    SCOPED_TRACE(zero);
    std::vector<TVectorRecord> job = Tool(3, 18000, zero, 1.5f, 5, zero);
    for (const TVectorRecord& r : {Rec(kRecContourStart, 10, 20, 0), Rec(kRecLinePoint, 30, 20, 0)}) job.push_back(r);
    const std::vector<std::string> expected = Framed({
        "1001", "0 1 1 3 3 3 0 18000 1. 0 0. 0. 0. 0. 0. 50. 0 1.",
        "0", "0 10. 20. 5. -2.",
        "1", "0 10. 20. -1.5 1000.",
        "1", "0 30. 20. -1.5 -1."});
    EXPECT_EQ(Export(job), expected);
  }
}

TEST_F(NciExchangeTest, ThreeDPointsPlungesArcsAndRapids) {
  // No tool records: feeds 1.0, the first feed writes "1000."; a point right
  // below the last takes the plunge feed; a type-27 start lifts like 11 (to
  // the clearance plane when its own height lies below it), never dragging
  // the tool through the work to the next point.
  EXPECT_EQ(Export({Rec(kRecContourStart, 0, 0, 0), Rec(kRec3DPoint, 0, 0, 3), Rec(kRec3DPoint, 5, 0, 3),
                    Rec(kRecAltContourStart, 9, 9, 9), Rec(kRec3DPoint, 5, 0, 3), Rec(kRec3DPoint, 5, 5, 3)}),
            Framed({"0", "0 0. 0. 0. -2.", "1", "0 0. 0. -3. 1000.", "1", "0 5. 0. -3. -1.", "0",
                    "0 5. 0. 0. -2.", "0", "0 9. 9. 0. -2.", "1", "0 5. 5. -3. -1."}));
  // A contour whose depth is not below the clearance plane gets no plunge.
  EXPECT_EQ(Export({Rec(kRecToolFeed, 1, -6, 5), Rec(kRecContourStart, 1, 1, 0), Rec(kRecLinePoint, 2, 1, 0)}),
            Framed({"0", "0 0. 0. 5. -2.", "0", "0 1. 1. 5. -2.", "1", "0 2. 1. 6. 1000."}));
  // An arc centre before a line point: "2" clockwise at the current depth.
  EXPECT_EQ(Export({Rec(kRecToolFeed, 1, 2, 5), Rec(kRecContourStart, 10, 0, 0), Rec(kRecArcCentre, 0, 0, 0),
                    Rec(kRecLinePoint, 0, 10, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, 10, 0, 0)}),
            Framed({"0", "0 0. 0. 5. -2.", "0", "0 10. 0. 5. -2.", "1", "0 10. 0. -2. 1000.", "2",
                    "0 0 0. 10. 0. 0. -2. -1.", "3", "0 0 10. 0. 0. 0. -2. -1."}));
}

// An arc from the current point (13) or an elliptic arc (20, 21) is cut
// along the points on it, at the depth of the path, and not as its chord
// or left out.
TEST_F(NciExchangeTest, ArcsAndCurvesAreCutAlongThemNotAcrossTheirChord) {
  const float kPi = 3.14159265f;
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
    double radiusY;  // the half ellipse's y radius (x radius 10)
    const char* depth;
  } cases[] = {
      {"arc in a 2D path", {Rec(kRecToolFeed, 1, 2, 5), Rec(kRecContourStart, 10, 0, 0), Rec(kRecArc, 10, 0, kPi)},
       10, "-2."},
      {"arc in a 3D path",
       {Rec(kRecToolFeed, 1, 2, 5), Rec(kRecContourStart, 10, 0, 0), Rec(kRec3DPoint, 10, 0, 3),
        Rec(kRecArc, 10, 0, kPi)},
       10, "-3."},
      {"elliptic arc",
       {Rec(kRecToolFeed, 1, 2, 5), Rec(kRecContourStart, 10, 0, 0), Rec(kRecEllipseRadii, 10, 4, 0),
        Rec(kRecEllipticArc, 0, kPi, 0)},
       4, "-2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = Export(c.job);
    double top = 0, lastX = 0, lastY = 0;
    int feeds = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != "1") continue;
      std::istringstream fields(lines[i + 1]);
      std::string zero, x, y, z;
      fields >> zero >> x >> y >> z;
      lastX = std::stod(x);
      lastY = std::stod(y);
      EXPECT_EQ(z, c.depth) << lines[i + 1];
      // On the curve (x/10)^2 + (y/ry)^2 = 1, within the 0.001 grid.
      EXPECT_NEAR(std::hypot(lastX / 10, lastY / c.radiusY), 1.0, 0.002) << lines[i + 1];
      top = std::max(top, lastY);
      ++feeds;
    }
    EXPECT_GT(feeds, 8) << "the arc goes out as many short moves";
    EXPECT_NEAR(top, c.radiusY, 0.01);
    EXPECT_NEAR(lastX, -10, 0.002);
    EXPECT_NEAR(lastY, 0, 0.002);
  }
}

TEST_F(NciExchangeTest, RapidsOfAThreeDProgramLiftBetweenContours) {
  // An NCI program read in 3D mode: its rapids are type-27 records at their
  // own height (5 mm above the work). Written out again, the tool goes up
  // after the first contour, travels at that height and plunges at the
  // second, instead of cutting from (5, 0) to (20, 20) at full depth.
  EXPECT_EQ(Export({Rec(kRecAltContourStart, 0, 0, -5), Rec(kRec3DPoint, 0, 0, 3), Rec(kRec3DPoint, 5, 0, 3),
                    Rec(kRecAltContourStart, 5, 0, -5), Rec(kRecAltContourStart, 20, 20, -5),
                    Rec(kRec3DPoint, 20, 20, 3), Rec(kRec3DPoint, 25, 20, 3)}),
            Framed({"0", "0 0. 0. 5. -2.", "0", "0 0. 0. 5. -2.", "1", "0 0. 0. -3. 1000.", "1",
                    "0 5. 0. -3. -1.", "0", "0 5. 0. 5. -2.", "0", "0 20. 20. 5. -2.", "1",
                    "0 20. 20. -3. -1.", "1", "0 25. 20. -3. -1."}));
  // A higher clearance plane wins over a lower rapid; line points plunge to
  // the plunge depth from there.
  EXPECT_EQ(Export({Rec(kRecToolFeed, 1, 2, 8), Rec(kRecAltContourStart, 0, 0, -5), Rec(kRecLinePoint, 4, 0, 0),
                    Rec(kRecAltContourStart, 9, 0, -5), Rec(kRecLinePoint, 9, 4, 0)}),
            Framed({"0", "0 0. 0. 8. -2.", "0", "0 0. 0. 8. -2.", "1", "0 0. 0. -2. 1000.", "1",
                    "0 4. 0. -2. -1.", "0", "0 4. 0. 8. -2.", "0", "0 9. 0. 8. -2.", "1", "0 9. 0. -2. -1.",
                    "1", "0 9. 4. -2. -1."}));
}

TEST_F(NciExchangeTest, ExportReadBackGivesEveryPointAndOneBlockPerTool) {
  std::vector<TVectorRecord> job = Tool(3, 18000, 2, 1.5f, 5, 0.5f);
  const std::vector<TVectorRecord> first = {Rec(kRecContourStart, 10.0004f, 20, 0), Rec(kRecLinePoint, 30.25f, 20, 0),
                                            Rec(kRecLinePoint, 30.25f, 41.125f, 0)};
  job.insert(job.end(), first.begin(), first.end());
  for (const TVectorRecord& r : Tool(4, 12000, 3, 2.5f, 5, 0.5f)) job.push_back(r);
  const std::vector<TVectorRecord> second = {Rec(kRecContourStart, -5, -7.5f, 0), Rec(kRecLinePoint, 60, -7.5f, 0)};
  job.insert(job.end(), second.begin(), second.end());
  Export(job);
  const std::string text = Bytes("OUT.NCI");
  const std::vector<TVectorRecord> records = Import(text, kNciMode3D);
  EXPECT_EQ(LastNciRead.lastPrompt, "Falsche WZ-Ebene!") << "the fifth field of 1013 is 0";
  EXPECT_EQ(LastNciRead.readErrors, 0);
  EXPECT_EQ(LastNciRead.unknownCodes, 0);
  ASSERT_EQ(LastNciRead.blocks, 2);
  // Two blocks: each a 12-record header with the tool's layer, and a closing record.
  ASSERT_GE(records.size(), 2u * 13u);
  std::vector<size_t> starts;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].type == kRecMinCorner) starts.push_back(i);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 0u);
  EXPECT_EQ(GetRecordZInt(records[starts[0] + 3]), 3);
  EXPECT_EQ(GetRecordZInt(records[starts[1] + 3]), 4);
  EXPECT_EQ(records[starts[0] + 11].x, 18000.0f);
  EXPECT_EQ(records[starts[1] + 11].x, 12000.0f);
  EXPECT_EQ(records[starts[1] - 1].type, kRecPathEnd);
  EXPECT_EQ(records.back().type, kRecPathEnd);
  EXPECT_EQ(GetRecordZInt(records[starts[0]]), int32_t(starts[1] - starts[0])) << "the count takes the closing record";
  // The feed points of each tool at its depth, in order, within 0.001 mm.
  auto feedsBetween = [&](size_t from, size_t to) {
    std::vector<TVectorRecord> feeds;
    for (size_t i = from; i < to; ++i)
      if (records[i].type == kRec3DPoint) feeds.push_back(records[i]);
    return feeds;
  };
  const auto check = [](const std::vector<TVectorRecord>& feeds, const std::vector<TVectorRecord>& source,
                        float depth) {
    ASSERT_EQ(feeds.size(), source.size()) << "the plunge and each line point";
    for (size_t i = 0; i < source.size(); ++i) {
      EXPECT_NEAR(feeds[i].x, source[i].x, 0.001);
      EXPECT_NEAR(feeds[i].y, source[i].y, 0.001);
      EXPECT_NEAR(feeds[i].z, depth, 0.001);
    }
  };
  check(feedsBetween(starts[0], starts[1]), first, 1.5f);
  check(feedsBetween(starts[1], records.size()), second, 2.5f);
  // The block extents hold every point of the block.
  for (size_t b = 0; b < 2; ++b) {
    const size_t end = b == 0 ? starts[1] : records.size();
    for (size_t i = starts[b] + 12; i < end; ++i) {
      if (records[i].type != kRec3DPoint && records[i].type != kRecAltContourStart) continue;
      EXPECT_GE(records[i].x, records[starts[b]].x);
      EXPECT_GE(records[i].y, records[starts[b]].y);
      EXPECT_LE(records[i].x, records[starts[b] + 1].x);
      EXPECT_LE(records[i].y, records[starts[b] + 1].y);
    }
  }
}

TEST_F(NciExchangeTest, ArcsStartAtTheLastPointAndEqualAnglesAreFullCircles) {
  // First move an arc: it starts at (0, 0). Counter-clockwise about (5, 0)
  // from angle pi to 0 passes below the centre.
  std::vector<TVectorRecord> p = Points(Import("3\n0 0 10. 0. 5. 0. -1. 0.\n", kNciMode2D));
  ASSERT_GT(p.size(), 8u);
  for (const TVectorRecord& r : p) {
    EXPECT_EQ(r.type, kRecLinePoint);
    EXPECT_NEAR(std::hypot(r.x - 5.0, r.y), 5.0, 1e-3);
    EXPECT_LE(r.y, 1e-4);
    EXPECT_EQ(r.z, 1.0f) << "Z negated";
  }
  EXPECT_EQ(p.back().x, 10.0f);
  EXPECT_EQ(p.back().y, 0.0f);
  // Start and end at the same angle: a full circle, clockwise for "2" (below
  // first), counter-clockwise for "3" (above first).
  for (const char* code : {"2", "3"}) {
    SCOPED_TRACE(code);
    p = Points(Import(std::string("0\n0 10. 0. 0. 0.\n") + code + "\n0 0 10. 0. 5. 0. 0. 0.\n", kNciMode3D));
    ASSERT_GT(p.size(), 10u);
    EXPECT_EQ(p[0].type, kRecAltContourStart);
    double lowest = 0, highest = 0;
    for (size_t i = 1; i < p.size(); ++i) {
      EXPECT_NEAR(std::hypot(p[i].x - 5.0, p[i].y), 5.0, 1e-3);
      lowest = std::min<double>(lowest, p[i].y);
      highest = std::max<double>(highest, p[i].y);
    }
    EXPECT_NEAR(lowest, -5.0, 0.01);
    EXPECT_NEAR(highest, 5.0, 0.01);
    EXPECT_EQ(code[0] == '2', p[1].y < 0) << "the direction";
  }
}

TEST_F(NciExchangeTest, ToolCodesReadWhatTheyCan) {
  // A "1001" with an unreadable 8th number keeps the tool number read before
  // it and still opens a block at the next move.
  std::vector<TVectorRecord> r =
      Import("1001\n0 1 1 7 7 7 0 1.2.3 2. 0 0. 0. 0. 0. 0. 0. 0 1.\n1\n0 1. 2. 3. 0.\n", kNciMode3D);
  ASSERT_EQ(LastNciRead.blocks, 1);
  ASSERT_EQ(r.size(), 12u + 1u + 1u);
  EXPECT_EQ(GetRecordZInt(r[3]), 7);
  EXPECT_EQ(r[11].x, 0.0f) << "the speed after the failure is not read";
  EXPECT_EQ(r[11].z, 7.0f) << "change station";
  EXPECT_EQ(r[12].type, kRec3DPoint);
  EXPECT_EQ(r[13].type, kRecPathEnd);
  // "20006" before a "20004" of kind 12 is passed over without its line
  // (the next line is a code); after it, the 6th number halves into the tip radius.
  const std::string tool = "1013\n0 4. 0.5 1 1 0 0 0 0\n1001\n0 1 1 2 2 2 0 100 1. 0 0. 0. 0. 0. 0. 0. 0 1.\n";
  r = Import(tool + "20006\n1\n0 1. 2. 3. 0.\n", kNciMode3D);
  ASSERT_EQ(LastNciRead.blocks, 1);
  EXPECT_EQ(r[4].y, 2.0f) << "tip radius from the 1013 diameter";
  EXPECT_EQ(r[4].x, 2.0f) << "shank radius = tip radius unless kind 12";
  EXPECT_EQ(LastNciRead.unknownCodes, 0);
  r = Import(tool + "20004\n2 12 0 0 6. 0.75 0 30.\n20006\n1 2 3 4 5 8\n1\n0 1. 2. 3. 0.\n", kNciMode3D);
  ASSERT_EQ(LastNciRead.blocks, 1);
  EXPECT_EQ(r[4].x, 3.0f) << "shank radius";
  EXPECT_EQ(r[4].y, 4.0f) << "tip radius";
  EXPECT_EQ(r[4].z, 30.0f) << "angle";
  EXPECT_EQ(r[5].x, 0.75f) << "ball radius";
  EXPECT_EQ(LastNciRead.unknownCodes, 0);
}

TEST_F(NciExchangeTest, BadLinesAreShownAndPassedOver) {
  const struct {
    const char* text;
    const char* prompt;
    size_t points;
  } cases[] = {
      {"1\n0 a b c d\n1\n0 1. 2. 3. 0.\n", "LeseFehler", 1},
      {"1050\n7.\n1\n0 1. 2. 3. 0.\n", "Mastercam <> Ver.8!", 1},
      {"1013\n1 4. 0 1 1 0 0 0 0\n", "Radienversatz wird nicht unterst\x81tzt!", 0},
      {"1013\n0 4. 0 2 1 0 0 0 0\n", "Werkzeugspur <> Tip!", 0},
      {"4711\n1 2 3\n\n\n1\n0 1. 2. 3. 0.\n", "unbekannte Funktion!", 1},
      {"0 \n0 1. 2. 3. 0.\n", "unbekannte Funktion!", 0},  // a trailing blank makes the code unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<TVectorRecord> r = Import(c.text, kNciMode2D);
    EXPECT_EQ(LastNciRead.lastPrompt, c.prompt);
    EXPECT_EQ(Points(r).size(), c.points);
  }
}

TEST_F(NciExchangeTest, TwoDRapidToTheLastEndWritesNothing) {
  const std::vector<TVectorRecord> p =
      Points(Import("0\n0 1. 1. 5. 0.\n1\n0 4. 1. -2. 0.\n0\n0 4. 1. 5. 0.\n1\n0 4. 6. -2. 0.\n", kNciMode2D));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].type, kRecContourStart);
  EXPECT_EQ(p[0].z, 0.0f);
  EXPECT_EQ(p[1].type, kRecLinePoint);
  EXPECT_EQ(p[1].z, 2.0f);
  EXPECT_EQ(p[2].type, kRecLinePoint) << "the contour goes on";
  EXPECT_EQ(LastNciRead.blocks, 0) << "2D writes no blocks";
  // In 3D every move is written.
  EXPECT_EQ(Points(Import("0\n0 1. 1. 5. 0.\n0\n0 1. 1. 5. 0.\n", kNciMode3D)).size(), 2u);
}

// A read of the drawing that fails (a failing disk) or comes short (a file
// cut short while it is read), in the arc fit's steps or the export's own
// read, anywhere from the first byte to the last: the program there before
// stays whole, no temporary is left, and the read's failure is kept for the
// command's loop with the file it read. Read whole, the program is saved.
TEST_F(NciExchangeTest, AFailedReadOfTheDrawingKeepsTheOldProgram) {
  torvtest::TZeroedParamImage params;
  params.Install();
  std::vector<TVectorRecord> job = Tool(1, 1000, 500, -1, 5, 100);
  job.push_back(Rec(kRecContourStart, 10, 0, 0));
  for (int i = 1; i <= 3000; ++i) {
    const double a = 2 * M_PI * i / 300;
    job.push_back(Rec(kRecLinePoint, float((10 + i / 300) * std::cos(a)), float((10 + i / 300) * std::sin(a)), 0));
  }
  Write("JOB.TMP", job);
  const std::string jobBytes = Bytes("JOB.TMP");
  const std::string old("old program\0\xff", 13);
  for (const float tolerance : {0.0f, 0.01f}) {
    std::memcpy(reinterpret_cast<uint8_t*>(&params.Image()) + GetParamBlockOffset(0) + kArcToleranceOffset,
                &tolerance, 4);
    bool saved = false;
    const int64_t readBytes = torvtest::BytesReadBy([&] { saved = WriteNciProgram("JOB.TMP", "WHOLE.NCI", kMachine); });
    ASSERT_TRUE(saved);
    std::set<std::string> named;
    for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
      SCOPED_TRACE("tolerance " + std::to_string(tolerance) + ", " + stop.Text());
      WriteHostFile(Host("OUT.NCI"), old);
      ErrorCode = 0;
      torvtest::RunWithReadStop(stop, [&] { EXPECT_FALSE(WriteNciProgram("JOB.TMP", "OUT.NCI", kMachine)); });
      EXPECT_EQ(Bytes("OUT.NCI"), old);
      EXPECT_FALSE(std::filesystem::exists(Host(WholeFileTempName("OUT.NCI"))));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailure, stop.err == 0 ? 100 : 5);
      named.insert(LastIoFailureFile);
      if (tolerance == 0) {
        EXPECT_TRUE(Bytes("JOB.TMP") == jobBytes) << "the drawing stays";
      }
    }
    const std::set<std::string> expected =
        tolerance > 0 ? std::set<std::string>{"JOB.TMP", kNciFitFile} : std::set<std::string>{"JOB.TMP"};
    EXPECT_EQ(named, expected) << "every file the export reads";
    ErrorCode = 0;
    EXPECT_TRUE(WriteNciProgram("JOB.TMP", "OUT.NCI", kMachine));
    EXPECT_EQ(Bytes("OUT.NCI"), Bytes("WHOLE.NCI"));
  }
  params.Restore();
}

TEST_F(NciExchangeTest, MissingFileReadsNothing) {
  Write("VekAR2.TMP", {});
  ReadNciFile("NONE.NCI", "VekAR2.TMP", kNciMode3D);
  EXPECT_NE(ErrorCode, 0);
  EXPECT_TRUE(Read("VekAR2.TMP").empty());
  ErrorCode = 0;
}

TEST_F(NciExchangeTest, DocPointsAndTheirTolerance) {
  Write("LAYER.TMP", {Rec(kRecContourStart, 1, 1, 0)});
  WriteHostFile(Host("P.DOC"), "1 2 3\r\n1.004 2.004 9\r\n4E0 5 6\r\nX Y Z\r\n7 8 9\r\n");
  EXPECT_EQ(ReadDocPointFile("P.DOC", "LAYER.TMP", kPointFileTolerance), 2);
  const std::vector<TVectorRecord> r = Read("LAYER.TMP");
  ASSERT_EQ(r.size(), 3u) << "appended; the close point dropped; the text line ends the import";
  EXPECT_EQ(r[1].type, kRecContourStart);
  EXPECT_EQ(r[1].z, 3.0f) << "z as it stands";
  EXPECT_EQ(r[2].type, kRec3DPoint);
  EXPECT_EQ(r[2].x, 4.0f);
  // A header line first: nothing.
  WriteHostFile(Host("H.DOC"), "X Y Z\r\n1 2 3\r\n");
  EXPECT_EQ(ReadDocPointFile("H.DOC", "LAYER.TMP", kPointFileTolerance), 0);
  EXPECT_EQ(Read("LAYER.TMP").size(), 3u);
}

TEST_F(NciExchangeTest, FiaContoursByM) {
  Write("LAYER.TMP", {});
  WriteHostFile(Host("P.FIA"), "M01\nX1 Y2 Z-3\nX5\nN10 X9\n  M02\nX7 Y8\nX7.001 Y8\nY9 F100 X3\n");
  EXPECT_EQ(ReadFiaPointFile("P.FIA", "LAYER.TMP", kPointFileTolerance), 6);
  const std::vector<TVectorRecord> r = Read("LAYER.TMP");
  const std::vector<TVectorRecord> expected = {Rec(11, 1, 2, 0), Rec(12, 1, 2, -3), Rec(12, 5, 2, -3),
                                               Rec(11, 7, 8, 0), Rec(12, 7, 8, -3), Rec(12, 7.001f, 9, -3)};
  ASSERT_EQ(r.size(), expected.size());
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].type, expected[i].type);
    EXPECT_EQ(r[i].x, expected[i].x);
    EXPECT_EQ(r[i].y, expected[i].y);
    EXPECT_EQ(r[i].z, expected[i].z);
  }
}

}  // namespace

}  // namespace nci_exchange_test
