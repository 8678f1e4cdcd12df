#include "relief/core/relief_guide_drawing.h"

#include "frame/not_yet_available.h"

// The guide drawing's commands come with the guide drawing menu.
void RunGuideDrawingMenu() { ShowNotYetAvailable(8760); }

void RunGuideDrawingCommand(uint16_t code) { ShowNotYetAvailable(code); }
