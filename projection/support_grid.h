// The support-point surface: a regular grid of support heights over the
// layout area, interpolated with cubic Hermite curves along the grid rows
// and then along the columns, and its grid file ("HProjSPK.TMP", ".SPT").
//
// Grid file, little-endian, packed:
//   OFFSET SIZE DESCRIPTION
//        0    2 count        heights stored = columns x rows (0 = no grid)
//        2    2 nx, 4 2 ny   support points along X and Y (3 .. 998)
//        6    2 columns = nx + 2, 8 2 rows = ny + 2   (one border ring)
//       10    1 symmetry     '0' none, 'X' mirrored about the middle x, 'Y' the middle y
//       11    1 kind         'N' the values are depths, 'K' heights
//       12    2 intervals X  nx - 1 (2 nx - 2 with 'X'), 14 2 intervals Y likewise
//       16    4 dx, 20 4 dy  area size / intervals (floats)
//       24    4 largest      the largest support height (float)
//       28    9 lower-left corner of the grid area (type, x, y)
//       37    9 upper-right corner
//       46  4 count          heights of the padded grid row by row, row 0 first
// Support point (i, j) is element (j + 1) columns + (i + 1) and lies at
// (x1 + i dx, y1 + j dy); the border nodes one spacing outside.
//
// A file is refused (message 28, no grid) when it is shorter than its
// header, when nx or ny lie outside 3 .. 998, when count is not
// (nx + 2)(ny + 2) or lies above 16370, when it holds fewer bytes than the
// count asks, or when its area is empty or no number or so small that a
// spacing falls below kSupportLeastSpacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/point_records.h"
#include "frame/projection_params.h"

constexpr const char* kSupportWorkFile = "HProjSPK.TMP";
constexpr int16_t kSupportPointsMin = 3;
constexpr int16_t kSupportPointsMax = 998;
constexpr int32_t kSupportNodesMax = 16370;
constexpr float kSupportHeightLimit = 1000.0f;  // every height stays within +-this
constexpr float kSupportEditMax = 999.999f;     // a height typed in the table: 0 .. this
constexpr float kSupportFlatRange = 0.01f;      // a range this small projects nothing
constexpr float kSupportLeastSpacing = 0.001f;  // mm between support points in a grid file at least
constexpr int kHermiteSamples = 11;             // t = 0, 0.1 .. 1
constexpr int16_t kMsgSupportFileBad = 28;
constexpr int16_t kMsgSupportNodes = 264;

#pragma pack(push, 1)
struct TSupportGridHeader {
  int16_t count;
  int16_t nx, ny;
  int16_t columns, rows;
  char symmetry;
  char kind;
  int16_t intervalsX, intervalsY;
  float dx, dy;
  float largest;
  TPointRecord corner1, corner2;
};
#pragma pack(pop)
static_assert(sizeof(TSupportGridHeader) == 46);
static_assert(offsetof(TSupportGridHeader, symmetry) == 10);
static_assert(offsetof(TSupportGridHeader, dx) == 16);
static_assert(offsetof(TSupportGridHeader, largest) == 24);
static_assert(offsetof(TSupportGridHeader, corner2) == 37);

struct TSupportGrid {
  TSupportGridHeader header{};
  std::vector<float> heights;  // columns x rows, the stored values
};

// The working surface of a preview or pass (the heights after the ball offset).
struct TSupportSurface {
  const TSupportGridHeader* header = nullptr;
  std::vector<float> h;                 // working heights
  std::vector<float> rowT, rowH;        // row tangents: coordinate, height
  std::vector<float> colT, colH;        // column tangents
  double mirror = 0;
  double x1 = 0, y1 = 0;                // the grid area's lower-left corner
  float smallest = 0, largest = 0;
  float cut = 0;                        // values above it are cut (largest + clearance / 2)
  TExtentsPair box{};                   // points are clamped into it
};

bool HasSupportGrid(const TSupportGrid& grid);
// A new grid over the area: all heights 0.
void NewSupportGrid(TSupportGrid& grid, int16_t nx, int16_t ny, char symmetry, char kind, const TExtentsPair& area);
// Padded sizes, intervals, spacings and the area from nx, ny and the symmetry.
void UpdateSupportGridHeader(TSupportGridHeader& h, const TExtentsPair& area);
// The file image into grid; 0, or message 28 (a damaged file) or 264 (more
// nodes than a grid holds); the grid is then empty.
int16_t ParseSupportGridFile(const uint8_t* data, size_t size, TSupportGrid& grid);
std::vector<uint8_t> SupportGridFileImage(const TSupportGrid& grid);
// Heights beyond +-1000 (or no number) are clamped; true when any was.
bool ClampSupportHeights(TSupportGrid& grid);
// The height editor's closing step: the largest support height into the
// header, the border nodes extrapolated linearly from the two nearest
// support points, each corner the mean of its two border neighbours.
void ExtrapolateSupportBorder(TSupportGrid& grid);
int32_t SupportElement(const TSupportGridHeader& h, int32_t i, int32_t j);

// --- the height table -------------------------------------------------------------------------
// A window of at most 8 columns by 5 rows of the nx x ny support heights
// that scrolls with the cursor. i counts points from the left, j rows from
// the bottom; the window shows columns firstI .. and rows firstJ ..
constexpr int32_t kHeightTableColumns = 8;
constexpr int32_t kHeightTableRows = 5;
struct THeightTableCursor {
  int32_t i = 0, j = 0;
  int32_t firstI = 0, firstJ = 0;
};
enum class THeightTableMove : uint8_t { kNext, kPrevious, kRowUp, kRowDown };
// One step: the next or previous cell wraps into the next or previous row
// (and from the last cell to the first, and back); a row step stops at the
// first and last row. The window then follows the cursor.
void MoveHeightTableCursor(THeightTableCursor& c, const TSupportGridHeader& h, THeightTableMove move);
// A click on the cell shown k columns and r rows into the window: the
// cursor jumps there (the window stays). False, the cursor kept, when no
// shown cell of the grid lies there.
bool JumpHeightTableCursor(THeightTableCursor& c, const TSupportGridHeader& h, int32_t k, int32_t r);

// The working surface: heights (with the ball offset, added for kind 'K',
// subtracted for 'N'), the smallest and largest support value, tangents.
void PrepareSupportSurface(const TSupportGrid& grid, const TProjectionParams& p, bool ballOffset, float step,
                           TSupportSurface& s);
// The interpolated value at a world point.
double SupportSurfaceValue(const TSupportSurface& s, double x, double y);
// The depth the worker adds: the point clamped into the box, the value cut
// at s.cut, then largest - value ('K') or value - smallest ('N').
float SupportDepthAt(const TSupportSurface& s, double x, double y);

// --- the preview and the panels ------------------------------------------------------------------
constexpr int kSupportShadingRun = 15;  // the preview evaluates the surface every this many pixels
// The depth the preview and the sections show for a value: 'K' largest -
// value, 'N' value - smallest, the value held within smallest .. largest.
float SupportShownDepth(const TSupportSurface& s, double value);
// The preview's depths of one screen row (n pixels from world x0 in steps
// of dx at world y): the value evaluated at both ends of every run of 15
// pixels and interpolated linearly between them.
void SupportShadingRowDepths(const TSupportSurface& s, double y, double x0, double dx, int n,
                             std::vector<float>& depths);
// The support values as the profile panels show them: for every support
// column (alongX false) or row (alongX true) the polyline of its values,
// continued mirrored with the symmetry of that direction; the depth is the
// value ('N') or the largest support value less it ('K').
std::vector<std::vector<std::pair<float, float>>> SupportValueProfiles(const TSupportGrid& grid, bool alongX);
