// The tool dialog (3210), the probing and options dialog (3211) and tool
// probing (3214) of the machine menu: tab windows with one input form per
// page, the fields chosen by a mask per machine type (bit i: the page's
// i-th field is shown, in bit order), scaled lengths in the record's unit.
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_settings.h"
#include "ui/input_form.h"

enum TOptionPage : uint8_t { kToolPage = 0, kCopiesPage, kPreviewPage, kControllerPage };

constexpr int16_t kMsgToolDialogTitle = 1257;
constexpr int16_t kMsgProbingDialogTitle = 1258;
constexpr int16_t kMsgToolMenuRefused = 2443;  // with 1605
constexpr int16_t kMsgNoToolChanger1 = 1995;   // 1995..1997
constexpr int16_t kMsgCopiesOffForRepeat = 914;  // 914, 915
// The tool page's title and the caption of teaching the tool probe there
// (message 942 is the tool change's "change anyway" question).
constexpr int16_t kMsgToolPageTitle = 6720, kMsgToolProbePosition = 1582;

// The mask of a page for a machine type.
uint16_t GetOptionFieldMask(TOptionPage page, uint8_t type);
// The form of a page as it shows for the record's type; the field count.
int FillOptionForm(TOptionPage page, const TMachineRecord& record, TInputField (&fields)[kInputFieldEntries]);
// Takes the shown fields back in mask order. The copies page: with copies
// on the repeat count is first 0, and a repeat count above 0 then switches
// copies off (true: show messages 914 and 915).
bool TakeOptionForm(TOptionPage page, TMachineRecord& record, const TInputField (&fields)[kInputFieldEntries]);

// The tool page's fields taken back after a form that ended with code
// (the height field is the caller's): returns the teach word (the axis bits
// of the shown probe fields, plus 16 when one was left with F2); pickedBit
// the bit of the field left with F2, else -1. Hidden fields keep their values.
uint8_t TakeToolPageFields(TMachineRecord& record, const TInputField (&fields)[kInputFieldEntries], uint8_t code,
                           int& pickedBit);

// Types 4, 8, 9 and 10: messages 2443 and 1605, true.
bool RefuseToolMenuForType(uint8_t type);
void ShowNoToolChangerMessage();

void EditToolPage(TMachineRecord& record, TMachineJob* job);
void EditCopiesPage(TMachineRecord& record);
void EditPreviewPage(TMachineRecord& record);
void EditControllerOptionsPage(TMachineRecord& record);

void RunToolSettingsDialog(TMachineRecord& record, TMachineJob& job);
void RunProbingSettingsDialog(TMachineRecord& record, TMachineJob& job);
void RunToolProbingCommand(TMachineRecord& record, TMachineJob& job);
