// One input of the support-point grid loader, shared by the libFuzzer
// target and the corpus replay test: the bytes are a grid file
// ("HProjSPK.TMP" or a ".SPT"). What must hold: the loader refuses (message
// 28, no grid) or gives a grid whose header agrees with itself (count =
// (nx + 2)(ny + 2) within 16370, nx and ny 3 .. 998, spacings finite above
// 0) and holds count heights; the clamped heights lie within +-1000; the
// surface through them (preview and ball-offset pass) gives finite values
// and depths on a grid over the area and beyond; the file image written
// back loads again to the same grid.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/projection_params.h"
#include "projection/support_grid.h"

namespace fuzzinput {

struct TSupportGridRun {
  bool loaded = false;
  bool sound = true;
};

constexpr int kSupportFuzzGrid = 16;

inline TSupportGridRun ReadSupportGrid(const uint8_t* data, size_t size) {
  TSupportGridRun run;
  TSupportGrid grid;
  const int16_t refused = ParseSupportGridFile(data, size, grid);
  if (refused != 0) {
    run.sound = (refused == kMsgSupportFileBad || refused == kMsgSupportNodes) && !HasSupportGrid(grid);
    return run;
  }
  run.loaded = true;
  const TSupportGridHeader& h = grid.header;
  const int32_t nodes = (int32_t(h.nx) + 2) * (int32_t(h.ny) + 2);
  if (!HasSupportGrid(grid) || h.count != nodes || nodes > kSupportNodesMax || h.nx < kSupportPointsMin ||
      h.nx > kSupportPointsMax || h.ny < kSupportPointsMin || h.ny > kSupportPointsMax ||
      !(h.dx > 0 && h.dy > 0 && std::isfinite(h.dx) && std::isfinite(h.dy)))
    return TSupportGridRun{true, false};
  ClampSupportHeights(grid);
  for (float v : grid.heights)
    if (!(v >= -kSupportHeightLimit && v <= kSupportHeightLimit)) run.sound = false;
  TSupportGrid again;
  const std::vector<uint8_t> image = SupportGridFileImage(grid);
  if (ParseSupportGridFile(image.data(), image.size(), again) != 0 || again.heights != grid.heights)
    run.sound = false;
  TProjectionParams p{};
  p.BallRadius = 2;
  p.ClearanceHeight = 1;
  for (const bool ball : {false, true}) {
    TSupportSurface s;
    PrepareSupportSurface(grid, p, ball, 0.1f, s);
    const double x1 = h.corner1.x, y1 = h.corner1.y, w = double(h.corner2.x) - x1, hh = double(h.corner2.y) - y1;
    for (int i = 0; i <= kSupportFuzzGrid; ++i)
      for (int j = 0; j <= kSupportFuzzGrid; ++j) {
        const double x = x1 - w / 2 + 2.0 * w * i / kSupportFuzzGrid, y = y1 - hh / 2 + 2.0 * hh * j / kSupportFuzzGrid;
        if (!std::isfinite(SupportDepthAt(s, x, y))) run.sound = false;
      }
  }
  return run;
}

}  // namespace fuzzinput
