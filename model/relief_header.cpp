// The relief file header.
#include "model/relief_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "frame/quiet_files.h"

// Fills, repairs and measures the relief header. The builders clear the whole structure before
// setting fields, so whatever they do not set is zero. Both repair routes share
// RepairOriginsAndSteps and then part: the quiet one checks the height range and sets an error
// word, the other checks the cell range and shows a message. The box functions choose their Z
// range and leave the rest to Corners, which also widens boxes that are too thin.
// ChooseZUnitForRange stands apart and only looks up a table.
std::string ReliefComment(const TReliefHeader& h) {
  // The length byte can hold up to 255, so it is capped to the characters the field has room for.
  const size_t length = std::min<size_t>(h.comment[0], 63);
  return std::string(reinterpret_cast<const char*>(h.comment + 1), length);
}

void SetReliefComment(TReliefHeader& h, const std::string& comment) {
  const size_t length = std::min<size_t>(comment.size(), 63);
  // Clearing first leaves nothing of a longer earlier comment behind the new text.
  memset(h.comment, 0, sizeof h.comment);
  h.comment[0] = uint8_t(length);
  memcpy(h.comment + 1, comment.data(), length);
}

// --- builders ----------------------------------------------------------------------------

void BuildReliefHeader(TReliefHeader& h, uint16_t rows, uint16_t cellsPerRow, int16_t lowestCell,
                       int16_t highestCell, float stepX, float stepY, float zUnit, float originX, float originY,
                       float originZ, const std::string& comment) {
  memset(&h, 0, sizeof h);
  h.kind = 2;
  h.cellFormat = 0;
  if (cellsPerRow == 65535) {
    cellsPerRow = 65534;
    // Widened so that count times step stays the same: 65535 cells at step 1 become 65534 at about
    // 1.000015.
    stepX = stepX / 65534.0f * 65535.0f;
  }
  h.rows = rows;
  h.cellsPerRow = cellsPerRow;
  h.stepX = stepX;
  h.stepY = stepY;
  h.zUnit = zUnit;
  h.originX = originX;
  h.originY = originY;
  h.originZ = originZ;
  // Must follow the zUnit assignment, because the heights are computed from h.zUnit. With unit
  // 0.01, cells -500 to 0 give heights -5 to 0; origin Z is not included.
  SetReliefCellRange(h, lowestCell, highestCell);
  SetReliefComment(h, comment);
}

void SetReliefCellRange(TReliefHeader& h, int16_t lowestCell, int16_t highestCell) {
  h.lowestCell = lowestCell;
  h.highestCell = highestCell;
  h.lowestHeight = float(lowestCell) * h.zUnit;
  h.highestHeight = float(highestCell) * h.zUnit;
}

void BuildFloatReliefHeader(TReliefHeader& h, uint16_t rows, int32_t cellsPerRow, float stepX, float stepY,
                            float originX, float originY, const std::string& comment) {
  memset(&h, 0, sizeof h);
  h.kind = kFloatCellFormat;
  h.cellFormat = kFloatCellFormat;
  if (cellsPerRow > 32767) {
    // Uses the true count, so it must run before cellsPerRow is capped. 40000 cells at step 0.1
    // become 32767 at about 0.12207, still 4000 long.
    stepX = stepX / 32767.0f * float(cellsPerRow);
    cellsPerRow = 32767;
  }
  h.rows = rows;
  // A negative count is stored as 0 instead of wrapping to a large unsigned value.
  h.cellsPerRow = uint16_t(std::max(cellsPerRow, 0));
  h.stepX = stepX;
  h.stepY = stepY;
  h.zUnit = 1.0f;
  h.originX = originX;
  h.originY = originY;
  h.lowestHeight = 0.0f;
  h.highestHeight = 1.0f;
  SetReliefComment(h, comment);
}

// --- repair ----------------------------------------------------------------------------------

namespace {

bool Within(float v, float bound) { return v >= -bound && v <= bound; }  // false for NaN

void RepairOriginsAndSteps(TReliefHeader& h) {
  if (!Within(h.originX, 10000.0f) || !Within(h.originY, 10000.0f) || !Within(h.originZ, 5000.0f)) {
    h.originX = 0.0f;
    h.originY = 0.0f;
    h.originZ = 0.0f;
  }
  // Packed fields: read and written by value, never through a pointer.
  auto repaired = [](float v) { return v == 0.0f || !std::isfinite(v) ? 1.0f : v; };
  // Only zero and non-finite values are replaced; a negative step passes unchanged.
  h.stepX = repaired(h.stepX);
  h.stepY = repaired(h.stepY);
  h.zUnit = repaired(h.zUnit);
}

}  // namespace

void SanitizeReliefHeader(TReliefHeader& h) {
  RepairOriginsAndSteps(h);
  // Written as a negated comparison so that NaN heights are repaired along with empty and reversed
  // ranges.
  if (!(h.highestHeight - h.lowestHeight > 0.0f)) {
    h.lowestHeight = -1000.0f;
    h.highestHeight = 1000.0f;
    // A flat float relief keeps its cell format: its cells stay floats.
    if (h.cellFormat != kFloatCellFormat) h.cellFormat = kRepairedCellFormat;
  }
  // Only ever sets the error word; an earlier error is not cleared by a header within the limits.
  if (!ReliefWithinLimits(h)) QuietFileError = 1;
}

void CheckReliefHeaderAndWarn(TReliefHeader& h) {
  RepairOriginsAndSteps(h);
  // Equal cells pass, so a flat relief keeps its range here.
  if (h.highestCell < h.lowestCell) {
    h.lowestCell = -32767;
    h.highestCell = 32767;
    h.cellFormat = kRepairedCellFormat;
    ShowTitledMessage(GetMessageText(697, -19) + " - " + GetMessageText(58, -39));
  }
}

void CheckReliefHeaderAndWarn(uint8_t* header) {
  // The raw bytes are worked on through a properly typed copy and then written back, so header
  // must point to 128 writable bytes.
  TReliefHeader h;
  memcpy(&h, header, sizeof h);
  CheckReliefHeaderAndWarn(h);
  memcpy(header, &h, sizeof h);
}

// --- boxes -----------------------------------------------------------------------------------

namespace {

void Corners(const TReliefHeader& h, TVectorRecord& low, TVectorRecord& high, float lowZ, float highZ,
             float minimumXY) {
  low.x = h.originX;
  low.y = h.originY;
  // Cells are points, so the width spans one step fewer than their count: 101 cells at step 0.5
  // reach 50 from the origin. With no cells the corner stays on the origin.
  high.x = h.originX + h.stepX * float(std::max(int(h.cellsPerRow) - 1, 0));
  high.y = h.originY + h.stepY * float(std::max(int(h.rows) - 1, 0));
  low.z = lowZ;
  high.z = highZ;
  low.type = 10;
  // The negated test also catches NaN and a high corner left below the low one by a negative step.
  if (!(high.x - low.x >= minimumXY)) {
    low.type = 0;
    high.x = low.x + minimumXY;
  }
  if (!(high.y - low.y >= minimumXY)) {
    low.type = 0;
    high.y = low.y + minimumXY;
  }
  if (!(high.z - low.z >= 0.005f)) {
    low.type = 0;
    high.z = low.z + 0.005f;
  }
}

}  // namespace

void ComputeReliefExtentRecords(const TReliefHeader& h, TVectorRecord& low, TVectorRecord& high) {
  if (IsFloatRelief(h)) {
    // Float heights are used as stored, without origin Z, unlike the cell range in the other
    // branch.
    Corners(h, low, high, h.lowestHeight, h.highestHeight, 0.5f);
  } else {
    Corners(h, low, high, float(h.lowestCell) * h.zUnit + h.originZ, float(h.highestCell) * h.zUnit + h.originZ,
            0.5f);
  }
}

void ComputeReliefHeaderBox(const TReliefHeader& h, TVectorRecord& low, TVectorRecord& high, bool addOriginZ) {
  const float z0 = addOriginZ ? h.originZ : 0.0f;
  Corners(h, low, high, float(h.lowestCell) * h.zUnit + z0, float(h.highestCell) * h.zUnit + z0, 0.1f);
}

// --- Z unit ----------------------------------------------------------------------------------

float ChooseZUnitForRange(float range) {
  // Rows must stay in ascending order of bound, because the first one that fits is taken.
  static const struct { float bound, unit; } kLadder[] = {
      {3, 0.0001f},   {6, 0.0002f},   {9, 0.0003f},  {12, 0.0004f}, {15, 0.0005f},  {18, 0.0006f},
      {21, 0.0007f},  {24, 0.0008f},  {27, 0.0009f}, {30, 0.001f},  {45, 0.0015f},  {60, 0.002f},
      {90, 0.003f},   {120, 0.004f},  {150, 0.005f}, {180, 0.006f}, {210, 0.007f},  {240, 0.008f},
      {270, 0.009f},  {300, 0.01f},   {450, 0.015f}, {600, 0.02f},  {900, 0.03f},   {1500, 0.05f},
      {3000, 0.1f},   {6000, 0.2f},   {15000, 0.5f},
  };
  // A range equal to a bound still belongs to that row: 3 gives 0.0001, while 40 falls under 45
  // and gives 0.0015, about 26667 steps. NaN compares false and takes the first row.
  for (const auto& row : kLadder)
    if (!(range > row.bound)) return row.unit;
  return 1.0f;
}
