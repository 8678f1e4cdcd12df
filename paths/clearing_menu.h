// The clearing menu (command 855): fills the current drawing layer with a
// clearing pattern round a typed centre (spiral, circles, radial strokes) or
// over the layout area (line-wise zig-zag and spirals, rounded spirals, the
// frame of the area; area_clearing.h). Each entry asks its values over a
// copy of parameter block 5 (TClearingDialogValues) and writes it back only
// when confirmed; each generating path takes an undo snapshot of the current
// layer file first.
#pragma once

#include <cstddef>
#include <cstdint>

// The clearing fields of parameter block 5 (bytes 44-86; the rest of the
// block belongs to other dialogs and is copied back unchanged).
//   OFFSET SIZE
//       44    1 direction letter 'H', 'V', 'S', 'R', 'U' or 'T'
//       45    4 margin kept from every edge of the layout area (0-200)
//       49    4 step between neighbouring lines or turns (0.01-200)
//       53    4 corner radius of the round-corner spiral (0.01-200)
//       57    1 border pass 'J' or 'N' (line-wise H and V)
//       58    4 centre x, 62 4 centre y (-9999.999 .. 9999.999)
//       66    4 first radius, 70 4 second radius (0 .. 9999.999)
//       74    4 radial step (0 .. 9999.999)
//       78    4 (other dialogs)
//       82    4 angle step between path points, degrees (-10 .. 10)
//       86    1 closing circle 'J' or 'N' (spiral)
#pragma pack(push, 1)
struct TClearingDialogValues {
  uint8_t direction;
  float margin;
  float step;
  float cornerRadius;
  uint8_t border;
  float centreX;
  float centreY;
  float firstRadius;
  float secondRadius;
  float radialStep;
  uint8_t other78[4];
  float angleStep;
  uint8_t closingCircle;
};
#pragma pack(pop)
static_assert(sizeof(TClearingDialogValues) == 43);
static_assert(offsetof(TClearingDialogValues, border) == 57 - 44);
static_assert(offsetof(TClearingDialogValues, angleStep) == 82 - 44);
constexpr int16_t kClearingValuesBlock = 5;
constexpr uint16_t kClearingValuesOffset = 44;

void ReadClearingValues(TClearingDialogValues& values);
void WriteClearingValues(const TClearingDialogValues& values);

// Exit codes of the small dialogs.
constexpr uint8_t kClearingDialogCancelled = 3;
constexpr uint8_t kClearingDialogConfirmed = 8;

void RunClearingMenu();
void RunSpiralClearing();
void RunCircleClearing();
void RunRadialClearing();
void RunLineClearing();
void RunRoundSpiralClearing();
void RunRectangleSpiralClearing();
// The line-wise dialog over values; block 5 is written unless cancelled.
uint8_t EditLineClearingValues(TClearingDialogValues& values);
// The picture popup of the six directions; no choice keeps the letter.
void ChooseClearingDirection(uint8_t& direction);
