// Glyphs rendered into records and text lines laid out glyph by glyph.
#include "text/glyph_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"
#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/text_job.h"
#include "support/record_folder.h"
#include "text/font_file.h"
#include "text/kerning.h"
#include "text/text_placement.h"

namespace glyph_render_test {

namespace {

using torvtest::WriteHostFile;
using texttest::RawBytes;

std::string ShortOp(uint8_t op, double x, double y) {
  const int16_t sx = static_cast<int16_t>(std::lround(x * 100)), sy = static_cast<int16_t>(std::lround(y * 100));
  return std::string(1, static_cast<char>(op)) + RawBytes(&sx, 2) + RawBytes(&sy, 2);
}
std::string ArcOp(float r, float a, float s) {
  return std::string(1, '\x0d') + RawBytes(&r, 4) + RawBytes(&a, 4) + RawBytes(&s, 4);
}

struct TPoint {
  uint8_t type;
  double x, y;
};

// Writes a font with the glyphs and widths (glyph units) and loads it.
void LoadTestFont(const std::map<int, std::string>& glyphs, const std::map<int, double>& widths) {
  BuildDefaultFontHeader();
  WriteHostFile("TEST.HZE", texttest::FontBytes(FontHeader, glyphs, [&](int ch, uint16_t& width) {
                  auto w = widths.find(ch);
                  if (w != widths.end()) width = static_cast<uint16_t>(std::lround(w->second * 100));
                }));
  FreeLoadedFont();
  LoadFontFile("TEST.HZE");
  ASSERT_EQ("TEST.HZE", CachedFontName);
}

class GlyphRenderTest : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    InitFontCache();
    savedResolution_ = ArcResolution;
    savedPerRadian_ = ArcPointsPerRadian;
    savedStep_ = ArcStepAngle;
    ArcResolution = 4;
    SetArcPointLimits(4);
  }
  void TearDown() override {
    ArcResolution = savedResolution_;
    ArcPointsPerRadian = savedPerRadian_;
    ArcStepAngle = savedStep_;
    FreeLoadedFont();
    RecordFolderTest::TearDown();
  }
  // Renders into a fresh record file and returns its records.
  template <typename F>
  std::vector<TPoint> Capture(F render) {
    int slot = 0;
    OpenDataFileSlot("OUT.TMP", 2, slot, 2);
    EXPECT_NE(0, slot);
    render(slot);
    CloseDataFileSlot(slot);
    std::vector<TPoint> points;
    for (const TVectorRecord& r : Read("OUT.TMP")) points.push_back({r.type, r.x, r.y});
    return points;
  }
  std::vector<TPoint> Render(TGlyphPlacement p) {
    return Capture([&](int slot) {
      p.slot = static_cast<uint16_t>(slot);
      RenderGlyphToVectors(p);
    });
  }
  uint8_t savedResolution_ = 0;
  float savedPerRadian_ = 0, savedStep_ = 0;
};

TGlyphPlacement Plain(int code, float height = 1, float x = 0, float y = 0) {
  TGlyphPlacement p;
  p.code = static_cast<uint16_t>(code);
  p.height = height;
  p.width = 1;
  p.x = x;
  p.y = y;
  return p;
}

void ExpectPoints(const std::vector<TPoint>& want, const std::vector<TPoint>& got, double tol = 1e-5) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, got[i].type) << i;
    EXPECT_NEAR(want[i].x, got[i].x, tol) << i;
    EXPECT_NEAR(want[i].y, got[i].y, tol) << i;
  }
}

TEST_F(GlyphRenderTest, LineAtHeightAndOrigin) {
  LoadTestFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 10, 0)}}, {{'A', 10}});
  ExpectPoints({{11, 5, 5}, {10, 25, 5}}, Render(Plain('A', 2, 5, 5)));
  EXPECT_TRUE(Render(Plain('B')).empty());
  EXPECT_TRUE(Render(Plain(31)).empty());
}

TEST_F(GlyphRenderTest, SlantShearAndRotation) {
  struct TCase {
    const char* what;
    double gx, gy;
    float slant, shear, angle, width;
    double x, y;
  };
  const TCase cases[] = {
      {"slant", 0, 10, 1, 0, 0, 1, 10, 10},
      {"shear", 10, 0, 0, 1, 0, 1, 10, 10},
      {"quarter turn", 10, 0, 0, 0, float(M_PI / 2), 1, 0, 10},
      {"width factor", 3, 4, 0, 0, 0, 2, 6, 4},
  };
  for (const TCase& c : cases) {
    LoadTestFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, c.gx, c.gy)}}, {{'A', 10}});
    TGlyphPlacement p = Plain('A');
    p.slant = c.slant;
    p.shear = c.shear;
    p.angle = c.angle;
    p.width = c.width;
    const auto points = Render(p);
    ASSERT_EQ(2u, points.size()) << c.what;
    EXPECT_NEAR(c.x, points[1].x, 1e-5) << c.what;
    EXPECT_NEAR(c.y, points[1].y, 1e-5) << c.what;
  }
}

TEST_F(GlyphRenderTest, CentredGlyphTurnsAboutItsStart) {
  LoadTestFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 1, 0)}}, {{'A', 4}});
  TGlyphPlacement p = Plain('A', 2, 7, 3);
  p.centred = 1;
  p.angle = float(M_PI / 2);
  const auto points = Render(p);
  ExpectPoints({{11, 7, 3}, {10, 7, 5}}, points);
}

TEST_F(GlyphRenderTest, ArcEndingNearItsContourStartClosesExactly) {
  for (double gap : {0.005, 0.05}) {
    // A circle of radius 1 from (0, 0) about (1, 0), short of a full turn by gap.
    const double sweep = 2 * M_PI - gap;
    LoadTestFont({{'O', ShortOp(11, 0, 0) + ArcOp(1, float(M_PI), float(sweep))}}, {{'O', 2}});
    const auto points = Render(Plain('O'));
    ASSERT_GE(points.size(), 3u);
    const TPoint last = points.back();
    if (gap < 0.02) {
      EXPECT_EQ(0.0, last.x);
      EXPECT_EQ(0.0, last.y);
    } else {
      EXPECT_GT(std::hypot(last.x, last.y), 0.04);
    }
    for (size_t i = 1; i < points.size(); ++i) {
      EXPECT_NEAR(1.0, std::hypot(points[i].x - 1, points[i].y), 1e-4) << gap << " " << i;
    }
  }
}

TEST_F(GlyphRenderTest, MovesLayerRecordsAndCurves) {
  struct TCase {
    const char* what;
    std::string code;
    std::vector<TPoint> points;
  };
  const TCase cases[] = {
      {"move alone", ShortOp(11, 1, 1), {}},
      {"two moves", ShortOp(11, 1, 1) + ShortOp(11, 2, 2) + ShortOp(10, 3, 3), {{11, 14, 14}, {10, 16, 16}}},
      {"layer record", ShortOp(11, 0, 0) + ShortOp(10, 1, 0) + ShortOp(128, 5, 7) + ShortOp(10, 2, 0),
       {{11, 10, 10}, {10, 12, 10}, {128, 5, 7}, {10, 14, 10}}},
      {"unknown operation ends the glyph", ShortOp(11, 0, 0) + ShortOp(10, 1, 0) + "\x05" + ShortOp(10, 2, 0),
       {{11, 10, 10}, {10, 12, 10}}},
      {"Bezier", ShortOp(11, 0, 0) + ShortOp(14, 0, 1) + ShortOp(15, 1, 1) + ShortOp(16, 1, 0),
       {{11, 10, 10}, {10, 10 + 2 * 0.15625, 10 + 2 * 0.5625}, {10, 11, 11.5}, {10, 10 + 2 * 0.84375, 10 + 2 * 0.5625},
        {10, 12, 10}}},
      {"curve piece", ShortOp(11, 0, 0) + ShortOp(25, 1, 1) + ShortOp(26, 2, 0),
       {{11, 10, 10}, {10, 11, 10.75}, {10, 12, 11}, {10, 13, 10.75}, {10, 14, 10}}},
  };
  for (const TCase& c : cases) {
    LoadTestFont({{'A', c.code}}, {{'A', 3}});
    SCOPED_TRACE(c.what);
    ExpectPoints(c.points, Render(Plain('A', 2, 10, 10)));
  }
}

TEST_F(GlyphRenderTest, SplineRunsThroughItsPoints) {
  LoadTestFont({{'S', ShortOp(11, 0, 0) + ShortOp(17, -1, 0) + ShortOp(18, 1, 1) + ShortOp(18, 2, 0) +
                          ShortOp(18, 3, 1) + ShortOp(17, 4, 1) + ShortOp(10, 5, 5)}},
               {{'S', 5}});
  const auto points = Render(Plain('S'));
  // The move, three spans of four points and the closing line.
  ASSERT_EQ(1u + 3 * 4 + 1, points.size());
  ExpectPoints({{11, 0, 0}}, {points[0]});
  ExpectPoints({{10, 1, 1}, {10, 2, 0}, {10, 3, 1}, {10, 5, 5}}, {points[4], points[8], points[12], points[13]});
  // The first boundary point gives the direction out of the start: towards (-1, 0).
  EXPECT_LT(points[1].x, 0.0);
}

// Strokes the screen hooks were given, as text.
std::string gDrawn;

// A run that replays glyphs gives the records and screen strokes that
// rendering each glyph anew gives, for every kind of operation and
// placement; a glyph the font lacks stays nothing, and a changed curve
// setting is not served from strokes sampled under the old one.
TEST_F(GlyphRenderTest, AReplayedGlyphGivesWhatRenderingItAnewGives) {
  LoadTestFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 1, 0) + ArcOp(1, float(M_PI), 2.0f) + ShortOp(14, 0, 1) +
                          ShortOp(15, 1, 1) + ShortOp(16, 1, 0) + ShortOp(128, 5, 7) + ShortOp(25, 1, 1) +
                          ShortOp(26, 2, 0) + ShortOp(17, -1, 0) + ShortOp(18, 1, 1) + ShortOp(18, 2, 0) +
                          ShortOp(17, 4, 1) + ShortOp(11, 3, 3) + ShortOp(10, 4, 4)}},
               {{'A', 5}});
  std::vector<TGlyphPlacement> placements = {Plain('A', 2, 10, 10), Plain('A', 3, -4, 7), Plain('B', 2, 1, 1)};
  TGlyphPlacement turned = Plain('A', 1.5f, 2, 3);
  turned.slant = 0.3f;
  turned.shear = -0.2f;
  turned.angle = 0.7f;
  turned.centred = 1;
  turned.draw = 1;
  placements.push_back(turned);
  const auto savedMove = GlyphMoveToHook;
  const auto savedLine = GlyphLineToHook;
  GlyphMoveToHook = [](float x, float y) { gDrawn += "M" + std::to_string(x) + "," + std::to_string(y) + " "; };
  GlyphLineToHook = [](float x, float y) { gDrawn += "L" + std::to_string(x) + "," + std::to_string(y) + " "; };
  auto renderAll = [&](const std::vector<TGlyphPlacement>& list) {
    gDrawn.clear();
    std::string bytes;
    for (const TGlyphPlacement& p : list)
      for (const TPoint& pt : Render(p)) bytes += RawBytes(&pt.type, 1) + RawBytes(&pt.x, 8) + RawBytes(&pt.y, 8);
    return bytes + "|" + gDrawn;
  };
  const std::string anew = renderAll(placements);
  ASSERT_GT(anew.size(), 20u * 17);
  ASSERT_NE(gDrawn.find('L'), std::string::npos);
  BeginGlyphReplay();
  const std::string first = renderAll(placements), replayed = renderAll(placements);
  ArcResolution = 9;
  SetArcPointLimits(9);
  const std::string finer = renderAll(placements);
  EndGlyphReplay();
  const std::string finerAnew = renderAll(placements);
  GlyphMoveToHook = savedMove;
  GlyphLineToHook = savedLine;
  EXPECT_EQ(first, anew);
  EXPECT_EQ(replayed, anew);
  EXPECT_EQ(finer, finerAnew);
  EXPECT_NE(finer, anew);
}

// --- text lines --------------------------------------------------------------------------------

struct TLine {
  uint8_t head[kTextJobHeadBytes] = {};
  uint8_t params[160] = {};
  uint8_t placement[kTextPlacementBytes] = {};
  void Real(uint8_t* record, int offset, float v) { std::memcpy(record + offset, &v, 4); }
  TLine(const std::string& text, float height) {
    Real(head, 37, 150);
    Real(head, 41, 75);
    Real(head, 45, 50);
    Real(head, 49, 50);
    Real(head, 53, 150);
    Real(head, 57, 10);
    Real(head, 61, 1);
    Real(head, 73, 10);
    params[8] = 8;
    std::memcpy(params + 9, "TEST.HZE", 8);
    params[21] = 'K';
    Real(params, 22, height);
    params[26] = 'V';
    Real(params, 27, 1);
    Real(params, 31, 100);
    Real(params, 39, 0);
    params[52] = 'P';
    params[57] = static_cast<uint8_t>(text.size());
    std::memcpy(params + 58, text.data(), text.size());
  }
};

class TextLineTest : public GlyphRenderTest {
 protected:
  void SetUp() override {
    GlyphRenderTest::SetUp();
    // 'A' and 'V' are one stroke each at their left edge; 'I' a stroke in its middle.
    LoadTestFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 0, 10)},
                  {'V', ShortOp(11, 0, 0) + ShortOp(10, 0, 10)},
                  {'I', ShortOp(11, 1, 0) + ShortOp(10, 1, 10)}},
                 {{'A', 6}, {'V', 6}, {'I', 2}, {' ', 3}});
  }
  std::vector<TPoint> Lay(TLine& line) {
    TTextJobHead head;
    TTextParams params;
    TTextPlacement placement;
    std::memcpy(&head, line.head, sizeof head);
    std::memcpy(&params, line.params, sizeof params);
    std::memcpy(&placement, line.placement, sizeof placement);
    return Capture([&](int slot) { LayOutTextLineGlyphs(head, params, placement, slot); });
  }
};

TEST_F(TextLineTest, KerningMovesTheRightCharacter) {
  // A formatting code between the pair does not stop the kerning; code 1, a
  // character without a glyph, ends the pair (A kerns with nothing).
  const struct {
    const char* text;
    bool kerns;
  } cases[] = {{"AV", true}, {"A\x13\x13V", true}, {"A\x04\x04V", true}, {"A\x01V", false}};
  for (int value : {0, 20, -20}) {
    SetSimplePairKerning('A', 'V', value);
    for (const auto& c : cases) {
      TLine line(c.text, 20);  // H = 2
      line.Real(line.params, 39, 0.5f);
      const auto points = Lay(line);
      ASSERT_EQ(4u, points.size()) << c.text;
      // A's advance 6 x 2, then (value / 10 + spacing) x H x W.
      const double pair = c.kerns ? value / 10.0 : 0.0;
      EXPECT_NEAR(12 + (pair + 0.5) * 2, points[2].x, 1e-4) << value << " " << c.text;
    }
  }
}

// The width the measure of the text lines gives the line.
double MeasuredWidth(const TLine& line) {
  TTextJobHead head;
  TTextParams params;
  std::memcpy(&head, line.head, sizeof head);
  std::memcpy(&params, line.params, sizeof params);
  double h = 0, w = 0;
  MeasureTextLine(head, params, h, w);
  return w;
}

// The glyphs stand where the measure of the line put them: the right end of
// the last glyph is the measured width, whatever codes lie between.
TEST_F(TextLineTest, GlyphsFillTheMeasuredWidth) {
  SetSimplePairKerning('A', 'V', -20);
  for (const char* text : {"AV", "A\x01V", "A\x02\x03V", "A\x13V", "A\x1a" "V", "AV\x01"}) {
    TLine line(text, 20);
    line.Real(line.params, 39, 0.5f);
    const auto points = Lay(line);
    ASSERT_EQ(4u, points.size()) << text;
    // V's stroke stands at its left edge; its advance is 6 x 2.
    EXPECT_NEAR(MeasuredWidth(line) - 12, points[2].x, 1e-4) << text;
  }
}

// A job head whose percentages were never filled in (zero) counts them as
// 100 percent in the measure; the glyphs stand where it counts them.
TEST_F(TextLineTest, AHeadNeverFilledInLaysTheGlyphsAsItMeasures) {
  SetSimplePairKerning('A', 'V', -20);
  for (const char* text : {"\x1d" "AV", "\x13" "AV", "A\x18V\x18", "\x19" "AV"}) {
    TLine line(text, 20);
    std::memset(line.head, 0, sizeof line.head);
    line.Real(line.head, 61, 1);  // the word space factor
    line.Real(line.params, 39, 0.5f);
    const auto points = Lay(line);
    ASSERT_EQ(4u, points.size()) << text;
    EXPECT_NEAR(MeasuredWidth(line) - 12, points[2].x, 1e-4) << int(text[0]) << " " << int(text[1]);
    EXPECT_NEAR(20, points[3].y, 1e-4) << int(text[0]) << " " << int(text[1]);
  }
}

TEST_F(TextLineTest, CapitalsModeDrawsSmallCapitals) {
  TLine line("aA", 10);
  line.params[21] = 'G';
  const auto points = Lay(line);
  ASSERT_EQ(4u, points.size());
  EXPECT_NEAR(7.5, points[1].y, 1e-5);   // 'a' as 'A' at 75 %
  EXPECT_NEAR(4.5, points[2].x, 1e-5);   // advanced by 6 x 0.75
  EXPECT_NEAR(10.0, points[3].y, 1e-5);  // 'A' at full height
  TLine asWritten("a", 10);
  EXPECT_TRUE(Lay(asWritten).empty());  // the font has no 'a'
}

TEST_F(TextLineTest, NothingForEmptyOrZeroWidthLines) {
  TLine empty("", 10);
  EXPECT_TRUE(Lay(empty).empty());
  TLine zeroWidth("A", 10);
  zeroWidth.Real(zeroWidth.params, 31, 0);
  EXPECT_TRUE(Lay(zeroWidth).empty());
}

TEST_F(TextLineTest, GlyphsOnAnArcStandOnTheCircle) {
  // A circle of radius 50 about (0, 0); the line starts at its bottom.
  TLine line("II", 10);
  line.Real(line.placement, 0, 50);
  line.Real(line.placement, 4, float(-M_PI / 2));
  line.Real(line.placement, 8, 1);  // sweep over the text width of 100: 0.01 rad per mm
  line.Real(line.placement, 24, 0);
  line.Real(line.placement, 28, -50);
  line.placement[56] = 1;
  const auto points = Lay(line);
  ASSERT_EQ(4u, points.size());
  for (int glyph = 0; glyph < 2; ++glyph) {
    const double e = (1 + 2 * glyph) * 0.01 - M_PI / 2;  // middle of glyph: a / 2 + s
    EXPECT_NEAR(50 * std::cos(e), points[2 * glyph].x, 1e-4) << glyph;
    EXPECT_NEAR(50 * std::sin(e), points[2 * glyph].y, 1e-4) << glyph;
    // The top points to the centre.
    EXPECT_NEAR(40 * std::cos(e), points[2 * glyph + 1].x, 1e-4) << glyph;
    EXPECT_NEAR(40 * std::sin(e), points[2 * glyph + 1].y, 1e-4) << glyph;
  }
}

TEST_F(TextLineTest, RaisedAndTurnedStraightText) {
  TLine line("\x1e" "I", 10);
  line.Real(line.params, 48, 90);
  line.Real(line.placement, 24, 3);
  line.Real(line.placement, 28, 4);
  const auto points = Lay(line);
  ASSERT_EQ(2u, points.size());
  // Turned by 90 degrees, raised by 50 % of 10 mm (to the left of the text direction).
  EXPECT_NEAR(3 - 5, points[0].x, 1e-4);
  EXPECT_NEAR(4 + 1, points[0].y, 1e-4);
}

// The shipped Roman font, rendered at a text height of 10 (one mm per glyph
// unit), draws exactly the strokes its file stores (which the build checks
// against the Hershey source): moves and lines, nothing added or lost.
TEST_F(GlyphRenderTest, TheShippedRomanFontRendersItsStoredStrokes) {
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Host("G1500010.HZE"), ec);
  ASSERT_FALSE(ec) << ec.message();
  LoadFontFile("G1500010.HZE");
  ASSERT_EQ("G1500010.HZE", CachedFontName);
  int glyphs = 0;
  for (int ch = 33; ch <= 255; ++ch) {
    if (!HasGlyph(ch)) continue;
    ++glyphs;
    DecodeGlyphToVectorFile("DEC.TMP", ch);
    std::vector<TPoint> stored;
    for (const TVectorRecord& r : Read("DEC.TMP")) {
      ASSERT_TRUE(r.type == 10 || r.type == 11) << ch;
      stored.push_back({r.type, r.x, r.y});
    }
    SCOPED_TRACE(ch);
    ExpectPoints(stored, Render(Plain(ch, 1)), 1e-4);
  }
  EXPECT_GE(glyphs, 94 + 7) << "the printable ASCII glyphs, the umlauts and the sharp s";
  const std::vector<TPoint> i = Render(Plain('I', 1));
  ASSERT_EQ(i.size(), 2u) << "'I' is one move and one line";
  EXPECT_NEAR(i[1].y - i[0].y, -10.0, 1e-4) << "a capital is 10 glyph units high";
}

}  // namespace

namespace {

class ContourReversalTest : public GlyphRenderTest {};

TEST_F(ContourReversalTest, ContoursComeOutBackToFront) {
  const auto points = Capture([](int slot) {
    TContourReversal reversal;
    const TVectorRecord input[] = {{11, 0, 0, 7}, {10, 1, 0, 3}, {10, 1, 1, 0}, {22, 9, 9, 0},
                                   {11, 5, 5, 0}, {12, 6, 5, 2}, {128, 1, 0, 0}};
    for (const TVectorRecord& r : input) AddReversedContourRecord(reversal, r, slot);
    FinishContourReversal(reversal, slot);
  });
  ExpectPoints({{11, 1, 1}, {10, 1, 0}, {10, 0, 0}, {11, 6, 5}, {10, 5, 5}}, points);
  for (const TVectorRecord& r : Read("OUT.TMP")) EXPECT_EQ(0.0f, float(r.z));
}

TEST_F(ContourReversalTest, LongContoursSpillAndComeBackWhole) {
  for (int length : {5000, 5001, 12001}) {
    const auto points = Capture([length](int slot) {
      TContourReversal reversal;
      for (int i = 0; i < length; ++i) {
        AddReversedContourRecord(reversal, TVectorRecord{uint8_t(i == 0 ? 11 : 10), float(i), 0, 0}, slot);
      }
      AddReversedContourRecord(reversal, TVectorRecord{11, -1, -1, 0}, slot);
      FinishContourReversal(reversal, slot);
    });
    ASSERT_EQ(size_t(length) + 1, points.size()) << length;
    for (int i = 0; i < length; ++i) {
      ASSERT_EQ(i == 0 ? 11 : 10, points[i].type) << length << " " << i;
      ASSERT_EQ(double(length - 1 - i), points[i].x) << length << " " << i;
    }
    EXPECT_EQ(11, points[length].type);
    EXPECT_EQ(-1.0, points[length].x);
  }
}

}  // namespace

}  // namespace glyph_render_test
