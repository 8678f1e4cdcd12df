// Relief clearing strategies.
#include "relief/machining/relief_clearing.h"

#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/machining/area_patterns.h"
#include "relief/machining/clearing_layers.h"
#include "relief/machining/contour_block_clearing.h"
#include "relief/machining/contour_clearing_patterns.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/relief_draping.h"
#include "relief/machining/relief_milling_services.h"
#include "relief/machining/rounded_spirals.h"

namespace {

// Makes clearing paths by sending a 2D pattern through two more stages, the drape over the relief
// and the cut into layers. The two layer-milling entries have WriteClearingPattern fill the
// pattern file and end in DrapeAndSlice; the outline pass runs its own chain, because its layer
// count is known only after the drape. The stages hand over through two fixed work files, not
// through memory, so their order matters and a new run replaces what the last one left there.
constexpr float kNoRampAngle = 90.0f;  // the sloped lines are never ramped
// 72 steps of 5 degrees make the full 360, so point 73 falls on point 1 and closes the ellipse;
// change count and step together.
constexpr int kOutlineEllipsePoints = 73;
constexpr double kOutlineEllipseStep = 5.0;  // degrees

// Reads the relief's header and area; false when the relief error word is set.
bool ReadClearingArea(const std::string& reliefName, TReliefHeader& h, TVectorRecord& low, TVectorRecord& high) {
  // Tested before the read as well as after it: a failure left by an earlier stage stops this one
  // too. low and high are filled only when both tests pass.
  if (QuietFileError > 0) return false;
  ReadReliefFileHeader(reliefName, h);
  if (QuietFileError > 0) return false;
  ComputeReliefExtentRecords(h, low, high);
  return true;
}

const TDrapeClearance* DrapeClearanceOf(const TClearingRun& run) {
  return run.clearance.reliefName.empty() ? nullptr : &run.clearance;
}

// low and high are copies, so what the depth normalising does to them stays out of the caller's
// records. The earlier tools pass their path step as samplingReference, the last one the relief's
// X step.
void DrapeAndSlice(const std::string& reliefName, const std::string& pathName, const TReliefHeader& h,
                   TVectorRecord low, TVectorRecord high, const TClearingRun& run, float samplingReference,
                   float allowance, char letter, bool firstLayerOffset) {
  float largest = 0;
  // The rows of b h v run as one zigzag: joined before the drape, so that
  // the links between rows are draped over the relief like the rows.
  if (letter == 'b' || letter == 'h' || letter == 'v') {
    JoinPatternLinesAsZigzag(kClearingPatternName);
    if (QuietFileError > 0) return;
  }
  DrapePatternOnRelief(kClearingPatternName, kClearingDrapedName, reliefName, run.tolerance, largest,
                       samplingReference, allowance, h, DrapeClearanceOf(run));
  NormaliseClearingDepthRange(low, high);
  const float ramp = letter == 'r' || letter == 's' ? kNoRampAngle : run.rampAngle;
  SliceDrapedPathIntoLayers(kClearingDrapedName, pathName, low, high, run.tolerance, firstLayerOffset, ramp,
                            run.layerCount);
}

}  // namespace

// With low.x 0, high.x 100 and stepX 0.5 the inset is 0.4, so x runs from 0.4 to 99.6.
void ComputeClearingRectangle(const TReliefHeader& h, const TVectorRecord& low, const TVectorRecord& high,
                              float& x0, float& y0, float& x1, float& y1) {
  x0 = low.x + kClearingAreaInset * h.stepX;
  x1 = high.x - kClearingAreaInset * h.stepX;
  y0 = low.y + kClearingAreaInset * h.stepY;
  y1 = high.y - kClearingAreaInset * h.stepY;
}

bool WriteClearingPattern(char letter, const std::string& contourName, const TReliefHeader& h,
                          const TVectorRecord& low, const TVectorRecord& high, const TClearingRun& run, float s,
                          bool lastTool) {
  float x0, y0, x1, y1;
  ComputeClearingRectangle(h, low, high, x0, y0, x1, y1);
  // With an earlier tool these five letters match no branch below and end with an empty pattern.
  // For s 0.4 the block step is 0.6.
  if (lastTool && IsLetterInSet(letter, "GQqUu")) {
    ClearContourBlocks(contourName, letter, run.direction, kClearingPatternName, kBlockStepFactor * s,
                       run.spiralStep, s);
    return true;
  }
  if (IsLetterInSet(letter, "ADZaz")) {
    GenerateContourHatchClearing(contourName, run.direction, letter, low, high, run.settings, run.hatchAngle, s,
                                 kClearingPatternName);
  } else if (IsLetterInSet(letter, "BYb")) {
    GenerateAreaHatching(low, high, letter, run.hatchAngle, h.stepY, h.stepX, s, kClearingPatternName);
  } else if (IsLetterInSet(letter, "CT")) {
    // The edges go in as y1, x1, y0, x0, not in the order used elsewhere here; all are floats, so
    // a swap would still compile.
    GenerateRoundedSpiral(letter, run.direction, kClearingPatternName, run.cornerRadius, s, y1, x1, y0, x0);
  } else if (IsLetterInSet(letter, "EF")) {
    GenerateCombinedClearing(contourName, letter, run.settings, low, high, run.hatchAngle, s, kClearingPatternName);
  } else if (IsLetterInSet(letter, "HIJKLMNOPRVWXhvS") && (letter != 'S' || lastTool)) {
    // An earlier tool asking for S drops through to the empty pattern; the false returned there
    // makes the callers stop before the drape.
    GenerateRegionPattern(letter, run.direction, kClearingPatternName, run.spiralStep, s, y1, x1, y0, x0);
  } else if (IsLetterInSet(letter, "rs")) {
    GenerateSlopedLinePattern(letter == 'r', low, high, s, kClearingPatternName);
  } else {
    EmptyVectorFile(kClearingPatternName);
    return false;
  }
  return true;
}

void GenerateReliefClearingPaths(const std::string& reliefName, const std::string& pathName,
                                 const std::string& contourName, const TClearingRun& run) {
  TReliefHeader h;
  TVectorRecord low, high;
  if (!ReadClearingArea(reliefName, h, low, high)) return;
  // s is both the spacing of the pattern and the sampling reference of the drape. Percent 50, ball
  // 3 and tip 0 give 1.5 mm.
  const float s = PercentOfToolRadius(run.percent, run.ball, run.tip);
  if (!WriteClearingPattern(run.letter, contourName, h, low, high, run, s, false)) return;
  DrapeAndSlice(reliefName, pathName, h, low, high, run, s, run.allowance, run.letter, false);
}

void GenerateReliefClearingPathsLast(const std::string& reliefName, const std::string& pathName,
                                     const std::string& contourName, const TClearingRun& run) {
  // run is const, so the swapped letter travels separately; using run.letter further down would
  // bring R back.
  const char letter = run.letter == 'R' ? 'S' : run.letter;
  TReliefHeader h;
  TVectorRecord low, high;
  if (!ReadClearingArea(reliefName, h, low, high)) return;
  const float s = PercentOfToolRadius(run.percent, run.ball, run.tip);
  if (!WriteClearingPattern(letter, contourName, h, low, high, run, s, true)) return;
  DrapeAndSlice(reliefName, pathName, h, low, high, run, h.stepX, 0.0f, letter, run.firstLayerOffset);
}

void WriteClearingOutline(char letter, float x0, float y0, float x1, float y1, const std::string& patternName) {
  TPatternWriter w;
  if (letter == 'K' || letter == 'M' || letter == 'N') {
    const double cx = (double(x0) + x1) / 2, cy = (double(y0) + y1) / 2;
    const double rx = (double(x1) - x0) / 2, ry = (double(y1) - y0) / 2;
    // The minus sign turns the points clockwise: k 0 gives (x1, cy), k 18 is -90 degrees and gives
    // (cx, y0).
    for (int k = 0; k < kOutlineEllipsePoints; ++k) {
      const double phi = -kOutlineEllipseStep * k * kDegree;
      PatternPoint(w, cx + rx * std::cos(phi), cy + ry * std::sin(phi));
    }
  } else {
    PatternPoint(w, x0, y0);
    PatternPoint(w, x0, y1);
    PatternPoint(w, x1, y1);
    PatternPoint(w, x1, y0);
    PatternPoint(w, x0, y0);
  }
  SavePattern(w, patternName);
}

void GenerateClearingOutlinePass(const std::string& reliefName, const std::string& pathName, int outlinePercent,
                                 const TClearingRun& run) {
  TReliefHeader h;
  TVectorRecord low, high;
  if (!ReadClearingArea(reliefName, h, low, high)) return;
  // Returning here leaves the pattern file as it was, whereas a letter outside the set below
  // empties it.
  if (run.direction != 'A' || outlinePercent < kLeastOutlinePercent || outlinePercent > kMostOutlinePercent) return;
  if (!IsLetterInSet(run.letter, "BCHIKLMNOPRSTVWYbhv")) {
    EmptyVectorFile(kClearingPatternName);
    return;
  }
  float x0, y0, x1, y1;
  ComputeClearingRectangle(h, low, high, x0, y0, x1, y1);
  WriteClearingOutline(run.letter, x0, y0, x1, y1, kClearingPatternName);
  const float s = PercentOfToolRadius(run.percent, run.ball, run.tip);
  float largest = 0;
  DrapePatternOnRelief(kClearingPatternName, kClearingDrapedName, reliefName, run.tolerance, largest, s,
                       run.allowance, h, DrapeClearanceOf(run));
  NormaliseClearingDepthRange(low, high);
  const float layerDepth = PercentOfToolRadius(float(outlinePercent), run.ball, run.tip);
  // A layer depth of 0.6 and a largest depth of 2.0 give floor(3.33) + 1 = 4 layers. A depth of
  // zero gives one layer instead of a division by zero, and the cap of 100 comes before the cast,
  // so a huge quotient cannot overflow the int.
  const double layers = layerDepth > 0 ? std::floor(largest / layerDepth) + 1 : 1;
  SliceDrapedPathIntoLayers(kClearingDrapedName, pathName, low, high, run.tolerance, false, run.rampAngle,
                            int(std::min(layers, 100.0)));
}
