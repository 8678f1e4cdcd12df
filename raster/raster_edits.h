// The editing commands that change the raster work file directly: pixel
// editing, setting and clearing a rectangle, crop, invert and the PCX export;
// the rectangle pick and the zoom of the raster view.
#pragma once

#include <cstdint>

#include "model/vector_records.h"

// --- on the file (no drawing) ---------------------------------------------------------------------
// Pixel (column c, row r from the top) set (ink) or cleared; 1 when it
// changed and was written, 0 when it already had the value (nothing
// written), -1 on a file error.
int SetScanPixel(int32_t c, int32_t r, bool ink);
// Columns c1 to c2 - 1 of rows r1 to r2 - 1 set (mode 1) or cleared (2).
void FillScanRectangleRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2, uint8_t mode);
// The whole bytes holding columns c1 to c2 - 1 of rows r1 to r2 - 1 become the
// raster; its height is raised to a multiple of 16 with blank rows. false
// (nothing changed) on a file error or an empty rectangle.
bool CropScanRasterTo(int32_t c1, int32_t c2, int32_t r1, int32_t r2);
// Every byte complemented (the pad bits too); false on a file error.
bool InvertScanRaster();

// --- the commands -----------------------------------------------------------------------------------
// One cursor poll of the raster commands: the button state of the mouse, or
// the key's answer (Enter 2, Esc 4), 0 for none.
uint8_t PollRasterCursor();
// Message 56 on the prompt line and a click awaited: true for the left button.
bool ConfirmRasterEdit();
// The user drags a rectangle; its corners are snapped to whole pixels inside
// the raster. false when none was given or it is empty.
bool PromptRasterRectangle(TPointRecord (&rectangle)[2]);
// true: to a dragged rectangle; false: three times the view about its centre.
void ZoomRaster(bool byRectangle);
void RunRasterPixelEdit();
void FillScanRectangle(uint8_t mode);
void CropScanRaster();
void RunRasterInvertCommand();
void ExportScanRasterAsPcx();
