// The Hershey glyphs of a ".jhf" file as the program's glyphs.
#include "tools/hershey_glyphs.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// The number fields are right-aligned digits, maybe with leading blanks.
bool ParseField(const std::string& s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // A field of blanks only is refused, as is a blank after the first digit.
  if (i == s.size()) return false;
  value = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

constexpr double kGlyphScale = 10.0 / 21.0;  // capital height 21 -> 10 glyph units
constexpr double kBaseLine = 9.0;

}  // namespace

// Stops at the first bad glyph; the glyphs parsed before it stay in the list, so callers must heed
// the result.
bool ParseHersheyText(const std::string& text, std::vector<THersheyGlyph>& glyphs, std::string& error) {
  glyphs.clear();
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t li = 0;
  while (li < lines.size()) {
    const std::string& head = lines[li];
    if (head.find_first_not_of(' ') == std::string::npos) {  // blank line between glyphs
      ++li;
      continue;
    }
    const size_t lineNumber = li + 1;
    THersheyGlyph glyph;
    int count = 0;
    // The length test comes first because substr throws when its start lies beyond the end of the
    // line.
    if (head.size() < 8 || !ParseField(head.substr(0, 5), glyph.number) || !ParseField(head.substr(5, 3), count) ||
        count < 1) {
      error = "line " + std::to_string(lineNumber) + ": bad glyph number or vertex count";
      return false;
    }
    // The pairs may go on over the following lines.
    std::string pairs = head.substr(8);
    ++li;
    while (pairs.size() < size_t(count) * 2 && li < lines.size()) pairs += lines[li++];
    // Whole lines are joined, so the text can overshoot as well as fall short; a count of 3 needs
    // exactly 6 characters.
    if (pairs.size() != size_t(count) * 2) {
      error = "line " + std::to_string(lineNumber) + ": glyph " + std::to_string(glyph.number) + " has " +
              std::to_string(pairs.size()) + " characters for " + std::to_string(count) + " pairs";
      return false;
    }
    // Coordinates are distances from 'R': 'M' is -5, 'W' is 5. The first pair holds the side
    // limits, so the strokes start at pair 1.
    glyph.left = pairs[0] - 'R';
    glyph.right = pairs[1] - 'R';
    std::vector<THersheyPoint> stroke;
    for (int k = 1; k < count; ++k) {
      const char cx = pairs[2 * k];
      const char cy = pairs[2 * k + 1];
      // This pair lifts the pen. It must be tested before the range check, which a blank passes:
      // it would become the point (-50, 0).
      if (cx == ' ' && cy == 'R') {
        if (!stroke.empty()) glyph.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      if (cx < ' ' || cx > '~' || cy < ' ' || cy > '~') {
        error = "line " + std::to_string(lineNumber) + ": glyph " + std::to_string(glyph.number) +
                " holds a character that is no coordinate";
        return false;
      }
      stroke.push_back({double(cx - 'R'), double(cy - 'R')});
    }
    // No pen lift need follow the last stroke, so it is stored here.
    if (!stroke.empty()) glyph.strokes.push_back(stroke);
    glyphs.push_back(glyph);
  }
  return true;
}

bool ReadHersheyFile(const std::string& path, std::vector<THersheyGlyph>& glyphs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseHersheyText(text.str(), glyphs, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Hershey y grows downwards, so it is flipped about the base line: y = 9 becomes 0, y = -12
// becomes 21 * 10 / 21 = 10.
THersheyPoint HersheyToGlyphUnits(THersheyPoint p) {
  return {p.x * kGlyphScale, (kBaseLine - p.y) * kGlyphScale};
}

// Each stroke becomes a contour start followed by line points. A glyph without strokes gives no
// records, and BuildLz1CharacterSet then writes no entry for it.
std::vector<TVectorRecord> HersheyGlyphRecords(const THersheyGlyph& glyph) {
  std::vector<TVectorRecord> records;
  for (const auto& stroke : glyph.strokes) {
    for (size_t i = 0; i < stroke.size(); ++i) {
      const THersheyPoint p = HersheyToGlyphUnits(stroke[i]);
      records.push_back({i == 0 ? kRecContourStart : kRecLinePoint, float(p.x), float(p.y), 0.0f});
    }
  }
  return records;
}

// Works in Hershey units, where the smallest y is the top. A letter from x = -5 to 5 with its top
// at -5 gets dots at x = -2.5 and 2.5, from y = -10 to -8.
THersheyGlyph AddUmlautDots(const THersheyGlyph& letter) {
  THersheyGlyph out = letter;
  double minX = 0, maxX = 0, top = 0;
  bool any = false;
  for (const auto& stroke : letter.strokes) {
    for (const THersheyPoint& p : stroke) {
      minX = any ? std::min(minX, p.x) : p.x;
      maxX = any ? std::max(maxX, p.x) : p.x;
      top = any ? std::min(top, p.y) : p.y;
      any = true;
    }
  }
  if (!any) return out;
  // Two strokes of 2 units, 3 units above the letter, a quarter of its
  // width (at least 2 units) either side of its middle.
  const double mid = (minX + maxX) / 2;
  const double dx = std::max((maxX - minX) / 4, 2.0);
  for (double x : {mid - dx, mid + dx}) out.strokes.push_back({{x, top - 5}, {x, top - 3}});
  return out;
}

// Glyphs are taken by their place in the file, not by their number: place 0 is code 32, place 65
// is 'a'. The set is emptied first, so it stays empty on failure.
bool BuildHersheyGlyphSet(const std::vector<THersheyGlyph>& glyphs, const THersheyGlyph* beta,
                          TGlyphRecordSet& set, std::string& error) {
  for (auto& records : set) records.clear();
  if (glyphs.size() < 95) {
    error = "the file holds " + std::to_string(glyphs.size()) + " glyphs, codes 32 to 126 need 95";
    return false;
  }
  for (int code = 32; code <= 126; ++code) set[code] = HersheyGlyphRecords(glyphs[code - 32]);
  // Code page 437: letter and its umlaut.
  static constexpr int kUmlauts[][2] = {{'a', 132}, {'o', 148}, {'u', 129}, {'A', 142}, {'O', 153}, {'U', 154}};
  // The dots go on before the conversion to glyph units, because AddUmlautDots expects y to grow
  // downwards.
  for (const auto& pair : kUmlauts) set[pair[1]] = HersheyGlyphRecords(AddUmlautDots(glyphs[pair[0] - 32]));
  // Without a beta, code 225 keeps no records.
  if (beta != nullptr) set[225] = HersheyGlyphRecords(*beta);
  return true;
}

