// Marks of depths in path files; see path_depth_marks.h.
#include "paths/path_depth_marks.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"

namespace {

constexpr double kSameLevelMarks = 0.001;
constexpr int kLevelMarkerMarks = 13, kPositionMarkerMarks = 6;
constexpr int16_t kMsgAskLevelMarks = 5707;
constexpr int kPathLayerFilesMarks = 16;

}  // namespace

void MarkPointsAtDepth(const std::string& file, int mode) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return;
  // Depths count as positive values, so -1 stands for no 3D point found. A file whose points all
  // have a z below 0 also ends at the test after the loop, while a deepest z of 0 goes on.
  double deepest = -1;
  for (const TVectorRecord& r : records)
    if (r.type == kRec3DPoint && std::isfinite(r.z) && r.z > deepest) deepest = r.z;
  if (deepest < 0) return;
  double level = deepest;
  if (mode == 1) {
    // The question starts at half the deepest level and is limited to it: with a deepest point of
    // 6 it offers 3, within 0 to 6.
    float asked = float(deepest / 2);
    uint8_t code = 0;
    AskSpinValue(GetMessageLine(kMsgAskLevelMarks), 3, asked, 0, float(deepest), 0.1f, code);
    if (code == 3) return;
    level = asked;
  }
  // The tolerance takes up small rounding differences: for level 3 a z of 3.0005 is marked, 3.002
  // is not.
  for (const TVectorRecord& r : records)
    if (r.type == kRec3DPoint && std::fabs(r.z - level) <= kSameLevelMarks) DrawPointMarker(kLevelMarkerMarks, r.x, r.y);
}

void ShowPathPositions3D(int flag) {
  for (int n = 0; n < kPathLayerFilesMarks; ++n) {
    std::vector<TVectorRecord> records;
    // A layer file that cannot be read is passed over, and the remaining ones are still drawn.
    if (!ReadVectorRecords(BuildWLayerFileName(n), -1, records)) continue;
    for (const TVectorRecord& r : records) {
      if (r.type != kRec3DPoint || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) continue;
      DrawPointMarker(kPositionMarkerMarks, r.x, r.y);
      if (flag != 1) continue;
      int32_t sx = 0, sy = 0;
      WorldToScreenLong(r.x, r.y, sx, sy);
      // Only the depth text is left out here; the marker of the point is already drawn.
      if (sx < -32766) continue;
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", double(r.z));
      SetPenColor(12);
      DrawTextInSetFont(int(sx) + 4, int(sy) - 12, text);
    }
  }
}
