// Relief clearing strategies: a relief turned into the clearing paths of
// one tool stage in three fixed steps: the 2D pattern of the strategy
// letter into "VekAR1.TMP" (over the relief's rectangle inset by 0.8 cell
// steps, or over the marked contours), the pattern draped over the relief
// into "VekAR2.TMP", and the draped path cut into Z layers from the top
// down, appended to the stage's path file behind its tool header.
//
// Letters (pattern generator): A a Z z D contour hatching and rings; E F
// hatching plus one ring; B Y b the rectangle hatched at the angle; C T the
// rounded spirals; H I h V W v R S K L M N O P J X the area patterns; r s
// sloped lines (never with ramps); G Q q U u the per-group clearing (last
// tool only). b h v are joined as one zigzag before draping, so that the
// links between rows follow the relief. A letter
// without a generator writes an empty pattern, so that nothing stale is
// milled.
//
// Path step s = (tip radius + ball radius) x percent / 100. Failures travel
// in the relief error word (QuietFileError) and the global error code; a
// positive relief error word at entry makes every entry return at once.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "paths/compensation_settings.h"
#include "relief/machining/relief_draping.h"

// The inset of the area patterns' rectangle, in cell steps.
constexpr float kClearingAreaInset = 0.8f;
// The outline pass runs for outline percentages within these.
constexpr int kLeastOutlinePercent = 10;
constexpr int kMostOutlinePercent = 998;
// The block step of the per-group clearing, in path steps.
constexpr float kBlockStepFactor = 1.5f;

// The values shared by the two clearing entries.
struct TClearingRun {
  float tolerance = 0.01f;        // point thinning of the drape (mm)
  TCompensationSettings settings{};  // block 7
  float hatchAngle = 0;           // degrees
  float cornerRadius = 5;         // mm (T)
  float spiralStep = 0;           // radians (K L; block value of G Q q U u)
  int layerCount = 1;             // 1..100
  float rampAngle = 90;           // degrees
  float allowance = 0;            // mm; the last tool drapes with 0
  bool firstLayerOffset = false;  // last tool only
  float percent = 50;             // step-over, percent of the radius sum
  float ball = 0, tip = 0;        // mm
  char letter = 'R';
  char direction = 'A';
  // The last tool: the relief and tool every draped sample keeps clear
  // (relief_draping.h); no relief name, none.
  TDrapeClearance clearance;
};

// The relief area inset by 0.8 cell steps on every side.
void ComputeClearingRectangle(const TReliefHeader& h, const TVectorRecord& low, const TVectorRecord& high,
                              float& x0, float& y0, float& x1, float& y1);
// Writes the pattern file for the letter (see above); false for a letter
// without a generator (the pattern then empty).
bool WriteClearingPattern(char letter, const std::string& contourName, const TReliefHeader& h,
                          const TVectorRecord& low, const TVectorRecord& high, const TClearingRun& run, float s,
                          bool lastTool);
// First and second tool of the layer milling.
void GenerateReliefClearingPaths(const std::string& reliefName, const std::string& pathName,
                                 const std::string& contourName, const TClearingRun& run);
// The last tool: R is taken as S, G Q q U u clear per group, the drape
// samples at the relief's X step with allowance 0, and the first layer may
// start at the depth tolerance + 0.0002.
void GenerateReliefClearingPathsLast(const std::string& reliefName, const std::string& pathName,
                                     const std::string& contourName, const TClearingRun& run);
// The outline of the inset rectangle (for K M N its inscribed ellipse, 73
// points clockwise from the rightmost one; else the closed rectangle from
// its low-left corner up the left side) into the pattern file.
void WriteClearingOutline(char letter, float x0, float y0, float x1, float y1, const std::string& patternName);
// The outline pass: only for direction 'A' and outline percentages 10..998;
// a letter outside B C H I K L M N O P R S T V W Y b h v empties the
// pattern file and ends it. Layers of (radius sum x outline percent / 100)
// down to the largest depth the drape met.
void GenerateClearingOutlinePass(const std::string& reliefName, const std::string& pathName, int outlinePercent,
                                 const TClearingRun& run);
