// Planes through three points with a depth at each: the inclined plane
// (one plane, bytes 129-176 of block 5) and the projection by points (one
// plane per drawing layer 0 .. 50, bytes 177-2624), their point file
// ".PSP", their text file "HS05.TMP", the plane depth and the worker that
// lays a path file onto a plane.
//
// The plane record TThreePointPlane is in frame/projection_params.h. ".PSP": the 51 layer planes, 2448 bytes, no header; a shorter file fills
// the first planes, a longer one is refused (message 28).
//
// "HS05.TMP", three lines per layer (P1, P2, P3):
//   "L" layer(2) " P1:" " X=" x(8.3) " Y=" y(8.3) " Z=" depth(8.3)
// read by columns: characters 2-3 the layer, 5-6 the point, from character
// 9 three fields "K=" + 8 characters, one character apart, keys in any
// order. A value that is no number expression leaves the field; a line
// whose layer is no number or lies outside 0 .. 50 is skipped.
//
// Plane depth: A = changeX / (x2 - x1), B = changeY / (y2 - y1) of the
// layout area, C = depth1 - (A x1' + B y1') with point 1 (x1', y1'); a
// record gets A x + B y + C plus its own z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "frame/projection_params.h"

constexpr const char* kPointsTextFile = "HS05.TMP";
constexpr float kPlaneDepthMax = 100.0f;
constexpr float kSlopeLimit = 79.999f;       // degrees, the slope of direction and slope
constexpr float kDirectionLimit = 359.999f;  // degrees
constexpr float kInclinedNegativeLimit = -0.01f;  // the inclined plane: a depth below it is reported
constexpr int16_t kMsgPlaneFileBad = 28;
constexpr int16_t kMsgNoPlane = 302;
constexpr int16_t kMsgNegativeDepth = 380;
constexpr float kInclinedPathKind = 21;
constexpr float kPointsPathKind = 22;


// The changes and the valid flag from the points and depths; true when valid.
bool ComputeThreePointPlane(TThreePointPlane& plane, const TExtentsPair& layout);

struct TPlaneCoefficients {
  double a = 0, b = 0, c = 0;
};
TPlaneCoefficients PlaneCoefficients(const TThreePointPlane& plane, const TExtentsPair& layout);
inline double PlaneDepthAt(const TPlaneCoefficients& k, double x, double y) { return k.a * x + k.b * y + k.c; }

// Direction and slope (degrees, limited to +-359.999 and +-79.999): point
// 1 (0, 0), point 2 (x2, 0), point 3 (x2, y2) of the layout's upper-right
// corner, depths from the slope along X and along Y, all raised so that the
// shallowest is 0.
void SetPlaneByDirectionAndSlope(TThreePointPlane& plane, const TExtentsPair& layout, float direction, float slope);

// The ".PSP" image over the table (the defaults first); 0 or message 28.
int16_t ReadPlaneFileImage(const uint8_t* data, size_t size, TProjectionParams& p, const TExtentsPair& layout);
// The points text: layers 0 .. highest.
std::string FormatPointsText(const TProjectionParams& p, int32_t highest);
// The text read over the table; the count of lines taken.
int32_t ReadPointsText(const std::string& text, TProjectionParams& p);

// --- a folder of layer files --------------------------------------------------------------------
// A folder project: one ".LG1" per drawing layer, its name starting with the
// layer number ("03Dach.LG1" for layer 3), and the point file ".PSP".
constexpr size_t kLayerProjectFilesMax = 9999;
// The names that contain ".LG1" (any case), at most 9999, sorted by their
// upper-cased names.
std::vector<std::string> SelectLayerProjectFiles(const std::vector<std::string>& names);
// The layer a project file goes into: its first two characters as an
// integer (leading blanks allowed). False when they are no number or name
// no layer 0 .. 50.
bool LayerOfProjectFile(const std::string& name, int32_t& layer);
// The first name, by upper-cased order, that ends in ".PSP"; empty when none.
std::string FirstPointFileName(const std::vector<std::string>& names);

// --- the worker --------------------------------------------------------------------------------
struct TPlaneWalk {
  TPlaneCoefficients plane;
  float pathKind = kInclinedPathKind;
  float negativeBelow = 0;     // a depth below it sets negative
  bool closeHeader = false;    // an open projection header: a type-9 record before the next block, and at the end
  bool aborted = false;
  bool negative = false;
  float smallest = 0, largest = 0;  // of the depths written
};
// source into the target (appended); no subdivision: a plane keeps straight
// segments straight. Arcs and curves go on as the points they are drawn
// with. Returns false on a file error.
bool ProjectFileOntoPlane(const std::string& source, const std::string& target, float depth, TPlaneWalk& walk);

// --- distribution by change station ------------------------------------------------------------
struct TStationBlock {
  int64_t first = 0;  // record index of the type-1 record
  int64_t last = 0;   // of the type-9 record
  int32_t station = 0;
};
// The blocks of the collected records: type 1 opens, type 9 closes (the
// type-1 record's z becomes the block's record count), a type-157 record
// gives the station (z rounded, limited to 0 .. 15). Every closed block is
// listed.
std::vector<TStationBlock> FindStationBlocks(std::vector<struct TVectorRecord>& records);
// "VekAR1.TMP" split into "PLayer<station>.TMP" (appended): every block, by
// station then file order, each handed to shown (when set) as it is
// written; false on a file error or Esc.
bool SplitProjectionByStation(const std::string& collected,
                              const std::function<void(const struct TVectorRecord*, size_t)>& shown = {});
