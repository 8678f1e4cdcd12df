// The profile curve chooser and editor that the relief generator dialogs
// open: ChooseProfileCurve gives standard and empty names a fresh numbered
// name, runs the editor on it, and shows the chosen curve in the caller's
// preview box.
//
// The editor is a panel at the right edge of the screen, 328 pixels wide,
// from 15 to 350 pixels below the top of the drawing area (caption message
// 2168): along the top right the picture buttons "Abbruch", "OK",
// "SpeichUnter", "OEFFNEN", "KHilfe"; the title strip with the curve name;
// a white preview box 146 pixels high; the five value fields (captions
// 2169 .. 2173, 8 cells, 3 decimals) and the button that takes the curve
// file opened last (1936).
//
// Results: 1 the file opened last is taken (block 45 names it), 2 OK,
// 3 cancelled ("Abbruch", the right button, Esc). On OK the curve is
// written with its parameter records when its values changed or its file
// does not exist yet; otherwise nothing is written. Cancel leaves block 45
// and the file as they were.
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_value_panel.h"
#include "ui/panels.h"

constexpr int kProfileEditorWidth = 328;
constexpr int kProfileEditorTop = 15;      // below the top of the drawing area
constexpr int kProfileEditorBottom = 350;
constexpr int kProfileEditorHelpTopic = 7806;


// A box in window pixels: nothing is drawn for an empty box (x1 >= x2).
struct TPreviewBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The boxes of the editor for the current screen: 1 "Abbruch", 2 "OK",
// 3 "SpeichUnter", 4 "OEFFNEN", 5 "KHilfe", 6 .. 10 the value fields, 11 the
// button of message 1936; index 0 the panel, 12 the preview box.
struct TProfileEditorLayout {
  TBox boxes[13] = {};
  int fieldColumn = 0;   // cell column of the value fields
  int firstFieldRow = 0; // cell row of field 6
  int labelColumn = 0;
};
void LayOutProfileEditor(TProfileEditorLayout& layout);
// The limits of value i (0 .. 4) for the kind.
void GetProfileValueLimits(int kind, int i, float& min, float& max);
// Non-finite values become the lower limit, the others are clamped.
void ClampProfileEditorValues(TProfileEditorValues& values, int kind);

void RunProfileCurveEditor(std::string& name, int maxLength, TProfileEditorValues& values, uint8_t& result,
                           int kind);
void ChooseProfileCurve(std::string& name, int maxLength, const TPreviewBox& previewBox, int kind);
