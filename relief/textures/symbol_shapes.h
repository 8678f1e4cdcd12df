// The elements the pattern generators put at each point of their grid or
// line, in three families, each landing in the caller's open 16-bit work
// buffer:
//   stroke shapes 1..34: line figures whose strokes are drawn with a cross
//     profile (the height stamping along paths, round ends; a zero-length
//     stroke stamps the profile as a round dot);
//   contour shapes 1..18: closed outlines raised by the profile across their
//     edge (the nearest-distance relief of the outlines);
//   solid shapes 1..5: an elliptic cap, a round dome, three or five
//     triangular lobes and a star, each with its own flank profile.
// An element is placed by a centre, a base size (the size it is built at;
// below kShapeLeastSize nothing is stamped), a turn (radians about the
// centre) and a scale (about the centre, after the turn). An element whose
// centre, turn or scales are not finite, or which would reach farther than
// kShapeLargestReach, is not stamped either.
//
// Stroke shapes (GenerateSymbolShape): the basic strokes 1 horizontal
// (cx + sx, cy)-(cx - sx, cy), 2 vertical (cx, cy + sy)-(cx, cy - sy),
// 3 diagonal (cx + sx, cy + sy)-(cx - sx, cy - sy), 4 diagonal
// (cx - sx, cy + sy)-(cx + sx, cy - sy). Shapes 1..7: bars, diagonals
// (sizes / sqrt 2), plus, diagonal cross, eight-armed star. Shapes 8..34
// double both sizes first: basket tiles, T, I, Z, hourglass, hash, N, bow
// tie, square, diamond (with centre dots), Y, triangle, hexagon, circles of
// radius 0.707, 0.5 and 0.3 (with centre dots; sampled at arc resolution
// word 5), a ring of eight dots and one to three chevrons. Each stroke is a
// type-11 record and type-10 records, z 0.
//
// Contour shapes (BuildContourShape, radii rx, ry, both at least 0.01):
// 1..8 regular polygons of 3..10 corners (the first on the +x axis; the
// last record repeats the first); 9..16 stars of 3..10 arms, inner depth
// d = (rx + ry)/3, tips at (rx, ry) and notches at (rx - d, ry - d) (none
// unless rx > d and ry > d); 17 a circle; 18 a ring (the circle and one
// with both radii reduced by (rx + ry)/6).
//
// The outlines stay in memory: the operation's contours in the vector
// store are never overwritten by an element.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr float kShapeLeastSize = 0.01f;      // smaller elements are not stamped
constexpr double kShapeLargestReach = 1e5;     // mm; an element reaching farther is not stamped
constexpr int kStrokeShapeCount = 34;
constexpr int kContourShapeCount = 18;
constexpr int kSolidShapeCount = 5;
constexpr uint16_t kStrokeCircleArcResolution = 5;  // arc resolution word of the stroke circles


// --- building --------------------------------------------------------------------------------------
// The strokes of stroke shape 1..34 (nothing for another number), appended.
void GenerateSymbolShape(int shape, std::vector<TVectorRecord>& records, float cx, float cy, float sx, float sy);
// The outline(s) of contour shape 1..18, appended.
void BuildContourShape(int shape, std::vector<TVectorRecord>& records, float cx, float cy, float rx, float ry);
void BuildRegularPolygonPoints(std::vector<TVectorRecord>& records, int corners, float cx, float cy, float rx,
                               float ry);
void BuildStarPoints(std::vector<TVectorRecord>& records, int arms, float cx, float cy, float rx, float ry);
// A circle of radii (rx, ry) from (cx + rx, cy); with inner, a second one
// with both radii reduced by (rx + ry)/6.
void BuildRingPoints(std::vector<TVectorRecord>& records, bool inner, float cx, float cy, float rx, float ry);
// (x, y) turned about (cx, cy) by turn (radians).
void TurnPointAboutCentre(float& x, float& y, float cx, float cy, double turn);
// Every record of type 10, 11, 12 or 27 turned about (cx, cy), then scaled
// about it by (scaleX, scaleY).
void PlaceShapeRecords(std::vector<TVectorRecord>& records, float cx, float cy, double turn, float scaleX,
                       float scaleY);

// Solid outline kinds.
enum class TSolidOutline : uint8_t { kCircle, kStar, kTriangle };
// The outline of its kind at (cx, cy) (circle radius or star size: size;
// triangle: angle, half width and apex), placed with the element's turn
// and sizeX as scale in both axes.
void BuildSolidShapeOutline(std::vector<TVectorRecord>& records, TSolidOutline kind, double angle, float halfWidth,
                            float size, float cx, float cy, double turn, float sizeX);

// --- stamping (into the open 16-bit work buffer g) ------------------------------------------------
// The cross profile is the caller's point list, resampled at scale 1.
void StampStrokeShape(int shape, const TPointRecord* profile, int32_t profileCount, float cx, float cy, float size,
                      double turn, float scale, float lowerLimit, bool draw, TReliefGrid& g, int& rowIndex);
void StampContourShape(int shape, const TPointRecord* profile, int32_t profileCount, float cx, float cy, float size,
                       double turn, float scale, float lowerLimit, bool draw, TReliefGrid& g, int& rowIndex);
// mode: the operation's mode byte (the dome's fill direction). Size X is
// also the scale of the outline.
void StampSolidShape(int shape, uint8_t mode, bool draw, float cx, float cy, float size, double turn, float sizeX,
                     float sizeY, float lowerLimit, TReliefGrid& g, int& rowIndex);
void StampDomeShape(uint8_t mode, bool draw, float cx, float cy, float size, double turn, float sizeX,
                    float lowerLimit, TReliefGrid& g, int& rowIndex);
void StampTriangleLobes(int lobes, bool draw, float cx, float cy, float size, double turn, float sizeX,
                        float lowerLimit, TReliefGrid& g, int& rowIndex);
void StampStarShape(bool draw, float cx, float cy, float size, double turn, float sizeX, float lowerLimit,
                    TReliefGrid& g, int& rowIndex);
