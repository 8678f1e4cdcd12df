// One input of the passes that render text lines, shared by the libFuzzer
// target and the corpus replay test. Byte 0 chooses: bit 0 the text-frame
// flag, bits 1-4 the layer of the extent (15 for all). Bytes 1-2
// (little-endian) are the length of a font that follows and is written as
// "NORM.HZE" (0: no such font); the rest is the text job "HS01.TMP". The
// shipped "G1500010.HZE" stands beside it. Each run draws every line, takes
// the extent of the text objects and converts the lines into the layer
// files. What must hold: drawing and the extent leave the job byte for byte
// as it was; the extent is finite or empty; after the conversion the job
// holds exactly the lines that were not converted (invalid ones and those
// above layer 50, in their order); the layer files hold whole records with
// finite numbers, begin with what they held before, and their counts are
// their sizes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"
#include "text/font_file.h"
#include "text/text_conversion.h"
#include "text/text_line_extent.h"
#include "text/text_placement.h"
#include "view/view_transform.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TTextLinesRun {
  int32_t converted = 0;  // lines that went into layer files
  int32_t kept = 0;       // lines left in the job
  int64_t outlineRecords = 0;  // records the conversion added to the layer files
  bool extentFound = false;
  bool sound = true;
  const char* fault = "";  // the first promise broken
};

// The records of layer 0 before the conversion: the outlines go after them.
inline std::string LayerZeroPrefix() {
  const TVectorRecord records[2] = {{kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 0}};
  return std::string(reinterpret_cast<const char*>(records), sizeof records);
}

inline TTextLinesRun RenderTextLines(const uint8_t* data, size_t size) {
  TTextLinesRun run;
  if (size < 3) return run;
  const uint8_t frames = data[0] & 1;
  const int layer = ((data[0] >> 1) & 15) == 15 ? -1 : ((data[0] >> 1) & 15);
  const size_t fontBytes = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);

  // The fonts: the shipped one, and the input's under a second name.
  CopyShippedFont();
  plat::DeleteFileByName("NORM.HZE");
  if (fontBytes > 0) WriteInput("NORM.HZE", data + 3, fontBytes);
  FreeLoadedFont();
  InitFontCache();
  WriteInput("HS01.TMP", data + 3 + fontBytes, size - 3 - fontBytes);

  for (int n = 0; n <= kMaxLayerNumber; ++n) {
    plat::DeleteFileByName(BuildLayerFileName(n));
    LayerVisible[n] = 1;
    LayerRecordCounts[n] = 0;
  }
  const std::string prefix = LayerZeroPrefix();
  WriteInput(BuildLayerFileName(0), reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size());
  const uint8_t savedFrames = TextFrameFlag;
  TextFrameFlag = frames;
  const auto savedPlace = ModelTextDoor.placeTextLine;
  const auto savedGlyphs = ModelTextDoor.textLineGlyphExtent;
  const auto savedEsc = ModelUiDoor.checkEscape;
  ModelTextDoor.placeTextLine = PlaceTextLine;
  ModelTextDoor.textLineGlyphExtent = GetTextLineGlyphExtent;
  ModelUiDoor.checkEscape = [] { return uint8_t(0); };

  const std::string before = ReadScratchFile("HS01.TMP");
  DrawAllTextLines();
  if (ReadScratchFile("HS01.TMP") != before) BreakRun(run, "drawing changed the job");

  TExtentsPair e;
  GetTextObjectsExtent(layer, e);
  const float corners[4] = {e.minCorner.x, e.minCorner.y, e.maxCorner.x, e.maxCorner.y};
  for (float c : corners)
    if (!std::isfinite(c)) BreakRun(run, "extent not finite");
  run.extentFound = corners[0] <= corners[2];
  if (!run.extentFound && !(corners[0] == 100000.0f && corners[3] == -100000.0f)) {
    BreakRun(run, "extent neither found nor empty");
  }
  if (ReadScratchFile("HS01.TMP") != before) BreakRun(run, "extent changed the job");

  // The lines a conversion leaves: those the head counts that are whole at
  // least to their parameters, and cannot be converted.
  std::vector<std::string> expected;
  bool layerUsed[kMaxLayerNumber + 1] = {};
  if (before.size() >= size_t(kTextJobHeadBytes)) {
    TTextJobHead head;
    std::memcpy(&head, before.data(), sizeof head);
    const int32_t count = std::clamp<int32_t>(head.lineCount, 0, kMaxTextLines);
    for (int32_t l = 0; l < count; ++l) {
      const size_t at = size_t(kTextJobHeadBytes) + size_t(kTextLineBytes) * size_t(l);
      if (at + kTextParamsBytes > before.size()) break;
      // A line cut in its placement keeps its parameters only.
      const std::string line = before.substr(at, kTextLineBytes);
      TTextParams p;
      std::memcpy(&p, line.data(), sizeof p);
      if (IsTextLineInvalid(p) || p.layer > kMaxLayerNumber) {
        expected.push_back(line.size() == size_t(kTextLineBytes) ? line : line.substr(0, kTextParamsBytes));
      } else {
        layerUsed[WrapLayerNumber(p.layer)] = true;
        ++run.converted;
      }
    }
  }
  const int32_t kept = ConvertAllTextLinesToLayers(true);
  run.kept = kept;
  if (kept != int32_t(expected.size())) BreakRun(run, "kept count returned");
  const std::string job = ReadScratchFile("HS01.TMP");
  int16_t count = -1;
  if (job.size() >= size_t(kTextJobHeadBytes)) std::memcpy(&count, job.data() + 35, 2);
  if (count != int16_t(expected.size())) BreakRun(run, "job count after the conversion");
  for (size_t i = 0; i < expected.size() && run.sound; ++i) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(kTextLineBytes) * i;
    if (at + kTextParamsBytes > job.size()) {
      BreakRun(run, "kept line missing");
      break;
    }
    if (job.compare(at, expected[i].size(), expected[i]) != 0) BreakRun(run, "kept line changed");
  }

  // Layer numbers above the highest layer share the files of the lower ones.
  for (int n = 0; n <= kMaxLayerNumber; ++n) {
    if (WrapLayerNumber(n) != n) continue;
    const std::string bytes = ReadScratchFile(BuildLayerFileName(n));
    if (bytes.size() % sizeof(TVectorRecord) != 0) BreakRun(run, "layer file holds a part record");
    run.outlineRecords += int64_t(bytes.size() / sizeof(TVectorRecord)) - (n == 0 ? 2 : 0);
    if (n == 0 && bytes.compare(0, prefix.size(), prefix) != 0) BreakRun(run, "layer 0 lost its records");
    if (layerUsed[n] && int64_t(LayerRecordCounts[n]) * int64_t(sizeof(TVectorRecord)) != int64_t(bytes.size()))
      BreakRun(run, "layer count is not the file size");
    for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size(); at += sizeof(TVectorRecord)) {
      TVectorRecord r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) BreakRun(run, "number in a layer file");
    }
  }

  ModelTextDoor.placeTextLine = savedPlace;
  ModelTextDoor.textLineGlyphExtent = savedGlyphs;
  ModelUiDoor.checkEscape = savedEsc;
  TextFrameFlag = savedFrames;
  FreeLoadedFont();
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
