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
// The rule on a state of the caller's (a loop that keeps the state in a
// register and writes it back gives the same draws as the calls below).
inline uint32_t NextProgramRandomState(uint32_t state) { return state * 134775813u + 1u; }
inline double ProgramRandomRealOf(uint32_t state) { return double(state) * (1.0 / 4294967296.0); }
inline int32_t ProgramRandomBelowOf(uint32_t state, int32_t n) {
  return n <= 0 ? 0 : int32_t((uint64_t(state) * uint64_t(n)) >> 32);
}
inline uint32_t AdvanceProgramRandom() {
  ProgramRandomState = NextProgramRandomState(ProgramRandomState);
  return ProgramRandomState;
}
// A real in [0, 1).
inline double NextRandomReal() { return ProgramRandomRealOf(AdvanceProgramRandom()); }
// An integer in 0 .. n - 1; 0 for n <= 0 (the state still advances).
inline int32_t NextRandomBelow(int32_t n) { return ProgramRandomBelowOf(AdvanceProgramRandom(), n); }
