// The set-up sequences of the dialects, one row per dialect.
#include "machine/nc_dialect_setup.h"

#include <cassert>

#include "machine/nc_settings.h"

namespace {

// Sequences shared by several dialects.
// Dialects 2, 78.
constexpr const char* kSetupInsertHead =
    "G90|{insert}|G52|{first}{T}|{S}{coolantDue}|{feed85}{start}|G1 Z{clearance}{F}{atclearance}";
// Dialects 8, 10.
constexpr const char* kSetupStartWithZ =
    "~%1|G0 G90 Z{SZ}|?startSet:G0 {SXY}|G0 Z{SZ}";
// Dialects 15, 17.
constexpr const char* kSetupToolSpindle =
    "{first}{T}|{S} M3{coolantDue}|{start}";
// Dialects 28, 89.
constexpr const char* kSetupCycleModes =
    "{first}G17 G40 G80 G90 G94 G98|{T}{M6}|{start}{coolantDue}|{S} M3";
// Dialects 94, 95.
constexpr const char* kSetupPlaneFirst =
    "G90 G17|{first}{T}{M6}|{S} M03|{start}{coolantDue}";

// The position in this array is the dialect number. The numbers in the margin are only comments,
// so a row moved or inserted silently changes the dialect of each row behind it. In the rows that
// write {T}, {first} or {viastation} stands ahead of it, because the tool and its speed must be
// taken over before their words are written. A condition covers only its own block and is repeated
// for the next one. Row 21 gives four blocks with a start position set, and three without, as
// "?startSet:G0 {SXY}" drops out. Rows 25, 31, 45 and 81 retract to {-SZ}.
constexpr TNcSetupRow kSetupRows[] = {
    //        set-up sequence
    /*   0 */ {"{user}|{first}{T}{M6}|{S} M3|{start}"},
    /*   1 */ {"~%{name} G71|G30 G17 X{minX} Y{minY} Z{minZ}|G31 G90 X{maxX} Y{maxY} Z{blankTop}|"
               "{firstBlockG17}|G00 Z{SZ}|?startSet:G00 G40 G90 {SXY}|?!startSet:G40 G90"},
    /*   2 */ {kSetupInsertHead},
    /*   3 */ {"~%|{firstBlock}|{start}{nofeed}"},
    /*   4 */ {"G90|R Z{SZ}|?startSet:R {SXY}|{first}R Z10.|M05|G49 R|{T} M06|G48 R|M03{S} R Z{SZ}"},
    /*   5 */ {"G98 X{areaX1} Y{areaY1} Z{minZ} I{areaX2} J{areaY2} K{blankTop}|G54|{first}{T}{M6}|{S} M3|"
               "{dwellDialect}{coolantDue}|G0 G90 Z{SZ}|G0 G40 G90 {FXY}"},
    /*   6 */ {"~%12345*%|{first}G64 G17 G90{S} M3 {T}|{T}{M6}|{S} M3{coolantDue}|{start}"},
    /*   7 */ {"~;{name}|G90 G17|{first}{T}{M6}|{cycleCall}|{S} M3{coolantDue}|{start}"},
    /*   8 */ {kSetupStartWithZ},
    /*   9 */ {"FASTVEL {fastvel}|FASTABS Z{SZ}{atSZ}|?startSet:FASTABS {SXY}{atStart}"},
    /*  10 */ {kSetupStartWithZ},
    /*  11 */ {"~%PM|~N9001|G90|{first}G18 {T}{M6}|G40 {S} M3{coolantDue}|G0 Y{SZ}|G0 {XZ11}"},
    /*  12 */ {"G0|(UOT,1,X0,Y0,Z-240)|G17|M05 S0|G79 Z0|{first}{T}{M6}|h{N}|M3 {S}{coolantDue}|{C}|G0 G90"},
    /*  13 */ {"{firstBlockG17}|{start}"},
    /*  14 */ {"{first}{T} L31|M3 {S}|M41{coolantDue}|{start}"},
    /*  15 */ {"{first}{T}{M6}|{S} M3{coolantDue}|{start}"},  // its tool changes use M6: so does the first
    /*  16 */ {"{first}{T}{M6}|{S}{coolantDue}|{start}|{C}"},
    /*  17 */ {kSetupToolSpindle},
    /*  18 */ {"~%{name},MX,|{first}G90|G94|G54|G17|{start}|{T}|{M6}|G43|{S} M3{coolantDue}"},
    /*  19 */ {"~%1|G0 G90 Z{SZ}|?startSet:G0 {SXY}|{first}{M6} {T}|M100 {T}|{S}{coolantDue}"},
    /*  20 */ {"{radius}|{first}{Nblock}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|{dwell}|G0 Z{SZ}|?startSet:G0 {SXY}|"
               "{coolantDue}{C}|{axisDecl}"},
    /*  21 */ {"{first}{T}{M6}|G0 Z{SZ}{coolantDue}|?startSet:G0 {SXY}|{S} M3"},
    /*  22 */ {"BEGIN PGM {name} MM|BLK FORM0.1 Z X{minX} Y{minY} Z{minZ}|"
               "BLK FORM0.2 X{maxX} Y{maxY} Z{blankTop}|{first}{T} {S}|L R F{M6}{coolantDue}|L Z{SZ} R FMAX M|"
               "?startSet:L {SXY} R FMAX M"},
    /*  23 */ {"{first}G90|G01 G42{coolantDue}"},
    /*  24 */ {"{first}G90 G40 G49 G17|{M6} {T}|G0 G43 H{N} Z{SZ}|?startSet:G0 {SXY}|{coolantDue}{S} M3"},
    /*  25 */ {"{viastation}G17|G90|G75|G0 Z{-SZ}|G0 {XY}|?station1000:{take:station}{toolName}|"
               "?station1000:G97 {S}{coolantDue}"},
    /*  26 */ {"{first}G90 G80 G40 G00 G21|{T}{M6}|G43H{N}|{S} M3|{start}{coolantDue}"},
    /*  27 */ {"{first}G90 G54 G40 G49 G17|{M6} {T}|G0 G43 H{N} Z{SZ}|?startSet:G0 {SXY}|{coolantDue}{S} M3"},
    /*  28 */ {kSetupCycleModes},
    /*  29 */ {"{first}|?startSet:G90 G00 Z{SZ}|?startSet:G90 G00 {SXY}|?!startSet:G90|{coolantDue}"},
    /*  30 */ {"{first}G00 Z{SZ}|G00 {FXY}{coolantDue}"},
    /*  31 */ {"{first}!1 SBC 0 0|$1|VEL X10000 Y10000 Z2000|?question31:SCZ XVV30 YVV31 ZVV32|"
               "?!question31:SCZ X0.00 Y0.00 ZVV32|MOV Z{-SZ}|?startSet:MOV {SXY}|{S}{coolantDue}{circleOff}"},
    /*  32 */ {"{y0}{first}G40 G80 G90 G97 G98|G28 U0 W0|M201|{T}|{S} M203|?cylinder:G50 W0. H0. U-{absRD}|"
               "?cylinder:G0 X{SZ}|?cylinderStart:G0 Z{SX} C{C32}{atStart}|?!cylinder:G50 H0.|?!cylinder:G0 C0.|"
               "?!cylinder:G12.1|?!cylinder:G0 Z{SZ}|?faceStart:G0 {SXY}{atStart}|{coolantDue}M211"},
    /*  33 */ {"G98 X{minX} Y{minY} Z{minZ} I{maxX} J{maxY} K{blankTop}|{first}{T}{M6}|{S} M3{coolantDue}|"
               "G00 Z{SZ}|?startSet:G00 G40 G90 {SXY}|?!startSet:G40 G90"},
    /*  34 */ {"G98 X{minX} Y{minY} Z{minZ} I{maxX} J{maxY} K{blankTop}|{first}{T}{M6}|{S} M3{coolantDue}|"
               "G00 Z{SZ}|?startSet:G00 G40 G80 G90 G54 {SXY} M10|?!startSet:G40 G80 G90 G54 M10"},
    /*  35 */ {"{first}{T}{M6}|{S}{coolantDue}"},
    /*  36 */ {"{first}L_KOPF|G00 Z{SZ}|G54|?startSet:G00 G40 G90 {SXY}|?!startSet:G40 G90|{T}{M6}|"
               "{S} M3{coolantDue}"},
    /*  37 */ {"{first}G98 X{areaX1} Y{areaY1} Z{minZ} I{areaDX} J{areaDY} K{blankDepth}|G0 G17 G90 Z{SZ}|"
               "{T}{M6}|{S} M3{coolantDue}|{startXY}"},
    /*  38 */ {"{station}|~%|?startSet:G92 {SXY}|(G41 D01 S1)|M22M23"},
    /*  39 */ {":P2011=0|{first}{Nblock}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|{dwell}|G0 Z{SZ} B0|"
               "?startSet:G0 {SXY} C0|?!startSet:G0 C0|{coolantDue}{C}|M114"},
    /*  40 */ {"{first}{toolUse}|{T}{M6}|{S} M3{coolantDue}|{toolVars}|"
               "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))|  Xcall $laenge|ENDIF|SH|?startSet:G0 Z{SZ}|"
               "?startSet:G0 {SXY}"},
    /*  41 */ {"~%12345*%|{first}G64 G17 G90 {S} M3 {T}|{T}{M6}|{S} M3{coolantDue}|{start}"},
    /*  42 */ {"{first}G17 G21 G90 G40 G80 G98|G91 G30Z0|G30X0Y0|M01|{T}{M6}|G90 G54|"
               "?startSet:G00 {SXY} {S} M03|?!startSet:{S} M03|G43 H{N2} Z{SZ}{coolantDue}"},
    /*  43 */ {"{first}G90 G80 G40 G17|{T}{M6}|M3 {S}|G0 H{N} Z{SZ}|?startSet:E1 G0 {SXY}|{coolantDue}"},
    /*  44 */ {";--------- Deklarationsteil ---------|EXT BAS (BAS_COMMAND :IN,REAL :IN )|DECL AXIS HOME|~|"
               ";---------- Initialisierung ---------|BAS (#INITMOV,0 )|;Initialisierung von Geschwindigkeiten,|"
               ";Beschleunigungen, $BASE, $TOOL, etc.|HOME={lb}AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0{rb}|~|"
               ";------------- Hauptteil ------------|PTP HOME  ; SAK-Fahrt, Homeposition|~|PTP {lb}Z {SZ}{rb}|"
               "?startSet:PTP {lb}X {SX} Y {SY}{rb}"},
    /*  45 */ {"{first}G17|G90|G75|{S}|G00 {T}|?startSet:G00 Z{-SZ}|?startSet:G00 {SXY}"},
    /*  46 */ {"{first}{T} {S} M3{coolantDue}|G0 G90 Z{SZ}|G0 G40 G90 {XY}"},
    /*  47 */ {"BEGIN PGM {name} MM|BLK FORM 0.1 Z X{minX} Y{minY} Z{minZ}|"
               "BLK FORM 0.2 X{maxX} Y{maxY} Z{blankTop}|{first}TOOL DEF {N} L0 R0|{T} {S}|"
               "L R F{M6}{coolantDue}|L Z{SZ} R FMAX M03|?startSet:L {SXY} R FMAX M"},
    /*  48 */ {"G74|{first}M06 {T}|M25 {S}|M10 O6.1|M10 O2.1{coolantDue}|{start}"},
    /*  49 */ {"G0 G76 Z0 M5 M70|G22 V1|G54|G60 X0 Y0 Z0|{first}{T}|{M6}|{S} M3{coolantDue}|{start}"},
    /*  50 */ {"{first}{T}{M6}|{S} M3{coolantDue}|?startSet:G0 Z{SZ}|?startSet:G0 {FXY}"},
    /*  51 */ {"{first}G55 G00 Z{SZ}|?startSet:G00 {SXY}|?!startSet:G0 {FXY}|{T}{M6}|{S} M3{coolantDue}"},
    /*  52 */ {"O1|{first}G00 Z{SZ}|?startSet:G00 {SXY}|?!startSet:G0 {FXY}|{T}{M6}|{S} M3{coolantDue}|{C}"},
    /*  53 */ {"G17|G51|G54|{first}{T}{M6}|G40 {S} M3{coolantDue}|{start}"},
    /*  54 */ {"BEGIN PGM {name} MM|BLK FORM0.1 Z X{minX} Y{minY} Z{minZ}|"
               "BLK FORM0.2 X{maxX} Y{maxY} Z{blankTop}|{first}{T} {S}{coolantDue}|L Z{SZ} R FMAX M03|"
               "L {XY} R FMAX M"},
    /*  55 */ {"{radius}|P2091={minX}|P2092={maxX}|P2093={minY}|P2094={maxY}|P2095={minZ}|P2096={blankTop}|"
               "{first}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|{start}{coolantDue}|{C}|?!unroll:{axisDecl}"},
    /*  56 */ {"{first}G17|G90|{T}{M6}|{S} M3{coolantDue}|{C}|{start}"},
    /*  57 */ {"{first}G54|G17|G90|{T}{M6}|{S} M3{coolantDue}|{C}|{start}"},
    /*  58 */ {"~%12345*%|{first}G64 G17 G90 |{T}{M6}|{S} M3{coolantDue}|{C}|{start}"},
    /*  59 */ {"{radius}|{first}{T}{M6}|G17|G60 X0|G40|G90|G0{S} M3|{dwell}|{start}{coolantDue}|{C}|M10|{axisDecl}"},
    /*  60 */ {"O0200|{first}G17 G40 G80 G90 G94 G98{coolantDue}|{S} M3"},
    /*  61 */ {"G17 G40 G49 G80 G90|{first}{T}|{M6}|{S} M3{coolantDue}|G0 G58 G43 Z{SZ} H{N}|G0 {XY} {next} {C}"},
    /*  62 */ {"{first}G90|G94|G17|G0 G53 Z0|G0 X0 Y0{at00}|M5|{T}|{M6}|{S} M3{coolantDue}"},
    /*  63 */ {"G55|G92 X0 Y0 Z{shiftz}|{first}{T}{M6}|{S} M3|M62{coolantDue}|{start}"},
    /*  64 */ {"{first}TRANS Z{shiftz}|{T} D1|L06|{S} M3{coolantDue}|G0 Z{SZ}|G0 {FXY}"},
    /*  65 */ {"{first}G54|G17|G90|G61.1|{T}{M6}|{S} M3|G0 G43 Z{SZ} H{N}{coolantDue}|G0 X0 Y0|{C}|G0 {XY}|G0 Z{SZ}"},
    /*  66 */ {"{first}G17|G90|{T}{M6}|{S} M3|{dwell}|G0 Z{SZ}{coolantDue}|G0 {XY}|{C}"},
    /*  67 */ {"G17|G52|{first}{T}{M6}|{S} M3{coolantDue}|{C}|{start}"},
    /*  68 */ {"CYCL DEF 32.0 TOLERANZ|CYCL DEF 32.1 T0.1|{first}{T} {S}|M3{coolantDue}|{C}|L Z{SZ} FMAX|"
               "L {XY} FMAX"},
    /*  69 */ {"{blk99}{first}TOOL DEF {N} L0 R0|{T} {S}|L{M6}{coolantDue}|{C}|L Z{SZ} F MAX M03|L {XY} F MAX"},
    /*  70 */ {"{first}TOOL DEF {N} L0 R0|L R0{M6}|{T} {S}{coolantDue}|{C}|L Z{SZ} F5000 M03|L {XY} F5000"},
    /*  71 */ {"{blk99}{first}TOOL DEF {N} L0 R0|L R0{M6}|{T} {S}{coolantDue}|{C}|L Z{SZ} F5000 M03|L {XY} F5000"},
    /*  72 */ {"{first}{T}|{M6}|{S} M3|G54|TRANS Z1000|G00 Z{SZ}{coolantDue}|{C}|G00 G40 G90 {XY}"},
    /*  73 */ {"BLK FORM 0.1 Z X{minX} Y{minY} Z{minZ5}|BLK FORM 0.2 X{maxX} Y{maxY} Z{maxZ}|{first}{T} {S}|"
               "?changeCode:L{M6}|L Z{SZ} F MAX M03|L {XY} F MAX M13{coolantDone}"},
    /*  74 */ {"G0 X300 D0|G0 Z150 D0|{first}G19 {T} D1 M7|SPOS[1]=0|TRACYL({RD3})|G54|TRANS X{RR3}|DIAMOF|"
               "G0 G40 G90 G94 Z0 Y0 {S} M2=3{coolantDue}|{C}|G0 {ZY74}"},
    /*  75 */ {"G0 X300 D0|G0 Z150 D0|{first}G17 {T} D1 M7|SPOS[1]=0|DIAMOF|TRANSMIT|G54|"
               "G0 G40 G90 G94 Z5 {S} M2=3{coolantDue}|{C}|G0 {XY}"},
    /*  76 */ {"~%|G55|{start}|{first}{T}{M6}|G54|{S}{coolantDue}|?coolantAny:{C}"},
    /*  77 */ {"~;{name}|G90 G17|{first}{T}{M6}|?measuring:{measure}|?measuring:G79|?measuring:{g59}|"
               "{S} M3{coolantDue}|{start}"},
    /*  78 */ {kSetupInsertHead},
    /*  79 */ {"{start}|{firstBlockG17}|G68 P3|G0 {XY}|G0 Z{SZ}"},
    /*  80 */ {"M90|G75|G0 G90 Z{SZ}|G0 G40 G90 X0 Y0|G0 G40 G90 X1 Y1 C01|G0 {XY}|{first}{T}|M11|G0 {XY}|G0 Z{SZ}"},
    /*  81 */ {"{viastation}G17|G90|G75|G0 Z{-SZ}|G0 {XY}|{take:station}{toolName}|G97 {S}{coolantDue}"},
    /*  82 */ {"G71 //in mm|{first}{S}{coolantDue}|{start}"},
    /*  83 */ {"{first}Z_HOCH|G501|G90 G40 G17|HSCCFG(1,0.030,3,0.30)|FFWON|SOFT|{T}|{M6}|D1|M13 M46 M21|M3 {S}|"
               "{start}{coolantDue}|{C}"},
    /*  84 */ {"{viastation}G15 H01|G53 Z100. M5|{take:station}{T}{M6}|G90 G0 Z{SZ}|?startSet:G0 {SXY}|{S} M3"},
    /*  85 */ {"{first}G54|G17|G90|{T}{M6}|{S} M3|G0 G43 Z{SZ} H{N}{coolantDue}|G0 {XY}|{C}"},
    /*  86 */ {"{first}G17|G40 G50 G80 G90 G91.1|{T}{M6}|{S} M3|{start}{coolantDue}|{C}"},
    /*  87 */ {"{first}G90|{T}{M6}|{S}|G00 Z{SZ}|G00 {XY}{coolantDue}|{C}"},
    /*  88 */ {"{first}G90|G40|G17|G60 X0|{T}{M6}|{S} M3|M13|{start}{coolantDue}|{C}"},
    /*  89 */ {kSetupCycleModes},
    /*  90 */ {"{first}G90 G0 G17 G40|G49|{T}{M6}|{S} M03|G0 G43 Z{SZ} H{N}{coolantDue}|G0 {XY}|{C}"},
    /*  91 */ {"{radius}|{first}{T}{M6}|G17|G60 X0|G40|G90|G0{S} M3{coolantDue}|{C}|{dwell}|G0 Z{SZ}|"
               "?startSet:G0 {SXY}|M10|{axisDecl}"},
    /*  92 */ {"G17|{first}{T}{M6}|{S} M03|M8|G04 Q8|{start}{coolantDue}|?coolantAny:{C}"},
    /*  93 */ {"{blk99}{first}TOOL DEF {N} L0 R0|{T} {S}|L M06{coolantDue}|{C}|L Z{SZ} F MAX|L {XY} F MAX"},
    /*  94 */ {kSetupPlaneFirst},
    /*  95 */ {kSetupPlaneFirst},
    /*  96 */ {"G90 G21 G17|{first}{T}{M6}|{S} M03|{start}{coolantDue}"},
    /*  97 */ {"G17|G52|{first}{T}{M6}|G40 {S} M3{coolantDue}|{start}"},
    /*  98 */ {"{first}G90|{T}{M6}|G00 Z{SZ} {S}|G00 {XY}{coolantDue}|{C}"},
    /*  99 */ {"{blk99}{first}{T} {S}|M3{coolantDue}|{C}|L Z{SZ} FMAX|L {XY} FMAX"},
    /* 100 */ {nullptr},
};
// The dialects run from 0 to kNcGenericDialect inclusive, so the table needs one row more than
// that number: 101 rows for 0..100. The array is declared without a size, so its length is
// whatever the list holds, and a forgotten or doubled row stops the build here. Without this check
// a missing row 57 would leave 100 rows, hand dialect 57 the text of 58, shift all the later ones
// as well and let the lookup of 100 read past the end. Only the count is tested: two rows that
// changed places still pass.
static_assert(sizeof(kSetupRows) / sizeof(kSetupRows[0]) == kNcGenericDialect + 1);

}  // namespace

// Returns a reference into the constant table, so nothing is copied or allocated, the row stays
// valid for the whole run and the caller must not free it. The lookup has no error result: a
// number outside the table is answered with the generic row. The caller therefore has to expect a
// null Sequence, both for dialect 100 and for an unknown number, and must test it before reading
// the text. NcToolChangeRow treats an unknown number differently and answers with row 0, so the
// two lookups can return rows of different dialects for the same bad number.
const TNcSetupRow& NcSetupRow(int dialect) {
  // Both ends go to the generic row, not to the nearest one: -1 becomes 100 just as 101 does,
  // while 0 and 100 pass unchanged. Sending -1 to row 0 would write the tool call, spindle start
  // and start approach of a real dialect for a number that names none. The parameter is a copy, so
  // the caller's own dialect number stays as it was. The test has to come before the table is
  // indexed, since a negative or too large index would read outside the array.
  if (dialect < 0 || dialect > kNcGenericDialect) dialect = kNcGenericDialect;
  // The fallback above counts on the last row being the one without a sequence, and the
  // static_assert on the number of rows cannot see that. If rows 99 and 100 were exchanged, the
  // count would still be 101 but an unknown dialect would get the "L Z{SZ} FMAX" blocks of 99. The
  // check runs on each call, whatever dialect was asked for, so the first lookup in a debug build
  // reveals the mistake. It asks for a null pointer, so an empty string in that row would fail
  // too. With NDEBUG defined it disappears.
  assert(kSetupRows[kNcGenericDialect].Sequence == nullptr);
  // The index now lies within 0..100, whatever was passed in. Dialect 15 yields its own text,
  // while 8 and 10 yield two separate rows whose Sequence is the same shared constant. A change
  // made to such a constant therefore reaches each dialect that names it; to alter only one of
  // them, give its row a text of its own.
  return kSetupRows[dialect];
}
