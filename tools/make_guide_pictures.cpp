// Makes the pictures of the navigation panels, of the probe-and-mill menu
// and its settings form, and of the probing menu and its Z-level form: 8-bit grey BMP files (a grey colour table,
// rows bottom up) of simple drawn sketches of the work each leads to. White
// stays white, so that the panel shows through.
//
//   make_guide_pictures OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TPicture {
  int width, height;
  std::vector<uint8_t> grey;  // top row first
  TPicture(int w, int h) : width(w), height(h), grey(size_t(w) * size_t(h), 255) {}
  void Set(int x, int y, uint8_t g) {
    if (x >= 0 && y >= 0 && x < width && y < height) grey[size_t(y) * size_t(width) + size_t(x)] = g;
  }
  void Fill(int x1, int y1, int x2, int y2, uint8_t g) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, g);
  }
  void Frame(int x1, int y1, int x2, int y2, uint8_t g) {
    Fill(x1, y1, x2, y1, g);
    Fill(x1, y2, x2, y2, g);
    Fill(x1, y1, x1, y2, g);
    Fill(x2, y1, x2, y2, g);
  }
  void Disc(int cx, int cy, int r, uint8_t g) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, g);
  }
  // A plate with a shaded top edge and a dark outline.
  void Plate(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) Fill(x1, y, x2, y, uint8_t(200 - 60 * (y - y1) / std::max(1, y2 - y1)));
    Frame(x1, y1, x2, y2, 40);
  }
  // Bars standing for a line of letters.
  void TextBars(int x, int y, int count, int h) {
    for (int i = 0; i < count; ++i) Fill(x + i * (h * 3 / 4), y, x + i * (h * 3 / 4) + h / 2, y + h, 20);
  }
};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

bool WriteBmp(const std::string& path, const TPicture& p) {
  const uint32_t row = uint32_t(p.width + 3) / 4 * 4;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 1078 + row * uint32_t(p.height));
  Put32(b, 0);
  Put32(b, 1078);
  Put32(b, 40);
  Put32(b, uint32_t(p.width));
  Put32(b, uint32_t(p.height));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 0);
  Put32(b, row * uint32_t(p.height));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 256);
  Put32(b, 0);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) b.push_back(uint8_t(i));
    b.push_back(0);
  }
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) b.push_back(p.grey[size_t(y) * size_t(p.width) + size_t(x)]);
    for (uint32_t x = uint32_t(p.width); x < row; ++x) b.push_back(0);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

TPicture Schild() {  // a door sign: a plate with two lines of letters and two holes
  TPicture p(150, 113);
  p.Plate(8, 20, 141, 92);
  p.TextBars(22, 34, 9, 14);
  p.TextBars(36, 60, 6, 10);
  p.Disc(16, 28, 3, 250);
  p.Disc(133, 84, 3, 250);
  return p;
}

TPicture Front() {  // a front panel: holes, a display cut-out, labels
  TPicture p(380, 88);
  p.Plate(4, 6, 375, 81);
  p.Fill(30, 20, 130, 55, 60);
  for (int i = 0; i < 5; ++i) p.Disc(170 + 40 * i, 38, 10, 250);
  for (int i = 0; i < 5; ++i) p.TextBars(160 + 40 * i, 60, 2, 8);
  p.TextBars(34, 62, 8, 8);
  return p;
}

TPicture Sign() {  // a tall sign: a frame with a rounded corner mark and lines
  TPicture p(114, 200);
  p.Plate(10, 8, 103, 191);
  p.Frame(18, 16, 95, 183, 60);
  for (int i = 0; i < 5; ++i) p.TextBars(26, 40 + 28 * i, 5, 12);
  return p;
}

TPicture Stamp() {  // a stamp: a round plate with an inner ring and letters
  TPicture p(226, 150);
  p.Disc(113, 75, 68, 60);
  p.Disc(113, 75, 62, 190);
  p.Disc(113, 75, 40, 120);
  p.Disc(113, 75, 36, 210);
  p.TextBars(86, 68, 4, 12);
  return p;
}

TPicture Relief() {  // a relief picture: shaded bumps
  TPicture p(137, 200);
  for (int y = 10; y < 190; ++y)
    for (int x = 8; x < 129; ++x) {
      const double h = std::sin(x / 12.0) * std::cos(y / 16.0);
      p.Set(x, y, uint8_t(120 + 90 * h));
    }
  p.Frame(8, 10, 128, 189, 30);
  return p;
}

TPicture Chooser() {  // the chooser's small picture: a stack of plates
  TPicture p(97, 60);
  p.Plate(10, 30, 86, 54);
  p.Plate(20, 16, 76, 36);
  p.Plate(30, 4, 66, 20);
  return p;
}

// The probe-and-mill menu's picture: a probe touching a curved workpiece
// on the left, the engraving following the curve on the right.
TPicture ProbeAndMill() {
  TPicture p(140, 100);
  auto surface = [](int x) { return 70 - int(std::lround(10 * std::sin(x / 22.0))); };
  for (int x = 6; x < 134; ++x)
    for (int y = surface(x); y < 94; ++y) p.Set(x, y, uint8_t(y - surface(x) < 3 ? 60 : 190));
  p.Fill(30, 8, 38, 40, 90);  // the probe's body
  p.Fill(33, 40, 35, 54, 40);  // its stylus
  p.Disc(34, surface(34) - 3, 3, 20);
  for (int x = 70; x < 128; x += 3) p.Fill(x, surface(x) + 2, x + 1, surface(x) + 4, 20);  // the engraving
  p.Fill(96, 12, 104, 36, 90);  // the cutter above it
  p.Fill(99, 36, 101, surface(100) - 1, 40);
  return p;
}

// The probe settings form's picture: the probe standing upright, its
// stylus ball at the bottom and the length it is given marked beside it.
TPicture ProbeLength() {
  TPicture p(80, 189);
  p.Fill(22, 8, 42, 60, 110);  // the holder
  p.Frame(22, 8, 42, 60, 40);
  p.Fill(30, 60, 34, 160, 60);  // the stylus
  p.Disc(32, 166, 7, 20);  // its ball
  p.Fill(56, 8, 57, 173, 40);  // the length, from the holder's top to the ball's foot
  for (int i = 0; i < 5; ++i) {
    p.Fill(56 - i, 8 + i, 57 + i, 8 + i, 40);
    p.Fill(56 - i, 173 - i, 57 + i, 173 - i, 40);
  }
  p.Fill(48, 8, 60, 8, 40);
  p.Fill(40, 173, 60, 173, 40);
  return p;
}

// The probing menu's and the Z-level form's picture: a clamped workpiece
// probed from the side on the left (the stylus ball against its edge, the
// direction of travel beside it) and from above on the right (the ball on
// its top face, the direction of travel above it).
TPicture ProbeTouch() {
  TPicture p(221, 60);
  p.Plate(40, 30, 100, 54);  // the workpiece probed from the side
  p.Fill(10, 4, 18, 26, 110);  // the probe's holder
  p.Frame(10, 4, 18, 26, 40);
  p.Fill(13, 26, 15, 38, 60);  // its stylus
  p.Disc(14, 42, 4, 20);  // the ball, short of the edge
  for (int i = 0; i < 4; ++i) p.Fill(30 - i, 42 - i, 30 - i, 42 + i, 40);  // the arrow to the edge
  p.Fill(22, 42, 30, 42, 40);
  p.Plate(140, 30, 210, 54);  // the workpiece probed from above
  p.Fill(171, 2, 179, 14, 110);
  p.Frame(171, 2, 179, 14, 40);
  p.Fill(174, 14, 176, 22, 60);
  p.Disc(175, 25, 4, 20);  // the ball on the top face
  for (int i = 0; i < 4; ++i) p.Fill(191 - i, 14 - i, 191 + i, 14 - i, 40);  // the arrow down
  p.Fill(191, 4, 191, 14, 40);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_guide_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const struct {
    const char* name;
    TPicture picture;
  } pictures[] = {
      {"NavSchild.BMP", Schild()}, {"NavFront.BMP", Front()},   {"NavSign.BMP", Sign()},
      {"NavMarvek.BMP", Stamp()},  {"NavRelV.BMP", Relief()},    {"_MarvekG.BMP", Chooser()},
      {"_TASTENFRAES.BMP", ProbeAndMill()}, {"_Taster2_B.BMP", ProbeLength()},
      {"_Taster1_B.BMP", ProbeTouch()},
  };
  for (const auto& p : pictures) {
    if (!WriteBmp(folder + p.name, p.picture)) {
      std::fprintf(stderr, "make_guide_pictures: cannot write %s\n", p.name);
      return 1;
    }
  }
  return 0;
}
