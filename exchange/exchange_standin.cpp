// TEMPORARY STAND-IN: see exchange_standin.h.
#include "exchange/exchange_standin.h"

#include "frame/not_yet_available.h"

// Satisfies the linker for exchange commands by forwarding each call to ShowNotYetAvailable, with
// no state or call order between them. Parameters stay unnamed because their values are not used.
// A real implementation must replace its line here, since two definitions of one function fail to
// link.
void ImportHpglFile(const std::string&) { ShowNotYetAvailable(); }
void ImportGerberDrills(const std::string&) { ShowNotYetAvailable(); }
void ImportMacroFile(const std::string&) { ShowNotYetAvailable(); }
void RunMastercamImportMenu() { ShowNotYetAvailable(); }
void ImportDigFile(const std::string&) { ShowNotYetAvailable(); }
void ImportSorFile() { ShowNotYetAvailable(); }
void ImportExcellonDrills(const std::string&) { ShowNotYetAvailable(); }
void ImportMv3File(const std::string&) { ShowNotYetAvailable(); }
void ImportDinIsoFile(const std::string&) { ShowNotYetAvailable(); }
void ImportAptFile(const std::string&) { ShowNotYetAvailable(); }
void RunLogImport() { ShowNotYetAvailable(); }
// Neither the source nor the target name is passed on, so empty or equal names make no difference.
void ImportVhfHpglFile(const std::string&, const std::string&) { ShowNotYetAvailable(); }

// The writers return void, so a caller cannot tell from the call that no export was written.
void ExportSorFile(const std::string&) { ShowNotYetAvailable(); }
void ExportDigFile(const std::string&) { ShowNotYetAvailable(); }
void ExportMacroFile(const std::string&) { ShowNotYetAvailable(); }
void ExportNciFile(const std::string&) { ShowNotYetAvailable(); }
// The int is dropped too: 0 and 1 give the same message.
void ExportMv3File(const std::string&, int) { ShowNotYetAvailable(); }
void ExportDot3File(const std::string&) { ShowNotYetAvailable(); }
void RunLogExport(const std::string&) { ShowNotYetAvailable(); }
void RunLdpExportMenu(const std::string&) { ShowNotYetAvailable(); }

