// The machine settings dialog of the machine menu: a tab window with six
// pages (machine, travel and steps, park position, axis assignment, serial
// port, settings file). Each page is one input form over the machine menu's
// record; which fields it shows depends on the machine menu's type through
// a field mask per page (bit i: the page's i-th field is shown; fields are
// put into the form and taken back in bit order, so a hidden field takes no
// line). Length fields marked scaled show the record value divided by the
// record's unit factor and take the typed value back multiplied by it.
//
// Values a loaded settings file brings are kept within each field's limits
// where a page shows them; a type above 10 has the fields of type 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine_settings.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"

enum TMachineSettingsPage : uint8_t {
  kMachineSettingsMachine = 0,
  kMachineSettingsTravel,
  kMachineSettingsPark,
  kMachineSettingsAxes,
  kMachineSettingsSerial,
  kMachineSettingsFile,
};

constexpr int16_t kMsgMachineSettingsTitle = 1256;
constexpr int16_t kMsgMachinePageTitle = 868;
constexpr int16_t kMsgTravelPageTitle = 877;
constexpr int16_t kMsgParkPageTitle = 884;
constexpr int16_t kMsgAxisPageTitle = 721;
constexpr int16_t kMsgSerialPageTitle = 891;
constexpr int16_t kMsgStepPickerTitle = 2523;

// The tab window; currentType is the machine menu's type.
void RunMachineSettingsDialog(TMachineRecord& record, uint8_t currentType);
// The number fields of the machine, travel and park pages whose value lies
// outside the page's limits (NaN, a step of 0, an empty travel ...) get the
// defaults of the record's machine type, for every type alike. Returns the
// captions (message numbers) of the fields replaced, in page order.
std::vector<int16_t> RepairMachineRecordValues(TMachineRecord& record);

// The pages. Each stores the record in block 22 when it is confirmed with a
// change (the park page also after a position was taught); Esc stores
// nothing (the travel page then reloads block 22, which it stored at entry).
void EditMachinePage(TMachineRecord& record, uint8_t currentType);
void EditTravelPage(TMachineRecord& record, uint8_t currentType);
void EditParkPage(TMachineRecord& record, uint8_t currentType);
void EditAxisPage(TMachineRecord& record, uint8_t currentType);
void EditSerialSettings(TMachineRecord& record, uint8_t currentType);

// The field mask of a page (machine to serial) for a type.
uint16_t GetSettingsFieldMask(TMachineSettingsPage page, uint8_t type);
// The form of a page as it is shown for the type; the field count.
int FillSettingsForm(TMachineSettingsPage page, const TMachineRecord& record, uint8_t type,
                     TInputField (&fields)[kInputFieldEntries]);
// The page's bit (0..15) of line `place` (1-based) of the form; -1 when the
// form has no such line.
int GetSettingsFieldBit(TMachineSettingsPage page, uint8_t type, int place);

// An entry of the axis page: "+L" or "-L" for L one of X, Y, Z, A in either
// case gives L upper case for "+", lower case for "-"; false for any other.
bool ParseAxisEntry(const std::string& entry, char& letter);
// The letters of the first count axes (2, 3 or 4) are a usable assignment:
// with two no Z or A, with three no A, and no axis twice (case aside).
bool IsAxisAssignmentValid(const char* letters, int count);

// The steps the pick key offers on a step field of the travel page.
struct TStepChoice {
  const char* caption;
  double step;  // millimetres per motor step
};
// The list of a type (2 spindle pitches, 5 motors); empty for the others.
int GetStepPickerList(uint8_t type, const TStepChoice*& list);
// The popup of that list at the mouse position.
void BuildStepPicker(TPopupList& list, uint8_t type);
