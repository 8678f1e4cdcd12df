// Snapping of clicked points and the guide lines; see snapping.h.
#include "cad/snapping.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/curve_records.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Candidate points of one file at a time, sorted by x. LoadSnapCandidates fills it and
// FindNearestFilePointInBox searches it; a request for another file replaces the contents, so
// pointers into points must not be kept across calls.
TSnapPointCache SnapPointCache;
// Part of the cache key. It covers changes that leave the file's size and its sampled records
// alike, which the fingerprint cannot notice.
uint32_t SnapContentStamp = 0;
// Counts refills of the cache, not requests; a request answered from the cache leaves it
// unchanged.
uint32_t SnapFileReads = 0;

namespace {

constexpr int16_t kGuideLineParamBlock = 1;
constexpr int16_t kSelectorVectorStore = -2;
constexpr int16_t kSelectorCurrentLayer = -1;

// Everything at or below the mark counts as free. The lists are kept packed, so the first free
// slot ends the search in them.
bool IsFreeSlot(float value) { return value <= kFreeGuideLine; }

// A vertical line is stored by its x, a horizontal one by its y.
float* ListOf(TGuideLineBlock& block, bool vertical) { return vertical ? block.xLines : block.yLines; }

// World length of a number of pixels at the current view scale.
double PixelsToWorld(double pixels) {
  // A scale that is not positive is replaced by 1, which avoids a division by zero. At scale 2, 5
  // pixels are 2.5 world units.
  const double scale = ViewScaleX > 0.0f ? ViewScaleX : 1.0;
  return pixels / scale;
}

// The nearest entry of a list (up to its first free slot, at most count
// entries) strictly nearer than limit; -1 when none.
int NearestListEntry(const float* list, int count, double value, double limit, double& distance) {
  int found = -1;
  // Starting at the limit makes the one comparison below serve both as range check and as search.
  // When nothing is found, distance comes back as the limit; of equally near entries the first
  // wins.
  distance = limit;
  for (int i = 0; i < count && !IsFreeSlot(list[i]); ++i) {
    const double d = std::fabs(list[i] - value);
    if (d < distance) {
      distance = d;
      found = i;
    }
  }
  return found;
}

constexpr int kFingerprintRecords = 16;

// The file's size in records and FNV-1a over 16 records spread evenly over
// it (first and last included); both 0 for a file that cannot be opened.
void ReadSnapFileState(const std::string& name, int64_t& records, uint64_t& fingerprint) {
  records = 0;
  fingerprint = 0;
  if (!FileExistsPlain(name)) return;
  plat::TPasFile file;
  plat::Assign(file, name);
  ResetFileQuiet(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return;
  records = plat::FileSize(file);
  uint64_t hash = 1469598103934665603ull;
  for (int k = 0; k < kFingerprintRecords && records > 0; ++k) {
    // Integer division spreads the samples from record 0 to the last one. With 31 records the
    // indices are 0, 2, 4 up to 30; with fewer than 16 some records are read more than once, which
    // does no harm to a comparison.
    const int64_t index = records == 1 ? 0 : int64_t(k) * (records - 1) / (kFingerprintRecords - 1);
    plat::Seek(file, index);
    // Cleared for each sample, so a failed read does not mix stray memory into the hash.
    uint8_t bytes[kVectorRecordSize] = {};
    uint32_t done = 0;
    BlockReadQuiet(file, bytes, 1, done);
    // Unsigned arithmetic wraps on overflow, which this kind of hash relies on.
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  }
  CloseFileQuiet(file);
  fingerprint = hash;
}

// Reads the candidate points of the file into the cache unless they are
// there already for the file's present size, fingerprint and the content
// stamp.
void LoadSnapCandidates(const std::string& name) {
  int64_t size = 0;
  uint64_t fingerprint = 0;
  ReadSnapFileState(name, size, fingerprint);
  // The name and the three state values must all agree. The field byteSize receives the record
  // count here, and is compared with a record count only.
  if (SnapPointCache.name == name && SnapPointCache.byteSize == size && SnapPointCache.fingerprint == fingerprint &&
      SnapPointCache.stamp == SnapContentStamp)
    return;
  // The key is stored before the records are loaded, so an empty or unreadable file is remembered
  // as having no points and is not loaded again until its state changes.
  SnapPointCache.name = name;
  SnapPointCache.byteSize = size;
  SnapPointCache.fingerprint = fingerprint;
  SnapPointCache.stamp = SnapContentStamp;
  SnapPointCache.points.clear();
  ++SnapFileReads;
  if (size <= 0) return;

  TVectorArray array;
  LoadRecordArray(name, array);  // a short or broken file gives no array: nothing to snap to
  SnapPointCache.points.reserve(static_cast<size_t>(array.count));
  // Numbers that are not finite are kept out because they would upset the sort and the binary
  // search. The running count stored with each point preserves the file order after sorting.
  auto add = [](float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    SnapPointCache.points.push_back({x, y, static_cast<int32_t>(SnapPointCache.points.size())});
  };
  // Where an arc or curve ends is a point of the drawing too (an arc
  // record, a Bezier segment of an imported outline): the walk gives it.
  TCurveWalker walker;
  ResetCurveWalker(walker);
  // Receives a run of points for a curve and keeps the last one, as the points before it are only
  // samples along the way. That end also becomes the walker's current point, from which a
  // following curve continues.
  auto takeEnd = [](void* context, const TVectorRecord* points, int32_t count, bool) {
    if (count <= 0) return;
    TCurveWalker& w = *static_cast<TCurveWalker*>(context);
    w.current = points[count - 1];
    SnapPointCache.points.push_back({w.current.x, w.current.y, static_cast<int32_t>(SnapPointCache.points.size())});
  };
  const TCurveSink sink{&walker, nullptr, takeEnd};
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    if (WalkRecordAsLines(walker, r, sink, true)) continue;
    // An alternative contour start moves the current point but is not itself offered as a
    // candidate.
    if (IsContourPointType(r.type) || r.type == kRecAltContourStart) walker.current = r;
    if (IsContourPointType(r.type)) add(r.x, r.y);
  }
  // A candidate that is no number is no point (a walked end of a broken record).
  std::erase_if(SnapPointCache.points, [](const TSnapCandidate& c) { return !std::isfinite(c.x) || !std::isfinite(c.y); });
  FreeRecordArray(array);
  // The order value settles equal x values, since std::sort alone does not keep their sequence.
  // The search by x depends on this sorting.
  std::sort(SnapPointCache.points.begin(), SnapPointCache.points.end(),
            [](const TSnapCandidate& a, const TSnapCandidate& b) {
              return a.x < b.x || (a.x == b.x && a.order < b.order);
            });
}

}  // namespace

// Needed after a change of file contents that the size and the sampled records may not reveal. The
// memory of the old points is given back as well.
void InvalidateSnapPointCache() {
  ++SnapContentStamp;
  SnapPointCache.name.clear();
  SnapPointCache.points.clear();
  SnapPointCache.points.shrink_to_fit();
}

// --- guide lines -----------------------------------------------------------------------------

void ReadGuideLineBlock(TGuideLineBlock& block) {
  // Cleared first, so whatever the read does not fill stands for no lines and both switches off.
  ClearGuideLines(block);
  GetParamBlock(kGuideLineParamBlock, &block, sizeof block);
}

void WriteGuideLineBlock(const TGuideLineBlock& block) { PutParamBlock(kGuideLineParamBlock, &block, sizeof block); }

// Lines catch only while they are also shown; hiding them is enough to stop guide snapping.
void UpdateGuideSnapFlag(const TGuideLineBlock& block) { GuideSnapOn = block.shown != 0 && block.catching != 0; }

// Changes the block in memory only; the caller has to write it. Duplicates are accepted, and false
// means that no managed slot was free.
bool AddGuideLine(TGuideLineBlock& block, bool vertical, float position) {
  float* list = ListOf(block, vertical);
  for (int i = 0; i < kGuideLinesManaged; ++i) {
    if (IsFreeSlot(list[i])) {
      list[i] = position;
      return true;
    }
  }
  return false;
}

bool FindNearestGuideLine(const TGuideLineBlock& block, float x, float y, TGuideLineHit& hit) {
  double dx = 0.0, dy = 0.0;
  const int iv = NearestListEntry(block.xLines, kGuideLinesManaged, x, 10000.0, dx);
  const int ih = NearestListEntry(block.yLines, kGuideLinesManaged, y, 10000.0, dy);
  if (iv < 0 && ih < 0) return false;
  // On equal distances the horizontal line wins. From (3, 4), with a vertical line at 5 and a
  // horizontal one at 6, both are 2 away and the horizontal one is returned.
  if (ih >= 0 && (iv < 0 || dy <= dx)) {
    hit = {block.yLines[ih], false, ih};
  } else {
    hit = {block.xLines[iv], true, iv};
  }
  return true;
}

void ClearGuideLines(TGuideLineBlock& block) {
  // Runs over all slots, including any beyond the managed ones, because the snapping functions
  // search those too.
  for (int i = 0; i < kGuideLineSlots; ++i) {
    block.xLines[i] = kFreeGuideLine;
    block.yLines[i] = kFreeGuideLine;
  }
  block.shown = 0;
  block.catching = 0;
  block.unused = 0;
}

bool AddFrameGuideLines(TGuideLineBlock& block, const TExtentsPair& area) {
  bool ok = AddGuideLine(block, true, area.minCorner.x);
  // The call stands before && ok so that it is made even after an earlier failure. A list that is
  // full therefore does not keep the lines of the other direction out.
  ok = AddGuideLine(block, true, area.maxCorner.x) && ok;
  ok = AddGuideLine(block, false, area.minCorner.y) && ok;
  ok = AddGuideLine(block, false, area.maxCorner.y) && ok;
  return ok;
}

bool AddCentreGuideLines(TGuideLineBlock& block, const TExtentsPair& area) {
  // Bounds of 0 and 210 give a line at 105.
  bool ok = AddGuideLine(block, true, (area.minCorner.x + area.maxCorner.x) / 2.0f);
  ok = AddGuideLine(block, false, (area.minCorner.y + area.maxCorner.y) / 2.0f) && ok;
  return ok;
}

void DeleteGuideLine(TGuideLineBlock& block, bool vertical, int index) {
  if (index < 0 || index >= kGuideLinesManaged) return;
  float* list = ListOf(block, vertical);
  // The later entries move down to close the gap, because the searches stop at the first free
  // slot. Deleting the first of 10, 20, 30 leaves 20, 30 and a free slot.
  for (int i = index; i < kGuideLinesManaged - 1; ++i) list[i] = list[i + 1];
  list[kGuideLinesManaged - 1] = kFreeGuideLine;
}

// True only when the line still exists at its new place. A position outside the range deletes it,
// which is how kFreeGuideLine, handed back for the Delete key, removes a line as long as it lies
// below low.
bool MoveGuideLine(TGuideLineBlock& block, const TGuideLineHit& hit, float position, float low, float high) {
  if (hit.index < 0 || hit.index >= kGuideLinesManaged) return false;
  if (position >= low && position <= high) {
    ListOf(block, hit.vertical)[hit.index] = position;
    return true;
  }
  DeleteGuideLine(block, hit.vertical, hit.index);
  return false;
}

// --- snapping --------------------------------------------------------------------------------

void SnapToGuideLineLists(const TGuideLineBlock& block, TPointRecord& point, double& dxOut, double& dyOut,
                          double r) {
  // The two axes are caught independently: near one line only that coordinate changes, near a
  // vertical and a horizontal one the point lands on their crossing.
  const int iv = NearestListEntry(block.xLines, kGuideLineSlots, point.x, r, dxOut);
  const int ih = NearestListEntry(block.yLines, kGuideLineSlots, point.y, r, dyOut);
  if (iv >= 0) point.x = block.xLines[iv];
  if (ih >= 0) point.y = block.yLines[ih];
  // The type is the signal to the callers that something was caught; it stays untouched otherwise.
  if (iv >= 0 || ih >= 0) point.type = kRecLinePoint;
}

void SnapPointToGuideLines(TPointRecord& point) {
  if (GuideSnapOn == 0) return;
  TGuideLineBlock block;
  ReadGuideLineBlock(block);
  double dx = 0.0, dy = 0.0;
  // The reach is set in pixels, so it covers less of the drawing the further the view is zoomed
  // in.
  SnapToGuideLineLists(block, point, dx, dy, PixelsToWorld(kGuideSnapPixels));
}

bool FindNearestFilePointInBox(const std::string& name, TPointRecord& point, double r) {
  // The negated comparison also turns away a radius that is not a number.
  if (!(r > 0.0) || !std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  LoadSnapCandidates(name);
  const std::vector<TSnapCandidate>& points = SnapPointCache.points;
  const double px = point.x, py = point.y;
  // Skips straight to the first point inside the box's left edge; the loop then ends at the right
  // edge, so only a strip of the sorted points is examined.
  auto first = std::lower_bound(points.begin(), points.end(), px - r,
                                [](const TSnapCandidate& c, double x) { return c.x < x; });
  // The squared distance to a corner of the box. With r 3 it is 18, so a point at offset (3, 0)
  // with 9 is taken, while one exactly in the corner reaches 18 and is not.
  double best = 2.0 * r * r;
  const TSnapCandidate* found = nullptr;
  for (auto it = first; it != points.end() && it->x <= px + r; ++it) {
    const double dx = it->x - px, dy = it->y - py;
    if (std::fabs(dx) > r || std::fabs(dy) > r) continue;
    const double d2 = dx * dx + dy * dy;
    // The file's first of equal candidates wins.
    if (d2 < best || (found != nullptr && d2 == best && it->order < found->order)) {
      best = d2;
      found = &*it;
    }
  }
  if (found == nullptr) return false;
  point.x = found->x;
  point.y = found->y;
  point.type = kRecLinePoint;
  return true;
}

// A selector outside the known values gives an empty name, which SnapPointToLayerVectors treats as
// nothing to snap to.
std::string SnapFileForSelector(int16_t selector) {
  if (selector == kSelectorVectorStore) return kVectorStoreName;
  if (selector == kSelectorCurrentLayer) return GetCurrentLayerFileName();
  if (selector >= 0 && selector <= kMaxLayerNumber) return BuildLayerFileName(selector);
  return "";
}

void SnapPointToLayerVectors(TPointRecord& point, int16_t selector) {
  if (SnapRadius == 0) return;
  const std::string name = SnapFileForSelector(selector);
  if (name.empty()) return;
  FindNearestFilePointInBox(name, point, PixelsToWorld(SnapRadius));
}

// Guide lines and drawing points are tried on separate copies, so neither result shifts the
// position the other starts from. The nearer one is taken, and the drawing point on a tie. Without
// a catch the coordinates stay as given and 0 is returned.
uint8_t SnapPoint(TPointRecord& point, int16_t selector) {
  // Cleared first, because a type left from earlier use would look like a catch.
  point.type = 0;
  TPointRecord guided = point, drawn = point;
  SnapPointToGuideLines(guided);
  SnapPointToLayerVectors(drawn, selector);
  const TPointRecord* chosen = nullptr;
  if (guided.type == kRecLinePoint && drawn.type == kRecLinePoint) {
    const double dg = std::hypot(double(guided.x) - point.x, double(guided.y) - point.y);
    const double dd = std::hypot(double(drawn.x) - point.x, double(drawn.y) - point.y);
    chosen = dg < dd ? &guided : &drawn;
  } else if (guided.type == kRecLinePoint) {
    chosen = &guided;
  } else if (drawn.type == kRecLinePoint) {
    chosen = &drawn;
  }
  if (chosen != nullptr) point = *chosen;
  return point.type;
}

uint8_t SnapCursorPoint(TPointRecord& point) {
  point = CursorPoint;
  return SnapPoint(point, SnapLayerSelector);
}

// Every negative selector means the vector store here, even the one that SnapPoint would take as
// the current layer.
uint8_t SnapPointForLayer(TPointRecord& point, int16_t selector) {
  return SnapPoint(point, selector < 0 ? kSelectorVectorStore : selector);
}

void SnapCursorToLayerVectors(TPointRecord& point) {
  point = CursorPoint;
  // Here a negative selector means the current layer, and guide lines are not tried at all.
  SnapPointToLayerVectors(point, SnapLayerSelector < 0 ? kSelectorCurrentLayer : SnapLayerSelector);
}

uint8_t EditPromptAndSnapCursor(std::string& typed, bool takesText) {
  EditPointPromptLine(typed, takesText);
  TPointRecord point = CursorPoint;
  const uint8_t type = SnapPoint(point, SnapLayerSelector);
  // The caught place becomes the cursor position, so code that reads CursorPoint afterwards works
  // with the snapped point.
  CursorPoint = point;
  return type;
}

bool TestCursorNearGuideLine() {
  TGuideLineBlock block;
  ReadGuideLineBlock(block);
  // Tests the switches of the block just read, so the answer does not depend on GuideSnapOn being
  // up to date.
  if (block.shown == 0 || block.catching == 0) return false;
  const double r = PixelsToWorld(kGuideSnapPixels);
  double d = 0.0;
  return NearestListEntry(block.xLines, kGuideLineSlots, CursorPoint.x, r, d) >= 0 ||
         NearestListEntry(block.yLines, kGuideLineSlots, CursorPoint.y, r, d) >= 0;
}

// --- the guide-line command --------------------------------------------------------------------

namespace {

constexpr uint16_t kNoRedrawBit = 256;
constexpr uint8_t kGuideCursorMode = 132;
constexpr uint8_t kDeleteScanCode = 83;
constexpr int kXorColour = 12;
constexpr int kLineColour = 1;
constexpr int kMenuRaise = 32;

constexpr int16_t kMsgPlaceVertical = 1135;
constexpr int16_t kMsgPlaceHorizontal = 1136;
constexpr int16_t kMsgListFull = 1137;
constexpr int16_t kMsgMenuTitle = 1138;
constexpr int16_t kMsgLinesHidden = 1147;

const TPopupEntry kGuideMenu[] = {
    {1139, "HiNeuHoriz"}, {1140, "HiNeuVert"}, {103, "HiLinRahmen"}, {2481, "HiLinKreuz"},
    {1141, "HiVersch"},   {1142, "HiLoeschAlle"},
};

void RedrawUnless(bool noRedraw) {
  if (!noRedraw) RedrawFileView("", kLayersViewKind);
}

// Draws each list up to its first free slot; list 0 holds the vertical lines.
void DrawListLines(const TGuideLineBlock& block) {
  for (int list = 0; list < 2; ++list) {
    const float* values = list == 0 ? block.xLines : block.yLines;
    for (int i = 0; i < kGuideLineSlots && !IsFreeSlot(values[i]); ++i)
      DrawGuideLine(list == 0, kCopyMode, kLineColour, values[i]);
  }
}

// Menu entries 1 and 2 and modes 1 and 2.
void AddLineInteractively(TGuideLineBlock& block, bool vertical) {
  float position = vertical ? CursorPoint.x : CursorPoint.y;
  if (!PlaceGuideLineInteractively(position, false, vertical)) return;
  // When the list is full the block is neither written nor drawn, so file and screen keep
  // agreeing.
  if (!AddGuideLine(block, vertical, position)) {
    ShowErrorText(GetMessageText(kMsgListFull, -39));
    return;
  }
  WriteGuideLineBlock(block);
  DrawGuideLine(vertical, kCopyMode, kLineColour, position);
}

// Menu entry 5 and mode 3.
void MoveLineInteractively(TGuideLineBlock& block, bool noRedraw) {
  if (MouseButtonState == 4) return;
  TGuideLineHit hit;
  if (!FindNearestGuideLine(block, CursorPoint.x, CursorPoint.y, hit)) return;
  // Marks the chosen line in the current colour while its new place is being picked; a cancelled
  // move paints it back in the line colour.
  DrawGuideLine(hit.vertical, kCopyMode, CurrentColor, hit.position);
  // The press that chose the line has to end first, or it could also count as the click that
  // places it.
  WaitForMouseRelease();
  float position = hit.position;
  if (!PlaceGuideLineInteractively(position, true, hit.vertical)) {
    DrawGuideLine(hit.vertical, kCopyMode, kLineColour, hit.position);
    return;
  }
  const float low = hit.vertical ? WorldXMin : WorldYMin;
  const float high = hit.vertical ? WorldXMax : WorldYMax;
  const bool kept = MoveGuideLine(block, hit, position, low, high);
  // Written for both outcomes, since a position out of range has removed the line from the block.
  WriteGuideLineBlock(block);
  if (kept) DrawGuideLine(hit.vertical, kCopyMode, kLineColour, position);
  else RedrawUnless(noRedraw);  // the deleted line must leave the screen
}

void RunGuideLineMenu(TGuideLineBlock& block, bool noRedraw) {
  int16_t x = MouseX, y = int16_t(MouseY - kMenuRaise);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = x;
    list.y = y;
    list.title = GetMessageText(kMsgMenuTitle, -39);
    const uint8_t state = block.shown ? 1 : 3;
    SetPopupEntries(list, kGuideMenu);
    // Entries 1 to 6 and entry 8 follow the visibility of the lines. Entry 7 is not given this
    // state; it is the one that switches the display.
    for (int i = 0; i < 6; ++i) list.states[i] = state;
    list.captions[6] = GetMessageText(block.shown ? 1144 : 1143, -39);
    list.names[6] = block.shown ? "HiZeigen" : "HiNZeigen";
    list.captions[7] = GetMessageText(block.catching ? 1146 : 1145, -39);
    list.names[7] = block.catching ? "HiFangen" : "HiNFangen";
    list.states[7] = state;
    ShowPopupMenu(list);
    const int choice = list.result;
    if (choice <= 0 || CloseRequested) break;
    // After the first three choices the menu reopens at the mouse; after the others it returns to
    // the place where the list last stood.
    if (choice <= 3) {
      x = MouseX;
      y = int16_t(MouseY - kMenuRaise);
    } else {
      x = list.x;
      y = list.y;
    }
    const bool hidden = block.shown == 0;
    switch (choice) {
      case 1:
      case 2:
        if (hidden) ShowTitledMessage(GetMessageText(kMsgLinesHidden, -39));
        else AddLineInteractively(block, choice == 2);
        break;
      case 3:
      case 4: {
        if (hidden) {
          ShowErrorText(GetMessageText(kMsgLinesHidden, -39));
          break;
        }
        const bool fitted = choice == 3 ? AddFrameGuideLines(block, LayoutArea) : AddCentreGuideLines(block, LayoutArea);
        if (!fitted) ShowErrorText(GetMessageText(kMsgListFull, -39));
        // Saved even when not every line fitted, because those that did are already in the block.
        WriteGuideLineBlock(block);
        DrawListLines(block);
        break;
      }
      case 5:
        if (hidden) {
          ShowTitledMessage(GetMessageText(kMsgLinesHidden, -39));
        } else {
          // The line to move is looked up at the cursor, so the user first needs a chance to point
          // at it.
          WaitForInputEvent();
          MoveLineInteractively(block, noRedraw);
        }
        break;
      case 6:
        if (hidden) {
          ShowErrorText(GetMessageText(kMsgLinesHidden, -39));
          break;
        }
        // This also switches showing and catching off, so the next round of the menu treats the
        // lines as hidden.
        ClearGuideLines(block);
        WriteGuideLineBlock(block);
        RedrawUnless(noRedraw);
        break;
      case 7:
        block.shown = block.shown ? 0 : 1;
        // Showing the lines turns catching on with them. Hiding leaves the catching switch alone,
        // and UpdateGuideSnapFlag still stops the snapping.
        if (block.shown) block.catching = 1;
        WriteGuideLineBlock(block);
        RedrawUnless(noRedraw);
        break;
      case 8:
        block.catching = block.catching ? 0 : 1;
        // Catching hidden lines would have no effect, so switching it on brings the lines into
        // view as well.
        if (block.catching && !block.shown) {
          block.shown = 1;
          WriteGuideLineBlock(block);
          RedrawUnless(noRedraw);
        } else {
          WriteGuideLineBlock(block);
        }
        break;
      default:
        break;
    }
    // Done after every choice, so snapping follows the switches while the menu is still open.
    UpdateGuideSnapFlag(block);
  }
}

}  // namespace

// Drags a line with the cursor until a button or the Delete key ends the loop, then takes the
// place from typed text or from the cursor. On false position is unchanged.
bool PlaceGuideLineInteractively(float& position, bool showValue, bool vertical) {
  ShowInputPrompt(GetMessageText(vertical ? kMsgPlaceVertical : kMsgPlaceHorizontal, -39));
  if (showValue) ShowTopBarText(FormatRealText(8, 3, position));
  ClearKeyBuffer();
  // Remembers where the line was last drawn. Drawing in XOR mode a second time at the same place
  // restores the pixels, so each draw needs exactly one matching repeat.
  float shown = position;
  DrawGuideLine(vertical, kXorMode, kXorColour, shown);
  std::string text;
  bool deleteKey = false;
  ButtonResult = 0;
  MouseButtonState = 0;  // the click that led here is used up
  for (;;) {
    EditPointPromptLine(text);
    // A request to close the program ends the loop as a cancel, unless a button has already
    // decided.
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
    deleteKey = CursorKeyCode == kDeleteScanCode && ExtendedKeyFlag != 0;
    if (ButtonResult != 0 || deleteKey) break;
    const float at = vertical ? CursorPoint.x : CursorPoint.y;
    if (at != shown) {
      DrawGuideLine(vertical, kXorMode, kXorColour, shown);
      shown = at;
      DrawGuideLine(vertical, kXorMode, kXorColour, shown);
    }
  }
  // Removes the last trace of the dragged line before any of the exits below.
  DrawGuideLine(vertical, kXorMode, kXorColour, shown);
  if (showValue) ShowTopBarText("");
  if (ButtonResult == 4) return false;
  TCoordinateList list;
  int count = 0;
  if (!text.empty()) ParseCoordinateList(text, list, 0, count);
  // Exactly one typed number is taken as the position. With no text or another count the cursor
  // decides, snapped to the drawing's points.
  if (count == 1) {
    position = CoordinateListValue(list, 1);
  } else {
    TPointRecord snapped{};
    SnapCursorToLayerVectors(snapped);
    position = vertical ? snapped.x : snapped.y;
  }
  if (showValue && deleteKey) position = kFreeGuideLine;
  return true;
}

// The low byte of mode selects the action and bit 256 suppresses the redraws. Action 0 opens the
// menu, 1 and 2 add a horizontal or vertical line, 3 moves one.
void RunGuideLineCommand(uint16_t mode) {
  const bool noRedraw = (mode & kNoRedrawBit) != 0;
  const int action = mode & 0xFF;
  TGuideLineBlock block;
  ReadGuideLineBlock(block);
  // Hidden lines are shown before any action, so the user sees what is being added or moved.
  if (block.shown == 0) {
    block.shown = 1;
    block.catching = 1;
    WriteGuideLineBlock(block);
    RedrawUnless(noRedraw);
  }
  UpdateGuideSnapFlag(block);
  EraseMouseCursor();
  // The cursor mode is changed for the length of the command only and put back at the end
  // whichever action ran.
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = kGuideCursorMode;
  switch (action) {
    case 0: RunGuideLineMenu(block, noRedraw); break;
    case 1:
    case 2:
    case 3:
      WaitForMouseRelease();
      if (action == 3) MoveLineInteractively(block, noRedraw);
      else AddLineInteractively(block, action == 2);
      CommandWord = 0;
      break;
    default: break;
  }
  CursorMode = savedCursorMode;
}
