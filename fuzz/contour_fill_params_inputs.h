// One input of the contour fill kinds' parameter lines (the profile relief
// in closed contours, the mirror surface and the area smoothing), shared by
// the libFuzzer target and the corpus replay test: the bytes follow each
// kind's keyword as object 1's property line. Each kind's reader takes the
// line in, the record is written back and read and written once more, and
// the kind's computation runs on the values read over a small relief
// (21 x 21 cells of 1 mm) with a square in the store; then the kind's
// replay runs on it as the recompute calls it. The sculpting's kind comes
// along: its tool pressed along the square's sides (a relief file named by
// the line is the relief itself or one that is missing). Every kind's
// float twin runs on a float relief of the same grid too. The placed
// relief file (RELIEF) comes along:
// the file the line names (the relief itself, a small dome or one that is
// gone, whose file dialog is cancelled) placed by the line's position,
// scale and angle.
// What must hold: the profile relief's level and distortion lie in
// 0.01..100; the mirror surface's kind and direction are bytes; the
// placement's mode is at most 254; the sculpting's flat run, apexes and
// angle lie within their limits; the second line written equals the first;
// a refused write had a line too long to keep; the relief files keep their
// sizes; nothing reads or writes past its buffers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "layer_file_inputs.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/area_smoothing.h"
#include "relief/operations/mirror_surface.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_contour_relief.h"
#include "relief/operations/profile_tables.h"
#include "relief/operations/relief_insert_replay.h"
#include "relief/operations/sculpt_operation.h"
#include "relief/operations/texture_operation_params.h"
#include "surface_params_inputs.h"

namespace fuzzinput {

struct TContourFillRun {
  bool reached = false;
  bool sound = true;
};

// A rising profile of 4 mm to 2 mm in the scratch file and the project's
// "RAMPE.PLI", for the profile relief's computation and replay.
inline void PutContourFillProfile() {
  const TVectorRecord ramp[] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 4, 2, 0}};
  WriteVectorRecords(kProfileScratchName, ramp, 2, false);
  WriteVectorRecords("RAMPE.PLI", ramp, 2, false);
}

// The float work relief "SRELAR0.TMR": the surface relief's grid at 0 mm.
inline std::string PutFloatSurfaceRelief() {
  TReliefHeader h;
  BuildFloatReliefHeader(h, kSurfaceReliefCells, kSurfaceReliefCells, 1, 1, 0, 0, "FUZZ");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(size_t(4 * kSurfaceReliefCells * kSurfaceReliefCells), '\0');
  WriteInput(kFloatWorkReliefName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

// The float twin on a float work relief of the same grid: the relief keeps
// its size.
inline void RunFloatTwin(TContourFillRun& run, const std::function<void()>& twin) {
  const std::string floatRelief = PutFloatSurfaceRelief();
  twin();
  ErrorCode = 0;
  QuietFileError = 0;
  if (GetFileByteSize(kFloatWorkReliefName) != int64_t(floatRelief.size())) run.sound = false;
}

inline bool PassProfileContour(TContourFillRun& run, bool compute) {
  TProfileContourParams p;
  ReadProfileContourParams(1, p);
  if (!(p.level >= 0.01f && p.level <= 100) || !(p.distortion >= 0.01f && p.distortion <= 100)) run.sound = false;
  if (compute) {
    BuildProfileDistanceRelief(ProfileContourDistanceParams(p), false);
    ErrorCode = 0;
    RunFloatTwin(run, [&] { GenerateProfileContourReliefFloat(ProfileContourDistanceParams(p), false); });
    ReplayProfileContourOperation(1);
  }
  return WriteProfileContourParams(kVectorStoreName, p);
}

inline bool PassMirror(TContourFillRun& run, bool compute) {
  TMirrorSurfaceParams p;
  ReadMirrorSurfaceParams(1, p);
  if (compute) {
    TMirrorSurfaceParams q = p;
    q.mode &= 0x7F;
    ComputeMirrorSurface(q, false);
    ErrorCode = 0;
    RunFloatTwin(run, [&] { ComputeFloatMirrorSurface(q, false); });
    ReplayMirrorSurfaceOperation(1);
  }
  return WriteMirrorSurfaceParams(kVectorStoreName, p);
}

inline bool PassSmoothing(TContourFillRun& run, bool compute) {
  TAreaSmoothingParams p;
  ReadAreaSmoothingParams(1, p);
  if (compute) {
    TAreaSmoothingParams q = p;
    q.mode &= 0x7F;
    ComputeAreaSmoothing(q, false);
    ErrorCode = 0;
    RunFloatTwin(run, [&] {
      if (q.region == kSmoothLines) SmoothFloatAlongLines(q, false);
      else if (q.transition > kSmoothingTransitionMin) SmoothFloatAreaTransition(q, false);
      else SmoothFloatAreaFixed(q, false);
    });
    ReplayAreaSmoothingOperation(1);
  }
  return WriteAreaSmoothingParams(kVectorStoreName, p);
}

inline bool PassSculpt(TContourFillRun& run, bool compute) {
  TSculptParams p;
  ReadSculptParams(1, p);
  const TSculptTool& t = p.tool;
  if (!(t.flatRun >= 0 && t.flatRun <= 0.9f) || !(std::fabs(t.apexX) <= 0.9f) || !(std::fabs(t.apexY) <= 0.9f) ||
      !(std::fabs(t.angle) <= 180))
    run.sound = false;
  if (compute) {
    TSculptParams q = p;
    q.mode &= 0x7F;
    ComputeSculpt(q, false, -1);
    ErrorCode = 0;
    RunFloatTwin(run, [&] { ComputeFloatSculpt(q, -1); });
    ReplaySculptOperation(1);
  }
  return WriteSculptParams(kVectorStoreName, p);
}

// A dome of 5 x 5 cells of 1 mm, 2 mm high, in the project folder, where
// the replay finds the files RELIEF lines name.
constexpr const char* kFuzzInsertReliefName = "FUZZINS.HRL";
inline void PutFuzzInsertRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, 5, 5, 0, 200, 1, 1, 0.01f, 0, 0, 0, "DOME");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      const int16_t cell = int16_t(200 - 25 * ((r - 2) * (r - 2) + (c - 2) * (c - 2)));
      bytes.append(reinterpret_cast<const char*>(&cell), 2);
    }
  plat::CreateFolder(plat::ProgramFolder() + "PROJECT");
  WriteProgramFile(std::string(kProjectFolderName) + kFuzzInsertReliefName,
                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The placed relief file: a file the line names that is gone is asked for
// again, and the file dialog is cancelled (the line stays as it was).
inline bool PassReliefInsert(TContourFillRun& run, bool compute) {
  TReliefInsertParams p;
  ReadReliefInsertParams(1, p);
  if (p.mode > 254) run.sound = false;
  if (compute) {
    PutFuzzInsertRelief();
    ScriptAnswers("key Esc\nkey Esc\nkey Esc\nkey Esc\n");
    ReplayReliefInsertOperation(1);
    plat::ResetScript();
  }
  return WriteReliefInsertParams(kVectorStoreName, p);
}

struct TContourFillKind {
  const char* keyword;
  bool (*pass)(TContourFillRun& run, bool compute);
};

inline const TContourFillKind kContourFillKinds[] = {
    {kProfileContourKeyword, PassProfileContour},
    {kMirrorSurfaceKeyword, PassMirror},
    {kAreaSmoothingKeyword, PassSmoothing},
    {kSculptKeyword, PassSculpt},
    {"RELIEF", PassReliefInsert},
};

inline TContourFillRun ReadContourFillParamLines(const uint8_t* data, size_t size) {
  TContourFillRun run;
  const std::string values = TextOf(data, size);
  for (const TContourFillKind& k : kContourFillKinds)
    PassKindTwice(run, k.keyword, values, k.pass, [](bool first) {
      PutSurfaceChain(false);
      if (!first) return;
      PutContourFillProfile();
      // Each kind computes: no kept copy of the kind before stands in for it.
      DeleteFileIfExists(BuildObjectReliefName(1));
    });
  return run;
}

}  // namespace fuzzinput
