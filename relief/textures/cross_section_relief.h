// The cross-section relief along paths (kind "RWEAVE", menu code 1817): a
// cross-section profile swept along the marked contours, lifted or lowered
// where strands cross (at a crossing one strand runs over, the other
// under), or once in the middle of the path or at a picked point, each
// contour diving into the ground at its start, end or both (run-out);
// combined into the current relief by the operation's mode.
//
// Property line (numbers as operation_params.h writes them):
//   RWEAVE "profile" form crossProfile order x y factor width inner
//          runOutLength runOutProfile runOutEnds lower mode
// form: -1 none, 0 middle, 1 at the position, 2 every crossing, 3 every
// crossing with the zones reaching to the neighbouring events; crossing
// and run-out profiles: 0 step, 5 cubic, 129 linear; order: 0 over, 1
// under, 2 over then alternating, 3 under then alternating; run-out ends:
// 0 none, 1 starts, 2 ends, 3 both. Without a line the defaults below.
//
// The height path (height_paths.h): h0 the profile's centre height (first
// peak of the float profile, first table height of the 16-bit one; below
// 0.0002 nothing is made), the lift hx - h0 with hx = max(factor x h0, h0
// + 0.001); a lift zone of the given width with a flat top of the inner
// width (flanks of (width - inner) / 2 from the crossing table; a width not
// above the inner width, or crossing profile 0, makes vertical steps at the
// zone's ends). A failure of the builder is shown (messages 9481-9484) and
// nothing is combined or kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr TPropertyKind kKindCrossSection = -964;  // "RWEAVE"

struct TCrossSectionParams {
  std::string profileName;
  int16_t crossForm = 2;
  int16_t crossProfile = 5;
  int16_t crossOrder = 1;
  float positionX = 0, positionY = 0;
  float heightFactor = 1.7f;
  float width = 20;
  float innerWidth = 1;
  float runOutLength = 15;
  int16_t runOutProfile = 5;
  int16_t runOutEnds = 3;
  float lowerLimit = 0;
  uint8_t mode = 1;
};

bool WriteCrossSectionParams(const std::string& vectorFile, const TCrossSectionParams& p);
void ReadCrossSectionParams(int32_t n, TCrossSectionParams& p);

// The height path of the contours (any z; distances are written into it)
// for centre height h0; returns the error word (height_paths.h).
int16_t BuildCrossingHeightPath(std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                                const TCrossSectionParams& p, double h0);

// The relief of the store's paths with the profile file named in p;
// newFlag shows the spans. False when nothing was combined (a missing
// profile file: its name shown; a builder failure: its message).
bool ComputeCrossSectionRelief(const TCrossSectionParams& p, bool newFlag);

// Rows: profile 1, form 2, crossing profile 3, order 4, factor 5, width 6,
// inner width 7, position 8, run-out ends 9, run-out profile 10, run-out
// length 11, lower limit 12, mode rows from 13.
constexpr int kCrossProfileRow = 1, kCrossFormRow = 2, kCrossShapeRow = 3, kCrossOrderRow = 4,
              kCrossFactorRow = 5, kCrossWidthRow = 6, kCrossInnerRow = 7, kCrossPositionRow = 8,
              kCrossEndsRow = 9, kCrossRunOutShapeRow = 10, kCrossRunOutLengthRow = 11, kCrossLowerRow = 12,
              kCrossModeRows = 13;
constexpr int16_t kMsgCrossSectionTitle = 3424;
constexpr int16_t kMsgNoLiftNoRunOut = 9489;
extern const TGeneratorKind CrossSectionKind;
extern const TGeneratorSteps<TCrossSectionParams> CrossSectionSteps;

void GenerateCrossSectionRelief(uint8_t flag);
void ReplayCrossSectionOperation(int32_t n);
