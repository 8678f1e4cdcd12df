// One input of the braided strands and the spiral, shared by the libFuzzer
// target and the corpus replay test. The bytes: a kind byte (by its value
// modulo 4: the cross-section relief "RWEAVE", the weave strand "RWEAS1"
// and the spiral "RSCHNE" replayed from object 1's line, or the path
// builders called directly), then three files, each two bytes of length
// and its bytes: the property store "EIGENSCH.TMP", the vector store
// "VekAR1.TMP" (the paths) and the profile curve "P.LG1" that a line may
// name. The replays run into a fresh 20 x 30 relief without a copy. The
// direct kind hands the store's records (degenerate, coinciding, far or
// not finite) to the crossing search and both height-path builders with
// the numbers of the line's first 13 values. What must hold: the relief
// keeps its size and its head's grid; a path built starts at the first
// contour point and holds only finite heights when the records and values
// are finite.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "relief_replay_inputs.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "relief/textures/cross_section_relief.h"
#include "relief/textures/height_paths.h"
#include "relief/textures/spiral_relief.h"
#include "relief/textures/weave_strand_relief.h"

namespace fuzzinput {

// A built path starts at the first contour point; with finite records and
// values its heights are finite.
inline bool WeavePathSound(const std::vector<TVectorRecord>& contour, const std::vector<TVectorRecord>& path,
                           bool finite) {
  if (path.empty()) return true;
  if (contour.empty()) return false;
  if (!(path[0].x == contour[0].x || std::isnan(contour[0].x))) return false;
  if (!finite) return true;
  for (const TVectorRecord& r : path)
    if (!std::isfinite(r.z)) return false;
  return true;
}

inline void RunWeaveBuilders(TReliefReplayRun& run) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, 20000, records);
  run.lineRead = ObjectOneHasLine("RWEAVE");
  TCrossSectionParams cross;
  ReadCrossSectionParams(1, cross);
  TWeaveStrandParams strand;
  ReadWeaveStrandParams(1, strand);
  bool finite = true;
  for (const TVectorRecord& r : records) finite = finite && std::isfinite(r.x) && std::isfinite(r.y);
  for (const float v : {cross.heightFactor, cross.width, cross.innerWidth, cross.runOutLength, cross.positionX,
                        cross.positionY, strand.innerWidth, strand.middlePosition, strand.startHeight,
                        strand.middleHeight, strand.endHeight, strand.startTransition, strand.endTransition})
    finite = finite && std::isfinite(v);
  std::vector<TVectorRecord> contour = records, path;
  std::vector<TPathEvent> events;
  bool several = false, over = true;
  AccumulatePathDistances(contour, several);
  FindPathCrossings(contour, events, over, true);
  contour = records;
  BuildCrossingHeightPath(contour, path, cross, 2.5);
  if (!WeavePathSound(records, path, finite)) run.sound = false;
  contour = records;
  BuildStrandHeightPath(contour, path, strand, kStrandTransitionSteps, 2.5);
  if (!WeavePathSound(records, path, finite)) run.sound = false;
}

inline TReliefReplayRun RunWeaveInput(const uint8_t* data, size_t size) {
  return RunReliefReplayInput(data, size, 4, "P.LG1", [](TReliefReplayRun& run) {
    switch (run.kind) {
      case 0:
        run.lineRead = ObjectOneHasLine("RWEAVE");
        ReplayCrossSectionOperation(1);
        break;
      case 1:
        run.lineRead = ObjectOneHasLine("RWEAS1");
        ReplayWeaveStrandOperation(1);
        break;
      case 2:
        run.lineRead = ObjectOneHasLine("RSCHNE");
        ReplaySpiralOperation(1);
        break;
      default: RunWeaveBuilders(run); break;
    }
  });
}

}  // namespace fuzzinput
