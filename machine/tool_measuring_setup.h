// The guided set-up of tool length measurement: seven pages with picture
// buttons (next, back, cancel) that take the tool in the spindle and its
// length, the length method, the tool probe's position and reference
// height, and the height of clamping position 1. Machine types 0 and 2.
#pragma once

#include <cstdint>

#include "machine/machine_settings.h"

constexpr int16_t kMsgSetupWrongType1 = 1604;  // 1604, 1605
// The pages' button captions: "weiter", "zurück" and "Abbrechen", each on
// the button that does it.
constexpr int16_t kMsgSetupNext = 1566, kMsgSetupBack = 1567, kMsgSetupCancel = 1493;

// The set-up's state between pages.
struct TToolSetupState {
  int page = 1;              // 1..7; 0 or above 7 ends
  uint8_t lowAreaAsked = 0;  // 128 once the low work area question was confirmed
};

// The pages; each moves state.page (next + 1, back - 1, cancel 0).
void ShowToolSetupIntroPage(TMachineRecord& m, TToolSetupState& s);
void AskToolNumberAndLength(TMachineRecord& m, TToolSetupState& s);
void AskToolLengthMethod(TMachineRecord& m, TToolSetupState& s);
void TeachToolProbePosition(TMachineRecord& m, TToolSetupState& s);
void MeasureToolProbeReference(TMachineRecord& m, TToolSetupState& s);
void MeasureClampingHeight(TMachineRecord& m, TToolSetupState& s);
void ShowToolSetupEndPage(TMachineRecord& m, TToolSetupState& s);
// The low work area question (WorkAreaZ below 150, asked once); false when
// it was cancelled (the set-up ends).
bool ConfirmLowWorkAreaZ(const TMachineRecord& m, TToolSetupState& s);

// The whole set-up; the record is stored at the end, also after a cancel.
void RunToolMeasuringSetup(TMachineRecord& machine);
