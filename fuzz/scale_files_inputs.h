// One input of the scale generator's files, shared by the libFuzzer target
// and the corpus replay test. Byte 0 chooses the run (bit 0: the file is a
// ".SKA" opened by the user, else "HS07.TMP"; bit 1: the dial, else the
// ruler; bit 2: written into the layer, else drawn only); bytes 1 .. 177
// are parameter block 4; the rest is the file. Each run reads block 4 and
// the file as the generator does, generates the scale with its labels,
// numbers the labels at the block's field limits and writes "HS07.TMP"
// again. What must hold: a ".SKA" is taken only when its count matches its
// length and is at most 400; the label job never holds more than 400
// labels, and no more than the file gave or the labelled ticks made; the
// parameters lie within the editors' limits; every label and every record
// written is finite; the work file written is 500 + 160 n bytes.
// Spacings below 0.5 are raised to 0.5 for the run (a dial of 0.001-degree
// ticks is sound but takes seconds, not a fuzzer's milliseconds).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "text/scale_files.h"
#include "text/scale_generation.h"
#include "text/scale_generator.h"
#include "text/scale_params.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TScaleFilesRun {
  bool taken = false;  // the file's state reached the run
  int labels = 0;      // labels after the generation
  bool sound = true;
  std::string fault;
};

inline bool ScaleParamsWithinLimits(const TScaleParams& p) {
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  for (const TScaleLevel& level : p.levels) {
    if (!within(level.spacing, 0, kScaleSpacingMax)) return false;
    if (level.spacing != 0 && level.spacing < kScaleSpacingLeast) return false;
    if (!within(level.tickLength, 0, kScaleTickLengthMax) || !within(level.tickWidth, 0, kScaleTickWidthMax))
      return false;
  }
  return within(p.length, kScaleLengthMin, kScaleLengthMax) && within(p.radius, 0, kScaleRadiusMax) &&
         within(p.lineAngle, -kScaleAngleLimit, kScaleAngleLimit) &&
         within(p.startAngle, -kScaleAngleLimit, kScaleAngleLimit) &&
         within(p.endAngle, -kScaleAngleLimit, kScaleAngleLimit) &&
         within(p.labelDistance, -kScaleLabelDistanceLimit, kScaleLabelDistanceLimit) && p.asinCount >= 0 &&
         p.asinCount <= kScaleAsinCountMax && (p.distribution == 0 || (p.distribution == 1 && p.asinCount >= 1));
}

inline TScaleFilesRun RunScaleFiles(const uint8_t* data, size_t size) {
  TScaleFilesRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  uint8_t block[kScaleBlockBytes] = {};
  const size_t blockBytes = std::min<size_t>(sizeof block, size - 1);
  if (blockBytes > 0) std::memcpy(block, data + 1, blockBytes);
  PutParamBlock(kScaleBlock, block, sizeof block);
  const size_t fileAt = 1 + blockBytes;
  const std::string file(reinterpret_cast<const char*>(data + fileAt), size - fileAt);

  TScaleRun& s = ScaleRun;
  s.mode = (choice & 2) != 0 ? kScaleModeCircular : kScaleModeLinear;
  s.written = false;
  ReadScaleParamsFromBlock(s.params);
  if (!ScaleParamsWithinLimits(s.params)) run.fault = "block 4 outside the limits";
  InitScaleLabelJob(s.job);
  int given = kScaleMaxLabels;
  if ((choice & 1) != 0) {
    const bool acceptable = IsAcceptableScaleFile(file);
    int16_t count = -1;
    if (file.size() > size_t(kScaleLabelCountAt + 1)) std::memcpy(&count, file.data() + kScaleLabelCountAt, 2);
    const bool matches = file.size() > size_t(kScaleFileHeadBytes) && count >= 1 && count <= kScaleMaxLabels &&
                         file.size() == size_t(kScaleFileHeadBytes) + size_t(count) * kTextParamsBytes;
    if (acceptable != matches) run.fault = "a scale file taken against its count and length";
    if (acceptable) run.taken = ParseScaleFileBytes(file, s.params, s.job);
  } else {
    WriteInput(kScaleWorkFile, data + fileAt, size - fileAt);
    const TScaleParams before = s.params;
    LoadOrSaveScaleWorkFile(false);
    run.taken = file.size() >= size_t(kScaleFileHeadBytes);
    if (!run.taken && std::memcmp(&before, &s.params, sizeof before) != 0) run.fault = "a short work file changed";
  }
  if (run.taken) {
    const int whole = file.size() >= size_t(kScaleFileHeadBytes)
                          ? int((file.size() - kScaleFileHeadBytes) / kTextParamsBytes) : 0;
    given = std::min(whole, kScaleMaxLabels);
  }
  if (ScaleLabelCount(s.job) != s.job.head.lineCount || s.job.head.lineCount > given)
    run.fault = "more labels than the file gave";
  if (!ScaleParamsWithinLimits(s.params)) run.fault = "the file's values outside the limits";

  for (TScaleLevel& level : s.params.levels)
    if (level.spacing > 0 && level.spacing < 0.5f) level.spacing = 0.5f;
  CurrentLayer = 0;
  const std::string layer = GetCurrentLayerFileName();
  WriteInput(layer, nullptr, 0);
  const bool write = (choice & 4) != 0;
  GenerateScale(write, kScaleShowColour);
  DrawScaleLabels(s.job, kScaleShowColour, s.params.orientation, write, s.params.labelDistance);
  run.labels = s.job.head.lineCount;
  if (run.labels < 0 || run.labels > kScaleMaxLabels) run.fault = "label count outside 0 .. 400";
  for (int i = 0; i < ScaleLabelCount(s.job); ++i) {
    const TTextParams& l = s.job.labels[i];
    if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.angle) || !std::isfinite(l.lineSpacing))
      run.fault = "a label placed at no number";
  }
  const std::string records = ReadScratchFile(layer.c_str());
  if (records.size() % 13 != 0) run.fault = "a layer of broken records";
  for (size_t at = 0; at + 13 <= records.size(); at += 13) {
    float x = 0, y = 0;
    std::memcpy(&x, records.data() + at + 1, 4);
    std::memcpy(&y, records.data() + at + 5, 4);
    if (!std::isfinite(x) || !std::isfinite(y)) run.fault = "a record written at no number";
  }

  // Numbering at the fields' limits, then the work file written again.
  NumberScaleLabels(-99999999, 99999999);
  if (ScaleLabelCount(s.job) > 1) {
    const TTextParams& last = s.job.labels[ScaleLabelCount(s.job) - 1];
    const std::string text(reinterpret_cast<const char*>(last.text + 1), last.text[0]);
    if (text != std::to_string(-99999999LL + 99999999LL * (ScaleLabelCount(s.job) - 1)))
      run.fault = "a number counted beyond 32 bits";
  }
  LoadOrSaveScaleWorkFile(true);
  const std::string saved = ReadScratchFile(kScaleWorkFile);
  if (saved.size() != size_t(kScaleFileHeadBytes) + size_t(ScaleLabelCount(s.job)) * kTextParamsBytes)
    run.fault = "a work file of the wrong length";
  run.sound = run.fault.empty();
  return run;
}

}  // namespace fuzzinput
