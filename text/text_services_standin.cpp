// TEMPORARY STAND-IN: see text_services_standin.h.
#include "text/text_services_standin.h"

#include "frame/not_yet_available.h"

