// Small TrueType files built byte by byte for the tests of the TrueType
// import: the tables it reads and nothing else.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace importtest {

// Appends the low 16 bits of v, high byte first, as TrueType stores its numbers. Negative values
// come out in two's complement: -142 gives FF 72.
inline void PutBig16(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}
inline void PutBig32(std::string& s, uint32_t v) {
  PutBig16(s, int(v >> 16));
  PutBig16(s, int(v & 0xFFFF));
}
// Overwrites two bytes in place. Both must already lie inside the string, since indexing does not
// make it grow.
inline void SetBig16(std::string& s, size_t at, int v) {
  s[at] = char((v >> 8) & 0xFF);
  s[at + 1] = char(v & 0xFF);
}

struct TTtfPoint {
  int x, y;
  bool on;
};

// A simple glyph: contours of points; flags use REPEAT for runs and short
// deltas where they fit.
inline std::string SimpleGlyph(const std::vector<std::vector<TTtfPoint>>& contours) {
  std::string g;
  std::vector<TTtfPoint> all;
  for (const auto& c : contours) all.insert(all.end(), c.begin(), c.end());
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  if (!all.empty()) {
    // Starting from the first point keeps zero out of the box: x values from 142 to 426 give xMin
    // 142.
    xMin = xMax = all[0].x;
    yMin = yMax = all[0].y;
    for (const auto& p : all) {
      xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
  }
  PutBig16(g, int(contours.size()));
  PutBig16(g, xMin), PutBig16(g, yMin), PutBig16(g, xMax), PutBig16(g, yMax);
  // From -1 the running sum yields the index of each contour's last point: contours of 4 and 3
  // points give 3 and 6.
  int end = -1;
  for (const auto& c : contours) PutBig16(g, end += int(c.size()));
  PutBig16(g, 0);  // no instructions
  std::vector<uint8_t> flags;
  std::string xs, ys;
  // The first delta is measured from (0, 0), and the deltas run on from one contour into the next.
  int px = 0, py = 0;
  for (const auto& p : all) {
    uint8_t f = p.on ? 1 : 0;
    const int dx = p.x - px, dy = p.y - py;
    // Bit 0x10 has two meanings: alone it says that x is unchanged and no byte follows, beside the
    // short bit 0x02 it says that the byte is positive. So +142 gives 0x12 and -142 gives 0x02,
    // both with the byte 142, while 1420 sets neither bit and takes a word.
    if (dx == 0) f |= 0x10;
    else if (dx > -256 && dx < 256) f |= uint8_t(0x02 | (dx > 0 ? 0x10 : 0)), xs += char(std::abs(dx));
    else PutBig16(xs, dx);
    if (dy == 0) f |= 0x20;
    else if (dy > -256 && dy < 256) f |= uint8_t(0x04 | (dy > 0 ? 0x20 : 0)), ys += char(std::abs(dy));
    else PutBig16(ys, dy);
    flags.push_back(f);
    px = p.x, py = p.y;
  }
  for (size_t i = 0; i < flags.size();) {
    // A run stops at 256 flags because the repeat byte holds n - 1, which must fit in 255.
    size_t n = 1;
    while (i + n < flags.size() && flags[i + n] == flags[i] && n < 256) ++n;
    if (n > 1) {
      g += char(flags[i] | 0x08);
      g += char(n - 1);
    } else {
      g += char(flags[i]);
    }
    i += n;
  }
  // Bytes() halves the offsets for short locations, so a glyph of odd length would shift the start
  // of the next one; hence the padding byte.
  g += xs + ys;
  while (g.size() % 2) g += '\0';
  return g;
}

struct TTtfComponent {
  int glyph;
  int dx, dy;
  bool words = true;  // offsets as 16-bit words, else as bytes
  int scale = 0;      // F2Dot14 of WE_HAVE_A_SCALE, 0 none
};

inline std::string CompositeGlyph(const std::vector<TTtfComponent>& parts) {
  std::string g;
  // A contour count of -1 is what marks a glyph as a composite.
  PutBig16(g, -1);
  for (int i = 0; i < 4; ++i) PutBig16(g, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    const TTtfComponent& c = parts[i];
    // Bit 0x0002 says that the offsets are distances and not point numbers, and 0x0020 that
    // another part follows: two parts with word offsets get 0x0023 and 0x0003.
    int flags = 0x0002 | (c.words ? 0x0001 : 0) | (c.scale ? 0x0008 : 0) | (i + 1 < parts.size() ? 0x0020 : 0);
    PutBig16(g, flags);
    PutBig16(g, c.glyph);
    if (c.words) {
      PutBig16(g, c.dx);
      PutBig16(g, c.dy);
    } else {
      g += char(int8_t(c.dx));
      g += char(int8_t(c.dy));
    }
    if (c.scale) PutBig16(g, c.scale);
  }
  return g;
}

struct TTtfFont {
  int winAscent = 1854, winDescent = 434;  // Q = 1420
  // 1900 - 500 = 1400 differs from the OS/2 height of 1420, so a font measured by the other table
  // comes out in another size.
  int hheaAscent = 1900, hheaDescent = -500;
  bool withOs2 = true;
  int firstChar = 32, lastChar = 0xFFFF;
  int encoding = 1;            // 1 Unicode, 0 symbol
  bool format6First = false;   // a platform 3 subtable of format 6 before the format 4 one
  bool longLoca = false;
  std::string name = "Fixture Sans";
  std::vector<std::string> glyphs{""};  // glyph 0 empty
  // The sorted map hands Cmap4 its code points in rising order, which format 4 requires of its
  // segments.
  std::map<int, int> cmap;               // code point -> glyph
  int lieLastLoca = 0;                   // added to the last location

  std::string Cmap4() const {
    std::vector<std::pair<int, int>> segs(cmap.begin(), cmap.end());
    const int segCount = int(segs.size()) + 1;
    std::string s;
    PutBig16(s, 4);
    PutBig16(s, 16 + 8 * segCount);
    PutBig16(s, 0);
    PutBig16(s, 2 * segCount);
    PutBig16(s, 0), PutBig16(s, 0), PutBig16(s, 0);
    for (auto& [u, g] : segs) PutBig16(s, u);
    PutBig16(s, 0xFFFF);
    PutBig16(s, 0);
    for (auto& [u, g] : segs) PutBig16(s, u);
    PutBig16(s, 0xFFFF);
    // The glyph is (code + delta) modulo 65536: 'A' = 65 to glyph 1 stores -64 as 0xFFC0. The
    // delta 1 of the closing segment takes 0xFFFF to glyph 0.
    for (auto& [u, g] : segs) PutBig16(s, (g - u) & 0xFFFF);
    PutBig16(s, 1);
    for (int i = 0; i < segCount; ++i) PutBig16(s, 0);
    return s;
  }

  // Collects the tables by tag, then writes the directory and the bodies. The order of the map
  // gives the sorted tags a TrueType directory needs.
  std::string Bytes() const {
    std::map<std::string, std::string> t;
    std::string head(54, '\0');
    SetBig16(head, 18, 2048);
    SetBig16(head, 38, -winDescent);
    SetBig16(head, 50, longLoca ? 1 : 0);
    t["head"] = head;
    std::string maxp;
    PutBig32(maxp, 0x00005000);
    PutBig16(maxp, int(glyphs.size()));
    t["maxp"] = maxp;
    std::string hhea(36, '\0');
    SetBig16(hhea, 4, hheaAscent);
    SetBig16(hhea, 6, hheaDescent);
    t["hhea"] = hhea;
    if (withOs2) {
      std::string os2(78, '\0');
      SetBig16(os2, 64, firstChar);
      SetBig16(os2, 66, lastChar);
      SetBig16(os2, 74, winAscent);
      SetBig16(os2, 76, winDescent);
      t["OS/2"] = os2;
    }
    std::string glyf, loca;
    for (const std::string& g : glyphs) {
      if (longLoca) PutBig32(loca, uint32_t(glyf.size()));
      else PutBig16(loca, int(glyf.size() / 2));
      glyf += g;
    }
    // One location more than there are glyphs marks the end of the last one. A positive
    // lieLastLoca moves just this end, so that the last glyph claims bytes the table does not
    // have.
    const size_t last = glyf.size() + size_t(lieLastLoca);
    if (longLoca) PutBig32(loca, uint32_t(last));
    else PutBig16(loca, int(last / 2));
    t["glyf"] = glyf;
    t["loca"] = loca;
    std::string cmapTable;
    PutBig16(cmapTable, 0);
    const int records = format6First ? 2 : 1;
    PutBig16(cmapTable, records);
    size_t at = 4 + 8 * size_t(records);
    std::string subtables;
    if (format6First) {
      PutBig16(cmapTable, 3), PutBig16(cmapTable, encoding), PutBig32(cmapTable, uint32_t(at));
      std::string f6;  // maps the whole range to glyph 1
      PutBig16(f6, 6), PutBig16(f6, 10 + 2 * 224), PutBig16(f6, 0), PutBig16(f6, 32), PutBig16(f6, 224);
      for (int i = 0; i < 224; ++i) PutBig16(f6, 1);
      subtables += f6;
      // The format 4 subtable follows the one of format 6: with two records the first starts at 20
      // and the second at 20 + 458 = 478.
      at += f6.size();
    }
    PutBig16(cmapTable, 3), PutBig16(cmapTable, encoding), PutBig32(cmapTable, uint32_t(at));
    subtables += Cmap4();
    t["cmap"] = cmapTable + subtables;
    std::string nameTable;
    PutBig16(nameTable, 0), PutBig16(nameTable, 2), PutBig16(nameTable, 6 + 24);
    std::string strings, family;
    // Names are stored as 16-bit characters, here with a zero high byte. A reader that takes the
    // first record instead of the full name ends up with "Other".
    for (char c : std::string("Other")) family += '\0', family += c;
    for (char c : name) strings += '\0', strings += c;
    // a family name first (name 1), then the full name (name 4)
    PutBig16(nameTable, 3), PutBig16(nameTable, 1), PutBig16(nameTable, 0x409), PutBig16(nameTable, 1);
    PutBig16(nameTable, int(family.size())), PutBig16(nameTable, 0);
    PutBig16(nameTable, 3), PutBig16(nameTable, 1), PutBig16(nameTable, 0x409), PutBig16(nameTable, 4);
    PutBig16(nameTable, int(strings.size())), PutBig16(nameTable, int(family.size()));
    t["name"] = nameTable + family + strings;

    std::string out;
    PutBig32(out, 0x00010000);
    PutBig16(out, int(t.size()));
    PutBig16(out, 0), PutBig16(out, 0), PutBig16(out, 0);
    // With eight tables the first body starts at 12 + 16 * 8 = 140. Padding after each body keeps
    // the starts on multiples of 4, while the directory holds the length without padding.
    size_t offset = 12 + 16 * t.size();
    std::string body;
    for (auto& [tag, data] : t) {
      out += tag;
      PutBig32(out, 0);
      PutBig32(out, uint32_t(offset + body.size()));
      PutBig32(out, uint32_t(data.size()));
      body += data;
      while (body.size() % 4) body += '\0';
    }
    return out + body;
  }
};

}  // namespace importtest
