// TEMPORARY STAND-IN: see exchange_standin.h.
#include "exchange/exchange_standin.h"

#include "frame/not_yet_available.h"

void ImportEpsAiFile(const std::string&) { ShowNotYetAvailable(); }
void ImportAsciiVectors(const std::string&) { ShowNotYetAvailable(); }
void RunWmfImport(const std::string&) { ShowNotYetAvailable(); }

void ExportEpsFile(const std::string&) { ShowNotYetAvailable(); }
void ExportAsciiVectors(const std::string&) { ShowNotYetAvailable(); }

