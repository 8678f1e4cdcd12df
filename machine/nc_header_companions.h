// Pieces shared by the program header, the program end and the record loop
// of the NC writer: user insert files, the quoted dialect name, the tool
// list and rotary diameter comments, the user note lines and the workpiece
// path lines.
#pragma once

#include <string>

#include "machine/nc_dialect.h"
#include "machine/nc_writer_state.h"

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
