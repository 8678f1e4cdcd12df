// The hooks and the relief's door through which the view reaches the screen
// parts above it. The view draws the drawing only; app/ sets these at
// program start (InstallViewHooks, app/hook_setup.h). The defaults do
// nothing, so the view draws without the bars around it.
#pragma once

#include <cstdint>
#include <string>

// After a painter run: the prompt strip above the drawing is cleared and the
// graphic icon bar drawn again.
extern void (*ResetDrawingAreaHook)();

// Draws the text lines of the visible layers in their glyphs (the text
// subsystem's DrawAllTextLines); the default draws none.
extern void (*DrawTextLinesHook)();

// The relief's door: the relief pictures of the relief core
// (relief/core/relief_pictures.h): the current relief by its display mode,
// a relief file behind a drawing, the current relief shaded. The defaults
// draw nothing.
struct TViewReliefDoor {
  void (*drawCurrentRelief)();
  void (*drawReliefBackground)(const std::string& name);
  void (*drawReliefShaded)();
};
extern TViewReliefDoor ViewReliefDoor;

// Flags of the oblique 3D view (ShowObliqueViewHook, and ShowProjectionView
// of projection/oblique_view.h that it runs).
constexpr uint8_t kObliqueZoomWindow = 1;   // ask a zoom rectangle instead of fitting
constexpr uint8_t kObliqueKindMask = 14;    // bits 1-3: the file kind
constexpr uint8_t kObliqueToolLayers = 0;   // "WLayer<n>.TMP"
constexpr uint8_t kObliquePathLayers = 2;   // "PLayer<n>.TMP"
constexpr uint8_t kObliqueCurrentLayer = 6;
constexpr uint8_t kObliqueSelection = 8;    // "VekAR1.TMP"
constexpr uint8_t kObliquePreview = 128;    // fixed angles, no panel, no Z level

// The oblique 3D view of the projection subsystem, which the tool-path
// preview, the path list editor and the relief loop show their paths in.
// The default draws nothing.
extern void (*ShowObliqueViewHook)(uint8_t flags);
