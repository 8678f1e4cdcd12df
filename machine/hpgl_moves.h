// The moves, speeds and arcs of the HPGL-family writer: one move, one feed
// change or one arc turned into the command text of the run's variant.
//
// step(v) = v / PlotterUnit rounded to the nearest integer (halves to even),
// limited to +-1000000; sep = CoordSeparator. Feeds arrive in m/min.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/hpgl_writer.h"

// step(v) as a number and as text; HpglSteps gives step(x) and step(y).
int64_t HpglStep(const THpglJobState& st, double v);
void HpglSteps(const THpglJobState& st, double x, double y, int64_t& sx, int64_t& sy);
std::string HpglStepText(const THpglJobState& st, double v);
// real(v, d): d decimals, leading blanks removed; with 3 decimals trailing
// zeros and a trailing point removed.
std::string HpglReal(double v, int decimals);
// angle text(v): 4 decimals, trailing zeros (and a bare point) removed.
std::string HpglAngleText(double v);
// The feed conversions: mm/s limited to 1..1000, cm/s limited to 0.2..5,
// the VISION level limited to 1..30.
double HpglMmPerSecond(double feed);
double HpglCmPerSecond(double feed);
double HpglSpeedLevel(double feed);
// Round half to even, as every integer of the output is taken.
int64_t HpglRound(double v);

// Writes one move of type 10, 11, 12 or 27 to (x, y, z) and updates the
// last values as the variant does.
void WriteHpglMove(THpglJobState& st, uint8_t type, float x, float y, float z);
// Writes the variant's speed command unless f is the speed sent last.
void SendHpglSpeed(THpglJobState& st, float f);
inline void SetHpglSpeed(THpglJobState& st, float f) {
  if (f != st.sentSpeed) SendHpglSpeed(st, f);
}
// Writes the pending arc (PORTATEC, MultiCam, VISION), moves the last
// position to its end as the machine computes it and clears it.
void WriteHpglArc(THpglJobState& st);
