// SOR engraving program import: the program run by the interpreter
// (model/sor_program.h) into "VekAR2.TMP", then spread over the layer files
// by its tool changes (one layer per tool).
#pragma once

#include <cstdint>
#include <string>

#include "frame/import_report.h"

constexpr int16_t kSorImportFolderBlock = 50;
constexpr int kSorDialogKind = 20;  // the ".SOR" filter of the file dialogs
constexpr const char* kSorWorkFile = "VekAR2.TMP";
constexpr int16_t kMsgSorUnknownWords = 284;

// Import code 3022: asks for the program and imports it.
void ImportSorFile();
// Reads, spreads over the layers, tells the result in one box naming the
// file (nothing for a whole program); the layers are counted
// again and the view shows everything in every case.
void ImportSorProgram(const std::string& file);
// The program into the work file (emptied first); result and the words no
// statement knows (cut to maxWords characters). False when the file could
// not be read (error code 1001): the work file is left alone.
// The report, when given, gets the points dropped beyond every work area and
// a cut (a PR block without END).
bool ReadSorProgram(const std::string& file, const std::string& workFile, std::string& words, uint8_t& result,
                    int maxWords, TImportReport* report = nullptr);
// Appends the contour records of the work file to the current layer file
// and, after each tool change record, to the tool's layer file; the points
// of a tool beyond the layers are dropped (counted in the report, when
// given, beside those kept). A short write gives result 5.
void DistributeSorLayers(const std::string& workFile, const std::string& layerFile, uint8_t& result,
                         TImportReport* report = nullptr);
