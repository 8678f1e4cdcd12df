// Relief generator support services.
// Sections: progress, marking, loading the store, boxes and rectangles,
// record editing, project names, the side panel, Bezier
// cross-profiles, height scrolling, others.
#include "relief/core/relief_generator_support.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/mouse_selection.h"
#include "cad/point_entry.h"
#include "frame/file_helpers.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "ui/common_dialogs.h"
#include "ui/file_previews.h"
#include "ui/panels.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"
#include "view/world_lines.h"

namespace {

// Supplies the steps that relief generators share: loading contours from the vector store,
// scanning relief rows with progress and abort, raising cells, and services for record files,
// project names, profiles and pointing. OpenGeneratorOverStore opens the work buffer and loads the
// records with their box; ScanGeneratorRows takes the row range from such a box, selects each row
// and hands its spans to a callback. Failures travel in two shared words, ErrorCode for 16-bit
// scans and QuietFileError for float ones. The large record vector is passed on from one load to
// the next through gKeptStoreRecords.
constexpr float kProgressMinimumRange = 0.001f;
constexpr int32_t kProgressSteps = 100;
constexpr int64_t kCurveFileMinimumBytes = 17;
constexpr int64_t kReliefFileMinimumBytes = 128;
constexpr int16_t kMsgFileMissing = 8720;  // "fehlt." after the file name
constexpr float kRectangleWidening = 0.01f;

float ScanFactor(float startValue, float endValue) {
  const float d = endValue - startValue;
  // A range under 0.001 divides by 1 instead, which avoids a division by zero. The sign of the
  // range is kept, so downward scans count up too: from 50 to 0 the factor is -2 and value 25
  // gives step 50.
  return 100.0f / (std::fabs(d) < kProgressMinimumRange ? 1.0f : d);
}

int32_t ScanStep(float factor, float start, float value) {
  const double v = std::nearbyint((double(value) - start) * factor);
  // Clamped before the conversion, because a value far outside the range would not fit an int32_t.
  return int32_t(std::clamp(v, -1.0, double(kProgressSteps)));
}

}  // namespace

// --- progress ---------------------------------------------------------------------------------------

void InitScanProgress(float& start, float& factor, float startValue, float endValue) {
  // Start and factor go back to the caller, who passes them to every later progress step; nothing
  // is remembered here.
  start = startValue;
  factor = ScanFactor(startValue, endValue);
  BeginProgressDisplay(kProgressSteps);
}

void BeginGeneratorProgress(float& start, float& factor, float startValue, float endValue) {
  start = startValue;
  factor = ScanFactor(startValue, endValue);
  StartProgressBar(kProgressSteps);
}

int32_t UpdateScanProgress(float factor, float start, float value) {
  const int32_t step = ScanStep(factor, start, value);
  UpdateProgressDisplay(step);
  return step;
}

int32_t StepGeneratorProgress(float factor, float start, float value) {
  const int32_t step = ScanStep(factor, start, value);
  UpdateProgressBar(step);
  return step;
}

bool GeneratorScanStopsAt(float factor, float start, float value) {
  // Progress is shown before Escape is polled, so the bar also moves for the row on which the scan
  // ends.
  StepGeneratorProgress(factor, start, value);
  if (CheckEscapeAbort() == 0) return false;
  ErrorCode = 1;
  return true;
}

bool FloatScanStopsAt(float factor, float start, float value) {
  StepGeneratorProgress(factor, start, value);
  if (!PollEscapeAbort()) return false;
  // The float scans report an abort in QuietFileError, where GeneratorScanStopsAt uses ErrorCode.
  QuietFileError = 1;
  return true;
}

void RefuseCrossedScan(bool scanned, bool floatCells) {
  // A scan that did not finish is reported as too many crossings, with the error in the word that
  // belongs to the cell kind.
  if (scanned) return;
  ShowMessageNumber(kTooManyCrossingsMessage);
  if (floatCells) QuietFileError = kTooManyCrossingsError;
  else ErrorCode = kTooManyCrossingsError;
}

void EndGeneratorScan(bool scanned) {
  // The progress box goes before any message about crossings is shown.
  ClearProgressBox();
  RefuseCrossedScan(scanned, false);
}

TReliefScan BeginReliefScan(const TReliefHeader& h, const TExtentsPair& box, bool floatCells) {
  TReliefScan scan;
  scan.floatCells = floatCells;
  // The range is taken first because the progress factor is computed from it.
  GetCellsScanRange(scan.start, scan.end, h, box, floatCells);
  if (floatCells) InitScanProgress(scan.progressStart, scan.factor, scan.start, scan.end);
  else BeginGeneratorProgress(scan.progressStart, scan.factor, scan.start, scan.end);
  return scan;
}

bool TReliefScan::StopsAt(float y) const {
  return floatCells ? FloatScanStopsAt(factor, progressStart, y) : GeneratorScanStopsAt(factor, progressStart, y);
}

bool ScanGeneratorSpans(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records, int32_t count,
                        float start, float end,
                        const std::function<void(float y, int left, int right, int screenRow)>& span,
                        const std::function<void(float y)>& row) {
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, start, end);
  int screenRow = 0;
  return ScanContourSpans(
      g.header, records, count, start, end,
      [&](float y) {
        // Runs per row ahead of its spans: the row is selected, its screen row is kept for the
        // span callback, and then the caller's optional row callback may act on the selected row.
        SelectReliefRowIndexAtY(g, rowIndex, y);
        screenRow = WorldYToScreenRow(y);
        if (row) row(y);
      },
      [&](float y, int left, int right) { span(y, left, right, screenRow); },
      [&](float y) { return GeneratorScanStopsAt(factor, progressStart, y); });
}

bool ScanGeneratorRows(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records, int32_t count,
                       const TExtentsPair& box,
                       const std::function<void(float y, int left, int right, int screenRow)>& span,
                       const std::function<void(float y)>& row) {
  float start = 0, end = 0;
  GetGeneratorScanRange(start, end, g.header, box);
  const bool scanned = ScanGeneratorSpans(g, rowIndex, records, count, start, end, span, row);
  // Called whatever the scan returned, so that the progress box is removed after a refused scan as
  // well.
  EndGeneratorScan(scanned);
  return scanned;
}

void RaiseContourCellsToHeights(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records,
                                int32_t count, const TExtentsPair& box, int step, bool showRows,
                                const std::function<double(double x, double y)>& height) {
  const TReliefHeader& h = g.header;
  ScanGeneratorRows(g, rowIndex, records, count, box, [&](float y, int left, int right, int screenRow) {
    if (ReliefRowBuffer == nullptr) return;
    for (int i = left; i <= right; ++i) {
      // Thins the inner cells to multiples of step but keeps two cells at each end, so the
      // contour's edge stays exact. With step 4 and a span from 10 to 20 the cells 10, 11, 12, 16,
      // 19 and 20 are worked.
      if (step > 1 && i % step != 0 && i > left + 1 && i < right - 1) continue;
      const double x = double(i) * h.stepX + h.originX;
      // Heights become whole Z units: 1.25 mm at a unit of 0.01 gives 125. A height that is not a
      // number, or a nonzero one over a unit of 0, is not finite and skips the cell.
      const double units = std::nearbyint(height(x, y) / h.zUnit);
      if (!std::isfinite(units)) continue;
      // The clamp keeps the conversion to int32_t defined. Its bounds lie outside the 16-bit
      // range, so SaturateCell still sees that a value is too large.
      const int16_t cell = SaturateCell(int32_t(std::clamp(units, -40000.0, 40000.0)));
      if (cell > ReliefRowBuffer[i]) ReliefRowBuffer[i] = cell;
    }
    if (showRows) DrawRowSpanOnScreen(h, left, right, screenRow);
  });
}

// --- marking ----------------------------------------------------------------------------------------

void PromptMarkContours(int mode, int16_t prompt) {
  static constexpr struct {
    int mode;
    int flags;
  } kPickModes[] = {{1, 24}, {2, 20}, {3, 16}};
  // The store is emptied before the prompt in every case; a mode outside 1 to 3 then selects
  // nothing.
  ClearVectorStore();
  ShowPromptLine(1, GetMessageText(prompt, -39), 261, 274);
  BeepSignal();
  for (const auto& m : kPickModes)
    if (m.mode == mode) SelectContoursWithMouse(mode == 1 ? kScratchStoreName : OperationListFile, m.flags);
  RestoreGraphicArea();
}

// --- loading the store ----------------------------------------------------------------------------------

bool ReadRecordsAsLines(const std::string& name, int64_t limit, std::vector<TVectorRecord>& records) {
  if (!ReadVectorRecords(name, limit, records)) return false;
  // Records without curves are returned as read, already within the limit.
  if (!HoldsCurveRecords(records)) return true;
  // The first points may need records past the limit (the end of a curve,
  // points that merge): the rest is read on, and the limit taken after.
  if (limit >= 0 && int64_t(records.size()) == limit && !AppendVectorRecordsFrom(name, limit, records)) {
    records.clear();
    return false;
  }
  records = ConvertRecordsToLines(records);
  // Conversion can turn one curve record into many points, so the limit is applied again to the
  // result.
  if (limit >= 0 && int64_t(records.size()) > limit) records.resize(size_t(limit));
  return true;
}

namespace {
// The records' memory of the last TStorePaths that went (empty: none).
std::vector<TVectorRecord> gKeptStoreRecords;

// Reads up to the limit; true when the limit was reached. An empty vector
// takes the kept memory, cleared as a fresh one would be.
bool ReadStore(std::vector<TVectorRecord>& records, int32_t& count) {
  // Read into a vector of its own, so that the caller's large one keeps its size and memory.
  std::vector<TVectorRecord> read;
  ReadRecordsAsLines(kVectorStoreName, kReliefRecordLimit, read);
  count = int32_t(std::min<size_t>(read.size(), kReliefRecordLimit));
  if (records.empty() && !gKeptStoreRecords.empty()) {
    records.swap(gKeptStoreRecords);
    // The first count records are overwritten below, so just the rest has to be cleared. This
    // relies on the kept vector having kReliefRecordCapacity entries, which the TStorePaths
    // destructor checks.
    std::fill(records.begin() + count, records.end(), TVectorRecord{});
  }
  // The vector is at least the full capacity long and does not shrink, so its size says nothing
  // about the records read; count does.
  records.resize(std::max<size_t>(records.size(), kReliefRecordCapacity));
  std::copy_n(read.begin(), count, records.begin());
  return count >= kReliefRecordLimit;
}

void EmptyBox(TExtentsPair& box) {
  // The corners start crossed so that the first point sets both. With fewer than two records the
  // box stays crossed.
  box.minCorner = {kRecMinCorner, kBoxStartValue, kBoxStartValue};
  box.maxCorner = {kRecMaxCorner, -kBoxStartValue, -kBoxStartValue};
}

void BoxAndMarkers(TVectorRecord* records, int32_t n, TExtentsPair& box) {
  EmptyBox(box);
  if (n < 2) return;
  for (int32_t i = 0; i < n; ++i) {
    TVectorRecord& r = records[i];
    // fmin and fmax pass over a coordinate that is not a number, so such a record does not spoil
    // the box.
    box.minCorner.x = std::fmin(box.minCorner.x, r.x);
    box.minCorner.y = std::fmin(box.minCorner.y, r.y);
    box.maxCorner.x = std::fmax(box.maxCorner.x, r.x);
    box.maxCorner.y = std::fmax(box.maxCorner.y, r.y);
    // Line points at or below the mark height become contour starts in the caller's records, so
    // this function changes its input as well as measuring it.
    if (r.type == kRecLinePoint && r.z <= kContourStartMarkZ) r.type = kRecContourStart;
  }
}
}  // namespace

void LoadVectorStoreRecords(std::vector<TVectorRecord>& records, int32_t& count) {
  if (ReadStore(records, count)) ShowMessageNumber(kRecordLimitMessage);
}

void LoadVectorStoreWithBounds(std::vector<TVectorRecord>& records, TExtentsPair& box, int32_t& count) {
  // The result is ignored because ComputeBoundingBoxWarn shows the same message when count has
  // reached the limit.
  ReadStore(records, count);
  ComputeBoundingBoxWarn(records.data(), count, box);
}

TStorePaths::~TStorePaths() {
  // One vector is kept at a time, and just one of exactly the full capacity; ReadStore depends on
  // that size.
  if (records.size() == size_t(kReliefRecordCapacity) && gKeptStoreRecords.empty()) gKeptStoreRecords.swap(records);
}

TStorePaths LoadVectorStorePaths() {
  TStorePaths s;
  LoadVectorStoreWithBounds(s.records, s.box, s.count);
  return s;
}

std::string StorePathsFile() {
  std::vector<TVectorRecord> records;
  // An unreadable store also gives the store's own name, so the reader of that name meets the
  // failure.
  if (!ReadVectorRecords(kVectorStoreName, -1, records) || !HoldsCurveRecords(records)) return kVectorStoreName;
  const std::vector<TVectorRecord> lines = ConvertRecordsToLines(records);
  if (!lines.empty() && WriteVectorRecords(kStorePathLinesFile, lines.data(), lines.size(), false)) {
    return kStorePathLinesFile;
  }
  // The lines file is removed after a failure, so that no paths of an earlier call are taken for
  // these.
  DeleteFileQuiet(kStorePathLinesFile);
  return {};
}

bool OpenGeneratorOverStore(TGeneratorStart& s) {
  // If the work buffer cannot be opened the store is not read, and records, box and count stay as
  // they were.
  if (!OpenReliefWorkBuffer(s.g, s.rowIndex)) return false;
  LoadVectorStoreWithBounds(s.records, s.box, s.count);
  return true;
}

bool OpenGeneratorRelief(TReliefGrid& g, int& rowIndex) {
  if (!FloatReliefMode) return OpenReliefWorkBuffer(g, rowIndex);
  // An error already pending keeps the blank float relief from being made; the program state word
  // is then passed on in ErrorCode.
  if (QuietFileError == 0 && CreateBlankReliefFromWork(g)) return true;
  ErrorCode = int16_t(GetProgramStateWord());
  return false;
}

// --- boxes and rectangles -------------------------------------------------------------------------------

void ComputeRecordsBoundingBox(TVectorRecord* records, int32_t n, TExtentsPair& box) {
  // Reaching the limit leaves the box untouched here, while ComputeBoundingBoxWarn shows a message
  // and still measures the records.
  if (n > kReliefRecordLimit - 1) {
    QuietFileError = kRecordLimitError;
    return;
  }
  BoxAndMarkers(records, n, box);
}

void ComputeBoundingBoxWarn(TVectorRecord* records, int32_t n, TExtentsPair& box) {
  if (n > kReliefRecordLimit - 1) {
    ShowMessageNumber(kRecordLimitMessage);
    n = kReliefRecordLimit;
  }
  BoxAndMarkers(records, n, box);
}

namespace {
void AppendRectangle(std::vector<TVectorRecord>& records, int32_t n, int32_t& index, const TReliefHeader& h,
                     TExtentsPair& b, TExtentsPair a) {
  // Set before the limit test, so that a refused rectangle leaves the caller with the old record
  // count.
  index = n;
  if (n < 0 || n + 5 > kReliefRecordLimit) {
    QuietFileError = kRecordLimitError;
    ShowMessageNumber(kRecordLimitMessage);
    return;
  }
  b.minCorner.x -= kRectangleWidening;
  b.minCorner.y -= kRectangleWidening;
  b.maxCorner.x += kRectangleWidening;
  b.maxCorner.y += kRectangleWidening;
  // The area's top is raised by one row step. With b and a both 0 to 10 and a step of 0.5 the
  // rectangle runs from -0.01 to 10.5 in Y and from -0.01 to 10.01 in X. The caller's b is
  // changed, while a is a copy.
  a.maxCorner.y += h.stepY;
  b.minCorner.x = std::fmin(b.minCorner.x, a.minCorner.x);
  b.minCorner.y = std::fmin(b.minCorner.y, a.minCorner.y);
  b.maxCorner.x = std::fmax(b.maxCorner.x, a.maxCorner.x);
  b.maxCorner.y = std::fmax(b.maxCorner.y, a.maxCorner.y);
  if (records.size() < size_t(n) + 5) records.resize(size_t(n) + 5);
  // Five points for four corners: the first is repeated at the end to close the contour, which
  // runs counter-clockwise with Y up.
  const float xs[5] = {b.minCorner.x, b.maxCorner.x, b.maxCorner.x, b.minCorner.x, b.minCorner.x};
  const float ys[5] = {b.minCorner.y, b.minCorner.y, b.maxCorner.y, b.maxCorner.y, b.minCorner.y};
  for (int i = 0; i < 5; ++i) {
    TVectorRecord& r = records[size_t(n + i)];
    r.type = i == 0 ? kRecContourStart : kRecLinePoint;
    r.x = xs[i];
    r.y = ys[i];
  }
  index = n + 5;
}
}  // namespace

void AppendReliefRectangleRecords(std::vector<TVectorRecord>& records, int32_t n, int32_t& index,
                                  const TReliefHeader& h, TExtentsPair& b, const TExtentsPair& a) {
  AppendRectangle(records, n, index, h, b, a);
}

void AppendFrameRectangleRecords(std::vector<TVectorRecord>& records, TExtentsPair& b, const TReliefHeader& h,
                                 int32_t n, int32_t& index) {
  AppendRectangle(records, n, index, h, b, LayoutArea);
}

// --- record editing --------------------------------------------------------------------------------------

void ConvertType12ToType10(TVectorRecord* records, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (records[i].type == kRec3DPoint) records[i].type = kRecLinePoint;
}

void ZeroFirstRecordZ() {
  std::vector<TVectorRecord> records;
  // An empty or unreadable store is left alone; otherwise the whole file is written again.
  if (!ReadVectorRecords(kVectorStoreName, -1, records) || records.empty()) return;
  records[0].z = 0;
  WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false);
}

void AppendVectorFileAsContour(const std::string& a, const std::string& b) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(b, -1, records) || records.empty()) return;
  // The second part's marker, which SplitVectorFileAtMarker finds again
  // (a plain pen-up z would join B for good).
  records[0].type = kRecLinePoint;
  records[0].z = kSecondPartMarkZ;
  WriteVectorRecords(a, records.data(), records.size(), true);
  RecodeContourStarts(kVectorStoreName, 1);
}

void SplitVectorFileAtMarker(const std::string& a, const std::string& b) {
  std::vector<TVectorRecord> records;
  // The target is emptied first, so without a marker b ends up empty and a stays whole.
  WriteVectorRecords(b, nullptr, 0, false);
  if (!ReadVectorRecords(a, -1, records)) return;
  const auto marker =
      std::find_if(records.begin(), records.end(), [](const TVectorRecord& r) { return r.z == kSecondPartMarkZ; });
  if (marker == records.end()) return;
  std::vector<TVectorRecord> second(marker, records.end());
  // Contour starts inside the second part lose their mark height and get the start type with z 0,
  // as does the marker record itself.
  for (TVectorRecord& r : second)
    if (r.z == kContourStartMarkZ || r.z == kSecondPartMarkZ) {
      r.type = kRecContourStart;
      r.z = 0;
    }
  // The second part is written before a is cut down; if that write fails a still holds everything.
  if (!WriteVectorRecords(b, second.data(), second.size(), false)) return;
  WriteVectorRecords(a, records.data(), size_t(marker - records.begin()), false);
}

// --- project folder names ----------------------------------------------------------------------------------

std::string ProjectFolder() { return plat::ProgramFolder() + kProjectFolderName; }

namespace {
struct TNameParts {
  std::string folder, extension, name;
};
TNameParts Split(const std::string& path) {
  TNameParts p;
  SplitPathParts(path, p.folder, p.extension, p.name, 255, 255, 255);
  return p;
}
// The size must exceed the minimum: a curve file of exactly 17 bytes counts as holding nothing.
bool Holds(const std::string& name, int64_t bytes) { return GetFileByteSizeQuiet(name) > bytes; }
// A negative length gives an empty name instead of a huge unsigned count.
std::string Cut(const std::string& s, int maxLength) { return s.substr(0, size_t(std::max(maxLength, 0))); }
std::string ProjectPath(const TNameParts& p) { return ProjectFolder() + p.name + p.extension; }
}  // namespace

void ResolveProjectCurveFile(std::string& name, int maxLength) {
  const TNameParts p = Split(name);
  if (p.extension.empty() || p.extension == ".") {
    ShowTitledMessage("Dateinamen\r\n" + name + "\r\nnicht gefunden!");
    name.clear();
    return;
  }
  // A bare name is placed in the project folder without testing the file. With a folder given, a
  // filled file of that name in the project folder wins over the given path, which is kept just
  // when its own file is filled.
  if (p.folder.empty()) {
    name = Cut(ProjectPath(p), maxLength);
  } else if (Holds(ProjectPath(p), kCurveFileMinimumBytes)) {
    name = Cut(ProjectPath(p), maxLength);
  } else if (!Holds(name, kCurveFileMinimumBytes)) {
    name.clear();
  }
}

void ResolveProjectReliefFile(std::string& name, int maxLength) {
  const TNameParts p = Split(name);
  // Stricter than the curve version and without a message: a bare name is cleared too unless the
  // project folder holds a relief larger than its header.
  if (p.extension.empty() || p.extension == ".") name.clear();
  else if (Holds(ProjectPath(p), kReliefFileMinimumBytes)) name = Cut(ProjectPath(p), maxLength);
  else if (p.folder.empty() || !Holds(name, kReliefFileMinimumBytes)) name.clear();
}

namespace {
void StripFolder(std::string& name, int maxLength, const char* defaultExtension) {
  const TNameParts p = Split(name);
  // A name without an extension is replaced by the default extension alone. Paths outside the
  // project folder stay whole, so that they can be found again.
  if (p.extension.empty()) name = defaultExtension;
  else if (p.folder == ProjectFolder()) name = Cut(p.name + p.extension, maxLength);
}
}  // namespace

void StripProjectFolder(std::string& name, int maxLength) { StripFolder(name, maxLength, ".PLI"); }
void StripProjectReliefFolder(std::string& name, int maxLength) { StripFolder(name, maxLength, ".HRL"); }

// --- the side panel ------------------------------------------------------------------------------

void OpenSidePanelAtRow(int n, TPopupFrame& frame) {
  frame.right = MaxX;
  frame.left = int16_t(MaxX - 208);
  // Rows are 16 pixels high: for n = 2 the panel runs from 31 to 158 pixels below the top of the
  // drawing area, room for its 8 lines.
  frame.top = int16_t(DrawingArea.y1 + 16 * n - 1);
  frame.bottom = int16_t(DrawingArea.y1 + 16 * n + 126);
  frame.lines = 8;
  OpenPopupFrame(frame);
  DrawShadedDialogPanel(frame.left, frame.top, frame.right, "", frame.bottom);
}

// --- Bezier cross-profiles ------------------------------------------------------------------------------------

void BuildBezierProfileCurve(int kind, TVectorRecord& start, TVectorRecord& control1, float height,
                             float stepHeight, float width, float angle1, float angle2, TVectorRecord& control2,
                             TVectorRecord& end, TVectorRecord (&points)[kBezierMaxPoints], int& count,
                             float& handle, int8_t& status) {
  const float H = height, s = stepHeight, w = width;
  // Set before the kind is looked at, so an unknown kind returns with no points and no status.
  status = kBezierStatusNone;
  count = 0;
  // A third of the diagonal limits both handle lengths. With H = 3, w = 4 and s = 2, L is about
  // 1.67: the horizontal handle is 1.67 and the vertical one 1, the height left above the step.
  const float L = std::sqrt(H * H + w * w) / 3;
  handle = w < L ? w : L;
  float v = H - s < L ? H - s : L;
  const double a1 = double(angle1) * M_PI / 180, a2 = double(angle2) * M_PI / 180;
  if (kind == kBezierFallingAfterFlat) {
    // Here s is the flat top's length, not a height: a top longer than the
    // height must not turn the handles over (the curve would rise above its
    // top and dip below 0), and the handles stay within the span after the
    // top (else the curve swings past its end and back).
    v = std::max(v, 0.0f);
    // Together the two handles reach handle * across in X. With w = 10, s = 8 and both angles 0
    // the span is 2 and across is 2, so a longer handle is cut to 1.
    const double across = std::cos(a1) + std::cos(a2);
    const double span = std::max(0.0, double(w) - double(s));
    if (across > 0 && double(handle) * across > span) handle = float(span / across);
  }
  const auto point = [](uint8_t type, double x, double y) { return TVectorRecord{type, float(x), float(y), 0}; };
  // A positive angle lifts both handles: control1 lies to the right of the start, control2 to the
  // left of the end.
  const float c1 = float(std::cos(a1)) * handle, s1 = float(std::sin(a1)) * v;
  const float c2 = float(std::cos(a2)) * handle, s2 = float(std::sin(a2)) * v;
  switch (kind) {
    case kBezierRising:
      start = point(kRecContourStart, 0, s);
      control2 = point(kRecLinePoint, w - c2, H + s2);
      end = point(kRecLinePoint, w, H);
      // The profile begins at the foot; a step height above 0 adds the upright from (0, 0) to (0,
      // s) before the curve.
      points[count++] = point(kRecContourStart, 0, 0);
      if (s > 0) points[count++] = point(kRecLinePoint, 0, s);
      break;
    case kBezierFallingAfterFlat:
      start = point(kRecContourStart, s, H);
      control2 = point(kRecLinePoint, w - c2, s2);
      end = point(kRecLinePoint, w, 0);
      points[count++] = point(kRecContourStart, 0, H);
      if (s > 0) points[count++] = point(kRecLinePoint, s, H);
      break;
    case kBezierFallingToStep:
      start = point(kRecContourStart, 0, H);
      control2 = point(kRecLinePoint, w - c2, s + s2);
      end = point(kRecLinePoint, w, s);
      points[count++] = point(kRecContourStart, 0, H);
      break;
    default:
      return;
  }
  control1 = point(kRecLinePoint, double(start.x) + c1, double(start.y) + s1);
  const TVectorRecord control[4] = {start, control1, control2, end};
  // The points already placed are counted in n, and the sampler's new total is taken back from it.
  uint16_t n = uint16_t(count);
  SampleBezierPoints(control, points, n, kBezierSamples);
  count = n;
  // Closes the profile with the drop from the step's height down to 0 at the far edge.
  if (kind == kBezierFallingToStep && s > 0) points[count++] = point(kRecLinePoint, w, 0);
  assert(count <= kBezierMaxPoints);
  if (count >= 3) status = kBezierStatusMade;
}

// --- others ----------------------------------------------------------------------------------------------------

void TakeReliefUndoSnapshot(bool withDrawing) {
  // The property store comes along: an operation given back without its
  // line would come back without kind and parameters.
  int flags = kUndoProperties | (withDrawing ? kUndoScratch : 0);
  if (OperationListFile == BuildLayerFileName(ReliefLayer)) {
    // The list is the auxiliary layer of this snapshot and comes back into
    // the relief layer's file; the user's auxiliary layer stays as it was.
    const std::string keptName = AuxLayerFileName;
    const int16_t keptNumber = AuxLayerNumber;
    // Name and number are swapped together and both put back straight after the snapshot. A return
    // between the two would leave the user's auxiliary layer pointing at the relief layer.
    AuxLayerFileName = OperationListFile;
    AuxLayerNumber = ReliefLayer;
    TakeUndoSnapshot(flags | kUndoAuxLayer);
    AuxLayerFileName = keptName;
    AuxLayerNumber = keptNumber;
    return;
  }
  // Before a relief layer is chosen the list is the free-contour file.
  if (OperationListFile == kScratchStoreName) flags |= kUndoScratch;
  TakeUndoSnapshot(flags);
}

void MoveRelief16ToBackup() {
  RenameFileQuiet(CurrentReliefName, kCurrentReliefBackupName);
  if (QuietFileError == 1006) QuietFileError = 0;  // the failure stays in ErrorCode
}

double MeasurePickedDistance() {
  TPointRecord first{};
  PromptPoint("Position 1 :", first);
  if (first.type == 0) return 0;
  SetLinePenMode(13, 12);
  DrawMarkerAtWorldPoint(2, first.x, first.y);
  // The press that gave the first point must not end the second at once.
  WaitForMouseRelease();
  // Cleared so that the loop below reacts to a new press and not to the one that set the first
  // point.
  ButtonResult = 0;
  const TVectorRecord a{kRecLinePoint, first.x, first.y, 0};
  TPointRecord shown = first;
  bool drawn = false;
  std::string text;
  // Drawing the same line a second time takes it off the screen, so each line drawn needs its
  // second call before the next one or the end.
  const auto rubber = [&](const TPointRecord& to) {
    SetLinePenMode(7, 12);
    MovePenToWorldPoint(first.x, first.y);
    DrawLineToWorldPoint(to.x, to.y);
  };
  for (;;) {
    // A press on the menus ends the measuring and goes to them: no point.
    PollPointWaitCursor();
    if (ButtonResult != 0) break;
    if (CursorPoint.x == shown.x && CursorPoint.y == shown.y && drawn) continue;
    if (drawn) rubber(shown);
    shown = CursorPoint;
    rubber(shown);
    drawn = true;
    const std::string now = FormatPointDelta(a, TVectorRecord{kRecLinePoint, shown.x, shown.y, 0});
    // Padded to the longer of the old and new text, so that a shorter reading overwrites all of
    // the previous one.
    WriteCellText(1, 2, PadStringRight(now, int(std::max(now.size(), text.size()))), false, 0, 15);
    text = now;
  }
  if (drawn) rubber(shown);
  // Any other result ends the measuring with 0, the same value as when no first point was given.
  if (ButtonResult != 2) return 0;
  const TPointRecord second = CursorPoint;
  SetLinePenMode(13, 12);
  MovePenToWorldPoint(first.x, first.y);
  DrawLineToWorldPoint(second.x, second.y);
  DrawMarkerAtWorldPoint(2, second.x, second.y);
  const double dx = double(second.x) - first.x, dy = double(second.y) - first.y;
  return std::sqrt(dx * dx + dy * dy);
}

void ShowFileNameMessage(const std::string& name) {
  ShowTitledMessage(GetMessageText(1704, 20) + " " + name + " " + GetMessageText(kMsgFileMissing, 29));
}

void GetBooleanChoiceLabel(int value, std::string& text) {
  text.clear();
  if (value != 0 && value != 1) return;
  text = GetMessageText(value == 1 ? 100 : 101, -1);
  TrimLeadingBlanks(text);
}

// --- a point's height by the scroll bar and the wheel ----------------------------------------------------

int32_t TakeHeightScrollSteps(int32_t& bar, int notch) {
  int16_t mx = 0, my = 0;
  PollMousePosition(mx, my);
  // Movement since the last call: from position 50 to 47 gives 3 steps up. bar then takes the new
  // position, so the same movement is not counted twice.
  int32_t steps = bar - ScrollPosition;  // up, to a smaller position, raises
  bar = ScrollPosition;
  if (WheelDelta != 0) {
    // A turn smaller than a notch still counts as one step: with notch 120, 240 gives 2, 30 gives
    // 1 and -30 gives -1. The notch must not be 0.
    steps += WheelDelta / notch != 0 ? WheelDelta / notch : (WheelDelta > 0 ? 1 : -1);
    WheelDelta = 0;
  }
  return steps;
}

bool HeightScrollEnds() {
  if (GetMouseButtonState() != 0 || CloseRequested) return true;
  if (!PollKeyPressed()) return false;
  const uint8_t key = ReadNextKey();
  // A special key arrives as 0 followed by its scan code. F1 ends the scrolling; the code of any
  // other is read and dropped, so it is not taken for a key of its own.
  if (key == 0 && PollKeyPressed() && ReadNextKey() == kScanF1) return true;
  return key == 13 || key == 27;
}

void PopupCellBesidePoint(float x, float y, int& column, int& row) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(x, y, sx, sy);
  // Columns are 8 pixels wide and count from 1: x = 100 gives column 13.
  column = std::max(int(sx), 0) / 8 + 1;
  // Starts 80 pixels, five rows, above the point: y = 200 gives row 7. The clamp keeps the row at
  // 0 or more near the top and off the last 32 pixels of the drawing area's height.
  row = std::clamp(int(sy) - 80, 0, std::max(DrawingArea.y2 - DrawingArea.y1 - 32, 0)) / 16;
}
