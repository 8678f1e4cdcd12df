// Connects the hooks of the lower layers to the screen, the dialogs and the
// commands above them: the parameter file's (frame/param_file.h), the
// model's (model/model_hooks.h), the view's (view/view_hooks.h), the input
// wait's (commands/command_hooks.h), the drawing transforms'
// (cad/drawing_transforms.h), the paths' (paths/direct_milling.h,
// paths/tool_path_preview.h), the relief loop's
// (relief/machining/relief_command_loop.h) and the machine's. The start sequence calls these, and tests that
// watch what the lower layers do call them too.
#pragma once

#include <cstdint>

// Before the parameter file is first read: its defaults include the NC block.
void InstallFrameHooks();
void InstallModelHooks();
void InstallViewHooks();
void InstallCommandHooks();
void InstallCadHooks();
// Direct milling's and the tool-path preview's hand over to the export menu
// and dispatcher; the preview's picture export and engravings; the
// multi-axis set-ups' export menu.
void InstallPathHooks();
// The preview's engravings by command: 2011 the island engraving, 2014 the
// depth-profile engraving.
void RunPreviewEngraving(uint16_t code);
// The relief loop's surface chooser and the projection workplace it opens;
// the raster tracer and thickening pass of the relief slices.
void InstallReliefHooks();
// The NC writer's screen preview.
void InstallMachineHooks();
