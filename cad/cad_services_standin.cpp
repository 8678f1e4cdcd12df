// TEMPORARY STAND-IN: see cad_services_standin.h.
#include "cad/cad_services_standin.h"

#include "frame/file_helpers.h"

#include "frame/not_yet_available.h"

void EditContoursInteractively() { ShowNotYetAvailable(); }
