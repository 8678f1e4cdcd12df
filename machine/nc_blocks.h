// NC block output and number formats: every line of an NC program goes
// through WriteNcBlock, which numbers it as the dialect and the numbering
// mode require, appends the dialect's line end and collects it in the run's
// 5000-byte buffer. Around it: the per-dialect number format of the run
// (the texts from nc_numbers.h), rounding to the output resolution, the
// axis words with the rotary substitution, the modal point words and the
// angle words; and the canonical calls of the moves: rapids with the tool
// changes written at them, feed moves with the tool life, the moves
// between cuts and the arcs.
//
// All operations work on the run's state; what differs between dialects
// is the row of st.Dialect in the word table (nc_dialect_words.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <cmath>

#include "machine/nc_numbers.h"
#include "machine/nc_sequences.h"
#include "machine/nc_writer_state.h"

// First block number and highest block number of a dialect.
int32_t GetNcBlockNumberStart(int dialect);
int32_t GetNcBlockNumberLimit(int dialect);

void WriteNcBlock(TNcWriterState& st, std::string_view text);
// The block of head followed by rest, as WriteNcBlock writes the two joined.
void WriteNcBlockOfParts(TNcWriterState& st, std::string_view head, std::string_view rest);
// The spindle stop block the guard asks for (nothing when stop is empty),
// written past the guard.
void WriteNcGuardSpindleStop(TNcWriterState& st, std::string_view stop);
void AppendNcText(TNcWriterState& st, const std::string& text);
void AppendNcBytes(TNcWriterState& st, const char* text, size_t size);
// Writes the buffered bytes. A short write sets WriteFailed for the rest of
// the run; after that nothing more is written (the file would have a gap).
void FlushNcBuffer(TNcWriterState& st);
std::string GetBlockNumberPrefix(TNcWriterState& st);
std::string GetNcLineEnd(const TNcWriterState& st);

// The number texts of nc_numbers.h in the run's form.
std::string FormatNcNumber(const TNcWriterState& st, float value);
double NcNumberScale(const TNcWriterState& st);
void AddNcNumber(const TNcWriterState& st, float value, TNcText& out);
std::string FormatZeroPaddedInteger(int16_t n, int16_t width);
void RoundToNcResolution(const TNcWriterState& st, float& value);
// The same as a value (for the fields of packed records).
float RoundedToNcResolution(const TNcWriterState& st, float value);
// x and y rounded as RoundToNcResolution does, the dialect's step looked up once.
void RoundXYToNcResolution(const TNcWriterState& st, float& x, float& y);
std::string FormatXWord(const TNcWriterState& st, float x);
std::string FormatYWord(const TNcWriterState& st, float y);
// " X.. Y.." of a point, x and y rounded in place; they become the last X and Y.
std::string FormatXYWords(TNcWriterState& st, TVectorRecord& point);
// The modal X, Y, Z words of a target point (x, y rounded in place); updates
// LastPos. At most 40 characters.
std::string FormatPointWords(TNcWriterState& st, TVectorRecord& point);
// The same words appended to t (cut to 40 characters of their own).
void AddPointWords(TNcWriterState& st, TVectorRecord& point, TNcText& t);
// A, B, C words of an angle record (radians), dialect 39 only.
std::string FormatAngleWords(TNcWriterState& st, const TVectorRecord& point);
std::string FormatToolOffsetWord(int32_t n);
// The direct road of the commonest record, a line point that only moves in
// X and Y: its words are formatted straight into the output buffer. What a
// run's dialect allows is looked up once, before the record loop.
struct TNcLineRoad {
  bool On = false;
  uint8_t Form = 0;       // the number form (TNcNumberForm)
  int8_t XSign = 1, YSign = 1;
  // The short words of the block, each held in a fixed field so that it is
  // copied whole and the size added: the opening of the linear block
  // ("G1"), the axis letter words, the suffix of a number without a point
  // and the line end.
  char Opening[16] = {};
  char XWord[8] = {};
  char YWord[8] = {};
  char WholeSuffix[8] = {};
  char LineEnd[8] = {};
  uint8_t OpeningSize = 0, XWordSize = 0, YWordSize = 0, WholeSuffixSize = 0, LineEndSize = 0;
};
// Fills the road for st's dialect from its word row and the opening of its
// linear block; road.On stays false where the row needs the general way.
void PrepareNcLineRoadWords(const TNcWriterState& st, std::string_view opening, TNcLineRoad& road);
// Writes the line point (x, y) at the cut depth as the general way of the
// record loop would: rounding, the same-point skip, the path length, the
// modal words and the block. False, with nothing changed, for any point the
// road does not cover (a depth change, a due feed, spindle or coolant word,
// a numbered block, a number too wide for its field): the caller then takes
// the general way. Tool life is the caller's.
bool WriteNcLinePoint(TNcWriterState& st, const TNcLineRoad& road, float x, float y);

// The run's tool, spindle, feed and coolant words, their texts from
// nc_words, with what a word does to the run: a tool word numbers the next
// tool block and starts the tool's path length anew (a nameless tool called
// by name is told once), a spindle word holds the speed to what the word
// can say (a speed cut to 127 is told once), a coolant word is no longer
// due. The tool call of controls that may call tools by name (tool-change
// code 2 of the record) is "G00 C" and the name, else the tool word.
std::string GetToolChangeCode(const TNcWriterState& st);
std::string FormatToolWord(TNcWriterState& st);
std::string FormatNextToolWord(TNcWriterState& st);
std::string FormatToolCallOrName(TNcWriterState& st);
std::string FormatSpindleWord(TNcWriterState& st);
std::string FormatFeedWord(const TNcWriterState& st);
std::string GetCoolantWord(TNcWriterState& st);
std::string FormatCoolantCodes(const TNcWriterState& st, bool on);

// Writes a dialect sequence (nc_sequences.h) with the run's common pieces
// and conditions: each block through WriteNcBlock, a raw one with the line
// end and a bare one as it is, both without a number.
void WriteNcSequence(TNcWriterState& st, std::string_view sequence, std::initializer_list<TNcPiece> pieces = {},
                     std::initializer_list<TNcCondition> conditions = {});
// The standing rule of every tool change: the new tool and speed are taken
// over before the first tool or spindle word, and the coolant word is due.
void TakeNewTool(TNcWriterState& st);

// The small blocks of a tool change and of the set-up, their texts from
// nc_words: the dialect's dwell (none when its time is 0), the pause for the
// spindle to reach the last speed written, the rotary axis declaration
// (when a rotary diameter is set), the condition of the next tool use (one
// count up), the macro variables of the current tool (when it is the tool
// just called) and the cycle call with the machine's cycle feed.
void WriteNcDialectDwell(TNcWriterState& st);
void WriteNcSpindleRampDwell(TNcWriterState& st);
void WriteNcRotaryAxisDeclaration(TNcWriterState& st);
void WriteNcToolUseCondition(TNcWriterState& st);
void WriteNcToolMacroVariables(TNcWriterState& st);
void WriteNcCycleCall(TNcWriterState& st);

// The Esc check of the record loop: true when the user confirms the stop.
bool CheckNcEscapeAbort();

// --- rapid moves and the tool changes written at them ------------------------------------
// The rapid (positioning) moves of the NC program writer. A rapid move is
// also the place where a change of the path's tool is written: when the
// path's tool differs from the tool last called, the dialect's tool-change
// sequence replaces the plain rapid block.

// Writes one rapid move to the target whose axis words (each beginning with
// a blank, already formed against LastPos) are approachWords; may be empty.
// Uses st.TargetPos for the sequences that position in X/Y themselves.
void WriteRapidMove(TNcWriterState& st, const std::string& approachWords);

// The plain rapid block of the dialect for the words w, with the blocks some
// dialects write before it (G40, HCI, the retract of dialects 40 and 55 ...).
void WritePlainRapidBlock(TNcWriterState& st, const std::string& w);

// Writes a rapid or index form of machine/nc_dialect_rapids.h with the axis
// words w.
void WriteNcRapidSequence(TNcWriterState& st, const char* sequence, const std::string& w);

// Writes the dialect's tool-change sequence for the change from
// st.LastToolStation to st.ToolStation, ending with (or replacing) the
// approach to st.TargetPos whose axis words are approachWords. Returns false
// and writes nothing for the dialects that have no sequence (23 and 36).
bool WriteToolChangeSequence(TNcWriterState& st, const std::string& approachWords);

// --- feed moves and tool life ------------------------------------------------------------
// The feed (cutting) moves of the NC program writer and the tool-life
// bookkeeping: path length per tool and the change to a sister tool when
// a tool's life is used up.

// Forms the axis words of a move to target (dialect 39 adds the angle words
// of angles) and writes its feed block with the given feed (m/min).
void WriteFeedMove(TNcWriterState& st, const TVectorRecord& target,
                   const TVectorRecord& angles, float feed);
// Writes the blocks of one feed move: spindle, feed and coolant words where
// due and the dialect's linear block. Empty words write nothing.
void WriteFeedBlock(TNcWriterState& st, std::string_view words, float feed);
// Adds the distance from LastPos to point to the tool's path length.
void AddPathLength(TNcWriterState& st, const TVectorRecord& point);
// Takes the sister tool when the path length reached the tool life.
void CheckToolLife(TNcWriterState& st);
// Looks up once for a run what the direct road of a line point may cover in
// st's dialect: a plain linear block without angle words, head changes or
// the circle mode, and no fixture or indexed-axis shifts.
void PrepareNcLineRoad(const TNcWriterState& st, TNcLineRoad& road);

// --- moves between cuts ------------------------------------------------------------------
// The moves of the NC writer between cuts: up to the clearance level,
// across to the next contour start (with the dialect's radius compensation
// or angle words) and down to the cutting depth; and the turn of the rotary
// axis to an index angle.

// Brings the tool to the pending contour start (NeedApproach) or continues
// after 3D points (After3DPoint), then plunges to depth when it is deeper.
void WriteApproachMove(TNcWriterState& st, float depth);
// The rapid Z move to the clearance level; nothing when already there.
void WriteClearanceMove(TNcWriterState& st);
// The block that turns the rotary axis to the index angle in record.x.
void WriteAxisIndexMove(TNcWriterState& st, const TVectorRecord& record);

// --- arcs --------------------------------------------------------------------------------
// Circular arcs of the tool path in the form of the run's dialect: G2/G3
// with centre words, the controllers' own circle forms and the two-block
// conversational form. The arc runs from LastPos to the end point around
// the centre of the pending type-19 record, at the current depth.

// Writes one arc, its turn by IsArcCentreCounterClockwise. The end point is
// rounded to the dialect's arc resolution and stored back into end.
void WriteNcArc(TNcWriterState& st, const TVectorRecord& centre, TVectorRecord& end, float feed);

// The length of the arc from (startX, startY) to end around centre; an arc
// whose end is its start is a full circle.
float ComputeArcLength(const TVectorRecord& centre, float startX, float startY,
                       const TVectorRecord& end, bool ccw);
// The point of the arc at half its sweep.
TVectorRecord ComputeArcMidPoint(const TVectorRecord& centre, float startX, float startY,
                                 const TVectorRecord& end, bool ccw);
// An arc centre (19) waits for the point that ends its arc, a line or 3D
// point (10, 12), which takes it. Besides those a contour start (11, 27) or
// an arc from the current point (13) ends it unused, and a new centre takes
// its place; every other record (tool headers, feeds, layer and Z-correction
// records) moves no tool and leaves it waiting. The machine run and the NC
// writer, and the job scans of both, keep this one rule.
bool EndsPendingArcCentre(uint8_t type);

// Widens an XY extent by the points where the arc (as ComputeArcLength
// takes it) reaches beyond its ends: where it points along an axis.
void WidenExtentByArc(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw,
                      float& minX, float& minY, float& maxX, float& maxY);
void RoundArcCoordinate(const TNcWriterState& st, float& v);
// " X"/" Y" words of the arc end (rounded in place) that changed.
void FormatArcEndWords(TNcWriterState& st, TVectorRecord& end, std::string& text);
