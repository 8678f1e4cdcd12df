// What the sessions of the surface projections share: layer 0 made the
// current layer, the ball tool 0 written into the tool table, and the feeds
// of an exported program checked against rapids into the work.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "milling_session.h"
#include "paths/tool_table.h"
#include "support/param_bytes.h"

namespace projectionrun {

inline void PutFloat(const std::filesystem::path& home, int16_t block, int at, float v) {
  torvtest::PutParamBytes(home, block, at, &v, 4);
}

// Layer 0 the current layer (block 3).
inline void PutLayer0Current(const std::filesystem::path& home) {
  const int16_t layer0 = 0;
  torvtest::PutParamBytes(home, 3, 89, &layer0, 2);
}

// Tool 0: the plunge depth and the ball radius given, tip radius 0.5, XY
// feed 0.6 and Z feed 0.3 m/min, change station 1.
inline void PutBallTool0(const std::filesystem::path& home, float plunge, float ball) {
  const int tool = 0;
  PutFloat(home, kToolTableBlock, tool + 42, plunge);
  PutFloat(home, kToolTableBlock, tool + 50, 0.5f);
  PutFloat(home, kToolTableBlock, tool + 58, ball);
  PutFloat(home, kToolTableBlock, tool + 66, 0.6f);
  PutFloat(home, kToolTableBlock, tool + 70, 0.3f);
  const int16_t station = 1;
  torvtest::PutParamBytes(home, kToolTableBlock, tool + 82, &station, 2);
}

// The feed moves of a program read by gcode-toolpath; a rapid below Z 0
// (into the work) fails the test. Without plunges, a feed to the point in
// XY of the move before is left out (the plunge at a start).
inline std::vector<millingrun::TToolMove> CheckedFeeds(const millingrun::TToolMoveRead& read, bool withoutPlunges) {
  std::vector<millingrun::TToolMove> feeds;
  double lastX = 0, lastY = 0;
  for (const millingrun::TToolMove& m : read.moves) {
    const bool sameXY = std::fabs(m.x - lastX) < 1e-6 && std::fabs(m.y - lastY) < 1e-6;
    lastX = m.x;
    lastY = m.y;
    if (m.motion == "G0") {
      EXPECT_GE(m.z, -1e-6) << "no rapid into the work at " << m.x << " " << m.y;
      continue;
    }
    if (withoutPlunges && sameXY) continue;
    feeds.push_back(m);
  }
  return feeds;
}

}  // namespace projectionrun
