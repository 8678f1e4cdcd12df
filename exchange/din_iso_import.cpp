// The DIN/ISO import (see din_iso_import.h).
//
// Sections: reader state; output; the options form; words and numbers;
// arcs; tool changes; the 2D clean-up; the reading and the entry.
#include "exchange/din_iso_import.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "frame/import_report.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/real_value_text.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/z_top_shift.h"

// Turns a DIN/ISO milling program into drawing records. ReadDinIsoProgram settles the options and
// opens a work file, ReadDinIsoSource feeds it line by line to ReadDinIsoLine, and each line's
// words update one TDinIsoReader, whose values last from line to line. RunDinIsoMotion then turns
// that state into points, arcs and tool headers, which pass through one buffer to the work file.
// Only after the work file is closed are its z shifted, its planar contours cleaned and its curves
// made into lines for the target, so a program that is stopped half way leaves the target alone.
TDinIsoReadReport LastDinIsoRead;

namespace {

// --- reader state -----------------------------------------------------------------------

constexpr float kDinIsoNotGiven = -10000.0f;  // a coordinate not given yet
// In program units, before the inch scale. PutDinIsoArc drops an arc with a smaller radius, which
// also keeps the division by the radius in AngleAboutCentreExact away from zero.
constexpr double kDinIsoLeastRadius = 0.001;
constexpr double kDinIsoCentreFit = 0.003;     // an absolute centre's two radii differ by less
constexpr double kDinIsoAmbiguousRatio = 1000;  // votes closer than this are reported
constexpr double kDinIsoFeedPerMinute = 30;    // a feed above this is in mm/min: divided by 1000
constexpr double kDinIsoPointsCoincide = 0.001;
constexpr float kDinIsoShankRadius = 3.0f;
constexpr float kDinIsoHeaderValue = 80.0f;
constexpr int kDinIsoLineMax = 255;
// Esc is looked for, and the progress shown, every this many program lines:
// both pump the window messages, which costs more than reading a line.
constexpr int kDinIsoLinesPerEscCheck = 64;
constexpr int kDinIsoColourCycle = 26;
constexpr double kDinIsoTwoPi = 2.0 * std::numbers::pi;

enum TDinIsoMotion : uint8_t { kDinIsoNone, kDinIsoG0, kDinIsoG1, kDinIsoG2, kDinIsoG3 };
// Set by the first arc that fits one reading and then kept for the whole program; later arcs only
// add votes.
enum TDinIsoCentreDecision : uint8_t { kDinIsoUndecided, kDinIsoDecidedAbsolute, kDinIsoDecidedIncremental };

// All that lasts between lines. Coordinates, centre, radius, feed, speed and motion are modal: a
// line changes only what it names, so "Y5" after "G1 X10 Y0 Z-1" goes to (10, 5, -1). Lengths stay
// in program units here and are scaled only as a record is written.
struct TDinIsoReader {
  uint8_t options = kDinIsoDefaultOptions;
  double scale = 1.0;
  float x = kDinIsoNotGiven, y = kDinIsoNotGiven, z = kDinIsoNotGiven;
  float i = 0, j = 0, r = 0, f = 0, s = 0, t = 0;
  // Starts as G1, so coordinates that come before the first G word draw lines.
  TDinIsoMotion motion = kDinIsoG1;
  bool centreFromR = false;
  // True when the number read last on this line was good. Without it the line runs no motion, so a
  // line with just "G1" only changes the mode.
  bool lineValue = false;
  // Once this is no longer kDinIsoRunning the reading ends, and ReadDinIsoProgram returns before
  // it touches the target.
  int stop = kDinIsoRunning;
  // Type 0 (none) at the origin: arcs start there, and the first record is
  // written even when it lies at the origin.
  TVectorRecord previous{0, 0, 0, 0};
  // Highest z of the G1 moves in program units. It starts at 0, so a program that stays below zero
  // asks for no shift.
  float highestZ = 0;
  // toolPending holds a T word back until a move writes it; headerWritten says a tool block is
  // open and needs its end record; moved says there is something to import.
  bool kAsked = false, toolPending = false, headerWritten = false, moved = false;
  TDinIsoCentreDecision decision = kDinIsoUndecided;
  int64_t absoluteVotes = 0, incrementalVotes = 0;
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  std::string sourceName;
  std::string toolName;  // "DIN/ISO " and the source's name, made at the first tool
  std::string notRead;
  // What the import report tells: points written and dropped beyond every
  // work area (the next starts a contour), word lines met, a cut last line.
  TImportTally tally;
  int64_t lines = 0;
  bool cut = false;
};

bool Is3D(const TDinIsoReader& rd) { return (rd.options & kDinIsoOption3D) != 0; }

// --- output --------------------------------------------------------------------------------

void FlushDinIsoRecords(TDinIsoReader& rd) {
  if (rd.buffered == 0) return;
  int32_t written = 0;
  WriteDataFileSlot(rd.slot, rd.buffer, rd.buffered, written);
  // Only a running import takes this cause, so an earlier stop keeps its own.
  if (written < rd.buffered && rd.stop == kDinIsoRunning) rd.stop = kDinIsoShortWrite;
  // Emptied after a short write too, so that the next record still has room in the buffer.
  rd.buffered = 0;
}

// A record as it goes to the file (already scaled where it holds lengths).
void PutDinIsoRecord(TDinIsoReader& rd, const TVectorRecord& rec) {
  // Flushing before the copy keeps the count within kDinIsoFlushRecords, the size
  // ReadDinIsoProgram gives the buffer.
  if (rd.buffered >= kDinIsoFlushRecords) FlushDinIsoRecords(rd);
  assert(size_t(rd.buffered + 1) * kVectorRecordSize <= rd.buffer.bytes.size());
  std::memcpy(rd.buffer.bytes.data() + size_t(rd.buffered) * kVectorRecordSize, &rec, kVectorRecordSize);
  ++rd.buffered;
}

// A point in program units; nothing when it repeats the previous point.
void AppendDinIsoRecord(TDinIsoReader& rd, uint8_t type, float x, float y, float z) {
  const TVectorRecord& p = rd.previous;
  // The type counts as well: a line point at the place where an arc or a rapid move ended is still
  // written. The compare is in program units, as previous is never scaled.
  if (p.type == type && p.x == x && p.y == y && p.z == z) return;
  TVectorRecord rec{type, float(x * rd.scale), float(y * rd.scale), float(z * rd.scale)};
  // A coordinate beyond what a record holds is a number that cannot be read.
  if (!std::isfinite(rec.x) || !std::isfinite(rec.y) || !std::isfinite(rec.z)) {
    rd.stop = kDinIsoBadNumber;
    return;
  }
  // One beyond every work area is dropped; the next point starts a contour.
  bool startsContour = false;
  if (!KeepImportPoint(rd.tally, rec.x, rec.y, rec.z, startsContour)) return;
  if (startsContour && rec.type == kRecLinePoint) rec.type = kRecContourStart;
  if (startsContour && rec.type == kRec3DPoint) rec.type = kRecAltContourStart;
  PutDinIsoRecord(rd, rec);
  // Keeps the type the program asked for, not the contour start it may have become above, so that
  // a repeat of this point is still recognised. A dropped point returns earlier and leaves
  // previous at the last point written.
  rd.previous = TVectorRecord{type, x, y, z};
}

// --- the options form ------------------------------------------------------------------------

uint8_t ReadDinIsoOptions() {
  uint8_t block[kDinIsoOptionsOffset + 1] = {};
  GetParamBlock(kDinIsoOptionsBlock, block, sizeof block);
  return block[kDinIsoOptionsOffset];
}

// Reads the block first and changes one byte, so the settings in front of it in the same block
// keep their values.
void StoreDinIsoOptions(uint8_t options) {
  uint8_t block[kDinIsoOptionsOffset + 1] = {};
  GetParamBlock(kDinIsoOptionsBlock, block, sizeof block);
  block[kDinIsoOptionsOffset] = options;
  PutParamBlock(kDinIsoOptionsBlock, block, sizeof block);
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// False when the form was cancelled.
bool AskDinIsoOptions(uint8_t& options) {
  options = ReadDinIsoOptions();
  TInputField fields[kInputFieldEntries];
  TInputField& centres = fields[0];
  centres.caption = GetMessageLine(kMsgDinIsoCentres);
  centres.kind = 'A';
  centres.width = kChoiceOptionMax;
  centres.lowerLimit = 1;
  centres.upperLimit = 3;
  const int centreBits = options & kDinIsoCentreBits;
  // The centre bits serve directly as the number of the choice. With none set the form shows 3,
  // absolute, which is also what WriteDinIsoArc falls back to.
  centres.value = float(centreBits == 0 ? 3 : centreBits);
  NewFieldChoiceList(centres.choiceList);
  SetFieldChoiceOption(*centres.choiceList, 1, RightAligned(GetMessageLine(kMsgDinIsoCentreAuto), 8));
  SetFieldChoiceOption(*centres.choiceList, 2, RightAligned(GetMessageLine(kMsgDinIsoCentreIncremental), 8));
  SetFieldChoiceOption(*centres.choiceList, 3, RightAligned(GetMessageLine(kMsgDinIsoCentreAbsolute), 8));
  const int16_t boxCaptions[3] = {kMsgDinIso3D, kMsgDinIsoKeepTools, kMsgDinIsoMillimetres};
  // The third box asks for millimetres while the option bit means inch, so it is turned round here
  // and again when the form is read.
  const bool ticked[3] = {(options & kDinIsoOption3D) != 0, (options & kDinIsoOptionKeepTools) != 0,
                          (options & kDinIsoOptionInch) == 0};
  for (int k = 0; k < 3; ++k) {
    TInputField& box = fields[1 + k];
    box.caption = GetMessageLine(boxCaptions[k]);
    box.kind = 'B';
    box.width = 1;
    box.upperLimit = 1;
    box.value = ticked[k] ? 1.0f : 0.0f;
  }
  const uint8_t code = RunInputForm(GetMessageLine(kMsgDinIsoFormTitle), fields, 4);
  // The choice becomes the new centre bits and the boxes are added to it. The clamp keeps a value
  // out of range from spilling into the other option bits.
  options = uint8_t(std::clamp<int>(int(std::lround(fields[0].value)), 1, 3));
  if (fields[1].value != 0) options |= kDinIsoOption3D;
  if (fields[2].value != 0) options |= kDinIsoOptionKeepTools;
  if (fields[3].value != 1) options |= kDinIsoOptionInch;
  StoreDinIsoOptions(options);
  return code != 3;
}

// --- words and numbers -----------------------------------------------------------------------

constexpr bool IsDinIsoAddress(char c) {
  // Letters outside this list, such as N and M, are passed over together with their digits: in
  // "N10 G1 X5" the first word read is G1.
  switch (c) {
    case 'A': case 'B': case 'C': case 'F': case 'G': case 'I': case 'J':
    case 'K': case 'R': case 'S': case 'T': case 'X': case 'Y': case 'Z': return true;
    default: return false;
  }
}
constexpr bool IsDinIsoCommentStart(char c) { return c == '(' || c == ';' || c == '[' || c == '{'; }
bool IsDinIsoNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsDinIsoLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Removes the leading characters up to 32 and above 125; false when the
// line is then empty or does not begin with a letter.
bool IsDinIsoWordLine(std::string& line) {
  // The casts matter: where char is signed, a byte above 127 would be negative and would count as
  // a low character instead of one above 125.
  size_t from = 0;
  while (from < line.size() && (uint8_t(line[from]) <= 32 || uint8_t(line[from]) > 125)) ++from;
  line.erase(0, from);
  // A line that begins with "%", "(", "/" or a digit is therefore no word line, and
  // ReadDinIsoSource passes it by.
  return !line.empty() && IsDinIsoLetter(line[0]);
}

// The characters the skip below stops at, by byte: 1 an address letter, 2 a
// comment start (one look-up per character instead of the two tests).
constexpr uint8_t kDinIsoAddressStop = 1, kDinIsoCommentStop = 2;
// Filled at compile time and indexed by the unsigned byte, so every possible character has an
// entry; 0 means go on.
constexpr std::array<uint8_t, 256> kDinIsoStops = [] {
  std::array<uint8_t, 256> stops{};
  for (int c = 0; c < 256; ++c) {
    if (IsDinIsoAddress(char(c))) stops[size_t(c)] = kDinIsoAddressStop;
    else if (IsDinIsoCommentStart(char(c))) stops[size_t(c)] = kDinIsoCommentStop;
  }
  return stops;
}();

// Moves to the next address letter; a comment start ends the line.
void SkipToDinIsoAddress(const std::string& line, size_t& at) {
  const size_t n = line.size();
  while (at < n) {
    const uint8_t stop = kDinIsoStops[uint8_t(line[at])];
    if (stop == kDinIsoAddressStop) return;
    if (stop == kDinIsoCommentStop) {
      at = n;
      return;
    }
    ++at;
  }
}

// The value after the letter at `at`.
float ReadDinIsoNumber(TDinIsoReader& rd, const std::string& line, size_t at) {
  // Whatever stands between the letter and its number is stepped over, so "X= 5" gives 5.
  size_t k = at + 1;
  while (k < line.size() && !IsDinIsoNumberChar(line[k])) ++k;
  const char* const text = line.data();
  double shortValue = 0;
  // The quick way for short numbers. When it returns null, the full parser below gets the same
  // characters.
  if (k < line.size() && ReadShortRealValue(text + k, text + line.size(), shortValue) != nullptr) {
    rd.lineValue = true;
    return float(shortValue);
  }
  size_t end = k;
  while (end < line.size() && IsDinIsoNumberChar(line[end])) ++end;
  // Starting at 1 makes a letter with no number after it an error: the parser is then not called,
  // the code stays 1 and the import stops with kDinIsoBadNumber.
  int16_t code = 1;
  const float value = end > k ? ParseRealValueText(std::string_view(line).substr(k, end - k), code) : 0.0f;
  if (code != 0) {
    rd.lineValue = false;
    rd.stop = kDinIsoBadNumber;
    return 0;
  }
  rd.lineValue = true;
  return value;
}

// A word read as the program does not mean it: named once on the prompt line.
void NameDinIsoWordNotRead(TDinIsoReader& rd, const char* word) {
  const std::string w = word;
  // The blanks on both sides make this a search for whole words, so one name is not found inside a
  // longer one.
  if ((" " + rd.notRead + " ").find(" " + w + " ") != std::string::npos) return;
  rd.notRead += (rd.notRead.empty() ? "" : " ") + w;
  ShowPromptLine(1, GetMessageLine(kMsgDinIsoNotRead) + " " + rd.notRead, 261, 274);
}

// The G word at `at`; false when the rest of the line is dropped.
bool ReadDinIsoGWord(TDinIsoReader& rd, const std::string& line, size_t at) {
  const size_t n = line.size();
  // A bare G at the end of the line switches the motion off. Returning false makes ReadDinIsoLine
  // leave at once, without running a motion for the line.
  if (at + 1 >= n) {
    rd.motion = kDinIsoNone;
    return false;
  }
  const char c1 = line[at + 1];
  const char c2 = at + 2 < n ? line[at + 2] : 0;
  // At the end of the line c2 is 0, which is no number character, so "G1" and "G1X5" both count as
  // the one-digit word while "G17" does not.
  const bool c2Number = IsDinIsoNumberChar(c2);
  switch (c1) {
    case '0':
      // Takes "G0", "G0X5" and "G00". Other two-digit words, such as G04, match none of the tests
      // and leave the motion as it was.
      if (c2 == 0 || c2 == '0' || !(c2 >= '0' && c2 <= '9')) rd.motion = kDinIsoG0;
      else if (c2 == '1') rd.motion = kDinIsoG1;
      else if (c2 == '2') rd.motion = kDinIsoG2;
      else if (c2 == '3') rd.motion = kDinIsoG3;
      break;
    case '1':
      if (!c2Number) rd.motion = kDinIsoG1;
      else if (c2 == '8') NameDinIsoWordNotRead(rd, "G18");
      else if (c2 == '9') NameDinIsoWordNotRead(rd, "G19");
      break;
    case '2':
      if (!c2Number) rd.motion = kDinIsoG2;
      else if (c2 == '0') NameDinIsoWordNotRead(rd, "G20");
      break;
    case '3':
      // G30 and G31 switch the motion off: later coordinates are remembered but write nothing
      // until another motion word comes.
      if (!c2Number) rd.motion = kDinIsoG3;
      else if (c2 == '0' || c2 == '1') rd.motion = kDinIsoNone;
      break;
    case '7':
      if (c2 == '0') NameDinIsoWordNotRead(rd, "G70");
      break;
    case '9':
      // G98 drops the rest of its line and its motion; words that stood before it have already
      // been taken.
      if (c2 == '8') return false;
      if (c2 == '1') NameDinIsoWordNotRead(rd, "G91");
      break;
    default: break;
  }
  return true;
}

// --- arcs ------------------------------------------------------------------------------------

double AngleAboutCentreExact(double x, double y, double cx, double cy, double radius) {
  // The arc cosine of f, worked out through the arc tangent. Rounding can push f slightly past 1
  // or -1, where the root would fail or the division be by zero, so both ends are handled apart.
  // The result runs counterclockwise from the x axis, between 0 and two pi; a point below the
  // centre takes the mirrored angle.
  const double f = (x - cx) / radius;
  double a;
  if (f >= 1) a = 0;
  else if (f <= -1) a = std::numbers::pi;
  else a = std::numbers::pi / 2 - std::atan(f / std::sqrt(1 - f * f));
  return y < cy ? kDinIsoTwoPi - a : a;
}

void VoteDinIsoCentreMode(TDinIsoReader& rd, double i, double j, double ex, double ey) {
  const double sx = rd.previous.x, sy = rd.previous.y;
  const double d1 = std::hypot(sx - i, sy - j), d2 = std::hypot(ex - i, ey - j);
  const double d3 = std::hypot(sx - ex, sy - ey), d4 = std::hypot(i, j);
  // Both ends at the centre's distance: an end farther out is no fit.
  const bool absoluteFits = std::fabs(d1 - d2) < kDinIsoCentreFit && d3 / 2 <= d1;
  const bool incrementalFits = d3 / 2 <= d4;
  auto voteAbsolute = [&] { ++rd.absoluteVotes; };
  auto voteIncremental = [&] { ++rd.incrementalVotes; };
  switch (rd.decision) {
    case kDinIsoUndecided:
      if (absoluteFits) voteAbsolute(), rd.decision = kDinIsoDecidedAbsolute;
      else if (incrementalFits) voteIncremental(), rd.decision = kDinIsoDecidedIncremental;
      break;
    case kDinIsoDecidedIncremental:
      if (incrementalFits) voteIncremental();
      else if (absoluteFits) voteAbsolute();
      break;
    case kDinIsoDecidedAbsolute:
      if (absoluteFits) voteAbsolute();
      else if (incrementalFits) voteIncremental();
      break;
  }
}

// The arc record from the previous point to (ex, ey) about (cx, cy).
void PutDinIsoArc(TDinIsoReader& rd, bool clockwise, double cx, double cy, double radius, double ex, double ey) {
  // Written as a negated test so that a radius that is not a number is dropped too. A dropped arc
  // leaves previous where it was.
  if (!(radius >= kDinIsoLeastRadius) || !std::isfinite(float(radius * rd.scale))) return;
  const double a0 = AngleAboutCentreExact(rd.previous.x, rd.previous.y, cx, cy, radius);
  const double ae = AngleAboutCentreExact(ex, ey, cx, cy, radius);
  // A full turn is added first so that the sign follows the direction, then whole turns are taken
  // off. Clockwise from pi/2 to 0 gives -5pi/2, which becomes -pi/2. Equal angles leave exactly
  // one turn, so an arc that ends where it starts is a full circle.
  double sweep = clockwise ? ae - a0 - kDinIsoTwoPi : ae - a0 + kDinIsoTwoPi;
  while (sweep > kDinIsoTwoPi) sweep -= kDinIsoTwoPi;
  while (sweep < -kDinIsoTwoPi) sweep += kDinIsoTwoPi;
  // Only the radius is a length: the angles stay as they are in inch programs.
  PutDinIsoRecord(rd, TVectorRecord{kRecArc, float(radius * rd.scale), float(a0), float(sweep)});
  // An arc record holds no end point, so the end is kept here in program units for the next arc to
  // start from. The z stays that of the last point.
  rd.previous = TVectorRecord{kRecArc, float(ex), float(ey), rd.previous.z};
}

void WriteDinIsoArc(TDinIsoReader& rd, bool clockwise) {
  const double sx = rd.previous.x, sy = rd.previous.y;
  bool incremental = false;
  switch (rd.options & kDinIsoCentreBits) {
    case kDinIsoCentreAuto:
      VoteDinIsoCentreMode(rd, rd.i, rd.j, rd.x, rd.y);
      // While no arc has fitted either reading, the decision is open and the centre is taken as
      // absolute.
      incremental = rd.decision == kDinIsoDecidedIncremental;
      break;
    case kDinIsoCentreIncremental: incremental = true; break;
    default: break;
  }
  const double cx = incremental ? sx + rd.i : rd.i, cy = incremental ? sy + rd.j : rd.j;
  const double radius = incremental ? std::hypot(rd.i, rd.j) : std::hypot(sx - cx, sy - cy);
  PutDinIsoArc(rd, clockwise, cx, cy, radius, rd.x, rd.y);
}

// Finds the centre on the chord's perpendicular bisector, at distance d from its middle. For G2
// from (0, 0) to (6, 0) with R5 the half chord is 3 and d is 4, made -4, so the centre is (3, -4)
// and the arc is the short one. R-5 keeps d at 4, the centre is (3, 4), and the same direction
// gives the long arc.
void WriteDinIsoRadiusArc(TDinIsoReader& rd, bool clockwise) {
  const double sx = rd.previous.x, sy = rd.previous.y, ex = rd.x, ey = rd.y, radius = rd.r;
  const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
  const double ux = ex - mx, uy = ey - my;
  const double h2 = ux * ux + uy * uy;
  if (h2 > radius * radius) return;  // the chord is longer than the diameter
  double d = std::sqrt(radius * radius - h2);
  if ((clockwise && radius >= 0) || (!clockwise && radius < 0)) d = -d;
  const double u = std::sqrt(h2);
  // With both ends in one place the bisector has no direction. The centre then falls on the start,
  // the radius is 0 and PutDinIsoArc drops the arc.
  const double cx = u == 0 ? mx : mx + d * -uy / u, cy = u == 0 ? my : my + d * ux / u;
  PutDinIsoArc(rd, clockwise, cx, cy, std::hypot(sx - cx, sy - cy), ex, ey);
}

// --- tool changes ----------------------------------------------------------------------------

void EndDinIsoToolBlock(TDinIsoReader& rd) { PutDinIsoRecord(rd, TVectorRecord{kRecPathEnd, 0, 0, 0}); }

// Runs from a move, not from the T word, so a feed or speed that stands after the T but no later
// than that move's line still gets into the header.
void WriteDinIsoToolChange(TDinIsoReader& rd) {
  rd.toolPending = false;
  const double rounded = std::nearbyint(double(rd.t));
  // Limited to 16 bits because changeStation below is an int16_t; a larger number would otherwise
  // change its value in the cast.
  const int32_t tool = int32_t(std::clamp(rounded, -32768.0, 32767.0));
  if (!Is3D(rd)) {
    // A layer record, which the 2D clean-up drops again.
    PutDinIsoRecord(rd, TVectorRecord{kRecLayer, float(WrapLayerNumber(tool)), 0, 0});
    return;
  }
  TToolRecord record;
  std::memset(&record, 0, sizeof record);
  if (rd.toolName.empty()) {
    std::string name, extension;
    GetFileNamePart(rd.sourceName, 'N', name);
    GetFileNamePart(rd.sourceName, 'E', extension);
    // Made once and reused for every later tool. The cut keeps the text within the record's name
    // field.
    rd.toolName = ("DIN/ISO " + name + extension).substr(0, kToolNameMax);
  }
  const std::string& toolName = rd.toolName;
  // The name is stored with its length in the first byte and no closing zero.
  record.name[0] = uint8_t(toolName.size());
  std::memcpy(record.name + 1, toolName.data(), toolName.size());
  record.shankRadius = kDinIsoShankRadius;
  record.feedXY = record.feedZ = rd.f;
  record.spindleSpeed = rd.s;
  record.changeStation = int16_t(tool);
  // Tools 1 to 26 give 0 to 25 and tool 27 starts again at 0. The second remainder is for numbers
  // below 1, where the first is negative: tool 0 gives 25, not -1.
  const int32_t cycle = ((tool - 1) % kDinIsoColourCycle + kDinIsoColourCycle) % kDinIsoColourCycle;
  record.colorNumber = MapLayerToColorIndex(cycle);
  TToolPathHeader header;
  BuildToolHeaderBlock(tool, record, header, kDinIsoHeaderValue);
  // The end record of the tool before must come ahead of the new header. The last block has no
  // follower, so ReadDinIsoProgram ends it after the reading.
  if (rd.headerWritten) EndDinIsoToolBlock(rd);
  for (int k = 0; k < 12; ++k) PutDinIsoRecord(rd, header.records[k]);
  rd.headerWritten = true;
}

// --- the 2D clean-up --------------------------------------------------------------------------

// A contour start is held back until its first point shows whether it is
// followed by more than a point on itself; starts without points go.
void CleanDinIsoPlanarFile() {
  std::vector<TVectorRecord> in;
  const int64_t bytes = GetFileByteSizeQuiet(kDinIsoWorkFile);
  if (bytes >= int64_t(kVectorRecordSize)) {
    in.resize(size_t(bytes / int64_t(kVectorRecordSize)));
    // When the work file cannot be read it is left as it is, rather than replaced by an empty one.
    if (!ReadFileBytes(kDinIsoWorkFile, in.data(), int32_t(in.size() * kVectorRecordSize))) return;
  }
  std::vector<TVectorRecord> out;
  out.reserve(in.size());
  // kFree holds nothing back; kStart holds a contour start that is not yet written; kPoint has
  // written the start and holds its first line point.
  enum { kFree, kStart, kPoint } state = kFree;
  TVectorRecord start{}, point{};
  auto coincide = [](const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y) < kDinIsoPointsCoincide;
  };
  for (const TVectorRecord& rec : in) {
    // Layer records go without changing the state, so one between a start and its first point does
    // not part them.
    if (rec.type == kRecLayer) continue;
    switch (state) {
      case kFree:
        if (rec.type == kRecContourStart) start = rec, state = kStart;
        else out.push_back(rec);
        break;
      case kStart:
        if (rec.type == kRecLinePoint) out.push_back(start), point = rec, state = kPoint;
        else if (rec.type == kRecContourStart) start = rec;
        else out.push_back(start), out.push_back(rec), state = kFree;
        break;
      case kPoint:
        if (rec.type == kRecContourStart) {
          // The contour has just this one point, so it is kept even when it lies on its start:
          // such a contour marks a single spot and would vanish otherwise.
          out.push_back(point), start = rec, state = kStart;
        } else {
          // More of the contour follows, so a first point on its own start adds nothing. Start (0,
          // 0), points (0, 0) and (10, 0) become the start and (10, 0).
          if (!coincide(point, start)) out.push_back(point);
          out.push_back(rec);
          state = kFree;
        }
        break;
    }
  }
  // The file may end while a first point is held, and it is written here. A start still held at
  // the end has no points and is dropped.
  if (state == kPoint) out.push_back(point);
  TVectorArray array;
  array.records = out.data();
  array.count = int32_t(out.size());
  array.capacity = array.count;
  WriteVectorBufferToFile(kDinIsoWorkFile, array);
}

// --- the reading ------------------------------------------------------------------------------

void RunDinIsoMotion(TDinIsoReader& rd) {
  // All three coordinates must have been given, in 2D as well. Until then a G0 or G1 line writes
  // no point.
  const bool given = rd.x > kDinIsoNotGiven && rd.y > kDinIsoNotGiven && rd.z > kDinIsoNotGiven;
  switch (rd.motion) {
    case kDinIsoG0:
      if (rd.toolPending) WriteDinIsoToolChange(rd);
      if (given) {
        // The records count z the other way round from the program, so it is negated; in 2D it is
        // written as 0.
        if (Is3D(rd)) AppendDinIsoRecord(rd, kRecAltContourStart, rd.x, rd.y, -rd.z);
        else AppendDinIsoRecord(rd, kRecContourStart, rd.x, rd.y, 0);
      }
      break;
    case kDinIsoG1:
      if (!given) break;
      rd.highestZ = std::max(rd.highestZ, rd.z);
      if (rd.toolPending) WriteDinIsoToolChange(rd);
      if (Is3D(rd)) AppendDinIsoRecord(rd, kRec3DPoint, rd.x, rd.y, -rd.z);
      else AppendDinIsoRecord(rd, kRecLinePoint, rd.x, rd.y, 0);
      rd.moved = true;
      break;
    case kDinIsoG2:
    case kDinIsoG3:
      // R and the I/J centre exclude each other, and the one read last holds, also for later arcs
      // that name neither.
      if (rd.centreFromR) WriteDinIsoRadiusArc(rd, rd.motion == kDinIsoG2);
      else WriteDinIsoArc(rd, rd.motion == kDinIsoG2);
      rd.moved = true;
      break;
    case kDinIsoNone: break;
  }
}

// Reads the words from left to right into the reader and runs the motion once at the end, so the
// order of X, Y, F and G on a line does not matter. The early returns skip that motion.
void ReadDinIsoLine(TDinIsoReader& rd, const std::string& line) {
  rd.lineValue = false;
  size_t at = 0;
  for (;;) {
    SkipToDinIsoAddress(line, at);
    if (at >= line.size() || rd.stop != kDinIsoRunning) break;
    const char letter = line[at];
    switch (letter) {
      case 'A': case 'B': case 'C': ReadDinIsoNumber(rd, line, at); break;
      case 'F': {
        const float value = ReadDinIsoNumber(rd, line, at);
        // F1200 becomes 1.2, while F30 and below are taken as they stand.
        rd.f = value > kDinIsoFeedPerMinute ? value / 1000.0f : value;
        break;
      }
      case 'G':
        if (!ReadDinIsoGWord(rd, line, at)) return;
        break;
      case 'I': rd.i = ReadDinIsoNumber(rd, line, at), rd.centreFromR = false; break;
      case 'J': rd.j = ReadDinIsoNumber(rd, line, at), rd.centreFromR = false; break;
      case 'K':
        ReadDinIsoNumber(rd, line, at);
        rd.lineValue = false;
        // The question comes once per program. A refusal stops the import, but ReadDinIsoProgram
        // leaves ErrorCode at 0 for it, as it is the user's choice and no failure.
        if (!rd.kAsked) {
          rd.kAsked = true;
          if (AskYesNo(GetMessageLine(kMsgDinIsoKWord) + "\r\n" + GetMessageLine(kMsgContinue)) == 0) {
            rd.stop = kDinIsoRefusedK;
            return;
          }
        }
        break;
      case 'R': rd.r = ReadDinIsoNumber(rd, line, at), rd.centreFromR = true; break;
      case 'S': rd.s = ReadDinIsoNumber(rd, line, at); break;
      case 'T': {
        const float value = ReadDinIsoNumber(rd, line, at);
        // T0 counts as tool 1. Nothing is written yet; the next move does that.
        rd.t = value == 0 ? 1.0f : value;
        rd.toolPending = true;
        break;
      }
      case 'X': rd.x = ReadDinIsoNumber(rd, line, at); break;
      case 'Y': rd.y = ReadDinIsoNumber(rd, line, at); break;
      case 'Z': rd.z = ReadDinIsoNumber(rd, line, at); break;
      default: break;
    }
    // Steps past the letter only. Its digits are no address letters, so the skip at the top of the
    // loop passes them.
    ++at;
  }
  if (rd.lineValue && rd.stop == kDinIsoRunning) RunDinIsoMotion(rd);
}

// M30, M02 or M2 (the program's end) or a "%" on the line.
bool EndsDinIsoProgram(const std::string& line) {
  // Asked only for a last line that has no line end; the reading itself does not stop at these
  // words.
  std::string upper = line;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find('%') != std::string::npos) return true;
  for (const char* word : {"M30", "M02", "M2"}) {
    const size_t at = upper.find(word);
    if (at != std::string::npos) {
      const size_t end = at + std::strlen(word);
      // A digit after the word makes it another one: "M20" contains "M2" but does not end the
      // program.
      if (end >= upper.size() || !std::isdigit(static_cast<unsigned char>(upper[end]))) return true;
    }
  }
  return false;
}

// Reads the source into the work file; false when the source cannot be read.
bool ReadDinIsoSource(TDinIsoReader& rd, const std::string& source) {
  TFileRec file;
  AssignFileChecked(file, source);
  if (ErrorCode != 0 || ResetTextChecked(file) == 0) return false;
  ShowPromptLine(1, GetMessageLine(kMsgDinIsoReading), 261, 274);
  // The bar counts in 32 bits, so the size of a very large file is capped here, as is the progress
  // below.
  StartProgressBar(int32_t(std::min<int64_t>(GetFileByteSize(source), INT32_MAX)));
  int64_t done = 0;
  std::string line;
  TErrorCode readError = 0;
  int64_t lines = 0;
  // A last line without its end is cut unless it ends the program.
  const bool lastLineOpen = ImportFileEndsInLine(source);
  while (!plat::EofText(file)) {
    // What a message text read left in ErrorCode is no read error.
    ErrorCode = 0;
    ReadLfLineChecked(file, line, kDinIsoLineMax);
    if (ErrorCode != 0) {
      readError = ErrorCode;
      break;
    }
    // Counts two characters for each line end, which the line read no longer holds. It serves only
    // the progress bar.
    done += int64_t(line.size()) + 2;
    if (lines % kDinIsoLinesPerEscCheck == 0) UpdateProgressBar(int32_t(std::min<int64_t>(done, INT32_MAX)));
    // Being at the end of the file after a read means that this was the last line. It is tested
    // before its words are taken, as a number cut short could still look like a good one.
    if (plat::EofText(file) && lastLineOpen && !EndsDinIsoProgram(line)) {
      rd.cut = true;  // not taken
      break;
    }
    if (!IsDinIsoWordLine(line)) continue;
    ++rd.lines;
    ReadDinIsoLine(rd, line);
    if (rd.stop != kDinIsoRunning) break;
    if (++lines % kDinIsoLinesPerEscCheck == 0 && CheckEscapeAbort() != 0) break;
  }
  CloseFileChecked(file);
  // Put back after the close, so the caller sees the error of the read whatever the close left
  // there.
  if (readError != 0) ErrorCode = readError;
  return true;
}

// The import report: a stop takes nothing (the cause given), else what was
// dropped and a cut last line.
void ShowDinIsoReport(TDinIsoReader& rd, const std::string& source, const std::string& cause) {
  if (rd.cut) rd.tally.endedAfter = rd.lines;
  TImportReport report = ReportFromTally(source, rd.tally);
  report.cause = cause;
  // Points counted before the stop never reach the target, so the report must not show them as
  // kept.
  if (!cause.empty()) report.kept = 0;
  ShowImportReport(report);
}

}  // namespace

// The low two bits of mode choose the options: from 2 up no form is shown and the defaults hold,
// without inch. kDinIsoAppend adds to the target instead of replacing it, and kDinIsoNoZShift
// leaves out the question about the z shift.
void ReadDinIsoProgram(const std::string& source, const std::string& target, int mode) {
  LastDinIsoRead = TDinIsoReadReport{};
  auto reader = std::make_unique<TDinIsoReader>();
  TDinIsoReader& rd = *reader;
  rd.sourceName = source;
  if ((mode & 3) >= 2) {
    rd.options = kDinIsoDefaultOptions;
  } else if (!AskDinIsoOptions(rd.options)) {
    return;
  }
  rd.options &= uint8_t(~((mode & 3) >= 2 ? kDinIsoOptionInch : 0));
  rd.scale = (rd.options & kDinIsoOptionInch) != 0 ? 25.4 : 1.0;
  ErrorCode = 0;
  AllocRecordBuffer(1, rd.buffer, 1);
  // Larger than a slot's block: few large writes cost less than many small.
  rd.buffer.bytes.resize(size_t(kDinIsoFlushRecords) * kVectorRecordSize);
  OpenDataFileSlot(kDinIsoWorkFile, 2, rd.slot, 2);
  if (rd.slot != 0) {
    if (!ReadDinIsoSource(rd, source)) {
      CloseDataFileSlot(rd.slot);
      AllocRecordBuffer(1, rd.buffer, 0);
      return;
    }
    if (rd.stop == kDinIsoBadNumber) ShowDinIsoReport(rd, source, GetMessageLine(kMsgDinIsoBadNumber));
    if (rd.stop == kDinIsoShortWrite) ShowMessageNumber(kMsgDinIsoShortWrite);
    // Only a program read without a stop gets its last tool block ended and its buffer written.
    // This flush can itself fall short, hence the second test for it; the message above covers a
    // short write during the reading.
    if (rd.stop == kDinIsoRunning) {
      if (rd.headerWritten) EndDinIsoToolBlock(rd);
      FlushDinIsoRecords(rd);
      if (rd.stop == kDinIsoShortWrite) ShowMessageNumber(kMsgDinIsoShortWrite);
    }
    // Must come before the steps below, which open the work file again by its name.
    CloseDataFileSlot(rd.slot);
    ResetDrawingArea();
    if (rd.absoluteVotes > 0 && rd.incrementalVotes > 0) {
      double ratio = double(rd.absoluteVotes) / double(rd.incrementalVotes);
      // Turned over when below 1, so it is the larger count over the smaller. With 500 votes to 2
      // it is 250, under the limit, and the user is told that the arcs disagree.
      if (ratio < 1) ratio = 1 / ratio;
      if (ratio < kDinIsoAmbiguousRatio)
        ShowTitledMessage(GetMessageLine(kMsgDinIsoAmbiguous) + "\r\n" + GetMessageLine(kMsgDinIsoAmbiguous + 1) +
                          "\r\n" + GetMessageLine(kMsgDinIsoAmbiguous + 2) + "\r\n" +
                          GetMessageLine(kMsgDinIsoAmbiguous + 3));
    }
  }
  AllocRecordBuffer(1, rd.buffer, 0);
  // Filled in before the returns below, so the caller can see why an import stopped.
  LastDinIsoRead.stop = rd.stop;
  LastDinIsoRead.moved = rd.moved;
  LastDinIsoRead.notRead = rd.notRead;
  LastDinIsoRead.absoluteVotes = rd.absoluteVotes;
  LastDinIsoRead.incrementalVotes = rd.incrementalVotes;
  if (rd.stop != kDinIsoRunning) {
    ErrorCode = rd.stop == kDinIsoRefusedK ? 0 : 1;
    return;
  }
  const bool append = (mode & kDinIsoAppend) != 0;
  ShowDinIsoReport(rd, source, "");
  // Rapid moves alone count as nothing to import. A target to be replaced then becomes an empty
  // file, while one that is appended to stays as it is.
  if (!rd.moved) {
    ShowTitledMessage(GetMessageLine(kMsgDinIsoNothing) + "\r\n" + GetMessageLine(kMsgDinIsoNothing + 1));
    if (!append) CreateEmptyFileQuiet(target);
    return;
  }
  if ((mode & kDinIsoNoZShift) == 0 && std::fabs(rd.highestZ) > 0.01)
    AskZTopShift(kDinIsoWorkFile, CurrentLayer, float(-rd.highestZ * rd.scale));
  // Comes before the curves are made into lines, so that the clean-up meets each arc as one
  // record.
  if (!Is3D(rd)) CleanDinIsoPlanarFile();
  const uint8_t curveOptions = Is3D(rd) ? kCurvesAs3DPoints : 0;
  if (append) {
    ConvertCurvesToLines(kDinIsoWorkFile, kDinIsoAppendFile, GetCurrentLayerColour(), curveOptions);
    // Tool headers are written only in 3D, so the wish to keep them counts only there; otherwise
    // the attributes are dropped in the copy.
    const bool keepTools = (rd.options & kDinIsoOption3D) != 0 && (rd.options & kDinIsoOptionKeepTools) != 0;
    // All of the program or none of it: a full disk leaves the layer as it was.
    AppendRecordFileWhole(kDinIsoAppendFile, target, keepTools ? 0 : kCopyDropAttributes, GetCurrentLayerColour());
  } else {
    ConvertCurvesToLines(kDinIsoWorkFile, target, GetCurrentLayerColour(), curveOptions);
  }
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

// Adds the chosen program to the target. When no file is chosen nothing is read or changed.
void ImportDinIsoFile(const std::string& target) {
  const std::string source = ChooseFileInKeptFolder(kDinIsoImportFolderBlock, "", kDinIsoFileKind, 0);
  if (source.empty()) return;
  ReadDinIsoProgram(source, target, kDinIsoAppend);
}
