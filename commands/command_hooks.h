// The door and the hook through which the input wait and the start panel
// reach the drawing and text commands above them. app/ sets them at program
// start (InstallCommandHooks, app/hook_setup.h). The defaults do nothing: no
// handles are shown, a click in the drawing hits none, no guide line is near
// and no dialog opens.
#pragma once

#include <cstdint>

// The drawing commands' door (cad/): selection handles, transform, guide
// lines and the layout limits.
struct TCommandCadDoor {
  // The mouse handles round the selection: shown afresh (a shown set is taken
  // off first) and taken off.
  void (*showSelectionHandles)();
  void (*hideSelectionHandles)();
  // A click in the drawing area: true when it hit the handles (a hit drags
  // them).
  bool (*selectionHandleClick)();
  // The transform dialog on the selection and its handles, duplicate offered.
  void (*transformSelection)();
  // True when guide snapping is on and a guide line lies near the cursor.
  bool (*cursorNearGuideLine)();
  // The layout limits dialog.
  void (*layoutLimitsDialog)();
};
extern TCommandCadDoor CommandCadDoor;

// Converts every text line of the job into its layer file (with reset: the
// job emptied of the lines converted); the number of lines kept. The
// default converts nothing.
extern int32_t (*ConvertAllTextLinesHook)(bool reset);
