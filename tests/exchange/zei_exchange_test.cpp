// Drawings and projects as numbered ".ZEI" files, read back from their bytes
// by the test's own element reader; and the record side of the ".MV3"
// export.
#include "exchange/zei_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/mv3_records.h"
#include "frame/checked_files.h"
#include "support/arc_sampler_settings.h"
#include "support/host_files.h"
#include "tests/text/font_folder.h"
#include "text/zei_charset.h"

namespace zei_exchange_test {

namespace {

using torvtest::ReadHostFile;

// One element of a series file, decoded by the test.
struct TElement {
  // The element's kind: Elements() fills x, y and pen for code 2, x, y and z for code 101, and
  // value for code 24. Fields a kind lacks stay 0, as they do for any other code.
  int code = 0;
  // 'A' on an element that moves to a point without a stroke, 'E' on one that draws to it.
  char pen = 0;
  double x = 0, y = 0, z = 0;
  int value = 0;
};

// Reads a number kept as a 16-bit whole part, low byte first, and a separate byte of hundredths.
// The sign sits in that byte: 100 or more means negative. So whole 2 with byte 125 gives -(2 + 25
// / 100) = -2.25. The two positions are passed separately because the hundredths may stand before
// the whole part.
double Num(const std::string& f, size_t whole, size_t hundredths) {
  const int w = uint8_t(f[whole]) | (uint8_t(f[whole + 1]) << 8);
  const int h = uint8_t(f[hundredths]);
  return h >= 100 ? -(w + (h - 100) / 100.0) : w + h / 100.0;
}

// Entry i of the offset table, 16 bits with the low byte first, one entry every 6 bytes from byte
// 25. Entry 100 lies at bytes 625 and 626, directly before the elements at 627, from where the
// offsets count. The string must hold at least 27 + 6 * i bytes.
uint16_t Start(const std::string& f, int i) { return uint16_t(uint8_t(f[size_t(25 + 6 * i)]) | (uint8_t(f[size_t(26 + 6 * i)]) << 8)); }

// The elements of index 33 of a series file.
std::vector<TElement> Elements(const std::string& f) {
  std::vector<TElement> out;
  // The offset table reaches to byte 626, so a shorter string could not be indexed; it gives no
  // elements, which the callers' size checks then report.
  if (f.size() < 628) return out;
  // An index has no length of its own: its elements end where those of the next index start.
  for (size_t at = 627 + Start(f, 33); at < 627 + size_t(Start(f, 34));) {
    // A length byte of 0 is taken as 1, so that the loop moves on and ends even on damaged bytes.
    const size_t length = std::max<size_t>(1, uint8_t(f[at]));
    EXPECT_EQ(uint8_t(f[at + length - 1]), length) << "the length repeats at the end";
    TElement e;
    e.code = uint8_t(f[at + 1]);
    // A 10-byte element: length, code, x in three bytes, pen, y in three bytes, length again.
    if (e.code == 2) {
      e.x = Num(f, at + 2, at + 4);
      e.pen = f[at + 5];
      e.y = Num(f, at + 6, at + 8);
    } else if (e.code == 101) {
      e.x = Num(f, at + 2, at + 4);
      // Here y has its hundredths at byte 5, before its whole part at 6 and 7, unlike x and z.
      e.y = Num(f, at + 6, at + 5);
      e.z = Num(f, at + 8, at + 10);
    } else if (e.code == 24) {
      e.value = uint8_t(f[at + 2]);
    }
    out.push_back(e);
    at += length;
  }
  return out;
}

// Adds the release of the ZEI buffer to the font folder fixture, whose Host, Write and Read give
// the tests their files.
class ZeiExchangeTest : public texttest::FontFolderTest {
 protected:
  // Runs after a failed assertion as well, so the buffer is freed on every outcome. The override
  // hides the base's tear-down, which therefore has to be called here.
  void TearDown() override {
    FreeZeiBuffer();
    FontFolderTest::TearDown();
  }
};

TEST_F(ZeiExchangeTest, NamesLettersAndBases) {
  // What counts is the character before the two digits: "S01.ZEI" passes with no name in front,
  // "01.ZEI" has no letter, and in "ABCDESX1.ZEI" the X stands where a digit is needed. Folder and
  // case do not matter.
  struct {
    const char* name;
    bool project;
  } names[] = {{"ABCDES01.ZEI", true}, {"C:\\TEXTE\\SCHILA07.ZEI", true}, {"schil501.zei", true}, {"S01.ZEI", true},
               {"01.ZEI", false},      {"", false},                      {"ABCDEQ01.ZEI", false}, {"ABCDESX1.ZEI", false},
               {"ABCDE001.ZEI", false}};
  for (const auto& n : names) EXPECT_EQ(IsZeiProjectFileName(n.name), n.project) << n.name;
  // Layers 0 to 8 give '1' to '9'. 'S' is taken out of the alphabet for layer 11, so 'B' follows
  // at 12 and the run jumps from 'R' at 28 to 'T' at 29. A layer of -1 falls to 'Z'.
  struct {
    int layer;
    char letter;
  } letters[] = {{0, '1'}, {8, '9'}, {9, '0'}, {10, 'A'}, {11, 'S'}, {12, 'B'},
                 {28, 'R'}, {29, 'T'}, {34, 'Y'}, {35, 'Z'}, {-1, 'Z'}};
  for (const auto& l : letters) EXPECT_EQ(ZeiProjectLetter(l.layer), l.letter) << l.layer;
  // The base is cut to 6 characters so that the two digits make 8; a project cuts to 5 to leave
  // room for its letter. The last case has a dot in the folder name, which must not be taken for
  // the extension's.
  EXPECT_EQ(ZeiSeriesFileName(ZeiSeriesBase("C:\\TEXTE\\SCHILDERN.ZEI", 6), 1), "C:\\TEXTE\\SCHILD01.ZEI");
  EXPECT_EQ(ZeiSeriesFileName(ZeiSeriesBase("C:\\TEXTE\\SCHILDERN.ZEI", 5) + 'S', 2), "C:\\TEXTE\\SCHILS02.ZEI");
  EXPECT_EQ(ZeiSeriesBase("C:\\T.X\\AB.ZEI", 6), "C:\\T.X\\AB");
}

TEST_F(ZeiExchangeTest, OneLineIsOneFileOf648Bytes) {
  // The error starts at -1, so that the 0 expected below can only come from the export.
  int number = 0, error = -1;
  ExportRecordsAsZeiFiles({{kRecContourStart, 1.5f, -2.25f, 0}, {kRecLinePoint, 30.75f, 4.1f, 0}}, "NAME", number, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(number, 1);
  const std::string f = ReadHostFile(Host("NAME01.ZEI"));
  // 627 bytes up to the elements, two elements of 10 bytes, and one byte after them.
  ASSERT_EQ(f.size(), 648u);
  EXPECT_EQ(Start(f, 33), 0);
  EXPECT_EQ(Start(f, 34), 20);
  // Indexes after 33 hold nothing, so even the last entry read here points to the end of the
  // elements.
  EXPECT_EQ(Start(f, 100), 20);
  const std::vector<TElement> e = Elements(f);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].pen, 'A');
  EXPECT_NEAR(e[0].x, 1.5, 0.01);
  EXPECT_NEAR(e[0].y, -2.25, 0.01);
  EXPECT_EQ(e[1].pen, 'E');
  EXPECT_NEAR(e[1].x, 30.75, 0.01);
  EXPECT_NEAR(e[1].y, 4.1, 0.01);
  EXPECT_FALSE(std::filesystem::exists(Host("NAME02.ZEI")));
}

TEST_F(ZeiExchangeTest, ALargeDrawingGoesOnInTheNextFileFromItsLastPoint) {
  std::vector<TVectorRecord> records{{kRecContourStart, 0, 0, 0}};
  // 7001 records at 10 bytes each are about 70000 bytes, more than one file takes. The coordinates
  // are whole or half numbers, which hundredths hold exactly, so the comparison across the two
  // files needs no tolerance.
  for (int k = 1; k <= 7000; ++k) records.push_back({kRecLinePoint, float(k % 97), float(k / 97) * 0.5f, 0});
  int number = 0, error = -1;
  ExportRecordsAsZeiFiles(records, "BIG", number, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(number, 2);
  const std::string one = ReadHostFile(Host("BIG01.ZEI")), two = ReadHostFile(Host("BIG02.ZEI"));
  // The first file must be well filled before the second is begun, yet stay within the buffer
  // size.
  EXPECT_GT(Start(one, 34), 45000);
  EXPECT_LE(one.size(), size_t(kZeiBufferSize));
  const std::vector<TElement> a = Elements(one), b = Elements(two);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0].pen, 'A');
  EXPECT_DOUBLE_EQ(+b[0].x, a.back().x);
  EXPECT_DOUBLE_EQ(+b[0].y, a.back().y);
  EXPECT_EQ(a.size() + b.size(), records.size() + 1) << "every point once, and the move that opens file 02";
}

TEST_F(ZeiExchangeTest, ToolBlocksSetTheDepthOfLaterStrokes) {
  int number = 0, error = -1;
  ExportRecordsAsZeiFiles({{kRecToolFeed, 3, 2, -1},
                           {kRecContourStart, 0, 0, 0},
                           {kRec3DPoint, 1, 0, 5},
                           {kRecLinePoint, 2, 0, 0},
                           {kRec3DPoint, 2, 1, 5}},
                          "DEPTH", number, error);
  ASSERT_EQ(error, 0);
  const std::vector<TElement> e = Elements(ReadHostFile(Host("DEPTH01.ZEI")));
  // One element for each record: the tool block, the move, the 3D point, the line point and the
  // second 3D point.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].code, 24);
  EXPECT_EQ(e[0].value, 3);
  EXPECT_EQ(e[2].code, 101);
  // The written z is a step from the running depth, with the tool block's -1 added: 5 - 1 - 0 = 4
  // here, and 5 - 1 - 1 = 3 for the last point.
  EXPECT_DOUBLE_EQ(+e[2].z, 4.0) << "5 one lower, from the move's depth 0";
  EXPECT_EQ(e[4].code, 101);
  EXPECT_DOUBLE_EQ(+e[4].z, 3.0) << "after the line point the running depth is 2 - 1";
  EXPECT_DOUBLE_EQ(+e[4].y, 1.0);
}

// The curve records an element cannot hold, over every record type: the
// Bezier segment (14-16), the arc centre (19), the elliptic arc (20, 21) and
// the builder's curves (25, 26); the arc (13) and the spline (17, 18) are
// elements of their own, and points, starts and headers are no curves.
TEST(ZeiCurveRecords, TheCurvesNoElementHolds) {
  const std::vector<int> expected = {14, 15, 16, 19, 20, 21, 25, 26};
  std::vector<int> found;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int type = 0; type < 256; ++type)
    if (IsCurveZeiCannotHold(uint8_t(type))) found.push_back(type);
  EXPECT_EQ(found, expected);
}

// Curves no element holds reach the files as the points along them: a
// record-form circle, an arc given by its centre, a Bezier segment; a start
// of type 27 moves the pen up like a start of type 11.
TEST_F(ZeiExchangeTest, CurvesNoElementHoldsGoAsThePointsAlongThem) {
  // Nothing below names this object: it works by being constructed. It needs its name, since an
  // unnamed temporary would be gone at the end of this line.
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float twoPi = float(2 * M_PI);
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    double cx, cy, radius;  // the points lie on this circle (radius 0: no check)
    // Shows that the right curve was followed, not just its ends. The circle starts and ends at
    // (10, 0), so (-10, 0) proves the way round; the arc passes (0, 10) counter-clockwise but (0,
    // -10) clockwise; the Bezier's middle is x = (3 * 10 + 10) / 8 = 5, y = (3 * 10 + 3 * 10) / 8
    // = 7.5.
    double farX, farY;      // a point near this one is written
  } cases[] = {
      {"record-form circle",
       {{kRecContourStart, 10, 0, 0}, {kRecEllipseRadii, 10, 10, -1}, {kRecEllipticArc, 0, twoPi, 0},
        {kRecLinePoint, 10, 0, 0}},
       0, 0, 10, -10, 0},
      {"arc by its centre, counter-clockwise",
       {{kRecContourStart, 10, 0, 0}, {kRecArcCentre, 0, 0, 1}, {kRecLinePoint, -10, 0, 0}}, 0, 0, 10, 0, 10},
      {"Bezier segment",
       {{kRecContourStart, 0, 0, 0}, {kRecBezierControl1, 0, 10, 0}, {kRecBezierControl2, 10, 10, 0},
        {kRecBezierEnd, 10, 0, 0}},
       0, 0, 0, 5, 7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("CURVE.TMP", c.records);
    int number = 0, error = -1;
    ExportVectorFileAsZeiFiles("CURVE.TMP", "CURVE", number, error);
    ASSERT_EQ(error, 0);
    const std::vector<TElement> e = Elements(ReadHostFile(Host("CURVE01.ZEI")));
    ASSERT_GT(e.size(), 8u) << "the curve is more than its end point";
    EXPECT_EQ(e[0].pen, 'A');
    bool far = false;
    // Element 0 is the move to the start; from there on each point must be drawn to, without a gap
    // in the curve.
    for (size_t k = 1; k < e.size(); ++k) {
      EXPECT_EQ(e[k].code, 2);
      EXPECT_EQ(e[k].pen, 'E');
      if (c.radius > 0) {
        EXPECT_NEAR(std::hypot(e[k].x - c.cx, e[k].y - c.cy), c.radius, 0.05) << k;
      }
      far = far || std::hypot(e[k].x - c.farX, e[k].y - c.farY) < 0.5;
    }
    EXPECT_TRUE(far) << "a point near (" << c.farX << ", " << c.farY << ")";
    EXPECT_NEAR(e.back().x, c.records.back().x, 0.01);
    EXPECT_NEAR(e.back().y, c.records.back().y, 0.01);
  }
  int number = 0, error = -1;
  // Were the type 27 record taken for a line point, the second contour would hang on the first by
  // a stroke.
  ExportRecordsAsZeiFiles({{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 5, 0, 0}, {kRecAltContourStart, 20, 20, 0},
                           {kRecLinePoint, 30, 20, 0}},
                          "ALT", number, error);
  ASSERT_EQ(error, 0);
  const std::vector<TElement> e = Elements(ReadHostFile(Host("ALT01.ZEI")));
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[2].pen, 'A') << "no stroke from (5, 0) to the second contour";
  EXPECT_NEAR(e[2].x, 20, 0.01);
  EXPECT_EQ(e[3].pen, 'E');
}

// A path file of two paths, layers 10 and 11, written as a project and read
// back as passes: "S" first.
TEST_F(ZeiExchangeTest, AProjectTravelsAsPassesSThenA) {
  // Builds one path block: 12 header records of fixed types, the body, and the end record. The
  // layer goes as an integer into the z of header record 3.
  auto path = [](int32_t layer, std::vector<TVectorRecord> body) {
    std::vector<TVectorRecord> p(12, TVectorRecord{0, 0, 0, 0});
    const uint8_t types[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int k = 0; k < 12; ++k) p[size_t(k)].type = types[k];
    SetRecordZInt(p[3], layer);
    p.insert(p.end(), body.begin(), body.end());
    p.push_back({kRecPathEnd, 0, 0, 0});
    return p;
  };
  std::vector<TVectorRecord> file = path(10, {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 10, 0, 0}, {kRecLinePoint, 10, 5, 0}});
  const std::vector<TVectorRecord> second = path(11, {{kRecContourStart, -3, -4, 0}, {kRecLinePoint, 7, 8, 0}});
  file.insert(file.end(), second.begin(), second.end());
  size_t position = 0;
  int32_t layer = 0;
  std::vector<char> letters;
  for (;;) {
    const std::vector<TVectorRecord> p = ExtractNextPath(file, position, layer);
    // Even a path with an empty body has 13 records, 12 of header and the end, so fewer means that
    // the file is used up. Position and layer carry over between calls.
    if (p.size() < 13) break;
    int number = 0, error = 0;
    letters.push_back(ZeiProjectLetter(layer));
    ExportRecordsAsZeiFiles(p, std::string("PROJ") + ZeiProjectLetter(layer), number, error);
    ASSERT_EQ(error, 0);
  }
  EXPECT_EQ(letters, (std::vector<char>{'A', 'S'}));
  Write("TARGET.TMP", {});
  // Naming the 'A' file brings in the 'S' file too, and 'S' comes first although 'A' was written
  // first.
  ASSERT_TRUE(ReadZeiProject("PROJA01.ZEI", "TARGET.TMP"));
  const std::vector<TVectorRecord> got = Read("TARGET.TMP");
  // Two blocks: 12 header records, the pass, the type-9 record.
  ASSERT_GE(got.size(), 30u);
  // The z of a block's first record holds, as an integer, the number of records in the block, its
  // end record included; the first count therefore leads to the second block.
  const size_t firstCount = size_t(GetRecordZInt(got[0]));
  ASSERT_LT(firstCount, got.size());
  EXPECT_EQ(got[firstCount - 1].type, kRecPathEnd);
  EXPECT_EQ(size_t(GetRecordZInt(got[firstCount])) + firstCount, got.size());
  EXPECT_EQ(got.back().type, kRecPathEnd);
  // Pass 0 is "S": the line from (-3, -4) to (7, 8).
  EXPECT_EQ(GetRecordZInt(got[3]), 0);
  EXPECT_FLOAT_EQ(+got[0].x, -3.0f);
  EXPECT_FLOAT_EQ(+got[0].y, -4.0f);
  EXPECT_FLOAT_EQ(+got[1].x, 7.0f);
  EXPECT_FLOAT_EQ(+got[1].y, 8.0f);
  EXPECT_FLOAT_EQ(+got[1].z, -3.0f) << "the smallest x";
  EXPECT_FLOAT_EQ(+got[11].z, 1.0f);
  const TVectorRecord* a = &got[firstCount];
  EXPECT_EQ(a[3].type, kRecPathLayer);
  EXPECT_EQ(GetRecordZInt(a[3]), 1);
  EXPECT_FLOAT_EQ(+a[3].x, 1.0f);
  EXPECT_FLOAT_EQ(+a[1].x, 10.0f);
  EXPECT_FLOAT_EQ(+a[1].y, 5.0f);
  EXPECT_FLOAT_EQ(+a[11].z, 2.0f);
  std::vector<TVectorRecord> points;
  // Skips the second block's header and stops before its end record.
  for (size_t k = firstCount + 12; k + 1 < got.size(); ++k)
    if (got[k].type == kRecLinePoint) points.push_back(got[k]);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[1].x, 10.0, 0.01);
  EXPECT_NEAR(points[1].y, 5.0, 0.01);
  EXPECT_FALSE(ReadZeiProject("PROJQ01.ZEI", "TARGET.TMP"));
}

// A line point's z calls for the tool form when it is a depth such as 0.5, while 0 and 1 do not; a
// move's z is not looked at. One 3D point or tool block is enough.
TEST_F(ZeiExchangeTest, Mv3NeedsTheToolFormForDepthsAndToolBlocks) {
  struct {
    const char* title;
    std::vector<TVectorRecord> records;
    bool needs;
  } cases[] = {
      {"2D lines", {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 1, 0}}, false},
      {"a line point at z 0.5", {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 1, 0.5f}}, true},
      {"a line point at z 1", {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 1, 1, 1}}, false},
      {"a move at z 3", {{kRecContourStart, 0, 0, 3}}, false},
      {"a 3D point at z 2", {{kRec3DPoint, 0, 0, 2}}, true},
      {"a tool block", {{kRecTool8, 0, 0, 0}}, true},
  };
  for (const auto& c : cases) {
    Write("MV.TMP", c.records);
    EXPECT_EQ(NeedsMv3ToolForm("MV.TMP"), c.needs) << c.title;
  }
  EXPECT_FALSE(NeedsMv3ToolForm("MISSING.TMP"));
}

TEST_F(ZeiExchangeTest, Mv3RecordsInTheMachinesNumbering) {
  // Nine records go in and seven come out, packed to the front of the same array. The path end is
  // dropped, and so is the second 157: its z repeats 3, and its different x and y do not count.
  // The tool records lose their x, as in 9, 8, 7 becoming 8, 7, 0.
  std::vector<TVectorRecord> block = {{kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 5}, {kRec3DPoint, -1, 0, 2},
                                      {kRecTool1, 9, 8, 7},         {kRecToolFeed, 6, 5, 4},  {kRecTool8, 0, 0, 3},
                                      {kRecTool8, 1, 1, 3},         {kRecPathEnd, 0, 0, 0},   {kRecTool8, 0, 0, -1}};
  TMv3Conversion state;
  const int32_t n = ConvertMv3Block(block.data(), int32_t(block.size()), state);
  const TVectorRecord want[] = {{10, 1, 2, 0}, {11, 3, 4, 5}, {20, -1, 0, 2}, {5, 8, 7, 0}, {3, 5, 4, 0}, {4, 3, 0, 0},
                                {4, -1, 0, 0}};
  ASSERT_EQ(n, int32_t(std::size(want)));
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(block[size_t(k)].type, want[k].type) << k;
    EXPECT_EQ(+block[size_t(k)].x, +want[k].x) << k;
    EXPECT_EQ(+block[size_t(k)].y, +want[k].y) << k;
    EXPECT_EQ(+block[size_t(k)].z, +want[k].z) << k;
  }
  // The extents come from the points alone: the tool record's x of 9 does not raise the largest x
  // above 3.
  EXPECT_EQ(state.extents.minX, -1.0f);
  EXPECT_EQ(state.extents.minY, 0.0f);
  EXPECT_EQ(state.extents.maxX, 3.0f);
  EXPECT_EQ(state.extents.maxZ, 5.0f);
  // With a fresh state a single move sets both ends of the extents; a smallest x of 1 shows that
  // they do not start out from 0.
  TMv3Conversion single;
  TVectorRecord move{kRecContourStart, 1, 2, 0};
  ConvertMv3Block(&move, 1, single);
  EXPECT_EQ(single.extents.minX, 1.0f);
  EXPECT_EQ(single.extents.maxY, 2.0f);
  EXPECT_EQ(single.extents.minZ, 0.0f);
  TMv3Conversion first;
  TVectorRecord minusOne{kRecTool8, 0, 0, -1};
  EXPECT_EQ(ConvertMv3Block(&minusOne, 1, first), 0) << "the first 157 compares with -1";
}

TEST_F(ZeiExchangeTest, Mv3ConversionRunsOverBlocksInPlace) {
  // 12001 records: lines, unwritten layer records and repeated 157s, so that
  // blocks shrink by different amounts.
  std::vector<TVectorRecord> source;
  std::vector<TVectorRecord> want;
  // Mirrors the conversion's own start value, so that the wanted list is thinned by the same rule.
  float last157 = -1;
  for (int k = 0; k < 12001; ++k) {
    if (k % 3 == 0) {
      source.push_back({kRecLinePoint, float(k), float(-k), 0});
      want.push_back({11, float(k), float(-k), 0});
    } else if (k % 3 == 1) {
      source.push_back({kRecLayer, 1, 0, 0});
    } else {
      // Integer division keeps z the same over 1000 steps, so only the first 157 of each step is
      // wanted: 12 of them, with z from 0 to 11.
      const float z = float(k / 1000);
      source.push_back({kRecTool8, 0, 0, z});
      if (z != last157) want.push_back({4, z, 0, 0});
      last157 = z;
    }
  }
  Write("SRC.TMP", source);
  TFileRec target;
  AssignFileChecked(target, "OUT.MV3");
  RewriteFileChecked(target, 13);
  // One state serves the whole file. Were it renewed for each block, a repeated 157 at a block's
  // start would be written again and the extents would cover the last block alone.
  TMv3Conversion state;
  int32_t count = 0;
  ConvertRecordsForMv3("SRC.TMP", target, state, count);
  CloseFileChecked(target);
  // Counts the records read from the source, not the fewer ones written.
  EXPECT_EQ(count, 12001);
  const std::vector<TVectorRecord> got = Read("OUT.MV3");
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].type, want[k].type) << k;
    ASSERT_EQ(+got[k].x, +want[k].x) << k;
  }
  // The last record, k = 12000, is a line point, so the extents must take in the final block too.
  EXPECT_EQ(state.extents.maxX, 12000.0f);
  EXPECT_EQ(state.extents.minY, -12000.0f);
}

}  // namespace

}  // namespace zei_exchange_test
