// The set-up section of each dialect as data: one row per dialect (0..100)
// holding the sequence WriteNcSetupBlocks writes, as text for
// WriteNcSequence (machine/nc_sequences.h). The start approach goes up to
// the safe height before its first X/Y move: the tool stands at a height
// nobody knows when the program starts. An unset start position is never
// a coordinate: the move to it is left out or goes to the first contour
// start.
//
// Pieces of the set-up besides the common ones (machine/nc_sequences.h:
// {name}, {toolName}, {N2}, {next}, {-SZ}, {take:station}, {coolantDue},
// {feed85}, {at00}, {cycleCall}, {dwell}, {circleOff}, {lb}, {rb} and the
// rest):
//   {first}      takes the first tool and its speed over (writes nothing)
//   {station}    takes only the first tool's station over (the speed stays)
//   {viastation} makes the first tool the current tool and takes its speed
//   {firstBlock} {firstBlockG17}  the first tool block (WriteFirstToolBlock
//                with " " and nothing, or " G17 " and the change code)
//   {start} {startXY}  the rapid to the start position with or without the
//                safe-height block first (WriteStartPosition)
//   {XY}         "X.. Y.." of the start position, or of the first contour
//                start when none is set (the last position follows it)
//   {SXY}        "X.. Y.." of the start position (only under ?startSet);
//                {SX} {SY} its two numbers; {atStart} makes it the last X, Y
//   {FXY}        "X.. Y.." of the first contour start (the last position
//                follows it)
//   {XZ11} {ZY74} the start point in the lathe forms of dialects 11 (X
//                negated, Y as Z) and 74 (X as Z, Y negated)
//   {atSZ} {y0}  the last Z becomes the safe height; the last Y becomes 0
//   {user}       the user's start block text
//   {insert}     copies the user's head insert file ErgaenzKopf.PGM
//   {shiftz}     the Z of the zero shift found in the job
//   {clearance}  the first tool's clearance height
//   {atclearance} the last Z becomes that clearance (writes nothing)
//   {nofeed}     no feed written yet; {coolantDone} no coolant word due
//   {measure}    the tool measuring cycle, {g59} its zero offset block
//   {minX} {minY} {minZ} {maxX} {maxY} {maxZ} the extents of the job (Z
//                minus the greatest depth and 0); {minZ5} five below;
//                {blankTop} the top of the blank (1.1 x the first tool's
//                clearance over the top of the work); {blankDepth} its depth
//   {blk99}      the two "BLK FORM 0.1"/"BLK FORM 0.2" blocks
//   {areaX1} {areaY1} {areaX2} {areaY2} the corners of the layout area;
//                {areaDX} {areaDY} its size
//   {radius}     the radius parameter ":P2011=" of the Eckelmann dialects
//                (with the rotary axis in use it ends the rotary
//                substitution for the run)
//   {axisDecl}   the rotary axis shift "G115"; {dwellDialect} the dwell
//                of the dialect record
//   {absRD} {RD3} {RR3} the rotary diameter (absolute; three decimals) and
//                radius; {C32} the C word of the start Y on the mantle
//   {Nblock}     "N" + station + " " in front of the tool call without block
//                numbers
//   {toolUse} {toolVars} the "if $nutze" condition and the variables of the
//                first tool of the table
//   {fastvel}    the rapid speed in micrometres a second, rounded
// Conditions besides the common ones (startSet, station1000, coolantAny,
// cylinder): measuring (tool measuring 1 or 2), question31 (the zero point
// from VV30/VV31), unroll (dialect 55 with centre records before contours),
// changeCode (the change code is not empty), cylinderStart and faceStart
// (a start position set on the mantle or on the face).
#pragma once

struct TNcSetupRow {
  const char* Sequence;  // nullptr: no set-up (the generic dialect 100)
};

// The row of the dialect; a dialect outside 0..100 gets the row of
// kNcGenericDialect, which writes no set-up.
const TNcSetupRow& NcSetupRow(int dialect);
