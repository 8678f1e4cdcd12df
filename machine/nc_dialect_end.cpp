// The program end of every NC dialect.
#include "machine/nc_dialect_end.h"

#include <cassert>

#include "machine/nc_settings.h"

namespace {

// One row per dialect, in dialect order. The blocks run: coolant and spindle
// off, retract, stop words, park move, end words. The spindle stops and the
// rotary axes turn home (dialect 39) only after the retract: at cutting depth
// they would leave a standing tool in the work or swing it through the part.
const TNcEndRow kEndRows[] = {
    //       sequence                                                       retract words
    /*   0 */ {"{retract}|M9|S0|{park}|M30|{userline}", ""},
    /*   1 */ {"{retract}|{park}|M30|~N9999 %{name} G71", ""},
    /*   2 */ {"{retract}|{park}|{insert}|M9|M30", ""},
    /*   3 */ {"{retract}|?coolantAny:M9|S0|{park}|~#", ""},
    /*   4 */ {"?coolantAny:M9|{retract}|{park}|M2", ""},
    /*   5 */ {"{G40}|?coolantAny:M9|{retract}|{park}|M30", ""},
    /*   6 */ {"?coolantAny:M9|{retract}|{park}|M30|~?|~0000|~\x04", ""},
    /*   7 */ {"?coolantAny:M9|{retract}|M5|{park}|M30", ""},
    /*   8 */ {"{retract}|M9|M5|{park}|M30", ""},
    /*   9 */ {"COOLANT OFF|{retract}|{park}|SPINDLE CW RPM0 TIME2000|PROGEND", ""},
    /*  10 */ {"{retract}|M9|M5|{park}|M30", ""},
    /*  11 */ {"{retract}|{park}|M30|^\x04", ""},
    /*  12 */ {"G0{G40} Z{SZ}|?coolantAny:M37|G79 Z0|G0 M05 S0|h0|{keep}|G79 Y0|M30", ""},
    /*  13 */ {"{retract}|M9|S0|{park}", ""},
    /*  14 */ {"{retract}|M9|S0|{park}|M02|~!", ""},
    /*  15 */ {"{retract}|M9|S0|{park}|M30", ""},
    /*  16 */ {"{retract}|M5|M9|{park}|~%1", ""},
    /*  17 */ {"{retract}|M9|M5|S0|{park}|M30", ""},
    /*  18 */ {"{retract}|M9|M5|{park}|G44|M30", ""},
    /*  19 */ {"{retract}|M9|M5|{park}|M30", ""},
    /*  20 */ {"{retract}|M05|M09|{park}|M101|M30", ""},
    /*  21 */ {"{retract}|{park}", ""},
    /*  22 */ {"{retract}|{park}|L R F M30|END PGM {name} MM|~\x03|^\x1A", ""},
    /*  23 */ {"{retract}|{park}|M02", ""},
    /*  24 */ {"?coolantAny:M9|{retract}|{park}|M30", ""},
    /*  25 */ {"{retract}|{M48}|{M22}|{park}|M02", ""},
    /*  26 */ {"{retract}|{park}|G49|M01|M30", " M9 "},
    /*  27 */ {"{retract}|M5|{park}|M30", ""},
    /*  28 */ {"{retract}|{put}{T}{M6}{keep}|?coolantAny:M9|{park}|M30", ""},
    /*  29 */ {"{retract}|{park}|M02", ""},
    /*  30 */ {"{retract}", ""},
    /*  31 */ {"{HCI}|SEO 111|{retract}|{park}|WTT 111|@", ""},
    /*  32 */ {"{retract}|?coolantAny:M9|M212|{park}|?!cylinder:G13.1|G50 H0.|G28 U0.|G28 W0.|M99", ""},
    /*  33 */ {"?coolantAny:M9|{retract}|{park}|M30", ""},
    /*  34 */ {"?coolantAny:M9|{retract}|{park}|M11|M30", ""},
    /*  35 */ {"{retract}", ""},
    /*  36 */ {"?coolantAny:M9|{retract}|{park}|L_ENDE|M30", ""},
    /*  37 */ {"{retract}|?coolantAny:M9|M5|{park}|M30", ""},
    /*  38 */ {"{retract}|{park}|M30|~%", ""},
    /*  39 */ {"?coolantAny:M9|{retract}|{B0C0}|M05|M09|{park}|M101|M30", ""},
    /*  40 */ {"?coolantAny:M9|{keep}|G0 Z{SZ}|{lifted}|{park}|Xcall $kontroll|EndIf|M30", ""},
    /*  41 */ {"?coolantAny:M9|{retract}|{park}|M30|~?|~0000|~\x04", ""},
    /*  42 */ {"G91 G30Z0|{lifted}|?coolantAny:M09|G30X0Y0 M05|G90|{park}|M01|M30", ""},
    /*  43 */ {"?coolantAny:M9|{retract}|{park}|M98 P98|M2", ""},
    /*  44 */ {"{retract}|{park}|~|PTP HOME|END", ""},
    /*  45 */ {"{retract}|{park}|M30|M02", ""},
    /*  46 */ {"{retract}|M5|{park}|M30|~%%%%", ""},
    /*  47 */ {"{retract}|{park}|L R F M30|END PGM {name} MM", ""},
    /*  48 */ {"M10 O6.0|M10 O2.0|{retract}|{park}", ""},
    /*  49 */ {"{retract}|{park}|G0 G76 Z0 M5 M70|G76 Y1100|M30|~\x03\r|~R", ""},
    /*  50 */ {"{retract}", ""},
    /*  51 */ {"?coolantAny:M9|{retract}|{park}|M30", ""},
    /*  52 */ {"?coolantAny:M9|{retract}|{park}|M30|  ", ""},
    /*  53 */ {"{retract}|{park}|G54|T0 M66|M30|^\x04", ""},
    /*  54 */ {"{retract}|{park}|L R F M30 M31|END PGM {name} MM", ""},
    /*  55 */ {"{keep}|?direct:{retract}|{parkXY}|M05|M09|M101|M30", ""},
    /*  56 */ {"{retract}|M9|{park}|S0 M5|M30", ""},
    /*  57 */ {"{Coff}|{retract}|{park}|M30", ""},
    /*  58 */ {"{retract}|?coolantAny:M9|M5|{park}|M30", ""},
    /*  59 */ {"{retract}|?coolantAny:M9|M5|{park}|?rotaryOn:G115|M05|M11|G0 Z{SZ}|M101|M99|M30", ""},
    /*  60 */ {"{retract}|?coolantAny:M9|M5|M30|%", ""},
    /*  61 */ {"{retract}|?coolantAny:M9|M5|G00 G28 G91 Z0 Y0|M30|%\x14", ""},
    /*  62 */ {"{keep}|G0 G53 Z0|?coolantAny:M9|M5|{parkXY}|M5|M9|M30", ""},
    /*  63 */ {"{retract}|?coolantAny:M9|M5|{park}|M5|M99", ""},
    /*  64 */ {"{retract}|?coolantAny:M9|M5|M17", ""},
    /*  65 */ {"?coolantAny:M9|{retract}|M5|{park}|M30", ""},
    /*  66 */ {"{retract}|?coolantAny:M9|M5|{park}|M30|M5|M2", ""},
    /*  67 */ {"{retract}|M5|{park}|M30", ""},
    /*  68 */ {"{retract}|?coolantAny:M9|M5|{park}|TOOL CALL0|CYCL DEF 32.0 TOLERANZ|CYCL DEF 32.1|M30|END PGM 9001 MM", ""},
    /*  69 */ {"{retract}|{park}|L M30|END PGM {name} MM", ""},
    /*  70 */ {"L M9|{retract}|{park}|L M30|END PGM {name} MM", ""},
    /*  71 */ {"L M9|{retract}|{park}|L M30|END PGM {name} MM", ""},
    /*  72 */ {"?coolantAny:M9|{retract}|{park}|M30", ""},
    /*  73 */ {"{retract}|L M09|{park}|L M30|END PGM {name} MM", ""},
    /*  74 */ {"{retract}|{park}|DIAMON|TRANS|TRAFOOF|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|M2=5|M30", " M27"},
    /*  75 */ {"{retract}|{park}|TRAFOOF|TRANS|DIAMON|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|M2=5|M30", " M27"},
    /*  76 */ {"G53|{retract}|?coolantAny:M9|M5|{park}|M2|~", ""},
    /*  77 */ {"?coolantAny:M9|{retract}|M5|{park}|{end}", ""},
    /*  78 */ {"{retract}|{park}|{insert}|M9|M30", ""},
    /*  79 */ {"{retract}|S0|G67 P3|{park}|M02|~]", ""},
    /*  80 */ {"M21|{retract}|{park}|M02", ""},
    /*  81 */ {"{G40}|{retract}|{M22}|{park}|M02", ""},
    /*  82 */ {"{retract}|{park}|M30", ""},
    /*  83 */ {"?coolantAny:M9|{retract}|M5|Z_HOCH|M12 M47 M20|G90 G40|{park}|M30", ""},
    /*  84 */ {"{retract}|{park}|M5|M30|~%", ""},
    /*  85 */ {"?coolantAny:M9|{retract}|M5|M30|~%", ""},
    /*  86 */ {"?coolantAny:M9|{retract}|M5|{park}|M30", ""},
    /*  87 */ {"{retract}|{park}|M30|~?|~0000", ""},
    /*  88 */ {"M9|{keep}|?direct:{retract}|M12|M101|{park}|M30", ""},
    /*  89 */ {"?coolantAny:M9|{retract}|M99", ""},
    /*  90 */ {"?coolantAny:M09|{retract}|{park}|M05|G91 G28 Z0.|G49|M02|~%", ""},
    /*  91 */ {"{retract}|{park}|G115|M05|M09|M11|M101|M99|M30", ""},
    /*  92 */ {"?coolantAny:M22|{retract}|M05|G04 Q9|M9|M60|M30", ""},
    /*  93 */ {"{keep}|{park}|L M30|END PGM {name} MM", ""},
    /*  94 */ {"{retract}|{park}|M30|~%", ""},
    /*  95 */ {"{retract}|{park}|M30|~%", ""},
    /*  96 */ {"{retract}|{park}|M30|~%1", ""},
    /*  97 */ {"{retract}|{park}|T0 M6|G51|M30|^\x04", ""},
    /*  98 */ {"?coolantAny:M9|{retract}|{park}|M30|~?|~0000", ""},
    /*  99 */ {"?coolantAny:M9|{retract}|{park}|TOOL CALL0|M30|END PGM 9001 MM", ""},
    /* 100 */ {"{retract}|{park}", ""},
};

// kEndRows is declared without a size, so its length is the number of rows written out, and this
// line holds that length to the generic number plus one: rows 0 to 100 make 101. A row left out or
// added twice stops the build here instead of shifting every later dialect to its neighbour's end.
// The check counts but does not look at the order. Two swapped rows would still pass, so a row
// must stand at the place of its number.
static_assert(sizeof(kEndRows) / sizeof(kEndRows[0]) == kNcGenericDialect + 1, "one end row per dialect");

}  // namespace

// Looks the row up by position, without a search or a copy: the reference points into the constant
// table and stays valid for the whole run. Sequence and RetractWords have to be used together.
// Dialects 26, 74 and 75 are the ones with retract words, and for 26 the M9 stands only there and
// not in the sequence, so writing the sequence alone would lose it. The leading blank in " M9 "
// and " M27" is part of the words and keeps them apart from the axis words before them.
const TNcEndRow& NcEndRow(int dialect) {
  // Numbers on either side of the table go to the generic row: -1, which ChooseNcDialect answers
  // after a cancel, becomes 100, and so does 101, while 0 and 99 stay as they are. The generic row
  // retracts and parks but has no end word such as M30. The parameter is a copy, so the caller's
  // number does not change. NcHeaderRow falls back in the same way, which lets the head and the
  // end of an unknown number both come from generic rows.
  if (dialect < 0 || dialect > kNcGenericDialect) dialect = kNcGenericDialect;
  // States the range the index below relies on. The line above has already brought the number into
  // 0 to 100, so this holds for every input and does not reject a caller's value. With NDEBUG
  // defined the assert is not compiled at all, so the replacement above has to stay even if the
  // assert looks like enough.
  assert(dialect >= 0 && dialect <= kNcGenericDialect);
  // The dialect number is the index itself, so 22 gives the row that closes with END PGM {name} MM
  // and 100 gives the generic row. The number in front of each row is a comment for the reader and
  // takes no part in the lookup. Moving a row therefore changes the end of a dialect, whatever its
  // comment says.
  return kEndRows[dialect];
}
