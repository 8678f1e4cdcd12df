// The layer list: a panel of all layers in two columns, each row with the
// layer's number, the name of its tool, its record count and (in most modes)
// its number of text lines. By its mode the panel picks the current layer or
// lets the user switch a per-layer flag on and off:
//   0, 3, 5  a click on a row makes that layer current and ends; the current
//            layer's row closes without a change
//   1        as 0, with a check box right of each row that flips the flag
//   4, 10    a click on a row makes that layer current and ends (also the
//            current layer's row)
//   2, 6-9, 11, 12  a click on a row flips its flag; the action button ends
//            with "done" (2 is centred and closes on a click outside it;
//            6 crosses flagged rows out; 7 adds the export settings)
//   above 12 no title, no action button, rows do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/panels.h"

constexpr int kLayerRowHeight = 20;
constexpr int kLayerRowChars = 35;      // width of a row's box in characters (8 pixels each)
constexpr int kLayerRowTextChars = 34;  // its text: half a character's room kept at either end of the box
constexpr int kLayerCountChars = 12;    // the counts at the row's right end
constexpr int kExportSettingsBlock = 42;
constexpr int kExportSettingsSize = 117;

// Where the panel and its boxes lie for a mode and the current highest layer.
struct TLayerListLayout {
  int left = 0, top = 0, right = 0, bottom = 0;
  int rowsLeft = 0;  // layers 0 .. rowsLeft - 1 in the left column
  TBox textField{}, caption{}, close{}, action{};
  TBox notice{};      // mode 7 with the order text: the chosen layers' tools that cannot head a path
  TBox rows[51]{};    // rows[n]: layer n (live up to the highest layer)
  TBox checks[51]{};  // mode 1 only
};
void LayOutLayerList(uint8_t mode, int16_t extraRows, TLayerListLayout& layout);

// The text of a layer's row (kLayerRowTextChars): the number in 2 digits, a
// blank, the tool name cut from its end until it fits, and right-aligned in
// 12 characters the
// record count, with " / " and the text lines when textLines >= 0 and that
// fits in 12 characters.
std::string FormatLayerRowText(int layer, const std::string& toolName, int32_t records, int32_t textLines);

// The notice of the output choice (mode 7): the chosen layers that hold
// drawing or text lines (records or lines above 0) which the written
// program leaves without a change station, as two lines: which layers, and
// the rule with where it is set. Both empty when there is none. A layer the
// hook below names a path file goes out under its own blocks' tools: it is
// listed only when one of those has no station (its text lines are not
// written); any other layer under tool n (140-byte records), listed when
// that tool's station is not above 0.
// The stations of a layer's path blocks as the output writes them; false
// when its file is no path file. Set by app/ at start; null: no layer is one.
extern bool (*PathLayerStationsHook)(int layer, std::vector<int>& stations);
struct TStationNotice {
  std::vector<int> layers;
  std::string line1, line2;
};
TStationNotice FindLayersWithoutStation(const uint8_t* tools, size_t toolBytes, const uint8_t* flags,
                                        const int32_t* records, const int32_t* textLines, int highest);

// Runs the panel; flags holds one byte per layer. True when it ended with
// "done" (a layer picked, the action button of a flag mode, F1), in mode 1
// also when a check box was flipped.
bool RunLayerListDialog(uint8_t mode, uint8_t* flags, int16_t extraRows, std::string& text, uint8_t textLength);

// The list in mode 4 over the layer visibility, starting at layer: true with
// the chosen layer in layer. The current layer is the same afterwards.
bool ChooseLayerNumber(int16_t& layer);

// The export settings of parameter block 42 in their table; false (and the
// block as it was) when left with Esc or the right button.
bool EditExportSettings();
