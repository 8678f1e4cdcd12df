// TEMPORARY STAND-IN for the services of the machine control dialogs that are
// not built yet, to be replaced when they are: the one-line text dialog of
// the tool places. Callers: machine/machine_settings_dialog.cpp and
// machine/machine_settings_file.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"

// One line of text under a label; on OK the edited text, cut to maxLength,
// is written back, on cancel nothing.
void EditTextLineDialog(const std::string& title, const std::string& label, std::string& text, int width,
                        int maxLength);
