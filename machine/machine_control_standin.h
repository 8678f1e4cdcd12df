// TEMPORARY STAND-IN for the services of the machine control dialogs that are
// not built yet, to be replaced when they are: the vhf driver's
// initialisation flag and set-up note, and the one-line text dialog of the
// tool places. Callers: machine/machine_type_menu.cpp,
// machine/machine_settings_dialog.cpp, machine/machine_settings_file.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"

// The vhf driver sends its initialisation file at the next open while this
// is set; true at program start.
extern bool VhfInitPending;
// The vhf set-up note of the type menu: not yet available.
void ShowVhfSetupNote();

// One line of text under a label; on OK the edited text, cut to maxLength,
// is written back, on cancel nothing.
void EditTextLineDialog(const std::string& title, const std::string& label, std::string& text, int width,
                        int maxLength);
