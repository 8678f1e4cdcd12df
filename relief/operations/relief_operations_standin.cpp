// TEMPORARY STAND-IN: see relief_operations_standin.h.
#include "relief/operations/relief_operations_standin.h"

#include "frame/not_yet_available.h"
#include "relief/operations/operation_dispatch.h"

// Answers both the entry and the edit of an unbuilt kind with one notice, ignoring the mode.
void ReliefKindNotYetAvailable(uint8_t) { ShowNotYetAvailable(); }
void ReliefKindEditNotYetAvailable() { ShowNotYetAvailable(); }
