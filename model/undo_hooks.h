// The hook through which undo and redo reach the screen; set at program
// start (InstallModelHooks, app/hook_setup.h). The default does nothing.
#pragma once

// Draws the layer button again with the current layer, where the bar shows
// it: a restored store makes its own layer current.
extern void (*RedrawLayerButtonHook)();
