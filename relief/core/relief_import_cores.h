// The cores under the relief import commands: a vector or tool-path file
// drawn as lines into a relief file, text point lists into vector files,
// triangle files (meshes) rasterised into a relief grid, and an 8-bit grey
// BMP into a float relief. All report through QuietFileError: 1 Esc (or
// no memory for the rows), 2 point list too small, 3 an unreadable point
// line, picture or relief grid, 1001 the text file cannot be opened, and
// the quiet layer's codes.
//
// Point list text: lines of up to 255 characters; a number is a run of
// "+-.0123456789E" (anything else is skipped before it; a lower-case "e"
// ends it); three numbers make a point x, y, z. "NEWROW" and lines starting
// with "M" start a new contour; a leading "N" is dropped. Blank lines are
// skipped.
//
// Triangle file: headerless 39-byte records, three TVectorRecord corners.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

#pragma pack(push, 1)
struct TTriangleRecord {
  TVectorRecord corner[3];
};
#pragma pack(pop)
static_assert(sizeof(TVectorRecord) == 13);
static_assert(sizeof(TTriangleRecord) == 39);

constexpr int kCoreVectorBlock = 5000;
constexpr int kCoreTriangleBlock = 9999;
constexpr int kPointLineMax = 255;
// Two points closer than this in x and y are one.
constexpr float kPointListSamePoint = 0.001f;
constexpr uint8_t kVectorDraw = 10, kVectorMove = 11, kVectorPoint = 12, kVectorMoveAlt = 27, kVectorDepth = 156;
constexpr int16_t kCoreErrorEscape = 1, kCoreErrorTooSmall = 2, kCoreErrorUnreadable = 3, kCoreErrorTextOpen = 1001;

// The relief file gives the grid (size, steps, Z unit, cell format) and gets
// the drawing: fill value everywhere, then every line of the vector file
// from boxMin to boxMax (x, y onto the grid, heights from boxMax.z down);
// mode 1 raises cells, 2 lowers or fills them. Gaps of up to the limits are
// filled, empty cells get boxMin.z. A move (types 11 and 27) lifts the pen:
// nothing is drawn to it, the next line starts there at its own height. A box without width or height, a grid of
// one row or column or a float grid in 16-bit mode: error 3, nothing
// written.
void ConvertVectorFileToRelief(const std::string& vectorFile, const TVectorRecord& boxMin,
                               const TVectorRecord& boxMax, const std::string& reliefFile,
                               const std::string& comment, float fill, int rowGapLimit, int columnGapLimit,
                               uint8_t mode);

// Break rules of the point lists: 1 one contour; 2 a new contour where x
// falls, 3 where x rises, 4 where y falls, 5 where y rises.
void ImportPointListText(const std::string& textFile, const std::string& vectorFile, int rule, float factorX,
                         float factorY, float factorZ, int32_t& count);
void ImportPointListTextUniform(const std::string& textFile, const std::string& vectorFile, float factor, int rule,
                                int32_t& count);
// Rule 1 a new contour where y changes, 2 where x changes.
void ImportRowPointListText(const std::string& textFile, const std::string& vectorFile, int rule, float factor,
                            int32_t& count, int32_t& contours);
// One point line; false unless three numbers were read. newContour is set
// by "M" and "NEWROW" lines.
bool ParsePointLine(const std::string& line, const float (&factor)[3], float (&xyz)[3], bool& newContour);

// Measured point files into vector files (a line: a type-11 start at
// z 0, then its type-12 points). Failures in QuietFileError as above.
// WinPC-NC MES: a header of nine integers (counts, area, the X and Y
// spacing and the reference height R, all in 0.001 mm), then lines of "X",
// "Y", "Z" words in 0.001 mm (z = R - Z; a word not given keeps its value);
// a point farther than 1.9 spacings from the previous one starts a line.
// stepX, stepY: the header's spacing in mm.
void ReadWinPcNcMesFile(const std::string& textFile, const std::string& vectorFile, float& stepX, float& stepY,
                        int32_t& count);
// Kuhlmann IBL: lines "x y d" (the point x, y, -d); any other non-empty
// line ends the current line of points.
void ReadKuhlmannIblFile(const std::string& textFile, const std::string& vectorFile, int32_t& count);
// Kuhlmann MF: "m x y d" starts a line, "d x y d" continues it; other
// lines are ignored.
void ReadKuhlmannMfFile(const std::string& textFile, const std::string& vectorFile, int32_t& count);
// Gauss-Krueger lines of easting, northing and height in metres: the points
// ((E - Emin), (N - Nmin), H - Hmin) x 1000 x factor in mm; choice 1 starts
// a new line where the northing changes, 2 where the easting does. lines:
// the number of lines (0 and error 2 when no point was read).
void ReadGaussKruegerPoints(const std::string& textFile, const std::string& vectorFile, int choice, float factor,
                            int32_t& lines, int32_t& count);

void InitFloatReliefHeader(TReliefHeader& h, uint16_t rows, int32_t cellsPerRow, int16_t lowestCell,
                           int16_t highestCell, float stepX, float stepY, float zUnit, float originX, float originY,
                           float originZ, const std::string& comment);
// An 8-bit uncompressed BMP (width 1..8191, height 1..65535, every row in
// the file) as float heights pixel x 0.01 mm, the top row first.
void ConvertBmpToFloatRelief(const std::string& pictureFile, const std::string& reliefFile);

// Every triangle, rotated about the centre (radians), raises the cells it
// covers to its height there; the grid's rows must be allocated. With
// progress, the progress display counts the triangles and every span laid is
// drawn on its screen row of the graphic window.
void RasterizeTriangleFile(const std::string& triangleFile, TReliefGrid& grid, const TVectorRecord& centre,
                           double angleXY, double angleYZ, double angleXZ, bool progress);
