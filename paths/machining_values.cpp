// Parameter block 35; see machining_values.h.
#include "paths/machining_values.h"

#include "frame/param_file.h"

// Moves the values between the caller's struct and block 35 as raw bytes, so the packed 57-byte
// layout is the stored format.
void ReadMachiningValues(TMachiningValues& v) { GetParamBlock(kMachiningValuesBlock, &v, sizeof v); }
// Writes all 57 bytes, so a caller changing one value reads the block first to keep the others.
void WriteMachiningValues(const TMachiningValues& v) { PutParamBlock(kMachiningValuesBlock, &v, sizeof v); }
