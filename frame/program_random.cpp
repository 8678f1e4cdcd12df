// The program's random generator.
#include "frame/program_random.h"

#include "platform/system.h"

uint32_t ProgramRandomState = 0;

void SeedProgramRandom(uint32_t seed) { ProgramRandomState = seed; }

void SeedProgramRandomFromClock() {
  const plat::TLocalTime t = plat::LocalTimeNow();
  const uint32_t dayMs = uint32_t(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  // The product wraps modulo 2^32 and spreads small tick differences into the high bits, which
  // decide the draws most.
  SeedProgramRandom(dayMs ^ (plat::TickMs() * 2654435761u));
}
