// The dialogs of the level-by-level relief commands, each a row panel of
// ui/ (row_panel.h) in its form look: a titled panel with a picture, rows of
// values, the picture of the tool, an info block and "OK" / "Abbruch" in the
// title strip, with the relief information panel beside it.
//
// Dialogs:
//   EditReliefLayerClearing   1760 (title 1792, "RelSchichtBild", Parameter)
//   EditReliefLayerOutlines   1761 (title 1802, "RelNurSchicht")
//   EditReliefCompensation    1756 (title 681)
//   EditLaserHatchParams      1785 (title 2864, the laser tool drawn)
// and the resolution names of the raster resolution lists.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/laser_hatch_block.h"
#include "ui/row_panel.h"

// --- the dialogs ------------------------------------------------------------------------------
// Choice 1..6 (others as 6): messages 3095..3100.
void GetRasterResolutionName(int32_t choice, std::string& text);
std::string RasterResolutionName(int32_t choice);

struct TLayerRasterDialog {
  TLayerMillingBlock block{};
  TGeneralSettings general{};
  TToolRecord tool{};
  TReliefHeader header{};
};
// 1760: true when confirmed and the tool accepted (message 4960 otherwise);
// the Parameter form stores block 0 itself when confirmed.
bool EditReliefLayerClearing(TLayerRasterDialog& d);
// The Parameter form of 1760: flank angle and raster resolution into block 0.
bool EditLayerClearingParameters(TGeneralSettings& general);
bool EditReliefLayerOutlines(TLayerRasterDialog& d);
// 1756: tool, method (2, 3), reduction letter; stored into block 25.
bool EditReliefCompensation(TLayerMillingBlock& b, TToolRecord& tool);
// 1785: block 60 edited and stored when confirmed.
bool EditLaserHatchParams(TLaserHatchParams& p);
// The laser row's width form: width and overlap; spacing = width x (1 -
// overlap / 100). False when cancelled.
bool EditLaserWidth(TLaserHatchParams& p);
// The direction list: count 1..6 chosen from "n Richtungen [angles]";
// the popups stand at (x, y) in pixels.
std::string LaserDirectionLabel(int32_t count);
bool ChooseLaserDirections(uint8_t& count, int x = 0, int y = 0);
// The slice order popup: 0 from the top, 1 from the bottom.
bool ChooseLaserSliceOrder(int16_t& order, int x = 0, int y = 0);
// Rows 2 and 3 of the laser panel exclude each other: joined lines
// alternate, lines all one way are not joined. changedRow is the row the
// user set (1 joined, 2 one way).
void KeepLaserRowsApart(TLaserHatchParams& p, int changedRow);
