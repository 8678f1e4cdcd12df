// Arrays, mirroring and quarter turns of the selection; see selection_arrays.h.
#include "cad/selection_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cad/circular_copy.h"
#include "cad/contour_editing.h"
#include "cad/drawing_transforms.h"
#include "cad/selection_handles.h"
#include "cad/snapping.h"
#include "cad/transform_drag.h"
#include "frame/checked_files.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgInvalidInput = 27;
constexpr int16_t kMsgDiskFull = 59;
constexpr int16_t kMsgShortWrite = 8;
constexpr int16_t kMsgRowTitle = 579;
constexpr int16_t kMsgGridTitle = 574;
constexpr int16_t kMsgCount = 580;
constexpr int16_t kMsgCountX = 575;
constexpr int16_t kMsgCountY = 576;
constexpr int16_t kMsgDx = 577;
constexpr int16_t kMsgDy = 578;
constexpr int16_t kMsgRowEntry = 1722;
constexpr int16_t kMsgCircleEntry = 1125;
constexpr int16_t kMsgMirrorTitle = 1308;
constexpr int16_t kMsgMirrorLine = 1309;
constexpr int16_t kMsgRotateTitle = 1310;
constexpr int16_t kMsgRotateDrag = 784;
constexpr int16_t kMsgLineHorizontal = 2003;
constexpr int16_t kMsgLineVertical = 2004;
constexpr int16_t kMsgArrayFirstPoint = 730;
constexpr int16_t kMsgArraySecondPoint = 731;
constexpr int16_t kMsgRemoveOriginal = 732;
// Up to this many records the mirror preview transforms and draws each record at every cursor
// move; a larger selection is shown by its extent frame.
constexpr int kPreviewRecords = 5000;
// The array and mirror commands change both the layer file and the store, so one snapshot has to
// cover both.
constexpr int kUndoLayerStore = kUndoCurrentLayer | kUndoStore;
// The rotate popup's picked-line turns of the store (RotateDrawing flags):
// centre the middle of the extent, the store's file.
constexpr int kRotateStoreHorizontal = 2 | (1 << 2) | (kRotateVectorStore << 4);
constexpr int kRotateStoreVertical = 3 | (1 << 2) | (kRotateVectorStore << 4);

// The popup 32 pixels above the mouse.
void PreparePopup(TPopupList& list, int16_t title) {
  EraseMouseCursor();
  CursorMode = 4;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(title, -kMessageTextMax);
}

// A whole number from 1 to kArrayCountMax that starts at 1. A form accepted with its counts
// unchanged therefore describes a single copy, which ArrayParametersValid refuses.
TInputField CountField(int16_t caption) {
  TInputField f;
  f.caption = GetMessageText(caption, -kMessageTextMax);
  f.kind = 'I';
  f.width = 3;
  f.value = 1;
  f.lowerLimit = 1;
  f.upperLimit = kArrayCountMax;
  return f;
}

// Negative distances are allowed, so an array can also run to the left or downwards.
TInputField DistanceField(int16_t caption, float value) {
  TInputField f;
  f.caption = GetMessageText(caption, -kMessageTextMax);
  f.kind = 'S';
  f.width = 8;
  f.decimals = 3;
  f.value = value;
  f.lowerLimit = -9999.0f;
  f.upperLimit = 9999.0f;
  return f;
}

// One corner is widened to double before the subtraction, so the difference is not rounded to
// float here.
double ExtentWidth(const TExtentsPair& e) { return double(e.maxCorner.x) - e.minCorner.x; }
double ExtentHeight(const TExtentsPair& e) { return double(e.maxCorner.y) - e.minCorner.y; }

// A whole extent from the records of the store (full scan).
// The record mirrored about the line through (ax, ay) with direction angle
// phi: turned onto the x axis, mirrored in y, turned back.
void MirrorRecordAboutLine(TVectorRecord& r, double ax, double ay, double phi) {
  // MapRecordAxes takes a factor and an offset per axis, so the middle step maps y to 2 * ay - y.
  // For a line through (0, 0) at 45 degrees the point (3, 1) turns to (2.83, -1.41), is mirrored
  // to (2.83, 1.41) and turns back to (1, 3).
  RotateRecordAbout(r, ax, ay, -phi);
  MapRecordAxes(r, 1.0, 0.0, -1.0, 2.0 * ay);
  RotateRecordAbout(r, ax, ay, phi);
}

// Before a mirror: the old picture painted over (move) or the unmirrored
// selection left in the current layer (copy). False when the layer could not
// take the copy whole: the layer is as before and the mirror stops.
bool LeaveOrEraseOriginal(bool move) {
  if (move) {
    // This must run before the store is rewritten, because the file still holds the coordinates at
    // which the old picture stands.
    DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, kDrawIgnoreColours);
    return true;
  }
  // The unmirrored records go to the layer and the store keeps its own, which the caller then
  // mirrors. The layer's records are recounted whether or not the append succeeded.
  const bool whole = AppendRecordFileWhole(kVectorStoreName, GetCurrentLayerFileName(), kCopyDraw, GetCurrentLayerColour());
  RecountCurrentLayerRecords();
  return whole;
}

// A copy is the store moved by (ox, oy): the store's records drawn with the
// world window moved back by the offset show it.
void DrawStoreShifted(const std::vector<TVectorRecord>& store, double ox, double oy, int16_t colour) {
  // With ox = 10 a window from 0 to 100 becomes -10 to 90, so a record at 5 appears where 15
  // normally stands. The old limits are kept and put back as they were, since adding the offset
  // again could leave float rounding behind in the view.
  const float keptX1 = WorldXMin, keptX2 = WorldXMax, keptY1 = WorldYMin, keptY2 = WorldYMax;
  WorldXMin = float(WorldXMin - ox);
  WorldXMax = float(WorldXMax - ox);
  WorldYMin = float(WorldYMin - oy);
  WorldYMax = float(WorldYMax - oy);
  DrawVectorRecords(store.data(), store.size(), kCopyMode, colour, kDrawIgnoreColours);
  WorldXMin = keptX1;
  WorldXMax = keptX2;
  WorldYMin = keptY1;
  WorldYMax = keptY2;
}

// The answer is passed on as the move flag of the mirror functions: yes paints the original over,
// no leaves a copy of it in the layer.
bool AskRemoveOriginal() {
  ShowInputPrompt(GetMessageText(kMsgRemoveOriginal, -kMessageTextMax));
  const bool yes = AskYesNoKey() != 0;
  PromptActive = 0;
  DrawPanelBackground();
  WaitForMouseRelease();
  return yes;
}

}  // namespace

// --- the popups ------------------------------------------------------------------------------

void FillArrayPopup(TPopupList& list) {
  // The order fixes the result numbers: ArrayPopup takes 1 as the row, 2 as the circular copy and
  // 3 as the grid.
  const TPopupEntry entries[] = {{kMsgRowEntry, "REIHE"}, {kMsgCircleEntry, "ReihePolar"}, {kMsgGridTitle, "SCHMulti"}};
  SetPopupEntries(list, entries);
}

void FillMirrorPopup(TPopupList& list) {
  // Entries 1 to 6 are handed on unchanged as the item of MirrorStoreAboutEdge, where 1 to 3
  // mirror in x and 4 to 6 in y. Entry 7 is the picked line, so reordering the list changes what
  // each entry does.
  const TPopupEntry entries[] = {{653, "TeModLi"}, {654, "TeModZe"}, {655, "TeModRe"},          {362, "TeModUn"},
                                 {361, "TeModMi"}, {360, "TeModOb"}, {kMsgMirrorLine, "SpiegelDreh"}};
  SetPopupEntries(list, entries);
}

void FillRotatePopup(TPopupList& list) {
  // The first two captions are literal text, not message numbers, so the slots are filled by hand.
  // Slots 0 to 4 come back as results 1 to 5 in RotateSelectionCommand.
  list.captions[0] = "+90\xF8";  // degree sign of the DOS code page
  list.names[0] = "drehep90";
  list.captions[1] = "-90\xF8";
  list.names[1] = "drehem90";
  const TPopupEntry rest[] = {{kMsgRotateDrag, "DREHEN"}, {kMsgLineHorizontal, "DreheWaag"},
                              {kMsgLineVertical, "DreheSenkr"}};
  for (int i = 0; i < 3; ++i) {
    list.captions[2 + i] = GetMessageText(rest[i].caption, -kMessageTextMax);
    list.names[2 + i] = rest[i].key;
  }
}

// --- arrays ----------------------------------------------------------------------------------

bool ArrayParametersValid(int kind, const TArrayParameters& p) {
  // With both distances zero all copies would lie on top of each other.
  if (p.dx == 0 && p.dy == 0) return false;
  const int nx = p.countX;
  // A row steps in x and y together, so its one count applies to both directions and countY is
  // ignored.
  const int ny = kind == kArrayRow ? p.countX : p.countY;
  if (nx < 1 || ny < 1) return false;
  // The count includes the copy at the selection's own place, so fewer than two in total would add
  // nothing new.
  if (kind == kArrayRow ? nx < 2 : (nx < 2 && ny < 2)) return false;
  // The reach is the distance times the full count, one step more than the offset of the last
  // copy. A distance that is not a number fails the comparison and is refused as well.
  return std::fabs(double(p.dx) * nx) < kArrayReachLimit && std::fabs(double(p.dy) * ny) < kArrayReachLimit;
}

void ArrayCopyOrder(int kind, const TArrayParameters& p, std::vector<std::pair<int, int>>& order) {
  order.clear();
  // A row of 3 gives (0,0), (1,1), (2,2), which is a slanted row when dx and dy are both nonzero.
  if (kind == kArrayRow) {
    for (int k = 0; k < p.countX; ++k) order.emplace_back(k, k);
    return;
  }
  // Odd rows run backwards, so each copy is a neighbour of the one before: 3 by 2 gives (0,0),
  // (1,0), (2,0), (2,1), (1,1), (0,1). The first pair is (0,0), the selection's own place.
  for (int r = 0; r < p.countY; ++r)
    for (int i = 0; i < p.countX; ++i) order.emplace_back(r % 2 == 0 ? i : p.countX - 1 - i, r);
}

int64_t ArrayOutputBytes(int64_t records, int kind, const TArrayParameters& p) {
  // The copy at the original place is counted too, because it is also written to the layer: 10
  // records in a 4 by 3 grid make 120. The product is formed in 64 bits so that large counts do
  // not overflow.
  const int64_t copies = kind == kArrayRow ? int64_t(p.countX) : int64_t(p.countX) * p.countY;
  return records * int64_t(kVectorRecordSize) * copies;
}

void AskArrayParameters(int kind, TArrayParameters& p, uint8_t& status) {
  TInputField fields[kInputFieldEntries];
  uint8_t count = 0;
  if (kind == kArrayRow) {
    fields[count++] = CountField(kMsgCount);
  } else {
    fields[count++] = CountField(kMsgCountX);
    fields[count++] = CountField(kMsgCountY);
  }
  // The distances follow one count field for a row and two for a grid, so they start at index 1 or
  // 2.
  const int first = count;
  fields[count++] = DistanceField(kMsgDx, p.dx);
  fields[count++] = DistanceField(kMsgDy, p.dy);
  const bool row = kind == kArrayRow;
  status = RunInputFormWithPicture(GetMessageText(row ? kMsgRowTitle : kMsgGridTitle, -kMessageTextMax), fields, count,
                                   64, 80, row ? "ReiheBild" : "KachelBild");
  // A cancelled form leaves p as the caller filled it; every other form result is treated as
  // accepted.
  if (status == 3) return;
  status = 2;
  // From here p is overwritten even if the values are refused below, so the caller must look at
  // status before using it.
  p.countX = int(std::lround(fields[0].value));
  p.countY = row ? 1 : int(std::lround(fields[1].value));
  p.dx = fields[first].value;
  p.dy = fields[first + 1].value;
  // A zero count ends the command without a message, while other unusable values are reported.
  if (p.countX == 0 || p.countY == 0) {
    status = 3;
    return;
  }
  if (!ArrayParametersValid(kind, p)) {
    ShowMessageNumber(kMsgInvalidInput);
    status = 3;
  }
}

namespace {

// The copy buffer moved to (ox, oy): it starts as the source, so a plain
// position keeps its type and z and only gets x and y anew (computed from the
// source, never read back from the buffer); every other record is copied
// afresh and moves by its meaning.
void ShiftCopy(const std::vector<TVectorRecord>& source, double ox, double oy, std::vector<TVectorRecord>& copy) {
  // The copy buffer must be at least as long as the source; the caller makes it an equal copy
  // before the first shift.
  const TVectorRecord* from = source.data();
  TVectorRecord* to = copy.data();
  for (size_t i = 0, n = source.size(); i < n; ++i) {
    const uint8_t type = from[i].type;
    if (type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint) {
      to[i].x = float(double(from[i].x) + ox);
      to[i].y = float(double(from[i].y) + oy);
    } else {
      // Without this reset the shifts would add up: after a copy at offset 10, one meant for
      // offset 20 would land at 30.
      to[i] = from[i];
      MapRecordAxes(to[i], 1.0, ox, 1.0, oy);
    }
  }
}

// The selection and the copy buffer of the array, kept from one array to the
// next (fresh megabyte buffers cost a page fault per page); released when
// larger than kKeptArrayRecords.
constexpr size_t kKeptArrayRecords = 1 << 18;
// These buffers are shared by all arrays, so their contents mean nothing between calls;
// WriteArrayCopiesOf fills them anew.
std::vector<TVectorRecord> ArraySource, ArrayCopy;

void ReleaseLargeArrayBuffers() {
  // Swapping with an empty vector gives the memory back, which clear() would not do. The test is
  // on capacity, since a small array may still sit in a buffer grown by a large one.
  for (std::vector<TVectorRecord>* v : {&ArraySource, &ArrayCopy})
    if (v->capacity() > kKeptArrayRecords) std::vector<TVectorRecord>().swap(*v);
}

// The array with the buffers given (source: the selection; copy: one copy).
bool WriteArrayCopiesOf(int kind, const TArrayParameters& p, std::vector<TVectorRecord>& source,
                        std::vector<TVectorRecord>& copy) {
  if (!ReadVectorRecords(kVectorStoreName, -1, source) || source.empty()) return false;
  // This keeps the bytes of one copy within 32 bits, so the int32_t casts of the record count at
  // the write are exact.
  if (source.size() > size_t(INT32_MAX / kVectorRecordSize)) return false;
  const int64_t bytes = ArrayOutputBytes(int64_t(source.size()), kind, p);
  // An array that would fill the free space exactly is refused too. The test comes before the undo
  // snapshot and the opening of the layer, so a refusal leaves both alone.
  if (bytes >= int64_t(GetDiskFreeClamped(0))) {
    ShowMessageNumber(kMsgDiskFull);
    return false;
  }
  TakeUndoSnapshot(kUndoLayerStore);
  const std::string layer = GetCurrentLayerFileName();
  const int16_t colour = GetCurrentLayerColour();
  std::vector<std::pair<int, int>> order;
  ArrayCopyOrder(kind, p, order);
  // The layer file stays open for all copies; each is appended behind the
  // last whole record.
  TFileRec file;
  OpenOrCreateFileChecked(file, layer, kVectorRecordSize, 2);
  bool open = file.state >= plat::kFileInput;
  if (open) plat::Seek(file, plat::FileSize(file));
  // ShiftCopy does not write the type and z of plain positions, so the buffer has to start out
  // holding them.
  copy.assign(source.begin(), source.end());
  bool written = false;
  for (const auto& [c, r] : order) {
    // Each offset is computed from the copy's own indices and not from the previous copy, so
    // rounding does not build up along the array.
    const double ox = double(c) * p.dx, oy = double(r) * p.dy;
    // The start of this copy is remembered so that a short write can be cut back to it.
    const int64_t copyStart = open ? plat::FilePos(file) : 0;
    if (open) ShiftCopy(source, ox, oy, copy);
    // A layer that could not be opened takes the same way out as a short write: the message is
    // shown and no copy is drawn.
    if (!open || WriteBlockLongChecked(file, copy.data(), int32_t(copy.size())) != int32_t(copy.size())) {
      // What arrived of the copy is cut off: the layer keeps whole copies.
      if (open) {
        plat::Seek(file, copyStart);
        plat::Truncate(file);
        CheckIoResult();
      }
      ShowMessageNumber(kMsgShortWrite);
      break;
    }
    // A copy is drawn only once it is completely in the file, so the screen shows no copy that the
    // layer lacks.
    DrawStoreShifted(source, ox, oy, colour);
    written = true;
    // Escape takes effect between copies; those already written stay in the layer.
    if (CheckEscapeAbort() != 0) break;
  }
  // The file is closed before the layer's records are recounted.
  if (open) CloseFileChecked(file);
  // The selection is now part of the layer (as its first copy).
  if (written) ClearVectorStore();
  RecountCurrentLayerRecords();
  // The layer has new points now, so snap points cached from its earlier state no longer match.
  InvalidateSnapPointCache();
  // True means that at least the first copy was written, even if Escape or a short write ended the
  // array early.
  return written;
}

}  // namespace

bool WriteArrayCopies(int kind, const TArrayParameters& p) {
  // The call has several early returns, so the buffers are trimmed out here, where every outcome
  // passes.
  const bool written = WriteArrayCopiesOf(kind, p, ArraySource, ArrayCopy);
  ReleaseLargeArrayBuffers();
  return written;
}

void RunArray(int kind) {
  if (kind != kArrayRow && kind != kArrayGrid) return;
  TExtentsPair e;
  GetStoreExtent(e);
  TArrayParameters p;
  // The selection's own size is the proposed spacing, so neighbouring copies touch edge to edge.
  // An extent that is negative or not finite proposes 0 instead.
  p.dx = float(ExtentWidth(e));
  p.dy = float(ExtentHeight(e));
  if (!std::isfinite(p.dx) || p.dx < 0) p.dx = 0;
  if (!std::isfinite(p.dy) || p.dy < 0) p.dy = 0;
  uint8_t status = 0;
  AskArrayParameters(kind, p, status);
  if (status != 2) return;
  WriteArrayCopies(kind, p);
}

// Nothing is checked here; RunArray ignores any mode other than the row and the grid.
void RunArrayCommand(int mode) { RunArray(mode); }

void ArrayPopup() {
  TPopupList list;
  PreparePopup(list, kMsgRowTitle);
  FillArrayPopup(list);
  list.result = 1;
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: RunArray(kArrayRow); break;
    case 2: RunCircularCopy(); break;
    case 3: RunArray(kArrayGrid); break;
    default: break;
  }
}

// --- the reference mark ------------------------------------------------------------------------

bool GetMarkedStartPoint(TPointRecord& point) {
  std::vector<TVectorRecord> first;
  // Only the first record is read, since the mark is recognised by the z of the contour start that
  // opens the store. When there is no mark, point is left untouched.
  if (!ReadVectorRecords(kVectorStoreName, 1, first) || first.empty()) return false;
  if (first[0].type != kRecContourStart || first[0].z != kReferenceMarkZ) return false;
  point.type = kRecLinePoint;
  point.x = first[0].x;
  point.y = first[0].y;
  return true;
}

// --- mirroring -------------------------------------------------------------------------------

bool MirrorStoreAboutEdge(int item, bool move) {
  if (item < 1 || item > 6) return false;
  TExtentsPair e;
  GetStoreExtent(e);
  // Only a selection that is tiny in both directions is refused; a single upright or level line
  // can still be mirrored.
  if (ExtentWidth(e) <= kMirrorDegenerateExtent && ExtentHeight(e) <= kMirrorDegenerateExtent) return false;
  const double x1 = e.minCorner.x, x2 = e.maxCorner.x, y1 = e.minCorner.y, y2 = e.maxCorner.y;
  // Mirroring about x = m maps x to 2 * m - x, and the table holds that 2 * m. For an extent from
  // 10 to 30 the sums are 20, 40 and 60; with 60 the right edge stays at 30 and the left edge
  // moves to 50.
  const double sums[6] = {2 * x1, x1 + x2, 2 * x2, 2 * y1, y1 + y2, 2 * y2};
  const double s = sums[item - 1];
  const bool inX = item <= 3;
  // The original is painted over or copied while the store is still unmirrored; if the copy fails,
  // the store is not touched.
  if (!LeaveOrEraseOriginal(move)) return false;
  RewriteStoreRecords(false, [=](TVectorRecord& r) {
    if (inX) {
      MapRecordAxes(r, -1.0, s, 1.0, 0.0);
    } else {
      MapRecordAxes(r, 1.0, 0.0, -1.0, s);
    }
  });
  // A mirror flips the turning sense of contours, so their directions are reversed afterwards.
  ReverseContourDirections(kVectorStoreName);
  return true;
}

bool MirrorStoreAboutLine(double ax, double ay, double bx, double by, bool move) {
  // Two equal points give no direction to mirror about.
  if (ax == bx && ay == by) return false;
  const double phi = std::atan2(by - ay, bx - ax);
  // This comes before the curves are converted, so a copy left in the layer keeps its curves as
  // they were.
  if (!LeaveOrEraseOriginal(move)) return false;
  // The mirror turns by phi there and back: an ellipse of unequal radii
  // takes that only as points.
  ConvertFileCurvesBeforeTurn(kVectorStoreName, phi, PaperColor);
  RewriteStoreRecords(false, [=](TVectorRecord& r) { MirrorRecordAboutLine(r, ax, ay, phi); });
  ReverseContourDirections(kVectorStoreName);
  return true;
}

void MirrorSelectionCommand() {
  TPopupList list;
  PreparePopup(list, kMsgMirrorTitle);
  FillMirrorPopup(list);
  list.result = 1;
  ShowPopupMenu(list);
  // The picked line takes its own undo snapshot, so this branch leaves before the one below.
  if (list.result == 7) {
    MirrorSelectionAboutLine();
    return;
  }
  if (list.result < 1 || list.result > 6) return;
  TakeUndoSnapshot(kUndoLayerStore);
  TExtentsPair e;
  GetStoreExtent(e);
  // MirrorStoreAboutEdge makes the same test, but here it spares the user a question about a
  // mirror that would not take place.
  if (ExtentWidth(e) <= kMirrorDegenerateExtent && ExtentHeight(e) <= kMirrorDegenerateExtent) return;
  MirrorStoreAboutEdge(list.result, AskRemoveOriginal());
}

namespace {

// The live preview of a mirror about the line first-cursor: the line and the
// mirrored records (or the mirrored extent frame for a large selection), in xor.
struct TMirrorPreview {
  // The records stay unmirrored for the whole drag and are filled only for a small selection.
  // While whole is false the preview uses the extent.
  std::vector<TVectorRecord> records;
  TExtentsPair extent{};
  bool whole = false;
};

void DrawMirrorPreview(const TMirrorPreview& p, const TPointRecord& a, const TPointRecord& b) {
  // In xor mode a second call with the same two points removes the picture again, so each drawing
  // must be matched by one with unchanged arguments.
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  MoveToWorldPoint(a.x, a.y);
  LineToWorldPoint(b.x, b.y);
  if (a.x == b.x && a.y == b.y) return;
  const double phi = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
  if (p.whole) {
    // The loop takes each record by value, so every preview starts from the unmirrored selection.
    for (TVectorRecord r : p.records) {
      MirrorRecordAboutLine(r, a.x, a.y, phi);
      DrawVectorRecord(r);
    }
    FlushDashedContour();
    return;
  }
  const TExtentsPair& e = p.extent;
  // The first corner is repeated as the fifth point to close the frame. The corners are mirrored
  // one by one, so the frame tilts with the line.
  const float xs[5] = {e.minCorner.x, e.maxCorner.x, e.maxCorner.x, e.minCorner.x, e.minCorner.x};
  const float ys[5] = {e.minCorner.y, e.minCorner.y, e.maxCorner.y, e.maxCorner.y, e.minCorner.y};
  for (int i = 0; i < 5; ++i) {
    TVectorRecord r{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), xs[i], ys[i], 0};
    MirrorRecordAboutLine(r, a.x, a.y, phi);
    if (i == 0) MoveToWorldPoint(r.x, r.y); else LineToWorldPoint(r.x, r.y);
  }
}

}  // namespace

void MirrorSelectionAboutLine() {
  TakeUndoSnapshot(kUndoLayerStore);
  TMirrorPreview preview;
  GetStoreExtent(preview.extent);
  TPointRecord a{};
  // The mouse state is cleared so that an earlier click does not answer the prompt for the first
  // point.
  MouseButtonState = 0;
  PromptPoint(GetMessageText(kMsgArrayFirstPoint, -kMessageTextMax), a);
  if (a.type == 0 || ButtonResult != 2) return;
  SnapPointForLayer(a, SnapLayerSelector);
  WaitForMouseRelease();
  ShowInputPrompt(GetMessageText(kMsgArraySecondPoint, -kMessageTextMax));
  if (CountVectorRecordsQuiet(kVectorStoreName) <= kPreviewRecords) {
    // If the read fails, whole stays false and the preview falls back to the frame.
    preview.whole = ReadVectorRecords(kVectorStoreName, -1, preview.records);
  }
  TPointRecord b = CursorPoint;
  // The first picture is drawn before the loop, because the loop begins each change by erasing the
  // picture at b.
  DrawMirrorPreview(preview, a, b);
  std::string typed;
  ClearKeyBuffer();
  ButtonResult = 0;
  for (;;) {
    if (PointPromptAnswered(typed)) break;
    if (CursorPoint.x != b.x || CursorPoint.y != b.y) {
      // The old picture has to be erased while b still holds the point it was drawn with; only
      // then may b move on.
      DrawMirrorPreview(preview, a, b);
      b = CursorPoint;
      DrawMirrorPreview(preview, a, b);
    }
  }
  DrawMirrorPreview(preview, a, b);
  // ButtonResult is global, so its value is kept here before the later waits and questions.
  const uint8_t buttons = ButtonResult;
  PromptActive = 0;
  DrawPanelBackground();
  TPointRecord second = CursorPoint;
  TCoordinateList list;
  int count = 0;
  if (!typed.empty()) ParseCoordinateList(typed, list, 2, count);
  // Exactly two typed numbers replace the cursor point and are taken without snapping; otherwise a
  // confirmed cursor point is snapped.
  if (count == 2) {
    second.x = CoordinateListValue(list, 1);
    second.y = CoordinateListValue(list, 2);
  } else if (buttons == 2) {
    SnapCursorPoint(second);
  }
  WaitForMouseRelease();
  // A second point equal to the first counts as a cancel, because it gives no mirror line.
  if (buttons == 2 && (second.x != a.x || second.y != a.y)) {
    MirrorStoreAboutLine(a.x, a.y, second.x, second.y, AskRemoveOriginal());
    return;
  }
  // After a cancel the store is unchanged and is drawn again at its old place in the highlight
  // colour.
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, kDrawIgnoreColours);
}

// --- turns -------------------------------------------------------------------------------------

void TurnSelectionQuarter(int direction) {
  TakeUndoSnapshot(kUndoLayerStore);
  double cx = 0, cy = 0;
  TPointRecord mark{};
  // A reference mark at the start of the store takes precedence over the middle of the extent as
  // the centre.
  if (GetMarkedStartPoint(mark)) {
    cx = mark.x;
    cy = mark.y;
  } else {
    TExtentsPair e;
    GetStoreExtent(e);
    cx = (double(e.minCorner.x) + e.maxCorner.x) / 2.0;
    cy = (double(e.minCorner.y) + e.maxCorner.y) / 2.0;
  }
  // Zero counts as a negative direction here; the callers pass 1 and -1.
  const double angle = direction > 0 ? kQuarterTurn : -kQuarterTurn;
  // The centre is fixed before the rewrite and captured by value, so all records turn about the
  // same point. An extent of 10 to 30 by 0 to 10 has its centre at (20, 5), and the positive turn
  // takes (30, 5) to (20, 15).
  RewriteStoreRecords(true, [=](TVectorRecord& r) { RotateRecordAbout(r, cx, cy, angle); });
}

void RotateSelectionCommand() {
  TPopupList list;
  PreparePopup(list, kMsgRotateTitle);
  FillRotatePopup(list);
  list.result = 1;
  ShowPopupMenu(list);
  // The cases follow the slots of FillRotatePopup. The quarter turns rewrite the store directly,
  // while the other entries hand over to the drag and to RotateDrawing.
  switch (list.result) {
    case 1: TurnSelectionQuarter(1); break;
    case 2: TurnSelectionQuarter(-1); break;
    case 3: RunTransformDrag(kDragRotate, kPlaceReplace); break;
    case 4: RotateDrawing(kRotateStoreHorizontal); break;
    case 5: RotateDrawing(kRotateStoreVertical); break;
    default: break;
  }
}
