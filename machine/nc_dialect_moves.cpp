// The feed move and arc rows of the NC dialects.
#include "machine/nc_dialect_moves.h"

#include <cassert>

#include "machine/nc_settings.h"

namespace {

// Linear blocks.
constexpr const char* kLinearG1 = "?moved:G1{w}";
// The ?moved: condition drops the whole block when no words are left, so a feed block without
// motion yields nothing rather than a bare G01. The two-digit spelling does not settle the arc
// codes: rows 36, 42, 52, 72 and 87 combine it with G2/G3.
constexpr const char* kLinearG01 = "?moved:G01{w}";
// Row 9 alone uses this form. It has no ?moved: condition, so the sequence itself writes MOVEABS
// even when {w} is empty. Feed, coolant and spindle get blocks of their own in that row, which
// leaves nothing but axis words in {w}.
constexpr const char* kLinearMoveAbs = "MOVEABS{w}";
constexpr const char* kLinearLin = "?moved:LIN{w}";
// Plain braces would be read as the marks of a piece, so the literal ones come from {lb} and {rb}.
// Row 44 appends its feed and spindle words, and appended words are part of {w}, so they end up
// inside the braces with the axis words.
constexpr const char* kLinearLinBraces = "?moved:LIN {lb}{w}{rb}";
// Rows 22, 47 and 54 use it, and their feed, coolant and spindle forms are all the piece forms; a
// row that appended a word instead would put it before the R. All three carry kMovesRWords, so
// with nothing due the block still reads L, the axis words, then R F M.
constexpr const char* kLinearPlainR = "L{w} R{fp}{mp}{sp}";  // HEIDENHAIN plain language with radius correction
// The same pieces without the R, for rows 69, 70, 71, 73 and 93. The sequence fixes the order
// feed, coolant, spindle, whichever of them changed. Row 93 has kCoolNone, so its {mp} carries no
// coolant word.
constexpr const char* kLinearPlainF = "L{w}{fp}{mp}{sp}";
// Rows 68 and 99 append feed and coolant, so those words already sit in {w} and only the spindle
// needs a piece. Adding {fp} or {mp} here means changing the Feed and Coolant columns of both rows
// as well.
constexpr const char* kLinearPlainS = "L{w}{sp}";

// Arc codes.
constexpr TNcArcCodes kCodesG2{"G2", "G3"};
// The initialisers are positional, clockwise first; swapped, they would send the arcs of these
// rows the wrong way round. Each row with these codes also has kLinearG01, but not the other way
// about.
constexpr TNcArcCodes kCodesG02{"G02", "G03"};
constexpr TNcArcCodes kCodesCwAbs{"CWABS", "CCWABS"};
// Row 31 only. Its arc form kArcCobalm writes end and centre as plain numbers, so their order in
// the block is what tells them apart.
constexpr TNcArcCodes kCodesCir{"CIR", "CIL"};
// Both directions share one code because the block gives a mid point and an end point: together
// with the start they fix the arc and its direction. The opening brace is part of the code text
// here, unlike in kLinearLinBraces, where the sequence has to spell it {lb}.
constexpr TNcArcCodes kCodesCirc{"CIRC {", "CIRC {"};

// The index of a row is its dialect number, repeated in the first column so the checks below can
// prove the order. SpindleBlock is filled just where Spindle is kSpindleBlock, and kCentreOwn goes
// with the arc forms other than kArcCentreFirst and kArcEndFirst; keep these columns in step.
// Example for centres: an arc from X10 Y0 round X0 Y0 gets 0 and 0 in the absolute forms, -10 and
// 0 in the incremental ones. Example for rounded ends: 12.34567 becomes 12.346 with
// kMovesCoarseArcs and 12.3457 without.
constexpr TNcMovesRow kMovesRows[] = {
    // dialect, linear block, feed word, coolant, spindle change, spindle block, arc codes, arc form, centre words,
    // file names, traits
    {  0, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, kMovesFormat1Absolute},
    {  1, kLinearG01, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG02, kArcCentreFirst, kCentreAbsN, kNameAny, kMovesCoarseArcs},
    {  2, kLinearG1, kFeedAppend, kCoolBlock, kSpindleBlock, "{S}", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, 0},
    {  3, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    {  4, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsN, kNameAny, kMovesCoarseArcs},
    {  5, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    {  6, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, kMovesBothEndWords},
    {  7, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    {  8, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    {  9, kLinearMoveAbs, kFeedBlock, kCoolBlock, kSpindleBlock, "{S}", kCodesCwAbs, kArcCentreFirst, kCentreAbsN, kNameAny, kMovesCoarseArcs},
    { 10, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 11, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcNegatedIK, kCentreOwn, kNameAny, 0},
    { 12, kLinearG1, kFeedToolCall, kCoolG0Block, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, kMovesBothEndWords},
    { 13, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 14, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcSplitWords, kCentreOwn, kNameDigits, kMovesCoarseArcs},
    { 15, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 16, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 17, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 18, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, 0},
    { 19, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 20, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M03", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 21, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppendM3, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, 0},
    { 22, kLinearPlainR, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesRWords | kMovesCoarseArcs},
    { 23, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 24, kLinearG1, kFeedAppend, kCoolBlockIfOn, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, kMovesCoarseArcs},
    { 25, kLinearG01, kFeedAppend, kCoolDrop, kSpindleBlock, "G97 {S}", kCodesG02, kArcEndFirst, kCentreAbsN, kNameAny, kMovesHeadChange},
    { 26, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, 0},
    { 27, kLinearG1, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 28, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 29, kLinearG1, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 30, kLinearG01, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesG02, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 31, kLinearLin, kFeedBlock, kCoolDrop, kSpindleBlock, "{S}", kCodesCir, kArcCobalm, kCentreOwn, kNameAny, kMovesCircleMode},
    { 32, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameDigits, 0},
    { 33, kLinearG01, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG02, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 34, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 35, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 36, kLinearG01, kFeedAppend, kCoolAppend, kSpindleBlock, "{S}", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 37, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 38, kLinearG1, kFeedWordNone, kCoolNone, kSpindleNone, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, kMovesCoarseArcs},
    { 39, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M03", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, kMovesAngleWords},
    { 40, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 41, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, kMovesFormat1Absolute},
    { 42, kLinearG01, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD3, kNameAny, kMovesCoarseArcs},
    { 43, kLinearG1, kFeedAppend, kCoolBlockIfOn, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 44, kLinearLinBraces, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesCirc, kArcKuka, kCentreOwn, kNameAny, 0},
    { 45, kLinearG01, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesG02, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 46, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD3, kNameAny, kMovesCoarseArcs},
    { 47, kLinearPlainR, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesRWords | kMovesCoarseArcs},
    { 48, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, kMovesCoarseArcs},
    { 49, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, kMovesCoarseArcs},
    { 50, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD3, kNameAny, 0},
    { 51, kLinearG01, kFeedAppend, kCoolAppend, kSpindleBlock, "{S}", kCodesG02, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 52, kLinearG01, kFeedAppend, kCoolAppend, kSpindleBlock, "{S}", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 53, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 54, kLinearPlainR, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesRWords | kMovesCoarseArcs},
    { 55, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M03", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, kMovesCentreModeUnmarked},
    { 56, kLinearG1, kFeedAppend, kCoolBlockIfOn, kSpindleBlock, "{S} M03", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 57, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M03", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 58, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, kMovesFormat1Absolute},
    { 59, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "G0 {S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 60, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 61, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 62, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcEndFirst, kCentreIncD4, kNameONumber, 0},
    { 63, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 64, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 65, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 66, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 67, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcEndFirst, kCentreAbsD3, kNameAny, kMovesCoarseArcs},
    { 68, kLinearPlainS, kFeedAppend, kCoolAppend, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    { 69, kLinearPlainF, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    { 70, kLinearPlainF, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    { 71, kLinearPlainF, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    { 72, kLinearG01, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 73, kLinearPlainF, kFeedPiece, kCoolPiece, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, 0},
    { 74, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcSwappedAc, kCentreOwn, kNameAny, 0},
    { 75, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcAc, kCentreOwn, kNameAny, 0},
    { 76, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD4, kNameAny, 0},
    { 77, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 78, kLinearG1, kFeedAppend, kCoolBlock, kSpindleBlock, "{S}", kCodesG2, kArcEndFirst, kCentreIncD4, kNameAny, 0},
    { 79, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
    { 80, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, kMovesInchCentres},
    { 81, kLinearG01, kFeedAppend, kCoolDrop, kSpindleBlock, "G97 {S}", kCodesG02, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 82, kLinearG1, kFeedAppend, kCoolDrop, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 83, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "M3 {S}", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 84, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S}", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 85, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 86, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 87, kLinearG01, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncN, kNameAny, 0},
    { 88, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "{S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 89, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 90, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreIncN, kNameAny, 0},
    { 91, kLinearG1, kFeedAppend, kCoolAppend, kSpindleBlock, "G0 {S} M3", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 92, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcEndFirst, kCentreAbsN, kNameAny, 0},
    { 93, kLinearPlainF, kFeedPiece, kCoolNone, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    { 94, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 95, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 96, kLinearG1, kFeedAppend, kCoolNone, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 97, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD3, kNameAny, 0},
    { 98, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreIncD3, kNameAny, 0},
    { 99, kLinearPlainS, kFeedAppend, kCoolAppend, kSpindlePiece, "", kCodesG2, kArcCircleCentre, kCentreOwn, kNameAny, kMovesCoarseArcs},
    {100, kLinearG1, kFeedAppend, kCoolAppend, kSpindleAppend, "", kCodesG2, kArcCentreFirst, kCentreAbsD4, kNameAny, 0},
};

// The array takes its size from the rows written, so a row left out or added would not show by
// itself. With 100 as the last index the table must hold 101 rows; one short, and NcMovesRow would
// read past the end for the generic dialect.
static_assert(sizeof kMovesRows / sizeof kMovesRows[0] == kNcGenericDialect + 1);

// The row count does not show two rows swapped or one number given twice, so this compares each
// row's own number with its index. Being constexpr, it can run inside the static_assert below. It
// looks at the number alone, not at the other columns.
constexpr bool RowsInDialectOrder() {
  // The bound is inclusive because kNcGenericDialect is itself a row. If rows 41 and 42 were
  // exchanged, the loop would stop at i = 41 on finding 42.
  for (int i = 0; i <= kNcGenericDialect; ++i)
    if (kMovesRows[i].Dialect != i) return false;
  return true;
}
// A wrong order stops the build here, before a program can be written with another control's
// blocks. The form without a message needs C++17.
static_assert(RowsInDialectOrder());

}  // namespace

// Plain indexing, which the static checks on the table make valid. The reference points at
// constant data with static storage, so callers may keep it for the whole run and own nothing.
const TNcMovesRow& NcMovesRow(int dialect) {
  // Must come before the indexing. -1 and 101 both become 100, while 0 and 100 stay as they are;
  // nothing is reported, so a bad code shows up as generic output.
  if (dialect < 0 || dialect > kNcGenericDialect) dialect = kNcGenericDialect;
  // Repeats the compile-time order check at the point of use; with NDEBUG defined it vanishes, and
  // the static_assert above still holds the rule.
  assert(kMovesRows[dialect].Dialect == dialect);
  return kMovesRows[dialect];
}
