// TEMPORARY STAND-IN: see start_dialogs_standin.h.
#include "ui/start_dialogs_standin.h"

#include "frame/not_yet_available.h"

// Does nothing and says nothing, unlike the four functions below; the caller cannot tell that no
// editor opened.
void EditTextFileIfExists(const std::string&) {}

void OpenWorkTextFile(int) { ShowNotYetAvailable(); }
void OpenHelpTopic(int) { ShowNotYetAvailable(); }
void OpenModeHelpPage() { ShowNotYetAvailable(); }
void ShowHelpText() { ShowNotYetAvailable(); }
