// The drawing of the text-line sessions: three text lines (straight, on a
// circle, mirrored) on two layers in a ".SLD" of no vectors, written from
// the program folder's own parameter file.
#pragma once

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "support/program_runner.h"

namespace text_lines_drawing {

using torvtest::ReadFile;
using torvtest::TempFolder;

// The layout area of the drawing, mm; the view after opening shows it whole.
constexpr float kPaperWidth = 300, kPaperHeight = 200;

struct TLineSpec {
  const char* text;
  float x, y;
  float radius;
  float widthFactor;
  uint8_t alignment;
  uint16_t layer;
};

// Straight, on a circle about (150, 100), mirrored; two layers, neither the
// current one, so the conversion writes files the command itself never touches.
inline const TLineSpec kLines[] = {
    {"Gerade", 20, 150, 0, 1, kAlignLeftBottom, 0},
    {"Kreis", 150, 100, -50, 1, kAlignCentreBottom, 3},
    {"Spiegel", 230, 160, 0, -1, kAlignCentreBottom, 0},
};
constexpr int kLineCount = 3;
constexpr float kLineHeight = 10;

inline TTextParams MakeParams(const TLineSpec& s, const std::string& font = "G1500010.HZE") {
  TTextParams p;
  std::memset(&p, 0, sizeof p);
  p.x = s.x;
  p.y = s.y;
  p.fontName[0] = uint8_t(font.size());
  std::memcpy(p.fontName + 1, font.data(), font.size());
  p.capitals = 'K';
  p.height = kLineHeight;
  p.kind = 'V';
  p.widthFactor = s.widthFactor;
  p.textWidth = 1;
  p.slant = 0;
  p.spacing = 2.5f;
  p.alignment = s.alignment;
  p.radius = s.radius;
  p.angle = 0;
  p.direction = 'P';
  p.lineSpacing = 15;
  const size_t n = std::strlen(s.text);
  p.text[0] = uint8_t(n);
  std::memcpy(p.text + 1, s.text, n);
  p.layer = s.layer;
  return p;
}

inline TTextJobHead MakeHead() {
  TTextJobHead h;
  std::memset(&h, 0, sizeof h);
  h.layoutArea.minCorner = TPointRecord{1, 0, 0};
  h.layoutArea.maxCorner = TPointRecord{5, kPaperWidth, kPaperHeight};
  h.lineCount = kLineCount;
  h.largerPercent = 150;
  h.smallerPercent = 75;
  h.raisePercent = 50;
  h.lowerPercent = 50;
  h.widenPercent = 150;
  h.italicSlant = 10;
  h.wordSpaceFactor = 1;
  h.unusedPercent = 110;
  h.spacingPercent = 150;
  h.verticalSlant = 10;
  h.numberField = 1;
  return h;
}

inline std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The ".SLD": the head, the three lines' parameters in the font, no
// vectors, parameter block 1 from the home's own parameter file. With
// onLayer 0 or above every line stands on that layer.
inline std::string Drawing(const TempFolder& home, const std::string& font = "G1500010.HZE", int onLayer = -1) {
  TTextJobHead head = MakeHead();
  std::string lines;
  for (TLineSpec s : kLines) {
    if (onLayer >= 0) s.layer = uint16_t(onLayer);
    const TTextParams p = MakeParams(s, font);
    lines += Bytes(&p, sizeof p);
  }
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  std::string block1 = par.substr(size_t(GetParamBlockOffset(1)), 443);
  block1.resize(443, '\0');
  const int32_t vectors = kTextJobHeadBytes + int32_t(lines.size());
  const int32_t end = vectors + 443;
  std::string bytes = Bytes(&head, sizeof head);
  auto put = [&](int at, int32_t v) { std::memcpy(&bytes[size_t(at)], &v, 4); };
  put(kHeadVectorOffset, vectors);
  put(kHeadParamOffset, vectors);
  put(kHeadToolOffset, end);
  put(kHeadFrameOffset, end);
  put(kHeadPropertyOffset, end);
  put(kHeadPropertyEnd, end);
  bytes[kHeadVersion] = char(kDrawingFormatVersion);
  return bytes + lines + block1;
}

}  // namespace text_lines_drawing
