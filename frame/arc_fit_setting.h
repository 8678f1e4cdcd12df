// The arc fitting tolerance of the settings, which the writers and exports
// that fit arcs into their paths read before they write.
#pragma once

// The tolerance in mm (parameter block 0, byte 27) as stored: any float,
// 0 while no parameter image exists. Each reader says what it takes of it
// (most fit arcs only for a tolerance above 0).
float GetArcFitTolerance();
// Stores the tolerance there; the rest of the block stays. Nothing while no
// parameter image exists.
void SetArcFitTolerance(float tolerance);
