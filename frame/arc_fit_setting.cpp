// The arc fitting tolerance of the settings.
#include "frame/arc_fit_setting.h"

#include <cstdint>
#include <cstring>

#include "frame/param_file.h"

namespace {

// Reads and writes one float at the end of the first 31 bytes of a parameter block.
constexpr int16_t kArcFitBlock = 0;
constexpr int kArcFitToleranceByte = 27;

}  // namespace

float GetArcFitTolerance() {
  // Zero bytes make the tolerance 0 if the block call fills nothing in.
  uint8_t bytes[kArcFitToleranceByte + sizeof(float)] = {};
  GetParamBlock(kArcFitBlock, bytes, sizeof bytes);
  float tolerance = 0.0f;
  std::memcpy(&tolerance, bytes + kArcFitToleranceByte, sizeof tolerance);
  return tolerance;
}

void SetArcFitTolerance(float tolerance) {
  uint8_t bytes[kArcFitToleranceByte + sizeof(float)] = {};
  // Read first, so that the 27 bytes before the tolerance go back unchanged.
  GetParamBlock(kArcFitBlock, bytes, sizeof bytes);
  std::memcpy(bytes + kArcFitToleranceByte, &tolerance, sizeof tolerance);
  PutParamBlock(kArcFitBlock, bytes, sizeof bytes);
}
