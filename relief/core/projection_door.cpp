// The relief's door to the projection subsystem.
#include "relief/core/projection_door.h"

TReliefProjectionDoor ReliefProjectionDoor = {
    .projectPathsOntoRelief = [](TProjectionParams&, const std::string&, const std::string&, bool&, float) {},
    .chooseSurfaceUnit = [] { return uint16_t(0); },
    .runProjectionWorkplace = [](uint16_t) {},
};
