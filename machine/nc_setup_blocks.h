// The set-up section of the NC program head: program and blank
// definitions, work plane and modes, the first tool call, spindle start,
// coolant and the rapid approach to the start position, one sequence per
// dialect (the rows of machine/nc_dialect_setup.h).
#pragma once

#include "machine/nc_writer_state.h"

// Writes the dialect's set-up sequence. Returns false (and writes nothing)
// for a dialect without one (codes above 99).
bool WriteNcSetupBlocks(TNcWriterState& st);
