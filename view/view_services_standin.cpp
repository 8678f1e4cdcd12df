// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include "frame/not_yet_available.h"

