// The printer set-up form: the destinations the system knows in a popup
// list, then the chosen one's paper and orientation (and, for a print that
// offers it, "selection only") in the input form. Confirmed, choice holds
// the destination, paper and orientation; Esc in either step cancels and
// leaves choice as it was. The print jobs call it through
// PrinterSetupFormHook (frame/print_jobs.h).
#pragma once

#include <vector>

#include "frame/print_jobs.h"

constexpr int16_t kPrinterSetupTitleMessage = 5573;
constexpr int16_t kPrinterSetupPrinterMessage = 5574;
constexpr int16_t kPrinterSetupPaperMessage = 5575;
constexpr int16_t kPrinterSetupOrientationMessage = 5576;
constexpr int16_t kPrinterSetupUprightMessage = 5577;
constexpr int16_t kPrinterSetupAcrossMessage = 5578;
constexpr int16_t kPrinterSetupSelectionMessage = 5579;

bool RunPrinterSetupForm(const std::vector<plat::TPrinterDestination>& destinations, TPrinterSetup& choice,
                         bool setUp, bool noSelection, bool& selectionChosen);
