// Job scan before NC output.
#include "machine/nc_job_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/nc_blocks.h"
#include "paths/tool_table.h"
#include "view/view_transform.h"

namespace {

// Gathers in one pass over the job file the extent, the tool table, the first tool's values and
// the first contour start, all left in st. Tool records fill the table slot at index ToolCount and
// a record 157 closes that slot, so record order decides which tool a value belongs to. Start
// values are set before the file is opened and stay where no record replaces them.
constexpr uint16_t kScanBlockRecords = 5000;

}  // namespace

void ScanNcJob(TNcWriterState& st) {
  st.ToolTable.assign(kNcToolTableSize, TToolRecord{});
  for (int i = 0; i < kNcToolTableSize; ++i) {
    std::memset(&st.ToolTable[static_cast<size_t>(i)], 0, sizeof(TToolRecord));
    SetToolRecordDefaults(st.ToolTable[static_cast<size_t>(i)], MapLayerToColorIndex(i));
  }
  st.ToolCount = 0;

  // The extent starts inside out so that the first point sets both sides: a point at (5, 7) gives
  // 5..5 and 7..7.
  st.ExtentMin = {1, 10000.0f, 10000.0f, 0.0f};
  st.ExtentMax = {5, -10000.0f, -10000.0f, 0.0f};
  st.ApproachDepth = 0.0f;
  st.FirstToolClearance = 0.0f;
  // A job without a record 157 keeps the speed and station of the last tool.
  st.FirstToolSpeed = st.LastSpindleSpeed;
  st.FirstToolStation = static_cast<int16_t>(st.LastToolStation);
  bool firstTool = true;
  float depth = 0.0f;
  bool startMissing = true;

  const TErrorCode before = ErrorCode;
  TFileRec f;
  const bool opened = OpenExistingFileChecked(f, st.InputFileName, kVectorRecordSize, 0);
  // An error pending from before outranks the failed open; with none pending, the open's own code
  // stays for the caller.
  if (!opened && before != 0) ErrorCode = before;
  if (opened) {
    ErrorCode = before;
    std::vector<TVectorRecord> buffer(kScanBlockRecords);
    // The extent in locals while the points go by (the packed record's
    // fields would be stored back for every point).
    float minX = st.ExtentMin.x, minY = st.ExtentMin.y, maxX = st.ExtentMax.x, maxY = st.ExtentMax.y;
    uint16_t got = 0;
    do {
      // A block shorter than 5000 ends the loop, so a job of exactly 5000 records takes a second
      // read that brings none.
      got = ReadBlockChecked(f, buffer.data(), kScanBlockRecords);
      for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = buffer[i];
        TToolRecord& tool = st.ToolTable[static_cast<size_t>(st.ToolCount)];
        switch (r.type) {
          case 10: case 11: case 12: case 27:
            if (r.x < minX) minX = r.x;
            if (r.y < minY) minY = r.y;
            if (r.x > maxX) maxX = r.x;
            if (r.y > maxY) maxY = r.y;
            if (r.z > depth) depth = r.z;
            if (startMissing && (r.type == 11 || r.type == 27)) {
              st.FirstContourStart = r;
              startMissing = false;
            }
            break;
          case 150:
            tool.shankRadius = r.x;
            tool.tipRadius = r.y;
            tool.angle = r.z;
            break;
          case 151:
            tool.ballRadius = r.x;
            break;
          case 152:
            SetToolNameText(tool, GetNameRecordPiece(r));
            break;
          case 153:
            SetToolNameText(tool, ToolNameText(tool) + GetNameRecordPiece(r));
            break;
          case 155:
            tool.feedZ = r.z;
            break;
          case 156:
            tool.feedXY = r.x;
            tool.plungeDepth = r.y;
            tool.clearanceHeight = r.z;
            // Still true until the first record 157, so only the first tool's depth and clearance
            // get here.
            if (firstTool) {
              st.ApproachDepth = r.y;
              st.FirstToolClearance = r.z;
              if (r.y > depth) depth = r.y;
            }
            break;
          case 157:
            tool.spindleSpeed = r.x;
            tool.toolLifePath = r.y;
            // Clamped before the cast because the station has 16 bits: 40000 becomes 32767, while
            // 2.5 rounds to 2.
            tool.changeStation = static_cast<int16_t>(std::clamp<int64_t>(RoundHalfEven(r.z), INT16_MIN, INT16_MAX));
            if (firstTool) {
              st.FirstToolSpeed = r.x;
              st.FirstToolStation = tool.changeStation;
              st.FirstToolName = ToolNameText(tool);
              firstTool = false;
            }
            // At the last slot the count stays put, which keeps the index inside the table;
            // further tools then overwrite that slot.
            if (st.ToolCount < kNcToolTableLast) st.ToolCount += 1;
            break;
          case 158:
            st.LastRecord158Z = r.z;
            break;
          default:
            break;
        }
      }
    } while (got == kScanBlockRecords);
    st.ExtentMin.x = minX;
    st.ExtentMin.y = minY;
    st.ExtentMax.x = maxX;
    st.ExtentMax.y = maxY;
    CloseFileChecked(f);
  }

  if (startMissing) {
    // Only the coordinates are cleared; the record's type stays as st held it.
    st.FirstContourStart.x = 0.0f;
    st.FirstContourStart.y = 0.0f;
    st.FirstContourStart.z = 0.0f;
  }
  if (depth < st.ApproachDepth) depth = st.ApproachDepth;
  // Depths count positive downwards, so points down to 3 and an approach depth of 5 give a lowest
  // Z of -5.
  st.ExtentMin.z = -depth;
  st.ExtentMax.z = 0.0f;
}
