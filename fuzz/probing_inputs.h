// One input of the probing files, shared by the libFuzzer target and the
// corpus replay test: the first 60 bytes are parameter block 16 (the
// probing settings), the next two bytes (little-endian) the length of the
// raw point file "VekAR2.TMP" that follows, the rest the stored projection
// "MaschPro.TMP" (a short input is filled with zeros).
// The raw file goes through the conversion into the current relief, the
// settings through a probing run over a flat surface (when its field is
// small), and the stored projection through the probe-and-mill menu's
// load, its description and its save as a drawing.
// What must hold: the relief is either left as it was or is whole (header
// counts equal to the rows written, within the limits, finite steps); the
// run touches no more points than its counts and leaves a raw file whose
// header is whole; the menu's load copies only whole records and gives the
// job its name back; a description is empty or 104 characters, its offset
// finite within -10..10; a drawing written holds the head, the whole
// records and the settings after them, its last section ending at its end.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/probe_and_mill.h"
#include "machine/relief_probing.h"
#include "model/relief_header.h"
#include "relief/core/current_relief.h"

namespace fuzzinput {

struct TProbingResult {
  bool sound = true;
  std::string fault;
  bool reliefMade = false;
  bool ran = false;
};

inline void BreakProbing(TProbingResult& r, const std::string& fault) {
  if (r.sound) r.fault = fault;
  r.sound = false;
}

inline std::vector<uint8_t> ReadProbingFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  plat::ReadWholeFile(name, bytes, uint64_t(1) << 30);
  return bytes;
}

inline void WriteProbingFile(const std::string& name, const uint8_t* data, size_t size) {
  plat::DeleteFileByName(name);
  WriteInput(name, data, size);
}

// A flat surface 3 mm below Z 0 behind type 2.
struct TFlatSurfaceDriver final : public TMachineDriver {
  int touches = 0;
  float ProbeSurface(TMachineRecord&, float, float, float z) override {
    ++touches;
    return std::max(0.0f, 3.0f - (std::isfinite(z) ? z : 0.0f));
  }
};

inline void CheckRelief(TProbingResult& r, const std::vector<uint8_t>& before) {
  const std::vector<uint8_t> after = ReadProbingFile(GetCurrentReliefFileName());
  if (after == before) return;
  r.reliefMade = true;
  if (after.size() < size_t(kReliefHeaderBytes)) return BreakProbing(r, "relief without header");
  TReliefHeader h;
  std::memcpy(&h, after.data(), sizeof h);
  if (!ReliefWithinLimits(h) || h.rows == 0 || h.cellsPerRow == 0) BreakProbing(r, "relief counts");
  if (after.size() != size_t(ReliefFileBytes(h))) BreakProbing(r, "relief rows short");
  if (!std::isfinite(h.stepX) || !(h.stepX > 0) || !std::isfinite(h.zUnit) || !(h.zUnit > 0))
    BreakProbing(r, "relief steps");
}

inline TProbingResult RunProbingInput(const uint8_t* data, size_t size) {
  TProbingResult r;
  std::vector<uint8_t> in(data, data + size);
  if (in.size() < 62) in.resize(62, 0);
  TProbingSettings s;
  std::memcpy(s.v, in.data(), sizeof s.v);
  const size_t rawSize = std::min<size_t>(in.size() - 62, size_t(in[60]) | size_t(in[61]) << 8);
  const uint8_t* raw = in.data() + 62;
  const uint8_t* stored = raw + rawSize;
  const size_t storedSize = in.size() - 62 - rawSize;

  // The raw file into the relief.
  std::ofstream(plat::HostPathOf(GetCurrentReliefFileName()), std::ios::binary) << "old";
  const std::vector<uint8_t> oldRelief = ReadProbingFile(GetCurrentReliefFileName());
  WriteProbingFile(kProbedPointsFile, raw, rawSize);
  std::vector<uint8_t> image;
  const int16_t refusal = BuildProbedRelief(std::vector<uint8_t>(raw, raw + rawSize), image);
  if ((refusal == 0) == image.empty()) BreakProbing(r, "refusal and image disagree");
  if (ConvertProbedPointsToRelief() != (refusal == 0)) BreakProbing(r, "conversion and image disagree");
  CheckRelief(r, oldRelief);
  if (r.reliefMade && ReadProbingFile(GetCurrentReliefFileName()) != image) BreakProbing(r, "relief not the image");
  ErrorCode = 0;

  // The settings through a run, when its field is small.
  StoreProbingSettings(s);
  TProbingSettings loaded;
  LoadProbingSettings(loaded);
  const TProbeCount cx = ComputeProbeCount(loaded.v[kProbeLeftX], loaded.v[kProbeRightX],
                                           loaded.v[kProbeResolutionX], kMaxReliefCellsPerRow);
  const TProbeCount cy = ComputeProbeCount(loaded.v[kProbeBottomY], loaded.v[kProbeTopY],
                                           loaded.v[kProbeResolutionY], kMaxReliefRows);
  if (int64_t(cx.count) * cy.count <= 400) {
    TFlatSurfaceDriver driver;
    TMachineDriver* kept = SetMachineDriver(2, &driver);
    TMachineRecord m;
    SetMachineDefaults(m);
    m.machineType = 2;
    MachineStatus = 0;
    r.ran = ProbeReliefField(m, loaded);
    SetMachineDriver(2, kept);
    MachineStatus = 0;
    if (driver.touches > cx.count * cy.count) BreakProbing(r, "more touches than points");
    if (r.ran) {
      const std::vector<uint8_t> file = ReadProbingFile(kProbedPointsFile);
      if (file.size() != size_t(60 + 4 * cx.count * cy.count)) BreakProbing(r, "raw file not whole");
      std::vector<uint8_t> relief;
      if (BuildProbedRelief(file, relief) != 0) BreakProbing(r, "a whole run's file refused");
    }
  }
  ErrorCode = 0;

  // The stored projection through the menu's load, its description and a drawing.
  WriteProbingFile(kStoredProjectionFile, stored, storedSize);
  const std::string description = ReadProjectionDescription();
  if (!description.empty() && description.size() != size_t(kProjectionDescriptionBytes))
    BreakProbing(r, "description size");
  if (description.empty() != (storedSize < size_t(kProjectionDescriptionBytes))) BreakProbing(r, "short file read");
  const float offset = ReadFormattedDescription(description);
  if (!std::isfinite(offset) || offset < -10 || offset > 10) BreakProbing(r, "offset");
  (void)FormatProjectionDescription(description);
  const size_t whole = storedSize >= size_t(kProjectionDescriptionBytes)
                           ? (storedSize - size_t(kProjectionDescriptionBytes)) / kVectorRecordSize
                           : 0;
  {
    TMachineRecord m;
    SetMachineDefaults(m);
    m.machineType = 2;
    TMachineJob job;
    job.JobFileName = "FUZZJOB.TMP";
    WriteProbingFile(job.JobFileName, nullptr, 0);
    plat::DeleteFileByName(MakeBackupName(job.JobFileName));
    RunProbeAndMillMenu(m, job);
    if (job.JobFileName != "FUZZJOB.TMP") BreakProbing(r, "job name not given back");
    const std::vector<uint8_t> copy = ReadProbingFile(MakeBackupName("FUZZJOB.TMP"));
    if (!description.empty() && copy.size() != whole * kVectorRecordSize) BreakProbing(r, "load copied torn records");
    FreeMachineJob(job);
    MachineStatus = 0;
  }
  if (!description.empty()) {
    plat::DeleteFileByName("FUZZ.SLD");
    if (WriteProjectionDrawing("FUZZ.SLD", description)) {
      const std::vector<uint8_t> sld = ReadProbingFile("FUZZ.SLD");
      const size_t vectorEnd = 379 + whole * kVectorRecordSize;
      if (sld.size() < vectorEnd + 443) BreakProbing(r, "drawing size");
      int32_t at = 0, settings = 0, end = 0;
      if (sld.size() >= 379) {
        std::memcpy(&at, sld.data() + 77, 4);
        std::memcpy(&settings, sld.data() + 81, 4);
        std::memcpy(&end, sld.data() + 101, 4);
      }
      if (at != 379 || settings != int32_t(vectorEnd) || end != int32_t(sld.size()))
        BreakProbing(r, "drawing sections");
    }
  }
  ErrorCode = 0;
  MachineStatus = 0;
  return r;
}

}  // namespace fuzzinput
