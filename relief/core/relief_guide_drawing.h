// The relief work guide's drawing: a 2D drawing opened beside the guide's
// steps, placed and scaled over the current relief, projected onto its
// surface with a tool and exported.
#pragma once

#include <cstdint>

// The guide drawing menu (its own popup, run until left without a choice).
void RunGuideDrawingMenu();

// One guide drawing command by its code, as the guide's loop reaches it:
// 8728 (projection with a fresh default tool), 8757-8759, 8762, 8763,
// 8765-8769.
void RunGuideDrawingCommand(uint16_t code);
