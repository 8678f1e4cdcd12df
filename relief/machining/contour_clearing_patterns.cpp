// Hatching and contour-parallel clearing patterns.
#include "relief/machining/contour_clearing_patterns.h"

#include <algorithm>

#include "cad/contour_direction.h"
#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "paths/contour_groups.h"
#include "paths/contour_order.h"
#include "paths/hatching.h"
#include "paths/radius_compensation.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int kHatchErrorBase = 20;  // hatch error e is reported as error e + 20

// Builds the settings shared by all hatchings in this file. The bounds come straight from the area
// corners, and safety is half the line spacing, so a spacing of 3 gives 1.5. The angle is scaled
// by kDegree in double and narrowed to float once.
THatchParams MakeHatchParams(const TVectorRecord& low, const TVectorRecord& high, float angle, float s,
                             bool joined) {
  THatchParams p;
  p.leftX = low.x;
  p.rightX = high.x;
  p.upperY = high.y;
  p.lowerY = low.y;
  p.spacing = s;
  p.safety = s / 2;
  p.angle = float(double(angle) * kDegree);
  p.inside = 1;
  p.join = joined ? 1 : 0;
  p.oneWay = 1;
  return p;
}

// Hatches the contours into the pattern (rewritten); the hatch result.
// Whether the contours hold arcs or curves: the hatching and the outline
// then take them as the points they are drawn with.
bool ContoursHoldCurves(const std::string& contourName) {
  // A file that cannot be read counts as holding no curves, so the caller then takes the plain
  // record copy.
  std::vector<TVectorRecord> records;
  return ReadVectorRecords(contourName, -1, records) && HoldsCurveRecords(records);
}

// The pattern is written only when the hatching succeeds. On an error it keeps its former content,
// which is why both callers empty it first. The result is returned without touching ErrorCode, so
// each caller decides when to report it.
uint8_t HatchClearingContours(const std::string& contourName, THatchParams p, const std::string& patternName) {
  if (ContoursHoldCurves(contourName)) CopyContoursAsHatchPoints(contourName, kHatchInputName, -1);
  else CopyFileConvertingRecords(contourName, kHatchInputName, 1);
  uint8_t result = kHatchOk;
  HatchContourFile(kHatchInputName, kHatchOutputName, kPatternColour, p, 1, result);
  // Erased before the result is looked at, so a failed hatching leaves no input file behind
  // either.
  EraseFileQuiet(kHatchInputName);
  if (result == kHatchOk) CopyFileConvertingRecords(kHatchOutputName, patternName, 1);
  EraseFileQuiet(kHatchOutputName);
  return result;
}

// The contours oriented by nesting into the ring input, reversed when the
// settings' side flag is set.
void OrientClearingContours(const std::string& contourName, const TCompensationSettings& settings) {
  // Both work files serve letter D as well as the combined clearing, so the contours of an earlier
  // run must go before new ones are appended.
  EmptyVectorFile(kClearingRingsName);
  EmptyVectorFile(kOrientedContoursName);
  AppendContoursOriented(contourName, kOrientedContoursName, false, false, false);
  // The reversal works on the oriented copy; the contour file itself keeps its directions for the
  // later sorting and outline.
  if (settings.sideFlag != 0) ReverseFileContours(kOrientedContoursName, -1);
}

}  // namespace

// Letter D fills the area with repeated offset rings, and every other letter hatches it. A and a
// join the hatch lines, A and Z add the outline; so Z gives separate lines with an outline, and a
// gives joined lines without one.
void GenerateContourHatchClearing(const std::string& contourName, char direction, char letter,
                                  const TVectorRecord& low, const TVectorRecord& high,
                                  const TCompensationSettings& settings, float angle, float s,
                                  const std::string& patternName) {
  EmptyVectorFile(patternName);
  if (letter == 'D') {
    OrientClearingContours(contourName, settings);
    TCompensationSettings ring = settings;
    // Only the local copy is clamped, so the caller's settings keep their rounding angle.
    ring.roundingAngle = std::clamp(float(ring.roundingAngle), kLeastRingRounding, kMostRingRounding);
    TExtentsPair extents;
    ComputeFileExtents(kOrientedContoursName, extents);
    ClearByRepeatedOffsets(kOrientedContoursName, kClearingRingsName, "", -1, extents, 0, s, s, 0, ring);
    SortContoursNearestFirst(kClearingRingsName, patternName, contourName, direction != 'A', ring.linkAlways != 0,
                             kPatternColour, s);
    return;
  }
  const bool joined = letter == 'A' || letter == 'a';
  const uint8_t result = HatchClearingContours(contourName, MakeHatchParams(low, high, angle, s, joined), patternName);
  if (result != kHatchOk) {
    // Hatch error 3, for example, is reported as 23. The pattern stays empty and no outline is
    // added.
    ErrorCode = int16_t(result + kHatchErrorBase);
    return;
  }
  if (letter != 'A' && letter != 'Z') return;
  // The outline after the hatching.
  if (ContoursHoldCurves(contourName)) {
    // The outline uses drawn points like the hatching did, and is appended behind the hatch lines.
    const std::vector<TVectorRecord> lines = DrawingRecordsAsLines(ReadAllVectorRecords(contourName));
    WriteVectorRecords(patternName, lines.data(), lines.size(), true);
  } else {
    AppendFileRecords(contourName, patternName, -1, false);
  }
}

// Hatches the contours and adds a single offset ring; letter E joins the hatch lines. A failed
// hatching does not end the work: the ring is still made, and the hatch error is reported last.
void GenerateCombinedClearing(const std::string& contourName, char letter, const TCompensationSettings& settings,
                              const TVectorRecord& low, const TVectorRecord& high, float angle, float s,
                              const std::string& patternName) {
  EmptyVectorFile(patternName);
  const uint8_t result = HatchClearingContours(contourName, MakeHatchParams(low, high, angle, s, letter == 'E'), patternName);
  if (result != kHatchOk) EmptyVectorFile(patternName);
  OrientClearingContours(contourName, settings);
  TCompensationSettings ring = settings;
  // Cleared so that the test for 100 below sees only what the offset itself reports.
  ErrorCode = 0;
  OffsetContoursOnce(kOrientedContoursName, kClearingRingsName, ring, s);
  if (ErrorCode == 100) ErrorCode = 0;  // the contours leave no ring: not an error
  SortContoursNearestFirst(kClearingRingsName, patternName, contourName, false, ring.linkAlways != 0,
                           kPatternColour, s);
  // Set after the ring steps, because the reset above would wipe it out; it replaces an error left
  // by the offset.
  if (result != kHatchOk) ErrorCode = int16_t(result + kHatchErrorBase);
}

// Hatches a rectangle drawn in by half a step on each side: x from 0 to 100 with an xStep of 4
// gives a frame from 2 to 98. The fifth point repeats the first to close it.
void GenerateAreaHatching(const TVectorRecord& low, const TVectorRecord& high, char letter, float angle, float yStep,
                          float xStep, float s, const std::string& patternName) {
  const float x0 = low.x + xStep / 2, x1 = high.x - xStep / 2, y0 = low.y + yStep / 2, y1 = high.y - yStep / 2;
  const TVectorRecord frame[5] = {{kRecContourStart, x0, y0, 0},
                                  {kRecLinePoint, x1, y0, 0},
                                  {kRecLinePoint, x1, y1, 0},
                                  {kRecLinePoint, x0, y1, 0},
                                  {kRecLinePoint, x0, y0, 0}};
  // The frame goes to the hatching as a point file.
  const std::string frameName = kOrientedContoursName;
  WriteVectorRecords(frameName, frame, 5, false);
  CopyFileConvertingRecords(frameName, kHatchInputName, 1);
  // The hatch bounds remain the full area; only the frame is drawn in. Letter B joins the lines.
  THatchParams p = MakeHatchParams(low, high, angle, s, letter == 'B');
  uint8_t result = kHatchOk;
  HatchContourFile(kHatchInputName, kHatchOutputName, -1, p, 0, result);
  EraseFileQuiet(kHatchInputName);
  if (result != kHatchOk) {
    // Unlike the contour hatchings, a failure here goes to QuietFileError, without the hatch error
    // number, and the pattern file is not touched.
    QuietFileError = 1;
  } else {
    ConvertPointFileToVectorFile(kHatchOutputName, patternName, false);
  }
  EraseFileQuiet(kHatchOutputName);
}
