// Tool, spindle, feed, coolant and dwell words, and the texts of the small
// blocks around a tool change: texts only, made from the values given.
#include "machine/nc_words.h"

#include <algorithm>
#include <cstdio>

#include "frame/decimal_text.h"
#include "machine/nc_numbers.h"

namespace {

// The parameter is 64 bits wide, so both the 32-bit station numbers and the results of
// RoundHalfEven pass through without narrowing.
std::string IntText(int64_t n) { return std::to_string(n); }

std::string RoundedText(double v) { return IntText(RoundHalfEven(v)); }

// Pads only, never cuts: 7 at width 3 gives 007, while 123 at width 2 stays 123.
std::string ZeroPadded(int64_t n, int width) {
  std::string t = IntText(n);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), '0');
  return t;
}

// Bits 0 and 1 choose the digit form, bits 2 and 3 whether the number is written twice, and bits 4
// and 5 the decimal suffix. For n = 5, bits 0x14 give 0505.0 and bits 0x11 give 005000.0.
std::string MazakToolNumber(uint8_t bits, int32_t n) {
  const bool repeat = (bits & 0x0C) != 0;
  std::string t;
  switch (bits & 3) {
    case 0:
    case 2: {
      const std::string digits = ZeroPadded(n, 2);
      t = digits + (repeat ? digits : "00");
      break;
    }
    case 1: {
      const std::string digits = ZeroPadded(n, 3);
      // In the three-digit form the number is repeated only below 256; from 256 on the second half
      // is 000 even with a repeat bit set.
      t = digits + (repeat && n < 256 ? digits : "000");
      break;
    }
    // With both low bits set there are no digits, so at most the suffix is left.
    default:
      break;
  }
  switch ((bits >> 4) & 3) {
    case 1: t += ".0"; break;
    case 2: t += ".1"; break;
    default: break;
  }
  return t;
}

// Numbers above 1000 mean fixture station n - 1000, and fixtureStation carries the state from call
// to call, 0 meaning no fixture. From 0, n = 1005 gives M38 and, after a line break inside the
// text, G98 P300 D5; a second call with 1005 gives an empty text. A later n = 7 gives M48, a line
// break and G00 T7, and resets the state to 0.
std::string DrillHeadToolWord(int32_t n, int16_t& fixtureStation) {
  std::string t;
  if (n <= 1000) {
    if (fixtureStation != 0) t = "M48\r\n";
    fixtureStation = 0;
    return t + "G00 T" + IntText(n);
  }
  if (fixtureStation == 0) t = "M38";
  if (n != fixtureStation + 1000) {
    fixtureStation = static_cast<int16_t>(n - 1000);
    t += "\r\nG98 P300 D" + IntText(n - 1000);
  }
  return t;
}

}  // namespace

std::string NcToolChangeCode(const TNcWordsRow& row, uint8_t recordCode) {
  // The row has precedence: without change codes in the row, the record's code has no effect.
  if (!row.ChangeCodes) return "";
  switch (recordCode) {
    case 1: return row.ChangeM6;
    case 2: return " M66";
    case 3: return row.ChangeNone;
    case 4: return " M00";
    default: return "";
  }
}

std::string NcStandInToolName(int32_t station) { return "Werkzeug" + IntText(station); }

std::string FormatNcToolWord(const TNcWordsRow& row, const TNcToolWordValues& v, int16_t& fixtureStation) {
  const int32_t n = v.Station;
  // Built before the switch because several cases share it; only this form uses the row's padding
  // and suffix. The D number and the TT turret number are written unpadded.
  const std::string number = row.ToolPrefix + ZeroPadded(n, row.ToolDigits) + row.ToolSuffix;
  switch (row.Tool) {
    case kNcToolNone: return "";
    case kNcToolNumber: return number;
    case kNcToolCallFeed: return number;
    case kNcToolOffset: return number + " D" + IntText(n);
    // The code of the first of these dialects decides for both.
    case kNcToolZeroOnM66: return v.ZeroOnM66 ? "T0" : number;
    case kNcToolTurrets: return n < 1000 ? number : "TT" + IntText(n - 1000);
    case kNcToolDrillHead: return DrillHeadToolWord(n, fixtureStation);
    case kNcToolMazak: return row.ToolPrefix + MazakToolNumber(v.ChangerBits, n);
    case kNcToolName: return "T=\"" + (v.Name.empty() ? NcStandInToolName(n) : std::string(v.Name)) + "\"";
  }
  return "";
}

std::string FormatNcNextToolWord(const TNcWordsRow& row, std::optional<int32_t> nextStation) {
  // Only an absent station suppresses the word; a station of 0 is a value and gives T0.
  if (!row.NextToolWord || !nextStation) return "";
  return "T" + IntText(*nextStation);
}

// s is changed in place, so the caller gets back the speed after the limits, not the one it passed
// in.
std::string FormatNcSpindleWord(const TNcWordsRow& row, const TNcSpindleWordValues& v, float& s, bool& capped) {
  capped = false;
  if (s > 100000.0f) s = 100000.0f;
  // Tested before the switch so that a stopped spindle gives no word; the Kosy case below would
  // otherwise raise 0 to 4800.
  if (s == 0.0f) return "";
  std::string speed;
  switch (row.Speed) {
    case kNcSpeedNone:
      return "";
    case kNcSpeedInteger:
      // The variables are numbered from 1 while ToolIndex counts from 0: index 0 gives
      // S[SpdDrehz__1].
      if (row.MacroWords && v.MacroVariables) return "S[SpdDrehz__" + IntText(v.ToolIndex + 1) + "]";
      speed = RoundedText(s);
      break;
    case kNcSpeedNumber:
      speed = FormatNcNumber(row, static_cast<float>(RoundHalfEven(s)));
      break;
    case kNcSpeedPercent:
      if (s > 54000.0f) s = 54000.0f;
      // A share of 54000: 27000 gives 50, and anything above 54000 gives 100.
      speed = RoundedText(static_cast<double>(s) * 100.0 / 54000.0);
      break;
    case kNcSpeedCapped:
      if (s > 127.0f) {
        capped = true;
        s = 127.0f;
      }
      speed = FormatNcNumber(row, static_cast<float>(RoundHalfEven(s)));
      break;
    case kNcSpeedKosy:
      if (s < 4800.0f) s = 4800.0f;
      if (s > 60000.0f) s = 60000.0f;
      // The word is in steps of 0.1, each worth 240 of speed: 10000 / 240 = 41.67 rounds to 42 and
      // is written as 4.2. The limits above keep the value between 2 and 25.
      speed = FormatNcNumber(row, static_cast<float>(static_cast<double>(RoundHalfEven(s / 240.0)) / 10.0));
      break;
  }
  return row.SpeedPrefix + speed + row.SpeedSuffix;
}

// The feed comes in m/min. 6 becomes 6000 mm/min, 100 mm/s, 1000 tenths of a mm/s or 100000 µm/s.
double NcFeedInWordUnit(const TNcWordsRow& row, double feed) {
  switch (row.Feed) {
    case kNcFeedNone: return 0.0;
    case kNcFeedMPerMin: return feed;
    case kNcFeedMmPerMin: return feed * 1000.0;
    case kNcFeedMmPerSec: return feed / 0.06;
    case kNcFeedTenthMmPerSec: return feed / 0.06 * 10.0;
    case kNcFeedUmPerSec: return feed * 1000000.0 / 60.0;
  }
  return 0.0;
}

std::string FormatNcFeedWord(const TNcWordsRow& row, const TNcFeedWordValues& v) {
  const double f = v.Feed;
  // This test stands before the macro branch, so a feed of 0.01 or less writes no variable either.
  if (f <= 0.01) return "";
  // Placed before the test for a row without a feed unit: the variable's name needs no conversion.
  if (row.MacroWords && v.MacroVariables)
    return (v.Plunging ? " F[VorschubZ_" : " F[VorschubXY") + IntText(v.ToolIndex + 1) + "]";
  if (row.Feed == kNcFeedNone) return "";
  const double w = NcFeedInWordUnit(row, f);
  if (!row.FeedWhole) return row.FeedPrefix + FormatNcNumber(row, static_cast<float>(w));
  // A feed the word cannot say is refused before output (IsNcFeedWritable);
  // F0 is never written.
  return row.FeedPrefix + IntText(std::max<int64_t>(RoundHalfEven(w), 1));
}

// The extra codes follow the same switch: with both options set, on gives M8 M50 M52 and off gives
// M9 M51 M53.
std::string FormatNcCoolantCodes(const TNcDialectRecord& own, bool on) {
  std::string t = on ? "M8" : "M9";
  if (own.CoolantM50 == 1) t += on ? " M50" : " M51";
  if (own.CoolantM52 == 1) t += on ? " M52" : " M53";
  return t;
}

std::string FormatNcCoolantWord(const TNcWordsRow& row, const TNcDialectRecord& own, bool on, uint8_t kind) {
  // Rows that use the codes ignore kind; the record's own options decide instead.
  if (row.CoolantCodes) return FormatNcCoolantCodes(own, on);
  if (!on) return row.CoolantOff;
  // A row without the special word holds a null pointer here and falls through to its ordinary
  // coolant-on word.
  if (kind == 2 && row.CoolantOnM7 != nullptr) return row.CoolantOnM7;
  if (kind == 3 && row.CoolantOnM50 != nullptr) return row.CoolantOnM50;
  return row.CoolantOn;
}

std::string FormatRotaryAxisDeclaration(uint8_t axis, uint8_t mode, const std::string& radius) {
  // An axis outside 1 to 3 leaves two blanks in place of the letter, so the radius still stands
  // apart from the word before it.
  std::string letter = "  ";
  if (axis == 1) letter = " A";
  else if (axis == 2) letter = " B";
  else if (axis == 3) letter = " C";
  return (mode == 1 ? "G115 Y0" : "G115 X0") + letter + radius;
}

std::string FormatSpindleRampDwell(float speed) {
  // Rounded before the comparison, so the steps lie between whole speeds: up to 15000 gives 2
  // seconds, 15001 to 30000 gives 3, above that 4.
  const int64_t r = RoundHalfEven(speed);
  return r < 15001 ? "G4 X2" : r <= 30000 ? "G4 X3" : "G4 X4";
}

std::string FormatDialectDwell(float seconds) {
  // Written as a negated comparison so that a NaN is turned away along with zero and negative
  // times.
  if (!(seconds > 0.0f)) return "";
  return "G04 X" + NcThreeDecimals(seconds);
}

std::string FormatToolUseCondition(int16_t counter) { return "if $nutze" + IntText(counter) + "==1"; }

// The tool record holds radii and the macros take diameters, hence the doubling of tipRadius and
// radiusAtDepth; ballRadius goes out as it is.
std::vector<std::string> FormatToolMacroVariables(const TToolRecord& tool, float radiusAtDepth) {
  return {"//",
          "$Tooldia=" + NcThreeDecimals(2.0f * tool.tipRadius),
          "$Tooltip=" + NcThreeDecimals(tool.ballRadius),
          "$Toolangle=" + NcThreeDecimals(tool.angle),
          "$Tooldia2=" + NcThreeDecimals(2.0f * radiusAtDepth),
          "$ZTIEFE=" + NcThreeDecimals(tool.plungeDepth)};
}

// feed is the bare number; the F is added here.
std::string FormatCycleCall(const std::string& feed) {
  if (feed.empty()) return "G188 G79";
  return "F" + feed + " G188 G79";
}

std::string NcDecimals(float value, int decimals, size_t most) {
  // Large enough for the widest float, which has 39 digits before the point, with room left for
  // the decimals; snprintf cuts anything longer instead of overrunning.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  std::string text = buffer;
  // The cut drops characters without rounding again: 123.456 with three decimals and most = 5
  // gives 123.4.
  if (text.size() > most) text.resize(most);
  return text;
}

std::string NcThreeDecimals(float value) {
  std::string text = TrimmedDecimalText(value, 3);
  if (text.size() > 20) text.resize(20);
  return text;
}
