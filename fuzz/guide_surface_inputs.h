// One input of the guide-curve surface ("LEITKU") and its guide profile,
// shared by the libFuzzer target and the corpus replay test. The bytes up
// to the first line feed follow the keyword as object 1's property line;
// after it a byte n, then n 9-byte records of the guide profile file
// "PROJECT\FUZZ.PLI" (parameter records that may lie, points of any kind),
// then 13-byte records of the stored object (guides, separators of z
// -10001 anywhere or nowhere, starts inside guides).
// The profile's parameter records are loaded into the editor's values and
// clamped; the line is read, written back and read and written once more;
// the object is split and joined as the list keeps it, computed with the
// line's values over a small relief (21 x 21 cells of 1 mm) and replayed.
// What must hold: the clamped values lie within the editor's limits; every
// part of the split begins with a contour start and the join splits back
// into the same parts; the second line written equals the first; the
// relief file keeps its size; nothing reads or writes past its buffers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "frame/file_helpers.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_surface.h"
#include "relief/operations/guide_profile_editor.h"
#include "relief/operations/operation_params.h"
#include "surface_params_inputs.h"

namespace fuzzinput {

struct TGuideSurfaceRun {
  bool reached = false;
  bool sound = true;
};

constexpr const char* kFuzzGuideProfile = "PROJECT\\FUZZ.PLI";
constexpr size_t kFuzzGuideObjectMax = 4000;  // records of the object taken

inline TGuideSurfaceRun ReadGuideSurfaceInput(const uint8_t* data, size_t size) {
  TGuideSurfaceRun run;
  const uint8_t* feed = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  const size_t lineBytes = feed == nullptr ? size : size_t(feed - data);
  const std::string values = TextOf(data, lineBytes);
  const uint8_t* rest = feed == nullptr ? data + size : feed + 1;
  size_t restBytes = size_t(data + size - rest);
  size_t profileBytes = 0;
  if (restBytes > 0) {
    profileBytes = std::min<size_t>(size_t(rest[0]) * sizeof(TPointRecord), restBytes - 1);
    ++rest;
    --restBytes;
  }
  std::error_code ec;
  std::filesystem::create_directory(plat::HostPathOf("PROJECT"), ec);
  WriteInput(kFuzzGuideProfile, rest, profileBytes);
  rest += profileBytes;
  restBytes -= profileBytes;
  std::vector<TVectorRecord> object(std::min(restBytes / sizeof(TVectorRecord), kFuzzGuideObjectMax));
  if (!object.empty()) std::memcpy(object.data(), rest, object.size() * sizeof(TVectorRecord));

  // The profile's parameter records as the editor takes them.
  TGuideProfileValues v{};
  v.apexHeight = 5;
  LoadGuideProfileParams(v, kFuzzGuideProfile);
  ClampGuideProfileValues(v);
  for (int i = 0; i < kGuideValueCount; ++i) {
    float min = 0, max = 0;
    GetGuideValueLimits(i, min, max);
    const float x = GetGuideValue(v, i);
    if (!(x >= min && x <= max)) run.sound = false;
  }
  std::vector<TVectorRecord> curve;
  int8_t status = 0;
  BuildGuideProfileCurve(v, curve, status);
  for (const TVectorRecord& r : curve)
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) run.sound = false;

  // The line.
  const std::string store = "#000001\r\n" + std::string(kGuideSurfaceKeyword) + values + "\r\n";
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  std::string taken;
  if (ReadOperationParams(1, kGuideSurfaceKeyword, taken)) run.reached = true;
  TGuideSurfaceParams p;
  ReadGuideSurfaceParams(1, p);

  // The object split and joined as the list keeps it.
  if (!object.empty()) {
    object[0].type = kRecContourStart;
    object[0].z = -1001;
  }
  std::vector<TVectorRecord> parts[3];
  SplitGuideSurfaceObject(object, parts);
  for (const auto& part : parts)
    if (!part.empty() && part[0].type != kRecContourStart) run.sound = false;
  std::vector<TVectorRecord> again[3];
  SplitGuideSurfaceObject(JoinGuideSurfaceObject(parts), again);
  for (int k = 0; k < 2; ++k)
    if (again[k].size() != parts[k].size()) run.sound = false;

  // Computed with the line's values (the fuzz profile, a bounded count), then replayed.
  PutSurfaceRelief();
  ErrorCode = 0;
  TGuideSurfaceParams q = p;
  q.profileName = kFuzzGuideProfile;
  q.resolution = int16_t(std::clamp<int>(q.resolution, -3, 100));  // at most 100 sections: a cheap run
  q.mode &= 0x7F;
  ComputeGuideCurveSurface(parts[0], parts[1], parts[2], q, false);
  if (GetFileByteSize(CurrentReliefName) != int64_t(SurfaceReliefSize())) run.sound = false;
  ErrorCode = 0;
  WriteVectorRecords(kVectorStoreName, object.data(), object.size(), false);
  q.profileName = "FUZZ.PLI";
  if (!object.empty() && WriteGuideSurfaceParams(kVectorStoreName, q)) {
    WriteVectorRecords(kVectorStoreName, object.data(), object.size(), false);
    ReplayGuideCurveSurface(1);
    if (GetFileByteSize(CurrentReliefName) != int64_t(SurfaceReliefSize())) run.sound = false;
  }
  ErrorCode = 0;

  // The line written back, read and written once more.
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  PutSurfaceChain(true);
  if (!WriteGuideSurfaceParams(kVectorStoreName, p)) {
    if (ErrorCode != kErrorParamLineTooLong) run.sound = false;
    ErrorCode = 0;
    return run;
  }
  const std::string once = SurfaceObjectOneLine();
  TGuideSurfaceParams back;
  ReadGuideSurfaceParams(1, back);
  PutSurfaceChain(true);
  if (!WriteGuideSurfaceParams(kVectorStoreName, back) || SurfaceObjectOneLine() != once) run.sound = false;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
