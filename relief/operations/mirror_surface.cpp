// The mirror surface in closed contours.
// Sections: the record; the computation; the dialog; entry and replay.
#include "relief/operations/mirror_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>

#include "cad/point_markers.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_shapes.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "view/contour_file_tests.h"

namespace {

constexpr int16_t kMsgMirrorTitle = 702;
constexpr int16_t kMsgMirrorHeight = 1954;
constexpr int16_t kMsgMirrorFlatRun = 9431;  // 703 names an angle elsewhere
constexpr int16_t kMsgMirrorApex = 1980;
constexpr int16_t kMsgMirrorTilt = 712;
constexpr int16_t kMsgMirrorDirection = 704;
constexpr int16_t kMsgMirrorLower = 1969;
constexpr int16_t kMsgMirrorWarning = 4010;     // "Achtung"
constexpr int16_t kMsgMirrorMixedTurns = 2129;
// Text row at which the value popups of this dialog open, whichever row was chosen, so they appear
// in one place.
constexpr int kMirrorValueRow = 6;
constexpr float kMirrorFlatRunMax = 100;
constexpr float kMirrorTiltMax = 2;
constexpr float kMirrorSpinStep = 0.1f;
constexpr int kMirrorMarkerColour = 12;
// Extends the column scan slightly past the box's left edge, so that a column landing on that edge
// is not lost to a small rounding error.
constexpr float kMirrorColumnEndMargin = 0.0001f;
// Upper bound for the kind, direction and mode alike: the three are stored as numbers and must fit
// a byte.
constexpr uint8_t kMirrorKindLimitValue = 255;
// Mode rows ADD, SUB, COPY, AND, OR, -OR from row 10.
constexpr uint16_t kMirrorModeFlags = kMirrorModeRows;

// Caption of one kind in the dialog: the message shown in the row and the key passed with it.
struct TMirrorKindCaption {
  uint8_t kind;
  int16_t message;
  const char* key;
};
// A stored 0 is computed as the flat shape (code 0): its row says so.
constexpr TMirrorKindCaption kMirrorKinds[] = {
    {2, 3105, "_RELLRADIUS"}, {4, 2571, "RelLParab"}, {5, 2572, "RelLCUBIC"}, {0, 5014, "RelSpiegFla"}};
const char* const kMirrorDirectionLabels[] = {" UNI", " HOR", " VER"};

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The ten numbers of the property line in stored order. Reading and writing share this order, so
// the index of a value here is part of the stored format.
struct TMirrorLine {
  float values[10] = {1, 0.1f, 0, 0, 1, 1, 0, 2, 0, 4};
  // The slots refer back to values: ReadMirrorSurfaceParams fetches its results from there after
  // the call, so the object must outlive the use of its slots.
  std::array<TParamSlot, 10> Slots() {
    std::array<TParamSlot, 10> slots{};
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = RealSlot(values[i]);
    return slots;
  }
};

// Rounds to the nearest whole number and takes it if it fits a byte: 254.6 gives 255, 256 gives
// the fallback. NaN fails the comparison and gives the fallback too.
uint8_t MirrorByteOf(float v, uint8_t outside) {
  const double r = std::nearbyint(double(v));
  return r >= 0 && r <= kMirrorKindLimitValue ? uint8_t(r) : outside;
}

}  // namespace

// Copies the seven real values as they are stored, without range checks. The apex is limited later
// in FillMirrorSurfaceFromStore and the lower limit in ReplayMirrorSurfaceOperation.
void ReadMirrorSurfaceParams(int32_t n, TMirrorSurfaceParams& params) {
  TMirrorLine line;
  ReadParamSlots(n, kMirrorSurfaceKeyword, line.Slots());
  const float* v = line.values;
  params.height = v[0];
  params.flatRun = v[1];
  params.apexX = v[2];
  params.apexY = v[3];
  params.tiltX = v[4];
  params.tiltY = v[5];
  params.lowerLimit = v[6];
  // An unusable kind falls back to 0, the flat shape, and not to the 2 that a new operation starts
  // with.
  params.kind = MirrorByteOf(v[7], 0);
  params.direction = MirrorByteOf(v[8], 0);
  params.mode = MirrorByteOf(v[9], 4);
}

bool WriteMirrorSurfaceParams(const std::string& vectorFile, const TMirrorSurfaceParams& p) {
  TMirrorLine line;
  // Must list the values in the same order as ReadMirrorSurfaceParams takes them. The three bytes
  // go through float without loss.
  const float values[10] = {p.height, p.flatRun,    p.apexX,      p.apexY,          p.tiltX,
                            p.tiltY,  p.lowerLimit, float(p.kind), float(p.direction), float(p.mode)};
  std::copy(std::begin(values), std::end(values), line.values);
  return WriteParamSlots(vectorFile, kMirrorSurfaceKeyword, line.Slots());
}

// --- the computation ------------------------------------------------------------------------------

float MirrorProfileValue(const TProfileTable& profile, double v, double u, double h, float apex, float tilt) {
  // The apex splits the span of length 2h into o before it and m after it. With h = 5 and apex
  // 0.2, o is 6 and m is 4; a point at v = 3 gives w = 3 / 6 and one at v = 8, u = 2 gives w = 2 /
  // 4, both halfway up the profile.
  const double o = h * (1 + double(apex)), m = h * (1 - double(apex));
  double w = 1;
  if (v <= o) w = o > 0 ? v / o : 1;
  else w = m > 0 ? u / m : 1;
  // The tilt factor is linear along the span and always 1 at its middle. With tilt 1.5 it runs
  // from 1.5 at v = 0 over 1 at v = h to 0.5 at v = 2h; tilt 1 leaves the heights unchanged. h
  // must not be 0, which both passes ensure by skipping spans without length.
  const double a = double(tilt) - (double(tilt) - 1) * v / h;
  // The negated test sends NaN to the end height as well, so it never reaches the index
  // computation below.
  if (!(w < 1)) return float(a * profile.endHeight);
  if (!(w > 0)) w = 0;
  // Takes the table entry at or below the position, without interpolation: length 2, step 0.25 and
  // w = 0.6 give 4.8, hence entry 4. A table without a step uses entry 0.
  const double index = profile.step > 0 ? std::trunc(double(profile.length) * w / profile.step) : 0;
  // The upper limit is applied while the index is still a double, because converting a double
  // beyond the int range is undefined.
  const int i = std::clamp(int(std::min(index, double(kProfileTableHeights - 1))), 0, kProfileTableHeights - 1);
  return float(a * profile.heights[i]);
}

namespace {

// Saturates instead of wrapping around. The callers have already rounded, so the conversion drops
// no fraction. Results stay above the two lowest 16-bit values.
int16_t MirrorCell(double units) {
  if (!(units > -32766)) return -32766;  // NaN too
  if (units > 32767) return 32767;
  return int16_t(units);
}

float MirrorFloatCell(double mm) {
  // A NaN passing through is dropped by the row pass, whose test value > cell is then false; the
  // column pass filters it out beforehand.
  return float(std::clamp(mm, double(kNoHeightFloat) + 0.001, -double(kNoHeightFloat)));  // NaN stays NaN
}

// A column pass's value (in cells of the grid): direction 2 the larger,
// direction 0 the geometric mean with a cell of 0 or more.
void MirrorColumnCell(uint8_t direction, int16_t& cell, double units) {
  // Rounded to whole cell units before the root is taken and once more after it: 2.4 units over a
  // cell of 8 become 2, then sqrt(2 x 8) = 4.
  const double e = std::nearbyint(units);
  if (direction == kMirrorColumns) {
    const int16_t value = MirrorCell(e);
    if (value > cell) cell = value;
  } else if (cell >= 0) {
    // A negative value counts as 0 here, so the root stays defined and the cell becomes 0. Cells
    // below 0 never get here and keep what the row pass left.
    cell = MirrorCell(std::nearbyint(std::sqrt(std::max(e, 0.0) * double(cell))));
  }
}

void MirrorColumnFloatCell(uint8_t direction, float& cell, double mm) {
  // An infinite or undefined height leaves the cell as it is.
  if (!std::isfinite(mm)) return;
  if (direction == kMirrorColumns) {
    const float value = MirrorFloatCell(mm);
    if (value > cell) cell = value;
  } else if (cell >= 0) {
    // The mean is taken in mm and not rounded to units: 2 mm over a cell of 8 mm gives 4 mm.
    cell = MirrorFloatCell(std::sqrt(std::max(mm, 0.0) * double(cell)));
  }
}

// The row pass: spans of the rows, the cell the larger of it and the value.
bool MirrorRowPass(uint8_t direction, bool show, TReliefGrid& g, const TProfileTable& profile, float tiltX,
                   float apexX, float lowerLimit, const std::vector<TVectorRecord>& records, int32_t count,
                   const TExtentsPair& box) {
  const TReliefHeader& h = g.header;
  int rowIndex = 0;
  // The scan object supplies the start and end of the run and is asked at each line, in the last
  // callback, whether to stop.
  const TReliefScan scan = BeginReliefScan(h, box, false);
  int screenRow = 0;
  const bool scanned = ScanContourCrossingSpans(
      h, records, count, scan.start, scan.end,
      [&](float y) {
        // Sets rowIndex for the spans that follow. The span callback has no row of its own to go
        // by and relies on this one having run first for the same y.
        SelectReliefRowIndexAtY(g, rowIndex, y);
        if (show) screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right, float low, float high) {
        const double half = (double(high) - low) / 2;
        // MirrorProfileValue divides by the half length, so spans of no length, or with NaN ends,
        // are left out.
        if (!(half > 0)) return;
        // The grid holds either 16-bit or float rows; empty 16-bit rows mean that the float rows
        // are in use.
        const bool floatCells = g.rows16.empty();
        assert(size_t(rowIndex) < (floatCells ? g.rowsFloat.size() : g.rows16.size()));
        for (int i = left; i <= right; ++i) {
          // The position is computed afresh from the column index. It may lie slightly outside the
          // span, which is why the distances below are taken as absolute values.
          const double x = double(h.originX) + double(i) * h.stepX;
          const float z = MirrorProfileValue(profile, std::fabs(x - low), std::fabs(x - high), half, apexX, tiltX);
          if (floatCells) {
            float& cell = g.rowsFloat[size_t(rowIndex)][size_t(i)];
            const float value = MirrorFloatCell(double(z) + lowerLimit);
            if (value > cell) cell = value;
            continue;
          }
          int16_t& cell = g.rows16[size_t(rowIndex)][size_t(i)];
          // The lower limit is in mm and must be added before the division by the Z unit: z = 1.25
          // with limit 0.5 and unit 0.25 gives cell 7.
          const int16_t value = MirrorCell(std::nearbyint((double(z) + lowerLimit) / h.zUnit));
          // Keeping the larger value makes the result independent of the order in which
          // overlapping spans arrive.
          if (value > cell) cell = value;
        }
        // With both directions the spans are not drawn here, as the column pass plots its own
        // cells.
        if (show && direction == kMirrorRows) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float y) { return scan.StopsAt(y); });
  EndGeneratorScan(scanned);
  // False keeps FillMirrorSurfaceIntoWork from starting the column pass on a row pass that did not
  // complete.
  return scanned && ErrorCode == 0;
}

// The column pass: spans of the columns; direction 2 the larger value,
// direction 0 the geometric mean with the row pass.
void MirrorColumnPass(uint8_t direction, bool show, TReliefGrid& g, const TProfileTable& profile, float tiltY,
                      float apexY, float lowerLimit, const std::vector<TVectorRecord>& records, int32_t count,
                      const TExtentsPair& box) {
  const TReliefHeader& h = g.header;
  // The steps are divisors below, and the last column and row serve as clamp limits, so a grid
  // without cells or with unusable steps is left alone.
  if (!(h.stepX > 0) || !(h.stepY > 0) || h.cellsPerRow == 0 || h.rows == 0) return;
  std::vector<TCrossingEntry> entries(kCrossingEntries);
  const float shift = h.stepX * kScanShiftPerRow;
  // The scan starts on a grid column at the box's right edge, so that the steps to the left fall
  // on grid columns too.
  const float first = SnapXToGridColumn(h, box.maxCorner.x);
  const float last = box.minCorner.x - kMirrorColumnEndMargin;
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, first, last);
  const int lastColumn = int(h.cellsPerRow) - 1, lastRow = int(h.rows) - 1;
  // A ceiling that ends the loop even if x stops advancing in float. From 10 down to just below 0
  // in steps of 0.5 it allows 20 + 2 = 22 columns, where 21 are needed; the test on x normally
  // ends the loop first.
  const int64_t columns = std::min<int64_t>(int64_t(h.cellsPerRow) + 2,
                                            int64_t(std::floor((double(first) - last) / h.stepX)) + 2);
  bool scanned = true;
  for (int64_t k = 0; k < columns; ++k) {
    // Computed from k each time, so that rounding errors do not add up across the columns.
    const float x = float(double(first) - double(k) * h.stepX);
    if (!(x >= last)) break;
    int16_t n = 0;
    // The error flag is cleared around the call so that an earlier value is not taken for an
    // overflow of this column; the earlier value is put back afterwards.
    const int16_t quiet = QuietFileError;
    QuietFileError = 0;
    ListColumnCrossings(records.data(), count, entries.data(), x, shift, n);
    const bool overflow = QuietFileError != 0;
    QuietFileError = quiet;
    if (overflow) {
      scanned = false;
      break;
    }
    // The scan may reach slightly beyond the grid; the clamp keeps the column index valid there.
    const int column = std::clamp(RoundCellIndex((double(x) - h.originX) / h.stepX), 0, lastColumn);
    // Takes the crossings in pairs from the largest down: 9, 2, 7, 4 give the spans 7 to 9 and 2
    // to 4. A single crossing left over ends the loop without a span.
    for (;;) {
      int16_t a = 0, b = 0;
      FindLargestCrossingIndex(entries.data(), n, a);
      if (a >= n) break;
      // Marks the crossing as used, so that the next search finds the one below it. Without this
      // the loop would not advance.
      entries[size_t(a)].available = 0;
      FindLargestCrossingIndex(entries.data(), n, b);
      if (b >= n) break;
      entries[size_t(b)].available = 0;
      const double high = entries[size_t(a)].value, low = entries[size_t(b)].value;
      const double half = (high - low) / 2;
      // Both crossings are already used up here, so skipping an empty span still moves on to the
      // next pair.
      if (!(half > 0)) continue;
      // The span is cut to the grid's rows. If it lies wholly outside, r1 exceeds r2 and nothing
      // is written.
      const int r1 = std::max(RoundCellIndex((low - h.originY) / h.stepY), 0);
      const int r2 = std::min(RoundCellIndex((high - h.originY) / h.stepY), lastRow);
      for (int r = r1; r <= r2; ++r) {
        const double y = double(h.originY) + double(r) * h.stepY;
        const float z = MirrorProfileValue(profile, std::fabs(y - low), std::fabs(y - high), half, apexY, tiltY);
        if (g.rows16.empty()) {
          MirrorColumnFloatCell(direction, g.rowsFloat[size_t(r)][size_t(column)], double(z) + lowerLimit);
        } else {
          MirrorColumnCell(direction, g.rows16[size_t(r)][size_t(column)], (double(z) + lowerLimit) / h.zUnit);
        }
        if (show) PlotReliefPixel(WorldXToScreenColumn(x), WorldYToScreenRow(float(y)));
      }
    }
    // Stopping here leaves scanned true, as that flag turns false only for too many crossings.
    if (GeneratorScanStopsAt(factor, progressStart, x)) break;
  }
  EndGeneratorScan(scanned);
}

}  // namespace

void FillMirrorSurfaceIntoWork(uint8_t direction, bool show, TReliefGrid& g, const TProfileTable& profile,
                               float tiltY, float tiltX, float apexY, float apexX, float lowerLimit,
                               const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box) {
  // The rows must come first: for direction 0 the column pass forms the mean with what the row
  // pass wrote. A direction above 2 is treated like 0 in the cells. Note that the Y values precede
  // the X values in the parameters.
  if (!g.HasRows()) return;
  // Keeps the passes within the records held, even if the caller's count is negative or too large.
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  if (direction != kMirrorColumns &&
      !MirrorRowPass(direction, show, g, profile, tiltX, apexX, lowerLimit, records, count, box))
    return;
  if (direction != kMirrorRows)
    MirrorColumnPass(direction, show, g, profile, tiltY, apexY, lowerLimit, records, count, box);
}

namespace {

// The profile travels through a scratch file that the dialog's preview writes as well. Writing it
// anew before each load makes sure the table matches p and not the last preview.
std::unique_ptr<TProfileTable> MirrorProfile(const TMirrorSurfaceParams& p) {
  WriteStandardProfileToScratch(p.kind, p.height, p.flatRun);
  auto profile = std::make_unique<TProfileTable>();
  LoadProfileTable(kRectangleRestName, profile->heights, profile->length, profile->step, profile->endHeight);
  return profile;
}

void FillMirrorSurfaceFromStore(const TMirrorSurfaceParams& p, bool show, TReliefGrid& g,
                                const TProfileTable& profile) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  ConvertType12ToType10(records.data(), count);
  // Keeps both sides of the apex longer than 0: at the limit 0.99 the shorter side is still 0.01
  // of the half span. Stored values arrive here unchecked.
  const float apexX = std::clamp(p.apexX, -kMirrorApexLimit, kMirrorApexLimit);
  const float apexY = std::clamp(p.apexY, -kMirrorApexLimit, kMirrorApexLimit);
  // After a failed load the grid stays as it was opened.
  if (ErrorCode == 0)
    FillMirrorSurfaceIntoWork(p.direction, show, g, profile, p.tiltY, p.tiltX, apexY, apexX, p.lowerLimit, records,
                              count, box);
}

}  // namespace

// Works on a separate blank grid, so the work relief is not changed until the commit at the end.
// An error on the way frees the rows and leaves the relief as it was.
void ComputeFloatMirrorSurface(const TMirrorSurfaceParams& p, bool show) {
  const std::unique_ptr<TProfileTable> profile = MirrorProfile(p);
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) {
    ErrorCode = 1;
    return;
  }
  FillMirrorSurfaceFromStore(p, show, g, *profile);
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 0, p.mode);
}

// The 16-bit way uses the shared work buffer and hands it to CloseReliefWorkBuffer with the mode
// once the fill returns, also when the fill ended early. A float relief takes the other function
// before anything is opened.
void ComputeMirrorSurface(const TMirrorSurfaceParams& p, bool show) {
  if (FloatReliefMode) {
    ComputeFloatMirrorSurface(p, show);
    return;
  }
  const std::unique_ptr<TProfileTable> profile = MirrorProfile(p);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  FillMirrorSurfaceFromStore(p, show, g, *profile);
  CloseReliefWorkBuffer(g, 0, p.mode);
}

// --- the dialog ---------------------------------------------------------------------------------------

uint8_t NextMirrorKind(uint8_t kind) {
  switch (kind) {
    case 2: return 4;
    case 4: return 5;
    case 5: return 2;
    // No case returns 0, so the flat shape cannot be chosen again here once it has been left.
    default: return 2;  // a stored kind outside the cycle moves on to the radius
  }
}

namespace {

// Returns null for a kind without a caption, such as a stored 3; the dialog then shows an empty
// row.
const TMirrorKindCaption* MirrorKindCaption(uint8_t kind) {
  for (const TMirrorKindCaption& k : kMirrorKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

TPointRecord MirrorApexPoint(const TMirrorSurfaceDialog& d) {
  const TExtentsPair& b = d.box;
  const float x = (b.minCorner.x + b.maxCorner.x) / 2 + d.params.apexX * (b.maxCorner.x - b.minCorner.x) / 2;
  const float y = (b.minCorner.y + b.maxCorner.y) / 2 + d.params.apexY * (b.maxCorner.y - b.minCorner.y) / 2;
  return TPointRecord{kRecLinePoint, x, y};
}

void DrawMirrorApex(const TMirrorSurfaceDialog& d) {
  // Uses marker slot 0, the same one that MirrorCloseDialog and AskMirrorApex restore; the numbers
  // must agree.
  DrawNumberedPointMarker(MirrorApexPoint(d), kMirrorMarkerColour, 0, kPointMarkerNoHeight);
}

// Depends on kind, height and flat run alone, so MirrorRow redraws it just after changes to these
// three.
void ShowMirrorPreview(TGeneratorRun& run, const TMirrorSurfaceDialog& d) {
  WriteStandardProfileToScratch(d.params.kind, d.params.height, d.params.flatRun);
  ShowProfileCurvePreview(kRectangleRestName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
}

// Starts from fresh defaults, so nothing remains of an earlier dialog. Contours of mixed turning
// direction bring a warning for a new operation but do not stop it.
void MirrorInitialValues(TGeneratorRun& run, TMirrorSurfaceDialog& d, bool stored) {
  d = TMirrorSurfaceDialog{};
  if (stored) {
    ReadMirrorSurfaceParams(run.objectNumber, d.params);
  } else if (!AreContourTurnsUniform(kVectorStoreName)) {
    ShowTitledMessage(GetMessageText(kMsgMirrorWarning, -39) + "\r\n" + GetMessageText(kMsgMirrorMixedTurns, -39));
  }
  // Hands the mode to the frame's run, from which ParamsOfRun supplies the values for computing
  // and recording.
  run.mode = d.params.mode;
}

void MirrorOpenDialog(TGeneratorRun& run, TMirrorSurfaceDialog& d, bool) {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  // The box must be known before the marker is drawn, since MirrorApexPoint places the apex within
  // it.
  LoadVectorStoreWithBounds(records, d.box, count);
  ShowMirrorPreview(run, d);
  DrawMirrorApex(d);
}

void MirrorCloseDialog(TGeneratorRun&, TMirrorSurfaceDialog&) { RestorePointMarkerBackground(0); }

void MirrorRows(const TGeneratorRun&, const TMirrorSurfaceDialog& d, TPopupList& list) {
  const TMirrorSurfaceParams& p = d.params;
  auto value = [](float v) { return " " + FormatParamNumberFixed(v); };
  const std::string tilt = GetMessageText(kMsgMirrorTilt, -39), apex = GetMessageText(kMsgMirrorApex, -39);
  SetGeneratorRow(list, kMirrorHeightRow, GetMessageText(kMsgMirrorHeight, -39) + value(p.height), "RelSpiegRad");
  SetGeneratorRow(list, kMirrorFlatRow, GetMessageText(kMsgMirrorFlatRun, -39) + value(p.flatRun), "RelSpiegFla");
  const TMirrorKindCaption* kind = MirrorKindCaption(p.kind);
  SetGeneratorRow(list, kMirrorKindRow, kind != nullptr ? GetMessageText(kind->message, -39) : std::string(),
                  kind != nullptr ? kind->key : "");
  SetGeneratorRow(list, kMirrorApexXRow, apex + " X" + value(p.apexX), "PPosEingabe");
  SetGeneratorRow(list, kMirrorApexYRow, apex + " Y" + value(p.apexY), "PPosEingabe");
  SetGeneratorRow(list, kMirrorTiltXRow, tilt + " X" + value(p.tiltX), "RelSpiegSkal");
  SetGeneratorRow(list, kMirrorTiltYRow, tilt + " Y" + value(p.tiltY), "RelSpiegSkal");
  // A stored direction can be any byte up to 255, so it is checked before it selects one of the
  // three labels.
  const std::string direction = p.direction <= kMirrorColumns ? kMirrorDirectionLabels[p.direction] : "";
  SetGeneratorRow(list, kMirrorDirectionRow, GetMessageText(kMsgMirrorDirection, -39) + direction, "RelSpiegSchn");
  SetGeneratorRow(list, kMirrorLowerRow, GetMessageText(kMsgMirrorLower, -39) + value(p.lowerLimit), "GrenzeUnten");
}

// The value is brought into range both before the popup and after it; one that is not finite
// becomes the lower limit.
void AskMirrorValue(int16_t message, const char* axis, float& value, float low, float high) {
  uint8_t exitCode = 0;
  float v = std::clamp(std::isfinite(value) ? value : low, low, high);
  AskSpinValue(GetMessageText(message, -39) + axis, GeneratorRowTextRow(MirrorSurfaceKind, kMirrorValueRow), v, low,
               high, kMirrorSpinStep, exitCode);
  value = std::isfinite(v) ? std::clamp(v, low, high) : low;
}

// The apex value in a spin popup; the marker follows every value shown and
// comes back with the old value on a cancel.
void AskMirrorApex(TMirrorSurfaceDialog& d, bool alongX) {
  float& apex = alongX ? d.params.apexX : d.params.apexY;
  const auto moveMarker = [&](float v) {
    // The old marker has to be removed before the apex changes and the new one is drawn, or it
    // would stay on the screen.
    RestorePointMarkerBackground(0);
    // Writes straight into the dialog's parameters while the popup is still open, so they follow
    // the value on display.
    apex = std::isfinite(v) ? std::clamp(v, -kMirrorApexLimit, kMirrorApexLimit) : 0.0f;
    DrawMirrorApex(d);
  };
  TSpinValue spin;
  spin.value = std::isfinite(apex) ? std::clamp(apex, -kMirrorApexLimit, kMirrorApexLimit) : 0.0f;
  spin.min = -kMirrorApexLimit;
  spin.max = kMirrorApexLimit;
  spin.step = kMirrorSpinStep;
  spin.decimals = 3;
  ShowArrowCursor();
  const float taken =
      RunLiveSpinValuePopup(spin, GetMessageText(kMsgMirrorApex, -39) + (alongX ? " X" : " Y"), MaxX / 8,
                            GeneratorRowTextRow(MirrorSurfaceKind, kMirrorValueRow), true, moveMarker);
  // Applies the popup's result once more, so that the stored apex and the marker agree with it
  // however the popup ended.
  moveMarker(taken);
}

void MirrorRow(TGeneratorRun& run, TMirrorSurfaceDialog& d, int row) {
  TMirrorSurfaceParams& p = d.params;
  const int textRow = GeneratorRowTextRow(MirrorSurfaceKind, kMirrorValueRow);
  switch (row) {
    case kMirrorHeightRow:
      InputValueOrPickHeight(GetMessageText(kMsgMirrorHeight, -39), p.height, textRow, 0);
      ShowMirrorPreview(run, d);
      break;
    case kMirrorFlatRow:
      AskMirrorValue(kMsgMirrorFlatRun, "", p.flatRun, 0, kMirrorFlatRunMax);
      ShowMirrorPreview(run, d);
      break;
    case kMirrorKindRow:
      p.kind = NextMirrorKind(p.kind);
      ShowMirrorPreview(run, d);
      break;
    case kMirrorApexXRow:
    case kMirrorApexYRow:
      AskMirrorApex(d, row == kMirrorApexXRow);
      break;
    case kMirrorTiltXRow: AskMirrorValue(kMsgMirrorTilt, " X", p.tiltX, 0, kMirrorTiltMax); break;
    case kMirrorTiltYRow: AskMirrorValue(kMsgMirrorTilt, " Y", p.tiltY, 0, kMirrorTiltMax); break;
    // Cycles 0, 1, 2 and back to 0; a stored direction above 2 also goes to 0.
    case kMirrorDirectionRow: p.direction = uint8_t(p.direction >= kMirrorColumns ? 0 : p.direction + 1); break;
    case kMirrorLowerRow:
      InputValueOrPickHeight(GetMessageText(kMsgMirrorLower, -39), p.lowerLimit, textRow, 0);
      // Written as a negated test so that NaN becomes 0 as well as negative values.
      if (!(p.lowerLimit >= 0)) p.lowerLimit = 0;
      break;
    default: break;
  }
}

void MirrorCompute(TGeneratorRun& run, TMirrorSurfaceDialog& d) {
  // Computes with drawing on, while a replay runs the same computation with it off.
  ComputeMirrorSurface(ParamsOfRun(run, d.params), true);
}

bool MirrorRecord(TGeneratorRun& run, TMirrorSurfaceDialog& d) {
  return WriteMirrorSurfaceParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

}  // namespace

const TGeneratorKind MirrorSurfaceKind = {kMsgMirrorTitle, "RelSpiegSchn", kMirrorModeFlags, 0, kClassClosed, true,
                                          kGeneratorPopupBelowPanel};
const TGeneratorSteps<TMirrorSurfaceDialog> MirrorSurfaceSteps = {
    MirrorInitialValues, MirrorRows, MirrorRow,        AcceptGeneratorOk, MirrorCompute,
    MirrorRecord,        nullptr,    MirrorOpenDialog, nullptr,           MirrorCloseDialog};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateMirrorSurfaceRelief(uint8_t entry) { RunReliefGenerator(MirrorSurfaceKind, MirrorSurfaceSteps, entry); }

void ReplayMirrorSurfaceOperation(int32_t n) {
  TMirrorSurfaceParams params;
  ReadMirrorSurfaceParams(n, params);
  ReplayGeneratorOperation(n, params.mode, [&] {
    // The stored line is read without a range check, so the rule that the dialog applies on input
    // is repeated here before computing.
    if (!(params.lowerLimit >= 0)) params.lowerLimit = 0;
    ComputeMirrorSurface(params, false);
  });
}
