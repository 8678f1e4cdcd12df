// Parameter lines of the relief operations.
#include "relief/operations/operation_params.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "model/vector_records.h"
#include "model/vector_store.h"

// --- values -----------------------------------------------------------------------------------

std::string FormatParamNumber(double value) {
  if (!std::isfinite(value)) return "0";
  // Not FormatRealText (0, 3): it cuts at 20 characters, which a float up to
  // 3.4e38 passes; the line must give back the number it was given.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

float RoundToParamLine(float value) {
  std::string text = FormatParamNumber(value);
  return TakeNextNumberFromText(text, kPropertyLineMax);
}

std::string FormatParamNumberFixed(double value) {
  if (!std::isfinite(value)) return "0.000";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  const std::string text = buffer;
  return text == "-0.000" ? "0.000" : text;
}

namespace {

// A quote would end the text early, a line end would start a new line of
// the store (perhaps one that reads as an object line).
bool ParamTextCarries(char c) { return c != '"' && c != '\r' && c != '\n'; }

}  // namespace

std::string QuoteParamText(const std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (ParamTextCarries(c)) kept += c;
  return QuotePropertyText(kept);
}

std::string BuildParamText(std::span<const TParamSlot> slots) {
  std::string text;
  for (const TParamSlot& slot : slots) {
    if (!text.empty()) text += ' ';
    const auto number = [&](double v) { return slot.threeDecimals ? FormatParamNumberFixed(v) : FormatParamNumber(v); };
    switch (slot.kind) {
      case kParamText: text += QuoteParamText(*static_cast<const std::string*>(slot.value)); break;
      case kParamReal:
      case kParamByteReal: text += number(*static_cast<const float*>(slot.value)); break;
      case kParamByte:
      case kParamMode: text += number(*static_cast<const uint8_t*>(slot.value)); break;
      case kParamByteInt16:
      case kParamInteger: text += number(*static_cast<const int16_t*>(slot.value)); break;
    }
  }
  return text;
}

// --- the line of an operation ------------------------------------------------------------------

bool WriteOperationParams(const std::string& vectorFile, const char* keyword, const std::string& text) {
  assert(std::string(keyword).size() == 6);
  const std::string line = std::string(keyword) + " " + text;
  if (line.size() > size_t(kPropertyLineMax)) {
    ShowMessageNumber(kMsgParamLineTooLong);
    ErrorCode = kErrorParamLineTooLong;  // after the message, whose reading may set its own
    return false;
  }
  // A chain without number needs a new one: with none left the line is not
  // written (the chain would stay a plain contour with its line orphaned).
  std::vector<TVectorRecord> first;
  const bool numbered = ReadVectorRecords(vectorFile, 1, first) && !first.empty() &&
                        first[0].type == kRecContourStart && DecodeObjectNumberFromZ(first[0].z) > 0;
  if (!numbered && !RequireFreeObjectNumber()) return false;
  AssignPropertiesToContours(vectorFile, keyword, text, true);
  return true;
}

bool ReadOperationParams(int32_t n, const char* keyword, std::string& text) {
  TPropertyLines buffer;
  ReadObjectPropertyLine(n, buffer);
  GetPropertyField(buffer.line, keyword, text, kPropertyLineMax);
  return !text.empty();
}

bool WriteParamSlots(const std::string& vectorFile, const char* keyword, std::span<const TParamSlot> slots) {
  return WriteOperationParams(vectorFile, keyword, BuildParamText(slots));
}

void TakeParamSlots(std::string& text, std::span<const TParamSlot> slots) {
  for (const TParamSlot& slot : slots) {
    switch (slot.kind) {
      case kParamText: {
        auto& s = *static_cast<std::string*>(slot.value);
        TakeNextWordFromText(text, kPropertyLineMax, s);
        // A text holds nothing its line cannot carry, so that it is written
        // back as it was read (a lone line end in a stored line is dropped).
        std::erase_if(s, [](char c) { return !ParamTextCarries(c); });
        if (slot.limit >= 0 && s.size() > size_t(slot.limit)) s.resize(slot.limit);
        break;
      }
      case kParamReal: *static_cast<float*>(slot.value) = TakeNextNumberFromText(text, kPropertyLineMax); break;
      case kParamByte: *static_cast<uint8_t*>(slot.value) = TakeNextByteFromText(text, kPropertyLineMax); break;
      case kParamByteInt16:
        *static_cast<int16_t*>(slot.value) = TakeNextByteFromText(text, kPropertyLineMax);
        break;
      case kParamByteReal: *static_cast<float*>(slot.value) = TakeNextByteFromText(text, kPropertyLineMax); break;
      case kParamInteger:
        *static_cast<int16_t*>(slot.value) = TakeNextIntegerFromText(text, kPropertyLineMax);
        break;
      case kParamMode: {
        const double mode = std::nearbyint(TakeNextNumberFromText(text, kPropertyLineMax));
        *static_cast<uint8_t*>(slot.value) =
            (mode >= 0 && mode <= slot.limit) ? uint8_t(mode) : kDefaultCombineMode;
        break;
      }
    }
  }
}

bool ReadParamSlots(int32_t n, const char* keyword, std::span<const TParamSlot> slots) {
  std::string text;
  if (!ReadOperationParams(n, keyword, text)) return false;
  TakeParamSlots(text, slots);
  return true;
}

std::string TakeBlockName(const uint8_t (&field)[256]) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

void PutBlockName(const std::string& name, uint8_t (&field)[256]) {
  const size_t length = std::min<size_t>(name.size(), 255);
  field[0] = uint8_t(length);
  std::memcpy(field + 1, name.data(), length);
}
