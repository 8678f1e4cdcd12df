// The arc builder of the constructions: arcs, circles and ellipses sampled
// into the run's point buffer (Construction.pointBuffer), drawn as previews
// and written in one of two forms.
//
// Line form: the arc as line points (type 10) from the start point, the last
// point of a full turn exactly on the start. Record form: an arc record
// (13: radius, start angle, sweep) followed by the arc's end as a line point,
// or for a full ellipse the start, the radii (20), the elliptic arc
// (21: start angle, sweep) and the start again as a line point.
//
// Point 0 of the buffer is always the start point (type 11). The centre is
// the start point minus (rx cos a, ry sin a); radii may be signed.
#pragma once

#include <cstdint>

constexpr int kArcLineForm = 1;
constexpr int kArcRecordForm = 0;
constexpr int kArcPreviewForm = 0;  // the preview samples like the record form and writes nothing

// Whether the ellipse about (cx, cy) with radii rx, ry lies within the
// coordinates a drawing can hold (every point a finite float well inside
// its range); a radius of 0 or a value not finite does not.
bool ArcFitsDrawing(double cx, double cy, double rx, double ry);

// Fills the buffer from point 0: the line form writes and draws each point
// as it goes; the preview and record form only sample (pointsPerRadian held
// between the arc point limits).
void BuildArcPoints(int form, double pointsPerRadian, double sweep, double startAngle, double ry, double rx);
// Moves to type-11 points and draws lines to type-10 points.
void DrawPointBuffer();
// The buffer drawn once more in xor in the band colour: a preview disappears.
void ErasePointBuffer();
// On a confirmed entry (event 2) the arc of the given radius is written and
// drawn in the layer colour (nothing for a radius or sweep of 0, a value
// not finite or an arc beyond the drawing's coordinates; a negative radius
// is the same arc seen from the other side);
// otherwise the preview is painted in the paper colour.
void WriteArc(int form, double sweep, double startAngle, double radius);
// The full ellipse about the start point's centre, as WriteArc. A radius of
// 0, not finite or beyond the drawing's coordinates writes nothing.
void WriteFullEllipse(int form, double ry, double rx);
