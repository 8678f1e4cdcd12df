// Type 1 fonts read into ".HZE" fonts.
//
// Sections: reading files; the mapping and the metrics; charstrings; the
// ".PFB" file; writing the fonts; the conversion; the menu entries.
#include "text/type1_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "platform/files.h"
#include "text/font_import_common.h"
#include "text/font_index_rebuild.h"
#include "text/font_pass_hooks.h"
#include "text/glyph_table.h"
#include "ui/common_dialogs.h"
#include "view/graphic_window.h"

// Working table shared by the whole conversion: the mapping, metrics and outline readers fill it
// and WriteType1Font reads it. Places below kType1CodedPlaces are indexed by character code, those
// from there up take glyphs without a code. ConvertType1ToHze sizes it once per conversion, so
// references into it stay valid while charstrings are run.
std::vector<TType1Glyph> Type1Glyphs;
// Charstrings whose name had no place and for which no unnamed place was left; they are skipped
// without failing the conversion.
int32_t Type1DroppedGlyphs = 0;
// Height of the capitals in font units. WriteType1Font scales by 1000 / this value, so capitals
// come out 1000 high.
double Type1CapHeight = 1000.0;
std::string Type1FullName;

namespace {

constexpr int64_t kType1MaxFileBytes = 16 << 20;  // larger files are no fonts of this kind
constexpr uint64_t kType1MinMemory = 60001;
// Start keys of two nested encryptions: the whole part behind "eexec" uses the first, and inside
// it each charstring is encrypted again with the second.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;
constexpr int kType1SkippedBytes = 4;             // leading bytes of every charstring and subroutine
constexpr int kType1FirstRunSubr = 4;             // subroutines 0 .. 3 (flex, hints) are not run
// One operand more than this makes RunType1Charstring fail, and with it the whole conversion.
constexpr size_t kType1MaxStack = 64;
constexpr size_t kType1MaxFullName = 39;
constexpr double kType1DefaultCapHeight = 1000.0;
// In font units before scaling; a wider glyph box is written as width 0.
constexpr double kType1MaxWidth = 1000.0;
constexpr int16_t kType1StatusColour = 274;
constexpr uint16_t kType1FolderPauseMs = 500;
constexpr size_t kType1ShownPathLength = 28;

// The glyph names of Adobe's standard encoding, which "seac" names its base
// and accent by; empty where the encoding has none.
const char* const kStandardEncodingHigh[] = {
    // 161 .. 208
    "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
    "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", "", "endash", "dagger",
    "daggerdbl", "periodcentered", "", "paragraph", "bullet", "quotesinglbase", "quotedblbase", "quotedblright",
    "guillemotright", "ellipsis", "perthousand", "", "questiondown", "", "grave", "acute", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "dieresis", "", "ring", "cedilla", "", "hungarumlaut", "ogonek", "caron",
    "emdash"};
const char* const kStandardEncodingAscii[] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft",
    "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two", "three", "four",
    "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at"};
const char* const kStandardEncodingBrackets[] = {"bracketleft", "backslash", "bracketright", "asciicircum",
                                                 "underscore", "quoteleft"};
const char* const kStandardEncodingBraces[] = {"braceleft", "bar", "braceright", "asciitilde"};

// Covers the codes in ranges, each table indexed by the code less the first code of its range: 194
// gives kStandardEncodingHigh[33], "acute". Codes without a glyph give an empty name, which
// callers must test before they search, since unnamed places match it too.
std::string StandardEncodingName(int code) {
  if (code >= 32 && code <= 64) return kStandardEncodingAscii[code - 32];
  if (code >= 'A' && code <= 'Z') return std::string(1, char(code));
  if (code >= 91 && code <= 96) return kStandardEncodingBrackets[code - 91];
  if (code >= 'a' && code <= 'z') return std::string(1, char(code));
  if (code >= 123 && code <= 126) return kStandardEncodingBraces[code - 123];
  if (code >= 161 && code <= 208) return kStandardEncodingHigh[code - 161];
  switch (code) {
    case 225: return "AE";
    case 227: return "ordfeminine";
    case 232: return "Lslash";
    case 233: return "Oslash";
    case 234: return "OE";
    case 235: return "ordmasculine";
    case 241: return "ae";
    case 245: return "dotlessi";
    case 248: return "lslash";
    case 249: return "oslash";
    case 250: return "oe";
    case 251: return "germandbls";
    default: return "";
  }
}

// --- reading files --------------------------------------------------------------------------

// The whole file, read only; false when it cannot be opened or is too large.
std::vector<std::string> SplitType1Lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\r' || b == '\n') {
      // CR, LF and CR LF all work as line ends, because the empty line between CR and LF is
      // dropped, as blank lines are.
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += char(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The word must be followed by a blank or the end of the text, so "C" matches neither "CH <41>"
// nor "CapHeight 700".
bool StartsWithWord(const std::string& text, const char* word) {
  const size_t n = std::strlen(word);
  return text.compare(0, n, word) == 0 && (text.size() == n || text[n] == ' ' || text[n] == '\t');
}

// The fields of a metrics or mapping entry: "C 65 ; WX 667 ; N A ; B 17 0 653 729 ;".
struct TType1Entry {
  int code = -1;
  // Tells a code that was read from none at all: "C -1" sets this and leaves code at -1, the mark
  // of a glyph outside the encoding.
  bool hasCode = false;
  int wx = 0;
  std::string name;
  // Left, bottom, right and top of the glyph box, in font units.
  int box[4] = {0, 0, 0, 0};
};

// Clamps to 16 bits, 40000 becoming 32767, so the later casts to int16_t lose nothing. Without a
// number it returns false and leaves value as it was.
bool ParseType1Int(const std::string& text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  value = int(std::clamp<long>(v, -32768, 32767));
  return true;
}

// Cuts the line at the semicolons and each field at its first blank into key and rest. "C 65 ; WX
// 667 ; N A ;" gives code 65, wx 667 and name "A"; unknown keys are passed over and missing ones
// keep their defaults.
TType1Entry ParseType1Entry(const std::string& line) {
  TType1Entry e;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(';', at);
    // The last field may lack its semicolon; at then lands past the end and the loop stops.
    if (end == std::string::npos) end = line.size();
    std::string field = line.substr(at, end - at);
    at = end + 1;
    const size_t first = field.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    field = field.substr(first);
    const size_t gap = field.find_first_of(" \t");
    const std::string key = field.substr(0, gap);
    // Without a blank, gap is npos and gap + 1 would wrap to 0, making the whole field its own
    // rest.
    const std::string rest = gap == std::string::npos ? "" : field.substr(gap + 1);
    if (key == "C") {
      e.hasCode = ParseType1Int(rest, e.code);
    } else if (key == "CH") {
      const size_t lt = rest.find('<');
      e.hasCode = lt != std::string::npos;
      // The code stands in hexadecimal between angle brackets: "<41>" is 65.
      if (e.hasCode) e.code = int(std::strtol(rest.c_str() + lt + 1, nullptr, 16));
    } else if (key == "WX") {
      ParseType1Int(rest, e.wx);
    } else if (key == "N") {
      const size_t from = rest.find_first_not_of(" \t");
      if (from != std::string::npos) e.name = rest.substr(from, rest.find_first_of(" \t", from) - from);
    } else if (key == "B") {
      const char* p = rest.c_str();
      for (int& v : e.box) {
        // Each number starts where the last one ended. When the numbers run out, strtol gives 0
        // and does not move, so missing box values become 0.
        char* end2 = nullptr;
        v = int(std::clamp<long>(std::strtol(p, &end2, 10), -32768, 32767));
        p = end2;
      }
    }
  }
  return e;
}

// --- the mapping and the metrics -------------------------------------------------------------

void ReadType1Mapping(const std::vector<uint8_t>& text) {
  for (const std::string& line : SplitType1Lines(text)) {
    // Only "C" entries count here. The names they give to codes are what the metrics and outline
    // readers search for afterwards; of two entries for one code the later wins.
    if (!StartsWithWord(line, "C")) continue;
    const TType1Entry e = ParseType1Entry(line);
    if (e.hasCode && e.code >= 0 && e.code < kType1CodedPlaces) Type1Glyphs[size_t(e.code)].name = e.name;
  }
}

// Linear search of from .. to - 1, the first match winning. With an empty name it finds the first
// unnamed place, which is how ReadType1Outlines gets a free one.
int FindType1Place(const std::string& name, int from, int to) {
  for (int i = from; i < to; ++i)
    if (Type1Glyphs[size_t(i)].name == name) return i;
  return -1;
}

// Reads the ".afm" text; kType1NoMetrics when it lists no metrics.
int ReadType1Metrics(const std::vector<uint8_t>& text, bool mapped) {
  const std::vector<std::string> lines = SplitType1Lines(text);
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWithWord(line, "FullName")) {
      // "FullName" and its blank take nine characters; the name is cut to kType1MaxFullName.
      Type1FullName = line.size() > 9 ? line.substr(9, kType1MaxFullName) : "";
    } else if (StartsWithWord(line, "CapHeight")) {
      // A value without digits reads as 0, which WriteType1Font treats as unusable and replaces by
      // a scale of 1.
      Type1CapHeight = std::strtod(line.c_str() + 9, nullptr);
    } else if (StartsWithWord(line, "StartCharMetrics")) {
      break;
    }
  }
  if (i == lines.size()) return kType1NoMetrics;
  // Next place for a glyph without a usable code; such glyphs fill the places from
  // kType1CodedPlaces upwards.
  int nextFree = kType1CodedPlaces;
  for (++i; i < lines.size() && !StartsWithWord(lines[i], "EndCharMetrics"); ++i) {
    if (!StartsWithWord(lines[i], "C") && !StartsWithWord(lines[i], "CH")) continue;
    const TType1Entry e = ParseType1Entry(lines[i]);
    int place = e.code;
    // With a mapping the file's own codes are ignored: each glyph is first put in an uncoded
    // place, and moves below if the mapping names it. Without one, only codes outside the coded
    // range go there.
    if (mapped || place < 0 || place >= kType1CodedPlaces) {
      if (nextFree >= kType1Places) continue;  // no place left: the glyph has no metrics
      place = nextFree++;
    }
    TType1Glyph& g = Type1Glyphs[size_t(place)];
    g.name = e.name;
    g.wx = int16_t(e.wx);
    g.llx = int16_t(e.box[0]);
    g.lly = int16_t(e.box[1]);
    g.urx = int16_t(e.box[2]);
    g.ury = int16_t(e.box[3]);
    if (!mapped) continue;
    const int coded = FindType1Place(e.name, 1, kType1CodedPlaces);
    if (coded >= 0) {
      // The glyph moves to its mapped code, and its temporary place is emptied and handed back, so
      // uncoded glyphs stay without gaps and use up no more places than they need.
      Type1Glyphs[size_t(coded)] = g;
      g = TType1Glyph{};
      --nextFree;
    }
  }
  return kType1Done;
}

// --- charstrings --------------------------------------------------------------------------------

struct TType1Seac {
  // Index in Type1Glyphs of the composed glyph that receives the joined outline.
  int place = 0;
  // Side bearing of the accent, offset of the accent, and the side bearing the composed glyph set
  // itself.
  double asb = 0, adx = 0, ady = 0, sbx = 0;
  // Codes in the standard encoding, not places; StandardEncodingName turns them into names.
  int base = 0, accent = 0;
};
// Filled by RunType1Charstring and worked off by ResolveType1Seacs, as the base or accent may
// follow later in the file. A conversion that fails in between leaves entries behind, so
// ConvertType1ToHze clears the list at its start.
std::vector<TType1Seac> Type1PendingSeacs;

// One level of the call stack: the bytes being run and the next position in them. It points at the
// bytes without owning them, so the charstring and the subroutines must outlive the run.
struct TType1Frame {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

}  // namespace

// The key for the next byte depends on this cipher byte, so a block must be decrypted from its
// first byte, in order. With key 55665 (high byte 217), cipher 217 gives 0 and the key becomes
// 54849.
uint8_t DecryptType1Byte(uint8_t cipher, uint16_t& key) {
  const uint8_t plain = uint8_t(cipher ^ (key >> 8));
  key = uint16_t((cipher + key) * 52845u + 22719u);
  return plain;
}

// Both forms are at least three characters wide; two of the codes stand one column further left,
// with a blank behind.
std::string Type1ResultText(int result) {
  char text[16];
  std::snprintf(text, sizeof text, result == kType1NoMapping || result == kType1NoPfb ? "%2d " : "%3d", result);
  return text;
}

// Runs the charstring on an operand stack and writes absolute commands to glyph.commands: 11 x y
// begins a contour, 10 x y is a line, 16 with three points a curve. False means too many operands,
// an unknown subroutine or too deep a nesting. Bytes that end in the middle of a number or
// operator return true with what was drawn so far.
bool RunType1Charstring(const std::vector<uint8_t>& charstring, const std::vector<std::vector<uint8_t>>& subrs,
                        TType1Glyph& glyph) {
  std::vector<double>& out = glyph.commands;
  out.clear();
  glyph.read = true;
  std::vector<double> stack;
  std::vector<TType1Frame> frames{{&charstring, 0}};
  double x = 0, y = 0, startX = 0, startY = 0, sbx = 0;
  // True while no contour is open. The first line or curve then writes the 11.
  bool pending = true;
  // Operands count from the bottom of the stack; a missing one reads as 0.
  auto arg = [&stack](size_t i) { return i < stack.size() ? stack[i] : 0.0; };
  auto moveTo = [&](double nx, double ny) {
    x = nx;
    y = ny;
    // Moves inside an open contour, as a flex makes them, shift the current point but not the
    // contour's start.
    if (pending) {
      startX = x;
      startY = y;
    }
  };
  // The start is written only when something is drawn, so several moves in a row or a move before
  // the end leave no empty contour.
  auto openContour = [&] {
    if (!pending) return;
    out.insert(out.end(), {11.0, startX, startY});
    pending = false;
  };
  auto lineTo = [&](double nx, double ny) {
    openContour();
    x = nx;
    y = ny;
    out.insert(out.end(), {10.0, x, y});
  };
  // Each pair of distances counts from the point before it, not from the curve's start.
  auto curveTo = [&](double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
    openContour();
    const double x1 = x + dx1, y1 = y + dy1, x2 = x1 + dx2, y2 = y1 + dy2;
    x = x2 + dx3;
    y = y2 + dy3;
    out.insert(out.end(), {16.0, x1, y1, x2, y2, x, y});
  };
  while (!frames.empty()) {
    // The reference is valid only until frames changes, so each push and pop below is followed by
    // continue, which fetches it anew.
    TType1Frame& f = frames.back();
    const std::vector<uint8_t>& b = *f.bytes;
    if (f.at >= b.size()) {  // the end of a subroutine returns, of the charstring ends
      frames.pop_back();
      continue;
    }
    const uint8_t v = b[f.at++];
    // Bytes from 32 up are numbers. One byte covers -107 .. 107 (139 is 0). Two bytes cover 108 ..
    // 1131 and their negatives: 247 0 is 108, 251 0 is -108. 255 is followed by a signed 32-bit
    // value, high byte first.
    if (v >= 32) {
      double number = 0;
      if (v <= 246) {
        number = v - 139;
      } else if (v <= 254) {
        if (f.at >= b.size()) return true;
        const int w = b[f.at++];
        number = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
      } else {
        if (f.at + 4 > b.size()) return true;
        number = int32_t(uint32_t(b[f.at]) << 24 | uint32_t(b[f.at + 1]) << 16 | uint32_t(b[f.at + 2]) << 8 |
                         b[f.at + 3]);
        f.at += 4;
      }
      if (stack.size() >= kType1MaxStack) return false;
      stack.push_back(number);
      continue;
    }
    int op = v;
    if (v == 12) {
      if (f.at >= b.size()) return true;
      // Two-byte operators are numbered from 100, out of reach of the one-byte ones below 32: 12
      // followed by 6, seac, becomes 106.
      op = 100 + b[f.at++];
    }
    switch (op) {
      case 13: case 107:  // hsbw, sbw: a line before any move starts here
        sbx = arg(0);
        moveTo(sbx, y);
        break;
      case 21: moveTo(x + arg(0), y + arg(1)); break;         // rmoveto
      case 22: moveTo(x + arg(0), y); break;                  // hmoveto
      case 4: moveTo(x, y + arg(0)); break;                   // vmoveto
      case 5: lineTo(x + arg(0), y + arg(1)); break;          // rlineto
      case 6: lineTo(x + arg(0), y); break;                   // hlineto
      case 7: lineTo(x, y + arg(0)); break;                   // vlineto
      case 8: curveTo(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)); break;  // rrcurveto
      case 30: curveTo(0, arg(0), arg(1), arg(2), arg(3), 0); break;           // vhcurveto
      // From (0, 0), the operands 10 20 30 40 give the control points (10, 0) and (30, 30) and the
      // end (30, 70).
      case 31: curveTo(arg(0), 0, arg(1), arg(2), 0, arg(3)); break;           // hvcurveto
      case 9: pending = true; break;                                           // closepath
      case 10: {                                                               // callsubr
        // An othersubr call or a pop has cleared the stack, so the subroutine number for a hint
        // change is gone by now and the call is passed over.
        if (stack.empty()) break;
        const double n = stack.back();
        stack.pop_back();
        // Negative numbers end here too, so the index into subrs below cannot be negative.
        if (n < kType1FirstRunSubr) {
          // A flex (subroutine 1, moves, subroutine 0) is drawn as the line from
          // its start to its end: without it what follows the flex would start
          // at the flex's start, and a contour it begins would start at its end.
          if (n == 1) openContour();
          if (n == 0 && !pending) lineTo(x, y);
          stack.clear();
          break;
        }
        if (n >= double(subrs.size())) return false;
        // The charstring itself is one frame, so kType1MaxSubrNesting subroutines may be nested.
        // This also ends a subroutine that calls itself.
        if (frames.size() > size_t(kType1MaxSubrNesting)) return false;
        frames.push_back({&subrs[size_t(n)], 0});
        continue;  // the operands below the number are the subroutine's
      }
      case 11:  // return
        // A return in the charstring itself is ignored. The stack is kept, so a subroutine can
        // leave operands for its caller.
        if (frames.size() > 1) frames.pop_back();
        continue;
      case 112:  // div
        if (stack.size() >= 2) {
          const double d = stack.back();
          stack.pop_back();
          // The quotient replaces both operands and stays for the next operator: 300 2 becomes
          // 150. Division by zero gives 0.
          stack.back() = d != 0 ? stack.back() / d : 0.0;
        }
        continue;
      case 106: {  // seac: the parts are found by name when every glyph is read
        TType1Seac s;
        s.asb = arg(0);
        s.adx = arg(1);
        s.ady = arg(2);
        s.base = int(arg(3));
        s.accent = int(arg(4));
        s.sbx = sbx;
        // Only a glyph of the table can have its parts joined later.
        const auto at = reinterpret_cast<uintptr_t>(&glyph), first = reinterpret_cast<uintptr_t>(Type1Glyphs.data());
        // The address is turned back into a place number. A glyph held outside the table gets no
        // entry and keeps only what was drawn before.
        if (!Type1Glyphs.empty() && at >= first && at < first + Type1Glyphs.size() * sizeof(TType1Glyph)) {
          s.place = int((at - first) / sizeof(TType1Glyph));
          Type1PendingSeacs.push_back(s);
        }
        return true;
      }
      case 14: return true;  // endchar
      default: break;        // hints, dotsection, othersubrs, pop, setcurrentpoint
    }
    // Drawing operators use up the whole stack. Those that must keep operands (div, return, a
    // subroutine being entered) have left by continue.
    stack.clear();
  }
  return true;
}

namespace {

// Joins each composed glyph from a copy of its base and the shifted accent. It must run after the
// charstrings are all read; a part that was not found is left out and the other still drawn.
void ResolveType1Seacs() {
  for (const TType1Seac& s : Type1PendingSeacs) {
    std::vector<double> commands;
    const int base = FindType1Place(StandardEncodingName(s.base), 0, kType1Places);
    const int accent = FindType1Place(StandardEncodingName(s.accent), 0, kType1Places);
    // The test for an empty name matters because the search would match the first unnamed place.
    if (base >= 0 && !StandardEncodingName(s.base).empty()) commands = Type1Glyphs[size_t(base)].commands;
    if (accent >= 0 && !StandardEncodingName(s.accent).empty()) {
      const std::vector<double>& a = Type1Glyphs[size_t(accent)].commands;
      // The accent's outline already starts at its own side bearing, which is taken off before the
      // composed glyph's is added: adx 120, sbx 50 and asb 30 move it by 140.
      const double dx = s.adx + s.sbx - s.asb, dy = s.ady;
      for (size_t i = 0; i < a.size();) {
        // A curve carries three points, the other two commands one; the operator is copied as it
        // is and only coordinates are shifted.
        const int points = a[i] == 16.0 ? 3 : 1;
        commands.push_back(a[i++]);
        for (int k = 0; k < points && i + 1 < a.size(); ++k, i += 2) {
          commands.push_back(a[i] + dx);
          commands.push_back(a[i + 1] + dy);
        }
      }
    }
    Type1Glyphs[size_t(s.place)].commands = std::move(commands);
  }
  Type1PendingSeacs.clear();
}

// --- the ".PFB" file ----------------------------------------------------------------------------

// The decrypted private part, read token by token.
struct TType1Text {
  std::vector<uint8_t> b;
  // The one read position all methods share; they only move it forwards, so the parts must be
  // asked for in the order of the file.
  size_t at = 0;
  // Stops just behind the word, which may also be part of a longer one. When it is not found, the
  // position goes to the end and later reads fail as well.
  bool Find(const char* word) {
    const size_t n = std::strlen(word);
    for (; at + n <= b.size(); ++at) {
      if (std::memcmp(&b[at], word, n) == 0) {
        at += n;
        return true;
      }
    }
    at = b.size();
    return false;
  }
  void SkipBlanks() {
    while (at < b.size() && (b[at] == ' ' || b[at] == '\t' || b[at] == '\r' || b[at] == '\n')) ++at;
  }
  std::string Token() {
    SkipBlanks();
    std::string t;
    while (at < b.size() && b[at] != ' ' && b[at] != '\t' && b[at] != '\r' && b[at] != '\n') t += char(b[at++]);
    return t;
  }
  bool Number(int64_t& v) {
    const std::string t = Token();
    // Digits only and at most nine of them: the value is never negative and stoll cannot overflow.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoll(t);
    return true;
  }
  // "len RD <bytes>": the bytes decrypted with the charstring key, the
  // leading ones dropped; false when they are not all there.
  bool Charstring(std::vector<uint8_t>& out) {
    int64_t length = 0;
    if (!Number(length)) return false;
    Token();  // RD or -|
    // Exactly one blank is passed, as the binary data may itself begin with a byte that looks like
    // a blank.
    ++at;     // the one blank before the bytes
    // The position may now be one past the end; testing that first keeps the subtraction from
    // wrapping.
    if (at > b.size() || length > int64_t(b.size() - at)) return false;
    out.clear();
    uint16_t key = kCharstringKey;
    for (int64_t i = 0; i < length; ++i) {
      const uint8_t plain = DecryptType1Byte(b[at + size_t(i)], key);
      // The leading bytes are decrypted all the same, because the key for the later ones depends
      // on them. A length of four or less leaves an empty charstring.
      if (i >= kType1SkippedBytes) out.push_back(plain);
    }
    at += size_t(length);
    return true;
  }
};

// The bytes of the encrypted part: behind "eexec" and its line end, the
// binary segments of a ".PFB" (without their headers), or the rest of a
// file without segments.
bool ExtractType1Encrypted(const std::vector<uint8_t>& file, std::vector<uint8_t>& cipher) {
  static const char kEexec[] = "eexec";
  const auto it = std::search(file.begin(), file.end(), kEexec, kEexec + 5);
  if (it == file.end()) return false;
  size_t at = size_t(it - file.begin()) + 5;
  while (at < file.size() && (file[at] == '\r' || file[at] == '\n')) ++at;
  cipher.clear();
  if (at < file.size() && file[at] == 0x80) {
    // A segment header is 0x80, the type and a length with its low byte first; 00 10 00 00 is 4096
    // bytes. Binary segments (type 2) are joined until another type or the end comes.
    while (at + 6 <= file.size() && file[at] == 0x80 && file[at + 1] == 2) {
      const uint64_t length =
          uint32_t(file[at + 2]) | uint32_t(file[at + 3]) << 8 | uint32_t(file[at + 4]) << 16 | uint32_t(file[at + 5]) << 24;
      at += 6;
      // A length beyond the end of the file is cut to the bytes there are; the token reader
      // notices what is lacking.
      const size_t n = size_t(std::min<uint64_t>(length, file.size() - at));
      cipher.insert(cipher.end(), file.begin() + long(at), file.begin() + long(at + n));
      at += n;
    }
  } else {
    cipher.assign(file.begin() + long(at), file.end());
  }
  return true;
}

// Decrypts the private part, then reads the subroutines and after them the charstrings, which call
// them. Each charstring is run at once into the place of its name.
int ReadType1Outlines(const std::vector<uint8_t>& pfb) {
  std::vector<uint8_t> cipher;
  if (!ExtractType1Encrypted(pfb, cipher)) return kType1NoEexec;
  TType1Text t;
  t.b.resize(cipher.size());
  uint16_t key = kEexecKey;
  // The leading random bytes stay in the text here; the search for "/Private" passes over them.
  for (size_t i = 0; i < cipher.size(); ++i) t.b[i] = DecryptType1Byte(cipher[i], key);
  if (!t.Find("/Private") || !t.Find("/Subrs")) return kType1Structure;
  int64_t count = 0;
  if (!t.Number(count)) return kType1Structure;
  // Each entry takes more than four bytes: a count the text cannot hold lies.
  if (count > int64_t(t.b.size() / 4)) return kType1Structure;
  std::vector<std::vector<uint8_t>> subrs(static_cast<size_t>(count));
  // Exactly count entries must follow. Charstring steps over the binary data by its length, so the
  // next search for "dup " cannot stop inside it.
  for (int64_t i = 0; i < count; ++i) {
    if (!t.Find("dup ")) return kType1Structure;
    int64_t index = 0;
    if (!t.Number(index) || index >= count) return kType1Structure;
    if (!t.Charstring(subrs[size_t(index)])) return kType1Structure;
  }
  if (!t.Find("/CharStrings")) return kType1Structure;
  std::vector<uint8_t> charstring;
  for (;;) {
    t.SkipBlanks();
    if (t.at >= t.b.size()) return kType1Structure;
    if (t.b[t.at] != '/') {
      // Words between the entries, such as the dictionary's size or the definition operator behind
      // each charstring, are skipped until "end".
      if (t.Token() == "end") break;
      continue;
    }
    ++t.at;
    const std::string name = t.Token();
    if (!t.Charstring(charstring)) return kType1Structure;
    // Names known from the mapping or the metrics decide the place. Others take the first unnamed
    // uncoded place, with an empty box.
    int place = FindType1Place(name, 0, kType1Places);
    if (place < 0) {
      place = FindType1Place("", kType1CodedPlaces, kType1Places);
      if (place < 0) {
        ++Type1DroppedGlyphs;
        continue;
      }
      // The name marks the place as taken and lets a composed glyph find it.
      Type1Glyphs[size_t(place)].name = name;
    }
    if (FontPassCellTextHook != nullptr) {
      char text[16];
      std::snprintf(text, sizeof text, "%6d  ", place);
      FontPassCellTextHook(1, 7, text + name, kType1StatusColour);
    }
    if (!RunType1Charstring(charstring, subrs, Type1Glyphs[size_t(place)])) return kType1Structure;
  }
  ResolveType1Seacs();
  return kType1Done;
}

// --- writing the fonts ------------------------------------------------------------------------

int16_t Type1Coordinate(double v) {
  // Values outside 16 bits, infinities and NaN become 0; the cast is reached only when the value
  // fits.
  const double r = std::nearbyint(v);
  return r < -32768.0 || r > 32767.0 || !std::isfinite(r) ? 0 : int16_t(r);
}

// Writes the places first .. first + 223 as the codes 32 .. 255 of fileName
// into its closed temporary; false when it could not be written whole.
bool WriteType1Font(TFontImportWriter& w, const std::string& fileName, int first, const std::string& fontName) {
  BuildImportFontHeader(w.header);
  SetFontNameField(w.header.fontName, 32, fontName);
  if (!BeginFontImport(w, fileName)) return false;
  // A cap height of 700 turns a coordinate of 350 into 500. Values outside 11 .. 29999 leave the
  // coordinates unscaled.
  const double scale = Type1CapHeight >= 11 && Type1CapHeight <= 29999 ? 1000.0 / Type1CapHeight : 1.0;
  for (int k = kFirstGlyphCode; k <= kImportedLastCode; ++k) {
    const TType1Glyph& g = Type1Glyphs[size_t(first + k - kFirstGlyphCode)];
    w.header.glyphs[k - kFirstGlyphCode].start = w.total;
    // The width is that of the glyph box, not wx. It is judged before scaling, and a negative one
    // or one above kType1MaxWidth is written as 0.
    const double w0 = g.urx - g.llx;
    w.header.glyphs[k - kFirstGlyphCode].width =
        w0 < 0 || w0 > kType1MaxWidth ? 0 : uint16_t(std::nearbyint(w0 * scale));
    bool open = false;
    int16_t startX = 0, startY = 0, lastX = 0, lastY = 0;
    auto put = [&](uint8_t op, double x, double y) {
      // The box's left edge is moved to x = 0: with llx 50 and scale 1, x 150 becomes 100. The
      // height keeps its base line.
      lastX = Type1Coordinate((x - g.llx) * scale);
      lastY = Type1Coordinate(y * scale);
      PutShortOp(w, op, lastX, lastY);
    };
    auto close = [&] {
      // Compares the rounded coordinates as written, so a contour that ends on its start after
      // rounding gets no extra line.
      if (open && (lastX != startX || lastY != startY)) PutShortOp(w, 10, startX, startY);
    };
    const std::vector<double>& c = g.commands;
    for (size_t i = 0; i < c.size();) {
      const int op = int(c[i]);
      const size_t points = op == 16 ? 3 : 1;
      if (i + 1 + 2 * points > c.size()) break;
      if (op == 11) {
        // The contour before is closed first, while its start and last point are still known.
        close();
        put(11, c[i + 1], c[i + 2]);
        startX = lastX;
        startY = lastY;
        open = true;
      } else if (op == 10) {
        put(10, c[i + 1], c[i + 2]);
      } else {
        // A curve becomes three operators, 14 and 15 for the control points and 16 for the end,
        // which is then the last point that close compares.
        put(14, c[i + 1], c[i + 2]);
        put(15, c[i + 3], c[i + 4]);
        put(16, c[i + 5], c[i + 6]);
      }
      i += 1 + 2 * points;
    }
    close();
    FlushFontImport(w);
  }
  // An entry behind the last code marks where the data of code 255 ends.
  w.header.glyphs[256 - kFirstGlyphCode].start = w.total;
  w.header.glyphs[256 - kFirstGlyphCode].width = 0;
  return CloseFontImport(w);
}

void ShowType1Cell(int col, int row, const std::string& text) {
  if (FontPassCellTextHook != nullptr) FontPassCellTextHook(col, row, text, kType1StatusColour);
}

std::string LastCharacters(const std::string& text, size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

}  // namespace

void ConvertType1ToHze(const std::string& baseName, const std::string& hzeName, const std::string& specialName,
                       int& result, const std::string& mappingName, TWholeFileSave* failedSave) {
  result = kType1Done;
  if (GetTotalPhysMemory() < kType1MinMemory) {
    result = kType1NoMemory;
    return;
  }
  Type1Glyphs.assign(kType1Places, TType1Glyph{});
  Type1PendingSeacs.clear();
  Type1DroppedGlyphs = 0;
  Type1CapHeight = kType1DefaultCapHeight;
  Type1FullName.clear();
  std::vector<uint8_t> mapping;
  // A mapping that was asked for but could not be read leaves mapped false and its result code
  // set, so no font is written.
  const bool mapped = !mappingName.empty() && plat::ReadWholeFile(mappingName, mapping, kType1MaxFileBytes);
  if (!mappingName.empty() && !mapped) result = kType1NoMapping;
  std::vector<uint8_t> pfb, afm;
  if (!plat::ReadWholeFile(baseName + ".PFB", pfb, kType1MaxFileBytes)) {
    result = kType1NoPfb;
    return;
  }
  // The mapping comes before the metrics and outlines, since both find their places through its
  // names.
  if (mapped) ReadType1Mapping(mapping);
  // The metrics file may be missing: the default cap height, an empty font name and empty boxes
  // are used then.
  if (plat::ReadWholeFile(baseName + ".afm", afm, kType1MaxFileBytes)) {
    const int metrics = ReadType1Metrics(afm, mapped);
    // Only a failure is taken over, so a good metrics file does not hide an earlier result.
    if (metrics != kType1Done) result = metrics;
  }
  // Negative results end here. Others still let the outlines be read, whose failure then replaces
  // them, but no font is written either way.
  if (result < 0) return;
  const int outlines = ReadType1Outlines(pfb);
  if (outlines != kType1Done) {
    result = outlines;
    return;
  }
  // Fonts are written only for a whole conversion, and replace the old
  // ones only when both are whole.
  if (result != kType1Done) return;
  TFontImportWriter font, special;
  bool whole = WriteType1Font(font, hzeName, kFirstGlyphCode, Type1FullName);
  // The second font takes the glyphs without a code, from place kType1CodedPlaces on, and is
  // written only when a name for it was given.
  if (whole && !specialName.empty())
    whole = WriteType1Font(special, specialName, kType1CodedPlaces, "SonderZ. " + Type1FullName);
  if (whole) whole = CommitFontImport(font) && (specialName.empty() || CommitFontImport(special));
  if (!whole) {
    // Only a write fails here: the font was read whole. The save that failed
    // knows its file and the cause.
    if (failedSave != nullptr) *failedSave = font.save.failedStep != kSaveStepNone ? font.save : special.save;
    AbandonFontImport(font);
    if (!specialName.empty()) AbandonFontImport(special);
    result = kType1CannotWrite;
  }
}

void ImportType1Font(TFontEditorState& state) {
  const std::string chosen = AskFontImportFile(".PFB");
  if (chosen.empty()) return;
  std::string folder, extension, name;
  SplitPathParts(chosen, folder, extension, name, 255, 255, 255);
  const std::string base = name.substr(0, kImportedFontBaseName);
  std::string special = base;
  // Short names are filled with '_' up to kImportedFontBaseName characters; the last one becomes
  // 'S', in a full-length name replacing its own letter.
  special.resize(kImportedFontBaseName, '_');
  special[kImportedFontBaseName - 1] = 'S';
  const std::string font = base + ".HZE", specialFont = special + ".HZE";
  ShowType1Cell(1, 3, GetMessageText(int16_t(kMsgType1Title), -39));
  ShowType1Cell(1, 4, GetMessageText(int16_t(kMsgType1Source), -39) + " " + LastCharacters(chosen, kType1ShownPathLength));
  ShowType1Cell(1, 5, GetMessageText(int16_t(kMsgType1Font), -39) + " " + LastCharacters(font, kType1ShownPathLength));
  ShowType1Cell(1, 6, GetMessageText(int16_t(kMsgType1Special), -39) + " " + LastCharacters(specialFont, kType1ShownPathLength));
  ShowType1Cell(1, 8, GetMessageText(int16_t(kMsgType1Mapping), -39) + " " + kType1MappingFile);
  // Preset so that without the mapping file no conversion runs and the box about the mapping
  // appears.
  int result = kType1NoMapping;
  TWholeFileSave failedSave;
  if (plat::FileExists(kType1MappingFile))
    ConvertType1ToHze(folder + name, font, specialFont, result, kType1MappingFile, &failedSave);
  uint8_t answer = 0;
  if (result == kType1NoMapping) {
    AskYesNoTwoLines(GetMessageText(int16_t(kMsgType1MappingMissing), -39), kType1MappingFile, answer);
  } else if (result == kType1CannotWrite) {
    // As every import that cannot write its font: one box with the font's
    // name, the cause and the old font kept.
    ShowFontImportWriteFailure(failedSave);
  } else if (result != kType1Done) {
    AskYesNoTwoLines(GetMessageText(int16_t(kMsgType1Failed), -39), Type1ResultText(result), answer);
  }
  if (result != kType1Done) return;
  // Dropped glyphs are no failure; the font is adopted and their number only shown.
  if (Type1DroppedGlyphs > 0)
    ShowType1Cell(1, 9, GetMessageText(int16_t(kMsgType1Dropped), -39) + " " + std::to_string(Type1DroppedGlyphs));
  AdoptImportedFont(state, font, true, true);
}

void ImportType1Folder(TFontEditorState& state) {
  ShowType1Cell(1, 2, GetMessageText(int16_t(kMsgType1Folder), -39));
  const std::string chosen = AskFontImportFile(".PFB");
  if (chosen.empty()) return;
  const std::string folder = GetFileFolder(chosen);
  std::vector<std::string> names;
  plat::TSearchRec rec;
  // The names are collected and the search closed before the first conversion, so files written
  // meanwhile cannot disturb it.
  for (int found = plat::FindFirst(folder + "*.PFB", plat::kAttrArchive, rec); found == 0; found = plat::FindNext(rec)) {
    if (!(rec.attr & plat::kAttrDirectory)) names.push_back(rec.name);
  }
  plat::FindClose(rec);
  int count = 0;
  auto showCount = [&count] {
    char text[16];
    std::snprintf(text, sizeof text, "%3d ", count);
    ShowType1Cell(0, 4, text + GetMessageText(int16_t(kMsgType1Count), -39));
  };
  for (const std::string& file : names) {
    // Escape is looked at between files, so a font is never left half converted and those already
    // done stay.
    if (CheckEscapeAbort() == 1) break;
    ClearGraphicWindow();
    ShowType1Cell(1, 3, GetMessageText(int16_t(kMsgType1Folder), -39) + " " + folder);
    ShowType1Cell(1, 4, GetMessageText(int16_t(kMsgType1File), -39) + " " + file);
    std::string sub, extension, name;
    SplitPathParts(file, sub, extension, name, 255, 255, 255);
    const std::string font = plat::CurrentFolder() + name.substr(0, kImportedFontBaseName) + ".HZE";
    int result = 0;
    // No second font is asked for, so glyphs without a code are left out. A failure shows up as
    // its code only, and the loop goes on with the next file.
    ConvertType1ToHze(folder + name, font, "", result, kType1MappingFile);
    if (result != kType1Done) {
      // The cell shows the code until the next file; the journal keeps it.
      ShowType1Cell(1, 2, Type1ResultText(result));
      WriteJournalLine(uint16_t(CommandWord), file + " " + Type1ResultText(result));
    } else {
      ++count;
      showCount();
      AdoptImportedFont(state, name.substr(0, kImportedFontBaseName) + ".HZE", false, false);
      BuildGlyphTable(state);  // the new font's overview
    }
    // Leaves the result readable before the next file clears the window.
    DelayMs(kType1FolderPauseMs);
  }
  // Shown once more after the loop, so a folder without a converted font gives a count of 0.
  showCount();
  AskFontListOrder();
}
