// The input wait's pass state and the marking mode.
#include "commands/wait_state.h"

#include "frame/param_file.h"
#include "frame/program_state.h"
#include "ui/graphic_controls.h"

uint8_t LeaveWaitFlag = 0;
uint8_t WaitPassButtons = 0;

bool ViewButtonsEnabled() { return (MenuBarMode & 2) != 0; }

void EnterMarkMode() {
  // The wait is being left without a command, so CommandWord must not become 41 here.
  if (LeaveWaitFlag) return;
  CommandWord = 41;
  ViewBarButtons[6].flag = 1;
  DrawViewBarButton(6, ViewButtonsEnabled(), 1);
  // Sets bit 4 alone; the other display flags keep their values.
  DisplayFlags = uint8_t(DisplayFlags | 16);
}

uint8_t WaitButtonState() { return WaitPassButtons; }
