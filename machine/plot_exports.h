// The plain HPGL plot file (export code 3103) and the numbered-command file
// ".OUT" (export code 3108), and the two plotter dialogs they share with the
// HPGL-family writer: the serial interface and the plotter parameters of
// parameter block 2.
//
// Plot file lines (CR LF each): "IN;", "VS" speed ";", "SP" pen ";" (after
// "PU;" when the pen is down), "PU" x sep y ";", "PD" x sep y ";", and at the
// end "PU0" sep "0;", "SP0;"; a job that chooses a pen below 1 is refused;
// coordinates in plotter units plus the offsets, within +-1000000.
// ".OUT" lines: "3072,0,0", "5,tool,0", "3,x,y" (move), "4,x,y" (cut), and
// at the end "2,0,0"; coordinates in hundredths of a millimetre within
// +-200000.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgPlotWriteFailed = 8;
// A tool record with change station 0 (or a layer below 0) chooses no pen:
// the plot file is refused before it is written.
constexpr int16_t kMsgPlotNoPen = 5270;
constexpr int16_t kMsgPlotNoPenHint = 5271;
constexpr int16_t kMsgPlotNotWritten = 5272;
constexpr int16_t kMsgInterfaceTitle = 150;
constexpr int16_t kMsgParametersTitle = 1935;

void ExportPlotFile(const std::string& vectorFile);
void ExportOutFile(const std::string& vectorFile);
// The writing itself, after the file dialog: false when the export was
// broken off (Esc or a short write; message 8 shown, no end lines) or
// refused (a pen below 1: messages 5270-5272, no file written).
bool WritePlotFile(const std::string& vectorFile, const std::string& outputName);
bool WriteOutFile(const std::string& vectorFile, const std::string& outputName);

// True when a record of the vector file chooses a pen below 1: a tool
// record (157) at change station 0, and with layersToo a layer record (128)
// of a layer below 0. "SP0" puts the pen away, and a cutter that ignores it
// would go on with its knife down, so such a job is refused before anything
// is written.
bool ChoosesNoPen(const std::string& vectorFile, bool layersToo);

void EditPlotterInterface();
void EditPlotterParameters();

// Refuses a damaged PlotterUnit: message 3641/3642, then the parameter
// dialog. True when the stored unit can be used afterwards.
bool EnsurePlotterUnitValid();

// The Esc check of the plotter outputs (the plot file and ".OUT" after each
// block, the HPGL-family writer after each record); tests replace it. True:
// the user confirmed breaking off.
extern bool (*PlotterEscapeHook)();
