// IGES and VDA-FS surfaces through an outside converter of the user's
// choice (relief command 3316): the converter is started with the argument
// list {program, file} (no shell) and the window's messages are pumped
// until it has ended; the STL import then asks for the STL file it wrote.
//
// Block 49 (256 bytes): the converter's full path, empty when none was
// chosen. Block 50: the folder of the last relief import.
#pragma once

#include <string>

constexpr int16_t kConverterProgramBlock = 49;
constexpr const char* kConverterScratchRelief = "RELAR1.TMR";

// The converter menu: IGES, VDA, the converter itself, the converter choice.
void ShowConverterImportMenu();
// extension ".IGS" or ".VDA"; nothing without a converter.
void RunConverterImport(const std::string& extension);
// Any file the user picks becomes the converter (block 49).
void ChooseConverterProgram();
