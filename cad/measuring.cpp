// Point information and the measuring line.
#include "cad/measuring.h"

#include <cstdio>
#include <cstring>

#include "cad/contour_editing.h"
#include "cad/point_entry.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kButtonText = 274;  // black
constexpr int kButtonBox = 260;   // silver

// The longest float value has 39 digits before the point; with sign, point, four decimals and the
// end mark that makes 46 characters, which fits.
std::string Fixed4(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  return buffer;
}

// Xor drawing makes this its own inverse: a second call with the same point removes the mark. Copy
// mode is restored so that later drawing is not inverted.
void ToggleMark(const TVectorRecord& p) {
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  DrawSquareMark(2, p.x, p.y);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
}

// To erase a line, the call must be repeated with exactly the same ends.
void ToggleLine(float x1, float y1, float x2, float y2) {
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  MoveToWorldPoint(x1, y1);
  LineToWorldPoint(x2, y2);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
}

void ToggleCross(const TVectorRecord& p) {
  ToggleLine(LayoutArea.minCorner.x, p.y, LayoutArea.maxCorner.x, p.y);
  ToggleLine(p.x, LayoutArea.minCorner.y, p.x, LayoutArea.maxCorner.y);
}

void ToggleReference(const TVectorRecord& r) {
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  DrawPointMarker(2, r.x, r.y);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
}

// Leading blanks are dropped before the cut, so the three characters kept are visible ones; a
// blank message gives an empty label.
std::string SideLabel(int16_t message) {
  std::string text = GetMessageText(message, -39);
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  return text.substr(0, 3);
}

// The first wait keeps the click that picked the point from counting as the acknowledgement; the
// last keeps the acknowledging click from reaching the next command.
void WaitForAcknowledge() {
  WaitForMouseRelease();
  WaitForKeyOrClick();
  WaitForMouseRelease();
}

}  // namespace

std::string BuildPointLine(const TVectorRecord& p) {
  return "X =" + Fixed4(p.x) + "  Y =" + Fixed4(p.y) + "  Z =" + Fixed4(p.z);
}

// The labels go with the distances to minimum x, minimum y, maximum x and maximum y, in this
// order. With a layout from 0 to 100, x = 30 gives 30 and 70, while x = 110 gives 110 and -10, so
// a negative value means outside.
std::string BuildLayoutDistanceLine(const TVectorRecord& p, const TExtentsPair& layout,
                                    const std::string (&labels)[4]) {
  return labels[0] + "=" + Fixed4(double(p.x) - layout.minCorner.x) + " " + labels[1] + "=" +
         Fixed4(double(p.y) - layout.minCorner.y) + " " + labels[2] + "=" + Fixed4(double(layout.maxCorner.x) - p.x) +
         " " + labels[3] + "=" + Fixed4(double(layout.maxCorner.y) - p.y);
}

// shown carries the longest length so far from call to call and never shrinks. After 20
// characters, a text of 17 gets 3 blanks, which cover the rest of the old one.
std::string PadOverShownText(const std::string& text, size_t& shown) {
  std::string padded = text;
  if (padded.size() < shown) padded.append(shown - padded.size(), ' ');
  shown = padded.size();
  return padded;
}

// On true the mark is left on the screen and the caller has to toggle it off; on false nothing is
// marked and point is unchanged.
bool PickSnappedPoint(const std::string& prompt, TVectorRecord& point, uint8_t variant) {
  TPointRecord asked{};
  PromptPoint(prompt, asked);
  if (asked.type != kRecLinePoint || ButtonResult != 2) return false;
  TVectorRecord found{};
  MakeVectorRecordFromPoint(asked, found);
  // The low three bits of variant go to the search as flags, and the two bits above them choose
  // where to look. Variant 9 means flag 1 in the visible layers; variant 1 uses the same flag in
  // the current layer only.
  const int flags = variant & 7;
  if (((variant >> 3) & 3) == 1) {
    FindNearestRecordInLayers(found, flags | kNearestVisibleLayers);
  } else {
    int32_t index = -1;
    FindNearestVectorRecord(GetCurrentLayerFileName(), found, index, flags);
  }
  if (found.type == 0) {
    // Nothing in reach: the point itself, without a height.
    MakeVectorRecordFromPoint(asked, found);
    found.type = kRecLinePoint;
  }
  point = found;
  ToggleMark(point);
  return true;
}

void RunPointInfoCommand(uint8_t variant) {
  // Contours in the selection are put back first, so that the test for data and the searches in
  // the layer files find them too.
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  if (!AnyLayerFileHasRecords(0)) {
    ShowMessageNumber(kMessageNoData);
    return;
  }
  for (int n = 0; n <= HighestLayer; ++n)
    if (LayerVisible[n] != 0) ShowPathDirections(BuildLayerFileName(n), false);
  // Low bits of 0 measure between two points; other values show one point against the layout
  // edges.
  if ((variant & 3) == 0) {
    TVectorRecord p1{}, p2{};
    if (PickSnappedPoint(GetMessageText(kMessageFirstPoint, -39), p1, variant)) {
      if (PickSnappedPoint(GetMessageText(kMessageSecondPoint, -39), p2, variant)) {
        DrawCellButton(1, 2, FormatPointDelta(p1, p2), false, kButtonText, kButtonBox);
        WaitForAcknowledge();
        ToggleMark(p2);
      }
      // The first mark goes even if the second pick was cancelled, while the second mark exists
      // only after a successful pick.
      ToggleMark(p1);
    }
  } else {
    SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
    DrawExtentFrame(LayoutArea);
    TVectorRecord p{};
    if (PickSnappedPoint(GetMessageText(32, -39), p, variant)) {
      ToggleCross(p);
      const std::string labels[4] = {SideLabel(kMessageLayoutLeft), SideLabel(kMessageLayoutLeft + 1),
                                     SideLabel(kMessageLayoutLeft + 2), SideLabel(kMessageLayoutLeft + 3)};
      const std::string line1 = BuildPointLine(p);
      const std::string line2 = BuildLayoutDistanceLine(p, LayoutArea, labels);
      // The distance line is the one tested for width. If it does not fit the window, both lines
      // are drawn as small text instead of buttons.
      if (MeasureTextWidth(line2) < MaxX + 1 - 2) {
        DrawCellButton(1, 1, line1, false, kButtonText, kButtonBox);
        DrawCellButton(1, 2, line2, false, kButtonText, kButtonBox);
      } else {
        SetDrawColorAndMode(kCopyMode, kButtonText);
        DrawTextSized(4, 24, line1, 12, 6);
        DrawTextSized(4, 40, line2, 12, 6);
      }
      WaitForAcknowledge();
      ToggleCross(p);
      ToggleMark(p);
    }
  }
  DrawPanelBackground();
}

void RunMeasureCommand() {
  uint8_t block[kParamBlockSizes[0]] = {};
  // The whole block is read and later written back with only the eight bytes of the reference
  // point replaced, so its other settings are kept and the next run starts from the last
  // reference.
  GetParamBlock(0, block, kParamBlockSizes[0]);
  float rx = 0, ry = 0;
  std::memcpy(&rx, block + kMeasureReferenceOffset, 4);
  std::memcpy(&ry, block + kMeasureReferenceOffset + 4, 4);
  TVectorRecord r{};
  r.type = kRecLinePoint;
  r.x = rx;
  r.y = ry;
  ToggleReference(r);
  // From here on the xor line from r to c is on the screen at the start of each pass. Every change
  // of r or c must therefore erase the old line first and draw the new one after.
  TVectorRecord c = r;
  ToggleLine(r.x, r.y, c.x, c.y);
  size_t shown = 0;
  DrawCellButton(1, 2, PadOverShownText(FormatPointDelta(r, c), shown), false, kButtonText, kButtonBox);
  for (;;) {
    ButtonResult = 0;
    PollPointWaitCursor();
    // A button that is down counts as a result even when the poll itself reported none.
    if (ButtonResult == 0 && MouseButtonState != 0) ButtonResult = MouseButtonState;
    if (CloseRequested) break;
    if (CursorPoint.x != c.x || CursorPoint.y != c.y) {
      ToggleLine(r.x, r.y, c.x, c.y);
      c.x = CursorPoint.x;
      c.y = CursorPoint.y;
      ToggleLine(r.x, r.y, c.x, c.y);
      DrawCellButton(1, 2, PadOverShownText(FormatPointDelta(r, c), shown), false, kButtonText, kButtonBox);
    }
    // Leaving by button or by closing the window both reach the code after the loop, which clears
    // the drawing and saves the reference.
    if (ButtonResult == 4) break;
    if (ButtonResult == 2) {
      ToggleLine(r.x, r.y, c.x, c.y);
      TPointRecord clicked{kRecLinePoint, CursorPoint.x, CursorPoint.y};
      // With Shift held the reference jumps to the nearest point of the current layer; if none is
      // found, the clicked position is used.
      if (!IsShiftKeyUp()) {
        int32_t index = -1;
        TPointRecord nearest = clicked;
        FindNearestVectorPoint(GetCurrentLayerFileName(), nearest, index, 0);
        if (nearest.type != 0) clicked = nearest;
      }
      ToggleReference(r);
      r.x = clicked.x;
      r.y = clicked.y;
      ToggleReference(r);
      c.x = CursorPoint.x;
      c.y = CursorPoint.y;
      ToggleLine(r.x, r.y, c.x, c.y);
      // Without this wait a button held down would set the reference again on the next pass.
      WaitForMouseRelease();
    }
    WaitForWindowMessage();
  }
  ToggleLine(r.x, r.y, c.x, c.y);
  ToggleReference(r);
  rx = r.x;
  ry = r.y;
  std::memcpy(block + kMeasureReferenceOffset, &rx, 4);
  std::memcpy(block + kMeasureReferenceOffset + 4, &ry, 4);
  PutParamBlock(0, block, kParamBlockSizes[0]);
  RestoreGraphicArea();
}
