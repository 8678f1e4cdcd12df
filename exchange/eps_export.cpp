// The EPS export (see eps_export.h).
//
// Sections: numbers; the output buffer; paths; the file; the command.
#include "exchange/eps_export.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/decimal_text.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/curve_conversions.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "platform/large_pages.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int16_t kEpsOutputFolderBlock = 11;
constexpr int kEpsDialogKind = 0;  // the caller's own extension
constexpr int16_t kMsgEpsTitle = 2799;
constexpr int16_t kMsgEpsForm = 2800;
constexpr int16_t kMsgEpsFlavour = 2801;
constexpr int16_t kMsgEpsPoints = 2802;
constexpr int16_t kMsgEpsCurves = 2803;
constexpr double kEpsArcSweepLimit = 0.6108652;  // 35 degrees
constexpr double kEpsArcRadiusLimit = 10000.0;
constexpr uint16_t kEpsReadBlockRecords = 40000;
constexpr int32_t kEpsScanBlockRecords = 10000;  // read into memory at a time, scanned while in the cache
constexpr size_t kEpsOutputBytes = size_t(1) << 19;  // written at a time
constexpr size_t kEpsLineRoom = 6 * 40 + 8;          // the longest line (a curve) and scratch
constexpr ptrdiff_t kEpsLongestPointLine = 25;        // "-32766.999 -32766.999 L" CR LF
constexpr size_t kEpsSourceFetchAhead = 512;          // bytes of records fetched ahead of the line point loop
constexpr double kEpsStoredBoxMinSpan = 0.1;  // a stored head narrower than this is scanned again
constexpr size_t kEpsKeptSourceBytesMax = size_t(16) << 20;  // the memory of such a read kept for the next

}  // namespace

size_t EpsWholeSourceBytesMax = kEpsWholeSourceBytesMaxAtStart;

namespace {

// --- numbers --------------------------------------------------------------------------

// Points of a length in mm, within the range the format takes; a value that
// rounds to zero is zero (no "-0.000").
double EpsPointsOf(double millimetres) {
  const double points = std::clamp(millimetres * kEpsPointsPerMm, kEpsSmallestPoint, kEpsLargestPoint);
  return std::fabs(points) < 0.0005 ? 0.0 : points;
}

// A number of points at p (3 decimals, room for its scratch behind), its
// end returned.
inline char* PutEpsPointsValue(char* p, double points) { return decimal_text::PutNumberText<3>(p, p + 40, points); }

inline char* PutEpsNumber(char* p, double millimetres) { return PutEpsPointsValue(p, EpsPointsOf(millimetres)); }

// The text last written for one axis: paths run along an axis, so the same
// coordinate comes again and again; its text is stored again, not
// formatted. Kept by the coordinate's bits in mm (0 and -0 differ), in the
// two words that are stored: head at the start, tail at split.
constexpr uint32_t kEpsNoAxisText = 0x7FC00000;  // the bits of a NaN: no coordinate that has a text
struct TEpsAxisText {
  uint32_t bits = kEpsNoAxisText;
  uint32_t split = 0;  // the length of head's text
  uint64_t head = 0;   // the sign and the digits before the point
  uint64_t tail = 0;   // the point and three decimals; its upper four bytes take what follows
};

// Both coordinates of r rounded to thousandths of a point on the short
// road, in two SSE2 lanes: the points times 1000 are rounded by the sum with
// 2^52 (a tie to even) into the sum's low bits. That is the fixed
// conversion's rounding: the product of a float's points and 1000 lands on
// a half only where the points themselves lie on the half (a search of
// every float on the road finds no other), so no product needs the exact
// road. False when either leaves the road: not a number, infinite, or at
// or beyond 32767 points (the range's clamp is then no longer a no-op).
[[gnu::always_inline]] inline bool EpsPointWholes(const TVectorRecord& r, uint32_t& wholeX, uint32_t& wholeY) {
  double xy = 0;
  std::memcpy(&xy, &r.x, sizeof xy);  // x and y lie side by side
  const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d points = _mm_mul_pd(_mm_cvtps_pd(_mm_castpd_ps(_mm_set_sd(xy))), _mm_set1_pd(kEpsPointsPerMm));
  const __m128d product = _mm_mul_pd(_mm_and_pd(points, magnitudeMask), _mm_set1_pd(1000.0));
  const __m128i wholes = _mm_castpd_si128(_mm_add_pd(product, _mm_set1_pd(decimal_text::kTwoTo52)));
  wholeX = uint32_t(_mm_cvtsi128_si32(wholes));
  wholeY = uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(wholes, wholes)));
  return _mm_movemask_pd(_mm_cmplt_pd(product, _mm_set1_pd(32767000.0))) == 3;
}

// The bits of a coordinate in mm (taken by value: a record's fields lie
// unaligned).
inline uint32_t EpsBitsOf(float millimetres) { return std::bit_cast<uint32_t>(millimetres); }

// The text of a coordinate (its bits in mm) whose rounded thousandths of a
// point are whole (below 32767000): the digits before the point, at least
// one, and three decimals; one that rounds to zero has no sign, as
// EpsPointsOf makes it zero.
[[gnu::always_inline]] inline void MakeEpsAxisText(uint32_t bits, uint32_t whole, TEpsAxisText& text) {
  const uint64_t digits = decimal_text::EightDigits(whole);
  // The leading "0" bytes, at most four (one digit stays before the point).
  const uint32_t zeroBits = uint32_t(std::countr_zero((digits ^ 0x3030303030303030ull) | (uint64_t(1) << 32))) & ~7u;
  const uint64_t leading = digits >> zeroBits;
  const bool negative = (bits >> 31) != 0 && whole != 0;
  text.bits = bits;
  text.head = negative ? '-' | (leading << 8) : leading;
  text.split = 5 - zeroBits / 8 + (negative ? 1 : 0);
  text.tail = '.' | ((digits >> 40) << 8);
}

// The text of a coordinate on the road (a finite one) at p by way of the
// axis's kept text, followed by the kFollowLength bytes of kFollow; its
// end returned (up to 8 bytes behind it written as scratch).
template <uint32_t kFollowLength, uint64_t kFollow>
[[gnu::always_inline]] inline char* PutEpsAxisText(char* p, uint32_t bits, uint32_t whole, TEpsAxisText& kept) {
  static_assert(kFollowLength >= 1 && kFollowLength <= 4);
  if (bits != kept.bits) MakeEpsAxisText(bits, whole, kept);
  const uint64_t tail = kept.tail | (kFollow << 32);
  std::memcpy(p, &kept.head, 8);
  std::memcpy(p + kept.split, &tail, 8);
  return p + kept.split + 4 + kFollowLength;
}

// x and y of a point off the short road, each with a blank behind; their
// kept texts dropped.
[[gnu::noinline]] char* PutEpsPointSlowly(char* p, const TVectorRecord& r, TEpsAxisText& xText, TEpsAxisText& yText) {
  xText.bits = kEpsNoAxisText;
  yText.bits = kEpsNoAxisText;
  p = PutEpsNumber(p, r.x);
  *p++ = ' ';
  p = PutEpsNumber(p, r.y);
  *p++ = ' ';
  return p;
}

// x and y of a finite point at p, each with a blank behind.
char* PutEpsPointText(char* p, const TVectorRecord& r, TEpsAxisText& xText, TEpsAxisText& yText) {
  uint32_t wholeX = 0, wholeY = 0;
  if (!EpsPointWholes(r, wholeX, wholeY)) [[unlikely]]
    return PutEpsPointSlowly(p, r, xText, yText);
  p = PutEpsAxisText<1, ' '>(p, EpsBitsOf(r.x), wholeX, xText);
  return PutEpsAxisText<1, ' '>(p, EpsBitsOf(r.y), wholeY, yText);
}

// --- the output buffer ----------------------------------------------------------------

// Memory on large pages where the system gives it (a fresh buffer costs a
// few page faults instead of one a page), else null.
class TEpsLargeMemory {
 public:
  explicit TEpsLargeMemory(size_t bytes) : at_(plat::AllocateLargePageMemory(bytes)) {}
  TEpsLargeMemory(const TEpsLargeMemory&) = delete;
  TEpsLargeMemory& operator=(const TEpsLargeMemory&) = delete;
  ~TEpsLargeMemory() { plat::FreeLargePageMemory(at_); }
  void* Get() const { return at_; }

 private:
  void* at_;
};

// The output buffer: on large pages kept from one export to the next (a
// fresh one is cleared page by page on every export), or plain memory when
// the system gives none.
class TEpsOutputBuffer {
 public:
  char* data() { return data_; }

 private:
  static constexpr size_t kBytes = kEpsOutputBytes + kEpsLineRoom;
  static void* KeptMemory() {
    static const TEpsLargeMemory kept(kBytes);
    return kept.Get();
  }
  std::vector<char> plain_ = KeptMemory() != nullptr ? std::vector<char>() : std::vector<char>(kBytes);
  char* data_ = KeptMemory() != nullptr ? static_cast<char*>(KeptMemory()) : plain_.data();
};

struct TEpsWriter {
  TWholeFileSave save;
  TEpsOutputBuffer buffer;
  size_t used = 0;
  bool failed = false;  // a short write: nothing more is written
  int flavour = kEpsCorel8;
  // The paths.
  bool startPending = true;
  bool pathOpen = false;
  bool closed = false;
  int segments = 0;
  TVectorRecord pendingStart{0, 0, 0, 0};
  TVectorRecord lastPoint{0, 0, 0, 0};
  TVectorRecord control1{0, 0, 0, 0};
  TVectorRecord control2{0, 0, 0, 0};
  TEpsAxisText xText, yText;
};

void FlushEpsBuffer(TEpsWriter& w) {
  if (w.used > 0 && !w.failed && !PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.used))) w.failed = true;
  w.used = 0;
}

// The end of the line begun at p: CR LF, and the buffer written when full.
void EndEpsLine(TEpsWriter& w, char* p) {
  std::memcpy(p, "\r\n", 2);
  w.used = size_t(p + 2 - w.buffer.data());
  assert(w.used <= kEpsOutputBytes + kEpsLineRoom);
  if (w.used >= kEpsOutputBytes) FlushEpsBuffer(w);
}

char* EpsLineStart(TEpsWriter& w) { return w.buffer.data() + w.used; }

void WriteEpsLine(TEpsWriter& w, const std::string& line) {
  size_t at = 0;
  while (at < line.size()) {  // a header line longer than the buffer's room goes in pieces
    const size_t piece = std::min(line.size() - at, kEpsOutputBytes - w.used);  // w.used is below the mark
    std::memcpy(EpsLineStart(w), line.data() + at, piece);
    w.used += piece;
    at += piece;
    if (w.used >= kEpsOutputBytes) FlushEpsBuffer(w);
  }
  EndEpsLine(w, EpsLineStart(w));
}

// --- paths ------------------------------------------------------------------------------

void WriteEpsPathEnd(TEpsWriter& w) {
  char* p = EpsLineStart(w);
  switch (w.flavour) {
    case kEpsCorel5: *p++ = w.closed ? 's' : 'S'; break;
    case kEpsCorel8: *p++ = w.closed ? 'b' : 'B'; break;
    default: return;  // no path end in an unknown flavour
  }
  EndEpsLine(w, p);
}

void EndEpsPath(TEpsWriter& w) {
  if (!w.pathOpen) return;
  WriteEpsPathEnd(w);
  w.pathOpen = false;
}

void WriteEpsLineWidth(TEpsWriter& w, double millimetres) {
  const double points = std::clamp(millimetres * kEpsPointsPerMm, kEpsThinnestLine, kEpsLargestPoint);
  char* p = PutEpsPointsValue(EpsLineStart(w), points);
  std::memcpy(p, " w", 2);
  EndEpsLine(w, p + 2);
}

char* PutEpsPoint(TEpsWriter& w, char* p, const TVectorRecord& r) { return PutEpsPointText(p, r, w.xText, w.yText); }

bool SameEpsPoint(const TVectorRecord& a, const TVectorRecord& b) { return a.x == b.x && a.y == b.y; }

// A drawn point needs an open path: the pending start opens one (ending the
// path before).
void OpenEpsPathIfPending(TEpsWriter& w) {
  if (!w.startPending) return;
  EndEpsPath(w);
  char* p = PutEpsPoint(w, EpsLineStart(w), w.pendingStart);
  *p++ = 'm';
  EndEpsLine(w, p);
  w.startPending = false;
  w.pathOpen = true;
  w.segments = 0;
}

// After a segment to r: its count, and a new path from r after 1000.
void CountEpsSegment(TEpsWriter& w, const TVectorRecord& r) {
  w.lastPoint = r;
  if (++w.segments > kEpsPathSegmentsMax) {
    w.pendingStart = r;
    w.startPending = true;
    w.closed = false;
  }
}

void StartEpsContour(TEpsWriter& w, const TVectorRecord& r) {
  w.closed = SameEpsPoint(w.lastPoint, w.pendingStart);
  w.pendingStart = r;
  w.startPending = true;
}

bool FiniteEpsRecord(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

void PutEpsRecord(TEpsWriter& w, const TVectorRecord& r) {
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint: {
      if (!FiniteEpsRecord(r)) return;  // a damaged record would put "nan" into the file
      OpenEpsPathIfPending(w);
      char* p = PutEpsPoint(w, EpsLineStart(w), r);
      *p++ = 'L';
      EndEpsLine(w, p);
      CountEpsSegment(w, r);
      return;
    }
    case kRecContourStart:
    case kRecAltContourStart:  // a 3D start moves like a contour start
      if (FiniteEpsRecord(r)) StartEpsContour(w, r);
      return;
    case kRecBezierControl1: w.control1 = r; return;
    case kRecBezierControl2: w.control2 = r; return;
    case kRecBezierEnd: {
      if (!FiniteEpsRecord(r) || !FiniteEpsRecord(w.control1) || !FiniteEpsRecord(w.control2)) return;
      OpenEpsPathIfPending(w);
      char* p = PutEpsPoint(w, EpsLineStart(w), w.control1);
      p = PutEpsPoint(w, p, w.control2);
      p = PutEpsPoint(w, p, r);
      *p++ = 'c';
      EndEpsLine(w, p);
      CountEpsSegment(w, r);
      return;
    }
    case kRecTool1:
      if (std::isfinite(r.y)) WriteEpsLineWidth(w, 2.0 * double(r.y));
      return;
    default: return;  // layers, other tool records, splines: not drawn
  }
}

// The run of line points from records[from] on, while a path is open and
// none of them ends it: the common case, in a loop whose state stays in
// locals (every store of text through a char pointer would otherwise make
// the writer's fields be read again). Gives the index of the first record
// it leaves to PutEpsRecord: another type, a point off the short road (a
// damaged one among them), the one that ends a path of 1000 segments.
uint32_t PutEpsLinePointRun(TEpsWriter& w, const TVectorRecord* records, uint32_t from, uint32_t count) {
  if (w.startPending || w.failed) return from;
  char* const base = w.buffer.data();
  char* const full = base + kEpsOutputBytes;
  char* p = base + w.used;
  int segments = w.segments;
  TEpsAxisText xText = w.xText, yText = w.yText;
  uint32_t i = from;
  while (i < count && segments < kEpsPathSegmentsMax) {
    // As many as surely start below the mark and leave the path whole, so
    // that the loop checks neither.
    const uint32_t fit = uint32_t(std::max<ptrdiff_t>(full - p, 0) / kEpsLongestPointLine) + 1;
    const uint32_t stop = std::min({count, i + fit, i + uint32_t(kEpsPathSegmentsMax - segments)});
    const uint32_t start = i;
    for (; i < stop; ++i) {
      const TVectorRecord& r = records[i];
      // The records some 40 points on: the processor's own fetching ahead
      // stops at every 4 kB, and the source has left the cache.
      __builtin_prefetch(reinterpret_cast<const char*>(records + i) + kEpsSourceFetchAhead);
      uint32_t wholeX = 0, wholeY = 0;
      if ((r.type != kRecLinePoint && r.type != kRec3DPoint) || !EpsPointWholes(r, wholeX, wholeY)) break;
      p = PutEpsAxisText<1, ' '>(p, EpsBitsOf(r.x), wholeX, xText);
      p = PutEpsAxisText<4, 0x0A0D4C20>(p, EpsBitsOf(r.y), wholeY, yText);  // " L" CR LF
    }
    segments += int(i - start);
    if (p >= full) {
      w.used = size_t(p - base);
      FlushEpsBuffer(w);
      p = base;
      if (w.failed) break;
    }
    if (i < stop) break;  // a record for PutEpsRecord
  }
  if (i > from) w.lastPoint = records[i - 1];
  w.used = size_t(p - base);
  w.segments = segments;
  w.xText = xText;
  w.yText = yText;
  return i;
}

// --- the source ---------------------------------------------------------------------------

// Memory for sources read whole, kept from one export to the next up to
// kEpsKeptSourceBytesMax: fresh memory is cleared by the system page by
// page, which costs about as much as the second read it saves.
struct TEpsKeptSourceMemory {
  std::unique_ptr<TEpsLargeMemory> memory;
  size_t bytes = 0;
};
TEpsKeptSourceMemory EpsKeptSourceMemory;

// x and y of a record side by side.
using TEpsAxisPair = float __attribute__((vector_size(8)));

inline bool EpsBoxCounts(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRecSplinePoint || type == kRec3DPoint;
}

// low and high widened by the point of the record at bytes, as the
// drawing's extents widen them (a coordinate that is no number leaves them
// alone).
[[gnu::always_inline]] inline void EpsWidenBoxByRecord(const uint8_t* bytes, TEpsAxisPair& low, TEpsAxisPair& high) {
  if (!EpsBoxCounts(bytes[0])) return;
  TEpsAxisPair point;
  std::memcpy(&point, bytes + 1, sizeof point);
  low = point < low ? point : low;
  high = point > high ? point : high;
}

// The box widened by the points of count records at bytes. Four boxes, of
// every fourth record, keep four chains of minimum and maximum going at
// once.
void EpsWidenBoxByRecords(const uint8_t* bytes, uint32_t count, TVectorExtentsPair& box) {
  TEpsAxisPair low[4], high[4];
  for (int k = 0; k < 4; ++k) {
    low[k] = TEpsAxisPair{box.minCorner.x, box.minCorner.y};
    high[k] = TEpsAxisPair{box.maxCorner.x, box.maxCorner.y};
  }
  const uint8_t* const end = bytes + size_t(count) * kVectorRecordSize;
  for (; end - bytes >= ptrdiff_t(4 * kVectorRecordSize); bytes += 4 * kVectorRecordSize)
    for (int k = 0; k < 4; ++k) EpsWidenBoxByRecord(bytes + k * kVectorRecordSize, low[k], high[k]);
  for (; bytes < end; bytes += kVectorRecordSize) EpsWidenBoxByRecord(bytes, low[0], high[0]);
  for (int k = 1; k < 4; ++k) {
    low[0] = low[k] < low[0] ? low[k] : low[0];
    high[0] = high[k] > high[0] ? high[k] : high[0];
  }
  box.minCorner.x = low[0][0];
  box.minCorner.y = low[0][1];
  box.maxCorner.x = high[0][0];
  box.maxCorner.y = high[0][1];
}

// The source's records read once into memory, for the header's box and the
// paths. Empty when the file is larger than EpsWholeSourceBytesMax or no
// memory is given: the records are then read in blocks, twice.
class TEpsSourceInMemory {
 public:
  // The file's records (its size in records) read with the checked reads,
  // a block at a time, each scanned for the box while it is in the cache;
  // a read that fails or comes short keeps what came before it (Count
  // below fileRecords; a failure's error reported).
  void Read(TFileRec& in, int32_t fileRecords) {
    if (fileRecords <= 0 || size_t(fileRecords) > EpsWholeSourceBytesMax / kVectorRecordSize) return;
    const size_t bytes = size_t(fileRecords) * kVectorRecordSize;
    TEpsKeptSourceMemory& kept = EpsKeptSourceMemory;
    if (kept.bytes < bytes) {
      kept.memory.reset();
      kept.bytes = 0;
      own_ = std::make_unique<TEpsLargeMemory>(bytes);
      if (own_->Get() == nullptr) return;
      if (bytes <= kEpsKeptSourceBytesMax) {
        kept.memory = std::move(own_);
        kept.bytes = bytes;
      }
    }
    TVectorRecord* const records = static_cast<TVectorRecord*>(own_ != nullptr ? own_->Get() : kept.memory->Get());
    records_ = records;
    ResetVectorExtents(scanned_);
    while (count_ < uint32_t(fileRecords)) {
      const int32_t want = std::min<int32_t>(fileRecords - int32_t(count_), kEpsScanBlockRecords);
      const int32_t got = std::clamp(ReadBlockLongChecked(in, records + count_, want), int32_t(0), want);
      EpsWidenBoxByRecords(reinterpret_cast<const uint8_t*>(records + count_), uint32_t(got), scanned_);
      count_ += uint32_t(got);
      if (got < want) break;
    }
  }
  // count records already in memory, scanned for the box.
  void Hold(const TVectorRecord* records, uint32_t count) {
    records_ = records;
    count_ = count;
    ResetVectorExtents(scanned_);
    EpsWidenBoxByRecords(reinterpret_cast<const uint8_t*>(records), count, scanned_);
  }
  bool Held() const { return records_ != nullptr; }
  const TVectorRecord* Records() const { return records_; }
  uint32_t Count() const { return count_; }
  // The box of the points of the records read, from reset extents on.
  const TVectorExtentsPair& ScannedBox() const { return scanned_; }

 private:
  std::unique_ptr<TEpsLargeMemory> own_;  // a source too large to keep
  const TVectorRecord* records_ = nullptr;
  uint32_t count_ = 0;
  TVectorExtentsPair scanned_{};
};

// The box widened by the Bezier segments of count records as the paths
// draw them: from the pen's point (the last start, line point or segment
// end) through the last two control points to the end. Each axis of a
// cubic reaches its extremes at its ends or where its derivative is zero.
void EpsWidenBoxByBeziers(const TVectorRecord* records, uint32_t count, TVectorExtentsPair& box) {
  bool pen = false;
  double p0[2] = {0, 0}, c1[2] = {0, 0}, c2[2] = {0, 0};
  auto widen = [&](double x, double y) {
    box.minCorner.x = Lesser(box.minCorner.x, float(x));
    box.minCorner.y = Lesser(box.minCorner.y, float(y));
    box.maxCorner.x = Greater(box.maxCorner.x, float(x));
    box.maxCorner.y = Greater(box.maxCorner.y, float(y));
  };
  auto at = [](double a, double b, double c, double d, double t) {
    const double s = 1 - t;
    return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
  };
  auto take = [](double (&p)[2], const TVectorRecord& r) {
    p[0] = r.x;
    p[1] = r.y;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    const bool finite = FiniteEpsRecord(r);
    if (r.type == kRecBezierControl1) take(c1, r);
    if (r.type == kRecBezierControl2) take(c2, r);
    if (finite && (r.type == kRecLinePoint || r.type == kRec3DPoint || IsContourStartType(r.type))) {
      pen = true;
      take(p0, r);
    }
    if (r.type != kRecBezierEnd || !finite || !std::isfinite(c1[0] + c1[1] + c2[0] + c2[1])) continue;
    const double p3[2] = {r.x, r.y};
    if (pen) {
      double t[2][3] = {};
      int n[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        // B'(t)/3 = a t^2 + b t + c
        const double a = -p0[k] + 3 * c1[k] - 3 * c2[k] + p3[k];
        const double b = 2 * (p0[k] - 2 * c1[k] + c2[k]);
        const double c = c1[k] - p0[k];
        if (std::fabs(a) < 1e-12) {
          if (std::fabs(b) > 1e-12) t[k][n[k]++] = -c / b;
        } else if (const double disc = b * b - 4 * a * c; disc >= 0) {
          t[k][n[k]++] = (-b + std::sqrt(disc)) / (2 * a);
          t[k][n[k]++] = (-b - std::sqrt(disc)) / (2 * a);
        }
      }
      for (int k = 0; k < 2; ++k)
        for (int j = 0; j < n[k]; ++j)
          if (t[k][j] > 0 && t[k][j] < 1)
            widen(at(p0[0], c1[0], c2[0], p3[0], t[k][j]), at(p0[1], c1[1], c2[1], p3[1], t[k][j]));
    }
    widen(p3[0], p3[1]);
    pen = true;
    take(p0, r);
  }
}

// The box of a vector file's records in memory as ReadFileExtents finds it
// in x and y: a stored head wider and taller than 0.1 as it is, otherwise
// the points of types 10, 11, 12 and 18 (scanned as they were read) and the
// Bezier segments as they are drawn (which may bulge past their end
// points); fewer than two records give all zero.
void EpsBoxOfRecords(const TEpsSourceInMemory& source, TVectorExtentsPair& box) {
  const TVectorRecord* const records = source.Records();
  ResetVectorExtents(box);
  if (source.Count() < 2) {
    box.minCorner = TVectorRecord{};
    box.maxCorner = TVectorRecord{};
  } else {
    if (records[0].type == kRecMinCorner && records[1].type == kRecMaxCorner) {
      box.minCorner = records[0];
      box.maxCorner = records[1];
    }
    const bool wideEnough = double(box.maxCorner.x) - box.minCorner.x > kEpsStoredBoxMinSpan &&
                            double(box.maxCorner.y) - box.minCorner.y > kEpsStoredBoxMinSpan;
    if (!wideEnough) {
      box = source.ScannedBox();
      const TVectorRecord* const end = records + source.Count();
      if (std::any_of(records, end, [](const TVectorRecord& r) { return r.type == kRecBezierEnd; }))
        EpsWidenBoxByBeziers(records, source.Count(), box);
    }
  }
  box.minCorner.type = kRecMinCorner;
  box.maxCorner.type = kRecMaxCorner;
}

// The header's box: from the records in memory for a vector file held
// there, else read from the file as the drawing's extents.
void EpsSourceBox(const std::string& vectorFile, const TEpsSourceInMemory& source, TVectorExtentsPair& box) {
  if (!source.Held()) return ReadFileExtents(vectorFile, box);
  switch (GetDataFileKind(vectorFile)) {
    case 1: return EpsBoxOfRecords(source, box);
    case 3: return ReadFileExtents(vectorFile, box);
    default: return ResetVectorExtents(box);  // as the extents of a file of no record kind
  }
}

// --- the file ---------------------------------------------------------------------------

std::string EpsBoxText(const TVectorExtentsPair& box) {
  return FormatEpsPoints(box.minCorner.x) + " " + FormatEpsPoints(box.minCorner.y) + " " +
         FormatEpsPoints(box.maxCorner.x) + " " + FormatEpsPoints(box.maxCorner.y);
}

void WriteEpsHeader(TEpsWriter& w, const TVectorExtentsPair& box) {
  const std::string numbers = EpsBoxText(box);
  for (const std::string& line : {std::string("%!PS-Adobe-2.0"), std::string("%%Creator: Adobe Illustrator compatible"),
                                  std::string("%%Title:         Mar-vek  EPS-Export aus LG1"),
                                  "%%BoundingBox:   " + numbers, std::string("%%CreationDate:  0"),
                                  std::string("%%DocumentFonts: 0"), std::string("%%ColorUsage:    0"),
                                  "%%TileBox:       " + numbers, std::string("%%EndComments"),
                                  std::string("%%BeginProcSets:"), std::string("/Adobe_Streamline_1.0"),
                                  std::string("end"), std::string("%%EndProcSet"), std::string("%%EndProlog"),
                                  std::string("%%BeginSetup"), std::string("%%EndSetup")})
    WriteEpsLine(w, line);
}

uint8_t EpsSetting(const uint8_t* block, int offset) { return block[offset]; }

float EpsTolerance(const uint8_t* block) {
  float tolerance = 0;
  std::memcpy(&tolerance, block + kEpsToleranceOffset, sizeof tolerance);
  return tolerance;
}

}  // namespace

std::string FormatEpsPoints(double millimetres) {
  char text[64];
  return std::string(text, PutEpsNumber(text, millimetres));
}

namespace {

// The paths of the source's fileRecords records, 40,000 at a time (the
// progress and the operator's stop between them), from memory or read from
// in. False when a read failed or came short before the last of them (a
// stop by the operator is none: the paths end where they stopped).
bool WriteEpsPaths(TEpsWriter& w, TFileRec& in, const TEpsSourceInMemory& source, int32_t fileRecords) {
  std::vector<TVectorRecord> records(source.Held() ? 0 : kEpsReadBlockRecords);
  int32_t done = 0;
  uint32_t got = 0;
  bool started = false;
  do {
    const TVectorRecord* block = nullptr;
    if (source.Held()) {
      block = source.Records() + done;
      got = std::min<uint32_t>(source.Count() - uint32_t(done), kEpsReadBlockRecords);
    } else {
      block = records.data();
      const int32_t want = std::min<int32_t>(fileRecords - done, kEpsReadBlockRecords);
      got = ReadBlockChecked(in, records.data(), uint16_t(want));
    }
    done += int32_t(got);
    AdvanceProgressBar(done);
    if (got > 0 && !started) {
      WriteEpsLine(w, "u");
      WriteEpsLine(w, "0.000 0.000 0.000 1.000 K");
      WriteEpsLineWidth(w, 0.0);
      started = true;
    }
    for (uint32_t i = 0; i < got && !w.failed;) {
      i = PutEpsLinePointRun(w, block, i, got);
      if (i < got && !w.failed) PutEpsRecord(w, block[i++]);
    }
    if (got == kEpsReadBlockRecords && CheckEscapeAbort() == 1) return true;  // the paths end where they stopped
  } while (got == kEpsReadBlockRecords && !w.failed && done < fileRecords);
  return done >= fileRecords;
}

// The header with box and the paths of the source's fileRecords records
// (see WriteEpsPaths).
bool WriteEpsHeaderAndPaths(TEpsWriter& w, TFileRec& in, const TEpsSourceInMemory& source, int32_t fileRecords,
                            const TVectorExtentsPair& box) {
  WriteEpsHeader(w, box);
  StartProgressBar(fileRecords);
  return WriteEpsPaths(w, in, source, fileRecords);
}

// The file's end after the paths, and the save finished: a short write
// fails it, and the box names the file and the cause and says that the old
// file is whole.
bool FinishEpsFile(TEpsWriter& w) {
  w.closed = SameEpsPoint(w.lastPoint, w.pendingStart);
  EndEpsPath(w);
  WriteEpsLine(w, "U");
  WriteEpsLine(w, "%%Trailer");
  WriteEpsLine(w, "_E end");
  FlushEpsBuffer(w);
  const bool saved = FinishWholeFileSave(w.save, !w.failed);
  ResetProgressBar();
  if (!saved) ShowWholeFileSaveFailure(w.save);
  return saved;
}

}  // namespace

bool WriteEpsFile(const std::string& vectorFile, const std::string& target, int flavour) {
  if (CountFileRecords(vectorFile) <= 0) return false;
  auto w = std::make_unique<TEpsWriter>();
  w->flavour = flavour;
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec in;
  if (!BeginWholeFileSaveFromRecords(w->save, target, in, vectorFile, kVectorRecordSize)) return false;
  // A source not read whole (a read that failed or came short) is no
  // drawing's end: the save is abandoned. ErrorCode is 0 until the paths, so
  // a code set before them is a failed read (of the size or the box).
  const int32_t fileRecords = GetFileSizeChecked(in);
  TEpsSourceInMemory source;
  source.Read(in, fileRecords);
  TVectorExtentsPair box{};
  bool readWhole = fileRecords > 0 && (!source.Held() || source.Count() == uint32_t(fileRecords));
  if (readWhole) {
    EpsSourceBox(vectorFile, source, box);
    readWhole = ErrorCode == 0;
  }
  if (readWhole) readWhole = WriteEpsHeaderAndPaths(*w, in, source, fileRecords, box);
  if (!w->failed && !readWhole) {
    AbandonWholeFileSaveForRead(w->save, in);
    CloseFileChecked(in);
    ResetProgressBar();
    return false;
  }
  CloseFileChecked(in);
  if (ErrorCode == 0) ErrorCode = before;
  return FinishEpsFile(*w);
}

bool WriteEpsRecords(const TVectorRecord* records, size_t count, const std::string& target, int flavour) {
  if (count == 0 || count > size_t(INT32_MAX)) return false;
  auto w = std::make_unique<TEpsWriter>();
  w->flavour = flavour;
  if (!BeginWholeFileSaveOrTell(w->save, target)) return false;
  TEpsSourceInMemory source;
  source.Hold(records, uint32_t(count));
  TVectorExtentsPair box{};
  EpsBoxOfRecords(source, box);
  TFileRec unread;  // the records are all in memory
  WriteEpsHeaderAndPaths(*w, unread, source, int32_t(count), box);
  return FinishEpsFile(*w);
}

namespace {

// Arcs about a centre, ellipses, splines and builder curves: EPS has no form
// for them (arcs from the point become curves, Bezier records are curves).
bool HasNoEpsForm(const TVectorRecord& r) {
  return r.type == kRecArcCentre || r.type == kRecSplineStartEnd || r.type == kRecSplinePoint ||
         r.type == kRecEllipseRadii || r.type == kRecEllipticArc || r.type == kRecCurveListPoint ||
         r.type == kRecCurvePieceEnd;
}

}  // namespace

void RunEpsExport(const std::string& sourceName, const std::string& target) {
  // Such curves go out as the points along them, not as the chord of their ends.
  const std::string fileName = DrawingWithCurvesAsLines(sourceName, kEpsLinesFile, HasNoEpsForm);
  if (fileName.empty()) {
    CreateEmptyFile(kEpsLinesFile);
    if (ErrorCode == 0) ErrorCode = 1011;
    return;
  }
  uint8_t block[kEpsSettingsBlockSize] = {};
  GetParamBlock(kEpsSettingsBlock, block, kEpsSettingsBlockSize);
  const float tolerance = EpsTolerance(block);
  // Arcs go out as curves in either form: the drawing is fitted in a copy
  // (form 2; the fitter snaps its source in place, so it works on a copy) or
  // taken as it is, read once, and its arcs become Bezier records in memory
  // for the writer. A step that could not read its file whole leaves no
  // drawing to save: the old file stays, and the read's failure is left to
  // the loop.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TBezierRecords records;
  bool whole = false;
  if (EpsSetting(block, kEpsFormOffset) == kEpsArcsAsCurves && tolerance > 0.0f) {
    whole = FitArcsToCopyOfVectorFile(fileName, kEpsCopyFile, kEpsCurveFile, 0, kEpsArcSweepLimit, tolerance,
                                      kEpsArcRadiusLimit) &&
            (!FileExistsPlain(kEpsCurveFile) || LoadArcsAsBeziers(kEpsCurveFile, records));
  } else {
    whole = LoadArcsAsBeziers(fileName, records);
  }
  if (whole) {
    ErrorCode = before;
    WriteEpsRecords(records.records, records.count, target, EpsSetting(block, kEpsFlavourOffset));
  } else if (ErrorCode == 0) {
    ErrorCode = 1011;
  }
  const TErrorCode after = ErrorCode;
  CreateEmptyFile(kEpsCurveFile);
  if (fileName != sourceName) CreateEmptyFile(kEpsLinesFile);
  ErrorCode = after;
}

bool AskEpsOptions() {
  uint8_t block[kEpsSettingsBlockSize] = {};
  GetParamBlock(kEpsSettingsBlock, block, kEpsSettingsBlockSize);
  TInputField fields[kInputFieldEntries];
  TInputField& form = fields[0];
  form.caption = GetMessageText(kMsgEpsForm, -29);
  form.kind = 'A';
  form.value = float(std::clamp(int(block[kEpsFormOffset]), kEpsPointsAsTheyAre, kEpsArcsAsCurves));
  form.lowerLimit = 1.0f;
  form.upperLimit = 2.0f;
  form.width = 12;
  NewFieldChoiceList(form.choiceList);
  SetFieldChoiceOption(*form.choiceList, kEpsPointsAsTheyAre, GetMessageText(kMsgEpsPoints, -29));
  SetFieldChoiceOption(*form.choiceList, kEpsArcsAsCurves, GetMessageText(kMsgEpsCurves, -29));
  TInputField& flavour = fields[1];
  flavour.caption = GetMessageText(kMsgEpsFlavour, -29);
  flavour.kind = 'A';
  flavour.value = float(std::clamp(int(block[kEpsFlavourOffset]), kEpsCorel5, kEpsCorel8));
  flavour.lowerLimit = 1.0f;
  flavour.upperLimit = 2.0f;
  flavour.width = 12;
  NewFieldChoiceList(flavour.choiceList);
  SetFieldChoiceOption(*flavour.choiceList, kEpsCorel5, "  Corel5");
  SetFieldChoiceOption(*flavour.choiceList, kEpsCorel8, "  Corel8");
  const uint8_t exitCode = RunInputForm(GetMessageText(kMsgEpsTitle, -29), fields, 2 | kFormEndsOnOutsideClick);
  if (exitCode == 3) return false;
  auto whole = [](float v, int low, int high) {
    return std::isfinite(v) ? std::clamp(int(std::lround(v)), low, high) : high;
  };
  block[kEpsFormOffset] = uint8_t(whole(form.value, kEpsPointsAsTheyAre, kEpsArcsAsCurves));
  block[kEpsFlavourOffset] = uint8_t(whole(flavour.value, kEpsCorel5, kEpsCorel8));
  PutParamBlock(kEpsSettingsBlock, block, kEpsSettingsBlockSize);
  return true;
}

void AskEpsTargetFile(std::string& target) {
  target = ChooseFileInKeptFolder(kEpsOutputFolderBlock, ".EPS", kEpsDialogKind, 1);
}

void ExportEpsFile(const std::string& fileName) {
  if (!AskEpsOptions()) return;
  std::string target;
  AskEpsTargetFile(target);
  if (!target.empty()) RunEpsExport(fileName, target);
}
