// The state of the input wait's current pass that the menus below the wait
// read: the pass's mouse buttons, the leave flag, and the marking mode a
// finished command returns to. The wait itself (commands/input_wait.h) sets
// them; the icon panel, the side menu and the drawing file commands read them
// without reaching up to it.
#pragma once

#include <cstdint>

// Set by a zoom or scroll while MenuBarMode is 0: the wait returns without a
// command (CommandWord 0) so that the interactive operation redraws. Cleared
// at the start of every pass unless the view kind is 254.
extern uint8_t LeaveWaitFlag;
// The mouse-button state of the current pass (0 none, 2 left, 4 right,
// 1 middle); keys turned into clicks and hot keys included. Set by the wait.
extern uint8_t WaitPassButtons;

// The view-bar buttons answer (bit 1 of MenuBarMode).
bool ViewButtonsEnabled();
// Marking mode after a command: CommandWord 41, view button 6 pressed and
// bit 4 of DisplayFlags set; nothing while LeaveWaitFlag is set.
void EnterMarkMode();
// The mouse-button state of the current pass (WaitPassButtons).
uint8_t WaitButtonState();
