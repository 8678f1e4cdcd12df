// Parameter lines of the relief operations.
//
// Every operation of the operation list (operation_list.h) has one property
// line in the store "EIGENSCH.TMP" (model/property_store.h), under the "#"
// line of its object number:
//   KEYWORD value value ...
// the 6-letter keyword of its kind, one blank, and its values joined by
// single blanks; 255 characters at most in all.
//   number  rounded to 3 decimals, trailing zeros and a bare point removed:
//           4, 2.5, 0.25, 1.234, -25, 0 (1.2345 gives 1.235); modes, flags
//           and 16-bit counts are written the same way
//           (kinds whose lines keep every number with three decimals,
//           4.000, 0.200, -25.000, mark their slots WithThreeDecimals)
//   text    a file name in double quotes, unchanged inside ("" when empty);
//           double quotes and line ends cannot be held and are left out
// Values are read back in the order they were written. A value missing at
// the end of a short line reads as 0 or empty; a byte outside 0..255 and a
// 16-bit value of magnitude 32767 or more read as 0 (TakeNext...FromText).
// An object without a line of the kind's keyword gets the kind's defaults.
//
// Each kind describes its line once, as a list of slots (one per value, in
// line order, pointing at the fields of its record); the same list writes
// the line and reads it back, so writer and reader cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "frame/param_file.h"
#include "model/property_store.h"

// A line longer than the store keeps is not written: its last values (the
// combination mode among them) would be lost.
constexpr int32_t kErrorParamLineTooLong = 5150;
constexpr int kMsgParamLineTooLong = 5150;

// The combination mode every relief kind falls back to: add.
constexpr uint8_t kDefaultCombineMode = 4;

enum TParamValueKind : uint8_t {
  kParamText,        // std::string, a file name in quotes
  kParamReal,        // float
  kParamByte,        // uint8_t; outside 0..255: 0
  kParamByteInt16,   // int16_t holding a byte value; outside 0..255: 0
  kParamByteReal,    // float holding a byte value; outside 0..255: 0
  kParamInteger,     // int16_t; magnitude 32767 or more: 0
  kParamMode,        // uint8_t combination mode; above `highest` or below 0: 4
};

struct TParamSlot {
  TParamValueKind kind;
  void* value;
  int16_t limit;  // kParamText: longest name kept; kParamMode: highest mode kept
  bool threeDecimals = false;  // numbers written with exactly three decimals
};

inline TParamSlot TextSlot(std::string& s, int16_t maxLength = kPropertyLineMax) {
  return {kParamText, &s, maxLength};
}
inline TParamSlot RealSlot(float& v) { return {kParamReal, &v, 0}; }
inline TParamSlot ByteSlot(uint8_t& v) { return {kParamByte, &v, 0}; }
inline TParamSlot ByteSlot(int16_t& v) { return {kParamByteInt16, &v, 0}; }
inline TParamSlot ByteSlot(float& v) { return {kParamByteReal, &v, 0}; }
inline TParamSlot IntegerSlot(int16_t& v) { return {kParamInteger, &v, 0}; }
inline TParamSlot ModeSlot(uint8_t& v, int16_t highest = -1) {
  return highest < 0 ? TParamSlot{kParamByte, &v, 0} : TParamSlot{kParamMode, &v, highest};
}

// The same slots, every number written with exactly three decimals.
template <size_t N>
std::array<TParamSlot, N> WithThreeDecimals(std::array<TParamSlot, N> slots) {
  for (TParamSlot& slot : slots) slot.threeDecimals = true;
  return slots;
}

// --- values ---------------------------------------------------------------------------------
// A number as the line holds it; a value that is no number is written as 0.
std::string FormatParamNumber(double value);
// The value the line gives back for a number (FormatParamNumber read again).
float RoundToParamLine(float value);
// The same with exactly three decimals: 4.000, 0.200 (-0.000 as 0.000).
std::string FormatParamNumberFixed(double value);
// A file name as the line holds it: in double quotes, without the characters
// the line cannot carry.
std::string QuoteParamText(const std::string& text);
// The value text of the slots, joined by single blanks.
std::string BuildParamText(std::span<const TParamSlot> slots);

// --- the line of an operation ---------------------------------------------------------------
// Writes keyword + " " + text as the property line of the operation in
// vectorFile (the vector store "VekAR1.TMP" holding its chain): its start
// record is numbered when it has no object number, and "ROSICH.TMR" becomes
// its relief copy "RO<n>.TMR" (without it an old copy is deleted). A line
// of more than 255 characters is not written: message 5150, ErrorCode 5150,
// false.
bool WriteOperationParams(const std::string& vectorFile, const char* keyword, const std::string& text);
// The values of object n's line (the text after the keyword); false and an
// empty text when the object has no line of that keyword or an empty one.
bool ReadOperationParams(int32_t n, const char* keyword, std::string& text);

// The slots written as the line of vectorFile's operation.
bool WriteParamSlots(const std::string& vectorFile, const char* keyword, std::span<const TParamSlot> slots);
// Fills the slots from object n's line, value by value; false (the slots left
// as they are, holding the caller's defaults) when there is no such line.
bool ReadParamSlots(int32_t n, const char* keyword, std::span<const TParamSlot> slots);
// Fills the slots from a value text (as ReadParamSlots does from a line).
void TakeParamSlots(std::string& text, std::span<const TParamSlot> slots);

// --- a kind's block in the parameter file ----------------------------------------------------------
// The block as the parameter file holds it; false when it was never stored
// (every byte zero), so that the kind takes its defaults.
template <typename TBlock>
bool FetchParamBlock(int16_t id, TBlock& block) {
  block = TBlock{};
  GetParamBlock(id, &block, sizeof block);
  const TBlock never{};
  return std::memcmp(&block, &never, sizeof block) != 0;
}
// A name field of a block: a length byte, then at most 255 characters.
std::string TakeBlockName(const uint8_t (&field)[256]);
void PutBlockName(const std::string& name, uint8_t (&field)[256]);
