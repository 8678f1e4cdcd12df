// The photo milling window: a grey picture loaded as the current relief,
// filtered, mirrored or scaled with the relief tools, a line or dot method
// set up in a popup beside a live information panel, the paths computed
// into "WLayer0.TMP" (photo_paths.h), shown and exported; a step-by-step
// guide through the same stages; and the automatic run from block 27 to a
// DIN/ISO program.
//
// State while the window is open: the last result (0 none, 1 line methods
// or the automatic run, 2 dot methods, 3 layer hatching); the guide step
// (0 import, 1 filter, 2 mirror, 3 compute, 4 export) survives between
// calls of the guide. Block 58 byte 6 is 1 and block 3 word 25 (the relief
// colour ramp) 1006 while the window is open; both come back when it ends.
#pragma once

#include <cstdint>

#include "raster/photo_paths.h"

constexpr uint16_t kPhotoMillingCommand = 9923;
constexpr int16_t kPhotoMillingSideMenu = 23;

// Messages of the window.
constexpr int16_t kMsgPhotoNothingToWork = 42;
constexpr int16_t kMsgPhotoNoPictureNamed = 2357;
constexpr int16_t kMsgAutoRunPictureKinds = 4973;  // the automatic run reads PCX and BMP alone
// A command of the main window (its icons) that the photo window does not take.
constexpr int16_t kMsgNotInPhotoWindow = 5111;

extern int16_t PhotoGuideStep;
extern int16_t PhotoLastResult;

// The window's loop until a command of 9998 or more; flag 1 runs the guide
// first.
void RunPhotoMillingLoop(int flag);
// One command of the window's side menus by its code; a page code without a
// command of its own (9901-9997) opens that page.
void RunPhotoCommand(uint16_t code);
// Line (kind 0) or dot (kind 1) method: the popup on a copy of block 27; on
// OK the block is written and the paths computed. False without a relief
// (message 42), on cancel, or when the run was refused.
bool RunPhotoMethod(int kind);
// The popups on the settings; false when cancelled (s is then untouched).
bool EditLineMethodSettings(TPhotoMillingSettings& s);
bool EditDotMethodSettings(TPhotoMillingSettings& s);
// 0 the path file over the drawing, 1 over the relief, 2 over the shaded relief.
void ShowPhotoResult(int view);
// Command 9926: the path files collected into "VekAR1.TMP" and handed to the
// export menu (always, with alwaysMenu) or by the path output setting.
void ExportPhotoPaths(bool alwaysMenu);
// Command 1753; the method menu's result (0 when no path was made).
int RunPhotoMillingGuide();
// Command 1703: block 27's picture into the relief, fitted, inverted and
// filtered as asked, the paths computed and the DIN/ISO program written.
bool RunPhotoMillingFromSettings();
// Command 1704: the two load switches of the automatic run.
void EditPhotoLoadOptions();
// Command 1705: the result view popup.
void ShowResultViewMenu();
// The method popup of command 9923 in the guide: 1 line, 2 dots, 3 layer
// hatching; 0 nothing made.
int ShowPhotoMethodMenu();
