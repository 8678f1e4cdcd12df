// Arc constructions of the construction procedure: an arc through three
// points, an arc that leaves the last segment tangentially, arcs by typed
// radius and angles or radius and height, arcs of a given radius through two
// points, and half circles. Every arc starts at the last point of the layer
// file; the line-form codes write it as line points, the record-form codes
// as an arc record followed by its end point (cad/arc_builder.h).
//
// Angles are radians, counter-clockwise positive; a sweep is signed.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"
#include "ui/popup_list.h"

// Message numbers of the arc constructions.
constexpr int16_t kMsgSecondArcPoint = 12;
constexpr int16_t kMsgNoTangent = 18;
constexpr int16_t kMsgArcEndPoint = 34;
constexpr int16_t kMsgArcRadius = 35;
constexpr int16_t kMsgArcRadiusAngles = 36;
constexpr int16_t kMsgArcRadiusStartEnd = 37;
constexpr int16_t kMsgArcRadiusHeight = 66;
constexpr int16_t kMsgArcNotPossible = 4210;  // height not below the radius, chord longer than the diameter
constexpr int16_t kMsgTwoPointEnd = 4211;
constexpr int16_t kMsgNeedOneRadius = 633;
constexpr int16_t kMsgNeedThreeNumbers = 5067;  // radius and two angles
constexpr int16_t kMsgNeedTwoNumbers = 5068;    // radius and height
constexpr int16_t kMsgArcKinds = 1306;
constexpr int16_t kMsgTwoPointKinds = 619;
constexpr int16_t kMsgHalfCircle = 3132;
constexpr int16_t kMsgArcHelp1 = 2216;
constexpr int16_t kMsgArcHelp2 = 2217;

// An arc from a start point: centre = start - radius (cos startAngle, sin startAngle).
struct TArcValues {
  double sweep = 0.0;
  double startAngle = 0.0;
  double radius = 0.0;
};

// The preview of an arc whose end follows the cursor.
struct TArcPreview {
  TArcValues arc;
  TPointRecord end{};       // end point of the preview drawn
  TPointRecord second{};    // three-point arc: the point the arc passes through
  TPointRecord previous{};  // tangent arc: the point before the start
  bool drawn = false;
  bool chordTooLong = false;  // two-point arc
  int kind = 0;               // two-point arc: kinds 1-4
};

// --- geometry --------------------------------------------------------------------------------
// The arc from B that leaves the segment A-B tangentially and ends at C.
// False when no finite arc results (then the values are 0).
bool ComputeTangentArc(const TPointRecord& a, const TPointRecord& b, const TPointRecord& c, TArcValues& arc);
// The arc of the radius from p1 to p2: kinds 1 and 3 with the centre left of
// p1 -> p2, kinds 2 and 4 right of it; kinds 1 and 2 clockwise, 3 and 4
// counter-clockwise (2 and 3 the short arcs, 1 and 4 the long ones). A chord
// longer than the diameter sets chordTooLong and puts the centre on the
// chord's middle.
void ComputeArcThroughTwoPoints(const TPointRecord& p1, const TPointRecord& p2, int kind, double radius,
                                TArcValues& arc, bool& chordTooLong);
// Arc by radius and height from the start point: the chord runs to the right,
// h >= 0 puts the arc below it, h < 0 above it. False (nothing to draw) when
// |h| + limit >= radius or the values are not finite.
bool ComputeArcByHeight(double radius, double height, double limit, TArcValues& arc);
// Half circles, directions 1-4 (start angles 0, 90, 180, 270 degrees): the
// signed radius from the cursor offset, and the half circle it gives.
double ComputeSemicircleRadius(int direction, const TPointRecord& last, const TPointRecord& cursor);
void BuildSemicircle(int direction, double v, TArcValues& arc);

// --- previews ---------------------------------------------------------------------------------
void PreviewThreePointArc(TArcPreview& preview, const TPointRecord& p);
void PreviewTangentArc(TArcPreview& preview, const TPointRecord& p);

// --- constructions (form: kArcLineForm or kArcRecordForm) ---------------------------------------
void DrawThreePointArc(int form);
void DrawTangentArc(int form);
// kinds 1 radius, start angle, sweep; 2 radius, start angle, end angle (degrees); 3 radius and height.
void DrawArcByNumbers(int kind, int form);
// Radius and height from the dialog, line form.
void DrawArcByRadiusAndHeight();
// The popups as the commands show them: 32 pixels above the mouse, the
// keyboard picture and two help lines (kept in help while the list is used).
void FillArcKindPopup(TPopupList& list, std::string (&help)[kPopupHelpLines]);
void FillTwoPointArcPopup(TPopupList& list, std::string (&help)[kPopupHelpLines]);
// The arc popup: entries 1-2 arcs by numbers, 3 by radius and height.
void ChooseArcKind();
// The two-point popup; 1-4 the kinds, 5-8 half circles; 0 cancelled.
int ChooseTwoPointArcKind();
void DrawTwoPointArc(int form);
void DrawSemicircle(int direction);
