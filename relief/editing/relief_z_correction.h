// Z correction of the current 16-bit relief (command 1749): its top or
// bottom put at height 0 and a picked cell shifted to a typed height, both
// by the header's Z origin alone (the header is written after the relief is
// copied to its backup), and the lowest level filled up to the next one.
//
// Lowest level fill: m and M are the lowest and highest cell values, n the
// smallest value above m. When n exists and m + 1 < n every cell below n
// becomes n and the header's lowest value n; otherwise the cells stay and
// the lowest value is m. The header's highest value becomes M.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

// --- rules (no screen) -----------------------------------------------------------------------
// The Z origin that puts the relief's top (true) or bottom at height 0.
float ReliefZOriginForEdge(const TReliefHeader& h, bool top);
// The Z origin that gives a cell now at height `now` the height `wanted`.
float ReliefZOriginForShift(const TReliefHeader& h, double now, double wanted);

struct TLowestLevelFill {
  int16_t lowest = 0, highest = 0;  // m and M
  int16_t next = 0;                 // n, valid with hasNext
  bool hasNext = false;
  // The level the cells below it are raised to; lowest when nothing changes.
  bool Fills() const { return hasNext && int32_t(lowest) + 1 < next; }
};

// The three passes on the named relief, rows rewritten in place. False when
// it cannot be opened for writing, is a float relief or lacks rows its
// header states (nothing is written then).
bool FillLowestReliefLevel(const std::string& name);

// --- the commands -----------------------------------------------------------------------------
void SetReliefZOriginToEdge(bool top);
void ShiftReliefZToPickedHeight();
void ShowReliefZCorrectionMenu();
