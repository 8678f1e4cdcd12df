// Clearing layers, plunge ramps and the zigzag join.
#include "relief/machining/clearing_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/file_copy.h"
#include "frame/math_constants.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/record_stream.h"
#include "relief/machining/relief_draping.h"
#include "ui/common_dialogs.h"

namespace {

constexpr uint32_t kLayerBlock = 2000;       // records per block of the layer passes
constexpr uint32_t kZigzagBlock = 100000;    // records per block of the zigzag join
constexpr int kMostLayers = 100;
constexpr float kLayerBottomAllowance = 0.01f;  // each layer reaches this far into the next
constexpr float kFirstLayerExtra = 0.0002f;     // added to the tolerance for the first-layer offset
constexpr float kSmallestTolerance = 0.00005f;  // below it the offset is the extra alone
constexpr float kFlattestRampAngle = 5.0f;      // degrees
constexpr float kSteepestRampAngle = 88.0f;     // above it: no ramps
constexpr float kShortestRamp = 0.05f;          // ramps only above this length (mm)
constexpr float kPlungeThresholdMin = 0.05f;    // a deep plunge goes at least this far below the top
constexpr float kPlungeStartNear = 0.005f;      // a point this close to its move starts the ramp itself
constexpr float kShortestRampTravel = 0.01f;    // a shorter ramp buffer is written without ramp
constexpr size_t kRampPoints = 2000;

// Block reader with the Esc poll after every block.
struct TBlockFile {
  plat::TPasFile f;
  std::vector<TVectorRecord> block;
  uint32_t got = 0, next = 0;
  bool ended = false;
  bool pollEsc = false;
};

bool OpenBlockFile(TBlockFile& b, const std::string& name, uint32_t records, bool pollEsc) {
  plat::Assign(b.f, name);
  ResetFileQuiet(b.f, kVectorRecordSize, 0);
  b.block.resize(records);
  b.pollEsc = pollEsc;
  return b.f.state >= plat::kFileInput;
}

bool NextRecord(TBlockFile& b, TVectorRecord& r) {
  if (b.next == b.got) {
    if (b.ended) return false;
    BlockReadQuiet(b.f, b.block.data(), uint32_t(b.block.size()), b.got);
    b.next = 0;
    if (b.pollEsc && PollEscapeAbort()) QuietFileError = 1;
    if (b.got < b.block.size() || QuietFileError > 0) b.ended = true;
    if (b.got == 0) return false;
  }
  r = b.block[b.next++];
  return true;
}

bool OpenWriter(plat::TPasFile& f, TRecordFileWriter& w, const std::string& name, bool append, uint32_t block) {
  plat::Assign(f, name);
  if (append && FileExistsPlain(name)) {
    ResetFileQuiet(f, kVectorRecordSize, 2);
    if (f.state >= plat::kFileInput) {
      plat::Seek(f, plat::FileSize(f));
      plat::IoResult();
    }
  } else {
    RewriteFileQuiet(f, kVectorRecordSize);
  }
  if (f.state < plat::kFileInput) return false;
  StartRecordFileWriter(w, f, kVectorRecordSize, block, BlockWriteQuiet);
  return true;
}

void CloseWriter(plat::TPasFile& f, TRecordFileWriter& w) {
  FlushRecordFileWriter(w);
  CloseFileQuiet(f);
}

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

bool SamePoint(const TVectorRecord& a, const TVectorRecord& b) {
  return a.type == b.type && a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void NormaliseClearingDepthRange(TVectorRecord& low, TVectorRecord& high) {
  NormaliseDepthRange(low, high, ClearingZeroPlaneFlag);
}

void NormaliseDepthRange(TVectorRecord& low, TVectorRecord& high, bool zeroPlane) {
  if (zeroPlane) {
    const float l = low.z;
    low.z = -high.z;
    high.z = -l;
  } else {
    high.z = high.z - low.z;
    low.z = 0;
  }
}

float ClearingRampLength(float thickness, float rampAngle) {
  const float angle = std::max(rampAngle, kFlattestRampAngle);
  if (angle > kSteepestRampAngle) return 0;
  const float tangent = ComputeTangentValue(double(angle) * kDegree);
  return tangent > 0 ? thickness / tangent : 0;
}

void SliceDrapedPathIntoLayers(const std::string& drapedName, const std::string& pathName, const TVectorRecord& low,
                               const TVectorRecord& high, float tolerance, bool firstLayerOffset, float rampAngle,
                               int layerCount) {
  if (QuietFileError > 0) return;
  const int n = std::clamp(layerCount, 1, kMostLayers);
  const float lowDepth = std::min(float(low.z), 0.0f);
  const float t = (high.z - lowDepth) / float(n);
  float offset = 0;
  if (firstLayerOffset) offset = tolerance < kSmallestTolerance ? kFirstLayerExtra : tolerance + kFirstLayerExtra;
  const float ramp = ClearingRampLength(t, rampAngle);
  // Appending needs the path file: a missing one is created empty.
  if (!FileExistsPlain(pathName)) CreateEmptyFileQuiet(pathName);
  BeginProgressDisplay(n);
  // Esc (or a failed file) ends the slicing: a reader with the word set still
  // hands out its first block, which would add a cut-short layer each round.
  for (int k = 0; k < n && QuietFileError <= 0; ++k) {
    UpdateProgressDisplay(k + 1);
    const float top = lowDepth + float(k) * t + (k == 0 ? offset : 0.0f);
    const float bottom = lowDepth + float(k + 1) * t + kLayerBottomAllowance;
    ClipDrapedPathToLayer(drapedName, kClearingLayerName, low, high, bottom, top);
    if (ramp <= kShortestRamp) CopyFileBytes(kClearingLayerName, pathName, true);
    else AddPlungeRamps(kClearingLayerName, pathName, ramp, bottom, top);
  }
}

void ClipDrapedPathToLayer(const std::string& drapedName, const std::string& layerName, const TVectorRecord& low,
                           const TVectorRecord& high, float bottom, float top) {
  TBlockFile in;
  if (!OpenBlockFile(in, drapedName, kLayerBlock, true)) return;
  plat::TPasFile outFile;
  TRecordFileWriter out;
  if (!OpenWriter(outFile, out, layerName, false, kLayerBlock)) {
    CloseFileQuiet(in.f);
    return;
  }
  auto write = [&](const TVectorRecord& r) { PutRecord(out, &r); };
  TVectorRecord last = Rec(kRecContourStart, -10, -10, 0);
  TVectorRecord held{}, before{};  // type 0: nothing
  TVectorRecord r;
  while (NextRecord(in, r)) {
    TVectorRecord p = r;
    if (p.type == kRecLinePoint) p = Rec(kRec3DPoint, r.x, r.y, high.z);
    if (p.type == kRec3DPoint && p.z >= top) {
      p.z = std::min(float(p.z), bottom);
      if (last.type == kRecContourStart || last.z < top) {
        if (held.type == kRec3DPoint) write(held);
        write(Rec(kRecContourStart, last.x, last.y, 0));
        if (last.type == kRecContourStart) {
          write(Rec(kRec3DPoint, last.x, last.y, p.z));
          write(Rec(kRec3DPoint, p.x, p.y, p.z));
        } else {
          write(Rec(kRec3DPoint, last.x, last.y, last.z));
        }
        before = TVectorRecord{};
        held = last;
      }
      if (!SamePoint(p, held)) {
        if (before.type == kRec3DPoint && held.type == kRec3DPoint) {
          const double ux = double(held.x) - before.x, uy = double(held.y) - before.y, uz = double(held.z) - before.z;
          const double vx = double(p.x) - held.x, vy = double(p.y) - held.y, vz = double(p.z) - held.z;
          if (ux * vy - uy * vx != 0 || ux * vz - uz * vx != 0 || uy * vz - uz * vy != 0) write(held);
        }
        before = held;
        held = p;
      }
    }
    last = p.type == kRec3DPoint && r.type == kRecLinePoint ? Rec(kRec3DPoint, r.x, r.y, high.z) : r;
  }
  if (held.type == kRec3DPoint &&
      (before.type == 0 || held.x != before.x || held.y != before.y || held.z != before.z))
    write(held);
  CloseWriter(outFile, out);
  CloseFileQuiet(in.f);
}

namespace {

struct TRampWriter {
  TRecordFileWriter* out = nullptr;
  TVectorRecord previous{};
  bool any = false;
  void Put(const TVectorRecord& r) {
    if (any && std::memcmp(&r, &previous, sizeof r) == 0) return;
    PutRecord(*out, &r);
    previous = r;
    any = true;
  }
};

// The ramp of one deep stretch start: in at the layer top, forward half the
// ramp length while descending, back to the entry at full depth, on again.
void WriteRamp(TRampWriter& w, const std::vector<TVectorRecord>& q, double travelled, float top) {
  if (q.empty()) return;
  const size_t m = q.size();
  w.Put(Rec(kRecContourStart, q[0].x, q[0].y, 0));
  if (travelled < kShortestRampTravel) {
    for (size_t k = 0; k < m; ++k) w.Put(Rec(kRec3DPoint, q[k].x, q[k].y, q[k].z));
    return;
  }
  auto at = [&](const TVectorRecord& p, double s) {
    const double depth = top + s / (2 * travelled) * (double(p.z) - top);
    return Rec(kRec3DPoint, p.x, p.y, float(std::min(double(p.z), depth)));
  };
  w.Put(Rec(kRec3DPoint, q[0].x, q[0].y, std::min(float(q[0].z), top)));
  double s = 0;
  for (size_t k = 1; k < m; ++k) {
    s += ComputeRecordDistanceXY(q[k - 1], q[k]);
    w.Put(at(q[k], s));
  }
  for (size_t k = m - 1; k-- > 0;) {
    s += ComputeRecordDistanceXY(q[k + 1], q[k]);
    w.Put(at(q[k], s));
  }
  for (size_t k = 1; k < m; ++k) w.Put(Rec(kRec3DPoint, q[k].x, q[k].y, q[k].z));
}

}  // namespace

void AddPlungeRamps(const std::string& layerName, const std::string& pathName, float rampLength, float bottom,
                    float top) {
  TBlockFile in;
  if (!OpenBlockFile(in, layerName, kLayerBlock, false)) return;
  plat::TPasFile outFile;
  TRecordFileWriter out;
  if (!OpenWriter(outFile, out, pathName, true, kLayerBlock)) {
    CloseFileQuiet(in.f);
    return;
  }
  TRampWriter w;
  w.out = &out;
  const double half = rampLength / 2.0;
  const float plunge = top + std::max((bottom - top) / 5.0f, kPlungeThresholdMin);
  std::vector<TVectorRecord> ramp;
  double travelled = 0;
  TVectorRecord move{};
  bool afterMove = false;
  auto flush = [&]() {
    // A stretch start is always reached by its move, even without a ramp.
    WriteRamp(w, ramp, travelled, top);
    ramp.clear();
    travelled = 0;
  };
  TVectorRecord r;
  while (NextRecord(in, r)) {
    if (r.type == kRecContourStart) {
      flush();
      move = r;
      afterMove = true;
      continue;
    }
    if (r.type != kRec3DPoint) {
      flush();
      afterMove = false;
      w.Put(r);
      continue;
    }
    if (afterMove) {
      afterMove = false;
      if (r.z > plunge) {
        ramp.push_back(Rec(kRecContourStart, move.x, move.y, r.z));
      } else if (std::fabs(r.x - move.x) <= kPlungeStartNear && std::fabs(r.y - move.y) <= kPlungeStartNear) {
        ramp.push_back(r);
        continue;
      } else {
        w.Put(move);
        w.Put(r);
        continue;
      }
    }
    if (ramp.empty()) {
      w.Put(r);
      continue;
    }
    if (ramp.size() >= kRampPoints) {
      flush();
      w.Put(r);
      continue;
    }
    const double g = ComputeRecordDistanceXY(ramp.back(), r);
    if (travelled + g >= half) {
      // The ramp turns at the first path point at or beyond half its
      // length. A turning point between two path points would lie on their
      // chord, and over a convex stretch (a wall's rounded top) the chord
      // runs below the surface the tool may touch.
      ramp.push_back(r);
      travelled += g;
      flush();
    } else {
      ramp.push_back(r);
      travelled += g;
    }
  }
  flush();
  CloseWriter(outFile, out);
  CloseFileQuiet(in.f);
}

namespace {

// One line of a flat pattern into the zigzag: the first as it is; every
// later one drawn from the end of the one before (its start a draw, the
// link), every second one backwards. A line of one point cuts nothing and
// is left out.
template <typename TWrite>
void PutFlatZigzagLine(std::vector<TVectorRecord>& line, bool reverse, bool first, const TWrite& write) {
  if (reverse) std::reverse(line.begin(), line.end());
  for (size_t k = 0; k < line.size(); ++k) {
    TVectorRecord r = line[k];
    if (!first || k > 0) r.type = kRecLinePoint;
    write(r);
  }
}

void JoinLines(const std::string& name, bool flat) {
  const std::string backup = MakeBakFileName(name);
  if (FileExistsPlain(backup)) EraseFileQuiet(backup);
  RenameFileQuiet(name, backup);
  if (QuietFileError == 1006) return;
  TBlockFile in;
  if (!OpenBlockFile(in, backup, kZigzagBlock, false)) return;
  plat::TPasFile outFile;
  TRecordFileWriter out;
  if (!OpenWriter(outFile, out, name, false, kZigzagBlock)) {
    CloseFileQuiet(in.f);
    return;
  }
  auto write = [&](const TVectorRecord& r) { PutRecord(out, &r); };
  std::vector<TVectorRecord> line;
  bool reverse = false, anyWritten = false;
  auto finish = [&]() {
    if (flat && line.size() >= 2) {
      PutFlatZigzagLine(line, reverse, !anyWritten, write);
      anyWritten = true;
      reverse = !reverse;
    }
    if (flat) line.clear();
    if (line.empty()) return;
    const size_t first = line[0].type == kRecContourStart ? 1 : 0;
    if (!reverse) {
      for (size_t k = anyWritten ? first : 0; k < line.size(); ++k) write(line[k]);
    } else if (line.size() == 1) {
      write(Rec(kRec3DPoint, line[0].x, line[0].y, line[0].z));
    } else {
      for (size_t k = line.size(); k-- > first;) write(line[k]);
    }
    anyWritten = true;
    reverse = !reverse;
    line.clear();
  };
  TVectorRecord r;
  while (NextRecord(in, r)) {
    switch (r.type) {
      case kRecContourStart:
        finish();
        line.push_back(r);
        break;
      case kRecLinePoint:
      case kRec3DPoint: line.push_back(r); break;
      case kRecPathEnd:
        finish();
        write(r);
        FlushRecordFileWriter(out);
        break;
      case kRecTool8:
        write(r);
        FlushRecordFileWriter(out);
        break;
      default: write(r); break;
    }
  }
  finish();
  CloseWriter(outFile, out);
  CloseFileQuiet(in.f);
  EraseFileQuiet(backup);
}

}  // namespace

void JoinLinesAsZigzag(const std::string& drapedName) { JoinLines(drapedName, false); }

void JoinPatternLinesAsZigzag(const std::string& patternName) { JoinLines(patternName, true); }
