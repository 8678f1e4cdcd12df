// The list commands of the relief module that work on operations picked on
// screen: edit one, delete or convert several, copy them out as contours,
// edit or exchange the contours of one; the menu of new texture
// operations and the overlay switches.
#pragma once

#include <cstdint>

void PickAndEditReliefOperation();       // 1730
void DeleteReliefOperations();           // 1732
void ChooseNewReliefOperation();         // 1736
void EditOperationContours();            // 1737
void CopyOperationsAsContours();         // 1772
void SetReliefOverlayOptions();          // 1774
void PickOperationToExchangeContours();  // 1775

// Shared with the list editor: the delete question on the operation at
// record position; the store's operations turned into plain contours; new
// contours for the operation at record position.
void AskDeleteListOperation(int32_t position);
void ConvertStoreOperationsToContours();
void ExchangeOperationContours(int32_t position);
