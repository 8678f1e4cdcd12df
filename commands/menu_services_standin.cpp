// TEMPORARY STAND-IN: see menu_services_standin.h.
#include "commands/menu_services_standin.h"

void ShowStartInfoPanel(const std::string&) {}
