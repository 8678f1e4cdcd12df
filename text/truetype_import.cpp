// TrueType fonts read into ".HZE" fonts.
//
// Sections: the checked file window; tables and names; the character map;
// glyphs; the conversion; the menu entry.
#include "text/truetype_import.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/codepage.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "platform/files.h"
#include "text/font_import_common.h"
#include "text/font_pass_hooks.h"

namespace {

// The least a refill of the window asks for, not a limit: a larger single read enlarges the
// window.
constexpr int32_t kTtfWindowSize = 65536;
constexpr int kTtfNameRecordSize = 12;
constexpr int kTtfTableRecordSize = 16;
constexpr uint16_t kTtfPlatformWindows = 3;
constexpr uint16_t kTtfEncodingSymbol = 0;
constexpr uint16_t kTtfFullNameId = 4;
constexpr double kTtfGlyphUnitsPerQ = 1000.0;  // Q font units are 10 glyph units (hundredths)

// Composite glyph flags.
constexpr uint16_t kTtfArgsAreWords = 0x0001;
constexpr uint16_t kTtfHaveScale = 0x0008;
constexpr uint16_t kTtfMoreComponents = 0x0020;
constexpr uint16_t kTtfHaveXYScale = 0x0040;
constexpr uint16_t kTtfHaveTwoByTwo = 0x0080;
// Simple glyph flags.
constexpr uint8_t kTtfOnCurve = 0x01, kTtfXShort = 0x02, kTtfYShort = 0x04, kTtfRepeat = 0x08, kTtfXSame = 0x10, kTtfYSame = 0x20;

// --- the checked file window ------------------------------------------------------------

// Reads of the ".TTF" file: every read is checked against the file's size
// and served from the file read whole once, or, for a file larger than
// TrueTypeWholeFileLimit, from a window of 64 KB. The glyphs of a font lie
// all over its "glyf" table, and composites jump between the letter and the
// accent: a window alone was read again for nearly every glyph.
struct TTtfFile {
  // The offsets below are bytes: the caller resets the file with record size 1 and fills in size
  // before the first fetch.
  plat::TPasFile f;
  int64_t size = 0;
  std::unique_ptr<uint8_t[]> window;  // not zero-filled: the read fills it
  int64_t windowCapacity = 0;
  // -1 means that the window holds nothing valid; it is set back to -1 when a refill fails, so
  // half-read bytes are not served later.
  int64_t windowStart = -1;
  int32_t windowLength = 0;
};

// Copies n bytes at offset to out, refilling the window when they do not lie in it as a whole.
// False for a range outside the file or a failed read; out is then untouched.
bool TtfFetchBytes(TTtfFile& t, int64_t offset, void* out, size_t n) {
  // The upper bound is tested by subtraction, so a huge offset taken from the font cannot overflow
  // a sum.
  if (offset < 0 || int64_t(n) > t.size || offset > t.size - int64_t(n)) return false;
  if (n == 0) return true;
  const bool inside = t.windowStart >= 0 && offset >= t.windowStart &&
                      offset + int64_t(n) <= t.windowStart + t.windowLength;
  if (!inside) {
    const bool whole = t.size <= TrueTypeWholeFileLimit;
    const int64_t from = whole ? 0 : offset;
    // A window refill starts at the wanted offset and stops at the file's end. With 100 bytes
    // left, want is 100; for a read of 70000 bytes it is 70000, if no more than that is left. It
    // is not below n, because the range check has passed.
    const int64_t want = whole ? t.size : std::min<int64_t>(std::max<int64_t>(kTtfWindowSize, int64_t(n)), t.size - from);
    // The buffer only grows; a shorter refill later reuses it, and windowLength tells how much of
    // it counts.
    if (want > t.windowCapacity) {
      t.window.reset(new uint8_t[size_t(want)]);
      t.windowCapacity = want;
    }
    plat::Seek(t.f, from);
    uint32_t done = 0;
    if (plat::IoResult() == 0) plat::BlockRead(t.f, t.window.get(), uint32_t(want), &done);
    // A short read counts as a failure too: the range lies inside the file, so all the bytes must
    // come.
    if (plat::IoResult() != 0 || done != uint32_t(want)) {
      t.windowStart = -1;
      return false;
    }
    t.windowStart = from;
    t.windowLength = int32_t(want);
  }
  std::memcpy(out, t.window.get() + (offset - t.windowStart), n);
  return true;
}

uint16_t TtfBigU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The casts come before the shifts: a first byte of 128 or more shifted by 24 as a signed int
// would run into the sign bit.
uint32_t TtfBigU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool TtfReadU16(TTtfFile& t, int64_t offset, uint16_t& v) {
  uint8_t b[2];
  if (!TtfFetchBytes(t, offset, b, 2)) return false;
  v = TtfBigU16(b);
  return true;
}

// --- the state of one conversion ----------------------------------------------------------

struct TTtfTable {
  // -1 marks a missing table, and the readers test for it. Both numbers are 64 bits wide, so the
  // sum of two 32-bit values from the file cannot wrap round.
  int64_t offset = -1;
  int64_t length = 0;
  bool pastEnd = false;  // named in the directory, but not whole in the file
};

// All that one conversion knows. ReadTtfFontTables fills the tables, metrics, character map and
// scale once; then ConvertTtfGlyph runs for each character code, taking its glyph from glyphOf and
// its bytes through locations, and sends the points through PutTtfPoint to out. The four fields
// from scale to scaleFixed are set anew for each character.
struct TTrueTypeReader {
  TTtfFile file;
  TTtfTable name, maxp, head, hhea, loca, os2, cmap, glyf;
  uint16_t numGlyphs = 0;
  bool longLoca = false;
  int16_t yMin = 0;
  double ascent = 0, descent = 0;
  // These hold for a font without an "OS/2" table. lastChar cuts off the lookups in the character
  // map; firstChar matters only for symbol fonts.
  uint16_t firstChar = 32, lastChar = 255;
  bool symbol = false;
  std::string fullName;
  // Indexed by the program's character code, not by Unicode; 0 where the font has no glyph for the
  // code.
  std::array<uint16_t, 256> glyphOf{};
  std::vector<uint32_t> locations;  // numGlyphs + 1 byte offsets into "glyf"
  // The scale of the character being converted.
  double scale = 1.0, ox = 0.0, width = 0.0;
  // Set by the first outline of a character, which fixes ox and width; later components of a
  // composite leave both alone.
  bool scaleFixed = false;
  // Not owned: it points to the writer in ConvertTrueTypeToHze and must be set before any point is
  // put out.
  TFontImportWriter* out = nullptr;
};

// Searches the directory, whose 16-byte records start at byte 12. False means only that the
// directory could not be read; a table that is not listed returns true and keeps offset -1, so
// callers must look at the offset.
bool FindTtfTable(TTrueTypeReader& r, const char* tag, TTtfTable& table) {
  uint16_t count = 0;
  if (!TtfReadU16(r.file, 4, count)) return false;
  for (int i = 0; i < count; ++i) {
    uint8_t rec[kTtfTableRecordSize];
    if (!TtfFetchBytes(r.file, 12 + int64_t(i) * kTtfTableRecordSize, rec, sizeof rec)) return false;
    if (std::memcmp(rec, tag, 4) != 0) continue;
    table.offset = TtfBigU32(rec + 8);
    table.length = TtfBigU32(rec + 12);
    // A table that does not lie whole in the file counts as missing.
    if (table.offset + table.length > r.file.size) {
      table = TTtfTable{};
      table.pastEnd = true;
    }
    return true;
  }
  return true;
}

// Takes the first Windows record with name id 4, cut at 255 characters. The name is optional: a
// failed read just leaves fullName empty and does not stop the import.
void ReadTtfFullName(TTrueTypeReader& r) {
  if (r.name.offset < 0) return;
  uint16_t count = 0, storage = 0;
  // storage is where the strings begin, counted from the start of the table; each record's own
  // offset is added to it.
  if (!TtfReadU16(r.file, r.name.offset + 2, count) || !TtfReadU16(r.file, r.name.offset + 4, storage)) return;
  for (int i = 0; i < count; ++i) {
    uint8_t rec[kTtfNameRecordSize];
    if (!TtfFetchBytes(r.file, r.name.offset + 6 + int64_t(i) * kTtfNameRecordSize, rec, sizeof rec)) return;
    if (TtfBigU16(rec) != kTtfPlatformWindows || TtfBigU16(rec + 6) != kTtfFullNameId) continue;
    const uint16_t length = TtfBigU16(rec + 8);
    std::vector<uint8_t> text(length);
    if (!TtfFetchBytes(r.file, r.name.offset + storage + TtfBigU16(rec + 10), text.data(), length)) return;
    // The low byte of each UTF-16 unit, as the program's code page has it.
    for (size_t k = 1; k < text.size() && r.fullName.size() < 255; k += 2) {
      const uint16_t unit = uint16_t(text[k - 1] << 8 | text[k]);
      r.fullName += char(unit < 256 ? MapAnsiCharToOem(uint8_t(unit)) : '?');
    }
    return;
  }
}

// --- the character map ---------------------------------------------------------------------

// The segments of a format 4 subtable: four arrays of segCount words.
struct TTtfSegments {
  int64_t ranges = 0;  // file offset of idRangeOffset[0]
  std::vector<uint16_t> ends, starts, deltas, rangeOffsets;
};

bool ReadTtfSegments(TTrueTypeReader& r, int64_t sub, uint16_t segCount, TTtfSegments& s) {
  // Four arrays of segCount words and one padding word after the first. For 3 segments: ends in
  // words 0-2, padding in word 3, starts 4-6, deltas 7-9, range offsets 10-12, so 13 words or 26
  // bytes.
  std::vector<uint8_t> raw(8 * size_t(segCount) + 2);
  if (!TtfFetchBytes(r.file, sub + 14, raw.data(), raw.size())) return false;
  auto word = [&raw](size_t i) { return TtfBigU16(&raw[2 * i]); };
  for (size_t i = 0; i < segCount; ++i) {
    s.ends.push_back(word(i));
    s.starts.push_back(word(segCount + 1 + i));
    s.deltas.push_back(word(2 * size_t(segCount) + 1 + i));
    s.rangeOffsets.push_back(word(3 * size_t(segCount) + 1 + i));
  }
  // 14 bytes of header, three arrays and the padding word come before it. For 3 segments this is
  // sub + 34, the place of word 10 above. LookUpTtfGlyph needs the file position because range
  // offsets count from their own place in the file.
  s.ranges = sub + 16 + 6 * int64_t(segCount);
  return true;
}

// The glyph of Unicode value u; 0 when none.
uint16_t LookUpTtfGlyph(TTrueTypeReader& r, const TTtfSegments& s, uint32_t u) {
  for (size_t i = 0; i < s.ends.size(); ++i) {
    // The segments are sorted by their ends, so the first one that ends at or after u is the only
    // one that can hold it; if it starts after u, the character has no glyph.
    if (u > s.ends[i]) continue;
    if (u < s.starts[i]) return 0;
    // The sum is cut to 16 bits on purpose, as the format counts modulo 65536: u = 65 with delta
    // 65507 gives 65572 - 65536 = glyph 36.
    if (s.rangeOffsets[i] == 0) return uint16_t(u + s.deltas[i]);
    uint16_t g = 0;
    // The range offset counts from its own word, hence the 2 * i; from there one word per
    // character of the segment leads to the glyph number.
    if (!TtfReadU16(r.file, s.ranges + 2 * int64_t(i) + s.rangeOffsets[i] + 2 * int64_t(u - s.starts[i]), g)) return 0;
    return g == 0 ? 0 : uint16_t(g + s.deltas[i]);
  }
  return 0;
}

// Fills glyphOf from the first Windows subtable of format 4. It needs numGlyphs, firstChar and
// lastChar, so "maxp" and "OS/2" must be read first. When no subtable fits, all codes stay at
// glyph 0.
void ReadTtfCharacterMap(TTrueTypeReader& r) {
  r.glyphOf.fill(0);
  if (r.cmap.offset < 0) return;
  uint16_t count = 0;
  if (!TtfReadU16(r.file, r.cmap.offset + 2, count)) return;
  for (int i = 0; i < count; ++i) {
    uint8_t rec[8];
    if (!TtfFetchBytes(r.file, r.cmap.offset + 4 + 8 * int64_t(i), rec, sizeof rec)) return;
    if (TtfBigU16(rec) != kTtfPlatformWindows) continue;
    const int64_t sub = r.cmap.offset + TtfBigU32(rec + 4);
    uint16_t format = 0, segCountX2 = 0;
    if (!TtfReadU16(r.file, sub, format) || format != 4) continue;  // only format 4 is read
    TTtfSegments segments;
    if (!TtfReadU16(r.file, sub + 6, segCountX2) || !ReadTtfSegments(r, sub, uint16_t(segCountX2 / 2), segments)) return;
    r.symbol = TtfBigU16(rec + 2) == kTtfEncodingSymbol;
    for (int c = kFirstGlyphCode; c <= kImportedLastCode; ++c) {
      // Symbol fonts keep their signs in a range of their own, so the codes are laid onto it from
      // firstChar on. With firstChar 61472, the code 33 places after kFirstGlyphCode looks up
      // 61505.
      uint32_t u = r.symbol ? uint32_t(c + r.firstChar - kFirstGlyphCode) : TrueTypeUnicodeOf(c);
      if (u > r.lastChar) u = 0;
      const uint16_t g = LookUpTtfGlyph(r, segments, u);
      // A glyph number beyond the font's count becomes 0, so the conversion does not stop at
      // TtfGlyphBytes for a bad map entry.
      r.glyphOf[size_t(c)] = g < r.numGlyphs ? g : 0;
    }
    return;
  }
}

// --- glyphs ------------------------------------------------------------------------------

// A 2 x 2 matrix and an offset: X = xx x + xy y + dx, Y = yx x + yy y + dy.
struct TTtfPlacement {
  double xx = 1, yx = 0, xy = 0, yy = 1, dx = 0, dy = 0;
};

// Empty bytes with true mean a glyph without an outline, which is no error; false means a glyph
// number or a location that does not fit the font.
bool TtfGlyphBytes(TTrueTypeReader& r, uint16_t g, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (r.glyf.offset < 0 || r.loca.offset < 0) return true;
  if (g >= r.numGlyphs) return false;
  assert(size_t(g) + 1 < r.locations.size());
  // A glyph's length is not stored: it is the distance to the next location, which is why
  // locations has one entry more than there are glyphs.
  const uint32_t from = r.locations[g], to = r.locations[size_t(g) + 1];
  if (to <= from) return true;  // an empty glyph
  if (int64_t(to) > r.glyf.length) return false;
  bytes.resize(to - from);
  return TtfFetchBytes(r.file, r.glyf.offset + from, bytes.data(), bytes.size());
}

// The glyph locations, as many as the font has glyphs (and one more).
bool ReadTtfLocations(TTrueTypeReader& r) {
  r.locations.clear();
  if (r.loca.offset < 0) return true;
  const size_t count = size_t(r.numGlyphs) + 1, width = r.longLoca ? 4 : 2;
  if (r.loca.length < int64_t(count * width)) return false;
  std::vector<uint8_t> raw(count * width);
  if (!TtfFetchBytes(r.file, r.loca.offset, raw.data(), raw.size())) return false;
  // The short form stores half the byte offset, so its words are doubled: 150 stands for byte 300.
  // The long form stores the offset itself.
  r.locations.resize(count);
  for (size_t i = 0; i < count; ++i)
    r.locations[i] = r.longLoca ? TtfBigU32(&raw[4 * i]) : 2u * TtfBigU16(&raw[2 * i]);
  return true;
}

// Reads of one glyph's bytes, checked against their end.
struct TTtfGlyphCursor {
  // A reference only: the byte vector must outlive the cursor.
  const std::vector<uint8_t>& b;
  size_t at = 0;
  // Once false it stays false. Reads past the end give 0, so a caller may read several values and
  // test ok once, before it uses them.
  bool ok = true;
  uint8_t U8() {
    if (at + 1 > b.size()) return ok = false, 0;
    return b[at++];
  }
  uint16_t U16() {
    if (at + 2 > b.size()) return ok = false, 0;
    at += 2;
    return TtfBigU16(&b[at - 2]);
  }
  int16_t S16() { return int16_t(U16()); }
};

// Only x is shifted, to bring the character's left edge to 0; y keeps its distance from the
// baseline. Rounding comes last, after all placements, so that errors do not add up.
void PutTtfPoint(TTrueTypeReader& r, uint8_t op, double x, double y) {
  PutShortOp(*r.out, op, RoundToShort(x * r.scale + r.ox), RoundToShort(y * r.scale));
}

// Decodes the outline into absolute points, places them with p, and puts them out contour by
// contour. first tells that this outline decides the left edge and width of the character.
bool ConvertTtfSimpleGlyph(TTrueTypeReader& r, TTtfGlyphCursor& c, int16_t contours, const TTtfPlacement& p, bool first) {
  std::vector<uint16_t> ends(static_cast<size_t>(contours));
  for (auto& e : ends) e = c.U16();
  if (!c.ok) return false;
  if (contours == 0) return true;
  // Ends must rise strictly: the last one then gives the number of points, and no contour can
  // index past flags, xs and ys.
  for (size_t i = 1; i < ends.size(); ++i)
    if (ends[i] <= ends[i - 1]) return false;
  const size_t points = size_t(ends.back()) + 1;
  // The count is read before it is added (C++17 evaluates the right side first), so the jump
  // starts behind the count's own two bytes. A jump past the end shows at the next read.
  c.at += c.U16();  // the instructions
  std::vector<uint8_t> flags(points);
  for (size_t i = 0; i < points && c.ok;) {
    const uint8_t f = c.U8();
    flags[i++] = f;
    if (f & kTtfRepeat) {
      // The count gives further points with the same flag: a count of 3 makes 4 points in all. The
      // second test keeps a count that is too large from writing past flags.
      for (int n = c.U8(); n > 0 && i < points; --n) flags[i++] = f;
    }
  }
  std::vector<double> xs(points), ys(points);
  // The file holds steps, and v is their running sum: steps 100, -20 and 0 give 100, 80 and 80.
  int32_t v = 0;
  for (size_t i = 0; i < points && c.ok; ++i) {
    const uint8_t f = flags[i];
    // The "same" bit has two meanings. With a one-byte step it is the sign, set for plus; without
    // one it says that the coordinate does not change and no bytes are stored.
    if (f & kTtfXShort) v += (f & kTtfXSame) ? c.U8() : -int32_t(c.U8());
    else if (!(f & kTtfXSame)) v += c.S16();
    xs[i] = v;
  }
  // The y steps follow after all the x steps, so this loop can start only when the one above has
  // used up its bytes.
  v = 0;
  for (size_t i = 0; i < points && c.ok; ++i) {
    const uint8_t f = flags[i];
    if (f & kTtfYShort) v += (f & kTtfYSame) ? c.U8() : -int32_t(c.U8());
    else if (!(f & kTtfYSame)) v += c.S16();
    ys[i] = v;
  }
  // Tested before the first point is put out, so an outline that is cut short adds nothing to the
  // font.
  if (!c.ok) return false;
  for (size_t i = 0; i < points; ++i) {
    // Both old values are kept, because the new y needs the x from before the placement.
    const double x = xs[i], y = ys[i];
    xs[i] = p.xx * x + p.xy * y + p.dx;
    ys[i] = p.yx * x + p.yy * y + p.dy;
  }
  // The width is the extent of the points, control points included, not an advance width from the
  // font. At scale 0.5 with x from 100 to 700, ox is -50 and width 300, so the points land on 0 to
  // 300.
  if (first) {
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    r.ox = -*lo * r.scale;
    r.width = (*hi - *lo) * r.scale;
    r.scaleFixed = true;
  }
  size_t start = 0;
  for (uint16_t end : ends) {
    bool offMemory = false;
    for (size_t i = start; i <= end; ++i) {
      const bool off = !(flags[i] & kTtfOnCurve);
      if (i == start) {
        // Op 11 opens a contour; 10 is a point after an on-curve point, 25 a control point, and 26
        // the on-curve point that ends a run of control points.
        PutTtfPoint(r, 11, xs[i], ys[i]);
        offMemory = false;
      } else if (off) {
        PutTtfPoint(r, 25, xs[i], ys[i]);
        offMemory = true;
      } else {
        PutTtfPoint(r, offMemory ? 26 : 10, xs[i], ys[i]);
        offMemory = false;
      }
    }
    // The start point is put out once more, so that the contour is closed; as 26 when the last
    // point was a control point.
    PutTtfPoint(r, offMemory ? 26 : 10, xs[start], ys[start]);
    start = size_t(end) + 1;
  }
  return true;
}

// Converts glyph g under placement p and calls itself for the components of a composite. False
// stops the whole import; points already put out stay with the writer until the caller drops the
// font.
bool ConvertTtfGlyph(TTrueTypeReader& r, uint16_t g, const TTtfPlacement& p, int depth) {
  // Also ends the recursion for a composite that contains itself, directly or through others.
  if (depth > kTrueTypeMaxComposite) return false;
  std::vector<uint8_t> bytes;
  if (!TtfGlyphBytes(r, g, bytes)) return false;
  if (bytes.empty()) return true;
  TTtfGlyphCursor c{bytes};
  const int16_t contours = c.S16();
  // Skips the glyph's bounding box, four words behind the contour count; the extent is taken from
  // the placed points instead.
  c.at = 10;
  if (!c.ok || bytes.size() < 10) return false;
  // A negative contour count marks a composite.
  if (contours >= 0) return ConvertTtfSimpleGlyph(r, c, contours, p, !r.scaleFixed);
  // Starting with the "more" bit lets the first component be read; after that each component's own
  // flags say whether another follows.
  for (uint16_t flags = kTtfMoreComponents; flags & kTtfMoreComponents;) {
    flags = c.U16();
    const uint16_t component = c.U16();
    double ax = 0, ay = 0;
    if (flags & kTtfArgsAreWords) {
      ax = c.S16();
      ay = c.S16();
    } else {
      // The byte form is signed: 251 is an offset of -5.
      ax = int8_t(c.U8());
      ay = int8_t(c.U8());
    }
    TTtfPlacement q;
    // Signed fixed-point numbers with 14 binary places: 16384 is 1.0 and 24576 is 1.5.
    auto f2dot14 = [&c] { return c.S16() / 16384.0; };
    if (flags & kTtfHaveScale) {
      q.xx = q.yy = f2dot14();
    } else if (flags & kTtfHaveXYScale) {
      q.xx = f2dot14();
      q.yy = f2dot14();
    } else if (flags & kTtfHaveTwoByTwo) {
      // The order of reading is the order in the file, with yx before xy; swapping the two would
      // mirror a rotation.
      q.xx = f2dot14();
      q.yx = f2dot14();
      q.xy = f2dot14();
      q.yy = f2dot14();
    }
    if (!c.ok) return false;
    // The component's placement within the placement of this glyph.
    TTtfPlacement placed;
    placed.xx = p.xx * q.xx + p.xy * q.yx;
    placed.xy = p.xx * q.xy + p.xy * q.yy;
    placed.yx = p.yx * q.xx + p.yy * q.yx;
    placed.yy = p.yx * q.xy + p.yy * q.yy;
    // The offset goes through the outer matrix too: with an outer scale of 2 and dx = 10, a
    // component at ax = 5 lands at 2 * 5 + 10 = 20.
    placed.dx = p.xx * ax + p.xy * ay + p.dx;
    placed.dy = p.yx * ax + p.yy * ay + p.dy;
    if (!ConvertTtfGlyph(r, component, placed, depth + 1)) return false;
  }
  return true;
}

// --- the conversion -----------------------------------------------------------------------

bool ReadTtfFontTables(TTrueTypeReader& r) {
  uint8_t head[54];
  const char* tags[] = {"name", "maxp", "head", "hhea", "loca", "OS/2", "cmap", "glyf"};
  TTtfTable* tables[] = {&r.name, &r.maxp, &r.head, &r.hhea, &r.loca, &r.os2, &r.cmap, &r.glyf};
  for (size_t i = 0; i < std::size(tags); ++i)
    if (!FindTtfTable(r, tags[i], *tables[i])) return false;
  ReadTtfFullName(r);
  if (r.maxp.offset >= 0 && !TtfReadU16(r.file, r.maxp.offset + 4, r.numGlyphs)) return false;
  double unitsPerEm = 1000.0;
  if (r.head.offset >= 0) {
    if (!TtfFetchBytes(r.file, r.head.offset, head, sizeof head)) return false;
    unitsPerEm = TtfBigU16(head + 18);
    r.yMin = int16_t(TtfBigU16(head + 38));
    // The last byte of the word that tells the form of the locations: 1 for four bytes each,
    // otherwise two.
    r.longLoca = (head[51] & 0xFF) == 1;
  }
  // The glyph locations must lie in the file for every glyph.
  if (!ReadTtfLocations(r)) return false;
  uint16_t a = 0, d = 0;
  if (r.hhea.offset >= 0) {
    if (!TtfReadU16(r.file, r.hhea.offset + 4, a) || !TtfReadU16(r.file, r.hhea.offset + 6, d)) return false;
    r.ascent = int16_t(a);
    r.descent = int16_t(d);
  }
  // When present, these values replace the ascent and descent from "hhea".
  if (r.os2.offset >= 0) {
    uint16_t first = 0, last = 0;
    if (!TtfReadU16(r.file, r.os2.offset + 64, first) || !TtfReadU16(r.file, r.os2.offset + 66, last) ||
        !TtfReadU16(r.file, r.os2.offset + 74, a) || !TtfReadU16(r.file, r.os2.offset + 76, d))
      return false;
    r.firstChar = first;
    r.lastChar = last;
    r.ascent = a;
    // "OS/2" stores the depth below the baseline as a positive number; the sign is turned to agree
    // with "hhea", whose descent is normally negative.
    r.descent = -double(d);
  }
  ReadTtfCharacterMap(r);
  // A font without a usable height is scaled by its em.
  double q = r.ascent + r.descent;
  if (!(q > 0)) q = unitsPerEm > 0 ? unitsPerEm : 1000.0;
  // Makes the height q come out as 1000 units. An ascent of 1850 and a descent of -450 give q =
  // 1400 and a scale of about 0.714.
  r.scale = kTtfGlyphUnitsPerQ / q;
  return true;
}

constexpr uint32_t kTtfVersionOne = 0x00010000;
constexpr uint32_t kTtfVersionTrue = 0x74727565;  // "true"
constexpr uint32_t kTtfVersionCff = 0x4F54544F;   // "OTTO": PostScript outlines

// Whether the file is a TrueType font whose outline tables it holds whole;
// kTrueTypeDone when it is.
int CheckTtfOutlineTables(TTrueTypeReader& r, bool tablesRead) {
  uint8_t offsetTable[12];
  if (!TtfFetchBytes(r.file, 0, offsetTable, sizeof offsetTable)) return kTrueTypeEndsEarly;
  const uint32_t version = TtfBigU32(offsetTable);
  if (version == kTtfVersionCff) return kTrueTypeOutlinesNotRead;
  if (version != kTtfVersionOne && version != kTtfVersionTrue) return kTrueTypeDamaged;
  const int64_t directoryEnd = 12 + int64_t(TtfBigU16(offsetTable + 4)) * kTtfTableRecordSize;
  if (directoryEnd > r.file.size) return kTrueTypeEndsEarly;
  // Must come before the test for missing tables: a table past the end of the file also has offset
  // -1 and would be reported as damage.
  for (const TTtfTable* t : {&r.head, &r.maxp, &r.cmap, &r.loca, &r.glyf})
    if (t->pastEnd) return kTrueTypeEndsEarly;
  if (!tablesRead) return kTrueTypeDamaged;
  for (const TTtfTable* t : {&r.head, &r.maxp, &r.cmap, &r.loca, &r.glyf})
    if (t->offset < 0) return kTrueTypeDamaged;
  if (r.numGlyphs == 0) return kTrueTypeDamaged;
  return kTrueTypeDone;
}

}  // namespace

// Asked at each refill of the window. It must stay below 2 GB, because windowLength has 32 bits.
int64_t TrueTypeWholeFileLimit = 64 * 1024 * 1024;

// Used for fonts without a symbol map. 129, the letter ü in the DOS code pages 437 and 850, gives
// 252.
int TrueTypeUnicodeOf(int code) {
  // The letters and signs of the program's code page whose Unicode value
  // differs; every other code is looked up as it is.
  static constexpr int kLookUps[][2] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214},
                                        {154, 220}, {156, 230}, {225, 223}, {248, 176}};
  for (const auto& l : kLookUps)
    if (l[0] == code) return l[1];
  return code;
}

// The outcome goes to result. failedSave may be null; it is filled only along with
// kTrueTypeCannotCreate, to let the caller say why writing failed.
void ConvertTrueTypeToHze(const std::string& ttfName, const std::string& hzeName, int& result,
                          TWholeFileSave* failedSave) {
  result = kTrueTypeDone;
  TTrueTypeReader r;
  const uint8_t mode = plat::gFileMode;
  // Mode 0 opens for reading only, so a write-protected font can be read as well. The old mode is
  // put back at once because the variable is global.
  plat::gFileMode = 0;
  plat::Assign(r.file.f, ttfName);
  plat::Reset(r.file.f, 1);
  plat::gFileMode = mode;
  if (plat::IoResult() != 0) {
    result = kTrueTypeCannotOpen;
    return;
  }
  r.file.size = plat::FileSize(r.file.f);
  TFontImportWriter w;
  BuildImportFontHeader(w.header);
  r.out = &w;
  if (!BeginFontImport(w, hzeName)) {
    plat::Close(r.file.f);
    plat::IoResult();
    result = kTrueTypeCannotCreate;
    if (failedSave != nullptr) *failedSave = w.save;
    return;
  }
  const bool tablesRead = ReadTtfFontTables(r);
  const int fault = CheckTtfOutlineTables(r, tablesRead);
  bool whole = fault == kTrueTypeDone;
  if (FontPassProgressStartHook != nullptr) FontPassProgressStartHook(kImportedLastCode - kFirstGlyphCode + 1);
  const double scale = r.scale;
  for (int k = kFirstGlyphCode; k <= kImportedLastCode && whole && w.ok; ++k) {
    if (FontPassProgressStepHook != nullptr) FontPassProgressStepHook(k - kFirstGlyphCode);
    // Taken before the glyph is converted, so the start is the amount written for the characters
    // before it.
    w.header.glyphs[k - kFirstGlyphCode].start = w.total;
    r.scale = scale;
    r.ox = 0.0;
    r.width = 0.0;
    // Without this the next character would keep the left edge and width 0 instead of taking them
    // from its own first outline.
    r.scaleFixed = false;
    whole = ConvertTtfGlyph(r, r.glyphOf[size_t(k)], TTtfPlacement{}, 0);
    w.header.glyphs[k - kFirstGlyphCode].width = uint16_t(std::clamp(std::nearbyint(r.width), 0.0, 65535.0));
  }
  // An end mark: with it the last outline, like the others, reaches up to the next start.
  w.header.glyphs[256 - kFirstGlyphCode].start = w.total;
  // Entry 0 gets the width of 'A' in place of its own, which is 0 for a glyph without an outline.
  w.header.glyphs[0].width = w.header.glyphs['A' - kFirstGlyphCode].width;
  SetFontNameField(w.header.fontName, 32, r.fullName);
  plat::Close(r.file.f);
  plat::IoResult();
  if (!whole || w.total == 0) {
    // Dropping the new font is no failed save: the caller tells the reason.
    const TErrorCode errorBefore = ErrorCode;
    FinishFontImport(w, false);
    ErrorCode = errorBefore;
    // A fault in the tables goes first. With none, whole tells the two other cases apart: all
    // glyphs read but nothing drawn, or a glyph that could not be read.
    result = fault != kTrueTypeDone ? fault : whole ? kTrueTypeNoGlyphs : kTrueTypeDamaged;
    return;
  }
  if (!FinishFontImport(w, true)) {
    result = kTrueTypeCannotCreate;
    if (failedSave != nullptr) *failedSave = w.save;
  }
}

// Builds the text for a font whose contents could not be imported: the file, the reason, and
// whether an old font remains or nothing was written.
std::string DescribeTrueTypeFailure(int result, const std::string& ttfName, const std::string& hzeName, bool hadOld) {
  constexpr int16_t kMsgFileDamaged = 7257, kMsgFileEndsEarly = 7258;
  constexpr int16_t kMsgNothingWritten = 7269, kMsgOldFontKept = 7270;
  constexpr int16_t kMsgNoGlyphs = 7271, kMsgOutlinesNotRead = 7272;
  int16_t why = 0;
  switch (result) {
    case kTrueTypeDamaged: why = kMsgFileDamaged; break;
    case kTrueTypeEndsEarly: why = kMsgFileEndsEarly; break;
    case kTrueTypeOutlinesNotRead: why = kMsgOutlinesNotRead; break;
    case kTrueTypeNoGlyphs: why = kMsgNoGlyphs; break;
    // Success and the failures to open or create have no text here; ImportTrueTypeFont deals with
    // them itself.
    default: return std::string();
  }
  return GetMessageLine(kMsgTrueTypeNotImported) + "\r\n" + ttfName + "\r\n" + GetMessageLine(why) + "\r\n" +
         (hadOld ? GetMessageLine(kMsgOldFontKept) + " " + hzeName : GetMessageLine(kMsgNothingWritten));
}

void ImportTrueTypeFont(TFontEditorState& state) {
  const std::string ttf = AskFontImportFile(".TTF");
  if (ttf.empty()) return;
  const std::string hze = ImportedFontBaseName(ttf) + ".HZE";
  // Asked before the conversion, because the failure message needs to know what was there
  // beforehand.
  const bool hadOld = plat::FileExists(hze);
  if (hadOld) {
    const std::string question =
        hze + "\r\n" + GetMessageText(kMsgFontExists, -39) + "\r\n" + GetMessageText(kMsgFontExistsHint, -39);
    if (AskYesNo(question) != 1) return;
  }
  int result = 0;
  TWholeFileSave save;
  ConvertTrueTypeToHze(ttf, hze, result, &save);
  // Only kTrueTypeDone goes on to the font's adoption; the other results show their message and
  // leave the editor state untouched.
  switch (result) {
    case kTrueTypeCannotOpen: ShowMessageNumber(kMsgFontCannotOpen); return;
    case kTrueTypeCannotCreate: ShowFontImportWriteFailure(save); return;
    case kTrueTypeDone: break;
    default: ShowTitledMessage(DescribeTrueTypeFailure(result, ttf, hze, hadOld)); return;
  }
  AdoptImportedFont(state, hze, true, true);
}
