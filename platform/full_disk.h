// Writes that found the disk full (or a file at its size limit) so far,
// counted by the file layer (platform/pascal_io): a long run compares it
// before and after a step to learn that the step lost output.
#pragma once

#include <cstdint>

namespace plat {

extern uint64_t gFullDiskWrites;

}  // namespace plat
