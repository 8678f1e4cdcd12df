// The interactive transform of the selection (the vector store
// "VekAR1.TMP"): move, scale, shear or rotate it by dragging a rubber-band
// preview (xor) from a reference point, or by values typed on the prompt
// line; a left click or Enter applies, the right button or Esc cancels.
//
// Records change by their meaning: moves, scales and rotations go through
// MapRecordAxes / RotateRecordAbout; before a shear or an unequal scale the
// curve records become line points (ConvertCurvesToLines), which then take
// the map exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Modes (the low four bits; kDragAbsolute added to the moves makes typed
// numbers the target of the reference point).
enum TTransformDragMode : uint8_t {
  kDragMove = 1,
  kDragScale = 2,
  kDragScaleX = 3,
  kDragScaleY = 4,
  kDragShear = 5,
  kDragRotate = 6,
  kDragMoveX = 7,
  kDragMoveY = 8,
};
constexpr uint8_t kDragAbsolute = 16;

// Placements.
enum TTransformPlacement : uint8_t {
  kPlaceReplace = 0,  // the transformed selection replaces the old one
  kPlaceCopy = 1,     // the old selection stays in the current layer
  kPlaceNew = 2,      // new content: the first placement moves, cancel empties the store
};

// Up to this many records the preview shows them all, else the extent frame.
constexpr int32_t kDragPreviewRecords = 6000;
// The least extent (and reach from the reference point) a scale divides by.
constexpr double kDragLeastExtent = 0.001;
// Scale factors of smaller magnitude leave the selection as it is.
constexpr double kDragLeastFactor = 1e-6;

// The state of one drag.
struct TTransformDrag {
  uint8_t mode = kDragMove;  // low four bits
  uint8_t placement = kPlaceReplace;
  bool absolute = false;
  TExtentsPair extent{};     // with the 0.001 minimum
  TPointRecord reference{};  // rx, ry
  TPointRecord anchor{};     // the cursor of the last preview
  std::string typed;         // the prompt line
  uint8_t buttons = 0;       // 2 apply, 4 cancel
  bool caught = false;       // a catch mode gave the point: no guide snapping
  double maxX = 1, maxY = 1; // reach of the extent from the reference point
  double dx = 0, dy = 0, sx = 1, sy = 1, shear = 0, angle = 0;
  TVectorArray buffer;       // the selection
  // The selection's arcs and curves as lines, for the preview (made at the
  // first preview; empty: none).
  std::vector<TVectorRecord> previewLines;
  bool previewLinesMade = false;
};

// The stored reference point: the first record a contour start with z -3.
bool GetStoredReferencePoint(const TVectorArray& buffer, TPointRecord& point);
// The reach of the extent from the reference point that a dragged scale
// divides by: on each axis the larger of both sides (at least 0.001).
void SetDragReach(TTransformDrag& d);
// r + (p - r) factor.
double ScaleFromReference(double factor, double r, double p);
// Turns (x, y) about the drag's reference point by its angle.
void RotateAboutReferencePoint(const TTransformDrag& d, float& x, float& y);
// The offsets, factors or angle of the drag from the typed text (moves take
// one or two numbers, the others one; another count falls back to the
// anchor) or from the anchor. Non-finite results count as no change.
void ComputeTransformValues(TTransformDrag& d);
// One record under the drag's transformation.
void TransformDragRecord(const TTransformDrag& d, TVectorRecord& r);
// The top-bar text of the preview ("dx=.. dy=.. R=.. Wi=..", "150.00%", "Wi=..").
std::string TransformDragText(const TTransformDrag& d);
// True when the mode needs curve records as line points first.
bool TransformNeedsLines(const TTransformDrag& d);

// Curve records keep their meaning under moves, turns and scales whose two
// factors have one magnitude (a mirror included); an unequal scale (and any
// shear) needs them as line points first.
bool ScaleNeedsLines(double fx, double fy);
// An ellipse of unequal radii turns only by quarter turns (its records stay
// axis-parallel); any other turn of records holding one needs line points.
bool RotationNeedsLines(const TVectorArray& records, double angle);
// Before a turn by angle: rewrites the file with its curve records as line
// points when RotationNeedsLines says so; true when it did.
bool ConvertFileCurvesBeforeTurn(const std::string& name, double angle, int colour);
// The records of a vector file with its curve records turned into line
// points (LoadRecordsAsLines, drawn in colour). False, with
// lines empty, when the file holds no curve records or cannot be converted.
bool LoadFileCurvesAsLines(const std::string& name, int colour, TVectorArray& lines);
// Rewrites a vector file with its curve records as line points; true when it
// held curves and was rewritten.
bool ConvertFileCurvesToLines(const std::string& name, int colour);

// The store flag is set and the store file holds records.
bool StoreHasRecords();
// The extent of the store's records (a full scan).
void GetStoreExtent(TExtentsPair& extent);

void DrawRecordByType(const TVectorRecord& r);
void DrawSelectionInColour(int colour);
void DrawTransformPreview(TTransformDrag& d);
void PollTransformDragStep(TTransformDrag& d);
// Applies the drag to the selection when its button state is 2 and rewrites
// the store; a cancelled new placement empties the store.
void ApplyTransformToSelection(TTransformDrag& d);
void RunTransformDrag(uint8_t mode, uint8_t placement);
