// How the relief operations are started, edited and replayed: one table of
// the relief kinds with each kind's generator entry and replay routine, the
// edit of the operation a list command has put into the vector store, and
// the recompute of the relief from the operation list.
#pragma once

#include <cstdint>

// A kind's generator entry: 0 edits the operation in the vector store, any
// other value makes a new one from marked contours.
using TReliefGeneratorEntry = void (*)(uint8_t mode);
// A kind's replay routine: the operation with that object number, its chain
// in the vector store.
using TReliefReplayRoutine = void (*)(int32_t n);

// Replays the operation list without reset (the layer-insert operation).
extern void (*ReplayHook)();

// A new operation of the kind with that keyword (e.g. "KOZYLI") through its
// generator entry; a and b are the entry's arguments.
void ReliefOperationEntry(const char* keyword, int a, int b);
// Edits the one operation the vector store holds in its kind's dialog.
void EditSelectedReliefOperation();
// Rebuilds the relief from the list; reset first empties the relief (or
// asks for a new one).
void ReplayReliefOperations(bool reset);
void ReplayReliefOperationsCallback();
