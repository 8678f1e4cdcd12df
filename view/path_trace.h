// The oblique screen trace of a tool path, as the machine run draws its
// moves while they go out: a 3D point projected onto the drawing plane.
#pragma once

#include <cstdint>

#include "model/vector_records.h"

// The oblique screen trace of a tool path: each point (x, y, z) is drawn at
// (x + d cos a, y + d sin a) with d = z cos b, angles a and b in degrees;
// the view is fitted to the projected box of the extents.
struct TPathTrace {
  float angleA = 0, angleB = 0;
  float x = 0, y = 0, z = 0;  // current point
  int16_t cuttingColour = 15;
  int16_t rapidColour = 7;
  char drawRapidMoves = 'J';
  bool open = false;
  int32_t moves = 0, lines = 0;  // handed to the trace since it opened
};

void OpenPathTrace(const TVectorExtentsPair& extents, TPathTrace& trace, bool recordToFile, bool frame,
                   char drawRapidMoves, float angleA, float angleB);
void TraceJumpTo(TPathTrace& trace, float x, float y, float z);
void TraceMoveTo(TPathTrace& trace, float x, float y, float z);
void TraceLineTo(TPathTrace& trace, float x, float y, float z);
void ClosePathTrace(TPathTrace& trace);
