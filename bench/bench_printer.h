// The printer of the printing benches.
#pragma once

#include <vector>

#include "frame/print_jobs.h"
#include "platform/printing.h"

namespace benchsupport {

// One printer, "Bench", the default, with A4 paper, and the print setup of
// a fresh program.
inline void UseBenchPrinter() {
  static std::vector<plat::TPrinterDestination> table(1);
  table[0].name = "Bench";
  table[0].isDefault = true;
  table[0].papers = {{"iso_a4_210x297mm", 21000, 29700}};
  plat::SetFakePrinterDestinations(&table);
  PrinterSetup = TPrinterSetup{};
}

}  // namespace benchsupport
