// Machine type 3 ("DIN/ISO"): the machine run writes an NC program into the
// file DriverOutputFile of the machine record (default "AUSGABE.TXT")
// instead of driving a machine. A small post-processor of its own, apart
// from the DIN/ISO writer: its own state, number format and block writer,
// 15 dialects (NcDialect 0..14, one table row each; any other number writes
// as 0), called by the run move by move.
//
// Blocks: numbered "N" + contour counter once per contour (dialect 9: every
// block), ended by CR LF (dialect 1: " *" CR LF). Numbers: three decimals
// with trailing zeros dropped (dialect 9: whole thousandths; dialect 4 keeps
// a point). Z is written as -z (machine Z up, the run's z down).
//
// The program is a user's file: it is written aside and put in place only
// when the run closes without a failure. A file that cannot be created
// stops the run with MachineStatus 1 (message 28), a write that comes short
// with kMachineStatusFileShort (message 8); nothing more is written then,
// and the file there before stays as it was. A run stopped for any other
// reason leaves it unchanged as well: no program end closes a cut-short
// program.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_driver.h"

constexpr uint8_t kNcDriverDialectCount = 15;
constexpr size_t kNcDriverBufferSize = 65536;

TMachineDriver& NcFileDriver();

// The dialect a record's NcDialect writes as (0 for numbers outside 0..14).
int16_t NcDriverDialect(int16_t ncDialect);
// A coordinate or value as the dialect writes it.
std::string FormatDriverNumber(int16_t dialect, double x);
