// One input of the relief along guide curves ("POLYLA"), shared by the
// libFuzzer target and the corpus replay test. The first byte n gives the
// length of the values that follow the keyword as object 1's property line
// (the next n bytes); the rest is the operation's stored chain as the
// vector store holds it, record bytes as they come (contours, a
// second-part marker, curve headers and points, or none of these where
// they belong). The reader takes the line, the computation splits the
// chain and runs over a small relief (21 x 21 cells of 1 mm); the curves
// split off are read, written, joined to the contours and split again.
// What must hold: the values read lie within their ranges; the curves read
// are at most the array's places, their heights within +-9999, and come
// back whole from the stored chain; the level line's values are numbers; the store keeps no second-part marker
// after a split; the line written reads back to the same line; the relief
// file keeps its size; nothing reads or writes past its buffers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_relief.h"
#include "relief/operations/line_equalising.h"
#include "relief/operations/operation_params.h"

namespace fuzzinput {

struct TGuideCurveRun {
  bool reached = false;
  bool sound = true;
};

constexpr int kGuideFuzzCells = 21;

inline size_t GuideFuzzReliefSize() { return size_t(sizeof(TReliefHeader) + 2 * kGuideFuzzCells * kGuideFuzzCells); }

inline void PutGuideFuzzRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kGuideFuzzCells, kGuideFuzzCells, 0, 0, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(size_t(2 * kGuideFuzzCells * kGuideFuzzCells), '\0');
  WriteInput(CurrentReliefName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline std::string GuideFuzzLine() {
  TPropertyLines lines;
  ReadObjectPropertyLine(1, lines);
  return lines.line;
}

inline bool GuideCurvesSound(const std::vector<TGuideCurve>& curves) {
  if (curves.size() > size_t(kGuideCurveMax)) return false;
  for (const TGuideCurve& c : curves)
    for (const TVectorRecord& p : c.p)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(std::fabs(p.z) <= kGuideCurveHeightLimit)) return false;
  return true;
}

inline void ReadLevelLineInput(const std::string& values, TGuideCurveRun& run) {
  const std::string store =
      "#000001\r\n" + std::string(kLineEqualisingKeyword) + values + "\r\n#000002\r\nBOHRUN 1\r\n";
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  TLineEqualisingParams p;
  ReadLineEqualisingParams(1, p);
  if (p.cellStep < 1 || p.cellStep > kLevelCellStepMax || p.transition < 0 || p.transition > 2 ||
      !std::isfinite(p.height) || !std::isfinite(p.start.x) || !std::isfinite(p.start.y) ||
      !std::isfinite(p.end.x) || !std::isfinite(p.end.y))
    run.sound = false;
  PutGuideFuzzRelief();
  ErrorCode = 0;
  TLineEqualisingParams computed = p;
  computed.mode = uint8_t(p.mode & 0x7F);
  ComputeLineEqualisingRelief(computed, false);
  if (GetFileByteSize(CurrentReliefName) != int64_t(GuideFuzzReliefSize())) run.sound = false;
  ErrorCode = 0;
  if (WriteLineEqualisingParams(kVectorStoreName, p)) {
    const std::string once = GuideFuzzLine();
    TLineEqualisingParams back;
    ReadLineEqualisingParams(1, back);
    if (!WriteLineEqualisingParams(kVectorStoreName, back) || GuideFuzzLine() != once) run.sound = false;
  } else if (ErrorCode != kErrorParamLineTooLong) {
    run.sound = false;
  }
  ErrorCode = 0;
}

inline TGuideCurveRun ReadGuideCurveInput(const uint8_t* data, size_t size) {
  TGuideCurveRun run;
  const size_t n = size > 0 ? std::min<size_t>(data[0], size - 1) : 0;
  const std::string values = size > 0 ? TextOf(data + 1, n) : std::string();
  const uint8_t* chain = size > 0 ? data + 1 + n : data;
  const size_t chainSize = size > 0 ? size - 1 - n : 0;
  const std::string store = "#000001\r\n" + std::string(kGuideReliefKeyword) + values + "\r\n#000002\r\nBOHRUN 1\r\n";
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  std::string taken;
  if (ReadOperationParams(1, kGuideReliefKeyword, taken)) run.reached = true;
  TPolylineReliefParams p;
  ReadPolylineReliefParams(1, p);
  if (p.cellStep < 1 || p.cellStep > kGuideCellStepMax || p.smoothing > kGuideSmoothingMax || p.profile < 0 ||
      p.profile > 2 || (p.curveChoice != 1 && p.curveChoice != 2) || !std::isfinite(p.lowerLimit))
    run.sound = false;
  PutGuideFuzzRelief();
  WriteInput(kVectorStoreName, chain, chainSize);
  ErrorCode = 0;
  TPolylineReliefParams computed = p;
  computed.mode = uint8_t(p.mode & 0x7F);
  ComputePolylineRelief(computed, false);
  if (GetFileByteSize(CurrentReliefName) != int64_t(GuideFuzzReliefSize())) run.sound = false;
  ErrorCode = 0;
  std::vector<TVectorRecord> contours;
  ReadVectorRecords(kVectorStoreName, -1, contours);
  for (const TVectorRecord& r : contours)
    if (r.z == kSecondPartMarkZ) run.sound = false;
  // The curves split off, stored behind the contours and split again.
  const std::vector<TGuideCurve> curves = ReadGuideCurves(kGuideCurveFile);
  if (!GuideCurvesSound(curves)) run.sound = false;
  if (contours.empty()) {
    const TVectorRecord start{kRecContourStart, 0, 0, 0};
    WriteVectorRecords(kVectorStoreName, &start, 1, false);
  }
  WriteGuideCurves(kGuideCurveFile, curves);
  AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  SplitVectorFileAtMarker(kVectorStoreName, kGuideCurveFile);
  if (ReadGuideCurves(kGuideCurveFile).size() != curves.size()) run.sound = false;
  // The line written reads back to itself.
  if (WritePolylineReliefParams(kVectorStoreName, p)) {
    const std::string once = GuideFuzzLine();
    TPolylineReliefParams back;
    ReadPolylineReliefParams(1, back);
    if (!WritePolylineReliefParams(kVectorStoreName, back) || GuideFuzzLine() != once) run.sound = false;
  } else if (ErrorCode != kErrorParamLineTooLong) {
    run.sound = false;
  }
  ErrorCode = 0;
  ReadLevelLineInput(values, run);
  return run;
}

}  // namespace fuzzinput
