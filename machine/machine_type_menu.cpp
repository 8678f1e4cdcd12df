// The machine type menu and the machine type rules of the side menu.
#include "machine/machine_type_menu.h"

#include <iterator>

#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/vhf_driver.h"

namespace {

// Indexed by the machine type number, so the order is fixed: type 4 is "vhf cnc750" and type 10
// "Roland 2D".
const char* const kTypeNames[kMachineTypeCount] = {"MIMAKI",    "undef",      "LANG MCG",  "DIN/ISO",
                                                   "vhf cnc750", "Kuhlmann",  "PC - NC",   "isel CPM",
                                                   "Gravograph", "Roland 3D", "Roland 2D"};

struct TTypeMenuEntry {
  const char* caption;
  const char* picture;
  uint8_t type;
};
// In the order of display, which is not the order of the types: entry 5 is type 10, entry 6 is
// type 9. The popup and MachineTypeOfMenuEntry both read this table, so an entry is moved or added
// here alone.
const TTypeMenuEntry kTypeMenu[] = {
    {"MIMAKI", "FilterMimaki", 0},       {"LANG MCG", "LANGICON", 2},    {"vhf cnc750", "LOGO_VHF", 4},
    {"Gravograph", "GravographIco", 8}, {"Roland 2D", "ExportFr", 10}, {"Roland 3D", "ExportFr", 9},
};
constexpr int kTypeMenuEntries = int(std::size(kTypeMenu));

// The side-menu items a type can switch off.
constexpr int kItemsWithoutEngravers[] = {2, 4, 10};
constexpr int kLangOnlyItem = 14;
constexpr uint8_t kLangMcgType = 2;
constexpr int16_t kMsgTypeFixed = 4772;  // two lines: 4772, then 4773 and the type's name

bool IsEngraverType(uint8_t type) { return type == 4 || type == 8 || type == 9 || type == 10; }

}  // namespace

std::string GetMachineTypeName(uint8_t type) {
  return type < kMachineTypeCount ? kTypeNames[type] : "undef";
}

// Items in neither list are enabled for every type. For type 8, item 4 is off as an engraver lacks
// it, item 14 is off as the type is not 2, and item 3 is on.
bool IsMachineMenuItemEnabled(uint8_t type, int item) {
  if (item == kLangOnlyItem) return type == kLangMcgType;
  for (int off : kItemsWithoutEngravers)
    if (item == off) return !IsEngraverType(type);
  return true;
}

void UpdateMachineMenuItems(uint8_t type) {
  for (int item : kItemsWithoutEngravers) SetSideMenuItemEnabled(item, IsMachineMenuItemEnabled(type, item));
  SetSideMenuItemEnabled(kLangOnlyItem, IsMachineMenuItemEnabled(type, kLangOnlyItem));
}

void BuildMachineTypeMenu(TPopupList& list) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = "Maschinentyp";
  for (int i = 0; i < kTypeMenuEntries; ++i) {
    list.captions[i] = kTypeMenu[i].caption;
    list.names[i] = kTypeMenu[i].picture;
  }
}

// Entries count from 1: entry 2 gives type 2, while 0 and 7 give -1, which RunMachineTypeMenu
// takes as nothing chosen.
int MachineTypeOfMenuEntry(int n) { return n >= 1 && n <= kTypeMenuEntries ? kTypeMenu[n - 1].type : -1; }

void RunMachineTypeMenu(TMachineRecord& record, uint8_t& currentType, bool typeFixed) {
  if (typeFixed) {
    // The caller chose the machine: the menu offers no other.
    ShowTitledMessage(GetMessageText(kMsgTypeFixed, -39) + "\r\n" + GetMessageText(kMsgTypeFixed + 1, -39) + " " +
                      GetMachineTypeName(currentType));
    return;
  }
  TPopupList list;
  BuildMachineTypeMenu(list);
  ShowPopupMenu(list);
  const int chosen = MachineTypeOfMenuEntry(list.result);
  if (chosen < 0) return;
  const uint8_t type = uint8_t(chosen);
  if (type == kVhfMachineType) VhfInitPending = true;
  // The presets and rules go by the menu's type, which a loaded settings
  // file does not change.
  const uint8_t recordType = record.machineType;
  // ChooseMachineType must find the menu's type in the record as the old one. When it reports no
  // change, the record gets its own type back below.
  record.machineType = currentType;
  const bool changed = ChooseMachineType(record, type);
  if (!changed) record.machineType = recordType;
  if (type == kVhfMachineType) ShowVhfSetupNote();
  // From here on the type is new. The note above comes before this return so that it is also shown
  // when the vhf entry is chosen again.
  if (!changed) return;
  StoreMachineRecord(record);
  currentType = type;
  // The side menu is loaded first, because the name and the enabled items are set on the loaded
  // menu.
  ShowSideMenu(kMachineSideMenu);
  SetMenuItemValueText(0, GetMachineTypeName(type));
  UpdateMachineMenuItems(type);
}
