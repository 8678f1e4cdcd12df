// A border around the current relief (command 1786, and the limits menu's
// "Rand addieren"): r = round(width / X step) cells, at least 1, on every
// side. The border is flat at a given height, or with the edge switch 'J'
// continues the nearest edge cell of each row, the first and last rows
// repeated r times. The X and Y origins move out by r steps, so the old
// cells keep their place in the drawing.
//
// A flat border outside the header's range of heights widens the range.
// A relief that would reach 32769 columns or more sets the quiet error word
// to 4 and nothing is written.
#pragma once

#include <string>

// The widening itself lives with the tool-shape compensation, above this
// folder; app/hook_setup connects it at start. Unset: nothing is written
// and the quiet error word is 1.
struct TReliefWidenServices {
  void (*widen16)(const std::string& in, const std::string& out, char mode, float border, float fill) = nullptr;
  void (*widenFloat)(const std::string& in, const std::string& out, float border, float fill, char mode) = nullptr;
};
extern TReliefWidenServices ReliefWidenServices;

// The quiet error word of the border's widening: the relief would be too wide.
constexpr int16_t kBorderTooWideError = 4;

// The Z origin in the header of the named relief file.
float ReadReliefOriginZ(const std::string& name);

// source with a border into target. height in mm (16-bit reliefs: with the
// Z origin when the relief Z-zero flag is set), width in mm. The source's
// cell format picks the routine. Failures set QuietFileError.
void AddReliefBorderFiles(char edge, const std::string& source, const std::string& target, float height,
                          float width);

// The current relief with a border, the relief before it kept as the undo
// copy; put back when the border fails. Does nothing while QuietFileError
// is set. Redraws.
void AddReliefBorder(char edge, float height, float width);

// The border dialog over the relief's raster window: width (0 .. 9999 mm),
// edge switch ('J'/'N'), height (lowest .. highest, greyed with 'J').
// Returns the end code: 3 cancelled (also for a width not above 0), 8 OK.
uint8_t RunReliefBorderDialog(float& width, float& height, char& edge, float highest, float lowest);

void EditReliefBorder();  // 1786
