// The feed (cutting) moves of the NC program writer and the tool-life
// bookkeeping: path length per tool and the change to a sister tool when
// a tool's life is used up.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "machine/nc_blocks.h"
#include "machine/nc_writer_state.h"

// Message shown when a sister tool is taken.
constexpr int16_t kMsgNcToolLifeReached = 3213;

// Forms the axis words of a move to target (dialect 39 adds the angle words
// of angles) and writes its feed block with the given feed (m/min).
void WriteFeedMove(TNcWriterState& st, const TVectorRecord& target,
                   const TVectorRecord& angles, float feed);
// Writes the blocks of one feed move: spindle, feed and coolant words where
// due and the dialect's linear block. Empty words write nothing.
void WriteFeedBlock(TNcWriterState& st, std::string_view words, float feed);
// Adds the distance from LastPos to point to the tool's path length (here:
// it is taken for nearly every record).
inline void AddPathLength(TNcWriterState& st, const TVectorRecord& point) {
  const double dx = double(point.x) - st.LastPos.x;
  const double dy = double(point.y) - st.LastPos.y;
  const double dz = double(point.z) - st.LastPos.z;
  st.PathLength += std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Takes the sister tool when the path length reached the tool life.
void CheckToolLife(TNcWriterState& st);
// Looks up once for a run what the direct road of a line point may cover in
// st's dialect: a plain linear block without angle words, head changes or
// the circle mode, and no fixture or indexed-axis shifts.
void PrepareNcLineRoad(const TNcWriterState& st, TNcLineRoad& road);
