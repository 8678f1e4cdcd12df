// Vector file clipping and layer array copies.
#include "paths/vector_clipping.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cad/drawing_transforms.h"
#include "cad/selection_arrays.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "frame/checked_files.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/curve_records.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/layer_output.h"
#include "ui/common_dialogs.h"
#include "view/extents.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgNothingToRepeat = 42;
constexpr int16_t kMsgDiskTooSmall = 59;
constexpr int64_t kDiskReserve = 409600;
constexpr int32_t kToolHeaderRecords = 12;
constexpr int kClipColour = 12;
constexpr int16_t kMsgTooManyTextLines = 6190;
// The new text job of an array, renamed over the job when written whole.
constexpr const char* kArrayTextFile = "HS04.TMP";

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

// The points of an arc or curve, clipped as the line points they are.
void ClipCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TClipState& s = *static_cast<TClipState*>(context);
  for (int32_t i = 0; i < count; ++i) ClipLineRecord(s, points[i]);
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

// Extents and every record that holds a position (points, starts, Bezier
// and curve points, the marks that open and close a curve through points,
// arc centres): a copy keeps the shape of its curves. An arc from the
// current point and ellipse records are relative and stay.
bool IsShiftedType(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecSplineStartEnd || IsPositionRecordType(type);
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
    // Arcs and curves are cut as the points along them: dropped, the next
    // point would be reached by a straight cut across the plate.
    TCurveWalker walker;
    const TCurveSink sink{&s, nullptr, ClipCurvePoints};
    for (const TVectorRecord& r : in) {
      if (WalkRecordAsLines(walker, r, sink, false)) continue;
      if (PassesClipUnchanged(r.type)) {
        PutClipRecord(s, r);
      } else if (r.type == kRecContourStart || r.type == kRecAltContourStart) {
        s.x = r.x, s.y = r.y, s.z = 0.0f;
        s.pendingMove = true;
        walker.current = r;
      } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
        ClipLineRecord(s, r);
        walker.current = r;
      }
    }
    FinishCurveWalk(walker, sink);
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

namespace {

// What an array repeats: the layer numbers whose files hold records, and
// whether text lines join them.
struct TArraySources {
  uint8_t kind = 0;
  bool allShown = false;  // every layer of the kind, texts of every layer
  bool texts = false;     // the text bit was given and lines were found
  std::vector<int> layers;
};

// Text lines that an array copies: those of the current layer, or all of
// them when every layer is shown.
bool IsArrayedTextLine(const TTextParams& params, bool allShown) {
  return allShown || params.layer == uint16_t(CurrentLayer);
}

TArraySources FindArraySources(uint8_t kindArgument) {
  TArraySources s;
  s.kind = kindArgument & 3;
  s.allShown = s.kind != kArrayDrawingLayers || TransformAllLayers();
  if (s.allShown) {
    for (int n = 0; n <= ArrayLastLayer(s.kind); ++n)
      if (FileHoldsRecords(ArrayFileName(s.kind, n), s.kind)) s.layers.push_back(n);
  } else if (FileHoldsRecords(BuildLayerFileName(CurrentLayer), s.kind)) {
    s.layers.push_back(CurrentLayer);
  }
  if ((kindArgument & kArrayWithTextLines) != 0)
    s.texts = CountTextLines(s.allShown ? int16_t(-1) : int16_t(CurrentLayer)) > 0;
  return s;
}

bool IsDrawingKind(uint8_t kind) { return kind == kArrayDrawingLayers || kind == kArrayLayerZero; }

// The job's non-empty lines, the head read on the way; false without a whole head.
bool ReadNonEmptyTextLines(TTextJobHead& head, std::vector<TTextLine>& lines) {
  lines.clear();
  if (GetFileByteSize(kTextJobFileName) < kTextJobHeadBytes) return false;
  VisitTextLines([&](uint8_t* bytes) {
    TTextLine line;
    std::memcpy(&line, bytes, sizeof line);
    if (IsTextLineNonEmpty(line.params.text)) lines.push_back(line);
    return true;
  });
  head = TextJobHead;  // read by VisitTextLines
  return true;
}

// The serial number in a line's text advanced by the job's step.
void AdvanceLineSerialNumber(TTextParams& params, TTextJobHead& head) {
  const uint8_t length = std::min<uint8_t>(params.text[0], uint8_t(kTextMaxChars));
  const std::string text(reinterpret_cast<const char*>(params.text + 1), length);
  ValidateTextNumberField(head);
  const std::string advanced = AdvanceSerialNumber(text, head.numberField);
  if (advanced == text) return;
  assert(advanced.size() <= size_t(kTextMaxChars));
  params.text[0] = uint8_t(advanced.size());
  std::memset(params.text + 1, 0, size_t(kTextMaxChars));
  std::memcpy(params.text + 1, advanced.data(), advanced.size());
}

// The text lines of the array: for every position (the first included) a
// copy of each arrayed line moved there, its serial number one step on
// from the copy before; then the lines the array leaves alone. At most
// kMaxTextLines lines; the job is replaced only by a whole new file.
void ArrayTextLines(const std::vector<std::pair<int, int>>& order, const TArrayParameters& p, bool allShown) {
  TTextJobHead head{};
  std::vector<TTextLine> lines;
  if (!ReadNonEmptyTextLines(head, lines)) return;
  std::vector<TTextLine> sources, others, out;
  for (const TTextLine& line : lines) (IsArrayedTextLine(line.params, allShown) ? sources : others).push_back(line);
  for (const auto& [column, row] : order) {
    const double ox = double(column) * p.dx, oy = double(row) * p.dy;
    for (TTextLine& source : sources) {
      TTextLine copy = source;
      copy.params.x = float(double(source.params.x) + ox);
      copy.params.y = float(double(source.params.y) + oy);
      // The placement is computed anew from the moved parameters.
      ClearTextPlacement(copy.placement);
      out.push_back(copy);
      AdvanceLineSerialNumber(source.params, head);
    }
  }
  out.insert(out.end(), others.begin(), others.end());
  if (out.size() > size_t(kMaxTextLines)) {
    ShowMessageNumber(kMsgTooManyTextLines);
    out.resize(size_t(kMaxTextLines));
  }
  head.lineCount = int16_t(out.size());
  TFileRec f;
  AssignFileChecked(f, kArrayTextFile);
  RewriteFileChecked(f, 1);
  if (f.state < plat::kFileInput) return;
  bool whole = WriteBlockChecked(f, &head, kTextJobHeadBytes) == kTextJobHeadBytes;
  for (size_t i = 0; i < out.size() && whole; ++i)
    whole = WriteBlockChecked(f, &out[i], kTextLineBytes) == kTextLineBytes;
  CloseFileChecked(f);
  if (!whole) {
    // A job cut short would lose lines: the old one stays.
    DeleteFileIfExists(kArrayTextFile);
    return;
  }
  RenameFileReplacing(kArrayTextFile, kTextJobFileName);
  TextJobHead = head;
  DrawTextLinesHook();
}

}  // namespace

void ArrayLayerFiles(int mode, uint8_t kindArgument) {
  // The selection goes home first: its file is also the array's scratch.
  FlushVectorStoreToCurrentLayer();
  const TArraySources sources = FindArraySources(kindArgument);
  if (sources.layers.empty() && !sources.texts) {
    ShowMessageNumber(kMsgNothingToRepeat);
    return;
  }
  TExtentsPair extent;
  ClearPointExtents(extent);
  for (int n : sources.layers) {
    TExtentsPair e;
    GetVectorFileExtentOwnBuffer(ArrayFileName(sources.kind, n), true, e);
    TExtentsPair merged;
    MergeExtents(extent, e, merged);
    extent = merged;
  }
  TExtentsPair merged;
  MergeExtents(extent, LayoutArea, merged);
  TArrayParameters p;
  p.dx = merged.maxCorner.x - merged.minCorner.x;
  p.dy = merged.maxCorner.y - merged.minCorner.y;
  uint8_t status = 0;
  AskArrayParameters(mode == 0 ? kArrayRow : kArrayGrid, p, status);
  if (status == 3) return;
  RepeatLayerFiles(mode, kindArgument, p);
}

void RepeatLayerFiles(int mode, uint8_t kindArgument, const TArrayParameters& p) {
  FlushVectorStoreToCurrentLayer();
  const TArraySources sources = FindArraySources(kindArgument);
  if (sources.layers.empty() && !sources.texts) {
    ShowMessageNumber(kMsgNothingToRepeat);
    return;
  }
  const uint8_t kind = sources.kind;
  int64_t total = 0;
  for (int n : sources.layers) total += CountFileRecords(ArrayFileName(kind, n));
  const int64_t copies = int64_t(std::max(p.countX, 1)) * (mode == 0 ? 1 : std::max(p.countY, 1));
  const int64_t free = GetDiskFreeClamped(0);
  if (free < 0 || total * int64_t(kVectorRecordSize) * copies >= free - kDiskReserve) {
    ShowMessageNumber(kMsgDiskTooSmall);
    return;
  }
  if (kind == kArrayDrawingLayers)
    TakeUndoSnapshot((sources.allShown ? kUndoAllLayers : kUndoCurrentLayer) | (sources.texts ? kUndoTextJob : 0));
  std::vector<std::pair<int, int>> order;
  ArrayCopyOrder(mode == 0 ? kArrayRow : kArrayGrid, p, order);
  bool stopped = false;
  for (int n : sources.layers) {
    if (stopped) break;
    const std::string name = ArrayFileName(kind, n);
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(name, -1, records)) continue;
    const size_t skip = IsDrawingKind(kind) ? 0 : size_t(kToolHeaderRecords);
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
    if (IsDrawingKind(kind)) LayerRecordCounts[n] = CountFileRecords(name);
  }
  if (sources.texts && !stopped) ArrayTextLines(order, p, sources.allShown);
}
