// Draws the previews of the pattern choosers from the program's own grid
// builders and shape generators, one binary PPM per picture, for
// make_pictures (kind "drawn") to put into "MVKBild.DAT":
//
//   make_pattern_previews FOLDER
//
// "FuNNN" (the pattern in an area, kinds 1..66): kinds 1..8 the hatch lines
// and waves, 9 the dots of the point grid, 10..43 the stroke shapes, 44..48
// the solid shapes' outlines and 49..66 the contour shapes, each at the
// points of a regular grid over a 40 x 20 mm field. "FUPNNN" (the pattern
// along a line and the ornaments, kinds 1..57): 1..5 the solid shapes,
// 6..23 the contour shapes and 24..57 the stroke shapes, four of them along
// a line. Strokes are drawn dark on white, the field's frame grey.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "relief/textures/pattern_grids.h"
#include "relief/textures/symbol_shapes.h"

namespace {

constexpr int kAreaWidth = 156, kAreaHeight = 84, kLineWidth = 158, kLineHeight = 90;
constexpr float kFieldWidth = 40, kFieldHeight = 20;

struct TPreviewCanvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // World (mm) to pixels: the field fitted with a margin, y up.
  double scale = 1, x0 = 0, y0 = 0;

  TPreviewCanvas(int w, int h, double worldW, double worldH) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 255) {
    scale = std::min((w - 8) / worldW, (h - 8) / worldH);
    x0 = (w - worldW * scale) / 2;
    y0 = (h + worldH * scale) / 2;
  }
  void Plot(int x, int y, uint8_t grey) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = p[1] = p[2] = std::min(p[0], grey);
  }
  void Line(double ax, double ay, double bx, double by, uint8_t grey) {
    const double px = x0 + ax * scale, py = y0 - ay * scale, qx = x0 + bx * scale, qy = y0 - by * scale;
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(qx) || !std::isfinite(qy)) return;
    const int steps = int(std::ceil(std::max(std::fabs(qx - px), std::fabs(qy - py)))) + 1;
    if (steps > 4 * (width + height)) return;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      Plot(int(std::lround(px + (qx - px) * t)), int(std::lround(py + (qy - py) * t)), grey);
    }
  }
  // Polylines: type 11 and 27 start one, 10 and 12 continue it.
  void Records(const std::vector<TVectorRecord>& records, uint8_t grey) {
    const TVectorRecord* last = nullptr;
    for (const TVectorRecord& r : records) {
      const bool start = r.type == kRecContourStart || r.type == kRecAltContourStart;
      if (!start && last != nullptr) Line(last->x, last->y, r.x, r.y, grey);
      if (!start && last == nullptr) Dot(r.x, r.y, grey);
      if (start || r.type == kRecLinePoint || r.type == kRec3DPoint) last = &r;
    }
  }
  void Dot(double x, double y, uint8_t grey) {
    const int cx = int(std::lround(x0 + x * scale)), cy = int(std::lround(y0 - y * scale));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) Plot(cx + dx, cy + dy, grey);
  }
  void Frame(double w, double h) {
    Line(0, 0, w, 0, 170);
    Line(w, 0, w, h, 170);
    Line(w, h, 0, h, 170);
    Line(0, h, 0, 0, 170);
  }
};

// The shape of a family at (cx, cy) with size s, appended.
enum class TFamily { kSolid, kContour, kStroke };
void AddShape(std::vector<TVectorRecord>& out, TFamily family, int shape, float cx, float cy, float s) {
  std::vector<TVectorRecord> r;
  if (family == TFamily::kStroke) {
    GenerateSymbolShape(shape, r, cx, cy, s, s);
  } else if (family == TFamily::kContour) {
    BuildContourShape(shape, r, cx, cy, s, s);
  } else if (shape <= 2) {
    BuildSolidShapeOutline(r, TSolidOutline::kCircle, 0, 0, s, cx, cy, 0, 1);
  } else if (shape <= 4) {
    const int lobes = shape == 3 ? 3 : 5;
    for (int i = 0; i < lobes; ++i) {
      std::vector<TVectorRecord> lobe;
      BuildSolidShapeOutline(lobe, TSolidOutline::kTriangle, kTwoPi * i / lobes, 0.4f * s, s, cx, cy, 0, 1);
      r.insert(r.end(), lobe.begin(), lobe.end());
    }
  } else {
    BuildSolidShapeOutline(r, TSolidOutline::kStar, 0, 0, s, cx, cy, 0, 1);
  }
  out.insert(out.end(), r.begin(), r.end());
}

TPreviewCanvas AreaPreview(int kind) {
  TPreviewCanvas c(kAreaWidth, kAreaHeight, kFieldWidth, kFieldHeight);
  c.Frame(kFieldWidth, kFieldHeight);
  const TExtentsPair box{{kRecMinCorner, 0, 0}, {kRecMaxCorner, kFieldWidth, kFieldHeight}};
  TPatternGridParams p;
  p.kind = kind;
  p.spacingX = p.spacingY = kind <= 9 ? 5 : 10;
  std::vector<TVectorRecord> grid, drawn;
  if (kind <= 8) {
    BuildHatchLines(drawn, box, p);
  } else {
    BuildPointGrid(grid, box, p);
    for (const TVectorRecord& at : grid) {
      if (at.x < 0 || at.x > kFieldWidth || at.y < 0 || at.y > kFieldHeight) continue;
      if (kind == 9) c.Dot(at.x, at.y, 40);
      else if (kind <= 43) AddShape(drawn, TFamily::kStroke, kind - 9, at.x, at.y, 2.5f);
      else if (kind <= 48) AddShape(drawn, TFamily::kSolid, kind - 43, at.x, at.y, 3.5f);
      else AddShape(drawn, TFamily::kContour, kind - 48, at.x, at.y, 3.5f);
    }
  }
  c.Records(drawn, 40);
  return c;
}

TPreviewCanvas LinePreview(int kind) {
  TPreviewCanvas c(kLineWidth, kLineHeight, kFieldWidth, kFieldHeight);
  c.Line(0, kFieldHeight / 2, kFieldWidth, kFieldHeight / 2, 170);
  std::vector<TVectorRecord> drawn;
  for (int i = 0; i < 4; ++i) {
    const float x = 5 + 10 * float(i), y = kFieldHeight / 2;
    if (kind <= 5) AddShape(drawn, TFamily::kSolid, kind, x, y, 3.5f);
    else if (kind <= 23) AddShape(drawn, TFamily::kContour, kind - 5, x, y, 3.5f);
    else AddShape(drawn, TFamily::kStroke, kind - 23, x, y, 2.5f);
  }
  c.Records(drawn, 40);
  return c;
}

bool WritePreview(const std::string& folder, const char* stem, int n, const TPreviewCanvas& c) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%03d", stem, n);
  std::ofstream out(folder + "/" + name + ".ppm", std::ios::binary | std::ios::trunc);
  out << "P6\n" << c.width << " " << c.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(c.rgb.data()), std::streamsize(c.rgb.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_pattern_previews FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  // The arcs of the round shapes at a fine resolution.
  ArcResolutionWord = 10;
  SetArcPointLimits(10);
  for (int n = 1; n <= 66; ++n)
    if (!WritePreview(folder, "Fu", n, AreaPreview(n))) {
      std::cerr << folder << ": the previews cannot be written\n";
      return 1;
    }
  for (int n = 1; n <= 57; ++n)
    if (!WritePreview(folder, "FUP", n, LinePreview(n))) {
      std::cerr << folder << ": the previews cannot be written\n";
      return 1;
    }
  return 0;
}
