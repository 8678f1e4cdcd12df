/*
 * Moves a text line to a point picked on temporary guide lines round a drawing object.
 * PlaceTextAtObjectGuides runs the steps in order: ask the distance, pick the object, compute the
 * guides, put them into a copy of the guide block, let the user pick a point and derive the
 * alignment from the guides it lies on. The block read at the start is written back whether or not
 * a point was taken. The order of the guides in TObjectGuides ties the functions together, as the
 * alignment is chosen by index.
 */
#include "text/text_place_at_object.h"

#include <cmath>
#include <string>

#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/redraw.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"
#include "text/text_object_centring.h"

namespace {

constexpr int16_t kMsgObjectDistance = 8030;
constexpr int16_t kMsgPickPointOnGuides = 2336;
constexpr int16_t kMsgGuideListFull = 1137;
constexpr int kDistanceSpinRow = 13;
constexpr float kDistanceStep = 0.5f, kDistanceMax = 9999.0f;
constexpr int kGuideMarker = 12, kGuideMarkerColour = 12;
// The horizontal codes of the alignment byte (its low six bits) and the
// vertical steps above them.
constexpr uint8_t kHorLeftCode = 'L', kHorCentreCode = 'Z', kHorRightCode = 'R';
// The letters already contain 64, so the top two bits of the sum are 1, 2 or 3: 'L' is 76, 76 + 64
// = 140 and 76 + 128 = 204. The low six bits stay those of the letter.
constexpr uint8_t kVertBaseline = 0, kVertMiddle = 64, kVertTop = 128;

bool OnGuide(double v, float guide) { return std::fabs(v - double(guide)) <= kOnGuideTolerance; }

// In xor mode a second call at the same point removes the mark, so calls must come in pairs with
// unchanged coordinates.
void ToggleGuideMarker(float x, float y) {
  SetDrawColorAndMode(kXorMode, kGuideMarkerColour);
  DrawSquareMark(kGuideMarker, x, y);
  SetRopCopy();
}

}  // namespace

// An object from (10, 5) to (30, 15) at distance 2 gives verticals 8, 20, 32 and horizontals 17,
// 10, 3.
TObjectGuides MakeObjectGuides(const TExtentsPair& object, float distance) {
  const double x0 = object.minCorner.x, y0 = object.minCorner.y;
  const double x1 = object.maxCorner.x, y1 = object.maxCorner.y;
  const double d = distance;
  return TObjectGuides{{float(x0 - d), float((x0 + x1) / 2), float(x1 + d)},
                       {float(y1 + d), float((y0 + y1) / 2), float(y0 - d)}};
}

uint8_t AlignmentAtGuides(const TObjectGuides& g, double x, double y) {
  uint8_t horizontal = kHorLeftCode;
  // The first match wins when guides coincide, as for an object without width at distance 0. With
  // verticals 8, 20, 32 and horizontals 17, 10, 3, the point (8, 10) gives 'R' + 64 = 146.
  if (OnGuide(x, g.vertical[0])) horizontal = kHorRightCode;
  else if (OnGuide(x, g.vertical[1])) horizontal = kHorCentreCode;
  uint8_t vertical = kVertBaseline;
  if (OnGuide(y, g.horizontal[0])) vertical = kVertBaseline;
  else if (OnGuide(y, g.horizontal[1])) vertical = kVertMiddle;
  else if (OnGuide(y, g.horizontal[2])) vertical = kVertTop;
  return uint8_t(horizontal + vertical);
}

bool StoreObjectGuides(TGuideLineBlock& block, const TObjectGuides& guides) {
  block.shown = 1;
  block.catching = 1;
  for (float v : guides.vertical)
    if (!AddGuideLine(block, true, v)) return false;
  for (float h : guides.horizontal)
    if (!AddGuideLine(block, false, h)) return false;
  return true;
}

bool PickPointOnGuides(float& x, float& y) {
  ShowInputPrompt(GetMessageText(kMsgPickPointOnGuides, -39));
  WaitForMouseRelease();
  ClearKeyBuffer();
  std::string typed;
  bool shown = false;
  float mx = 0, my = 0;
  bool taken = false;
  for (;;) {
    if (CloseRequested) break;
    EditPromptAndSnapCursor(typed);
    // The old mark is removed at the stored point before the new one is drawn; mx and my therefore
    // always tell where the visible mark is.
    if (!shown || mx != CursorPoint.x || my != CursorPoint.y) {
      if (shown) ToggleGuideMarker(mx, my);
      mx = CursorPoint.x;
      my = CursorPoint.y;
      ToggleGuideMarker(mx, my);
      shown = true;
    }
    if (ButtonResult == 4) break;
    if (ButtonResult == 2) {
      TCoordinateList list;
      int count = 0;
      if (!typed.empty()) ParseCoordinateList(typed, list, 2, count);
      // Anything typed that does not give exactly two coordinates is ignored, and the marked
      // cursor point is used.
      x = count == 2 ? list.points[0].x : mx;
      y = count == 2 ? list.points[0].y : my;
      taken = std::isfinite(x) && std::isfinite(y);
      break;
    }
  }
  if (shown) ToggleGuideMarker(mx, my);
  // The click is used up here: the editor must not take it as a pick.
  WaitForMouseRelease();
  PromptActive = 0;
  DrawPanelBackground();
  return taken;
}

bool PlaceTextAtObjectGuides(TTextParams& params) {
  ReloadTextJobHead();
  float distance = TextJobHead.objectDistance;
  if (!std::isfinite(distance) || distance < 0 || distance > kDistanceMax) distance = 0;
  uint8_t exitCode = 0;
  AskSpinValue(GetMessageText(kMsgObjectDistance, -39), kDistanceSpinRow, distance, 0.0f, kDistanceMax, kDistanceStep,
               exitCode);
  if (exitCode != 2) return false;
  TextJobHead.objectDistance = distance;
  TExtentsPair object{};
  if (!PickObjectExtent(object, true)) return false;

  // From here on no path returns before the saved block is written back; the earlier returns come
  // before the block is touched.
  TGuideLineBlock saved;
  ReadGuideLineBlock(saved);
  TGuideLineBlock block = saved;
  const TObjectGuides guides = MakeObjectGuides(object, distance);
  bool moved = false;
  if (!StoreObjectGuides(block, guides)) {
    ShowMessageNumber(kMsgGuideListFull);
  } else {
    WriteGuideLineBlock(block);
    UpdateGuideSnapFlag(block);
    DrawGuideLines(reinterpret_cast<const uint8_t*>(&block), 0);
    float x = 0, y = 0;
    if (PickPointOnGuides(x, y)) {
      // The snapshot has to come before the line and the head in the file are changed.
      TakeUndoSnapshot(kUndoTextJob);
      params.x = x;
      params.y = y;
      // Text on a circle keeps its alignment. The chosen distance reaches the file here too, with
      // the head, and so only when a point was taken.
      if (params.radius == 0) params.alignment = AlignmentAtGuides(guides, x, y);
      WriteTextJobHead(TextJobHead, TextJobHead.lineCount);
      moved = true;
    }
  }
  // The guides of the command go; block 1 is as it was.
  WriteGuideLineBlock(saved);
  UpdateGuideSnapFlag(saved);
  return moved;
}
