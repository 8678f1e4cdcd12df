// One input of the tiled hatching, shared by the libFuzzer target and the
// corpus replay test. The first byte chooses the settings (flag bits 0-1,
// the join flag, the spacing of four); the rest is a point file of 9-byte
// records (a cut last record is dropped), hatched tile by tile into
// "FUZZOUT.H2R". What must hold: the result is one of the hatching's codes,
// the output holds whole records of the types 10 and 11 only, every point a
// finite number; nothing reads or writes past a buffer (the sanitizers see
// to that). More than 45001 contours take the whole-file fallback.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "paths/hatching.h"
#include "paths/tiled_hatching.h"
#include "platform/files.h"

namespace fuzzinput {

struct TTiledHatchRun {
  uint8_t result = 0;
  size_t lines = 0;  // line points written
  bool sound = true;
};

inline bool IsHatchResult(uint8_t r) {
  return r == kHatchOk || r == kHatchAborted || (r >= kHatchRectangleTooSmall && r <= kHatchBadAngle);
}

inline TTiledHatchRun HatchTiledInput(const uint8_t* data, size_t size) {
  TTiledHatchRun run;
  if (size == 0) return run;
  static const float kSpacings[4] = {0.05f, 0.5f, 1.0f, 7.0f};
  const uint8_t settings = data[0];
  const size_t whole = (size - 1) / sizeof(TPointRecord) * sizeof(TPointRecord);
  WriteInput("FUZZ.H2R", data + 1, whole);
  THatchParams params;
  params.spacing = kSpacings[(settings >> 3) & 3];
  params.safety = params.spacing / 4;
  params.inside = 1;
  params.join = (settings >> 2) & 1;
  QuietFileError = 0;
  ErrorCode = 0;
  HatchContoursTiled("FUZZ.H2R", "FUZZOUT.H2R", -1, params, uint8_t(settings & 3), run.result);
  if (!IsHatchResult(run.result)) run.sound = false;
  const int64_t bytes = plat::FileSizeBytes("FUZZOUT.H2R");
  if (bytes > 0 && bytes % int64_t(sizeof(TPointRecord)) != 0) run.sound = false;
  if (bytes > 0) {
    std::vector<TPointRecord> out(size_t(bytes) / sizeof(TPointRecord));
    plat::TPasFile f;
    plat::Assign(f, "FUZZOUT.H2R");
    ResetFileQuiet(f, sizeof(TPointRecord), 0);
    uint32_t read = 0;
    if (!out.empty()) BlockReadQuiet(f, out.data(), uint32_t(out.size()), read);
    CloseFileQuiet(f);
    if (read != out.size()) run.sound = false;
    // Lines are 10 and 11; the contours appended after them (flag bit 0)
    // keep the source's own records, which may be anything.
    if ((settings & 1) == 0) {
      for (const TPointRecord& p : out) {
        if ((p.type != kRecLinePoint && p.type != kRecContourStart) || !std::isfinite(p.x) || !std::isfinite(p.y))
          run.sound = false;
        run.lines += p.type == kRecLinePoint;
      }
    }
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
