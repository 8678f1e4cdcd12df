// The pattern along a line.
// Sections: the record; the positions; the computation; the dialog; entry
// and replay.
#include "relief/textures/line_pattern.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <span>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_state.h"
#include "model/geometry_2d.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/core/relief_insertion.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_tables.h"
#include "relief/operations/relief_placement.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/pattern_dialog_parts.h"
#include "relief/textures/symbol_shapes.h"
#include "relief/textures/woven_grid_paths.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Repeats a solid shape, a contour or stroke shape, or a relief picture along the contours of the
// vector store and combines the result with the work relief. LoadLinePositions turns the store's
// contours into points with angle and scale, and ComputeLinePattern picks one of three
// computations by kind and float mode, each stamping once per point. The dialog steps edit a
// TLinePatternDialog, which holds a file slot per family of kinds; LineBeforeStore folds the slot
// in use into the parameters. Dialog and replay share the same computation and differ in the draw
// flag. ErrorCode, or QuietFileError in the float path, carries an abort out of the loops.
std::array<TParamSlot, 12> LinePatternSlots(TLinePatternParams& p) {
  return WithThreeDecimals(std::array<TParamSlot, 12>{
      IntegerSlot(p.kind), TextSlot(p.fileName), RealSlot(p.spacing), IntegerSlot(p.equalising),
      RealSlot(p.sizeX), RealSlot(p.sizeY), RealSlot(p.sizeZ), IntegerSlot(p.sizeOrder), RealSlot(p.sizeFactor),
      TextSlot(p.turnWithLine, 1), RealSlot(p.lowerLimit), ModeSlot(p.mode)});
}

}  // namespace

// An empty text or any other first character, a small j included, means upright. The writer and
// the computations all ask here, so an odd stored flag acts as N and is written back as N.
bool LinePatternTurns(const TLinePatternParams& p) { return !p.turnWithLine.empty() && p.turnWithLine[0] == 'J'; }

// The turn flag stands as a bare letter between the numbers.
bool WriteLinePatternParams(const std::string& vectorFile, const TLinePatternParams& p) {
  // The slots bind to the fields by reference that is not const, hence a copy of the const record.
  TLinePatternParams copy = p;
  const std::array<TParamSlot, 12> slots = LinePatternSlots(copy);
  // Slots 0 to 8 go out as one run, then the letter by hand in place of slot 9, then slots 10 and
  // 11, the lower limit and the mode. The counts 9 and 2 and the offset 10 depend on the order in
  // LinePatternSlots: a slot added there must be matched here, or the written line no longer fits
  // what ReadLinePatternParams expects.
  const std::string text = BuildParamText(std::span<const TParamSlot>(slots.data(), 9)) + " " +
                           (LinePatternTurns(p) ? "J" : "N") + " " +
                           BuildParamText(std::span<const TParamSlot>(slots.data() + 10, 2));
  return WriteOperationParams(vectorFile, PropertyKindKeyword(kKindLinePattern), text);
}

void ReadLinePatternParams(int32_t n, TLinePatternParams& p) {
  // Starting from the defaults leaves no value of an earlier record in a field that the line does
  // not fill.
  p = TLinePatternParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindLinePattern), LinePatternSlots(p));
}

// --- the positions ----------------------------------------------------------------------------------------

namespace {

// The scales of one contour's n positions by the size order.
void ScaleLinePositions(TPatternPosition* at, int n, bool closed, int16_t order, double f) {
  // Writes a running scale s that starts at 1 and changes by f - 1 after each position. Any order
  // other than 0 and 2 rises all the way: with f = 1.5, three positions get 1, 1.5 and 2.
  if (n <= 0) return;
  if (order == 0) {
    for (int i = 0; i < n; ++i) at[i].scale = float(f);
    return;
  }
  const int h = n / 2;
  // Up to index up the scale grows after a position, above keep it shrinks, and in between it
  // stays, which gives two equal sizes in the middle.
  int up = n, keep = n;  // order 1: rising all the way
  // With f = 1.5, an open contour of 5 gets 1, 1.5, 2, 1.5, 1 and one of 4 gets 1, 1.5, 1.5, 1, so
  // both ends match. A closed contour has its first position as neighbour of its last, so it must
  // not end at 1 again: 4 positions get 1, 1.5, 2, 1.5 and 5 get 1, 1.5, 2, 2, 1.5.
  if (order == 2) {
    if (closed) {
      up = n % 2 == 1 ? h - 1 : h - 1;
      keep = n % 2 == 1 ? h : h - 1;
    } else {
      up = n % 2 == 1 ? h - 1 : h - 2;
      keep = h - 1;
    }
  }
  double s = 1;
  for (int i = 0; i < n; ++i) {
    at[i].scale = float(s);
    if (i <= up) s += f - 1;
    else if (i > keep) s -= f - 1;
  }
}

// The positions of one contour appended; false past the limit.
bool PlaceAlongOneContour(const std::vector<TVectorRecord>& points, std::vector<TPatternPosition>& positions,
                          double sizeFactor, int16_t sizeOrder, int16_t equalising, double spacing) {
  const size_t m = points.size();
  // The flush in PlaceAlongContours passes on only contours of two or more points; the segment
  // walk below needs points[0] and points[1].
  assert(m >= 2);
  // cum[i] is the path length from the start to point i, so it never decreases and its last entry
  // is the whole length.
  std::vector<double> cum(m, 0.0);
  for (size_t i = 1; i < m; ++i)
    cum[i] = cum[i - 1] + std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
  const double length = cum[m - 1];
  // Such a contour adds no positions, but true lets the other contours go on.
  if (!std::isfinite(length)) return true;
  double step = spacing;
  // Any other value of equalising, 0 included, keeps the spacing as given, and the rest of the
  // contour after the last full step stays empty.
  if (equalising >= 1 && equalising <= 3) {
    // Example with spacing 10: length 94 gives q = 9.4, so rounding and truncating both make 9
    // intervals of 10.44, while the third way makes 10 of 9.4. At length 90.4 the fraction 0.04 is
    // small enough for the third way to take 9 intervals too.
    const double q = length / spacing;
    double k = 0;
    if (equalising == 1) k = std::nearbyint(q);
    else if (equalising == 2) k = std::trunc(q);
    else k = q - std::trunc(q) <= 0.05 ? std::nearbyint(q) : std::trunc(q) + 1;
    k = std::max(k, 1.0);  // at least one interval: both ends of a short contour
    // Refused before the division and the loop, so a tiny spacing on a long contour costs no time
    // or memory.
    if (k > double(kLinePatternPositionLimit)) return false;
    step = length / k;  // the end is reached within kLinePatternEndReach; positions interpolate on the true lengths
  }
  const size_t first = positions.size();
  // Only equalising comes here: length 0 gives one interval and step 0, with which the loop below
  // would stay at distance 0 until the position limit. Without equalising the step is the spacing,
  // and the loop itself places the point at distance 0.
  if (!(step > 0)) {
    // A contour without length: one position at its start.
    positions.push_back({points[0].x, points[0].y, float(kPi), 0});
  } else {
    if (length / step > double(kLinePatternPositionLimit)) return false;
    // The segment index lives outside the loop because distances only grow, so the contour is
    // walked once for all positions. It stops at m - 1, which keeps points[seg] valid for a
    // distance just past the end. A position exactly on a corner stays on the segment that arrives
    // there and takes its direction.
    size_t seg = 1;
    for (int64_t j = 0;; ++j) {
      // Multiplied out rather than summed, so that rounding errors do not pile up and the last
      // position still meets the end.
      const double d = double(j) * step;
      // The comparison is negated so that a distance that is no number also ends the loop. Length
      // 100 with step 10 gives 11 positions, the one at 100 included.
      if (!(d <= length + kLinePatternEndReach)) break;
      while (seg < m - 1 && cum[seg] < d) ++seg;
      const TVectorRecord& a = points[seg - 1];
      const TVectorRecord& b = points[seg];
      const double d0 = cum[seg - 1], d1 = cum[seg];
      // The clamp holds a distance that lies within the end reach but past the length on the last
      // point. Points that coincide give t = 0 instead of a division by zero.
      const double t = d1 > d0 ? std::clamp((d - d0) / (d1 - d0), 0.0, 1.0) : 0.0;
      const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
      double angle = dx == 0 && dy == 0 ? kPi : std::atan2(dy, dx);
      // atan2 gives -pi to pi; zero and negative angles move up one turn. A segment running along
      // positive x therefore gets 2 pi, not 0.
      if (angle <= 0) angle += kTwoPi;
      positions.push_back({float(a.x + t * dx), float(a.y + t * dy), float(angle), 0});
      // The vector holds the positions of the earlier contours too, so the limit is for the whole
      // pattern, not for one contour.
      if (int64_t(positions.size()) > kLinePatternPositionLimit) return false;
    }
  }
  int n = int(positions.size() - first);
  const TPatternPosition& p0 = positions[first];
  const TPatternPosition& pn = positions.back();
  // Judged by the positions, not by the contour's points. A square of side 10 with spacing 10
  // gives 5 positions with the fifth on the first, and 4 remain. With equalising 0 and spacing 15
  // the last one lies at 30, far from the start, so nothing is dropped and the sizes run as on an
  // open line.
  const bool closed = n > 1 && std::hypot(double(pn.x) - p0.x, double(pn.y) - p0.y) < kLinePatternClosedGap;
  if (closed) {
    // Kept, it would stamp the same place twice. p0 and pn refer into the vector, so they are not
    // used after this.
    positions.pop_back();
    --n;
  }
  // Called per contour and only on its own new positions, so orders 1 and 2 start again at scale 1
  // on each contour.
  ScaleLinePositions(positions.data() + first, n, closed, sizeOrder, sizeFactor);
  return true;
}

}  // namespace

bool PlaceAlongContours(const TVectorRecord* records, int32_t n, std::vector<TPatternPosition>& positions,
                        float sizeFactor, int16_t sizeOrder, int16_t equalising, float spacing) {
  positions.clear();
  // Written as a negation so that a spacing that is no number is refused as well.
  if (records == nullptr || n < 2 || !(spacing > 0) || !std::isfinite(spacing)) return false;
  std::vector<TVectorRecord> contour;
  // Places the collected contour and empties it for the next. A contour of a single point is
  // dropped without failing.
  auto flush = [&]() {
    bool ok = true;
    if (contour.size() >= 2) ok = PlaceAlongOneContour(contour, positions, sizeFactor, sizeOrder, equalising, spacing);
    contour.clear();
    return ok;
  };
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord& r = records[i];
    // A point without finite coordinates is left out, and the contour runs straight between its
    // neighbours.
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (r.type == kRecContourStart) {
      if (!flush()) {
        // Positions of earlier contours go too, so a caller never sees part of a pattern.
        positions.clear();
        return false;
      }
      contour.push_back(r);
    } else if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && !contour.empty()) {
      // Points before the first contour start have no contour to join and are ignored, as are
      // records of other types.
      contour.push_back(r);
    }
  }
  // No start record follows the last contour, so it has to be placed here.
  if (!flush()) {
    positions.clear();
    return false;
  }
  return true;
}

// --- the computation -----------------------------------------------------------------------------------------

namespace {

bool LineKindNeedsProfile(int16_t kind) { return kind >= kLineContourFirst && kind <= kLineStrokeLast; }

// Each failure sets ErrorCode to 1. Success can still mean an empty list, for instance when no
// contour in the store has two points; the callers then stamp nothing.
bool LoadLinePositions(const TLinePatternParams& p, std::vector<TPatternPosition>& positions) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  if (count < 2) {
    ErrorCode = 1;
    return false;
  }
  if (!PlaceAlongContours(records.data(), count, positions, p.sizeFactor, p.sizeOrder, p.equalising, p.spacing)) {
    ShowMessageNumber(kMsgPatternTooLarge);
    ErrorCode = 1;
    return false;
  }
  return true;
}

// Positions and picture are loaded before the work buffer is opened, so a failure there leaves no
// open buffer behind.
bool ComputeLinePictures(const TLinePatternParams& p, bool draw) {
  std::vector<TPatternPosition> positions;
  if (!LoadLinePositions(p, positions)) return false;
  TInsertRelief insert;
  TVectorRecord low{}, high{};
  if (!LoadPatternPicture(p.fileName, insert, low, high)) return false;
  TReliefGrid g;
  int rowIndex = 0;
  // Cleared just before the stamping, because the loop takes any value but 0 as a reason to stop.
  ErrorCode = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  const bool turn = LinePatternTurns(p);
  for (const TPatternPosition& at : positions) {
    if (ErrorCode != 0) break;
    const TVectorRecord scale{kRecLinePoint, at.scale * p.sizeX, at.scale * p.sizeY, at.scale * p.sizeZ};
    const double angle = turn ? at.angle : 0;
    // Moves the placement point back by half the scaled box, so that the middle of the picture
    // lies on the position. A box of 20 by 10 at scale 0.5 gives the offset -5, -2.5. The offset
    // is turned by the same angle as the picture, or a turned copy would leave the line.
    float dx = float(-(double(high.x) - low.x) / 2 * scale.x), dy = float(-(double(high.y) - low.y) / 2 * scale.y);
    RotateVectorAboutOrigin(dx, dy, angle);
    const TVectorRecord position{kRecLinePoint, at.x + dx, at.y + dy, p.lowerLimit};
    std::vector<TVectorRecord> outline;
    BuildReliefPlacementOutline(position, scale, low, high, angle, 0, {}, outline);
    InsertLoadedReliefIntoWorkBuffer(g, rowIndex, position, outline.data(), false, draw, true, insert, scale, angle);
    if (CheckEscapeAbort() != 0) ErrorCode = 1;
  }
  // Reached after an abort as well, since the buffer is open by then; the row index is kept from
  // going below 0.
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
  return ErrorCode == 0;
}

}  // namespace

bool ComputeLinePicturesFloat(const TLinePatternParams& p, bool draw) {
  (void)draw;
  std::vector<TPatternPosition> positions;
  if (!LoadLinePositions(p, positions)) return false;
  TFloatInsert insert;
  // A file that loads but holds no heights is treated like a missing one.
  if (!LoadFloatInsert(p.fileName, insert) || !FloatInsertHasHeights(insert)) {
    ShowFileNameMessage(p.fileName);
    return false;
  }
  TVectorRecord low{}, high{};
  GetReliefSizeBox(p.fileName, low, high);
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) return false;
  const bool turn = LinePatternTurns(p);
  for (const TPatternPosition& at : positions) {
    const TVectorRecord scale{kRecLinePoint, at.scale * p.sizeX, at.scale * p.sizeY, at.scale * p.sizeZ};
    // The position goes in as it is, together with the size box; the shift by half the box that
    // ComputeLinePictures makes is not made here.
    PlaceReliefPictureFloat(g, TVectorRecord{kRecLinePoint, at.x, at.y, p.lowerLimit}, scale, low, high, insert,
                            turn ? at.angle : 0);
    if (PollEscapeAbort()) {
      QuietFileError = 1;
      break;
    }
  }
  // Taken before the commit, so the result tells whether the stamping ran to its end, not how the
  // commit went.
  const bool combined = QuietFileError == 0;
  CommitFloatReliefToWork(g, 1, p.mode);
  return combined;
}

namespace {

// In the shape kinds sizeX, times the position's scale, is the size. sizeY goes unscaled to the
// solid shapes only, and sizeZ is not used.
bool ComputeLineShapes(const TLinePatternParams& p, bool draw) {
  TProfilePointList points;
  // Emptied for every kind, so no curve of an earlier operation remains in the scratch file. With
  // an empty file name the shapes are stamped with an empty point list.
  EmptyVectorFile(kProfileScratchName);
  if (LineKindNeedsProfile(p.kind) && !p.fileName.empty()) {
    if (plat::FileSizeBytes(p.fileName) < 2) {
      ShowFileNameMessage(p.fileName);
      return false;
    }
    CopyOrAppendRecordFile(p.fileName, kProfileScratchName, kCopyNew, 0);
    LoadContourPoints(kProfileScratchName, points);
  }
  // Reset after the profile is copied and before the positions are loaded, as LoadLinePositions
  // reports through the same variable.
  ErrorCode = 0;
  std::vector<TPatternPosition> positions;
  if (!LoadLinePositions(p, positions)) return false;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  const bool turn = LinePatternTurns(p);
  size_t stamped = 0;
  for (const TPatternPosition& at : positions) {
    // The keyboard is asked only once in so many stamps, and the error test follows at once, so
    // the stamp due at an abort is no longer made.
    if (++stamped % kPatternEscapePollEvery == 0 && CheckEscapeAbort() != 0) ErrorCode = 1;
    if (ErrorCode != 0) break;
    const double angle = turn ? at.angle : 0;
    const float size = at.scale * p.sizeX;
    // ComputeLinePattern has let through only 1 to 57, so upper bounds are enough here. The
    // subtraction turns the first kind of each family into shape number 1.
    if (p.kind <= kLineSolidLast)
      StampSolidShape(p.kind, p.mode, draw, at.x, at.y, size, angle, 1, p.sizeY, p.lowerLimit, g, rowIndex);
    else if (p.kind <= kLineContourLast)
      StampContourShape(p.kind - (kLineContourFirst - 1), points.points, points.count, at.x, at.y, size, angle, 1,
                        p.lowerLimit, draw, g, rowIndex);
    else
      StampStrokeShape(p.kind - (kLineStrokeFirst - 1), points.points, points.count, at.x, at.y, size, angle, 1,
                       p.lowerLimit, draw, g, rowIndex);
  }
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
  return ErrorCode == 0;
}

}  // namespace

bool ComputeLinePattern(const TLinePatternParams& p, bool draw) {
  if (p.kind == kLinePatternPictureKind) {
    if (!PatternPictureFileExists(p.fileName)) return false;
    return FloatReliefMode ? ComputeLinePicturesFloat(p, draw) : ComputeLinePictures(p, draw);
  }
  // Turns away 0, other negative kinds and kinds above 57, which ComputeLineShapes would otherwise
  // take for solid or stroke shapes.
  if (p.kind < kLineSolidFirst || p.kind > kLineStrokeLast) return false;
  return ComputeLineShapes(p, draw);
}

// --- the dialog ----------------------------------------------------------------------------------------------

void ToggleLinePatternMethod(TLinePatternDialog& d) {
  // The shape number is not remembered: kind 30 becomes the picture and comes back as 1. The file
  // slots keep their names through the change.
  d.params.kind = d.params.kind == kLinePatternPictureKind ? int16_t(1) : kLinePatternPictureKind;
}

namespace {

// The dialog's slot of the file of its kind: the relief file, profile slot 2
// (contour shapes) or 1 (strokes); nullptr for a kind without a file.
template <typename TDialog>
auto LineSlotOfKind(TDialog& d) -> decltype(&d.reliefFile) {
  // A template so that one rule serves both a const dialog, giving a pointer to const, and one
  // whose slot is to be filled.
  const int16_t k = d.params.kind;
  if (k == kLinePatternPictureKind) return &d.reliefFile;
  if (k >= kLineContourFirst && k <= kLineContourLast) return &d.profileSlot2;
  if (k >= kLineStrokeFirst && k <= kLineStrokeLast) return &d.profileSlot1;
  return nullptr;
}

std::string LineFileOfKind(const TLinePatternDialog& d) {
  const std::string* slot = LineSlotOfKind(d);
  return slot != nullptr ? *slot : d.params.fileName;
}

bool LineKindIsSolid(int16_t k) { return k >= kLineSolidFirst && k <= kLineSolidLast; }

}  // namespace

int16_t CheckLinePatternFiles(const TLinePatternDialog& d) {
  if (LineKindIsSolid(d.params.kind)) return 0;
  return CheckPatternFile(LineFileOfKind(d), d.params.kind == kLinePatternPictureKind);
}

namespace {

std::string LineText(int16_t message) { return GetMessageText(message, -39); }

constexpr const char* kLineSizeOrderTexts[3] = {"1 - 1 - 1", "1 < 2 < 3", "1 < 2 > 3"};

void ShowLinePatternPanel(TLinePatternDialog& d) {
  const int16_t k = d.params.kind;
  const bool solid = LineKindIsSolid(k);
  // Solid shapes and pictures hand the panel an empty curve name; only the profile kinds name a
  // curve.
  const std::string name = solid || k == kLinePatternPictureKind ? std::string() : LineFileOfKind(d);
  ShowPatternSidePanel(d.panel, d.panelOpen, !solid, name);
}

void LineInitialValues(TGeneratorRun& run, TLinePatternDialog& d, bool stored) {
  d = TLinePatternDialog{};
  if (stored) {
    ReadLinePatternParams(run.objectNumber, d.params);
    // Needs the kind just read: it decides which slot receives the stored name. For a solid shape
    // the slot pointer is null.
    TakePatternFileSlot(d.params.fileName, d.params.kind == kLinePatternPictureKind, false, LineSlotOfKind(d));
  }
  run.mode = d.params.mode;
}

void LineRows(const TGeneratorRun&, const TLinePatternDialog& d, TPopupList& list) {
  const TLinePatternParams& p = d.params;
  const bool picture = p.kind == kLinePatternPictureKind;
  const std::string title = PatternFileTitle(d.reliefFile);
  SetGeneratorRow(list, kLineMethodRow,
                  LineText(kMsgPatternMethod) + ":" + LineText(picture ? kMsgPatternRelief : kMsgPatternShapes),
                  "Relief");
  SetGeneratorRow(list, kLineKindRow,
                  picture ? LineText(kMsgPatternRelief) + ":\"" + title + "\""
                          : LineText(kMsgPatternNumber) + ":#" + std::to_string(p.kind),
                  picture ? "Relief" : "Parameter");
  SetGeneratorRow(list, kLineProfileRow, LineText(kMsgPatternProfile), "OEFFNEN");
  // Row numbers count from 1, the states from 0. LineRow ignores this row for the same kinds.
  if (!LineKindNeedsProfile(p.kind)) list.states[kLineProfileRow - 1] = 19;
  SetGeneratorRow(list, kLineSpacingRow, LineText(kMsgLineSpacing) + ":" + FormatThreeDecimals(p.spacing), "MassX");
  // A stored value outside 0 to 3 would otherwise index past the table of texts.
  const int e = std::clamp<int>(p.equalising, 0, 3);
  SetGeneratorRow(list, kLineEqualisingRow,
                  LineText(kMsgLineEqualising) + ":" + LineText(kMsgLineEqualisingTexts[e]), "_RELKETTEAUSGL");
  SetGeneratorRow(list, kLineTurnRow, LineText(kMsgLineTurn) + ":" + LineText(LinePatternTurns(p) ? 100 : 101),
                  "DREHEN");
  SetGeneratorRow(list, kLineSizesRow, LineText(kMsgLineSizes), "MassX");
  SetGeneratorRow(list, kLineSizeOrderRow,
                  LineText(kMsgLineSizeOrder) + ":" + kLineSizeOrderTexts[std::clamp<int>(p.sizeOrder, 0, 2)],
                  "MassX");
  SetGeneratorRow(list, kLineSizeFactorRow, LineText(kMsgLineSizeFactor) + ":" + FormatThreeDecimals(p.sizeFactor),
                  "MassX");
  SetGeneratorRow(list, kLineLowerRow, LineText(kMsgPatternLowerLimit) + ":" + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
}

void AskLineSizes(TLinePatternParams& p) {
  float* values[3] = {&p.sizeX, &p.sizeY, &p.sizeZ};
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 3; ++i) {
    fields[i].caption = LineText(int16_t(kMsgPatternGridFields + 5 + i));
    fields[i].value = *values[i];
    fields[i].lowerLimit = 0.1f;
    fields[i].upperLimit = 10;
    fields[i].decimals = 3;
  }
  // Result 3 leaves all three sizes as they were.
  if (RunInputForm(LineText(kMsgPatternGridForm), fields, 3) == 3) return;
  // An entry that is no number keeps its old size; others are brought into the limits, so 25
  // becomes 10.
  for (int i = 0; i < 3; ++i)
    if (std::isfinite(fields[i].value)) *values[i] = std::clamp(fields[i].value, 0.1f, 10.0f);
}

void LineRow(TGeneratorRun&, TLinePatternDialog& d, int row) {
  TLinePatternParams& p = d.params;
  const int textRow = GeneratorRowTextRow(LinePatternKind, row);
  uint8_t exit = 0;
  switch (row) {
    case kLineMethodRow: ToggleLinePatternMethod(d); break;
    case kLineKindRow:
      if (p.kind == kLinePatternPictureKind) {
        AskPatternReliefFile(d.reliefFile);
      } else {
        ChoosePatternNumber(p.kind, kLineStrokeLast, true);
      }
      break;
    case kLineProfileRow: {
      if (!LineKindNeedsProfile(p.kind)) break;
      // The same split as in LineSlotOfKind. Strokes and contour shapes keep separate curves, so
      // changing between the families loses neither.
      std::string& slot = p.kind <= kLineContourLast ? d.profileSlot2 : d.profileSlot1;
      ChoosePatternProfile(slot, d.panel, p.kind <= kLineContourLast ? 0 : 1);
      break;
    }
    case kLineSpacingRow: AskSpinValue(LineText(kMsgLineSpacingSpin), textRow, p.spacing, 0.01f, 1000, 1, exit); break;
    // Steps 0, 1, 2, 3 and back to 0. The clamp comes first, so a stored 7 counts as 3 and goes to
    // 0.
    case kLineEqualisingRow: p.equalising = int16_t((std::clamp<int>(p.equalising, 0, 3) + 1) % 4); break;
    case kLineTurnRow: p.turnWithLine = LinePatternTurns(p) ? "N" : "J"; break;
    case kLineSizesRow: AskLineSizes(p); break;
    case kLineSizeOrderRow: p.sizeOrder = int16_t((std::clamp<int>(p.sizeOrder, 0, 2) + 1) % 3); break;
    case kLineSizeFactorRow:
      AskSpinValue(LineText(kMsgLineSizeFactorSpin), textRow, p.sizeFactor, 0.1f, 10, 0.05f, exit);
      break;
    case kLineLowerRow: InputValueOrPickHeight(LineText(kMsgPatternLowerLimit), p.lowerLimit, textRow, 0); break;
    default: break;
  }
  // Done after every row, because the method, the kind or the profile may have changed what the
  // panel has to show.
  ShowLinePatternPanel(d);
}

TGeneratorOk LineOk(TGeneratorRun&, TLinePatternDialog& d) { return PatternOkAfterCheck(CheckLinePatternFiles(d)); }

void LineBeforeStore(TGeneratorRun& run, TLinePatternDialog& d) {
  // A solid shape has no slot, so its record keeps the file name it was read with.
  if (!LineKindIsSolid(d.params.kind)) d.params.fileName = LineFileOfKind(d);
  d.params.mode = run.mode;
}

void LineCompute(TGeneratorRun&, TLinePatternDialog& d) { ComputeLinePattern(d.params, true); }

bool LineRecord(TGeneratorRun& run, TLinePatternDialog& d) {
  // A copy, so that shortening the name for the line leaves the dialog's full name usable.
  TLinePatternParams record = ParamsOfRun(run, d.params);
  // Only curve names lose the project folder; a picture's name is written as it is.
  if (LineKindNeedsProfile(record.kind) && !record.fileName.empty())
    StripProjectFolder(record.fileName, kPropertyLineMax);
  return WriteLinePatternParams(kVectorStoreName, record);
}

void LineOpenDialog(TGeneratorRun&, TLinePatternDialog& d, bool) { ShowLinePatternPanel(d); }

void LineCloseDialog(TGeneratorRun&, TLinePatternDialog& d) { ClosePatternSidePanel(d.panel, d.panelOpen); }

}  // namespace

const TGeneratorKind LinePatternKind = {kMsgLinePatternTitle, "_RMUSTERLINE", kLineModeRows | 0x80 | 0x100, 0,
                                        kAnyContourState,     false,          144};
// The six steps in braces come in a fixed order; the optional ones are set by name, which takes a
// lambda for a const object.
const TGeneratorSteps<TLinePatternDialog> LinePatternSteps = [] {
  TGeneratorSteps<TLinePatternDialog> s{LineInitialValues, LineRows, LineRow, LineOk, LineCompute, LineRecord};
  s.openDialog = LineOpenDialog;
  s.closeDialog = LineCloseDialog;
  s.beforeStore = LineBeforeStore;
  return s;
}();

// --- entry and replay -----------------------------------------------------------------------------------------

void GenerateLinePatternRelief(uint8_t flag) { RunReliefGenerator(LinePatternKind, LinePatternSteps, flag); }

void ReplayLinePatternOperation(int32_t n) {
  TLinePatternParams p;
  // Read first, since mode, file name and kind are passed on from it. The lambda refers to p
  // itself and so computes with the values p has when it is called.
  ReadLinePatternParams(n, p);
  ReplayPatternOperation(n, p.mode, p.fileName, p.kind == kLinePatternPictureKind,
                         [&] { ComputeLinePattern(p, false); });
}
