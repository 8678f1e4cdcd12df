// TEMPORARY STAND-IN: see exchange_standin.h.
#include "exchange/exchange_standin.h"

#include "frame/not_yet_available.h"

void ImportEpsAiFile(const std::string&) { ShowNotYetAvailable(); }
void ImportAsciiVectors(const std::string&) { ShowNotYetAvailable(); }
void RunWmfImport(const std::string&) { ShowNotYetAvailable(); }
void RunMastercamImportMenu() { ShowNotYetAvailable(); }
void ImportSorFile() { ShowNotYetAvailable(); }
void RunLogImport() { ShowNotYetAvailable(); }

void ExportEpsFile(const std::string&) { ShowNotYetAvailable(); }
void ExportAsciiVectors(const std::string&) { ShowNotYetAvailable(); }
void ExportSorFile(const std::string&) { ShowNotYetAvailable(); }
void ExportNciFile(const std::string&) { ShowNotYetAvailable(); }
void RunLogExport(const std::string&) { ShowNotYetAvailable(); }
void RunLdpExportMenu(const std::string&) { ShowNotYetAvailable(); }

