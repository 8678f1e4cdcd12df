// The list commands of the relief module that work on operations picked on
// screen: edit one, delete or convert several, copy them out as contours,
// edit or exchange the contours of one; the menu of new texture
// operations, the overlay switches, and the scroll list panel of the
// relief dialogs.
//
// Every command that works on the list first wants the list file longer
// than 25 bytes (two records); otherwise message 42 and nothing changes. A
// pick that finds no object changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "ui/buttons_controls.h"
#include "ui/panels.h"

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

// Whether the contours of an operation of that kind may be edited while
// the store's contours have that state (ClassifyContoursInFile, mode 1):
// closed only, single points only, open only, any non-empty, any, or never
// (the kinds whose contours are not edited, and non-relief kinds).
bool OperationContoursFitKind(TPropertyKind kind, int state);

// The scroll list panel: a grey dialog of 8 x width + 32 pixels (17 more
// with a scroll bar) by 16 x (lines + 5) from text column column and text
// row row, the title in its title bar, a white field from (8, 32) to 8
// pixels inside the right and bottom edges, with a scroll bar the bar's
// four arrow buttons at the field's right edge (without one their records
// are cleared), and the OK and cancel picture buttons at the top right. The
// frame holds the screen under it until ClosePopupFrame.
struct TScrollListButtons {
  TButtonRect ok{};
  TButtonRect cancel{};
  TButtonRect scroll[4]{};  // top double, top single, bottom single, bottom double arrow
};
void DrawScrollListPanel(TPopupFrame& panel, int column, int width, TScrollListButtons& buttons, bool withScrollBar,
                         const std::string& title, int lines, int row);
