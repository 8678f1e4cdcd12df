// The clamping positions of the machine record (20 workpiece zeros on the
// table) and the ways to find one: teach-in in the jog window, the edge
// probes, and the Z-level probe of the LANG MCG.
#pragma once

#include <cstdint>

#include <string>

#include "machine/machine_settings.h"
#include "ui/popup_list.h"

struct TMachineJob;
struct TInputFormLayout;

constexpr int16_t kMsgClampDialogTitle = 952;
constexpr int16_t kMsgClampNumber = 992;
constexpr int16_t kMsgClampX = 947;  // 947 X, 948 Y, 949 Z, 950 and 951 the flags
constexpr int16_t kMsgProbingMenuTitle = 3031;
constexpr int16_t kMsgZLevelTitle = 3068;
constexpr int16_t kMsgSensorHeight = 3085;
constexpr int16_t kMsgTeachClampPosition = 1597;

// The arrows of the number: - 1, - 5, + 5, + 1 (arrow 0..3). false when a
// limit stopped it (the caller beeps).
bool StepClampNumber(int& n, int arrow);

// The Z-level result of a vertical measuring run: the Z of contact plus the
// sensor height, or 0 when the run found no contact.
float ZLevelResult(bool touched, float z, float sensorHeight);

// The clamping device dialog laid out as it shows position n (the boxes of
// its four arrows: - 1, - 5, + 5, + 1).
void LayOutClampDeviceDialog(const TMachineRecord& machine, int n, TInputFormLayout& layout);

// The probing menu's list at the mouse (help the five help lines it shows).
void BuildProbingMenu(TPopupList& list, const TMachineRecord& machine, std::string (&help)[kPopupHelpLines]);

// The dialog (tab 0 of the probing and options dialog). The record is
// stored in block 22 at the end, or restored from a copy after a cancel
// answered Yes.
void RunClampDeviceDialog(TMachineRecord& machine, TMachineJob* job);
// The probing menu for position n (types other than 2: the teach-in
// directly). exitCode becomes 3 when the machine failed.
void RunProbingMenu(TMachineRecord& machine, TMachineJob* job, int n, uint8_t& exitCode);
void TeachClampPosition(TMachineRecord& machine, TMachineJob* job, int n, uint8_t& exitCode);
// Probes the surface from (x, y) straight down; result 0 when nothing was
// measured.
void RunZLevelProbe(TMachineRecord& machine, float& result, float startX, float startY, float startZ);
