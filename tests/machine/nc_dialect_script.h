// Script lines that work the dialect dialog by its zones: a click into a zone,
// and the clicks that pick a dialect from the list (paging down from the top
// row the dialog opens with, then the dialect's row and OK).
#pragma once

#include <string>

#include "machine/nc_dialect_dialog.h"

namespace ncdialog {

inline std::string ClickAtPoint(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}

// A click in the middle of a zone (8.. the settings rows 1..).
inline std::string ClickZone(int zone) {
  TNcDialectZone z;
  if (!GetNcDialectZone(zone, z)) return "";
  return ClickAtPoint((z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2);
}

// A click on list row i (0..14) of the list.
inline std::string ClickListRow(int i) {
  TNcDialectZone z;
  if (!GetNcDialectZone(0, z)) return "";
  return ClickAtPoint(z.x1 + 20, z.y1 + 16 * i + 8);
}

// The top row the dialog shows for the stored dialect.
inline int OpeningTopRow(int stored) {
  if (stored < 0 || stored > 99) return 0;
  return stored > 14 ? (stored < 86 ? stored : 86) : 0;
}

// Pages down until the dialect is shown, clicks it and OK.
inline std::string ChooseDialect(int dialect, int stored) {
  int top = OpeningTopRow(stored);
  std::string script;
  while (dialect < top) {
    script += ClickZone(6);
    top = top < 16 ? 0 : top - 15;
  }
  while (dialect > top + 14) {
    script += ClickZone(7);
    top = top > 70 ? 86 : top + 15;
  }
  return script + ClickListRow(dialect - top) + ClickZone(4);
}

}  // namespace ncdialog
