// Laser project text (".LOG"): the header's scale and offset, points,
// curves and arcs of the import, tool blocks, the export's lines, and an
// export read back with its arcs, feeds and flank angles.
#include "exchange/log_exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"
#include "model/vector_records.h"
#include "support/crlf_lines.h"
#include "support/arc_sampler.h"
#include "support/record_folder.h"
#include "support/read_stops.h"

namespace log_exchange_test {

namespace {

using torvtest::WriteHostFile;

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

const char* const kHeader = ">\tKOPF\r\n{\r\nSCALE=1000\r\nOFFSET=0,0,0\r\n}\r\n";

std::vector<std::string> Lines(const std::string& text) { return torvtest::CrLfLines(text); }

class LogExchangeTest : public torvtest::RecordFolderTest {
 protected:
  TFreshArcSampler sampler_;
  std::vector<TVectorRecord> Import(const std::string& text) {
    WriteHostFile(Host("IN.LOG"), text);
    Write("LAYER.TMP", {Rec(kRecContourStart, -1, -1, 0)});
    ReadLogFile("IN.LOG", "LAYER.TMP");
    std::vector<TVectorRecord> r = Read("LAYER.TMP");
    EXPECT_FALSE(r.empty());
    if (!r.empty()) r.erase(r.begin());  // the record there before: the import appends
    return r;
  }
};

void ExpectPoints(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, expected[i].type);
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-4);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-4);
    EXPECT_NEAR(got[i].z, expected[i].z, 1e-4);
  }
}

TEST(LogLines, KeywordsAndNumbers) {
  std::string line = "  OFFSET=1.5,-2\t+3 x";
  EXPECT_EQ(TakeLogKeyword(line), "OFFSET");
  EXPECT_EQ(TakeLogNumber(line), 1.5);
  EXPECT_EQ(TakeLogNumber(line), -2.0);
  EXPECT_EQ(TakeLogNumber(line), 3.0);
  EXPECT_EQ(TakeLogNumber(line), 0.0) << "nothing left";
  line = "GE\t1.2.3\t4";
  EXPECT_EQ(TakeLogKeyword(line), "GE");
  EXPECT_EQ(TakeLogNumber(line), 0.0) << "a run that does not convert";
  EXPECT_EQ(TakeLogNumber(line), 4.0);
  line = "~~=>\tOBJ=3";
  EXPECT_EQ(TakeLogKeyword(line), ">");
  EXPECT_EQ(TakeLogKeyword(line), "OBJ");
}

TEST_F(LogExchangeTest, HeaderScalesAndOffsets) {
  const struct {
    const char* header;
    double scaleX, scaleY;
    float x, y;
  } cases[] = {
      {"{\nSCALE=1000\nOFFSET=0,0,0\n}\n", 1.0, 1.0, 10.0f, 20.0f},
      {"{\nSCALE=100\n}\n", 10.0, 10.0, 100.0f, 200.0f},
      {"{\nINFO=MGCAD\nSCALE=500\n}\n", 2.0, -2.0, 20.0f, -40.0f},
      {"{\nSCALE=500\nINFO=MGCAD\n}\n", 2.0, -2.0, 20.0f, -40.0f},
      {"{\nSCALE=0\nSCALE=x\n}\n", 1.0, 1.0, 10.0f, 20.0f},  // 0 or no number keeps the scale
      {"{\nOFFSET=1,2,3\nSCALE=2000\n}\n", 0.5, 0.5, 5.5f, 11.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const std::vector<TVectorRecord> r = Import(std::string(c.header) + "GE 10 20\n");
    EXPECT_DOUBLE_EQ(LastLogRead.scaleX, c.scaleX);
    EXPECT_DOUBLE_EQ(LastLogRead.scaleY, c.scaleY);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x, c.x);
    EXPECT_EQ(r[0].y, c.y);
  }
  // Without "}" the whole file is header: nothing is imported.
  EXPECT_TRUE(Import("{\nSCALE=1000\nGE 10 20\n").empty());
}

TEST_F(LogExchangeTest, PointsCurvesAndCircles) {
  ExpectPoints(Import(std::string(kHeader) + "GEO 10 20\nGR 5 5\nGW 2 90\nGDO 1 1 1\nGD 2 2 2\n"),
               {Rec(11, 10, 20, 0), Rec(10, 15, 25, 0), Rec(10, 15, 27, 0), Rec(11, 1, 1, 1), Rec(12, 2, 2, 2)});
  // "EB" 2 after P: P, A, B a quadratic Bezier; C an ordinary point.
  const std::vector<TVectorRecord> curve = Import(std::string(kHeader) + "GEO 0 0\nEB 2\nGE 5 10\nGE 10 0\nGE 20 0\n");
  ASSERT_GT(curve.size(), 4u);
  EXPECT_EQ(curve.front().type, kRecContourStart);
  const TVectorRecord& b = curve[curve.size() - 2];
  EXPECT_NEAR(b.x, 10.0, 1e-4);
  EXPECT_NEAR(b.y, 0.0, 1e-4);
  for (size_t i = 1; i + 2 < curve.size(); ++i) {
    // On the Bezier: y = 2 t (1 - t) 10 with x = 10 t, never above 5.
    const double t = curve[i].x / 10.0;
    EXPECT_NEAR(curve[i].y, 20.0 * t * (1.0 - t), 1e-3);
  }
  EXPECT_EQ(curve.back().x, 20.0f);
  // "EB" outside 1..7 leaves the points ordinary.
  EXPECT_EQ(Import(std::string(kHeader) + "GEO 0 0\nEB 9\nGE 5 10\nGE 10 0\n").size(), 3u);
  // "KV" 5 about the origin: a full circle from (5, 0), no contour start.
  const std::vector<TVectorRecord> circle = Import(std::string(kHeader) + "KV 5 0 0\n");
  ASSERT_GT(circle.size(), 8u);
  for (const TVectorRecord& r : circle) {
    EXPECT_EQ(r.type, kRecLinePoint);
    EXPECT_NEAR(std::hypot(r.x, r.y), 5.0, 1e-3);
  }
  EXPECT_GT(circle.front().y, 0.0f) << "counter-clockwise from (5, 0)";
  EXPECT_NEAR(circle.back().x, 5.0, 1e-3);
  EXPECT_NEAR(circle.back().y, 0.0, 1e-3);
  // "KE" to the start's own angle: clockwise; "KEN" counter-clockwise.
  for (const char* key : {"KE", "KEN"}) {
    SCOPED_TRACE(key);
    const std::vector<TVectorRecord> arc = Import(std::string(kHeader) + "GEO 10 0\n" + key + " 0 0 0 10\n");
    ASSERT_GT(arc.size(), 3u);
    EXPECT_EQ(std::string(key) == "KE", arc[1].y < 0.0f);
    EXPECT_NEAR(arc.back().x, 0.0, 1e-3);
    EXPECT_NEAR(arc.back().y, 10.0, 1e-3);
  }
}

TEST_F(LogExchangeTest, ToolValuesOpenBlocks) {
  const std::vector<TVectorRecord> r = Import(std::string(kHeader) +
                                              "MV 50\nGEO 0 0\nWD 3 0.25 40\nMAF 2\nMVZ 10\nGE 1 1\nFOO 1 2\n"
                                              "WZ 1200\nGE 2 2\n");
  EXPECT_EQ(LastLogRead.blocks, 2);
  EXPECT_EQ(LastLogRead.unknown, 1);
  // The contour start before any tool value stands alone; each block has
  // its 12 header records and its closing record.
  ASSERT_EQ(r.size(), 1u + 12u + 1u + 1u + 12u + 1u + 1u);
  EXPECT_EQ(r[0].type, kRecContourStart);
  const TVectorRecord* h = &r[1];
  EXPECT_EQ(h[0].type, kRecMinCorner);
  EXPECT_EQ(GetRecordZInt(h[3]), 3) << "the change station's layer";
  EXPECT_FLOAT_EQ(h[4].y, 0.25f);
  EXPECT_FLOAT_EQ(h[4].z, 20.0f) << "half the flank angle";
  EXPECT_FLOAT_EQ(h[9].x, 80.0f);
  EXPECT_FLOAT_EQ(h[9].z, 0.6f);
  EXPECT_FLOAT_EQ(h[10].x, 3.0f);
  EXPECT_FLOAT_EQ(h[10].y, 2.0f);
  EXPECT_EQ(r[13].type, kRecLinePoint);
  EXPECT_EQ(r[14].type, kRecPathEnd);
  EXPECT_EQ(GetRecordZInt(r[15 + 3]), 999) << "the station is limited to 999";
  EXPECT_EQ(r.back().type, kRecPathEnd);
}

TEST_F(LogExchangeTest, ExportLines) {
  Write("JOB.TMP", {Rec(11, 0, 0, 0), Rec(10, 10.5f, 0, 0), Rec(10, 10.5005f, 0.0009f, 0), Rec(10, 3, 4, 0),
                    Rec(128, 1, 0, 0), Rec(11, 1, 1, 0), Rec(12, 1, 1, 2), Rec(12, 1.0004f, 1, 2)});
  ASSERT_TRUE(WriteLogFile("JOB.TMP", "OUT.LOG"));
  const std::vector<std::string> lines = Lines(Bytes("OUT.LOG"));
  const std::vector<std::string> expected = {
      ">\tKOPF", "{", "LaserProj Projekt-Log", "TORV LP", "V=3.0", "INFO=TORV", "SIZE=0\t0\t10.5\t4\t10.5",
      "SCALE=1000", "OFFSET=0,0,0", "}", ">\tOBJ=0", "GEO\t0\t0", "GE\t10.5\t0", "GE\t3\t4", "ENDOBJ", ">\tOBJ=1",
      "GEO\t1\t1", "GD\t1\t1\t2", "ENDOBJ"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(std::string(kLogOwnerLine1).size(), 21u);
  EXPECT_EQ(std::string(kLogOwnerLine2).size(), 7u);
  EXPECT_EQ(std::string(kLogToolName).size(), 9u);
}

TEST_F(LogExchangeTest, ExportReadBackGivesArcsFeedsAndFlanks) {
  const double half = std::acos(0.0);
  const std::vector<TVectorRecord> job = {Rec(kRecTool1, 1.0f, 0.2f, 15.0f), Rec(kRecTool6, 0, 0, 0.6f),
                                    Rec(kRecToolFeed, 3.0f, 1.5f, 4.0f), Rec(kRecTool8, 20000, 0, 2),
                                    Rec(11, 0, 0, 0), Rec(10, 10, 0, 0),
                                    // From (10, 0): start at -90 degrees seen from the centre (10, 5), a quarter on.
                                    Rec(kRecArc, 5.0f, float(-half), float(half)),
                                    // Then clockwise a quarter about (15, 10) to (10, 10).
                                    Rec(kRecArc, 5.0f, float(-half), float(-half)), Rec(kRecPathEnd, 0, 0, 0)};
  Write("JOB.TMP", job);
  ASSERT_TRUE(WriteLogFile("JOB.TMP", "OUT.LOG"));
  const std::string text = Bytes("OUT.LOG");
  EXPECT_NE(text.find("KWP\t5\t360\t90\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("KWN\t5\t180\t90\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WD\t2\t0.2\t30\r\n"), std::string::npos);
  const std::vector<TVectorRecord> r = Import(text);
  ASSERT_EQ(LastLogRead.blocks, 1);
  ASSERT_GT(r.size(), 12u + 4u);
  EXPECT_FLOAT_EQ(r[4].y, 0.2f);
  EXPECT_FLOAT_EQ(r[4].z, 15.0f) << "the flank angle back";
  EXPECT_FLOAT_EQ(r[9].z, 0.6f) << "Z feed x 0.06";
  EXPECT_FLOAT_EQ(r[10].x, 3.0f) << "XY feed x 0.06";
  EXPECT_FLOAT_EQ(r[10].y, 1.5f);
  EXPECT_FLOAT_EQ(r[10].z, 4.0f);
  EXPECT_FLOAT_EQ(r[11].x, 20000.0f);
  EXPECT_EQ(r[11].z, 2.0f);
  EXPECT_EQ(r[12].type, kRecContourStart);
  EXPECT_EQ(r[13].x, 10.0f);
  // The first arc about (10, 5) to (15, 5), the second about (15, 10) to (10, 10).
  size_t i = 14;
  for (; i < r.size() && std::fabs(std::hypot(r[i].x - 10.0, r[i].y - 5.0) - 5.0) < 1e-3; ++i) {}
  ASSERT_GT(i, 15u) << "points of the first arc";
  EXPECT_NEAR(r[i - 1].x, 15.0, 1e-3);
  EXPECT_NEAR(r[i - 1].y, 5.0, 1e-3);
  for (; i + 1 < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].x - 15.0, r[i].y - 10.0), 5.0, 1e-3);
  EXPECT_EQ(r.back().type, kRecPathEnd);
  EXPECT_NEAR(r[r.size() - 2].x, 10.0, 1e-3);
  EXPECT_NEAR(r[r.size() - 2].y, 10.0, 1e-3);
}

// Shapes without a line of their own in the format go out as the points
// along them and read back in place: a circle about its centre, a Bezier
// segment, and the start of a 3D path, which is a move at its depth and no
// line from the contour before it.
TEST_F(LogExchangeTest, ExportedCurvesAndThreeDStartsReadBackInPlace) {
  Write("JOB.TMP", {Rec(kRecContourStart, 10, 0, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, 10, 0, 0),
                    Rec(kRecContourStart, 20, 0, 0), Rec(kRecBezierControl1, 20, 10, 0),
                    Rec(kRecBezierControl2, 30, 10, 0), Rec(kRecBezierEnd, 30, 0, 0),
                    Rec(kRecAltContourStart, 40, 0, 1), Rec(kRec3DPoint, 41, 0, 1)});
  ASSERT_TRUE(WriteLogFile("JOB.TMP", "OUT.LOG"));
  const std::string text = Bytes("OUT.LOG");
  const std::vector<TVectorRecord> r = Import(text);
  std::vector<std::vector<TVectorRecord>> contours;
  for (const TVectorRecord& p : r) {
    if (p.type == kRecContourStart) contours.emplace_back();
    ASSERT_FALSE(contours.empty()) << text;
    contours.back().push_back(p);
  }
  ASSERT_EQ(contours.size(), 3u) << text;
  // The circle: round about (0, 0), back at its start.
  ASSERT_GT(contours[0].size(), 12u) << text;
  for (const TVectorRecord& p : contours[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-2);
  EXPECT_NEAR(contours[0].back().x, 10.0, 1e-3);
  EXPECT_NEAR(contours[0].back().y, 0.0, 1e-3);
  // The Bezier segment: rises to 7.5 mm half way, ends at (30, 0).
  ASSERT_GT(contours[1].size(), 3u) << text;
  float highest = 0;
  for (const TVectorRecord& p : contours[1]) highest = std::max(highest, p.y);
  EXPECT_NEAR(highest, 7.5, 0.2);
  EXPECT_NEAR(contours[1].back().x, 30.0, 1e-3);
  EXPECT_NEAR(contours[1].back().y, 0.0, 1e-3);
  // The 3D path: a start at its depth, then its point.
  ASSERT_EQ(contours[2].size(), 2u) << text;
  EXPECT_NEAR(contours[2][0].x, 40.0, 1e-4);
  EXPECT_NEAR(contours[2][0].z, 1.0, 1e-4);
  EXPECT_EQ(contours[2][1].type, kRec3DPoint);
  EXPECT_NEAR(contours[2][1].x, 41.0, 1e-4);
}

// A read of the drawing that fails (a failing disk) or comes short (a file
// cut short while it is read) anywhere from the first byte to the last: the
// file there before stays whole, no temporary is left, and the read's
// failure is kept for the command's loop. Read whole, the file is saved.
TEST_F(LogExchangeTest, ADrawingNotReadWholeKeepsTheOldFile) {
  std::vector<TVectorRecord> job = {Rec(kRecContourStart, 0, 0, 0)};
  for (int i = 1; i <= 3000; ++i) job.push_back(Rec(kRecLinePoint, float(i % 50), float(i / 50), 0));
  Write("JOB.TMP", job);
  const std::string old("old drawing\0\xff", 13);
  bool saved = false;
  const int64_t readBytes = torvtest::BytesReadBy([&] { saved = WriteLogFile("JOB.TMP", "WHOLE.LOG"); });
  ASSERT_TRUE(saved);
  for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
    SCOPED_TRACE(stop.Text());
    WriteHostFile(Host("OUT.LOG"), old);
    ErrorCode = 0;
    torvtest::RunWithReadStop(stop, [&] { EXPECT_FALSE(WriteLogFile("JOB.TMP", "OUT.LOG")); });
    EXPECT_EQ(Bytes("OUT.LOG"), old);
    EXPECT_FALSE(std::filesystem::exists(Host(WholeFileTempName("OUT.LOG"))));
    EXPECT_NE(ErrorCode, 0) << "the read's failure is kept";
  }
  ErrorCode = 0;
  EXPECT_TRUE(WriteLogFile("JOB.TMP", "OUT.LOG"));
  EXPECT_EQ(Bytes("OUT.LOG"), Bytes("WHOLE.LOG")) << "read whole again";
}

}  // namespace

}  // namespace log_exchange_test
