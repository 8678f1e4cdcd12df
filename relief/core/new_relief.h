// New relief (full and short form), the relief settings, the resize of the
// current relief, and the switch of the current layer the forms offer.
//
// Parameter block 58, 8 bytes:
//   offset size
//        0    4  relief height of the last new relief (float, mm)
//        4    1  new-relief form: 0 full form, other values the short form
//        5    1  save format: 0 ".HRL" only, 1 ".HRP" or ".HRL"
//        6    1  relief display mode (relief/core/relief_pictures.h)
//        7    1  slope picture factor level 1..5
//
// Cells: rows and cells per row from the layout size and the steps (the
// short form rounds, the full form truncates with a margin for float
// error); the Z unit from the ladder on twice the relief height (on the
// height itself with the centre flag, which also centres the cells on 0).
// Counts beyond the relief limits are refused with message 42.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

// The layout of one new relief, worked out before it is created.
struct TNewReliefLayout {
  int32_t rows = 0, cellsPerRow = 0;
  int16_t lowestCell = 0, highestCell = 0;
  float zUnit = 0, originZ = 0;
};

// --- commands --------------------------------------------------------------------------------
// The new-relief command: the form chosen by block 58; the height is kept.
void RunNewReliefDialog();
// extraFields: 1 the current layer, 2 two counts (0..1000), other none;
// kind: 0 default steps, 1 default steps / 4, 2 the given steps.
void RunNewReliefFullForm(float& height, int extraFields, bool centre, float baseHeight, int kind, float stepX,
                          float stepY, int16_t& firstCount, int16_t& secondCount);
void RunNewReliefShortForm(float& height, bool quarter, int16_t& firstCount, float originZ, int16_t& secondCount);
void CreateReliefOverLayoutArea(float originZ, float height, float stepX, float stepY);
void SwitchCurrentLayer(int layer, bool redraw);
void EditReliefSettings();
// mode 'M': sizes in mm, 'S': percent.
void ResizeReliefByDialog(char mode);
// The resize panel alone: the proportional switch and the three values
// (mm for 'M', percent otherwise), edited in turn; false on cancel.
bool RunResizeValuesPanel(char mode, float (&values)[3]);

// --- the arithmetic the forms use ------------------------------------------------------------
float RoundToThousandths(float x);
// Steps from the layout size and the graphic window's pixels (whole numbers
// of cells): the larger of the two is the one cell size of both forms.
void DefaultReliefSteps(float width, float height, float& stepX, float& stepY);
// Cell counts: trunc(size / step + 0.0001) + 1 (full) or round + 1 (short);
// false beyond the relief limits.
bool NewReliefCellCount(double size, double step, bool rounded, int32_t& count);
// The Z unit, cell range and origin Z of a new relief.
void NewReliefHeights(float height, bool centre, float baseHeight, TNewReliefLayout& layout);
// Creates the current relief of the layout; false (message 42) beyond the limits.
bool CreateNewRelief(const TNewReliefLayout& layout, float stepX, float stepY, float originX, float originY);

// --- resize ----------------------------------------------------------------------------------
// New steps and Z unit (16-bit: cells untouched) or scaled float heights;
// factor: new Z unit / old (16-bit) or the height factor (float). A relief
// of one row or one column cannot be sized in mm: false, nothing changed.
bool ApplyReliefResize(TReliefHeader& h, const std::string& name, char mode, float x, float y, float z,
                       float& factor);
void ScaleFloatReliefFileHeights(TReliefHeader& h, const std::string& name, float factor);
bool ResizeFloatReliefFile(const std::string& name, char mode, float x, float y, float z, float& factor);
// The proportional rule of the resize panel: value index takes newValue and,
// when proportional, the other two are scaled by new / old.
void SetResizeValue(float (&values)[3], int index, float newValue, bool proportional);
