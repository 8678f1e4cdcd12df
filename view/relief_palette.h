// The window palette and the relief colour ramps.
//
// Entries 0-31 are the fixed drawing colours; entries 32 up to the top
// index (PaletteSize, frame/main_window.h: 245, or 235 on displays of at
// most 8 bits) hold the relief ramp that colours every relief picture. A
// ramp is chosen by its code (word 25 of parameter block 3):
//   1001 colour ramp A (purple, red, yellow, white)  1002 ramp B (blue, green, yellow, white)
//   1003, 1004 the same reversed   1006 grey ascending   1007 grey descending
//   1008 brown   1009 blue to white   1010-1017 user palette 1-8 (block 74)
//   any other code grey ascending
// A relief cell turns into an index through a 65536-entry table: the
// lowest cell value maps to ReliefColourBase (42), the highest to top + 10.
//
// TUserPalette, 25 bytes, eight of them in parameter block 74:
//   offset size
//        0    4  red control value (float, -127..127)
//        4    4  green control value
//        8    4  blue control value
//       12    4  start value: above 0 every curve starts there, else an offset
//       16    4  master control value
//       20    4  reserved, 0
//       24    1  invert flag: the palette runs from the highest curve entry down
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TUserPalette {
  float red, green, blue, start, master;
  uint8_t reserved[4];
  uint8_t invert;
};
#pragma pack(pop)
static_assert(sizeof(TUserPalette) == 25);

constexpr int kUserPaletteCount = 8;
constexpr int16_t kUserPaletteBlock = 74;
constexpr int16_t kScreenSettingsBlock = 3;
constexpr int kScreenSettingsBlockSize = 121;
constexpr int kReliefPaletteCodeOffset = 50;  // word 25 of block 3

constexpr int16_t kPaletteColourA = 1001;
constexpr int16_t kPaletteColourB = 1002;
constexpr int16_t kPaletteColourAReversed = 1003;
constexpr int16_t kPaletteColourBReversed = 1004;
constexpr int16_t kPaletteGreyUp = 1006;
constexpr int16_t kPaletteGreyDown = 1007;
constexpr int16_t kPaletteBrown = 1008;
constexpr int16_t kPaletteBlueWhite = 1009;
constexpr int16_t kPaletteUserFirst = 1010;

// --- state ------------------------------------------------------------------------------
extern uint8_t ReliefColourBase;          // index of the lowest relief height: 42
extern int16_t BackgroundReliefContrast;  // 1..10 tenths; negative: descending grey
extern int16_t ColourScalePosition;       // x of the small colour scale; 0 or less: none
extern uint8_t ScaleDrawnFlag;            // 1 after a colour-scale bar was drawn
extern int16_t MarkerColourSetting;       // colour number of xor markers and frames
extern uint8_t GridDisplayFlag;           // the background grid is drawn
extern uint8_t ContrastDrawColour;        // drawing colour that stands out on the paper

// The RGB triples (768 bytes) a ramp builder fills; entry i at 3 x i.
using TRgbTable = uint8_t[256 * 3];

// --- the palette ----------------------------------------------------------------------------
// Base colours and the start ramp (blue to white for variants 21 and 24,
// else grey ascending) into entries 0..top, realised; then ApplyColourScheme.
void InitScreenPalette();
void BuildScreenPalette(TRgbTable& rgb);
// Paper, marker and grid from bits 0-2 of byte 52 of block 3 (1: 261, 261,
// no grid; 2: the same with grid; 3: 511, 511; 4: paper 274, marker 261;
// other values keep them); then the contrast colour (5 on paper 257, 260 or
// 261, else 7).
void ApplyColourScheme();

// --- ramps into entries 32..top (nothing while top is below 32) -----------------------
void ApplyReliefPalette(int16_t code);
void ApplyConfiguredReliefPalette();
int16_t GetConfiguredReliefPaletteCode();
void SetConfiguredReliefPaletteCode(int16_t code);
void ApplyGreyReliefPalette(uint8_t flags);   // bit 0: ascending, else descending
void ApplyBrownReliefPalette();
void ApplyBlueWhiteReliefPalette();
void ApplyColourRampPalette(uint8_t flags);   // bit 0: variant A, bit 2: reversed
void ApplyStoredUserPalette(int k);           // k 0..7 of block 74
// Control points are the record values + 127; the start value as it is.
void ApplyUserPalette(bool invert, float red, float green, float blue, float start, float master);
void ApplyBackgroundReliefPalette();
// The configured ramp; the view's name for it.
void SetReliefPalette();
// The grey ramp of the shaded display mode (flags as ApplyGreyReliefPalette).
void SetReliefPaletteVariant(uint8_t flags);

// The ramp of a code as triples for entries 32..top (entries below 32 are
// left as they were).
void BuildReliefRamp(int16_t code, TRgbTable& rgb);
// The 256 curve entries of a user palette record.
void BuildUserPaletteCurve(const TUserPalette& p, TRgbTable& curve);
void ReadUserPalettes(TUserPalette (&palettes)[kUserPaletteCount]);
void WriteUserPalettes(const TUserPalette (&palettes)[kUserPaletteCount]);

// --- heights to colours -----------------------------------------------------------------------
// (top - 32) / (high - low), the difference at least 1.
float ComputeColourStepPerHeight(int32_t high, int32_t low);
// Entry i: round(i x step + ReliefColourBase), limited to 0..255.
void BuildHeightToColourTable(int32_t high, int32_t low, std::vector<uint8_t>& table);
void BuildScaledHeightToColourTable(int32_t high, int32_t low, std::vector<uint8_t>& table, float factor);
// round((value - low) x step) + 32, limited to 32..top.
int HeightToColourIndex(int32_t value, int32_t low, float step);

// --- BMP colour tables ------------------------------------------------------------------------
// 256 grey entries (blue, green, red, 0).
void BuildGreyRgbTable(uint32_t (&table)[256]);
// The 256 four-byte entries at byte 54 of a BMP header buffer, by the
// configured code.
void FillBmpReliefColourTable(uint8_t* header);

// --- bars -----------------------------------------------------------------------------------
// A vertical ramp bar (top colour at the top) with ticks and "0" / "1".
void DrawColourScaleBar(int x, int y, int h, int w);
void DrawReliefColourScale();
// The blue-to-white ramp loaded and drawn as horizontal lines, brightest at
// the first row.
void DrawColourGradientBar(int x1, int first, int x2, int last);
// Vertical lines from the top colour at x1 to the lowest at x2.
void DrawPaletteSampleBar(int x1, int y1, int x2, int y2);
