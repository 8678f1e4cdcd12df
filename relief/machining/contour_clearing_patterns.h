// Hatching and contour-parallel clearing patterns of the relief clearing:
// the marked contours hatched (A a Z z), cleared by rings (D), hatched plus
// one ring (E F), and the relief rectangle hatched at an angle (B Y b). The
// hatching, the offset rings and the nearest-first order are the path
// core's; this module hands them their values and assembles the pattern
// file.
//
// Hatch records: spacing s, edge distance s / 2, the angle in radians, the
// clip rectangle replaced by the contours' extent, joined for A a E B,
// separate one-way lines otherwise. A hatch error e of the contour letters
// sets the global error code to e + 20 (the hatch texts 40-45) and leaves
// the pattern without hatch lines; one of B Y b sets the relief error word
// to 1. Byte 20 of the path settings (block 7), when set, reverses the
// contours before the rings.
//
// Work files: "VekH2R0.H2R", "VekH2R1.H2R" (hatch input and output),
// "VekAR10.TMP" (rings), "VekAR11.TMP" (oriented contours).
#pragma once

#include <string>

#include "model/vector_records.h"
#include "paths/compensation_settings.h"

constexpr const char* kHatchInputName = "VekH2R0.H2R";
constexpr const char* kHatchOutputName = "VekH2R1.H2R";
constexpr const char* kClearingRingsName = "VekAR10.TMP";
constexpr const char* kOrientedContoursName = "VekAR11.TMP";
// The drawing colour of patterns while they are made.
constexpr int16_t kPatternColour = 12;
// The ring clearing holds the rounding angle of the settings within these.
constexpr float kLeastRingRounding = 10.0f;
constexpr float kMostRingRounding = 30.0f;

// A a Z z D into the pattern file; low and high are the relief area.
void GenerateContourHatchClearing(const std::string& contourName, char direction, char letter,
                                  const TVectorRecord& low, const TVectorRecord& high,
                                  const TCompensationSettings& settings, float angle, float s,
                                  const std::string& patternName);
// E F: hatching as a or z, then one ring at s, nearest first.
void GenerateCombinedClearing(const std::string& contourName, char letter, const TCompensationSettings& settings,
                              const TVectorRecord& low, const TVectorRecord& high, float angle, float s,
                              const std::string& patternName);
// B Y b: the relief area inset by half a cell step, hatched.
void GenerateAreaHatching(const TVectorRecord& low, const TVectorRecord& high, char letter, float angle, float yStep,
                          float xStep, float s, const std::string& patternName);
