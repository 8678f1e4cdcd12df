// One input of the text block fit, shared by the libFuzzer target and the
// corpus replay test. Bytes 0-8 are the fit settings of parameter block 4
// (any bytes: unknown modes, a NaN spacing); byte 9 the alignment byte of
// the editor's line; bytes 10-41 eight floats: the layout area x0, y0, x1,
// y1 and the margins left, bottom, right, top (percent when positive, mm
// when negative); the rest is the text job "HS01.TMP". The shipped
// "G1500010.HZE" stands beside it. What must hold: a fit that fails leaves
// the job byte for byte; a fit that succeeds keeps the head, the count and
// every placement, and leaves every line with text valid (a height, factor
// and position a line may have); block 4 holds the modes the run was given
// once the job holds a line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "model/text_job.h"
#include "platform/files.h"
#include "scratch_file.h"
#include "text/font_file.h"
#include "text/text_fitting.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TTextFitRun {
  bool fitted = false;
  int32_t lines = 0;  // lines the job holds
  bool sound = true;
  const char* fault = "";  // the first promise broken
};

constexpr size_t kFitInputHead = 42;

inline TTextFitRun FitTextInput(const uint8_t* data, size_t size) {
  TTextFitRun run;
  if (size < kFitInputHead) return run;
  TTextFitSettings settings;
  std::memcpy(&settings, data, sizeof settings);
  const uint8_t alignment = data[9];
  float area[8];
  std::memcpy(area, data + 10, sizeof area);

  CopyShippedFont();
  FreeLoadedFont();
  InitFontCache();
  WriteInput("HS01.TMP", data + kFitInputHead, size - kFitInputHead);
  const TExtentsPair savedArea = LayoutArea, savedDetails = LayoutDetails;
  LayoutArea = TExtentsPair{{0, area[0], area[1]}, {0, area[2], area[3]}};
  std::memcpy(reinterpret_cast<uint8_t*>(&LayoutDetails) + 1, area + 4, 16);

  const std::string before = ReadScratchFile("HS01.TMP");
  run.fitted = RunTextFit(settings, alignment);
  const std::string after = ReadScratchFile("HS01.TMP");
  TTextFitSettings stored;
  ReadTextFitSettings(stored);
  // A job without a line ends the run before the settings are stored.
  const bool anyLine = before.size() > size_t(kTextJobHeadBytes);
  if (anyLine && (stored.heightMode != settings.heightMode || stored.spacingMode != settings.spacingMode ||
      stored.distortionMode != settings.distortionMode))
    BreakRun(run, "block 4 lost the modes");
  if (anyLine && (stored.verticalPosition != 'M' || stored.fixedSpacing != 0.0f)) BreakRun(run, "block 4 not prepared");

  if (!run.fitted) {
    if (after != before) BreakRun(run, "a failed fit changed the job");
  } else {
    // Whole records written in place: the head stays, a last record cut
    // behind its parameters may be made whole.
    if (after.size() < before.size() || before.size() < size_t(kTextJobHeadBytes) ||
        after.compare(0, kTextJobHeadBytes, before, 0, kTextJobHeadBytes) != 0)
      BreakRun(run, "the head or the length changed");
    TTextJobHead head;
    std::memcpy(&head, after.data(), std::min(after.size(), sizeof head));
    const int32_t count = std::clamp<int32_t>(head.lineCount, 0, kMaxTextLines);
    for (size_t at = kTextJobHeadBytes; run.sound && run.lines < count && at + kTextParamsBytes <= after.size();
         at += kTextLineBytes) {
      ++run.lines;
      TTextParams p;
      std::memcpy(&p, after.data() + at, sizeof p);
      if (p.text[0] != 0 && IsTextLineInvalid(p)) BreakRun(run, "a fitted line is invalid");
      const size_t place = at + kTextParamsBytes;
      if (place + kTextPlacementBytes <= before.size() &&
          after.compare(place, kTextPlacementBytes, before, place, kTextPlacementBytes) != 0)
        BreakRun(run, "a placement changed");
    }
  }
  LayoutArea = savedArea;
  LayoutDetails = savedDetails;
  FreeLoadedFont();
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
