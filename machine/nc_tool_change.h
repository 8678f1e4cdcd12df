// The tool-change words and blocks beyond the pieces of a row: texts only,
// made from the values they are given. The tool-change sequences of the NC
// dialects (retract, tool call with its change code, length compensation,
// spindle start, coolant and the approach to the target) are the rows of
// machine/nc_dialect_tool_change.cpp; the rapid move writes them
// (WriteToolChangeSequence, nc_blocks.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The blocks of the tool measuring cycle (1 or 2; none otherwise), with the
// zero offset G59 written or commented out.
std::vector<std::string> FormatToolMeasuringBlocks(uint8_t toolMeasuring, uint8_t zeroOffsetG59);
// The approach words w of a sequence that moved in X/Y itself: w was formed
// against the position before the change, so a word the old position made
// unnecessary may be missing. When w begins with the target's X word x or
// Y word y (whole words), moves is set and both x and y stand in front of
// the rest of w; otherwise w is returned.
std::string ApproachWordsAfterOwnMoves(const std::string& w, const std::string& x, const std::string& y, bool& moves);
// " X.. Y.." of " X.. Y.. Z..", the " Z.." in z.
std::string SplitOffZWord(const std::string& xyz, std::string& z);
