// The tool, spindle, feed, coolant and dwell words of the NC dialects and
// the text of the small blocks around a tool change. Word builders return
// their text (most with a leading blank); the blocks are written by the
// block writer's calls (nc_blocks.h), which take their text from here.
// The words of each dialect are its row of the word table (nc_dialect_words.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/nc_dialect.h"
#include "frame/defaults.h"
#include "machine/nc_settings.h"

// Message numbers of the warnings.
constexpr int16_t kMsgNcToolNameMissing1 = 542;
constexpr int16_t kMsgNcToolNameMissing2 = 2610;
constexpr int16_t kMsgNcSpeedCapped1 = 2425;
constexpr int16_t kMsgNcSpeedCapped2 = 2426;

// The tool-change code of the row for the dialect record's code (1 M6,
// 2 M66, 3 none, 4 M00); "" where the row writes none.
std::string NcToolChangeCode(const TNcWordsRow& row, uint8_t recordCode);

// What a tool word is made of.
struct TNcToolWordValues {
  int32_t Station = 0;          // the tool called
  uint8_t ChangerBits = 0;      // the turn-mill tool changer's bits
  bool ZeroOnM66 = false;       // dialect 2 changes by M66: "T0"
  std::string_view Name;        // the tool's name without trailing blanks
};
// The tool word of the row. The drill head's word opens or closes the
// fixture: fixtureStation is the fixture in place, before and after. A
// nameless tool called by name is called by its stand-in name.
std::string FormatNcToolWord(const TNcWordsRow& row, const TNcToolWordValues& v, int16_t& fixtureStation);
// The name of a nameless tool called by name.
std::string NcStandInToolName(int32_t station);
// The word of the tool to be made ready next, where there is one.
std::string FormatNcNextToolWord(const TNcWordsRow& row, std::optional<int32_t> nextStation);

struct TNcSpindleWordValues {
  bool MacroVariables = false;  // the speed as the macro variable of the tool
  int ToolIndex = 0;            // the tool's place in the tool table
};
// The spindle word of speed s; "" for 0. s is held to what the word can
// say (at most 100000, the percentage's 54000, the Kosy range); capped is
// set when the capped word cut it to 127.
std::string FormatNcSpindleWord(const TNcWordsRow& row, const TNcSpindleWordValues& v, float& s, bool& capped);

struct TNcFeedWordValues {
  double Feed = 0.0;            // m/min; at most 0.01 writes none
  bool MacroVariables = false;  // the feed as the macro variable of the tool
  bool Plunging = false;        // the Z feed's variable
  int ToolIndex = 0;
};
std::string FormatNcFeedWord(const TNcWordsRow& row, const TNcFeedWordValues& v);
// A feed in m/min in the unit of the row's feed word (0 without one).
double NcFeedInWordUnit(const TNcWordsRow& row, double feed);
// The coolant codes M8/M9 with the dialect record's M50/M51 and M52/M53.
std::string FormatNcCoolantCodes(const TNcDialectRecord& own, bool on);
// The coolant word of the row: on by kind (2 M7, 3 M50 where the row has
// them), or off.
std::string FormatNcCoolantWord(const TNcWordsRow& row, const TNcDialectRecord& own, bool on, uint8_t kind);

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
