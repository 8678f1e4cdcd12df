// Extents and content tests of drawings.
#include "view/extents.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/curve_records.h"

namespace {
// Computes bounding boxes of drawings and tells whether a drawing holds anything. Each record
// takes two paths: its own coordinates are counted by type, and it is also fed to a curve walker
// whose sampled points widen the same result. Vector files are read through data slots, contour
// and layer files through typed files, and arrays straight from memory. The result is reset before
// scanning, one walker serves a whole file or array, and it is finished after the last record.
constexpr int32_t kBlock = kSlotBlockRecords;

// Record fields are packed: they are read and written by value.
void Widen(float v, TVectorRecord& lo, TVectorRecord& hi, int axis) {
  float l = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
  float h = axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z;
  // Both ends are tested for each value, so the first point replaces both sides of the empty
  // extent: x = 5 against 100000 .. -100000 gives 5 .. 5. As z starts at 0 .. 0, a z of 5 gives 0
  // .. 5 instead.
  if (!(v >= l)) l = v;
  if (v > h) h = v;
  if (axis == 0) lo.x = l, hi.x = h;
  else if (axis == 1) lo.y = l, hi.y = h;
  else lo.z = l, hi.z = h;
}

void CountRecord3D(const TVectorRecord& r, TVectorExtentsPair& e) {
  switch (r.type) {
    case kRecLinePoint: case kRecContourStart: case kRecSplineStartEnd: case kRecSplinePoint:
      Widen(r.x, e.minCorner, e.maxCorner, 0);
      Widen(r.y, e.minCorner, e.maxCorner, 1);
      break;
    case kRec3DPoint:
      Widen(r.x, e.minCorner, e.maxCorner, 0);
      Widen(r.y, e.minCorner, e.maxCorner, 1);
      Widen(r.z, e.minCorner, e.maxCorner, 2);
      break;
    case kRecToolFeed:
      // The y of a tool record is compared with z. It can only raise max z, so a tool record alone
      // leaves x and y at their empty range.
      if (r.y > e.maxCorner.z) e.maxCorner.z = r.y;
      break;
    default: break;
  }
}

void WidenXY(TExtentsPair& e, float x, float y) {
  if (!(x >= e.minCorner.x)) e.minCorner.x = x;
  if (x > e.maxCorner.x) e.maxCorner.x = x;
  if (!(y >= e.minCorner.y)) e.minCorner.y = y;
  if (y > e.maxCorner.y) e.maxCorner.y = y;
}

// Curve records along a scan: the points sampled from them count like line
// points, into the 3D pair (x, y only) or the 2D pair.
struct TExtentCurves {
  TCurveWalker walker;
  TVectorExtentsPair* pair3D = nullptr;
  TExtentsPair* pair2D = nullptr;
  TCurveSink sink;
  explicit TExtentCurves(TVectorExtentsPair* e3, TExtentsPair* e2) : pair3D(e3), pair2D(e2) {
    // The sink keeps the address of this object, so a copied or moved TExtentCurves would still
    // deliver its points to the first one. Keep it as a local that stays in place.
    sink = TCurveSink{this, nullptr, TakeCurvePoints};
  }
  static void TakeCurvePoints(void* context, const TVectorRecord* p, int32_t n, bool) {
    TExtentCurves& c = *static_cast<TExtentCurves*>(context);
    for (int32_t i = 0; i < n; ++i) {
      // The current point follows even a sample that is not finite and is left out below, so the
      // walker ends on the last sample, where the next curve begins.
      c.walker.current = p[i];
      if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) continue;
      if (c.pair3D != nullptr) {
        Widen(p[i].x, c.pair3D->minCorner, c.pair3D->maxCorner, 0);
        Widen(p[i].y, c.pair3D->minCorner, c.pair3D->maxCorner, 1);
      } else {
        WidenXY(*c.pair2D, p[i].x, p[i].y);
      }
    }
  }
};

// Points move the start of the next curve; curve records are sampled, and
// an arc about a centre counts its points as the machine cuts it.
void FollowCurves(TExtentCurves& c, const TVectorRecord& r) {
  // When the walker takes the record, TakeCurvePoints moves the current point with the samples.
  // Other records move it only when they are points or contour starts; a tool record in between
  // leaves it alone.
  if (WalkRecordAsLines(c.walker, r, c.sink, true)) return;
  if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint ||
      r.type == kRecAltContourStart)
    c.walker.current = r;
}

void FinishCurves(TExtentCurves& c) { FinishCurveWalk(c.walker, c.sink); }

void CopyCorners(const TVectorExtentsPair& e3, TExtentsPair& e2) {
  e2.minCorner = TPointRecord{e3.minCorner.type, e3.minCorner.x, e3.minCorner.y};
  e2.maxCorner = TPointRecord{e3.maxCorner.type, e3.maxCorner.x, e3.maxCorner.y};
}

bool FileOrRamSlotExists(const std::string& name) {
  return !name.empty() && (FindRamFileSlot(name) != 0 || TestPlainFileExists(name));
}

// Reads a file of 13-byte records in blocks through a typed file; false
// when it could not be opened. A trailing part of a record is not read.
template <typename TFn>
bool ForEachRecord(const std::string& name, TFn fn) {
  if (name.empty() || !TestPlainFileExists(name)) return false;
  TFileRec f;
  AssignFileChecked(f, name);
  if (f.state == plat::kFileUnassigned) return false;
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) return false;
  std::vector<TVectorRecord> block(static_cast<size_t>(kBufferRecords));
  for (;;) {
    // A short block ends the loop. When the record count is an exact multiple of kBlock, one more
    // read is needed to see the end.
    const int32_t n = ReadBlockLongChecked(f, block.data(), kBlock);
    for (int32_t i = 0; i < n; ++i) fn(block[size_t(i)]);
    if (n < kBlock) break;
  }
  CloseFileChecked(f);
  return true;
}

// Counts from the slot's present position to the end, so the caller decides by seeking whether the
// first two records take part. The walker lives outside the block loop and carries a curve across
// blocks.
void ScanSlot(int slot, TVectorExtentsPair& out, TRecordBuffer& buffer) {
  if (buffer.bytes.size() < kVectorBufferBytes) buffer.bytes.resize(kVectorBufferBytes);
  TExtentCurves curves(&out, nullptr);
  for (;;) {
    int32_t n = 0;
    ReadDataFileSlot(slot, buffer, kBlock, n);
    for (int32_t i = 0; i < n; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * kVectorRecordSize, sizeof r);
      CountRecord3D(r, out);
      FollowCurves(curves, r);
    }
    if (n <= kBlock - 1) break;
  }
  FinishCurves(curves);
}

void ScanExtent3D(const std::string& name, bool useHead, bool fullScan, TVectorExtentsPair& out,
                  TRecordBuffer& buffer) {
  std::memset(&out, 0, sizeof out);
  if (!FileOrRamSlotExists(name)) return;
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return;
  if (buffer.bytes.size() < kVectorBufferBytes) buffer.bytes.resize(kVectorBufferBytes);
  int32_t n = 0;
  ReadDataFileSlot(slot, buffer, 2, n);
  if (n <= 0) {
    CloseDataFileSlot(slot);
    return;
  }
  TVectorRecord first[2];
  std::memcpy(first, buffer.bytes.data(), sizeof first);
  // With a single record, first[1] holds only leftover buffer bytes, so n == 2 has to be tested
  // before its type.
  const bool head = n == 2 && first[0].type == kRecMinCorner && first[1].type == kRecMaxCorner;
  if (useHead && head && !fullScan) {
    out.minCorner = first[0];
    out.maxCorner = first[1];
    CloseDataFileSlot(slot);
    return;
  }
  // The head test has already consumed two records. A recognised head stays skipped; otherwise the
  // slot goes back to 0, or the first two points would be lost.
  if (!(useHead && head)) SeekDataFileSlot(slot, 0);
  // The reset comes only after a record was found, so a file with records but no points ends with
  // the empty extent, not with zeros.
  ResetVectorExtents(out);
  ScanSlot(slot, out, buffer);
  CloseDataFileSlot(slot);
}

std::string LayerNameOfKind(int kind, int n) {
  switch (kind) {
    case 0: return BuildLayerFileName(n);
    case 1: return BuildWLayerFileName(n);
    case 2: return BuildPLayerFileName(n);
    default: return std::string();
  }
}
}  // namespace

void ScanVectorFileExtent3D(const std::string& name, bool fullScan, TVectorExtentsPair& out, TRecordBuffer& buffer) {
  ScanExtent3D(name, true, fullScan, out, buffer);
}

void ScanVectorFileExtent3DFull(const std::string& name, TVectorExtentsPair& out, TRecordBuffer& buffer) {
  ScanExtent3D(name, false, true, out, buffer);
  // A file without records keeps the zero extent; any record resets it.
}

void GetVectorFileExtent(const std::string& name, bool fullScan, TExtentsPair& out, TRecordBuffer& buffer) {
  TVectorExtentsPair e;
  ScanVectorFileExtent3D(name, fullScan, e, buffer);
  CopyCorners(e, out);
}

void GetVectorFileExtentOwnBuffer(const std::string& name, bool fullScan, TExtentsPair& out) {
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  GetVectorFileExtent(name, fullScan, out, buffer);
  AllocRecordBuffer(1, buffer, 0);
}

void GetVectorFileExtent3D(const std::string& name, bool fullScan, TVectorExtentsPair& out) {
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  ScanVectorFileExtent3D(name, fullScan, out, buffer);
  AllocRecordBuffer(1, buffer, 0);
}

// A missing file or one without points leaves the empty extent here, unlike the slot scans, which
// give zeros for a missing file.
void GetContourFileExtent(const std::string& name, TExtentsPair& out) {
  ResetPointExtents(out);
  TExtentCurves curves(nullptr, &out);
  ForEachRecord(name, [&](const TVectorRecord& r) {
    if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint ||
        r.type == kRecAltContourStart)
      WidenXY(out, r.x, r.y);
    FollowCurves(curves, r);
  });
  FinishCurves(curves);
}

void GetBufferExtent3D(const TVectorArray& buffer, TVectorExtentsPair& out) {
  ResetVectorExtents(out);
  if (buffer.records == nullptr) return;
  TExtentCurves curves(&out, nullptr);
  for (int32_t i = 0; i < buffer.count; ++i) {
    CountRecord3D(buffer.records[i], out);
    FollowCurves(curves, buffer.records[i]);
  }
  FinishCurves(curves);
}

void GetBufferExtent(const TVectorArray& buffer, TExtentsPair& out) {
  TVectorExtentsPair e;
  GetBufferExtent3D(buffer, e);
  CopyCorners(e, out);
}

void MergeExtents3D(const TVectorExtentsPair& a, const TVectorExtentsPair& b, TVectorExtentsPair& out) {
  auto lo = [](float x, float y) { return x >= y ? y : x; };
  auto hi = [](float x, float y) { return x > y ? x : y; };
  // Built in a local so that out may be the same object as a or b. An empty extent is neutral in x
  // and y, since the smaller of 100000 and 5 is 5, but its z of 0 takes part like a real one.
  TVectorExtentsPair r;
  r.minCorner = TVectorRecord{a.minCorner.type, lo(a.minCorner.x, b.minCorner.x), lo(a.minCorner.y, b.minCorner.y),
                              lo(a.minCorner.z, b.minCorner.z)};
  r.maxCorner = TVectorRecord{a.maxCorner.type, hi(a.maxCorner.x, b.maxCorner.x), hi(a.maxCorner.y, b.maxCorner.y),
                              hi(a.maxCorner.z, b.maxCorner.z)};
  out = r;
}

void GetLayerFilesExtent(uint8_t kind, TExtentsPair& out) {
  ResetPointExtents(out);
  const int which = kind & 3;
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber; ++n) {
    if (!LayerVisible[n]) continue;
    const std::string name = LayerNameOfKind(which, n);
    if (name.empty()) continue;
    // A new walker for each layer keeps the last point of one file from becoming the curve start
    // of the next.
    TExtentCurves curves(nullptr, &out);
    ForEachRecord(name, [&](const TVectorRecord& r) {
      if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint ||
          r.type == kRecSplineStartEnd || r.type == kRecSplinePoint)
        WidenXY(out, r.x, r.y);
      FollowCurves(curves, r);
    });
    FinishCurves(curves);
  }
  if (kind & 128) return;
  if (out.minCorner.x == kEmptyExtentsMin || out.minCorner.y == kEmptyExtentsMin ||
      out.maxCorner.x == kEmptyExtentsMax || out.maxCorner.y == kEmptyExtentsMax)
    out = LayoutArea;
}

int32_t SumLayerFileRecords(int kind) {
  // Drawing layers are summed from the counts held in memory, tool and path layers by counting
  // each file. The sum has 64 bits so that it can pass INT32_MAX before being cut to it.
  int64_t sum = 0;
  if (kind == 0) {
    for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber; ++n) sum += LayerRecordCounts[n];
  } else if (kind == 1 || kind == 2) {
    for (int n = 0; n < kToolLayerCount; ++n) sum += CountFileRecords(LayerNameOfKind(kind, n));
  }
  if (sum > INT32_MAX) return INT32_MAX;
  return int32_t(sum);
}

bool AnyLayerFileHasRecords(int kind) {
  if (kind < 0 || kind > 2) return false;
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber; ++n) {
    const std::string name = LayerNameOfKind(kind, n);
    if (TestPlainFileExists(name) && CountFileRecords(name) > 0) return true;
  }
  return false;
}

void TestDrawingHasContent(bool& layersHaveRecords, bool& textsPresent) {
  layersHaveRecords = false;
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber && !layersHaveRecords; ++n) {
    // The count in memory is a quick filter: only a layer it reports as filled is checked on disk,
    // and the loop ends at the first one confirmed.
    if (LayerRecordCounts[n] <= 0) continue;
    const std::string name = BuildLayerFileName(n);
    layersHaveRecords = TestPlainFileExists(name) && CountFileRecords(name) > 0;
  }
  textsPresent = false;
  const char* kTextJob = "HS01.TMP";
  if (!TestPlainFileExists(kTextJob) || GetFileByteSize(kTextJob) <= 597) return;
  std::vector<uint8_t> bytes(kTextJobHeadBytes + sizeof(TTextParams));
  if (!ReadFileBytes(kTextJob, bytes.data(), int32_t(bytes.size()))) return;
  // The global text job head is replaced here, even when the job then turns out to have no lines.
  // A failed read returns before this.
  std::memcpy(&TextJobHead, bytes.data(), kTextJobHeadBytes);
  const int16_t count = TextJobHead.lineCount;
  if (count != 1) {
    textsPresent = count > 1;
    return;
  }
  TTextParams params;
  std::memcpy(&params, bytes.data() + kTextJobHeadBytes, sizeof params);
  // Only a job with exactly one line gets this far. Its parameters also go to parameter block 38,
  // and the line counts as text when its first byte is not 0.
  PutParamBlock(38, &params, sizeof params);
  textsPresent = params.text[0] != 0;
}

bool ExtentHasArea(const TExtentsPair& e) { return e.maxCorner.x > e.minCorner.x && e.maxCorner.y > e.minCorner.y; }
