// Plates: the plate parameter block (parameter block 33), the grid of equal
// plates over the layout area, the height of a block of text lines, the
// margin frame of a plate and the border styles drawn round a plate and
// appended to a layer file. The plate form that edits the block is here too.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "frame/text_records.h"
#include "model/vector_records.h"

constexpr int16_t kPlateParamsBlock = 33;

#pragma pack(push, 1)
// Parameter block 33. Lengths in mm, margins in percent of the plate.
struct TPlateParams {
  float width;             //   0
  float height;            //   4
  uint8_t spare8;          //   8 type byte of the margin corner record
  float marginLeft;        //   9
  float marginBottom;      //  13
  uint8_t spare17;         //  17
  float marginRight;       //  18
  float marginTop;         //  22
  int16_t count;           //  26 plates to make, 1 .. 900
  float gapX;              //  28
  float gapY;              //  32
  int16_t linesPerPlate;   //  36 1 .. 10
  uint8_t order;           //  38 0 rows from the top downwards, 1 from the bottom upwards
  uint8_t spare39;         //  39
  int16_t borderStyle;     //  40 0 none, 1 frame, 2 corner marks, 3 corner points
  int16_t borderLayer;     //  42
  TTextParams text;        //  44 template of every plate line (its layer the text layer)
  uint8_t numberMarker;    // 204 of the serial texts
  uint8_t placeholder;     // 205 of the serial texts
};
#pragma pack(pop)
static_assert(sizeof(TPlateParams) == 206);

constexpr int kPlateMaxLines = 10;
constexpr int16_t kPlateMaxCount = 900;
constexpr int16_t kPlateBorderNone = 0, kPlateBorderFrame = 1, kPlateBorderCorners = 2, kPlateBorderPoints = 3;

// Messages of the plates.
constexpr int16_t kMsgPlatesDoNotFit = 1169;
constexpr int16_t kMsgBlockTooTall = 334;
constexpr int16_t kMsgTextTooWide = 1201;
constexpr int16_t kMsgWidthValueRefused = 8450;

// A plate or any other axis-parallel rectangle, lower left and upper right.
struct TPlateRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The defaults over the given layout area.
void SetPlateParamsDefaults(TPlateParams& params, const TExtentsPair& layout);
// Writes the defaults into block 33 (the layout area in force).
void WritePlateParamsDefaults();
void ReadPlateParams(TPlateParams& params);
void StorePlateParams(const TPlateParams& params);
// Brings every field into the form's limits (a block from another writer or
// a damaged file): values that are not numbers take the limit's low end,
// strings are cut to their length bytes.
void ClampPlateParams(TPlateParams& params, int16_t highestLayer);

// The line pitch and the height of a block of k lines.
double GetPlateLinePitch(const TPlateParams& params);
double GetTextBlockHeight(const TPlateParams& params, int k);
// The room between the bottom and top margins of a plate.
double GetPlateTextRoom(const TPlateParams& params);

// Columns and rows of the grid over the area (0 when a pitch is not above 0).
void CountPlateGrid(const TPlateParams& params, const TExtentsPair& area, int32_t& columns, int32_t& rows);
int32_t CountFittingPlates(const TPlateParams& params, const TExtentsPair& area);
// Plate of row r and column c.
TPlateRect GetPlateRect(const TPlateParams& params, const TExtentsPair& area, int32_t row, int32_t column);
// The margin frame inside a plate: the limits of its text.
TPlateRect GetPlateMarginBox(const TPlateParams& params, const TPlateRect& plate);

// The border records of a style for a rectangle (at most 12); their count.
int BuildPlateBorderRecords(int16_t style, const TPlateRect& rect, TVectorRecord (&records)[12]);
// Builds the border; appends it to the layer file when the name is not
// empty; draws it in copy mode in the colour.
void DrawPlateBorder(int16_t style, const std::string& layerFileName, int16_t colour, const TPlateRect& rect);
// Fills the plate in the current colour, outlines it in colour 12 and draws
// its margin frame dashed.
void DrawPlateOutline(const TPlateRect& plate, const TPlateParams& params);
// Fits the view to the layout area and draws the plates asked for, as many
// as fit; message 1169 when fewer fit. Returns the plates drawn.
int32_t DrawPlateGrid(const TPlateParams& params);

// The cell texts of the border style and row order rows.
std::string GetBorderStyleText(int16_t style);
std::string GetPlateOrderText(uint8_t order);
// The popups of the two rows; a cancel keeps the value.
void AskBorderStyle(int x, int y, int16_t& style);
void AskPlateOrder(int x, int y, uint8_t& order);

// The exclusive width rows: a factor or a width whose magnitude is too small
// is refused (false, nothing changed); otherwise the other value becomes 0
// and the kind follows.
bool SetPlateWidthFactor(TPlateParams& params, float factor);
bool SetPlateTextWidth(TPlateParams& params, float width);
// True when the text width is more than the room between the side margins.
bool IsPlateTextWidthTooLarge(const TPlateParams& params);

// The plate form on the caller's copy; true when left with OK (the grid is
// then drawn); on cancel every byte is put back.
bool EditPlateParams(TPlateParams& params);
