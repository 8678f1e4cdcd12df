// Scripted input: reading TORV_SCRIPT into steps and playing them at the
// pace of the program's polling. Shared by both backends.
//
// Sections: key tables - line reader - player - message box answers.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/script.h"

#include "platform/picture_codecs.h"
#include "platform/system.h"
#include "platform/system.h"

namespace plat {

namespace {
// Turns a text script into steps and plays them as the program polls or waits for input.
// EnsureScriptLoaded parses the script once into Script.steps; ParseScriptLine picks a reader from
// the command table, and the readers share a TScriptParser that carries the mouse position and
// held buttons from line to line. The polling hooks and TakeScriptedAnswerKind advance the same
// Script.next, so a step taken by one is gone for the others. When the steps run out, the player
// posts close messages, and a program still running ten minutes later is ended with exit code 3.
std::string CurrentWorkingFolder() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  // With an empty folder, ParseScriptFileLine leaves relative names as they are, to be resolved
  // against the current folder when used.
  return std::string();
}
}  // namespace

// Taken during static initialisation, before main can change the folder. EnsureScriptLoaded passes
// it on as the base for relative file names in the script.
std::string StartFolder = CurrentWorkingFolder();
TScriptState Script;

namespace {

// --- key tables ----------------------------------------------------------------

struct TNamedKey {
  const char* name;
  int virtualKey;
  int scan;
  // True for the keys that share a scan code with the numeric keypad: 0x53 is Del on both, and
  // this flag tells them apart.
  bool extended;
};

// Searched before single characters and without regard to case. The virtual keys of F1 to F12 run
// from 112 to 123, but their scan codes jump from 0x44 to 0x57 at F11, so each row spells out
// both.
const TNamedKey kNamedKeys[] = {
    {"Enter", kVkReturn, 0x1C, false}, {"Esc", kVkEscape, 0x01, false},  {"Tab", kVkTab, 0x0F, false},
    {"Backspace", kVkBack, 0x0E, false}, {"Space", kVkSpace, 0x39, false}, {"Del", kVkDelete, 0x53, true},
    {"Ins", kVkInsert, 0x52, true},    {"Up", kVkUp, 0x48, true},        {"Down", kVkDown, 0x50, true},
    {"Left", kVkLeft, 0x4B, true},     {"Right", kVkRight, 0x4D, true},  {"Home", kVkHome, 0x47, true},
    {"End", kVkEnd, 0x4F, true},       {"PgUp", kVkPrior, 0x49, true},   {"PgDn", kVkNext, 0x51, true},
    {"F1", 112, 0x3B, false},          {"F2", 113, 0x3C, false},         {"F3", 114, 0x3D, false},
    {"F4", 115, 0x3E, false},          {"F5", 116, 0x3F, false},         {"F6", 117, 0x40, false},
    {"F7", 118, 0x41, false},          {"F8", 119, 0x42, false},         {"F9", 120, 0x43, false},
    {"F10", 121, 0x44, false},         {"F11", 122, 0x57, false},        {"F12", 123, 0x58, false},
};

constexpr int kScanCtrl = 0x1D, kScanShift = 0x2A, kScanAlt = 0x38;

// The keys of a US keyboard: each row with its characters unshifted and
// shifted, their set-1 scan codes and virtual keys.
struct TKeyRow {
  // The four members are parallel: index i in each describes the same key. The length of plain
  // says how many entries count; shorter rows leave zeros at the end of the arrays.
  const char* plain;
  const char* shifted;
  uint8_t scans[13];
  uint8_t virtualKeys[13];
};

const TKeyRow kKeyRows[] = {
    {"`1234567890-=", "~!@#$%^&*()_+",
     {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D},
     {0xC0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xBD, 0xBB}},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|",
     {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x2B},
     {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0xDB, 0xDD, 0xDC}},
    {"asdfghjkl;'", "ASDFGHJKL:\"",
     {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28},
     {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE}},
    {"zxcvbnm,./", "ZXCVBNM<>?",
     {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35},
     {'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF}},
    {" ", " ", {0x39}, {kVkSpace}},
};

struct TCharKey {
  int virtualKey = 0;
  int scan = 0;
  char plain = 0;
  char shifted = 0;
  bool needsShift = false;
};

// The key that types an ASCII character; false for characters without one.
bool KeyOfChar(char c, TCharKey& key) {
  for (const TKeyRow& row : kKeyRows) {
    size_t n = std::strlen(row.plain);
    for (size_t i = 0; i < n; ++i) {
      // For '!' the match is in shifted at index 1 of the first row, giving virtual key '1', scan
      // code 0x02 and needsShift true. Space is the same in both strings, so it needs no Shift.
      if (row.plain[i] != c && row.shifted[i] != c) continue;
      key.virtualKey = row.virtualKeys[i];
      key.scan = row.scans[i];
      key.plain = row.plain[i];
      key.shifted = row.shifted[i];
      key.needsShift = row.plain[i] != c;
      return true;
    }
  }
  return false;
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && EqualNoCase(s.substr(0, n), prefix);
}

// --- line reader -------------------------------------------------------------------

bool ParseInt(const std::string& text, long lo, long hi, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it, so it is zeroed first. Text such
  // as "12x" is refused because end stops at the x; value is left alone on failure.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
  value = v;
  return true;
}

std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The key bit of a mouse message's flags while Shift is held.
constexpr uint32_t kMouseShiftFlag = 4;
constexpr uint32_t kMouseCtrlFlag = 8;

// The left, right and middle button bits of a mouse message. They leave out 4 and 8, the Shift and
// Ctrl bits, so the two kinds can be joined with a plain or.
uint32_t ButtonFlag(int button) { return button == 0 ? 1u : button == 1 ? 2u : 16u; }

// The numbers given here index both ButtonFlag and the message ids in ButtonMessage, so the three
// must agree. An unknown word leaves button unchanged.
bool ParseButton(const std::string& word, int& button) {
  if (EqualNoCase(word, "left")) button = 0;
  else if (EqualNoCase(word, "right")) button = 1;
  else if (EqualNoCase(word, "middle")) button = 2;
  else return false;
  return true;
}

TMessage ButtonMessage(int button, bool down, uint32_t flags, int x, int y) {
  // Each button's messages start three ids after the previous button's, with the up message right
  // after the down one. Releasing the right button, number 1, is thus kMsgLButtonDown + 3 + 1.
  static_assert(kMsgRButtonDown - kMsgLButtonDown == 3 && kMsgMButtonDown - kMsgLButtonDown == 6);
  uint32_t id = uint32_t(kMsgLButtonDown) + uint32_t(button) * 3u + (down ? 0u : 1u);
  return TMessage{id, flags, PointLParam(x, y)};
}

// key [ctrl+][alt+][shift+]NAME
bool ParseKeyLine(const std::string& rest, int lineNo, const std::string& source,
                  std::vector<TScriptStep>& steps, std::string& error) {
  std::string name = rest;
  bool ctrl = false, alt = false, shift = false;
  for (bool more = true; more;) {
    more = false;
    // Prefixes may come in any order. The length tests leave at least one character for the key,
    // so "ctrl++" is Ctrl with the plus key, while "ctrl+" alone is not stripped and ends as an
    // unknown key.
    if (name.size() > 5 && StartsWithNoCase(name, "ctrl+")) { ctrl = more = true; name.erase(0, 5); }
    else if (name.size() > 4 && StartsWithNoCase(name, "alt+")) { alt = more = true; name.erase(0, 4); }
    else if (name.size() > 6 && StartsWithNoCase(name, "shift+")) { shift = more = true; name.erase(0, 6); }
  }
  if (name.empty()) {
    error = "key without a name";
    return false;
  }

  int virtualKey = 0, scan = 0, ch = -1;
  bool extended = false;
  bool named = false;
  for (const TNamedKey& k : kNamedKeys) {
    if (EqualNoCase(name, k.name)) {
      virtualKey = k.virtualKey;
      scan = k.scan;
      extended = k.extended;
      named = true;
      break;
    }
  }
  if (!named) {
    size_t pos = 0;
    uint32_t cp = 0;
    uint8_t winChar = 0;
    // The name must be exactly one code point; a longer word that is not in kNamedKeys is refused
    // here.
    if (!wnd::NextCodePoint(name, pos, cp) || pos != name.size()) {
      error = "unknown key '" + name + "'";
      return false;
    }
    if (!wnd::WinCharOf(cp, winChar)) {
      error = "key '" + name + "' has no character in the Windows code page";
      return false;
    }
    ch = winChar;
    TCharKey key;
    // A character of 0x80 or above has no key in the table: virtualKey stays 0, and the step then
    // sends no key down or up for it.
    if (ch < 0x80 && KeyOfChar(char(ch), key)) {
      virtualKey = key.virtualKey;
      scan = key.scan;
      // Works in both directions: "A" adds the Shift it needs, and "shift+a" changes the typed
      // character to 'A', as "shift+1" does to '!'.
      if (key.needsShift) shift = true;
      else if (shift) ch = static_cast<unsigned char>(key.shifted);
    }
  }

  // The character the press types, if any.
  uint32_t charMessage = kMsgChar;
  // -1 means no character message. Ctrl and Alt held together match none of the branches below, so
  // such a step carries key messages only.
  int typed = -1;
  if (alt && !ctrl) {
    charMessage = kMsgSysChar;
    typed = ch >= 0 ? ch : ControlCharForKey(virtualKey, false);
  } else if (ctrl && !alt) {
    typed = ControlCharForKey(virtualKey, true);
  } else if (!ctrl && !alt) {
    typed = ch >= 0 ? ch : ControlCharForKey(virtualKey, false);
  }

  TScriptStep step;
  step.lineNo = lineNo;
  step.source = source;
  // A plain key line can also answer a message box: TakeScriptedAnswerKind returns this value
  // instead of posting the messages.
  if (!ctrl && !alt && !shift) {
    if (virtualKey == kVkReturn || ch == 'y' || ch == 'Y') step.answer = kAnswerYes;
    else if (ch == 'n' || ch == 'N') step.answer = kAnswerNo;
    else if (virtualKey == kVkEscape) step.answer = kAnswerCancel;
  }
  // The messages follow the order of real typing: modifiers down, key down, character, key up,
  // modifiers up in reverse. So "shift+a" gives Shift down, A down, the character 'A', A up and
  // Shift up.
  auto& m = step.messages;
  if (ctrl) m.push_back({kMsgKeyDown, uint32_t(kVkControl), KeyLParam(kScanCtrl, false, false, false, false)});
  if (alt)
    m.push_back({KeyMessageId(true, kVkMenu, true, ctrl), uint32_t(kVkMenu),
                 KeyLParam(kScanAlt, false, true, false, false)});
  if (shift)
    m.push_back({KeyMessageId(true, kVkShift, alt, ctrl), uint32_t(kVkShift),
                 KeyLParam(kScanShift, false, alt, false, false)});
  int32_t downParam = KeyLParam(scan, extended, alt, false, false);
  if (virtualKey != 0) m.push_back({KeyMessageId(true, virtualKey, alt, ctrl), uint32_t(virtualKey), downParam});
  // The character carries the lParam of its key down. With no key behind it, it gets 1, which is
  // just a repeat count of one.
  if (typed >= 0) m.push_back({charMessage, uint32_t(typed), virtualKey != 0 ? downParam : 1});
  if (virtualKey != 0)
    m.push_back({KeyMessageId(false, virtualKey, alt, ctrl), uint32_t(virtualKey),
                 KeyLParam(scan, extended, alt, true, true)});
  if (shift)
    m.push_back({KeyMessageId(false, kVkShift, alt, ctrl), uint32_t(kVkShift),
                 KeyLParam(kScanShift, false, alt, true, true)});
  // Alt released after another key is an ordinary key up.
  if (alt) m.push_back({kMsgKeyUp, uint32_t(kVkMenu), KeyLParam(kScanAlt, false, false, true, true)});
  if (ctrl) m.push_back({kMsgKeyUp, uint32_t(kVkControl), KeyLParam(kScanCtrl, false, false, true, true)});
  steps.push_back(step);
  return true;
}

// One script line taken apart: its command word, what follows it (raw, and
// as words), and the step it starts (line number and source filled in).
struct TScriptLineParts {
  std::string command;
  std::string rawRest;
  std::vector<std::string> args;
  TScriptStep step;
};

using TScriptLineParser = bool (*)(TScriptParser& parser, TScriptLineParts& line, std::vector<TScriptStep>& steps,
                                   std::string& error);

bool ParseScriptKeyLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string& error) {
  // The line is split at blanks, so the space bar has to be written as Space.
  if (line.args.size() != 1) {
    error = "key needs one key name";
    return false;
  }
  return ParseKeyLine(line.args[0], line.step.lineNo, line.step.source, steps, error);
}

bool ParseScriptTextLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string&) {
  // After conversion each byte is one character of the Windows code page and becomes a step of its
  // own, so "ab" is played in two turns. No key down or up is sent, and an empty text adds no
  // step.
  std::string win = wnd::WinFromUtf8(line.rawRest);
  bool first = true;
  for (unsigned char c : win) {
    TScriptStep s = line.step;
    // Marks all but the first character, so a message box that opens partway through the text
    // plays the rest instead of testing each as an answer.
    s.continuation = !first;
    s.messages.push_back({kMsgChar, c, 1});
    steps.push_back(s);
    first = false;
  }
  return true;
}

// move, click, press and release.
bool ParseScriptMouseLine(TScriptParser& parser, TScriptLineParts& line, std::vector<TScriptStep>& steps,
                          std::string& error) {
  const std::string& command = line.command;
  std::vector<std::string>& args = line.args;
  TScriptStep& step = line.step;
  bool isMove = EqualNoCase(command, "move");
  bool isClick = EqualNoCase(command, "click");
  // Last words "shift" and "ctrl" hold Shift or Ctrl down for this step's
  // messages.
  uint32_t heldKeys = 0;
  // Taken from the end, so the modifiers must follow the button: "click 10 20 left shift ctrl"
  // sets both bits and leaves three words. The size test keeps the two coordinates from being
  // taken.
  while (args.size() > 2 && (EqualNoCase(args.back(), "shift") || EqualNoCase(args.back(), "ctrl"))) {
    heldKeys |= EqualNoCase(args.back(), "shift") ? kMouseShiftFlag : kMouseCtrlFlag;
    args.pop_back();
  }
  long x = 0, y = 0;
  int button = 0;
  size_t maxArgs = isMove ? 2 : 3;
  // Coordinates are held to signed 16 bits because an lParam packs both into 32. A move accepts no
  // button word.
  if (args.size() < 2 || args.size() > maxArgs || !ParseInt(args[0], -32768, 32767, x) ||
      !ParseInt(args[1], -32768, 32767, y) || (args.size() == 3 && !ParseButton(args[2], button))) {
    error = command + (isMove ? " needs X Y" : " needs X Y [left|right|middle]");
    return false;
  }
  // Remembered for wheel lines, which name no position of their own.
  parser.mouseX = int(x);
  parser.mouseY = int(y);
  // The pointer arrives before the button changes, so this message still carries the old button
  // state.
  step.messages.push_back({kMsgMouseMove, parser.buttonFlags | heldKeys, PointLParam(int(x), int(y))});
  if (isMove) {
    steps.push_back(step);
    return true;
  }
  bool press = !EqualNoCase(command, "release");
  // Updated before the button message is built, so a press includes its own bit and a release does
  // not. With nothing else held, a left click sends flags 0, 1 and 0 for move, down and up; with
  // shift they are 4, 5 and 4.
  if (press) parser.buttonFlags |= ButtonFlag(button);
  else parser.buttonFlags &= ~ButtonFlag(button);
  step.messages.push_back(ButtonMessage(button, press, parser.buttonFlags | heldKeys, int(x), int(y)));
  steps.push_back(step);
  if (isClick) {
    // The button comes up in a step of its own, so it is seen held.
    parser.buttonFlags &= ~ButtonFlag(button);
    TScriptStep up;
    up.lineNo = step.lineNo;
    up.source = step.source;
    // If the press opens a message box, this makes the box play the release rather than judge it
    // as an answer.
    up.continuation = true;
    up.messages.push_back(ButtonMessage(button, false, parser.buttonFlags | heldKeys, int(x), int(y)));
    steps.push_back(up);
  }
  return true;
}

bool ParseScriptWheelLine(TScriptParser& parser, TScriptLineParts& line, std::vector<TScriptStep>& steps,
                          std::string& error) {
  long delta = 0;
  if (line.args.size() != 1 || !ParseInt(line.args[0], -32768, 32767, delta)) {
    error = "wheel needs a delta (-32768 to 32767)";
    return false;
  }
  // The delta goes into the high word as 16-bit two's complement and the held buttons into the low
  // word: -120 is 0xFF88, so with no button held wParam is 0xFF880000.
  uint32_t wParam = (uint32_t(uint16_t(int16_t(delta))) << 16) | parser.buttonFlags;
  line.step.messages.push_back({kMsgMouseWheel, wParam, PointLParam(parser.mouseX, parser.mouseY)});
  steps.push_back(line.step);
  return true;
}

bool ParseScriptAnswerLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps,
                           std::string& error) {
  const std::vector<std::string>& args = line.args;
  // A key for a message box alone: the program's polls never take it.
  if (args.size() != 1 || !(EqualNoCase(args[0], "Enter") || EqualNoCase(args[0], "Esc") ||
                            EqualNoCase(args[0], "y") || EqualNoCase(args[0], "n"))) {
    error = "answer needs Enter, Esc, y or n";
    return false;
  }
  line.step.kind = kStepAnswer;
  if (EqualNoCase(args[0], "Esc")) line.step.answer = kAnswerCancel;
  else if (EqualNoCase(args[0], "n")) line.step.answer = kAnswerNo;
  else line.step.answer = kAnswerYes;
  steps.push_back(line.step);
  return true;
}

bool ParseScriptIdleLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string& error) {
  if (!line.args.empty()) {
    error = "idle takes no arguments";
    return false;
  }
  // The step does nothing when run. It works by being next: NextHoldsPolls stops the polls at it
  // until ScriptOnWait passes it.
  line.step.kind = kStepIdle;
  steps.push_back(line.step);
  return true;
}

bool ParseScriptWaitLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string& error) {
  long ms = 0;
  // The limit of one day, 86400000 ms, stays well below 2^31, which the signed comparison in
  // WaitLeft relies on.
  if (line.args.size() != 1 || !ParseInt(line.args[0], 0, 86400000L, ms)) {
    error = "wait needs milliseconds";
    return false;
  }
  line.step.kind = kStepWait;
  line.step.waitMs = uint32_t(ms);
  steps.push_back(line.step);
  return true;
}

bool ParseScriptDiskLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string& error) {
  long bytes = 0;
  if (line.args.size() != 1 || !ParseInt(line.args[0], -1, 2147483647L, bytes)) {
    error = "disk needs the free bytes (-1 for no limit)";
    return false;
  }
  line.step.kind = kStepDisk;
  line.step.diskBytes = bytes;
  steps.push_back(line.step);
  return true;
}

// shot, clipboard and await: a file name, relative to the script's folder.
bool ParseScriptFileLine(TScriptParser& parser, TScriptLineParts& line, std::vector<TScriptStep>& steps,
                         std::string& error) {
  const std::string& command = line.command;
  // Works on the raw text instead of the split words, so a file name may contain blanks; only
  // those at its two ends are dropped.
  size_t first = line.rawRest.find_first_not_of(" \t");
  size_t last = line.rawRest.find_last_not_of(" \t");
  if (first == std::string::npos) {
    error = command + " needs a file name";
    return false;
  }
  std::string path = line.rawRest.substr(first, last - first + 1);
  if (path[0] != '/' && !parser.baseFolder.empty()) path = parser.baseFolder + "/" + path;
  // Any command name other than shot and await ends up as clipboard, so a further command sharing
  // this reader needs its own case here.
  line.step.kind =
      EqualNoCase(command, "shot") ? kStepShot : EqualNoCase(command, "await") ? kStepAwait : kStepClipboard;
  line.step.path = path;
  steps.push_back(line.step);
  return true;
}

bool ParseScriptCloseLine(TScriptParser&, TScriptLineParts& line, std::vector<TScriptStep>& steps, std::string& error) {
  if (!line.args.empty()) {
    error = "close takes no arguments";
    return false;
  }
  line.step.messages.push_back({kMsgClose, 0, 0});
  steps.push_back(line.step);
  return true;
}

// The script's commands, each with the reader of its line.
struct TScriptCommandRow {
  const char* name;
  TScriptLineParser parse;
};
// Readers that serve several commands tell them apart by line.command. Names are compared without
// regard to case, and a new command needs a row here to be recognised.
constexpr TScriptCommandRow kScriptCommands[] = {
    {"key", ParseScriptKeyLine},       {"text", ParseScriptTextLine},       {"move", ParseScriptMouseLine},
    {"click", ParseScriptMouseLine},   {"press", ParseScriptMouseLine},     {"release", ParseScriptMouseLine},
    {"wheel", ParseScriptWheelLine},   {"answer", ParseScriptAnswerLine},   {"idle", ParseScriptIdleLine},
    {"wait", ParseScriptWaitLine},     {"disk", ParseScriptDiskLine},       {"shot", ParseScriptFileLine},
    {"clipboard", ParseScriptFileLine}, {"await", ParseScriptFileLine},     {"close", ParseScriptCloseLine},
};

}  // namespace

// Blank lines and lines starting with # succeed without adding a step. The readers check a line
// fully before they store anything, so a refused line leaves both steps and parser unchanged.
bool ParseScriptLine(TScriptParser& parser, const std::string& rawLine, int lineNo,
                     std::vector<TScriptStep>& steps, std::string& error) {
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return true;
  line.erase(0, start);
  if (line[0] == '#') return true;

  size_t wordEnd = line.find_first_of(" \t");
  TScriptLineParts parts;
  parts.command = line.substr(0, wordEnd);
  // The text of `text` keeps its blanks: everything after one separator.
  parts.rawRest = wordEnd == std::string::npos ? std::string() : line.substr(wordEnd + 1);
  parts.args = SplitWords(parts.rawRest);
  size_t lastNonBlank = line.find_last_not_of(" \t");
  parts.step.lineNo = lineNo;
  parts.step.source = line.substr(0, lastNonBlank + 1);

  for (const TScriptCommandRow& row : kScriptCommands)
    if (EqualNoCase(parts.command, row.name)) return row.parse(parser, parts, steps, error);
  error = "unknown command '" + parts.command + "'";
  return false;
}

std::vector<TScriptStep> ParseScriptText(const std::string& text, const std::string& baseFolder) {
  std::vector<TScriptStep> steps;
  // One parser serves the whole text, so a button pressed on one line stays held for later lines
  // until it is released.
  TScriptParser parser;
  parser.baseFolder = baseFolder;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string error;
    if (!ParseScriptLine(parser, line, lineNo, steps, error))
      std::fprintf(stderr, "torv: script line %d: %s; line skipped\n", lineNo, error.c_str());
  }
  return steps;
}

// --- player -------------------------------------------------------------------------

namespace {

constexpr uint32_t kCloseAgainMs = 60000;   // close message repeated after a minute
constexpr uint32_t kGiveUpMs = 600000;      // exit code 3 ten minutes after the end
constexpr int64_t kAwaitGiveUpUs = 60000000;  // an awaited file that never comes

// Tests only that the name exists; a file that is still being written already counts as there.
bool AwaitedFileThere(const TScriptStep& step) { return access(step.path.c_str(), F_OK) == 0; }

// The program cannot go on without the next line: wait for the file in real
// time, headless too, since only another process can make it.
void AwaitFile(const TScriptStep& step) {
  // Measured on the monotonic clock rather than with TickMs, which is virtual when headless and
  // would not follow the other process.
  const int64_t start = MonotonicUs();
  while (!AwaitedFileThere(step)) {
    if (MonotonicUs() - start >= kAwaitGiveUpUs) {
      std::fprintf(stderr, "torv: script line %d: '%s' waited a minute for the file; going on\n", step.lineNo,
                   step.source.c_str());
      return;
    }
    timespec ts{0, 1000000L};
    nanosleep(&ts, nullptr);
  }
}

void RunStep(const TScriptStep& step) {
  switch (step.kind) {
    case kStepMessages:
      // All messages of a step are posted in one go; whatever the program has to see separately
      // must be a step of its own, like the release of a click.
      for (const TMessage& m : step.messages) PostWindowMessage(m.message, m.wParam, m.lParam);
      break;
    case kStepWait:
      // The program runs on for the time (virtual when headless) before the
      // next line comes, so a wait lets it reach its next input wait.
      Script.waiting = true;
      // Only the deadline is set and the call returns at once; the hooks check WaitLeft before
      // they take another step.
      Script.waitUntil = TickMs() + step.waitMs;
      break;
    case kStepShot:
      if (!WriteScreenshot(step.path))
        std::fprintf(stderr, "torv: script line %d: cannot write the screenshot %s\n", step.lineNo,
                     step.path.c_str());
      break;
    case kStepDisk:
      gDiskBytesLeft = step.diskBytes;
      break;
    case kStepAwait:
      AwaitFile(step);
      break;
    case kStepClipboard: {
      // The program's own clipboard takes the picture, as if another
      // program had copied it.
      TPixelBlock picture;
      if (!ReadPngPicture(step.path, picture) || !SetClipboardPicture(picture))
        std::fprintf(stderr, "torv: script line %d: cannot put the picture %s on the clipboard\n", step.lineNo,
                     step.path.c_str());
      break;
    }
    default:
      break;
  }
}

// Takes the next step; after the end, the close message and the time limits.
void TakeNextStep() {
  if (Script.next < Script.steps.size()) {
    RunStep(Script.steps[Script.next++]);
    return;
  }
  uint32_t now = TickMs();
  // The first call after the last step posts the close message and starts both time limits. Later
  // calls test the give-up limit first, then repeat the message once a minute.
  if (!Script.ended) {
    Script.ended = true;
    Script.endedAt = Script.lastCloseAt = now;
    PostWindowMessage(kMsgClose, 0, 0);
    return;
  }
  if (now - Script.endedAt >= kGiveUpMs) {
    std::fprintf(stderr, "torv: the script ended 10 minutes ago and the program still runs; exit code 3\n");
    std::fflush(stderr);
    std::exit(3);
  }
  if (now - Script.lastCloseAt >= kCloseAgainMs) {
    Script.lastCloseAt = now;
    PostWindowMessage(kMsgClose, 0, 0);
  }
}

// An answer or idle line, or an await line whose file is not there yet, is
// next: polls do not pass it.
bool NextHoldsPolls() {
  if (Script.next >= Script.steps.size()) return false;
  const TScriptStep& step = Script.steps[Script.next];
  return step.kind == kStepAnswer || step.kind == kStepIdle || (step.kind == kStepAwait && !AwaitedFileThere(step));
}

// The program waits for input outside any message box: idle lines due now
// are over, await lines due now wait for their file, and no box can come
// before the next input, so answer lines due now are skipped.
void PassHoldingLines() {
  // Passes any number of holding lines in a row and stops at the first other step, which is left
  // for TakeNextStep.
  while (NextHoldsPolls()) {
    const TScriptStep& step = Script.steps[Script.next++];
    if (step.kind == kStepAwait) AwaitFile(step);
    if (step.kind == kStepAnswer)
      std::fprintf(stderr, "torv: script line %d: '%s' finds no message box; skipped\n", step.lineNo,
                   step.source.c_str());
  }
}

// Milliseconds left of a wait line; 0 when none is running.
uint32_t WaitLeft() {
  if (!Script.waiting) return 0;
  // The difference is read as signed, so a deadline beyond the wrap of the 32-bit tick count still
  // works: a deadline of 5 seen at tick 0xFFFFFFFB leaves 10 ms.
  int32_t left = int32_t(Script.waitUntil - TickMs());
  if (left > 0) return uint32_t(left);
  Script.waiting = false;
  return 0;
}

}  // namespace

void EnsureScriptLoaded() {
  if (Script.loaded) return;
  // Set before anything is read, so a script that cannot be opened is reported once and not tried
  // again.
  Script.loaded = true;
  const char* path = std::getenv("TORV_SCRIPT");
  if (!path || !*path) {
    // A headless run without a script is treated as one with no steps, so it is sent the close
    // message when it first waits for input.
    Script.active = IsHeadless();
    return;
  }
  // Set before the file is opened: an unreadable script still counts as active, with no steps, and
  // leads to the close message.
  Script.active = true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "torv: cannot read the script %s: %s; going on without input\n", path,
                 std::strerror(errno));
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Script.steps = ParseScriptText(text.str(), StartFolder);
}

// Clears the loaded mark too, so the next ScriptIsActive reads TORV_SCRIPT again.
void ResetScript() { Script = TScriptState(); }

bool ScriptIsActive() {
  EnsureScriptLoaded();
  return Script.active;
}

void ScriptOnEmptyPeek() {
  if (!ScriptIsActive()) return;
  if (WaitLeft() > 0) return;
  // Work that polls runs on until it waits for input or asks in a box.
  if (NextHoldsPolls()) return;
  // Two empty peeks pass and the third takes a step, which gives the program turns to work between
  // steps. Peeks during a wait or ahead of a holding line return earlier and are not counted.
  if (++Script.emptyPeeks < 3) return;
  Script.emptyPeeks = 0;
  TakeNextStep();
}

void ScriptOnSerialIdle() {
  if (!IsHeadless() || !ScriptIsActive()) return;
  // Jumps over the rest of a running wait but takes no step. The clock counts microseconds, so 250
  // ms left advances it by 250000.
  if (uint32_t left = WaitLeft()) {
    AdvanceVirtualClock(uint64_t(left) * 1000u);
    Script.waiting = false;
  }
}

void ScriptOnWait() {
  if (!ScriptIsActive()) return;
  Script.emptyPeeks = 0;
  if (uint32_t left = WaitLeft()) {
    if (IsHeadless()) {
      // The program waits for input: nothing happens before the wait is over.
      AdvanceVirtualClock(uint64_t(left) * 1000u);
      Script.waiting = false;
    } else {
      // On a real display the wait is spent in slices of at most 50 ms, returning without a step,
      // so window events are still handled in between.
      MainWindow.ops->present(false);
      MainWindow.ops->waitEvent(int(std::min<uint32_t>(left, 50)));
      return;
    }
  }
  // Comes after the wait is over and before the next step, so that holding lines are dealt with
  // here and the step taken below is one the program can receive.
  PassHoldingLines();
  if (!Script.ended || Script.next < Script.steps.size()) {
    TakeNextStep();
    return;
  }
  if (IsHeadless()) {
    // Nothing can happen until the next close message: jump there.
    uint32_t now = TickMs();
    // The earlier of the next close message and the give-up time. If the script ended at 1000, the
    // repeats fall at 61000, 121000 and on to 541000; at 601000 both are due, and TakeNextStep
    // exits because it tests the give-up limit first.
    uint32_t due = std::min(Script.lastCloseAt + kCloseAgainMs, Script.endedAt + kGiveUpMs);
    // Read as signed, so a due time already past leaves the clock where it is instead of jumping
    // almost 2^32 ms ahead.
    if (int32_t(due - now) > 0) AdvanceVirtualClock(uint64_t(due - now) * 1000u);
  } else {
    MainWindow.ops->present(false);
    MainWindow.ops->waitEvent(50);
  }
  TakeNextStep();
}

// --- message box answers ---------------------------------------------------------------

int TakeScriptedAnswerKind() {
  if (!ScriptIsActive()) return kAnswerNone;
  while (Script.next < Script.steps.size()) {
    const TScriptStep& step = Script.steps[Script.next++];
    if (step.kind == kStepAnswer) return step.answer;
    // Lines that are not key or mouse input, and the remainders of earlier lines, are played while
    // the box asks. A shot line ahead of the answer is therefore taken at that moment.
    if (step.continuation || step.kind != kStepMessages) {
      RunStep(step);
      // The box waits for its answer: a wait before it is over by then.
      if (step.kind == kStepWait && IsHeadless()) {
        if (uint32_t left = WaitLeft()) AdvanceVirtualClock(uint64_t(left) * 1000u);
        Script.waiting = false;
      }
      continue;
    }
    // The first fresh input line decides, and it is used up without its messages being posted,
    // even when it holds no answer.
    if (step.answer != kAnswerNone) return step.answer;
    std::fprintf(stderr, "torv: script line %d: '%s' does not answer the message box; taken as cancel\n",
                 step.lineNo, step.source.c_str());
    return kAnswerNone;
  }
  std::fprintf(stderr, "torv: the script has no answer for a message box; taken as cancel\n");
  return kAnswerNone;
}

}  // namespace plat
