// The operation list window, the list editor and the order dialog: the user
// moves through the relief's operations, edits, reorders, deletes, copies
// out or re-contours one of them.
#pragma once

#include <cstdint>

// Command 1733: click an operation, then the order dialog on it.
void PickOperationForOrderDialog();
// Command 1734: the list editor.
void RunReliefOperationListEditor();
// The order dialog on the operation at record position.
void RunOperationOrderDialog(int32_t position);
