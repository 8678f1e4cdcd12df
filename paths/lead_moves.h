// Lead-in and lead-out moves of closed contours. The operator picks a
// contour; the foot F of the pick on the nearest segment becomes the point
// where the tool joins it. The contour is replaced by a path that starts
// with the lead-in, runs once round from F back to F and ends with the
// lead-out (kind 2). Kinds:
//   1 a tangential arc in, 2 arcs in and out (radius factor x tip radius,
//     centre on the right of travel for side 1, on the left for side 2),
//   3 a ramp down backwards along the contour to F (plunge angle),
//   4 the same ramp fanned out sideways by the fan-out angle.
// Optionally the last stretch (exit distance) is cut at a reduced feed.
//
// Settings: block 0 float 68 plunge angle, 72 arc angle, 76 radius factor,
// 82 fan-out angle, int16 134 kind, 136 side; block 35 float 24 feed
// percentage, 28 exit distance.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "model/vector_records.h"

struct TLeadSettings {
  float plungeAngle = 30;
  float arcAngle = 90;
  float radiusFactor = 2;
  float fanAngle = 1;
  int16_t kind = 1;
  int16_t side = 1;
  float feedPercent = 100;
  float exitDistance = 0;
};
void LoadLeadSettings(TLeadSettings& s);
void StoreLeadSettings(const TLeadSettings& s);

// The first failing check (tip radius for the arc kinds, plunge depth,
// change station) under message 4960 with its own line; true when none failed.
bool CheckLeadTool(const TToolRecord& tool, int16_t kind);
// The popup dialog; false when cancelled.
bool EditLeadParameters(TLeadSettings& s);

// The worked path of one closed contour (its start first, its last record
// on the start) picked on the segment ending at record i, F on it:
// kinds 1 and 2.
void BuildTangentialArcLead(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                            const TToolRecord& tool, const TLeadSettings& s, std::vector<TVectorRecord>& out);
// Kinds 3 and 4.
void BuildRampLead(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                   const TToolRecord& tool, const TLeadSettings& s, std::vector<TVectorRecord>& out);

// True when the attach point F, on the segment ending at record i, lies in
// a holding tab's raised stretch (3D points above the tool's depth): a lead
// there would cut through the tab.
bool AttachPointOnTab(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                      const TToolRecord& tool);

// True when the records run[first, last) pass inside a holding tab's raised
// stretch of stretches[stretchFirst, stretchLast) (consecutive 3D points
// above depth) deeper than its top: the run would cut the tab. A line point
// lies at depth; a start followed by a 3D point at its own z.
bool RunCutsIntoTab(const std::vector<TVectorRecord>& run, size_t first, size_t last,
                    const std::vector<TVectorRecord>& stretches, size_t stretchFirst, size_t stretchLast,
                    double depth);
// The widest loop the tabs' scans of records take (RunCutsIntoTab comparing
// a run's points with the pieces' box, the layer run finding and copying its
// contours): 512 eight records a step where the processor has AVX-512
// (VBMI), anything below it one record a step (for tests of both; the
// answers agree).
extern int TabScanWidestLoop;

// The lead on one closed contour picked at (px, py) on the segment ending at
// record i, with its attach point F: 0 and the worked path, or the message
// that refuses it (2856 a segment without length, 7403 F inside a holding
// tab's raised stretch, 7800 a ramp down through one, 7840 an arc across
// one at depth). F at an end of a
// tab's stretch, where the path runs on at depth beside the tab, attaches
// on the segment at depth there.
int16_t BuildLeadOnContour(const std::vector<TVectorRecord>& contour, int32_t i, double px, double py,
                           const TToolRecord& tool, const TLeadSettings& s, std::vector<TVectorRecord>& worked,
                           double& fx, double& fy);

// True when the lead of a worked path (its points off the contour: the
// arcs, a fanned ramp) enters the part. The part is the even-odd area of
// the layer's closed outlines: the contour together with the outlines of
// layer (other contours, other blocks; copies of an outline, as depth
// passes leave them, count once). An outline enclosed by an even number of
// others is an outer one, the part inside it; by an odd number a hole, the
// part outside it.
bool LeadEntersPart(const std::vector<TVectorRecord>& contour, const std::vector<TVectorRecord>& worked,
                    const std::vector<TVectorRecord>& layer);

// The lead of the contour in the store ("VekAR1.TMP") picked at p: false,
// after message 1641 (open contour) or 2856 (a pick on a segment without
// length) or 7403 (F on a tab) or 4731 (the lead on the chosen side would
// cut into the part: the side is named), when none can be built. The part
// is judged with the current layer file and, with blocks, the rest of the
// picked contour's block (kPathBlockWorkFile).
bool WorkLeadContour(const TPointRecord& p, const TToolRecord& tool, const TLeadSettings& s,
                     std::vector<TVectorRecord>& worked, bool blocks = false);

void RunLeadInOutCommand();
