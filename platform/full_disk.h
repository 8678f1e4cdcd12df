// Writes that found the disk full (or a file at its size limit) so far,
// counted by the file layer (platform/pascal_io): a long run compares it
// before and after a step to learn that the step lost output.
#pragma once

#include <cstdint>

namespace plat {

extern uint64_t gFullDiskWrites;

// The free-space queries (DiskFreeBytes, DiskFreeBytesAt) see the simulated
// disk unless this is set: a test that fills the disk during a step, after
// the step's own free-space check, sets it, as a disk that another program
// fills meanwhile.
extern bool gFreeSpaceIgnoresSimulatedDisk;

}  // namespace plat
