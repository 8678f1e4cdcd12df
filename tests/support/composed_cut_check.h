// One check for a cut program, whatever was composed on its path (depth
// passes, holding tabs, lead moves): the program is read as a control runs it
// (gcode-toolpath through tests/gcode/moves.js: the moves with their
// modal feed and spindle state) and judged against the job's geometry:
//   - every cut runs with the spindle on;
//   - every cut lies on the outline (the tool-centre path), or near a lead's
//     attach point where a lead is set;
//   - no move goes deeper than one pass below the deepest level cut before
//     (a ramp descends within one pass, a plunge too);
//   - every plunge (a descent steeper than 45 degrees) runs at the Z feed;
//   - nothing climbs while cutting but onto a tab (its rise at the tab's
//     ends) or out of the work (a retract);
//   - levels are cut from the top down: no level along the outline above a
//     level cut before (a tab's top inside its stretch aside; a short piece
//     of a ramp that sinks by less than the tolerance is no level);
//   - every tab stretch is never cut below its top, and stands raised at
//     least once where the cut goes below it;
//   - the outline is cut all round at the final depth (tab stretches aside);
//   - each lead set reaches its attach point from off the outline (on every
//     level when asked): in one move, or in a run of moves each nearer the
//     point (an arc written as chords);
//   - the final depth's coverage counts level arcs along the outline too;
//     a tab round a corner is given as one stretch a side.
// Heights are program Z: the surface at surfaceZ, deeper is smaller.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvtest {

// A move as the control runs it.
struct TCutMove {
  std::string motion;  // "G0" ... "G3"
  double x = 0, y = 0, z = 0;
  double feed = 0;  // the modal F word, 0 before the first
  bool spindleOn = false;
  bool arc = false;
  double cx = 0, cy = 0;
};

struct TCutMoveRead {
  int exitCode = -1;  // of the reader; 0 when the program was read
  std::string out;    // what the reader printed
  std::vector<TCutMove> moves;
};

// Runs tests/gcode/moves.js over the program (the npm reader installed
// by the ctest step gcode_reader_install).
TCutMoveRead ReadCutMoves(const std::filesystem::path& program);

// The same moves read in C++ from a program of plain blocks (the dialects
// that write G0-G3 with X Y Z I J F words, I J the centre from the start,
// absolute coordinates, M3/M4 and M5 for the spindle): a block number, a
// comment in parentheses or after ';', and words of other letters are passed
// over; axis words without a G word repeat the modal motion. For a checker
// that cannot start node (the fuzz targets).
std::vector<TCutMove> ParseCutMoves(const std::string& program);

struct TPlanePoint {
  double x = 0, y = 0;
};

// The raised stretch of a holding tab: the tool centre runs at topZ (or
// higher) from `from` to `to`, a straight piece of the outline.
struct TTabStretch {
  TPlanePoint from, to;
  double topZ = 0;
};

struct TComposedCutJob {
  std::vector<TPlanePoint> outline;  // the tool-centre path, closed (last = first)
  double surfaceZ = 0;
  double finalZ = 0;     // the depth of the last level (below surfaceZ)
  double passDepth = 0;  // the deepest step from one level to the next
  double feedZ = 0;      // the Z feed in the program's F units
  std::vector<TTabStretch> tabs;
  std::vector<TPlanePoint> leads;  // attach points of the leads set
  bool leadOnEveryLevel = false;   // each level is entered by the lead
  double leadReach = 10;           // how far a lead may leave the outline
  double tolerance = 0.002;
  double arcTolerance = 0.005;  // arcs come back through the writer's arc fit
};

// The faults found, one line each naming the move (index into moves); empty
// when the program keeps every rule. At most 40 lines.
std::vector<std::string> CheckComposedCut(const std::vector<TCutMove>& moves, const TComposedCutJob& job);

}  // namespace torvtest
