// The scattered shapes texture.
// Sections: placement; stamping; the dialog; the entry.
#include "relief/textures/scattered_caps.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_random.h"
#include "frame/progress_bar.h"
#include "model/record_stream.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"

// --- placement -------------------------------------------------------------------------------------

namespace {

constexpr uint8_t kShapeAxesType = kRecSplinePoint;  // type 18: a shape's semi-axes and angle
// With an extent of 10 the shift handed to the line crossing search is 0.5.
constexpr float kCapsRetryParts = 20;     // the crossing retry: E / 20
// The cap formula cuts a ball of radius b at b - height, so the height has to stay below both
// semi-axes. With b = 1 a height of 1.5 becomes 0.9998, nearly a full half ball.
constexpr double kCapsHeightCut = 0.0001;  // a height this close to a semi-axis is cut
constexpr double kCapsHeightKept = 0.0002;  // to this far below it

// The shape list written through a buffer of kShapeListBlockRecords.
struct TShapeListWriter {
  // Nothing flushes on destruction: the owner has to call Flush after the last Append, or the last
  // partial block is lost.
  std::vector<TVectorRecord> buffer;
  bool ok = true;
  void Append(uint8_t type, float x, float y, float z) {
    buffer.push_back(TVectorRecord{type, x, y, z});
    if (buffer.size() >= size_t(kShapeListBlockRecords)) Flush();
  }
  void Flush() {
    // The first failed write latches ok to false and no later block is written. The buffer is
    // emptied all the same, so it never grows past one block.
    if (ok && !buffer.empty()) ok = WriteVectorRecords(kShapeListName, buffer.data(), buffer.size(), true);
    buffer.clear();
  }
};

// The area within which a cap can touch the relief.
struct TCapsReach {
  // In relief coordinates; PlaceScatteredShapes sets it to the relief's rectangle widened by one
  // extent on each side.
  double left, right, bottom, top;
};

// Places the shapes of one span between two crossings. Centres start half an extent inside the
// left end and stop before half an extent from the right, so a span no wider than the extent gets
// none. A span from 0 to 10 with extent 2 and step 0.5 gives x = 1, 1.5 .. 8.5, 16 places. Each
// place is then shifted by up to half an extent in x and y.
void PlaceShapesInSpan(const TScatteredCapsParams& p, double y, double left, double right, double step,
                       const TCapsReach& reach, TShapeListWriter& out) {
  const double e = p.extent, range = double(p.maxHeight) - p.minHeight;
  double x = left + e / 2;
  // A span reaching far beyond the relief starts where its caps can touch it.
  if (x < reach.left) x += std::floor((reach.left - x) / step) * step;
  const double end = std::min(right - e / 2, reach.right);
  for (; x < end; x += step) {
    const double dx = (NextRandomReal() - 0.5) * e;
    const double dy = (NextRandomReal() - 0.5) * e;
    const double h = NextRandomReal() * range + p.minHeight;
    const double a = NextRandomReal() * 0.5 * e;
    double b = a, t = 0;
    // The round kind keeps b equal to a. The extra draws are taken only for the kinds that need
    // them, so the kind also changes how many random numbers a place uses: four, five or six.
    if (p.kind == kCapsElliptic || p.kind == kCapsTurned) b = a - NextRandomReal() * 0.25 * e;
    if (p.kind == kCapsTurned) t = NextRandomReal() * 2 * M_PI;
    // Tested after all the draws of this place, so a dropped shape does not shift the draws of the
    // next ones. Written as negations so that a NaN is dropped too.
    if (!(h > 0) || !(a > 0.01)) continue;
    // Each shape is three records in this fixed order: the centre, the height in z, then the
    // semi-axes and the angle in x, y and z. TShapeStamper counts on this order, not on the types
    // alone.
    out.Append(kRecContourStart, float(x + dx), float(y + dy), 0);
    out.Append(kRecLinePoint, float(x + dx), float(y + dy), float(h));
    out.Append(kShapeAxesType, float(a), float(b), float(t));
  }
}

}  // namespace

// Rewrites the shape list from the contours in the vector store. The list is emptied first, so an
// early return leaves it empty: false for unusable steps, true when there is no contour or no
// relief. Esc sets ErrorCode to 1 but keeps the shapes placed so far; the result then still tells
// only whether the writing worked.
bool PlaceScatteredShapes(const TScatteredCapsParams& p) {
  ErrorCode = 0;
  CreateEmptyFile(kShapeListName);
  // The spacing grows with the density value: extent 2 and density 5 give rows 1 apart and places
  // 0.5 apart, density 10 doubles both.
  const double rowStep = double(p.extent) * p.density / 10, columnStep = double(p.extent) * p.density / 20;
  // A column step of zero would keep the loop over a span from ever ending, and the row step is a
  // divisor below.
  if (!(rowStep > 0) || !(columnStep > 0) || !std::isfinite(rowStep) || !std::isfinite(columnStep)) return false;
  TStorePaths store = LoadVectorStorePaths();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (store.count < 2 || h.rows == 0 || h.cellsPerRow == 0) return true;
  // Shapes whose cap cannot reach the relief are not placed: a contour far
  // beyond it (or a hostile one) must not place shapes without end.
  const double e = p.extent;
  // One extent is enough of a margin: the random shift moves a centre by at most half an extent
  // and a semi-axis is at most half an extent long.
  TCapsReach reach{double(h.originX) - e, double(h.originX) + double(h.cellsPerRow) * h.stepX + e,
                   double(h.originY) - e, double(h.originY) + double(h.rows) * h.stepY + e};
  // The lines keep half an extent away from the box's top and bottom. In a box lower than the
  // extent y0 falls below y1, the line count turns negative and nothing is placed.
  const double y0 = std::min(double(store.box.maxCorner.y) - e / 2.0, reach.top);
  const double y1 = std::max(double(store.box.minCorner.y) + e / 2.0, reach.bottom);
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, float(y0), float(y1));
  // Every placement gives different shapes. The list is therefore stored with the operation, and a
  // replay stamps it instead of placing again.
  SeedProgramRandomFromClock();
  std::vector<TCrossingEntry> crossings(kCrossingEntries);
  TShapeListWriter out;
  const float shift = p.extent / kCapsRetryParts;
  // The lines counted, not stepped in floats: a step below a float's
  // resolution at y would never end.
  const double lines = std::floor((y0 - y1) / rowStep);
  // Both ends count: from y0 = 9 to y1 = 1 with a row step of 1, k runs from 0 to 8, nine lines.
  for (double k = 0; k <= lines; ++k) {
    const double y = y0 - k * rowStep;
    int32_t n = 0;
    IntersectRowLineWithContour(store.records.data(), store.count, crossings.data(), float(y), shift, n);
    // Keeps the searches below inside the crossings array whatever count comes back.
    n = std::clamp<int32_t>(n, 0, kCrossingEntries);
    // Takes the crossings in pairs from the largest x down and marks each as used. Crossings at 1,
    // 4, 6 and 9 give the spans 6 to 9 and 1 to 4, so the hole between 4 and 6 stays empty. A
    // single crossing left over gives no span.
    for (;;) {
      int32_t right = 0, left = 0;
      FindLargestCrossing(crossings.data(), n, right);
      if (right >= n) break;
      crossings[size_t(right)].available = 0;
      FindLargestCrossing(crossings.data(), n, left);
      if (left >= n) break;
      crossings[size_t(left)].available = 0;
      PlaceShapesInSpan(p, y, crossings[size_t(left)].value, crossings[size_t(right)].value, columnStep, reach, out);
    }
    StepGeneratorProgress(factor, progressStart, float(y));
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      break;
    }
  }
  // Writes the last partial block, also after Esc; it has to come before ok is returned.
  out.Flush();
  ClearProgressBox();
  return out.ok;
}

// --- stamping --------------------------------------------------------------------------------------

void RotateOffsetByAngle(double dx, double dy, double t, double& u, double& v) {
  // Gives the offset in axes turned by t, by way of polar coordinates. An offset of (0, 2) with t
  // = 90 degrees becomes u = 2, v = 0.
  const double rho = std::sqrt(dx * dx + dy * dy);
  double phi = 0;
  // The case dx = 0 avoids the division. atan covers only the right half plane, so half a turn is
  // added for a negative dx. At the centre itself the angle does not matter, since rho is 0.
  if (dx == 0) phi = dy > 0 ? M_PI / 2 : -M_PI / 2;
  else phi = std::atan(dy / dx) + (dx < 0 ? M_PI : 0);
  u = rho * std::cos(phi - t);
  v = rho * std::sin(phi - t);
}

// Raises the cells under one cap to the cap's surface. The offset along a is scaled by b / a,
// which turns the ellipse into a circle, and the surface is a ball of radius b sunk by b - height.
// With b = 2 and height 0.5 the centre gives 2 - 1.5 = 0.5, and the cap ends about 1.32 from it,
// so a flat cap covers less than its semi-axes. Note the parameter order: angle, b, a, height.
void StampEllipticCap(TReliefGrid& g, int& rowIndex, float cx, float cy, bool echo, float t, float b, float a,
                      float h) {
  const TReliefHeader& hd = g.header;
  double height = h;
  if (height > a - kCapsHeightCut) height = a - kCapsHeightKept;
  if (height > b - kCapsHeightCut) height = b - kCapsHeightKept;
  const double big = std::max(a, b);
  // These tests must come before the row and column counts, where a NaN or infinite value would be
  // converted to an integer.
  if (!std::isfinite(big) || !std::isfinite(height) || !std::isfinite(t) || !(a != 0) || !(b != 0)) return;
  if (!(hd.stepX > 0) || !(hd.stepY > 0) || hd.cellsPerRow == 0 || hd.rows == 0) return;
  double yEnd = double(cy) - big - kCapsHeightCut;
  if (yEnd < hd.originY) yEnd = hd.originY;
  if (yEnd > double(hd.originY) + double(hd.rows) * hd.stepY) return;
  const double xFirst = SnapXToGridColumn(hd, float(cx - big)), xLast = SnapXToGridColumn(hd, float(cx + big));
  const double yTop = SnapYToGridRow(hd, float(cy + big));
  const double zUnit = hd.zUnit;
  // The 1e-6 keeps the last row when the division falls just short of a whole number: 19.9999999
  // still counts as 20 steps, 21 rows. The grid's row count is the upper bound.
  const int64_t rows = std::min<int64_t>(int64_t(std::floor((yTop - yEnd) / hd.stepY + 1e-6)) + 1, hd.rows);
  const int64_t columns = std::min<int64_t>(int64_t(std::floor((xLast - xFirst) / hd.stepX + 1e-6)) + 1, hd.cellsPerRow);
  for (int64_t k = 0; k < rows; ++k) {
    const double y = yTop - double(k) * hd.stepY;
    SelectReliefRowIndexAtY(g, rowIndex, float(y));
    // The cast turns a negative index into a huge one, so this one test covers both ends.
    if (size_t(rowIndex) >= g.rows16.size()) continue;
    int16_t* row = g.rows16[size_t(rowIndex)].data();
    const double dy = y - cy;
    const int screenRow = WorldYToScreenRow(float(y));
    for (int64_t m = 0; m < columns; ++m) {
      const double x = xFirst + double(m) * hd.stepX;
      double u = 0, v = 0;
      RotateOffsetByAngle(x - cx, dy, t, u, v);
      const double w = (u * b / a) * (u * b / a) + v * v;
      // Also keeps the root below from getting a negative argument.
      if (!(w < double(b) * b)) continue;
      const double z = std::sqrt(double(b) * b - w) - (b - height);
      if (!(z > 0)) continue;
      int column = RoundCellIndex((x - hd.originX) / hd.stepX);
      if (column < 0) column = 0;
      // The columns rise with m, so the rest of the row lies outside too.
      if (column >= int(hd.cellsPerRow)) break;
      const double cell = FastNearbyInt(z / zUnit);
      const int16_t value = int16_t(std::clamp(cell, -32766.0, 32767.0));
      // Overlapping caps keep the higher surface and do not add up, so the order of the shapes
      // does not change the result.
      if (row[column] < value) row[column] = value;
      if (echo) PlotReliefPixel(WorldXToScreenColumn(float(x)), screenRow);
    }
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      return;
    }
  }
}

namespace {

// The caps of a shape list's records into the open work buffer g: a start
// gives the centre, the first following record of type 10 or 18 the height,
// the second the semi-axes and the angle. Esc in a cap ends that cap; the
// error it left comes back (every cap is still stamped).
struct TShapeStamper {
  // The state is carried from record to record, so a shape may lie across two blocks of the list.
  // Further points after the second one of a shape are ignored until the next start.
  TReliefGrid& g;
  int& rowIndex;
  bool echo;
  float cx = 0, cy = 0, h = 0;
  int counter = 0;
  int16_t stampError = 0;
  void Take(const TVectorRecord& r) {
    if (r.type == kRecContourStart) {
      cx = r.x;
      cy = r.y;
      counter = 1;
      return;
    }
    if (r.type != kRecLinePoint && r.type != kShapeAxesType) return;
    if (counter == 1) h = r.z;
    if (counter == 2) {
      StampEllipticCap(g, rowIndex, cx, cy, echo, r.z, r.y, r.x, h);
      if (ErrorCode != 0) stampError = ErrorCode;
      ErrorCode = 0;
    }
    ++counter;
  }
};

}  // namespace

// Stamps the stored list into the work buffer and closes that buffer with the combination mode. It
// draws no random numbers, so the same list gives the same caps each time. If the list cannot be
// opened no cap is stamped, but the buffer is still closed with the mode.
void StampScatteredShapes(uint8_t mode, bool echo) {
  ErrorCode = 0;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  TShapeStamper stamper{g, rowIndex, echo};
  TFileRec list;
  AssignFileChecked(list, kShapeListName);
  ResetFileChecked(list, kVectorRecordSize, 0);
  if (list.state >= plat::kFileInput) {
    TRecordFileReader reader;
    StartRecordFileReader(reader, list, kVectorRecordSize, kShapeListBlockRecords, ReadBlockCheckedCall);
    TVectorRecord r;
    while (GetRecord(reader, &r)) stamper.Take(r);
    CloseFileChecked(list);
  }
  // Take resets ErrorCode after each cap, so the remembered error is put back here, before the
  // work buffer is closed.
  ErrorCode = stamper.stampError;
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), mode);
}

// --- the line and the stored shape list --------------------------------------------------------------

namespace {

// Reading and writing share this table, so its order is the order of the values in the parameter
// line. Moving an entry would misread the lines already stored.
std::array<TParamSlot, 7> CapsSlots(TScatteredCapsParams& p) {
  return WithThreeDecimals<7>({RealSlot(p.minHeight), RealSlot(p.maxHeight), RealSlot(p.extent),
                               RealSlot(p.density), RealSlot(p.lowerLimit), ByteSlot(p.kind), ModeSlot(p.mode)});
}

}  // namespace

bool WriteScatteredCapsParams(const std::string& vectorFile, const TScatteredCapsParams& p) {
  // The slots refer to fields that can be written, so a copy stands in for the const parameter.
  TScatteredCapsParams copy = p;
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindScatteredCaps), CapsSlots(copy));
}

void ReadScatteredCapsParams(int32_t n, TScatteredCapsParams& p) {
  // Starts from the defaults, so a value the line does not supply keeps its default.
  p = TScatteredCapsParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindScatteredCaps), CapsSlots(p));
  // An unknown kind becomes the turned one, in line with the fallback in GetShapeKindName.
  if (p.kind < kCapsRound || p.kind > kCapsTurned) p.kind = kCapsTurned;
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

constexpr size_t kCapsCaptionChars = 20;
constexpr int16_t kMsgCapsHeight = 1016, kMsgCapsDensity = 2140, kMsgCapsLower = 1969;
constexpr float kCapsExtentMin = 0.01f, kCapsExtentMax = 100, kCapsDensityMin = 1, kCapsDensityMax = 100;

std::string CapsText(int16_t message) { return GetMessageText(message, -39).substr(0, kCapsCaptionChars); }

void CapsInitialValues(TGeneratorRun& run, TScatteredCapsParams& p, bool stored) {
  p = TScatteredCapsParams{};
  if (stored) ReadScatteredCapsParams(run.objectNumber, p);
  // During the dialog the mode lives in run; CapsRecord copies it back into p before the line is
  // written.
  run.mode = p.mode;
}

void CapsRows(const TGeneratorRun&, const TScatteredCapsParams& p, TPopupList& list) {
  SetGeneratorRow(list, kCapsMinRow, "Min" + CapsText(kMsgCapsHeight) + " " + FormatThreeDecimals(p.minHeight),
                  "StreuHoehe");
  SetGeneratorRow(list, kCapsMaxRow, "Max" + CapsText(kMsgCapsHeight) + " " + FormatThreeDecimals(p.maxHeight),
                  "StreuHoehe");
  SetGeneratorRow(list, kCapsExtentRow, "Ausdehnung " + FormatThreeDecimals(p.extent), "");
  SetGeneratorRow(list, kCapsDensityRow, CapsText(kMsgCapsDensity) + " " + FormatThreeDecimals(p.density),
                  "StreuDichte");
  SetGeneratorRow(list, kCapsLowerRow, CapsText(kMsgCapsLower) + " " + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
  SetGeneratorRow(list, kCapsKindRow, GetShapeKindName(p.kind), "");
}

void CapsRow(TGeneratorRun&, TScatteredCapsParams& p, int row) {
  const int textRow = GeneratorRowTextRow(ScatteredCapsKind, 6);
  uint8_t exit = 0;
  switch (row) {
    case kCapsMinRow: InputValueOrPickHeight(GetMessageText(kMsgCapsHeight, -39), p.minHeight, textRow, 0); break;
    case kCapsMaxRow: InputValueOrPickHeight(GetMessageText(kMsgCapsHeight, -39), p.maxHeight, textRow, 0); break;
    case kCapsExtentRow:
      AskSpinValue(GetMessageText(kMsgCapsExtent, -39), textRow, p.extent, kCapsExtentMin, kCapsExtentMax, 1, exit);
      break;
    case kCapsDensityRow:
      AskSpinValue(GetMessageText(kMsgCapsDensity, -39), textRow, p.density, kCapsDensityMin, kCapsDensityMax, 1,
                   exit);
      break;
    case kCapsLowerRow: InputValueOrPickHeight(GetMessageText(kMsgCapsLower, -39), p.lowerLimit, textRow, 0); break;
    // Each activation moves one kind on: round, elliptic, turned, then round again.
    case kCapsKindRow: p.kind = int16_t(p.kind == kCapsRound ? kCapsElliptic : p.kind == kCapsElliptic ? kCapsTurned : kCapsRound); break;
    default: break;
  }
}

// Uses run.mode, because p.mode still holds the initial value until CapsRecord runs.
void CapsCompute(TGeneratorRun& run, TScatteredCapsParams& p) {
  PlaceScatteredShapes(p);
  StampScatteredShapes(run.mode, false);
}

// The mode and the lower limit are left out because PlaceScatteredShapes reads neither: changing
// only these keeps the caps where they are. A new field that the placement reads has to be added
// here.
bool PlacedAlike(const TScatteredCapsParams& a, const TScatteredCapsParams& b) {
  return a.minHeight == b.minHeight && a.maxHeight == b.maxHeight && a.extent == b.extent && a.density == b.density &&
         a.kind == b.kind;
}

// The shape list follows the contours into the list file, behind the
// second-part marker; an edit that changes how the caps are placed places
// them anew from the contours (the replay then stamps the new ones).
bool CapsRecord(TGeneratorRun& run, TScatteredCapsParams& p) {
  if (run.editing) {
    TScatteredCapsParams stored;
    ReadScatteredCapsParams(run.objectNumber, stored);
    // A list that is missing or empty is placed anew even when the parameters are unchanged.
    if (!PlacedAlike(stored, p) || GetFileByteSize(kShapeListName) <= 0) {
      PlaceScatteredShapes(p);
      // An Esc during this placement must not remain as an error for the steps that follow.
      ErrorCode = 0;
    }
  }
  // SplitVectorFileAtMarker undoes this when the operation is edited or replayed.
  AppendVectorFileAsContour(kVectorStoreName, kShapeListName);
  p.mode = run.mode;
  return WriteScatteredCapsParams(kVectorStoreName, p);
}

// An edited operation goes back into the list with its shape list.
void CapsAfterStore(TGeneratorRun& run, TScatteredCapsParams&, bool kept) {
  if (run.editing && kept) ReplaceListObjectWithEditedStore();
}

}  // namespace

const char* GetShapeKindName(int16_t kind) {
  switch (kind) {
    case kCapsRound: return "Rund";
    case kCapsElliptic: return "Ellipse";
    default: return "gedreht";
  }
}

const TGeneratorKind ScatteredCapsKind = {kMsgCapsTitle, "RelSand",    kCapsModeRows,           0,
                                          kClassClosed,  false,        kGeneratorPopupBelowPanel};
const TGeneratorSteps<TScatteredCapsParams> ScatteredCapsSteps = {.initialValues = CapsInitialValues,
                                                                   .fillRows = CapsRows,
                                                                   .actOnRow = CapsRow,
                                                                   .checkOk = AcceptGeneratorOk,
                                                                   .compute = CapsCompute,
                                                                   .writeRecord = CapsRecord,
                                                                   .afterStore = CapsAfterStore};

// --- the entry -------------------------------------------------------------------------------------

void GenerateScatteredShapesRelief(uint8_t flag) {
  // A new operation must not start with the shapes of an earlier one. An edit keeps the list,
  // since CapsRecord reuses it when the placement has not changed.
  if (flag != 0) CreateEmptyFile(kShapeListName);
  RunReliefGenerator(ScatteredCapsKind, ScatteredCapsSteps, flag);
}

void EditScatteredCapsOperation() {
  // Has to run before the generator: it brings the stored shapes back into the list file, where
  // CapsRecord looks for them.
  SplitVectorFileAtMarker(kVectorStoreName, kShapeListName);
  GenerateScatteredShapesRelief(0);
}

// Stamps the stored shapes and never places new ones, so a recompute gives the same caps although
// the placement is random.
void ReplayScatteredCapsOperation(int32_t n) {
  TScatteredCapsParams p;
  ReadScatteredCapsParams(n, p);
  // The operation as the recompute handed it, every record (the shape
  // list's axes are no contour records): its contours, then the shape list
  // behind the second-part marker.
  ReplayGeneratorOperation(n, p.mode, [&] {
    // The order matters: the store must hold the operation before it is split, and the split
    // supplies the list that the stamping reads.
    PutReplayedOperationIntoStore();
    SplitVectorFileAtMarker(kVectorStoreName, kShapeListName);
    StampScatteredShapes(p.mode, false);
  });
}
