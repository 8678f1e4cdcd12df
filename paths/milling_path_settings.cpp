/*
 * Moves the settings between memory and parameter block 32 as one raw byte image, so the packed
 * struct layout is also the storage format.
 */
#include "paths/milling_path_settings.h"

#include <cstddef>
#include <cstring>

#include "frame/param_file.h"

// The size check alone would miss two fields that changed places; these offsets catch it at
// compile time.
static_assert(offsetof(TMillingPathSettings, layer) == 26);
static_assert(offsetof(TMillingPathSettings, deleteSources) == 28);
static_assert(offsetof(TMillingPathSettings, compensationWidth) == 33);
static_assert(offsetof(TMillingPathSettings, kind) == 40);
static_assert(offsetof(TMillingPathSettings, writeHeader) == 46);
static_assert(offsetof(TMillingPathSettings, inlayShoulderPath) == 59);
static_assert(offsetof(TMillingPathSettings, laserParameter) == 64);
static_assert(offsetof(TMillingPathSettings, contourOffsetForm) == 70);

TMillingPathSettings MakeDefaultMillingPathSettings() {
  uint8_t record[kMillingPathSettingsSize];
  SetMillingPathDefaults(record);
  TMillingPathSettings settings;
  // The defaults come as bytes and are copied, not read through a pointer of another type.
  std::memcpy(&settings, record, sizeof settings);
  return settings;
}

void ReadMillingPathSettings(TMillingPathSettings& settings) {
  GetParamBlock(kMillingPathBlock, &settings, sizeof settings);
}

void WriteMillingPathSettings(const TMillingPathSettings& settings) {
  PutParamBlock(kMillingPathBlock, &settings, sizeof settings);
}
