// TEMPORARY STAND-IN: see relief_operations_standin.h.
#include "relief/operations/relief_operations_standin.h"

#include "frame/not_yet_available.h"
#include "relief/operations/operation_dispatch.h"

void (*ReplayHook)() = ReplayReliefOperationsCallback;

void ReliefOperationEntry(const char*, int, int) { ShowNotYetAvailable(); }
void EditSelectedReliefOperation() { ShowNotYetAvailable(); }
void ReplayReliefOperations(bool) { ShowNotYetAvailable(); }
void ReplayReliefOperationsCallback() { ReplayReliefOperations(false); }

void ShowReliefPositionReadout() { ShowNotYetAvailable(); }
