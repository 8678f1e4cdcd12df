// Outlines of contours at a distance (see contour_outlines.h).
#include "paths/contour_outlines.h"

#include "frame/file_helpers.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "cad/contour_split.h"
#include "paths/path_joining.h"
#include "paths/sideways_offset.h"
#include "paths/vector_cleanup.h"
#include "view/redraw.h"

namespace {

// The outline's offset: round outer corners; corners the offset cannot
// make are cleaned away without a report.
constexpr int kOutlineOffsetFlags = kSidewaysClean | kSidewaysQuietClean | kSidewaysRoundCorners;
// Pieces whose midpoints come nearer than the distance less this are dropped.
constexpr double kOutlineKeepSlack = 0.0005;
// The band's pieces must keep w / this from the source.
constexpr double kBandKeepDivisor = 2.01;
// Joining of the outline pieces: linked gaps, no report, growing passes.
constexpr int kOutlineJoinFlags = kJoinLinkMode | kJoinQuietOpenEnds | kJoinGrowing;

bool HoldsRecords(const std::string& name) { return CountFileRecords(name) > 0; }

// Splits kOutlineOffsetFile at its crossings into kOutlineSplitFile; false
// when the split failed.
bool SplitOffsetAtCrossings() {
  uint8_t status = 0;
  SplitContoursAtCrossingsWithStatus(kOutlineOffsetFile, kOutlineSplitFile, status);
  return status != 3;
}

}  // namespace

void OutlineContoursAtDistance(const std::string& source, const std::string& target, float d) {
  SnapVectorFileToGrid(source, 0, kOutlineGrid);
  // One conversion of the source's curves for the offset and for the
  // distance the pieces keep from it.
  TVectorArray lines;
  const bool loaded = LoadSidewaysSource(source, lines, (kOutlineOffsetFlags & kSidewaysDraw) != 0);
  if (loaded) {
    WriteSidewaysOffset(lines, kOutlineOffsetFile, kOutlineOffsetFlags, -double(d));
    if (SplitOffsetAtCrossings())
      RemovePathPartsNearLines(kOutlineSplitFile, kOutlineKeptFile, lines, double(d) - kOutlineKeepSlack);
    else
      EmptyVectorFile(kOutlineKeptFile);
  }
  FreeRecordArray(lines);
  if (!loaded || !HoldsRecords(kOutlineKeptFile)) return;
  JoinPathEnds(kOutlineKeptFile, kOutlineJoinFlags, true, d);
  if (HoldsRecords(kOutlineKeptFile)) CopyOrAppendRecordFile(kOutlineKeptFile, target, kCopyNew, 0);
}

void RunOutlineSelection() {
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  OutlineContoursAtDistance(kVectorStoreName, kVectorStoreName, float(kOutlineSelectionDistance));
  RedrawFileView("", 2);
}

void OutlineBand(const std::string& source, const std::string& target, float w) {
  const double half = double(w) / 2.0;
  // Both sides and the keep-away test from one conversion of the source's curves.
  TVectorArray lines;
  const bool loaded = LoadSidewaysSource(source, lines, (kOutlineOffsetFlags & kSidewaysDraw) != 0);
  bool kept = false;
  if (loaded) {
    WriteSidewaysOffset(lines, kOutlineOffsetFile, kOutlineOffsetFlags | kSidewaysPointSquares, half);
    WriteSidewaysOffset(lines, kOutlineSplitFile, kOutlineOffsetFlags, -half);
    CopyOrAppendRecordFile(kOutlineSplitFile, kOutlineOffsetFile, 0, 0);
    // The pieces keep their distance from the source as drawn, arcs too.
    kept = SplitOffsetAtCrossings();
    if (kept) RemovePathPartsNearLines(kOutlineSplitFile, target, lines, double(w) / kBandKeepDivisor);
  }
  FreeRecordArray(lines);
  if (kept && HoldsRecords(target)) JoinPathEnds(target, kOutlineJoinFlags, false, half);
}
