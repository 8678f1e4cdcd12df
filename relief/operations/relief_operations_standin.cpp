// TEMPORARY STAND-IN: see relief_operations_standin.h.
#include "relief/operations/relief_operations_standin.h"

#include "frame/not_yet_available.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list_commands.h"

void (*ReplayHook)() = ReplayReliefOperationsCallback;

void ReliefOperationEntry(const char*, int, int) { ShowNotYetAvailable(); }
void EditSelectedReliefOperation() { ShowNotYetAvailable(); }
void ReplayReliefOperations(bool) { ShowNotYetAvailable(); }
void ReplayReliefOperationsCallback() { ReplayReliefOperations(false); }

void ShowReliefPositionReadout() { ShowNotYetAvailable(); }
void PickAndEditReliefOperation() { ShowNotYetAvailable(); }
void DeleteReliefOperations() { ShowNotYetAvailable(); }
void ChooseNewReliefOperation() { ShowNotYetAvailable(); }
void EditOperationContours() { ShowNotYetAvailable(); }
void CopyOperationsAsContours() { ShowNotYetAvailable(); }
void SetReliefOverlayOptions() { ShowNotYetAvailable(); }
void PickOperationToExchangeContours() { ShowNotYetAvailable(); }
void AskDeleteListOperation(int32_t) { ShowNotYetAvailable(); }
void ConvertStoreOperationsToContours() { ShowNotYetAvailable(); }
void ExchangeOperationContours(int32_t) { ShowNotYetAvailable(); }
