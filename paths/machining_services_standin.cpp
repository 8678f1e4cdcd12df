// TEMPORARY STAND-IN: see machining_services_standin.h.
#include "paths/machining_services_standin.h"

#include "frame/not_yet_available.h"

void ChooseToolTypeForFile(const std::string&) { ShowNotYetAvailable(); }
