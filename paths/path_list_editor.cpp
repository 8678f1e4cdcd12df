// The path list editor; see path_list_editor.h.
//
// Sections: the list - panels and drawing - the order menu - the view menu -
// the tools - the editor menu.
#include "paths/path_list_editor.h"

#include <algorithm>
#include <cmath>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "paths/cutting_depth.h"
#include "paths/path_depth_marks.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "ui/tool_presets.h"
#include "ui/zoom_commands.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgNoBlocksPathList = 5708, kMsgListTitlePathList = 2116, kMsgMenuTitlePathList = 2119, kMsgOnlyBlockPathList = 3911;
constexpr int16_t kMsgOrderTitlePathList = 1443, kMsgPositionPathList = 5705, kMsgCountChangedPathList = 5701;
constexpr int16_t kMsgViewTitlePathList = 2118, kMsgToolsTitlePathList = 1509;
constexpr int kMarkColourPathList = 12, kWhitePathList = 15, kListTextColourPathList = 274;
// The list panel's size follows from these: 38 pixels above the first row, nine rows of 16 and 6
// below make 188 high. Its width is 8 pixels a cell plus 16, so 23 cells give 200 pixels and the
// 19 cells used during the view menu 168.
constexpr int kListLinesPathList = 9, kLineSpacingPathList = 16, kListCellsPathList = 23, kViewListCellsPathList = 19, kPicturePanelWidthPathList = 152;
// Pixels of a row measured from its left text edge, shared by number, swatch, pictures and name.
// The name begins 54 pixels in and has 122 left; with the depth picture it begins at 72 and has
// 104.
constexpr int kNameRoomPathList = 176;
constexpr uint8_t kEnabledStatePathList = 0x41, kToolStatePathList = 0x21;

// Editor menu lines.
enum : int16_t {
  // The values are the line numbers the popup hands back, so they must run in the order of
  // kEntries in RunPathListMenu. Line n has its state in list.states[n - 1], and the lines from
  // kPathMenuOrder to kPathMenuView are also addressed there as a range.
  kPathMenuFirst = 1, kPathMenuLast, kPathMenuPrevious, kPathMenuNext, kPathMenuOrder, kPathMenuDelete, kPathMenuCopy, kPathMenuDepths,
  kPathMenuTools, kPathMenuSort, kPathMenuView
};
// Order menu lines.
enum : int16_t { kPathOrderNumber = 1, kPathOrderFront, kPathOrderEnd, kPathOrderEarlier, kPathOrderLater, kPathOrderOk };

// What the commands of one editor run share. The entries hold record spans of the file as it was
// last read, so a command that rewrites the file has to rebuild the list before a span is used
// again.
struct TPathListEditorState {
  std::string file;
  std::vector<TPathListEntry> entries;
  int current = 0;
  // Stays set once a command has altered the layer file, and makes RunPathListEditor recount that
  // layer at the end. Copying a block to another layer leaves it alone, as the copy updates the
  // target's count itself.
  bool changed = false;
  int listCells = kListCellsPathList;
  TPopupFrame listPanel{};
  TPopupFrame toolPanel{};
};

int16_t PanelRightPathList() { return int16_t(DrawingArea.x2 - 2); }

// The tool panel is placed first because the list panel hangs 2 pixels below its bottom edge.
// listCells is read here and nowhere else, so a new width shows only after the panels were closed
// and opened again.
void OpenPanelsPathList(TPathListEditorState& e) {
  const int16_t right = PanelRightPathList();
  e.toolPanel = TPopupFrame{};
  e.toolPanel.right = right;
  e.toolPanel.left = int16_t(right - kPicturePanelWidthPathList);
  e.toolPanel.top = int16_t(DrawingArea.y1 + 2);
  e.toolPanel.lines = 10;
  e.toolPanel.bottom = int16_t(e.toolPanel.top + 16 * e.toolPanel.lines);
  OpenPopupFrame(e.toolPanel);
  e.listPanel = TPopupFrame{};
  e.listPanel.right = right;
  e.listPanel.left = int16_t(right - 8 * e.listCells - 16);
  e.listPanel.top = int16_t(e.toolPanel.bottom + 2);
  e.listPanel.lines = kListLinesPathList + 2;
  e.listPanel.bottom = int16_t(e.listPanel.top + 38 + kLineSpacingPathList * kListLinesPathList + 6);
  OpenPopupFrame(e.listPanel);
}

void ClosePanelsPathList(TPathListEditorState& e) {
  ClosePopupFrameIfOpen(e.listPanel);
  ClosePopupFrameIfOpen(e.toolPanel);
}

// The row is built from left to right, with at as the x where the next part begins; a part that is
// left out, like the depth picture, gives its room to the name. The index is not checked here: the
// caller passes existing rows.
void DrawPathListLine(const TPathListEditorState& e, int index, int y) {
  const TPathListEntry& entry = e.entries[size_t(index)];
  const bool current = index == e.current;
  const int x = e.listPanel.left + 8;
  if (current) FillColorRect(x - 2, y, e.listPanel.right - 8, y + kLineSpacingPathList - 1, GetColorRef(kWhitePathList));
  const int text = current ? kMarkColourPathList : kListTextColourPathList;
  std::string line = std::to_string(index + 1);
  SetPenColor(text);
  DrawTextInSetFont(x, y, line);
  int at = x + 24;
  FillColorRect(at, y + 3, at + 9, y + 12, GetColorRef(entry.tool.colorNumber));
  at += 12;
  std::string picture;
  GetToolTypePicture(entry.kind, picture);
  DrawNamedPicture(picture, at, y, 16, 16, 1);
  at += 18;
  if (entry.depthFlag) {
    DrawNamedPicture("SpanTiefen", at, y, 16, 16, 1);
    at += 18;
  }
  // A name that is too long loses characters from its end until it fits what the pictures left of
  // the row; the test for an empty name ends the loop when not even one character fits.
  std::string name = ToolNameText(entry.tool);
  while (!name.empty() && MeasureTextWidth(name) > kNameRoomPathList - (at - x)) name.pop_back();
  SetPenColor(text);
  DrawTextInSetFont(at, y, name);
}

void DrawPathList(const TPathListEditorState& e) {
  DrawGreyDialogPanel(e.listPanel.left, e.listPanel.top, e.listPanel.right, GetMessageLine(kMsgListTitlePathList),
                      e.listPanel.bottom);
  const int count = int(e.entries.size());
  // The current entry is kept on the fifth row except near the ends of the list. With 30 entries,
  // entry 20 (from 0) gives first = 16, while entry 28 would give 24 and is held at 21, so that
  // the last nine rows stay filled.
  const int first = std::clamp(e.current - 4, 0, std::max(0, count - kListLinesPathList));
  for (int k = 0; k < kListLinesPathList && first + k < count; ++k)
    DrawPathListLine(e, first + k, e.listPanel.top + 38 + kLineSpacingPathList * k);
  DrawGreyDialogPanel(e.toolPanel.left, e.toolPanel.top, e.toolPanel.right, "", e.toolPanel.bottom);
  // With an empty list current and count are both 0, and this test keeps the picture from reading
  // an entry that does not exist.
  if (e.current < count)
    DrawToolPicture(e.toolPanel.left + 6, e.toolPanel.top + 10, e.toolPanel.right - 6, e.toolPanel.bottom - 6, 2,
                    e.entries[size_t(e.current)].tool);
}

// Reads the spans and tools again after the file was rewritten. The clamp moves the selection to
// the new last entry when the last one was deleted, and to 0 when the list is empty.
void RebuildPathList(TPathListEditorState& e) {
  BuildPathList(e.file, e.entries, false);
  e.current = std::clamp(e.current, 0, std::max(0, int(e.entries.size()) - 1));
}

void SelectPathInList(TPathListEditorState& e, int index) {
  if (e.entries.empty()) return;
  index = std::clamp(index, 0, int(e.entries.size()) - 1);
  // Stepping past either end is clamped to the entry already selected and ends here, without
  // drawing anything.
  if (index == e.current) return;
  // The old block goes back to its own colour before current changes, since afterwards nothing
  // remembers which block was marked.
  DrawPathBlock(e.file, e.entries[size_t(e.current)], -1);
  e.current = index;
  DrawPathBlock(e.file, e.entries[size_t(e.current)], kMarkColourPathList);
  DrawPathList(e);
}

}  // namespace

// --- the list -------------------------------------------------------------------------------------

namespace {

// A tool whose change station lies above this drills with several heads:
// the station less it holds one bit per head (bit 0 head 1 ... bit 8 head 9).
constexpr int kMultiHeadStationBase = 1000;
constexpr int kStationHeads = 9;
constexpr int kStartMarker = 13;
constexpr int kHeadSetColour = 12, kHeadClearColour = 15;

// The heads of a multi-head station at the screen point of a contour start:
// a cross 11 pixels wide, then one square per head 4 pixels apart, filled
// in 12 when the head drills and in 15 when not, framed in frame: heads 1
// to 4 from the point downwards, 5 to 9 from there leftwards, none past the
// left or lower edge of the graphic area. fill < 0: the squares filled as
// said, else all in fill.
void DrawStationMarker(int32_t sx, int32_t sy, int bits, int frame, int fill) {
  if (!InsideGraphicWindow(sx, sy)) return;
  SetPenColor(frame);
  DrawScreenLine(sx - 5, sy, sx + 6, sy);
  DrawScreenLine(sx, sy - 5, sx, sy + 6);
  for (int head = 0; head < kStationHeads; ++head) {
    // Heads 1 to 4 share one x and go down by 4 pixels each, from sy + 7 to sy + 19. Head 5 stays
    // at sy + 19 and moves to sx - 5, and head 9 ends at sx - 21.
    const int32_t x = head < 4 ? sx - 1 : sx - 1 - 4 * (head - 3);
    const int32_t y = sy + 7 + 4 * std::min(head, 3);
    // Leaving the loop is enough: the squares run first down and then left, so once one lies past
    // an edge the later ones do too.
    if (x < DrawingArea.x1 || y + 3 > DrawingArea.y2) break;
    const int colour = fill >= 0 ? fill : ((bits >> head) & 1) != 0 ? kHeadSetColour : kHeadClearColour;
    FillColorRect(x, y, x + 3, y + 3, GetColorRef(frame));
    FillColorRect(x + 1, y + 1, x + 2, y + 2, GetColorRef(colour));
  }
}

// The start of every contour of a block, in the colour its lines have
// there (colour < 0: the block's own colour, a layer record's layer colour
// after it): the station marker when the block's tool drills with several
// heads, else point marker 13. fill is handed to the station marker.
void DrawPathBlockStarts(const TVectorRecord* records, size_t count, const TToolRecord& tool, int colour, int fill) {
  const int own = colour < 0 ? tool.colorNumber : colour;
  int pen = own;
  const int station = tool.changeStation;
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecToolColour) pen = own;
    // Only in the block's own colours does a layer record change the pen. The range is tested
    // before the rounding, and an x that is no number fails both comparisons and leaves the pen as
    // it was.
    if (r.type == kRecLayer && colour < 0 && r.x >= 0 && r.x <= kMaxLayerNumber)
      pen = MapLayerToColorIndex(std::min<int32_t>(int32_t(std::lround(r.x)), HighestLayer));
    if (r.type != kRecContourStart && r.type != kRecAltContourStart) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    // A station of 1005 leaves 5, binary 101, so heads 1 and 3 are shown as drilling. Exactly 1000
    // leaves no head bits and gets the ordinary point marker.
    if (station > kMultiHeadStationBase) {
      int32_t sx = 0, sy = 0;
      WorldToScreenLong(r.x, r.y, sx, sy);
      DrawStationMarker(sx, sy, station - kMultiHeadStationBase, pen, fill);
    } else {
      SetDrawColorAndMode(kCopyMode, pen);
      DrawPointMarker(kStartMarker, r.x, r.y);
    }
  }
  SetRopCopy();
}

}  // namespace

void BuildPathList(const std::string& file, std::vector<TPathListEntry>& entries, bool draw) {
  // Cleared before the read, so a file that cannot be read gives an empty list and not the entries
  // of an earlier one.
  entries.clear();
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return;
  for (const TPathBlockSpan& s : FindPathBlocks(records)) {
    if (int(entries.size()) >= kPathListMost) break;
    TPathListEntry entry;
    ReadBlockTool(records, s, entry.tool, MapLayerToColorIndex(int32_t(entries.size())));
    entry.span = s;
    // The search stays inside the block's header and inside the block, whichever ends first. There
    // is no early exit, so of several such records the last one counts.
    for (int32_t k = s.first; k < s.end && k < s.first + kPathBlockHeaderRecords; ++k) {
      const TVectorRecord& r = records[size_t(k)];
      if (r.type != kRecTool6) continue;
      // Clamped before the narrowing to a byte: 300 becomes 255, where a plain cast would give 44.
      // A value that is no number counts as 0.
      entry.kind = uint8_t(std::isfinite(r.x) ? std::clamp(std::lround(r.x), 0L, 255L) : 0);
      entry.depthFlag = uint8_t(std::isfinite(r.y) ? std::clamp(std::lround(r.y), 0L, 255L) : 0);
    }
    entries.push_back(entry);
  }
  if (draw)
    for (const TPathListEntry& entry : entries) {
      const TVectorRecord* block = records.data() + entry.span.first;
      const size_t n = size_t(entry.span.end - entry.span.first);
      DrawVectorRecords(block, n, kCopyMode, entry.tool.colorNumber, kDrawIgnoreColours);
      DrawPathBlockStarts(block, n, entry.tool, -1, -1);
    }
}

void DrawPathBlock(const std::string& file, const TPathListEntry& entry, int colour) {
  std::vector<TVectorRecord> records;
  // The records are read from the file at each call, so the span is checked against the present
  // length; one that reaches past the end draws nothing. The check covers the bounds only, not
  // whether the span still begins at a block.
  if (!ReadVectorRecords(file, -1, records) || entry.span.end > int32_t(records.size()) || entry.span.first < 0)
    return;
  const TVectorRecord* block = records.data() + entry.span.first;
  const size_t n = size_t(entry.span.end - entry.span.first);
  DrawVectorRecords(block, n, kCopyMode, colour < 0 ? entry.tool.colorNumber : colour, kDrawIgnoreColours);
  // Drawn in the paper colour the block is wiped out, its head squares too.
  DrawPathBlockStarts(block, n, entry.tool, colour, colour == PaperColor ? int(PaperColor) : -1);
}

int MovePathListEntry(std::vector<int32_t>& order, int from, int to) {
  const int n = int(order.size());
  if (n == 0) return 0;
  from = std::clamp(from, 0, n - 1);
  to = std::clamp(to, 0, n - 1);
  // The target counts in the list after the removal: in {0, 1, 2, 3}, moving 1 to 3 gives {0, 2,
  // 3, 1}, and moving 3 to 0 gives {3, 0, 1, 2}.
  const int32_t moved = order[size_t(from)];
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, moved);
  return to;
}

bool RewritePathsInListOrder(const std::string& file, const std::vector<TPathListEntry>& listed,
                             const std::vector<int32_t>& order) {
  // order holds at each new position the index the block had in listed. A length that does not
  // match is refused before the file is touched, and false tells the caller to put its own list
  // back.
  if (order.size() != listed.size() || !RewritePathBlocksInOrder(file, order)) {
    ShowMessageNumber(kMsgCountChangedPathList);
    return false;
  }
  return true;
}

bool DeletePathListEntry(const std::string& file, const std::vector<TPathListEntry>& entries, int current) {
  if (entries.size() <= 1) {
    ShowTitledMessage(GetMessageLine(kMsgOnlyBlockPathList) + "\r\n" + GetMessageLine(kMsgOnlyBlockPathList));
    return false;
  }
  if (current < 0 || size_t(current) >= entries.size()) return false;
  // The empty file name stands for no replacement records, which turns the replacement into a
  // deletion.
  return ReplacePathBlock(file, "", entries[size_t(current)].span);
}

bool CopyPathListEntryToLayer(const std::string& file, const TPathListEntry& entry, int16_t layer) {
  // The layer is tested before it is used as an index into LayerRecordCounts. The current layer is
  // refused because the copy would add a block to the file that the list is showing.
  if (layer == CurrentLayer || layer < 0 || layer > kMaxLayerNumber) return false;
  const std::string target = BuildLayerFileName(layer);
  if (target == file || !CopyPathBlockToFile(file, kVectorStoreName, entry.span)) return false;
  const bool appended = AppendFileRecords(kVectorStoreName, target, kMarkColourPathList, false);
  // Counted from the target file itself, so the number agrees with the file even when the append
  // reported failure.
  LayerRecordCounts[layer] = CountVectorRecordsQuiet(target);
  EmptyVectorFile(kVectorStoreName);
  return appended;
}

namespace {

// A popup of the editor's menus, under the list panel, with its title.
void StartListPanelPopup(const TPathListEditorState& e, TPopupList& list, int16_t title) {
  InitPopupList(list);
  list.x = e.listPanel.left;
  list.y = int16_t(e.listPanel.bottom + 2);
  list.title = GetMessageLine(title);
}

// --- the order menu -------------------------------------------------------------------------------

void RunPathOrderMenu(TPathListEditorState& e) {
  // The moves are made on copies, and the file is rewritten once, on OK. order carries the old
  // indices for the rewrite and working the entries for the display, so both must go through the
  // same moves; kept is what a cancelled or failed run returns to.
  std::vector<int32_t> order(e.entries.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = int32_t(k);
  std::vector<TPathListEntry> working = e.entries;
  const std::vector<TPathListEntry> kept = e.entries;
  const int keptCurrent = e.current;
  int at = e.current;
  bool changed = false;
  for (;;) {
    e.entries = working;
    e.current = at;
    DrawPathList(e);
    TPopupList list;
    StartListPanelPopup(e, list, kMsgOrderTitlePathList);
    list.keyboardChoice = 1;
    static const TPopupEntry kEntries[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                                           {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {787, "OK"}};
    SetPopupEntries(list, kEntries);
    list.result = kPathOrderNumber;
    list.states[kPathOrderOk - 1] = changed ? 1 : 3;
    ShowPopupMenu(list);
    const int n = int(order.size());
    int to = at;
    switch (list.result) {
      case kPathOrderNumber: {
        // The popup counts positions from 1 and the list from 0, hence the plus one here and the
        // minus one after rounding. Code 3 drops the entry and shows the menu again.
        float position = float(at + 1);
        uint8_t code = 0;
        RunSpinValuePopup(GetMessageLine(kMsgPositionPathList), (list.x + 8) / 8, (list.y + 40) / 16, false, position, 1,
                          float(n), 1, 0, code);
        if (code == 3) continue;
        to = int(std::lround(position)) - 1;
        break;
      }
      case kPathOrderFront: to = 0; break;
      case kPathOrderEnd: to = n - 1; break;
      case kPathOrderEarlier: to = at - 1; break;
      case kPathOrderLater: to = at + 1; break;
      case kPathOrderOk:
        // OK without a move does nothing but show the menu again; it neither rewrites the file nor
        // leaves.
        if (!changed) continue;
        e.entries = kept;
        if (RewritePathsInListOrder(e.file, kept, order)) {
          e.changed = true;
          RebuildPathList(e);
          e.current = std::clamp(at, 0, std::max(0, int(e.entries.size()) - 1));
        } else {
          e.current = keptCurrent;
        }
        return;
      default:
        // Left without OK: the file was never touched.
        e.entries = kept;
        e.current = keptCurrent;
        return;
    }
    // Earlier on the first entry gives -1, which is clamped back to 0 and so equals at; the same
    // holds for later on the last. Neither counts as a change. As to is now in range, the result
    // of MovePathListEntry need not be read.
    to = std::clamp(to, 0, n - 1);
    if (to == at) continue;
    MovePathListEntry(order, at, to);
    const TPathListEntry moved = working[size_t(at)];
    working.erase(working.begin() + at);
    working.insert(working.begin() + to, moved);
    at = to;
    changed = true;
  }
}

// --- the view menu --------------------------------------------------------------------------------

void RunPathViewMenu(TPathListEditorState& e) {
  FitViewToExtent(LayoutArea);
  // The menu works on the copy of the current block that the caller has put into kVectorStoreName;
  // this drawing comes from the layer file, the zoom bar and depth marks below from that copy.
  DrawPathBlock(e.file, e.entries[size_t(e.current)], -1);
  for (;;) {
    TPopupList list;
    StartListPanelPopup(e, list, kMsgViewTitlePathList);
    list.keyboardChoice = 1;
    static const TPopupEntry kEntries[] = {{1667, "FrSpur"},      {1668, "MarkAussp"},    {1669, "MarkLevel"},
                                           {1670, "ZeigePos3DZ"}, {1671, "ProjNormZoom"}, {1672, "ProjNormZoom"}};
    SetPopupEntries(list, kEntries);
    ShowPopupMenu(list);
    switch (list.result) {
      case 1:
        // The tool panel is taken away while the zoom bar runs. Opening its frame again does not
        // fill it, so the list and tool picture are drawn afterwards.
        ClosePopupFrameIfOpen(e.toolPanel);
        RunZoomBar(kVectorStoreName, 13);
        OpenPopupFrame(e.toolPanel);
        DrawPathList(e);
        break;
      case 2: MarkPointsAtDepth(kVectorStoreName, 0); break;
      case 3: MarkPointsAtDepth(kVectorStoreName, 1); break;
      case 4: ShowPathPositions3D(1); break;
      case 5: ShowObliqueViewHook(kObliqueSelection); break;
      case 6:
        ClosePopupFrameIfOpen(e.toolPanel);
        ShowObliqueViewHook(kObliqueSelection | kObliqueZoomWindow);
        OpenPopupFrame(e.toolPanel);
        DrawPathList(e);
        break;
      default: return;
    }
  }
}

// --- the tools ------------------------------------------------------------------------------------

void EditPathTools(TPathListEditorState& e) {
  std::vector<TToolRecord> tools(kToolCount);
  // Each slot gets defaults first, then the entries' tools go over the front ones. This needs
  // kToolCount to be no smaller than the number of entries, at most kPathListMost.
  for (int k = 0; k < kToolCount; ++k) SetToolRecordDefaults(tools[size_t(k)], MapLayerToColorIndex(k));
  for (size_t k = 0; k < e.entries.size(); ++k) tools[k] = e.entries[k].tool;
  int16_t index = int16_t(e.current);
  if (!ShowToolListDialog(GetMessageLine(kMsgToolsTitlePathList), tools.data(), index, int16_t(e.entries.size() - 1),
                          TToolEditorGroup(GetToolEditorGroup())))
    return;
  // Reached only when the dialog was confirmed. The loop goes on using the spans read before it,
  // so the header write must not change the number of records; the tool records begin 4 records
  // into a block.
  for (size_t k = 0; k < e.entries.size(); ++k) {
    e.entries[k].tool = tools[k];
    WriteToolHeaderRecords(e.file, e.entries[k].span.first + 4, tools[k]);
  }
  e.changed = true;
  RebuildPathList(e);
}

// --- the editor menu ------------------------------------------------------------------------------

int16_t MenuLineOfKeyPathList(uint8_t key) {
  switch (key) {
    case 71: return kPathMenuFirst;
    case 72: case 73: return kPathMenuPrevious;
    case 79: return kPathMenuLast;
    case 80: case 81: return kPathMenuNext;
    default: return 0;
  }
}

void DeleteCurrentBlockPathList(TPathListEditorState& e) {
  if (e.entries.size() <= 1) {
    ShowTitledMessage(GetMessageLine(kMsgOnlyBlockPathList) + "\r\n" + GetMessageLine(kMsgOnlyBlockPathList));
    return;
  }
  // The block is wiped from the screen while its records are still in the file, because the
  // drawing reads them from there.
  DrawPathBlock(e.file, e.entries[size_t(e.current)], PaperColor);
  if (ReplacePathBlock(e.file, "", e.entries[size_t(e.current)].span)) e.changed = true;
  RebuildPathList(e);
}

void CopyCurrentBlockPathList(TPathListEditorState& e) {
  if (!CopyPathBlockToFile(e.file, kVectorStoreName, e.entries[size_t(e.current)].span)) return;
  // Starts at the current layer, which is also refused as a target below, so confirming the preset
  // value copies nothing.
  int16_t layer = CurrentLayer;
  if (!ChooseLayerNumber(layer) || layer == CurrentLayer || layer < 0) {
    EmptyVectorFile(kVectorStoreName);
    return;
  }
  const std::string target = BuildLayerFileName(layer);
  CopyOrAppendRecordFile(kVectorStoreName, target, kCopyDraw, kMarkColourPathList);
  if (layer <= kMaxLayerNumber) LayerRecordCounts[layer] = CountVectorRecordsQuiet(target);
  EmptyVectorFile(kVectorStoreName);
}

void CutCurrentBlockInPassesPathList(TPathListEditorState& e) {
  // The block is worked on in kVectorStoreName and put back over the same span. That only fits
  // while nothing else rewrites the layer file in between.
  const TPathBlockSpan span = e.entries[size_t(e.current)].span;
  if (!CopyPathBlockToFile(e.file, kVectorStoreName, span)) return;
  RunCuttingDepthCommand(1);
  std::vector<TVectorRecord> worked;
  // Only a whole block (cancelled or cut) replaces the block.
  if (ReadVectorRecords(kVectorStoreName, -1, worked) && FindPathBlocks(worked).size() == 1 &&
      ReplacePathBlock(e.file, kVectorStoreName, span))
    e.changed = true;
  EmptyVectorFile(kVectorStoreName);
  StoreHoldsData = 0;
  RebuildPathList(e);
}

void RunPathListMenu(TPathListEditorState& e) {
  for (;;) {
    if (e.entries.empty()) return;
    DrawPathBlock(e.file, e.entries[size_t(e.current)], kMarkColourPathList);
    DrawPathList(e);
    TPopupList list;
    StartListPanelPopup(e, list, kMsgMenuTitlePathList);
    list.leaveOnPagingKeys = 1;
    static const TPopupEntry kEntries[] = {
        {1491, "D_Erster"},   {1492, "D_Letzter"},  {1500, "D_Vorher"}, {1501, "D_Naechster"},
        {2120, "SortUmkehr"}, {5706, "Loeschen"},   {2121, "Kopieren_W"}, {2122, "SpanTiefen"},
        {1683, "Werkzeug"},   {5704, "Werkzeug"},   {2118, "GRAFIKNEU"},
    };
    SetPopupEntries(list, kEntries);
    // The range sets all lines from the order menu on, so the two tool lines have to be set after
    // it to keep their own state.
    for (int k = kPathMenuOrder; k <= kPathMenuView; ++k) list.states[k - 1] = kEnabledStatePathList;
    list.states[kPathMenuTools - 1] = kToolStatePathList;
    list.states[kPathMenuSort - 1] = kToolStatePathList;
    ShowPopupMenu(list);
    int16_t line = list.result;
    // A paging key closes the popup without a line, so the key is translated into one of the four
    // stepping lines and then handled like a chosen one.
    if (line == kPopupPaged) line = MenuLineOfKeyPathList(CursorKeyCode);
    const int last = int(e.entries.size()) - 1;
    switch (line) {
      case kPathMenuFirst: SelectPathInList(e, 0); break;
      case kPathMenuLast: SelectPathInList(e, last); break;
      case kPathMenuPrevious: SelectPathInList(e, e.current - 1); break;
      case kPathMenuNext: SelectPathInList(e, e.current + 1); break;
      case kPathMenuOrder:
        if (e.entries.size() > 1) RunPathOrderMenu(e);
        break;
      case kPathMenuDelete: DeleteCurrentBlockPathList(e); break;
      case kPathMenuCopy: CopyCurrentBlockPathList(e); break;
      case kPathMenuDepths: CutCurrentBlockInPassesPathList(e); break;
      case kPathMenuTools: EditPathTools(e); break;
      case kPathMenuSort: {
        const int key = ChooseToolListSortKey();
        if (key > 0 && SortToolBlocks(e.file, key)) e.changed = true;
        RebuildPathList(e);
        break;
      }
      case kPathMenuView:
        // The view commands need the block on its own, so it is copied into the store first and
        // the store is emptied again at the end of this case.
        CopyPathBlockToFile(e.file, kVectorStoreName, e.entries[size_t(e.current)].span);
        ClosePanelsPathList(e);
        e.listCells = kViewListCellsPathList;
        OpenPanelsPathList(e);
        RunPathViewMenu(e);
        ClosePanelsPathList(e);
        FitViewToExtent(LayoutArea);
        // The view menu may have changed the view and left a single block drawn, so the whole
        // layer is drawn again before the wide panels are opened over it.
        DrawVectorFile(e.file, 0, 13, 0);
        e.listCells = kListCellsPathList;
        OpenPanelsPathList(e);
        EmptyVectorFile(kVectorStoreName);
        break;
      case kPopupPaged: break;  // another paging key
      default: return;
    }
  }
}

}  // namespace

void RunPathListEditor() {
  const std::string file = GetCurrentLayerFileName();
  if (!FileHasPathBlocks(file)) {
    ShowMessageNumber(kMsgNoBlocksPathList);
    return;
  }
  // A marking the layer cannot take whole stays marked: the editor does not start.
  if (StoreHoldsData && !AppendRecordFileWhole(kVectorStoreName, file, kCopyDraw, GetCurrentLayerColour())) return;
  // The commands use the store as their scratch file, so a marking must have been added to the
  // layer before it is emptied here.
  EmptyVectorFile(kVectorStoreName);
  StoreHoldsData = 0;
  TPathListEditorState e;
  e.file = file;
  EraseMouseCursor();
  FitViewToExtent(LayoutArea);
  OpenPanelsPathList(e);
  BuildPathList(file, e.entries, true);
  // The snapshot covers all layers because copying a block alters the file of another layer, and
  // it is taken before the first command can run.
  TakeUndoSnapshot(kUndoAllLayers);
  RunPathListMenu(e);
  ClosePanelsPathList(e);
  if (e.changed) RecountCurrentLayerRecords();
  RedrawCurrentView(2);
}
