// Photo milling paths: a grey picture, loaded as a 16-bit relief (light is
// high, dark is low), cut into square cells whose mean heights become cut
// sizes, written strip by strip in alternating direction as the records of
// one of seven methods into a path file (normally "WLayer0.TMP").
//
// TPhotoMillingSettings, parameter block 27 (296 bytes):
//   offset size meaning
//        0    4 tip width w of the engraving tool, mm
//        4    4 flank angle a, degrees
//        8    4 cell factor Q (line methods 1-4)
//       12    2 method (TPhotoMethod, 1-7)
//       14    4 depth percentage P (line methods)
//       18    4 tool offset, mm
//       22    4 dot depth d, mm (dot methods 5-7)
//       26    2 white limit L, 0-255 (dot methods)
//       28  256 picture file name of the automatic run, length-prefixed
//      284    4 picture width, mm (automatic run)
//      288    4 picture height, mm (automatic run)
//      292    1 "J": invert the picture heights on the automatic run
//      293    1 "J": filter the picture on the automatic run
//      294    2 result view (0 paths, 1 relief, 2 rendered relief)
//
// Derived at the start of a run (TPhotoGeometry):
//   k = cot a, for the line methods times (1 + P / 100);
//   half cell u = w sqrt(round Q) (line methods), (d / k + w) x 1.55, 2.4
//   or 0.9 (coarse dots, fine dots, dot stream); cell size S = 2u;
//   dot offsets H = S / 2, V = S / 3 (coarse), H = S / 4, V = S / 3 (fine).
//
// The run reads the relief once, row by row, summing each column over a
// strip of rows; a strip is closed when the rows read reach past its end
// (S, 2S, ... from the first row) and cut into cells along the row the same
// way. A cell's cut size is f = u (1 - mean / (highest - lowest)); below
// 0.01 mm a cell gets no cut, and the next cut of its strip starts with a
// move. The cell holding the last column and a strip still open at the end
// are not emitted; a strip of fewer than two closed cells emits nothing and
// keeps the direction. The dot stream (method 7) spreads dots along the row
// by an error sum instead of cells.
//
// Output: the 12 header records (WritePhotoPathHeader) and the cell records,
// appended to the output in blocks of at most 4999 records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"

constexpr int16_t kPhotoMillingBlock = 27;

enum TPhotoMethod : int16_t {
  kPhotoDrillMatrix = 1,
  kPhotoVCut = 2,
  kPhotoLine = 3,
  kPhotoDashes = 4,
  kPhotoCoarseDots = 5,
  kPhotoFineDots = 6,
  kPhotoDotStream = 7,
};
constexpr int16_t kFirstPhotoMethod = kPhotoDrillMatrix;
constexpr int16_t kLastPhotoLineMethod = kPhotoDashes;
constexpr int16_t kLastPhotoMethod = kPhotoDotStream;

#pragma pack(push, 1)
struct TPhotoMillingSettings {
  float tipWidth;
  float flankAngle;
  float cellFactor;
  int16_t method;
  float depthPercent;
  float toolOffset;
  float dotDepth;
  int16_t whiteLimit;
  uint8_t pictureName[256];
  float pictureWidth;
  float pictureHeight;
  char invertHeights;
  char filterPicture;
  int16_t resultView;
};
#pragma pack(pop)
static_assert(sizeof(TPhotoMillingSettings) == 296);
static_assert(offsetof(TPhotoMillingSettings, method) == 12);
static_assert(offsetof(TPhotoMillingSettings, whiteLimit) == 26);
static_assert(offsetof(TPhotoMillingSettings, pictureWidth) == 284);
static_assert(offsetof(TPhotoMillingSettings, resultView) == 294);

// Messages of the photo milling paths.
constexpr int16_t kMsgPictureTooSmallOrFlat = 2359;  // also: a flank angle that gives no depth
constexpr int16_t kMsgPhotoReliefNotUsable = 4910;  // a float relief or one beyond the limits
constexpr int16_t kMsgPhotoCellSizeUnusable = 9401;  // tip width, cell factor or dot depth give no cell
constexpr int16_t kMsgPhotoTooDeep = 4963;           // the settings cut deeper than any drawing reaches
constexpr int16_t kMsgPhotoReliefTooLarge = 5110;    // the relief reaches beyond any drawing

// Smallest cell size S in mm a run accepts: below it the cells would be
// finer than any tool and the strip bookkeeping meaningless.
constexpr double kMinPhotoCellSize = 0.001;
// Smallest cotangent factor a run accepts: a flank angle of 90 degrees or
// within a millionth of it cuts no depth.
constexpr double kMinPhotoCotangent = 1e-6;
// Deepest cut (mm, the greatest depth u k) a run accepts: the largest
// coordinate a drawing takes. A flank angle near 0 cuts deeper than any
// number a path holds.
constexpr double kMaxPhotoDepth = 9999.999;
// Widest and longest relief (cells times step, mm) a run accepts: its paths
// lie within the largest coordinate a drawing takes.
constexpr double kMaxPhotoExtent = 9999.999;
// A cell whose cut size f falls below this (mm) gets no cut.
constexpr double kMinPhotoCut = 0.01;
// Records per block written to the output.
constexpr uint32_t kPhotoBlockRecords = 4999;
// The path header's record 6 z: the 32-bit integer 0x800000 in the float's bytes.
constexpr int32_t kPhotoHeaderToolColour = 8388608;

// Block 27 as stored; a block never written (method 0 and tip width 0) gets
// the defaults first.
void ReadPhotoMillingSettings(TPhotoMillingSettings& s);
void WritePhotoMillingSettings(const TPhotoMillingSettings& s);
// The defaults of block 27: tip width 0.2 mm, 30 degrees, Q 4, the line
// method, P 0, tool offset 1 mm (moves clear of the surface), dot depth
// 0.3 mm, white limit 10, view 0, "N", "N".
void FillPhotoMillingDefaults(TPhotoMillingSettings& s);

struct TPhotoGeometry {
  double k = 0;      // cotangent factor (with the depth percentage for methods 1-4)
  double u = 0;      // half cell
  double s = 0;      // cell size
  double h = 0;      // dot offsets
  double v = 0;
};
// False, with the message number that refuses the run, when the settings
// give no usable cell: a flank angle whose cotangent is not a finite number
// of at least kMinPhotoCotangent (0 degrees, 90 degrees and beyond), or a
// half cell that is not finite or makes a cell smaller than
// kMinPhotoCellSize; or when the greatest depth u k lies beyond
// kMaxPhotoDepth (kMsgPhotoTooDeep). A method outside 1-7 counts as the
// line method.
bool ComputePhotoGeometry(const TPhotoMillingSettings& s, TPhotoGeometry& g, int16_t& refusal);
// The deepest cut of a line method (1-4): a black cell, half cell u times the
// cotangent factor k with the depth percentage; 0 when the settings give no
// usable cell.
double PhotoLineGreatestDepth(const TPhotoMillingSettings& s);

// The whole computation into the named output (appended). Empties the path
// files of layers 0-15 first, except when the run is refused before it
// starts: settings without a usable cell or a relief whose highest and
// lowest cells are equal show their message and change no file. A relief
// or output that cannot be opened, a header shorter than 128 bytes, a float
// relief or one beyond the size limits: nothing written.
// True when the records were computed (an Esc ends the run early with the
// strips done so far, and is true as well).
bool ComputePhotoPaths(const std::string& outputName, const TPhotoMillingSettings& s);

// The 12 header records of a photo path (types 1, 5-7, 150-157).
void BuildPhotoPathHeader(const TReliefHeader& h, const TPhotoMillingSettings& s, const TPhotoGeometry& g,
                          std::vector<TVectorRecord>& out);
