// Relief milling with up to three tools (commands 1757, 1788 and 1787).
//
// Each used slot of block 25 runs one pass on the current relief: the
// relief made tool-shape compensated (reduced first for roughing and
// intermediate when their flag says so, and compensated for the tool
// widened by one grid step), then the slot's clearing strategy, written
// behind the tool header of its path file: roughing "PLayer2.TMP",
// intermediate "PLayer1.TMP", finishing "PLayer0.TMP". A failed pass ends
// the run; its result's message is shown at the end.
//
// Before the passes every used tool is checked (radius, feeds, station);
// a failing tool shows its box and nothing is computed. The strategies D E
// F need boundary contours that do not cross themselves. A run that
// passed the checks erases the path layer files 0-15 (so that no stale
// projection paths go out with the relief paths), and afterwards leaves the
// relief output mode 1 and the depth range in block 5.
//
// Work files: "SRELAR1.BAK" (reduced copy), "SRELAR1.TMR" (compensated
// relief), both erased at the end of each pass; the boundary contours are
// "VekArZw.TMP" (the parked selection).
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/relief_clearing.h"
#include "relief/machining/tool_compensation.h"

constexpr const char* kBoundaryContoursName = "VekArZw.TMP";
constexpr const char* kPassReliefName = "SRELAR1.BAK";
constexpr const char* kCompensatedPassName = "SRELAR1.TMR";
// Every path layer file a run clears.
constexpr int kLastPathLayer = 15;
// Path layers of the slots.
constexpr int kSlotPathLayers[3] = {2, 1, 0};
// The tool checks before a run: radius, both feeds, station.
constexpr uint8_t kMillingToolChecks = 2 + 4 + 8 + 16;
// The smoothing window of the finishing pass.
constexpr int kFinishingSmoothing = 5;

// The settings every pass reads besides its slot: block 0 (ramp angle,
// allowance, path tolerance), block 5 (spiral angle step) and block 7.
struct TMillingSettings {
  float rampAngle = 90;
  float allowance = 0;  // negative stored values count as 0
  float tolerance = 0.01f;
  float spiralStep = 0;  // radians
  TCompensationSettings path{};
};
void ReadMillingSettings(TMillingSettings& m);
// The clearing values of a slot with the settings and its tool.
TClearingRun MakeClearingRun(const TLayerMillingSlot& slot, const TToolRecord& tool, const TMillingSettings& m);

// The passes; each returns its compensation result (0 done, 1 I/O, 3 the
// method, 4 other or Esc).
TCompensationResult RunRoughingPass(const std::string& reliefName, const std::string& contourName,
                                    const TToolRecord& tool, const TClearingRun& run, int outlinePercent,
                                    TCompensationMethod method, bool zeroPlane, bool reduction);
TCompensationResult RunIntermediatePass(const std::string& reliefName, const std::string& contourName,
                                        const TToolRecord& tool, const TClearingRun& run,
                                        TCompensationMethod method, bool zeroPlane, bool reduction);
TCompensationResult RunFinishingPass(const std::string& reliefName, const std::string& contourName,
                                     const TToolRecord& tool, const TClearingRun& run, int outlinePercent,
                                     bool outlinePass, TCompensationMethod method, bool zeroPlane, bool smoothing);

// The tip and outer radius widened by the larger grid step (twice that for
// methods (m AND 7) below 2).
void EnlargeToolByGridStep(float& tip, float& outer, int method, float xStep, float yStep);
// Whether "VekArZw.TMP" holds boundary contours (4 bytes or more); pen-up
// points may be turned into contour starts after a question, and open
// contours are reported.
bool CheckBoundaryContours();
// The title, then message 1032, 1033 or 1034 by the failed bits, in a box.
void ShowToolCheckFailure(int16_t title, uint8_t bits);

void RunReliefLayerMilling();
void RunReliefRoughingOnly();
void RunReliefFinishingOnly();
