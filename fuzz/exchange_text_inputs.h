// One input of each reader of the drawing programs' exchange files, shared by
// the libFuzzer targets (fuzz_ascii_vectors, fuzz_eps_ai, fuzz_wmf) and the
// corpus replay test. What must hold:
//   ASCII vectors: the record file holds whole 13-byte records whose types
//     the format makes, with finite numbers (names and colours apart);
//   EPS/AI: the reading ends (status 1, 3 or 4), every painted part's layer
//     lies within the layers, every record is a 10, 11, 14, 15 or 16 with
//     finite numbers and z 0;
//   WMF: every record is a 10 or 11 (an 11 first) with finite numbers that
//     a 16-bit unit gives, and the reading ends with one of its stops.
// The file imports (fuzz_eps_ai_file, fuzz_wmf_file) read the bytes as a file
// into the layer files as the import commands do, each layer file holding one
// record beforehand: every layer file keeps that record first and gains only
// whole records of the reader's types, finite, with z 0 and within the
// largest work area; the WMF import touches the current layer's file alone.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/ascii_vectors.h"
#include "exchange/eps_ai_import.h"
#include "exchange/wmf_import.h"
#include "frame/import_report.h"
#include "frame/layer_colours.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TExchangeTextRun {
  size_t records = 0;
  bool sound = true;
};

inline bool FiniteRecord(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z); }

inline TExchangeTextRun ReadAsciiVectorInput(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.TXT", data, size);
  TExchangeTextRun run;
  ReadAsciiVectorText("FUZZ.TXT", "FUZZOUT.TMP");
  const std::string bytes = ReadScratchFile("FUZZOUT.TMP");
  if (bytes.size() % sizeof(TVectorRecord) != 0) run.sound = false;
  run.records = bytes.size() / sizeof(TVectorRecord);
  static const uint8_t kMade[] = {1, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 128, 150, 151, 152, 153, 154, 155, 156, 157};
  for (size_t i = 0; i < run.records; ++i) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    if (std::memchr(kMade, r.type, sizeof kMade) == nullptr) run.sound = false;
    if (r.type == kRecToolName1 || r.type == kRecToolName2) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) run.sound = false;
    if (r.type != kRecToolColour && !std::isfinite(r.z)) run.sound = false;
  }
  return run;
}

inline TExchangeTextRun ReadEpsAiInput(const uint8_t* data, size_t size, int32_t layer = 2, int32_t highest = 5,
                                       int steps = 3) {
  TExchangeTextRun run;
  for (int curveSteps : {steps, 0}) {
    TEpsAiReader reader;
    StartEpsAiReader(reader, layer, highest, curveSteps);
    ReadEpsAiText(reader, reinterpret_cast<const char*>(data), size);
    if (reader.status != kEpsAiEnded && reader.status != kEpsAiOperands && reader.status != kEpsAiBadNumber)
      run.sound = false;
    for (const TEpsAiPart& part : reader.parts) {
      if (part.layer < 0 || part.layer > highest || part.records.empty()) run.sound = false;
      for (const TVectorRecord& r : part.records) {
        ++run.records;
        const bool drawn = r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRecBezierControl1 ||
                           r.type == kRecBezierControl2 || r.type == kRecBezierEnd;
        if (!drawn || !FiniteRecord(r) || r.z != 0 || (curveSteps > 0 && r.type > kRecContourStart)) run.sound = false;
      }
    }
  }
  return run;
}

inline TExchangeTextRun ReadWmfInput(const uint8_t* data, size_t size) {
  TExchangeTextRun run;
  std::vector<TVectorRecord> records;
  const TWmfReadResult result = ReadWmfBytes(data, size, records);
  if (result.stop > kWmfStopNoHeader) run.sound = false;
  run.records = records.size();
  // The farthest a 16-bit unit reaches, and the float it is stored in.
  const double largest = 32768 * kWmfMmPerUnit * (1 + 1e-6);
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRecContourStart) run.sound = false;
    if (i == 0 && r.type != kRecContourStart) run.sound = false;
    if (!FiniteRecord(r) || std::fabs(r.x) > largest || std::fabs(r.y) > largest || r.z != 0) run.sound = false;
  }
  return run;
}

// The layers of a file import: the first record of every layer file, which
// an import appends behind and never changes.
constexpr int kImportFileLayers = 6;
constexpr int kImportFileCurrentLayer = 2;

inline TVectorRecord ImportFileMarker(int layer) {
  TVectorRecord r{};
  r.type = kRecContourStart;
  r.x = float(layer);
  r.y = 1.5f;
  return r;
}

inline void StartImportFileLayers() {
  HighestLayer = kImportFileLayers - 1;
  CurrentLayer = kImportFileCurrentLayer;
  for (int n = 0; n < kImportFileLayers; ++n) {
    const TVectorRecord marker = ImportFileMarker(n);
    WriteInput(BuildLayerFileName(n), reinterpret_cast<const uint8_t*>(&marker), sizeof marker);
  }
}

// Every layer file still starts with its record and holds behind it whole
// records that allowed() takes, finite, z 0, within the work areas; only the
// layers in touched may have grown.
template <typename TAllowed>
inline void CheckImportFileLayers(TAllowed allowed, bool (*touched)(int layer), TExchangeTextRun& run) {
  for (int n = 0; n < kImportFileLayers; ++n) {
    const std::string bytes = ReadScratchFile(BuildLayerFileName(n));
    const TVectorRecord marker = ImportFileMarker(n);
    if (bytes.size() < sizeof marker || std::memcmp(bytes.data(), &marker, sizeof marker) != 0) run.sound = false;
    if (bytes.size() % sizeof(TVectorRecord) != 0) run.sound = false;
    if (bytes.size() > sizeof marker && !touched(n)) run.sound = false;
    for (size_t at = sizeof marker; at + sizeof(TVectorRecord) <= bytes.size(); at += sizeof(TVectorRecord)) {
      TVectorRecord r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      ++run.records;
      if (!allowed(r.type) || !FiniteRecord(r) || r.z != 0 || !ImportPointFits(r.x, r.y)) run.sound = false;
    }
  }
  if (HighestLayer != kImportFileLayers - 1 || CurrentLayer != kImportFileCurrentLayer) run.sound = false;
}

// The EPS/AI file import with curve steps and without (the records 14, 15
// and 16 then), the PDF check first as the command does.
inline TExchangeTextRun ReadEpsAiFileInput(const uint8_t* data, size_t size) {
  TExchangeTextRun run;
  for (int curveSteps : {3, 0}) {
    StartImportFileLayers();
    WriteInput("FUZZ.EPS", data, size);
    ErrorCode = 0;
    if (RefusePdfFile("FUZZ.EPS"))
      ReadEpsAiFile("FUZZ.EPS", BuildLayerFileName(kImportFileCurrentLayer), curveSteps);
    ErrorCode = 0;
    CheckImportFileLayers(
        [curveSteps](uint8_t type) {
          return type == kRecLinePoint || type == kRecContourStart ||
                 (curveSteps == 0 &&
                  (type == kRecBezierControl1 || type == kRecBezierControl2 || type == kRecBezierEnd));
        },
        [](int) { return true; }, run);
  }
  return run;
}

// The WMF file import into the current layer's file: an 11 first, then 10s
// and 11s.
inline TExchangeTextRun ReadWmfFileInput(const uint8_t* data, size_t size) {
  TExchangeTextRun run;
  StartImportFileLayers();
  WriteInput("FUZZ.WMF", data, size);
  ErrorCode = 0;
  ReadWmfFile("FUZZ.WMF", BuildLayerFileName(kImportFileCurrentLayer));
  ErrorCode = 0;
  CheckImportFileLayers([](uint8_t type) { return type == kRecLinePoint || type == kRecContourStart; },
                        [](int layer) { return layer == kImportFileCurrentLayer; }, run);
  return run;
}

}  // namespace fuzzinput
