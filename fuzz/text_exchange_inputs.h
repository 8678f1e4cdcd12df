// One input of the plain-text exchange of a text job, shared by the
// libFuzzer target and the corpus replay test. Byte 0 chooses the import
// (bit 0 cut, bit 1 strip line numbers, bit 2 numbered export, bits 3-5 the
// range of records, among them reversed, negative and far ones); bytes 1-2
// (little-endian) are the length of "HS05.TMP", which follows; the rest is
// the text job "HS01.TMP". Each run imports the text file into the job,
// exports the job and imports that export again with cut. What must hold:
// the job keeps a whole head whose count (0 .. 4000) the file holds; an
// existing line changes only in its text; a written line has a text of at
// most 100 characters, a cleared placement, and only finite numbers when it
// was appended; the export writes one line per counted record; and the
// second import gives every exported text back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/defaults.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "platform/files.h"
#include "text/text_exchange.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TTextExchangeRun {
  int32_t exported = 0;  // lines of the export
  bool sound = true;     // every promise above kept
};

inline bool ReadRecord(const std::string& job, int32_t index, TTextLine& line) {
  const size_t at = size_t(kTextJobHeadBytes) + size_t(kTextLineBytes) * size_t(index);
  std::memset(&line, 0, sizeof line);
  if (job.size() < at + kTextParamsBytes) return false;
  std::memcpy(&line, job.data() + at, std::min<size_t>(kTextLineBytes, job.size() - at));
  return true;
}

inline int16_t CountOf(const std::string& job) {
  int16_t count = 0;
  if (job.size() >= size_t(kTextJobHeadBytes)) std::memcpy(&count, job.data() + 35, 2);
  return count;
}

// The records a job file holds at least the parameters of, up to its count.
inline int32_t HeldRecords(const std::string& job) {
  if (job.size() < size_t(kTextJobHeadBytes)) return 0;
  int32_t held = 0;
  TTextLine line;
  while (held < CountOf(job) && held < kMaxTextLines && ReadRecord(job, held, line)) ++held;
  return held;
}

inline bool HeadIsWhole(const std::string& job) {
  const int16_t count = CountOf(job);
  return job.size() >= size_t(kTextJobHeadBytes) && count >= 0 && count <= kMaxTextLines &&
         HeldRecords(job) == count;
}

inline std::string TextOf(const TTextParams& p) {
  return std::string(reinterpret_cast<const char*>(p.text + 1), std::min<int>(p.text[0], kTextMaxChars));
}

inline bool AllFinite(const TTextParams& p) {
  const float values[] = {p.x, p.y, p.height, p.widthFactor, p.textWidth, p.slant, p.spacing, p.radius, p.angle,
                          p.lineSpacing};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

inline TTextExchangeRun ExchangeTextJob(const uint8_t* data, size_t size) {
  TTextExchangeRun run;
  if (size < 3) return run;
  static const int32_t kRanges[8][2] = {{0, 4000}, {0, 0},    {1, 2},      {2, 1},
                                        {-5, 3},   {3, 9999}, {4000, 4000}, {100, -1}};
  const bool cut = data[0] & 1, strip = data[0] & 2, numbered = data[0] & 4;
  const int32_t* range = kRanges[(data[0] >> 3) & 7];
  size_t textSize = size_t(data[1]) | size_t(data[2]) << 8;
  textSize = std::min(textSize, size - 3);
  WriteInput(kTextExchangeFileName, data + 3, textSize);
  WriteInput("HS01.TMP", data + 3 + textSize, size - 3 - textSize);
  const std::string before = ReadScratchFile("HS01.TMP");
  const int32_t heldBefore = HeldRecords(before);

  ImportTextLinesFromText("HS01.TMP", cut, strip, range[0], range[1]);
  const std::string job = ReadScratchFile("HS01.TMP");
  if (!HeadIsWhole(job)) run.sound = false;
  const int32_t count = CountOf(job);
  for (int32_t i = 0; i < count && run.sound; ++i) {
    TTextLine now, was;
    ReadRecord(job, i, now);
    const bool existed = i < heldBefore && ReadRecord(before, i, was);
    if (existed && std::memcmp(&now, &was, kTextLineBytes) == 0) continue;
    // A line written by the import.
    if (now.params.text[0] == 0 || now.params.text[0] > kTextMaxChars) run.sound = false;
    const TTextPlacement zero{};
    if (std::memcmp(&now.placement, &zero, sizeof zero) != 0) run.sound = false;
    if (existed) {
      // Everything but the text as it was.
      if (std::memcmp(&now.params, &was.params, offsetof(TTextParams, text)) != 0 ||
          now.params.layer != was.params.layer)
        run.sound = false;
    } else if (!AllFinite(now.params)) {
      run.sound = false;
    }
  }

  ExportTextLinesToText("HS01.TMP", numbered, run.exported);
  const std::string text = ReadScratchFile(kTextExchangeFileName);
  size_t lineEnds = 0, breaks = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lineEnds;
  for (char c : text) breaks += c == '\r' || c == '\n';
  // One line per counted record, and CR and LF only at the line ends.
  if (run.exported != count || lineEnds != size_t(count) || breaks != 2 * size_t(count)) run.sound = false;

  // The export read back: every text as it was, the empty ones as the mark.
  ImportTextLinesFromText("HS01.TMP", true, numbered, 0, 4000);
  const std::string back = ReadScratchFile("HS01.TMP");
  if (!HeadIsWhole(back) || (numbered && count > 0 && CountOf(back) != count)) run.sound = false;
  // Without numbers an empty line is skipped and the texts after it move
  // up: the texts are compared only with numbers.
  for (int32_t i = 0; numbered && i < count && run.sound; ++i) {
    TTextLine was, now;
    ReadRecord(job, i, was);
    ReadRecord(back, i, now);
    std::string expected;
    for (char c : TextOf(was.params))
      if (c != '\r' && c != '\n') expected += c;
    ConvertDosTextToWin(expected);
    ConvertWinTextToDos(expected);
    if (expected.empty() || expected == " " || expected == "\x01") expected = "\x01";
    if (TextOf(now.params) != expected) run.sound = false;
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
