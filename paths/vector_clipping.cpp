// Vector file clipping and layer array copies.
#include "paths/vector_clipping.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "cad/selection_arrays.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "view/extents.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgNothingToRepeat = 42;
constexpr int16_t kMsgDiskTooSmall = 59;
constexpr int64_t kDiskReserve = 409600;
constexpr int32_t kToolHeaderRecords = 12;
constexpr int kClipColour = 12;

struct TClipState {
  float minX, minY, maxX, maxY;
  float shiftX, shiftY;
  bool draw;
  float x = 0, y = 0, z = 0;  // current point
  bool pendingMove = false;
  std::vector<TVectorRecord> out;
};

int ClipOutcode(const TClipState& s, float x, float y) {
  int code = 0;
  if (x < s.minX) code |= 1;
  else if (x > s.maxX) code |= 2;
  if (y < s.minY) code |= 4;
  else if (y > s.maxY) code |= 8;
  return code;
}

void PutClipRecord(TClipState& s, TVectorRecord r) {
  if (s.draw) {
    if (r.type == kRecContourStart) MoveToWorldPoint(r.x, r.y);
    else if (IsLineOr3DPointType(r.type)) LineToWorldPoint(r.x, r.y);
  }
  if (IsContourPointType(r.type)) {
    r.x -= s.shiftX;
    r.y -= s.shiftY;
  }
  s.out.push_back(r);
}

// Cohen-Sutherland: false when the segment lies wholly outside.
bool ClipSegmentToRectangle(TClipState& s, float& x0, float& y0, float& z0, float& x1, float& y1, float& z1) {
  int c0 = ClipOutcode(s, x0, y0), c1 = ClipOutcode(s, x1, y1);
  if (c0 != 0) s.pendingMove = true;
  for (int guard = 0; guard < 8 && (c0 | c1) != 0; ++guard) {
    if ((c0 & c1) != 0) return false;
    const bool first = c0 != 0;
    const int c = first ? c0 : c1;
    float& x = first ? x0 : x1;
    float& y = first ? y0 : y1;
    float& z = first ? z0 : z1;
    const double ax = x0, ay = y0, az = z0, bx = x1, by = y1, bz = z1;
    if ((c & 3) != 0) {
      const double edge = (c & 1) != 0 ? s.minX : s.maxX;
      const double t = (edge - ax) / (bx - ax);
      y = float(ay + t * (by - ay));
      z = float(az + t * (bz - az));
      x = float(edge);
    } else {
      const double edge = (c & 4) != 0 ? s.minY : s.maxY;
      const double t = (edge - ay) / (by - ay);
      x = float(ax + t * (bx - ax));
      z = float(az + t * (bz - az));
      y = float(edge);
    }
    (first ? c0 : c1) = ClipOutcode(s, x, y);
  }
  return (c0 | c1) == 0;
}

void ClipLineRecord(TClipState& s, const TVectorRecord& r) {
  // A damaged point cuts nothing: the contour goes on from the next sound one.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) {
    s.x = s.y = s.z = std::numeric_limits<float>::quiet_NaN();
    s.pendingMove = true;
    return;
  }
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) {
    s.x = r.x, s.y = r.y, s.z = r.z;
    s.pendingMove = true;
    return;
  }
  float x0 = s.x, y0 = s.y, z0 = s.z;
  float x1 = r.x, y1 = r.y, z1 = r.z;
  s.x = r.x, s.y = r.y, s.z = r.z;
  if (!ClipSegmentToRectangle(s, x0, y0, z0, x1, y1, z1)) return;
  if (s.pendingMove) {
    PutClipRecord(s, TVectorRecord{kRecContourStart, x0, y0, 0.0f});
    s.pendingMove = false;
    if (r.type == kRec3DPoint) PutClipRecord(s, TVectorRecord{kRec3DPoint, x0, y0, z0});
  }
  PutClipRecord(s, TVectorRecord{r.type, x1, y1, z1});
}

bool PassesClipUnchanged(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecPathFactor || type == kRecPathLayer ||
         type == kRecPathEnd || (type >= kRecTool1 && type <= kRecTool8);
}

std::string ArrayFileName(uint8_t kind, int n) {
  switch (kind) {
    case kArrayToolLayers: return BuildWLayerFileName(n);
    case kArrayPathLayers: return BuildPLayerFileName(n);
    default: return BuildLayerFileName(n);
  }
}

int ArrayLastLayer(uint8_t kind) {
  if (kind == kArrayToolLayers || kind == kArrayPathLayers) return kToolLayerCount - 1;
  if (kind == kArrayLayerZero) return 0;
  return HighestLayer;
}

bool FileHoldsRecords(const std::string& name, uint8_t kind) {
  const int32_t header = (kind == kArrayToolLayers || kind == kArrayPathLayers) ? kToolHeaderRecords : 0;
  return TestFileExists(name) != 0 && CountFileRecords(name) > header;
}

bool IsShiftedType(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecLinePoint || type == kRecContourStart ||
         type == kRec3DPoint || type == kRecAltContourStart;
}

}  // namespace

void ClipVectorFileToRectangle(const std::string& source, const std::string& target, uint8_t draw, float shiftY,
                               float shiftX, float maxY, float maxX, float minY, float minX) {
  TClipState s{minX, minY, maxX, maxY, shiftX, shiftY, draw != 0, 0.0f, 0.0f, 0.0f, false, {}};
  std::vector<TVectorRecord> in;
  // Nothing lies inside a rectangle with a damaged side.
  const bool sound = std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
  if (sound && ReadVectorRecords(source, -1, in)) {
    if (s.draw) SetDrawColorAndMode(kCopyMode, kClipColour);
    for (const TVectorRecord& r : in) {
      if (PassesClipUnchanged(r.type)) {
        PutClipRecord(s, r);
      } else if (r.type == kRecContourStart) {
        s.x = r.x, s.y = r.y, s.z = 0.0f;
        s.pendingMove = true;
      } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
        ClipLineRecord(s, r);
      }
    }
  }
  WriteVectorRecords(target, s.out.data(), s.out.size(), false);
  DropEmptyPathBlocks(target);
}

void DropEmptyPathBlocks(const std::string& name) {
  std::vector<TVectorRecord> in;
  if (!ReadVectorRecords(name, -1, in)) return;
  std::vector<TVectorRecord> out;
  out.reserve(in.size());
  size_t blockStart = SIZE_MAX;  // index in out of the last type-1 record
  bool points = false;
  for (const TVectorRecord& r : in) {
    if (r.type == kRecMinCorner) {
      blockStart = out.size();
      points = false;
    } else if (IsContourPointType(r.type)) {
      points = true;
    } else if (r.type == kRecPathEnd && blockStart != SIZE_MAX && !points) {
      out.resize(blockStart);
      blockStart = SIZE_MAX;
      continue;
    }
    out.push_back(r);
  }
  if (out.size() != in.size()) WriteVectorRecords(name, out.data(), out.size(), false);
}

void ArrayLayerFiles(int mode, uint8_t kindArgument) {
  const uint8_t kind = kindArgument & 3;
  // The scratch file below is the selection's file: the selection goes home first.
  FlushVectorStoreToCurrentLayer();
  std::vector<int> layers;
  const bool single = kind == kArrayDrawingLayers;
  if (single) {
    if (FileHoldsRecords(BuildLayerFileName(CurrentLayer), kind)) layers.push_back(CurrentLayer);
  } else {
    for (int n = 0; n <= ArrayLastLayer(kind); ++n)
      if (FileHoldsRecords(ArrayFileName(kind, n), kind)) layers.push_back(n);
  }
  if (layers.empty()) {
    ShowMessageNumber(kMsgNothingToRepeat);
    return;
  }
  TExtentsPair extent;
  ClearPointExtents(extent);
  int64_t total = 0;
  for (int n : layers) {
    TExtentsPair e;
    GetVectorFileExtentOwnBuffer(ArrayFileName(kind, n), true, e);
    TExtentsPair merged;
    MergeExtents(extent, e, merged);
    extent = merged;
    total += CountFileRecords(ArrayFileName(kind, n));
  }
  TExtentsPair merged;
  MergeExtents(extent, LayoutArea, merged);
  TArrayParameters p;
  p.dx = merged.maxCorner.x - merged.minCorner.x;
  p.dy = merged.maxCorner.y - merged.minCorner.y;
  uint8_t status = 0;
  AskArrayParameters(mode == 0 ? kArrayRow : kArrayGrid, p, status);
  if (status == 3) return;
  const int64_t copies = int64_t(std::max(p.countX, 1)) * (mode == 0 ? 1 : std::max(p.countY, 1));
  const int64_t free = GetDiskFreeClamped(0);
  if (free < 0 || total * int64_t(kVectorRecordSize) * copies >= free - kDiskReserve) {
    ShowMessageNumber(kMsgDiskTooSmall);
    return;
  }
  if (single) TakeUndoSnapshot(1);
  std::vector<std::pair<int, int>> order;
  ArrayCopyOrder(mode == 0 ? kArrayRow : kArrayGrid, p, order);
  bool stopped = false;
  for (int n : layers) {
    if (stopped) break;
    const std::string name = ArrayFileName(kind, n);
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(name, -1, records)) continue;
    const size_t skip = kind == kArrayToolLayers || kind == kArrayPathLayers ? size_t(kToolHeaderRecords) : 0;
    if (records.size() <= skip) continue;
    records.erase(records.begin(), records.begin() + std::ptrdiff_t(skip));
    SetDrawColorAndMode(kCopyMode, MapLayerToColorIndex(n));
    for (const auto& [column, row] : order) {
      if (column == 0 && row == 0) continue;
      std::vector<TVectorRecord> copy = records;
      const float ox = float(column) * p.dx, oy = float(row) * p.dy;
      for (TVectorRecord& r : copy) {
        if (!IsShiftedType(r.type)) continue;
        r.x += ox;
        r.y += oy;
        if (r.type == kRecContourStart || r.type == kRecAltContourStart) MoveToWorldPoint(r.x, r.y);
        else if (IsLineOr3DPointType(r.type)) LineToWorldPoint(r.x, r.y);
      }
      if (!WriteVectorRecords(name, copy.data(), copy.size(), true)) {
        stopped = true;
        break;
      }
      if (CheckEscapeAbort() != 0) {
        stopped = true;
        break;
      }
    }
    if (single) LayerRecordCounts[n] = CountFileRecords(name);
  }
}
