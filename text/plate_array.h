// Plate array output (command 3197): the chosen layers and their text lines
// form one plate job; the layout area is divided into equal cells that may
// overlap, and the job is output once per cell, shifted into the cell and
// clipped to it, after asking before each plate. Cells done are crossed out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/point_records.h"

constexpr int16_t kPlateArrayBlock = 21;   // cell settings at bytes 8 .. 24
constexpr int16_t kOutputLayerBlock = 19;  // one flag byte per layer
// The assembled job the cells are clipped from: a name of its own, as every
// output in between uses "VekAR3.TMP" as scratch and would empty it.
constexpr const char* kPlateArrayJobName = "VekAR17.TMP";
// A walk never visits more cells than this (an area many thousand cells wide).
constexpr int32_t kPlateArrayMaxCells = 10000;

constexpr int16_t kMsgPlateCellQuestion = 1164;
constexpr int16_t kMsgPlateCellQuestion2 = 1165;
constexpr int16_t kMsgStopQuestion = 29;

struct TPlateArraySettings {
  float w = 100;       // cell width
  float h = 50;        // cell height
  float gx = 0;        // overlap of neighbouring cells in X
  float gy = 0;        // and in Y
  uint8_t corner = 1;  // 1 top left, 2 top right, 3 bottom left, 4 bottom right
};

void ReadPlateArraySettings(TPlateArraySettings& settings);
void StorePlateArraySettings(const TPlateArraySettings& settings);
// The cell settings' defaults into block 21 (its other bytes stay).
void WritePlateArrayDefaults();
// Into the dialog's limits: w and h 10 .. 9999.999, gx 0 .. w/2, gy 0 .. h/2,
// the corner 1 .. 4; a value that is no number takes the low limit.
void ClampPlateArraySettings(TPlateArraySettings& settings);

// The first cell's lower left corner and the column and row directions.
void GetPlateArrayStart(const TPlateArraySettings& settings, const TExtentsPair& area, double& x, double& y,
                        int& dx, int& dy);
// Visits the cells in walk order (numbered from 1) until the visitor returns
// false; the settings are brought into their limits first. The cell count.
int32_t WalkPlateCells(const TPlateArraySettings& settings, const TExtentsPair& area,
                       const std::function<bool(int32_t n, double x, double y)>& visit);

// True when the file holds a drawing point (10 or 12) among its first 5000 records.
bool FileHoldsDrawingPoint(const std::string& name);

void RunPlateArrayOutput();
void RunPlateArray();
// The cell dialog over the stored settings, which it stores back; true on
// OK. The preview, the cell output and the cross-out draw the cells of the
// settings given.
bool RunPlateArrayDialog(TPlateArraySettings& s);
void DrawPlateArrayPreview(const TPlateArraySettings& s);
void OutputPlateCell(const TPlateArraySettings& s, int32_t n, bool& stop);
void CrossOutDonePlates(const TPlateArraySettings& s, int32_t n);
