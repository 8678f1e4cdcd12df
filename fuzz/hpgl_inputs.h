// One input of the HP-GL import, shared by the libFuzzer target and the
// corpus replay test: the bytes are a plot file read into layer 0 with 16
// layers, so that pen selections spread them over the layer files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/hpgl_import.h"
#include "frame/layer_colours.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "platform/files.h"

namespace fuzzinput {

constexpr int kHpglInputLayers = 16;

// True when the reading wrote records.
inline bool ReadHpglInput(const uint8_t* data, size_t size) {
  HighestLayer = kHpglInputLayers - 1;
  for (int n = 0; n < kHpglInputLayers; ++n) plat::DeleteFileByName(BuildLayerFileName(n));
  WriteInput("FUZZ.PLT", data, size);
  ErrorCode = 0;
  ReadHpglFile(BuildLayerFileName(0), "FUZZ.PLT");
  ErrorCode = 0;
  return LastHpglRead.records > 0;
}

}  // namespace fuzzinput
