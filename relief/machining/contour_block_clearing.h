// Clearing per contour group (letters G Q q U u of the last tool): each
// group of marked contours (an outer contour with its holes) gets a pattern
// over its box, cut back to the inside of the group and appended to the
// pattern file, group after group.
//
// G: zigzag rows over the box grown by 0.01; after the cut, a move no
//    longer than the block step (1.5 path steps) becomes a draw, so short
//    links stay at depth.
// Q: concentric rectangles over the grown box (the R pattern).
// q: a circle spiral through the box corners (the K rules).
// U: a spiral blended from the outer contour into the box's centre line
//    (a horizontal segment of length w - h when w > h, vertical when h > w,
//    the centre point for a square box); u: into the centre point. Ring i
//    point j is N_j + (C_j - N_j) min(f_j, 1), N_j the nearest target point
//    of contour point C_j, f_j = i / k + (length up to C_j) / (k L), with
//    k = D / s rounded up (D the largest |C_j - N_j|, L the contour length),
//    so the rings form one spiral from the target out to the contour.
//    Direction 'A' reverses it to run from the contour inward.
//
// Work files: "VekAR6.TMP", "VekAR7.TMP" (contours, oriented and grouped),
// "VekAR9.TMP" (one group's pattern), "VekAR10.TMP" (its cut pieces).
#pragma once

#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/machining/area_patterns.h"

constexpr const char* kGroupedContoursName = "VekAR6.TMP";
constexpr const char* kOrientedGroupName = "VekAR7.TMP";
constexpr const char* kGroupPatternName = "VekAR9.TMP";
constexpr const char* kGroupPiecesName = "VekAR10.TMP";
// The group boxes grow by this on every side for G and Q.
constexpr double kBlockBoxMargin = 0.01;
// The blend spiral drops points nearer than this to the last one.
constexpr double kBlendPointGap = 0.1;
// A ring count whose fraction is at most this is not rounded up.
constexpr double kBlendRingSlack = 0.001;
// The records the patterns of all groups of one clearing may hold together
// (message 1097 names this bound). Each record is cut against the group's
// contours, so the pattern bounds the work: a boundary far larger than its
// step (a 53-byte file once asked for millions of rows) stops at once with
// the message instead of cutting for minutes.
constexpr size_t kMostBlockClearingRecords = 1000000;

// The target of the blend spiral: a segment (a, b), a point when a = b.
struct TBlendTarget {
  double ax = 0, ay = 0, bx = 0, by = 0;
};
// sense +1 (U): the centre line of the contour's box; -1 (u): its centre.
TBlendTarget ComputeBlendTarget(const std::vector<TVectorRecord>& contour, int sense);
// Writes the blend spiral; returns the ring count k (0 when nothing was
// written: fewer than 4 records, or a step that is no positive number).
int WriteBlendSpiral(TPatternWriter& w, const std::vector<TVectorRecord>& contour, int sense, char direction,
                     double s);
// The whole block clearing into the pattern file (rewritten). Fewer than 4
// contour records: relief error word 2 and nothing written. An Esc during a
// cut sets the relief error word to 1 and ends the clearing. Patterns beyond
// kMostBlockClearingRecords in all stop the clearing as an overflow (message
// 1097, relief error word 1101) before their group is cut.
void ClearContourBlocks(const std::string& contourName, char letter, char direction, const std::string& patternName,
                        float blockStep, float blockValue, float s);
