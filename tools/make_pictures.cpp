// Builds a picture table (the format of "MVKBild.DAT", "MVKBiPrg.DAT" and
// the resource table "Resourc1.DAT") from a list file:
//
//   make_pictures LIST OUTPUT WORKFOLDER
//
// LIST holds one picture per line ("#" starts a comment):
//   NAME KIND WIDTHxHEIGHT [ARTWORK]
// NAME is the picture's name (its extension, ".GIF" or ".BMP" in any case,
// decides the file type; a name without extension is stored as a BMP).
// KIND: "file" takes ARTWORK (a BMP or GIF beside the list) as it is;
// "tile" draws a labelled tile (the first letters of the name, or the label
// given as ARTWORK where those would not tell the picture from its
// neighbours, on a colour of its own; a label after "~" is struck through,
// the picture of a switch that is off); "banner" draws the program name large on a blue gradient;
// "logo" draws the program name over a milled path on white (the white of
// the top-left corner is left out where the program draws it transparent);
// "tabs" draws a row of tabs 26 pixels apart, their labels given as ARTWORK,
// comma-separated, the selected tab marked by a leading "*".
// "stepover", "outline" and "layers" draw the sketches beside the relief
// milling dialog's number rows: the sideways step between neighbouring
// paths of a ball cutter, the outline path around a cleared region with its
// depth per layer, and the material taken off in layers down to the relief.
// "zeropoints" draws the relief's box in an oblique view with a dot at each
// of the zero-point picture's points (relief/editing/relief_layout.h), where
// the program marks and hit-tests them.
// "probesides" draws the workpiece of the edge probing dialogs with a marker
// beside each probed side, the current one red; ARTWORK "SIDES:CURRENT".
// "probepoints" draws the round workpiece (ARTWORK "O:CURRENT") or the bore
// ("I:CURRENT") of the circle probing dialogs with a marker at each of the
// three probed points, the current one red.
// "drawn" takes the picture make_pattern_previews drew from the program's
// pattern builders: WORKFOLDER/previews/ and the name without extension,
// ".ppm" (a binary PPM of the listed size).
// Generated pictures use the 6 x 6 x 6 colour cube.
//
// A line "* KIND WIDTHxHEIGHT" adds a generated picture of that kind and size
// for every name of the command-name table (the command icons) that has no
// line of its own, after the listed pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos_text.h"
#include "platform/picture_codecs.h"
#include "relief/editing/relief_layout.h"

namespace {

struct TCommandIcon {
  int16_t code;
  const char* name;
};
// The command-name table's list; its names are the command icons' names.
constexpr TCommandIcon kCommandIcons[] = {
#include "commands/command_names.inc"
};

std::string UpperCase(std::string text) {
  for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// 3 x 5 letters: the character, then its rows top-down, bit 2 leftmost.
const char* const kGlyphs[] = {
    "A25755", "B65656", "C34443", "D65556", "E74647", "F74644", "G34553", "H55755", "I72227",
    "J11152", "K55655", "L44447", "M57755", "N65555", "O25552", "P65644", "Q25563", "R65655",
    "S34216", "T72222", "U55557", "V55552", "W55775", "X55255", "Y55222", "Z71247", "075557",
    "126227", "261247", "361216", "455711", "574616", "634757", "771122", "875757", "975716",
    "+02720", "-00700",
};

// Rows of the glyph (5 values) or none.
const char* GlyphOf(char c) {
  c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* g : kGlyphs)
    if (g[0] == c) return g + 1;
  return nullptr;
}

struct TCanvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  void Set(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = uint8_t(r);
    p[1] = uint8_t(g);
    p[2] = uint8_t(b);
  }
};

void DrawLabel(TCanvas& c, const std::string& text, int x, int y, int scale, int r, int g, int b) {
  for (char ch : text) {
    if (const char* rows = GlyphOf(ch)) {
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if ((rows[row] - '0') & (4 >> col))
            for (int dy = 0; dy < scale; ++dy)
              for (int dx = 0; dx < scale; ++dx) c.Set(x + col * scale + dx, y + row * scale + dy, r, g, b);
    }
    x += 4 * scale;
  }
}

std::string Letters(const std::string& name) {
  std::string out;
  for (char ch : name)
    if (GlyphOf(ch) && out.size() < 3) out += char(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

void DrawTile(TCanvas& c, const std::string& name, const std::string& given = "") {
  uint32_t hash = 2166136261u;
  for (char ch : name) hash = (hash ^ uint8_t(std::toupper(static_cast<unsigned char>(ch)))) * 16777619u;
  const int r = 150 + int(hash % 100), g = 150 + int(hash / 100 % 100), b = 150 + int(hash / 10000 % 100);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool edge = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
      c.Set(x, y, edge ? 60 : r, edge ? 60 : g, edge ? 60 : b);
    }
  std::string label;
  for (char ch : given)
    if (GlyphOf(ch)) label += char(std::toupper(static_cast<unsigned char>(ch)));
  if (label.empty()) label = Letters(name);
  const int scale = std::max(1, std::min((c.width - 2) / std::max<int>(1, int(4 * label.size())), (c.height - 2) / 6));
  const int w = int(label.size()) * 4 * scale - scale;
  DrawLabel(c, label, (c.width - w) / 2, (c.height - 5 * scale) / 2, scale, 0, 0, 0);
  if (!given.empty() && given[0] == '~') {
    // Corner to corner inside the frame, two pixels wide.
    for (int x = 1; x < c.width - 1; ++x) {
      const int y = c.height - 2 - (x - 1) * (c.height - 3) / std::max(1, c.width - 3);
      c.Set(x, y, 200, 0, 0);
      c.Set(x, y - 1, 200, 0, 0);
    }
  }
}

void DrawBanner(TCanvas& c) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double t = c.width > 1 ? double(x) / (c.width - 1) : 0.0;
      c.Set(x, y, int(30 + 120 * t), int(60 + 120 * t), 200);
    }
  const int scale = std::max(1, std::min(c.width / 20, c.height / 7));
  const int w = 4 * 4 * scale - scale;
  DrawLabel(c, "TORV", (c.width - w) / 2, (c.height - 5 * scale) / 2, scale, 255, 255, 255);
}

void FillRect(TCanvas& c, int x1, int y1, int x2, int y2, int r, int g, int b) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) c.Set(x, y, r, g, b);
}

// The program name in dark blue above a cutter path: a wave of a few periods
// ending in the round cutter.
void DrawLogo(TCanvas& c) {
  const int scale = std::max(1, std::min((c.width - 10) / 15, (c.height - 16) / 5));
  const int textWidth = 15 * scale, textHeight = 5 * scale;
  const int textX = (c.width - textWidth) / 2;
  const int textY = std::max(1, (c.height - textHeight - 14) / 2);
  DrawLabel(c, "TORV", textX + 1, textY + 1, scale, 150, 170, 200);  // shadow
  DrawLabel(c, "TORV", textX, textY, scale, 20, 40, 130);
  const int pathY = textY + textHeight + 7;
  const int left = textX, right = textX + textWidth - 1;
  int lastY = pathY;
  for (int x = left; x <= right; ++x) {
    const double phase = double(x - left) / std::max(1, right - left) * 6.2831853 * 2.0;
    const int y = pathY + int(3.0 * std::sin(phase));
    for (int k = std::min(lastY, y); k <= std::max(lastY, y); ++k) FillRect(c, x, k, x, k + 1, 220, 90, 20);
    lastY = y;
  }
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (dx * dx + dy * dy <= 9) c.Set(right + 2 + dx, lastY + dy, 90, 90, 90);
}

// Tabs 26 pixels apart from x 3, 26 pixels high from y 1; the selected one is
// lighter and open towards the page below, the others darker and closed.
void DrawTabs(TCanvas& c, const std::string& labels) {
  FillRect(c, 0, 0, c.width - 1, c.height - 1, 192, 192, 192);
  const int bottom = std::min(c.height - 1, 27);
  std::istringstream list(labels);
  std::string label;
  int count = 0;
  for (int i = 0; std::getline(list, label, ','); ++i, count = i) {
    const bool selected = !label.empty() && label[0] == '*';
    if (selected) label.erase(0, 1);
    const int x1 = 3 + 26 * i, x2 = x1 + 25;
    if (x2 >= c.width) break;
    const int top = selected ? 1 : 4;
    const int face = selected ? 235 : 176;
    FillRect(c, x1, top, x2, bottom, face, face, face);
    FillRect(c, x1, top, x2, top, 255, 255, 255);
    FillRect(c, x1, top, x1, bottom, 255, 255, 255);
    FillRect(c, x2, top, x2, bottom, 64, 64, 64);
    if (!selected) FillRect(c, x1, bottom, x2, bottom, 64, 64, 64);
    std::string text;
    for (char ch : label)
      if (GlyphOf(ch) && text.size() < 5) text += ch;
    const int w = int(text.size()) * 4 - 1;
    DrawLabel(c, text, x1 + (26 - w) / 2, top + (bottom - top - 5) / 2, 1, selected ? 20 : 60,
              selected ? 40 : 60, selected ? 130 : 60);
  }
  FillRect(c, 0, bottom, 2, bottom, 64, 64, 64);
  FillRect(c, 3 + 26 * count, bottom, c.width - 1, bottom, 64, 64, 64);
}

// --- the relief milling sketches ------------------------------------------------

constexpr int kSketchInk[3] = {0, 0, 0};
// Colours of the 6 x 6 x 6 cube, so that they stay what they are in a GIF.
constexpr int kSketchMaterial[3] = {204, 153, 102};
constexpr int kSketchTakenOff[3] = {255, 255, 204};
constexpr int kSketchTool[3] = {153, 153, 153};
constexpr int kSketchPath[3] = {0, 51, 204};
constexpr int kSketchOutline[3] = {204, 0, 0};

void SketchSet(TCanvas& c, int x, int y, const int (&rgb)[3]) { c.Set(x, y, rgb[0], rgb[1], rgb[2]); }

// A line of the given width from (x1, y1) to (x2, y2), both ends included;
// dashed: 4 pixels on, 3 off.
void SketchLine(TCanvas& c, int x1, int y1, int x2, int y2, const int (&rgb)[3], int width = 1, bool dashed = false) {
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (int i = 0; i <= steps; ++i) {
    if (dashed && i % 7 >= 4) continue;
    const int x = steps == 0 ? x1 : x1 + (x2 - x1) * i / steps, y = steps == 0 ? y1 : y1 + (y2 - y1) * i / steps;
    for (int d = 0; d < width; ++d) SketchSet(c, x + (y1 == y2 ? 0 : d), y + (y1 == y2 ? d : 0), rgb);
  }
}

// A dimension between two points on a horizontal or a vertical line: the
// line with an arrow head at both ends.
void SketchDimension(TCanvas& c, int x1, int y1, int x2, int y2) {
  SketchLine(c, x1, y1, x2, y2, kSketchInk);
  const bool across = y1 == y2;
  for (int k = 1; k <= 4; ++k)
    for (int s = -k; s <= k; ++s) {
      if (across) {
        SketchSet(c, std::min(x1, x2) + k, y1 + s, kSketchInk);
        SketchSet(c, std::max(x1, x2) - k, y1 + s, kSketchInk);
      } else {
        SketchSet(c, x1 + s, std::min(y1, y2) + k, kSketchInk);
        SketchSet(c, x1 + s, std::max(y1, y2) - k, kSketchInk);
      }
    }
}

// A ball cutter seen from the side, the centre of its ball at (cx, cy).
void SketchBallCutter(TCanvas& c, int cx, int cy, int r, int top) {
  FillRect(c, cx - r, top, cx + r, cy, kSketchTool[0], kSketchTool[1], kSketchTool[2]);
  for (int y = cy; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) SketchSet(c, x, y, kSketchTool);
  SketchLine(c, cx - r, top, cx - r, cy, kSketchInk);
  SketchLine(c, cx + r, top, cx + r, cy, kSketchInk);
  for (int x = cx - r; x <= cx + r; ++x)
    SketchSet(c, x, cy + int(std::lround(std::sqrt(double(r * r - (x - cx) * (x - cx))))), kSketchInk);
  SketchLine(c, cx, top, cx, cy + r, kSketchInk, 1, true);
}

// Step-over: above, the parallel paths seen from above with the cutter's
// circle on one of them; below, the section across the paths: the grooves
// the ball leaves, the cutter in one of them, the step between two centres.
void DrawStepOverSketch(TCanvas& c) {
  const int r = std::max(4, c.width / 9), step = r * 3 / 2;
  const int n = std::max(2, (c.width - 2 * r) / step);
  const int left = (c.width - (n - 1) * step) / 2;
  const int topBottom = c.height * 2 / 5;
  for (int i = 0; i < n; ++i) SketchLine(c, left + i * step, 6, left + i * step, topBottom - 14, kSketchPath);
  const int mid = left + (n / 2) * step, circleY = topBottom / 2;
  for (int a = 0; a < 360; ++a) {
    const double t = a * 3.14159265358979 / 180.0;
    SketchSet(c, mid + int(std::lround(r * std::cos(t))), circleY + int(std::lround(r * std::sin(t))), kSketchInk);
  }
  SketchDimension(c, mid - step, topBottom - 6, mid, topBottom - 6);
  // The section: material up to the grooves' edges.
  const int groove = c.height * 3 / 4;
  for (int x = 0; x < c.width; ++x) {
    int surface = groove - r;
    for (int i = 0; i < n; ++i) {
      const int dx = x - (left + i * step);
      if (std::abs(dx) <= r) surface = std::max(surface, groove + int(std::lround(std::sqrt(double(r * r - dx * dx)))) - r);
    }
    for (int y = surface; y < c.height - 4; ++y) SketchSet(c, x, y, kSketchMaterial);
    SketchSet(c, x, surface, kSketchInk);
  }
  SketchBallCutter(c, mid, groove - r, r, topBottom + 4);
  SketchDimension(c, mid - step, groove - 2 * r - 6, mid, groove - 2 * r - 6);
  SketchLine(c, mid - step, groove - 2 * r - 10, mid - step, groove - r, kSketchInk, 1, true);
  SketchLine(c, 0, c.height - 4, c.width - 1, c.height - 4, kSketchInk);
}

// Outline path: above, a cleared region seen from above, its paths inside
// and the outline path around it; below, the section through its edge: the
// layers stepping down, the outline path's cut at each step and the depth
// of one layer.
void DrawOutlineSketch(TCanvas& c) {
  const int m = std::max(6, c.width / 8);
  const int topBottom = c.height * 2 / 5;
  for (int y = m + 6; y <= topBottom - m - 6; y += 7) SketchLine(c, m + 6, y, c.width - m - 7, y, kSketchPath);
  for (int k = 0; k < 2; ++k) {
    SketchLine(c, m, m, c.width - m - 1, m, kSketchOutline, 1);
    SketchLine(c, m + k, m, m + k, topBottom - m, kSketchOutline);
    SketchLine(c, c.width - m - 1 - k, m, c.width - m - 1 - k, topBottom - m, kSketchOutline);
    SketchLine(c, m, m + k, c.width - m - 1, m + k, kSketchOutline);
    SketchLine(c, m, topBottom - m - k, c.width - m - 1, topBottom - m - k, kSketchOutline);
  }
  // The section: four layers, each one step further in.
  const int layers = 4, top = topBottom + 20, layer = (c.height - 12 - top) / (layers + 1);
  const int stepIn = std::max(6, (c.width - 2 * m) / (layers + 1));
  for (int i = 1; i <= layers; ++i) {
    const int y1 = top + (i - 1) * layer, y2 = top + i * layer, x = m + (i - 1) * stepIn;
    FillRect(c, 0, y1, x - 1, y2 - 1, kSketchMaterial[0], kSketchMaterial[1], kSketchMaterial[2]);
    SketchLine(c, x, y1, x, y2 - 1, kSketchOutline, 2);
    SketchLine(c, x, y2 - 1, c.width - 1, y2 - 1, kSketchInk, 1, true);
  }
  FillRect(c, 0, top + layers * layer, c.width - 1, c.height - 5, kSketchMaterial[0], kSketchMaterial[1],
           kSketchMaterial[2]);
  SketchLine(c, 0, c.height - 4, c.width - 1, c.height - 4, kSketchInk);
  SketchDimension(c, c.width - 6, top, c.width - 6, top + layer - 1);
}

// Layers: the relief's surface in the block, the material above it taken
// off in layers (dashed), the ball cutter in the first layer and the depth
// of one layer and of all of them.
void DrawLayersSketch(TCanvas& c) {
  const int top = c.height / 4, bottom = c.height - 8, layers = 5;
  const int r = std::max(4, c.width / 12);
  auto surface = [&](int x) {
    const double t = double(x) / std::max(1, c.width - 1);
    return bottom - 12 - int(std::lround((bottom - 12 - top) * 0.45 * (1.0 + std::sin(t * 6.2831853 * 0.9 - 1.3))));
  };
  for (int x = 0; x < c.width; ++x) {
    for (int y = top; y < surface(x); ++y) SketchSet(c, x, y, kSketchTakenOff);
    for (int y = surface(x); y < bottom; ++y) SketchSet(c, x, y, kSketchMaterial);
    SketchSet(c, x, surface(x), kSketchInk);
    SketchSet(c, x, surface(x) + 1, kSketchInk);
  }
  const int layer = (bottom - 12 - top) / layers;
  for (int i = 0; i <= layers; ++i) SketchLine(c, 0, top + i * layer, c.width - 19, top + i * layer, kSketchPath, 1, true);
  SketchLine(c, 0, top, c.width - 1, top, kSketchInk);
  SketchBallCutter(c, r + 6, top + layer - r, r, 6);
  SketchDimension(c, c.width - 12, top, c.width - 12, top + layer);
  SketchDimension(c, c.width - 5, top, c.width - 5, top + layers * layer);
  SketchLine(c, 0, bottom, c.width - 1, bottom, kSketchInk);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// |workStem| names the scratch file; it is the output's own name, so that the
// tables built side by side in one folder never share a scratch file.
bool Encode(const TCanvas& c, const std::string& name, const std::string& workStem, std::vector<uint8_t>& bytes) {
  if (EndsWithNoCase(name, ".GIF")) {
    const std::string file = workStem + ".gif";
    return plat::WriteGifPicture(file, c.width, c.height, c.rgb.data()) && plat::ReadFileBytes(file, bytes);
  }
  uint8_t palette[256 * 3] = {};
  for (int i = 0; i < 216; ++i) {
    palette[3 * i] = uint8_t(i / 36 * 51);
    palette[3 * i + 1] = uint8_t(i / 6 % 6 * 51);
    palette[3 * i + 2] = uint8_t(i % 6 * 51);
  }
  std::vector<uint8_t> indices(size_t(c.width) * size_t(c.height));
  auto level = [](uint8_t v) { return (v * 5 + 127) / 255; };
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = uint8_t(level(c.rgb[3 * i]) * 36 + level(c.rgb[3 * i + 1]) * 6 + level(c.rgb[3 * i + 2]));
  const std::string file = workStem + ".bmp";
  return plat::WriteBmp8Picture(file, c.width, c.height, indices.data(), palette) && plat::ReadFileBytes(file, bytes);
}

void DrawZeroPointPicture(TCanvas& c) {
  const int line[3] = {102, 102, 153}, dot[3] = {0, 0, 0}, pick[3] = {204, 0, 0};
  const auto at = [](int code) {
    for (const TZeroPoint& p : kZeroPoints)
      if (p.code == code) return p;
    return kZeroPoints[0];
  };
  // The box's twelve edges between its corners (X and Y index 0 or 2, Z index 0 or 2).
  const int corners[8] = {0, 2, 8, 10, 32, 34, 40, 42};
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j) {
      const int differ = corners[i] ^ corners[j];
      if (differ != 2 && differ != 8 && differ != 32) continue;
      const TZeroPoint a = at(corners[i]), b = at(corners[j]);
      SketchLine(c, a.x, a.y, b.x, b.y, line);
    }
  for (const TZeroPoint& p : kZeroPoints)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) SketchSet(c, p.x + dx, p.y + dy, p.code == kZeroPointPick ? pick : dot);
}

// A marker box of the probing pictures (left, top, right, bottom) with a
// black frame: red when it is the current one, else white.
void DrawMarkerBox(TCanvas& c, const int (&m)[4], bool current) {
  const int ink[3] = {0, 0, 0};
  if (current) FillRect(c, m[0], m[1], m[2], m[3], 255, 0, 0);
  else FillRect(c, m[0], m[1], m[2], m[3], 255, 255, 255);
  SketchLine(c, m[0], m[1], m[2], m[1], ink);
  SketchLine(c, m[0], m[3], m[2], m[3], ink);
  SketchLine(c, m[0], m[1], m[0], m[3], ink);
  SketchLine(c, m[2], m[1], m[2], m[3], ink);
}

// The workpiece of the edge probing dialogs seen from above with a marker
// box beside each side the probe touches: four sides (+X left, +Y bottom,
// -X right, -Y top) or three (the -Y side left out, the piece running on
// beyond the top). The marker of the current side is red, the others white.
// layout "N:K": N sides (3 or 4), K the current side (0: none).
bool DrawProbeSidesPicture(TCanvas& c, const std::string& layout) {
  int sides = 0, current = 0;
  if (std::sscanf(layout.c_str(), "%d:%d", &sides, &current) != 2 || (sides != 3 && sides != 4) || current < 0 ||
      current > sides)
    return false;
  const int ground[3] = {192, 192, 192}, piece[3] = {204, 153, 102}, ink[3] = {0, 0, 0};
  FillRect(c, 0, 0, c.width - 1, c.height - 1, ground[0], ground[1], ground[2]);
  // Marker boxes (left, top, right, bottom) per side, at the places of the
  // dialogs' pictures.
  const int four[4][4] = {{3, 36, 12, 45}, {46, 69, 55, 78}, {88, 36, 97, 45}, {46, 2, 55, 11}};
  const int three[3][4] = {{3, 28, 12, 37}, {46, 61, 55, 70}, {88, 28, 97, 37}};
  const int top = sides == 4 ? 15 : 0, bottom = sides == 4 ? 66 : 58;
  FillRect(c, 16, top, 84, bottom, piece[0], piece[1], piece[2]);
  SketchLine(c, 16, top, 16, bottom, ink);
  SketchLine(c, 84, top, 84, bottom, ink);
  SketchLine(c, 16, bottom, 84, bottom, ink);
  if (sides == 4) SketchLine(c, 16, top, 84, top, ink);
  for (int k = 0; k < sides; ++k) DrawMarkerBox(c, sides == 4 ? four[k] : three[k], k + 1 == current);
  return true;
}

// The round workpiece (kind 'O', 100 x 80) or the bore in a block (kind
// 'I', 80 x 80) of the circle probing dialogs seen from above, with a marker
// box at each of the three points the probe touches; the current point's
// marker red, the others white. layout "K:C": K 'O' or 'I', C the current
// point (0: none).
bool DrawProbePointsPicture(TCanvas& c, const std::string& layout) {
  char kind = 0;
  int current = 0;
  if (std::sscanf(layout.c_str(), "%c:%d", &kind, &current) != 2 || (kind != 'O' && kind != 'I') || current < 0 ||
      current > 3)
    return false;
  const int ground[3] = {192, 192, 192}, piece[3] = {204, 153, 102}, ink[3] = {0, 0, 0};
  // Marker boxes (left, top, right, bottom) per point, at the places of the
  // dialogs' pictures.
  const int outside[3][4] = {{5, 68, 14, 77}, {65, 68, 74, 77}, {35, 3, 44, 12}};
  const int bore[3][4] = {{59, 16, 68, 25}, {12, 16, 21, 25}, {36, 65, 45, 74}};
  const bool out = kind == 'O';
  FillRect(c, 0, 0, c.width - 1, c.height - 1, ground[0], ground[1], ground[2]);
  // The outside circle stands clear of the markers around it; the bore is a
  // hole in a block, its markers inside against its wall.
  const double cx = 39.5, cy = 40.0, radius = out ? 24.0 : 35.0;
  if (!out) FillRect(c, 2, 2, c.width - 3, c.height - 3, piece[0], piece[1], piece[2]);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d <= radius) {
        if (out) c.Set(x, y, piece[0], piece[1], piece[2]);
        else c.Set(x, y, ground[0], ground[1], ground[2]);
      }
      if (std::fabs(d - radius) < 0.6) c.Set(x, y, ink[0], ink[1], ink[2]);
    }
  for (int k = 0; k < 3; ++k) DrawMarkerBox(c, out ? outside[k] : bore[k], k + 1 == current);
  return true;
}

void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

}  // namespace

// A binary PPM of exactly the canvas's size into its pixels.
bool ReadDrawnPreview(const std::string& file, TCanvas& c) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, depth = 0;
  if (!(in >> magic >> w >> h >> depth) || magic != "P6" || w != c.width || h != c.height || depth != 255) return false;
  in.get();
  in.read(reinterpret_cast<char*>(c.rgb.data()), std::streamsize(c.rgb.size()));
  return in.gcount() == std::streamsize(c.rgb.size());
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_pictures LIST OUTPUT WORKFOLDER\n";
    return 2;
  }
  const std::string list = argv[1];
  const std::string output = argv[2];
  const std::string workStem =
      std::string(argv[3]) + "/" + output.substr(output.find_last_of('/') == std::string::npos ? 0 : output.find_last_of('/') + 1);
  const std::string folder = list.substr(0, list.find_last_of('/') + 1);
  std::ifstream in(list);
  if (!in) {
    std::cerr << list << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> pictures;
  std::string commandIconSize;
  int commandIconWidth = 0, commandIconHeight = 0;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    std::string name, kind, size, artwork;
    if (!(fields >> name)) continue;
    // The program names its pictures in the DOS code page.
    if (std::string dos; dostext::ConvertToDos(name, dos).empty()) {
      name = dos;
    } else {
      std::cerr << list << ":" << lineNo << ": name not in the DOS code page\n";
      return 1;
    }
    int w = 0, h = 0;
    if (!(fields >> kind >> size) || std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 ||
        w > 2000 || h > 2000 || name.size() > 39) {
      std::cerr << list << ":" << lineNo << ": expected NAME KIND WIDTHxHEIGHT [ARTWORK]\n";
      return 1;
    }
    for (const std::string& known : names) {
      std::string a = known, b = name;
      for (char& ch : a) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      for (char& ch : b) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (a == b) {
        std::cerr << list << ":" << lineNo << ": " << name << " listed twice\n";
        return 1;
      }
    }
    if (name == "*") {
      if (kind != "tile" || !commandIconSize.empty()) {
        std::cerr << list << ":" << lineNo << ": \"*\" takes the kind tile, once\n";
        return 1;
      }
      commandIconSize = size;
      commandIconWidth = w;
      commandIconHeight = h;
      continue;
    }
    std::vector<uint8_t> bytes;
    if (kind == "file") {
      if (!(fields >> artwork) || !plat::ReadFileBytes(folder + artwork, bytes) || bytes.empty()) {
        std::cerr << list << ":" << lineNo << ": artwork missing\n";
        return 1;
      }
    } else {
      TCanvas c;
      c.width = w;
      c.height = h;
      c.rgb.assign(size_t(w) * size_t(h) * 3, 255);
      if (kind == "tile") {
        if (fields >> artwork && int(std::count_if(artwork.begin(), artwork.end(), GlyphOf)) * 4 - 1 > w - 2) {
          std::cerr << list << ":" << lineNo << ": label " << artwork << " wider than the tile\n";
          return 1;
        }
        DrawTile(c, name, artwork);
      } else if (kind == "banner") {
        DrawBanner(c);
      } else if (kind == "logo") {
        DrawLogo(c);
      } else if (kind == "stepover") {
        DrawStepOverSketch(c);
      } else if (kind == "outline") {
        DrawOutlineSketch(c);
      } else if (kind == "layers") {
        DrawLayersSketch(c);
      } else if (kind == "zeropoints") {
        DrawZeroPointPicture(c);
      } else if (kind == "drawn") {
        if (!ReadDrawnPreview(std::string(argv[3]) + "/previews/" + name.substr(0, name.find('.')) + ".ppm", c)) {
          std::cerr << list << ":" << lineNo << ": drawn preview missing or not " << size << "\n";
          return 1;
        }
      } else if (kind == "probesides") {
        if (!(fields >> artwork) || !DrawProbeSidesPicture(c, artwork)) {
          std::cerr << list << ":" << lineNo << ": probesides need SIDES:CURRENT (3 or 4 sides)\n";
          return 1;
        }
      } else if (kind == "probepoints") {
        if (!(fields >> artwork) || !DrawProbePointsPicture(c, artwork)) {
          std::cerr << list << ":" << lineNo << ": probepoints need O:CURRENT or I:CURRENT\n";
          return 1;
        }
      } else if (kind == "tabs") {
        if (!(fields >> artwork)) {
          std::cerr << list << ":" << lineNo << ": tabs need their labels\n";
          return 1;
        }
        DrawTabs(c, artwork);
      } else {
        std::cerr << list << ":" << lineNo << ": unknown kind " << kind << "\n";
        return 1;
      }
      if (!Encode(c, name, workStem, bytes)) {
        std::cerr << list << ":" << lineNo << ": picture could not be encoded\n";
        return 1;
      }
    }
    names.push_back(name);
    pictures.push_back(std::move(bytes));
  }
  if (!commandIconSize.empty()) {
    std::set<std::string> known;
    for (const std::string& name : names) known.insert(UpperCase(name));
    for (const TCommandIcon& icon : kCommandIcons) {
      const std::string name = icon.name;
      if (name.empty() || !known.insert(UpperCase(name)).second) continue;
      TCanvas c;
      c.width = commandIconWidth;
      c.height = commandIconHeight;
      c.rgb.assign(size_t(c.width) * size_t(c.height) * 3, 255);
      DrawTile(c, name);
      std::vector<uint8_t> bytes;
      if (!Encode(c, name, workStem, bytes)) {
        std::cerr << list << ": the picture of command name " << name << " could not be encoded\n";
        return 1;
      }
      names.push_back(name);
      pictures.push_back(std::move(bytes));
    }
  }
  std::vector<uint8_t> out(7, 0);
  Put32(out, int32_t(names.size()));
  // Offsets count from the end of the last full entry: the end entry comes first.
  int32_t offset = 44;
  for (size_t i = 0; i <= names.size(); ++i) {
    uint8_t entry[44] = {};
    if (i < names.size()) {
      entry[0] = uint8_t(names[i].size());
      for (size_t k = 0; k < names[i].size(); ++k) entry[1 + k] = uint8_t(std::toupper(static_cast<unsigned char>(names[i][k])));
    }
    std::copy(entry, entry + 40, std::back_inserter(out));
    Put32(out, offset);
    if (i < names.size()) offset += int32_t(pictures[i].size());
  }
  for (const auto& p : pictures) out.insert(out.end(), p.begin(), p.end());
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!file) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
