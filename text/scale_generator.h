// The scale generator's command loop on side menus 12 (linear) and 13
// (circular), the label editor on side menu 14, and the dialogs that change
// single values, each previewed live. Records and state: scale_params.h;
// ticks and labels: scale_generation.h; files: scale_files.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "text/scale_params.h"

struct TBox;

constexpr int16_t kScaleLinearSideMenu = 12;
constexpr int16_t kScaleCircularSideMenu = 13;
constexpr int16_t kScaleLabelSideMenu = 14;

// The generator, entered in mode 1 (linear) or 2 (circular). On leaving (or
// a close message) "HS07.TMP" and block 4 hold its state.
void RunScaleGenerator(int mode);
// Writes the values of the run into the side menu's items; letters the menu
// cannot show are corrected ('O', 'A', 'H').
void ShowScaleSideMenuValues();
// The spacing of the highest level in use (5 down to 1), else 1.
float GetScaleSpinStep(const TScaleParams& params);
// A side menu item's caption up to its ':', at most 9 characters.
std::string ScaleSpinCaption(int item);
// The level panel's value rows; a field that ended with Enter, Tab (2) or
// Down (5) moves down, Up (4) moves up, within these rows.
constexpr int kScaleFirstLevelRow = 2;
constexpr int kScaleLastLevelRow = 6;
int NextScaleLevelRow(int row, uint8_t exitCode);
// The row loop of a scale panel with value rows first .. last and a cancel
// and an OK box: edit(row) edits the row and gives its exit code; a left
// click on a field's exit lands on the row clicked in the rows' area
// (x1, y1)-(x2, y2) or ends on a box; exit 3 cancels, 8 accepts, any other
// moves to next(row, exitCode). True when accepted; the window's close
// cancels.
struct TScaleRowsArea {
  int x1, y1, x2, y2;  // pixels, corners included
};
bool RunScalePanelRows(int row, int first, int last, const TScaleRowsArea& rows, const TBox& cancelBox,
                       const TBox& okBox, const std::function<uint8_t(int row)>& edit,
                       int (*next)(int row, uint8_t exitCode));
// One command of the generator's loop (the codes of side menus 12 and 13).
void RunScaleCommand(uint16_t code);

// --- the label editor ---------------------------------------------------------------------
void RunScaleLabelEditor();
void HandleScaleLabelCommand(int code);
// The numbering panel's two value rows (cell rows of the window): Enter,
// Tab (2), Down (5) and PgUp (7) move down, Up (4) and PgDn (6) up.
constexpr int kScaleNumberingFirstRow = 5;
constexpr int kScaleNumberingStepRow = 6;
int NextScaleNumberingRow(int row, uint8_t exitCode);
// The label the text field goes to when it ended with exitCode: -1 for Up
// and PgUp, +1 for Down and PgDn, 0 otherwise.
int ScaleLabelTextStep(uint8_t exitCode);
// Moves the current label by -1 or +1 within the labels; nothing at the ends.
void StepScaleLabel(int direction);
// The value field of kind (1320 font ... 1327 spacing codes) of the current
// label and of every label without text.
void SetScaleLabelValue(int code, float value);
void ApplyScaleLabelFont(const std::string& font);
void ApplyScaleLabelCase(uint8_t letter);
void ApplyLabelStyleToAll();
void ClearScaleLabelTexts(bool ask);
// Texts first + step x i for every label, computed in 64 bits.
void NumberScaleLabels(int32_t first, int32_t step);
