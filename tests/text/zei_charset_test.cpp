// LANG ".ZEI" character sets: the file image and its number fields, the
// renderer and decoder on hand-made element bytes, lying start fields, the
// glyph store of the font export and the conversion into a font.
#include "text/zei_charset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "font_folder.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "imported_font_bytes.h"
#include "model/arcs_to_points.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "support/arc_sampler_settings.h"

namespace zei_charset_test {

namespace {

using TBytes = std::vector<uint8_t>;
using importtest::OpsOf;
using importtest::TFontOp;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// Elements written byte by byte, as the format table lays them out.
TBytes Pt(uint8_t code, int wx, int hx, char pen, int wy, int hy) {
  // The length byte both opens and closes the element. Whole parts take two bytes, low byte first,
  // so 400 becomes 144, 1; hundredths take one byte of their own. A negative number is marked in
  // the hundredths byte by adding 100, so callers pass 150 for -0.5.
  return {10, code, uint8_t(wx & 255), uint8_t(wx >> 8), uint8_t(hx), uint8_t(pen), uint8_t(wy & 255), uint8_t(wy >> 8),
          uint8_t(hy), 10};
}
// Code 2 is an absolute point, code 1 a relative one. With both hundredths at 0 this helper can
// only place points on whole, non-negative coordinates.
TBytes Abs(int wx, char pen, int wy) { return Pt(2, wx, 0, pen, wy, 0); }
TBytes Arc(int wr, int hr, int wa, int ha, int ws, int hs) {
  // The fields are not in a uniform order: the hundredths of the start angle come before its whole
  // degrees, while radius and sweep have theirs behind. The sweep therefore lies at bytes 8 to 10,
  // where the test of the stored arcs reads it.
  return {13, 3, uint8_t(wr & 255), uint8_t(wr >> 8), uint8_t(hr), uint8_t(ha), uint8_t(wa & 255), uint8_t(wa >> 8),
          uint8_t(ws & 255), uint8_t(ws >> 8), uint8_t(hs), 101, 13};
}
TBytes Stroke(int wdx, int hdx, int wdy, int hdy, int wdz, int hdz) {
  // As in the arc, the middle number is turned round: the hundredths of dy sit at byte 5, ahead of
  // its whole part at 6 and 7. dx and dz keep whole before hundredths.
  return {12, 101, uint8_t(wdx), uint8_t(wdx >> 8), uint8_t(hdx), uint8_t(hdy), uint8_t(wdy), uint8_t(wdy >> 8),
          uint8_t(wdz), uint8_t(wdz >> 8), uint8_t(hdz), 12};
}
// Codes 26 and 27 bracket a curve. The absolute points between them are its control points and not
// lines; the position reached before the bracket counts as the first one.
const TBytes kCurveStart = {6, 26, 10, 0, 2, 6};
const TBytes kCurveEnd = {3, 27, 3};

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A ".ZEI" file image of the glyphs by index.
std::string SetFile(const std::map<int, TBytes>& glyphs, const std::map<int, double>& widths = {}) {
  // 627 is 21 bytes of identification plus 101 table entries of 6 bytes. Glyph data begins right
  // behind, and the starts in the table count from there.
  std::string f(627, '\0');
  const char id[] = "ubu 86            20";
  f[0] = 20;
  std::memcpy(&f[1], id, 20);
  TBytes data;
  // Entry 100 belongs to no glyph; its start only closes glyph 99. A glyph runs from its own start
  // to the next one, so two equal starts mean an empty index. With 20 bytes at index 33 alone,
  // starts 0 to 33 are 0 and starts 34 to 100 are 20.
  for (int i = 0; i <= 100; ++i) {
    const uint16_t start = uint16_t(data.size());
    std::memcpy(&f[size_t(21 + 6 * i + 4)], &start, 2);
    if (i < 100 && glyphs.count(i)) data.insert(data.end(), glyphs.at(i).begin(), glyphs.at(i).end());
    if (i < 100 && widths.count(i)) {
      const double w = widths.at(i);
      const uint16_t whole = uint16_t(w);
      // Width 4.5 is stored as hundredths 50 at offset 1 and whole 4 at offset 2. Rounding keeps a
      // product that falls just below a whole hundredth from losing one.
      f[size_t(21 + 6 * i + 1)] = char(std::lround((w - whole) * 100));
      std::memcpy(&f[size_t(21 + 6 * i + 2)], &whole, 2);
    }
  }
  f.append(data.begin(), data.end());
  // One zero byte follows the data, which is why even a set without glyphs measures 628 bytes.
  f.push_back('\0');
  return f;
}

// The tests work on the one global ZeiBuffer and on files in the folder provided by the base
// class. Each test has to fill or reset the buffer itself before it uses it.
class ZeiCharsetTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    // A fixed arc resolution for the renderer's point counts.
    arcs_.Set(10, 4, 80);
  }
  void TearDown() override {
    // The buffer is global and would otherwise carry its glyphs into the next test. The arc
    // settings are put back for the same reason, before the base class cleans up.
    FreeZeiBuffer();
    arcs_.Restore();
    FontFolderTest::TearDown();
  }
  // The image goes through a real file so that the loader's own checks of the starts are
  // exercised. The load result is not looked at here; a failed load shows in the expectations of
  // the caller.
  void Load(const std::string& image) {
    WriteHostFile(Host("SET.ZEI"), image);
    LoadZeiFile("SET.ZEI");
  }
  // Everything but the number of points per curve span stays at the placement's defaults, so the
  // expected coordinates equal those written in the elements.
  std::vector<TVectorRecord> Render(int i, int spanPoints = 4) {
    std::vector<TVectorRecord> out;
    TZeiPlacement p;
    p.spanPoints = spanPoints;
    RenderZeiGlyph(out, i, p, false);
    return out;
  }
  TArcSamplerSettings arcs_;
};

TEST_F(ZeiCharsetTest, AFreshSetSavedIs628BytesAndHasNoGlyph) {
  ResetZeiBuffer();
  ASSERT_TRUE(SaveZeiFile("NEW.ZEI"));
  const std::string f = ReadHostFile(Host("NEW.ZEI"));
  ASSERT_EQ(f.size(), 628u);
  EXPECT_EQ(f.substr(0, 21), std::string("\x14ubu 86            20"));
  // Behind the 21 identification bytes all is zero: every start is 0, so each glyph range is empty
  // and no width is set.
  EXPECT_EQ(f.find_first_not_of('\0', 21), std::string::npos);
  EXPECT_FALSE(ZeiBuffer.allocated) << "the save gives the buffer back";
  LoadZeiFile("NEW.ZEI");
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(ZeiHasGlyph(i)) << i;
}

TEST_F(ZeiCharsetTest, NumberFieldsTruncateButStrokesRound) {
  uint8_t e[16] = {};
  // Records hold floats: 12.345f lies a little above 12.345.
  PutZeiPoint(e, 2, -0.5, double(12.345f), 'A');
  EXPECT_EQ(e[2] | (e[3] << 8), 0);
  EXPECT_EQ(e[4], 150) << "-0.5: whole 0, hundredths 50 + 100";
  EXPECT_EQ(e[5], 'A');
  EXPECT_EQ(e[6] | (e[7] << 8), 12);
  // The hundredths are cut, not rounded: 12.345 gives 1234.5 hundredths, of which 34 remain beside
  // the whole 12. The relative stroke below turns the same value into 35.
  EXPECT_EQ(e[8], 34) << "12.345 truncated in an absolute point";
  EXPECT_EQ(e[9], 10);
  double rx = 0, ry = 0, rz = 0;
  // The last three arguments are the running position, which the call updates. Moving it by the
  // rounded step instead of the exact one keeps it where a reader of the bytes will arrive, so
  // rounding errors do not add up over a chain of strokes.
  PutZei3DStroke(e, 0, double(12.345f), -0.5, rx, ry, rz);
  EXPECT_EQ(e[5], 35) << "12.345 rounded in a relative 3D stroke";
  EXPECT_EQ(e[6] | (e[7] << 8), 12);
  EXPECT_EQ(e[8] | (e[9] << 8), 0);
  EXPECT_EQ(e[10], 150);
  EXPECT_DOUBLE_EQ(ry, 12.35) << "the running position moves by the stored step";
  EXPECT_DOUBLE_EQ(rz, -0.5);
  EXPECT_DOUBLE_EQ(DecodeZeiNumber(0, 150), -0.5);
  EXPECT_DOUBLE_EQ(DecodeZeiNumber(3, 7), 3.07);
  // A float that stands for whole hundredths keeps them.
  PutZeiPoint(e, 2, double(0.29f), double(-1.13f), 'E');
  // 0.29f lies slightly below 0.29, so plain truncation would give 28. The same holds for -1.13f,
  // whose byte 113 is 13 hundredths plus 100 for the sign.
  EXPECT_EQ(e[4], 29);
  EXPECT_EQ(e[8], 113);
}

TEST_F(ZeiCharsetTest, RendererDepthRepeatsAndMoves) {
  Load(SetFile({
      // a stroke down 2, a relative move keeps the depth, an absolute move resets it
      {1, Join({Abs(1, 'A', 0), Stroke(0, 0, 0, 0, 2, 0), Pt(1, 1, 0, 'A', 0, 0), Stroke(1, 0, 0, 0, 0, 0),
                Abs(5, 'A', 0), Stroke(1, 0, 0, 0, 0, 0)})},
      // three equal points, two moves in a row
      {2, Join({Abs(1, 'A', 1), Abs(2, 'E', 2), Abs(2, 'E', 2), Abs(2, 'E', 2), Abs(7, 'A', 7), Abs(8, 'A', 8),
                Abs(9, 'E', 9)})},
  }));
  // Here each of the six elements gives one record. The x values run 1, 1, 2, 3, 5, 6, since the
  // strokes and the relative move add to the position.
  const std::vector<TVectorRecord> a = Render(1);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[1].type, kRec3DPoint);
  // The unary plus passes the assertion a temporary value, so that it does not bind a reference to
  // the record's field itself.
  EXPECT_FLOAT_EQ(+a[1].z, 2.0f);
  EXPECT_EQ(a[2].type, kRecContourStart) << "relative move";
  EXPECT_FLOAT_EQ(+a[2].x, 2.0f);
  EXPECT_FLOAT_EQ(+a[3].x, 3.0f);
  EXPECT_FLOAT_EQ(+a[3].z, 2.0f) << "the relative move kept the depth";
  EXPECT_EQ(a[4].type, kRecContourStart);
  EXPECT_EQ(a[5].type, kRec3DPoint);
  EXPECT_FLOAT_EQ(+a[5].x, 6.0f);
  EXPECT_FLOAT_EQ(+a[5].z, 0.0f) << "the absolute move reset it";

  const std::vector<TVectorRecord> b = Render(2);
  // Seven elements shrink to four records: the two repeats of (2, 2) are dropped, and the move to
  // (7, 7) gives way to the one that follows it.
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].type, kRecContourStart);
  EXPECT_FLOAT_EQ(+b[0].x, 1.0f) << "the glyph's first move replaces the start move";
  EXPECT_EQ(b[1].type, kRecLinePoint);
  EXPECT_EQ(b[2].type, kRecContourStart);
  EXPECT_FLOAT_EQ(+b[2].x, 8.0f) << "two moves give the second";
  EXPECT_FLOAT_EQ(+b[3].x, 9.0f);
}

TEST_F(ZeiCharsetTest, AFivePointCurveDrawsP0P2P3) {
  // P0 is the move to (0, 0) ahead of the curve start; P1 to P4 are the four points inside the
  // bracket. The second set below lacks P4 and so stays one short of the five that a curve needs.
  Load(SetFile({{3, Join({Abs(0, 'A', 0), kCurveStart, Abs(1, 'E', 1), Abs(2, 'E', 0), Abs(4, 'E', 1),
                          Abs(6, 'E', 3), kCurveEnd, Abs(9, 'E', 9)})}}));
  const std::vector<TVectorRecord> r = Render(3, 4);
  // the move to P0, 4 points to P2, 4 to P3, then the line after the curve
  ASSERT_EQ(r.size(), 10u);
  EXPECT_FLOAT_EQ(+r[0].x, 0.0f);
  EXPECT_FLOAT_EQ(+r[4].x, 2.0f);
  EXPECT_FLOAT_EQ(+r[4].y, 0.0f);
  EXPECT_FLOAT_EQ(+r[8].x, 4.0f);
  EXPECT_FLOAT_EQ(+r[8].y, 1.0f);
  for (const TVectorRecord& q : r) EXPECT_FALSE(q.x == 6.0f && q.y == 3.0f) << "P4 only sets the end direction";
  for (const TVectorRecord& q : r) EXPECT_FALSE(q.x == 1.0f && q.y == 1.0f) << "P1 only sets the start direction";
  // The start leaves P0 towards P1.
  EXPECT_GT(+r[1].y, 0.0f);
  EXPECT_FLOAT_EQ(+r[9].x, 9.0f);
  // Four curve points draw nothing; the line goes on from the last one.
  Load(SetFile({{3, Join({Abs(0, 'A', 0), kCurveStart, Abs(1, 'E', 1), Abs(2, 'E', 0), Abs(4, 'E', 1), kCurveEnd,
                          Abs(9, 'E', 9)})}}));
  // Only the move and the line to (9, 9) are left, so a curve that is too short adds no points of
  // its own.
  EXPECT_EQ(Render(3).size(), 2u);
}

TEST_F(ZeiCharsetTest, ArcsRenderAsPointsOnTheirCircle) {
  // radius 2, start 0, sweep 90: centre (-2, 0) from the origin, end (-2, 2)
  Load(SetFile({{4, Join({Abs(0, 'A', 0), Arc(2, 0, 0, 0, 90, 0)})}}));
  const std::vector<TVectorRecord> r = Render(4);
  // More than three records prove that the arc was split into points. The circle check then starts
  // at 1, because record 0 is the move.
  ASSERT_GT(r.size(), 3u);
  for (size_t k = 1; k < r.size(); ++k) EXPECT_NEAR(std::hypot(r[k].x + 2.0, r[k].y), 2.0, 1e-5);
  EXPECT_NEAR(r.back().x, -2.0, 1e-5);
  EXPECT_NEAR(r.back().y, 2.0, 1e-5);
}

TEST_F(ZeiCharsetTest, DecoderRecordsCirclesRectanglesAndTrailingMoves) {
  // The circle has radius 2.50 around (5, 5). The two rectangles are 4 wide and 2 high around the
  // same centre, so they span x 3 to 7 and y 4 to 6; they differ only in the letter that sets the
  // direction.
  Load(SetFile({
      {50, Abs(3, 'A', 3)},
      {21, Join({Abs(5, 'A', 5), TBytes{5, 21, 2, 0, 50}})},
      {22, Join({Abs(5, 'A', 5), TBytes{11, 22, 4, 0, 0, 0, 2, 0, 0, 'i', 11}})},
      {23, Join({Abs(5, 'A', 5), TBytes{11, 22, 4, 0, 0, 0, 2, 0, 0, 'a', 11}})},
      {24, Join({Abs(1, 'A', 1), Abs(2, 'E', 2), TBytes{4, 99, 0, 4}, Abs(3, 'E', 3)})},
  }));
  // One error byte serves all the decodes, so the check for 0 has to come before glyph 24, whose
  // code 99 is unknown, is decoded.
  uint8_t error = 0;
  EXPECT_TRUE(DecodeZeiGlyph(50, error).empty()) << "only a move: an empty glyph";
  const std::vector<TVectorRecord> c = DecodeZeiGlyph(21, error);
  ASSERT_EQ(c.size(), 2u) << "the move to the circle, the arc; the move back is trailing";
  EXPECT_EQ(c[0].type, kRecContourStart);
  // The decoder starts the circle at angle 0, one radius right of the centre: 5 + 2.5 = 7.5. The
  // arc record carries the radius in x and the sweep in radians in z, here a full turn.
  EXPECT_FLOAT_EQ(+c[0].x, 7.5f);
  EXPECT_FLOAT_EQ(+c[0].y, 5.0f);
  EXPECT_EQ(c[1].type, kRecArc);
  EXPECT_FLOAT_EQ(+c[1].x, 2.5f);
  EXPECT_FLOAT_EQ(+c[1].z, float(kTwoPi));
  struct TCase {
    int index;
    // With 'i' the outline goes from (3, 4) to (3, 6) first, with 'a' to (7, 4) first. Both close
    // on the corner they started from, hence five points for four corners.
    float corners[5][2];
  } cases[] = {{22, {{3, 4}, {3, 6}, {7, 6}, {7, 4}, {3, 4}}}, {23, {{3, 4}, {7, 4}, {7, 6}, {3, 6}, {3, 4}}}};
  for (const TCase& k : cases) {
    const std::vector<TVectorRecord> r = DecodeZeiGlyph(k.index, error);
    ASSERT_EQ(r.size(), 5u) << k.index;  // the move to the centre replaced; the move back trailing
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(r[size_t(j)].type, j == 0 ? kRecContourStart : kRecLinePoint);
      EXPECT_FLOAT_EQ(+r[size_t(j)].x, k.corners[j][0]) << k.index << " corner " << j;
      EXPECT_FLOAT_EQ(+r[size_t(j)].y, k.corners[j][1]) << k.index << " corner " << j;
    }
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(DecodeZeiGlyph(24, error).size(), 2u) << "an unknown code ends the glyph";
  EXPECT_EQ(error, 1);
}

TEST_F(ZeiCharsetTest, LyingStartsGiveNoGlyphAndTheSaveStaysInItsBuffer) {
  std::string f = SetFile({{0, Abs(1, 'E', 1)}, {1, Abs(2, 'E', 2)}, {2, Abs(3, 'E', 3)}});
  // Overwrites the start in table entry i and leaves the data alone, so the table contradicts the
  // bytes behind it.
  auto setStart = [&f](int i, uint16_t v) { std::memcpy(&f[size_t(21 + 6 * i + 4)], &v, 2); };
  setStart(2, 5);  // index 1 runs backwards; everything after it is not trusted
  Load(f);
  EXPECT_TRUE(ZeiHasGlyph(0));
  EXPECT_FALSE(ZeiHasGlyph(1));
  // Taken by itself, index 2 would run forward from 5 to 30. It is refused all the same because
  // the start before it was already wrong.
  EXPECT_FALSE(ZeiHasGlyph(2));
  std::string g = SetFile({{0, Abs(1, 'E', 1)}});
  // The start of index 1 is also the end of index 0, so this makes index 0 reach beyond the data
  // although its own start of 0 is right.
  std::memcpy(&g[size_t(21 + 6 * 1 + 4)], "\xFF\xFF", 2);  // past the bytes read
  Load(g);
  EXPECT_FALSE(ZeiHasGlyph(0));
  std::vector<TVectorRecord> out;
  RenderZeiGlyph(out, 0, TZeiPlacement{}, false);
  EXPECT_TRUE(out.empty());
  // start(100) of 65535: the save writes the whole buffer and no byte more.
  std::memcpy(&g[size_t(21 + 6 * 100 + 4)], "\xFF\xFF", 2);
  Load(g);
  ASSERT_TRUE(SaveZeiFile("OUT.ZEI"));
  EXPECT_EQ(ReadHostFile(Host("OUT.ZEI")).size(), size_t(kZeiBufferSize));
  // A cut element ends the glyph where the glyph ends.
  Load(SetFile({{0, Join({Abs(1, 'E', 1), TBytes{10, 2, 1}})}}));
  uint8_t error = 0;
  EXPECT_EQ(DecodeZeiGlyph(0, error).size(), 1u);
  EXPECT_EQ(error, 1);
}

TEST_F(ZeiCharsetTest, StoredArcsAreShortenedByATenthOfAMillimetre) {
  // The cut is 0.1 / radius in radians. At radius 100 that is 0.057 degrees, so 90 becomes 89.94.
  // At radius 50 it is 0.115, so -180 becomes -179.88, written as 179 and 188. At radius 1 the cut
  // would be 5.7 degrees, more than the whole sweep, and the arc keeps its -0.03.
  struct TCase {
    float radius, sweepDegrees;
    int whole, hundredths;
  } cases[] = {{100, 90, 89, 94}, {1, -0.03f, 0, 103}, {50, -180, 179, 188}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.radius);
    ResetZeiBuffer();
    int result = -1;
    StoreZeiGlyphFromRecords({{kRecContourStart, 0, 0, 0}, {kRecArc, c.radius, 0, float(c.sweepDegrees * kDegree)}}, 7,
                             result);
    EXPECT_EQ(result, 0);
    int32_t from = 0, to = 0;
    ASSERT_TRUE(GetZeiGlyphRange(7, from, to));
    // 10 bytes for the move and 13 for the arc.
    ASSERT_EQ(to - from, 23);
    // The range counts from the start of the data area, so the 627 bytes of header and table are
    // added, and 10 more to step over the move.
    const uint8_t* arc = ZeiBuffer.bytes.data() + 627 + from + 10;
    EXPECT_EQ(arc[1], 3);
    EXPECT_EQ(arc[8] | (arc[9] << 8), c.whole);
    EXPECT_EQ(arc[10], c.hundredths);
    EXPECT_EQ(GetZeiStart(100), 23) << "the starts behind the glyph moved";
  }
}

TEST_F(ZeiCharsetTest, StoringKeepsTheGlyphsAroundAndStopsWhenFull) {
  ResetZeiBuffer();
  int result = -1;
  StoreZeiGlyphFromRecords({{kRecContourStart, 1, 1, 0}, {kRecLinePoint, 2, 2, 0}}, 40, result);
  // Index 10 is stored after index 40 on purpose: its data has to be inserted in front, which
  // shifts the bytes of index 40 and every start behind index 10.
  StoreZeiGlyphFromRecords({{kRecContourStart, 3, 3, 0}}, 10, result);
  StoreZeiGlyphFromRecords({{kRecSplineStartEnd, 1, 0, 0}, {kRecSplinePoint, 2, 0, 0}, {kRecSplineStartEnd, 3, 0, 0}}, 60,
                           result);
  EXPECT_EQ(result, 0);
  uint8_t error = 0;
  const std::vector<TVectorRecord> a = DecodeZeiGlyph(40, error);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_FLOAT_EQ(+a[1].x, 2.0f) << "index 40 moved behind index 10 whole";
  const std::vector<TVectorRecord> s = DecodeZeiGlyph(60, error);
  // The set holds the spline as points inside a curve bracket. Decoding drops the bracket and
  // gives the outer points their start and end type again, so three records go in and three come
  // out.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].type, kRecSplineStartEnd);
  EXPECT_EQ(s[1].type, kRecSplinePoint);
  EXPECT_EQ(s[2].type, kRecSplineStartEnd);
  EXPECT_EQ(error, 0);
  // Curve pieces (25, 26) cannot be held: result 4, the rest stored.
  StoreZeiGlyphFromRecords({{kRecContourStart, 0, 0, 0}, {kRecCurvePieceEnd, 1, 1, 0}, {kRecLinePoint, 5, 5, 0}}, 70,
                           result);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(DecodeZeiGlyph(70, error).size(), 2u);
  // A glyph too large for the data area: result 2, nothing past it.
  std::vector<TVectorRecord> many(6000, TVectorRecord{kRecLinePoint, 1, 1, 0});
  // Neighbouring points differ, so the size needed does not hang on how repeated points are
  // treated.
  for (size_t k = 0; k < many.size(); ++k) many[k].x = float(k % 300);
  StoreZeiGlyphFromRecords(many, 20, result);
  EXPECT_EQ(result, 2);
  EXPECT_LE(GetZeiStart(100), kZeiDataArea);
  EXPECT_EQ(DecodeZeiGlyph(40, error).size(), 2u) << "the glyphs behind survive";
  FreeZeiBuffer();
  // Without a buffer the store reports 3, even when there are no records to put in.
  StoreZeiGlyphFromRecords({}, 1, result);
  EXPECT_EQ(result, 3);
}

TEST_F(ZeiCharsetTest, IndexesAndCodesMapBothWays) {
  // The loop stops before 99 because that index shares code 32 with index 0, and the way back from
  // a code can give only one index.
  for (int i = 0; i < 99; ++i) EXPECT_EQ(ZeiIndexOfCode(ZeiCodeOfIndex(i)), i) << i;
  EXPECT_EQ(ZeiIndexOfCode(32), 0) << "index 99 repeats the blank";
  struct {
    int index, code;
  } cases[] = {{3, 156}, {28, '['}, {30, ']'}, {33, 'A'}, {59, 142}, {60, 153}, {61, 154}, {91, 132},
               {92, 148}, {93, 129}, {94, 225}, {98, 143}};
  for (const auto& c : cases) EXPECT_EQ(ZeiCodeOfIndex(c.index), c.code) << c.index;
  // A code that no index stands for gives -1, so callers must check the result before using it as
  // an index.
  EXPECT_EQ(ZeiIndexOfCode('<'), -1);
}

TEST_F(ZeiCharsetTest, ASetBecomesAFontAtItsCodes) {
  Load(SetFile({{33, Join({Abs(2, 'A', 0), Abs(3, 'E', 5)})},
                {59, Join({Abs(0, 'A', 0), Arc(1, 0, 0, 0, 180, 0)})},
                {50, Abs(3, 'A', 3)},
                {96, Join({Abs(0, 'A', 0), Abs(1, 'E', 1)})},
                {10, Abs(400, 'E', 0)}},
               {{33, 4.5}, {59, 2.25}}));
  // With true as the last argument the set is read from the named file. The conversion gives the
  // buffer back when it is done, as the next check shows.
  ASSERT_TRUE(ConvertZeiToHze("SET.HZE", "SET.ZEI", true));
  EXPECT_FALSE(ZeiBuffer.allocated);
  const std::string font = ReadHostFile(Host("SET.HZE"));
  const std::vector<TFontOp> a = OpsOf(font, 'A');
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], importtest::Op(11, 0, 0)) << "aligned left";
  // Font coordinates are hundredths. The glyph ran from (2, 0) to (3, 5); shifted left by 2 it
  // ends at (1, 5), which is 100, 500. The width of 4.5 becomes 450 and is not reduced by the
  // shift.
  EXPECT_EQ(a[1], importtest::Op(10, 100, 500));
  EXPECT_EQ(importtest::HeaderOf(font).glyphs['A' - 32].width, 450);
  const std::vector<TFontOp> ae = OpsOf(font, 142);
  ASSERT_EQ(ae.size(), 2u) << "index 59 is the A with diaeresis";
  EXPECT_EQ(ae[1].op, 13);
  EXPECT_FLOAT_EQ(ae[1].f[2], float(kPi));
  EXPECT_FALSE(OpsOf(font, 146).empty()) << "index 96";
  EXPECT_TRUE(OpsOf(font, 'R').empty()) << "index 50 held only a move";
  EXPECT_TRUE(OpsOf(font, '[').empty());
  const std::vector<TFontOp> far = OpsOf(font, '*');
  ASSERT_EQ(far.size(), 1u);
  // 400 units would be 40000 hundredths, more than a 16-bit coordinate can hold. The value stops
  // at the largest one instead of wrapping to a negative number, and the transcript reports it.
  EXPECT_EQ(+far[0].x, 32767) << "400 units held at the bound";
  const std::string transcript = ReadHostFile(Host("transcript.txt"));
  EXPECT_NE(transcript.find("Bereichs"), std::string::npos) << transcript;
}

TEST_F(ZeiCharsetTest, AnUnknownElementStillWritesTheFont) {
  Load(SetFile({{33, Join({Abs(2, 'A', 0), TBytes{4, 77, 0, 4}})}, {34, Join({Abs(0, 'A', 0), Abs(1, 'E', 1)})}}));
  // BAD.ZEI is not written by this test: with false the conversion takes the set that Load left in
  // the buffer. It still returns true, so only the transcript tells of the faulty glyph.
  ASSERT_TRUE(ConvertZeiToHze("BAD.HZE", "BAD.ZEI", false));
  const std::string font = ReadHostFile(Host("BAD.HZE"));
  EXPECT_EQ(OpsOf(font, 'B').size(), 2u) << "the glyphs after the faulty one are converted";
  EXPECT_NE(ReadHostFile(Host("transcript.txt")).find("Fehler im Zeichensatz!"), std::string::npos);
}

}  // namespace

}  // namespace zei_charset_test

namespace zei_charset_test {

namespace {

// The font road: a font exported as a set and the set imported again.
class ZeiFontRoadTest : public ZeiCharsetTest {
 protected:
  std::vector<TVectorRecord> Glyph(const std::string& font, int code) {
    // The glyph functions work on the one loaded font, so the previous font goes first. The
    // records are returned as a separate vector and stay valid when the next call loads another
    // font; a code without a glyph gives an empty one.
    FreeLoadedFont();
    LoadFontFile(font);
    if (!HasGlyph(code)) return {};
    DecodeGlyphToVectorFile("G.TMP", code);
    return Read("G.TMP");
  }
};

TEST_F(ZeiFontRoadTest, TheShippedFontComesBackWithItsShapesAtItsCodes) {
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Host("G1500010.HZE"));
  ASSERT_EQ(WriteFontAsLangZei("G1500010.HZE", "G15.ZEI"), 0);
  ASSERT_TRUE(LoadZeiFile("G15.ZEI"));
  ASSERT_TRUE(ConvertZeiToHze("G15.HZE", "G15.ZEI", true));
  int compared = 0;
  for (int i = 0; i < 99; ++i) {
    const int code = ZeiCodeOfIndex(i);
    const std::vector<TVectorRecord> want = Glyph("G1500010.HZE", code), got = Glyph("G15.HZE", code);
    SCOPED_TRACE(code);
    // This also compares the empty codes: a glyph missing in the shipped font must be missing in
    // the imported one.
    ASSERT_EQ(got.size(), want.size());
    if (want.empty()) continue;
    ++compared;
    // The import sets the glyph's left edge at x = 0: one shift for all.
    const double shift = want[0].x - got[0].x;
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(got[k].type, want[k].type) << k;
      if (want[k].type == kRecArc) {
        // One hundredth may be lost in the set's number fields; the extra 0.001 leaves room for
        // float error. A radius is a length, so the shift is not applied to it.
        EXPECT_NEAR(got[k].x, want[k].x, 0.011) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 0.011 * kDegree) << k;
        // shortened by the angle of 0.1 mm, and its hundredths
        EXPECT_NEAR(got[k].z, want[k].z, 0.1 / std::max(0.1f, want[k].x) + 0.011 * kDegree) << k;
      } else {
        EXPECT_NEAR(got[k].x + shift, want[k].x, 0.011) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 0.011) << k;
      }
    }
    FreeLoadedFont();
    LoadFontFile("G1500010.HZE");
    // The width has to be read before the other font is loaded, because the call looks at the font
    // loaded at that moment.
    const double width = GetGlyphWidth(code);
    FreeLoadedFont();
    LoadFontFile("G15.HZE");
    EXPECT_NEAR(GetGlyphWidth(code), width, 0.011);
  }
  // Without this count the loop would also pass if both fonts were empty at all the codes.
  EXPECT_GT(compared, 80) << "the letters, digits and umlauts made the road";
}

// A font with an outline glyph (curve pieces 25, 26) at 'B'.
std::string OutlineFont() {
  TFontHeader h;
  BuildDefaultFontHeader(h);
  std::string code;
  // Each operation takes five bytes: the code and two 16-bit coordinates in hundredths.
  auto op = [&code](uint8_t o, int16_t x, int16_t y) {
    code.push_back(char(o));
    code.append(reinterpret_cast<const char*>(&x), 2);
    code.append(reinterpret_cast<const char*>(&y), 2);
  };
  // As in the set, the last entry, 256, only marks the end of the code and has no width. 'A'
  // starts at 0, 'B' at 10, 'C' at 30, and everything behind 'C' at 40.
  for (int c = 32; c <= 256; ++c) {
    h.glyphs[c - 32].start = int32_t(code.size());
    h.glyphs[c - 32].width = c < 256 ? 500 : 0;
    if (c == 'A' || c == 'C') {
      op(11, 0, 0);
      op(10, 300, 700);
    } else if (c == 'B') {
      op(11, 0, 0);
      op(10, 100, 0);
      op(25, 200, 300);
      op(26, 300, 0);
    }
  }
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + code;
}

TEST_F(ZeiFontRoadTest, AnOutlineFontStopsAtItsFirstOutlineGlyph) {
  WriteHostFile(Host("OUTLINE.HZE"), OutlineFont());
  // The 4 is the store's result for records that a set cannot hold, passed on by the export.
  EXPECT_EQ(WriteFontAsLangZei("OUTLINE.HZE", "OUT.ZEI"), 4);
  EXPECT_NE(ReadHostFile(Host("transcript.txt")).find("Zeichen enth"), std::string::npos);
  ASSERT_TRUE(LoadZeiFile("OUT.ZEI"));
  EXPECT_TRUE(ZeiHasGlyph(33)) << "A, before it";
  uint8_t error = 0;
  // The move and the line are left; operations 25 and 26 are dropped. The width was still written:
  // 500 hundredths are 5.0.
  EXPECT_EQ(DecodeZeiGlyph(34, error).size(), 2u) << "B without its curve records";
  EXPECT_DOUBLE_EQ(GetZeiWidth(34), 5.0);
  // 'C' is drawn just like 'A' in the font, so its absence shows that the export stopped at 'B'
  // and did not merely skip it.
  EXPECT_FALSE(ZeiHasGlyph(35)) << "nothing after it";
  EXPECT_EQ(ReadHostFile(Host("VekAR3.TMP")).size(), 0u);
}

}  // namespace

}  // namespace zei_charset_test
