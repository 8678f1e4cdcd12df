// The step-value panel: a popup of a few numbers, one per row, each with a
// minus button, a value field and a plus button (the spin-value controls of
// ui/spin_value.h), and "OK" and "Abbruch" in the top right corner. Its
// callers step values with the mouse and redraw a live preview after every
// change:
//
//   OpenStepValuePanel once; then repeat: redraw the preview,
//   DrawStepValuePanel, draw over it, RunStepValuePanel, ClosePopupFrame;
//   until the end code is not 0 (2 OK, 3 cancel).
//
// Geometry in 8 x 16 cells, for left column L, right column R, top text row
// T and n rows: the panel runs from x 8L to 8R + 168 (at least to the plus
// buttons' right edge), y 16T to 16T + 48n + 32. Row k starts at
// a = min(8 (R + 1), window width - 168) on text row T + 3k; its controls
// lie on text line l = T + 3k + 3: minus a + 4..a + 32, value field
// a + 33..a + 135, plus a + 136..a + 164, each from 16l - 4 to 16l + 20;
// its caption at (a + 4, 16l - 14). "Abbruch" (x2 - 26, y1 + 4) and "OK"
// (x2 - 48, y1 + 4), 22 pixels square.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/spin_value.h"

constexpr int kStepValueCaptionMax = 20;
constexpr uint8_t kStepValueRunning = 0;  // a value changed
constexpr uint8_t kStepValueOk = 2;
constexpr uint8_t kStepValueCancel = 3;

// One row, owned by the caller for the whole dialog.
struct TStepValueRow {
  float value = 0;
  float lowerLimit = 0, upperLimit = 0;
  float step = 1;
  std::string caption;  // at most 20 characters
  uint8_t decimals = 0;
  TSpinValue spin;      // filled by LayoutStepValueRow
};

// Computes the panel, lays out every row (their spin records get the row's
// value, limits, step and decimals and the panel's OK and cancel boxes) and
// closes the frame again; the arrow cursor is shown.
void OpenStepValuePanel(int leftColumn, int rightColumn, int topRow, std::span<TStepValueRow> rows,
                        TPopupFrame& panel, const std::string& title);
// Opens the popup frame over the panel and draws the shaded panel.
void OpenStepValueFrame(TPopupFrame& panel, const std::string& title);
// Fills the spin record of the row starting at cell column column, text row
// textRow, and draws it without caption.
void LayoutStepValueRow(TStepValueRow& row, int column, int textRow, const TPopupFrame& panel);
void DrawStepValueRow(const TSpinValue& spin, const std::string& caption);
// Opens the frame and draws every row with its caption and the two buttons;
// the caller closes the frame.
void DrawStepValuePanel(std::span<TStepValueRow> rows, TPopupFrame& panel, const std::string& title);
// Runs the rows until a value changes (end code 0, the row's value follows),
// "OK" (2) or "Abbruch", Esc, the right button or a close request (3). The
// events go to the row under the mouse.
void RunStepValuePanel(std::span<TStepValueRow> rows, uint8_t& endCode);
