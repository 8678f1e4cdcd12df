// Where a job lands on the machine table.
#include "machine/job_placement_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "model/curve_records.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kJobColour = 12;       // the job's extent: what stays visible is off the table
constexpr int16_t kWorkAreaColour = 10;  // the work area over it
constexpr int kTextColour = 274;
constexpr int kCornerMarker = 2;

// Up to 3 decimals, trailing zeros and a trailing point dropped.
std::string Amount(float value) { return FormatRealText(0, 3, value); }

// Takes coordinates already shifted onto the table, so the label tells where the corner lands.
void MarkCorner(float x, float y) {
  SetPenColor(kTextColour);
  DrawPointMarker(kCornerMarker, x, y);
  DrawWorldLabel(Amount(x) + " / " + Amount(y), kTextColour, 0, x, y);
}

}  // namespace

// UsedClampPosition counts from 1, hence the index less 1. Each axis goes by its own flag. With a
// job from 20 to 60 in x and the position at 100, 'J' gives 100 - 40 = 60 and the job lands on 80
// to 120; any other flag gives 100 and it lands on 120 to 160.
void JobPlacementOffset(const TMachineJob& job, const TMachineRecord& machine, float& dx, float& dy) {
  const TClampPosition& at = machine.clampPositions[UsedClampPosition(machine) - 1];
  dx = at.centreX == 'J' ? at.x - (job.ExtentMin.x + job.ExtentMax.x) / 2.0f : at.x;
  dy = at.centreY == 'J' ? at.y - (job.ExtentMin.y + job.ExtentMax.y) / 2.0f : at.y;
}

void FillWorldRectangle(const TExtentsPair& rect, int16_t colour) {
  const TPointRecord& a = rect.minCorner;
  const TPointRecord& b = rect.maxCorner;
  if (a.x < WorldXMin || a.y < WorldYMin || b.x > WorldXMax || b.y > WorldYMax) return;
  int32_t left, bottom, right, top;
  WorldToScreenLong(a.x, a.y, left, bottom);
  WorldToScreenLong(b.x, b.y, right, top);
  SetDrawColorAndMode(kCopyMode, colour);
  // Screen rows count downwards, so the upper world corner gives the smaller row and the loop runs
  // from it to the lower one.
  for (int32_t row = top; row <= bottom; ++row) DrawScreenLine(left, row, right + 1, row);
  SetRopCopy();
}

void DrawShiftedJobVectors(const std::string& fileName, float dx, float dy) {
  TFileRec f;
  if (!OpenExistingFileChecked(f, fileName, kVectorRecordSize, 0)) return;
  std::vector<TVectorRecord> buffer(kBufferRecords);
  SetPenColor(kTextColour);
  MoveToWorldPoint(0.0f, 0.0f);
  // The walker stays in job coordinates and the shift is added only to the points being drawn; a
  // shifted position in it would not match the next unshifted record. The sink points to this
  // struct, which therefore has to live until FinishCurveWalk returns.
  struct TShifted {
    TCurveWalker walker;
    float dx, dy;
  } shifted{TCurveWalker{}, dx, dy};
  TCurveWalker& walker = shifted.walker;
  const TCurveSink sink{&shifted, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          TShifted& s = *static_cast<TShifted*>(context);
                          for (int32_t k = 0; k < n; ++k) {
                            s.walker.current = p[k];
                            LineToWorldPoint(p[k].x + s.dx, p[k].y + s.dy);
                          }
                        }};
  uint16_t got = 0;
  // A block shorter than kSlotBlockRecords ends the loop; a file that fills its last block exactly
  // takes one more read, which gets 0 records.
  do {
    got = std::min<uint16_t>(ReadBlockChecked(f, buffer.data(), uint16_t(kSlotBlockRecords)), uint16_t(kSlotBlockRecords));
    for (uint16_t i = 0; i < got; ++i) {
      TVectorRecord r = buffer[i];
      // Arcs (also about a centre) and curves as the points along them.
      if (WalkRecordAsLines(walker, r, sink, true)) continue;
      if (r.type < kRecLinePoint || r.type > kRec3DPoint) continue;
      // Has to come before the shift, because a following arc or curve starts from this point in
      // job coordinates.
      walker.current = r;
      r.x += dx;
      r.y += dy;
      DrawVectorRecordPlain(r);
    }
  } while (got == kSlotBlockRecords);
  FinishCurveWalk(walker, sink);
  CloseFileChecked(f);
  SetRopCopy();
}

void ShowJobPlacement(const TMachineJob& job, const TMachineRecord& machine) {
  float dx = 0.0f, dy = 0.0f;
  JobPlacementOffset(job, machine, dx, dy);
  const TExtentsPair area = {{1, 0.0f, 0.0f}, {5, machine.workAreaX, machine.workAreaY}};
  const TExtentsPair placed = {{1, job.ExtentMin.x + dx, job.ExtentMin.y + dy},
                               {5, job.ExtentMax.x + dx, job.ExtentMax.y + dy}};
  // A job without extents (nothing prepared) shows the table alone.
  const bool hasJob = placed.minCorner.x <= placed.maxCorner.x && placed.minCorner.y <= placed.maxCorner.y;
  TExtentsPair view = area;
  // The view must span both rectangles: FillWorldRectangle draws nothing for one that reaches
  // outside the visible world, so a job off the table would lose its red area.
  if (hasJob) MergeExtents(area, placed, view);
  DrawPanelBackground();
  FitViewToExtent(view);
  if (hasJob) FillWorldRectangle(placed, kJobColour);
  FillWorldRectangle(area, kWorkAreaColour);
  DrawShiftedJobVectors(job.JobFileName, dx, dy);
  // These two are the legend of the fill colours; nothing here reads a click on them.
  DrawCellButton(1, 2, "   OK   ", false, kTextColour, kWorkAreaColour);
  DrawCellButton(10, 2, " Error! ", false, kTextColour, kJobColour);
  if (hasJob) {
    MarkCorner(placed.minCorner.x, placed.minCorner.y);
    MarkCorner(placed.maxCorner.x, placed.maxCorner.y);
  }
  SetRopCopy();
}
