// The flushes of a durable whole-file save, timed through the save's step
// hook: from the last part written to the temporary flushed, and from before
// the rename to after it (rename, folder flush). A plain write anchor puts
// nothing on the disk for good, and on a slow or busy disk those two flushes
// are most of the wall time of a small save, so the benches that end in such
// a save print them apart and judge their goal without them.
#pragma once

#include <chrono>
#include <ctime>

#include "bench/paired_timing.h"
#include "frame/whole_file_save.h"

namespace benchsupport {

struct TFlushClock {
  std::chrono::steady_clock::time_point wall0;
  std::clock_t cpu0 = 0;
  double wallMs = 0, cpuMs = 0;
  int flushes = 0;  // durable saves seen
};

inline TFlushClock& SaveFlushClock() {
  static TFlushClock clock;
  return clock;
}

inline void StartSaveFlushClock() {
  SaveFlushClock().wall0 = std::chrono::steady_clock::now();
  SaveFlushClock().cpu0 = std::clock();
}

inline void StopSaveFlushClock() {
  TFlushClock& c = SaveFlushClock();
  c.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c.wall0).count();
  c.cpuMs += 1000.0 * double(std::clock() - c.cpu0) / CLOCKS_PER_SEC;
}

inline void TimeSaveFlushes(TSavePoint at) {
  switch (at) {
    case kSavePartWritten: StartSaveFlushClock(); break;
    case kSaveFlushed: StopSaveFlushClock(); ++SaveFlushClock().flushes; break;
    case kSaveBeforeRename: StartSaveFlushClock(); break;
    case kSaveExchanged: break;  // the clock runs on to the old file's removal
    case kSaveAfterRename: StopSaveFlushClock(); break;
  }
}

// Times run once with the flushes of its saves taken out: the run's times
// less the flushes' (returned through flush).
template <typename TRun>
TRunTimes TimeOnceWithoutFlushes(TRun run, TFlushClock& flush) {
  SaveFlushClock() = TFlushClock{};
  void (*const before)(TSavePoint) = SaveStepHook;
  SaveStepHook = TimeSaveFlushes;
  TRunTimes t = TimeOnce(run);
  SaveStepHook = before;
  flush = SaveFlushClock();
  t.wallMs -= flush.wallMs;
  t.cpuMs -= flush.cpuMs;
  return t;
}

}  // namespace benchsupport
