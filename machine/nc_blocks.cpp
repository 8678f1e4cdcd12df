// The block writer: NC block output, block numbers and number formats, and
// the canonical calls of a run's moves. With the writer
// (machine/nc_program_writer.cpp) it is the one place that reads and
// changes the run's state.
//
// The number texts come from machine/nc_numbers; here they take the run's
// word row and output steps.
//
// Sections: the output channel (blocks, numbers before them, the buffer);
// numbers in the run's form and point words; the direct road of a line
// point; the run's words (tool, spindle, feed, coolant); the run's
// sequences (their common pieces and conditions); the small blocks of a
// tool change; the Esc poll of a run; rapid moves and the tool changes
// written at them; feed moves and tool life; moves between cuts (approach,
// clearance, axis index); arcs.
#include "machine/nc_blocks.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "machine/nc_dialect.h"
#include "machine/nc_numbers.h"
#include "machine/nc_output_guard.h"
#include "machine/nc_preview.h"
#include "machine/nc_sequences.h"
#include "machine/nc_settings.h"
#include "machine/nc_tool_change.h"
#include "machine/nc_words.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"

namespace {

constexpr size_t kBlockMax = 255;
constexpr size_t kPointWordsMax = 40;
constexpr double kRadiansPerDegree = 0.017453292519943295769;

std::string IntText(int64_t n) { return std::to_string(n); }

// n right-aligned in width characters, the blanks among them turned to "0".
std::string ZeroPadded(int64_t n, int width) {
  std::string t = IntText(n);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), ' ');
  for (int i = 0; i < width && i < static_cast<int>(t.size()); ++i)
    if (t[static_cast<size_t>(i)] == ' ') t[static_cast<size_t>(i)] = '0';
  return t;
}

// A table's short word (an axis letter, a line end) added character by
// character: cheaper than measuring it first.
void AddNcWord(TNcText& t, const char* word) {
  for (; *word != '\0' && t.Size < sizeof t.Chars; ++word) t.Chars[t.Size++] = *word;
}

// value with the sign of the row's axis column.
float Signed(int8_t sign, float value) { return sign < 0 ? -value : value; }

const char* RotaryLetterWord(uint8_t letter) {
  switch (letter) {
    case 1: return " A";
    case 2: return " B";
    case 3: return " C";
    default: return "";
  }
}

}  // namespace

int32_t GetNcBlockNumberStart(int dialect) { return ResolveNcDialect(dialect).Words->FirstBlock; }

int32_t GetNcBlockNumberLimit(int dialect) { return ResolveNcDialect(dialect).Words->BlockLimit; }

// --- the output channel --------------------------------------------------------------

void AppendNcBytes(TNcWriterState& st, const char* text, size_t size) {
  size_t pos = 0;
  // Longer texts than the buffer holds go in buffer-sized pieces.
  while (pos < size) {
    const size_t room = static_cast<size_t>(kNcOutBufferSize - 1);
    const size_t piece = std::min(size - pos, room);
    if (st.OutCount + piece >= static_cast<size_t>(kNcOutBufferSize)) FlushNcBuffer(st);
    std::memcpy(st.OutBuffer + st.OutCount, text + pos, piece);
    st.OutCount = static_cast<uint16_t>(st.OutCount + piece);
    st.OutTotal += static_cast<int32_t>(piece);
    pos += piece;
  }
}

void AppendNcText(TNcWriterState& st, const std::string& text) { AppendNcBytes(st, text.data(), text.size()); }

void FlushNcBuffer(TNcWriterState& st) {
  const uint16_t count = st.OutCount;
  st.OutCount = 0;
  if (count == 0 || st.WriteFailed != 0) return;
  uint32_t written = 0;
  WriteWholeFileBlock(st.OutFile, st.OutBuffer, count, written);  // a failure is told once, at the end
  if (written < count) st.WriteFailed = 1;
}

std::string GetNcLineEnd(const TNcWriterState& st) { return (*st.Rows.Words).LineEnd; }

std::string GetBlockNumberPrefix(TNcWriterState& st) {
  const TNcWordsRow& row = (*st.Rows.Words);
  const int mode = st.Machine.BlockNumbering;
  const int32_t n = st.BlockNumber;
  bool numbered = false;
  std::string t;
  auto take = [&](int64_t number, int digits) {
    t = digits > 0 ? ZeroPadded(number, digits) : IntText(number);
    st.BlockNumber += 1;
    numbered = true;
  };
  switch (mode) {
    case 1:
      if (row.Numbering == kNcNumberByControl) break;
      take(n, row.NumberDigits);
      break;
    case 2:
      if (st.NumberNextMove == 1) {
        take(n, row.SparseDigits);
        st.NumberNextMove = 0;
      }
      break;
    case 3:
      take(static_cast<int64_t>(n) * 10, row.SparseDigits);
      break;
    case 4:
      if (st.NumberNextToolBlock == 1) {
        take(n, row.SparseDigits);
        st.NumberNextToolBlock = 0;
      }
      break;
    default:
      break;
  }
  std::string prefix;
  if (numbered) {
    switch (row.Numbering) {
      case kNcNumberN: prefix = "N" + t + " "; break;
      case kNcNumberBare: prefix = t + " "; break;
      case kNcNumberByControl: break;
      case kNcNumberColon: prefix = mode == 3 ? ":" + t + " " : ":" + t + "0 "; break;
    }
  }
  if (st.BlockNumber > st.BlockNumberLimit) st.BlockNumber = 1;
  return prefix;
}

void WriteNcBlock(TNcWriterState& st, std::string_view text) { WriteNcBlockOfParts(st, text, {}); }

namespace {

void PutNcBlock(TNcWriterState& st, std::string_view head, std::string_view rest) {
  // The text is head and rest as one: its first blank dropped, cut to kBlockMax.
  if (head.empty()) std::swap(head, rest);
  if (!head.empty() && head[0] == ' ') head.remove_prefix(1);
  if (head.size() >= kBlockMax) {
    head = head.substr(0, kBlockMax);
    rest = {};
  } else if (head.size() + rest.size() > kBlockMax) {
    rest = rest.substr(0, kBlockMax - head.size());
  }
  if (head.empty() && rest.empty()) return;
  // Number, text and line end, the whole block at most kBlockMax bytes,
  // copied straight into the buffer (flushed first when it would fill).
  // Most blocks take no number: they skip forming one.
  const int mode = st.Machine.BlockNumbering;
  const bool unnumbered = (mode == 2 && st.NumberNextMove != 1) || (mode == 4 && st.NumberNextToolBlock != 1) ||
                          mode <= 0 || mode > 4;
  std::string prefix;
  if (unnumbered) {
    if (st.BlockNumber > st.BlockNumberLimit) st.BlockNumber = 1;
  } else {
    prefix = GetBlockNumberPrefix(st);
  }
  // The line end is a short word of the table ("\r\n" mostly): measured
  // without a library call up to two characters.
  const char* const end = (*st.Rows.Words).LineEnd;
  const size_t endSize = end[0] == '\0'   ? 0
                         : end[1] == '\0' ? 1
                         : end[2] == '\0' ? 2
                                          : 2 + std::strlen(end + 2);
  const std::string_view lineEnd(end, endSize);
  // A long text gives way, never the number or the line end: a block cut
  // before its line end would run into the next one.
  const size_t room = kBlockMax - std::min(kBlockMax, prefix.size() + lineEnd.size());
  if (head.size() >= room) {
    head = head.substr(0, room);
    rest = {};
  } else if (head.size() + rest.size() > room) {
    rest = rest.substr(0, room - head.size());
  }
  const size_t size = std::min(prefix.size() + head.size() + rest.size() + lineEnd.size(), kBlockMax);
  if (st.OutCount + size >= static_cast<size_t>(kNcOutBufferSize)) FlushNcBuffer(st);
  uint8_t* out = st.OutBuffer + st.OutCount;
  size_t left = size;
  for (const std::string_view piece : {std::string_view(prefix), head, rest, lineEnd}) {
    const size_t k = std::min(piece.size(), left);
    if (k == 0) continue;  // an empty part may have no data at all
    std::memcpy(out, piece.data(), k);
    out += k;
    left -= k;
  }
  st.OutCount = static_cast<uint16_t>(st.OutCount + size);
  st.OutTotal += static_cast<int32_t>(size);
}

}  // namespace

void WriteNcGuardSpindleStop(TNcWriterState& st, std::string_view stop) {
  if (stop.empty()) return;
  const bool active = st.Guard.Active;
  st.Guard.Active = false;  // the stop block itself passes unread
  WriteNcBlock(st, stop);
  st.Guard.Active = active;
}

void WriteNcBlockOfParts(TNcWriterState& st, std::string_view head, std::string_view rest) {
  std::string_view stop;
  const std::string_view front = GuardNcBlock(st.Guard, head, rest, stop);
  WriteNcGuardSpindleStop(st, stop);
  if (front.empty()) {
    PutNcBlock(st, head, rest);
    return;
  }
  // The guard's words in front of the block's own.
  std::string joined(head);
  joined.append(rest);
  if (!joined.empty() && joined[0] == ' ') joined.erase(0, 1);
  PutNcBlock(st, front, joined);
}

// --- numbers ---------------------------------------------------------------------------

void AddNcNumber(const TNcWriterState& st, float value, TNcText& out) { AddNcNumber(*st.Rows.Words, value, out); }

double NcNumberScale(const TNcWriterState& st) { return NcNumberScale(*st.Rows.Words); }

std::string FormatNcNumber(const TNcWriterState& st, float value) { return FormatNcNumber(*st.Rows.Words, value); }

std::string FormatZeroPaddedInteger(int16_t n, int16_t width) { return ZeroPadded(n, width); }

namespace {

// value rounded to whole steps of 1 / factor; stays: it was on a step and
// is given back as it was.
[[gnu::always_inline]] inline float RoundedToSteps(float value, double factor, bool& stays) {
  const double scaled = static_cast<double>(value) * factor;
  stays = false;
  // Below 2^51 the nearest integer as a double is what the integer would be.
  if (std::fabs(scaled) < 2251799813685248.0) {
    const double steps = ncnumbers::NearestEven(scaled);
    // A value on a step stays as it is: value * factor is exact (a float
    // times a power of ten up to 10^4), so steps / factor is value again.
    stays = steps == scaled;
    if (stays) return value;
    return static_cast<float>(steps / factor);
  }
  return static_cast<float>(static_cast<double>(RoundHalfEven(scaled)) / factor);
}

inline float RoundedToSteps(float value, double factor) {
  bool stays = false;
  return RoundedToSteps(value, factor, stays);
}

}  // namespace

void RoundToNcResolution(const TNcWriterState& st, float& value) {
  value = RoundedToSteps(value, st.Rows.Steps);
}

float RoundedToNcResolution(const TNcWriterState& st, float value) {
  RoundToNcResolution(st, value);
  return value;
}

void RoundXYToNcResolution(const TNcWriterState& st, float& x, float& y) {
  const double steps = st.Rows.Steps;
  x = RoundedToSteps(x, steps);
  y = RoundedToSteps(y, steps);
}

// --- the direct road of a line point -----------------------------------------------

namespace {

[[gnu::always_inline]] inline void AddPathLengthTo(TNcWriterState& st, float x, float y, float z) {
  const double dx = double(x) - st.LastPos.x;
  const double dy = double(y) - st.LastPos.y;
  const double dz = double(z) - st.LastPos.z;
  st.PathLength += std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void AddPathLength(TNcWriterState& st, const TVectorRecord& point) { AddPathLengthTo(st, point.x, point.y, point.z); }

namespace {

// Copies text into a fixed field of the road; false when it does not fit.
template <size_t N>
bool PutRoadWord(std::string_view text, char (&field)[N], uint8_t& size) {
  if (text.size() > N) return false;
  std::memcpy(field, text.data(), text.size());
  size = static_cast<uint8_t>(text.size());
  return true;
}

}  // namespace

void PrepareNcLineRoadWords(const TNcWriterState& st, std::string_view opening, TNcLineRoad& road) {
  road = {};
  const TNcWordsRow& row = (*st.Rows.Words);
  ncnumbers::TNarrowForm form;
  if (row.Points != kNcModalWords || !ncnumbers::NarrowFormOf(row.Number, form)) return;
  if (opening.empty() || opening[0] == ' ') return;
  if (!PutRoadWord(opening, road.Opening, road.OpeningSize) || !PutRoadWord(row.XWord, road.XWord, road.XWordSize) ||
      !PutRoadWord(row.YWord, road.YWord, road.YWordSize) ||
      !PutRoadWord(row.WholeSuffix, road.WholeSuffix, road.WholeSuffixSize) ||
      !PutRoadWord(row.LineEnd, road.LineEnd, road.LineEndSize))
    return;
  // The road rounds to the steps of the form's decimals.
  if (st.Rows.Steps != (form.Decimals == 4 ? 10000.0 : 1000.0)) return;
  road.Form = row.Number;
  road.XSign = row.XSign;
  road.YSign = row.YSign;
  // Two words at their widest fit the point words, and with the opening and
  // the line end one block.
  const size_t words = size_t{road.XWordSize} + road.YWordSize + 2 * (static_cast<size_t>(form.Width) + road.WholeSuffixSize);
  road.On = words <= kPointWordsMax && road.OpeningSize + words + road.LineEndSize <= kBlockMax;
}

namespace {

// The most a block of the road takes, with the whole fields copied: the
// output buffer is written in place while it has this room.
constexpr size_t kRoadBlockRoom = 16 + 2 * (8 + 32 + 8) + 8;

// An axis word of the road at q: the letter word, the signed number in the
// narrow form F and the suffix of a number without a point; nullptr when the
// number does not fit.
template <TNcNumberForm F, size_t N>
[[gnu::always_inline]] inline char* PutAxisWord(char* q, const char (&word)[N], uint8_t wordSize, int8_t sign, float v,
                                                const TNcLineRoad& road) {
  constexpr ncnumbers::TNarrowForm form = [] {
    ncnumbers::TNarrowForm f{};
    ncnumbers::NarrowFormOf(F, f);
    return f;
  }();
  std::memcpy(q, word, N);
  bool point = true;
  q = ncnumbers::PutNarrowNumber<form.Decimals>(q + wordSize, Signed(sign, v), form.Width, form.Keep, form.DropPoint,
                                                point);
  if (q != nullptr && !point) {
    std::memcpy(q, road.WholeSuffix, sizeof road.WholeSuffix);
    q += road.WholeSuffixSize;
  }
  return q;
}

// The road for the narrow number form F (its steps and field fixed).
template <TNcNumberForm F>
bool WriteLinePointOf(TNcWriterState& st, const TNcLineRoad& road, float x, float y) {
  constexpr double steps = F == kNcMm4Point || F == kNcMm4 ? 10000.0 : 1000.0;  // checked when prepared
  TVectorRecord& last = st.LastPos;
  const float depth = st.CutDepth;
  bool xStays = false, yStays = false;
  const float x1 = RoundedToSteps(x, steps, xStays), y1 = RoundedToSteps(y, steps, yStays);
  if (x1 == last.x && y1 == last.y && depth == last.z) return true;  // standing still: nothing to write
  if (RoundedToSteps(depth, steps) != last.z) return false;
  // Rounded again, as the general way rounds the point for its words (a
  // value that stayed stays again).
  const float x2 = xStays ? x1 : RoundedToSteps(x1, steps), y2 = yStays ? y1 : RoundedToSteps(y1, steps);
  const bool newX = x2 != last.x, newY = y2 != last.y;
  if (!newX && !newY) return false;
  // The block is formed in the buffer's free room (or aside when it is
  // nearly full) and counted only when whole: a number too wide for its
  // field leaves everything unchanged.
  char aside[kRoadBlockRoom];
  const bool inPlace = st.OutCount + kRoadBlockRoom < static_cast<size_t>(kNcOutBufferSize);
  char* const block = inPlace ? reinterpret_cast<char*>(st.OutBuffer + st.OutCount) : aside;
  char* q = block;
  std::memcpy(q, road.Opening, sizeof road.Opening);
  q += road.OpeningSize;
  if (newX && (q = PutAxisWord<F>(q, road.XWord, road.XWordSize, road.XSign, x2, road)) == nullptr) return false;
  if (newY && (q = PutAxisWord<F>(q, road.YWord, road.YWordSize, road.YSign, y2, road)) == nullptr) return false;
  std::memcpy(q, road.LineEnd, sizeof road.LineEnd);
  q += road.LineEndSize;
  AddPathLengthTo(st, x1, y1, depth);
  st.Plunging = 0;
  if (newX) last.x = x2;
  if (newY) last.y = y2;
  if (st.BlockNumber > st.BlockNumberLimit) st.BlockNumber = 1;
  const size_t size = static_cast<size_t>(q - block);
  if (!inPlace) {
    if (st.OutCount + size >= static_cast<size_t>(kNcOutBufferSize)) FlushNcBuffer(st);
    std::memcpy(st.OutBuffer + st.OutCount, aside, size);
  }
  st.OutCount = static_cast<uint16_t>(st.OutCount + size);
  st.OutTotal += static_cast<int32_t>(size);
  return true;
}

}  // namespace

bool WriteNcLinePoint(TNcWriterState& st, const TNcLineRoad& road, float x, float y) {
  if (!road.On || st.RotaryActive != 0 || st.RotaryIncremental != 0 || st.LastFeed != st.FeedXY ||
      st.LastSpindleSpeed != st.SpindleSpeed || st.CoolantPending != 0)
    return false;
  const int mode = st.Machine.BlockNumbering;
  const bool unnumbered = (mode == 2 && st.NumberNextMove != 1) || (mode == 4 && st.NumberNextToolBlock != 1) ||
                          mode <= 0 || mode > 4;
  if (!unnumbered) return false;
  switch (road.Form) {
    case kNcMm3: return WriteLinePointOf<kNcMm3>(st, road, x, y);
    case kNcMm3Point: return WriteLinePointOf<kNcMm3Point>(st, road, x, y);
    case kNcMm4Point: return WriteLinePointOf<kNcMm4Point>(st, road, x, y);
    case kNcMm4: return WriteLinePointOf<kNcMm4>(st, road, x, y);
    default: return false;
  }
}

namespace {

// The word of the rotary axis letter with value v, or nothing without a letter.
void AddRotaryWord(const TNcWriterState& st, float v, TNcText& out) {
  const char* letter = RotaryLetterWord(st.RotaryAxis);
  if (letter[0] == '\0') return;
  AddNcText(out, letter);
  AddNcNumber(st, v * st.RotaryFactor, out);
}

void AddXWord(const TNcWriterState& st, float x, TNcText& out) {
  if (st.RotaryActive != 0 && st.RotaryMode == 1) return AddRotaryWord(st, x, out);
  const TNcWordsRow& row = (*st.Rows.Words);
  AddNcWord(out, row.XWord);
  AddNcNumber(st, Signed(row.XSign, x), out);
}

void AddYWord(const TNcWriterState& st, float y, TNcText& out) {
  if (st.RotaryActive != 0 && st.RotaryMode == 2) return AddRotaryWord(st, y, out);
  const TNcWordsRow& row = (*st.Rows.Words);
  AddNcWord(out, row.YWord);
  AddNcNumber(st, Signed(row.YSign, y), out);
}

// An axis word without its leading blank (the KUKA form).
template <typename TAddWord>
void AddWithoutFirstBlank(const TNcWriterState& st, float v, TNcText& out, TAddWord addWord) {
  const size_t start = out.Size;
  addWord(st, v, out);
  if (out.Size > start && out.Chars[start] == ' ') {
    std::memmove(out.Chars + start, out.Chars + start + 1, out.Size - start - 1);
    out.Size -= 1;
  }
}

}  // namespace

std::string FormatXWord(const TNcWriterState& st, float x) {
  TNcText t;
  AddXWord(st, x, t);
  return std::string(NcTextView(t));
}

std::string FormatYWord(const TNcWriterState& st, float y) {
  TNcText t;
  AddYWord(st, y, t);
  return std::string(NcTextView(t));
}

std::string FormatToolOffsetWord(int32_t n) { return " D+" + ZeroPadded(n, 2); }


void AddPointWords(TNcWriterState& st, TVectorRecord& point, TNcText& t) {
  const size_t start = t.Size;
  const TNcWordsRow& row = (*st.Rows.Words);
  const bool kuka = row.Points == kNcKukaWords;
  TVectorRecord& last = st.LastPos;
  if (row.Points == kNcAllWordsWhenMoved && std::fabs(last.x - point.x) < 0.001f &&
      std::fabs(last.y - point.y) < 0.001f && std::fabs(last.z - point.z) < 0.001f)
    return;
  const bool forced = row.Points == kNcAllWords || row.Points == kNcAllWordsWhenMoved;
  const double steps = st.Rows.Steps;
  auto cut = [&] {
    if (t.Size - start > kPointWordsMax) t.Size = start + kPointWordsMax;
  };

  point.x = RoundedToSteps(point.x, steps);
  if (point.x != last.x || forced) {
    last.x = point.x;
    if (st.RotaryIncremental != 0) {
      AddNcText(t, " Z");
      AddNcNumber(st, point.x, t);
    } else if (kuka) {
      AddWithoutFirstBlank(st, point.x, t, AddXWord);
    } else {
      AddXWord(st, point.x, t);
    }
  }

  if (st.RotaryActive != 0 && row.RotaryZFirst) {
    point.z = RoundedToSteps(point.z, steps);
    if (point.z != last.z) {
      last.z = point.z;
      AddNcText(t, row.ZWord);
      AddNcNumber(st, Signed(row.ZSign, point.z), t);
    }
    point.y = RoundedToSteps(point.y, steps);
    if (point.y != last.y) {
      last.y = point.y;
      AddYWord(st, point.y, t);
    }
    cut();
    return;
  }

  point.y = RoundedToSteps(point.y, steps);
  if (point.y != last.y || forced || (st.RotaryActive != 0 && row.RotaryEveryY)) {
    if (st.RotaryIncremental != 0) {
      float delta = point.y - last.y;
      RoundToNcResolution(st, delta);
      if (delta != 0.0f) {
        last.y = last.y + delta;
        AddNcText(t, " H");
        AddNcNumber(st, -st.RotaryFactor * delta, t);
      }
    } else {
      last.y = point.y;
      if (kuka && t.Size == start) {
        AddWithoutFirstBlank(st, point.y, t, AddYWord);
      } else {
        if (kuka) AddNcText(t, ",");
        AddYWord(st, point.y, t);
      }
    }
  }

  point.z = RoundedToSteps(point.z, steps);
  if (point.z != last.z || forced) {
    last.z = point.z;
    if (row.ZWord[0] == '\0') {
      // a machine without Z writes none
    } else if (kuka) {
      AddNcText(t, t.Size == start ? "Z " : ", Z ");
      AddNcNumber(st, Signed(row.ZSign, point.z), t);
    } else {
      AddNcText(t, st.RotaryIncremental != 0 ? row.WoundZWord : row.ZWord);
      AddNcNumber(st, Signed(row.ZSign, point.z), t);
      if (row.ZToolOffset) AddNcText(t, FormatToolOffsetWord(st.LastToolStation));
    }
  }
  cut();
}

std::string FormatXYWords(TNcWriterState& st, TVectorRecord& point) {
  point.x = RoundedToNcResolution(st, point.x);
  st.LastPos.x = point.x;
  std::string t = FormatXWord(st, point.x);
  point.y = RoundedToNcResolution(st, point.y);
  st.LastPos.y = point.y;
  return t + FormatYWord(st, point.y);
}

std::string FormatPointWords(TNcWriterState& st, TVectorRecord& point) {
  TNcText t;
  AddPointWords(st, point, t);
  return std::string(NcTextView(t));
}

std::string FormatAngleWords(TNcWriterState& st, const TVectorRecord& point) {
  if (!(*st.Rows.Words).AngleWords) return "";
  std::string t;
  if (point.x != st.LastAngles.x) {
    t += " A" + FormatNcNumber(st, static_cast<float>(st.AngleFactorA * static_cast<double>(point.x) / kRadiansPerDegree));
    st.LastAngles.x = point.x;
  }
  if (point.y != st.LastAngles.y) {
    t += " B" + FormatNcNumber(st, static_cast<float>(st.AngleFactorB * static_cast<double>(point.y) / kRadiansPerDegree));
    st.LastAngles.y = point.y;
  }
  if (point.z != st.LastAngles.z) {
    t += " C" + FormatNcNumber(st, static_cast<float>(st.AngleFactorC * static_cast<double>(point.z) / kRadiansPerDegree));
    st.LastAngles.z = point.z;
  }
  if (t.size() > kPointWordsMax) t.resize(kPointWordsMax);
  return t;
}

// --- the run's words ----------------------------------------------------------------------

namespace {

const TNcDialectRecord& NcRunOwnRecord(const TNcWriterState& st) { return GetDialectRecord(st.Machine, st.Dialect); }
const TNcDialectRecord& NcRunCurrentRecord(const TNcWriterState& st) {
  return GetDialectRecord(st.Machine, st.Machine.CurrentDialect);
}

void DropNcRunTrailingBlanks(std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  s.resize(end);
}

}  // namespace

std::string GetToolChangeCode(const TNcWriterState& st) {
  return NcToolChangeCode(*st.Rows.Words, NcRunOwnRecord(st).ToolChangeCode);
}

std::string FormatToolWord(TNcWriterState& st) {
  st.NumberNextToolBlock = 1;
  const TNcWordsRow& row = (*st.Rows.Words);
  TNcToolWordValues v;
  v.Station = st.LastToolStation;
  v.ChangerBits = st.ToolChangerBits;
  v.ZeroOnM66 = GetDialectRecord(st.Machine, 2).ToolChangeCode == 2;
  if (row.Tool == kNcToolName) {
    DropNcRunTrailingBlanks(st.FirstToolName);
    v.Name = st.FirstToolName;
    if (v.Name.empty() && st.ToolNameWarned == 0) {
      st.ToolNameWarned = 1;
      NcPreview.Notice(GetMessageText(kMsgNcToolNameMissing1, -39) + "= " + NcStandInToolName(v.Station) + "\r\n" +
                       GetMessageText(kMsgNcToolNameMissing2, -39));
    }
  }
  if (row.Tool == kNcToolCallFeed) st.ToolCallFeedPending = 1;
  const std::string t = FormatNcToolWord(row, v, st.FixtureStation);
  st.PathLength = 0.0;
  return t;
}

std::string FormatNextToolWord(TNcWriterState& st) {
  st.NumberNextToolBlock = 1;
  st.PathLength = 0.0;
  int next = st.ToolHeaderCount + 1;
  if (next >= st.ToolCount || next < 0) next = 0;
  std::optional<int32_t> station;
  if (!st.ToolTable.empty() && st.ToolCount > 0 && next < static_cast<int>(st.ToolTable.size()))
    station = st.ToolTable[static_cast<size_t>(next)].changeStation;
  return FormatNcNextToolWord(*st.Rows.Words, station);
}

std::string FormatToolCallOrName(TNcWriterState& st) {
  if (NcRunCurrentRecord(st).ToolChangeCode != 2) return FormatToolWord(st);
  DropNcRunTrailingBlanks(st.FirstToolName);
  return "G00 C" + st.FirstToolName;
}

std::string FormatSpindleWord(TNcWriterState& st) {
  TNcSpindleWordValues v;
  v.MacroVariables = NcRunCurrentRecord(st).MacroVariables == 1;
  v.ToolIndex = st.ToolHeaderCount;
  bool capped = false;
  const std::string t = FormatNcSpindleWord(*st.Rows.Words, v, st.LastSpindleSpeed, capped);
  if (capped) {
    if (st.SpeedCapWarned == 0) {
      st.SpeedCapWarned = 1;
      NcPreview.Notice(GetMessageText(kMsgNcSpeedCapped1, -39) + "\r\n" + GetMessageText(kMsgNcSpeedCapped2, -39));
    }
    st.SpindleSpeed = 127.0f;
  }
  return t;
}

std::string FormatFeedWord(const TNcWriterState& st) {
  TNcFeedWordValues v;
  v.Feed = st.LastFeed;
  v.MacroVariables = NcRunCurrentRecord(st).MacroVariables == 1;
  v.Plunging = st.Plunging != 0;
  v.ToolIndex = st.ToolHeaderCount;
  return FormatNcFeedWord(*st.Rows.Words, v);
}

std::string FormatCoolantCodes(const TNcWriterState& st, bool on) { return FormatNcCoolantCodes(NcRunOwnRecord(st), on); }

std::string GetCoolantWord(TNcWriterState& st) {
  const std::string t =
      FormatNcCoolantWord(*st.Rows.Words, NcRunOwnRecord(st), st.Machine.CoolantOn == 1, st.Machine.CoolantKind);
  st.CoolantPending = 0;
  return t;
}

// --- the run's sequences ---------------------------------------------------------------

void TakeNewTool(TNcWriterState& st) {
  st.LastToolStation = st.ToolStation;
  st.LastSpindleSpeed = st.SpindleSpeed;
  st.CoolantPending = 1;
}

namespace {

std::string NcRunCommonPiece(TNcWriterState& st, std::string_view name) {
  if (name == "T") return FormatToolWord(st);
  if (name == "M6") return GetToolChangeCode(st);
  if (name == "S") return FormatSpindleWord(st);
  if (name == "C") return GetCoolantWord(st);
  if (name == "Coff") return FormatCoolantCodes(st, false);
  if (name == "F") return FormatFeedWord(st);
  if (name == "SZ") return FormatNcNumber(st, st.Machine.SafeZ);
  if (name == "-SZ") return FormatNcNumber(st, -st.Machine.SafeZ);  // Z positive into the work
  if (name == "N") return std::to_string(st.LastToolStation);
  if (name == "N2") {
    const std::string n = std::to_string(st.LastToolStation);
    return n.size() == 1 ? "0" + n : n;
  }
  if (name == "next") return FormatNextToolWord(st);
  if (name == "toolName") return FormatToolCallOrName(st);
  if (name == "name") return st.ProgramName;
  if (name == "G40") {
    if (st.CompensationOn == 0) return "";
    st.CompensationOn = 0;
    return " G40";
  }
  if (name == "lb") return "{";
  if (name == "rb") return "}";
  if (name == "take") {
    TakeNewTool(st);
    return "";
  }
  if (name == "take:station") {
    st.LastToolStation = st.ToolStation;
    return "";
  }
  if (name == "coolantDue") {
    st.CoolantPending = 1;
    return "";
  }
  if (name == "feed85") {
    st.LastFeed = 0.85f;  // the first plunge after a tool call
    return "";
  }
  if (name == "at00") {
    st.LastPos.x = 0.0f;
    st.LastPos.y = 0.0f;
    return "";
  }
  if (name == "dwell") {
    WriteNcSpindleRampDwell(st);
    return "";
  }
  if (name == "cycleCall") {
    WriteNcCycleCall(st);
    return "";
  }
  if (name == "compOff") {
    st.CompensationOn = 0;
    return "";
  }
  if (name == "circleOff") {
    st.CircleModeWritten = 0;
    return "";
  }
  throw std::logic_error("NC sequence: unknown piece {" + std::string(name) + "}");
}

bool NcRunCommonCondition(const TNcWriterState& st, std::string_view name) {
  if (name == "coolant") return st.Machine.CoolantOn == 1;
  if (name == "coolantAny") return st.Machine.CoolantOn != 0;
  if (name == "numbered") return st.Machine.BlockNumbering != 0;
  if (name == "startSet") return IsNcStartPositionSet(st.Machine);
  if (name == "parkSet") return IsNcParkPositionSet(st.Machine);
  if (name == "comp") return st.CompensationOn != 0;
  if (name == "circle") return st.CircleModeWritten != 0;
  if (name == "rotaryOn") return st.RotaryOn != 0;
  if (name == "rotaryActive") return st.RotaryActive != 0;
  if (name == "cylinder") return st.RotaryIncremental != 0;
  if (name == "station1000") return st.ToolStation <= 1000;
  throw std::logic_error("NC sequence: unknown condition ?" + std::string(name));
}

// A sequence's blocks go out through the run's output channel.
class TNcRunSequenceCalls final : public TNcSequenceCalls {
 public:
  explicit TNcRunSequenceCalls(TNcWriterState& st) : st_(st) {}
  std::string CommonPiece(std::string_view name) override { return NcRunCommonPiece(st_, name); }
  bool CommonCondition(std::string_view name) override { return NcRunCommonCondition(st_, name); }
  void Block(TNcSequenceBlock kind, const std::string& text) override {
    if (kind == kNcSequenceRaw) AppendNcText(st_, text + GetNcLineEnd(st_));
    else if (kind == kNcSequenceBare) AppendNcText(st_, text);
    else WriteNcBlock(st_, text);
  }

 private:
  TNcWriterState& st_;
};

}  // namespace

void WriteNcSequence(TNcWriterState& st, std::string_view sequence, std::initializer_list<TNcPiece> pieces,
                     std::initializer_list<TNcCondition> conditions) {
  TNcRunSequenceCalls calls(st);
  ExpandNcSequence(sequence, pieces, conditions, calls);
}

// --- the small blocks of a tool change ---------------------------------------------------

void WriteNcDialectDwell(TNcWriterState& st) {
  const std::string dwell = FormatDialectDwell(GetDialectRecord(st.Machine, st.Machine.CurrentDialect).DwellTime);
  if (!dwell.empty()) WriteNcBlock(st, dwell);
}

void WriteNcSpindleRampDwell(TNcWriterState& st) { WriteNcBlock(st, FormatSpindleRampDwell(st.LastSpindleSpeed)); }

void WriteNcRotaryAxisDeclaration(TNcWriterState& st) {
  if (st.RotaryOn != 1) return;
  const std::string radius = FormatNcNumber(st, st.Machine.RotaryDiameter / 2.0f);
  WriteNcBlock(st, FormatRotaryAxisDeclaration(st.RotaryAxis, st.RotaryMode, radius));
}

void WriteNcToolUseCondition(TNcWriterState& st) {
  st.ToolUseCounter += 1;
  WriteNcBlock(st, FormatToolUseCondition(st.ToolUseCounter));
}

void WriteNcToolMacroVariables(TNcWriterState& st) {
  const int i = st.ToolHeaderCount;
  if (i < 0 || i > st.ToolCount || i >= static_cast<int>(st.ToolTable.size())) return;
  TToolRecord& tool = st.ToolTable[static_cast<size_t>(i)];
  if (tool.changeStation != st.LastToolStation) return;
  const float radius = ComputeToolRadiusAtDepth(tool);  // clamps a negative depth first
  for (const std::string& block : FormatToolMacroVariables(tool, radius)) WriteNcBlock(st, block);
}

void WriteNcCycleCall(TNcWriterState& st) {
  const float f = st.Machine.CycleFeed;
  WriteNcBlock(st, FormatCycleCall(f <= 0.01f ? std::string() : FormatNcNumber(st, static_cast<float>(f * 1000.0))));
}

bool CheckNcEscapeAbort() {
  if (!PollKeyPressed()) return false;
  if (ReadNextKey() != 27) return false;  // any other key is dropped
  const bool stop = NcPreview.StopAsked();
  NcPreview.Begin();
  return stop;
}

// --- rapid moves and the tool changes written at them ------------------------------------
// The form of a dialect's rapid and index blocks is its row in
// machine/nc_dialect_rapids.cpp, its tool-change sequence its row in
// machine/nc_dialect_tool_change.cpp; this section supplies the pieces and
// conditions a tool-change sequence uses beyond the common ones and writes
// what follows it (the plain rapid to the target, the feed word due again).

namespace {

std::string ChangeNumberText(const TNcWriterState& st, float v) { return FormatNcNumber(st, v); }

// " X.. Y.. Z.." of the target with X, Y and Z rounded; the target is then
// the last position. The Z is written in the dialect's sense (height above
// the work) and never lower than the clearance level: a rapid after a tool
// change must not end inside the material.
std::string TargetXYZWords(TNcWriterState& st) {
  TVectorRecord& t = st.TargetPos;
  t.x = RoundedToNcResolution(st, t.x);
  t.y = RoundedToNcResolution(st, t.y);
  if (t.z > -st.ClearanceHeight) t.z = -st.ClearanceHeight;
  t.z = RoundedToNcResolution(st, t.z);
  st.LastPos = t;
  return FormatXWord(st, t.x) + FormatYWord(st, t.y) + " Z" + ChangeNumberText(st, -t.z);
}

void WriteMeasuringBlocks(TNcWriterState& st) {
  for (const std::string& block : FormatToolMeasuringBlocks(st.Machine.ToolMeasuring, st.Machine.ZeroOffsetG59))
    WriteNcBlock(st, block);
}

// The approach words w of a sequence that moved in X/Y itself, with X and Y
// of the target in front when w moves in X/Y; they are then the last X and Y.
std::string ApproachAfterOwnMoves(TNcWriterState& st, const std::string& w) {
  bool moves = false;
  const std::string words =
      ApproachWordsAfterOwnMoves(w, FormatXWord(st, st.TargetPos.x), FormatYWord(st, st.TargetPos.y), moves);
  if (!moves) return w;
  st.LastPos.x = st.TargetPos.x;
  st.LastPos.y = st.TargetPos.y;
  return words;
}

// The last Z is off the safe Z by more than the tolerance.
bool OffSafeZ(const TNcWriterState& st, float tolerance) {
  return std::fabs(st.LastPos.z + st.Machine.SafeZ) > tolerance;
}

void WriteToolChangeRow(TNcWriterState& st, const char* sequence, const std::string& w) {
  std::string xyzSplitZ;  // the Z word of {XYZ:xy}, written by {XYZ:z}
  WriteNcSequence(
      st, sequence,
      {
          {"w", [&] { return w; }},
          {"wXY", [&] { return ApproachAfterOwnMoves(st, w); }},
          {"W*",
           [&] {
             return st.RotaryActive != 0 && IsNcStartPositionSet(st.Machine) ? " Y" + ChangeNumberText(st, st.Machine.StartY) + w
                                                                               : w;
           }},
          {"XY", [&] { return FormatXYWords(st, st.TargetPos); }},
          {"XYZ", [&] { return TargetXYZWords(st); }},
          {"XYZ:xy", [&] { return SplitOffZWord(TargetXYZWords(st), xyzSplitZ); }},
          {"XYZ:z", [&] { return xyzSplitZ; }},
          {"TX", [&] { return ChangeNumberText(st, st.TargetPos.x); }},
          {"TY", [&] { return ChangeNumberText(st, st.TargetPos.y); }},
          {"TXY", [&] { return FormatXWord(st, st.TargetPos.x) + FormatYWord(st, st.TargetPos.y); }},
          NcAction("atTXY", [&] {
             st.LastPos.x = st.TargetPos.x;
             st.LastPos.y = st.TargetPos.y;
           }),
          NcAction("atSXY", [&] {
             st.LastPos.x = RoundedToNcResolution(st, st.Machine.StartX);
             st.LastPos.y = RoundedToNcResolution(st, st.Machine.StartY);
           }),
          NcAction("atEXY", [&] {
             st.LastPos.x = RoundedToNcResolution(st, st.Machine.EndX);
             st.LastPos.y = RoundedToNcResolution(st, st.Machine.EndY);
           }),
          NcAction("atSZ", [&] { st.LastPos.z = -st.Machine.SafeZ; }),
          {"SX", [&] { return ChangeNumberText(st, st.Machine.StartX); }},
          {"SY", [&] { return ChangeNumberText(st, st.Machine.StartY); }},
          {"EX", [&] { return ChangeNumberText(st, st.Machine.EndX); }},
          {"EY", [&] { return ChangeNumberText(st, st.Machine.EndY); }},
          {"RD", [&] { return ChangeNumberText(st, st.Machine.RotaryDiameter); }},
          {"RD3", [&] { return NcThreeDecimals(st.Machine.RotaryDiameter); }},
          {"RR3", [&] { return NcThreeDecimals(st.Machine.RotaryDiameter / 2.0f); }},
          {"Npre", [&] { return st.Machine.BlockNumbering == 0 ? "N" + std::to_string(st.LastToolStation) + " " : ""; }},
          {"Hold", [&] { return FormatToolOffsetWord(st.LastToolStation); }},
          {"ptp", [&] { return "PTP {" + w + "}"; }},
          NcAction("take:coolantKept", [&] {
             const uint8_t pending = st.CoolantPending;
             TakeNewTool(st);
             st.CoolantPending = pending;
           }),
          NcAction("take:speed", [&] { st.LastSpindleSpeed = st.SpindleSpeed; }),
          NcAction("compOn", [&] { st.CompensationOn = 1; }),
          NcAction("coolantDone", [&] { st.CoolantPending = 0; }),
          NcAction("firstMoveDone", [&] { st.FirstMovePending = 0; }),
          NcAction("dwellDialect", [&] { WriteNcDialectDwell(st); }),
          NcAction("axisDecl", [&] { WriteNcRotaryAxisDeclaration(st); }),
          NcAction("measuring", [&] { WriteMeasuringBlocks(st); }),
          NcAction("toolUse", [&] { WriteNcToolUseCondition(st); }),
          NcAction("macroVars", [&] { WriteNcToolMacroVariables(st); }),
      },
      {
          {"w", [&] { return !w.empty(); }},
          {"m6", [&] { return !GetToolChangeCode(st).empty(); }},
          {"rotaryStart", [&] { return st.RotaryActive != 0 && IsNcStartPositionSet(st.Machine); }},
          {"offSZ", [&] { return OffSafeZ(st, 0.001f); }},
          {"farOffSZ", [&] { return OffSafeZ(st, 0.01f); }},
          {"notFirstMove", [&] { return st.FirstMovePending == 0; }},
          {"splitCall", [&] { return GetDialectRecord(st.Machine, st.Dialect).ToolChangeCode == 4; }},
          {"axisDecl55", [&] { return st.Machine.Dialect55Mode != 1; }},
      });
}

}  // namespace

void WriteNcRapidSequence(TNcWriterState& st, const char* sequence, const std::string& w) {
  std::string xy;  // the X/Y words a block before the rapid wrote
  WriteNcSequence(
      st, sequence,
      {{"w", [&] { return w; }},
       {"xy",
        [&] {
          xy = FormatXYWords(st, st.TargetPos);
          return xy;
        }}},
      {{"coolantdue", [&] { return st.CoolantPending != 0; }},
       {"approach", [&] { return st.Machine.ApproachBeforeRapid == 1; }},
       {"notXY", [&] { return st.Machine.ApproachBeforeRapid != 1 || w != xy; }}});
}

void WritePlainRapidBlock(TNcWriterState& st, const std::string& w) {
  if (st.Rows.Has(kNcRapidForgetsFeed)) st.LastFeed = 0.0f;
  WriteNcRapidSequence(st, (*st.Rows.Rapids).Rapid, w);
}

void WriteRapidMove(TNcWriterState& st, const std::string& approachWords) {
  st.NumberNextMove = 1;
  if (st.ToolStation != st.LastToolStation) {
    if (st.Rows.Has(kNcNoToolChangeBlocks)) {
      // These controllers get no tool-change blocks. The new tool is taken
      // over so that the moves of the program are not dropped from here on.
      st.LastToolStation = st.ToolStation;
      st.LastSpindleSpeed = st.SpindleSpeed;
      if (!approachWords.empty()) WritePlainRapidBlock(st, approachWords);
      return;
    }
    if (WriteToolChangeSequence(st, approachWords)) return;
  }
  if (approachWords.empty()) return;
  WritePlainRapidBlock(st, approachWords);
}

bool WriteToolChangeSequence(TNcWriterState& st, const std::string& w) {
  if (st.Dialect > kNcGenericDialect) return false;
  const TNcToolChangeRow& row = (*st.Rows.ToolChange);
  if (row.Sequence == nullptr) return false;
  WriteToolChangeRow(st, row.Sequence, w);
  // Sequences that leave the approach out would let the next move start
  // (and plunge) at the old X/Y; they position with the plain rapid block.
  if (row.ApproachAfter && !w.empty()) WritePlainRapidBlock(st, w);
  if (row.FeedReset) st.LastFeed = 0.0f;
  return true;
}

// --- feed moves and tool life ------------------------------------------------------------

namespace {

constexpr size_t kFeedWordsMax = 80;
constexpr size_t kPieceMax = 19;

std::string Piece(std::string text) {
  if (text.size() > kPieceMax) text.resize(kPieceMax);
  return text;
}

// The spindle word of a feed block where the path's speed changed; the
// block form is written here, the in-block forms go into words or piece.
void WriteSpindleChange(TNcWriterState& st, const TNcMovesRow& row, std::string& words, std::string& spindlePiece) {
  st.LastSpindleSpeed = st.SpindleSpeed;
  const std::string s = FormatSpindleWord(st);
  switch (row.Spindle) {
    case kSpindleBlock:
      WriteNcSequence(st, row.SpindleBlock, {{"S", [&] { return s; }}});
      break;
    case kSpindleAppendM3:
      words += " " + s + " M3";
      break;
    case kSpindlePiece:
      spindlePiece = Piece(s);
      break;
    case kSpindleNone:
      break;
    case kSpindleAppend:
      words += " " + s;
      break;
  }
}

// The opening of a linear form that writes nothing but an opening and the
// words ("?moved:G1{w}", "MOVEABS{w}"); false for any other form.
bool PlainLinearOpening(std::string_view form, std::string_view& opening) {
  constexpr std::string_view kMoved = "?moved:";
  constexpr std::string_view kWords = "{w}";
  if (form.substr(0, kMoved.size()) == kMoved) form.remove_prefix(kMoved.size());
  if (form.size() < kWords.size() || form.substr(form.size() - kWords.size()) != kWords) return false;
  form.remove_suffix(kWords.size());
  if (!form.empty() && (form[0] == '?' || form[0] == '~' || form[0] == '^')) return false;
  if (form.find_first_of("{}|") != std::string_view::npos) return false;
  opening = form;
  return true;
}

// PlainLinearOpening of a row's form, remembered for the last form asked:
// the forms are constant texts, and every feed block of a run asks for the same.
bool CachedPlainLinearOpening(const char* form, std::string_view& opening) {
  static const char* lastForm = nullptr;
  static bool lastPlain = false;
  static std::string_view lastOpening;
  if (form != lastForm) {
    lastPlain = PlainLinearOpening(form, lastOpening);
    lastForm = form;
  }
  opening = lastOpening;
  return lastPlain;
}

}  // namespace

void WriteFeedMove(TNcWriterState& st, const TVectorRecord& target, const TVectorRecord& angles, float feed) {
  if (st.RotaryIncremental == 0) {
    TNcText words;
    TVectorRecord point = target;
    AddPointWords(st, point, words);
    if (((*st.Rows.Moves).Traits & kMovesAngleWords) != 0) AddNcText(words, FormatAngleWords(st, angles));
    else if (words.Size > kFeedWordsMax) words.Size = kFeedWordsMax;
    WriteFeedBlock(st, NcTextView(words), feed);
    return;
  }
  std::string words;
  {
    TVectorRecord& last = st.LastPos;
    float dx = target.x - last.x;
    float dy = target.y - last.y;
    float dz = target.z - last.z;
    RoundToNcResolution(st, dx);
    RoundToNcResolution(st, dy);
    RoundToNcResolution(st, dz);
    if (dx != 0.0f) {
      words += " W" + FormatNcNumber(st, dx);
      last.x += dx;
    }
    if (dy != 0.0f) {
      words += " H" + FormatNcNumber(st, -st.RotaryFactor * dy);
      last.y += dy;
    }
    if (dz != 0.0f) {
      words += " U" + FormatNcNumber(st, -dz);
      last.z += dz;
    }
  }
  WriteFeedBlock(st, words, feed);
}

void WriteFeedBlock(TNcWriterState& st, std::string_view wordsIn, float feed) {
  if (wordsIn.empty()) return;
  const TNcMovesRow& row = (*st.Rows.Moves);
  const bool rWords = (row.Traits & kMovesRWords) != 0;
  // The usual block of a contour: nothing due but the move itself.
  std::string_view opening;
  if (!rWords && st.LastSpindleSpeed == st.SpindleSpeed && st.LastFeed == feed && st.CoolantPending == 0 &&
      ((row.Traits & kMovesCircleMode) == 0 || st.CircleModeWritten != 0) && (row.Traits & kMovesHeadChange) == 0 &&
      CachedPlainLinearOpening(row.Linear, opening)) {
    WriteNcBlockOfParts(st, opening, wordsIn);
    return;
  }
  std::string words(wordsIn);
  std::string feedPiece;
  std::string mPiece;
  std::string spindlePiece;

  if ((row.Traits & kMovesCircleMode) != 0 && st.CircleModeWritten == 0) {
    WriteNcBlock(st, kNcCircleModeWord);
    st.CircleModeWritten = 1;
  }

  if (st.LastSpindleSpeed != st.SpindleSpeed) WriteSpindleChange(st, row, words, spindlePiece);

  if (st.LastFeed != feed) {
    st.LastFeed = feed;
    const std::string f = FormatFeedWord(st);
    switch (row.Feed) {
      case kFeedBlock:
        WriteNcBlock(st, f);
        break;
      case kFeedToolCall:
        if (st.ToolCallFeedPending != 0) {
          words += " G27";
          st.ToolCallFeedPending = 0;
        }
        words += f;
        break;
      case kFeedPiece:
        feedPiece = Piece(f);
        break;
      case kFeedWordsNone:
        break;
      case kFeedAppend:
        words += f;
        break;
    }
  } else if (rWords) {
    feedPiece = " F";
  }

  if (st.CoolantPending != 0) {
    switch (row.Coolant) {
      case kCoolBlock:
        WriteNcBlock(st, GetCoolantWord(st));
        break;
      case kCoolBlockIfOn:
        if (st.Machine.CoolantOn == 1) WriteNcBlock(st, GetCoolantWord(st));
        break;
      case kCoolG0Block: {
        const std::string c = GetCoolantWord(st);
        if (!c.empty()) WriteNcBlock(st, "G0 " + c);
        WriteNcBlock(st, "G1" + words);
        words.clear();
        break;
      }
      case kCoolPiece:
        mPiece = Piece(" " + GetCoolantWord(st));
        break;
      case kCoolDrop:
        st.CoolantPending = 0;
        break;
      case kCoolAppend:
        words += " " + GetCoolantWord(st);
        break;
      case kCoolNone:
        break;
    }
  } else if (rWords) {
    mPiece = " M";
  }

  if ((row.Traits & kMovesHeadChange) != 0 && st.ToolStation != st.LastToolStation && st.ToolStation > 1000) {
    st.LastToolStation = st.ToolStation;
    std::string t = FormatToolWord(st);
    // A head change without a head switch-on starts with the line break
    // that would otherwise follow it: no empty block.
    if (t.compare(0, 2, "\r\n") == 0) t.erase(0, 2);
    WriteNcBlock(st, t);
  }
  WriteNcSequence(st, row.Linear,
                  {{"w", [&] { return words; }},
                   {"fp", [&] { return feedPiece; }},
                   {"mp", [&] { return mPiece; }},
                   {"sp", [&] { return spindlePiece; }}},
                  {{"moved", [&] { return !words.empty(); }}});
}

void CheckToolLife(TNcWriterState& st) {
  if (st.NeedApproach != 0 || st.PathLength < st.ToolLife) return;
  if (st.Machine.SisterToolOffset <= 0) return;
  st.NeedApproach = 1;
  st.TargetPos = st.LastPos;
  st.ApproachDepth = st.LastPos.z;
  st.ToolStation += st.Machine.SisterToolOffset;
  st.SisterToolUsed = 1;
  NcPreview.SisterTool(st.TargetPos.x, st.TargetPos.y, st.ToolStation);
}

void PrepareNcLineRoad(const TNcWriterState& st, TNcLineRoad& road) {
  road = {};
  const TNcMovesRow& row = (*st.Rows.Moves);
  if ((row.Traits & (kMovesRWords | kMovesAngleWords | kMovesHeadChange | kMovesCircleMode)) != 0) return;
  if (((*st.Rows.Rapids).Traits & (kNcIndexedAxisMode | kNcFixtureStations)) != 0) return;
  std::string_view opening;
  if (!PlainLinearOpening(row.Linear, opening)) return;
  PrepareNcLineRoadWords(st, opening, road);
}

// --- moves between cuts ------------------------------------------------------------------

void WriteClearanceMove(TNcWriterState& st) {
  const float a = st.ClearanceHeight;
  if (st.LastPos.z != -a) {
    const TNcRapidsRow& row = (*st.Rows.Rapids);
    if (row.ClearanceWord != nullptr) {
      const bool onX = (row.Traits & kNcRotaryIncremental) != 0 && st.RotaryIncremental != 0;
      std::string w = (onX ? " X" : row.ClearanceWord) + FormatNcNumber(st, a * row.ZUp);
      if ((row.Traits & kNcAngleWords) != 0) w += FormatAngleWords(st, st.ContourAngles);
      if ((row.Traits & kNcClearanceToolOffset) != 0) w += FormatToolOffsetWord(st.ToolStation);
      WriteRapidMove(st, w);
      if (row.RetractCode != nullptr && st.ApproachCodeWritten != 0) {
        WriteNcBlock(st, row.RetractCode);
        st.ApproachCodeWritten = 0;
      }
    }
    st.LastPos.z = -a;
  }
  st.TargetPos.z = -a;
}

void WriteApproachMove(TNcWriterState& st, float depth) {
  if (st.NeedApproach == 0 && st.After3DPoint == 0) return;
  const TNcRapidsRow& row = (*st.Rows.Rapids);
  if (st.NeedApproach != 0) {
    WriteClearanceMove(st);
    std::string w = FormatPointWords(st, st.TargetPos);
    const bool sideChosen = st.CompensationSide == 2 || st.CompensationSide == 3;
    // On only after the rapid that carries the word: a rapid with the
    // compensation on cancels it first ("G40"), and would so cancel the word
    // it carries and leave the control compensating unknown to the writer.
    bool switchesOn = false;
    if (row.Comp == kNcCompWords && sideChosen) {
      w += st.CompensationSide == 2 ? " G41" : " G42";
      switchesOn = true;
    } else if (row.Comp == kNcCompTip && st.TipCompensation != 0) {
      w += " G41";
      switchesOn = true;
    }
    if ((row.Traits & kNcAngleWords) != 0) w += FormatAngleWords(st, st.ContourAngles);
    WriteRapidMove(st, w);
    if (switchesOn) st.CompensationOn = 1;
    if (row.Comp == kNcCompBlock && sideChosen) {
      WriteNcBlock(st, st.CompensationSide == 2 ? "G41" : "G42");
      st.CompensationOn = 1;
    }
  } else {
    st.TargetPos = st.LastPos;  // the cut goes on from where the 3D points ended
  }
  if (depth > st.TargetPos.z || st.After3DPoint != 0) {
    if (row.PlungeCode != nullptr) {
      st.LastFeed = 0.0f;
      const bool fixture = (row.Traits & kNcFixtureStations) != 0 && st.ToolStation > 1000;
      if (!fixture && st.ApproachCodeWritten == 0) {
        WriteNcBlock(st, row.PlungeCode);
        st.ApproachCodeWritten = 1;
      }
    }
    st.TargetPos.z = depth;
    AddPathLength(st, st.TargetPos);
    if (depth > st.SurfaceDepth) {
      st.Plunging = 1;
      WriteFeedMove(st, st.TargetPos, st.ContourAngles, st.FeedZ);
    } else {
      st.Plunging = 0;
      WriteFeedMove(st, st.TargetPos, st.ContourAngles, st.FeedXY);
    }
    CheckToolLife(st);
  }
  st.NeedApproach = 0;
  st.After3DPoint = 0;
  st.ApproachDepth = st.SurfaceDepth;
}

void WriteAxisIndexMove(TNcWriterState& st, const TVectorRecord& record) {
  if (st.RotaryActive == 0) {
    std::string word;
    if (st.RotaryAxis >= 1 && st.RotaryAxis <= 3) {
      word = std::string(" ") + "ABC"[st.RotaryAxis - 1] + FormatNcNumber(st, record.x);
    }
    WriteNcRapidSequence(st, (*st.Rows.Rapids).Index, word);
  }
  if (st.Rows.Has(kNcIndexedAxisMode) && st.Machine.Dialect55Mode == 1) st.IndexAxisShift = record.y;
}

// --- arcs --------------------------------------------------------------------------------

namespace {

// The signed sweep from the start to the end around the centre: in (0, 2 pi]
// counter-clockwise, in [-2 pi, 0) clockwise.
double ArcSweep(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw,
                double& radius, double& startAngle) {
  radius = std::hypot(double(end.x) - centre.x, double(end.y) - centre.y);
  startAngle = ComputePointAngleOnCircle(startX, startY, centre.x, centre.y, radius);
  const double endAngle = ComputePointAngleOnCircle(end.x, end.y, centre.x, centre.y, radius);
  double sweep = endAngle - startAngle + (ccw ? kTwoPi : -kTwoPi);
  while (sweep > kTwoPi) sweep -= kTwoPi;
  while (sweep < -kTwoPi) sweep += kTwoPi;
  return sweep;
}

std::string D3(float v) { return NcThreeDecimals(v); }
std::string D4(float v) { return NcDecimals(v, 4, 20); }

// The centre words of the centre forms of the dialect table.
std::string CentreWords(const TNcWriterState& st, TNcCentreForm form, float i, float j) {
  switch (form) {
    case kCentreAbsD3: case kCentreIncD3: return " I" + D3(i) + " J" + D3(j);
    case kCentreAbsD4: case kCentreIncD4: return " I" + D4(i) + " J" + D4(j);
    default: return " I" + FormatNcNumber(st, i) + " J" + FormatNcNumber(st, j);
  }
}

bool IsAbsolute(TNcCentreForm form) {
  return form == kCentreAbsN || form == kCentreAbsD3 || form == kCentreAbsD4;
}

}  // namespace

float ComputeArcLength(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw) {
  double r = 0.0, a0 = 0.0;
  const double sweep = ArcSweep(centre, startX, startY, end, ccw, r, a0);
  return static_cast<float>(std::fabs(sweep * r));
}

TVectorRecord ComputeArcMidPoint(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end,
                                 bool ccw) {
  double r = 0.0, a0 = 0.0;
  const double sweep = ArcSweep(centre, startX, startY, end, ccw, r, a0);
  const double a = a0 + sweep / 2.0;
  return {10, static_cast<float>(centre.x + r * std::cos(a)), static_cast<float>(centre.y + r * std::sin(a)), end.z};
}

bool EndsPendingArcCentre(uint8_t type) {
  return type == kRecLinePoint || type == kRec3DPoint || type == kRecContourStart || type == kRecArc ||
         type == kRecArcCentre || type == 27;
}

void WidenExtentByArc(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw,
                      float& minX, float& minY, float& maxX, float& maxY) {
  double r = 0.0, a0 = 0.0;
  const double sweep = ArcSweep(centre, startX, startY, end, ccw, r, a0);
  if (!std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(sweep)) return;
  // Between its ends the arc reaches furthest where it points along an axis.
  const double quarter = kTwoPi / 4.0;
  const double lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
  for (double k = std::ceil(lo / quarter); k * quarter <= hi; k += 1.0) {
    const float x = static_cast<float>(centre.x + r * std::cos(k * quarter));
    const float y = static_cast<float>(centre.y + r * std::sin(k * quarter));
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
}

void RoundArcCoordinate(const TNcWriterState& st, float& v) {
  const bool coarse = ((*st.Rows.Moves).Traits & kMovesCoarseArcs) != 0;
  const double factor = coarse ? 1000.0 : 10000.0;
  v = static_cast<float>(static_cast<double>(RoundHalfEven(double(v) * factor)) / factor);
}

namespace {
void RoundArcEnd(const TNcWriterState& st, TVectorRecord& end) {
  float x = end.x, y = end.y;
  RoundArcCoordinate(st, x);
  RoundArcCoordinate(st, y);
  end.x = x;
  end.y = y;
}
}  // namespace

void FormatArcEndWords(TNcWriterState& st, TVectorRecord& end, std::string& text) {
  RoundArcEnd(st, end);
  const bool always = ((*st.Rows.Moves).Traits & kMovesBothEndWords) != 0;
  if (end.x != st.LastPos.x || always) {
    text += FormatXWord(st, end.x);
    st.LastPos.x = end.x;
  }
  if (end.y != st.LastPos.y || always) {
    text += FormatYWord(st, end.y);
    st.LastPos.y = end.y;
  }
}

void WriteNcArc(TNcWriterState& st, const TVectorRecord& centre, TVectorRecord& end, float feed) {
  const TNcMovesRow& row = (*st.Rows.Moves);
  const bool ccw = IsArcCentreCounterClockwise(centre);
  std::string text = ccw ? row.ArcCodes.Ccw : row.ArcCodes.Cw;
  if ((row.Traits & kMovesCircleMode) != 0 && st.CircleModeWritten == 0) {
    WriteNcBlock(st, kNcCircleModeWord);
    st.CircleModeWritten = 1;
  }

  st.PathLength += ComputeArcLength(centre, st.LastPos.x, st.LastPos.y, end, ccw);

  const float cx = centre.x, cy = centre.y;
  const float ii = cx - st.LastPos.x, jj = cy - st.LastPos.y;  // incremental, from the start
  TNcArcForm form = row.Arc;
  TNcCentreForm centreForm = row.Centre;
  if ((row.Traits & kMovesFormat1Absolute) != 0 && st.Machine.ArcFormat == 1) {
    form = kArcCentreFirst;
    centreForm = kCentreAbsD4;
  }
  // The fixed-decimal centre words are in mm; an inch dialect writes them
  // in inch like its axis words (its own number format converts them).
  const bool fixedDecimals = centreForm != kCentreAbsN && centreForm != kCentreIncN;
  const float unit = (row.Traits & kMovesInchCentres) != 0 && fixedDecimals ? kNcMmPerInch : 1.0f;
  const std::string centreWords =
      centreForm == kCentreOwn ? std::string()
      : IsAbsolute(centreForm) ? CentreWords(st, centreForm, cx / unit, cy / unit)
                               : CentreWords(st, centreForm, ii / unit, jj / unit);
  bool feedSettled = false;
  switch (form) {
    case kArcCentreFirst:
      text += centreWords;
      FormatArcEndWords(st, end, text);
      break;
    case kArcEndFirst:
      FormatArcEndWords(st, end, text);
      text += centreWords;
      break;
    case kArcNegatedIK:
      FormatArcEndWords(st, end, text);
      text += " I" + FormatNcNumber(st, -cx) + " K" + FormatNcNumber(st, cy);
      break;
    case kArcSplitWords:
      end.x = RoundedToNcResolution(st, end.x);
      end.y = RoundedToNcResolution(st, end.y);
      if (end.x != st.LastPos.x) {
        text += " X" + FormatNcNumber(st, end.x);
        st.LastPos.x = end.x;
      }
      text += " I" + FormatNcNumber(st, cx);
      if (end.y != st.LastPos.y) {
        text += FormatYWord(st, end.y);
        st.LastPos.y = end.y;
      }
      text += " J" + FormatNcNumber(st, cy);
      break;
    case kArcSwappedAc:
      text += " K=AC(" + FormatNcNumber(st, cx) + ")" + " J=AC(" + FormatNcNumber(st, -cy) + ")";
      FormatArcEndWords(st, end, text);
      break;
    case kArcAc:
      text += " I=AC(" + FormatNcNumber(st, cx) + ")" + " J=AC(" + FormatNcNumber(st, cy) + ")";
      FormatArcEndWords(st, end, text);
      break;
    case kArcCobalm:
      RoundArcEnd(st, end);
      text += FormatXWord(st, end.x) + " " + FormatNcNumber(st, cx) + FormatYWord(st, end.y) + " " +
              FormatNcNumber(st, cy) + " Z" + FormatNcNumber(st, st.LastPos.z);
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      break;
    case kArcKuka: {
      RoundArcEnd(st, end);
      const TVectorRecord mid = ComputeArcMidPoint(centre, st.LastPos.x, st.LastPos.y, end, ccw);
      const std::string xw = FormatXWord(st, end.x);
      text += "X " + FormatNcNumber(st, mid.x) + ", Y " + FormatNcNumber(st, mid.y) + "},{" +
              (xw.empty() ? xw : xw.substr(1)) + "," + FormatYWord(st, end.y) + "}";
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      break;
    }
    case kArcCircleCentre: {
      const bool withR = (row.Traits & kMovesRWords) != 0;
      RoundArcEnd(st, end);
      WriteNcBlock(st, "CC X" + FormatNcNumber(st, cx) + " Y" + FormatNcNumber(st, cy));
      text = "C X" + FormatNcNumber(st, end.x) + " Y" + FormatNcNumber(st, end.y);
      if (withR) text += ccw ? " DR+ R" : " DR- R";
      else text += ccw ? " DR+" : " DR-";
      if (feed != st.LastFeed) {
        st.LastFeed = feed;
        text += FormatFeedWord(st);
        if (withR) text += " M";
      } else if (withR) {
        text += " F M";
      }
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      feedSettled = true;
      break;
    }
  }

  if (!feedSettled && feed != st.LastFeed) {
    st.LastFeed = feed;
    if (row.Feed == kFeedBlock) WriteNcBlock(st, FormatFeedWord(st));
    else if (row.Feed != kFeedWordsNone) text += FormatFeedWord(st);
  }
  WriteNcBlock(st, text);
  if (!((row.Traits & kMovesCentreModeUnmarked) != 0 && st.Machine.Dialect55Mode == 1)) {
    NcPreview.ArcEnd(end.x, end.y);
  }
  CheckToolLife(st);
}
