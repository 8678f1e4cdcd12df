// The polygon radius.
// Sections: the record and the block; the body; the computation; the dialog; entry and replay.
#include "relief/operations/polygon_radius.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_tables.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

// Raises a round body along one straight axis into the current relief, with its radius taken from
// a profile curve. The dialog steps and the replay both end in ComputePolygonRadiusRelief, which
// reads the axis from the vector store, scans the rectangle around it and asks
// PolygonRadiusHeightAt for a height per cell. The parameters come from a property line when an
// operation is edited or replayed, and from the remembered block when a new one starts. While the
// dialog runs, the mode and the profile name live in the run and the base in the dialog's own
// record; RadiusRecord joins them again before it saves.
constexpr int16_t kMsgRadiusChooseProfile = 1951;
constexpr int16_t kMsgRadiusBase = 1969;
constexpr int kRadiusValueRow = 6;
constexpr double kRadiusAxisLeast = 0.001;   // axis points closer: no axis
// Lower bound of the distance used in RadiusAtPosition; as it is above 0, the divisor there cannot
// become 0.
constexpr double kRadiusPositionLeast = 0.0001;

}  // namespace

// --- the record and the block --------------------------------------------------------------------------

namespace {

// The order here is the order of the fields in the property line. Reading and writing share this
// list, so a change applies to both and lines already saved would be read differently. The slots
// refer to p, which must outlive their use.
std::array<TParamSlot, 3> RadiusSlots(TPolygonRadiusParams& p) {
  return {TextSlot(p.profileName), RealSlot(p.base), ByteSlot(p.mode)};
}

}  // namespace

void ReadPolygonRadiusParams(int32_t n, TPolygonRadiusParams& params) {
  // Reading goes into a fresh record, so nothing the caller had in params survives as a leftover.
  TPolygonRadiusParams p;
  ReadParamSlots(n, kPolygonRadiusKeyword, RadiusSlots(p));
  params = p;
}

bool WritePolygonRadiusParams(const std::string& vectorFile, const TPolygonRadiusParams& params) {
  // The slots need a record they may write to, hence the copy of the const parameters.
  TPolygonRadiusParams p = params;
  return WriteParamSlots(vectorFile, kPolygonRadiusKeyword, RadiusSlots(p));
}

void TakePolygonRadiusBlock(TPolygonRadiusParams& params) {
  TPolygonRadiusBlock block;
  params = TPolygonRadiusParams{};
  // Set before the fetch, so that a failed fetch leaves a usable record: no profile, base 0 and
  // the default mode.
  params.mode = kDefaultCombineMode;
  if (!FetchParamBlock(kPolygonRadiusBlock, block)) return;
  // A base that is not finite would spread into each cell height it is added to, so it becomes 0.
  params.base = std::isfinite(block.base) ? block.base : 0.0f;
  params.profileName = TakeBlockName(block.name);
  params.mode = block.mode;
}

void StorePolygonRadiusBlock(const TPolygonRadiusParams& params) {
  // Zeroed first, because the whole block is stored, including the name bytes behind a short name.
  TPolygonRadiusBlock block{};
  block.base = params.base;
  PutBlockName(params.profileName, block.name);
  block.mode = params.mode;
  PutParamBlock(kPolygonRadiusBlock, &block, sizeof block);
}

// --- the body ------------------------------------------------------------------------------------------

std::vector<TPointRecord> LoadRadiusProfile(const std::string& name) {
  std::vector<TPointRecord> profile;
  // Without a file the profile is empty, and RadiusAtPosition then answers 0 for each position.
  if (name.empty() || TestFileExists(name) == 0) return profile;
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(name, *points);
  // The count comes from the loaded list; clamping keeps the loop within 0 to kRadiusProfileMax
  // points.
  const int32_t n = std::clamp<int32_t>(points->count, 0, kRadiusProfileMax);
  for (int32_t i = 0; i < n; ++i) {
    TPointRecord p = points->points[i];
    // A dropped point leaves no gap: its neighbours become adjacent and are joined by a straight
    // line.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (p.y < 0) p.y = 0;
    profile.push_back(p);
  }
  return profile;
}

// Finds the first point, in file order and from the second on, whose x reaches s, and interpolates
// from the point before it. With points (0, 5) and (10, 15), s = 4 gives 5 + 4 * 10 / 10 = 9. A
// profile of fewer than two points gives 0.
double RadiusAtPosition(const std::vector<TPointRecord>& profile, double s) {
  for (size_t k = 1; k < profile.size(); ++k) {
    if (!(profile[k].x >= s)) continue;
    const double x0 = profile[k - 1].x, y0 = profile[k - 1].y, x1 = profile[k].x, y1 = profile[k].y;
    // For s at or before x0 the small minimum stands in, so the result stays practically y0
    // instead of being extrapolated backwards.
    const double f = std::max(s - x0, kRadiusPositionLeast);
    // The divisor is at least f, so the fraction never exceeds 1. Two points with the same x make
    // a step: the divisor equals f and the result is y1.
    return y0 + f * (y1 - y0) / std::max(x1 - x0, f);
  }
  return 0;
}

double PolygonRadiusHeightAt(const std::vector<TPointRecord>& profile, double rMax, const TPointRecord& a,
                             const TPointRecord& b, double x, double y) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length = std::hypot(dx, dy);
  // Coinciding ends have no direction, and the division by the squared length below would fail.
  // The negated test catches NaN as well.
  if (!(length > 0)) return 0;
  // The foot of the perpendicular as a fraction of the axis. For a = (0, 0), b = (10, 0) and the
  // point (4, 3), t is 0.4, so s = 4 and d = 3; a radius of 5 there gives the height 4.
  const double t = ((x - a.x) * dx + (y - a.y) * dy) / (length * length);
  double d = 0, s = 0;
  if (t >= 0 && t <= 1) {
    d = std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
    s = t * length;
  } else if (t < 0) {
    // Before the start the body ends round about A with the start's
    // radius, as it does about B after the end.
    d = std::hypot(x - a.x, y - a.y);
    s = 0;
  } else {
    d = std::hypot(x - b.x, y - b.y);
    s = length;
  }
  const double r = RadiusAtPosition(profile, s);
  // Also keeps the root's argument positive, and gives 0 where the radius itself is 0.
  if (!(std::fabs(d) < r)) return 0;
  return std::min(std::sqrt(r * r - d * d), rMax);
}

// Used by both the selection check and the computation, so the dialog accepts just the axes that
// can be computed.
bool ReadRadiusAxis(TPointRecord& a, TPointRecord& b) {
  return ReadStoreStraightAxis(kRadiusAxisLeast, true, a, b);
}

// --- the computation -----------------------------------------------------------------------------------

void ComputePolygonRadiusRelief(const std::string& profileName, uint8_t mode, bool show, float base) {
  TPointRecord a{}, b{};
  // Checked before the relief is opened, so an invalid axis leaves nothing to close.
  if (!ReadRadiusAxis(a, b)) {
    ShowTitledMessage(GetMessageText(kMsgRadiusAxisInvalid, -39) + "\r\nRelVTR " +
                      GetMessageText(kMsgPolygonRadiusTitle, -39));
    return;
  }
  const std::vector<TPointRecord> profile = LoadRadiusProfile(profileName);
  double rMax = 0;
  // The largest radius sets the half-width of the scanned rectangle, so no cell beside the axis
  // segment that the body reaches is missed.
  for (const TPointRecord& p : profile) rMax = std::max(rMax, double(p.y));
  double nx = 0, ny = 0;
  ComputeNormalOffset(a.x, a.y, b.x, b.y, rMax, nx, ny);
  // The rectangle around the axis as a closed contour for the row scan.
  std::vector<TVectorRecord> records = {
      {kRecContourStart, float(a.x - nx), float(a.y - ny), 0}, {kRecLinePoint, float(b.x - nx), float(b.y - ny), 0},
      {kRecLinePoint, float(b.x + nx), float(b.y + ny), 0},    {kRecLinePoint, float(a.x + nx), float(a.y + ny), 0},
      {kRecLinePoint, float(a.x - nx), float(a.y - ny), 0}};
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), int32_t(records.size()), box);
  // Taken once, so that row selection, cell writing and the final commit agree on the kind of
  // cells.
  const bool floatRelief = FloatReliefMode;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenGeneratorRelief(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  // The generator's rows and progress bar for either kind of cells; Esc
  // goes to the cells' own error word.
  TReliefScan scan = BeginReliefScan(h, box, false);
  scan.floatCells = floatRelief;
  int screenRow = 0;
  int16_t* row16 = nullptr;
  float* rowFloat = nullptr;
  // The first callback selects the row, the second fills its spans using the row pointer and
  // screen row left by the first, and the third can end the scan early.
  const bool scanned = ScanContourSpans(
      h, records, int32_t(records.size()), scan.start, scan.end,
      [&](float y) {
        screenRow = WorldYToScreenRow(y);
        if (floatRelief) {
          rowFloat = SelectFloatReliefRowAt(g, y);
        } else {
          SelectReliefRowIndexAtY(g, rowIndex, y);
          row16 = ReliefRowBuffer;
        }
      },
      [&](float y, int left, int right) {
        for (int i = left; i <= right; ++i) {
          double height = PolygonRadiusHeightAt(profile, rMax, a, b, double(h.originX) + double(i) * h.stepX, y);
          // Cells outside the body stay at 0 whatever the base is. A negative base can take a body
          // cell below 0: height 2 with base -3 gives -1.
          if (height > 0) height += base;
          if (floatRelief) {
            if (rowFloat != nullptr && float(height) > rowFloat[i]) rowFloat[i] = float(height);
            continue;
          }
          if (row16 == nullptr) continue;
          const double raw = std::nearbyint(height / h.zUnit);
          // The clamp comes before the conversion because a double outside the int32_t range has
          // no defined result; SaturateCell then fits the value to the cell. A non-finite quotient
          // counts as 0. For example, height 5.5 with a Z unit of 0.01 gives 550.
          const int16_t v = std::isfinite(raw) ? SaturateCell(int32_t(std::clamp(raw, -40000.0, 40000.0))) : 0;
          if (v > row16[i]) row16[i] = v;
        }
        if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float y) { return scan.StopsAt(y); });
  ClearProgressBox();
  // The scan result is handed on without returning, so the relief opened above is still committed
  // or closed below.
  RefuseCrossedScan(scanned, floatRelief);
  if (floatRelief) {
    CommitFloatReliefToWork(g, 1, mode);
    ErrorCode = int16_t(GetProgramStateWord());
  } else {
    CloseReliefWorkBuffer(g, 0, mode);
  }
}

// --- the dialog -------------------------------------------------------------------------------------------

namespace {

// For a stored operation the values come from its property line, whose profile name has to be
// resolved to a file; otherwise they come from the remembered block.
void RadiusInitialValues(TGeneratorRun& run, TPolygonRadiusDialog& d, bool stored) {
  d = TPolygonRadiusDialog{};
  if (stored) {
    ReadPolygonRadiusParams(run.objectNumber, d.params);
    if (!d.params.profileName.empty()) ResolveProjectCurveFile(d.params.profileName, kPropertyLineMax);
  } else {
    TakePolygonRadiusBlock(d.params);
  }
  // From here on the run's copies are the ones the dialog changes; those in d.params go stale
  // until RadiusRecord overwrites them.
  run.mode = d.params.mode;
  run.profileName = d.params.profileName;
}

void RadiusRows(const TGeneratorRun&, const TPolygonRadiusDialog& d, TPopupList& list) {
  SetGeneratorRow(list, kRadiusProfileRow, GetMessageText(kMsgRadiusChooseProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kRadiusBaseRow, GetMessageText(kMsgRadiusBase, -39) + " " + FormatParamNumber(d.params.base),
                  "GrenzeUnten");
}

void RadiusRow(TGeneratorRun& run, TPolygonRadiusDialog& d, int row) {
  // The chosen profile goes into the run, while the base below is edited directly in d.params.
  if (row == kRadiusProfileRow) ChooseGeneratorProfile(run, kProfileKindFalling);
  if (row == kRadiusBaseRow)
    InputValueOrPickHeight(GetMessageText(kMsgRadiusBase, -39), d.params.base,
                           GeneratorRowTextRow(PolygonRadiusKind, kRadiusValueRow), 0);
}

TGeneratorOk RadiusOk(TGeneratorRun& run, TPolygonRadiusDialog&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

void RadiusCompute(TGeneratorRun& run, TPolygonRadiusDialog& d) {
  // With an empty profile the computation would still open the relief, scan along the axis with
  // radius 0 and commit the result by mode.
  if (run.profileName.empty() || TestFileExists(run.profileName) == 0) return;
  ComputePolygonRadiusRelief(run.profileName, run.mode, true, d.params.base);
}

bool RadiusRecord(TGeneratorRun& run, TPolygonRadiusDialog& d) {
  TPolygonRadiusParams p = d.params;
  p.mode = run.mode;
  p.profileName = run.profileName;
  // Stored before the folder is stripped: the block remembers the name as chosen, the property
  // line gets the shortened one.
  StorePolygonRadiusBlock(p);
  StripProjectFolder(p.profileName, kPropertyLineMax);
  return WritePolygonRadiusParams(kVectorStoreName, p);
}

// Beyond the open line the frame checks: one axis of two distinct points.
bool RadiusSelection(const TGeneratorRun&) {
  TPointRecord a{}, b{};
  return ReadRadiusAxis(a, b);
}

}  // namespace

const TGeneratorKind PolygonRadiusKind = {kMsgPolygonRadiusTitle, "PPolyRad", kRadiusModeRows, 0,
                                          kClassOpen,             true,       kGeneratorPopupBelowPanel};
const TGeneratorSteps<TPolygonRadiusDialog> PolygonRadiusSteps = {.initialValues = RadiusInitialValues,
                                                                  .fillRows = RadiusRows,
                                                                  .actOnRow = RadiusRow,
                                                                  .checkOk = RadiusOk,
                                                                  .compute = RadiusCompute,
                                                                  .writeRecord = RadiusRecord,
                                                                  .acceptsSelection = RadiusSelection};

// --- entry and replay -------------------------------------------------------------------------------------

void GeneratePolygonRadiusRelief(uint8_t entry) {
  RunReliefGenerator(PolygonRadiusKind, PolygonRadiusSteps, entry);
}

void ReplayPolygonRadiusOperation(int32_t n) {
  TPolygonRadiusParams params;
  ReadPolygonRadiusParams(n, params);
  // An inactive operation ends here, before its profile is looked up.
  if (params.mode & kRelInactive) return;
  // The line holds the name without the project folder, as RadiusRecord wrote it, so it has to be
  // resolved before loading.
  ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
  if (params.profileName.empty()) return;
  ReplayGeneratorOperation(n, params.mode, [&] {
    // Replay computes without drawing the spans on the screen.
    ComputePolygonRadiusRelief(params.profileName, params.mode, false, params.base);
  });
}
