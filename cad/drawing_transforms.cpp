// Transforms of the whole drawing; see drawing_transforms.h.
//
// Sections: files and extents - mirroring and contour reversal - scaling,
// distortion and measures - shifting and rotating - the commands with their
// forms and picks.
#include "cad/drawing_transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/contour_editing.h"
#include "cad/contour_reversal.h"
#include "cad/snapping.h"
#include "cad/transform_drag.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "ui/field_choice_list.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "model/text_job.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMessageKeptDirection = 76;
constexpr int kMessageMeasureTooSmall = 4011;

bool IsExtentPoint(uint8_t t) {
  return t == kRecLinePoint || t == kRecContourStart || t == kRec3DPoint || t == kRecAltContourStart;
}

// A file begins with an extent head: its first two records are 1 and 5 and
// the third is no path header record.
bool HasExtentHead(const TVectorArray& a) {
  // The count is tested before the records are read; a file of just these two corner records also
  // counts as having a head.
  return a.count >= 2 && a.records[0].type == kRecMinCorner && a.records[1].type == kRecMaxCorner &&
         (a.count == 2 || (a.records[2].type != kRecPathFactor && a.records[2].type != kRecPathLayer));
}

// Packed fields bind to no reference: compare copies.
void AddToExtent(TExtentsPair& e, float x, float y) {
  // Four separate tests without else, because the first point added to a cleared extent has to set
  // both its minimum and its maximum. A NaN coordinate fails them all and changes nothing.
  if (x < e.minCorner.x) e.minCorner.x = x;
  if (y < e.minCorner.y) e.minCorner.y = y;
  if (x > e.maxCorner.x) e.maxCorner.x = x;
  if (y > e.maxCorner.y) e.maxCorner.y = y;
}

// The points of a file and its arcs and curves as they are drawn: a circle
// held as records lies inside the extent, and a drawing of circles has one.
void AddFileToExtent(const std::string& name, TExtentsPair& e) {
  if (!FileExistsPlain(name)) return;
  TExtentsPair file;
  GetContourFileExtent(name, file);
  // Crossed corners are the sign of an extent without points. Adding them would stretch the result
  // to the limits the extent was cleared to.
  if (file.minCorner.x > file.maxCorner.x || file.minCorner.y > file.maxCorner.y) return;
  AddToExtent(e, file.minCorner.x, file.minCorner.y);
  AddToExtent(e, file.maxCorner.x, file.maxCorner.y);
}

// Recomputes a leading extent head from the points after it.
void RefreshExtentHead(TVectorArray& a) {
  if (!HasExtentHead(a)) return;
  TExtentsPair e;
  ClearPointExtents(e);
  for (int32_t i = 2; i < a.count; ++i) {
    if (IsExtentPoint(a.records[i].type)) AddToExtent(e, a.records[i].x, a.records[i].y);
  }
  if (e.minCorner.x > e.maxCorner.x) return;  // no points: the head stays
  a.records[0].x = e.minCorner.x;
  a.records[0].y = e.minCorner.y;
  a.records[1].x = e.maxCorner.x;
  a.records[1].y = e.maxCorner.y;
}

// Loads, changes every record after a head by its meaning, refreshes the
// head and writes the file back. False when the file cannot be read.
template <typename TChange>
bool RewriteFileRecords(const std::string& name, TChange change) {
  // A missing file, or one shorter than a single record, counts as success: there is nothing to
  // change, and callers that loop over layers can go on.
  if (!FileExistsPlain(name) || GetFileByteSizeQuiet(name) < static_cast<int64_t>(kVectorRecordSize)) return true;
  TVectorArray a;
  LoadVectorFileToBuffer(name, a);
  if (a.count <= 0) return false;
  // A head holds corners, not contour points, so it is skipped here and worked out again
  // afterwards. Mirrored like a point, corners at 10 and 30 would become 30 and 10, with the
  // minimum above the maximum.
  const int32_t first = HasExtentHead(a) ? 2 : 0;
  for (int32_t i = first; i < a.count; ++i) change(a.records[i]);
  RefreshExtentHead(a);
  WriteVectorBufferToFile(name, a);
  FreeVectorBuffer(a);
  // Snap points gathered before the write still have the old coordinates.
  InvalidateSnapPointCache();
  return true;
}

// Fills names and returns how many were set. The array needs kMaxLayerNumber + 1 entries, as for
// CollectDrawingFiles.
int FilesForRotation(int files, std::string names[]) {
  if (files == kRotateVectorStore) {
    names[0] = kVectorStoreName;
    return 1;
  }
  return CollectDrawingFiles(files == kRotateAllLayers, names);
}

}  // namespace

// Read through TransformAllLayers by the command forms that take no argument; only the value 1
// means all layers.
uint8_t TransformAllLayersFlag = 0;
// Asks whether to go on although texts are present. Until another function is put in, the answer
// is yes and the commands run without a question.
bool (*AskIncludeTextsHook)() = [] { return true; };

bool TransformAllLayers() { return TransformAllLayersFlag == 1; }

// --- files and extents --------------------------------------------------------------------------

int CollectDrawingFiles(bool allLayers, std::string names[]) {
  if (!allLayers) {
    names[0] = GetCurrentLayerFileName();
    return 1;
  }
  // Layers count from 0, so up to kMaxLayerNumber + 1 names are written; the second loop bound
  // keeps them within the caller's array. Files are not tested for existence here: AddFileToExtent
  // and RewriteFileRecords pass over missing ones.
  int n = 0;
  for (int layer = 0; layer <= HighestLayer && layer <= kMaxLayerNumber; ++layer) names[n++] = BuildLayerFileName(layer);
  return n;
}

void GetCurrentLayerExtent(TExtentsPair& out) {
  ClearPointExtents(out);
  AddFileToExtent(GetCurrentLayerFileName(), out);
}

void GetAllLayersExtent(TExtentsPair& out) {
  ClearPointExtents(out);
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(true, names);
  for (int i = 0; i < n; ++i) AddFileToExtent(names[i], out);
}

namespace {

void MergeTextObjectsExtent(int layer, TExtentsPair& out) {
  TExtentsPair texts;
  GetTextObjectsExtent(layer, texts);
  if (texts.minCorner.x <= texts.maxCorner.x && texts.minCorner.y <= texts.maxCorner.y) {
    AddToExtent(out, texts.minCorner.x, texts.minCorner.y);
    AddToExtent(out, texts.maxCorner.x, texts.maxCorner.y);
  }
}

}  // namespace

// The order matters: GetCurrentLayerExtent clears out first, so texts merged before it would be
// lost.
void GetCurrentLayerDrawingExtent(TExtentsPair& out) {
  GetCurrentLayerExtent(out);
  MergeTextObjectsExtent(CurrentLayer, out);
}

void GetAllLayersDrawingExtent(TExtentsPair& out) {
  GetAllLayersExtent(out);
  // Layer -1 asks for the texts of all layers, as in TextLayerOf.
  MergeTextObjectsExtent(-1, out);
  // Nothing drawn on any layer: the layout area stands for the drawing.
  if (out.minCorner.x > out.maxCorner.x || out.minCorner.y > out.maxCorner.y) out = LayoutArea;
}

void GetDrawingExtentWithTexts(bool allLayers, TExtentsPair& out) {
  if (allLayers) GetAllLayersDrawingExtent(out);
  else GetCurrentLayerDrawingExtent(out);
}

int TextLayerOf(bool allLayers) { return allLayers ? -1 : CurrentLayer; }

// Both sides must be longer than kDegenerateExtent. An empty extent has crossed corners, gives
// negative lengths and fails as well.
bool ExtentIsUsable(const TExtentsPair& e) {
  return double(e.maxCorner.x) - e.minCorner.x > kDegenerateExtent &&
         double(e.maxCorner.y) - e.minCorner.y > kDegenerateExtent;
}

// --- mirroring and contour reversal ----------------------------------------------------------------

bool MirrorDrawing(int mode) {
  // mode is a sum of bits: the lowest two choose the axis, the others are flags for all layers,
  // for the layout as reference and for the contour reversal.
  const bool allLayers = (mode & kMirrorAllLayers) != 0;
  const int axis = mode & 3;
  if (axis != kMirrorInX && axis != kMirrorInY) return false;
  TExtentsPair reference;
  if (mode & kMirrorAboutLayout) reference = LayoutArea;
  else if (allLayers) GetAllLayersExtent(reference);
  else GetCurrentLayerExtent(reference);
  // Only the mirrored axis needs a size: a row of level lines mirrors in x,
  // a column of upright ones in y.
  const double span = axis == kMirrorInX ? double(reference.maxCorner.x) - reference.minCorner.x
                                         : double(reference.maxCorner.y) - reference.minCorner.y;
  const double across = axis == kMirrorInX ? double(reference.maxCorner.y) - reference.minCorner.y
                                           : double(reference.maxCorner.x) - reference.minCorner.x;
  // The side across may be zero but not negative, since a negative one means crossed corners and
  // so nothing to mirror. The negated tests also refuse NaN.
  if (!(span > kDegenerateExtent) || !(across >= 0.0)) return false;

  // Mirroring about the middle takes x to min + max - x. With a reference from 10 to 30 the sum is
  // 40, so 12 becomes 28 and the two edges change places.
  const double sumX = double(reference.minCorner.x) + reference.maxCorner.x;
  const double sumY = double(reference.minCorner.y) + reference.maxCorner.y;
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(allLayers, names);
  bool skipped = false;
  for (int i = 0; i < n; ++i) {
    if (!FileExistsPlain(names[i])) continue;
    const bool ok = axis == kMirrorInX ? RewriteFileRecords(names[i], [&](TVectorRecord& r) {
      MapRecordAxes(r, -1.0, sumX, 1.0, 0.0);
    })
                                       : RewriteFileRecords(names[i], [&](TVectorRecord& r) {
                                           MapRecordAxes(r, 1.0, 0.0, -1.0, sumY);
                                         });
    // A mirror turns a clockwise contour into a counter-clockwise one; reversing the order of its
    // points gives back the old sense. A file that could not be read is left out of this step.
    if (!ok || !(mode & kMirrorReverse)) continue;
    // With all layers, those that hold tool records or 3D points are mirrored but keep their point
    // order. The flag gathers them, so that the message comes once after the loop and not once per
    // layer.
    if (allLayers && (CheckFileHasToolRecords(names[i]) || CheckFileHas3DPoints(names[i]))) {
      skipped = true;
      continue;
    }
    ReverseContourDirections(names[i]);
  }
  if (skipped) ShowMessageNumber(kMessageKeptDirection);
  return true;
}

// Builds the new content in a second list: contours go through ReverseContourRecords, all other
// records are copied where they stand, so headers and tool blocks keep their place between the
// contours. A missing or too short file counts as done.
bool ReverseContourDirections(const std::string& name) {
  if (!FileExistsPlain(name) || GetFileByteSizeQuiet(name) < static_cast<int64_t>(kVectorRecordSize)) return true;
  TVectorArray a;
  LoadVectorFileToBuffer(name, a);
  if (a.count <= 0) return false;
  bool has3D = false;
  std::vector<TVectorRecord> out;
  out.reserve(size_t(a.count));
  TVectorRecord radii{};  // the ellipse radii in force
  int32_t i = 0;
  while (i < a.count) {
    const uint8_t t = a.records[i].type;
    if (t == kRecEllipseRadii) radii = a.records[i];
    if ((t != kRecContourStart && t != kRecAltContourStart) || (i < 2 && HasExtentHead(a))) {
      out.push_back(a.records[i++]);
      continue;
    }
    // The contour runs to the next start or to a record that belongs to no
    // contour (headers, tool blocks, layer and angle records).
    int32_t end = i + 1;
    while (end < a.count && IsReversibleContourType(a.records[end].type)) ++end;
    for (int32_t k = i + 1; k < end; ++k) has3D = has3D || a.records[k].type == kRec3DPoint;
    // A start without a following point has no direction to turn and is copied as it is.
    if (end - i >= 2) ReverseContourRecords(a.records + i, size_t(end - i), radii, out);
    else out.push_back(a.records[i]);
    i = end;
  }
  // The buffer can go before the write because out holds copies of the records.
  FreeVectorBuffer(a);
  // A full disk leaves the file as it was (message 8).
  const bool written = RewriteFileWhole(name, out);
  InvalidateSnapPointCache();
  if (!written) return false;
  if (has3D) ShowMessageNumber(kMessageKeptDirection);
  return true;
}

// --- scaling, distortion and measures -------------------------------------------------------------

void ScaleDrawingByFactor(double percent, bool allLayers) {
  // Scales about the origin. The sign is dropped, so -50 gives 0.5 just like 50 and does not
  // mirror. A factor of zero would collapse the drawing onto the origin, so nothing is done with
  // it.
  const double f = std::fabs(percent / 100.0);
  if (f == 0.0 || !std::isfinite(f)) return;
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(allLayers, names);
  for (int i = 0; i < n; ++i) {
    RewriteFileRecords(names[i], [f](TVectorRecord& r) {
      MapRecordAxes(r, f, 0.0, f, 0.0);
      // MapRecordAxes is given factors for x and y only, so the height of a 3D point is scaled
      // separately.
      if (r.type == kRec3DPoint) r.z = static_cast<float>(r.z * f);
    });
  }
}

// The factors come by reference and go back limited, so the caller can store the values that were
// really applied. The files are stretched about the origin.
void DistortDrawing(float& fx, float& fy, float& fz, bool allLayers) {
  auto limit = [](float& v) {
    if (!(v >= kDistortFactorMin)) v = kDistortFactorMin;  // NaN too
    if (v > kDistortFactorMax) v = kDistortFactorMax;
  };
  limit(fx);
  limit(fy);
  limit(fz);
  // Tested after the limits, so that three factors of 1 leave the files unwritten.
  if (fx == 1.0f && fy == 1.0f && fz == 1.0f) return;
  const double ax = fx, ay = fy, az = fz;
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(allLayers, names);
  for (int i = 0; i < n; ++i) {
    // A circle stretched unequally is no longer a circle, so where ScaleNeedsLines asks for it the
    // curves become line points. This has to come before the mapping, while the curves still have
    // their true shape.
    if (ScaleNeedsLines(ax, ay)) ConvertFileCurvesToLines(names[i], PaperColor);
    RewriteFileRecords(names[i], [=](TVectorRecord& r) {
      MapRecordAxes(r, ax, 0.0, ay, 0.0);
      if (r.type == kRec3DPoint) r.z = static_cast<float>(r.z * az);
    });
  }
}

// Returns 0 with the factors set, a positive message number when the distance or the target is too
// small, and -1 for an unknown kind. On each refusal both factors are 1.
int ComputeMeasureFactors(int kind, const TVectorRecord& p1, const TVectorRecord& p2, double target, double& fx,
                          double& fy) {
  fx = 1.0;
  fy = 1.0;
  switch (kind & 7) {
    case kMeasureWidth:
    case kMeasureHeight:
    case kMeasureXWidth:
    case kMeasureYHeight: {
      const int k = kind & 7;
      const bool width = k == kMeasureWidth || k == kMeasureXWidth;
      const double measure = width ? std::fabs(double(p2.x) - p1.x) : std::fabs(double(p2.y) - p1.y);
      if (measure < kSmallestMeasure || !(target >= kSmallestTarget)) return kMessageMeasureTooSmall;
      // Points 40 apart and a target of 60 give 1.5. The width and height kinds use it on both
      // axes and keep the proportions, the other two stretch just their own axis.
      const double d = target / measure;
      if (k == kMeasureWidth || k == kMeasureHeight) fx = fy = d;
      else if (k == kMeasureXWidth) fx = d;
      else fy = d;
      return 0;
    }
    case kMeasureXPercent:
      fx = std::fabs(target / 100.0);
      if (!(fx * 100.0 >= kSmallestTarget)) {
        // Put back to 1, so that the refused percentage does not stay in the caller's factor.
        fx = 1.0;
        return kMessageMeasureTooSmall;
      }
      return 0;
    default:
      return -1;
  }
}

// False means that no file was touched: both factors were 1, or one was not a positive finite
// number.
bool ScaleDrawingAboutCorner(double fx, double fy, bool allLayers, bool withTexts) {
  if (fx == 1.0 && fy == 1.0) return false;
  if (!(fx > 0.0) || !(fy > 0.0) || !std::isfinite(fx) || !std::isfinite(fy)) return false;
  TExtentsPair e;
  GetDrawingExtentWithTexts(allLayers, e);
  double cx = 0.0, cy = 0.0;
  // Without a usable extent there is no corner to hold on to, and the scaling runs about the
  // origin.
  if (ExtentIsUsable(e)) {
    cx = e.minCorner.x;
    cy = e.minCorner.y;
  }
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(allLayers, names);
  for (int i = 0; i < n; ++i) {
    if (ScaleNeedsLines(fx, fy)) ConvertFileCurvesToLines(names[i], PaperColor);
    RewriteFileRecords(names[i], [=](TVectorRecord& r) {
      // The offsets keep the lower left corner in place. With cx = 10 and fx = 1.5 the offset is
      // -5, so 10 stays 10 and 30 becomes 40.
      MapRecordAxes(r, fx, cx - fx * cx, fy, cy - fy * cy);
    });
  }
  // Same corner and same factors as for the files, so the texts keep their place relative to the
  // contours.
  if (withTexts) TransformTextObjects(TextLayerOf(allLayers), cx, cy, fx, fy, kTextScale);
  return true;
}

// --- shifting and rotating ------------------------------------------------------------------------

void ShiftDrawingFiles(double dx, double dy, bool allLayers) {
  // A shift of zero on both axes ends here and the files are not rewritten for nothing.
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) return;
  std::string names[kMaxLayerNumber + 1];
  const int n = CollectDrawingFiles(allLayers, names);
  for (int i = 0; i < n; ++i) {
    RewriteFileRecords(names[i], [=](TVectorRecord& r) { MapRecordAxes(r, 1.0, dx, 1.0, dy); });
  }
}

// The angle that lays the line through two points level (mode 2) or upright (mode 3), in radians;
// another mode gives 0. For 0, 0 and 10, 10 mode 2 gives -45 degrees and mode 3 gives +45 degrees,
// counter-clockwise being positive.
double ComputeLineRotationAngle(int mode, const TVectorRecord& a, const TVectorRecord& b) {
  if (mode == 2) {
    const TVectorRecord& p = a.x <= b.x ? a : b;
    const TVectorRecord& q = a.x <= b.x ? b : a;
    const double den = double(q.x) - p.x;
    // An upright line has no slope to divide out, so it gives 0, which RotateDrawing takes as
    // nothing to do. Mode 3 treats a level line the same way.
    if (std::fabs(den) <= kSmallestRotation) return 0.0;
    return -std::atan((double(q.y) - p.y) / den);
  }
  if (mode == 3) {
    const TVectorRecord& p = a.y <= b.y ? a : b;
    const TVectorRecord& q = a.y <= b.y ? b : a;
    const double den = double(q.y) - p.y;
    if (std::fabs(den) <= kSmallestRotation) return 0.0;
    return std::atan((double(q.x) - p.x) / den);
  }
  return 0.0;
}

void GetRotationCentre(int centreKind, int files, double& cx, double& cy) {
  TExtentsPair e;
  if (centreKind == 2) {
    e = LayoutArea;
  } else if (files == kRotateAllLayers) {
    GetAllLayersExtent(e);
  } else {
    GetCurrentLayerExtent(e);
  }
  if (e.minCorner.x > e.maxCorner.x || e.minCorner.y > e.maxCorner.y) {
    cx = cy = 0.0;  // nothing drawn
    return;
  }
  cx = (double(e.minCorner.x) + e.maxCorner.x) / 2.0;
  cy = (double(e.minCorner.y) + e.maxCorner.y) / 2.0;
}

bool RotateDrawingFiles(double angle, double cx, double cy, int files) {
  // NaN fails the first test, an infinite angle the second; a turn too small to matter leaves the
  // files unwritten.
  if (!(std::fabs(angle) > kSmallestRotation) || !std::isfinite(angle)) return false;
  std::string names[kMaxLayerNumber + 1];
  const int n = FilesForRotation(files, names);
  for (int i = 0; i < n; ++i) {
    // This has to run before the records are turned, because it needs the curves in their old
    // position.
    ConvertFileCurvesBeforeTurn(names[i], angle, PaperColor);
    RewriteFileRecords(names[i], [=](TVectorRecord& r) { RotateRecordAbout(r, cx, cy, angle); });
  }
  return true;
}

// --- commands ------------------------------------------------------------------------------------

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr int kSquareMark = 3;
constexpr int kCheckTools = 1;
constexpr int kCheckTools3D = 2;
constexpr int16_t kMirrorReferenceByte = 138;
constexpr int16_t kDistortBlock = 6;
constexpr double kDegreesToRadians = 0.017453292519943295;

// One real field of an input form.
void SetRealField(TInputField& f, const std::string& caption, float value, float low, float high) {
  f.caption = caption;
  f.kind = 'S';
  f.value = value;
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = 8;
  f.decimals = 3;
}

bool AskValues(const std::string& title, TInputField (&fields)[kInputFieldEntries], int count,
               const std::string& picture = "", int width = 0, int height = 0) {
  const uint8_t code = picture.empty() ? RunInputForm(title, fields, uint8_t(count))
                                       : RunInputFormWithPicture(title, fields, uint8_t(count), width, height, picture);
  // Every exit code other than the cancel code counts as agreement, so callers read the fields
  // only after true.
  return code != kFormCancelled;
}

bool PassChecks(int check) { return AskStripToolAnd3DRecords(GetCurrentLayerFileName(), GetCurrentLayerColour(), check); }

void Snapshot(bool allLayers) { TakeUndoSnapshot(allLayers ? kUndoLayersAndTexts : kUndoLayerAndTexts); }

void Redraw() {
  RedrawCurrentView(kLayersViewKind);
  DrawPanelBackground();
}

// Drawn in XOR mode: a second call with the same point and view wipes the mark. Each call that
// shows a mark therefore needs a partner that removes it.
void MarkPoint(const TVectorRecord& p) {
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  DrawSquareMark(kSquareMark, p.x, p.y);
}

// XOR as in MarkPoint, so the same extent and colour drawn again remove the frame.
void DrawFrame(const TExtentsPair& e, int colour) {
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, colour);
  DrawExtentFrame(e);
}

// Extent of what is transformed, for the frames and the reference corner.
void DrawingExtent(bool allLayers, TExtentsPair& e) {
  if (allLayers) GetAllLayersExtent(e);
  else GetCurrentLayerExtent(e);
}

}  // namespace

// On success both marks are still on the screen, and the caller has to wipe them with one more
// MarkPoint for each point. On failure the marks set so far are wiped here.
bool PickTwoPoints(TVectorRecord& first, TVectorRecord& second, bool allLayers, bool store) {
  TVectorRecord* points[2] = {&first, &second};
  const int16_t prompts[2] = {11, 12};
  int marked = 0;
  bool ok = true;
  for (int i = 0; i < 2 && ok; ++i) {
    TPointRecord p{};
    MouseButtonState = 0;  // the click that led here is used up
    PromptPoint(GetMessageText(prompts[i], -39), p);
    if (p.type != kRecLinePoint || ButtonResult != 2) {
      ok = false;
      break;
    }
    // The cursor record supplies the remaining fields for the search, while the position comes
    // from the answer to the prompt.
    TPointRecord snapped = CursorPoint;
    snapped.x = p.x;
    snapped.y = p.y;
    // allLayers is looked at first, so store has an effect only without it.
    if (allLayers) {
      FindNearestPointInLayers(snapped, 0);
    } else {
      int32_t index = -1;
      FindNearestVectorPoint(store ? kVectorStoreName : GetCurrentLayerFileName(), snapped, index, 0);
    }
    if (snapped.type == 0) {  // nothing drawn: the click itself
      snapped.x = p.x;
      snapped.y = p.y;
    }
    points[i]->type = kRecLinePoint;
    points[i]->x = snapped.x;
    points[i]->y = snapped.y;
    MarkPoint(*points[i]);
    ++marked;
    // The first click must be let go before the second prompt begins, or one press could answer
    // both.
    WaitForMouseRelease();
  }
  if (!ok)
    for (int i = 0; i < marked; ++i) MarkPoint(*points[i]);
  return ok;
}

void MirrorDrawingCommand(bool allLayers) {
  uint8_t block0[kParamBlockSizes[0]] = {};
  GetParamBlock(0, block0, sizeof block0);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(1855, -39);
  fields[0].kind = 'A';
  fields[0].value = 1;
  fields[0].lowerLimit = 1;
  fields[0].upperLimit = 2;
  NewFieldChoiceList(fields[0].choiceList);
  SetFieldChoiceOption(*fields[0].choiceList, 1, "       X");
  SetFieldChoiceOption(*fields[0].choiceList, 2, "       Y");
  fields[0].choiceList->Chosen = 1;
  fields[1].caption = GetMessageText(1856, -39);
  fields[1].kind = 'A';
  fields[1].lowerLimit = 1;
  fields[1].upperLimit = 2;
  // Only 2 stands for the layout; any other stored byte, such as the 0 of a block that was never
  // filled, becomes 1 and so a valid choice of the list.
  const uint8_t stored = block0[kMirrorReferenceByte] == 2 ? 2 : 1;
  fields[1].value = stored;
  NewFieldChoiceList(fields[1].choiceList);
  SetFieldChoiceOption(*fields[1].choiceList, 1, GetMessageText(1857, -20));
  SetFieldChoiceOption(*fields[1].choiceList, 2, GetMessageText(1858, -20));
  fields[1].choiceList->Chosen = stored;
  const std::string title = GetMessageText(allLayers ? 749 : 748, -39) + " " + GetMessageText(1007, -39);
  if (!AskValues(title, fields, 2, "SpiegelnXY", 47, 64)) return;
  // Texts are not mirrored: they stay where they are only when the user agrees.
  if (AnyTextObjects() && !AskIncludeTextsHook()) return;
  const int axis = fields[0].value == 2 ? kMirrorInY : kMirrorInX;
  const bool aboutLayout = fields[1].value == 2;
  // The reference is stored before the record check, so it is remembered even if that check then
  // ends the command.
  block0[kMirrorReferenceByte] = aboutLayout ? 2 : 1;
  PutParamBlock(0, block0, sizeof block0);
  if (!PassChecks(kCheckTools3D)) return;
  // The store goes into the layer file before the snapshot and the mirroring, so that its records
  // are part of both.
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  Snapshot(allLayers);
  if (MirrorDrawing(kMirrorReverse + (allLayers ? kMirrorAllLayers : 0) + axis + (aboutLayout ? kMirrorAboutLayout : 0)))
    Redraw();
}

void ScaleDrawingByPercent(bool allLayers) {
  // Done first, so that the record check and the scaling both see the selection as part of the
  // layer.
  FlushVectorStoreToCurrentLayer();
  if (!PassChecks(kCheckTools)) return;
  TInputField fields[kInputFieldEntries];
  SetRealField(fields[0], GetMessageText(104, -39), 100.0f, kInputLowerLimit, kInputUpperLimit);
  if (!AskValues(GetMessageText(105, -39), fields, 1)) return;
  // A percentage that leaves no drawing (the whole of it shrunk onto the
  // origin) is refused as the percent distortion refuses it.
  if (!(std::fabs(double(fields[0].value)) >= kSmallestTarget)) {
    ShowErrorText(GetMessageText(int16_t(kMessageMeasureTooSmall), -39));
    return;
  }
  Snapshot(allLayers);
  ScaleDrawingByFactor(fields[0].value, allLayers);
  // The same factor as in ScaleDrawingByFactor, sign dropped as well, and the same origin: -50
  // shrinks files and texts alike to half.
  const double f = std::fabs(double(fields[0].value) / 100.0);
  if (f > 0.0 && std::isfinite(f)) TransformTextObjects(TextLayerOf(allLayers), 0.0, 0.0, f, f, kTextScale);
  Redraw();
}

// The forms without an argument take the choice of layers from TransformAllLayersFlag at the
// moment of the call.
void MirrorDrawingCommand() { MirrorDrawingCommand(TransformAllLayers()); }
void ScaleDrawingByPercent() { ScaleDrawingByPercent(TransformAllLayers()); }
void DistortDrawingXYZ() { DistortDrawingXYZ(TransformAllLayers()); }

void DistortDrawingXYZ(bool allLayers) {
  FlushVectorStoreToCurrentLayer();
  if (!PassChecks(kCheckTools)) return;
  Snapshot(allLayers);
  if (AnyTextObjects() && !AskIncludeTextsHook()) return;
  // The defaults stand in the array before the block is read over them; a value that is not finite
  // is offered as 1 in the form.
  float factors[3] = {1.0f, 1.0f, 1.0f};
  GetParamBlock(kDistortBlock, factors, sizeof factors);
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 3; ++i) {
    const float v = std::isfinite(factors[i]) ? factors[i] : 1.0f;
    SetRealField(fields[i], GetMessageText(int16_t(109 + i), -39), v, kInputLowerLimit, kInputUpperLimit);
  }
  if (!AskValues(GetMessageText(108, -39), fields, 3)) return;
  for (int i = 0; i < 3; ++i) factors[i] = fields[i].value;
  // Limited before they are stored, so the block never holds a useless factor.
  DistortDrawing(factors[0], factors[1], factors[2], allLayers);
  PutParamBlock(kDistortBlock, factors, sizeof factors);
  Redraw();
}

void ScaleDrawingToMeasure(int kind) {
  const bool allLayers = (kind & kMeasureAllLayers) != 0;
  const int k = kind & 7;
  if (!PassChecks(kCheckTools3D)) return;
  // The kinds that stretch a single axis leave the texts unchanged, so the user is asked first.
  // Width and height scale both axes alike and take the texts along further down.
  if (k >= kMeasureXWidth && k <= kMeasureXPercent && AnyTextObjects() && !AskIncludeTextsHook()) return;
  TVectorRecord p1{}, p2{};
  double target = 0.0;
  if (k == kMeasureXPercent) {
    TInputField fields[kInputFieldEntries];
    SetRealField(fields[0], GetMessageText(107, -39), 100.0f, kInputLowerLimit, kInputUpperLimit);
    if (!AskValues(GetMessageText(106, -39), fields, 1)) return;
    target = fields[0].value;
  } else if (k == kMeasureWidth || k == kMeasureHeight || k == kMeasureXWidth || k == kMeasureYHeight) {
    if (!PickTwoPoints(p1, p2, allLayers, false)) {
      DrawPanelBackground();
      return;
    }
    // Wipes the two marks that PickTwoPoints left on the screen, before the form opens.
    MarkPoint(p1);
    MarkPoint(p2);
    const bool width = k == kMeasureWidth || k == kMeasureXWidth;
    const double measure = width ? std::fabs(double(p2.x) - p1.x) : std::fabs(double(p2.y) - p1.y);
    // Tested before the form, so that no target is asked for when the points have no distance
    // along the axis, such as two points one above the other for a width.
    if (measure < kSmallestMeasure) {
      ShowErrorText(GetMessageText(int16_t(kMessageMeasureTooSmall), -39));
      return;
    }
    // Indexed directly by the kind, so the order must follow the values of the measure constants;
    // the empty entries belong to numbers without a picture.
    static const char* const kPictures[] = {"", "MassBreiteBild", "MassHoeheBild", "", "VerzBreiteBild",
                                            "VerzHoeheBild"};
    TInputField fields[kInputFieldEntries];
    SetRealField(fields[0], GetMessageText(104, -39), float(measure), 0.001f, 9999.999f);
    std::string title = GetMessageText(width ? 13 : 14, -39).substr(0, 11) + " " + FormatRealText(0, 3, float(measure));
    if (!AskValues(title, fields, 1, kPictures[k], 64, 64)) return;
    target = fields[0].value;
  } else {
    return;
  }
  double fx = 1.0, fy = 1.0;
  const int refused = ComputeMeasureFactors(k, p1, p2, target, fx, fy);
  if (refused > 0) {
    ShowErrorText(GetMessageText(int16_t(refused), -39));
    return;
  }
  // Returns before the snapshot, so that an unchanged measure, such as 40 left at 40, leaves no
  // undo step behind.
  if (refused < 0 || (fx == 1.0 && fy == 1.0)) return;
  Snapshot(allLayers);
  ScaleDrawingAboutCorner(fx, fy, allLayers, k == kMeasureWidth || k == kMeasureHeight);
  Redraw();
}

void ShiftDrawing(int kind) {
  // Bit 8 means all layers. The low three bits choose the way: 1 shifts by entered distances, 2
  // moves the lower left corner to an entered position.
  const bool allLayers = (kind & 8) != 0;
  const int k = kind & 7;
  TInputField fields[kInputFieldEntries];
  double dx = 0.0, dy = 0.0;
  if (k == 1) {
    SetRealField(fields[0], "X:", 0.0f, kInputLowerLimit, kInputUpperLimit);
    SetRealField(fields[1], "Y:", 0.0f, kInputLowerLimit, kInputUpperLimit);
    if (!AskValues(GetMessageText(112, -39), fields, 2)) return;
    dx = fields[0].value;
    dy = fields[1].value;
  } else if (k == 2) {
    TExtentsPair e;
    // The texts count for this corner because they are shifted together with the files below.
    GetDrawingExtentWithTexts(allLayers, e);
    if (e.minCorner.x > e.maxCorner.x) return;  // nothing drawn
    TVectorRecord corner{};
    corner.x = e.minCorner.x;
    corner.y = e.minCorner.y;
    DrawFrame(e, kEditHighlightColour);
    MarkPoint(corner);
    SetRealField(fields[0], "X:", corner.x, kInputLowerLimit, kInputUpperLimit);
    SetRealField(fields[1], "Y:", corner.y, kInputLowerLimit, kInputUpperLimit);
    const bool ok = AskValues(GetMessageText(113, -39), fields, 2);
    // Frame and mark are wiped before the answer is looked at, so a cancelled form leaves none of
    // them behind.
    DrawFrame(e, kEditHighlightColour);
    MarkPoint(corner);
    if (!ok) return;
    // The entered value is the new place of the corner, so the shift is the difference: a corner
    // at 10 with 25 entered moves by 15.
    dx = double(fields[0].value) - corner.x;
    dy = double(fields[1].value) - corner.y;
  } else {
    return;
  }
  Snapshot(allLayers);
  ShiftDrawingFiles(dx, dy, allLayers);
  // For a shift the last two numbers are distances, not factors, and the reference point is passed
  // as 0, 0.
  TransformTextObjects(TextLayerOf(allLayers), 0.0, 0.0, dx, dy, kTextShift);
  Redraw();
}

void RotateDrawing(int flags) {
  // Three fields of two bits each: the way of giving the angle, the centre, and the files. flags =
  // 9 gives how 1, centreKind 2 and files 0.
  const int how = flags & 3, centreKind = (flags >> 2) & 3, files = (flags >> 4) & 3;
  if (!PassChecks(kCheckTools3D)) return;
  if (files != kRotateVectorStore && AnyTextObjects() && !AskIncludeTextsHook()) return;
  double cx = 0.0, cy = 0.0;
  GetRotationCentre(centreKind, files, cx, cy);
  TVectorRecord centre{};
  centre.x = float(cx);
  centre.y = float(cy);
  double angle = 0.0;
  if (how == 1) {
    TExtentsPair e;
    if (files == kRotateVectorStore) GetContourFileExtent(kVectorStoreName, e);
    else DrawingExtent(files == kRotateAllLayers, e);
    DrawFrame(e, kEditHighlightColour);
    MarkPoint(centre);
    TInputField fields[kInputFieldEntries];
    SetRealField(fields[0], GetMessageText(1000, -39), 0.0f, -360.0f, 360.0f);
    const bool ok = AskValues(GetMessageText(114, -39), fields, 1, "DreheBild", 64, 64);
    DrawFrame(e, kEditHighlightColour);
    MarkPoint(centre);
    // Frame and mark are already wiped here, so both a cancelled form and an angle under 0.001
    // degrees can simply return.
    if (!ok || std::fabs(fields[0].value) < 0.001f) return;
    angle = fields[0].value * kDegreesToRadians;
  } else if (how == 2 || how == 3) {
    TVectorRecord a{}, b{};
    if (!PickTwoPoints(a, b, files == kRotateAllLayers, files == kRotateVectorStore)) {
      DrawPanelBackground();
      return;
    }
    // The picked points are still marked after success; drawing them again wipes them.
    MarkPoint(a);
    MarkPoint(b);
    angle = ComputeLineRotationAngle(how, a, b);
  } else {
    return;
  }
  // A picked line that already lies as wanted gives an angle of 0 and ends here, before a snapshot
  // is taken.
  if (std::fabs(angle) <= kSmallestRotation) return;
  TakeUndoSnapshot(files == kRotateVectorStore ? kUndoStore
                                                 : (files == kRotateAllLayers ? kUndoLayersAndTexts : kUndoLayerAndTexts));
  RotateDrawingFiles(angle, cx, cy, files);
  Redraw();
}

// Moves an XOR frame along with the cursor until the prompt is answered. status becomes 2 with
// shift set, or 3 when the prompt ended otherwise, and shift then keeps its old value.
void DragExtentFrame(const TExtentsPair& extent, int colour, TPointRecord& shift, uint8_t& status) {
  ShowInputPrompt(GetMessageText(6, -39));
  const TPointRecord start = CursorPoint;
  TExtentsPair shown = extent;
  DrawFrame(shown, colour);
  std::string text;
  ButtonResult = 0;
  MouseButtonState = 0;  // the click that led here is used up
  for (;;) {
    if (PointPromptAnswered(text)) break;
    const float dx = CursorPoint.x - start.x, dy = CursorPoint.y - start.y;
    // The frame is wiped and drawn anew only when the cursor has moved. Each new position is built
    // from the original extent, not from the last frame, so rounding does not add up during a long
    // drag.
    if (shown.minCorner.x != extent.minCorner.x + dx || shown.minCorner.y != extent.minCorner.y + dy) {
      DrawFrame(shown, colour);
      shown = extent;
      shown.minCorner.x += dx;
      shown.minCorner.y += dy;
      shown.maxCorner.x += dx;
      shown.maxCorner.y += dy;
      DrawFrame(shown, colour);
    }
  }
  // The last frame is wiped on every way out, before the answer is judged.
  DrawFrame(shown, colour);
  if (ButtonResult != 2) {
    status = 3;
    return;
  }
  status = 2;
  TPointRecord point = CursorPoint;
  TCoordinateList list;
  int count = 0;
  if (!text.empty()) ParseCoordinateList(text, list, 2, count);
  // Two typed numbers name the new place of the lower left corner: for a corner at 10, 20 the
  // entry 15, 50 gives a shift of 5, 30. Any other count leaves the cursor position in use.
  if (count == 2) {
    point.x = CoordinateListValue(list, 1);
    point.y = CoordinateListValue(list, 2);
  }
  shift.type = 0;
  shift.x = point.x - extent.minCorner.x;
  shift.y = point.y - extent.minCorner.y;
}
