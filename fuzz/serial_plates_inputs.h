// One input of the serial plates, shared by the libFuzzer target and the
// corpus replay test. Bytes 0-205 are parameter block 33 (the plates: any
// bytes, NaN sizes, counts out of range, markers that are digits); byte 206
// the mode (odd 1, even 2); bytes 207-223 bytes 8-24 of block 21 (the cells
// of the plate array); bytes 224-239 four floats, the layout area x1, y1,
// x2, y2; the rest is "SERTXT.TXT". The shipped "G1500010.HZE" stands
// beside it. What must hold: the generation ends with at most the plates
// asked for (and at most 900), the job's count is the number of whole line
// records behind its head, no plate line is longer than 100 characters, the
// border layer holds whole borders of the style; the cell walk ends within
// its limit and visits at least the first cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "platform/files.h"
#include "scratch_file.h"
#include "text/font_file.h"
#include "text/plate_array.h"
#include "text/serial_plates.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TSerialPlatesRun {
  int32_t plates = 0;
  int32_t lines = 0;
  int32_t cells = 0;
  bool sound = true;
  const char* fault = "";
};

constexpr size_t kSerialPlatesInputHead = 240;

inline float SerialPlatesAreaValue(float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; }

inline TSerialPlatesRun RunSerialPlatesInput(const uint8_t* data, size_t size) {
  TSerialPlatesRun run;
  if (size < kSerialPlatesInputHead) return run;
  CopyShippedFont();
  TPlateParams params;
  std::memcpy(&params, data, sizeof params);
  const int mode = (data[206] & 1) != 0 ? 1 : 2;
  uint8_t block21[560] = {};
  GetParamBlock(kPlateArrayBlock, block21, sizeof block21);
  std::memcpy(block21 + 8, data + 207, 17);
  PutParamBlock(kPlateArrayBlock, block21, sizeof block21);
  float area[4];
  std::memcpy(area, data + 224, sizeof area);
  const TExtentsPair savedArea = LayoutArea;
  // A layout area as the layout dialog leaves it: ordered corners.
  float x1 = SerialPlatesAreaValue(area[0]), y1 = SerialPlatesAreaValue(area[1]);
  float x2 = SerialPlatesAreaValue(area[2]), y2 = SerialPlatesAreaValue(area[3]);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  LayoutArea = TExtentsPair{{1, x1, y1}, {5, x2, y2}};
  WriteInput(kSerialTextFileName, data + kSerialPlatesInputHead, size - kSerialPlatesInputHead);
  FreeLoadedFont();
  InitFontCache();
  const uint8_t savedHighest = HighestLayer;
  HighestLayer = 3;

  // The undo slots the program allocates at its start: the job and the
  // border layer go there before a run replaces them (without them the run
  // asks first, and no one answers here).
  InitUndoSlots();
  TSerialPlateRun generation;
  BuildSerialPlates(params, mode, generation);
  run.plates = generation.plates;
  if (generation.plates < 0 || generation.plates > params.count || generation.plates > kPlateMaxCount)
    BreakRun(run, "more plates than asked for");
  if (generation.generated) {
    const std::string job = ReadScratchFile("HS01.TMP");
    if (job.size() < size_t(kTextJobHeadBytes)) {
      BreakRun(run, "the job lost its head");
    } else {
      TTextJobHead head;
      std::memcpy(&head, job.data(), sizeof head);
      run.lines = head.lineCount;
      if (head.lineCount < 0 || head.lineCount > kMaxTextLines ||
          job.size() != size_t(kTextJobHeadBytes) + size_t(head.lineCount) * kTextLineBytes)
        BreakRun(run, "the count is not the records written");
      for (int32_t i = 0; run.sound && i < head.lineCount; ++i) {
        TTextParams p;
        std::memcpy(&p, job.data() + kTextJobHeadBytes + size_t(i) * kTextLineBytes, sizeof p);
        if (p.text[0] > kTextMaxChars) BreakRun(run, "a plate line longer than 100");
      }
    }
    if (params.borderStyle != 0) {
      const int per[4] = {0, 5, 12, 8};
      const size_t records = ReadScratchFile(BuildLayerFileName(params.borderLayer)).size() / 13;
      if (records != size_t(generation.plates) * size_t(per[std::clamp<int>(params.borderStyle, 0, 3)]))
        BreakRun(run, "the border layer holds no whole borders");
    }
  }

  TPlateArraySettings cells;
  ReadPlateArraySettings(cells);
  run.cells = WalkPlateCells(cells, LayoutArea, [](int32_t, double, double) { return true; });
  if (run.cells < 1 || run.cells > kPlateArrayMaxCells) BreakRun(run, "the cell walk ran away");

  HighestLayer = savedHighest;
  LayoutArea = savedArea;
  FreeLoadedFont();
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
