// A drawing with three text lines in the real torv, through the menus:
// "Datei > Öffnen" shows each line's glyphs where the line is placed;
// "Ändern > Verzerren XYZ" with the texts turned into graphics puts the glyph
// strokes into the lines' layer files and leaves the job with its head
// alone; the undo icon brings the lines back and takes the strokes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "support/program_runner.h"
#include "text_lines_drawing.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/text_placement.h"

namespace text_lines_run_test {

namespace {

using namespace torvtest;

using namespace text_lines_drawing;


std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(20); }
std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }

// The start, then "Datei > Öffnen" with the name typed into the dialog.
std::string OpenScript(const TempFolder& home) {
  std::string s = StartScript();
  s += Click(20, 8) + Click(60, 44);  // "Datei", "Öffnen ..."
  s += "text TEXTE.SLD\n" + Pause(20) + Key("Enter") + Pause(300) + Shot(home, "opened.png");
  return s;
}

// "Ändern > Verzerren XYZ", the texts turned into graphics, factors 1, 1, 1.
std::string ConvertScript(const TempFolder& home) {
  std::string s = Click(253, 8) + Click(290, 299);
  s += Click(305, 458);  // "Texte umwandeln" (picture "TextInGrafik")
  for (int i = 0; i < 3; ++i) s += "text 1\n" + Pause(5) + Key("Enter");
  return s + Pause(300) + Shot(home, "converted.png");
}

// --- the expected glyphs ------------------------------------------------------------------

// The home made the current folder (the fonts are read from there) for the
// test's own rendering.
class TInHome {
 public:
  explicit TInHome(const TempFolder& home) : previous_(plat::CurrentFolder()) {
    entered_ = plat::SetCurrentFolder(plat::DosPathOf(home.Path().string()));
    InitDataFileSlots();
    InitFontCache();
    savedMove_ = GlyphMoveToHook;
    savedLine_ = GlyphLineToHook;
    GlyphMoveToHook = [](float, float) {};
    GlyphLineToHook = [](float, float) {};
  }
  ~TInHome() {
    GlyphMoveToHook = savedMove_;
    GlyphLineToHook = savedLine_;
    FreeLoadedFont();
    plat::SetCurrentFolder(previous_);
  }
  bool Entered() const { return entered_; }

 private:
  std::string previous_;
  bool entered_ = false;
  void (*savedMove_)(float, float) = nullptr;
  void (*savedLine_)(float, float) = nullptr;
};

// The placement of the line; the measured width goes into the parameters,
// as the program's own placing leaves it for the layout.
TTextPlacement Place(TTextParams& p) {
  const TTextJobHead head = MakeHead();
  TTextPlacement placement;
  std::memset(&placement, 0, sizeof placement);
  ComputeTextPlacement(head, p, placement, 13, 3, false);
  return placement;
}

// The glyphs of the line laid out at its placement, as records.
std::vector<TFileRecord> LaidOut(const TempFolder& home, TTextParams params) {
  const TTextJobHead head = MakeHead();
  const TTextPlacement placement = Place(params);
  int slot = 0;
  OpenDataFileSlot("EXPECT.TMP", 2, slot, 2);
  EXPECT_NE(slot, 0);
  if (slot == 0) return {};
  LayOutTextLineGlyphs(head, params, placement, uint16_t(slot));
  CloseDataFileSlot(slot);
  const std::string bytes = ReadFile(home.Path() / "EXPECT.TMP");
  return ParseRecords(bytes, 0, bytes.size());
}

// Every contour written back to front: its old last point starts it.
std::vector<TFileRecord> Reversed(const std::vector<TFileRecord>& records) {
  std::vector<TFileRecord> out, contour;
  auto flush = [&] {
    for (size_t i = contour.size(); i-- > 0;) {
      TFileRecord r = contour[i];
      r.type = i + 1 == contour.size() ? kRecContourStart : kRecLinePoint;
      out.push_back(r);
    }
    contour.clear();
  };
  for (const TFileRecord& r : records) {
    if (r.type == kRecContourStart) flush();
    contour.push_back(r);
  }
  flush();
  return out;
}

void ExpectSameRecords(const std::vector<TFileRecord>& want, const std::vector<TFileRecord>& got,
                       const std::string& what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(want[i].type), int(got[i].type)) << what << " record " << i;
    EXPECT_NEAR(want[i].x, got[i].x, 1e-4) << what << " record " << i;
    EXPECT_NEAR(want[i].y, got[i].y, 1e-4) << what << " record " << i;
    EXPECT_NEAR(want[i].z, got[i].z, 1e-4) << what << " record " << i;
  }
}

// --- the screenshots ---------------------------------------------------------------------

// The white paper of the layout area in the picture: the longest white run
// over a band of rows and of columns clear of the fixture's lines.
struct TPaper {
  int left = 0, right = -1, top = 0, bottom = -1;
  int PixelX(double x) const { return left + int(std::lround(x / kPaperWidth * (right - left))); }
  int PixelY(double y) const { return bottom - int(std::lround(y / kPaperHeight * (bottom - top))); }
};

bool IsWhite(const TPicture& pic, int x, int y) { return pic.At(x, y) == 0xFFFFFF; }

TPaper FindPaper(const TPicture& pic) {
  TPaper paper;
  auto longest = [&](bool row, int at, int& from, int& to) {
    const int n = row ? pic.width : pic.height;
    int runStart = -1;
    for (int i = 0; i <= n; ++i) {
      const bool white = i < n && (row ? IsWhite(pic, i, at) : IsWhite(pic, at, i));
      if (white && runStart < 0) runStart = i;
      if (!white && runStart >= 0) {
        if (i - 1 - runStart > to - from) {
          from = runStart;
          to = i - 1;
        }
        runStart = -1;
      }
    }
  };
  for (int y = pic.height * 3 / 5; y < pic.height * 7 / 10; ++y) longest(true, y, paper.left, paper.right);
  for (int x = pic.width * 3 / 10; x < pic.width * 2 / 5; ++x) longest(false, x, paper.top, paper.bottom);
  return paper;
}

struct TPixelBox {
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The placement's pixels: its corners and, on a circle, its two arcs
// (centre found from the first arc's start), grown below the base line by
// descent (mm) for the descenders, widened by a margin (pixels).
TPixelBox PlacementBox(const TPaper& paper, const TTextPlacement& p, double descent, int margin) {
  // Packed fields bind to no reference: copied out first.
  float corners[4][2];
  std::memcpy(corners, p.corners, sizeof corners);
  std::vector<std::pair<double, double>> points;
  for (const auto& c : corners) points.emplace_back(c[0], c[1]);
  if (p.onCircle == 1) {
    const float radius[2] = {p.radius1, p.radius2}, start[2] = {p.start1, p.start2}, sweep[2] = {p.sweep1, p.sweep2};
    const double ox = corners[0][0] - radius[0] * std::cos(start[0]);
    const double oy = corners[0][1] - radius[0] * std::sin(start[0]);
    const int inner = radius[0] < radius[1] ? 0 : 1;
    for (int k = 0; k < 3; ++k) {
      const int arc = k < 2 ? k : inner;
      const double r = k < 2 ? radius[k] : radius[inner] - descent;
      for (int i = 0; i <= 32; ++i) {
        const double a = start[arc] + sweep[arc] * i / 32.0;
        points.emplace_back(ox + r * std::cos(a), oy + r * std::sin(a));
      }
    }
  } else {
    // P1 and P2 on the base line, P4 and P3 above them.
    const double dx = corners[0][0] - corners[3][0], dy = corners[0][1] - corners[3][1];
    const double length = std::hypot(dx, dy);
    if (length > 0)
      for (int i = 0; i < 2; ++i)
        points.emplace_back(corners[i][0] + dx / length * descent, corners[i][1] + dy / length * descent);
  }
  TPixelBox b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const auto& [x, y] : points) {
    b.x1 = std::min(b.x1, paper.PixelX(x) - margin);
    b.x2 = std::max(b.x2, paper.PixelX(x) + margin);
    b.y1 = std::min(b.y1, paper.PixelY(y) - margin);
    b.y2 = std::max(b.y2, paper.PixelY(y) + margin);
  }
  return b;
}

// What the test expects of each line: its placement and its glyph strokes
// (world mm), computed in the home from the fixture's parameters.
struct TExpectedLines {
  TTextPlacement placements[kLineCount];
  std::vector<TFileRecord> glyphs[kLineCount];
};

TExpectedLines ExpectedLines(const TempFolder& home) {
  TExpectedLines e;
  for (int i = 0; i < kLineCount; ++i) {
    TTextParams p = MakeParams(kLines[i]);
    e.placements[i] = Place(p);
    e.glyphs[i] = LaidOut(home, MakeParams(kLines[i]));
  }
  return e;
}

// Pixels along the strokes of the records, about two per pixel of length.
std::vector<std::pair<int, int>> StrokePixels(const TPaper& paper, const std::vector<TFileRecord>& records) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].type != kRecLinePoint) continue;
    const double x0 = records[i - 1].x, y0 = records[i - 1].y, x1 = records[i].x, y1 = records[i].y;
    const double pixels = std::hypot(paper.PixelX(x1) - paper.PixelX(x0), paper.PixelY(y1) - paper.PixelY(y0));
    const int steps = std::max(1, int(pixels * 2));
    for (int k = 0; k <= steps; ++k) {
      const double t = double(k) / steps;
      out.emplace_back(paper.PixelX(x0 + (x1 - x0) * t), paper.PixelY(y0 + (y1 - y0) * t));
    }
  }
  return out;
}

bool InkNear(const TPicture& pic, int x, int y, int distance) {
  for (int dy = -distance; dy <= distance; ++dy)
    for (int dx = -distance; dx <= distance; ++dx)
      if (!IsWhite(pic, x + dx, y + dy)) return true;
  return false;
}

// Each line's glyphs show inside its placement box, drawn along the strokes
// the line's glyphs have at its placement; nothing else is drawn on the paper.
void ExpectGlyphsShown(const TPicture& pic, const TExpectedLines& lines, const std::string& what) {
  ASSERT_TRUE(pic.error.empty()) << what << ": " << pic.error;
  const TPaper paper = FindPaper(pic);
  // The layout area keeps its 3 : 2 shape on the screen.
  ASSERT_GT(paper.right - paper.left, 300) << what;
  ASSERT_NEAR(double(paper.right - paper.left) / (paper.bottom - paper.top), 1.5, 0.02) << what;
  TPixelBox boxes[kLineCount];
  std::vector<std::vector<bool>> nearStroke(size_t(pic.height), std::vector<bool>(size_t(pic.width), false));
  for (int i = 0; i < kLineCount; ++i) {
    const std::string line = what + ": " + kLines[i].text;
    // Descenders reach about a third of the height below the base line.
    boxes[i] = PlacementBox(paper, lines.placements[i], 0.4 * kLineHeight, 3);
    const TPixelBox tight = PlacementBox(paper, lines.placements[i], 0, 0);
    EXPECT_GT(CountInked(pic, tight.x1, tight.y1, tight.x2, tight.y2), 40 * int(std::strlen(kLines[i].text))) << line;
    const auto strokes = StrokePixels(paper, lines.glyphs[i]);
    ASSERT_FALSE(strokes.empty()) << line;
    int inked = 0, outside = 0;
    for (const auto& [x, y] : strokes) {
      inked += InkNear(pic, x, y, 1);
      outside += !boxes[i].Holds(x, y);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (y + dy >= 0 && y + dy < pic.height && x + dx >= 0 && x + dx < pic.width)
            nearStroke[size_t(y + dy)][size_t(x + dx)] = true;
    }
    EXPECT_EQ(outside, 0) << line << ": glyph strokes outside the placement box";
    EXPECT_GE(inked, int(strokes.size()) * 95 / 100) << line << ": of " << strokes.size() << " stroke points";
  }
  int strayOfBoxes = 0, strayOfStrokes = 0;
  std::string first;
  for (int y = paper.top + 2; y <= paper.bottom - 2; ++y)
    for (int x = paper.left + 2; x <= paper.right - 2; ++x) {
      if (IsWhite(pic, x, y)) continue;
      const auto holds = [&](const TPixelBox& b) { return b.Holds(x, y); };
      strayOfBoxes += std::none_of(std::begin(boxes), std::end(boxes), holds);
      if (!nearStroke[size_t(y)][size_t(x)] && strayOfStrokes++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  EXPECT_EQ(strayOfBoxes, 0) << what << ": ink on the paper outside the placement boxes";
  EXPECT_EQ(strayOfStrokes, 0) << what << ": ink away from the glyph strokes, the first at " << first;
}

TTextJobHead ReadHead(const std::string& job) {
  TTextJobHead head;
  std::memset(&head, 0, sizeof head);
  if (job.size() >= sizeof head) std::memcpy(&head, job.data(), sizeof head);
  return head;
}

// A program folder after one start (it then holds the parameter file) with
// the drawing "TEXTE.SLD".
void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  WriteFile(home.Path() / "TEXTE.SLD", Drawing(home));
}

TEST(TextLinesRun, OpenedLinesShowTheirGlyphsAndConvertIntoTheirLayers) {
  TempFolder home;
  PrepareHome(home);
  ASSERT_EQ(RunHeadless(home, OpenScript(home) + ConvertScript(home) + "close\n" + Pause(300)).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("TEXTE.SLD]"), std::string::npos) << transcript;

  TInHome inHome(home);
  ASSERT_TRUE(inHome.Entered());
  const TExpectedLines lines = ExpectedLines(home);
  ExpectGlyphsShown(ReadPng(home.Path() / "opened.png"), lines, "opened");
  ExpectGlyphsShown(ReadPng(home.Path() / "converted.png"), lines, "converted");

  // Every layer file holds the glyphs of its lines in job order; the
  // mirrored line's contours run back to front.
  std::vector<TFileRecord> want[kMaxLayerNumber + 1];
  for (const TLineSpec& s : kLines) {
    std::vector<TFileRecord> glyphs = LaidOut(home, MakeParams(s));
    ASSERT_FALSE(glyphs.empty()) << s.text;
    if (s.widthFactor < 0) glyphs = Reversed(glyphs);
    want[s.layer].insert(want[s.layer].end(), glyphs.begin(), glyphs.end());
  }
  for (int layer = 0; layer <= kMaxLayerNumber; ++layer) {
    const std::string bytes = ReadFile(home.Path() / ("Layer" + std::to_string(layer) + ".TMP"));
    ExpectSameRecords(want[layer], ParseRecords(bytes, 0, bytes.size()), "layer " + std::to_string(layer));
  }
  // The job keeps its head alone.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  EXPECT_EQ(job.size(), size_t(kTextJobHeadBytes));
  const int16_t count = ReadHead(job).lineCount;
  EXPECT_EQ(count, 0);
}

TEST(TextLinesRun, OneUndoBringsTheLinesBackAndTakesTheStrokesOut) {
  TempFolder home;
  PrepareHome(home);
  const std::string undo = Click(437, 37) + Pause(300) + Shot(home, "undone.png");
  ASSERT_EQ(RunHeadless(home, OpenScript(home) + ConvertScript(home) + undo + "close\n" + Pause(300)).exitCode, 0);

  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + kLineCount * kTextLineBytes));
  const int16_t count = ReadHead(job).lineCount;
  EXPECT_EQ(count, kLineCount);
  for (int i = 0; i < kLineCount; ++i) {
    const TTextParams p = MakeParams(kLines[i]);
    EXPECT_EQ(job.substr(size_t(kTextJobHeadBytes + i * kTextLineBytes), kTextParamsBytes), Bytes(&p, sizeof p))
        << kLines[i].text;
  }
  for (int layer = 0; layer <= kMaxLayerNumber; ++layer) {
    const fs::path file = home.Path() / ("Layer" + std::to_string(layer) + ".TMP");
    EXPECT_EQ(ReadFile(file).size(), 0u) << file;
  }

  TInHome inHome(home);
  ASSERT_TRUE(inHome.Entered());
  ExpectGlyphsShown(ReadPng(home.Path() / "undone.png"), ExpectedLines(home), "undone");
}

}  // namespace

}  // namespace text_lines_run_test
