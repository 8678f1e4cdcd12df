// The dialect of one NC run, resolved once: the run's rows of the seven
// dialect tables (words, moves, rapids, tool change, set-up, end, header)
// and what follows from them, held by the writer state for the whole run.
// Every writer of the run reads its dialect here; only nc_dialect.cpp looks
// a row up in the tables, so a walk from the dialect number to a written
// block never goes back to a table file.
#pragma once

#include <cstdint>

#include "machine/nc_dialect_end.h"
#include "machine/nc_dialect_header.h"
#include "machine/nc_dialect_moves.h"
#include "machine/nc_dialect_rapids.h"
#include "machine/nc_dialect_setup.h"
#include "machine/nc_dialect_tool_change.h"
#include "machine/nc_dialect_words.h"

struct TNcDialect {
  int Number = 0;  // the dialect the rows belong to (0..100; others take dialect 0's rows)
  const TNcWordsRow* Words = nullptr;
  const TNcMovesRow* Moves = nullptr;
  const TNcRapidsRow* Rapids = nullptr;
  const TNcToolChangeRow* ToolChange = nullptr;
  const TNcSetupRow* Setup = nullptr;
  const TNcEndRow* End = nullptr;
  const TNcHeaderRow* Header = nullptr;
  double Steps = 1000.0;  // output resolution of the number form, steps per mm

  // Whether the dialect has a rapids trait (kNc... bits of TNcRapidsRow).
  bool Has(uint32_t trait) const { return (Rapids->Traits & trait) != 0; }
  // Whether the dialect has a moves trait (TNcMovesTraits).
  bool HasMoves(uint16_t trait) const { return (Moves->Traits & trait) != 0; }
};

// The rows of a dialect number; every row is set, whatever the number.
TNcDialect ResolveNcDialect(int dialect);
