// TEMPORARY STAND-IN for the relief operation list, to be replaced when it is
// built: the selected operation, the replay hook of the layer-insert
// operation, the entry of a new operation by its kind keyword and the list
// commands of the relief module, each of which says it is not yet available.
// Callers: relief/machining/relief_command_loop.cpp.
#pragma once

#include <cstdint>

// The operation the list commands work on; 0 none.
extern int32_t SelectedReliefOperation;
// Replays the operation list for the layer-insert operation.
extern void (*ReliefReplayHook)();

// A new operation of the kind (its keyword, e.g. "KONTUR") through the
// generator entry of that kind; a and b are the entry's arguments.
void ReliefOperationEntry(const char* kind, int a, int b);
// Recomputes the relief from the operation list (1 with progress).
void ReplayReliefOperations(int mode);
void ShowReliefPositionReadout();
void EditSelectedReliefOperation();
void DeleteReliefOperations();
void SortReliefOperations();
void RunReliefOperationListEditor();
void ChooseNewTextureOperation();
void DropSelectedOperationCopy();
void OptimizeSelectedOperationContours();
void ShowOperationListDisplayMenu();
void ReplaceOperationContours();
