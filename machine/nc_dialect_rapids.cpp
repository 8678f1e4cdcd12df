// The rapid moves of the NC dialects: one row per dialect.
#include "machine/nc_dialect_rapids.h"

#include <cassert>

namespace {

// Rapid and index forms shared by several dialects.
constexpr const char* kRapidG0 = "G0{w}";
// Most rows that use G00 for the rapid keep G0 for the index form; rows 1 and 42 alone use G00 for
// both. Changing one column therefore does not call for changing the other.
constexpr const char* kRapidG00 = "G00{w}";
constexpr const char* kRapidR = "R{w}";
constexpr const char* kRapidFastAbs = "FASTABS{w}";
// The bar parts blocks, and a condition covers just the block it opens: while circle holds, HCI
// goes out as a block of its own and MOV follows; otherwise MOV stands alone. {circleOff} sits
// inside the conditional block, so it is reached only together with HCI. Row 31 uses this for
// rapids but plain G0 for the index form, which writes no HCI.
constexpr const char* kRapidMov = "?circle:HCI{circleOff}|MOV{w}";
// {lb} and {rb} give literal braces, since bare ones mark a piece of the sequence. There is no
// ?moved: condition as in the LIN form of the feed table, so empty words would still yield PTP
// with an empty pair of braces.
constexpr const char* kRapidPtp = "PTP {lb}{w}{rb}";
// For rows 68 and 99, whose index form is G0. The rapid is an L block like their feed moves, with
// FMAX in the place of a feed number.
constexpr const char* kRapidLFmax = "L{w} FMAX";
// Spelled with a space for rows 69, 73 and 93; do not merge it with the form above, as the text
// goes into the block as it stands. Row 73 has G0 as its index form.
constexpr const char* kRapidLFMax = "L{w} F MAX";
// Rows 22, 47 and 54 use it for both forms. It follows the layout of kLinearPlainR in the feed
// table: R behind the axis words, then the feed, then an M with no number.
constexpr const char* kRapidLFmaxM = "L{w} R FMAX M";
// Rows 70 and 71 move at a fixed feed of 5000 instead of using a rapid word, for rapid and index
// alike.
constexpr const char* kRapidLF5000 = "L{w} F5000";
// Compensation off before the rapid: as a block, or in the rapid itself
// after the coolant word that is still due.
constexpr const char* kRapidG0CompOff = "?comp:G40{compOff}|G0{w}";
// With comp true this gives two blocks, G40 and then G00 with the axis words; with comp false just
// the second. G40 has to come first so that the rapid already runs without compensation. Row 81
// pairs it with the G0 spelling for the index form.
constexpr const char* kRapidG00CompOff = "?comp:G40{compOff}|G00{w}";
// Used by row 12 for both forms. A due coolant word becomes a block before the rapid; with nothing
// due the first block falls away. The {G40} piece stands between G0 and the axis words, so it
// needs no block of its own as in the two forms above.
constexpr const char* kRapidCoolantG40 = "?coolantdue:{C}|G0{G40}{w}";
// Up to the safe Z and across to the target before the rapid itself:
// always, or when the settings ask for it. On request the rapid is left out
// where its words are the X/Y just written (the park move at the end): the
// same block twice.
constexpr const char* kRapidRetractFirst = "G0 Z{SZ}|G0{xy}|G0{w}";
// Z goes up before X and Y move, so the crossing happens at the safe height. With a request, a
// safe Z of 100 and a target X50 Y20 Z2, row 55 writes Z100, then X50 Y20, then the full target;
// if the target is just X50 Y20, the third block is left out. Without a request the first two fall
// away. Each block needs its own condition, because a condition ends at the bar.
constexpr const char* kRapidRetractOnRequest = "?approach:G0 Z{SZ}|?approach:G0{xy}|?notXY:G0{w}";

// Dialects 0 to 100. It sets both the size of the table and the bound in NcRapidsRow, so the two
// move together.
constexpr int kDialectCount = 101;

// The position of a row is its dialect; the numbers behind the rows are only for the reader, so a
// row inserted in the middle shifts all that follow. With the size given, a surplus row fails to
// compile, but a missing one leaves a zeroed row at the end. ZUp is -1 in rows 25, 31, 45 and 81.
// The clearance word is null in rows 38 and 93, and the plunge and retract words are set in rows
// 25 and 81 alone, so code that uses these words must test for null.
const TNcRapidsRow kRapidsRows[kDialectCount] = {
    // rapid                 index              clear.  ZUp comp          plunge   retract  traits
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 0
    {kRapidG00,              kRapidG00,         " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 1
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 2
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 3
    {kRapidR,                kRapidR,           " Z",     1, kNcCompNone,  nullptr, nullptr, kNcQuarterArcs},  // 4
    {kRapidG0CompOff,        kRapidG0CompOff,   " Z",     1, kNcCompWords, nullptr, nullptr, kNcDepthOffset},  // 5
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 6
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 7
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 8
    {kRapidFastAbs,          kRapidFastAbs,     " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 9
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 10
    {kRapidG0,               kRapidG0,          " Y",     1, kNcCompNone,  nullptr, nullptr, kNcAlwaysNumbered},  // 11
    {kRapidCoolantG40,       kRapidCoolantG40,  " Z",     1, kNcCompTip,   nullptr, nullptr, kNcSkipsStandingPoints | kNcAlwaysNumbered | kNcAskTipCompensation},  // 12
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 13
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcAlwaysNumbered},  // 14
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 15
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 16
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 17
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 18
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 19
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcRapidForgetsFeed},  // 20
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 21
    {kRapidLFmaxM,           kRapidLFmaxM,      " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 22
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcNoToolChangeBlocks},  // 23
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 24
    {kRapidG00,              kRapidG0,          " Z",    -1, kNcCompNone,  "M12",   "M22",   kNcFixtureStations | kNcFineArcGrid},  // 25
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcFineArcGrid},  // 26
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 27
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 28
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 29
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 30
    {kRapidMov,              kRapidG0,          " Z",    -1, kNcCompNone,  nullptr, nullptr, kNcAskZeroPoint},  // 31
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcRotaryIncremental | kNcAskToolChanger},  // 32
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 33
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 34
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 35
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcNoToolChangeBlocks},  // 36
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 37
    {kRapidG0,               kRapidG0,          nullptr,  1, kNcCompNone,  nullptr, nullptr, 0},  // 38
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcAngleWords | kNcRapidForgetsFeed},  // 39
    {kRapidRetractFirst,     kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 40
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 41
    {kRapidG00,              kRapidG00,         " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 42
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 43
    {kRapidPtp,              kRapidG0,          "Z ",     1, kNcCompNone,  nullptr, nullptr, kNcNeverNumbered},  // 44
    {kRapidG00,              kRapidG0,          " Z",    -1, kNcCompNone,  nullptr, nullptr, kNcFineArcGrid},  // 45
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcTurnedJob},  // 46
    {kRapidLFmaxM,           kRapidLFmaxM,      " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 47
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 48
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 49
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 50
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 51
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 52
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 53
    {kRapidLFmaxM,           kRapidLFmaxM,      " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 54
    {kRapidRetractOnRequest, kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcRapidForgetsFeed | kNcIndexedAxisMode},  // 55
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcRapidForgetsFeed},  // 56
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 57
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 58
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 59
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 60
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 61
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 62
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 63
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 64
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 65
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 66
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 67
    {kRapidLFmax,            kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 68
    {kRapidLFMax,            kRapidLFMax,       " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 69
    {kRapidLF5000,           kRapidLF5000,      " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 70
    {kRapidLF5000,           kRapidLF5000,      " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 71
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 72
    {kRapidLFMax,            kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 73
    {kRapidG0,               kRapidG0,          " X",     1, kNcCompNone,  nullptr, nullptr, kNcNoRotaryOutput},  // 74
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 75
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 76
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 77
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcContourCycleFile},  // 78
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 79
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 80
    {kRapidG00CompOff,       kRapidG0CompOff,   " Z",    -1, kNcCompBlock, "M12",   "M22",   kNcFineArcGrid},  // 81
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 82
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 83
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 84
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 85
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 86
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, kNcClearanceToolOffset},  // 87
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 88
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 89
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 90
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 91
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 92
    {kRapidLFMax,            kRapidLFMax,       nullptr,  1, kNcCompNone,  nullptr, nullptr, 0},  // 93
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 94
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 95
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 96
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 97
    {kRapidG00,              kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 98
    {kRapidLFmax,            kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 99
    {kRapidG0,               kRapidG0,          " Z",     1, kNcCompNone,  nullptr, nullptr, 0},  // 100
};

}  // namespace

// Finds the row by direct indexing. The reference is to constant data that lives as long as the
// program, so it may be kept and must not be freed.
const TNcRapidsRow& NcRapidsRow(int dialect) {
  // Codes outside the table, such as -1 or 101, take row 0, not row 100 as in NcMovesRow. The two
  // rows hold the same values here, so the result equals the generic dialect's; that ends once one
  // of them is edited alone.
  if (dialect < 0 || dialect >= kDialectCount) dialect = 0;
  const TNcRapidsRow& row = kRapidsRows[dialect];
  // Rapid and Index must be set in each row, and ZUp must be a plain sign, since 0 would give no
  // direction. A zeroed row left by a missing table entry fails on the first test. The remaining
  // words may be null and are not tested. With NDEBUG defined the check is gone.
  assert(row.Rapid != nullptr && row.Index != nullptr && (row.ZUp == 1 || row.ZUp == -1));
  return row;
}

