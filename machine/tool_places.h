// The tool changer's places and the tool length table of the machine
// record, and the one-line text dialog of the machine settings.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"

struct TMachineJob;
struct TInputFormLayout;

constexpr int16_t kMsgToolPlaceTitle = 946;
constexpr int16_t kMsgToolLengthTitle = 1073;
constexpr int16_t kMsgTeachChangePosition = 1608;
constexpr int16_t kMsgTeachApproachPosition = 1609;

// The arrows of the place number: - 1, - 5, + 5, + 1 (arrow 0..3), within
// 1..99.
int StepToolPlace(int t, int arrow);
// The arrows of the length table's first shown place: - 1, - 8, + 8, + 1,
// within 1..92 (eight rows).
int StepLengthTableStart(int n, int arrow);
// The length table's Down (or Enter) on row (1..8) with first place n:
// the next row, or at row 8 the table one place on while n is below 92.
void LengthTableDown(int& n, int& row);
void LengthTableUp(int& n, int& row);

// Edit the record in place and store it in block 22 when closed.
void RunToolPlaceDialog(TMachineRecord& machine, TMachineJob* job);
void RunToolLengthTable(TMachineRecord& machine);
// Where the tool place dialog showing place t puts its fields and the
// arrows of the place number (as RunToolPlaceDialog draws it).
void LayOutToolPlaceDialog(const TMachineRecord& machine, int t, TInputFormLayout& layout);
// Where the length table showing places n to n + 7 puts its rows and its
// scroll bar (as RunToolLengthTable draws it).
void LayOutToolLengthTable(const TMachineRecord& machine, int n, TInputFormLayout& layout);

// One line of text under a label; on OK or Enter the edited text, cut to
// maxLength, is written back, on cancel nothing.
void EditTextLineDialog(const std::string& title, const std::string& label, std::string& text, int width,
                        int maxLength);
