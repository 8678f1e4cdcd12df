// Tool, spindle, feed, coolant and dwell words.
#include "machine/nc_words.h"

#include <algorithm>
#include <cstdio>

#include "frame/messages.h"
#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_preview.h"
#include "frame/decimal_text.h"

namespace {

std::string IntText(int64_t n) { return std::to_string(n); }

void DropNcTrailingBlanks(std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  s.resize(end);
}
std::string RoundedText(double v) { return IntText(RoundHalfEven(v)); }

std::string ZeroPadded(int64_t n, int width) {
  std::string t = IntText(n);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), '0');
  return t;
}

const TNcDialectRecord& OwnRecord(const TNcWriterState& st) { return GetDialectRecord(st.Machine, st.Dialect); }
const TNcDialectRecord& CurrentRecord(const TNcWriterState& st) {
  return GetDialectRecord(st.Machine, st.Machine.CurrentDialect);
}

std::string MazakToolNumber(const TNcWriterState& st, int32_t n) {
  const uint8_t bits = st.ToolChangerBits;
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
      t = digits + (repeat && n < 256 ? digits : "000");
      break;
    }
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

// The name of the current tool for the dialects that call tools by name.
std::string ToolNameWord(TNcWriterState& st, int32_t n) {
  DropNcTrailingBlanks(st.FirstToolName);
  std::string name = st.FirstToolName;
  if (name.empty()) {
    name = "Werkzeug" + IntText(n);
    if (st.ToolNameWarned == 0) {
      st.ToolNameWarned = 1;
      NcPreview.Notice(GetMessageText(kMsgNcToolNameMissing1, -39) + "= " + name + "\r\n" +
                        GetMessageText(kMsgNcToolNameMissing2, -39));
    }
  }
  return "T=\"" + name + "\"";
}

std::string DrillHeadToolWord(TNcWriterState& st, int32_t n) {
  std::string t;
  if (n <= 1000) {
    if (st.FixtureStation != 0) t = "M48\r\n";
    st.FixtureStation = 0;
    return t + "G00 T" + IntText(n);
  }
  if (st.FixtureStation == 0) t = "M38";
  if (n != st.FixtureStation + 1000) {
    st.FixtureStation = static_cast<int16_t>(n - 1000);
    t += "\r\nG98 P300 D" + IntText(n - 1000);
  }
  return t;
}

}  // namespace

std::string GetToolChangeCode(const TNcWriterState& st) {
  const TNcWordsRow& row = (*st.Rows.Words);
  if (!row.ChangeCodes) return "";
  switch (OwnRecord(st).ToolChangeCode) {
    case 1: return row.ChangeM6;
    case 2: return " M66";
    case 3: return row.ChangeNone;
    case 4: return " M00";
    default: return "";
  }
}

std::string FormatToolWord(TNcWriterState& st) {
  st.NumberNextToolBlock = 1;
  const TNcWordsRow& row = (*st.Rows.Words);
  const int32_t n = st.LastToolStation;
  const std::string number = row.ToolPrefix + ZeroPadded(n, row.ToolDigits) + row.ToolSuffix;
  std::string t;
  switch (row.Tool) {
    case kNcToolNone: break;
    case kNcToolNumber: t = number; break;
    case kNcToolCallFeed:
      t = number;
      st.ToolCallFeedPending = 1;
      break;
    case kNcToolOffset: t = number + " D" + IntText(n); break;
    // The code of the first of these dialects decides for both.
    case kNcToolZeroOnM66: t = GetDialectRecord(st.Machine, 2).ToolChangeCode == 2 ? "T0" : number; break;
    case kNcToolTurrets: t = n < 1000 ? number : "TT" + IntText(n - 1000); break;
    case kNcToolDrillHead: t = DrillHeadToolWord(st, n); break;
    case kNcToolMazak: t = row.ToolPrefix + MazakToolNumber(st, n); break;
    case kNcToolName: t = ToolNameWord(st, n); break;
  }
  st.PathLength = 0.0;
  return t;
}

std::string FormatNextToolWord(TNcWriterState& st) {
  st.NumberNextToolBlock = 1;
  st.PathLength = 0.0;
  if (!(*st.Rows.Words).NextToolWord || st.ToolTable.empty() || st.ToolCount <= 0) return "";
  int next = st.ToolHeaderCount + 1;
  if (next >= st.ToolCount || next < 0) next = 0;
  if (next >= static_cast<int>(st.ToolTable.size())) return "";
  return "T" + IntText(st.ToolTable[static_cast<size_t>(next)].changeStation);
}

std::string FormatSpindleWord(TNcWriterState& st) {
  if (st.LastSpindleSpeed > 100000.0f) st.LastSpindleSpeed = 100000.0f;
  if (st.LastSpindleSpeed == 0.0f) return "";
  const TNcWordsRow& row = (*st.Rows.Words);
  float& s = st.LastSpindleSpeed;
  std::string speed;
  switch (row.Speed) {
    case kNcSpeedNone:
      return "";
    case kNcSpeedInteger:
      if (row.MacroWords && CurrentRecord(st).MacroVariables == 1)
        return "S[SpdDrehz__" + IntText(st.ToolHeaderCount + 1) + "]";
      speed = RoundedText(s);
      break;
    case kNcSpeedNumber:
      speed = FormatNcNumber(st, static_cast<float>(RoundHalfEven(s)));
      break;
    case kNcSpeedPercent:
      if (s > 54000.0f) s = 54000.0f;
      speed = RoundedText(static_cast<double>(s) * 100.0 / 54000.0);
      break;
    case kNcSpeedCapped:
      if (s > 127.0f) {
        if (st.SpeedCapWarned == 0) {
          st.SpeedCapWarned = 1;
          NcPreview.Notice(GetMessageText(kMsgNcSpeedCapped1, -39) + "\r\n" + GetMessageText(kMsgNcSpeedCapped2, -39));
        }
        s = 127.0f;
        st.SpindleSpeed = 127.0f;
      }
      speed = FormatNcNumber(st, static_cast<float>(RoundHalfEven(s)));
      break;
    case kNcSpeedKosy:
      if (s < 4800.0f) s = 4800.0f;
      if (s > 60000.0f) s = 60000.0f;
      speed = FormatNcNumber(st, static_cast<float>(static_cast<double>(RoundHalfEven(s / 240.0)) / 10.0));
      break;
  }
  return row.SpeedPrefix + speed + row.SpeedSuffix;
}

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

std::string FormatFeedWord(const TNcWriterState& st) {
  const double f = st.LastFeed;
  if (f <= 0.01) return "";
  const TNcWordsRow& row = (*st.Rows.Words);
  if (row.MacroWords && CurrentRecord(st).MacroVariables == 1)
    return (st.Plunging == 0 ? " F[VorschubXY" : " F[VorschubZ_") + IntText(st.ToolHeaderCount + 1) + "]";
  if (row.Feed == kNcFeedNone) return "";
  const double v = NcFeedInWordUnit(row, f);
  if (!row.FeedWhole) return row.FeedPrefix + FormatNcNumber(st, static_cast<float>(v));
  // A feed the word cannot say is refused before output (IsNcFeedWritable);
  // F0 is never written.
  return row.FeedPrefix + IntText(std::max<int64_t>(RoundHalfEven(v), 1));
}

std::string FormatCoolantCodes(const TNcWriterState& st, bool on) {
  const TNcDialectRecord& r = OwnRecord(st);
  std::string t = on ? "M8" : "M9";
  if (r.CoolantM50 == 1) t += on ? " M50" : " M51";
  if (r.CoolantM52 == 1) t += on ? " M52" : " M53";
  return t;
}

std::string GetCoolantWord(TNcWriterState& st) {
  const TNcWordsRow& row = (*st.Rows.Words);
  const bool on = st.Machine.CoolantOn == 1;
  const uint8_t kind = st.Machine.CoolantKind;
  std::string t;
  if (row.CoolantCodes) t = FormatCoolantCodes(st, on);
  else if (!on) t = row.CoolantOff;
  else if (kind == 2 && row.CoolantOnM7 != nullptr) t = row.CoolantOnM7;
  else if (kind == 3 && row.CoolantOnM50 != nullptr) t = row.CoolantOnM50;
  else t = row.CoolantOn;
  st.CoolantPending = 0;
  return t;
}

std::string FormatRotaryAxisDeclaration(uint8_t axis, uint8_t mode, const std::string& radius) {
  std::string letter = "  ";
  if (axis == 1) letter = " A";
  else if (axis == 2) letter = " B";
  else if (axis == 3) letter = " C";
  return (mode == 1 ? "G115 Y0" : "G115 X0") + letter + radius;
}

std::string FormatSpindleRampDwell(float speed) {
  const int64_t r = RoundHalfEven(speed);
  return r < 15001 ? "G4 X2" : r <= 30000 ? "G4 X3" : "G4 X4";
}

std::string FormatDialectDwell(float seconds) {
  if (!(seconds > 0.0f)) return "";
  return "G04 X" + NcThreeDecimals(seconds);
}

std::string FormatToolUseCondition(int16_t counter) { return "if $nutze" + IntText(counter) + "==1"; }

std::vector<std::string> FormatToolMacroVariables(const TToolRecord& tool, float radiusAtDepth) {
  return {"//",
          "$Tooldia=" + NcThreeDecimals(2.0f * tool.tipRadius),
          "$Tooltip=" + NcThreeDecimals(tool.ballRadius),
          "$Toolangle=" + NcThreeDecimals(tool.angle),
          "$Tooldia2=" + NcThreeDecimals(2.0f * radiusAtDepth),
          "$ZTIEFE=" + NcThreeDecimals(tool.plungeDepth)};
}

std::string FormatCycleCall(const std::string& feed) {
  if (feed.empty()) return "G188 G79";
  return "F" + feed + " G188 G79";
}

std::string NcDecimals(float value, int decimals, size_t most) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  std::string text = buffer;
  if (text.size() > most) text.resize(most);
  return text;
}

std::string NcThreeDecimals(float value) {
  std::string text = TrimmedDecimalText(value, 3);
  if (text.size() > 20) text.resize(20);
  return text;
}

std::string FormatToolCallOrName(TNcWriterState& st) {
  if (CurrentRecord(st).ToolChangeCode != 2) return FormatToolWord(st);
  DropNcTrailingBlanks(st.FirstToolName);
  return "G00 C" + st.FirstToolName;
}
