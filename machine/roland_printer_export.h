// The Roland printer export: a job sent to a Roland engraver set up as a
// printer. The HPGL-family writer runs the Roland 3D variant with the
// printer as target: its stream is collected in "PlthDat.prn" in the
// program folder, handed to the raw print road for the device named in
// block 2 and deleted. A small menu chooses the device and sets the park
// position, lift height and plotter unit the job needs.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgRolandChoosePrinter = 3883;
constexpr int16_t kMsgRolandParameters = 1456;
constexpr int16_t kMsgRolandOutput = 193;
constexpr int16_t kMsgRolandHelp = 1154;
constexpr int16_t kRolandHelpTopic = 3119;
constexpr int kRolandVariant = 8;

// Export code 3119: the menu, shown again until cancelled or the output ran.
void RunRolandExportMenu(const std::string& inputName);
// The parameter form "Roland Export - Parameter".
void EditRolandExportParameters();
// The output itself: separator ',' and printer target stored, then the writer.
void RunRolandPrinterOutput(const std::string& inputName);
