// The scale generator's command loop on side menus 12 (linear) and 13
// (circular), the label editor on side menu 14, and the dialogs that change
// single values, each previewed live. Records and state: scale_params.h;
// ticks and labels: scale_generation.h; files: scale_files.h.
#pragma once

#include <cstdint>
#include <string>

#include "text/scale_params.h"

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
// One command of the generator's loop (the codes of side menus 12 and 13).
void RunScaleCommand(uint16_t code);

// --- the label editor ---------------------------------------------------------------------
void RunScaleLabelEditor();
void HandleScaleLabelCommand(int code);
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
