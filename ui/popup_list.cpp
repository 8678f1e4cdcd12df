/*
 * Lays out, draws and runs a popup list with optional title, side picture and help lines, and
 * leaves the choice in list.result. RunPopupMenu has LayOutPopupList fix the panel, saves the
 * screen beneath, derives the click boxes with PlaceBoxes, paints with DrawPanel and then polls
 * mouse and keys until something ends the run. TRun carries the state between these steps, and its
 * boxes must be rebuilt whenever the layout moves. Entries count from 1 in boxes and results but
 * from 0 in captions, names and states. A list is set up with InitPopupList before it is filled.
 */
#include "ui/popup_list.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "ui/buttons_controls.h"
#include "frame/main_window.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "platform/files.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

void InitPopupList(TPopupList& list) {
  list.x = 0;
  list.y = 0;
  list.title.clear();
  for (int i = 0; i < kPopupEntries; ++i) {
    list.captions[i].clear();
    list.names[i].clear();
    list.states[i] = 1;
  }
  // RunPopupMenu reads result on entry as the preset choice for Enter; -1 means there is none.
  list.result = -1;
  list.leaveOnPagingKeys = 0;
  list.keyboardChoice = 0;
  // Bit 0 lets a press with button value 2 beside the entries drag the panel.
  list.dragFlags = 1;
  list.panelStyle = 8;
  list.pictureName.clear();
  list.pictureWidth = 0;
  list.pictureHeight = 0;
  list.helpLines = nullptr;
}

// Rows of 21 pixels and font 2; in mode 0 the panel can be dragged and is drawn again after a
// repaint.
void ShowPopupMenu(TPopupList& list) { RunPopupMenu(list, 21, 0, 2); }

void PlaceAtPopupColumn(TPopupList& list) {
  list.x = 0;
  // Only the width is wanted here, so captions and title must be set before. Row height and font
  // have to match those of ShowPopupMenu, or the panel would miss the right edge of the drawing
  // area.
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  list.x = int16_t(std::max(0, DrawingArea.x2 - (layout.right - layout.left)));
}

void SetPopupItemStates(TPopupList& list, uint8_t state) {
  for (uint8_t& s : list.states) s = state;
}

// Entries beyond the given ones keep what they held, so a reused list needs InitPopupList first.
void SetPopupEntries(TPopupList& list, std::span<const TPopupEntry> entries) {
  assert(entries.size() <= size_t(kPopupEntries));
  for (size_t i = 0; i < entries.size(); ++i) {
    list.captions[i] = GetMessageText(entries[i].caption, -39);
    list.names[i] = entries[i].key;
  }
}

// --- colours ------------------------------------------------------------------------------

int16_t PopupTextColorCode(uint8_t state, uint16_t panelStyle) {
  // The low four bits of the state choose the text, the high four the ground: 0x23 gives text 272
  // on ground 27. A low part of 0 gives the text the same code as the plain ground.
  switch (state & 0x0F) {
    case 0: return panelStyle == 5 ? 509 : 260;
    case 1: return 274;
    case 2: return 1;
    case 3: return 272;  // greyed out: the fixed dark grey, readable on every ground
    case 4: return 12;
    case 5: return 13;
    case 6: return 3;
    case 7: return 8;
    default: return 260;
  }
}

int16_t PopupBackgroundCode(uint8_t state, uint16_t panelStyle) {
  switch (state & 0xF0) {
    case 0x00:
    case 0x10: return panelStyle == 5 ? 509 : 260;
    case 0x20: return 27;
    case 0x30: return 28;
    case 0x40: return 3;
    case 0x50: return 12;
    case 0x60: return 999;
    case 0x70: return 512;
    case 0x80: return 128;
    default: return 260;
  }
}

namespace {

// Four of the ground codes have fixed colours here; the others PopupBackgroundCode can return are
// looked up by GetColorRef. Fills and erased frames must both come through here to match.
plat::TColorRef BackgroundRgb(int16_t code) {
  switch (code) {
    case 128: return plat::Rgb(235, 235, 235);
    case 260: return plat::Rgb(192, 192, 192);
    case 512: return plat::Rgb(220, 230, 238);
    case 999: return plat::Rgb(230, 208, 97);
    default: return GetColorRef(code);
  }
}

// Uses the same font test as DrawIn. The two must stay in step, because right-aligned values are
// placed by this width.
int MeasureIn(int font, const std::string& text) {
  return font == 4 ? MeasureMenuTextWidth(text) : MeasureTextWidth(text);
}

// The caption's cell centred on the row middle, so it sits beside the icon
// and stays inside its row.
void DrawIn(int font, int x, int middleY, const std::string& text) {
  DrawTextCentredOnRow(font == 4 ? MenuFont : ButtonFont, x, middleY, text);
}

// Name, width and height must all be set; if one is lacking, neither the layout nor the panel
// makes room for a picture.
bool HasPicture(const TPopupList& list) {
  return !list.pictureName.empty() && list.pictureWidth > 0 && list.pictureHeight > 0;
}

// Everything one run keeps.
struct TRun {
  TPopupList* list = nullptr;
  TPopupLayout layout;
  // The frame is what DragPopupFrame moves. After a drag it differs from layout until RunPopupMenu
  // carries the shift over.
  TPopupFrame frame{};
  // Box 0 is the close box in the title, boxes 1 to count are the entries. A flag of 0 takes a box
  // out of the click test and the arrow keys.
  TBox boxes[kPopupEntries + 1]{};
  int rowHeight = 21;
  int font = 2;
  int highlighted = -1;
  int firstBox = 0;
};

// Takes the last four characters, not the part from the dot, which is enough for the
// four-character endings it is compared with.
std::string UpperNameEnd(const std::string& name) {
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// The entries sit against the right edge, which leaves the side column on the left. With top 100,
// a title and rows of 21, entry 1 spans 128 to 149 and entry 2 spans 149 to 170. Neighbours share
// a line, and the searches run upwards, so that line belongs to the upper entry.
void PlaceBoxes(TRun& run) {
  const TPopupLayout& l = run.layout;
  const bool titled = !run.list->title.empty();
  run.boxes[0] = titled ? TBox{1, int16_t(l.right - 26), int16_t(l.top + 4), int16_t(l.right - 3), int16_t(l.top + 26)}
                        : TBox{0, 0, 0, 0, 0};
  const int x2 = l.right - 5;
  const int x1 = x2 - (l.columns + 1) * 8;
  for (int i = 1; i <= l.count; ++i) {
    const int y1 = l.top + 4 + (titled ? 24 : 0) + (i - 1) * run.rowHeight;
    run.boxes[i] = TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y1 + run.rowHeight)};
  }
  // Without a title there is no close box, so the click test starts at entry 1.
  run.firstBox = titled ? 0 : 1;
}

void DrawEntry(const TRun& run, int i) {
  const TPopupList& list = *run.list;
  const TBox& b = run.boxes[i];
  const uint8_t state = list.states[i - 1];
  FillColorRect(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2, BackgroundRgb(PopupBackgroundCode(state, list.panelStyle)));
  const int m = (b.y1 + b.y2) / 2;
  if (!list.names[i - 1].empty()) DrawResourceBitmap(b.x1 + 6, m - 8, 16, 16, kRopSrcCopy, list.names[i - 1]);
  SetPenColor(PopupTextColorCode(state, list.panelStyle));
  std::string caption = list.captions[i - 1];
  // A caption of the single character 1 is a dividing line, drawn across the row at its middle in
  // a fixed colour.
  if (caption == "\x01") {
    SetPenColor(274);
    DrawScreenLine(b.x1 + 4, m, b.x2 - 4, m);
    return;
  }
  bool split = true;
  // A leading byte 136 is a marker that is not shown: it keeps a caption with a colon in one
  // piece.
  if (!caption.empty() && uint8_t(caption[0]) == 136) {
    caption.erase(0, 1);
    split = false;
  }
  const int tx = b.x1 + run.layout.indent + 6;
  // "Size: 12" is drawn in two parts: "Size:" on the left and " 12" ending 10 pixels before the
  // panel's right edge. This lines up the values of all rows. Only the first colon splits.
  const size_t colon = split ? caption.find(':') : std::string::npos;
  if (colon == std::string::npos) {
    DrawIn(run.font, tx, m, caption);
  } else {
    const std::string label = caption.substr(0, colon + 1);
    const std::string value = caption.substr(colon + 1);
    DrawIn(run.font, tx, m, label);
    DrawIn(run.font, run.layout.right - 10 - MeasureIn(run.font, value), m, value);
  }
}

void DrawPanel(TRun& run) {
  TPopupList& list = *run.list;
  const TPopupLayout& l = run.layout;
  DrawDialogPanel(l.left, l.top, l.right, list.panelStyle, list.title, l.bottom);
  // Contents start 8 pixels below the top, or 32 with a title; the 24 more are the same title
  // height that PlaceBoxes and LayOutPopupList use.
  const int h = list.title.empty() ? 8 : 32;
  if (HasPicture(list) || list.helpLines != nullptr)
    DrawEtchedVerticalLine(l.left + l.sideWidth - 2, l.top + h - 4, l.bottom - 4);
  if (HasPicture(list)) {
    const std::string ext = UpperNameEnd(list.pictureName);
    const int px = l.left + 6, py = l.top + h - 2;
    if (ext == ".JPG" || ext == ".GIF") {
      const uint8_t keep = RedrawState;
      const TBox box{1, int16_t(px), int16_t(py), int16_t(px + list.pictureWidth), int16_t(py + list.pictureHeight)};
      DrawPictureFileInFrame(list.pictureName, box, 0);
      RedrawState = keep;
    } else if (ext == ".BMP" || ext == ".HPX") {
      // With 0 for transparent no index is left out and no fading takes place.
      DrawBmp8File(list.pictureName, 0, px, list.pictureHeight, list.pictureWidth, py, 1.0f);
    } else {
      DrawResourceBitmap(px, py, list.pictureWidth, list.pictureHeight, kRopSrcCopy, list.pictureName);
    }
  }
  if (list.helpLines != nullptr) {
    SetPenColor(274);
    // Line i keeps its place even when lines above it are empty. The text is cut to the same
    // length that LayOutPopupList measured, so it fits the side column.
    for (int i = 0; i < kPopupHelpLines; ++i)
      if (!list.helpLines[i].empty())
        DrawTextInSetFont(l.left + 12, l.top + h + 2 + list.pictureHeight + 16 * i + 12,
                          list.helpLines[i].substr(0, kPopupHelpLineMax));
  }
  if (!list.title.empty()) {
    DrawCaptionButton("", run.boxes[0], 260, 0, 274);
    DrawResourceBitmap(l.right - 23, l.top + 6, 16, 16, kRopSrcCopy, "Abbruch");
  }
  for (int i = 1; i <= l.count; ++i) DrawEntry(run, i);
  RedrawState = 0;
}

// Called on every mouse move, so an unchanged entry returns at once without drawing. Any value
// below 1 just takes the present highlight away.
void SetHighlight(TRun& run, int entry) {
  if (entry == run.highlighted) return;
  if (run.highlighted >= 1) {
    const TBox& b = run.boxes[run.highlighted];
    // The old edge lines are wiped by drawing them in the entry's own ground colour; the entry is
    // then drawn again over its inside.
    SetPenRgb(BackgroundRgb(PopupBackgroundCode(run.list->states[run.highlighted - 1], run.list->panelStyle)));
    DrawFrameRect(b.x1, b.y1, b.x2, b.y2);
    DrawEntry(run, run.highlighted);
  }
  run.highlighted = entry;
  if (entry >= 1) {
    const TBox& b = run.boxes[entry];
    // Right and bottom edges get one colour, left and top another, which makes the row stand out
    // from the panel.
    SetPenColor(274);
    MoveToScreenPoint(b.x1, b.y2);
    LineToScreenPoint(b.x2, b.y2);
    LineToScreenPoint(b.x2, b.y1 - 1);
    SetPenColor(261);
    MoveToScreenPoint(b.x2 - 2, b.y1);
    LineToScreenPoint(b.x1, b.y1);
    LineToScreenPoint(b.x1, b.y2 - 1);
  }
}

// Does not look at the flag, so a caller that wants to choose the entry has to test it itself, as
// the Enter branch does.
int EntryUnderMouse(const TRun& run) {
  for (int i = 1; i <= run.layout.count; ++i) {
    const TBox& b = run.boxes[i];
    if (MouseX >= b.x1 && MouseX <= b.x2 && MouseY >= b.y1 && MouseY <= b.y2) return i;
  }
  return -1;
}

// The live entry after (step 1) or before (-1) entry from, wrapping round;
// from -1 starts at the ends. -1 when no entry is live.
int NextLiveEntry(const TRun& run, int from, int step) {
  const int n = run.layout.count;
  if (n < 1) return -1;
  // Starts just outside the list, so the first step lands on entry 1 going down or on entry n
  // going up.
  int i = from >= 1 ? from : (step > 0 ? 0 : n + 1);
  // At most n steps, so the search ends even if no entry is live. From entry 5 of 5 a step down
  // gives 6, which wraps to 1; a sole live entry finds itself again.
  for (int k = 0; k < n; ++k) {
    i += step;
    if (i > n) i = 1;
    if (i < 1) i = n;
    if (run.boxes[i].flag) return i;
  }
  return -1;
}

// A repaint rebuilds the whole screen (over the panel) and leaves the
// redraw state non-zero; drawing the panel clears it.

}  // namespace

// Also changes the list: captions are cut and trimmed, and x and y are raised to their lower
// limits. Doing so twice is harmless, which lets PlaceAtPopupColumn measure before the run lays
// the list out again.
TPopupLayout LayOutPopupList(TPopupList& list, int rowHeight, int font) {
  TPopupLayout l;
  const int rightLimit = MaxX - 1;
  if (HasPicture(list)) {
    l.sideWidth = list.pictureWidth + 4;
    l.sideHeight = list.pictureHeight + 4;
  }
  l.sideHeight += 8;
  if (list.helpLines != nullptr) {
    int lines = 0;  // down to the last line with text, as they are drawn
    for (int i = 0; i < kPopupHelpLines; ++i) {
      if (list.helpLines[i].empty()) continue;
      // Empty lines in between count as height. With text in the first and third line and no
      // picture, lines is 3 and the side needs 0 + 48 + 26 = 74 pixels.
      lines = i + 1;
      l.sideWidth = std::max(l.sideWidth, MeasureTextWidth(list.helpLines[i].substr(0, kPopupHelpLineMax)) + 12);
    }
    // The lines stand 16 pixels apart from 12 below the picture; the last
    // one whole above the panel's lower edge.
    if (lines > 0) l.sideHeight = std::max<int>(l.sideHeight, list.pictureHeight + 16 * lines + 26);
  }
  // The 8 pixels separate the side column from the entries and are added only if there is such a
  // column.
  if (l.sideWidth > 0) l.sideWidth += 8;

  // The last filled caption sets the count, so empty ones before it keep their rows. A list
  // without captions still gets one row.
  l.count = 1;
  for (int i = kPopupEntries; i >= 1; --i) {
    if (!list.captions[i - 1].empty()) {
      l.count = i;
      break;
    }
  }
  for (int i = 0; i < l.count; ++i) {
    list.captions[i] = list.captions[i].substr(0, kPopupCaptionMax);
    TrimTrailingBlanks(list.captions[i]);
  }
  bool icons = false;
  // One icon is enough to indent every caption, so that the texts stay in line.
  for (const std::string& name : list.names) icons = icons || !name.empty();
  l.indent = icons ? 24 : 0;
  // The 24 pixels beside the title are room for the close box.
  int w = list.title.empty() ? 0 : MeasureIn(font, list.title) + 24;
  for (const std::string& caption : list.captions) {
    if (caption.empty()) continue;
    std::string shown = uint8_t(caption[0]) == 136 ? caption.substr(1) : caption;
    w = std::max(w, MeasureIn(font, shown) + (icons ? 22 : 0));
  }
  // Rounds up to units of 8 pixels and adds one: 100 pixels give 12 + 1 + 1 = 14. The entry box is
  // one unit wider still, 120 pixels, which holds the indents on both sides of the text.
  l.columns = w / 8 + 1 + (w % 8 != 0 ? 1 : 0);

  if (list.x < 0) list.x = 0;
  // A panel that starts near the right edge must begin lower. With MaxX = 1000, x = 821 still
  // allows y from 16, while x = 822 requires 66.
  const int minY = list.x + 10 < MaxX - 168 ? 16 : 66;
  if (list.y < minY) list.y = int16_t(minY);
  int right = list.x + (l.columns + 2) * 8 + l.sideWidth;
  // The taller of rows and side column decides. Three rows of 21 need 63 + 8 = 71, and a title
  // makes it 95.
  int bottom = list.y + std::max(l.count * rowHeight + 8, l.sideHeight) + (list.title.empty() ? 0 : 24);
  // A panel reaching past the screen is pushed back by just the overhang and keeps its size.
  // list.x and list.y are not changed with it, so the true corner is the one in the layout.
  const int shiftX = right > rightLimit ? right - rightLimit : 0;
  const int shiftY = bottom > MaxY ? bottom - MaxY : 0;
  l.left = int16_t(list.x - shiftX);
  l.right = int16_t(right - shiftX);
  l.top = int16_t(list.y - shiftY);
  l.bottom = int16_t(bottom - shiftY);
  return l;
}

// On return, list.result is the chosen entry, 0 when closed, kPopupPaged after a paging key, or
// kPopupRedraw. The last comes only in mode -1, where a repaint ends the run. In mode 1 a press
// with button value 2 ends it even beside the entries, and there is no dragging.
void RunPopupMenu(TPopupList& list, int rowHeight, int mode, int font) {
  TRun run;
  run.list = &list;
  run.rowHeight = rowHeight > 0 ? rowHeight : 21;
  run.font = font;
  run.layout = LayOutPopupList(list, run.rowHeight, font);
  run.frame.left = run.layout.left;
  run.frame.right = run.layout.right;
  run.frame.top = run.layout.top;
  run.frame.bottom = run.layout.bottom;
  // Counts strips of 16 pixels, enough to cover the panel: a height of 95 gives 5 + 1 = 6 strips,
  // or 96 pixels.
  run.frame.lines = int16_t((run.layout.bottom - run.layout.top) / 16 + 1);
  ClearBarLeftByWork();
  // The cursor goes before the screen is saved: saved with it, it would come
  // back as a remnant when the panel closes.
  if (CursorShown) EraseMouseCursor();
  {
    uint32_t handle = 0;
    SaveScreenBlock(run.frame.left, run.frame.right, run.frame.top, handle, run.frame.lines);
    run.frame.saved = handle;
  }
  // Needs the final layout and has to come before DrawPanel, which draws the close box and the
  // entries from these boxes.
  PlaceBoxes(run);

  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 132;
  DrawPanel(run);
  // The press that opened the popup may still be down; without this wait it could choose an entry
  // at once.
  WaitForMouseRelease();
  // The entry Enter takes while none is highlighted: the one preset.
  const int preset = list.result >= 1 && list.result <= run.layout.count && run.boxes[list.result].flag ? list.result : -1;
  // Cleared only after the preset has been read from it, so a run that ends without a choice
  // answers 0.
  list.result = 0;
  int16_t lastMouseX = INT16_MIN, lastMouseY = INT16_MIN;  // the first poll highlights what is under the mouse

  for (;;) {
    // Reset before each poll, so that a value found afterwards belongs to this round.
    ButtonResult = 0;
    PollMouseCursor();
    const uint8_t key = ExtendedKeyFlag ? CursorKeyCode : 0;
    // Enter (and J, O, Y) arrives as ButtonResult 2 without a button held.
    const bool enterKey = list.keyboardChoice != 0 && ButtonResult == 2 && MouseButtonState != 2;
    // A request to close outranks everything and counts as button 4, the cancel case. A button
    // reported by the poll comes before one that is merely held down.
    const uint8_t buttons = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    bool done = false;
    if (enterKey) {
      const int under = EntryUnderMouse(run);
      // The highlighted entry comes first, because the arrow keys may have moved it away from the
      // mouse. If there is no highlight, no live entry under the mouse and no preset, Enter leaves
      // the popup open.
      const int chosen = run.highlighted >= 1                 ? run.highlighted
                         : under >= 1 && run.boxes[under].flag ? under
                                                                : preset;
      if (chosen >= 1) {
        list.result = int16_t(chosen);
        done = true;
      }
    } else if (buttons == 2 || buttons == 1) {
      int hit = -1;
      // Starting at box 0, a click on the close box gives result 0, the same as cancelling.
      for (int i = run.firstBox; i <= run.layout.count && hit < 0; ++i) {
        const TBox& b = run.boxes[i];
        if (b.flag && MouseX >= b.x1 && MouseX <= b.x2 && MouseY >= b.y1 && MouseY <= b.y2) hit = i;
      }
      if (hit >= 0) {
        list.result = int16_t(hit);
        done = true;
      } else if (buttons == 2 && (list.dragFlags & 1) && mode != 1) {
        // The highlight is taken off before the panel moves, while the boxes still match the
        // screen; a later mouse move sets it again.
        SetHighlight(run, -1);
        DragPopupFrame(run.frame);
        // After a real move the layout is shifted without changing its size, and the boxes follow
        // it. The new corner is written to the list, so opening the same list again starts from
        // there.
        if (run.frame.left != run.layout.left || run.frame.top != run.layout.top) {
          const int dx = run.frame.left - run.layout.left, dy = run.frame.top - run.layout.top;
          run.layout.left = run.frame.left;
          run.layout.right = int16_t(run.layout.right + dx);
          run.layout.top = run.frame.top;
          run.layout.bottom = int16_t(run.layout.bottom + dy);
          PlaceBoxes(run);
          list.x = run.layout.left;
          list.y = run.layout.top;
        }
      }
    } else if (buttons == 4) {
      list.result = 0;
      done = true;
    } else if (MouseX != lastMouseX || MouseY != lastMouseY) {
      // The highlight follows the mouse when it moves, the arrow keys else.
      SetHighlight(run, EntryUnderMouse(run));
    }
    lastMouseX = MouseX;
    lastMouseY = MouseY;
    // These keys end the run before the arrow branch below can use them, and kPopupPaged replaces
    // an entry chosen in the same round.
    if (list.leaveOnPagingKeys &&
        (key == 71 || key == 72 || key == 73 || key == 79 || key == 80 || key == 81)) {
      list.result = kPopupPaged;
      done = true;
    } else if (!done && list.keyboardChoice != 0 && (key == kScanUp || key == kScanDown)) {
      // Without a highlight the step starts from the preset: with preset 3 the down key goes to 4
      // if that is live. With neither, it starts at an end of the list.
      SetHighlight(run, NextLiveEntry(run, run.highlighted >= 1 ? run.highlighted : preset, key == kScanDown ? 1 : -1));
    }
    if (RedrawRequested()) {
      if (mode == -1) {
        list.result = kPopupRedraw;
        done = true;
      } else {
        DrawPanel(run);
        done = false;
      }
    }
    // Stands after the repaint branch because that one may have reset done; in mode 1 the press
    // must end the run all the same.
    if (mode == 1 && buttons == 2) done = true;
    if (done) break;
    WaitForWindowMessage();
  }

  // The cursor has to be gone before the saved screen is put back, or its own erasing later would
  // disturb the restored picture.
  if (CursorShown) EraseMouseCursor();
  CursorMode = savedCursorMode;
  ClosePopupFrame(run.frame);
  // Waiting for the release keeps the closing click from acting on what lies beneath. In mode 1
  // the caller gets control with the button possibly still held.
  if (mode != 1) WaitForMouseRelease();
}

// --- named pictures -----------------------------------------------------------------------------

void DrawTablePicture(const std::string& table, const std::string& name, int x, int y, int width, int height) {
  // The extension is carried over to the work file because DrawPictureFileInFrame picks its
  // decoder by it.
  const size_t dot = name.rfind('.');
  const std::string work = "_BildDat" + (dot == std::string::npos ? std::string() : name.substr(dot));
  const std::string workPath = plat::ProgramFolder() + work;
  if (ExtractTablePicture(table, name, workPath) && plat::FileExists(workPath)) {
    DrawPictureFileInFrame(workPath, TBox{1, int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + height)}, 0);
  }
  // Also needed when the name was not found, since the extraction creates the file in any case.
  plat::DeleteFileByName(workPath);
}

// The ending decides where the picture comes from, and it is compared exactly as written: ".hpx"
// and ".BMP" are files, ".GIF" and ".JPG" are names in the picture table, everything else is a
// resource. Only the file branch makes use of transparent.
void DrawNamedPicture(const std::string& name, int x, int y, int width, int height, int transparent) {
  const std::string last4 = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  if (last4 == ".hpx" || last4 == ".BMP") {
    DrawBmp8File(name, transparent, x, height, width, y, 1.0f);
  } else if (last4 == ".GIF" || last4 == ".JPG") {
    DrawTablePicture(plat::ShippedFile(kPictureTableName), name, x, y, width, height);
  } else {
    DrawResourceBitmap(x, y, width, height, kRopSrcCopy, name);
  }
}

// --- the frame's choice popups ----------------------------------------------------------------------

int RunChoicePopup(int x, int y, const std::string (&titles)[3], const std::vector<TChoiceLine>& lines) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = titles[0];
  // The list keeps just a pointer to these lines, so they have to live until ShowPopupMenu
  // returns.
  std::string help[kPopupHelpLines];
  bool anyHelp = false;
  for (int i = 1; i < 3; ++i) {
    help[i - 1] = titles[i];
    anyHelp = anyHelp || !titles[i].empty();
  }
  // With both lines empty the pointer stays null, and the panel gets no side column.
  if (anyHelp) list.helpLines = help;
  // Lines beyond kPopupEntries are dropped, since the list has no room for them.
  const int n = std::min<int>(int(lines.size()), kPopupEntries);
  for (int i = 0; i < n; ++i) {
    list.captions[i] = lines[size_t(i)].caption;
    list.names[i] = lines[size_t(i)].picture.substr(0, kPopupIconNameMax);
  }
  ShowPopupMenu(list);
  // Anything but a given line is reported as 0. That includes the one empty row shown when lines
  // is empty: choosing it gives 1, which is greater than n = 0.
  return list.result > 0 && list.result <= n ? list.result : 0;
}
