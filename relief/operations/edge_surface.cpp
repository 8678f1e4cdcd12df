// The edge surface.
// Sections: the record; the computation; the dialog; entry and replay.
#include "relief/operations/edge_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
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
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_tables.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

// Fills the area of closed contours with one constant height and, if wanted, stamps a profile
// curve along the contours afterwards. The dialog and the replay of a stored operation take the
// same path: the profile is copied to a scratch file, then ComputeEdgeSurface runs the integer or
// the float computation according to FloatReliefMode. The scratch file must be prepared before
// each computation, as it is how the curve is handed over. During the dialog the run holds the
// current mode and profile name, and the dialog's parameters hold the rest.
constexpr int16_t kMsgEdgeTitle = 1955;
constexpr int16_t kMsgEdgeChooseProfile = 1951;
constexpr int16_t kMsgEdgeHeight = 1954;
constexpr int16_t kMsgEdgeOn = 1956, kMsgEdgeOff = 1957;
constexpr int16_t kMsgEdgeAround = 2752;
constexpr int kEdgeValueRow = 6;
constexpr int32_t kEdgeFewestRecords = 4;   // fewer: nothing filled
constexpr uint8_t kEdgeRoundEnds = 1;
constexpr size_t kEdgeShortestName = 4;     // a name this short is no curve file
constexpr uint16_t kEdgeModeFlags = kEdgeModeRows | 0x40 | 0x80;
constexpr uint8_t kEdgeRowOff = 2;          // the line state of row 3 while off

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// Reading and writing share this one list of slots, so the order of the values on the property
// line cannot differ between them. The slots refer to the params of this object, which must
// therefore outlive their use.
struct TEdgeLine {
  TEdgeSurfaceParams params;
  std::array<TParamSlot, 5> Slots() {
    return {TextSlot(params.profileName), RealSlot(params.height), ModeSlot(params.edgeProfile, 254),
            ModeSlot(params.mode, 254), ByteSlot(params.around)};
  }
};

}  // namespace

void ReadEdgeSurfaceParams(int32_t n, TEdgeSurfaceParams& params) {
  TEdgeLine line;
  ReadParamSlots(n, kEdgeSurfaceKeyword, line.Slots());
  // The word for "no profile" exists only on the property line; the rest of the code tests for an
  // empty name.
  if (line.params.profileName == kEdgeNoProfileName) line.params.profileName.clear();
  params = line.params;
}

bool WriteEdgeSurfaceParams(const std::string& vectorFile, const TEdgeSurfaceParams& params) {
  TEdgeLine line;
  line.params = params;
  // Replaced in the local copy, so the caller's parameters keep their empty name.
  if (line.params.profileName.empty()) line.params.profileName = kEdgeNoProfileName;
  return WriteParamSlots(vectorFile, kEdgeSurfaceKeyword, line.Slots());
}

// --- the computation ------------------------------------------------------------------------------

namespace {

// The scan of the fill: every span of the records' rows handed to fill.
template <typename TSelect, typename TFill, typename TStop>
bool ScanEdgeFill(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count, float start,
                  float end, bool showSpans, TSelect select, TFill fill, TStop stop) {
  // Shared by the two callbacks below: the row callback sets it and the span callback draws with
  // it. The row must therefore be selected before its spans arrive, which also puts the fill into
  // the right row.
  int screenRow = 0;
  return ScanContourSpans(
      h, records, count, start, end,
      [&](float y) {
        select(y);
        screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        fill(left, right);
        if (showSpans) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      stop);
}

}  // namespace

void ComputeEdgeSurfaceRelief(bool edge, uint8_t mode, bool around, bool showSpans, float height) {
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  const TReliefHeader& h = g.header;
  // Two counts are kept because the rectangle's records are appended for the fill only. The
  // stamping further down uses count, so the profile follows the contours and not the rectangle.
  int32_t fillCount = count;
  TExtentsPair fillBox = box;
  if (around) AppendFrameRectangleRecords(records, fillBox, h, count, fillCount);
  if (count >= kEdgeFewestRecords && ErrorCode == 0) {
    // Height in whole Z units: 1.5 at a unit of 0.01 gives 150. A quotient that is not finite, as
    // from a unit of 0, gives cell 0. The clamp keeps the conversion to int32_t valid, and its
    // bounds lie outside the int16_t range, so SaturateCell still decides the final limit.
    const double units = std::nearbyint(double(height) / h.zUnit);
    const int16_t cell = std::isfinite(units) ? SaturateCell(int32_t(std::clamp(units, -40000.0, 40000.0))) : 0;
    const TReliefScan scan = BeginReliefScan(h, fillBox, false);
    const bool scanned = ScanEdgeFill(
        h, records, fillCount, scan.start, scan.end, showSpans,
        [&](float y) { SelectReliefRowIndexAtY(g, rowIndex, y); },
        [&](int left, int right) {
          // Without a row buffer the span is skipped. The right column is included, hence the + 1:
          // left 3 and right 5 set the three cells 3, 4 and 5.
          if (ReliefRowBuffer == nullptr) return;
          std::fill(ReliefRowBuffer + left, ReliefRowBuffer + right + 1, cell);
        },
        [&](float y) { return scan.StopsAt(y); });
    EndGeneratorScan(scanned);
  }
  // Comes after the fill because the fill overwrites cells without comparing; in the other order
  // it would wipe out the stamped profile inside the contours.
  if (edge && ErrorCode == 0)
    ApplyProfileFileAlongPaths(g, rowIndex, records.data(), count, box, kEdgeRoundEnds, 0, showSpans ? 1 : 0, 0, 1);
  // Reached after errors too, so a relief that was opened is also closed.
  CloseReliefWorkBuffer(g, 0, mode);
}

// The float counterpart of ComputeEdgeSurfaceRelief, with the same order of fill, stamp and
// closing. Heights go into the cells as they are, without conversion to Z units, and the steps are
// guarded by QuietFileError instead of ErrorCode.
void ComputeEdgeSurfaceReliefFloat(bool edge, uint8_t mode, bool around, bool showSpans, float height) {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  LoadVectorStoreRecords(records, count);
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(kProfileScratchName, *points);
  // An empty point list is what switches the stamping off further down, whatever the scratch file
  // holds.
  if (!edge) points->count = 0;
  TExtentsPair box{};
  // Taken before any rectangle is appended, so the stamp context gets the box of the contours
  // alone.
  ComputeRecordsBoundingBox(records.data(), count, box);
  auto c = NewProfileStampContext(box, 0, 0, showSpans ? 1 : 0);
  c->showProgress = 1;
  TReliefGrid& g = c->grid;
  if (QuietFileError == 0 && CreateBlankReliefFromWork(g)) {
    const TReliefHeader& h = g.header;
    int32_t fillCount = count;
    TExtentsPair fillBox = box;
    if (around) AppendReliefRectangleRecords(records, count, fillCount, h, fillBox, box);
    if (count >= kEdgeFewestRecords && QuietFileError == 0) {
      const TReliefScan scan = BeginReliefScan(h, fillBox, true);
      // Set by the row callback and read by the span callback. It stays null when no row could be
      // selected, and that row's spans are then skipped.
      float* row = nullptr;
      const bool scanned = ScanEdgeFill(
          h, records, fillCount, scan.start, scan.end, showSpans, [&](float y) { row = SelectFloatReliefRowAt(g, y); },
          [&](int left, int right) {
            if (row != nullptr) std::fill(row + left, row + right + 1, height);
          },
          [&](float y) { return scan.StopsAt(y); });
      ClearProgressBox();
      RefuseCrossedScan(scanned, true);
    }
    if (points->count > 0 && QuietFileError == 0)
      StampProfileAlongPaths(*c, records.data(), count, points->points, points->count, kEdgeRoundEnds);
    // Runs whenever the blank relief was created, even if the fill or the stamping was skipped.
    CommitFloatReliefToWork(g, 1, mode);
  }
  // Passes the outcome on in ErrorCode, the variable the integer computation uses, replacing what
  // it held before.
  ErrorCode = int16_t(GetProgramStateWord());
}

namespace {

// "SPVERL.TMP" holds the operation's profile, or nothing: false when the
// operation names a profile that cannot be read.
bool PrepareEdgeProfileScratch(const TEdgeSurfaceParams& p) {
  // The same condition as edge in ComputeEdgeSurface. The two must stay alike, or a stamp would be
  // asked for with an empty scratch file.
  const bool named = p.edgeProfile != 0 && p.profileName.size() > kEdgeShortestName;
  // Emptied before anything else, so a curve left by an earlier operation cannot be stamped when
  // this one has no profile or its file is missing.
  CreateEmptyFile(kProfileScratchName);
  if (!named) return true;
  if (TestFileExists(p.profileName) == 0) return false;
  CopyOrAppendRecordFile(p.profileName, kProfileScratchName, kCopyNew, 0);
  return true;
}

// The single place where integer or float cells are chosen; both computations take the same
// arguments.
void ComputeEdgeSurface(const TEdgeSurfaceParams& p, uint8_t mode, bool showSpans) {
  const bool edge = p.edgeProfile != 0 && p.profileName.size() > kEdgeShortestName;
  if (FloatReliefMode) ComputeEdgeSurfaceReliefFloat(edge, mode, p.around != 0, showSpans, p.height);
  else ComputeEdgeSurfaceRelief(edge, mode, p.around != 0, showSpans, p.height);
}

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

// Starts from fresh defaults, so nothing remains from an earlier dialog. A stored operation then
// loads its property line, while a new one begins with height 1 and the edge profile off.
void EdgeInitialValues(TGeneratorRun& run, TEdgeSurfaceDialog& d, bool stored) {
  d = TEdgeSurfaceDialog{};
  if (stored) {
    ReadEdgeSurfaceParams(run.objectNumber, d.params);
    if (!d.params.profileName.empty()) ResolveProjectCurveFile(d.params.profileName, kPropertyLineMax);
  } else {
    d.params.height = 1;
    d.params.edgeProfile = 0;
  }
  // From here on the run's mode and profile name are the current ones. The copies in d.params go
  // stale once the user changes them, which is why computing and recording take both from the run.
  run.mode = d.params.mode;
  run.profileName = d.params.profileName;
}

void EdgeRows(const TGeneratorRun&, const TEdgeSurfaceDialog& d, TPopupList& list) {
  std::string around;
  GetBooleanChoiceLabel(d.params.around, around);
  SetGeneratorRow(list, kEdgeProfileRow, GetMessageText(kMsgEdgeChooseProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kEdgeHeightRow, GetMessageText(kMsgEdgeHeight, -39) + ":" + FormatParamNumber(d.params.height),
                  "RelFlHoehe");
  SetGeneratorRow(list, kEdgeFlagRow, GetMessageText(d.params.edgeProfile != 0 ? kMsgEdgeOn : kMsgEdgeOff, -39),
                  "RelRand");
  // Rows count from 1 but the states from 0, hence the - 1.
  if (d.params.edgeProfile == 0) list.states[kEdgeFlagRow - 1] = kEdgeRowOff;
  SetGeneratorRow(list, kEdgeAroundRow, GetMessageText(kMsgEdgeAround, -39) + ":" + around, "_UmKontur");
}

void EdgeRow(TGeneratorRun& run, TEdgeSurfaceDialog& d, int row) {
  switch (row) {
    case kEdgeProfileRow: ChooseGeneratorProfile(run, kProfileKindFalling); break;
    case kEdgeHeightRow:
      InputValueOrPickHeight(GetMessageText(kMsgEdgeHeight, -39), d.params.height,
                             GeneratorRowTextRow(EdgeSurfaceKind, kEdgeValueRow), 0);
      break;
    // Toggles between 0 and 1; another nonzero value read from a property line counts as on and
    // becomes 0.
    case kEdgeFlagRow: d.params.edgeProfile = d.params.edgeProfile != 0 ? 0 : 1; break;
    case kEdgeAroundRow: d.params.around = d.params.around != 0 ? 0 : 1; break;
    default: break;
  }
}

TGeneratorOk EdgeOk(TGeneratorRun& run, TEdgeSurfaceDialog& d) {
  // Without a profile there is nothing to stamp, so the flag is cleared before computing and
  // recording, and the stored line does not ask for an edge.
  if (run.profileName.empty()) d.params.edgeProfile = 0;
  return TGeneratorOk::kAccept;
}

void EdgeCompute(TGeneratorRun& run, TEdgeSurfaceDialog& d) {
  // Works on a copy that takes the run's profile name, leaving the dialog's parameters unchanged.
  TEdgeSurfaceParams p = d.params;
  p.profileName = run.profileName;
  PrepareEdgeProfileScratch(p);
  ComputeEdgeSurface(p, run.mode, false);
}

bool EdgeRecord(TGeneratorRun& run, TEdgeSurfaceDialog& d) {
  // Merges the run's current values into the parameters first, so the line written describes the
  // surface that was computed.
  return WriteEdgeSurfaceParams(kVectorStoreName, ParamsOfRunWithProfile(run, d.params));
}

}  // namespace

const TGeneratorKind EdgeSurfaceKind = {kMsgEdgeTitle, "RelRand", kEdgeModeFlags, 0, kClassClosed, true,
                                        kGeneratorPopupBelowPanel};
// Filled by position: the functions must stay in the order of the fields of TGeneratorSteps.
const TGeneratorSteps<TEdgeSurfaceDialog> EdgeSurfaceSteps = {EdgeInitialValues, EdgeRows, EdgeRow,
                                                              EdgeOk,            EdgeCompute, EdgeRecord};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateEdgeSurfaceRelief(uint8_t entry) { RunReliefGenerator(EdgeSurfaceKind, EdgeSurfaceSteps, entry); }

void ReplayEdgeSurfaceOperation(int32_t n) {
  TEdgeSurfaceParams params;
  // Read before the replay starts, because the mode is already needed as an argument of the call
  // below.
  ReadEdgeSurfaceParams(n, params);
  ReplayGeneratorOperation(
      n, params.mode,
      [&] {
        // A missing profile is reported but does not stop the replay: the scratch file is then
        // empty and the surface is still filled.
        if (!PrepareEdgeProfileScratch(params)) ShowFileNameMessage(params.profileName);
        ComputeEdgeSurface(params, params.mode, false);
      },
      [&] {
        // Both callbacks hold params by reference, so the name resolved here is changed in place
        // for the computation as well.
        if (!params.profileName.empty()) ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
      });
}
