// The machining method dialog (TMethodSettings, block 17, is declared in
// paths/tool_files.h with the method file it is stored in): up to ten tools worked one after the other,
// each with a compensation method, then how the rest is cleared (method
// letter, angle, width), whether the ground is cut with the tip or the
// cutting radius, the direction and an offset of the tip. The method lives in
// parameter block 17; the dialog edits a copy and checks it on OK.
//
// Cursor positions: 3k+1 the tool number of row k+1, 3k+2 its method letter
// (3k+3 is passed over), 31 clearing method, 37 clearing angle, 32 clearing
// width, 33 ground, 34 direction, 40 tip offset; 35 the tool picture, 36 the
// button "Parameter" (compensation settings), 38 "Werkzeug" (library pages),
// 39 "Stempel" (method files). Enter and Down go forward through 1-30, 31,
// 37, 32, 33, 34, 40 (greyed fields are passed over), Up back; PgDn and PgUp
// go to the first cell of the next or previous row. On a letter field Enter
// or a click opens the popup of its letters, and a typed offered letter is
// taken directly. F1 or "OK" confirms, Esc or "Abbruch" cancels.
#pragma once

#include <cstdint>

#include "frame/defaults.h"
#include "paths/tool_files.h"
#include "ui/panels.h"

constexpr int16_t kMethodBlock = 17;

// One row as the check hands it back. A row without a usable tool has index
// -1, all values 0 and the letter '3'.
struct TMethodToolRow {
  int16_t tool = -1;
  int16_t colorNumber = 0;
  float plungeDepth = 0.0f;
  float clearanceHeight = 0.0f;
  float tipRadius = 0.0f;
  float angle = 0.0f;
  float ballRadius = 0.0f;
  float cuttingRadius = 0.0f;  // the tip radius with ground 'G'
  uint8_t method = '3';
};

// What EditMachiningMethod hands back besides the rows.
struct TMachiningMethodValues {
  float clearingAngle = 0.0f;  // radians
  float valueA = 0.0f;
  float clearingWidth = 0.0f;
  float tipOffset = 0.0f;
  char clearingMethod = 'Z';
  char ground = 'S';
  char direction = 'E';
};

// Results of CheckMachiningMethod below 0 (the dialog stays open).
constexpr int kMethodNoFirstTool = -1;
constexpr int kMethodRadiiNotGrowing = -2;
constexpr int kMethodEdgeRowRefused = -4;
constexpr int kMethodLastRowA = -5;
constexpr int kMethodTipOffsetCut = -6;

// One run of the dialog.
struct TMethodDialog {
  TMethodSettings* settings = nullptr;
  TMethodToolRow (*rows)[kMethodRows] = nullptr;
  bool restrictMethods = false;    // only '2' and 'E'
  TToolRecord tools[200]{};        // copy of the tool table
  TPopupFrame frame{};
  TBox ok{}, cancel{};
  TBox parameter{}, library{}, methodFiles{}, picture{};
  int position = 1;
  int currentRow = 0;  // row whose tool the picture shows
  bool changed = false;
  uint8_t result = 0;  // 3 cancelled, 8 confirmed, 0 running
};

// Copies block 17 out, runs the dialog and, unless cancelled, stores the
// block. rows receives the ten rows as the check built them; false when
// cancelled.
bool EditMachiningMethod(TMethodToolRow (&rows)[kMethodRows], bool restrictMethods, TMachiningMethodValues& values);
// The dialog on settings; exitCode 8 confirmed, 3 cancelled.
void RunMachiningMethodDialog(TMethodSettings& settings, TMethodToolRow (&rows)[kMethodRows], bool restrictMethods,
                              uint8_t& exitCode);

// The ten row summaries from the settings and a tool table (200 records);
// capped is set when a row's cutting radius was held at its shank radius.
void BuildMethodToolRows(const TMethodSettings& settings, const TToolRecord* tools,
                         TMethodToolRow (&rows)[kMethodRows], bool& capped);
// The check without its messages: the result (-1, -2, -4, -5, -6, or the
// last growing row 1-9 / 0 and more when the method passes); a tip offset
// below minus the first tool's tip radius is set to it (-6).
int EvaluateMachiningMethod(TMethodSettings& settings, const TMethodToolRow (&rows)[kMethodRows]);
// The check run on OK: builds the rows, evaluates and shows the message of
// the result; a -2 answered yes becomes 0. Below 0 keeps the dialog open.
int CheckMachiningMethod(TMethodDialog& d);

// The reference radius r of value A: the last row with a tool, its cutting
// radius at its plunge depth with ground 'S', else its tip radius; 0 when no
// row has a tool.
float ComputeMethodReferenceRadius(const TMethodSettings& settings, const TToolRecord* tools);
// Holds value A between r and 100 r while the clearing method is 'C' or 'D'.
void HoldMethodValueA(TMethodSettings& settings, const TToolRecord* tools);

// --- library pages and method files (from the dialog's buttons) --------------------
// Rows get -1, then the places p..p+9 with a change station in order; row 0
// gets p when none has one. Letters stay.
void FillMethodRowsFromPage(TMethodDialog& d, int page);
// The library page menu of the button "Werkzeug".
void RunToolLibraryMenu(TMethodDialog& d);
// The method file menu of the button "Stempel".
void RunMethodFileMenu(TMethodDialog& d);
// Places the frame (656 x 416 around the window's centre) and the boxes of
// the buttons and the tool picture.
void LayOutMachiningMethodDialog(TMethodDialog& d);
// Draws the whole dialog into its frame.
void DrawMachiningMethodDialog(TMethodDialog& d);
