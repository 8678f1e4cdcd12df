// The scale generator's parameter record, its defaults and limits, and the
// label job; see scale_params.h.
#include "text/scale_params.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/param_file.h"
#include "model/text_job.h"

// The params in this global start as zeros, not as the factory record, so they have to be read or
// set before a scale is built from them.
TScaleRun ScaleRun;

namespace {

constexpr const char* kScaleLabelFont = "G1500010.HZE";

struct TScaleLevelDefault {
  float spacing, tickLength;
  uint8_t label;
};
// The last two levels are off because of their zero spacing, but already carry a tick length of
// 3.5 for when a spacing is entered.
constexpr TScaleLevelDefault kScaleLevelDefaults[kScaleLevelCount] = {
    {10.0f, 8.0f, 'J'}, {5.0f, 5.0f, 'N'}, {1.0f, 3.5f, 'N'}, {0.0f, 3.5f, 'N'}, {0.0f, 3.5f, 'N'}};

// value when finite and within lo..hi, clamped when finite, else fallback.
float ScaleFieldWithin(float value, float lo, float hi, float fallback) {
  // A NaN compares false with both limits and would pass through std::clamp unchanged, so it is
  // caught first: a radius of NaN becomes 50, one of 12000 becomes 9999.999.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, lo, hi);
}

}  // namespace

// A loop up to this count stays inside the labels array whatever the head holds: -3 gives 0 and
// 500 gives 400.
int ScaleLabelCount(const TScaleLabelJob& job) {
  return std::clamp<int>(job.head.lineCount, 0, kScaleMaxLabels);
}

void SetScaleParamDefaults(TScaleParams& params) {
  // Also supplies the values not set below: origin, line angle, file mark, mode, distribution and
  // arcsine count start at 0.
  std::memset(&params, 0, sizeof params);
  params.length = 100.0f;
  params.linearPosition = 'O';
  params.radius = 50.0f;
  params.startAngle = 180.0f;
  params.endAngle = 0.0f;
  params.circularPosition = 'A';
  for (int k = 0; k < kScaleLevelCount; ++k) {
    TScaleLevel& level = params.levels[k];
    level.spacing = kScaleLevelDefaults[k].spacing;
    level.tickLength = kScaleLevelDefaults[k].tickLength;
    level.tickWidth = 0.0f;
    level.shape = 1;
    level.label = kScaleLevelDefaults[k].label;
  }
  params.labelDistance = 10.0f;
  params.direction = 'N';
  params.orientation = 'H';
  params.firstNumber = 1;
  params.numberStep = 1;
}

void SanitiseScaleParams(TScaleParams& p) {
  TScaleParams d;
  SetScaleParamDefaults(d);
  // The origin may lie anywhere a drawing does.
  p.originX = ScaleFieldWithin(p.originX, -1e6f, 1e6f, d.originX);
  p.originY = ScaleFieldWithin(p.originY, -1e6f, 1e6f, d.originY);
  p.length = ScaleFieldWithin(p.length, kScaleLengthMin, kScaleLengthMax, d.length);
  p.lineAngle = ScaleFieldWithin(p.lineAngle, -kScaleAngleLimit, kScaleAngleLimit, d.lineAngle);
  p.radius = ScaleFieldWithin(p.radius, 0.0f, kScaleRadiusMax, d.radius);
  p.startAngle = ScaleFieldWithin(p.startAngle, -kScaleAngleLimit, kScaleAngleLimit, d.startAngle);
  p.endAngle = ScaleFieldWithin(p.endAngle, -kScaleAngleLimit, kScaleAngleLimit, d.endAngle);
  // Unlike the fields above, non-finite values of a level fall back to 0 and not to the factory
  // record, so a NaN spacing turns the level off.
  for (TScaleLevel& level : p.levels) {
    // A tiny spacing would never reach the scale's end: the level is off.
    level.spacing = ScaleFieldWithin(level.spacing, 0.0f, kScaleSpacingMax, 0.0f);
    if (level.spacing < kScaleSpacingLeast) level.spacing = 0.0f;
    level.tickLength = ScaleFieldWithin(level.tickLength, 0.0f, kScaleTickLengthMax, 0.0f);
    level.tickWidth = ScaleFieldWithin(level.tickWidth, 0.0f, kScaleTickWidthMax, 0.0f);
  }
  p.labelDistance =
      ScaleFieldWithin(p.labelDistance, -kScaleLabelDistanceLimit, kScaleLabelDistanceLimit, d.labelDistance);
  if (p.distribution != 1) p.distribution = 0;
  // An arcsine scale needs at least one tick on each side, so a count of 0 becomes 1 there but
  // stays 0 for an even scale.
  const int least = p.distribution == 1 ? 1 : 0;
  const int count = p.asinCount;  // a packed field: copied, never bound
  p.asinCount = int16_t(std::clamp<int>(count, least, kScaleAsinCountMax));
}

void ReadScaleParamsFromBlock(TScaleParams& params) {
  uint8_t block[kScaleBlockBytes] = {};
  GetParamBlock(kScaleBlock, block, sizeof block);
  std::memcpy(&params, block + kScaleBlockOffset, sizeof params);
  SanitiseScaleParams(params);
}

void StoreScaleParamsInBlock(const TScaleParams& params) {
  uint8_t block[kScaleBlockBytes] = {};
  // The block is written back whole, so its present contents are fetched first; otherwise bytes
  // 0..8 and 130..176 would be stored as zeros.
  GetParamBlock(kScaleBlock, block, sizeof block);
  std::memcpy(block + kScaleBlockOffset, &params, sizeof params);
  PutParamBlock(kScaleBlock, block, sizeof block);
}

void MakeDefaultScaleLabel(TTextParams& label) {
  std::memset(&label, 0, sizeof label);
  const size_t n = std::strlen(kScaleLabelFont);
  // The length byte and the name must both fit, hence the strict comparison: 12 characters need 13
  // bytes.
  assert(n < sizeof label.fontName);
  label.fontName[0] = uint8_t(n);
  std::memcpy(label.fontName + 1, kScaleLabelFont, n);
  label.capitals = 'K';
  label.height = 10.0f;
  label.kind = 'V';
  label.widthFactor = 1.0f;
  label.spacing = 2.5f;
  label.alignment = 'L';
  label.direction = 'P';
}

void InitScaleLabelJob(TScaleLabelJob& job) {
  MakeDefaultScaleLabel(job.labels[0]);
  for (int i = 1; i < kScaleMaxLabels; ++i) job.labels[i] = job.labels[0];
  ReadOrCreateTextJobHead(job.head);
  // This has to follow the loading of the head, which can bring in the text job's own line count.
  job.head.lineCount = 0;
}

bool IsYesLetter(uint8_t letter) { return letter == 'J' || letter == 'j' || letter == 'Y' || letter == 'y'; }
