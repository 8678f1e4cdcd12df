// The program's one random generator: a 32-bit state shared by every
// module that draws. Each draw advances it, state := state x 134775813 + 1
// (modulo 2^32); a real is the new state times 2^-32 (0 <= r < 1), an
// integer below n the high 32 bits of the new state times n.
//
// Seeding from the clock takes the platform's time of day and its tick
// count: a headless run under one TORV_CLOCK and one script draws the same
// numbers every time.
#pragma once

#include <cstdint>

// The generator's state (set by the seeding, advanced by every draw).
extern uint32_t ProgramRandomState;

void SeedProgramRandom(uint32_t seed);
void SeedProgramRandomFromClock();
// The draws are inline: texture generators draw once or twice per cell.
inline uint32_t AdvanceProgramRandom() {
  ProgramRandomState = ProgramRandomState * 134775813u + 1u;
  return ProgramRandomState;
}
// A real in [0, 1).
inline double NextRandomReal() { return double(AdvanceProgramRandom()) * (1.0 / 4294967296.0); }
// An integer in 0 .. n - 1; 0 for n <= 0 (the state still advances).
inline int32_t NextRandomBelow(int32_t n) {
  const uint32_t state = AdvanceProgramRandom();
  if (n <= 0) return 0;
  return int32_t((uint64_t(state) * uint64_t(n)) >> 32);
}
