// Photo milling paths: relief rows summed per strip, cut into cells, each
// cell's records by method (see photo_paths.h).
//
// Sections: settings, geometry, header, cell records, strips, run.
#include "raster/photo_paths.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/path_record_writer.h"
#include "relief/core/relief_files.h"
#include "relief/core/current_relief.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

// --- settings --------------------------------------------------------------------------

void FillPhotoMillingDefaults(TPhotoMillingSettings& s) {
  std::memset(&s, 0, sizeof s);
  s.tipWidth = 0.2f;
  s.flankAngle = 30.0f;
  s.cellFactor = 4.0f;
  s.method = kPhotoLine;
  s.toolOffset = 1.0f;
  s.dotDepth = 0.3f;
  s.whiteLimit = 10;
  s.invertHeights = 'N';
  s.filterPicture = 'N';
}

void ReadPhotoMillingSettings(TPhotoMillingSettings& s) {
  GetParamBlock(kPhotoMillingBlock, &s, sizeof s);
  if (s.method == 0 && s.tipWidth == 0.0f) FillPhotoMillingDefaults(s);
}

void WritePhotoMillingSettings(const TPhotoMillingSettings& s) { PutParamBlock(kPhotoMillingBlock, &s, sizeof s); }

// --- geometry ----------------------------------------------------------------------------

namespace {

bool IsPhotoDotMethod(int16_t method) { return method >= kPhotoCoarseDots && method <= kLastPhotoMethod; }
int16_t PhotoRunMethod(int16_t method) {
  return method >= kFirstPhotoMethod && method <= kLastPhotoMethod ? method : int16_t(kPhotoLine);
}

}  // namespace

bool ComputePhotoGeometry(const TPhotoMillingSettings& s, TPhotoGeometry& g, int16_t& refusal) {
  g = TPhotoGeometry{};
  refusal = 0;
  const int16_t method = PhotoRunMethod(s.method);
  const double angle = double(s.flankAngle) * std::numbers::pi / 180.0;
  const double k0 = std::cos(angle) / std::sin(angle);
  if (!std::isfinite(k0) || !(k0 >= kMinPhotoCotangent)) {
    refusal = kMsgPictureTooSmallOrFlat;
    return false;
  }
  const double w = s.tipWidth;
  if (method <= kLastPhotoLineMethod) {
    g.k = k0 * (1.0 + double(s.depthPercent) / 100.0);
    const double q = std::isfinite(s.cellFactor) ? double(RoundNearest(std::clamp<double>(s.cellFactor, 0, 1e9))) : 0;
    g.u = w * std::sqrt(q);
  } else {
    g.k = k0;
    const double factor = method == kPhotoCoarseDots ? 1.55 : method == kPhotoFineDots ? 2.4 : 0.9;
    g.u = (double(s.dotDepth) / k0 + w) * factor;
  }
  g.s = 2.0 * g.u;
  if (!std::isfinite(g.k) || !(g.k >= kMinPhotoCotangent)) {
    refusal = kMsgPictureTooSmallOrFlat;
    return false;
  }
  if (!std::isfinite(g.s) || !(g.s >= kMinPhotoCellSize)) {
    refusal = kMsgPhotoCellSizeUnusable;
    return false;
  }
  if (!(g.u * g.k <= kMaxPhotoDepth)) {
    refusal = kMsgPhotoTooDeep;
    return false;
  }
  if (method == kPhotoCoarseDots) {
    g.h = g.s / 2.0;
    g.v = g.s / 3.0;
  } else if (method == kPhotoFineDots) {
    g.h = g.s / 4.0;
    g.v = g.s / 3.0;
  }
  return true;
}

double PhotoLineGreatestDepth(const TPhotoMillingSettings& s) {
  TPhotoGeometry g;
  int16_t refusal = 0;
  if (!ComputePhotoGeometry(s, g, refusal)) return 0.0;
  return g.u * g.k;
}

// --- header ------------------------------------------------------------------------------

namespace {

// A length-prefixed string of at most 11 characters in the 12 bytes after a
// record's type.
TVectorRecord PhotoNameRecord(uint8_t type, const std::string& text) {
  uint8_t bytes[12] = {};
  const size_t n = std::min<size_t>(text.size(), 11);
  bytes[0] = uint8_t(n);
  std::memcpy(bytes + 1, text.data(), n);
  TVectorRecord r{};
  r.type = type;
  std::memcpy(&r.x, bytes, 4);
  std::memcpy(&r.y, bytes + 4, 4);
  std::memcpy(&r.z, bytes + 8, 4);
  return r;
}

// Pascal's Str(v:8:3).
std::string PhotoCellSizeText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", v);
  return text;
}

}  // namespace

void BuildPhotoPathHeader(const TReliefHeader& h, const TPhotoMillingSettings& s, const TPhotoGeometry& g,
                          std::vector<TVectorRecord>& out) {
  auto put = [&out](uint8_t type, double x, double y, double z) {
    out.push_back(TVectorRecord{type, float(x), float(y), float(z)});
  };
  put(1, 0, 0, 0);
  put(5, double(h.cellsPerRow) * h.stepX, double(h.rows) * h.stepY, g.u * g.k);
  put(6, 1, 0, 0);
  put(7, 1, 0, 0);
  put(150, 2, s.tipWidth, s.flankAngle);
  TVectorRecord colour{151, 0.0f, 0.0f, 0.0f};
  std::memcpy(&colour.z, &kPhotoHeaderToolColour, 4);
  out.push_back(colour);
  out.push_back(PhotoNameRecord(152, "RasterCut2"));
  out.push_back(PhotoNameRecord(153, PhotoCellSizeText(g.s)));
  put(154, 0, 0, 0);
  put(155, 0, 0, 5);
  put(156, 5, s.dotDepth, s.toolOffset);
  put(157, 30000, 0, 1);
}

// --- the run -------------------------------------------------------------------------------

namespace {

// A closed cell: its index along the row and its cut value (-1 no cut).
struct TPhotoCell {
  double index;
  double value;
};

// One run's state: the settings' geometry, the relief's header, the strip
// buffers and the output.
struct TPhotoRun {
  TPhotoMillingSettings settings{};
  TPhotoGeometry g{};
  int16_t method = kPhotoLine;
  TReliefHeader h{};
  double stepX = 1, stepY = 1;
  double range = 1;                   // highest - lowest cell
  bool forward = true;                // direction of the next strip
  std::vector<int16_t> row;           // one row as read
  std::vector<int32_t> columnSums;    // per column, over the strip's rows
  std::vector<TPhotoCell> cells;      // the closed cells of the strip
  TPathRecordWriter out;
};

// --- records ---

void EmitPhotoMove(TPhotoRun& run, double x, double y) { PutPathRecord(run.out, 11, x, y, 0); }

void EmitPhotoDot(TPhotoRun& run, double x, double y) {
  PutPathRecord(run.out, 11, x, y, 0);
  PutPathRecord(run.out, 10, x, y, 0);
}

// Dot offsets in units of (H, V) by method, direction and count, each row of
// a pattern one dot.
struct TDotPattern {
  int8_t count;
  int8_t dots[6][2];
};
// Coarse dots: counts 1-3, forward then backward.
constexpr TDotPattern kCoarseDotsForward[3] = {
    {1, {{0, 0}}}, {2, {{0, 0}, {1, -1}}}, {3, {{0, 0}, {0, -2}, {1, -1}}}};
constexpr TDotPattern kCoarseDotsBackward[3] = {
    {1, {{1, 0}}}, {2, {{2, -1}, {1, 0}}}, {3, {{2, -1}, {1, -2}, {1, 0}}}};
// Fine dots: counts 1-6.
constexpr TDotPattern kFineDotsForward[6] = {
    {1, {{0, 0}}},
    {2, {{-1, 1}, {1, -1}}},
    {3, {{-1, 1}, {-1, -1}, {2, 0}}},
    {4, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}},
    {5, {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}}},
    {6, {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}, {2, 0}}}};
constexpr TDotPattern kFineDotsBackward[6] = {
    {1, {{1, 0}}},
    {2, {{2, -1}, {0, 1}}},
    {3, {{3, 0}, {0, -1}, {0, 1}}},
    {4, {{2, -1}, {0, -1}, {2, 1}, {0, 1}}},
    {5, {{2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}},
    {6, {{3, 0}, {2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}}};

// Dots of a cell of cut size v: round(3 v / u) coarse, round(6 v / u) fine.
int PhotoDotCount(const TPhotoRun& run, double v) {
  const double per = run.method == kPhotoCoarseDots ? 3.0 : 6.0;
  return RoundNearest(std::clamp(per * v / run.g.u, 0.0, 1000.0));
}

void EmitDotPattern(TPhotoRun& run, double x, double y, int n) {
  if (n <= 0) return;
  const bool coarse = run.method == kPhotoCoarseDots;
  const TDotPattern* table = coarse ? (run.forward ? kCoarseDotsForward : kCoarseDotsBackward)
                                    : (run.forward ? kFineDotsForward : kFineDotsBackward);
  const int rows = coarse ? 3 : 6;
  const TDotPattern& p = table[std::min(n, rows) - 1];
  assert(p.count >= 1 && p.count <= 6);
  for (int i = 0; i < p.count; ++i) EmitPhotoDot(run, x + p.dots[i][0] * run.g.h, y + p.dots[i][1] * run.g.v);
}

void EmitCellRecords(TPhotoRun& run, double v, double x, double y) {
  switch (run.method) {
    case kPhotoDrillMatrix:
      EmitPhotoMove(run, x, y);
      PutPathRecord(run.out, 12, x, y, v);
      break;
    case kPhotoVCut: {
      const double f = run.forward ? v * run.g.k : -v * run.g.k;
      const double offset = -double(run.settings.toolOffset);
      PutPathRecord(run.out, 12, x - f, y, offset);
      PutPathRecord(run.out, 12, x, y, v);
      PutPathRecord(run.out, 12, x + f, y, offset);
      break;
    }
    case kPhotoLine:
      PutPathRecord(run.out, 12, x, y, v);
      break;
    case kPhotoDashes: {
      const double e = run.forward ? run.g.u : -run.g.u;
      PutPathRecord(run.out, 12, x, y, v);
      PutPathRecord(run.out, 12, x + e, y, v);
      break;
    }
    default:
      EmitDotPattern(run, x, y, PhotoDotCount(run, v));
      break;
  }
}

// --- preview ---

bool PhotoPointVisible(double x, double y) {
  return x >= WorldXMin && x <= WorldXMax && y >= WorldYMin && y <= WorldYMax;
}

void DrawPhotoMarker(double x, double y, double f) {
  if (!PhotoPointVisible(x, y)) return;
  int16_t sx = 0, sy = 0;
  WorldToScreen(float(x), float(y), sx, sy);
  const int half = RoundNearest(std::clamp(double(ViewScaleX) * f, 0.0, 200.0));
  if (half == 0) {
    DrawScreenLine(sx, sy, sx + 1, sy);
  } else {
    FillScreenRect(sx - half, sy - half, sx + half, sy + half);
  }
}

// --- strips ---

// Cuts a strip of b rows at height y into cells and emits them. A column
// that lies more than one cell beyond the last one (columns wider than the
// cells) leaves the cells between without a cut, so that every cut stays
// over its own columns.
void ProcessCellStrip(TPhotoRun& run, int32_t b, double y) {
  if (b == 0) return;
  run.cells.clear();
  const size_t columns = run.columnSums.size();
  double cellIndex = 0;  // of the open cell; a double, since hostile steps make it huge
  double cellEnd = run.g.s;
  int64_t sum = 0;
  int64_t cellColumns = 0;
  for (size_t i = 0; i < columns; ++i) {
    const double at = double(i) * run.stepX;
    if (at > cellEnd) {
      const double mean = double(sum) / (double(b) * double(std::max<int64_t>(cellColumns, 1)));
      const double f = run.g.u * (1.0 - mean / run.range);
      double value = -1.0;
      if (f >= kMinPhotoCut) {
        const bool line = run.method <= kLastPhotoLineMethod;
        value = line ? f * run.g.k : f;
        if (line || PhotoDotCount(run, value) != 0) DrawPhotoMarker(cellEnd - run.g.u, y, f);
      }
      run.cells.push_back({cellIndex, value});
      const double skipped = at > cellEnd + run.g.s ? std::ceil((at - cellEnd) / run.g.s) - 1.0 : 0.0;
      cellIndex += 1.0 + skipped;
      cellEnd = (cellIndex + 1.0) * run.g.s;
      sum = 0;
      cellColumns = 0;
    }
    sum += run.columnSums[i];
    ++cellColumns;
  }
  const size_t cells = run.cells.size();
  if (cells < 2) return;
  bool pendingMove = true;
  double previous = 0;
  for (size_t n = 0; n < cells; ++n) {
    const TPhotoCell& cell = run.cells[run.forward ? n : cells - 1 - n];
    // A cell without columns between two cells is a gap like a white cell.
    if (n > 0 && std::fabs(cell.index - previous) > 1.0) pendingMove = true;
    previous = cell.index;
    const double x = cell.index * run.g.s + run.g.u;
    if (cell.value > 0.0) {
      if (pendingMove) {
        pendingMove = false;
        const double dash = run.method == kPhotoDashes ? (run.forward ? run.g.u : -run.g.u) : 0.0;
        EmitPhotoMove(run, x - dash, y);
      }
      EmitCellRecords(run, cell.value, x, y);
    } else {
      pendingMove = true;
    }
  }
  run.forward = !run.forward;
}

// The dot stream of a strip of b rows at height y: dots where the error sum
// of the columns passes twice a full column.
void ProcessDotStrip(TPhotoRun& run, int32_t b, double y) {
  if (b == 0) return;
  const int64_t c = int64_t(b) * run.h.highestCell;
  const int64_t columns = int64_t(run.columnSums.size());
  int64_t sum = 0;
  auto step = [&](int64_t i) {
    if (2 * c < sum) {
      const double x = double(i) * run.stepX;
      EmitPhotoDot(run, x, y);
      if (PhotoPointVisible(x, y)) DrawPhotoMarker(x, y, 0.0);
      sum = 0;
    }
    // The column is taken after a dot as well, so the walk always advances.
    sum += c - run.columnSums[size_t(i)];
  };
  if (run.forward) {
    for (int64_t i = 0; i < columns; ++i) step(i);
  } else {
    for (int64_t i = columns - 1; i > 0; --i) step(i);
  }
  run.forward = !run.forward;
}

void ProcessPhotoStrip(TPhotoRun& run, int32_t b, double y) {
  if (run.method == kPhotoDotStream)
    ProcessDotStrip(run, b, y);
  else
    ProcessCellStrip(run, b, y);
}

// Adds one row to the column sums; the dot methods count cells above the
// white limit as white.
void AddPhotoRow(TPhotoRun& run) {
  const size_t n = run.row.size();
  int32_t* sums = run.columnSums.data();
  const int16_t* cells = run.row.data();
  if (IsPhotoDotMethod(run.method)) {
    const int32_t highest = run.h.highestCell;
    const int32_t white = highest - std::clamp<int32_t>(run.settings.whiteLimit, -65536, 65536);
    for (size_t i = 0; i < n; ++i) sums[i] += cells[i] > white ? highest : cells[i];
  } else {
    for (size_t i = 0; i < n; ++i) sums[i] += cells[i];
  }
}

double UsableReliefStep(float step) { return std::isfinite(step) && step > 0.0f ? double(step) : 1.0; }

// The paths of the relief lie within a drawing (a damaged step would put
// them beyond any float).
bool PhotoReliefExtentUsable(const TReliefHeader& h) {
  return double(h.cellsPerRow) * UsableReliefStep(h.stepX) <= kMaxPhotoExtent &&
         double(h.rows) * UsableReliefStep(h.stepY) <= kMaxPhotoExtent;
}

// The relief's header, read raw; false when it is not there whole.
bool ReadPhotoReliefHeader(plat::TPasFile& in, TReliefHeader& h) {
  uint32_t count = 0;
  BlockReadQuiet(in, &h, kReliefHeaderBytes / 2, count);
  return count == kReliefHeaderBytes / 2;
}

// The header of the named relief without opening it for the run; false when
// it cannot be read whole.
bool PeekPhotoReliefHeader(const std::string& name, TReliefHeader& h) {
  if (GetFileByteSizeQuiet(name) < kReliefHeaderBytes) return false;
  plat::TPasFile in{};
  plat::Assign(in, name);
  ResetFileQuiet(in, 2, 0);
  if (in.state < plat::kFileInput) return false;
  const bool whole = ReadPhotoReliefHeader(in, h);
  CloseFileQuiet(in);
  return whole;
}

void RefusePhotoRun(int16_t message) { ShowMessageNumber(message); }

}  // namespace

bool ComputePhotoPaths(const std::string& outputName, const TPhotoMillingSettings& s) {
  TPhotoRun run;
  run.settings = s;
  run.method = PhotoRunMethod(s.method);
  int16_t refusal = 0;
  if (!ComputePhotoGeometry(s, run.g, refusal)) {
    RefusePhotoRun(refusal);
    return false;
  }
  const std::string reliefName = GetCurrentReliefFileName();
  // A flat relief has no cut size (the range divides): refused before any
  // file changes.
  TReliefHeader peek{};
  const bool peeked = PeekPhotoReliefHeader(reliefName, peek);
  if (peeked && (IsFloatRelief(peek) || !ReliefWithinLimits(peek))) {
    // The run reads 16-bit cells only: a float relief left by the relief
    // module (or one beyond the limits) is refused before the path layers
    // are emptied, so the operator's paths stay.
    RefusePhotoRun(kMsgPhotoReliefNotUsable);
    return false;
  }
  if (peeked && !PhotoReliefExtentUsable(peek)) {
    RefusePhotoRun(kMsgPhotoReliefTooLarge);
    return false;
  }
  if (peeked && peek.highestCell == peek.lowestCell) {
    RefusePhotoRun(kMsgPictureTooSmallOrFlat);
    return false;
  }

  ClearToolLayerFiles();
  if (!OpenPathRecordWriter(run.out, outputName, true, -1, false, kPhotoBlockRecords)) return false;
  plat::TPasFile in{};
  plat::Assign(in, reliefName);
  ResetFileQuiet(in, 2, 0);
  QuietFileError = 0;
  const bool opened = in.state >= plat::kFileInput;
  if (!opened || !ReadPhotoReliefHeader(in, run.h) || IsFloatRelief(run.h) || !ReliefWithinLimits(run.h) ||
      !PhotoReliefExtentUsable(run.h) || run.h.highestCell == run.h.lowestCell) {
    if (opened) CloseFileQuiet(in);
    ClosePathRecordWriter(run.out);
    return false;
  }
  run.stepX = UsableReliefStep(run.h.stepX);
  run.stepY = UsableReliefStep(run.h.stepY);
  run.h.stepX = float(run.stepX);
  run.h.stepY = float(run.stepY);
  run.range = double(run.h.highestCell) - double(run.h.lowestCell);
  run.row.assign(run.h.cellsPerRow, 0);
  run.columnSums.assign(run.h.cellsPerRow, 0);

  std::vector<TVectorRecord> header;
  BuildPhotoPathHeader(run.h, s, run.g, header);
  for (const TVectorRecord& r : header) PutPathRecord(run.out, r);

  SetDrawColorAndMode(plat::kRopCopy, 13);
  SetFillBrush(0, 13);
  const int32_t rows = run.h.rows;
  const double top = double(rows) * run.stepY;
  StartProgressBar(std::max<int32_t>(rows, 1));
  double stripEnd = run.g.s;
  int32_t stripRows = 0;
  for (int32_t r = 0;; ++r) {
    // Before each row read, also the one that finds the end: close the
    // strips the rows read have passed.
    const double reached = double(r) * run.stepY;
    if (reached > stripEnd) {
      ProcessPhotoStrip(run, stripRows, top - (stripEnd - run.g.u));
      std::fill(run.columnSums.begin(), run.columnSums.end(), 0);
      stripRows = 0;
      stripEnd += run.g.s;
      // Strips without rows emit nothing: pass them in one step.
      if (reached > stripEnd) {
        stripEnd += std::floor((reached - stripEnd) / run.g.s) * run.g.s;
        while (reached > stripEnd) stripEnd = std::max(stripEnd + run.g.s, std::nextafter(stripEnd, INFINITY));
      }
    }
    if (r >= rows || run.row.empty()) break;
    uint32_t count = 0;
    BlockReadQuiet(in, run.row.data(), uint32_t(run.row.size()), count);
    if (count < run.row.size()) break;
    AddPhotoRow(run);
    ++stripRows;
    UpdateProgressBar(r + 1);
    if (CheckEscapeAbort() != 0) break;
  }
  CloseProgressBox();
  CloseFileQuiet(in);
  QuietFileError = 0;
  return ClosePathRecordWriter(run.out);
}
