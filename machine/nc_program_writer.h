// The NC program writer: one run turns a collected path file (tool headers,
// contour starts, line points, 3D points, arc centres, index and insert
// markers) into an NC program of one controller dialect. The run owns one
// TNcWriterState, which only this writer (its job scan, head, record loop
// and end) and the block writer (machine/nc_blocks.h: blocks, words, moves
// and arcs) read and change. The input is streamed in blocks of 5000
// records and the output through the 5000-byte buffer, so memory stays flat
// whatever the size of the job.
#pragma once

#include <cstdint>
#include <string>

#include "machine/nc_blocks.h"
#include "machine/nc_writer_state.h"
#include "machine/nc_dialect.h"

// Message numbers of the run.
constexpr int16_t kMsgNcQuestion12a = 1247;
constexpr int16_t kMsgNcQuestion12b = 1248;
constexpr int16_t kMsgNcQuestion31 = 2432;

// Scratch files of the run: the arc-fitted copy and the turned or prepared copy.
extern const char* const kNcArcFittedName;   // "VekAR2.TMP"
extern const char* const kNcPreparedName;    // "VekAR3.TMP"

// Writes the whole program through a whole-file save: the output file is
// the old one until the new program is whole. A failure is told once, with
// the file's name, and set in the error code; the old file stays. A write
// failure writes no program end; an aborted run (Esc) still writes it.
// True when the output file is the new program. The caller's
// input file is never changed: every pre-pass works on a scratch copy.
bool WriteNcProgram(const std::string& inputFile, const std::string& outputFile,
                    const std::string& programName, uint8_t dialect, uint8_t autoMode);

// The steps of a run, for the writer and its tests.
// Sets up the state of a run (block 14 already in st.Machine): rotary axis,
// numbering, dialect entry values and the initial flags.
void InitNcWriterState(TNcWriterState& st);
// After the tool changer question: RotaryIncremental (dialect 32 with the
// rotary axis) and, for the integrated changers, bit 5 (incremental rotary
// output) or bit 4 in place of bits 4-7.
void SetUpToolChangerBits(TNcWriterState& st);
// Reads the input (arc-fitted already where the run fits arcs) and writes
// every move; returns true when the user stopped the run with Esc. An input
// that cannot be read whole sets ReadFailed (the read's failure told).
bool RunNcRecordLoop(TNcWriterState& st);
// The record loop's own state: the centre of a pending arc and the direct
// road of line points (off unless the loop prepared it).
struct TNcLoopState {
  bool arcPending = false;
  TVectorRecord centre = {};
  TNcLineRoad road;
};
// Handles one input record of the loop.
void HandleNcRecord(TNcWriterState& st, TNcLoopState& loop, const TVectorRecord& record);
// Replaces the input by an arc-fitted scratch copy when the dialect and the
// arc tolerance (block 0) allow it. False when a step could not read or
// write its file whole (told by the checked file wrappers).
bool FitArcsForOutput(TNcWriterState& st);
// After the loop: the program end and the last flush, unless writing failed
// (WriteFailed, also after the last flush; the run tells it once with the
// file's name and keeps the old file).
void FinishNcProgram(TNcWriterState& st);
void ApplyDepthOffset(const TNcWriterState& st, float& depth);
void ApplyFixtureOffset(const TNcWriterState& st, float& x, float& y);
void ShiftIndexAxisY(const TNcWriterState& st, TVectorRecord& record);
void WriteDinInsertFile(TNcWriterState& st, bool start);
bool IsAtContourStart(const TNcWriterState& st, const TVectorRecord& record);

// --- the job scan ------------------------------------------------------------------------
// The scan of a job before its NC program is written: extents, the tool
// table of the job, the values of the first tool and the first contour start.

// Reads st.InputFileName once and fills ToolTable (200 entries), ToolCount,
// ExtentMin/ExtentMax, ApproachDepth, FirstToolClearance, FirstToolSpeed,
// FirstToolStation, FirstToolName, FirstContourStart and ZCorrection.
// A file that cannot be read leaves the start values (extent 10000..-10000).
void ScanNcJob(TNcWriterState& st);

// --- pieces of the head, the end and the record loop -------------------------------------
// Pieces shared by the program header, the program end and the record loop
// of the NC writer: user insert files, the quoted dialect name, the tool
// list and rotary diameter comments, the user note lines and the workpiece
// path lines.

// Message of the rotary diameter comment.
constexpr int16_t kMsgNcRotaryDiameter = 222;

// Copies a text file into the program, one numbered block per line. A
// missing or unreadable file writes nothing.
void CopyInsertFile(TNcWriterState& st, const std::string& fileName);
// The first tool block of the head: the first tool and its speed become
// the current ones, then the block tool word + a + spindle word + b; the
// coolant word is due with the first feed block.
void WriteFirstToolBlock(TNcWriterState& st, const std::string& a, const std::string& b);
// "X.. Y.." of the first rapid: the start position when both coordinates
// are set (the last position keeps its value, so the next move writes both
// words), else the first contour start, which becomes the last position
// (rounded to the output resolution). An unset start position is never a
// coordinate.
std::string FormatStartPositionXY(TNcWriterState& st);
// The rapid to the start position; with withZ the tool first goes up to
// the safe height ("G0 Z"), since nobody knows where it stands when the
// program starts.
void WriteStartPosition(TNcWriterState& st, bool withZ);
// WriteStartPosition without the safe-height block.
void WriteStartPositionXY(TNcWriterState& st);
// The current dialect's name in double quotes followed by two blanks.
std::string FormatDialectNameQuoted(const TNcWriterState& st);
// One comment line prefix + tool description + suffix per tool of the run,
// numbered blocks or raw lines; the guard keeps the comment marks out of the
// description (a tool name with parentheses).
void WriteToolListComments(TNcWriterState& st, const std::string& prefix,
                           const std::string& suffix, bool numbered,
                           TNcCommentGuard guard = kNcGuardNone);
// Raw comment line with the rotary diameter (rotary axis in use or dialect 74).
void WriteRotaryDiameterComment(TNcWriterState& st, const std::string& prefix,
                                const std::string& suffix, TNcCommentGuard guard = kNcGuardNone);
// Asks for the four note lines and writes those that are not empty.
void WriteProgramNoteLines(TNcWriterState& st);
// The two workpiece path lines of the output file.
void WriteWorkpiecePathHeader(TNcWriterState& st);

// --- the program head --------------------------------------------------------------------
// The head of an NC program: the dialect's comment lines (title, version,
// export line, rotary diameter, tool list and the dialect's own lines), the
// reset of the last written position, the dialect's set-up section and the
// hand-over of the first tool to the record loop.
//
// Written once per run, after the job scan and before the record loop. The
// date and time of the export line come from the program clock (headless
// runs: the virtual clock of the platform layer, which tests can fix).

// The whole head, stages 1 to 4. Codes above 99 write neither comment lines
// nor a set-up section; the position reset and the hand-over still run.
void WriteNcProgramHeader(TNcWriterState& st);

// Stage 1 alone: the comment lines of the dialect (nothing above 99).
void WriteNcCommentHeader(TNcWriterState& st);

// --- the set-up section of the head ------------------------------------------------------
// The set-up section of the NC program head: program and blank
// definitions, work plane and modes, the first tool call, spindle start,
// coolant and the rapid approach to the start position, one sequence per
// dialect (the rows of machine/nc_dialect_setup.h).

// Writes the dialect's set-up sequence. Returns false (and writes nothing)
// for a dialect without one (codes above 99).
bool WriteNcSetupBlocks(TNcWriterState& st);

// --- the program end ---------------------------------------------------------------------
// The end of an NC program: coolant and spindle off, retract to the safe
// height, the controller's stop words, the optional park move and the end
// words with the trailing characters the controller expects.
//
// Written once after the record loop, also after a run stopped with Esc.
// After a write failure it writes nothing (the program stays visibly cut).
// The caller flushes the buffer and closes the file afterwards.

void WriteNcProgramEnd(TNcWriterState& st);
