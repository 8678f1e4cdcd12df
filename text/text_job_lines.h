// The lines of the text job "HS01.TMP" read whole (parameters and
// placement) and written back in place, for the commands that lay out or
// move many lines at once.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/text_records.h"

// The head and the lines within its count (at most 4000) that the file
// holds; a last record cut behind its parameters gets an empty placement.
// Parameters come as stored (not repaired). False, with no lines, when
// there is no job file or no whole head.
bool ReadTextJobLines(TTextJobHead& head, std::vector<TTextLine>& lines);
// Line n (1-based) whole; false when the file does not hold its parameters.
bool ReadTextJobLine(int16_t n, TTextLine& line);
// Writes lines[0] .. as lines first .. of the job in one pass, each with its
// parameters repaired as every writer repairs them. False when the file
// could not be written whole.
bool WriteTextJobLines(int16_t first, const std::vector<TTextLine>& lines);
// One line whole, its parameters repaired.
bool WriteTextJobLine(int16_t n, const TTextLine& line);
