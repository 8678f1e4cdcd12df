// Sign sets: a board (the layout area) carrying signs, each sign one text
// line of the text job. The signs lie as a column (n signs stacked from the
// top, each with its own weight, height and gap) or as a matrix (C columns
// side by side of R equal rows, with an optional heading above and footer
// below); a sheet repeats the layout in columns and rows, each copy with
// its own text lines. This file holds the records, the settings block, the
// rules that keep the tables within their budgets, the geometry shared by
// the previews and the text writer, and the sheet's fit, order and merged
// cut lines.
//
// TSignSetParams, parameter block 68, 162 bytes, little-endian:
//   OFFSET SIZE  MEANING                                        LIMITS
//        0    4  board width                                    1..10000
//        4    4  board height                                   1..10000
//        8   16  margins left, bottom, right, top               0..1000
//       24   41  font file name, string[40]
//       65    4  column layout: number of signs n (int32)       1..4000
//       69    4  percentage p of the usable height in signs     10..99
//       73    1  column layout: alignment 'L', 'R', 'Z'
//       74    8  text range of the column and matrix layouts (first, last)
//       82    4  matrix: columns C (int32)                      1..100
//       86    4  matrix: rows per column R (int32)              1..(4000 - strips) div C
//       90   16  matrix: heading, heading gap, footer gap, footer  0..board height / 2
//      106    8  sheet width, height                            1..10000
//      114   16  sheet margins left, bottom, right, top         0..1000
//      130    8  sheet gaps horizontal, vertical                0..1000
//      138    2  sheet border style 0 none, 1 frame, 2 corners, 3 points, 4 cut lines
//      140    2  sheet border layer                             8
//      142    4  number of signs on the sheet (int32)           1..4000
//      146    8  text range of the sheet (first, last)
//      154    2  numbering in the text editor 1 yes, 0 no
//      156    2  width fitting mode 1..3
//      158    2  fitting scope 1 per sign group, 2 whole text job
//      160    2  sheet order 1 alternating rows, 2 rows, 3 columns
//
// TSignColumnEntry (14 bytes) and TSignMatrixColumn (11 bytes) are both the
// tables in memory and the tables of the ".SLA" files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/point_records.h"

constexpr int16_t kSignSetBlock = 68;
constexpr int kSignSetBlockBytes = 162;
constexpr int kSignFontChars = 40;
constexpr int kSignMaxSigns = 4000;
constexpr int kSignColumnEntries = 4001;
constexpr int kSignMatrixEntries = 101;
constexpr int kSignMaxColumns = 100;
constexpr int kSignMaxTextLines = 4000;
constexpr float kSignPercentMin = 10.0f, kSignPercentMax = 99.0f;
constexpr float kSignBoardMin = 1.0f, kSignBoardMax = 10000.0f;
constexpr float kSignMarginMax = 1000.0f;
constexpr float kSignMatrixWidthFraction = 0.8f;
// Two levels of cut lines closer than this are one line.
constexpr double kSignCutLevelTolerance = 1e-4;

// Sheet border styles and orders.
constexpr uint16_t kSignBorderNone = 0, kSignBorderCutLines = 4;
constexpr int16_t kSignOrderAlternating = 1, kSignOrderRows = 2, kSignOrderColumns = 3;

// Messages.
constexpr int16_t kMsgSignBudgetExceeded = 3831;
constexpr int16_t kMsgSignPercentCut = 3833;
constexpr int16_t kMsgSignTooManyLines = 3849;
constexpr int16_t kMsgSignCountLowered = 3850;  // 3850..3853: the lowered count, columns, rows
constexpr int16_t kMsgSignStripsLeaveNoRows = 8760;
constexpr int16_t kMsgSignMarginsLeaveNoRoom = 8762;

#pragma pack(push, 1)
struct TSignSetParams {
  float width;             //   0
  float height;            //   4
  float left;              //   8
  float bottom;            //  12
  float right;             //  16
  float top;               //  20
  uint8_t font[41];        //  24 string[40]
  int32_t signCount;       //  65
  float percent;           //  69
  uint8_t alignment;       //  73
  int32_t rangeFirst;      //  74
  int32_t rangeLast;       //  78
  int32_t columns;         //  82
  int32_t rows;            //  86
  float heading;           //  90
  float headingGap;        //  94
  float footerGap;         //  98
  float footer;            // 102
  float sheetWidth;        // 106
  float sheetHeight;       // 110
  float sheetLeft;         // 114
  float sheetBottom;       // 118
  float sheetRight;        // 122
  float sheetTop;          // 126
  float sheetGapX;         // 130
  float sheetGapY;         // 134
  uint16_t borderStyle;    // 138
  int16_t borderLayer;     // 140
  int32_t sheetCount;      // 142
  int32_t sheetRangeFirst; // 146
  int32_t sheetRangeLast;  // 150
  int16_t numbering;       // 154
  int16_t fitMode;         // 156
  int16_t fitScope;        // 158
  int16_t sheetOrder;      // 160
};
static_assert(sizeof(TSignSetParams) == kSignSetBlockBytes);
static_assert(offsetof(TSignSetParams, signCount) == 65);
static_assert(offsetof(TSignSetParams, columns) == 82);
static_assert(offsetof(TSignSetParams, sheetWidth) == 106);
static_assert(offsetof(TSignSetParams, borderStyle) == 138);
static_assert(offsetof(TSignSetParams, sheetRangeFirst) == 146);
static_assert(offsetof(TSignSetParams, sheetOrder) == 160);

struct TSignColumnEntry {
  float weight;        //  0 relative size
  float height;        //  4
  uint8_t heightLock;  //  8 1 locked
  float gap;           //  9 half above, half below the sign
  uint8_t gapLock;     // 13
};
static_assert(sizeof(TSignColumnEntry) == 14);

struct TSignMatrixColumn {
  float width;         //  0
  uint8_t widthLock;   //  4
  float gap;           //  5 to the next column; the last has none
  uint8_t gapLock;     //  9
  uint8_t alignment;   // 10 'L', 'R', 'Z'
};
static_assert(sizeof(TSignMatrixColumn) == 11);
#pragma pack(pop)

// The sign set in memory: created on first use, dropped at exit.
struct TSignSetState {
  std::unique_ptr<TSignColumnEntry[]> columnTable;  // kSignColumnEntries, or none yet
  std::unique_ptr<TSignMatrixColumn[]> matrixTable; // kSignMatrixEntries, or none yet
  bool columnTableStale = true;  // to be initialised when the column layout opens
  bool matrixTableStale = true;
  float rowHeight = 0;           // matrix
  float rowGap = 0;
  float widthFraction = kSignMatrixWidthFraction;
  TExtentsPair savedLayoutArea{};
  bool limitsSet = false;
  int16_t lastLayoutKind = 0;    // 0 column layout, 1 matrix layout
};
extern TSignSetState* SignSetState;  // none before the first use

// --- the state and the block --------------------------------------------------------------
void InitSignSetState();
void DropSignSetState();
// The table, allocated (and marked stale) when there is none.
TSignColumnEntry* EnsureSignColumnTable();
TSignMatrixColumn* EnsureSignMatrixTable();

void SetSignSetDefaults(TSignSetParams& p);
void WriteSignSetDefaults();  // into block 68
// Brings every field into the dialogs' limits: non-numbers take their
// defaults, margins that leave no usable width or height become 0, a heading
// and footer that leave no matrix height are dropped, the rows are limited so
// that the matrix's lines fit the text job.
void SanitiseSignSetParams(TSignSetParams& p);
void ReadSignSetParams(TSignSetParams& p);  // block 68, sanitised
void StoreSignSetParams(const TSignSetParams& p);

// --- derived sizes -------------------------------------------------------------------------
double GetSignUsableWidth(const TSignSetParams& p);
double GetSignUsableHeight(const TSignSetParams& p);
double GetSignGapBudget(const TSignSetParams& p);
double GetSignBudget(const TSignSetParams& p);
double GetMatrixUsableHeight(const TSignSetParams& p);
// The text lines of a matrix: the cells, the heading and the footer.
int32_t CountMatrixLines(const TSignSetParams& p);
// The most rows per column for C columns with this heading and footer.
int32_t GetMatrixRowLimit(const TSignSetParams& p);

// --- the column table ----------------------------------------------------------------------
void InitSignColumnTable(const TSignSetParams& p, TSignColumnEntry* table);
void SpreadSignHeightsByWeight(const TSignSetParams& p, TSignColumnEntry* table);
void FitSignColumnsToPercent(const TSignSetParams& p, TSignColumnEntry* table);
// The shared gap step; false when it failed.
bool SpreadSignGaps(const TSignSetParams& p, TSignColumnEntry* table, int a, double share);
// The single-sign edits; false when the budget could not be kept (the caller
// shows message 3831, the values stay as computed).
bool SetSignWeight(const TSignSetParams& p, TSignColumnEntry* table, int a, double weight);
bool SetSignHeight(const TSignSetParams& p, TSignColumnEntry* table, int a, double height);
bool SetSignGap(const TSignSetParams& p, TSignColumnEntry* table, int a, double gap);

// --- the matrix ----------------------------------------------------------------------------
double ComputeMatrixRowHeight(const TSignSetParams& p);
double ComputeMatrixRowGap(const TSignSetParams& p);
// Row height and gap from the percentage into the state's fields.
void SetMatrixPercent(const TSignSetParams& p, float& rowHeight, float& rowGap);
// The percentage and gap from a typed row height; true when the percentage
// had to be cut to 99 (message 3833).
bool SetMatrixRowHeight(TSignSetParams& p, double typed, float& rowHeight, float& rowGap);
void InitSignMatrixTable(double fraction, TSignMatrixColumn* table, TSignSetParams& p);
// The requested value may come back smaller; true when it did (the "Ding").
bool SetMatrixColumnWidth(const TSignSetParams& p, TSignMatrixColumn* table, int a, float& width);
bool SetMatrixColumnGap(const TSignSetParams& p, TSignMatrixColumn* table, int a, float& gap);

// --- geometry ------------------------------------------------------------------------------
struct TSignRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Where one text line of a layout lies: reference point, height, spacing in
// tenths of the height, text width and alignment letter.
struct TSignLinePosition {
  double x = 0, y = 0, height = 0, lineSpacing = 0, textWidth = 0;
  uint8_t alignment = 'Z';
};
TSignRect GetColumnSignRect(const TSignSetParams& p, const TSignColumnEntry* table, int i);
// Line i of the column layout on a board whose lower left corner is (x0, y0).
TSignLinePosition GetRowLinePosition(const TSignSetParams& p, const TSignColumnEntry* table, int i, double x0,
                                     double y0);
// The matrix's text lines in order: heading (when present), the cells
// column by column from the top, the footer (when present).
struct TSignMatrixLines {
  int32_t count = 0;
  int32_t headerIndex = -1;
  int32_t footerIndex = -1;
};
TSignMatrixLines GetMatrixLines(const TSignSetParams& p);
// Line i of the matrix on a board at (0, 0); its rectangle too when asked.
TSignLinePosition GetColumnLinePosition(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap,
                                        float rowHeight, int i, TSignRect* rect = nullptr);

// --- the sheet -----------------------------------------------------------------------------
struct TSignCorner {
  double x = 0, y = 0;
};
struct TSheetFit {
  int32_t columns = 0, rows = 0;
};
TSheetFit FitSignMatrix(const TSignSetParams& p);
// Lowers the sheet's count to what fits; true when lowered.
bool LimitSignCount(TSignSetParams& p, TSheetFit& fit);
// The lower left corners of the signs in the sheet's order, at most the
// count and never outside the fitted rows and columns.
std::vector<TSignCorner> ListSheetSignPositions(const TSignSetParams& p);
// The cell of a sign: the sign widened by half the gaps on every side.
TSignRect GetSheetCell(const TSignSetParams& p, const TSignCorner& corner);
struct TSignCutLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The merged cut lines of the cells: one horizontal line per distinct level
// of cell edges, from the leftmost to the rightmost corner on it, then one
// vertical line per distinct x, from the lowest to the highest corner.
std::vector<TSignCutLine> BuildMergedCutLines(const std::vector<TSignRect>& cells);
