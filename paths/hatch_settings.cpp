// Parameter block 24; see hatch_settings.h.
#include "paths/hatch_settings.h"

#include "frame/math_constants.h"
#include "frame/param_file.h"

// Moves the hatch settings to and from their parameter block as raw bytes, so the packed record is
// itself the stored format, and derives a hatching run's parameters from them.
void ReadHatchSettings(THatchSettings& settings) { GetParamBlock(kHatchSettingsBlock, &settings, sizeof settings); }

void WriteHatchSettings(const THatchSettings& settings) {
  PutParamBlock(kHatchSettingsBlock, &settings, sizeof settings);
}

THatchParams HatchParamsFromSettings(const THatchSettings& s) {
  THatchParams p;
  p.leftX = s.leftX;
  p.rightX = s.rightX;
  p.upperY = s.upperY;
  p.lowerY = s.lowerY;
  p.spacing = s.spacing;
  p.safety = s.safety;
  // 45 degrees gives about 0.7854; 400 is not reduced to 40 here, and PrepareHatching rejects it.
  p.angle = float(double(s.angle) * kPi / 180.0);
  p.inside = s.inside;
  p.join = s.clearing;
  p.blockWise = s.blockWise;
  p.oneWay = s.oneWay;
  return p;
}
