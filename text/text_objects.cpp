// The text objects: the object table of the text object mode with the
// edits of its marked lines, and the question whether the text objects take
// part in a whole-drawing transform.
//
// Sections: the question; the table; marking; edits of the marked lines.
#include "text/text_objects.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "platform/files.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

// --- the question -----------------------------------------------------------------------

constexpr int16_t kTitleMessage = 2885;
constexpr int16_t kQuestionMessage = 512;
constexpr int16_t kTextsMessage = 348;
constexpr int16_t kConvertCaption = 4005;
constexpr int16_t kKeepCaption = 4006;
constexpr int16_t kCancelCaption = 1493;

constexpr int16_t kAnswerConvert = 1;
constexpr int16_t kAnswerKeep = 2;
constexpr int16_t kAnswerCancel = 3;

}  // namespace

bool AskIncludeTexts() {
  const std::string text = GetMessageText(kQuestionMessage, -39) + "\r\n(" + GetMessageText(kTextsMessage, -39) + ")?";
  int16_t answer = 0;
  AskWithPictureButtons(GetMessageText(kTitleMessage, -19), text, GetMessageText(kConvertCaption, -16),
                        "TextInGrafik", GetMessageText(kKeepCaption, -16), "OK", GetMessageText(kCancelCaption, -20),
                        "Abbruch", kAnswerKeep, kAnswerCancel, answer);
  if (answer == kAnswerConvert) {
    // The texts become vectors of their layers; lines that could not be
    // converted stay text objects and move with the drawing. The strokes go
    // into the lines' own layers, not only the current one, so the conversion
    // is an undo step of its own over every layer and the job.
    TakeUndoSnapshot(kUndoLayersAndTexts);
    ConvertAllTextLinesToLayers(true);
    return true;
  }
  return answer == kAnswerKeep;
}

// --- the object table ---------------------------------------------------------------------

TTextObjectTable TextObjects;
TTextObjectMarks TextObjectMarks;

namespace {

// Drawing colours of the view.
constexpr int kTextObjectUnmarkedColour = 3;
constexpr int kTextObjectMarkedColour = 13;
constexpr int kTextObjectMarker = 9;
// A click picks within this many pixels; a box this small or smaller is a click.
constexpr double kTextObjectPickPixels = 20.0;
constexpr double kTextObjectBoxPixels = 6.0;

// The outline of an entry in xor, whatever the text frame switch says: the
// mode shows the outlines of its marked lines always.
void DrawEntryOutlineXor(const TTextObject& e, int colour) {
  const uint8_t kept = TextFrameFlag;
  TextFrameFlag = 1;
  DrawTextPlacementOutline(e.placement, kXorMode, int16_t(colour));
  TextFrameFlag = kept;
}

void DrawEntryMarker(const TTextObject& e, int mode, int colour) {
  SetDrawColorAndMode(mode, colour);
  DrawPointMarker(kTextObjectMarker, e.refX, e.refY);
}

// The highlight of a marked entry: its outline in xor (drawn twice it is
// gone) and its marker in the marked colour (the filled marker takes no xor:
// unmarking paints it in the unmarked colour again).
void DrawEntryHighlight(const TTextObject& e) {
  DrawEntryOutlineXor(e, kTextObjectMarkedColour);
  DrawEntryMarker(e, kCopyMode, kTextObjectMarkedColour);
}

TTextObject* EntryOf(int16_t n) {
  if (n < 1 || n > TextObjectCount()) return nullptr;
  return &TextObjects.entries[size_t(n - 1)];
}

int64_t LineOffsetInJob(int16_t n) { return kTextJobHeadBytes + int64_t(n - 1) * kTextLineBytes; }

}  // namespace

int16_t TextObjectCount() {
  assert(TextObjects.entries.size() <= size_t(kMaxTextLines));
  return int16_t(TextObjects.entries.size());
}

void LoadTextObjectTable(bool draw) {
  TextObjects.entries.clear();
  TextObjects.noLines = true;
  TextObjects.countAboveLimit = 0;
  TextObjectMarks.count = 0;
  // The head and at most 4000 lines are read, whatever the file holds behind them.
  if (!plat::FileExists(kTextJobFileName)) return;
  TFileRec f;
  if (!OpenExistingFileChecked(f, kTextJobFileName, 1, 0)) return;
  const int32_t most = kTextJobHeadBytes + kMaxTextLines * kTextLineBytes;
  const int32_t size = GetFileSizeChecked(f);
  std::vector<uint8_t> bytes(size_t(std::clamp(size, 0, most)));
  const int32_t got = bytes.empty() ? 0 : ReadBlockLongChecked(f, bytes.data(), int32_t(bytes.size()));
  CloseFileChecked(f);
  bytes.resize(size_t(std::clamp(got, 0, int32_t(bytes.size()))));
  if (bytes.size() < size_t(kTextJobHeadBytes)) return;
  std::memcpy(&TextJobHead, bytes.data(), kTextJobHeadBytes);
  if (TextJobHead.lineCount <= 0) return;
  TextObjects.noLines = false;
  // A head that counts more lines than a job may hold loads the first 4000;
  // a file shorter than its count gives the lines it holds.
  const int count = std::min<int>(TextJobHead.lineCount, kMaxTextLines);
  TextObjects.entries.reserve(size_t(count));
  for (int n = 1; n <= count; ++n) {
    const size_t at = size_t(LineOffsetInJob(int16_t(n)));
    if (bytes.size() < at + kTextParamsBytes) break;
    TTextParams p;
    std::memcpy(&p, bytes.data() + at, kTextParamsBytes);
    RepairTextParams(p);
    TTextObject e{};
    ClearTextPlacement(e.placement);
    if (bytes.size() >= at + kTextLineBytes) std::memcpy(&e.placement, bytes.data() + at + kTextParamsBytes, kTextPlacementBytes);
    e.placement.objectFlags[kTextObjectMarkedFlag] = 0;
    e.placement.objectFlags[kTextObjectPresentFlag] = 0;
    e.refX = e.refY = 0;
    if (IsTextLineNonEmpty(p.text)) {
      ComputeTextPlacement(TextJobHead, p, e.placement, kXorMode, kTextObjectUnmarkedColour, false);
      e.placement.objectFlags[kTextObjectPresentFlag] = 1;
      e.refX = p.x;
      e.refY = p.y;
      if (draw) DrawEntryMarker(e, kCopyMode, kTextObjectUnmarkedColour);
    }
    TextObjects.entries.push_back(e);
  }
  if (TextObjects.entries.empty()) TextObjects.noLines = true;
  if (TextJobHead.lineCount > kMaxTextLines) {
    TextObjects.countAboveLimit = TextJobHead.lineCount;
    if (draw) ShowTitledMessage(TextJobLimitText(TextJobHead.lineCount, kMsgTextLinesKept, TextObjectCount()));
  }
}

void ReadTextObjectParams(int16_t n, TTextParams& params) { LoadTextLineParams(n, params); }

void WriteTextObjectLine(int16_t n, const TTextParams& params) {
  const TTextObject* e = EntryOf(n);
  if (e == nullptr) return;
  TTextParams p = params;
  RepairTextParams(p);
  TFileRec f;
  if (!OpenExistingFileChecked(f, kTextJobFileName, 1, 2)) return;
  // Only what the file holds is written: the table was loaded from it, and
  // a last record cut behind its parameters keeps no placement.
  const int64_t size = GetFileSizeChecked(f);
  if (size >= LineOffsetInJob(n) + kTextParamsBytes) {
    plat::Seek(f, LineOffsetInJob(n));
    if (CheckIoResult() == 0 && WriteBlockChecked(f, &p, kTextParamsBytes) == kTextParamsBytes &&
        size >= LineOffsetInJob(n) + kTextLineBytes)
      WriteBlockChecked(f, &e->placement, kTextPlacementBytes);
  }
  CloseFileChecked(f);
}

void PlaceAndWriteTextObject(int16_t n, TTextParams& params, bool draw) {
  TTextObject* e = EntryOf(n);
  if (e == nullptr) return;
  RepairTextParams(params);
  if (draw) DrawEntryOutlineXor(*e, kTextObjectMarkedColour);
  ComputeTextPlacement(TextJobHead, params, e->placement, kXorMode, kTextObjectMarkedColour, false);
  e->refX = params.x;
  e->refY = params.y;
  if (draw) DrawEntryOutlineXor(*e, kTextObjectMarkedColour);
  WriteTextObjectLine(n, params);
}

// --- marking -----------------------------------------------------------------------------

void MarkTextObject(int16_t n) {
  TTextObject* e = EntryOf(n);
  if (e == nullptr || !IsTextObjectPresent(*e) || IsTextObjectMarked(*e)) return;
  assert(TextObjectMarks.count < kMaxTextLines);
  e->placement.objectFlags[kTextObjectMarkedFlag] = 1;
  TextObjectMarks.lines[TextObjectMarks.count++] = n;
  DrawEntryHighlight(*e);
}

void UnmarkAllTextObjects() {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    TTextObject* e = EntryOf(TextObjectMarks.lines[i]);
    if (e == nullptr) continue;
    e->placement.objectFlags[kTextObjectMarkedFlag] = 0;
    DrawEntryHighlight(*e);
    if (IsTextObjectPresent(*e)) DrawEntryMarker(*e, kCopyMode, kTextObjectUnmarkedColour);
  }
  TextObjectMarks.count = 0;
}

void MarkAllTextObjects() {
  for (int16_t n = 1; n <= TextObjectCount(); ++n) MarkTextObject(n);
}

int16_t FindTextObjectNear(double x, double y, double radius) {
  int16_t best = 0;
  double bestDistance = radius;
  for (int16_t n = 1; n <= TextObjectCount(); ++n) {
    const TTextObject& e = TextObjects.entries[size_t(n - 1)];
    if (!IsTextObjectPresent(e) || IsTextObjectMarked(e)) continue;
    const double d = std::hypot(double(e.refX) - x, double(e.refY) - y);
    // Strictly nearer: a later line at the same distance does not win.
    if (d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

void MarkTextObjectsInBox(double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int16_t n = 1; n <= TextObjectCount(); ++n) {
    const TTextObject& e = TextObjects.entries[size_t(n - 1)];
    if (!IsTextObjectPresent(e) || IsTextObjectMarked(e)) continue;
    if (e.refX >= x1 && e.refX <= x2 && e.refY >= y1 && e.refY <= y2) MarkTextObject(n);
  }
}

void MarkTextObjectsByPick(double x1, double y1, double x2, double y2, bool add) {
  if (!add) UnmarkAllTextObjects();
  const double scale = ViewScaleX > 0 ? double(ViewScaleX) : 1.0;
  const double least = kTextObjectBoxPixels / scale;
  if (std::fabs(x2 - x1) > least || std::fabs(y2 - y1) > least) {
    MarkTextObjectsInBox(x1, y1, x2, y2);
    return;
  }
  const int16_t n = FindTextObjectNear(x1, y1, kTextObjectPickPixels / scale);
  if (n > 0) MarkTextObject(n);
}

void DrawTextObjectMarkers() {
  for (const TTextObject& e : TextObjects.entries)
    if (IsTextObjectPresent(e) && !IsTextObjectMarked(e)) DrawEntryMarker(e, kCopyMode, kTextObjectUnmarkedColour);
  for (int i = 0; i < TextObjectMarks.count; ++i)
    if (const TTextObject* e = EntryOf(TextObjectMarks.lines[i])) DrawEntryHighlight(*e);
}

// --- edits of the marked lines ---------------------------------------------------------------

void ShiftMarkedTextObjects(double dx, double dy) {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    TTextObject* e = EntryOf(TextObjectMarks.lines[i]);
    if (e == nullptr) continue;
    // Only the outline follows; the markers are drawn again with the view.
    DrawEntryOutlineXor(*e, kTextObjectMarkedColour);
    for (auto& corner : e->placement.corners) {
      corner[0] = float(corner[0] + dx);
      corner[1] = float(corner[1] + dy);
    }
    e->refX = float(e->refX + dx);
    e->refY = float(e->refY + dy);
    DrawEntryOutlineXor(*e, kTextObjectMarkedColour);
  }
}

void WriteMarkedTextPositions() {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    const TTextObject* e = EntryOf(n);
    if (e == nullptr) continue;
    TTextParams p;
    ReadTextObjectParams(n, p);
    p.x = e->refX;
    p.y = e->refY;
    // A position a line may not take (beyond the drawing's range) keeps the
    // line where it was, with the placement the file had for it.
    if (IsTextLineInvalid(p)) continue;
    WriteTextObjectLine(n, p);
  }
}

void AlignMarkedTextObjects(int axis, double value) {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const TTextObject* e = EntryOf(TextObjectMarks.lines[i]);
    if (e == nullptr) continue;
    const double dx = axis == 0 ? value - double(e->refX) : 0.0;
    const double dy = axis == 1 ? value - double(e->refY) : 0.0;
    // One line at a time: the marks of the others stay as they are.
    const int16_t kept = TextObjectMarks.count;
    const int16_t first = TextObjectMarks.lines[0];
    TextObjectMarks.lines[0] = TextObjectMarks.lines[i];
    TextObjectMarks.count = 1;
    ShiftMarkedTextObjects(dx, dy);
    TextObjectMarks.lines[0] = first;
    TextObjectMarks.count = kept;
  }
  WriteMarkedTextPositions();
}

void DeleteMarkedTextLines() {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    TTextObject* e = EntryOf(n);
    if (e == nullptr) continue;
    DrawEntryHighlight(*e);
    TTextParams p;
    ReadTextObjectParams(n, p);
    p.text[0] = 0;
    ClearTextPlacement(e->placement);
    e->refX = e->refY = 0;
    WriteTextObjectLine(n, p);
  }
  TextObjectMarks.count = 0;
}

void MirrorMarkedTextLines() {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    if (EntryOf(n) == nullptr) continue;
    TTextParams p;
    ReadTextObjectParams(n, p);
    // Only the two values change sign: mirroring twice gives back exactly
    // what the line had. The outline stays where the line stands.
    p.widthFactor = -p.widthFactor;
    p.textWidth = -p.textWidth;
    WriteTextObjectLine(n, p);
  }
}

void SetLayerOfMarkedTextLines(uint16_t layer) {
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    if (EntryOf(n) == nullptr) continue;
    TTextParams p;
    ReadTextObjectParams(n, p);
    if (p.layer == layer) continue;
    p.layer = layer;
    WriteTextObjectLine(n, p);
  }
}
