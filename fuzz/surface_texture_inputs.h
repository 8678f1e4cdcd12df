// One input of the 3D surface effect and the segment area, shared by the
// libFuzzer target and the corpus replay test. The bytes: a kind byte (the
// surface effect, the segment area by its value modulo 2), then three
// files, each two bytes of length and its bytes: the property store
// "EIGENSCH.TMP" (object 1's line), the vector store "VekAR1.TMP" (the
// operation's contours or polylines) and the profile curve
// "PROJECT\FUZZ.PLI" (9-byte point records). The operation is replayed into
// a fresh 20 x 30 relief without a copy, so that it is computed from the
// line read. What must hold: the relief keeps its size and its head's
// grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_inputs.h"
#include "relief_replay_inputs.h"
#include "relief/operations/operation_params.h"
#include "relief/core/relief_generator_support.h"
#include "relief/textures/segment_area.h"
#include "relief/textures/surface_effect.h"

namespace fuzzinput {

inline TReliefReplayRun RunSurfaceTextureInput(const uint8_t* data, size_t size) {
  plat::CreateFolder(plat::ProgramFolder() + "PROJECT");
  return RunReliefReplayInput(data, size, 2, plat::ProgramFolder() + kProjectFolderName + "FUZZ.PLI",
                              [](TReliefReplayRun& run) {
                                if (run.kind == 0) {
                                  run.lineRead = ObjectOneHasLine("FLAE3D");
                                  ReplaySurfaceEffect(1);
                                } else {
                                  run.lineRead = ObjectOneHasLine("STREKA");
                                  ReplaySegmentArea(1);
                                }
                              });
}

}  // namespace fuzzinput
