// The editors of a sign set: the column editor and the matrix editor (modal
// panels at the right edge with a live preview beside them), and the sheet
// dialog that repeats the layout on a sheet with borders or cut lines.
#pragma once

#include <cstdint>
#include <string>

#include "text/sign_sets.h"

// Focus numbers of the column editor: 5 font, 6 count, 7 percentage, 8
// alignment, 9..38 the ten shown rows' weight, height and gap.
constexpr int kSignColumnFirstCell = 9, kSignColumnRowsShown = 10;
// Of the matrix editor: 0 font, 1 columns, 2 rows, 3 row height, 4
// percentage, 5..8 heading, heading gap, footer gap, footer; 9..23 the five
// shown rows' width, gap and alignment.
constexpr int kSignMatrixFirstCell = 9, kSignMatrixRowsShown = 5;

// The focus move of an exit code in a panel with fields first..lastField
// and `shown` table rows of three cells from focus 9; entries rows in use.
// The first row shown moves with the scrolling. Returns false for codes 3
// and 8 (the loop ends).
struct TSignPanelFocus {
  int focus = 0;
  int firstRow = 0;
};
bool MoveSignPanelFocus(TSignPanelFocus& f, uint8_t exitCode, int firstField, int lastField, int shown, int entries);
// The exit code of the table's scroll-bar arrow button 1..4 (top to bottom):
// one row up (4), a page up (7), a page down (6), one row down (5); 0 for
// the top button when the focus is in the table's top row at its start
// (nothing to scroll, and the focus stays in the table).
uint8_t SignScrollButtonCode(const TSignPanelFocus& f, int button);

// A font file chosen for the signs: its name (the folder dropped) becomes
// the block's font unless it is empty or 40 characters or longer.
bool TakeSignFontName(TSignSetParams& p, std::string name);

// True unless cancelled; a cancel puts the whole column table back.
bool RunSignColumnsEditor(int setNumber, int setCount);
// True unless cancelled; a cancel keeps the edited table but not the block.
bool RunSignMatrixEditor();
// The caption message of the spin value that entry 2..9 of the sheet
// dialog edits (sheet size, margins, gaps); 0 for other entries.
int16_t SignSheetSpinCaption(int entry);
// The sheet dialog; true when the sheet was generated.
bool RunSignSheetDialog();
// The sheet and its signs drawn over the view (nothing stored).
void PreviewSignSheet(const TSignSetParams& p);
