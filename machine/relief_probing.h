// Relief probing on the LANG MCG (machine menu command 3229): the probe
// visits a rectangular field in zigzag rows, the heights go to the raw point
// file "VekAR2.TMP" and from there into the current relief ("RelTast").
//
// The probing settings (parameter block 16, fifteen floats, shared with the
// probe-and-mill menu):
//   0, 1   field left X, bottom Y      3, 4   field right X, top Y
//   2      lower Z (first corner; after a run the lowest height met)
//   5      upper Z (second corner; after a run the highest height met)
//   6, 7   probing resolution X, Y      8, 9   minimum, maximum travel of a touch
//   10, 11 points per row, rows (whole numbers; set by a run)
//   12, 13 profile centre X, Y          14     probe length
//
// "VekAR2.TMP" (little-endian floats): the fifteen values as the run left
// them, then one height per point in probing order: row 0 from the smaller
// to the larger X, row 1 back, and so on, rows from the smaller Y up. A
// height is the probe's touch depth below the start height of the first
// point (Z grows downwards on the machine).
//
// Values loaded from the block or the file are checked where they are used:
// a resolution that is 0 or not a number, counts that the file does not
// hold or that exceed the relief limits are refused with a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine_settings.h"

constexpr int16_t kProbingBlock = 16;
constexpr int kProbingValues = 15;
constexpr const char* kProbedPointsFile = "VekAR2.TMP";
constexpr const char* kProbedReliefComment = "RelTast";

// Indices into TProbingSettings::v.
enum TProbingValue : int {
  kProbeLeftX = 0, kProbeBottomY = 1, kProbeLowZ = 2, kProbeRightX = 3, kProbeTopY = 4, kProbeHighZ = 5,
  kProbeResolutionX = 6, kProbeResolutionY = 7, kProbeMinTravel = 8, kProbeMaxTravel = 9,
  kProbePointsPerRow = 10, kProbeRows = 11, kProbeCentreX = 12, kProbeCentreY = 13, kProbeLength = 14,
};

struct TProbingSettings {
  float v[kProbingValues] = {};
};
static_assert(sizeof(TProbingSettings) == 60);

// Messages.
constexpr int16_t kMsgProbeBadResolution = 6641;
constexpr int16_t kMsgProbeTooManyPoints = 6642;
constexpr int16_t kMsgProbeDataShort = 6646;
constexpr int16_t kMsgProbingStopped = 4774;  // two lines: 4774 and 4775

void LoadProbingSettings(TProbingSettings& s);
void StoreProbingSettings(const TProbingSettings& s);
// The defaults of block 16: field (0, 0)-(100, 100) at Z 0, resolutions
// 1 mm, travel 0.5 and 5 mm, counts 0, profile centre (0, 0), probe length 0.
void SetProbingDefaults(TProbingSettings& s);

// count = ceiling(|a - b| / resolution), step = resolution, start = the
// smaller coordinate. A resolution that is not above 0 (or not a number),
// or a count beyond limit gives count 0.
struct TProbeCount {
  int32_t count = 0;
  float step = 0;
  float start = 0;
};
TProbeCount ComputeProbeCount(float a, float b, float resolution, int32_t limit);

// The start height of the next touch after one of travel t from z: a short
// touch (t below the minimum) starts the next one higher, a long one lower.
float NextProbeStartZ(float z, float travel, float minTravel, float maxTravel);

// The values the first (second) corner teaches: by the axis letters the X
// and Y of the other corner when the axis is reversed ('x', 'y').
void CornerValueIndices(const TMachineRecord& m, bool second, int& ix, int& iy, int& iz);

// "Tast-Grenzen": the field edges, resolutions and travel limits. True when
// confirmed (the values taken over).
bool EditProbingLimits(TProbingSettings& s);

// The probing run over the field. True when every row was probed. Once
// probing began the raw file is written (complete header, the heights
// measured so far), except when the operator stopped the run (Esc between
// touches or in a wait of the line): then the raw file is emptied and
// *stopped (when given) is set.
bool ProbeReliefField(TMachineRecord& machine, TProbingSettings& s, bool* stopped = nullptr);

// The raw file as a relief. False (with a message) when the file is
// missing, its values are unusable or it holds fewer heights than its
// counts; then the current relief is left as it was.
bool ConvertProbedPointsToRelief();
// The same from the file's bytes into a relief file image (header and
// rows); the message number of a refusal, 0 when the image was built.
int16_t BuildProbedRelief(const std::vector<uint8_t>& raw, std::vector<uint8_t>& relief);

// The refusal of probing on machines other than the LANG MCG.
constexpr const char* kOnlyMcgText = "Ausgabe nur mit LANG-MCG m\x94glich!";

// The menu of the field: the machine opened first (a failure is reported
// and the menu not shown), closed at its end.
void RunReliefProbingMenu(TMachineRecord& machine);
// Command 3229 of the machine menu set to machine type `type`: block 22's
// record, as a LANG MCG. The probing speaks only the LANG MCG's protocol:
// on any other type it is refused with a message, and nothing is opened or
// sent to the machine on the port.
void RunReliefProbing(uint8_t type);
