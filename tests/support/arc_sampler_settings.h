// The arc sampler's settings a test gives (curve word, points per radian,
// largest step angle), put back at the end of the scope or by Restore.
#pragma once

#include <cstdint>
#include <numbers>

#include "frame/param_file.h"
#include "model/arcs_to_points.h"

// The points per radian of the working values after a default start (curve
// word 20, 12/pi points per radian at the least, steps of 80 degrees at the
// most).
inline constexpr float kStartArcPointsPerRadian = float(12.0 / std::numbers::pi);

// The curve word, points per radian and largest step angle a test gives the
// arc sampler; Set keeps the settings before, Restore (or the end of the
// scope) puts them back.
class TArcSamplerSettings {
 public:
  TArcSamplerSettings() = default;
  TArcSamplerSettings(uint16_t word, float perRadian, float stepAngle) { Set(word, perRadian, stepAngle); }
  ~TArcSamplerSettings() { Restore(); }
  TArcSamplerSettings(const TArcSamplerSettings&) = delete;
  TArcSamplerSettings& operator=(const TArcSamplerSettings&) = delete;
  void Set(uint16_t word, float perRadian, float stepAngle) {
    if (!kept_) {
      word_ = ArcResolutionWord;
      perRadian_ = ArcPointsPerRadian;
      step_ = ArcStepAngle;
      kept_ = true;
    }
    ArcResolutionWord = word;
    ArcPointsPerRadian = perRadian;
    ArcStepAngle = stepAngle;
  }
  void Restore() {
    if (!kept_) return;
    ArcResolutionWord = word_;
    ArcPointsPerRadian = perRadian_;
    ArcStepAngle = step_;
    kept_ = false;
  }

 private:
  bool kept_ = false;
  uint16_t word_ = 0;
  float perRadian_ = 0, step_ = 0;
};
