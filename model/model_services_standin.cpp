// TEMPORARY STAND-IN: see model_services_standin.h.
#include "model/model_services_standin.h"

#include "frame/not_yet_available.h"

// Both functions ignore their argument and end in the same notice.
void RunLayerReport(int) { ShowNotYetAvailable(); }
void ReportLayerTools(const std::string&) { ShowNotYetAvailable(); }
