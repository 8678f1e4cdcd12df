// One input of the readers of the three-point planes, shared by the
// libFuzzer target and the corpus replay test. The first byte chooses the
// reader: even the point file ".PSP" (the rest its bytes), odd the points
// text "HS05.TMP". What must hold: a point file over 2448 bytes is refused
// with message 28 and leaves the defaults, a shorter one fills only the
// planes it holds; the text touches only the 51 planes of the table (the
// bytes around them stay), and the text written from the table reads back
// to the same points within its 3 decimals; every plane the reader leaves
// is computed without a fault, and a valid one has finite changes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "projection/point_planes.h"
#include "frame/projection_params.h"

namespace fuzzinput {

struct TPlaneFilesRun {
  bool sound = true;
  int32_t taken = 0;  // text lines taken, or planes the point file filled
};

inline TPlaneFilesRun ReadPlaneFiles(const uint8_t* data, size_t size) {
  TPlaneFilesRun run;
  if (size < 1) return run;
  const TExtentsPair layout{{1, 0, 0}, {5, 100, 80}};
  TProjectionParams p;
  std::memset(&p, 0x5A, sizeof p);
  const TProjectionParams before = p;
  if ((data[0] & 1) == 0) {
    const int16_t code = ReadPlaneFileImage(data + 1, size - 1, p, layout);
    if ((size - 1 > size_t(kPlaneFileBytes)) != (code == kMsgPlaneFileBad)) run.sound = false;
    TProjectionParams defaults = before;
    SetLayerPlaneDefaults(defaults, layout);
    if (code != 0 && std::memcmp(&p, &defaults, sizeof p) != 0) run.sound = false;
    if (code == 0) {
      run.taken = int32_t((size - 1) / sizeof(TThreePointPlane));
      if (std::memcmp(p.LayerPlanes, data + 1, size - 1) != 0) run.sound = false;
    }
  } else {
    run.taken = ReadPointsText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), p);
    if (run.taken < 0) run.sound = false;
  }
  // Nothing outside the plane table changed.
  const size_t first = offsetof(TProjectionParams, LayerPlanes), last = first + kPlaneFileBytes;
  if (std::memcmp(&p, &before, first) != 0 ||
      std::memcmp(reinterpret_cast<const uint8_t*>(&p) + last, reinterpret_cast<const uint8_t*>(&before) + last,
                  sizeof p - last) != 0)
    run.sound = false;
  for (int32_t n = 0; n < kLayerPlaneCount; ++n) {
    TThreePointPlane plane = GetLayerPlane(p, n);
    const bool valid = ComputeThreePointPlane(plane, layout);
    if (valid != (plane.valid == 1)) run.sound = false;
    if (valid && !(std::isfinite(plane.changeX) && std::isfinite(plane.changeY))) run.sound = false;
  }
  // The text of sane points reads back to them.
  TProjectionParams sane{};
  SetLayerPlaneDefaults(sane, layout);
  for (int32_t n = 0; n < kLayerPlaneCount; ++n) {
    TThreePointPlane plane = GetLayerPlane(sane, n);
    plane.depth[n % 3] = float(n % 100);
    PutLayerPlane(sane, n, plane);
  }
  TProjectionParams back{};
  if (ReadPointsText(FormatPointsText(sane, kLayerPlaneCount - 1), back) != 3 * kLayerPlaneCount) run.sound = false;
  for (int32_t n = 0; n < kLayerPlaneCount; ++n) {
    const TThreePointPlane a = GetLayerPlane(sane, n), b = GetLayerPlane(back, n);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a.point[k].x - b.point[k].x) > 1e-3f || std::fabs(a.point[k].y - b.point[k].y) > 1e-3f ||
          std::fabs(a.depth[k] - b.depth[k]) > 1e-3f)
        run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput
