// Font processing in the real torv, through the font editor's side menu: an
// outline font written here (closed letters with holes) in place of
// G1500010.HZE, chosen, and "Bearbeiten" with offset width 0.15, path
// spacing 0.1, strategy D. With the arc tolerance of the settings the glyphs
// of Z1500010.HZE carry arcs rounded to hundredths; with tolerance 0 they
// hold only points on the 0.001 mm grid, and the outer path of each letter
// lies where Clipper (libpolyclipping) offsets the same outline by 0.15 mm.
// An offset width of 0.005 is refused by the field; "no" to the overwrite
// question and the cancel button change nothing and keep the stored values.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace font_processing_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;

constexpr int kSideX = 900;
constexpr int kHeaderSize = 1661;
constexpr double kScale = 1e6;  // Clipper's integer units per mm

std::string Item(int i) { return Click(kSideX, 76 + 17 * i); }
std::string Type(const std::string& text) { return "wait 1\ntext " + text + "\n" + Pause(50); }
enum TItem : int { kChooseFont = 0, kProcess = 17, kKerning = 18, kLeave = 24 };

struct TPt {
  double x, y;
};
using TContour = std::vector<TPt>;
using TGlyphs = std::map<int, std::vector<TContour>>;

TContour Rect(double x0, double y0, double x1, double y1, bool ccw) {
  if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

TGlyphs Letters() {
  return {{'O', {Rect(0, 0, 6, 10, true), Rect(2, 2, 4, 8, false)}},
          {'B', {Rect(0, 0, 6, 10, true), Rect(1.5, 1.5, 4.5, 4.5, false), Rect(1.5, 5.5, 4.5, 8.5, false)}},
          {'L', {{{0, 0}, {5, 0}, {5, 2}, {2, 2}, {2, 10}, {0, 10}, {0, 0}}}}};
}

std::string Raw(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The fixture font: header of the empty font, the letters as float moves
// and lines, every advance width 8.
std::string FixtureFont() {
  std::string header(kHeaderSize, '\0');
  const std::string tag = "Mar-vek", name = "Umrisse";
  header[0] = char(tag.size());
  std::memcpy(&header[1], tag.data(), tag.size());
  header[15] = char(name.size());
  std::memcpy(&header[16], name.data(), name.size());
  const TGlyphs letters = Letters();
  std::string code;
  for (int ch = 32; ch <= 256; ++ch) {
    const int32_t start = int32_t(code.size());
    const uint16_t width = ch < 256 ? 800 : 0;
    std::memcpy(&header[48 + 6 * (ch - 32)], &start, 4);
    std::memcpy(&header[48 + 6 * (ch - 32) + 4], &width, 2);
    auto it = letters.find(ch);
    if (it == letters.end()) continue;
    for (const TContour& c : it->second)
      for (size_t i = 0; i < c.size(); ++i) {
        const float x = float(c[i].x), y = float(c[i].y);
        code += char(i == 0 ? 126 : 127);
        code += Raw(&x, 4) + Raw(&y, 4);
      }
  }
  return header + code;
}

struct TGlyphOp {
  uint8_t op;
  float a, b, c;
};

// The operations of one glyph of a font file (float operations and arcs).
std::vector<TGlyphOp> GlyphOps(const std::string& font, int code) {
  std::vector<TGlyphOp> ops;
  if (font.size() < size_t(kHeaderSize)) return ops;
  int32_t start = 0, end = 0;
  std::memcpy(&start, font.data() + 48 + 6 * (code - 32), 4);
  std::memcpy(&end, font.data() + 48 + 6 * (code + 1 - 32), 4);
  size_t at = size_t(kHeaderSize + start);
  const size_t stop = std::min(font.size(), size_t(kHeaderSize + end));
  while (at < stop) {
    TGlyphOp o{uint8_t(font[at]), 0, 0, 0};
    const size_t n = o.op == 13 ? 12 : (o.op >= 119 && o.op <= 127) ? 8 : 0;
    if (n == 0 || at + 1 + n > stop) {
      ops.push_back(o);
      break;
    }
    std::memcpy(&o.a, font.data() + at + 1, 4);
    std::memcpy(&o.b, font.data() + at + 5, 4);
    if (n == 12) std::memcpy(&o.c, font.data() + at + 9, 4);
    ops.push_back(o);
    at += 1 + n;
  }
  return ops;
}

std::vector<TContour> Contours(const std::vector<TGlyphOp>& ops) {
  std::vector<TContour> out;
  for (const TGlyphOp& o : ops) {
    if (o.op == 126) out.emplace_back();
    if ((o.op == 126 || o.op == 127) && !out.empty()) out.back().push_back({o.a, o.b});
  }
  return out;
}

double SegmentDistance(TPt p, TPt a, TPt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double Distance(TPt p, const std::vector<TContour>& lines) {
  double d = 1e30;
  for (const TContour& c : lines)
    for (size_t i = 0; i + 1 < c.size(); ++i) d = std::min(d, SegmentDistance(p, c[i], c[i + 1]));
  return d;
}

// Clipper's offset of the outline by -w (into the letter), round joins.
std::vector<TContour> ClipperInset(const std::vector<TContour>& outline, double w) {
  ClipperLib::Paths paths;
  for (const TContour& c : outline) {
    ClipperLib::Path p;
    for (size_t i = 0; i + 1 < c.size(); ++i)
      p.emplace_back(ClipperLib::cInt(std::llround(c[i].x * kScale)), ClipperLib::cInt(std::llround(c[i].y * kScale)));
    paths.push_back(p);
  }
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = 0.001 * kScale;
  offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths result;
  offset.Execute(result, -w * kScale);
  std::vector<TContour> out;
  for (const ClipperLib::Path& p : result) {
    TContour c;
    for (const ClipperLib::IntPoint& q : p) c.push_back({double(q.X) / kScale, double(q.Y) / kScale});
    if (!c.empty()) c.push_back(c.front());
    out.push_back(c);
  }
  return out;
}

// Points along a contour every 0.05 mm.
std::vector<TPt> Sampled(const TContour& c) {
  std::vector<TPt> pts;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const double len = std::hypot(c[i + 1].x - c[i].x, c[i + 1].y - c[i].y);
    const int n = std::max(1, int(len / 0.05));
    for (int k = 0; k < n; ++k)
      pts.push_back({c[i].x + (c[i + 1].x - c[i].x) * k / n, c[i].y + (c[i + 1].y - c[i].y) * k / n});
  }
  return pts;
}

std::string ProcessScript(const std::string& fields) {
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  // The index lists FUTURAL, G1500010, SCRIPTS; the chooser opens on the first.
  s += Item(kChooseFont) + Key("Down") + Key("Enter");
  s += Item(kProcess) + Pause(50) + fields;
  s += Item(kLeave);
  return s;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void SetArcTolerance(const fs::path& home, float t) {
  std::string par = ReadFile(home / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(0)) + 27;
  ASSERT_GT(par.size(), at + 4);
  std::memcpy(&par[at], &t, 4);
  WriteFile(home / "TORV.PAR", par);
}

float StoredOffsetWidth(const fs::path& home) {
  const std::string par = ReadFile(home / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(36));
  float w = 0;
  if (par.size() >= at + 4) std::memcpy(&w, par.data() + at, 4);
  return w;
}

float StoredPathSpacing(const fs::path& home) {
  const std::string par = ReadFile(home / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(36)) + 4;
  float s = 0;
  if (par.size() >= at + 4) std::memcpy(&s, par.data() + at, 4);
  return s;
}

TEST(FontProcessingRun, FontTurnedIntoPathsThroughTheEditor) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "G1500010.HZE", FixtureFont());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  ASSERT_FALSE(fs::exists(home.Path() / "Z1500010.HZE"));

  // First run, the settings' arc tolerance 0.01: 0.005 refused by the
  // field, then 0.15, 0.1 and the defaults, OK.
  const std::string fields = Type("0.005") + Key("Enter") + Type("0.15") + Key("Enter") + Type("0.1") +
                             Key("Enter") + Click(282, 62) + Key("Enter");
  TRunResult run = RunHeadless(home, ProcessScript(fields));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "3 Zeichen bearbeitet"), 1) << transcript;
  std::string font = ReadFile(home.Path() / "Z1500010.HZE");
  ASSERT_GT(font.size(), size_t(kHeaderSize));
  EXPECT_EQ(ReadFile(home.Path() / "G1500010.HZE"), FixtureFont()) << "the source is left as it was";
  int arcs = 0;
  for (const auto& [ch, outline] : Letters())
    for (const TGlyphOp& o : GlyphOps(font, ch)) {
      if (o.op != 13) continue;
      ++arcs;
      EXPECT_NEAR(o.a * 100.0, std::round(o.a * 100.0), 0.02) << "radius in hundredths: " << o.a;
    }
  EXPECT_GT(arcs, 0) << "the holes' round corners as arcs";
  // Had 0.005 been taken, 0.15 would have gone into the spacing.
  EXPECT_FLOAT_EQ(StoredOffsetWidth(home.Path()), 0.15f);
  EXPECT_FLOAT_EQ(StoredPathSpacing(home.Path()), 0.1f);

  // Second run at tolerance 0: the overwrite question answered yes.
  SetArcTolerance(home.Path(), 0.0f);
  run = RunHeadless(home, ProcessScript(Click(282, 62) + Key("Enter") + Key("Enter")));
  ASSERT_TRUE(run.finished);
  transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "Zeichensatz besteht schon. Ersetzen?"), 1) << transcript;
  EXPECT_EQ(Count(transcript, "3 Zeichen bearbeitet"), 2) << transcript;
  font = ReadFile(home.Path() / "Z1500010.HZE");
  for (const auto& [ch, outline] : Letters()) {
    SCOPED_TRACE(std::string(1, char(ch)));
    const std::vector<TGlyphOp> ops = GlyphOps(font, ch);
    ASSERT_FALSE(ops.empty());
    for (const TGlyphOp& o : ops) {
      ASSERT_TRUE(o.op == 126 || o.op == 127) << "points only, no arcs: " << int(o.op);
      EXPECT_NEAR(o.a * 1000.0, std::round(o.a * 1000.0), 2e-3);
      EXPECT_NEAR(o.b * 1000.0, std::round(o.b * 1000.0), 2e-3);
    }
    // The outer path against Clipper's inset of the outline by 0.15: every
    // path point near the edge lies on the inset, and the inset is covered
    // by the paths all round (the rings are chained into few paths).
    const std::vector<TContour> inset = ClipperInset(outline, 0.15);
    const std::vector<TContour> paths = Contours(ops);
    int onInset = 0;
    for (const TContour& c : paths) {
      for (const TPt& p : Sampled(c)) EXPECT_GT(Distance(p, outline), 0.15 - 0.005) << "into the edge at " << p.x;
      for (const TPt& p : c) {
        if (Distance(p, outline) > 0.15 + 0.02) continue;
        ++onInset;
        EXPECT_LT(Distance(p, inset), 0.005) << p.x << " " << p.y;
      }
    }
    EXPECT_GE(onInset, 4);
    for (const TContour& c : inset)
      for (const TPt& p : Sampled(c)) EXPECT_LT(Distance(p, paths), 0.005) << "Clipper's " << p.x << " " << p.y;
  }

  // Third run: 0.2 typed, "no" to the overwrite question: the font and the
  // stored values stay.
  const std::string before = ReadFile(home.Path() / "Z1500010.HZE");
  run = RunHeadless(home, ProcessScript(Type("0.2") + Key("Enter") + Click(282, 62) + Key("n")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(ReadFile(home.Path() / "Z1500010.HZE"), before);
  EXPECT_FLOAT_EQ(StoredOffsetWidth(home.Path()), 0.15f);
  // Fourth run: 0.3 typed, then the cancel button.
  run = RunHeadless(home, ProcessScript(Type("0.3") + Key("Enter") + Click(304, 62)));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(ReadFile(home.Path() / "Z1500010.HZE"), before);
  EXPECT_FLOAT_EQ(StoredOffsetWidth(home.Path()), 0.15f);
  transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "Zeichen bearbeitet"), 2) << "no run after no or cancel";
}

// Strategy E ("Spezial", byte 9 of block 36) at tolerance 0: each letter
// is cut along Clipper's inset of its outline by the offset width of
// 0.15 mm and nowhere else: every point of its paths lies on the inset,
// the inset is covered all round, there is no clearing inside, and a link
// between two rings never runs nearer the edge than the tool's radius (one
// from the lower counter of the "B" to the upper ran along the lower's
// side, 0.012 mm off it: the tool cut 0.14 mm into the counter).
TEST(FontProcessingRun, StrategyEGivesOnlyTheInsetPaths) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "G1500010.HZE", FixtureFont());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  SetArcTolerance(home.Path(), 0.0f);
  const float width = 0.15f;
  PutParamBytes(home.Path(), 36, 0, &width, sizeof width);
  PutParamBytes(home.Path(), 36, 9, std::string("E"));
  const TRunResult run = RunHeadless(home, ProcessScript(Click(282, 62) + Key("Enter")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "3 Zeichen bearbeitet"), 1) << transcript;
  const std::string font = ReadFile(home.Path() / "Z1500010.HZE");
  ASSERT_GT(font.size(), size_t(kHeaderSize));
  for (const auto& [ch, outline] : Letters()) {
    SCOPED_TRACE(std::string(1, char(ch)));
    const std::vector<TContour> paths = Contours(GlyphOps(font, ch));
    ASSERT_FALSE(paths.empty());
    const std::vector<TContour> inset = ClipperInset(outline, 0.15);
    for (const TContour& c : paths) {
      // Round corners are chords of their own: 0.01 (a clearing ring would
      // lie a path spacing of 0.1 away).
      for (const TPt& p : c) EXPECT_LT(Distance(p, inset), 0.01) << "a point off the inset " << p.x << " " << p.y;
      for (const TPt& p : Sampled(c)) EXPECT_GT(Distance(p, outline), 0.15 - 0.005) << "into the edge at " << p.x;
    }
    for (const TContour& c : inset)
      for (const TPt& p : Sampled(c)) EXPECT_LT(Distance(p, paths), 0.005) << "Clipper's " << p.x << " " << p.y;
  }
}

// The offset width taken from a tool: the middle button on the field opens
// the tool list, its OK takes the tool it opened on, the first. A tool of tip radius 0.3 that
// cuts 1 mm deep gives the width 0.3; the same tool with a plunge depth of
// 0 gives nothing (its width could not be computed), and 0.15 stays.
TEST(FontProcessingRun, TheOffsetWidthFromAToolOfDepthZeroIsNotTaken) {
  for (const float depth : {1.0f, 0.0f}) {
    SCOPED_TRACE(depth);
    TempFolder home;
    CopyShippedFiles(home.Path());
    WriteFile(home.Path() / "G1500010.HZE", FixtureFont());
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    const float width = 0.15f;
    PutParamBytes(home.Path(), 36, 0, &width, sizeof width);
    TToolRecord tool;
    SetToolRecordDefaults(tool, 1);
    tool.tipRadius = 0.3f;
    tool.angle = 0.0f;
    tool.plungeDepth = depth;
    PutParamBytes(home.Path(), kToolTableBlock, 0, &tool, sizeof tool);
    const std::string fromTool = "click 500 400 middle\n" + Pause(300) + Click(985, 82) + Pause(300);
    const TRunResult run = RunHeadless(home, ProcessScript(fromTool + Click(282, 62) + Key("Enter")));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FLOAT_EQ(StoredOffsetWidth(home.Path()), depth > 0 ? 0.3f : 0.15f) << ReadFile(home.Path() / "transcript.txt");
  }
}

// The processed font is offered by the text job's font chooser at once, under
// a font name of its own: processed through the editor, then chosen for a
// typed line without "Schriften einlesen".
TEST(FontProcessingRun, TheProcessedFontIsChosenInTheTextJobAtOnce) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "G1500010.HZE", FixtureFont());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const std::string indexBefore = ReadFile(home.Path() / "TORVHZE.PAR");
  ASSERT_EQ(indexBefore.find("Z1500010.HZE"), std::string::npos);
  std::string s = ProcessScript(Click(282, 62) + Key("Enter"));
  // "Bemaßen > Text und Schild", a line typed, the font item: the chooser
  // lists FUTURAL, G1500010, SCRIPTS, Z1500010; the fourth line, OK, leave.
  s += Click(165, 8) + Click(200, 180) + Pause(100) + "text Neu\n" + Pause(100);
  s += Click(900, 127) + Click(600, 137) + Click(826, 97) + Pause(100) + Click(900, 382) + Pause(100);
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Count(ReadFile(home.Path() / "transcript.txt"), "3 Zeichen bearbeitet"), 1);
  // The index names the processed font apart from its source ("Umrisse").
  const std::string index = ReadFile(home.Path() / "TORVHZE.PAR");
  ASSERT_EQ(index.size(), 2u + 46u * 4u) << "one entry more";
  EXPECT_NE(index.find("\x0cZ1500010.HZE"), std::string::npos);
  EXPECT_NE(index.find("\x17Umrisse Fr\x84sbahnen 0.15"), std::string::npos);
  const std::string font = ReadFile(home.Path() / "Z1500010.HZE");
  ASSERT_GT(font.size(), size_t(kHeaderSize));
  EXPECT_EQ(font.substr(15, 24), "\x17Umrisse Fr\x84sbahnen 0.15");
  // The typed line is set in the processed font.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_GE(job.size(), size_t(379 + 219));
  EXPECT_EQ(job.substr(379 + 8, 13), "\x0cZ1500010.HZE");
}

// DejaVu Sans imported through "Importieren > TrueType" and processed with
// the defaults (offset width 0.15, "Konturparallel außen"): the report lists
// no glyph, and the composite Ç got paths of its own.
TEST(FontProcessingRun, DejaVuSansImportedAndProcessedHasNoFailedGlyph) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  fs::create_directory(home.Path() / "src");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home.Path() / "src" / "DejaVuSans.ttf");
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  // The import menu's TrueType line, the file typed, the list by file name.
  s += Item(15) + Click(kSideX, 378) + "wait 1\ntext " + plat::DosPathOf((home.Path() / "src" / "DejaVuSans.ttf").string()) +
       "\n" + Pause(50) + Key("Enter") + Pause(300) + Click(945, 383);
  s += Item(kProcess) + Pause(50) + Click(282, 62) + Key("Enter") + Item(kLeave);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "Zeichen bearbeitet\\nAlle Zeichen fehlerfrei"), 1) << transcript;
  EXPECT_EQ(Count(transcript, "Fehler bei"), 0) << transcript;
  const std::string source = ReadFile(home.Path() / "DejaVuSa.HZE"), font = ReadFile(home.Path() / "GejaVuSa.HZE");
  ASSERT_GT(font.size(), size_t(kHeaderSize));
  const int cedillaC = 0x80;
  EXPECT_FALSE(GlyphOps(font, cedillaC).empty());
  EXPECT_NE(GlyphOps(font, cedillaC).size(), GlyphOps(source, cedillaC).size()) << "processed, not kept as it was";
}

// Pacing 2: after the first glyph a click goes on, after the second Esc asks
// and yes stops; the third glyph keeps its outline.
TEST(FontProcessingRun, PacingWaitsForAClickAndStopsOnEsc) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "G1500010.HZE", FixtureFont());
  // The pacing field (item 7) clicked, its third option, OK.
  const std::string fields = Click(300, 16 * 16 + 8) + Key("Down") + Key("Down") + Key("Enter") + Click(282, 62);
  const std::string pace = Click(500, 500) + Key("Esc") + Key("Enter") + Key("Enter");
  const TRunResult run = RunHeadless(home, ProcessScript(fields + pace));
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "2 Zeichen bearbeitet"), 1) << transcript;
  EXPECT_EQ(Count(transcript, "Vorzeitig beendet"), 1) << transcript;
  const std::string font = ReadFile(home.Path() / "Z1500010.HZE");
  const std::string source = FixtureFont();
  EXPECT_NE(GlyphOps(font, 'B').size(), GlyphOps(source, 'B').size());
  EXPECT_NE(GlyphOps(font, 'L').size(), GlyphOps(source, 'L').size());
  EXPECT_EQ(GlyphOps(font, 'O').size(), GlyphOps(source, 'O').size()) << "not reached";
}

// Kerning of the outline font: a free space of 3 is refused by the form,
// 1.27 taken; Esc after the first pair, answered yes, keeps the header and
// the table computed so far at the end of the font file.
TEST(FontProcessingRun, KerningStoppedByEscKeepsWhatItComputed) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string source = FixtureFont();
  WriteFile(home.Path() / "G1500010.HZE", source);
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  s += Item(kChooseFont) + Key("Down") + Key("Enter");
  // Esc right behind the form's Enter (waits pass only while the program
  // waits for input); the wait keeps the answer for the abort question.
  s += Item(kKerning) + Pause(50) + Type("3") + Key("Enter") + Type("1.27");
  s += "key Enter\nkey Esc\nwait 1\nkey Enter\n" + Pause(300);
  s += Item(kLeave);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  const std::string font = ReadFile(home.Path() / "G1500010.HZE");
  ASSERT_EQ(font.size(), source.size() + 6401) << "the class table behind the glyph code";
  EXPECT_EQ(uint8_t(font[1654]), 127);
  EXPECT_EQ(font.substr(kHeaderSize, source.size() - kHeaderSize), source.substr(kHeaderSize));
  // The first pair (B, B) is stored, the rest were not reached.
  const std::string table = font.substr(source.size());
  const auto cls = [](int ch) { return 19 + (ch - 'A'); };
  const auto at = [&](int l, int r) { return int8_t(table[size_t((cls(l) - 1) * 80 + cls(r))]); };
  EXPECT_NE(at('B', 'B'), 0);
  EXPECT_EQ(at('B', 'L'), 0);
  EXPECT_EQ(at('O', 'O'), 0);
}

}  // namespace

}  // namespace font_processing_run_test
