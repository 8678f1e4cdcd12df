// The code-word forms of the dialect dialog: the full form of a dialect (the
// tool-change word, the rotary-axis letter and the axis it replaces, and the
// further settings some dialects have) and the reduced form of the simple
// dialects (tool-change word and the signs of the B and C angle words).
// Both run the generic input form over the dialog's copy of block 14.
#pragma once

#include <cstdint>

#include "machine/nc_settings.h"

constexpr int16_t kMsgCodeWordTitle = 1864;
constexpr int16_t kMsgCodeWordNone = 4530;  // "none" of a choice (269 names another thing)
constexpr uint16_t kHelpCodeWordForm = 7800;
constexpr uint16_t kHelpCodeSignForm = 7805;

// The full form of the dialect settings.CurrentDialect; record is that
// dialect's record inside settings. On OK the common fields go into the copy;
// a dialect with further fields also stores them and writes the copy to
// block 14. Esc stores nothing.
void EditDialectCodeWords(TNcDialectRecord& record, TNcSettings& settings);
// The reduced form: tool-change word and the two signs, stored as +1 (an
// entry >= 0) or -1 into the record on OK.
void EditDialectSigns(TNcDialectRecord& record);
