// The depth-level display. Sections: cutting segments at the levels;
// drawing files; the level panel.
#include "paths/depth_levels.h"

#include <algorithm>
#include <cmath>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

// --- cutting segments at the levels -------------------------------------------------------------

std::vector<TDepthPiece> SplitSegmentByDepth(const TVectorRecord& a, const TVectorRecord& b, double lower,
                                             double upper) {
  // Worked example: a at x 0, z 0 and b at x 100, z 10 with levels 2 and 6 give three pieces, x 0
  // to 20 in 9, 20 to 60 in 10 and 60 to 100 in 7.
  std::vector<TDepthPiece> out;
  // L the lower end, H the other; on equal z the previous point (a) is H.
  const TVectorRecord& L = b.z < a.z ? b : a.z < b.z ? a : b;
  // L is a reference to a or b, not a copy, so comparing its address tells which end was taken.
  const TVectorRecord& H = &L == &a ? b : a;
  double x = L.x, y = L.y, z = L.z;
  const double hx = H.x, hy = H.y, hz = H.z;
  // Below the lower level, then between the levels: each band takes the
  // part of the segment under its top, up to where the segment crosses it.
  const struct {
    double top;
    int colour;
  } bands[] = {{lower, kDepthBelowColour}, {upper, kDepthBetweenColour}};
  for (const auto& band : bands) {
    // z is the height reached so far. An end exactly on a level gets no empty piece below it, and
    // with upper at or under lower the middle band drops out, since z is then already at its top.
    if (!(z < band.top)) continue;
    if (hz <= band.top) {
      out.push_back({x, y, z, hx, hy, hz, band.colour});
      return out;
    }
    // The divisor is above zero here: L.z is below the band's top and hz above it. The fraction is
    // taken from L, not from the last cut, so rounding does not add up from band to band.
    const double t = (band.top - L.z) / (hz - double(L.z));
    const double cx = L.x + (hx - L.x) * t, cy = L.y + (hy - L.y) * t;
    out.push_back({x, y, z, cx, cy, band.top, band.colour});
    x = cx, y = cy, z = band.top;
  }
  // A level segment lying exactly at upper also ends here, because z < upper fails for it; one
  // that rises to end at upper keeps the middle colour.
  out.push_back({x, y, z, hx, hy, hz, kDepthAboveColour});
  return out;
}

// --- drawing files ----------------------------------------------------------------------------------

namespace {

constexpr const char* kBackgroundFile = "VekARH0.TMP";
constexpr int kBackgroundColour = 8;
constexpr int16_t kMsgPanelTitle = 1736;

void DrawSegmentByDepth(const TVectorRecord& a, const TVectorRecord& b, float lower, float upper) {
  for (const TDepthPiece& p : SplitSegmentByDepth(a, b, lower, upper)) {
    SetDrawColorAndMode(kCopyMode, p.colour);
    MoveToWorldPoint(float(p.x1), float(p.y1));
    LineToWorldPoint(float(p.x2), float(p.y2));
  }
}

bool FileDepthRange(const std::string& name, float& minZ, float& maxZ) {
  TVectorExtentsPair e{};
  GetVectorFileExtent3D(name, true, e);
  // The negated test also refuses a range that is not a number. minZ and maxZ are then left unset,
  // so callers must skip the file.
  if (!(e.maxCorner.z >= e.minCorner.z)) return false;
  minZ = e.minCorner.z;
  maxZ = e.maxCorner.z;
  return true;
}

// The two levels asked between minZ and maxZ, offered at maxZ and its
// half; false when the question is left without OK.
bool AskLevelsWithin(float minZ, float maxZ, float& lower, float& upper) {
  // A highest z of 8 offers 8 and 4. AskDepthLevels pulls both into the range, so with a lowest z
  // of 5 the lower level begins at 5.
  upper = maxZ;
  lower = maxZ / 2;
  int result = 3;
  AskDepthLevels(lower, upper, kDepthBelowColour, result, kDepthAboveColour, minZ, maxZ);
  return result == 2;
}

}  // namespace

void DrawFileByDepthLevels(const std::string& fileName, float upper, float lower) {
  if (!TestFileExists(fileName) || CountFileRecords(fileName) <= 1) return;
  TVectorArray records;
  LoadRecordArray(fileName, records);
  if (records.records == nullptr) return;
  // A file whose first point is not a contour start is drawn from the origin at depth 0.
  TVectorRecord prev{0, 0, 0, 0};
  float depth = 0;
  SetDrawColorAndMode(kCopyMode, kDepthAboveColour);
  MoveToWorldPoint(0, 0);
  for (int32_t i = 0; i < records.count; ++i) {
    TVectorRecord r = records.records[i];
    switch (r.type) {
      case kRecLinePoint:
        // r is a copy, so the loaded records keep their own z.
        r.z = depth;
        // Mind the order: this call takes lower first, while DrawFileByDepthLevels itself takes
        // upper first. All are floats, so a swap would compile.
        DrawSegmentByDepth(prev, r, lower, upper);
        prev = r;
        break;
      // A start draws nothing and keeps its own z, which becomes the depth at which the next
      // segment begins.
      case kRecContourStart: prev = r; break;
      case kRec3DPoint:
        DrawSegmentByDepth(prev, r, lower, upper);
        prev = r;
        break;
      // prev keeps its old depth, so the next line point slopes: after depth 2 and a feed with y 5
      // that segment runs from z 2 to 5 and is cut at levels in between.
      case kRecToolFeed: depth = r.y; break;
      default: break;
    }
    // Leaves the loop rather than the function, so the records are still freed and the drawing
    // mode is reset.
    if ((i + 1) % 5000 == 0 && CheckEscapeAbort()) break;
  }
  FreeRecordArray(records);
  SetRopCopy();
}

void ShowToolLayerDepthLevels(int askLevels) {
  uint8_t block7[kParamBlockSizes[7]] = {};
  GetParamBlock(7, block7, kParamBlockSizes[7]);
  // A set byte 53 runs the layers from last to first. In copy mode later layers paint over earlier
  // ones, so the order decides what stays visible. The switches from byte 54 on are indexed by
  // layer number n, not by i.
  auto layerAt = [&](int i) { return block7[53] ? kToolLayerCount - 1 - i : i; };
  float lower = 0, upper = 0;
  if (askLevels == 1) {
    bool any = false;
    float minZ = 0, maxZ = 0;
    for (int i = 0; i < kToolLayerCount; ++i) {
      const int n = layerAt(i);
      const std::string name = BuildWLayerFileName(n);
      float a, b;
      // The order of the tests matters: a and b hold values only once FileDepthRange has returned
      // true.
      if (!block7[54 + n] || !TestFileExists(name) || !FileDepthRange(name, a, b)) continue;
      // The first layer sets the range instead of being compared with the initial 0, which would
      // pull the minimum down to 0. Ranges 2 to 5 and 3 to 9 give 2 to 9.
      minZ = any ? std::min(minZ, a) : a;
      maxZ = any ? std::max(maxZ, b) : b;
      any = true;
    }
    if (!any) minZ = maxZ = 0;
    // Asked before the window is cleared, so cancelling leaves the picture as it was.
    if (!AskLevelsWithin(minZ, maxZ, lower, upper)) return;
  }
  ClearGraphicWindow();
  DrawVectorFile(kBackgroundFile, kCopyMode, kBackgroundColour, 0);
  for (int i = 0; i < kToolLayerCount; ++i) {
    const int n = layerAt(i);
    const std::string name = BuildWLayerFileName(n);
    if (!block7[54 + n] || !TestFileExists(name)) continue;
    if (askLevels == 0) {
      float a, b;
      if (!FileDepthRange(name, a, b)) continue;
      // Equal levels leave out the middle band: with a highest z of 5 both are 4.999, so moves at
      // 5 are drawn in 7 and deeper-lying z values in 9.
      upper = lower = b - 0.001f;
    }
    DrawFileByDepthLevels(name, upper, lower);
  }
}

// --- the level panel ------------------------------------------------------------------------------

namespace {

constexpr int kPanelWidth = 152;
constexpr int kPanelTop = 80;
constexpr int kSliderWidth = 144;

struct TLevelSlider {
  TBox valueBox{}, minusBox{}, plusBox{};
  float value = 0, step = 0.1f, upperLimit = 0, lowerLimit = 0;
  int column = 0, row = 0;
};

void DrawSliderValue(const TLevelSlider& s) {
  std::string t = FormatRealText(7, 3, s.value);
  DrawCellButton(s.column, s.row, t, false, 274, 261);
}

void PlaceSlider(TLevelSlider& s, int x, int y, const std::string& label) {
  SetPenAndTextRgb(GetColorRef(274));
  DrawScreenText(x, y - 18, label);
  // Across the 144 pixels the minus box takes 0 to 28, the value 30 to 114 and the plus box 116 to
  // 144.
  s.minusBox = TBox{1, int16_t(x), int16_t(y), int16_t(x + 28), int16_t(y + 25)};
  s.plusBox = TBox{1, int16_t(x + kSliderWidth - 28), int16_t(y), int16_t(x + kSliderWidth), int16_t(y + 25)};
  s.valueBox = TBox{1, int16_t(x + 30), int16_t(y), int16_t(x + kSliderWidth - 30), int16_t(y + 25)};
  DrawCaptionButton(" ", s.minusBox, 260, 0, 274);
  DrawResourceBitmap(s.minusBox.x1 + 2, s.minusBox.y1 + 2, 24, 21, kRopSrcCopy, "StepMinus");
  DrawCaptionButton(" ", s.plusBox, 260, 0, 274);
  DrawResourceBitmap(s.plusBox.x1 + 2, s.plusBox.y1 + 2, 24, 21, kRopSrcCopy, "StepPlus");
  // The cell position is kept because ClickSlider redraws and edits the value there. With x 4 the
  // value box runs from 34 to 118, giving 152 / 16 - 3 = column 6; y 168 gives row 10.
  s.column = (s.valueBox.x1 + s.valueBox.x2) / 16 - 3;
  s.row = (y + 4) / 16;
  DrawSliderValue(s);
}

bool In(const TBox& b) { return MouseX >= b.x1 && MouseX <= b.x2 && MouseY >= b.y1 && MouseY <= b.y2; }

// A click on a slider; true when it hit one of its boxes.
bool ClickSlider(TLevelSlider& s) {
  if (In(s.minusBox) || In(s.plusBox)) {
    const bool plus = In(s.plusBox);
    DrawCaptionButton(" ", plus ? s.plusBox : s.minusBox, 260, 1, 274);
    // A step stops at the limit: 4.95 plus 0.1 under a limit of 5 gives 5. std::clamp requires
    // lowerLimit not to exceed upperLimit.
    s.value = std::clamp(s.value + (plus ? s.step : -s.step), s.lowerLimit, s.upperLimit);
    DrawSliderValue(s);
    DrawCaptionButton(" ", plus ? s.plusBox : s.minusBox, 260, 0, 274);
    DrawResourceBitmap((plus ? s.plusBox : s.minusBox).x1 + 2, (plus ? s.plusBox : s.minusBox).y1 + 2, 24, 21,
                       kRopSrcCopy, plus ? "StepPlus" : "StepMinus");
    return true;
  }
  if (In(s.valueBox)) {
    uint8_t exitCode = 0;
    float v = s.value;
    EditRealFieldThreeDecimals(v, s.column, s.row, s.upperLimit, s.lowerLimit, exitCode);
    // Exit code 3 drops the entry and keeps the old value, which the redraw below then shows
    // again.
    if (exitCode != 3) s.value = std::clamp(v, s.lowerLimit, s.upperLimit);
    DrawSliderValue(s);
    return true;
  }
  return false;
}

}  // namespace

void AskDepthLevels(float& lower, float& upper, int lowColour, int& result, int highColour, float min, float max) {
  if (CursorShown) EraseMouseCursor();
  TPopupFrame frame{};
  frame.right = int16_t(std::min<int>(DrawingArea.x2, MaxX));
  frame.left = int16_t(std::max(0, frame.right - kPanelWidth));
  frame.top = kPanelTop;
  frame.lines = 12;
  // The panel ends on the last row of its saved lines, which the close
  // gives back.
  frame.bottom = int16_t(frame.top + 16 * frame.lines - 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(kMsgPanelTitle, -39), frame.bottom);
  const TBox cancel{1, int16_t(frame.right - 22), int16_t(frame.top + 4), int16_t(frame.right - 4),
                    int16_t(frame.top + 22)};
  const TBox ok{1, int16_t(cancel.x1 - 22), cancel.y1, int16_t(cancel.x2 - 22), cancel.y2};
  DrawResourceBitmap(cancel.x1, cancel.y1, 16, 16, kRopSrcCopy, "Abbruch");
  DrawResourceBitmap(ok.x1, ok.y1, 16, 16, kRopSrcCopy, "OK");
  const int column = (frame.left + 7) / 8 + 1;
  DrawCellButton(column, 7, "Min=" + FormatRealText(8, 3, min), false, 274, int16_t(lowColour));
  DrawCellButton(column, 8, "Max=" + FormatRealText(8, 3, max), false, 274, int16_t(highColour));
  TLevelSlider low, high;
  low.value = std::clamp(lower, min, max);
  high.value = std::clamp(upper, min, max);
  low.lowerLimit = high.lowerLimit = min;
  low.upperLimit = high.upperLimit = max;
  PlaceSlider(low, frame.left + 4, 168, "Level1");
  PlaceSlider(high, frame.left + 4, 216, "Level2");
  result = 0;
  while (result == 0) {
    PollGraphicCursor();
    const uint8_t buttons = GetMouseButtonState();
    if (CloseRequested) result = 3;
    // Once a close request has set result, this returns to the loop test and ends the panel
    // without waiting for a mouse button.
    if (buttons == 0 || result != 0) continue;
    if (buttons & 4) {
      result = 3;
    } else if (buttons & 2) {
      if (In(cancel)) result = 3;
      else if (In(ok)) result = 2;
      else {
        // Refreshed before every click so that neither slider can pass the other: with 4 and 6
        // set, the lower one stops at 6 and the upper one at 4.
        low.upperLimit = high.value;
        high.lowerLimit = low.value;
        if (!ClickSlider(low)) ClickSlider(high);
      }
    }
    WaitForMouseRelease();
  }
  // On cancel the caller's levels stay unchanged.
  if (result == 2) {
    lower = low.value;
    upper = high.value;
  }
  ClosePopupFrame(frame);
}
