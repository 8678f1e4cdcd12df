// LANG ".ZEI" character sets.
//
// Sections: numbers; the buffer; index and code; elements written; reading
// elements; the renderer and its smooth curve; the decoder; storing a
// glyph; the font conversion; the editor's import and export.
#include "text/zei_charset.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "frame/math_constants.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/font_import_common.h"
#include "text/font_index_rebuild.h"
#include "text/glyph_view.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

// The one character set in memory, shared by everything below. An import loads it, decodes each
// glyph to vector records and writes them as a font; an export resets it, stores glyphs and widths
// into it and saves it. Both the conversion and the save free it, so it must be loaded or reset
// again before the next use. While it is not allocated the getters give 0 or false and the setters
// do nothing, but Data() makes no such check.
TZeiBuffer ZeiBuffer;

namespace {

constexpr char kZeiIdentification[] = "ubu 86            20";
// The length goes into the file as a single byte before the text, so the count of blanks inside
// the literal matters. The check stops a build in which it was changed by accident.
static_assert(sizeof kZeiIdentification - 1 == 20);
// A value that stands for whole hundredths in a float may lie a hair below
// them; that hair does not cut a hundredth away.
constexpr double kHundredthsEpsilon = 0.005;
constexpr int kZeiDialogKind = 0;
constexpr int kZeiConversionSteps = 95;
constexpr int kZeiExportSteps = 99;
constexpr int kZeiCurveMinPoints = 5;
constexpr int kZeiCurveMaxPoints = 100;
constexpr double kZeiArcShortening = 0.1;   // mm of arc an exported sweep is shortened by
constexpr double kAlignStart = 100.0;       // the left alignment's search start
constexpr double kAlignSamplesPerRadian = 5.0;
constexpr double kAlignShortSweep = 0.4;
constexpr double kUnitEpsilon = 1e-12;
constexpr int kStoreMaxBytesPerRecord = 16;  // a curve start and its first point
constexpr const char* kZeiWorkGlyph = "VekAR3.TMP";

// Index -> code, the LANG machines' layout in the DOS code page.
constexpr uint8_t kZeiCodes[kZeiIndexCount] = {
    32,  33,  34,  156, 36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,
    52,  53,  54,  55,  56,  57,  58,  59,  91,  61,  93,  63,  64,  65,  66,  67,  68,  69,  70,  71,
    72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  142,
    153, 154, 126, 95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 132, 148, 129, 225, 145, 146, 134, 143, 32};

// Start of the glyph data; the starts in the table are offsets from here. The pointer is good only
// until the buffer is freed.
uint8_t* Data() { return ZeiBuffer.bytes.data() + kZeiDataOffset; }

// Low byte first and byte by byte, so the result depends neither on the machine's byte order nor
// on alignment; many words here lie at odd addresses.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

// The hundredths of |value|, truncated or rounded, within the field's range.
int64_t Hundredths(double value, bool rounded) {
  // Infinity and NaN have no hundredths and become 0, since converting them to an integer would be
  // undefined.
  if (!std::isfinite(value)) return 0;
  const double a = std::fabs(value) * 100.0;
  // 1.15 held in a float is about 1.14999998, so a plain floor of 114.999998 would give 114; with
  // the epsilon it gives 115. Rounding needs no such help.
  const double n = rounded ? std::nearbyint(a) : std::floor(a + kHundredthsEpsilon);
  // The cap is 65535.99, the largest number a 16-bit whole part and two decimals can hold, so the
  // split below cannot overflow.
  return int64_t(std::min(n, 65535.0 * 100.0 + 99.0));
}

// The sign travels in the hundredths byte: 0 to 99 is positive, 100 to 199 negative. -3.25 comes
// in as n = 325 with negative set and gives whole 3 and hundredths 125, which DecodeZeiNumber
// turns back into -(3 + 0.25).
void SplitHundredths(int64_t n, bool negative, uint16_t& whole, uint8_t& hundredths) {
  whole = uint16_t(n / 100);
  hundredths = uint8_t(n % 100 + (negative ? 100 : 0));
}

}  // namespace

// --- numbers -----------------------------------------------------------------

double DecodeZeiNumber(uint16_t whole, uint8_t hundredths) {
  if (hundredths >= 100) return -(whole + (hundredths - 100) / 100.0);
  return whole + hundredths / 100.0;
}

void EncodeZeiNumber(double value, bool isSigned, uint16_t& whole, uint8_t& hundredths) {
  const int64_t n = Hundredths(value, false);
  // The test for n > 0 keeps a tiny negative value such as -0.001 from being stored as a negative
  // zero. Without isSigned the sign is dropped and the magnitude is stored.
  SplitHundredths(n, isSigned && value < 0 && n > 0, whole, hundredths);
}

double EncodeZeiStep(double value, uint16_t& whole, uint8_t& hundredths) {
  const int64_t n = Hundredths(value, true);
  const bool negative = value < 0 && n > 0;
  SplitHundredths(n, negative, whole, hundredths);
  return (negative ? -1.0 : 1.0) * double(n) / 100.0;
}

// --- the buffer --------------------------------------------------------------

void ResetZeiBuffer() {
  if (!ZeiBuffer.allocated) {
    ZeiBuffer.bytes.assign(kZeiBufferSize, 0);
    ZeiBuffer.allocated = true;
  } else {
    // Zero starts everywhere make every glyph empty, so a reset set can be read at once and filled
    // glyph by glyph.
    std::fill(ZeiBuffer.bytes.begin(), ZeiBuffer.bytes.end(), uint8_t{0});
  }
  ZeiBuffer.bytes[0] = uint8_t(sizeof kZeiIdentification - 1);
  std::memcpy(ZeiBuffer.bytes.data() + 1, kZeiIdentification, sizeof kZeiIdentification - 1);
  ZeiBuffer.dataRead = 0;
}

bool LoadZeiFile(const std::string& name) {
  // Resetting first means that every failure below still leaves an allocated, empty set and no
  // glyphs of the set loaded before.
  ResetZeiBuffer();
  if (!FileExistsPlain(name)) return false;
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 1, 0);
  if (f.state < plat::kFileInput) return false;
  uint32_t got = 0;
  BlockReadQuiet(f, ZeiBuffer.bytes.data(), kZeiReadLimit, got);
  CloseFileQuiet(f);
  if (got > uint32_t(kZeiReadLimit)) got = 0;
  // Only the bytes behind the table count as glyph data. GetZeiGlyphRange refuses starts beyond
  // this number, so a file cut short loses the glyphs that reach past its end while the earlier
  // ones stay readable.
  ZeiBuffer.dataRead = std::max<int32_t>(0, int32_t(got) - kZeiDataOffset);
  if (got < uint32_t(kZeiDataOffset)) {
    // A table cut short is no table: what was read of it is dropped.
    ResetZeiBuffer();
    return got > 0;
  }
  return true;
}

// The buffer is freed whether or not the write succeeds, so a failed save cannot be repeated
// without building the set again.
bool SaveZeiFile(const std::string& name) {
  if (!ZeiBuffer.allocated) return false;
  // The entry after the last glyph holds the end of all data. Capping it at the data area keeps
  // the size within the buffer even if that entry is wrong.
  const int32_t end = std::min<int32_t>(GetZeiStart(kZeiIndexCount), kZeiDataArea);
  // The extra byte is the zero that closes the data, set just below.
  const size_t size = size_t(kZeiDataOffset + end + 1);
  assert(size <= ZeiBuffer.bytes.size());
  Data()[end] = 0;
  const bool ok = SaveWholeFileBytes(name, ZeiBuffer.bytes.data(), size);
  FreeZeiBuffer();
  return ok;
}

void FreeZeiBuffer() {
  ZeiBuffer.bytes.clear();
  // clear() alone keeps the memory; this asks for it to be given back.
  ZeiBuffer.bytes.shrink_to_fit();
  ZeiBuffer.allocated = false;
  ZeiBuffer.dataRead = 0;
}

uint16_t GetZeiStart(int i) {
  // kZeiIndexCount itself is allowed here, unlike for the widths: the table has one entry more
  // than there are glyphs, and its start is the end of the last glyph.
  if (!ZeiBuffer.allocated || i < 0 || i > kZeiIndexCount) return 0;
  return Get16(ZeiBuffer.bytes.data() + kZeiTableOffset + kZeiEntrySize * i + 4);
}

void SetZeiStart(int i, uint16_t start) {
  if (!ZeiBuffer.allocated || i < 0 || i > kZeiIndexCount) return;
  Put16(ZeiBuffer.bytes.data() + kZeiTableOffset + kZeiEntrySize * i + 4, start);
}

double GetZeiWidth(int i) {
  if (!ZeiBuffer.allocated || i < 0 || i >= kZeiIndexCount) return 0.0;
  const uint8_t* e = ZeiBuffer.bytes.data() + kZeiTableOffset + kZeiEntrySize * i;
  // The width is split like the other numbers but carries no sign: 12.5 is 12 in the word and 50
  // in the byte before it.
  return Get16(e + 2) + e[1] / 100.0;
}

void SetZeiWidth(int i, double width) {
  if (!ZeiBuffer.allocated || i < 0 || i >= kZeiIndexCount) return;
  uint8_t* e = ZeiBuffer.bytes.data() + kZeiTableOffset + kZeiEntrySize * i;
  uint16_t whole = 0;
  uint8_t hundredths = 0;
  // The field is unsigned, so a negative width is stored as its magnitude.
  EncodeZeiNumber(width, false, whole, hundredths);
  e[1] = hundredths;
  Put16(e + 2, whole);
}

bool GetZeiGlyphRange(int i, int32_t& from, int32_t& to) {
  from = to = 0;
  if (!ZeiBuffer.allocated || i < 0 || i >= kZeiIndexCount) return false;
  // The starts up to i + 1 must rise within the data that was read.
  int32_t before = 0;
  // All starts from the first are checked, not just the two of this glyph, so a disorder earlier
  // in the table also makes the glyph unreadable. Disorder after i + 1 does not matter here.
  for (int j = 0; j <= i + 1; ++j) {
    const int32_t s = GetZeiStart(j);
    if (s < before || s > ZeiBuffer.dataRead) return false;
    before = s;
  }
  from = GetZeiStart(i);
  to = GetZeiStart(i + 1);
  // Two equal starts are the normal mark of an index without a glyph, not an error.
  return to > from;
}

bool ZeiHasGlyph(int i) {
  int32_t from = 0, to = 0;
  return GetZeiGlyphRange(i, from, to);
}

// --- index and code ----------------------------------------------------------

int ZeiCodeOfIndex(int i) {
  assert(i >= 0 && i < kZeiIndexCount);
  return kZeiCodes[i];
}

// The first match wins. Code 32 stands at both ends of the table and is found at index 0, so the
// last index is never returned. A code that is not in the table, such as 35, gives -1.
int ZeiIndexOfCode(int code) {
  for (int i = 0; i < kZeiIndexCount; ++i)
    if (kZeiCodes[i] == code) return i;
  return -1;
}

// --- elements written --------------------------------------------------------

int PutZeiPoint(uint8_t* at, uint8_t code, double x, double y, uint8_t pen) {
  uint16_t w = 0;
  uint8_t h = 0;
  // An element begins and ends with its own length. The point (1.5, -2.25) becomes 10, code, 1, 0,
  // 50, pen, 2, 0, 125, 10. The writers of elements check no space; the caller must have it ready
  // and move on by the length returned.
  at[0] = 10;
  at[1] = code;
  EncodeZeiNumber(x, true, w, h);
  Put16(at + 2, w);
  at[4] = h;
  at[5] = pen;
  EncodeZeiNumber(y, true, w, h);
  Put16(at + 6, w);
  at[8] = h;
  at[9] = 10;
  return 10;
}

int PutZeiArc(uint8_t* at, double radius, double startDegrees, double sweepDegrees) {
  uint16_t w = 0;
  uint8_t h = 0;
  at[0] = 13;
  at[1] = kZeiArc;
  EncodeZeiNumber(radius, false, w, h);
  Put16(at + 2, w);
  at[4] = h;
  EncodeZeiNumber(startDegrees, true, w, h);
  // For the start angle the hundredths come before the whole part, while the radius and the sweep
  // have them after it. ElementArc reads the same places, so the two must be changed together.
  at[5] = h;
  Put16(at + 6, w);
  EncodeZeiNumber(sweepDegrees, true, w, h);
  Put16(at + 8, w);
  at[10] = h;
  at[11] = 101;
  at[12] = 13;
  return 13;
}

// rx, ry and rz are running sums of the steps as stored, not as asked for, so they follow the
// position a reader of the elements will reach.
int PutZei3DStroke(uint8_t* at, double dx, double dy, double dz, double& rx, double& ry, double& rz) {
  uint16_t w = 0;
  uint8_t h = 0;
  at[0] = 12;
  at[1] = kZei3DStroke;
  rx += EncodeZeiStep(dx, w, h);
  Put16(at + 2, w);
  at[4] = h;
  ry += EncodeZeiStep(dy, w, h);
  at[5] = h;
  Put16(at + 6, w);
  rz += EncodeZeiStep(dz, w, h);
  Put16(at + 8, w);
  at[10] = h;
  at[11] = 12;
  return 12;
}

int PutZeiToolMark(uint8_t* at, uint8_t value) {
  at[0] = 4;
  at[1] = kZeiToolMark;
  at[2] = value;
  at[3] = 4;
  return 4;
}

int PutZeiCurveStart(uint8_t* at) {
  at[0] = 6;
  at[1] = kZeiCurveStart;
  Put16(at + 2, 10);
  at[4] = 2;
  at[5] = 6;
  return 6;
}

int PutZeiCurveEnd(uint8_t* at) {
  at[0] = 3;
  at[1] = kZeiCurveEnd;
  at[2] = 3;
  return 3;
}

// --- reading elements --------------------------------------------------------

namespace {

// One element of a glyph, its operands checked to lie inside the glyph.
struct TZeiElement {
  uint8_t code = 0;
  // Points into ZeiBuffer and is not a copy, so it must not be used after the buffer is freed or
  // the data moved.
  const uint8_t* p = nullptr;  // the element's first byte
  int length = 0;
};

// The element at pos of [pos, to); false when it is cut off by the glyph's end.
bool ReadZeiElement(int32_t pos, int32_t to, TZeiElement& e) {
  const uint8_t* d = Data();
  e.p = d + pos;
  // A length byte of 0 is taken as 1, which then fails the minimum of 2 below. The walks over a
  // glyph stop there instead of staying on the same byte.
  e.length = std::max<int>(1, d[pos]);
  if (pos + e.length > to) return false;
  e.code = e.length >= 2 ? d[pos + 1] : 0;
  // The smallest length that covers the bytes the operand readers touch: a point is read up to
  // p[8] and needs 9, an arc up to p[10] and needs 11. Longer elements are accepted and passed
  // over by their own length; the closing length byte is not compared.
  int needed = 2;
  switch (e.code) {
    case kZeiRelativePoint: case kZeiPoint: needed = 9; break;
    case kZeiArc: needed = 11; break;
    case kZeiCircle: needed = 5; break;
    case kZeiRectangle: needed = 10; break;
    case kZei3DStroke: needed = 11; break;
    default: break;
  }
  return e.length >= needed;
}

double ElementX(const TZeiElement& e) { return DecodeZeiNumber(Get16(e.p + 2), e.p[4]); }
double ElementY(const TZeiElement& e) { return DecodeZeiNumber(Get16(e.p + 6), e.p[8]); }

struct TZeiArcValues {
  double radius, start, sweep;  // radius; angles in degrees
};
TZeiArcValues ElementArc(const TZeiElement& e) {
  return TZeiArcValues{DecodeZeiNumber(Get16(e.p + 2), e.p[4]) , DecodeZeiNumber(Get16(e.p + 6), e.p[5]),
                       DecodeZeiNumber(Get16(e.p + 8), e.p[10])};
}

struct TZeiStroke {
  double dx, dy, dz;
};
TZeiStroke Element3D(const TZeiElement& e) {
  return TZeiStroke{DecodeZeiNumber(Get16(e.p + 2), e.p[4]), DecodeZeiNumber(Get16(e.p + 6), e.p[5]),
                    DecodeZeiNumber(Get16(e.p + 8), e.p[10])};
}

struct TPoint2 {
  double x = 0, y = 0;
};

TPoint2 Unit(double dx, double dy, double& length) {
  length = std::hypot(dx, dy);
  // Two points that coincide give a zero vector instead of a division by zero.
  if (length < kUnitEpsilon) return TPoint2{};
  return TPoint2{dx / length, dy / length};
}

// --- the renderer ------------------------------------------------------------

struct TZeiRenderer {
  std::vector<TVectorRecord>* out = nullptr;
  // A copy, because RenderZeiGlyph shifts its origin when the glyph is centred.
  TZeiPlacement p;
  // The x about which Place shears and turns: half the glyph's width when centred, else 0.
  double c = 0;
  bool show = false;
  // Once set it stays set; Emit then drops records and the walk over the elements ends.
  bool full = false;
  double depth = 0;
  TPoint2 current;
  TVectorRecord committed{kRecContourStart, 0, 0, 0};  // glyph units
  size_t committedAt = 0;                               // its output record

  bool Room() {
    if (out->size() >= size_t(kZeiRenderLimit)) full = true;
    return !full;
  }
  TVectorRecord Place(uint8_t type, double x, double y) const {
    // The order matters: scale, slant, shear, turn about (c, 0), then the shift. With height 10,
    // width factor 1, slant 0.2 and no shear or angle, the point (1, 1) becomes (12, 10) before x0
    // and y0 are added. The shear already works on the slanted x.
    double px = x * p.height * p.widthFactor;
    double py = y * p.height;
    px += py * p.slant;
    py += (px - c) * p.shear;
    if (p.angle != 0.0) {
      const double ca = std::cos(p.angle), sa = std::sin(p.angle);
      // px is overwritten before py is computed, so the old offset is kept for both.
      const double rx = px - c;
      px = c + rx * ca - py * sa;
      py = rx * sa + py * ca;
    }
    return TVectorRecord{type, float(px + p.x0), float(py + p.y0), float(depth)};
  }
  void Emit(const TVectorRecord& r) {
    if (!Room()) return;
    out->push_back(r);
    if (show) DrawVectorRecord(r);
  }
  void Commit(uint8_t type, double x, double y) {
    const TVectorRecord r{type, float(x), float(y), float(depth)};
    // A repeated point adds nothing and is dropped. 3D points are kept, because two of them may
    // differ only in depth, which is not compared here.
    if (type != kRec3DPoint && type == committed.type && r.x == committed.x && r.y == committed.y) return;
    // A move straight after a move replaces it in the output. The index test covers an earlier
    // move that found no room and so was never appended.
    if (type == kRecContourStart && committed.type == kRecContourStart && committedAt < out->size()) {
      (*out)[committedAt] = Place(type, x, y);
      committed = r;
      return;
    }
    committed = r;
    committedAt = out->size();
    Emit(Place(type, x, y));
  }
};

double ArcPointsPerRadianFor(double radius) {
  const double p = std::fabs(radius) / 5.0 * ArcResolutionWord;
  // The upper bound is raised to the lower one if need be, as std::clamp is undefined when its
  // bounds are crossed. Between them the density grows in step with the radius.
  const double low = ArcPointsPerRadian, high = std::max<double>(ArcStepAngle, low);
  return std::clamp(p, low, high);
}

}  // namespace

// Returns line points for a smooth curve, without P0, which the caller has already drawn. The
// spans run P0 to P2, then P2 to P3 and on to P(n-1); P1 and Pn only give the directions at the
// two ends. Five points thus make two spans and 2 * spanPoints records. Too few or too many points
// give an empty result.
std::vector<TVectorRecord> SmoothZeiCurve(const std::vector<TVectorRecord>& points, int spanPoints) {
  std::vector<TVectorRecord> out;
  const int n = int(points.size()) - 1;
  if (n + 1 < kZeiCurveMinPoints || n + 1 > kZeiCurveMaxPoints || spanPoints < 1) return out;
  auto P = [&points](int k) { return TPoint2{points[size_t(k)].x, points[size_t(k)].y}; };
  // Chords: c0 = P0->P1, c1 = P0->P2, cj = Pj->P(j+1) for j >= 2.
  std::vector<TPoint2> chord(static_cast<size_t>(n));
  double length = 0;
  chord[0] = Unit(P(1).x - P(0).x, P(1).y - P(0).y, length);
  chord[1] = Unit(P(2).x - P(0).x, P(2).y - P(0).y, length);
  for (int j = 2; j < n; ++j) chord[size_t(j)] = Unit(P(j + 1).x - P(j).x, P(j + 1).y - P(j).y, length);
  std::vector<TPoint2> tangent(static_cast<size_t>(n));
  tangent[0] = chord[0];
  tangent[size_t(n - 1)] = chord[size_t(n - 1)];
  for (int k = 2; k <= n - 2; ++k) {
    const TPoint2 m1 = chord[size_t(k - 2)], m2 = chord[size_t(k - 1)], m3 = chord[size_t(k)], m4 = chord[size_t(k + 1)];
    auto blend = [](double a1, double a2, double a3, double a4) {
      // Each side is weighted by the change on the other side, separately for x and y. Directions
      // 0, 0, 0.6, 1 give w1 = 0.4 and w2 = 0, so the result is 0 and a straight run stays
      // straight up to the bend. With 1, 1, 0, 0 both weights vanish and the mean 0.5 is taken.
      const double w1 = std::fabs(a4 - a3), w2 = std::fabs(a2 - a1);
      if (w1 + w2 < 0.00001) return (a2 + a3) / 2.0;
      return (w1 * a2 + w2 * a3) / (w1 + w2);
    };
    tangent[size_t(k)] = TPoint2{blend(m1.x, m2.x, m3.x, m4.x), blend(m1.y, m2.y, m3.y, m4.y)};
  }
  auto span = [&](int a, int b, const TPoint2& ta, const TPoint2& tb) {
    const TPoint2 A = P(a), B = P(b);
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    if (L < kUnitEpsilon) return;
    // The coefficients of a cubic in s from 0 to L that starts at A with slope t0 and reaches B
    // with slope t1. With L = 2, d = 2 and both slopes 1 they are both 0, which leaves the
    // straight line.
    auto coefficient2 = [L](double d, double t0, double t1) { return (3.0 * d / L - 2.0 * t0 - t1) / L; };
    auto coefficient3 = [L](double d, double t0, double t1) { return (t0 + t1 - 2.0 * d / L) / (L * L); };
    const double ax2 = coefficient2(B.x - A.x, ta.x, tb.x), ax3 = coefficient3(B.x - A.x, ta.x, tb.x);
    const double ay2 = coefficient2(B.y - A.y, ta.y, tb.y), ay3 = coefficient3(B.y - A.y, ta.y, tb.y);
    for (int k = 1; k <= spanPoints; ++k) {
      // The end is taken from the point itself and not from the cubic, so that neighbouring spans
      // meet exactly.
      if (k == spanPoints) {
        out.push_back(TVectorRecord{kRecLinePoint, float(B.x), float(B.y), 0});
        break;
      }
      const double s = k * L / spanPoints;
      out.push_back(TVectorRecord{kRecLinePoint, float(A.x + ta.x * s + ax2 * s * s + ax3 * s * s * s),
                                  float(A.y + ta.y * s + ay2 * s * s + ay3 * s * s * s), 0});
    }
  };
  span(0, 2, tangent[0], tangent[2]);
  for (int k = 2; k <= n - 2; ++k) span(k, k + 1, tangent[size_t(k)], tangent[size_t(k + 1)]);
  return out;
}

// Appends to out without clearing it, so kZeiRenderLimit applies to everything already there as
// well. An index without a glyph adds nothing. A cut-off element ends the glyph, and what was
// drawn before it stays.
void RenderZeiGlyph(std::vector<TVectorRecord>& out, int i, const TZeiPlacement& placement, bool show) {
  int32_t from = 0, to = 0;
  if (!GetZeiGlyphRange(i, from, to)) return;
  TZeiRenderer r;
  r.out = &out;
  r.p = placement;
  r.show = show;
  if (placement.centre) {
    r.c = GetZeiWidth(i) / 2.0;
    // Place turns about the glyph's middle; these shifts bring its origin back to the given x0 and
    // y0 when there is no shear. With c = 5 and a quarter turn, Place moves (0, 0) to (5, -5), and
    // x0 - 5 and y0 + 5 cancel that.
    r.p.x0 -= r.c * (1.0 - std::cos(placement.angle));
    r.p.y0 += r.c * std::sin(placement.angle);
  }
  const TVectorRecord start{kRecContourStart, float(r.p.x0), float(r.p.y0), 0};
  r.committedAt = out.size();
  r.Emit(start);
  if (show) MoveToWorldPoint(start.x, start.y);
  bool inCurve = false;
  std::vector<TVectorRecord> curve;
  TZeiElement e;
  for (int32_t pos = from; pos < to && !r.full; pos += e.length) {
    if (!ReadZeiElement(pos, to, e)) break;
    switch (e.code) {
      case kZeiPoint:
        if (inCurve) {
          const TVectorRecord q{kRecLinePoint, float(ElementX(e)), float(ElementY(e)), 0};
          // Inside a curve points are only collected, whatever their pen byte says. A repeat is
          // left out because it would give a chord without direction.
          if (curve.empty() || curve.back().x != q.x || curve.back().y != q.y) curve.push_back(q);
          r.current = TPoint2{ElementX(e), ElementY(e)};
          break;
        }
        r.current = TPoint2{ElementX(e), ElementY(e)};
        // Depth builds up over 3D strokes; lifting the pen with an absolute move brings it back to
        // 0.
        if (e.p[5] != kZeiPenDown) r.depth = 0;
        r.Commit(e.p[5] == kZeiPenDown ? kRecLinePoint : kRecContourStart, r.current.x, r.current.y);
        break;
      case kZeiRelativePoint:
        r.current.x += ElementX(e);
        r.current.y += ElementY(e);
        r.Commit(e.p[5] == kZeiPenDown ? kRecLinePoint : kRecContourStart, r.current.x, r.current.y);
        break;
      case kZei3DStroke: {
        const TZeiStroke s = Element3D(e);
        r.current.x += s.dx;
        r.current.y += s.dy;
        r.depth += s.dz;
        r.Commit(kRec3DPoint, r.current.x, r.current.y);
        break;
      }
      case kZeiArc: {
        const TZeiArcValues a = ElementArc(e);
        const double start = a.start * kDegree, sweep = a.sweep * kDegree;
        // The arc starts at the current point, so the centre follows from the radius and the start
        // angle. From (10, 0) with radius 10, start 0 and sweep 90 degrees the centre is (0, 0)
        // and the end (0, 10).
        const double cx = r.current.x - a.radius * std::cos(start), cy = r.current.y - a.radius * std::sin(start);
        const double perRadian = ArcPointsPerRadianFor(a.radius);
        if (std::fabs(sweep) * perRadian > 2.0) {
          const int64_t n = std::llround(std::fabs(sweep) * perRadian);
          const double step = (sweep < 0 ? -1.0 : 1.0) / perRadian;
          // Only the points between the ends are made here. With 10 points per radian and a
          // quarter circle, 15.7 rounds to n = 16 and the points lie at 0.1 to 1.5 radians; the
          // true end at 1.57 follows separately, so rounding never overshoots it.
          for (int64_t k = 1; k < n && r.Room(); ++k) {
            const double t = start + double(k) * step;
            r.Emit(r.Place(kRecLinePoint, cx + a.radius * std::cos(t), cy + a.radius * std::sin(t)));
          }
        }
        r.current = TPoint2{cx + a.radius * std::cos(start + sweep), cy + a.radius * std::sin(start + sweep)};
        // Set directly instead of through Commit, which would drop the last point of a full circle
        // as a repeat of the line point it started from.
        r.committed = TVectorRecord{kRecLinePoint, float(r.current.x), float(r.current.y), float(r.depth)};
        r.committedAt = out.size();
        r.Emit(r.Place(kRecLinePoint, r.current.x, r.current.y));
        break;
      }
      case kZeiNothing:
      case kZeiToolMark:
        break;
      case kZeiCurveStart:
        inCurve = true;
        // The curve begins at the last committed point in glyph units; a first curve point at the
        // same place is then left out as a repeat.
        curve.assign(1, TVectorRecord{kRecLinePoint, r.committed.x, r.committed.y, 0});
        break;
      case kZeiCurveEnd:
        if (!inCurve) break;
        inCurve = false;
        for (const TVectorRecord& q : SmoothZeiCurve(curve, placement.spanPoints)) {
          if (!r.Room()) break;
          r.Emit(r.Place(kRecLinePoint, q.x, q.y));
        }
        if (!curve.empty()) {
          // Drawing goes on from the last collected point, even when the curve had too few points
          // to be drawn.
          r.committed = TVectorRecord{kRecLinePoint, curve.back().x, curve.back().y, float(r.depth)};
          r.committedAt = out.size();
        }
        break;
      default:
        return;  // an unknown element ends the glyph
    }
  }
}

// --- the decoder -------------------------------------------------------------

std::vector<TVectorRecord> DecodeZeiGlyph(int i, uint8_t& setError) {
  // Turns the glyph into records without drawing. setError is only ever set, never cleared, so one
  // variable can gather errors over a whole set; the records decoded before an error are returned.
  // `previous` holds the position that relative points, arcs, circles and rectangles start from.
  std::vector<TVectorRecord> out;
  int32_t from = 0, to = 0;
  if (!GetZeiGlyphRange(i, from, to)) return out;
  TPoint2 current;
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  bool first = true;
  enum { kCurveOff, kCurveOpened, kCurveInside } curve = kCurveOff;
  auto add = [&](const TVectorRecord& r) {
    if (out.size() >= size_t(kZeiMaxGlyphRecords)) {
      setError = 1;
      return false;
    }
    out.push_back(r);
    return true;
  };
  // Codes 1 and 2: a move after a move replaces it; repeats are dropped.
  auto point = [&](const TVectorRecord& r) {
    if (!first && r.type == kRecContourStart && previous.type == kRecContourStart && !out.empty() &&
        out.back().type == kRecContourStart) {
      if (r.x != previous.x || r.y != previous.y) out.back() = r;
      previous = r;
      return true;
    }
    if (first || r.type != previous.type || r.x != previous.x || r.y != previous.y) {
      if (!add(r)) return false;
      previous = r;
    }
    first = false;
    return true;
  };
  TZeiElement e;
  for (int32_t pos = from; pos < to; pos += e.length) {
    if (!ReadZeiElement(pos, to, e)) {
      setError = 1;
      break;
    }
    bool going = true;
    switch (e.code) {
      case kZeiPoint: {
        uint8_t type = e.p[5] == kZeiPenDown ? kRecLinePoint : kRecContourStart;
        // The first point after a curve start becomes the curve's end marker and the following
        // ones become inner points; the pen byte is ignored. Which point is the last shows only at
        // the curve end, where its record is changed to the end marker.
        if (curve == kCurveOpened) {
          type = kRecSplineStartEnd;
          curve = kCurveInside;
        } else if (curve == kCurveInside) {
          type = kRecSplinePoint;
        }
        current = TPoint2{ElementX(e), ElementY(e)};
        going = point(TVectorRecord{type, float(current.x), float(current.y), 0});
        break;
      }
      case kZeiRelativePoint: {
        current = TPoint2{previous.x + ElementX(e), previous.y + ElementY(e)};
        going = point(TVectorRecord{e.p[5] == kZeiPenDown ? kRecLinePoint : kRecContourStart, float(current.x),
                                    float(current.y), 0});
        break;
      }
      case kZeiArc: {
        const TZeiArcValues a = ElementArc(e);
        going = add(TVectorRecord{kRecArc, float(a.radius), float(a.start * kDegree), float(a.sweep * kDegree)});
        const double s = a.start * kDegree, w = a.sweep * kDegree;
        const double cx = previous.x - a.radius * std::cos(s), cy = previous.y - a.radius * std::sin(s);
        current = TPoint2{cx + a.radius * std::cos(s + w), cy + a.radius * std::sin(s + w)};
        // The arc's record holds radius and angles but no end point, so the end is kept here for
        // the next element. A line to exactly that place then counts as a repeat.
        previous = TVectorRecord{kRecLinePoint, float(current.x), float(current.y), 0};
        first = false;
        break;
      }
      case kZeiCircle: {
        const double radius = DecodeZeiNumber(Get16(e.p + 2), e.p[4]);
        // The current point is the centre. For centre (5, 5) and radius 2 the records are a move
        // to (7, 5), a full arc and a move back to (5, 5). `previous` stays the centre, so later
        // elements are measured from there.
        const TVectorRecord onCircle{kRecContourStart, float(previous.x + radius), previous.y, 0};
        if (!out.empty() && out.back().type == kRecContourStart) out.back() = onCircle;
        else going = add(onCircle);
        going = going && add(TVectorRecord{kRecArc, float(radius), 0.0f, float(kTwoPi)});
        going = going && add(TVectorRecord{kRecContourStart, previous.x, previous.y, 0});
        first = false;
        break;
      }
      case kZeiRectangle: {
        const double w = DecodeZeiNumber(Get16(e.p + 2), e.p[4]) / 2.0;
        const double h = DecodeZeiNumber(Get16(e.p + 6), e.p[8]) / 2.0;
        const double cx = previous.x, cy = previous.y;
        const bool inward = e.p[9] == 'i';
        // The corners lie around the current point. A width of 4 and height of 2 about (0, 0)
        // start at (-2, -1); with 'i' the path goes on to (-2, 1), (2, 1), (2, -1) and back,
        // otherwise it runs the other way round.
        const double corners[4][2] = {{cx - w, cy - h}, {cx - w, cy + h}, {cx + w, cy + h}, {cx + w, cy - h}};
        const int order[3] = {1, 2, 3};
        const int reverse[3] = {3, 2, 1};
        // Like the circle's, the rectangle's move replaces a move before it.
        const TVectorRecord corner{kRecContourStart, float(corners[0][0]), float(corners[0][1]), 0};
        if (!out.empty() && out.back().type == kRecContourStart) out.back() = corner;
        else going = add(corner);
        for (int k = 0; k < 3 && going; ++k) {
          const int c = inward ? order[k] : reverse[k];
          going = add(TVectorRecord{kRecLinePoint, float(corners[c][0]), float(corners[c][1]), 0});
        }
        going = going && add(TVectorRecord{kRecLinePoint, float(corners[0][0]), float(corners[0][1]), 0});
        going = going && add(TVectorRecord{kRecContourStart, float(cx), float(cy), 0});
        first = false;
        break;
      }
      case kZeiNothing:
        break;
      case kZeiCurveStart:
        curve = kCurveOpened;
        break;
      case kZeiCurveEnd:
        if (!out.empty()) out.back().type = kRecSplineStartEnd;
        curve = kCurveOff;
        break;
      default:
        setError = 1;
        going = false;
        break;
    }
    if (!going) break;
  }
  // A move at the end draws nothing, and circles and rectangles always leave one.
  if (!out.empty() && out.back().type == kRecContourStart) out.pop_back();
  return out;
}

// --- storing a glyph ---------------------------------------------------------

namespace {

// Checks the whole table against the data area, not against the bytes read, because the lengths of
// the block moves in StoreZeiGlyphFromRecords come from these starts.
bool IsZeiTableSound() {
  int32_t before = 0;
  for (int j = 0; j <= kZeiIndexCount; ++j) {
    const int32_t s = GetZeiStart(j);
    if (s < before || s > kZeiDataArea) return false;
    before = s;
  }
  return true;
}

}  // namespace

// Replaces glyph i and shifts the glyphs behind it. The result is 0 when done, 2 when the data
// area is full, 3 without a buffer, with a bad index or a disordered table, and 4 when a record
// type has no element; such a record is skipped and the others are still stored.
void StoreZeiGlyphFromRecords(const std::vector<TVectorRecord>& records, int i, int& result) {
  if (!ZeiBuffer.allocated || i < 0 || i >= kZeiIndexCount || !IsZeiTableSound()) {
    result = 3;
    return;
  }
  result = 0;
  uint8_t* d = Data();
  const int32_t next = GetZeiStart(i + 1), end = GetZeiStart(kZeiIndexCount);
  const int32_t t = end - next;
  // The indexes after i wait at the end of the data area.
  std::memmove(d + kZeiDataArea - t, d + next, size_t(t));
  int32_t w = GetZeiStart(i);
  // The longest output for one record is a curve start and a point, 6 + 10 = 16 bytes. Keeping
  // that much free before each record protects the waiting glyphs from being overwritten.
  const int32_t limit = kZeiDataArea - t - kStoreMaxBytesPerRecord;
  bool inCurve = false;
  for (const TVectorRecord& r : records) {
    if (w >= limit) {
      result = 2;
      break;
    }
    switch (r.type) {
      case kRecLinePoint:
      case kRecContourStart:
        w += PutZeiPoint(d + w, kZeiPoint, r.x, r.y, r.type == kRecLinePoint ? kZeiPenDown : kZeiPenUp);
        break;
      case kRecArc: {
        const double radius = std::fabs(double(r.x));
        double sweep = double(r.z) / kDegree;
        sweep = (sweep < 0 ? -1.0 : 1.0) * double(Hundredths(sweep, false)) / 100.0;
        // The angle in degrees that 0.1 mm of arc takes at this radius. At radius 5.73 it is about
        // 1 degree, so 90 becomes 89. A sweep no longer than this is left alone, and a radius of 0
        // gives infinity, so nothing is taken off.
        const double h = radius > 0 ? kZeiArcShortening / radius / kDegree : HUGE_VAL;
        if (std::fabs(sweep) > h) sweep -= (sweep < 0 ? -h : h);
        w += PutZeiArc(d + w, radius, double(r.y) / kDegree, sweep);
        break;
      }
      case kRecSplineStartEnd:
        if (!inCurve) {
          w += PutZeiCurveStart(d + w);
          w += PutZeiPoint(d + w, kZeiPoint, r.x, r.y, kZeiPenDown);
        } else {
          w += PutZeiPoint(d + w, kZeiPoint, r.x, r.y, kZeiPenDown);
          w += PutZeiCurveEnd(d + w);
        }
        inCurve = !inCurve;
        break;
      case kRecSplinePoint:
        w += PutZeiPoint(d + w, kZeiPoint, r.x, r.y, kZeiPenDown);
        break;
      default:
        result = 4;
        break;
    }
  }
  assert(w + t <= kZeiDataArea);
  std::memmove(d + w, d + kZeiDataArea - t, size_t(t));
  // If glyph i ran from 100 to 150 and all data ended at 400, 250 bytes waited. A new glyph of 80
  // bytes ends at 180, so the shift is 30 and the later starts 150 and 400 become 180 and 430.
  const int32_t shift = w - next;
  for (int j = i + 1; j <= kZeiIndexCount; ++j) SetZeiStart(j, uint16_t(GetZeiStart(j) + shift));
  // GetZeiGlyphRange accepts only starts up to this number, so it must grow with the stored data
  // for the new glyphs to be readable.
  ZeiBuffer.dataRead = std::max<int32_t>(ZeiBuffer.dataRead, w + t);
}

void StoreZeiGlyphFromVectorFile(const std::string& fileName, int i, int& result) {
  StoreZeiGlyphFromRecords(ReadGlyphRecords(fileName), i, result);
}

// --- the font conversion -----------------------------------------------------

void AlignZeiGlyphLeft(std::vector<TVectorRecord>& records) {
  double smallest = kAlignStart;
  bool moved = false;
  double mx = 0, cx = 0, cy = 0;
  auto count = [&](double x) { smallest = std::min(smallest, x); };
  for (const TVectorRecord& r : records) {
    switch (r.type) {
      case kRecContourStart:
        // A move counts only when a line, spline point or arc follows it. For moves to 1 and 3 and
        // a line to 5 the smallest x is 3, and the line then ends at 2.
        moved = true;
        mx = r.x;
        cx = r.x;
        cy = r.y;
        break;
      case kRecLinePoint:
      case kRecSplinePoint:
        if (moved) count(mx);
        moved = false;
        count(r.x);
        cx = r.x;
        cy = r.y;
        break;
      case kRecSplineStartEnd:
        cx = r.x;
        cy = r.y;
        break;
      case kRecArc: {
        if (moved) count(mx);
        moved = false;
        const double radius = r.x, start = r.y, sweep = r.z;
        const double ox = cx - radius * std::cos(start), oy = cy - radius * std::sin(start);
        // A short arc is judged by its middle and its end. A longer one is sampled about five
        // times per radian, a quarter circle at 7 places, so its leftmost x is an approximation.
        if (std::fabs(sweep) <= kAlignShortSweep) {
          count(ox + radius * std::cos(start + sweep / 2));
        } else {
          const int n = int(std::min(std::fabs(sweep) * kAlignSamplesPerRadian, 1e6));
          for (int k = 1; k <= n; ++k) count(ox + radius * std::cos(start + sweep * k / n));
        }
        cx = ox + radius * std::cos(start + sweep);
        cy = oy + radius * std::sin(start + sweep);
        count(cx);
        break;
      }
      default:
        break;
    }
  }
  // Still the start value: nothing lies left of 100, and the glyph is not moved.
  if (smallest == kAlignStart) return;
  for (TVectorRecord& r : records) {
    // Arcs are left out, since their x is a radius and not a position.
    if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRecSplineStartEnd ||
        r.type == kRecSplinePoint)
      r.x = float(r.x - smallest);
  }
}

// The buffer is freed on every path. False means the font could not be written; an error in the
// set still gives true after its message, but then the new font is not made the current one.
bool ConvertZeiToHze(const std::string& hzeName, const std::string& setName, bool alignLeft) {
  if (!ZeiBuffer.allocated) ResetZeiBuffer();
  TFontImportWriter w;
  ResetFontHeader();
  w.header = FontHeader;
  if (!BeginFontImport(w, hzeName)) {
    FreeZeiBuffer();
    ShowFontImportWriteFailure(w.save);
    return false;
  }
  uint8_t setError = 0;
  bool outOfRange = false;
  auto toShort = [&outOfRange](float v) {
    const double n = std::nearbyint(double(v) * 100.0);
    // Written as a negated range test so that NaN is caught too. A coordinate of 327.67 still fits
    // as 32767, while 327.68 sets the flag.
    if (!(n >= -32768.0 && n <= 32767.0)) outOfRange = true;
    return RoundToShort(double(v) * 100.0);
  };
  StartProgressBar(kZeiConversionSteps);
  for (int code = kFirstGlyphCode; code <= kImportedLastCode; ++code) {
    TGlyphEntry& entry = w.header.glyphs[code - kFirstGlyphCode];
    // Set before the code is looked up, so a code without an index also gets a start, equal to the
    // next one, and reads as empty.
    entry.start = w.total;
    entry.width = 0;
    const int i = ZeiIndexOfCode(code);
    if (i < 0) continue;
    UpdateProgressBar(std::min(i, kZeiConversionSteps));
    std::vector<TVectorRecord> records = DecodeZeiGlyph(i, setError);
    if (!records.empty() && alignLeft) AlignZeiGlyphLeft(records);
    for (const TVectorRecord& r : records) {
      if (r.type == kRecArc) {
        const float v[3] = {r.x, r.y, r.z};
        PutFloatOp(w, kRecArc, v, 3);
      } else if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRecSplineStartEnd ||
                 r.type == kRecSplinePoint) {
        PutShortOp(w, r.type, toShort(r.x), toShort(r.y));
      }
    }
    FlushFontImport(w);
    entry.width = uint16_t(std::clamp(std::nearbyint(GetZeiWidth(i) * 100.0), 0.0, 65535.0));
  }
  w.header.glyphs[256 - kFirstGlyphCode].start = w.total;
  FreeZeiBuffer();
  if (!FinishFontImport(w, true)) {
    ShowFontImportWriteFailure(w.save);
    return false;
  }
  FreeLoadedFont();
  if (setError != 0) {
    ShowTitledMessage("Zeichensatz\r\n" + setName + "\r\nFehler im Zeichensatz!");
    return true;
  }
  SetCurrentFontFileName(hzeName);
  // "Bereichsüberschreitung im Zeichen!" in the DOS code page.
  if (outOfRange) ShowTitledMessage("Zeichensatz\r\n" + setName + "\r\nBereichs\x81" "berschreitung im Zeichen!");
  return true;
}

// --- the editor's import and export ------------------------------------------

std::string ChooseZeiFile(int mode) {
  const int16_t block = mode == 0 ? kZeiOpenFolderBlock : kZeiSaveFolderBlock;
  return ChooseFileInKeptFolder(block, ".ZEI", kZeiDialogKind, mode);
}

void ImportZeiCharacterSet(TFontEditorState& state) {
  // Done before the dialog, so the set in memory is gone even if no file is chosen; the editor's
  // state is untouched in that case.
  FreeZeiBuffer();
  const std::string name = ChooseZeiFile(0);
  if (name.empty()) return;
  state.name = name;
  LoadZeiFile(name);
  // Beside the other imported fonts, where the font index looks.
  const std::string hzeName = plat::CurrentFolder() + ImportedFontBaseName(name) + ".HZE";
  const bool written = ConvertZeiToHze(hzeName, name, true);
  AskFontListOrder();
  if (written) {
    state.name = hzeName;
    state.valid = 1;
  } else {
    state.valid = 255;
  }
}

int WriteFontAsLangZei(const std::string& fontName, const std::string& target) {
  LoadFontFile(fontName);
  ResetZeiBuffer();
  StartProgressBar(kZeiExportSteps);
  int result = 0;
  // In a fresh buffer with rising indexes all later glyphs are still empty, so storing each one
  // has nothing behind it to move. The first error ends the loop.
  for (int i = 0; i < kZeiIndexCount && result == 0; ++i) {
    UpdateProgressBar(i);
    const int k = ZeiCodeOfIndex(i);
    DrawCellButton(1, 3, std::string(1, char(k)), false, 274, 260);
    if (HasGlyph(k)) {
      DecodeGlyphToVectorFile(kZeiWorkGlyph, k);
      // The glyph passes through the work file: decoded into it, then read back as records and
      // stored.
      StoreZeiGlyphFromVectorFile(kZeiWorkGlyph, i, result);
      SetZeiWidth(i, GetGlyphWidth(k));
    } else if (i == 0) {
      SetZeiWidth(i, GetGlyphWidth(k));
    }
  }
  // The characters done so far are kept also after an error.
  if (!SaveZeiFile(target)) result = result == 0 ? -1 : result;
  if (result == 2) ShowErrorText("zuviele Daten!");
  if (result == 3) ShowErrorText("kein Zeichensatz geladen!");
  if (result == 4) ShowErrorText("Zeichen enth\x84lt unerlaubte Funktionen!");
  CreateEmptyFileQuiet(kZeiWorkGlyph);
  return result;
}

void ExportFontAsLangZei(TFontEditorState& state) {
  if (state.name.empty() || state.valid != 1) {
    ShowErrorText(GetMessageText(kMsgNoFontSelected, -39));
    return;
  }
  FreeZeiBuffer();
  const std::string target = ChooseZeiFile(1);
  if (target.empty()) return;
  WriteFontAsLangZei(state.name, target);
}
