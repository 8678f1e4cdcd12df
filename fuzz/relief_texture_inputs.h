// One input of the relief textures, shared by the libFuzzer target and the
// corpus replay test. The bytes: a kind byte (sand, chain, cord, caps,
// ellipse, hammer, ornament by its value modulo 7), then three files, each two bytes of length and its
// bytes: the property store "EIGENSCH.TMP" (object 1's line), the vector
// store "VekAR1.TMP" (the operation's paths; for the caps also the shape
// list "VekAR3.TMP") and the cord's body profile "SPVERL.TMP". The
// operation is replayed into a fresh 20 x 30 relief without a copy, so that
// it is computed from the line read; the caps are stamped from the list
// and placed anew on the paths; the ellipse takes its centre from the
// store's first record. What must hold: the relief keeps its size
// and its head's grid, and every cell holds a height or none.
#pragma once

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
#include "model/record_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/textures/chain_texture.h"
#include "relief/textures/cord_texture.h"
#include "relief/textures/ellipse_relief.h"
#include "relief/textures/hammer_texture.h"
#include "relief/textures/ornament_points.h"
#include "relief/textures/sand_texture.h"
#include "relief/textures/scattered_caps.h"

namespace fuzzinput {

inline TReliefReplayRun RunTextureInput(const uint8_t* data, size_t size) {
  return RunReliefReplayInput(data, size, 7, kProfileScratchName, [](TReliefReplayRun& run) {
    switch (run.kind) {
      case 0:
        run.lineRead = ObjectOneHasLine("SAND__");
        ReplaySandTexture(1);
        break;
      case 1:
        run.lineRead = ObjectOneHasLine("RKETTE");
        ReplayChain(1);
        break;
      case 2: {
        run.lineRead = ObjectOneHasLine("KORDEL");
        TCordParams p;
        ReadCordParams(1, p);
        ComputeCord("body", p, false);
        break;
      }
      case 4:
        run.lineRead = ObjectOneHasLine("ELLIPS");
        ReplayEllipseOperation(1);
        break;
      case 5:
        run.lineRead = ObjectOneHasLine("HAMMER");
        ReplayHammerOperation(1);
        break;
      case 6: {
        // Stamped once with the given profile at the store's first point,
        // then replayed (which takes the profile the line names).
        run.lineRead = ObjectOneHasLine("ORNPKT");
        TOrnamentPointParams p;
        ReadOrnamentPointParams(1, p);
        std::vector<TVectorRecord> first;
        if (ReadVectorRecords(kVectorStoreName, 1, first) && !first.empty())
          ComputeOrnamentAtPoint(p.shape, first[0].x, first[0].y, p.mode, false, p.lowerLimit, p.size);
        ErrorCode = 0;
        ReplayOrnamentAtPoint(1);
        break;
      }
      default: {
        CopyOrAppendRecordFile(kVectorStoreName, kShapeListName, kCopyNew, 0);
        StampScatteredShapes(kRelMax, false);
        TScatteredCapsParams p;
        PlaceScatteredShapes(p);
        run.lineRead = true;
        break;
      }
    }
  });
}

}  // namespace fuzzinput
