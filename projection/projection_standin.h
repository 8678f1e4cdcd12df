// TEMPORARY STAND-IN for projection and rotary axes, to be replaced when that
// subsystem is built. Callers: app/, the
// machine run (machine/machine_run.h, machine/machine_run_moves.cpp), which
// traces its moves in the oblique view below, and the projection command
// loop (projection/projection_command_loop.cpp), which reaches the surface
// units, rotary-axis and unrolling commands not built yet.
#pragma once

#include <cstdint>

#include "model/vector_records.h"

// The projection window with its own popup loop; not yet available.
void RunProjectionWindow();

struct TProjectionParams;
// Surface units and commands of the projection workplace not built yet;
// each shows that it is not available.
void RunProjectionByPointsUnit(TProjectionParams& p);    // 9932
void RunInclinedPlaneUnit(TProjectionParams& p);         // 9933
void RunEllipticDomeUnit(TProjectionParams& p);          // 9936
void RunPolylineSurfaceUnit(TProjectionParams& p);       // 9938
void RunSeveralRadiiSurfaceUnit(TProjectionParams& p);   // 9939
void RunTwoPolylineSurfaceUnit(TProjectionParams& p);    // 9940
void RunSupportPointSurfaceUnit(TProjectionParams& p);   // 9941
void RunRingSurfaceUnit(TProjectionParams& p);           // 9942
void RunRotaryAxisLoop(TProjectionParams& p);            // 9943
bool EditRotaryAxisSettings(TProjectionParams& p);       // 8729, 8730: false (nothing set)
void ChooseUnrollingKind(TProjectionParams& p);          // 8798
void ShowProjectionPositionReadout();                    // 1714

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
