// Approach, clearance and axis-index moves of the NC writer.
#include "machine/nc_approach.h"

#include <string>

#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_feed_moves.h"
#include "machine/nc_rapid_moves.h"
#include "machine/nc_words.h"

// Carries the tool between cuts by way of the clearance level and keeps the writer's position
// state in step with the blocks sent out. An approach rapids up, across to the contour start and
// then feeds down, while an index move only turns the rotary axis. Z grows downward in the state,
// so a clearance height of 5 is held as z -5. ApproachCodeWritten links the two directions: the
// plunge sets it and the retract clears it, so the pair of codes stays balanced.
void WriteClearanceMove(TNcWriterState& st) {
  const float a = st.ClearanceHeight;
  if (st.LastPos.z != -a) {
    const TNcRapidsRow& row = (*st.Rows.Rapids);
    if (row.ClearanceWord != nullptr) {
      const bool onX = (row.Traits & kNcRotaryIncremental) != 0 && st.RotaryIncremental != 0;
      std::string w = (onX ? " X" : row.ClearanceWord) + FormatNcNumber(st, a * row.ZUp);
      if ((row.Traits & kNcAngleWords) != 0) w += FormatAngleWords(st, st.ContourAngles);
      if ((row.Traits & kNcClearanceToolOffset) != 0) w += FormatToolOffsetWord(st.ToolStation);
      WriteRapidMove(st, w);
      if (row.RetractCode != nullptr && st.ApproachCodeWritten != 0) {
        WriteNcBlock(st, row.RetractCode);
        st.ApproachCodeWritten = 0;
      }
    }
    // Set even when the dialect has no clearance word and no block went out.
    st.LastPos.z = -a;
  }
  st.TargetPos.z = -a;
}

void WriteApproachMove(TNcWriterState& st, float depth) {
  if (st.NeedApproach == 0 && st.After3DPoint == 0) return;
  const TNcRapidsRow& row = (*st.Rows.Rapids);
  if (st.NeedApproach != 0) {
    // Must come before the point words: it sets TargetPos.z to the clearance level, which the
    // depth test below compares against.
    WriteClearanceMove(st);
    std::string w = FormatPointWords(st, st.TargetPos);
    const bool sideChosen = st.CompensationSide == 2 || st.CompensationSide == 3;
    if (row.Comp == kNcCompWords && sideChosen) {
      w += st.CompensationSide == 2 ? " G41" : " G42";
      st.CompensationOn = 1;
    } else if (row.Comp == kNcCompTip && st.TipCompensation != 0) {
      w += " G41";
      st.CompensationOn = 1;
    }
    if ((row.Traits & kNcAngleWords) != 0) w += FormatAngleWords(st, st.ContourAngles);
    WriteRapidMove(st, w);
    if (row.Comp == kNcCompBlock && sideChosen) {
      WriteNcBlock(st, st.CompensationSide == 2 ? "G41" : "G42");
      st.CompensationOn = 1;
    }
  } else {
    st.TargetPos = st.LastPos;  // the cut goes on from where the 3D points ended
  }
  // With clearance 5 the target z is -5, so depth 2 plunges; after 3D points the feed move is
  // written whatever the depth.
  if (depth > st.TargetPos.z || st.After3DPoint != 0) {
    if (row.PlungeCode != nullptr) {
      // Zero makes the next nonzero feed differ, so its word is written again.
      st.LastFeed = 0.0f;
      const bool fixture = (row.Traits & kNcFixtureStations) != 0 && st.ToolStation > 1000;
      if (!fixture && st.ApproachCodeWritten == 0) {
        WriteNcBlock(st, row.PlungeCode);
        st.ApproachCodeWritten = 1;
      }
    }
    st.TargetPos.z = depth;
    AddPathLength(st, st.TargetPos);
    // Below the surface the tool cuts into material and takes the Z feed; down to the surface
    // itself the XY feed is used.
    if (depth > st.SurfaceDepth) {
      st.Plunging = 1;
      WriteFeedMove(st, st.TargetPos, st.ContourAngles, st.FeedZ);
    } else {
      st.Plunging = 0;
      WriteFeedMove(st, st.TargetPos, st.ContourAngles, st.FeedXY);
    }
    CheckToolLife(st);
  }
  st.NeedApproach = 0;
  st.After3DPoint = 0;
  st.ApproachDepth = st.SurfaceDepth;
}

void WriteAxisIndexMove(TNcWriterState& st, const TVectorRecord& record) {
  if (st.RotaryActive == 0) {
    std::string word;
    // Axis 1 gives A, 2 B, 3 C; for another value the sequence is still written, with an empty
    // word.
    if (st.RotaryAxis >= 1 && st.RotaryAxis <= 3) {
      word = std::string(" ") + "ABC"[st.RotaryAxis - 1] + FormatNcNumber(st, record.x);
    }
    WriteNcRapidSequence(st, (*st.Rows.Rapids).Index, word);
  }
  if (st.Rows.Has(kNcIndexedAxisMode) && st.Machine.Dialect55Mode == 1) st.IndexAxisShift = record.y;
}
