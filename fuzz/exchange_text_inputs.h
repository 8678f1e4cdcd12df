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
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/ascii_vectors.h"
#include "exchange/eps_ai_import.h"
#include "exchange/wmf_import.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "platform/files.h"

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
  std::ifstream in(plat::HostPathOf("FUZZOUT.TMP"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

}  // namespace fuzzinput
