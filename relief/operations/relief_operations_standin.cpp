// TEMPORARY STAND-IN: see relief_operations_standin.h.
#include "relief/operations/relief_operations_standin.h"

#include "frame/not_yet_available.h"
#include "relief/operations/operation_list_commands.h"
#include "relief/operations/operation_list_window.h"

void ReliefKindNotYetAvailable(uint8_t) { ShowNotYetAvailable(); }
void ReliefKindEditNotYetAvailable() { ShowNotYetAvailable(); }

void PickOperationForOrderDialog() { ShowNotYetAvailable(); }
void RunReliefOperationListEditor() { ShowNotYetAvailable(); }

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
void RunOperationOrderDialog(int32_t) { ShowNotYetAvailable(); }
