// The arc sampler's settings as a fresh parameter file gives them at start
// (curve word 26, level 10), for tests that sample arcs without loading the
// parameter file; the settings before are put back at the end of the scope.
#pragma once

#include <cstdint>

#include "frame/param_file.h"
#include "model/arcs_to_points.h"

class TFreshArcSampler {
 public:
  TFreshArcSampler()
      : word_(ArcResolutionWord), level_(ArcResolution), perRadian_(ArcPointsPerRadian), step_(ArcStepAngle) {
    ArcResolutionWord = 26;
    ArcResolution = 10;
    SetArcPointLimits(10);
  }
  ~TFreshArcSampler() {
    ArcResolutionWord = word_;
    ArcResolution = level_;
    ArcPointsPerRadian = perRadian_;
    ArcStepAngle = step_;
  }
  TFreshArcSampler(const TFreshArcSampler&) = delete;
  TFreshArcSampler& operator=(const TFreshArcSampler&) = delete;

 private:
  uint16_t word_;
  uint8_t level_;
  float perRadian_, step_;
};
