// Hooks through which the view reaches the screen parts above it. The view
// draws the drawing only; app/ sets these at program start (InstallViewHooks,
// app/hook_setup.h). The defaults do nothing, so the view draws
// without the bars around it.
#pragma once

#include <string>

// After a painter run: the prompt strip above the drawing is cleared and the
// graphic icon bar drawn again.
extern void (*ResetDrawingAreaHook)();

// Draws the text lines of the visible layers in their glyphs (the text
// subsystem's DrawAllTextLines); the default draws none.
extern void (*DrawTextLinesHook)();

// The relief pictures of the relief core (relief/core/relief_pictures.h):
// the current relief by its display mode, a relief file behind a drawing,
// the current relief shaded. The defaults draw nothing.
extern void (*DrawCurrentReliefHook)();
extern void (*DrawReliefBackgroundHook)(const std::string& name);
extern void (*DrawReliefShadedHook)();
