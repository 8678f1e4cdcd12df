/*
 * Lets the user pick a text line's options from popup lists or a 3 x 3 grid, and looks up the
 * message text that names an option code. The list choosers fill a popup, run it and turn its
 * 1-based result into a letter or code; any other result leaves the caller's value alone. The grid
 * runs its own mouse and key loop, changes the caller's code on each click and puts the entry
 * value back on cancel. Its cell numbers and alignment codes are converted by a pair of functions
 * that must agree with one code table.
 */
#include "text/text_option_pickers.h"

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr uint8_t kMarkedEntry = 113;

struct TCodeCaption {
  uint8_t code;
  int16_t message;
};
// Option letters and alignment codes share one lookup, so no value may appear twice: 76, 90 and 82
// are also the characters 'L', 'Z' and 'R', which are therefore taken.
constexpr TCodeCaption kCodeCaptions[] = {
    {'G', 354}, {'K', 355}, {'P', 356}, {'N', 357}, {'T', 735}, {76, 351}, {90, 352},
    {82, 353},  {140, 647}, {154, 648}, {146, 649}, {204, 650}, {218, 651}, {210, 652},
};

// Grid cells 3 .. 11, row by row from the top left.
constexpr uint8_t kGridCodes[9] = {204, 218, 210, 140, 154, 146, 76, 90, 82};

constexpr int kGridWidth = 160, kGridHeight = 106;
constexpr int kGridColour = 274, kGridHighlight = 12;

std::string FullMessageText(int16_t n) { return GetMessageText(n, 39); }

void DrawGridCell(const TBox& box, int colour) {
  SetDrawColorAndMode(plat::kRopCopy, colour);
  SetFillBrush(0, colour);
  FillScreenRect(box.x1, box.y1, box.x2, box.y2);
}

}  // namespace

std::string GetTextCodeCaption(uint8_t code) {
  for (const TCodeCaption& c : kCodeCaptions)
    if (c.code == code) return FullMessageText(c.message);
  return "";
}

bool BoolButtEin(uint8_t option, const std::string& title, uint8_t& value) {
  if (option == 0) {
    ShowTitledMessage("Fehler: TZeile.BoolButtEin: Op = 0");
    return false;
  }
  // Unlike option 0, an option above 3 is refused without a message.
  if (option > 3) return false;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = title.substr(0, kPopupCaptionMax);
  if (option == kPickDirection) {
    const TPopupEntry entries[] = {{356, "TestGK"}, {357, "TestGKNeg"}};
    SetPopupEntries(list, entries);
  } else if (option == kPickCapitals) {
    const TPopupEntry entries[] = {{354, "TeStGr"}, {355, "TeStGK"}};
    SetPopupEntries(list, entries);
  } else {
    const TPopupEntry entries[] = {{653, ""}, {654, ""}, {655, ""}};
    SetPopupEntries(list, entries);
  }
  ShowPopupMenu(list);
  // The result counts entries from 1, so the order of the entries above must match the letters
  // here: message 356 stands first and gives 'P'.
  const int r = list.result;
  if (option == kPickDirection && (r == 1 || r == 2)) value = r == 1 ? 'P' : 'N';
  else if (option == kPickCapitals && (r == 1 || r == 2)) value = r == 1 ? 'G' : 'K';
  else if (option == kPickHorizontal && r >= 1 && r <= 3) {
    static const uint8_t kLow[3] = {12, 26, 18};
    // Only the low six bits are replaced: 210 (192 + 18) with the first entry picked becomes 192 +
    // 12 = 204.
    value = uint8_t((value & 0xC0) | kLow[r - 1]);
  } else {
    return false;
  }
  return true;
}

void ChooseTextKind(TTextParams& params) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(MaxX + 1);
  list.y = int16_t(MouseY - 32);
  list.title = "Textfeld";
  list.captions[0] = "Verzerrung";
  list.captions[1] = "Breite";
  list.captions[2] = "Textfeld";
  list.names[0] = "TextVerzerr";
  list.names[1] = "TextBreite";
  list.names[2] = "GRAFTEXT";
  static const uint8_t kKinds[3] = {'V', 'B', 'T'};
  // A kind that is none of the three letters leaves every entry unmarked.
  for (int i = 0; i < 3; ++i)
    if (params.kind == kKinds[i]) list.states[i] = kMarkedEntry;
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 3) params.kind = kKinds[list.result - 1];
}

uint8_t AlignmentOfGridCell(int cell) { return cell >= 3 && cell <= 11 ? kGridCodes[cell - 3] : 0; }

// The low six bits choose the column, the top two the row: 154 is 2 * 64 + 26, so row 1, column 1,
// cell 7. Unknown bits fall back to the middle column and bottom row, so the result stays within 3
// .. 11 and can index the boxes.
int GridCellOfAlignment(uint8_t code) {
  const int low = code & 0x3F;
  const int column = low == 12 ? 0 : low == 18 ? 2 : 1;
  const int top = code >> 6;
  const int row = top == 1 ? 2 : top == 2 ? 1 : top == 3 ? 0 : 2;
  return 3 + row * 3 + column;
}

void RunAlignmentGrid(const std::string& title, uint8_t& code, int x, int y) {
  // The panel's right edge is its last column: at most the window's last.
  if (x + kGridWidth > MaxX) x = MaxX - kGridWidth;
  // With a height of 106, this keeps the panel's top at least 6 pixels below the drawing area's
  // upper edge.
  if (y - 112 < DrawingArea.y1) y = DrawingArea.y1 + 112;
  TPopupFrame frame{};
  frame.left = int16_t(x);
  frame.right = int16_t(x + kGridWidth);
  frame.top = int16_t(y - kGridHeight);
  frame.bottom = int16_t(y);
  frame.lines = 7;
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(frame);
  // Boxes 0 and 1 are cancel and OK, boxes 2 .. 10 the cells; a hit is the index plus 1, which
  // makes it equal to the cell number.
  TBox boxes[11] = {};
  DrawDialogFrameWithButtons(frame, title, false, boxes[0], boxes[1]);
  const int top = frame.top;
  SetDrawColorAndMode(plat::kRopCopy, kGridColour);
  DrawFrameRect(x + 15, top + 32, x + 141, top + 94);
  const int columns[3] = {x + 15, x + 78, x + 141}, rows[3] = {top + 32, top + 63, top + 94};
  for (int i = 0; i < 9; ++i) {
    TBox& b = boxes[2 + i];
    b.flag = 1;
    b.x1 = int16_t(columns[i % 3] - 5);
    b.x2 = int16_t(columns[i % 3] + 5);
    b.y1 = int16_t(rows[i / 3] - 5);
    b.y2 = int16_t(rows[i / 3] + 5);
    DrawGridCell(b, kGridColour);
  }
  // Clicks overwrite the code at once, so cancel and Esc need this copy.
  const uint8_t entry = code;
  int marked = GridCellOfAlignment(code);
  DrawGridCell(boxes[marked - 1], kGridHighlight);
  for (;;) {
    if (CloseRequested) break;
    WaitForWindowMessage();
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    DrawMouseCursor(mx, my);
    if (MouseButtonState == 4) break;
    if (MouseButtonState == 2) {
      int hit = 0;
      for (int i = 0; i < 11 && hit == 0; ++i)
        if (boxes[i].flag == 1 && IsMouseInBox(boxes[i])) hit = i + 1;
      // The hit is taken before waiting, so the press position counts and one press acts once.
      WaitForMouseRelease();
      if (hit == 1) {
        code = entry;
        break;
      }
      if (hit == 2) break;
      if (hit >= 3 && hit != marked) {
        DrawGridCell(boxes[marked - 1], kGridColour);
        marked = hit;
        DrawGridCell(boxes[marked - 1], kGridHighlight);
        code = AlignmentOfGridCell(hit);
      }
    } else if (PollKeyPressed()) {
      const uint8_t key = ReadNextKey();
      // A zero announces a second key byte, which is read and dropped so that it can't pass for
      // Enter or Esc.
      if (key == 0) {
        ReadNextKey();
      } else if (key == 13) {
        break;
      } else if (key == 27) {
        code = entry;
        break;
      }
    }
  }
  if (CursorShown) EraseMouseCursor();
  ClosePopupFrame(frame);
  WaitForMouseRelease();
}

void ChooseTextAlignment(const std::string& title, uint8_t& code) {
  // The x lies beyond the window on purpose: the grid's clamp moves it to MaxX - 160.
  RunAlignmentGrid(title, code, MaxX + 1, StatusRowTop() - 106);
}
