// The machine type menu of the machine menu, the names of the machine types
// and which side-menu items of the machine menu a type offers.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"
#include "ui/popup_list.h"

constexpr int16_t kMachineSideMenu = 27;
constexpr uint8_t kVhfMachineType = 4;

// The name of a machine type as the machine menu's first item shows it;
// "undef" for a type without one.
std::string GetMachineTypeName(uint8_t type);

// Whether side-menu item i of the machine menu is enabled for the type:
// items 2, 4 and 10 are commands the vhf, Gravograph and Roland machines
// (types 4, 8, 9, 10) lack; item 14 is the LANG MCG's (type 2) alone.
bool IsMachineMenuItemEnabled(uint8_t type, int item);
// Enables and disables items 2, 4, 10 and 14 of the side menu by that rule.
void UpdateMachineMenuItems(uint8_t type);

// The popup of the type menu at the mouse position, 32 pixels higher.
void BuildMachineTypeMenu(TPopupList& list);
// The machine type of entry n of the type menu; -1 for no entry.
int MachineTypeOfMenuEntry(int n);

// The type menu. When the machine menu was opened for a fixed type it does
// not open: a box names the type the output is fixed to.
// The vhf entry always marks the vhf initialisation as pending, sets the
// baud rate to 19200 (every tool length to 1.0 when the type is 4, 8, 9 or
// 10) and shows the vhf set-up note. A type other than currentType gets its
// presets, is stored in block 22 and becomes currentType; the side menu is
// loaded again with the new name in item 0 and its items set for the type.
void RunMachineTypeMenu(TMachineRecord& record, uint8_t& currentType, bool typeFixed);
