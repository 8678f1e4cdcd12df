// Direct milling: the chosen layers are assembled with their tool headers,
// automatic machining and text lines into the vector store "VekAR1.TMP" and
// handed on to the export menu or straight to the outside machine software.
// Three entries share the steps: the run with the layer dialog, the run
// without dialog that repeats the last automatic export, and the run that
// repeats the whole job a number of times in one output.
//
// Mode (the entries' argument): the low four bits are the layer dialog's
// mode; 7 assembles with tool headers and offers the layer order text, 8
// copies the chosen layers as they stand. Bit 7 prints the result instead
// of handing it on.
//
// Settings: block 19 (51 bytes) one byte per layer, non-zero when chosen;
// block 21 the layer order text (length-prefixed at byte 25) and the export
// command last used for automatic output (16-bit at byte 291); block 42
// byte 116 turns arc fitting of the output on.
#pragma once

#include <cstdint>
#include <string>

#include "paths/layer_output.h"

constexpr int kDirectLayersBlock = 19;
constexpr int kDirectLayersSize = 51;
constexpr int kOutputOrderBlock = 21;
constexpr int kOutputOrderSize = 560;
constexpr int kOrderTextOffset = 25;
constexpr int kAutoExportOffset = 291;
constexpr int kArcFitOffset = 116;          // in block 42
constexpr uint8_t kPrintOutputBit = 0x80;
constexpr int kRepeatCountTitle = 3290;
constexpr int kRepeatCountField = 3291;
constexpr const char* kRepeatFileName = "VekAR3.TMP";

// 1 while a direct milling run has the screen (menu bar off, full-width
// work area).
extern uint8_t DirectOutputRunning;

// The services above this folder that the runs hand their result to; app/
// sets them at start. Null: nothing happens.
// The export menu for the file.
extern void (*ShowExportMenuHook)(const std::string& fileName);
// The import/export dispatcher for the command word (automatic 1: no
// questions but the file name).
extern void (*DispatchExportHook)(const std::string& fileName, uint8_t automatic);

// The layer table of an order text: layer numbers separated by commas,
// ranges with a hyphen, at most two digits a number; numbers above 50 and
// layers above the highest layer number are left out.
void FillLayerTableFromOrderText(const std::string& orderText, TLayerTable& table);
// The layer choice: the layer list dialog in mode & 15 over layerFlags
// (skipped with skipDialog), then the table from the order text (mode 7)
// or from the flags. The order text is read from and stored back into
// block 21. False when the dialog was cancelled.
bool ChooseOutputLayers(int mode, bool skipDialog, uint8_t* layerFlags, TLayerTable& table, std::string& orderText);

// The run with the layer dialog.
void RunDirectMilling(int mode);
// The run without dialog, handing the result to the export command stored
// in block 21; nothing at all when the path output setting is 0.
void RepeatDirectOutput();
// The run with a repetition count: the job is assembled count times into
// one output, each copy between type-128 marks with y = 1.0 and y = 2.0.
void RunDirectMillingRepeated();
// Mode 7, no pending error and block 42's arc switch on: arcs are fitted
// into "VekAR1.TMP". False when the fit was stopped with Esc or could not
// read the output whole: "VekAR1.TMP" is left as assembled and nothing of
// it may be handed on (ErrorCode says why).
bool FitArcsIntoOutput(int mode);
// The beep and the message for an output without records.
void ReportEmptyOutput();
