// TEMPORARY STAND-IN for the readers and writers of the exchange formats not
// built yet, to be replaced format by format. Each shows the one "not yet
// available" message for the command word and changes nothing.
// Callers: exchange/format_registry.cpp (the rows of the dispatcher).
#pragma once

#include <cstdint>
#include <string>

// --- readers ---------------------------------------------------------------
void ImportHpglFile(const std::string& file);
void ImportGerberDrills(const std::string& file);
void ImportMacroFile(const std::string& file);
void RunMastercamImportMenu();
void ImportDigFile(const std::string& file);
void ImportSorFile();
void ImportExcellonDrills(const std::string& file);
void ImportMv3File(const std::string& file);
void ImportDinIsoFile(const std::string& file);
void ImportAptFile(const std::string& file);
void RunLogImport();
void ImportVhfHpglFile(const std::string& file, const std::string& target);

// --- writers ---------------------------------------------------------------
void ExportSorFile(const std::string& file);
void ExportDigFile(const std::string& file);
void ExportMacroFile(const std::string& file);
void ExportNciFile(const std::string& file);
void ExportMv3File(const std::string& file, int dimensionMode);
void ExportDot3File(const std::string& file);
void RunLogExport(const std::string& file);
void RunLdpExportMenu(const std::string& file);
