// One input of the masonry and the woven grid, shared by the libFuzzer
// target and the corpus replay test. The bytes: a kind byte (by its value
// modulo 2: the masonry "RMAUER" or the grid "GITTER", replayed from
// object 1's line), then three files, each two bytes of length and its
// bytes: the property store "EIGENSCH.TMP", the vector store "VekAR1.TMP"
// and the profile curve "PROJECT\P.PLI" that a line may name. The replays
// run into a fresh 20 x 30 relief without a copy. What must hold: the
// relief keeps its size and its head's grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "relief_replay_inputs.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "relief/textures/masonry_grid_texture.h"

namespace fuzzinput {

inline TReliefReplayRun RunPatternTextureInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  std::filesystem::create_directories(plat::HostPathOf(ProjectFolder()), ec);
  return RunReliefReplayInput(data, size, 2, ProjectFolder() + "P.PLI", [](TReliefReplayRun& run) {
    if (run.kind == 0) {
      run.lineRead = ObjectOneHasLine("RMAUER");
      ReplayMasonry(1);
    } else {
      run.lineRead = ObjectOneHasLine("GITTER");
      ReplayGrid(1);
    }
  });
}

}  // namespace fuzzinput
