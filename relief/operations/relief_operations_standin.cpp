// TEMPORARY STAND-IN: see relief_operations_standin.h.
#include "relief/operations/relief_operations_standin.h"

#include "frame/not_yet_available.h"

int32_t SelectedReliefOperation = 0;
void (*ReliefReplayHook)() = [] {};

void ReliefOperationEntry(const char*, int, int) { ShowNotYetAvailable(); }
void ReplayReliefOperations(int) { ShowNotYetAvailable(); }
void ShowReliefPositionReadout() { ShowNotYetAvailable(); }
void EditSelectedReliefOperation() { ShowNotYetAvailable(); }
void DeleteReliefOperations() { ShowNotYetAvailable(); }
void SortReliefOperations() { ShowNotYetAvailable(); }
void RunReliefOperationListEditor() { ShowNotYetAvailable(); }
void ChooseNewTextureOperation() { ShowNotYetAvailable(); }
void DropSelectedOperationCopy() { ShowNotYetAvailable(); }
void OptimizeSelectedOperationContours() { ShowNotYetAvailable(); }
void ShowOperationListDisplayMenu() { ShowNotYetAvailable(); }
void ReplaceOperationContours() { ShowNotYetAvailable(); }
