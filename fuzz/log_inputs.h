// One input of the laser project text reader, shared by the libFuzzer
// target and the corpus replay test: the bytes are the ".LOG" file. What
// must hold: the records already in the layer file stay as they were; what
// is appended is whole 13-byte records, every point finite; path blocks
// open with their 12 header records, close with their closing record, and
// the count of blocks is the count the reader reports.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/log_exchange.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TLogInputRun {
  size_t records = 0;
  size_t blocks = 0;
  bool sound = true;
};

inline TLogInputRun ReadLogInput(const uint8_t* data, size_t size) {
  TLogInputRun run;
  WriteInput("FUZZ.LOG", data, size);
  const TVectorRecord before{kRecContourStart, 1.0f, 2.0f, 0.0f};
  WriteInput("LAYER.TMP", reinterpret_cast<const uint8_t*>(&before), sizeof before);
  ReadLogFile("FUZZ.LOG", "LAYER.TMP");
  const std::string bytes = ReadScratchFile("LAYER.TMP");
  if (bytes.size() % sizeof(TVectorRecord) != 0 || bytes.size() < sizeof before) return TLogInputRun{0, 0, false};
  if (std::memcmp(bytes.data(), &before, sizeof before) != 0) run.sound = false;
  run.records = bytes.size() / sizeof(TVectorRecord) - 1;
  bool open = false;
  for (size_t i = 1; i <= run.records; ++i) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    if (r.type == kRecMinCorner) {
      if (open || i + 12 > run.records + 1) run.sound = false;
      open = true;
      ++run.blocks;
      i += 11;  // the rest of the header
      continue;
    }
    if (r.type == kRecPathEnd) {
      if (!open) run.sound = false;
      open = false;
      continue;
    }
    if (!IsContourPointType(r.type)) run.sound = false;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
  }
  if (open) run.sound = false;
  if (run.records != size_t(LastLogRead.records) || run.blocks != size_t(LastLogRead.blocks)) run.sound = false;
  return run;
}

}  // namespace fuzzinput
