// Contour points and point symbols.
#include "cad/contour_points.h"

#include <cmath>
#include <cstring>
#include <string>

#include "cad/dash_pattern_dialogs.h"
#include "cad/dash_patterns.h"
#include "cad/mouse_selection.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kPopupTitle = 1848;
constexpr int16_t kDashEntry = 1849;
constexpr int16_t kPointsEntry = 1095;
constexpr int16_t kSymbolsEntry = 1850;
constexpr int16_t kDistanceCaption = 1096;
constexpr int16_t kManyPointsFirst = 1097;
constexpr int16_t kManyPointsSecond = 1098;
constexpr int16_t kSymbolTitle = 1872;
constexpr int16_t kSymbolKindCaption = 1869;
constexpr int16_t kSymbolWidthCaption = 1870;
constexpr int16_t kSymbolHeightCaption = 1871;
constexpr int16_t kNoSelection = 82;
constexpr const char* kDashedStore = "VekAR3.TMP";

// Reads all 153 bytes of the block and copies the value out by memcpy, because offsets such as 19
// and 23 are not aligned for a float. The offset plus the size of T must stay within the 153
// bytes.
template <typename T>
T ReadBlock0Value(int offset) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  T value{};
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// Reads the block, changes the bytes of one value and puts the whole block back, so the settings
// beside it survive. T comes from the argument, so its type decides how many bytes are
// overwritten.
template <typename T>
void WriteBlock0Value(int offset, T value) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(block + offset, &value, sizeof value);
  PutParamBlock(0, block, sizeof block);
}

// A value out of range gives the fallback, not the nearer limit: a stored distance of 0.05 becomes
// 10, not 0.1. The isfinite test is needed because NaN would pass both comparisons.
float Clamped(float value, float low, float high, float fallback) {
  if (!std::isfinite(value) || value < low || value > high) return fallback;
  return value;
}

// Two records are the least that can form a point, a start and its line point.
bool SelectionTooSmall() {
  if (StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) >= 2) return false;
  ShowTitledMessage(GetMessageText(kNoSelection, -39));
  return true;
}

}  // namespace

void RunContourPointsPopup() {
  if (!EnsureSelectionInStore()) return;
  if (!AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) return;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(kPopupTitle, kPopupCaptionMax);
  list.result = 1;
  const TPopupEntry entries[] = {{kDashEntry, ""}, {kPointsEntry, ""}, {kSymbolsEntry, ""}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  // The results follow the order of the entries above, so a new or moved entry needs its case
  // changed too.
  switch (list.result) {
    case 1: RunDashLineCommand(); break;
    case 2: RunPointsAlongContours(); break;
    case 3: RunPointSymbols(); break;
    default: break;
  }
}

bool AskPointDistance(float& distance) {
  TInputField fields[kInputFieldEntries];
  fields[0] = MessageRealField(
      kDistanceCaption, Clamped(ReadBlock0Value<float>(kPointDistanceOffset), 0.1f, 999.999f, 10.0f), 0.1f, 999.999f);
  // A cancelled form returns before the distance or the stored setting is touched.
  if (RunInputForm(GetMessageText(kPointsEntry, -39), fields, 1) == 3) return false;
  distance = fields[0].value;
  WriteBlock0Value(kPointDistanceOffset, distance);
  return true;
}

bool RunPointsAlongContours() {
  if (SelectionTooSmall()) return false;
  float x = 0;
  if (!AskPointDistance(x)) return false;
  // Taken only after the form is accepted and before the store is replaced, so a cancelled form
  // takes no snapshot.
  TakeUndoSnapshot(kUndoStore);
  // A zero-length dash and a gap of x: every contour becomes points about x
  // apart, a whole number of them per contour.
  TDashPattern pattern{};
  pattern.count = 2;
  pattern.total = x;
  pattern.lengths[0] = 0.0f;
  // The gap is the negative length; the total counts it as positive. A distance of 10 gives
  // lengths 0 and -10 and a total of 10.
  pattern.lengths[1] = -x;
  // The result goes to a second file, so the store stays whole until the rename below.
  DashVectorFile(kVectorStoreName, kDashedStore, pattern, true);
  if (QuietFileError != 0) {
    // The code is kept for the message before the shared error variable is cleared, which stops a
    // later check from seeing this error again.
    const int32_t code = QuietFileError;
    QuietFileError = 0;
    DeleteFileIfExists(kDashedStore);
    ShowMessageNumber(10000 + code);
    return false;
  }
  RenameFileReplacing(kDashedStore, kVectorStoreName);
  // With a distance of 10 the limit is 5.5: neighbours about 10 apart stay, while points crowding
  // together, as where contours meet, are thinned.
  return ThinContourPoints(0.55 * x);
}

// The earlier point in store order wins, and only kept points drop others. With limit 5.5 and
// points at 0, 4 and 8 on a line, 0 drops 4, and 8 stays because it is 8 away from 0.
bool ThinContourPoints(double limit) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, -1, records);
  if (records.size() <= 2) return true;
  std::vector<TVectorRecord> points;
  SetDrawColorAndMode(kCopyMode, 12);
  for (const TVectorRecord& r : records) {
    if (r.type != kRecLinePoint) continue;
    TVectorRecord p = r;
    p.z = 0.0f;
    points.push_back(p);
    DrawPointMarker(0, p.x, p.y);
  }
  if (points.size() > size_t(kMaxPointsToThin)) {
    uint8_t answer = 0;
    if (AskYesNoTwoLines(GetMessageText(kManyPointsFirst, -39), GetMessageText(kManyPointsSecond, -39), answer) == 0)
      return false;
    // The cut takes the end of the list, so the contours stored last lose their points.
    points.resize(kMaxPointsToThin - 1);
  }
  const size_t n = points.size();
  StartProgressBar(int32_t(n));
  // Each kept point is compared with the ones after it, up to about 12.5 million pairs at 5000
  // points, hence the progress bar.
  for (size_t i = 0; i < n; ++i) {
    if (points[i].type == 0) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (points[j].type == 0) continue;
      // Type 0 marks a dropped point without shifting the indices of the loops. A point exactly at
      // the limit is kept.
      if (std::hypot(double(points[j].x) - points[i].x, double(points[j].y) - points[i].y) < limit) points[j].type = 0;
    }
    ShowProgressStep(int32_t(i + 1));
  }
  ResetProgressBar();
  std::vector<TVectorRecord> out;
  for (const TVectorRecord& p : points) {
    if (p.type == 0) continue;
    out.push_back({kRecContourStart, p.x, p.y, 0.0f});
    out.push_back({kRecLinePoint, p.x, p.y, 0.0f});
  }
  // Written aside and put in place whole: a full disk leaves the store as it was.
  if (!ReplaceVectorFileWhole(kVectorStoreName, out)) {
    ShowMessageNumber(8);
    return false;
  }
  return true;
}

bool AskPointSymbol(uint8_t& kind, float& width, float& height) {
  TInputField fields[kInputFieldEntries];
  uint8_t storedKind = ReadBlock0Value<uint8_t>(kSymbolKindOffset);
  if (storedKind < 1 || storedKind > 3) storedKind = 1;
  fields[0].caption = GetMessageText(kSymbolKindCaption, -kInputCaptionMax);
  fields[0].kind = 'I';
  fields[0].value = storedKind;
  fields[0].lowerLimit = 1;
  fields[0].upperLimit = 3;
  fields[0].width = 8;
  fields[1] = MessageRealField(
      kSymbolWidthCaption, Clamped(ReadBlock0Value<float>(kSymbolWidthOffset), 0.01f, 99.999f, 1.0f), 0.01f, 99.999f);
  fields[2] = MessageRealField(kSymbolHeightCaption,
                        Clamped(ReadBlock0Value<float>(kSymbolHeightOffset), 0.01f, 99.999f, 1.0f), 0.01f, 99.999f);
  if (RunInputForm(GetMessageText(kSymbolTitle, -39), fields, 3) == 3) return false;
  // Rounded, since a plain cast would turn a value just under 2 into 1.
  kind = uint8_t(std::lround(fields[0].value));
  width = fields[1].value;
  height = fields[2].value;
  // The kind must be written as one byte: it lies at 18 and the width starts at 19, so a wider
  // type would overwrite the width.
  WriteBlock0Value(kSymbolKindOffset, kind);
  WriteBlock0Value(kSymbolWidthOffset, width);
  WriteBlock0Value(kSymbolHeightOffset, height);
  return true;
}

// Works with half sizes around the origin, and triangle and rectangle close by repeating their
// start. Width 4 and height 2 give the triangle (-2,-1), (2,-1), (0,1), (-2,-1).
std::vector<TVectorRecord> BuildPointSymbol(uint8_t kind, float width, float height) {
  const float w = width / 2.0f, h = height / 2.0f;
  std::vector<TVectorRecord> s;
  switch (kind) {
    case 1:
      s = {{kRecContourStart, -w, -h, 0}, {kRecLinePoint, w, -h, 0}, {kRecLinePoint, 0, h, 0},
           {kRecLinePoint, -w, -h, 0}};
      break;
    case 2:
      s = {{kRecContourStart, -w, -h, 0}, {kRecLinePoint, w, -h, 0}, {kRecLinePoint, w, h, 0},
           {kRecLinePoint, -w, h, 0}, {kRecLinePoint, -w, -h, 0}};
      break;
    case 3: {
      TVectorRecord buffer[kMaxSampledPoints] = {};
      uint16_t count = 0;
      ApproximateArcToPoints(buffer, count, w, 0.0f, 0.0f, w, h, 0.0f, float(2.0 * kPi));
      // The ellipse starts at its rightmost point, and the sampled points of the full turn follow
      // as line points.
      s.push_back({kRecContourStart, w, 0, 0});
      for (uint16_t i = 0; i < count; ++i) s.push_back({kRecLinePoint, buffer[i].x, buffer[i].y, 0});
      break;
    }
    default: break;
  }
  return s;
}

// Holds each start back until the next record shows whether it begins a point. Start (5,5) with
// line point (5,5) becomes the symbol; start (0,0) with line point (10,0) is copied as both
// records.
bool ReplacePointsBySymbols(const std::vector<TVectorRecord>& symbol) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, -1, records);
  const int16_t colour = GetCurrentLayerColour();
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  bool held = false;
  TVectorRecord start{};
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) {
      // Two starts in a row: the first is no point and goes out unchanged.
      if (held) out.push_back(start);
      start = r;
      held = true;
      continue;
    }
    // The comparison is exact and ignores z. Points written by ThinContourPoints match, as both
    // their records take the same x and y.
    if (held && r.type == kRecLinePoint && r.x == start.x && r.y == start.y) {
      SetDrawColorAndMode(kCopyMode, PaperColor);
      DrawPointMarker(0, r.x, r.y);
      for (const TVectorRecord& s : symbol) out.push_back({s.type, s.x + r.x, s.y + r.y, s.z});
      held = false;
      continue;
    }
    if (held) out.push_back(start);
    held = false;
    out.push_back(r);
  }
  // A start held back at the very end begins nothing and is dropped.
  const std::string layer = GetCurrentLayerFileName();
  if (!AppendVectorRecordsWhole(layer, out.data(), out.size())) {
    ShowMessageNumber(8);
    return false;
  }
  SetDrawColorAndMode(kCopyMode, colour);
  for (const TVectorRecord& r : out) DrawVectorRecord(r);
  FlushDashedContour();
  return true;
}

void RunPointSymbols() {
  if (SelectionTooSmall()) return;
  uint8_t kind = 0;
  float width = 0, height = 0;
  if (!AskPointSymbol(kind, width, height)) return;
  const std::vector<TVectorRecord> symbol = BuildPointSymbol(kind, width, height);
  // An empty symbol would make the points vanish without a replacement.
  if (symbol.empty()) return;
  // Both files are in the snapshot because the layer grows and the store is emptied.
  TakeUndoSnapshot(kUndoCurrentLayer + kUndoStore);
  // A layer that could not take the symbols keeps the selection marked.
  if (ReplacePointsBySymbols(symbol)) ClearVectorStore();
  RecountCurrentLayerRecords();
}
