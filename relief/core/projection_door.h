// The relief's door to the projection subsystem, which stands above it:
// app/ fills it at start (InstallReliefHooks). The defaults drape nothing,
// choose no surface unit and run no workplace, so the relief works alone.
#pragma once

#include <cstdint>
#include <string>

#include "frame/projection_params.h"

struct TReliefProjectionDoor {
  // The draping of a vector file onto the current relief: the draped paths
  // of source appended to target, line points at plungeDepth below the
  // surface; stopped is set when Esc ends it.
  void (*projectPathsOntoRelief)(TProjectionParams& params, const std::string& source, const std::string& target,
                                 bool& stopped, float plungeDepth);
  // The surface chooser (1802): the unit the user picks as its command
  // code, 0 for none; and the projection workplace run with that unit.
  uint16_t (*chooseSurfaceUnit)();
  void (*runProjectionWorkplace)(uint16_t unit);
};
extern TReliefProjectionDoor ReliefProjectionDoor;
