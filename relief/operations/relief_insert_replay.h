// The replay of a relief file placed as an operation ("RELIEF", kind -990;
// the command and its edit are relief_placement.h's). A kept copy of the
// operation is combined without looking at the file. Otherwise the file is
// taken from the project folder, else as named; a file found nowhere gets
// the notice "Relief <name> ..." (message 1809) and the file dialog: a file
// chosen there is written into the operation's line at once (position,
// scale, angle and mode as stored) and inserted; a cancel leaves the line
// and the relief as they were, so the next recompute asks again. The
// insertion adds the insert's lowest height to the base, without spans,
// and keeps its result as the operation's copy; "RELAR2.TMR" is deleted.
#pragma once

#include <cstdint>

void ReplayReliefInsertOperation(int32_t n);
