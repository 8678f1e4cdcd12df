// TEMPORARY STAND-IN: see machine_run_standin.h.
#include "machine/machine_run_standin.h"

#include "frame/not_yet_available.h"

// Both functions ignore the file name they receive and only show a notice.
void ExportFromPosition(const std::string&) { ShowNotYetAvailable(); }
void CopyFromChosenObject(const std::string&) { ShowNotYetAvailable(); }
