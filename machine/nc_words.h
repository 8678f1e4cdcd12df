// The tool, spindle, feed, coolant and dwell words of the NC dialects and
// the text of the small blocks around a tool change. Word builders return
// their text (most with a leading blank); the blocks are written by the
// block writer's calls (nc_blocks.h), which take their text from here.
// The words of each dialect are its row of the word table (nc_dialect_words.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/nc_dialect.h"
#include "machine/nc_writer_state.h"

// Message numbers of the warnings.
constexpr int16_t kMsgNcToolNameMissing1 = 542;
constexpr int16_t kMsgNcToolNameMissing2 = 2610;
constexpr int16_t kMsgNcSpeedCapped1 = 2425;
constexpr int16_t kMsgNcSpeedCapped2 = 2426;

std::string GetToolChangeCode(const TNcWriterState& st);
std::string FormatToolWord(TNcWriterState& st);
std::string FormatNextToolWord(TNcWriterState& st);
// The tool call of controls that may call tools by name (tool-change code 2
// of the record): "G00 C" and the name, else the tool word.
std::string FormatToolCallOrName(TNcWriterState& st);
std::string FormatSpindleWord(TNcWriterState& st);
std::string FormatFeedWord(const TNcWriterState& st);
// A feed in m/min in the unit of the row's feed word (0 without one).
double NcFeedInWordUnit(const TNcWordsRow& row, double feed);
std::string GetCoolantWord(TNcWriterState& st);
std::string FormatCoolantCodes(const TNcWriterState& st, bool on);

// The texts of the blocks around a tool change.
// The declaration of the rotary axis (1 A, 2 B, 3 C) that replaces X (mode
// 2) or Y (mode 1), with its radius as a number of the dialect.
std::string FormatRotaryAxisDeclaration(uint8_t axis, uint8_t mode, const std::string& radius);
// The pause for the spindle to reach its speed: 2, 3 or 4 seconds.
std::string FormatSpindleRampDwell(float speed);
// The dialect's dwell of the given seconds; "" for none.
std::string FormatDialectDwell(float seconds);
// The condition that the counter's tool is used.
std::string FormatToolUseCondition(int16_t counter);
// The macro variables of a tool, one block each, with its radius at its
// plunge depth (ComputeToolRadiusAtDepth, which first clamps the depth).
std::vector<std::string> FormatToolMacroVariables(const TToolRecord& tool, float radiusAtDepth);
// The cycle call, with the cycle feed as a number of the dialect ("" without one).
std::string FormatCycleCall(const std::string& feed);
// Three decimals at most, trailing zeros and a bare point left out.
std::string NcThreeDecimals(float value);
// value with the given decimals, no blanks, cut to most characters.
std::string NcDecimals(float value, int decimals, size_t most);

void WriteRotaryAxisDeclaration(TNcWriterState& st);
void WriteSpindleRampDwell(TNcWriterState& st);
void WriteDialectDwell(TNcWriterState& st);
void WriteToolUseCondition(TNcWriterState& st);
void WriteToolMacroVariables(TNcWriterState& st);
void WriteCycleCallBlock(TNcWriterState& st);
std::string FormatXYWords(TNcWriterState& st, TVectorRecord& point);
void WriteRapidXYBlock(TNcWriterState& st, TVectorRecord& point);
void WriteRapidXYBlockFmax(TNcWriterState& st, TVectorRecord& point);
