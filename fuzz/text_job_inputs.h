// One input of the text job reader, shared by the libFuzzer target and the
// corpus replay test. The first byte chooses the transform (bit 0: kind 1
// move or 4 scale; bits 1-3: the values, among them NaN, infinities and
// huge factors; bits 4-7: the layer, 15 for all); the rest is the text job
// "HS01.TMP". Each run asks whether texts exist, takes their extent and
// transforms them. What must hold: the file keeps its size, the extent is
// finite or empty, and no position or height that was finite becomes
// infinite or NaN.
//
// MaintainTextJob takes the same input: the first byte chooses the current
// line to load (its low four bits, 1 .. 16); the rest is "HS01.TMP", which
// is checked, loaded from, counted and compacted. What must hold: a second
// check finds nothing to repair, the current line is usable, compaction
// keeps every line with a text and only those, and the file is as long as
// its head says.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "fuzz_verdict.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TTextJobRun {
  bool anyTexts = false;   // the job held lines by its head
  bool extentFound = false;
  bool sound = true;       // every promise above kept
};

// The finite state of the position and height of each whole line the head announces.
inline std::string FiniteFields(const std::string& job) {
  std::string finite;
  if (job.size() < size_t(kTextJobHeadBytes)) return finite;
  int16_t count = 0;
  std::memcpy(&count, job.data() + 35, 2);
  for (int n = 0; n < count; ++n) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(kTextLineBytes) * size_t(n);
    if (at + kTextLineBytes > job.size()) break;
    TTextParams p;
    std::memcpy(&p, job.data() + at, sizeof p);
    finite += std::isfinite(p.x) ? '1' : '0';
    finite += std::isfinite(p.y) ? '1' : '0';
    finite += std::isfinite(p.height) ? '1' : '0';
  }
  return finite;
}

inline TTextJobRun TransformTextJob(const uint8_t* data, size_t size) {
  TTextJobRun run;
  if (size < 1) return run;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[8][2] = {{2, 3},   {-1, 0.5},       {0, 0},       {1e30, 1e30},
                               {1e-30, -7}, {std::nan(""), 1}, {kInf, -kInf}, {3.5e38, 3.5e38}};
  const int kind = (data[0] & 1) ? kTextScale : kTextShift;
  const double* v = values[(data[0] >> 1) & 7];
  const int layer = (data[0] >> 4) == 15 ? -1 : (data[0] >> 4);
  WriteInput("HS01.TMP", data + 1, size - 1);
  const std::string before = ReadScratchFile("HS01.TMP");

  run.anyTexts = AnyTextObjects();
  TExtentsPair e;
  GetTextObjectsExtent(-1, e);
  const float corners[4] = {e.minCorner.x, e.minCorner.y, e.maxCorner.x, e.maxCorner.y};
  for (float c : corners) run.sound = run.sound && std::isfinite(c);
  run.extentFound = corners[0] <= corners[2];
  if (!run.extentFound && !(corners[0] == 100000.0f && corners[3] == -100000.0f)) run.sound = false;

  TransformTextObjects(layer, 10, 10, v[0], v[1], kind);
  const std::string after = ReadScratchFile("HS01.TMP");
  if (after.size() != before.size()) run.sound = false;
  // A field may stay non-finite, but never become so.
  const std::string was = FiniteFields(before), is = FiniteFields(after);
  for (size_t i = 0; i < was.size() && i < is.size(); ++i)
    if (was[i] == '1' && is[i] == '0') run.sound = false;
  ErrorCode = 0;
  return run;
}

struct TTextJobMaintenance {
  int32_t repairs = 0;      // of the first check
  int16_t textLines = 0;    // lines with a text after the check
  bool compacted = false;   // compaction dropped lines
  bool sound = true;
  const char* fault = "";  // the first promise broken
};

// True when every real of the parameters is finite and inside the limits of a line.
inline bool UsableParams(const TTextParams& p) {
  const float reals[] = {p.x, p.y, p.height, p.widthFactor, p.textWidth, p.slant, p.spacing, p.radius, p.angle, p.lineSpacing};
  for (float v : reals)
    if (!std::isfinite(v) || std::fabs(v) > 10000) return false;
  return p.text[0] <= 100 && p.fontName[0] <= 12 && p.layer <= 50 && p.height >= 0.005f;
}

inline TTextJobMaintenance MaintainTextJob(const uint8_t* data, size_t size) {
  TTextJobMaintenance run;
  if (size < 1) return run;
  const int16_t current = int16_t((data[0] & 15) + 1);
  WriteInput("HS01.TMP", data + 1, size - 1);
  CurrentTextLineNumber = 1;

  run.repairs = CheckTextJobFile();
  if (run.repairs < 0 || CheckTextJobFile() != 0) BreakRun(run, "1");
  run.textLines = CountTextLines(-1);
  if (run.textLines < 0 || run.textLines > std::max<int32_t>(int32_t(TextJobHead.lineCount), 0)) BreakRun(run, "2");

  LoadCurrentTextLine(current);
  if (!UsableParams(CurrentTextParams)) BreakRun(run, "3");
  // Loading never hides lines: those with a text are still counted.
  if (CountTextLines(-1) != run.textLines) BreakRun(run, "4");

  run.compacted = CompactTextJobFile();
  ReloadTextJobHead();
  const std::string job = ReadScratchFile("HS01.TMP");
  const int16_t count = TextJobHead.lineCount;
  if (count < 0 || job.size() != size_t(kTextJobHeadBytes) + size_t(count) * kTextLineBytes) BreakRun(run, "5");
  if (count != run.textLines || CountTextLines(-1) != run.textLines) BreakRun(run, "6");
  for (int16_t n = 0; n < count && run.sound; ++n) {
    TTextParams p;
    std::memcpy(&p, job.data() + kTextJobHeadBytes + size_t(n) * kTextLineBytes, sizeof p);
    if (p.text[0] == 0 || !UsableParams(p)) BreakRun(run, "7");
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
