// The tool-change sequences of the NC dialects, one row per dialect.
#include "machine/nc_dialect_tool_change.h"

#include <cassert>

#include "machine/nc_settings.h"

namespace {

// --- sequences several dialects share -------------------------------------------------

// Retract, tool call with its change code, spindle start, approach. A
// block never moves and stops the spindle at once: the control stops it
// before the move, in the work. Where M6 stops the spindle, M3 follows.
constexpr const char* kCallM3 = "G0 Z{SZ}|{take}{T}{M6}|{S} M3|G0{w}";
// For dialects 3 and 13. Neither a change code nor M3 is written, only the tool and its speed.
// {take} stands after the retract and before {T} and {S}, so that these two already speak of the
// new tool.
constexpr const char* kCallSpeed = "G0 Z{SZ}|{take}{T} {S}|G0{w}";
// Dialect 6 starts the spindle on the approach block itself. The speed is given with the call, but
// M3 has to wait for the block after the change code, because M6 may stop the spindle. Row 41 has
// the same order with a blank between tool and speed.
constexpr const char* kCallApproachM3 = "G0 Z{SZ}|{take}{T}{S}{M6}|G0{w} M3";
// For dialects 28 and 89, which also share their set-up sequence. The speed goes into the call
// block and M3 gets a block of its own behind the change code, so the spindle is started before
// the approach. G90 is stated again there, so the target is read as absolute.
constexpr const char* kCallG90 = "G0 Z{SZ}|{take}{T} {S}{M6}|M3|G0 G90{W*}";
// For dialects 53 and 97. The approach takes two blocks: first across to the target X/Y while the
// tool is still at the safe height, then the move with {w}. Joined into one block, the tool would
// come down on a slant across whatever lies between.
constexpr const char* kCallPositioned = "G0 Z{SZ}|{take}{T} {S}{M6}|M3|G0{XY}|G0{w}";
// Dialect 16 gets its coolant word only after the approach, as the last block. The speed stands
// alone without M3, as it does in the set-up row of this dialect; row 17 is the same sequence with
// M3 added.
constexpr const char* kCallCoolantAfter = "G0 Z{SZ}|{take}{T}|{S}|G0{w}|{C}";
// For dialects 33, 34 and 52. No approach is written here, and the tool is left at the safe
// height. Their rows therefore set ApproachAfter; a row that uses this text with the flag false
// would have no move to the target in its change.
constexpr const char* kCallCoolantFirst = "G00 Z{SZ}|{take}{T}{M6}|{C}|{S} M3";
// The first plunge after the change runs at feed 0.85.
constexpr const char* kFeedApproach =
    "G0 Z{SZ}|{take}{T}|{S}|?rotaryStart:G0 X{TX} Y{SY}|?rotaryActive:G0{TXY}|?!rotaryActive:G0 X{TX} Y{TY}|"
    "{atTXY}{feed85}G1{w}{F}";
// Only the station is taken over: these controls change tools by hand.
constexpr const char* kStationOnly = "{take:station}G00{w}";
// For dialects 70 and 71. The tool is defined before it is called, and the change block comes
// before {T}, in the same order as in their set-up rows. The moves run at a written F5000 instead
// of a rapid word, so the cutting feed has to be written again before the next cut; both rows set
// FeedReset.
constexpr const char* kDefinedCall = "L Z{SZ} F5000 M9|{take}TOOL DEF {N} L0 R0|L{M6}|{T} {S}|L{W*} F5000 M03|{C}";
// Dialect 68. FMAX holds only for the block it stands in, so each of the three moves has to carry
// it; a move without it would run at the programmed feed. X/Y is reached before the remaining
// words, and the coolant word follows the whole approach.
constexpr const char* kFmaxCall = "L Z{SZ} FMAX|{take}{T} {S}|M3|L{XY} FMAX|L{W*} FMAX|{C}";
// Dialect 99 differs from the sequence above only in the coolant, which is written between the
// spindle start and the two approach blocks, so it is already on when the tool comes down. The
// order retract, call, M3, X/Y, remaining words is the same.
constexpr const char* kFmaxCallCoolantFirst = "L Z{SZ} FMAX|{take}{T} {S}|M3|{C}{coolantDue}|L{XY} FMAX|L{W*} FMAX";
// The length-compensated change with a full X Y Z approach block; 27 splits
// the tool call from its change code when that code is M00.
constexpr const char* kLengthCompensated =
    "G0 Z{SZ}|M5|?coolant:M9|{take}G49{M6} {T}|G43 H{N} Z{SZ}|?coolant:{C}|{S} M3|G0{XYZ}";
// The two forms of the call exclude each other, so {take} runs exactly once on either path; a
// third form must keep that. G49 drops the old length offset before the change and G43 H{N} picks
// up the new one before the approach. With coolant on, the split form gives nine blocks and the
// joined one eight; without coolant it is seven against six.
constexpr const char* kLengthCompensatedSplit =
    "G0 Z{SZ}|M5|?coolant:M9|?splitCall:{take}G49{M6}|?splitCall:{T}|?!splitCall:{take}G49{M6} {T}|"
    "G43 H{N} Z{SZ}|?coolant:{C}|{S} M3|G0{XYZ}";
// Turn-mill: on the cylinder (incremental words) or on the face with polar
// interpolation.
constexpr const char* kTurnMill =
    "?cylinder:G0 X{SZ}|?!cylinder:G0 Z{SZ}|{take}M212|?cylinder:G50 W0. H0. U0.|?cylinder:G0 C0.|?!cylinder:G13.1|"
    "G28 U0.|G28 W0.|{T} {S} M203|?cylinder:G50 W0. H0. U-{RD}|?cylinder:G0 C0.|?cylinder:G0 X{SZ}|"
    "?!cylinder:G0 Z{SZ}|?!cylinder:G50 H0.|?!cylinder:G0 C0.|?!cylinder:G12.1|?!cylinder:M211";
// Dialect 74, work on the mantle, where X is the height: hence the retract on X. The old shift and
// transformation are cleared before the fixed positions X300 and Z150 are approached, as these
// would otherwise be read in the mantle's coordinates. TRACYL gets the diameter and TRANS X the
// radius: for a diameter of 80 that is 80 and 40, which puts X0 on the surface.
constexpr const char* kTracyl =
    "{take}G0 X{SZ}|DIAMON|TRANS|TRAFOOF|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|G19 {T} D1 M7|SPOS[1]=0|"
    "TRACYL({RD3})|G54|TRANS X{RR3}|DIAMOF|G0 G40 G90 G94 Z0 Y0 {S} M2=3|{C}|G0{w}";
// Dialect 75, work on the face, retracts on Z and selects G17 where the mantle form has G19.
// TRAFOOF has to come before the moves to X300 and Z150, and TRANSMIT only after the tool call and
// SPOS[1]=0, so that the change runs in plain turning coordinates. No shift by the radius is
// needed here, as the height is Z.
constexpr const char* kTransmit =
    "{take}G0 Z{SZ}|TRAFOOF|TRANS|DIAMON|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|G17 {T} D1 M7|SPOS[1]=0|"
    "DIAMOF|TRANSMIT|G54|G0 G40 G90 G94 Z5 {S} M2=3|{C}|G0{w}";
// Dialect 40 wraps the work of each tool in a condition. {toolUse} opens it, in the set-up for the
// first tool, so a change first closes the old one with EndIf and then opens the next. Leaving out
// either would unbalance the nesting. The IF around "Xcall $laenge" is complete in itself.
constexpr const char* kMacroLanguage =
    "G0 Z{SZ}|?coolant:M9|Xcall $kontroll|EndIf|{toolUse}|{take}{T}{M6}|{S} M3|{macroVars}|"
    "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))|  Xcall $laenge|ENDIF|SH|G0{XY}|G0{w}";
// Dialect 20. Spindle and coolant are stopped in blocks of their own after the retract. With the
// rotary axis on, the tool goes to X0 Y0 before {axisDecl} writes the axis shift, and only then to
// the target, first X/Y and then {w}.
constexpr const char* kMillTurnRamp =
    "G0 Z{SZ}|M05|M09|{take}{Npre}{T}{M6}|{S} M03|{dwell}|?rotaryOn:G0 X0 Y0|{axisDecl}|G0{XY}|G0{w}|{C}";
// Dialect 39. The retract is left out when the tool already stands at the safe height. After the
// change B and C are turned to 0, C together with the start position if there is one: "G0 X10 Y20
// C0" for a start at 10/20, otherwise "G0 C0". {atSXY} notes that position, and the last move is
// written only if it still has words.
constexpr const char* kFiveAxis =
    "?offSZ:G0 Z{SZ}|M05|M09|{take}{Npre}{T}{M6}|M114|{S} M03|{dwell}|G0 Z{SZ} B0|"
    "?startSet:G0 X{SX} Y{SY} C0{atSXY}|?!startSet:G0 C0|?w:G0{wXY}|{C}";
// Dialect 55. The X0 Y0 move and the axis shift hang on separate conditions, so either can appear
// without the other. The set-up row of this dialect makes its axis shift conditional as well. X/Y
// is again reached before {w}.
constexpr const char* kIndexed =
    "G0 Z{SZ}|M05|M09|{take}{T}{M6}|{S} M03|?rotaryOn:G0 X0 Y0|?axisDecl55:{axisDecl}|G0{XY}|G0{w}|{C}";
// Dialect 59. M11 is written before the tool call and M10 as the very last block, so the change,
// the axis shift and the approach all run between the two. {at00} records X0 Y0 as the last
// position, because the moves behind it are worked out from where the tool really stands.
constexpr const char* kClamped =
    "G0 Z{SZ}|G115|M05|M09|M11|{take}{T}{M6}|G0{S} M3|{dwell}|?rotaryOn:G0 X0 Y0{at00}|{axisDecl}|G0{XY}|G0{w}|"
    "{C}|M10";
// Dialect 91. Up to three optional X/Y moves occur: to the park position, the start position and
// X0 Y0. Each is paired with its own {at...} piece under the same condition, so the noted position
// follows only moves that were written. M10 comes after the start position here, and the modes
// G17, G60, G40 and G90 are stated again as in the set-up.
constexpr const char* kClampedAtEnd =
    "G0 Z{SZ}|?parkSet:G0 X{EX} Y{EY}{atEXY}|G115|M05|M09|M11|{take}{T}{M6}|G17|G60 X0|G40|G90|G0{S} M3|{C}|{dwell}|"
    "?startSet:G0 X{SX} Y{SY}{atSXY}|M10|G0 Z{SZ}|?rotaryOn:G0 X0 Y0{at00}|{axisDecl}|G0{wXY}";
// The length offset of the new tool is active before its first move down;
// G30 is itself the rapid return, so no G00 stands beside it. The return
// leaves the tool at the top in incremental mode: nothing moves before G90.
constexpr const char* kReturnG30 =
    "G91 G30Z0|?coolant:M09|G30X0Y0|M05|M01|{take}{T}{M6}|G90 G54|G43 H{N2} Z{SZ}|"
    "G00{XYZ} {S} M03|?coolant:{C}";
// Dialect 61. G91 with Z0 makes the reference return start from the present height without an
// extra move, and it stays in force afterwards. The G90 in the block after the change must
// therefore stay ahead of the approach, or Z{SZ} would be read as a distance. That block also
// cancels the old length offset before G43 sets the new one.
constexpr const char* kReturnG28 =
    "G0 Z{SZ}|M9|G00 G28 G91 Z0|{take}{M6}|G40 G49 G80 G90|{S} M3|{C}|G00 G58 G43 H{N} {next} {C}";

// Every dialect with a Z axis lifts the tool to the safe height before it
// is called: the change is reached from the last cut, in the work (35, the
// Siemens 8M subprogram, too).
// Dialects 25, 45 and 81 count Z positive into the work: their retract
// goes to the negated safe Z ({-SZ}), as their point words do.
// Most sequences follow the G-code pattern: retract, call, spindle, approach.
// Rows are in dialect order; 23 and 36 write no tool-change blocks.
const TNcToolChangeRow kToolChangeRows[kNcGenericDialect + 1] = {
    // GCode  Sequence                                                                ApproachAfter  FeedReset
    {true, kCallM3, false, false},                                                                            // 0
    {true, "G00 Z{SZ}|{take}{T} G17{S}{M6}|G00 G40 G90{W*}", false, true},                                    // 1
    {true, kFeedApproach, false, false},                                                                      // 2
    {true, kCallSpeed, false, false},                                                                         // 3
    {false, "R Z10.|M05|G49 R|{take}{T} M06|G48 R|M03{S} R{w}", false, false},                                // 4
    {true, "?comp:G40{compOff}|G0 Z{SZ}|{take}{T}{M6}|{S} M3|{dwellDialect}|G0{w}", false, false},            // 5
    {true, kCallApproachM3, false, false},                                                                    // 6
    {true, "G0 Z{SZ}|{take}{T}{M6}|{cycleCall}|{S} M3|?rotaryStart:G0 Y{SY}|G0{XY}|G0{w}", false, false},    // 7
    {true, "G0 Z{SZ}|{take}{T}{S} M3|G0{w}", false, false},                                                   // 8
    {false, "?farOffSZ:FASTABS Z{SZ}{atSZ}|{take}{T}|{S}|FASTABS{XYZ:xy}|FASTABS{XYZ:z}", false, true},       // 9
    {true, "G0 Z{SZ}|?notFirstMove:{M6}|{firstMoveDone}{take}{T}{S} M3|G0{w}", false, false},                 // 10
    {true, "G0 Y{SZ}|{take}{T} {S}{M6}|M3|G0{w}", false, false},                                              // 11
    {false, "?!comp:G0 Z{SZ}|?comp:G0 G40 Z{SZ}{compOff}|?coolant:M37|M5 S0|h0|G79 Z0|{take}{T}{M6}|h{N}|"
            "M3 {S}|{C}|G0{w}", false, false},                                                                // 12
    {true, kCallSpeed, false, false},                                                                         // 13
    {true, "G0 Z{SZ}|{take}{T} L31|M3 {S}|G0{w}", false, false},                                              // 14
    {true, kCallM3, false, false},                                                                            // 15
    {true, kCallCoolantAfter, false, false},                                                                  // 16
    {true, "G0 Z{SZ}|{take}{T}|{S} M3|G0{w}|{C}", false, false},                                              // 17
    {true, "G0 Z{SZ}|{take}{T}|{M6}|G43|G0{w}|{S} M3", false, false},                                         // 18
    {true, "G0 Z{SZ}|{M6} {T}|{take}{M6} {T}|M101 {T}{compOn}|G56|{S}|G0{w}", false, false},                  // 19
    {true, kMillTurnRamp, false, true},                                                                       // 20
    {true, "G0 Z{SZ}|{take}{T}{M6}|{C}|{S} M3", true, false},                                                 // 21
    {false, "L Z{SZ} R FMAX M|{take}{T} {S}|L R F{M6}|L{W*} R FMAX M", false, true},                          // 22
    {false, nullptr, false, false},                                                                           // 23
    {true, kLengthCompensated, false, false},                                                                 // 24
    {true, "{take:speed}|?station1000:{take}G00 Z{-SZ}|?station1000:{toolName}|?station1000:G97 {S}|"
           "?station1000:{C}|G0{w}", false, false},                                                           // 25
    {true, "G0 Z{SZ} G49 M9|{take}{T}{M6}|G43H{N}|{S} M3|G0{w} {C}", false, true},                            // 26
    {true, kLengthCompensatedSplit, false, false},                                                            // 27
    {true, kCallG90, false, false},                                                                           // 28
    {false, kStationOnly, false, false},                                                                      // 29
    {false, kStationOnly, false, false},                                                                      // 30
    {false, "{take:station}|?circle:HCI{circleOff}|MOV{w}", false, false},                                    // 31
    {false, kTurnMill, true, false},                                                                          // 32
    {true, kCallCoolantFirst, true, false},                                                                   // 33
    {true, kCallCoolantFirst, true, false},                                                                   // 34
    {true, "G0 Z{SZ}|{take}{T}{M6}|{C}|{S}", true, false},                                                    // 35
    {false, nullptr, false, false},                                                                           // 36
    {true, "G0 Z{SZ}|M5|{take}{T}{M6}|{S} M3|G0{w}", false, false},                                           // 37
    {false, "M21M24|G0{w}", false, false},                                                                    // 38
    {true, kFiveAxis, false, true},                                                                           // 39
    {false, kMacroLanguage, false, false},                                                                    // 40
    {true, "G0 Z{SZ}|{take}{T} {S}{M6}|G0{w} M3", false, false},                                              // 41
    {true, kReturnG30, false, false},                                                                         // 42
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T}{M6}|M3 {S}|H{N} Z{SZ}|E1 G0{XYZ}|?coolant:{C}", false, false},     // 43
    {false, "{ptp}", false, false},                                                                           // 44
    {true, "G00 Z{-SZ}|{take:coolantKept}G00 {T}|{S}", true, false},                                          // 45
    {true, "G0 Z{SZ}|{take}{T} {S} M3|G0{w}", false, false},                                                  // 46
    {false, "L Z{SZ} R FMAX M|{take}TOOL DEF {N} L0 R0|{T} {S}|L R F{M6}|L{W*} R FMAX M03", false, true},     // 47
    {true, "M10 O6.0|M10 O2.0|G0 Z{SZ}|{take}M06 {T}|M25 {S}|M10 O6.1|M10 O2.1|G0{w}", false, false},         // 48
    {true, "G0 Z{SZ}|{take}{T}|{M6}|{S} M3|G0{w}", false, false},                                             // 49
    {true, "G0 Z{SZ}|{take}{T}|{M6}|{S} M3|G0{XY}|G0{w}", false, false},                                      // 50
    {true, "G00 Z{SZ}|S0|{take}{T}{M6}|{C}|{S} M3", true, false},                                             // 51
    {true, kCallCoolantFirst, true, false},                                                                   // 52
    {true, kCallPositioned, false, false},                                                                    // 53
    {false, "L Z{SZ} R FMAX M|{take}{T} {S}|L{W*} R FMAX M03", false, true},                                  // 54
    {true, kIndexed, false, true},                                                                            // 55
    {true, "G0 Z{SZ}|M9|{take}{T}{M6}|{S} M3|G0{w}|{C}", false, true},                                        // 56
    {true, "G0 Z{SZ}|{Coff}|{take}{T}{M6}|{S} M3|G0{w}|{C}", false, true},                                    // 57
    {true, "G0 Z{SZ}|{take}{T} {S}{M6}|G0{w} M3|{C}", false, false},                                          // 58
    {true, kClamped, false, true},                                                                            // 59
    {true, "G0 Z{SZ}|{take}{S}{M6}|M3|G0 G90{W*}|{C}", false, false},                                         // 60
    {true, kReturnG28, false, true},                                                                          // 61
    {true, "G0 G53 Z0|?coolant:M9|G0 X0 Y0{at00}|M5|{take}{T}|{M6}|{S} M3|G0{w}|{C}", false, true},           // 62
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T}{M6}|{S} M3|G0{XY}|G0{w}|{C}|M62", false, true},                    // 63
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T} D1|L06|{S} M3|G0{XY}|G0{w}|{C}", false, true},                     // 64
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T}{M6}|{S} M3|G0 X0 Y0|G43 Z3 H{N}|{C}|G0{XY}|G0{w}", false, true},   // 65
    {true, "G0 Z{SZ}|{take}{T}{M6}|G0{S} M3|{dwell}|?rotaryOn:G0 X0 Y0{at00}|G0{XY}|G0{w}|{C}", false, true}, // 66
    {true, "G0 Z{SZ}|M5|{take}{T}{M6}|{S} M3|G0{XY}|G0{w}|{C}", false, true},                                 // 67
    {false, kFmaxCall, false, true},                                                                          // 68
    {false, "L Z{SZ} F MAX|{take}TOOL DEF {N} L0 R0|{T} {S}|L{M6}|L{W*} F MAX M03|{C}", false, true},         // 69
    {false, kDefinedCall, false, true},                                                                       // 70
    {false, kDefinedCall, false, true},                                                                       // 71
    {true, "M9|G00 Z{SZ}|S0|{take}{T}|{M6}|{C}|{S} M3|G00{w}", false, false},                                 // 72
    {false, "L Z{SZ} F MAX|{take}{T} {S}|?m6:L{M6}|L{XY} M13|L{W*} F MAX M03{coolantDone}", false, true},     // 73
    {false, kTracyl, false, false},                                                                           // 74
    {false, kTransmit, false, false},                                                                         // 75
    {true, "?coolant:M9|G0 Z{SZ}|{take}{T}{M6}|{S}|G0{w}|?coolant:{C}", false, false},                        // 76
    {true, "?coolant:M9|G0 Z{SZ}|{take}{T}{M6}|{measuring}|{S} M3|?rotaryStart:G0 Y{SY}|G0{XY}|G0{w}",
     false, false},                                                                                           // 77
    {true, kFeedApproach, false, false},                                                                      // 78
    {true, "G0 Z{SZ}|G67 P3|{take}{T} {S}|G68 P3|G0{w}", false, false},                                       // 79
    {true, "G0 Z{SZ}|M21|{take}{T}|M11|G0{w}", false, false},                                                 // 80
    {true, "?comp:G40{compOff}|G00 Z{-SZ}|{take}{toolName}|G97 {S}|{C}|G0{w}", false, false},                 // 81
    {true, "G00 Z{SZ}|{take}{S}|{C}|G0{w}", false, false},                                                    // 82
    {true, "?coolant:M9|G0 Z{SZ}|M20|{take}{T}|{M6}|D1|M46 M21|M3 {S}|G0{w}|?coolant:{C}", false, false},     // 83
    {true, "G0 G53 Z100.|M5|{take:coolantKept}{T}{M6}|{S} M3|?startSet:G90 G0 X{SX} Y{SY} Z{SZ}{atSXY}|"
           "?!startSet:G90 G0 Z{SZ}|G0{wXY}", false, false},                                                   // 84
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T}{M6}|{S} M3|G0{XY}|G43 Z3 H{N}|{C}|G0{w}", false, true},            // 85
    {true, "G0 Z{SZ}|?coolant:M9|{take}{T}{M6}|{S} M3|{C}|G0{w}", false, true},                               // 86
    {true, "G00 Z{SZ}{Hold}|?coolant:M9|{take}{T}{M6}|{S}|{C}|G00{w}", false, true},                          // 87
    {true, "G0 Z{SZ}|M9|{take}{T}{M6}|{S} M3|M13|?rotaryOn:G0 X0 Y0|G0{XY}|G0{w}|{C}", false, true},          // 88
    {true, kCallG90, false, false},                                                                           // 89
    {true, "G0 Z{SZ}|M05|M09|G91 G28 Z0.|G49|{take}{T}{M6}|{S} M03|G0 G43 G90 Z{SZ} H{N}|G0{W*}", false, false}, // 90
    {true, kClampedAtEnd, false, true},                                                                       // 91
    {true, "G0 Z{SZ}|?coolant:M22|M05|G04 Q9|{take}{T}{M6}|{S} M03|G04 Q8|G0{w}|?coolant:{C}", false, false}, // 92
    {false, "{take}TOOL DEF {N} L0 R0|{T} {S}|L M06|{C}", true, true},                                        // 93
    {true, kCallM3, false, false},                                                                            // 94
    {true, kCallM3, false, false},                                                                            // 95
    {true, kCallM3, false, false},                                                                            // 96
    {true, kCallPositioned, false, false},                                                                    // 97
    {true, "?coolant:M9|G00 Z{SZ}|{take}{T}{M6}|G00 Z{SZ} {S}|{C}|G00{w}", false, true},                      // 98
    {false, kFmaxCallCoolantFirst, false, true},                                                              // 99
    {true, kCallM3, false, false},                                                                            // 100
};

}  // namespace

// Gives the row by reference into the constant table, valid for the whole run. Sequence can be
// null even for a known dialect (23 and 36), so the caller has to test it. The row says more than
// the text: ApproachAfter is set on just those rows whose sequence holds no move to the target
// because it has to follow.
const TNcToolChangeRow& NcToolChangeRow(int dialect) {
  // An unknown number, such as -1 or 101, gets row 0, the plain retract, call, M3 and approach.
  // Row 100 holds the same four values, so the generic dialect and the fallback change tools
  // alike. A null row here would lose the tool change altogether.
  if (dialect < 0 || dialect > kNcGenericDialect) dialect = 0;
  // After the correction above this holds for any input. It is there for later edits: whoever
  // changes the fallback to a value outside the table is stopped here in a debug build. With
  // NDEBUG it vanishes, so the correction itself has to stay.
  assert(dialect >= 0 && dialect <= kNcGenericDialect);
  // The index is the dialect number itself, so the rows must stay in order: 70 and 71 return two
  // separate rows that point to the same text, and their flags can be changed independently.
  return kToolChangeRows[dialect];
}
