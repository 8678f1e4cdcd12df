// The machine variants of the HPGL-family writer: the start sequence, the
// tool or pen change, the end sequence (lift, park, machine off), the one-line
// tool description, the option dialogs of five variants and the arc fitting
// of the variants that cut arcs.
#pragma once

#include <cstdint>
#include <string>

#include "machine/hpgl_writer.h"

constexpr int16_t kMsgHpglOptionsTitle = 931;
constexpr int16_t kMsgAuxOption1 = 4791;
constexpr int16_t kMsgAuxOption2 = 4792;
constexpr int16_t kMsgAuxOption3 = 3437;
constexpr int16_t kMsgZuendSd = 3438;
constexpr int16_t kMsgZuendAs = 3439;
constexpr int16_t kMsgPortatecNs = 2016;
constexpr int16_t kMsgPortatecBt = 2020;
constexpr int16_t kMsgToolChangeSequence = 925;
constexpr int16_t kMsgToolNumberOption = 945;

// Scratch file of the arc fitting.
extern const char* const kHpglArcFittedName;  // "VekAR2.TMP"

void WriteHpglStart(THpglJobState& st);
// Selects tool or pen n before a pen-up move or contour start.
void SelectHpglTool(THpglJobState& st, int16_t n);
// Lifts, parks and switches the machine off; not written after an abort.
void WriteHpglEnd(THpglJobState& st);
void WriteToolCommentLine(THpglJobState& st, const std::string& prefix, const std::string& suffix);
// A pen-up move at -lift height to the current position, then one to the park position.
void WriteHpglLiftAndPark(THpglJobState& st);

// The PORTATEC start line's "NS" text and its four output bits.
std::string PortatecNsText(int16_t choice);
std::string PortatecOutputBits(const TPlotterSettings& settings);

// The option dialog of variants 4, 6, 9, 10 and 15 on the run's settings
// (stored into block 2 when confirmed). False when cancelled; true at once
// for the other variants.
bool RunHpglOptionDialog(THpglJobState& st);

// Arc fitting of the input for PORTATEC, MultiCam and VISION when the
// arc-fitting tolerance of block 0 is above 0: returns the name to read
// (the fitted scratch file or the input unchanged); empty when the job could
// not be read whole (the read's failure told by the checked wrappers): a
// part of the job is nothing to plot.
std::string FitArcsForHpgl(const std::string& inputName);
// True when that tolerance is above 0, so that FitArcsForHpgl fits arcs.
bool HpglArcFittingOn();
