// The program's random generator.
#include "frame/program_random.h"

#include "platform/system.h"

uint32_t ProgramRandomState = 0;

namespace {

constexpr uint32_t kRandomMultiplier = 134775813u;
constexpr double kRandomScale = 1.0 / 4294967296.0;  // 2^-32

uint32_t AdvanceProgramRandom() {
  ProgramRandomState = ProgramRandomState * kRandomMultiplier + 1u;
  return ProgramRandomState;
}

}  // namespace

void SeedProgramRandom(uint32_t seed) { ProgramRandomState = seed; }

void SeedProgramRandomFromClock() {
  const plat::TLocalTime t = plat::LocalTimeNow();
  const uint32_t dayMs = uint32_t(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  SeedProgramRandom(dayMs ^ (plat::TickMs() * 2654435761u));
}

double NextRandomReal() { return double(AdvanceProgramRandom()) * kRandomScale; }

int32_t NextRandomBelow(int32_t n) {
  const uint32_t state = AdvanceProgramRandom();
  if (n <= 0) return 0;
  return int32_t((uint64_t(state) * uint64_t(n)) >> 32);
}
