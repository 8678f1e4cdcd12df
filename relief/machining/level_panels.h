// The panels of the level-by-level relief commands: a titled panel with a
// picture, rows of values (caption at the left, an 8-cell value field), the
// picture of the tool, an info block and "OK" / "Abbruch" in the title
// strip. The rows are edited in place with the cell fields; the keys of a
// row (one less, one more, the extra key) and a row that is reached call the
// dialog's own handlers.
//
// Dialogs built on it:
//   EditReliefLayerClearing   1760 (title 1792, "RelSchichtBild", Parameter)
//   EditReliefLayerOutlines   1761 (title 1802, "RelNurSchicht")
//   EditReliefCompensation    1756 (title 681)
//   EditLaserHatchParams      1785 (title 2864, the laser tool drawn)
// and the resolution names of the raster resolution lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/laser_hatch_block.h"

// Exit codes of a panel.
constexpr uint8_t kLevelPanelCancelled = 3;
constexpr uint8_t kLevelPanelConfirmed = 8;

struct TLevelPanelRow {
  int16_t caption = 0;  // message number
  char kind = 'R';      // 'L' whole number, 'R' real, 'Y' letter J/N, 'C' choice, 'B' button
  float value = 0;      // 'L', 'R'; 'C': the option 1..n
  char letter = 'N';    // 'Y'
  float low = 0, high = 0;
  int decimals = 3;
  bool stepped = false;  // 'L': one less (PgDn) and one more (PgUp) within the limits
  bool greyed = false;   // drawn grey
  bool locked = false;   // passed over, not edited
  std::vector<std::string> options;  // 'C'
  std::string text;                  // 'B': the button's caption
};

struct TLevelPanel {
  std::string title;
  int left = 0, top = 160, right = 448, bottom = 313;  // pixels; grown to hold the rows
  std::string picture;  // resource picture above the rows; empty: none
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<TLevelPanelRow> rows;
  int toolRow = -1;                    // the row holding a tool number (its picture follows it)
  const TToolRecord* tool = nullptr;   // drawn instead when set (the laser)
  std::vector<std::string> info;       // the info block under the rows
  bool showRaster = true;              // the relief information panel beside it
  int current = 0;                     // the row being edited
  // After every edit: greys, info lines and the tool follow the values.
  std::function<void(TLevelPanel&)> changed;
  // Exit codes 6, 7 and 9 of a row (besides the steps and the tool list).
  std::function<void(TLevelPanel&, int row, uint8_t code)> key;
  // A row that becomes current; returns the row to go on with.
  std::function<int(TLevelPanel&, int row)> reached;
};

// The cell rows and columns of the panel's parts, the panel grown to hold them.
struct TLevelPanelLayout {
  int firstRow = 0;       // cell row of rows[0]
  int captionX = 0;       // pixels
  int valueColumn = 0;    // cell column of the value fields
  int infoRow = 0;        // first cell row of the info block
  int pictureX = 0, pictureY = 0;
  int toolX1 = 0, toolY1 = 0, toolX2 = 0, toolY2 = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};
TLevelPanelLayout LayOutLevelPanel(const TLevelPanel& p);
// Runs the panel until OK (F1, the "OK" picture) or cancel (Esc, the right
// button, "Abbruch"); the values stay in p.rows either way.
uint8_t RunLevelPanel(TLevelPanel& p);

// --- the dialogs ------------------------------------------------------------------------------
// Choice 1..6 (others as 6): messages 3095..3100.
void GetRasterResolutionName(int32_t choice, std::string& text);
std::string RasterResolutionName(int32_t choice);

struct TLayerRasterDialog {
  TLayerMillingBlock block{};
  uint8_t general[kGeneralSettingsSize]{};
  TToolRecord tool{};
  TReliefHeader header{};
};
// 1760: true when confirmed and the tool accepted (message 4960 otherwise);
// the Parameter form stores block 0 itself when confirmed.
bool EditReliefLayerClearing(TLayerRasterDialog& d);
// The Parameter form of 1760: flank angle and raster resolution into block 0.
bool EditLayerClearingParameters(uint8_t* general);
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
