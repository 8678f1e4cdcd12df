// The relief filter menu and its entries: spike, median, the two smoothing
// kernels, doubling with smoothing, the ball filter, the tool offset and
// the correction filter, and help.
//
// Each entry moves the current relief to its backup and writes the result
// from there into the current relief file, so undo brings the relief back.
// The float forms run when FloatReliefMode is set (a fixed setting, off).
// A filter that writes nothing (a float relief of too few rows or a header
// cut short) puts the relief back from the backup, so it is never left in
// the backup alone.
#pragma once

#include <cstdint>

constexpr float kSpikeThresholdMin = 0.01f, kSpikeThresholdMax = 10.0f;

void ShowReliefFilterMenu();
// Runs entry n (1-9) of the menu; other numbers do nothing.
void ApplyReliefFilter(int n);

void RunReliefSpikeFilter();
void RunReliefMedianFilter();
void RunReliefSmoothing(int size);
void RunReliefDoubling();
void RunReliefBallFilter();
void ApplyReliefBallFilter(bool redraw, float radius);
void RunReliefToolOffset();
// "n" and message 476 in a button at character cell (1, 2) for 500 ms.
void ShowChangedCellCount(int32_t n);

// The radii the ball filter and the tool offset take from their 1..100
// values and the relief's X step.
float BallFilterRadius(float value, float stepX);
float ToolOffsetRadius(float value, float stepX);
