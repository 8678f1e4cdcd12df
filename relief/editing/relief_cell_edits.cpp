// Hand edits of relief cells and the row height profile.
//
// Sections: rules, file edits, point edit, two points, blocks, row profile.
#include "relief/editing/relief_cell_edits.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kEditReadoutColumn = 1, kEditReadoutRow = 2;
constexpr int kEditCursorArrow = 4;
constexpr int16_t kMsgPointEditTitle = 1321, kMsgPickTwoPoints = 1330, kMsgBlockTitle = 1331,
                  kMsgBlockSize = 2465, kMsgProfileTitle = 1059, kMsgProfileContour = 2714;
// The mouse loops compare with equality, so two buttons held together (2 + 4 = 6) match neither
// left nor right.
constexpr uint8_t kEditButtonLeft = 2, kEditButtonRight = 4, kEditButtonMiddle = 1;
// Pen colour of the row profile.
constexpr int kProfilePen = 12;
// View mode of the relief view.
constexpr uint8_t kEditReliefView = 7;

int16_t ClampToEditCell(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// With the default rounding mode, halves go to the even neighbour: 5.5 and 6.5 both give 6. The
// value must already fit 32 bits.
int32_t RoundEditValue(double v) { return int32_t(std::nearbyint(v)); }

// Half a cell on screen, in pixels.
void EditHalfCell(const TReliefHeader& h, int& hx, int& hy) {
  // A cell less than about a pixel wide on screen gives 0 here, as 0.9 / 2 rounds to 0.
  hx = int(std::nearbyint(h.stepX * ViewScaleX / 2));
  hy = int(std::nearbyint(h.stepY * ViewScaleY / 2));
}

bool RequireReliefForEdit() {
  if (IsReliefFileNonEmpty(CurrentReliefName)) return true;
  ShowMessageNumber(kMsgNoData);
  return false;
}

// The copy routine's result is negated: true from it means the copy failed. Callers stop on false,
// so no cell is changed without an undo copy.
bool EditMakeUndoCopy() { return !CopyFileInBlocksWithProgress(CurrentReliefName, kReliefUndoName); }

}  // namespace

// --- rules -------------------------------------------------------------------------------------

int16_t ApplyPointEditMode(int mode, int16_t cell, int16_t reference, int16_t highest, bool& changed) {
  // A cell without height has nothing to raise or lower, and a picked cell
  // without height gives no amount to raise or lower by.
  if ((cell == kNoHeightCell && mode >= 3) || (reference == kNoHeightCell && (mode == 3 || mode == 4))) {
    changed = false;
    return cell;
  }
  // The sums need 32 bits: 30000 + 10000 would not fit a cell, but as 40000 it can still be held
  // down to the highest cell. Modes 0 to 2 also arrive here with cells without height, so mode 0
  // can give such a cell a height, or take a height away when the reference has none.
  const int32_t v = cell, p = reference, hi = highest;
  int32_t r = v;
  switch (mode) {
    case 0: r = p; break;
    case 1: r = v < p ? p : v; break;
    case 2: r = v > p ? p : v; break;
    case 3: r = std::min(v + p, hi); break;
    case 4: r = std::max(v - p, 0); break;
    // A fifth of the distance to the top: 100 with a highest cell of 1000 becomes 280. Once the
    // distance is under 5 the quotient is 0 and the cell stays, so repeated passes stop up to 4
    // below the top.
    case 5: r = v + (hi - v) / 5; break;
    // 100 becomes 80. A cell between -4 and 4 stays as it is, and a negative one rises toward
    // zero: -100 becomes -80.
    case 6: r = v - v / 5; break;
    default: break;
  }
  const int16_t out = ClampToEditCell(r);
  changed = out != cell;
  return out;
}

// Steps one cell at a time along the longer axis and interpolates the other axis and the height.
// From column 10, row 5, height 100 to column 14, row 7, height 300 there are 4 steps, giving (11,
// 6, 150), (12, 6, 200) and (13, 6, 250); the two picked cells are not in the list.
std::vector<TRampCell> ComputeRampCells(int32_t c1, int32_t r1, int16_t z1, int32_t c2, int32_t r2, int16_t z2) {
  std::vector<TRampCell> cells;
  const double dc = double(c2) - c1, dr = double(r2) - r1;
  const int32_t h = std::abs(dc) > std::abs(dr) ? RoundEditValue(dc) : RoundEditValue(dr);
  // Neighbours, diagonal ones included, and twice the same cell have nothing between them. This
  // must return before the loop: with h = 0 the step would be -1 and t would run away from its end
  // value.
  if (std::abs(h) < 2) {
    cells.push_back({c2, r2, z2});
    return cells;
  }
  // The step has the sign of h, so t meets h exactly in both directions and t / h stays between 0
  // and 1.
  const int32_t s = h > 0 ? 1 : -1;
  for (int32_t t = s; t != h; t += s) {
    const double f = double(t) / h;
    cells.push_back({RoundEditValue(c1 + f * dc), RoundEditValue(r1 + f * dr),
                     ClampToEditCell(RoundEditValue(z1 + f * (double(z2) - z1)))});
  }
  return cells;
}

// The start moves back before the end is worked out, so clipping shortens the block instead of
// shifting it. In a relief 100 cells wide, n = 3 at column 99 gives columns 98 to 99; columns 0
// and 1 both give a block starting at 0.
TCellBlock BlockAtCursor(const TReliefHeader& h, int32_t column, int32_t row, int n) {
  TCellBlock b{};
  b.column = column > 0 ? column - 1 : column;
  b.row = row > 0 ? row - 1 : row;
  b.lastColumn = std::min<int32_t>(b.column + n - 1, h.cellsPerRow - 1);
  b.lastRow = std::min<int32_t>(b.row + n - 1, h.rows - 1);
  return b;
}

int16_t BlockEditResult(int mode, const std::vector<int16_t>& all) {
  std::vector<int16_t> cells;
  for (int16_t v : all)
    if (v != kNoHeightCell) cells.push_back(v);
  // An empty list gives 0, while a list holding just cells without height gives the marker. This
  // also keeps the division by the cell count below from meeting zero.
  if (cells.empty()) return all.empty() ? 0 : kNoHeightCell;
  if (mode == 2) return *std::max_element(cells.begin(), cells.end());
  if (mode == 3) return *std::min_element(cells.begin(), cells.end());
  int64_t sum = 0;
  for (int16_t v : cells) sum += v;
  return ClampToEditCell(int32_t(sum / int64_t(cells.size())));
}

// A size outside 2 to 4 also returns to 2.
int NextBlockSize(int n) { return n >= 4 || n < 2 ? 2 : n + 1; }

// Reads cellsPerRow values from cells, so the caller must supply a whole row. The flag open tells
// whether the next height continues a piece or starts one: heights at 0, 1, 3, 5 and 6 with gaps
// at 2 and 4 give the pieces 0-1 and 5-6, and cell 3 is dropped.
std::vector<TVectorRecord> RowProfileRecords(const TReliefHeader& h, const int16_t* cells) {
  std::vector<TVectorRecord> out;
  out.reserve(h.cellsPerRow);
  // A cell without height has no place on the profile (its marker value
  // lies 32767 cells below every height): the profile breaks there and a
  // lone cell between two breaks draws nothing.
  bool open = false;
  for (int32_t i = 0; i < h.cellsPerRow; ++i) {
    if (cells[i] == kNoHeightCell) {
      // A start record still at the end has had no line point after it, so it is taken back. While
      // open is true the list cannot be empty.
      if (open && out.back().type == kRecContourStart) out.pop_back();
      open = false;
      continue;
    }
    out.push_back({uint8_t(open ? kRecLinePoint : kRecContourStart), float(h.originX + double(i) * h.stepX),
                   float(h.originY + double(cells[i]) * h.zUnit), 0.0f});
    open = true;
  }
  // The same for a lone cell at the end of the row, where no gap follows to remove it.
  if (open && out.back().type == kRecContourStart) out.pop_back();
  return out;
}

// Moves to the end of the file before writing, so records already there stay in front. An empty
// list writes nothing and still succeeds if the file can be opened and closed.
bool AppendVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  static_assert(sizeof(TVectorRecord) == 13);
  plat::TPasFile f{};
  plat::Assign(f, name);
  int64_t found = 0;
  plat::RewriteKeeping(f, sizeof(TVectorRecord), &found);
  if (plat::IoResult() != 0) return false;
  plat::Seek(f, plat::FileSize(f));
  bool ok = plat::IoResult() == 0;
  // Blocks of 5000 records, as the shared vector buffer holds.
  constexpr size_t kBlock = 5000;
  for (size_t i = 0; ok && i < records.size(); i += kBlock) {
    const uint32_t n = uint32_t(std::min(kBlock, records.size() - i));
    uint32_t done = 0;
    plat::BlockWrite(f, records.data() + i, n, &done);
    // A short write counts as a failure even without an I/O error. The loop then stops, but blocks
    // already written stay in the file.
    ok = plat::IoResult() == 0 && done == n;
  }
  // Closed after a failed write too; an error on closing also makes the result false.
  plat::Close(f);
  return plat::IoResult() == 0 && ok;
}

// --- file edits --------------------------------------------------------------------------------

bool WriteReliefRampCells(const std::string& name, int32_t c1, int32_t r1, int16_t z1, int32_t c2, int32_t r2,
                          int16_t z2) {
  // A ramp from or to a cell without height would run from its marker
  // value, 32767 cells below every height: nothing is laid.
  if (z1 == kNoHeightCell || z2 == kNoHeightCell) return false;
  TReliefCellFile f;
  if (!f.Open(name, true)) return false;
  bool ok = true;
  int hx = 0, hy = 0;
  EditHalfCell(f.h, hx, hy);
  for (const TRampCell& c : ComputeRampCells(c1, r1, z1, c2, r2, z2)) {
    if (!f.WriteCell(c.column, c.row, c.value)) {
      // A cell that cannot be written makes the result false but does not end the ramp; the
      // remaining cells are still written and painted.
      ok = false;
      continue;
    }
    FillReliefCellBox(f.h, c.column, c.row, ReliefCellColour(f.h, c.value), hx, hy, hx, hy);
  }
  return ok;
}

// Reads the whole block before writing, because the result depends on every cell in it. Both
// passes run row by row in the same order, so the index k finds the value read for each cell.
bool EditReliefBlockInFile(const std::string& name, const TCellBlock& b, int mode, int16_t& result, bool paint) {
  TReliefCellFile f;
  if (!f.Open(name, true)) return false;
  std::vector<int16_t> cells;
  bool read = false;
  for (int32_t r = b.row; r <= b.lastRow; ++r)
    for (int32_t c = b.column; c <= b.lastColumn; ++c) {
      int16_t v = 0;
      const bool got = f.ReadCell(c, r, v);
      read = read || got;
      cells.push_back(got ? v : kNoHeightCell);  // a cell not read is not written
    }
  // When no cell could be read, result keeps the caller's value. If cells were read but none has a
  // height, result becomes the marker, nothing is written and the return is true.
  if (!read) return false;
  result = BlockEditResult(mode, cells);
  // Cells without height stay so: the result is written over the others,
  // and only a cell written shows it.
  int hx = 0, hy = 0;
  if (paint) EditHalfCell(f.h, hx, hy);
  const int colour = ReliefCellColour(f.h, result);
  bool ok = true;
  size_t k = 0;
  for (int32_t r = b.row; r <= b.lastRow; ++r)
    for (int32_t c = b.column; c <= b.lastColumn; ++c, ++k) {
      if (cells[k] == kNoHeightCell) continue;
      if (!f.WriteCell(c, r, result)) {
        ok = false;
        continue;
      }
      if (paint) FillReliefCellBox(f.h, c, r, colour, hx, hy, hx, hy);
    }
  return ok;
}

// Opens the relief for reading, and the contour file is touched only after the row has been read
// in full.
bool AppendRowProfileContour(const std::string& reliefName, int32_t row) {
  TReliefCellFile f;
  if (!f.Open(reliefName, false)) return false;
  std::vector<int16_t> cells(f.h.cellsPerRow);
  if (!f.ReadRow(row, cells.data())) return false;
  return AppendVectorRecords(kFreeContourName, RowProfileRecords(f.h, cells.data()));
}

// --- point edit ---------------------------------------------------------------------------------

void EditReliefPoints(int mode) {
  int32_t reference = 0, referenceColour = 0;
  const bool withOrigin = ReliefZeroFlag != 0;
  if (!PickReliefCell(reference, referenceColour, withOrigin)) return;
  BeepSignal();
  // Without this wait the click that picked the reference could already edit the first cell under
  // the cursor.
  WaitForMouseRelease();
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, true)) return;
  const TReliefHeader& h = f.h;
  int hx = 0, hy = 0;
  EditHalfCell(h, hx, hy);
  TCursorCellWatch watch;
  while (WaitForCursorCellChange(h, watch, kEditButtonRight)) {
    const int32_t column = watch.column, row = watch.row;
    const uint8_t buttons = watch.buttons;
    int16_t v = 0;
    if (!f.ReadCell(column, row, v)) continue;
    // Without the left button alone, passing over a cell just shows its value.
    if (buttons != kEditButtonLeft) {
      ShowReliefCellReadout(h, kEditReadoutColumn, kEditReadoutRow, v, column, row, ReliefCellColour(h, v), withOrigin);
      continue;
    }
    bool changed = false;
    const int16_t now = ApplyPointEditMode(mode, v, ClampToEditCell(reference), h.highestCell, changed);
    // Only a changed value goes to the file, but the readout, the painted box and the beep follow
    // in either case.
    if (changed) f.WriteCell(column, row, now);
    const int colour = mode <= 2 ? int(referenceColour) : ReliefCellColour(h, now);
    ShowReliefCellReadout(h, kEditReadoutColumn, kEditReadoutRow, now, column, row, colour, withOrigin);
    FillReliefCellBox(h, column, row, colour, hx, hy, hx, hy);
    BeepSignal();
  }
  f.Close();
  WaitForMouseRelease();
}

void ShowReliefPointEditMenu() {
  if (!RequireReliefForEdit()) return;
  EraseMouseCursor();
  CursorMode = kEditCursorArrow;
  // Made once before the menu loop, so undo takes back all point edits since the menu opened, not
  // just the last one.
  if (!EditMakeUndoCopy()) return;
  for (;;) {
    TPopupList list;
    OpenReliefMenuAtMouse(list, kMsgPointEditTitle);
    for (int i = 0; i < 8; ++i) list.captions[i] = GetMessageLine(int16_t(1322 + i));
    ShowPopupMenu(list);
    if (list.result < 1 || list.result > 8 || CloseRequested) break;
    if (list.result == 1) {
      int32_t value = 0, colour = 0;
      PickReliefCell(value, colour, ReliefZeroFlag != 0);
      WaitForMouseRelease();
    } else {
      // Entries 2 to 8 are modes 0 to 6: entry 5 raises by the picked amount, mode 3. Entry 1 only
      // looks at a cell and drops the value.
      EditReliefPoints(list.result - 2);
    }
  }
  DrawPanelBackground();
}

// --- two points ----------------------------------------------------------------------------------

void EditReliefBetweenTwoPoints() {
  if (!RequireReliefForEdit()) return;
  const bool withOrigin = ReliefZeroFlag != 0;
  const std::string pick = GetMessageLine(kMsgPickTwoPoints);
  float x1 = 0, y1 = 0;
  int32_t c1 = 0, r1 = 0, z1 = 0, colour = 0;
  WaitForMouseRelease();
  if (TrackReliefCursor("1. " + pick, x1, y1, false, withOrigin, c1, r1, z1, colour)) {
    // Keeps the first click from also counting as the second pick.
    WaitForMouseRelease();
    float x2 = x1, y2 = y1;
    int32_t c2 = 0, r2 = 0, z2 = 0;
    if (TrackReliefCursor("2. " + pick, x2, y2, true, withOrigin, c2, r2, z2, colour) && c1 >= 0 && c2 >= 0) {
      // Tested before the undo copy is made, so an abandoned or refused ramp leaves the previous
      // undo copy in place.
      if (z1 == kNoHeightCell || z2 == kNoHeightCell) {
        ShowErrorText(GetMessageLine(kMsgRampWithoutHeight));
      } else if (EditMakeUndoCopy() &&
                 WriteReliefRampCells(CurrentReliefName, c1, r1, ClampToEditCell(z1), c2, r2, ClampToEditCell(z2))) {
        BeepSignal();
      }
    }
    WaitForMouseRelease();
  }
  DrawPanelBackground();
}

// --- blocks ----------------------------------------------------------------------------------------

void ChooseBlockEditMode(int& mode, int& size) {
  // Stepping the size opens the menu again with the new number in its caption. Leaving without a
  // choice keeps mode as it was, but size steps already taken remain.
  for (;;) {
    WaitForMouseRelease();
    TPopupList list;
    OpenReliefMenuAtMouse(list, kMsgBlockTitle);
    list.captions[0] = GetMessageLine(1332);
    list.names[0] = "4PktMitte";
    list.captions[1] = GetMessageLine(1333);
    list.names[1] = "4PktMax";
    list.captions[2] = GetMessageLine(1334);
    list.names[2] = "4PktMin";
    list.captions[3] = GetMessageLine(kMsgBlockSize) + " " + FormatIntegerText(int16_t(size), 1);
    list.names[3] = "MinMaxLen";
    ShowPopupMenu(list);
    if (list.result >= 1 && list.result <= 3) {
      mode = list.result;
      return;
    }
    if (list.result != 4 || CloseRequested) return;
    size = NextBlockSize(size);
  }
}

void EditReliefBlocks(int mode, int size) {
  if (!EditMakeUndoCopy()) return;
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, true)) return;
  // A copy of the header, because the file is closed here and each block edit opens it again by
  // name.
  const TReliefHeader h = f.h;
  f.Close();
  EraseMouseCursor();
  DrawPanelBackground();
  CursorMode = kEditCursorArrow;
  int hx = 0, hy = 0;
  EditHalfCell(h, hx, hy);
  // Drawing the same frame a second time removes it, so each frame drawn must be drawn once more
  // before the block changes. The reach runs from the middle of the first cell to the far edge of
  // the last: 3 cells with a half cell of 4 pixels give 5 x 4 = 20.
  const auto frame = [&](const TCellBlock& b) {
    const int n = int(std::max(b.lastColumn - b.column, b.lastRow - b.row)) + 1;
    DrawReliefCellFrame(h, b.column, b.row, hx, hy, (2 * n - 1) * hx, (2 * n - 1) * hy);
  };
  bool framed = false;
  TCellBlock shown{};
  uint8_t lastButtons = 255;
  for (;;) {
    int32_t column = -1, row = -1;
    MapCursorToReliefCell(h.rows, h.cellsPerRow, column, h.originX, h.originY, h.stepX, h.stepY, row);
    const uint8_t buttons = GetMouseButtonState();
    if (buttons == kEditButtonRight || ButtonResult == kEditButtonRight || CloseRequested) break;
    if (column < 0) continue;
    const TCellBlock b = BlockAtCursor(h, column, row, size);
    // A block is handled once per position and button state. Holding the left button still edits
    // it once; moving on edits each new block, which may overlap cells just written.
    if (framed && b.column == shown.column && b.row == shown.row && buttons == lastButtons) continue;
    // The old frame has to go before cells are painted, or removing it later would leave marks on
    // the new colours.
    if (framed) frame(shown);
    shown = b;
    lastButtons = buttons;
    int16_t value = 0;
    if (buttons == kEditButtonLeft) {
      // The block's cells without height are neither written nor painted.
      if (EditReliefBlockInFile(CurrentReliefName, b, mode, value, true)) {
        ShowReliefCellReadout(h, kEditReadoutColumn, kEditReadoutRow, value, b.column, b.row,
                              ReliefCellColour(h, value), ReliefZeroFlag != 0);
        BeepSignal();
      }
    } else {
      TReliefCellFile r;
      if (r.Open(CurrentReliefName, false) && r.ReadCell(b.column, b.row, value))
        ShowReliefCellReadout(h, kEditReadoutColumn, kEditReadoutRow, value, b.column, b.row,
                              ReliefCellColour(h, value), ReliefZeroFlag != 0);
    }
    frame(shown);
    framed = true;
    if (buttons == kEditButtonMiddle) {
      // The frame is taken away while the menu is up and drawn again for the block in its new
      // size.
      frame(shown);
      ChooseBlockEditMode(mode, size);
      shown = BlockAtCursor(h, column, row, size);
      frame(shown);
    }
  }
  if (framed) frame(shown);
  WaitForMouseRelease();
}

void ShowReliefFourPointMenu() {
  if (!RequireReliefForEdit()) return;
  int mode = 0, size = 2;
  ChooseBlockEditMode(mode, size);
  // Mode is still 0 when the menu was left without a choice, and then no undo copy is made.
  if (mode >= 1 && mode <= 3) EditReliefBlocks(mode, size);
}

// --- row profile -----------------------------------------------------------------------------------

namespace {

bool OfferRowProfileContour(int32_t row) {
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgProfileTitle);
  list.captions[0] = GetMessageLine(kMsgProfileContour);
  list.names[0] = "RelHoehenLin";
  ShowPopupMenu(list);
  return list.result == 1 && AppendRowProfileContour(CurrentReliefName, row);
}

}  // namespace

void ShowReliefRowProfile() {
  if (!RequireReliefForEdit()) return;
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, false)) return;
  const TReliefHeader h = f.h;
  // The screen columns over the relief and the cell under each.
  std::vector<int32_t> columnOf;
  int startX = -1;
  for (int x = DrawingArea.x1; x <= DrawingArea.x2 && ViewScaleX > 0; ++x) {
    // From pixel to world to cell: 23 pixels into the area at 2 pixels per mm is 11.5 mm, and with
    // both origins 0 and a step of 5 mm that is 2.3, so cell 2.
    const double wx = WorldXMin + (x - DrawingArea.x1) / double(ViewScaleX);
    const double c = (wx - h.originX) / h.stepX;
    if (c < -0.5 || c > h.cellsPerRow - 0.5) continue;
    if (startX < 0) startX = x;
    // The edge values need the clamp: with 100 cells, 99.5 passes the test above but rounds to
    // 100.
    columnOf.push_back(std::clamp<int32_t>(int32_t(std::nearbyint(c)), 0, h.cellsPerRow - 1));
  }
  const int width = int(columnOf.size()) - 1;
  // Equal lowest and highest cells would make the scale below divide by zero. All these tests come
  // before the panel opens, so returning here leaves nothing to close.
  if (h.cellsPerRow < 2 || h.rows < 2 || h.lowestCell >= h.highestCell || width <= 0 || DrawingArea.y1 < 4) return;
  TPopupFrame panel{};
  panel.left = int16_t(startX);
  panel.right = int16_t(startX + width);
  panel.top = 1;
  panel.lines = int16_t(std::max(1, DrawingArea.y1 / 16));
  OpenPopupFrame(panel);
  const int baseline = DrawingArea.y1 - 1;
  // The range of heights fills the panel: with y1 = 103 and cells from 0 to 500 the scale is 0.2,
  // so cell 250 lies 50 pixels above the baseline at 102, at y = 52.
  const double scale = double(DrawingArea.y1 - 3) / (double(h.highestCell) - h.lowestCell);
  std::vector<int16_t> cells(h.cellsPerRow);
  WaitForMouseRelease();
  int32_t shownRow = -1;
  uint8_t buttons = 0;
  for (;;) {
    int32_t column = -1, row = -1;
    MapCursorToReliefCell(h.rows, h.cellsPerRow, column, h.originX, h.originY, h.stepX, h.stepY, row);
    buttons = ButtonResult != 0 ? ButtonResult : GetMouseButtonState();
    if (buttons != 0 || CloseRequested) break;
    // Redraws only on reaching another row, as the profile does not depend on the column.
    if (column < 0 || row == shownRow || !f.ReadRow(row, cells.data())) continue;
    shownRow = row;
    EraseMouseCursor();
    SetRopCopy();
    SetFillBrush(0, 7);
    SetPenColor(7);
    FillScreenRect(startX, 0, startX + width, baseline);
    DrawBevelFrame(startX, 0, startX + width, baseline);
    SetPenColor(kProfilePen);
    for (int k = 0; k <= width; ++k) {
      const int y = baseline - int(std::nearbyint((double(cells[size_t(columnOf[size_t(k)])]) - h.lowestCell) * scale));
      // A cell without height would fall far below the panel and is held at the baseline.
      if (k == 0) MoveToScreenPoint(startX, std::clamp(y, 0, baseline));
      else LineToScreenPoint(startX + k, std::clamp(y, 0, baseline));
    }
  }
  f.Close();
  bool appended = false;
  // The middle button alone offers the contour, and only once a row has been drawn. The relief was
  // closed just before, since appending opens it again by name.
  if (buttons == kEditButtonMiddle && shownRow >= 0) appended = OfferRowProfileContour(shownRow);
  ClosePopupFrame(panel);
  WaitForMouseRelease();
  if (appended) RedrawFileView("", kEditReliefView);
}
