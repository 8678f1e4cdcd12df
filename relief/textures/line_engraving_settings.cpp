// The settings block of the line engraving and the line kinds.
#include "relief/textures/line_engraving_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/param_file.h"

// --- the settings ------------------------------------------------------------------------------

namespace {

// The settings travel as one fixed block of bytes: a length byte and up to 255 name bytes, three
// single-byte choices, then seven floats packed without gaps from offset 259. Reading fetches the
// block and decodes it over the defaults; writing encodes into a zeroed block and stores it. Both
// directions share these offsets, so moving one changes the layout of blocks already stored.
constexpr int kLineEngravingNameBytes = 256;
constexpr int kLineEngravingModeAt = 256, kLineEngravingEndAt = 257, kLineEngravingKindAt = 258;
constexpr int kLineEngravingZAt = 259, kLineEngravingUpperAt = 263, kLineEngravingLowerAt = 267,
              kLineEngravingStepAt = 271, kLineEngravingUnitAt = 275, kLineEngravingCourseStartAt = 279,
              kLineEngravingCourseEndAt = 283;
// The last float starts at 283 and takes 4 bytes, so the block must be 287 bytes long.
static_assert(kLineEngravingCourseEndAt + 4 == kLineEngravingBlockBytes, "the fields fill the block");

// The floats sit at odd offsets, so they are copied bytewise rather than read through a float
// pointer. NaN and infinity give the fallback.
float LineEngravingFloatAt(const uint8_t (&block)[kLineEngravingBlockBytes], int at, float fallback) {
  float v = 0;
  std::memcpy(&v, block + at, sizeof v);
  return std::isfinite(v) ? v : fallback;
}

void PutLineEngravingFloat(uint8_t (&block)[kLineEngravingBlockBytes], int at, float v) {
  std::memcpy(block + at, &v, sizeof v);
}

}  // namespace

void DecodeLineEngravingBlock(const uint8_t (&block)[kLineEngravingBlockBytes], TLineEngravingSettings& s) {
  const TLineEngravingSettings d;
  s = d;
  // The two course heights are taken before the step is tested, so they are kept even when the
  // rest of the block is passed over.
  s.courseStartZ = LineEngravingFloatAt(block, kLineEngravingCourseStartAt, d.courseStartZ);
  s.courseEndZ = LineEngravingFloatAt(block, kLineEngravingCourseEndAt, d.courseEndZ);
  const float step = LineEngravingFloatAt(block, kLineEngravingStepAt, 0);
  // A zero, negative or non-finite step ends here, with the other fields left at their defaults.
  // The negated test relies on the fallback 0 above.
  if (!(step > 0)) return;  // never written by the settings
  const size_t length = std::min<size_t>(block[0], kLineEngravingNameBytes - 1);
  s.profileName.assign(reinterpret_cast<const char*>(block + 1), length);
  s.mode = block[kLineEngravingModeAt];
  s.endShape = block[kLineEngravingEndAt];
  s.lineKind = block[kLineEngravingKindAt];
  s.currentZ = LineEngravingFloatAt(block, kLineEngravingZAt, d.currentZ);
  s.upperLimit = LineEngravingFloatAt(block, kLineEngravingUpperAt, d.upperLimit);
  s.lowerLimit = LineEngravingFloatAt(block, kLineEngravingLowerAt, d.lowerLimit);
  s.zStep = step;
  s.levelUnit = LineEngravingFloatAt(block, kLineEngravingUnitAt, d.levelUnit);
}

void EncodeLineEngravingBlock(const TLineEngravingSettings& s, uint8_t (&block)[kLineEngravingBlockBytes]) {
  std::memset(block, 0, sizeof block);
  // A name of 300 bytes is cut to 255, the most the length byte can hold.
  const size_t length = std::min<size_t>(s.profileName.size(), kLineEngravingNameBytes - 1);
  block[0] = uint8_t(length);
  std::memcpy(block + 1, s.profileName.data(), length);
  block[kLineEngravingModeAt] = s.mode;
  block[kLineEngravingEndAt] = s.endShape;
  block[kLineEngravingKindAt] = s.lineKind;
  PutLineEngravingFloat(block, kLineEngravingZAt, s.currentZ);
  PutLineEngravingFloat(block, kLineEngravingUpperAt, s.upperLimit);
  PutLineEngravingFloat(block, kLineEngravingLowerAt, s.lowerLimit);
  // The step has to be above 0 for decoding to accept the name, choices and limits again.
  PutLineEngravingFloat(block, kLineEngravingStepAt, s.zStep);
  PutLineEngravingFloat(block, kLineEngravingUnitAt, s.levelUnit);
  PutLineEngravingFloat(block, kLineEngravingCourseStartAt, s.courseStartZ);
  PutLineEngravingFloat(block, kLineEngravingCourseEndAt, s.courseEndZ);
}

void ReadLineEngravingSettings(TLineEngravingSettings& s) {
  uint8_t block[kLineEngravingBlockBytes] = {};
  GetParamBlock(kLineEngravingBlock, block, kLineEngravingBlockBytes);
  DecodeLineEngravingBlock(block, s);
}

void WriteLineEngravingSettings(const TLineEngravingSettings& s) {
  uint8_t block[kLineEngravingBlockBytes] = {};
  EncodeLineEngravingBlock(s, block);
  PutParamBlock(kLineEngravingBlock, block, kLineEngravingBlockBytes);
}

namespace {

struct TLineKindLabel {
  const char* suffix;
  const char* picture;
};
// Ordered by line kind, with kind 1 at index 0; a new kind needs its entry at the matching place.
constexpr TLineKindLabel kLineKindLabels[] = {
    {" Posit.", "POSITE"}, {" FreiH.", "LinieFreihand"}, {" Spline", "SPLINE"}};

}  // namespace

// A kind outside the range, which a stored byte may hold, gives an empty text instead of reading
// past the table.
const char* GetLineKindSuffix(int kind) {
  return kind >= kLinePositions && kind <= kLineSpline ? kLineKindLabels[kind - 1].suffix : "";
}

const char* GetLineKindPicture(int kind) {
  return kind >= kLinePositions && kind <= kLineSpline ? kLineKindLabels[kind - 1].picture : "";
}

// The last kind, and any value above it, wraps to the first.
uint8_t NextLineKind(uint8_t kind) { return kind < kLineSpline ? uint8_t(kind + 1) : kLinePositions; }

int LineSplineResolution() {
  return std::clamp(int(ArcResolution), kLineSplineResolutionMin, kLineSplineResolutionMax);
}

