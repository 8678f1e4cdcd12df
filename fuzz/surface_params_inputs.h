// One input of the surface kinds' parameter lines (the inclined plane, the
// ball surface, the edge surface, the polygon radius, the profile
// transition, the gradient, the directional surface and the crest surface), shared by the libFuzzer target and the corpus replay test:
// the bytes follow each kind's keyword as object 1's property line. Each
// kind's reader takes the line in, the record is written back and read and
// written once more, and the kind's computation runs on the values read
// over a small relief (21 x 21 cells of 1 mm) with a square in the store;
// the gradient's square carries reference marks at places (and in an
// order) the input's first bytes choose.
// What must hold: the plane's letter is 'a' or 'r' and its mode a byte; the
// edge surface's flag and mode stay below 255; the directional surface's
// smoothing, measuring direction and mode stay within their ranges; the
// crest surface's cell step and distance mode within theirs (its crest
// empty, a point or a line as the input's first byte says, and no crest at
// all split off an object without the second-part mark); the second line written
// equals the first; a refused write had a line too long to keep; the
// relief file keeps its size; nothing reads or writes past its buffers.
#pragma once

#include <algorithm>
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
#include "relief/operations/ball_surface.h"
#include "relief/operations/crest_surface.h"
#include "relief/operations/directional_surface.h"
#include "relief/operations/edge_surface.h"
#include "relief/operations/gradient_relief.h"
#include "relief/operations/inclined_plane.h"
#include "relief/operations/line_transition.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/polygon_radius.h"

namespace fuzzinput {

struct TSurfaceParamsRun {
  bool reached = false;
  bool sound = true;
};

constexpr int kSurfaceReliefCells = 21;

inline void PutSurfaceRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kSurfaceReliefCells, kSurfaceReliefCells, 0, 0, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(size_t(2 * kSurfaceReliefCells * kSurfaceReliefCells), '\0');
  WriteInput(CurrentReliefName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline size_t SurfaceReliefSize() { return size_t(sizeof(TReliefHeader) + 2 * kSurfaceReliefCells * kSurfaceReliefCells); }

// The square, or for the line kinds a two-point line, as object 1's chain.
inline void PutSurfaceChain(bool line) {
  const TVectorRecord square[] = {{kRecContourStart, 3, 3, -1001}, {kRecLinePoint, 17, 3, 0},
                                  {kRecLinePoint, 17, 17, 0},      {kRecLinePoint, 3, 17, 0},
                                  {kRecLinePoint, 3, 3, 0}};
  const TVectorRecord axis[] = {{kRecContourStart, 3, 10, -1001}, {kRecLinePoint, 17, 10, 0}};
  if (line) WriteVectorRecords(kVectorStoreName, axis, 2, false);
  else WriteVectorRecords(kVectorStoreName, square, 5, false);
}

inline std::string SurfaceObjectOneLine() {
  TPropertyLines lines;
  ReadObjectPropertyLine(1, lines);
  return lines.line;
}

// One kind: read, check, write; compute with the values read.
struct TSurfaceKind {
  const char* keyword;
  bool line;
  bool (*pass)(TSurfaceParamsRun& run, bool compute);
};

inline bool PassPlane(TSurfaceParamsRun& run, bool compute) {
  TInclinedPlaneParams p{};
  uint8_t mode = 0;
  char letter = kPlaneAbsolute;
  ReadInclinedPlaneParams(1, p, mode, letter);
  if (letter != kPlaneAbsolute && letter != kPlaneRelative) run.sound = false;
  if (compute) {
    if (IsThreePointPlane(p)) ComputeInclinedPlane3Points(p, uint8_t(mode & 0x7F), letter, false);
    else ComputeInclinedPlane4Points(p, uint8_t(mode & 0x7F), letter, false);
  }
  return WriteInclinedPlaneParams(kVectorStoreName, p, mode, letter);
}

inline bool PassBall(TSurfaceParamsRun&, bool compute) {
  TBallSurfaceParams p;
  ReadBallSurfaceParams(1, p);
  if (compute) ComputeBallSurfaceRelief(p, uint8_t(p.mode & 0x7F), false);
  return WriteBallSurfaceParams(kVectorStoreName, p);
}

inline bool PassEdge(TSurfaceParamsRun& run, bool compute) {
  TEdgeSurfaceParams p;
  ReadEdgeSurfaceParams(1, p);
  if (p.mode > 254 || p.edgeProfile > 254) run.sound = false;
  if (compute) {
    EmptyVectorFile(kProfileScratchName);
    ComputeEdgeSurfaceRelief(p.edgeProfile != 0, uint8_t(p.mode & 0x7F), p.around != 0, false, p.height);
  }
  return WriteEdgeSurfaceParams(kVectorStoreName, p);
}

inline bool PassRadius(TSurfaceParamsRun&, bool compute) {
  TPolygonRadiusParams p;
  ReadPolygonRadiusParams(1, p);
  if (compute) ComputePolygonRadiusRelief(p.profileName, uint8_t(p.mode & 0x7F), false, p.base);
  return WritePolygonRadiusParams(kVectorStoreName, p);
}

inline bool PassTransition(TSurfaceParamsRun&, bool compute) {
  TLineTransitionParams p;
  ReadLineTransitionParams(1, p);
  if (compute) ComputeLineTransition(p.firstName, p.secondName, uint8_t(p.mode & 0x7F), false, p.lowerLimit);
  return WriteLineTransitionParams(kVectorStoreName, p);
}

inline bool PassDirectional(TSurfaceParamsRun& run, bool compute) {
  TDirectionalSurfaceParams p;
  ReadDirectionalSurfaceParams(1, p);
  if (p.smoothing > kDirectionalSmoothingMax || p.direction > kMeasureFromBoth || p.mode > 254) run.sound = false;
  if (compute) {
    // A profile that exists, so that the line's angle, limit and counts reach the scan.
    const TPointRecord rise[] = {{11, 0, 0}, {10, 4, 1}};
    WriteInput("FZDIR.PLI", reinterpret_cast<const uint8_t*>(rise), sizeof rise);
    ComputeDirectionalSurfaceRelief(uint8_t(p.mode & 0x7F), p.smoothing, p.direction, false, p.scaleName,
                                    "FZDIR.PLI", p.angle, p.lowerLimit);
  }
  return WriteDirectionalSurfaceParams(kVectorStoreName, p);
}

// The square with up to two marks: each of the first two bytes picks a
// place (0..5) and a mark (-1 or -2) for one mark.
inline std::vector<uint8_t> GradientMarkBytes;

inline bool PassGradient(TSurfaceParamsRun&, bool compute) {
  TGradientParams p;
  ReadGradientParams(1, p);
  if (compute) {
    std::vector<TVectorRecord> chain = {{kRecContourStart, 3, 3, -1001}, {kRecLinePoint, 17, 3, 0},
                                        {kRecLinePoint, 17, 17, 0},      {kRecLinePoint, 3, 17, 0},
                                        {kRecLinePoint, 3, 3, 0}};
    for (size_t i = 0; i < GradientMarkBytes.size() && i < 2; ++i) {
      const uint8_t b = GradientMarkBytes[i];
      const size_t at = std::min<size_t>(b % 6, chain.size());
      const TVectorRecord& near = chain[std::min(at, chain.size() - 1)];
      chain.insert(chain.begin() + std::ptrdiff_t(at),
                   TVectorRecord{kRec3DPoint, near.x, near.y, (b & 0x80) ? kGradientMarkLast : kGradientMarkFirst});
    }
    WriteVectorRecords(kVectorStoreName, chain.data(), chain.size(), false);
    ComputeGradientRelief(uint8_t(p.mode & 0x7F), false, p.contourHeight, p.referenceHeight);
  }
  return WriteGradientParams(kVectorStoreName, p);
}

inline bool PassCrest(TSurfaceParamsRun& run, bool compute) {
  TCrestSurfaceParams p;
  ReadCrestSurfaceParams(1, p);
  if (p.cellStep < 1 || p.cellStep > kCrestCellStepMax || p.distanceMode < 1 || p.distanceMode > 3 || p.mode > 254)
    run.sound = false;
  if (compute) {
    const uint8_t pick = GradientMarkBytes.empty() ? 0 : GradientMarkBytes[0];
    const TVectorRecord crest[] = {{kRecContourStart, 6, 10, float(pick) / 64}, {kRec3DPoint, 14, 10, -1},
                                   {kRec3DPoint, 14, 10, 0}};
    const size_t count = pick % 4;
    WriteVectorRecords(kCrestCurveFile, crest, std::min<size_t>(count, 3), false);
    if (count == 0) SplitVectorFileAtMarker(kVectorStoreName, kCrestCurveFile);  // no mark: no crest
    if (count == 3) {
      // As a stored object: the crest behind the mark, split off as the replay does.
      AppendVectorFileAsContour(kVectorStoreName, kCrestCurveFile);
      SplitVectorFileAtMarker(kVectorStoreName, kCrestCurveFile);
    }
    TCrestSurfaceParams q = p;
    q.mode = uint8_t(p.mode & 0x7F);
    ComputeCrestSurfaceRelief(q, false);
  }
  return WriteCrestSurfaceParams(kVectorStoreName, p);
}

// One kind's line (keyword and values) stored before a drill line and read
// back, then its pass run on the fuzz relief after prepare(true) and, where
// it computed, replayed after prepare(false): the relief keeps its size, a
// line too long is the only refusal, and the replay gives the same line.
template <typename TRun, typename TPrepare>
void PassKindTwice(TRun& run, const char* keyword, const std::string& values, bool (*pass)(TRun&, bool),
                   TPrepare prepare) {
  const std::string store = "#000001\r\n" + std::string(keyword) + values + "\r\n#000002\r\nBOHRUN 1\r\n";
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  std::string taken;
  if (ReadOperationParams(1, keyword, taken)) run.reached = true;
  PutSurfaceRelief();
  prepare(true);
  ErrorCode = 0;
  const bool first = pass(run, true);
  if (GetFileByteSize(CurrentReliefName) != int64_t(SurfaceReliefSize())) run.sound = false;
  if (!first && ErrorCode != kErrorParamLineTooLong) run.sound = false;
  ErrorCode = 0;
  if (!first) return;
  const std::string once = SurfaceObjectOneLine();
  prepare(false);
  const bool second = pass(run, false);
  if (!second || SurfaceObjectOneLine() != once) run.sound = false;
  ErrorCode = 0;
}

inline const TSurfaceKind kSurfaceKinds[] = {
    {kGradientKeyword, false, PassGradient},
    {kInclinedPlaneKeyword, false, PassPlane},        {kBallSurfaceKeyword, false, PassBall},
    {kEdgeSurfaceKeyword, false, PassEdge},           {kPolygonRadiusKeyword, true, PassRadius},
    {kLineTransitionKeyword, true, PassTransition},   {kDirectionalSurfaceKeyword, false, PassDirectional},
    {kCrestSurfaceKeyword, false, PassCrest},
};

inline TSurfaceParamsRun ReadSurfaceParamLines(const uint8_t* data, size_t size) {
  TSurfaceParamsRun run;
  const std::string values = TextOf(data, size);
  GradientMarkBytes.assign(data, data + std::min<size_t>(size, 2));
  for (const TSurfaceKind& k : kSurfaceKinds)
    PassKindTwice(run, k.keyword, values, k.pass, [&](bool) { PutSurfaceChain(k.line); });
  return run;
}

}  // namespace fuzzinput
