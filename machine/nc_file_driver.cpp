// Machine type 3: the run written as an NC program.
//
// Sections: the dialect rows, state and block writer, numbers and words,
// moves, tool changes and program starts (one function per row), the
// driver object.
#include "machine/nc_file_driver.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <memory>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "machine/machine_job.h"
#include "machine/machine_numbers.h"
#include "ui/common_dialogs.h"

namespace {

// Divided by the rotary radius in mm this gives degrees per mm of circumference.
constexpr double kNcDriverDegreesPerRadian = 57.29577951308232;
constexpr float kNcDriverLowestFeed = 0.01f;   // m/min; a feed at or below it is written as it
constexpr float kNcDriverChangeFeed = 0.8f;    // m/min of the approach after a tool change (dialect 2)
constexpr int32_t kNcDriverSpindleCap = 54000; // rpm, dialect 4 writes percent of it
// Caps the tool list in the head comments; it does not limit the tools the run itself may use.
constexpr int kNcDriverMostTools = 199;
constexpr size_t kNcDriverProgramNameMax = 8;
// Room for a name of eight characters and the "*%" dialect 6 puts behind it.
constexpr size_t kNcDriverNamePercentMax = 10;

// Declared ahead because the rows hold functions that take the state while the state points back
// to its row.
struct TNcFileState;
using TNcSequence = void (*)(TNcFileState& s, const std::string& t);

// Tool 1005 gives "T1005", "TT5" or "GETTOOL 1005" in these three forms.
enum TNcToolWordForm : uint8_t { kNcToolT, kNcToolTOrTT, kNcToolGetTool };
enum TNcSpindleWordForm : uint8_t { kNcSpindleS, kNcSpindlePercent, kNcSpindleG11, kNcSpindleCw };
// Where a due coolant word goes at a feed move: at the end of the move's block, in a block before
// it, or behind "G0" in a block before it.
enum TNcCoolantPlace : uint8_t { kNcCoolantInMove, kNcCoolantOwnBlock, kNcCoolantWithRapid };

// One dialect of the driver.
struct TNcDriverDialect {
  // Counted into the buffer size with each block, so it may hold more than the line break: dialect
  // 1 ends its blocks with " *".
  const char* lineEnd;
  const char* commentStart;  // nullptr: no comments
  const char* commentEnd;
  bool commentHead;          // "IMF_PBL" before the comments
  // When false, a number appears just on the first block after BlockCounter has moved on, such as
  // at a new contour.
  bool numberEveryBlock;
  bool wholeThousandths;     // numbers as round(x * 1000)
  bool pointAlways;          // a number without a point gets one
  TNcToolWordForm toolWord;
  TNcSpindleWordForm spindleWord;
  const char* feedPrefix;
  // A feed of 1.2 m/min becomes 1200 with scale 1000, 20 with 1 / 0.06 and 20000 with 1000000 /
  // 60.
  double feedScale;          // of m/min
  bool feedWhole;            // the scaled feed rounded to a whole number
  const char* coolantOn;
  // An empty word means that nothing is written for coolant off.
  const char* coolantOff;
  TNcCoolantPlace coolantPlace;
  bool wordsOwnBlocks;       // spindle and feed words as blocks of their own
  // With the rotary axis on and no letter here, a change in Y writes no word at all.
  const char* rotaryLetter;  // "" none
  bool yAsZ;                 // Y written as Z and Z as Y
  const char* feedBlock;
  const char* rapidBlock;
  // Gets the axis words of the rapid move that triggered the change, each with a leading blank, or
  // an empty string when the position stays the same. The function must write them itself.
  TNcSequence toolChange;
  TNcSequence programStart;  // t unused
  // A nullptr ends the list early; dialect 12 fills all four places, so the array bound ends it
  // there. An empty string is not an end but marks the place of the "M37" block.
  const char* stopBlocks[4];
  const char* endBlocks[3];
};

// --- state and block writer ----------------------------------------------------------------------

// The work area's far corner, which the program starts of dialects 1 and 5 name.
struct TNcWorkArea {
  float x = 0, y = 0, z = 0;
};

// All that one run remembers between calls. The wanted values (SpindleRpm, Feed, ToolNumber) are
// set by the driver's setters and cost no output; the Written values hold what the program last
// said. A move compares the two and writes a word where they differ, so whoever puts a word in the
// file must also update its Written field.
struct TNcFileState {
  const TNcDriverDialect* row = nullptr;
  TNcWorkArea WorkArea;
  int16_t Dialect = 0;
  // Runs ahead of LastNumbered when a number is due; the next block written takes the number and
  // makes both equal again.
  int32_t BlockCounter = 0;
  int32_t SpindleRpm = 0;
  // The machine takes no spindle speed from the program (its speed is set
  // by hand): no spindle word is written, so none can stop it ("S0").
  bool speedSent = true;
  // Degrees per mm of Y travel on the circumference; 1 while the rotary axis is off.
  float RotaryScale = 1.0f;
  bool RotaryOn = false;
  float Feed = 0.0f;
  uint16_t ToolNumber = 0;
  bool CoolantOn = false;
  // Starts true so that a coolant word is due at the first feed move even if nothing asks for one.
  bool CoolantPending = true;
  bool UseM06 = true;
  // Rounded coordinates of the last written position, in the caller's sign: Z is negated just when
  // its word is formed.
  float LastX = 0, LastY = 0, LastZ = 0;
  // A height with up as positive. Moves take Z with the opposite sign, so it is passed to them as
  // -RetractZ.
  float RetractZ = 0;
  int32_t LastNumbered = 0;
  int32_t WrittenRpm = 0;
  // Setting this to 0 makes the next feed move repeat its feed word, even for an unchanged feed
  // other than 0.
  float WrittenFeed = 0;
  uint16_t WrittenTool = 0;
  float StartX = 0, StartY = 0;
  std::string ProgramName;
  // Read and cleared by the tool change of dialect 10.
  bool FirstToolChange = true;
  float HomeX = 0, HomeY = 0;
  TWholeFileSave save;
  // Finished blocks not yet handed to the save; FlushNcBuffer empties it.
  std::string buffer;
  std::string words;    // the block a feed move builds
  bool failed = false;  // nothing more is written
};

// Keeps the first failure: later calls return at once, and a MachineStatus that is already set
// stays as it is. From then on the block writer and the flush do nothing, so callers need not test
// after each block.
void FailNcFile(TNcFileState& s, uint16_t status) {
  if (s.failed) return;
  s.failed = true;
  if (MachineStatus == 0) {
    MachineStatus = status;
    // The file and the cause: the report names them.
    MachineStatusDetail = status == kMachineStatusFileShort ? DescribeSaveFailure(s.save) : std::string();
  }
  // The run reports the failure; the save's own code is not told again.
  ErrorCode = 0;
}

void FlushNcBuffer(TNcFileState& s) {
  if (s.failed || s.buffer.empty()) return;
  if (!PutWholeFileBytes(s.save, s.buffer.data(), uint32_t(s.buffer.size()))) FailNcFile(s, kMachineStatusFileShort);
  // Cleared after a failed write too; the failed flag then keeps further text out.
  s.buffer.clear();
}

// The one way text enters the program. Empty text writes nothing and uses up no number, which lets
// callers pass an empty word without a test.
void WriteDriverBlock(TNcFileState& s, const std::string& text) {
  if (text.empty() || s.failed) return;
  // The counter is raised here just when no number is due yet. After a new contour it is already
  // one ahead, so the numbers run on without a gap: last number 5, contour raises it to 6, this
  // block is N6.
  if (s.row->numberEveryBlock && s.LastNumbered == s.BlockCounter) ++s.BlockCounter;
  // Without numberEveryBlock, several contours with no block between them give one number that
  // jumps: from 5, three contours make the next block N8.
  const bool numbered = s.BlockCounter != s.LastNumbered;
  char number[16];
  size_t numberLength = 0;
  if (numbered) {
    number[0] = 'N';
    // The end passed to to_chars leaves one place free for the blank. 'N', at most 11 characters
    // of a 32-bit number and the blank need 13 of the 16.
    char* end = std::to_chars(number + 1, number + sizeof number - 1, s.BlockCounter).ptr;
    *end++ = ' ';
    numberLength = size_t(end - number);
    s.LastNumbered = s.BlockCounter;
  }
  const size_t lineEnd = std::char_traits<char>::length(s.row->lineEnd);
  // Flushes before the block is added, so a block is not split between two writes. One longer than
  // the buffer size still goes in whole, since the string grows.
  if (s.buffer.size() + numberLength + text.size() + lineEnd > kNcDriverBufferSize) FlushNcBuffer(s);
  s.buffer.append(number, numberLength);
  s.buffer += text;
  s.buffer.append(s.row->lineEnd, lineEnd);
}

// --- numbers and words ---------------------------------------------------------------------------

// Appends x as the dialect writes it: rounded to 0.001, three decimals in a
// field of nine characters whose trailing zeros go (12.500 12.5, 12.000 12),
// leading blanks dropped; whole thousandths for dialect 9; a point always
// for dialect 4.
void AppendNumber(const TNcDriverDialect& row, double x, std::string& out) {
  // Below the largest int64_t (about 9.22e18), so the cast after the clamp stays defined.
  constexpr double kLargestThousandths = 9.0e18;
  double r = RoundToEven(x * 1000.0);
  // Also turns a value that is not a number into 0. The minus zero matters because Z is negated
  // before it gets here.
  if (r == 0.0 || !(r == r)) r = 0.0;  // no "-0"
  // The largest double has 309 digits before the point; with sign, point and three decimals it
  // still fits.
  char digits[400];
  if (row.wholeThousandths) {
    const double whole = std::clamp(r, -kLargestThousandths, kLargestThousandths);
    out.append(digits, std::to_chars(digits, digits + sizeof digits, int64_t(whole)).ptr);
    return;
  }
  const char* end = std::to_chars(digits, digits + sizeof digits, r / 1000.0, std::chars_format::fixed, 3).ptr;
  const size_t n = size_t(end - digits);
  // Index k of the nine-character field is digits[k - pad].
  const size_t pad = n < 9 ? 9 - n : 0;
  size_t length = n + pad;
  auto at = [&](size_t k) { return digits[k - pad]; };
  // Cuts from the right, one decimal at a time. "12.500" loses two zeros and ends at length 7,
  // which keeps four characters, "12.5". "12.000" drops to length 5, which takes the point at
  // index 5 away as well and leaves "12".
  if (at(8) == '0') {
    length = 8;
    if (at(7) == '0') {
      length = 7;
      if (at(6) == '0') length = 5;
    }
  }
  // The shortest fixed text, "0.000", has pad 4 and ends at length 5, so one digit is left.
  assert(length >= pad + 1);
  const size_t kept = length - pad;
  out.append(digits, kept);
  // "12" becomes "12." while "12.5" stays as it is.
  if (row.pointAlways && std::find(digits, digits + kept, '.') == digits + kept) out += '.';
}

std::string NumberText(const TNcDriverDialect& row, double x) {
  std::string text;
  AppendNumber(row, x, text);
  return text;
}

std::string Fmt(const TNcFileState& s, double x) { return NumberText(*s.row, x); }

// Has a side effect: it marks the wanted tool as written, which is what ends the tool change
// condition in WriteNcRapidMove. A tool change that did not call it would be started again by the
// next rapid move.
std::string ToolWord(TNcFileState& s) {
  s.WrittenTool = s.ToolNumber;
  const uint16_t tool = s.ToolNumber;
  switch (s.row->toolWord) {
    case kNcToolTOrTT: return tool >= 1000 ? "TT" + std::to_string(tool - 1000) : "T" + std::to_string(tool);
    case kNcToolGetTool: return "GETTOOL " + std::to_string(tool);
    case kNcToolT: break;
  }
  return "T" + std::to_string(tool);
}

// Marks the wanted speed as written and returns its word, or an empty string when no speed is
// sent. WrittenRpm is set in that case too, so the feed moves do not ask again.
std::string SpindleWord(TNcFileState& s) {
  if (!s.speedSent) {
    s.WrittenRpm = s.SpindleRpm;
    return {};
  }
  // Caps the wanted speed itself, not just the word. The wanted and written speeds are then equal
  // and the next feed move does not repeat the word.
  if (s.row->spindleWord == kNcSpindlePercent) s.SpindleRpm = std::min(s.SpindleRpm, kNcDriverSpindleCap);
  s.WrittenRpm = s.SpindleRpm;
  const std::string speed = std::to_string(s.SpindleRpm);
  switch (s.row->spindleWord) {
    // 27000 rpm is half of the 54000 cap and gives "S50".
    case kNcSpindlePercent: return "S" + WholeNumberText(double(s.SpindleRpm) * 100.0 / kNcDriverSpindleCap);
    case kNcSpindleG11: return "G11 S" + speed;
    case kNcSpindleCw: return "SPINDLE CW RPM" + speed + " TIME2000";
    case kNcSpindleS: break;
  }
  return "S" + speed;
}

// Raises the feed to the lowest one, notes it as written and forms the word: 1.2 m/min gives
// "F1200" in dialect 0, "F1.2" in dialect 3 and "VEL 20000" in dialect 9.
std::string FeedWord(TNcFileState& s, float feed) {
  const float f = feed <= kNcDriverLowestFeed ? kNcDriverLowestFeed : feed;
  s.WrittenFeed = f;
  const double v = double(f) * s.row->feedScale;
  return std::string(s.row->feedPrefix) + (s.row->feedWhole ? WholeNumberText(v) : Fmt(s, v));
}

// Clears the pending mark even when the word is empty, so the result must be written by the caller
// or it is lost until the mark is set again.
std::string CoolantWord(TNcFileState& s) {
  s.CoolantPending = false;
  return s.CoolantOn ? s.row->coolantOn : s.row->coolantOff;
}

// Starts with a blank because it is joined straight to the words before it, not through Words.
std::string ToolChangeWord(const TNcFileState& s) { return s.UseM06 ? " M06" : " M66"; }

// Turns Y in mm of circumference into degrees: with radius 10 the scale is about 5.7296, so Y
// 31.416 is written as 180.
std::string RotaryWord(const TNcFileState& s, float y) {
  return std::string(" ") + s.row->rotaryLetter + Fmt(s, double(y) * s.RotaryScale);
}

// Rounds to the program's thousandths before comparing, so a target that would print the same
// number gives no word. With LastX at 10, a target of 10.0004 rounds to 10 and writes no X.
// Storing the rounded value keeps many tiny steps from being lost: they are measured from what was
// written.
float RoundedCoordinate(float v) { return float(RoundToEven(double(v) * 1000.0) / 1000.0); }

// The words of a target that differ from the last written, appended to t.
void AppendPointWords(TNcFileState& s, float x, float y, float z, std::string& t) {
  x = RoundedCoordinate(x);
  y = RoundedCoordinate(y);
  z = RoundedCoordinate(z);
  if (x != s.LastX) {
    t += " X";
    AppendNumber(*s.row, x, t);
    s.LastX = x;
  }
  // LastY moves on just when a word was written. In a dialect without a rotary letter it stays put
  // while the rotary axis is on.
  if (y != s.LastY) {
    if (!s.RotaryOn) {
      t += s.row->yAsZ ? " Z" : " Y";
      AppendNumber(*s.row, y, t);
      s.LastY = y;
    } else if (*s.row->rotaryLetter != '\0') {
      t += RotaryWord(s, y);
      s.LastY = y;
    }
  }
  // Z counts downwards in the moves and upwards in the program: a depth of 2 is written as Z-2.
  if (z != s.LastZ) {
    t += s.row->yAsZ ? " Y" : " Z";
    AppendNumber(*s.row, -double(z), t);
    s.LastZ = z;
  }
}

// Moves LastX, LastY and LastZ on as it forms the words, so it may be called once per move and its
// result must be written.
std::string PointWords(TNcFileState& s, float x, float y, float z) {
  std::string t;
  AppendPointWords(s, x, y, z, t);
  return t;
}

// Makes a coolant word due at the next feed move.
void Cp(TNcFileState& s) { s.CoolantPending = true; }
// The retract height as text, positive upwards, without an axis letter so that dialect 11 can put
// Y before it.
std::string H(const TNcFileState& s) { return Fmt(s, s.RetractZ); }
void Block(TNcFileState& s, const std::string& text) { WriteDriverBlock(s, text); }
// The words of a block, one blank between them; an empty word is left out.
std::string Words(std::initializer_list<std::string> words) {
  std::string text;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}
// An empty t means the machine already stands at the target; a bare "G0" is not written.
void RapidUnlessEmpty(TNcFileState& s, const char* prefix, const std::string& t) {
  if (!t.empty()) Block(s, prefix + t);
}
// The start position as a rapid block with words between "G0" and X.
void StartRapid(TNcFileState& s, const std::string& words) {
  // Writes both axes without comparing them and leaves LastX and LastY alone; OpenMachine sets
  // those after the program start.
  Block(s, "G0" + words + " X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
}

// --- tool changes --------------------------------------------------------------------------------

void ChangePlain(TNcFileState& s, const std::string& t) {  // 0, 3, 13
  // Lifts first, so the tool is out of the work before it is changed. The other changes that lift
  // do so first too.
  Block(s, "G0 Z" + H(s));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s)}));
  // The words in t were formed before the change began, so LastX, LastY and LastZ already hold the
  // target here.
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeIsoG17(TNcFileState& s, const std::string& t) {  // 1
  Block(s, "G0 Z" + H(s));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, "G17", SpindleWord(s), "M6"}));
  // Written even when t is empty, since G40 and G90 are to be in the program after each change.
  Block(s, "G0 G40 G90" + t);
  // The next feed move then names its feed again, even if it did not change.
  s.WrittenFeed = 0;
}
void ChangeApproach(TNcFileState& s, const std::string& t) {  // 2
  Block(s, "G0 Z" + H(s));
  Block(s, ToolWord(s));
  Block(s, SpindleWord(s));
  // With the rotary axis on, the start position comes first as plain X and Y, then the turn to the
  // target's angle. LastY is already the target's Y.
  if (s.RotaryOn) {
    Block(s, "G0 X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
    Block(s, "G0 X" + Fmt(s, s.StartX) + RotaryWord(s, s.LastY));
  } else {
    Block(s, "G0 X" + Fmt(s, s.LastX) + " Y" + Fmt(s, s.LastY));
  }
  // The approach runs at 0.8 m/min ("F800"). FeedWord notes that as the written feed, so the first
  // cutting move with another feed writes its own.
  Block(s, "G1" + t + " " + FeedWord(s, kNcDriverChangeFeed));
}
void ChangeRapidR(TNcFileState& s, const std::string& t) {  // 4
  // Up to the retract height like every other dialect ("R" is this
  // dialect's rapid); a fixed "1." before the height made "R Z1.5.".
  Block(s, "R Z" + H(s));
  Block(s, "M05");
  Block(s, "G49 R");
  Block(s, "M1201");
  Block(s, ToolWord(s) + " M06");
  Block(s, "G48 R");
  // Spindle start and return to the target share one block; it is written even when t is empty
  // because of the M03.
  Block(s, Words({"M03", SpindleWord(s), "R" + t}));
}
void ChangeStopM0(TNcFileState& s, const std::string& t) {  // 5
  Block(s, "G0 Z" + H(s));
  // This S0 does not go through SpindleWord, so WrittenRpm is unchanged; the speed is named again
  // after the tool word.
  Block(s, "S0 M0");
  Block(s, ToolWord(s) + ToolChangeWord(s));
  Block(s, Words({SpindleWord(s), "M3"}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeM6(TNcFileState& s, const std::string& t) {  // 6
  Block(s, "G0 Z" + H(s));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s), "M6"}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeG13(TNcFileState& s, const std::string& t) {  // 7
  Block(s, "G0 Z" + H(s));
  Block(s, "G13 M5");
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s), "M6"}));
  // The spindle was stopped by the M5 above and must run again before the move back to the work.
  Block(s, "M3");
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeM3(TNcFileState& s, const std::string& t) {  // 8
  Block(s, "G0 Z" + H(s));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s), "M3"}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeFastAbs(TNcFileState& s, const std::string& t) {  // 9
  Block(s, "FASTABS Z" + H(s));
  Block(s, ToolWord(s));
  Block(s, SpindleWord(s));
  RapidUnlessEmpty(s, "FASTABS", t);
  s.WrittenFeed = 0;
}
void ChangeFirstWithoutM6(TNcFileState& s, const std::string& t) {  // 10
  // The first change of a run goes without the lift and the M6, since the start of dialect 10 has
  // called no tool yet. The later ones need both.
  if (!s.FirstToolChange) {
    Block(s, "G0 Z" + H(s));
    Block(s, "M6");
  }
  s.FirstToolChange = false;
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s), "M3"}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeLiftY(TNcFileState& s, const std::string& t) {  // 11
  // Dialect 11 has Y and Z exchanged, so the lift is a Y word.
  Block(s, "G0 Y" + H(s));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s), "M6"}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeH0(TNcFileState& s, const std::string& t) {  // 12
  Block(s, "G0 Z" + H(s));
  // CoolantOn itself stays set. WriteNcRapidMove marks the coolant word as due after the change,
  // so the next feed move turns it on again.
  if (s.CoolantOn) Block(s, "M37");
  Block(s, "M5 S0");
  Block(s, "h0");
  Block(s, "G79 Z0");
  Block(s, ToolWord(s) + " M6");
  Block(s, "h" + std::to_string(s.ToolNumber));
  Block(s, Words({"M3", SpindleWord(s)}));
  RapidUnlessEmpty(s, "G0", t);
}
void ChangeL31(TNcFileState& s, const std::string& t) {  // 14
  Block(s, "G0 Z" + H(s));
  Block(s, ToolWord(s) + " L31");
  Block(s, Words({"M3", SpindleWord(s)}));
  RapidUnlessEmpty(s, "G0", t);
}

// --- program starts ------------------------------------------------------------------------------

std::string ExtentText(const TNcFileState& s, const char* a, const char* b, const char* c, float x, float y,
                       float z) {
  return std::string(a) + Fmt(s, x) + b + Fmt(s, y) + c + Fmt(s, z);
}

// The tool change in the working plane, then the spindle on. A plain DIN/ISO
// controller runs the spindle on M3 alone: without it every cut would go
// with the spindle standing. The tool changes that follow leave it running;
// the pause between copies stops and starts it. Dialect 13 is dialect 0
// with feeds in mm/s.
void StartG17M3(TNcFileState& s, const std::string&) {  // 0, 13
  // ToolWord and SpindleWord note the first tool and speed as written, so the first moves repeat
  // neither.
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, "G17", SpindleWord(s), "M6"}));
  Block(s, "M3");
  Cp(s);
  StartRapid(s, " G40 G90");
}
void StartIso(TNcFileState& s, const std::string&) {  // 1
  const TNcWorkArea& w = s.WorkArea;
  Block(s, "%" + s.ProgramName + " G71");
  Block(s, ExtentText(s, "G30 G17 X", " Y", " Z", 0, 0, 0));
  // The work area runs from the origin named in the block before to this far corner.
  Block(s, ExtentText(s, "G31 G90 X", " Y", " Z", w.x, w.y, w.z));
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, "G17", SpindleWord(s), "M6"}));
  Cp(s);
  StartRapid(s, " G40 G90");
}
void StartG52(TNcFileState& s, const std::string&) {  // 2
  Block(s, "G90");
  Block(s, "G52");
  Block(s, ToolWord(s));
  Block(s, SpindleWord(s));
  Cp(s);
  Block(s, "G0 X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
  // Ends the start at Z0, which matches the initial LastZ.
  Block(s, "G1 Z0 " + FeedWord(s, kNcDriverChangeFeed));
}
void StartPercent(TNcFileState& s, const std::string&) {  // 3
  Block(s, "%");
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, SpindleWord(s)}));
  Cp(s);
  StartRapid(s, " G90");
  s.WrittenFeed = 0;
}
void StartRapidR(TNcFileState& s, const std::string&) {  // 4
  Block(s, "G90");
  Block(s, "R X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
  Block(s, "R Z10.");
  Block(s, "M05");
  Block(s, "G49 R");
  Block(s, "M1201");
  Block(s, ToolWord(s) + " M06");
  Block(s, "G48 R");
  Block(s, Words({"M03", SpindleWord(s), "R Z0.0"}));
}
void StartG98(TNcFileState& s, const std::string&) {  // 5
  const TNcWorkArea& w = s.WorkArea;
  // One block holds both corners: X, Y, Z for the origin and I, J, K for the far corner.
  Block(s, ExtentText(s, "G98 X", " Y", " Z", 0, 0, 0) + ExtentText(s, " I", " J", " K", w.x, w.y, w.z));
  Block(s, ToolWord(s) + " G17" + ToolChangeWord(s));
  Block(s, Words({SpindleWord(s), "M3"}));
  Cp(s);
  StartRapid(s, " G40 G90");
}
void StartNamed(TNcFileState& s, const std::string&) {  // 6
  // The name has at most eight characters, so with "*%" it just fits and the cut takes nothing
  // off.
  Block(s, (s.ProgramName + "*%").substr(0, kNcDriverNamePercentMax));
  const std::string speed = SpindleWord(s);
  Block(s, Words({"G64 G17 G90", speed, "M3", ToolWord(s)}));
  Cp(s);
  StartRapid(s, "");
}
void StartG13(TNcFileState& s, const std::string&) {  // 7
  Block(s, "H<R7>=");
  Block(s, "P1000");
  Block(s, "G13 M5");
  const std::string tool = ToolWord(s);
  Block(s, Words({tool, "G17", SpindleWord(s), "M6"}));
  Cp(s);
  Block(s, "M3");
  StartRapid(s, " G40 G90");
}
void StartPercentOne(TNcFileState& s, const std::string&) {  // 8, 10
  // No tool and no spindle word is written here. WrittenTool stays 0, so the first rapid move with
  // another tool number runs the dialect's tool change, which brings both.
  Block(s, "%1");
  Block(s, "G0 G90 X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
}
void StartFastVel(TNcFileState& s, const std::string&) {  // 9
  // Like dialects 8 and 10, this start leaves the tool and spindle to the first rapid move.
  Block(s, "FASTVEL 16700");
  Block(s, "FASTABS X" + Fmt(s, s.StartX) + " Y" + Fmt(s, s.StartY));
}
void StartPm9000(TNcFileState& s, const std::string&) {  // 11
  Block(s, "%PM9000");
  Block(s, "N9000");
  Block(s, "G18 " + ToolWord(s) + " M6");
  Block(s, Words({"G40", SpindleWord(s), "M3"}));
  Cp(s);
  StartRapid(s, "");
}
void StartUot(TNcFileState& s, const std::string&) {  // 12
  Block(s, "G00");
  Block(s, "(UOT,1,X0,Y0,Z-200)");
  Block(s, "G17");
  Block(s, "M05 S0");
  Block(s, "G79 Z0");
  Block(s, ToolWord(s) + " M6");
  Block(s, "h1");
  Block(s, Words({"M3", SpindleWord(s)}));
  Block(s, "G00 G90");
  Cp(s);
  StartRapid(s, "");
}
void StartL31(TNcFileState& s, const std::string&) {  // 14
  Block(s, ToolWord(s) + " L31");
  Block(s, Words({"M3", SpindleWord(s)}));
  Block(s, "M41");
  Cp(s);
  StartRapid(s, "");
}

// --- the dialect rows ----------------------------------------------------------------------------

constexpr const char* kCrLf = "\r\n";
// The program's feeds are in mm/min while the state holds m/min.
constexpr double kFeedMmPerMin = 1000.0;

// clang-format off
const TNcDriverDialect kNcDriverDialects[kNcDriverDialectCount] = {
    // 0
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M8", "", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangePlain, StartG17M3,
     {"M9", "S0"}, {"M30"}},
    // 1
    {" *\r\n", "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M13", "M3", kNcCoolantInMove, false, "B", false, "G1", "G0", ChangeIsoG17, StartIso,
     {}, {"M30", "N9999 %"}},
    // 2
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M8", "", kNcCoolantOwnBlock, false, "A", false, "G1", "G0", ChangeApproach, StartG52,
     {}, {"M9", "M30"}},
    // 3
    {kCrLf, ";", "", true, false, false, false, kNcToolT, kNcSpindleS, "F", 1.0, false,
     "M8", "", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangePlain, StartPercent,
     {"M9", "S0"}, {"#"}},
    // 4
    {kCrLf, "(", ")", false, false, false, true, kNcToolT, kNcSpindlePercent, "F", kFeedMmPerMin, false,
     "M8", "", kNcCoolantInMove, false, "A", false, "G1", "R", ChangeRapidR, StartRapidR,
     {"M9", "M5"}, {"M2"}},
    // 5
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M8", "", kNcCoolantInMove, false, "B", false, "G1", "G0", ChangeStopM0, StartG98,
     {}, {"M30"}},
    // 6
    {kCrLf, nullptr, nullptr, false, false, false, false, kNcToolTOrTT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M3 M8", "M3", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangeM6, StartNamed,
     {}, {"M30", "?", "0000"}},
    // 7
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleG11, "G11 F", kFeedMmPerMin, false,
     "G13 M8", "G13 M9", kNcCoolantInMove, false, "", false, "G1", "G0", ChangeG13, StartG13,
     {}, {"G13 M9", "M5", "%"}},
    // 8
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M3 M8", "M3", kNcCoolantInMove, false, "C", false, "G1", "G0", ChangeM3, StartPercentOne,
     {"M9", "M5"}, {"M30"}},
    // 9
    {kCrLf, ";", "", true, true, true, false, kNcToolGetTool, kNcSpindleCw, "VEL ", 1000000.0 / 60.0, true,
     "COOLANT ON", "COOLANT OFF", kNcCoolantOwnBlock, true, "A", false, "MOVEABS", "FASTABS", ChangeFastAbs,
     StartFastVel, {}, {"PROGEND"}},
    // 10
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M3 M8", "M3", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangeFirstWithoutM6, StartPercentOne,
     {"M9", "M5"}, {"M30"}},
    // 11
    {kCrLf, nullptr, nullptr, false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M8", "M9", kNcCoolantInMove, false, "A", true, "G1", "G0", ChangeLiftY, StartPm9000,
     {}, {"M30", "\x04"}},
    // 12
    {kCrLf, ";", "", false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M36", "", kNcCoolantWithRapid, false, "A", false, "G1", "G0", ChangeH0, StartUot,
     {"G0 M05 S0", "", "h0", "G79 Z0"}, {"M30"}},
    // 13
    {kCrLf, "(", ")", false, false, false, false, kNcToolT, kNcSpindleS, "F", 1.0 / 0.06, false,
     "M8", "", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangePlain, StartG17M3,
     {"M9", "S0"}, {"M30"}},
    // 14
    {kCrLf, nullptr, nullptr, false, false, false, false, kNcToolT, kNcSpindleS, "F", kFeedMmPerMin, false,
     "M8", "M9", kNcCoolantInMove, false, "A", false, "G1", "G0", ChangeL31, StartL31,
     {"M9", "S0"}, {"M02", "!"}},
};
// clang-format on

// --- moves ---------------------------------------------------------------------------------------

void WriteNcFeedMove(TNcFileState& s, float x, float y, float z) {
  // The string lives in the state so that its memory is used again from move to move.
  std::string& t = s.words;
  t.assign(s.row->feedBlock);
  const size_t head = t.size();
  AppendPointWords(s, x, y, z, t);
  // No axis changed, so nothing is written. This must come before the words below: a changed speed
  // or feed then stays due for the next move that really goes somewhere.
  if (t.size() == head) return;
  const TNcDriverDialect& row = *s.row;
  if (s.SpindleRpm != s.WrittenRpm) {
    const std::string word = SpindleWord(s);
    // As a block of its own the word stands before the move it applies to, because the move is
    // written last.
    if (row.wordsOwnBlocks) Block(s, word);
    else if (!word.empty()) t += " " + word;
  }
  if (s.Feed != s.WrittenFeed) {
    const std::string word = FeedWord(s, s.Feed);
    if (row.wordsOwnBlocks) Block(s, word);
    else t += " " + word;
  }
  // Due at the first feed move of a run, after a tool change and wherever Cp or the copy pause
  // asked for it.
  if (s.CoolantPending) {
    const std::string word = CoolantWord(s);
    switch (row.coolantPlace) {
      // An empty word is dropped by the block writer, so no test is needed here.
      case kNcCoolantOwnBlock: Block(s, word); break;
      case kNcCoolantWithRapid:
        // The G0 here does not change the move that follows, as that block names its own feed word
        // "G1".
        if (!word.empty()) Block(s, "G0 " + word);
        Block(s, t);
        return;
      case kNcCoolantInMove:
        if (!word.empty()) t += " " + word;
        break;
    }
  }
  Block(s, t);
}

void WriteNcRapidMove(TNcFileState& s, float x, float y, float z) {
  // Must come before the tool change, which relies on the last position being the target already.
  const std::string t = PointWords(s, x, y, z);
  // The tool number is compared here and not in the feed moves, so a tool sent during a cut is
  // changed at the next rapid move.
  if (s.ToolNumber != s.WrittenTool) {
    s.row->toolChange(s, t);
    // The first feed move with the new tool writes the coolant word again.
    s.CoolantPending = true;
    return;
  }
  RapidUnlessEmpty(s, s.row->rapidBlock, t);
}

// --- the driver ----------------------------------------------------------------------------------

class TNcFileDriver final : public TMachineDriver {
 public:
  void OpenMachine(TMachineRecord& r, TMachineJob* job) override;
  void CloseMachine(TMachineRecord& r, bool) override;

  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    // Moves are ignored while no file is open, after a write failure and once MachineStatus
    // reports an error.
    if (!Writing()) return;
    // A coordinate that is no number has no place in a program: the run stops.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
      FailNcFile(*s_, 2);
      return;
    }
    if (rapid) {
      WriteNcRapidMove(*s_, x, y, z);
    } else {
      WriteNcFeedMove(*s_, x, y, z);
    }
  }
  // Both feeds land in the same field, so the one set last holds for the next feed move in
  // whatever direction.
  void SetFeedXY(TMachineRecord&, float feed) override { SetFeed(feed); }
  void SetFeedZ(TMachineRecord&, float feed) override { SetFeed(feed); }
  void SetSpindleSpeed(TMachineRecord& r, float speed) override {
    if (s_ != nullptr) s_->SpindleRpm = WantedRpm(r, speed);
  }
  void SendToolNumber(uint16_t tool, TMachineRecord&) override {
    // Just noted; the next rapid move sees the difference and writes the change.
    if (s_ != nullptr) s_->ToolNumber = tool;
  }
  void NoteNewContour(TMachineRecord&) override {
    // Gives the next written block a number in the dialects that do not number each one.
    if (s_ != nullptr) ++s_->BlockCounter;
  }
  void PauseBetweenCopies(TMachineRecord&) override {
    if (!Writing()) return;
    TNcFileState& s = *s_;
    Block(s, "M05");
    Block(s, "M09");
    // The coolant went off with M09: the next coolant word turns it on.
    s.CoolantPending = true;
    // X and Y are the last written ones, so the move lifts Z alone. It may also run a tool change
    // if another tool was sent before the pause.
    WriteNcRapidMove(s, s.LastX, s.LastY, -s.RetractZ);
    Block(s, "M01");
    Block(s, CoolantWord(s));
    // The spindle stopped by M05 starts again, also at a speed set by hand.
    if (s.SpindleRpm > 0 || !s.speedSent) Block(s, "M03");
  }

 private:
  // MachineStatus is shared with the rest of the program, so an error raised elsewhere stops the
  // output too.
  bool Writing() const { return s_ != nullptr && !s_->failed && MachineStatus == 0; }
  void SetFeed(float feed) {
    // Takes mm/s and stores m/min: 20 mm/s gives 1.2. A value that is not finite leaves the feed
    // as it was.
    if (s_ != nullptr && std::isfinite(feed)) s_->Feed = feed * 60.0f / 1000.0f;
  }
  static int32_t WantedRpm(const TMachineRecord& r, float speed) {
    if (r.sendSpindleSpeed != 'J' || !std::isfinite(speed)) return 0;
    // Clamped to the range of int32_t before the cast, which would be undefined for larger values.
    return int32_t(std::clamp(RoundToEven(speed), -2147483647.0, 2147483647.0));
  }
  // Null while no run is open; the calls between runs then have no effect.
  std::unique_ptr<TNcFileState> s_;
};

void TNcFileDriver::OpenMachine(TMachineRecord& r, TMachineJob* job) {
  // A run still open when the next one starts is dropped without finishing its file.
  if (s_ != nullptr) AbandonWholeFileSave(s_->save, kSaveStepWrite, 0);
  s_ = std::make_unique<TNcFileState>();
  TNcFileState& s = *s_;
  s.Dialect = NcDriverDialect(r.ncDialect);
  s.row = &kNcDriverDialects[s.Dialect];
  s.buffer.reserve(kNcDriverBufferSize);
  const std::string name = UsedDriverOutputFile(r);
  if (name.empty() || !BeginWholeFileSave(s.save, name, WholeFileTempName(name))) {
    FailNcFile(s, kMachineStatusFileNotOpened);
    // The state is released after the failure is reported, since FailNcFile works on it. The moves
    // that follow then find no run and do nothing.
    s_.reset();
    return;
  }
  const TNcDriverDialect& row = *s.row;
  if (row.commentStart != nullptr) {
    if (row.commentHead) Block(s, "IMF_PBL");
    const std::string a = row.commentStart, b = row.commentEnd;
    Block(s, a + " " + FormatDateTimeText() + " " + b);
    // Takes the smaller of the stated count and the real list, so the loop stays inside Elements.
    const int count = job == nullptr ? 0 : std::min<int>(job->ElementCount, int(job->Elements.size()));
    for (int i = 0; i < std::min(count, kNcDriverMostTools); ++i) {
      const TJobElement& e = job->Elements[size_t(i)];
      // The first element without a tool number ends the list, even if others follow.
      if (e.ToolNumber == 0) break;
      auto v = [](float x) { return FormatRealText(6, 3, x); };
      Block(s, a + " WSt=" + FormatRealText(6, 0, e.ToolNumber) + "  Weg=" + FormatRealText(6, 0, e.ToolLife) +
                   "  FrText=" + JobElementName(e) + "  ---" + b);
      Block(s, a + " FEt=" + v(e.PlungeDepth) + "  Off=" + v(e.Clearance) + "  FrS=" + v(e.TipRadius) +
                   "  FWi=" + v(e.Angle) + b);
      Block(s, a + " FrK=" + v(e.BallRadius) + "  VXY=" + v(e.FeedXY) + "  EVZ=" + v(e.FeedZ) +
                   "  Spd=" + FormatRealText(6, 0, e.SpindleSpeed) + b);
      std::string extra = a;
      for (int k = 0; k < 5; ++k)
        extra += std::string(k == 0 ? " Zu" : "  Zu") + std::to_string(k + 1) + "=" + v(e.PassDepths[k]);
      Block(s, extra + b);
    }
  }
  if (job != nullptr && job->ElementCount > 0 && !job->Elements.empty()) {
    // The first tool's number and speed must be known before the program start below, which writes
    // them in most dialects.
    s.SpindleRpm = WantedRpm(r, job->Elements[0].SpindleSpeed);
    s.ToolNumber = uint16_t(job->Elements[0].ToolNumber);
  }
  s.CoolantOn = r.coolantAtOpen == 'J';
  s.speedSent = r.sendSpindleSpeed == 'J';
  s.UseM06 = r.toolChangerCheck == 'J';
  s.ProgramName = GetFileBaseName(name.substr(BareNameStart(name))).substr(0, kNcDriverProgramNameMax);
  s.RetractZ = std::isfinite(r.homeZ) ? float(r.homeZ) : 0.0f;
  s.HomeX = std::isfinite(r.homeX) ? float(r.homeX) : 0.0f;
  s.HomeY = std::isfinite(r.homeY) ? float(r.homeY) : 0.0f;
  // A radius of 10 gives about 5.7296 degrees per mm. The test below also turns the axis off for a
  // radius of zero or below and for one so small that the scale does not fit a float.
  const double scale = kNcDriverDegreesPerRadian / double(r.rotaryRadius);
  s.RotaryOn = r.rotaryRadius > 0.0f && std::isfinite(scale) && std::isfinite(float(scale));
  s.RotaryScale = s.RotaryOn ? float(scale) : 1.0f;
  // The used clamp position counts from 1, the array from 0.
  const TClampPosition& clamp = r.clampPositions[UsedClampPosition(r) - 1];
  const float startX = clamp.x, startY = clamp.y;
  s.StartX = std::isfinite(startX) ? startX : 0.0f;
  s.StartY = std::isfinite(startY) ? startY : 0.0f;
  s.WorkArea = {r.workAreaX, r.workAreaY, r.workAreaZ};
  // Makes a number due, so the program's first block gets one while the comments before it have
  // none. In dialect 9, which numbers the comments too, the series simply runs on.
  ++s.BlockCounter;
  row.programStart(s, std::string());
  // The program start writes the start position directly, so it is entered here. Without this the
  // first move would compare with 0 and could leave out a needed word.
  s.LastX = RoundedCoordinate(s.StartX);
  s.LastY = RoundedCoordinate(s.StartY);
}

void TNcFileDriver::CloseMachine(TMachineRecord&, bool) {
  if (s_ == nullptr) return;
  TNcFileState& s = *s_;
  if (Writing()) {
    // The home position's Y is from here on written unscaled, also behind the rotary letter.
    s.RotaryScale = 1.0f;
    for (const char* stop : s.row->stopBlocks) {
      if (stop == nullptr) break;
      // Dialect 12 lifts coolant off with M37 only when it was on.
      if (*stop == '\0') {
        if (s.CoolantOn) Block(s, "M37");
        continue;
      }
      Block(s, stop);
    }
    // Two steps: first Z alone up to the retract height, then across to the home position at that
    // height. One block for both could drag the tool through the work.
    WriteNcRapidMove(s, s.LastX, s.LastY, -s.RetractZ);
    WriteNcRapidMove(s, s.HomeX, s.HomeY, -s.RetractZ);
    for (const char* end : s.row->endBlocks) {
      if (end == nullptr) break;
      // Dialect 1 names its program in the last block.
      if (std::string(end) == "N9999 %") {
        Block(s, end + s.ProgramName + " G71");
      } else {
        Block(s, end);
      }
    }
    // Must come before the file is finished, or the last blocks would stay in the buffer. It can
    // fail, which is why Writing is asked again below.
    FlushNcBuffer(s);
  }
  if (Writing()) {
    if (!FinishWholeFileSave(s.save, true)) FailNcFile(s, kMachineStatusFileShort);
  } else {
    // A run that failed or was stopped leaves the file there before.
    AbandonWholeFileSave(s.save, kSaveStepWrite, 0);
    ErrorCode = 0;
  }
  s_.reset();
}

}  // namespace

TMachineDriver& NcFileDriver() {
  // One driver for the whole program, so there is one run at a time and callers share its state.
  static TNcFileDriver driver;
  return driver;
}

int16_t NcDriverDialect(int16_t ncDialect) {
  // A number outside the table falls back to dialect 0, so the result may be used as an index
  // without a further test.
  return ncDialect >= 0 && ncDialect < kNcDriverDialectCount ? ncDialect : 0;
}

// Needs no open run: the number format depends on the dialect row alone. 12.5 gives "12.5" in
// dialect 0 and "12500" in dialect 9.
std::string FormatDriverNumber(int16_t dialect, double x) {
  const int16_t d = NcDriverDialect(dialect);
  assert(d >= 0 && d < kNcDriverDialectCount);
  return NumberText(kNcDriverDialects[d], x);
}
