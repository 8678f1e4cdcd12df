// One input of the photo milling paths, shared by the libFuzzer target and
// the replay test: the first 296 bytes are parameter block 27 (cut or
// zero-filled when shorter), the rest is the current relief "RELAR0.TMR".
// Seeds (corpus/photo_paths): fuzz/make_photo_path_seeds.py, every method
// over small grey reliefs and a few hostile headers and settings.
// What must hold: the run ends; a refused run leaves "WLayer0.TMP" as it
// was; otherwise the file is empty or holds the 12 header records followed
// only by moves, line points and 3D points (types 11, 10, 12) with finite
// coordinates, no more of them than 13 per relief cell.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "raster/photo_paths.h"
#include "relief/core/current_relief.h"

namespace fuzzinput {

struct TPhotoPathRun {
  bool sound = true;
  bool computed = false;
};

inline TPhotoPathRun RunPhotoPaths(const uint8_t* data, size_t size) {
  TPhotoPathRun run;
  TPhotoMillingSettings s{};
  const size_t settingsBytes = std::min(size, sizeof s);
  std::memcpy(&s, data, settingsBytes);
  const uint8_t* relief = data + settingsBytes;
  const size_t reliefBytes = size - settingsBytes;
  WriteInput(CurrentReliefName, relief, reliefBytes);
  static const uint8_t kOld[13 * 3] = {7, 7, 7};
  const std::string output = BuildWLayerFileName(0);
  WriteInput(output, kOld, sizeof kOld);
  ErrorCode = 0;
  run.computed = ComputePhotoPaths(output, s);
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(output, bytes, uint64_t(1) << 32)) return run.sound = false, run;
  if (!run.computed) {
    // Refused before it began (old file kept) or stopped at the relief
    // (emptied, or the header and no more when the output could be opened).
    const bool kept = bytes.size() == sizeof kOld && std::memcmp(bytes.data(), kOld, sizeof kOld) == 0;
    if (!kept && !bytes.empty()) run.sound = false;
    return run;
  }
  if (bytes.size() % 13 != 0 || bytes.size() < 12 * 13) return run.sound = false, run;
  std::vector<TVectorRecord> records(bytes.size() / 13);
  std::memcpy(records.data(), bytes.data(), bytes.size());
  TReliefHeader h{};
  std::memcpy(&h, relief, std::min(reliefBytes, sizeof h));
  const int64_t cells = int64_t(h.rows) * h.cellsPerRow;
  if (int64_t(records.size()) - 12 > 13 * cells) run.sound = false;
  if (records[0].type != 1 || records[11].type != 157) run.sound = false;
  for (size_t i = 12; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != 10 && r.type != 11 && r.type != 12) run.sound = false;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput
