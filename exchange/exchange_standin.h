// TEMPORARY STAND-IN for the readers and writers of the exchange formats not
// built yet, to be replaced format by format. Each shows the one "not yet
// available" message for the command word and changes nothing.
// Callers: exchange/format_registry.cpp (the rows of the dispatcher) and
// exchange/export_helper.cpp (the hand-over's HPGL kind).
#pragma once

#include <cstdint>
#include <string>

// --- readers ---------------------------------------------------------------
void ImportZeiCharacterSet(const std::string& file);
void ImportZeiProject(const std::string& file);
void ImportEpsAiFile(const std::string& file);
void ImportHpglFile(const std::string& file);
void ImportGerberDrills(const std::string& file);
void ImportAsciiVectors(const std::string& file);
void ImportMacroFile(const std::string& file);
void RunWmfImport(const std::string& file);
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
void ExportZeiCharacterSet(const std::string& file);
void ExportEpsFile(const std::string& file);
void ExportHpglPlain(const std::string& file, int askFile);
void ExportAsciiVectors(const std::string& file);
void ExportLg1File(const std::string& file);
void ExportNumberedCommands(const std::string& file);
void ExportHpgl2d3d(const std::string& file);
void ExportHpgl2d3dRepeat(const std::string& file);
void ExportLaser(const std::string& file);
void ExportLaserRepeat(const std::string& file);
void ExportDatronMacro(const std::string& file);
void ExportSorFile(const std::string& file);
void ExportRoland(const std::string& file);
void ExportDigFile(const std::string& file);
void ExportMacroFile(const std::string& file);
void ExportNciFile(const std::string& file);
void ExportMv3File(const std::string& file, int dimensionMode);
void ExportZeiProject(const std::string& file);
void ExportDot3File(const std::string& file);
void RunLogExport(const std::string& file);
void RunLdpExportMenu(const std::string& file);
void ExportViewBitmap(const std::string& file);
void PrintPaths(const std::string& file, uint8_t automatic);
void RunMachineMenuLoop(const std::string& file, int mode);

// --- the hand-over --------------------------------------------------------
// Kind 5 of the hand-over (WinPC-NC with HPGL). The real one checks the
// WinPC-NC program as kind 4 does, starts it bare when "winpcnc.fil" is
// missing (StartWinPcNcWhenNeeded), writes the file with the HPGL-family
// writer (variant -1) into the output name and rebuilds the screen; block
// 14 stays as it is.
void HandOverHpglToWinPcNc(const std::string& file);
