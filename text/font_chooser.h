// The font chooser: a panel at the right edge of the drawing area listing the
// fonts of the font index nine lines at a time, with step buttons, an "OK"
// button and a preview of the marked font.
#pragma once

#include <string>

#include "model/font_index.h"
#include "ui/buttons_controls.h"

// The hit rectangles of the chooser, bounds inclusive, in the order they are tested.
enum TFontChooserBox : int {
  kChooserList = 0,
  kChooserLineUp = 1,
  kChooserLineDown = 2,
  kChooserPreview = 3,
  kChooserOk = 4,
  kChooserPageUp = 5,
  kChooserPageDown = 6,
  kChooserBoxCount = 7
};
constexpr int kChooserLines = 9;       // list lines shown
constexpr int kChooserListTop = 81;    // window y of the list's first line
constexpr int kChooserLineHeight = 16;

struct TFontChooserLayout {
  int left = 0;   // x0: the panel's left edge
  int right = 0;  // W: the drawing area's width
  TButtonRect boxes[kChooserBoxCount] = {};
};
// The layout for a drawing area of width w.
TFontChooserLayout LayOutFontChooser(int w);
// A list line: the file name without its extension (empty for a name over
// 12 characters) padded or cut to 9 characters, ": ", the font name.
std::string FormatFontListLine(const TFontIndexEntry& entry);

// Shows the chooser and waits. name: the current font file (may hold a
// folder, may be empty) in, the chosen bare file name out, or empty when
// the user cancelled (right button, Esc) or no font is listed. sample: the
// text to preview, empty for the built-in sample.
void ChooseFontFile(std::string& name, const std::string& sample);
