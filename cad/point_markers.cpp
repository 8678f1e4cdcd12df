// Numbered point markers and moving a point with its marker.
#include "cad/point_markers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cad/catch_modes.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// Draws numbered flags for reference points and lets the user move one of them with the cursor.
// Drawing a marker first saves the screen block beneath it in a table entry, and erasing puts that
// block back, so an entry must be restored before its marker is drawn elsewhere.
// EditPointWithMarker repeats this restore-and-draw pair as the cursor moves, then turns the
// ending button into a new point or keeps the old one. EditPoint wraps it for a 13-byte record and
// refreshes the graphic area afterwards.
TPointMarkerEntry* PointMarkerTable = nullptr;

namespace {

constexpr int16_t kMsgGivePoint = 32;
constexpr int kMarkerMoving = 14;  // yellow while it follows the cursor
constexpr int kMarkerFixed = 12;   // red once fixed
constexpr int kUnknownHeightColour = 14;

void EnsureTable() {
  if (PointMarkerTable == nullptr) PointMarkerTable = new TPointMarkerEntry[kPointMarkerEntries];
}

bool InWorldWindow(const TPointRecord& p) {
  return p.x >= WorldXMin && p.x <= WorldXMax && p.y >= WorldYMin && p.y <= WorldYMax;
}

// An index beyond the table is pulled to the nearest entry, so 7 would use entry 3.
int EntryIndex(int i) { return std::clamp(i, 0, kPointMarkerEntries - 1); }

}  // namespace

void FreePointMarkerTable() {
  delete[] PointMarkerTable;
  PointMarkerTable = nullptr;
}

void SavePointMarkerBackground(const TPointRecord& point, int i) {
  EnsureTable();
  TPointMarkerEntry& e = PointMarkerTable[EntryIndex(i)];
  if (!InWorldWindow(point)) {
    e = TPointMarkerEntry{};
    return;
  }
  // The mouse cursor is erased first, or its pixels would be saved with the block and reappear
  // when the block is put back.
  if (CursorShown) EraseMouseCursor();
  int32_t sx, sy;
  WorldToScreenLong(point.x, point.y, sx, sy);
  const TLayoutRect& g = DrawingArea;
  // The block is cut to the drawing area, and -1 marks a direction in which it misses the area.
  // With an area from 0 to 800 and sx = 5, x1 becomes 0 instead of -5 and x2 is 45.
  int32_t x1 = std::max<int32_t>(sx - 10, g.x1);
  if (x1 > g.x2) x1 = -1;
  int32_t y1 = std::max<int32_t>(sy - 10, g.y1);
  if (y1 > g.y2) y1 = -1;
  int32_t x2 = sx + 40;
  if (x2 < g.x1) x1 = -1;
  x2 = std::min<int32_t>(x2, g.x2);
  int32_t y2 = sy + 10;
  if (y2 < g.y1) y1 = -1;
  y2 = std::min<int32_t>(y2, g.y2);
  e = TPointMarkerEntry{};
  // The entry was reset just above, so leaving here keeps it free and a later restore skips it.
  if (x1 < 0 || y1 < 0 || x1 >= x2 || y1 >= y2) return;
  e.x1 = int16_t(x1), e.y1 = int16_t(y1), e.x2 = int16_t(x2), e.y2 = int16_t(y2);
  SaveScreenRectBitmap(x1, y1, x2, y2, e.saved);
}

void RestorePointMarkerBackground(int i) {
  if (PointMarkerTable == nullptr) return;
  if (CursorShown) EraseMouseCursor();
  TPointMarkerEntry& e = PointMarkerTable[EntryIndex(i)];
  if (e.x1 >= 0 && e.y1 >= 0 && e.x1 < e.x2 && e.y1 < e.y2 && e.saved != 0) RestoreScreenRectBitmap(e.x1, e.y1, e.saved);
  e = TPointMarkerEntry{};
}

void RestoreThreePointMarkers() {
  for (int i = 0; i < 3; ++i) RestorePointMarkerBackground(i);
}

void DrawNumberedPointMarker(const TPointRecord& point, int colour, int i, float z) {
  if (!InWorldWindow(point)) {
    if (i >= 0) {
      EnsureTable();
      PointMarkerTable[EntryIndex(i)] = TPointMarkerEntry{};
    }
    return;
  }
  SavePointMarkerBackground(point, i);
  int32_t sx, sy;
  WorldToScreenLong(point.x, point.y, sx, sy);
  DrawFlagMarker(sx, sy, colour);
  // A negative i gives a bare flag without number or height, although its background still goes
  // into entry 0.
  if (i < 0) return;
  SetPenAndTextRgb(GetColorRef(colour));
  DrawScreenText(sx - 11, sy - 10, std::string(1, char('1' + i)));
  if (z > kPointMarkerNoHeight) {
    std::string t = FormatRealText(0, 3, z);
    DrawScreenText(sx + 2, sy - 10, t);
  } else {
    SetPenAndTextRgb(GetColorRef(kUnknownHeightColour));
    DrawScreenText(sx + 2, sy - 10, "?");
  }
}

void EditPointWithMarker(TPointRecord& point, int i, int16_t catchMode, float z, bool& changed) {
  changed = false;
  const std::string prompt = GetMessageText(kMsgGivePoint, -39);
  RestorePointMarkerBackground(i);
  TPointRecord at = point;
  DrawNumberedPointMarker(at, kMarkerMoving, i, z);
  ShowInputPrompt(prompt);
  ShowTopBarText("x=" + FormatRealText(0, 3, point.x) + " y=" + FormatRealText(0, 3, point.y) +
                 " z=" + FormatRealText(0, 3, z));
  std::string text;
  ButtonResult = 0;
  while (ButtonResult == 0) {
    EditPointPromptLine(text);
    // The marker is redrawn only after a real move with no button down, so it stays put while a
    // click is in progress.
    if ((CursorPoint.x != at.x || CursorPoint.y != at.y) && MouseButtonState == 0 && ButtonResult == 0) {
      RestorePointMarkerBackground(i);
      at = TPointRecord{0, CursorPoint.x, CursorPoint.y};
      DrawNumberedPointMarker(at, kMarkerMoving, i, z);
    }
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  }
  // Kept aside because ButtonResult is read again after the catch-mode menu, where it tells how
  // the menu ended.
  const uint8_t result = ButtonResult;
  RestorePointMarkerBackground(i);
  TPointRecord fixed = point;
  if (result == 1) {
    // Snapped by the catch mode where one is asked for; else the cursor point.
    fixed = TPointRecord{0, CursorPoint.x, CursorPoint.y};
    // If the menu neither catches a point nor leaves two numbers in its text, the plain cursor
    // point set above stands.
    if (catchMode >= -2) {
      std::string caught = prompt;
      RunCatchModeMenu(TPointRecord{0, CursorPoint.x, CursorPoint.y}, caught, catchMode);
      TCoordinateList list{};
      int count = 0;
      if (ButtonResult == 2)
        fixed = TPointRecord{0, CursorPoint.x, CursorPoint.y};  // the point the mode caught
      else if (ParseCoordinateList(caught, list, 0, count) >= 2)
        fixed = TPointRecord{0, CoordinateListValue(list, 1), CoordinateListValue(list, 2)};
    }
    changed = true;
  } else if (result == 2) {
    TCoordinateList list{};
    int count = 0;
    // Exactly two typed numbers win over the marker; empty text or another count takes the place
    // where the marker last stood.
    if (!text.empty() && ParseCoordinateList(text, list, 2, count) == 2)
      fixed = TPointRecord{0, CoordinateListValue(list, 1), CoordinateListValue(list, 2)};
    else
      fixed = TPointRecord{0, at.x, at.y};
    changed = true;
  }
  DrawNumberedPointMarker(fixed, kMarkerFixed, i, z);
  // On cancel only the type is cleared. The coordinates stay, and the marker has been redrawn at
  // the old place in the fixed colour.
  if (changed) point = TPointRecord{kRecLinePoint, fixed.x, fixed.y};
  else point.type = 0;
  DrawPanelBackground();
}

void EditPoint(uint8_t (&record13)[13], int i, int16_t catchMode) {
  TPointRecord p;
  std::memcpy(&p, record13, sizeof p);
  float z;
  // The height is copied out bytewise because byte 9 of the record need not be aligned for a
  // float.
  std::memcpy(&z, record13 + 9, sizeof z);
  bool changed = false;
  TPointRecord edited = p;
  EditPointWithMarker(edited, i, catchMode, z, changed);
  if (changed) std::memcpy(record13, &edited, sizeof edited);
  RestoreGraphicArea();
}
