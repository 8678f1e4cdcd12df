// TEMPORARY STAND-IN for the readers and writers of the exchange formats not
// built yet, to be replaced format by format. Each shows the one "not yet
// available" message for the command word and changes nothing.
// Callers: exchange/format_registry.cpp (the rows of the dispatcher).
#pragma once

#include <cstdint>
#include <string>

// --- readers ---------------------------------------------------------------
void ImportEpsAiFile(const std::string& file);
void ImportAsciiVectors(const std::string& file);
void RunWmfImport(const std::string& file);

// --- writers ---------------------------------------------------------------
void ExportEpsFile(const std::string& file);
void ExportAsciiVectors(const std::string& file);
