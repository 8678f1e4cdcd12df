// One input of each reader of the drill, macro and laser-engraver files,
// shared by the libFuzzer targets and the corpus replay test: the bytes are
// the file, read into an empty "Layer0.TMP" (the GerberNC reader also into
// the other layer files). What must hold: every layer file holds whole
// 13-byte records of the types the reader makes, with finite numbers (for
// the drill and macro readers within the largest work area), and layer
// changes name a layer from 0 to the highest.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/dig_file.h"
#include "exchange/drill_import.h"
#include "exchange/macro_file.h"
#include "exchange/mv3_file.h"
#include "frame/import_report.h"
#include "frame/layer_colours.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TExchangeFileRun {
  size_t records = 0;  // records in the layer files
  bool sound = true;
};

enum TExchangeFileReader { kExcellonReader, kGerberNcReader, kMacroReader, kMv3Reader, kDigReader };

inline bool ExchangeRecordAllowed(uint8_t type, TExchangeFileReader reader) {
  switch (reader) {
    case kExcellonReader: return type == kRecContourStart || type == kRecLinePoint || type == kRecLayer;
    case kGerberNcReader:
    case kMacroReader:
    case kDigReader: return type == kRecContourStart || type == kRecLinePoint;
    case kMv3Reader:
      return type == kRecContourStart || type == kRecLinePoint || type == kRec3DPoint || type == kRecLayer ||
             type == kRecTool1 || type == kRecToolFeed || type == kRecTool8;
  }
  return false;
}

inline void CheckExchangeLayerFile(const std::string& name, TExchangeFileReader reader, TExchangeFileRun& run) {
  const std::string bytes = ReadScratchFile(name);
  if (bytes.size() % kVectorRecordSize != 0) run.sound = false;
  for (size_t at = 0; at + kVectorRecordSize <= bytes.size(); at += kVectorRecordSize) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    ++run.records;
    if (!ExchangeRecordAllowed(r.type, reader)) run.sound = false;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
    const bool point = r.type == kRecContourStart || r.type == kRecLinePoint;
    if (point && reader <= kMacroReader && !ImportPointFits(r.x, r.y, r.z)) run.sound = false;
    if (r.type == kRecLayer && (r.x < 0 || r.x > float(HighestLayer) || r.x != std::floor(r.x))) run.sound = false;
    if ((reader != kMv3Reader) && r.z != 0) run.sound = false;
  }
}

inline TExchangeFileRun ReadExchangeFileInput(TExchangeFileReader reader, const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"FUZZ.NCD", "FUZZ.NCD", "FUZZ.MCR", "FUZZ.MV3", "FUZZ.DIG"};
  const std::string name = kNames[reader];
  WriteInput(name, data, size);
  HighestLayer = 7;
  for (int n = 0; n <= HighestLayer; ++n) plat::DeleteFileByName(BuildLayerFileName(n));
  WriteInput("Layer0.TMP", nullptr, 0);
  switch (reader) {
    case kExcellonReader: ReadExcellonFile(name, "Layer0.TMP"); break;
    case kGerberNcReader: ReadGerberDrillFile(name); break;
    case kMacroReader: ReadMacroFile(name, "Layer0.TMP"); break;
    case kMv3Reader: ReadMv3File(name, "Layer0.TMP"); break;
    case kDigReader: ReadDigFile(name, "Layer0.TMP"); break;
  }
  TExchangeFileRun run;
  for (int n = 0; n <= HighestLayer; ++n) CheckExchangeLayerFile(BuildLayerFileName(n), reader, run);
  return run;
}

}  // namespace fuzzinput
