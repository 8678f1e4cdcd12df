// Font processing on small outline fonts made here: the target name, the
// block-36 values, the tool values, the report, and whole runs over a font
// of closed letters with holes (strategy D snapped to the grid or fitted
// with arcs, self-intersecting glyphs listed as failures, a strategy-E
// offset that fails, codes without glyphs, a disk that fills up mid-run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"
#include "font_folder.h"
#include "frame/arc_fit_setting.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "paths/compensation_settings.h"
#include "paths/radius_compensation.h"
#include "platform/files.h"
#include "support/param_image.h"
#include "text/font_file.h"
#include "text/font_processing.h"
#include "text/font_import_common.h"
#include "text/truetype_import.h"

namespace font_processing_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
using texttest::Rec;

using TGlyphs = std::map<int, std::vector<TVectorRecord>>;

// A font of the glyphs (float operations), each of width 8.00.
std::string MakeFont(const TGlyphs& glyphs) {
  TFontHeader h;
  BuildDefaultFontHeader(h);
  return texttest::FontBytes(h, glyphs, [](int, uint16_t& width) { width = 800; });
}

// A rectangle, counter-clockwise or clockwise.
std::vector<TVectorRecord> Rect(float x0, float y0, float x1, float y1, bool ccw) {
  if (ccw) return {Rec(11, x0, y0), Rec(10, x1, y0), Rec(10, x1, y1), Rec(10, x0, y1), Rec(10, x0, y0)};
  return {Rec(11, x0, y0), Rec(10, x0, y1), Rec(10, x1, y1), Rec(10, x1, y0), Rec(10, x0, y0)};
}

std::vector<TVectorRecord> Join(std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Letters with holes: "O" a frame, "B" a block with two windows, "I" a bar.
TGlyphs Letters() {
  return {{'O', Join(Rect(0, 0, 6, 10, true), Rect(2, 2, 4, 8, false))},
          {'B', Join(Join(Rect(0, 0, 6, 10, true), Rect(1.5f, 1.5f, 4.5f, 4.5f, false)),
                     Rect(1.5f, 5.5f, 4.5f, 8.5f, false))},
          {'I', Rect(0, 0, 2, 10, true)}};
}

// A bow tie: one contour that crosses itself.
std::vector<TVectorRecord> BowTie() {
  return {Rec(11, 0, 0), Rec(10, 4, 6), Rec(10, 4, 0), Rec(10, 0, 6), Rec(10, 0, 0)};
}

double SegmentDistance(double px, double py, const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// Least distance of a point from the outline's contours.
double OutlineDistance(double x, double y, const std::vector<TVectorRecord>& outline) {
  double d = 1e30;
  for (size_t i = 1; i < outline.size(); ++i)
    if (outline[i].type == 10) d = std::min(d, SegmentDistance(x, y, outline[i - 1], outline[i]));
  return d;
}

class FontProcessingTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    image_.Install();
    FillParamDefaults();
    ResetCompensationStages();
  }
  void TearDown() override {
    ResetCompensationStages();
    plat::gDiskBytesLeft = -1;
    image_.Restore();
    FontFolderTest::TearDown();
  }
  void SetCrossingCheck(uint8_t on) {
    TCompensationSettings s;
    ReadCompensationSettings(s);
    s.checkCrossings = on;
    PutParamBlock(kCompensationBlock, &s, sizeof s);
  }
  // The target font written as the source's copy and processed glyph by glyph.
  TFontProcessingRun Process(const TGlyphs& glyphs, const TFontProcessingParams& p) {
    WriteHostFile(Host("Z1.HZE"), MakeFont(glyphs));
    FreeLoadedFont();
    state_.name = "Z1.HZE";
    state_.valid = 1;
    LoadFontFile(state_.name);
    TFontProcessingRun run;
    PrepareFontProcessingRun(p, run);
    ProcessFontGlyphs(state_, p, run);
    FreeLoadedFont();
    LoadFontFile(state_.name);
    return run;
  }
  std::vector<TVectorRecord> Glyph(int ch) {
    DecodeGlyphToVectorFile("G.TMP", ch);
    return Read("G.TMP");
  }
  torvtest::TZeroedParamImage image_;
  TFontEditorState state_;
};

// --- names, values, report ----------------------------------------------------------------

TEST(FontProcessingNames, FirstCharacterRule) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"G1500010.HZE", "Z1500010.HZE"}, {"Z1500010.HZE", "G1500010.HZE"}, {"abc.HZE", "Gbc.HZE"},
               {"g15.HZE", "G15.HZE"}, {"", "KeinName.HZE"}};
  for (const auto& c : cases) EXPECT_EQ(MakeProcessedFontName(c.in), c.out) << c.in;
}

// The processed font's name tells it from its source and fits the header's
// 32 characters, the source's name cut first (and its trailing blanks).
TEST_F(FontProcessingTest, ProcessedFontNameFitsTheHeader) {
  const std::string paths = GetMessageText(7700, -39);
  ASSERT_EQ(paths, "Fr\x84sbahnen");
  const struct {
    const char* source;
    float width;
    std::string title;
  } cases[] = {
      {"DejaVu Sans", 0.15f, "DejaVu Sans " + paths + " 0.15"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 0.5f, "ABCDEFGHIJKLMNOPQ " + paths + " 0.5"},
      {"Sans Serif Conde ns", 0.5f, "Sans Serif Conde " + paths + " 0.5"},
      {"", 0.15f, paths + " 0.15"},
  };
  for (const auto& c : cases) {
    const std::string title = MakeProcessedFontTitle(c.source, c.width);
    EXPECT_EQ(title, c.title) << c.source;
    EXPECT_LE(title.size(), 32u) << c.source;
  }
}

TEST(FontProcessingTools, ToolValuesTakenOnlyFromAUsableTool) {
  const struct {
    int selector;
    float depth, tip, angle;
    bool changes;
    float width, spacing;
  } cases[] = {
      {1, 1.0f, 0.1f, 30.0f, true, float(0.1 + std::tan(30.0 * M_PI / 180.0)), 0.1f},
      {2, 1.0f, 0.25f, 30.0f, true, 0.15f, 0.25f},
      {1, 0.0f, 0.1f, 30.0f, false, 0.15f, 0.1f},  // depth 0 changes nothing
      {1, 1.0f, 0.0f, 0.0f, false, 0.15f, 0.1f},   // neither tip nor angle
      {1, 0.5f, 0.0f, 45.0f, true, 0.5f, 0.1f},
  };
  for (const auto& c : cases) {
    TFontProcessingParams p;
    EXPECT_EQ(ApplyToolRadius(c.selector, c.depth, c.tip, c.angle, p), c.changes);
    EXPECT_NEAR(p.offsetWidth, c.width, 1e-6);
    EXPECT_NEAR(p.pathSpacing, c.spacing, 1e-6);
  }
}

TEST_F(FontProcessingTest, BlockDefaultsAndRoundTrip) {
  TFontProcessingParams p;
  p.offsetWidth = p.pathSpacing = 0;
  p.strategy = 0;
  LoadFontProcessingParams(p);
  EXPECT_FLOAT_EQ(p.offsetWidth, 0.15f);
  EXPECT_FLOAT_EQ(p.pathSpacing, 0.1f);
  EXPECT_EQ(p.cornerStyle, 1);
  EXPECT_EQ(p.strategy, 'D') << "a zero block would ask for a strategy that writes empty paths";
  EXPECT_EQ(p.preview, 0);
  EXPECT_EQ(p.pacing, 0);
  p.offsetWidth = 0.4f;
  p.pathSpacing = 0.2f;
  p.cornerStyle = 0;
  p.strategy = 'C';
  p.preview = 1;
  p.pacing = 2;
  SaveFontProcessingParams(p);
  TFontProcessingParams q;
  LoadFontProcessingParams(q);
  EXPECT_FLOAT_EQ(q.offsetWidth, 0.4f);
  EXPECT_FLOAT_EQ(q.pathSpacing, 0.2f);
  EXPECT_EQ(q.cornerStyle, 0);
  EXPECT_EQ(q.strategy, 'C');
  EXPECT_EQ(q.preview, 1);
  EXPECT_EQ(q.pacing, 2);
  TFontProcessingRun run;
  PrepareFontProcessingRun(q, run);
  EXPECT_FLOAT_EQ(run.block7.roundingAngle, 150.0f) << "sharp corners";
  q.cornerStyle = 1;
  PrepareFontProcessingRun(q, run);
  EXPECT_FLOAT_EQ(run.block7.secondRoundingAngle, 20.0f) << "round corners";
}

TEST_F(FontProcessingTest, ReportLines) {
  TFontProcessingRun run;
  run.processed = 42;
  EXPECT_EQ(FormatFontProcessingReport(run), "42 " + GetMessageText(2257, -39) + "\r\n" + GetMessageText(2258, -39) +
                                                  "\r\n" + GetMessageText(2261, -39) + "\r\n" +
                                                  GetMessageText(2262, -39));
  for (uint8_t ch = 'A'; ch <= 'K'; ++ch) AddFontFailure(run, ch);
  EXPECT_EQ(run.failures, "A,B,C,D,E,F,G,H,I,J,K");
  run.aborted = 1;
  EXPECT_EQ(FormatFontProcessingReport(run), "42 " + GetMessageText(2257, -39) + "\r\n" + GetMessageText(2259, -39) +
                                                  " A,B,C,D,E,F,G,H,I,J,..\r\n" + GetMessageText(2260, -39));
}

// The default target of a lower-case 'g' font is the font itself under the
// case-blind lookup: refused.
TEST_F(FontProcessingTest, TargetThatIsTheSourceIsRecognised) {
  WriteHostFile(Host("g15.HZE"), MakeFont(Letters()));
  const std::string target = MakeProcessedFontName("g15.HZE");
  EXPECT_EQ(target, "G15.HZE");
  EXPECT_TRUE(IsProcessingTargetSource(target, "g15.HZE"));
  EXPECT_TRUE(IsProcessingTargetSource(GetFullPath("G15.hze"), "g15.HZE"));
  EXPECT_FALSE(IsProcessingTargetSource("Z15.HZE", "g15.HZE"));
  EXPECT_FALSE(IsProcessingTargetSource("G16.HZE", "g15.HZE"));
}

// --- whole runs ---------------------------------------------------------------------------------

// A target outside the program folder: the glyphs are processed in the
// program folder under the target's name and end in the chosen file. The
// source is never the file processed, even when the outside target bears its
// name: that target is refused.
TEST_F(FontProcessingTest, OutsideTargetGetsTheProcessedGlyphsAndLeavesTheSource) {
  SetArcFitTolerance(0);
  const std::string source = MakeFont(Letters());
  std::filesystem::create_directories(Host("OUT"));
  struct TCase {
    const char* target;  // in the folder OUT
    bool processed;
  } cases[] = {{"Z1.HZE", true}, {"G1.HZE", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.target);
    WriteHostFile(Host("G1.HZE"), source);
    std::filesystem::remove(Host("Z1.HZE"));
    std::filesystem::remove(Host(std::string("OUT/") + c.target));
    FreeLoadedFont();
    TFontEditorState state;
    state.name = "G1.HZE";
    state.valid = 1;
    FontEditorState = state;
    TFontProcessingParams p;
    p.target = GetFullPath(std::string("OUT\\") + c.target);
    RunFontProcessingWith(state, p);
    EXPECT_TRUE(ReadHostFile(Host("G1.HZE")) == source) << "the source font is left as it was";
    const std::string outside = Host(std::string("OUT/") + c.target);
    if (!c.processed) {
      EXPECT_FALSE(std::filesystem::exists(outside)) << "refused: nothing written";
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(ReadHostFile(outside) == ReadHostFile(Host(c.target))) << "the outside file is the processed font";
    FreeLoadedFont();
    LoadFontFile(c.target);
    EXPECT_GT(Glyph('B').size(), Letters().at('B').size()) << "its glyphs are tool paths";
  }
}

// How far the offset engine's rings may lie from the exact distance.
constexpr double kChord = 0.005;

// Strategy D, arc tolerance 0: every stored glyph holds points on the
// 0.001 mm grid and no arcs; the outermost paths lie at the offset width
// inside the letter, and no path comes nearer to the outline.
TEST_F(FontProcessingTest, StrategyDSnapsToTheGridAtTheOffsetWidth) {
  SetArcFitTolerance(0);
  TFontProcessingParams p;
  const TGlyphs letters = Letters();
  const TFontProcessingRun run = Process(letters, p);
  EXPECT_EQ(run.processed, 3);
  EXPECT_TRUE(run.failures.empty()) << run.failures;
  EXPECT_EQ(run.aborted, 0);
  for (const auto& [ch, outline] : letters) {
    SCOPED_TRACE(std::string(1, char(ch)));
    const std::vector<TVectorRecord> glyph = Glyph(ch);
    ASSERT_GT(glyph.size(), outline.size());
    for (const TVectorRecord& r : glyph) {
      if (r.type != 10 && r.type != 11) continue;
      EXPECT_NEAR(r.x * 1000.0, std::round(r.x * 1000.0), 2e-3) << r.x;
      EXPECT_NEAR(r.y * 1000.0, std::round(r.y * 1000.0), 2e-3) << r.y;
      EXPECT_GE(OutlineDistance(r.x, r.y, outline), 0.15 - kChord) << "a path into the letter's edge at " << r.x
                                                                     << " " << r.y;
    }
    // Along every edge, away from the corners, a path runs at the offset
    // width inside the letter (the left of each edge is the letter).
    for (size_t i = 1; i < outline.size(); ++i) {
      const TVectorRecord &a = outline[i - 1], &b = outline[i];
      if (b.type != 10) continue;
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
      for (double t = 0.3; t <= len - 0.3; t += 0.25) {
        const double x = a.x + (b.x - a.x) * t / len + 0.15 * nx, y = a.y + (b.y - a.y) * t / len + 0.15 * ny;
        EXPECT_LT(OutlineDistance(x, y, glyph), kChord) << "no path at " << x << " " << y;
      }
    }
    for (const TVectorRecord& r : glyph) EXPECT_NE(r.type, 13) << "no arcs";
  }
}

// With an arc tolerance the round corners round the holes become arcs whose
// radius is kept in hundredths.
TEST_F(FontProcessingTest, ArcToleranceGivesRoundedArcs) {
  SetArcFitTolerance(0.01f);
  TFontProcessingParams p;
  p.offsetWidth = 0.5f;
  p.pathSpacing = 0.3f;
  const TFontProcessingRun run = Process(Letters(), p);
  EXPECT_EQ(run.processed, 3);
  int arcs = 0;
  for (const TVectorRecord& r : Glyph('O')) {
    if (r.type != 13) continue;
    ++arcs;
    EXPECT_NEAR(r.x * 100.0, std::round(r.x * 100.0), 1e-3) << "radius " << r.x;
  }
  EXPECT_GT(arcs, 0);
}

// Glyphs that cross themselves fail while the check is on; eleven of them
// are listed A to K, keep their code, and the rest is processed.
TEST_F(FontProcessingTest, SelfIntersectingGlyphsAreListed) {
  SetCrossingCheck(1);
  TGlyphs glyphs;
  for (int ch = 'A'; ch <= 'K'; ++ch) glyphs[ch] = BowTie();
  glyphs['O'] = Letters()['O'];
  TFontProcessingParams p;
  const TFontProcessingRun run = Process(glyphs, p);
  EXPECT_EQ(run.failures, "A,B,C,D,E,F,G,H,I,J,K");
  EXPECT_EQ(run.processed, 1);
  EXPECT_EQ(run.aborted, 0);
  const std::vector<TVectorRecord> a = Glyph('A');
  ASSERT_EQ(a.size(), BowTie().size()) << "kept as it was";
  EXPECT_NE(FormatFontProcessingReport(run).find(" A,B,C,D,E,F,G,H,I,J,..\r\n"), std::string::npos);
}

// Codes without glyphs are not visited: their table entries stay empty.
TEST_F(FontProcessingTest, CodesWithoutGlyphsAreNotVisited) {
  TFontProcessingParams p;
  const TFontProcessingRun run = Process({{'A', Letters()['O']}, {'C', Letters()['I']}}, p);
  EXPECT_EQ(run.processed, 2);
  EXPECT_FALSE(HasGlyph('B'));
  EXPECT_FALSE(HasGlyph(' '));
  EXPECT_TRUE(HasGlyph('A'));
  EXPECT_TRUE(HasGlyph('C'));
}

// Strategy E: an offset that fails lists the glyph and keeps its old code
// (the bare outline would put the tool on the letter's edge).
TEST_F(FontProcessingTest, FailedStrategyEOffsetKeepsTheGlyph) {
  CompensationStages.offset = [](const std::string&, uint8_t, float, float, float) { ErrorCode = 5; };
  TFontProcessingParams p;
  p.strategy = 'E';
  const TGlyphs letters = Letters();
  const TFontProcessingRun run = Process(letters, p);
  EXPECT_EQ(run.processed, 0);
  EXPECT_EQ(run.failures, "B,I,O");
  for (const auto& [ch, outline] : letters) EXPECT_EQ(Glyph(ch).size(), outline.size()) << char(ch);
}

// Strategy E with a working offset stores the offset outline.
TEST_F(FontProcessingTest, StrategyEStoresTheOffsetOutline) {
  TFontProcessingParams p;
  p.strategy = 'E';
  const TFontProcessingRun run = Process({{'I', Letters()['I']}}, p);
  EXPECT_EQ(run.processed, 1) << run.failures;
  const std::vector<TVectorRecord> glyph = Glyph('I');
  ASSERT_FALSE(glyph.empty());
  for (const TVectorRecord& r : glyph) {
    if (r.type != 10 && r.type != 11) continue;
    EXPECT_NEAR(OutlineDistance(r.x, r.y, Letters()['I']), 0.15, 0.01);
  }
}

// A disk that fills up mid-run ends the run: the copy keeps the glyphs
// stored so far, the rest keep their code, and the report says the copy is
// incomplete. The limit is the least room in which the first glyph (B) is
// stored, so the next write fails.
TEST_F(FontProcessingTest, FullDiskMidRunKeepsTheGlyphsDoneSoFar) {
  const TGlyphs letters = Letters();
  TFontProcessingParams p;
  const int64_t plenty = int64_t(1) << 40;
  plat::gDiskBytesLeft = plenty;
  ASSERT_EQ(Process(letters, p).processed, 3);
  int64_t lo = 0, hi = plenty - plat::gDiskBytesLeft;
  while (lo + 1 < hi) {
    const int64_t mid = (lo + hi) / 2;
    plat::gDiskBytesLeft = mid;
    const uint16_t done = Process(letters, p).processed;
    (done >= 1 ? hi : lo) = mid;
  }
  plat::gDiskBytesLeft = hi;
  const TFontProcessingRun run = Process(letters, p);
  plat::gDiskBytesLeft = -1;
  EXPECT_TRUE(run.storeFailed);
  EXPECT_EQ(run.aborted, 1);
  EXPECT_EQ(run.processed, 1);
  EXPECT_TRUE(run.failures.empty()) << "a full disk is no glyph's fault: " << run.failures;
  EXPECT_GT(Glyph('B').size(), letters.at('B').size()) << "the first glyph is stored";
  EXPECT_EQ(Glyph('I').size(), letters.at('I').size());
  EXPECT_EQ(Glyph('O').size(), letters.at('O').size());
  EXPECT_NE(FormatFontProcessingReport(run).find(GetMessageText(6613, -39)), std::string::npos);
}

// A composite glyph: a bar over a stem that overlap (each a counter-clockwise
// part, as a well-formed font may lay them). Processed with the crossing
// check on, it is one letter "T", not a glyph that crosses itself: the paths
// keep the offset width from the outline of the whole.
TEST_F(FontProcessingTest, OverlappingPartsOfAGlyphAreOneOutline) {
  SetCrossingCheck(1);
  SetArcFitTolerance(0);
  const std::vector<TVectorRecord> bar = Rect(0, 8, 6, 10, true), stem = Rect(2, 0, 4, 9, true);
  const std::vector<TVectorRecord> whole = {Rec(11, 2, 0), Rec(10, 4, 0),  Rec(10, 4, 8),  Rec(10, 6, 8), Rec(10, 6, 10),
                                            Rec(10, 0, 10), Rec(10, 0, 8), Rec(10, 2, 8), Rec(10, 2, 0)};
  TFontProcessingParams p;
  const TFontProcessingRun run = Process({{'T', Join(bar, stem)}, {'I', stem}}, p);
  EXPECT_EQ(run.failures, "");
  EXPECT_EQ(run.processed, 2);
  const std::vector<TVectorRecord> glyph = Glyph('T');
  ASSERT_GT(glyph.size(), whole.size());
  int nearEdge = 0;
  for (const TVectorRecord& r : glyph) {
    if (r.type != 10 && r.type != 11) continue;
    const double d = OutlineDistance(r.x, r.y, whole);
    EXPECT_GE(d, 0.15 - kChord) << "into the letter's edge at " << r.x << " " << r.y;
    nearEdge += d < 0.15 + kChord;
  }
  EXPECT_GT(nearEdge, 8) << "the outer path runs along the outline";
}

// DejaVu Sans imported as the import menu imports it (converted, then
// normalised) and processed with the offset 0.15 and strategy D
// ("Konturparallel außen"): every glyph of the well-formed font is processed,
// among them the composite Ç and ç (a cedilla overlapping the C) and the &,
// 6, p and s whose innermost clearing ring pinches at the path spacing.
TEST_F(FontProcessingTest, DejaVuSansProcessesEveryGlyph) {
  int result = -1;
  ConvertTrueTypeToHze(plat::DosPathOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), "Z1.HZE", result);
  ASSERT_EQ(result, kTrueTypeDone);
  AdoptImportedFont(state_, "Z1.HZE", false, false);
  ASSERT_TRUE(HasGlyph(0x80)) << "the C with cedilla";
  TFontProcessingParams p;
  p.offsetWidth = 0.15f;
  p.strategy = 'D';
  TFontProcessingRun run;
  PrepareFontProcessingRun(p, run);
  ProcessFontGlyphs(state_, p, run);
  EXPECT_EQ(run.failures, "");
  EXPECT_EQ(run.aborted, 0);
  EXPECT_GT(run.processed, 150);
}

}  // namespace

}  // namespace font_processing_test
