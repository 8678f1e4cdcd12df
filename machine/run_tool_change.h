// Tool changes and tool length, inside a machine run and as commands of the
// machine menu: a manual change (the operator is asked), a second spindle
// (a fixed X shift instead of a change) or an automatic tool changer (tools
// fetched from and returned to their places 1 to 99), with the tool length
// from the tool place table, measured on the tool sensor by the controller,
// or measured by hand in the jog window.
//
// Only places 1 to 99 exist. A tool number outside them (a tool-life
// replacement or a marking tool with a larger change station) is changed by
// hand, never through the changer, and has no stored length: with lengths
// from the table such a tool cannot be used (MachineStatus 8).
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/machine_settings.h"

// Messages of the tool changes.
constexpr int16_t kToolChangeMessage1 = 821;   // the manual change question, line 1
constexpr int16_t kToolChangeMessage2 = 822;   // line 2, before the tool number
constexpr int16_t kToolChangeMessage3 = 823;   // line 3
constexpr int16_t kToolMeasureCaption1 = 824;  // jog window caption, before the tool number
constexpr int16_t kToolMeasureCaption2 = 825;  // after it
constexpr int16_t kToolAboveChangerMessage = 1103;  // a tool above the places: change by hand?
constexpr int16_t kContinueMessage = 15;
constexpr int16_t kToolChangeTitle = 1784;
constexpr int16_t kToolNumberLabel = 1257;
constexpr int16_t kToolAlreadyInSpindle1 = 1785;
constexpr int16_t kToolAlreadyInSpindle2 = 1786;
constexpr int16_t kChangeToolAnywayQuestion = 942;

// Tool change, tool length and spindle for the run's current ToolNumber.
void PrepareToolForElement(TRunCopy& copy);
// The physical change inside a run.
void ChangeToolInRun(TRunCopy& copy);
// Changer: puts the spindle's tool into place tool (grip false) or takes the
// tool from it (grip true), with run moves.
void ExchangeToolAtPlace(TRunCopy& copy, int16_t tool, bool grip);
// Panel with the new tool's picture, then the change question.
void ShowToolChangeWindow(int16_t tool, TRunCopy& copy);
// OK box 821 / 822 + tool / 823; nothing for machine type 5.
void AskManualToolChange(int16_t tool, const TMachineRecord& record);
// Input form for a tool number lowest..99, shown with the spindle's tool;
// result 3 when cancelled.
void AskToolNumber(int16_t& tool, int16_t lowest, const TMachineRecord& record, uint8_t& result);

// --- outside a run ------------------------------------------------------------------------------
// Tool change of the machine menu, with tool length. A change that fails on
// its way keeps the old tool as the spindle's.
void RunToolChangeCommand(TMachineJob& job, TMachineRecord& record, bool askFirst, bool park);
// The change of RunToolChangeCommand with direct moves; p is where the change
// starts and, with the changer, where it ends.
void ChangeToolDirect(TMachineRecord& record, int16_t oldTool, int16_t newTool, float& x, float& y);
void ExchangeToolAtPlaceDirect(TMachineRecord& record, int16_t tool, bool grip);
// The tool length measured by hand in the jog window: the Z taken (the
// sensor's Z when cancelled).
float MeasureToolByHand(TMachineRecord& record, int16_t tool);
// vhf machines: the tool number only.
void RunSimpleToolChangeCommand(TMachineJob& job, TMachineRecord& record, bool park);
// Gravograph and Roland machines: the tool in the spindle is asked and kept.
void SetSpindleToolNumber(TMachineRecord& record);
// Before a clamping position is taught: a change when the current tool is
// shorter than the sensor height, else the operator is told (status 11).
// True when it told that the tool is long enough.
bool CheckProbeTool(TMachineJob& job, TMachineRecord& record, bool park);
