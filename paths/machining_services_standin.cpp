// TEMPORARY STAND-IN: see machining_services_standin.h.
#include "paths/machining_services_standin.h"

#include "frame/not_yet_available.h"

std::string MachiningStandInReached;

namespace {
void StandIn(const char* name, int mode = -1, int flag = -1) {
  MachiningStandInReached = name;
  if (mode >= 0) MachiningStandInReached += "(" + std::to_string(mode) + ")";
  if (flag >= 0) MachiningStandInReached.insert(MachiningStandInReached.size() - 1, "," + std::to_string(flag));
  ShowNotYetAvailable();
}
}  // namespace



void ChooseToolTypeForFile(const std::string&) { ShowNotYetAvailable(); }
