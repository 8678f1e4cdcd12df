// The window palette and the relief colour ramps.
#include "view/relief_palette.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"

// Builds the RGB tables for the window palette, the relief ramps and BMP files, and turns heights
// into palette entries. Entries 0 to 31 hold drawing colours; the relief ramp runs from 32 up to
// the entry that PaletteSize allows, and below 32 no ramp is loaded. A palette code picks the
// ramp, a table is filled, and LoadRamp passes on just the ramp entries, so the drawing colours
// stay. The bars draw with those same entries and so show the ramp loaded last.
uint8_t ReliefColourBase = 42;
int16_t BackgroundReliefContrast = 10;
int16_t ColourScalePosition = 0;
uint8_t ScaleDrawnFlag = 0;
int16_t MarkerColourSetting = 261;
uint8_t GridDisplayFlag = 0;
uint8_t ContrastDrawColour = 5;

namespace {

constexpr int kFirstRampEntry = 32;

// The sixteen standard colours in 6-bit values; 16-31 are computed.
constexpr uint8_t kBaseColours6[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {50, 2, 2},   {30, 0, 30},  {42, 21, 0},
    {39, 39, 39}, {4, 4, 4},    {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 8, 8},   {63, 21, 63},
    {63, 63, 21}, {63, 63, 63}};

int Top() { return std::clamp<int>(PaletteSize, 0, 255); }
int RoundEven(double v) { return int(std::nearbyint(v)); }
uint8_t Byte(double v) { return uint8_t(std::clamp(RoundEven(v), 0, 255)); }
// Spreads 0 to 63 over 3 to 255: 0 gives 3, 42 gives 171 and 63 gives 255.
uint8_t From6(int v) { return uint8_t(4 * v + 3); }

void SetEntry(TRgbTable& rgb, int i, int r, int g, int b) {
  assert(i >= 0 && i < 256);
  rgb[3 * i] = uint8_t(r);
  rgb[3 * i + 1] = uint8_t(g);
  rgb[3 * i + 2] = uint8_t(b);
}

void LoadRamp(const TRgbTable& rgb) {
  const int top = Top();
  if (top < kFirstRampEntry) return;
  LoadPaletteEntries(rgb, kFirstRampEntry, top - 31);
}

// The fixed colour ramp over 32..255 in 6-bit values.
void ColourRampEntry6(bool variantA, int i, int (&c)[3]) {
  // The offsets keep each component in 0 to 63 for i from 32 to 255. Without variant A, entry 100
  // gives (0, 36, 27); both variants end in white at 255.
  if (i < 64) {
    c[0] = variantA ? i : 0, c[1] = 0, c[2] = i;
  } else if (i < 128) {
    c[0] = variantA ? 63 : 0, c[1] = variantA ? 0 : i - 64, c[2] = 127 - i;
  } else if (i < 192) {
    c[0] = variantA ? 63 : i - 128, c[1] = variantA ? i - 128 : 63, c[2] = 0;
  } else {
    c[0] = 63, c[1] = 63, c[2] = i - 192;
  }
}

void BuildColourRamp(uint8_t flags, TRgbTable& rgb, int last) {
  // Bit 0 picks variant A; bit 2 reverses the ramp through 287 - i, which swaps 32 and 255.
  // Colours are tied to the entry number and not stretched to last, so a smaller palette shows
  // just part of the ramp.
  for (int i = kFirstRampEntry; i <= last; ++i) {
    int c[3];
    ColourRampEntry6(flags & 1, (flags & 4) ? 287 - i : i, c);
    SetEntry(rgb, i, From6(c[0]), From6(c[1]), From6(c[2]));
  }
}

void BuildGreyRamp(bool ascending, TRgbTable& rgb, int top) {
  const int t = std::max(1, top - kFirstRampEntry);
  for (int i = kFirstRampEntry; i <= top; ++i) {
    // The falling ramp reads mirrored positions: with top 255, entry 32 takes the value for 255,
    // which is white.
    const int from = ascending ? i : top + kFirstRampEntry - i;
    const uint8_t g = Byte((from - kFirstRampEntry) * 255.0 / t);
    SetEntry(rgb, i, g, g, g);
  }
}

// Runs from (0, 0, 130) at x = 0 to white at x = 1. Blue is not clamped, so x has to stay within 0
// to 1 or the byte wraps round.
void BlueWhite(float x, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = g = Byte(255.0 * x);
  b = uint8_t(130 + RoundEven(125.0 * x));
}

void BuildBlueWhiteRamp(TRgbTable& rgb, int top) {
  const float t = float(std::max(1, top - kFirstRampEntry));
  for (int i = kFirstRampEntry; i <= top; ++i) {
    uint8_t r, g, b;
    BlueWhite(float(i - kFirstRampEntry) / t, r, g, b);
    SetEntry(rgb, i, r, g, b);
  }
}

void BuildBrownRamp(TRgbTable& rgb, int top) {
  const double t = std::max(1, top - kFirstRampEntry);
  for (int i = kFirstRampEntry; i <= top; ++i)
    SetEntry(rgb, i, Byte((i - kFirstRampEntry) * 170 / t), Byte((i - kFirstRampEntry) * 85 / t), 0);
}

// The user palette's entries 32..top from its curve.
void BuildUserRamp(const TUserPalette& p, TRgbTable& rgb, int top) {
  TRgbTable curve;
  BuildUserPaletteCurve(p, curve);
  // Spreads the 256 curve points over the entries available: with top 255 the step is 255 / 223,
  // so entry 132 reads point 114.
  const double step = 255.0 / std::max(1, top - kFirstRampEntry);
  for (int j = kFirstRampEntry; j <= top; ++j) {
    int k = std::clamp(RoundEven((j - kFirstRampEntry) * step), 0, 255);
    if (p.invert) k = 255 - k;
    SetEntry(rgb, j, curve[3 * k], curve[3 * k + 1], curve[3 * k + 2]);
  }
}

// A quadratic Bézier curve over x / 256 with p as middle control value and 255 as end value. A
// positive s is the start value, and its effect fades toward the end; otherwise s shifts the whole
// curve down. For p = 127 and x = 128, s = 0 gives 127.25, s = 50 gives 139.75 and s = -50 gives
// 77.25.
double ToneCurve(double p, double x, double s) {
  const double d = x / 256.0;
  const double c = s > 0 ? (1 - d) * (1 - d) * s + 2 * (1 - d) * d * p + d * d * 255
                         : 2 * (1 - d) * d * p + d * d * 255 + s;
  return std::clamp(c, 0.0, 255.0);
}

void PutBgr(uint8_t* entry, uint8_t r, uint8_t g, uint8_t b) {
  entry[0] = b;
  entry[1] = g;
  entry[2] = r;
  entry[3] = 0;
}

}  // namespace

// --- the palette ----------------------------------------------------------------------------

void BuildScreenPalette(TRgbTable& rgb) {
  std::memset(rgb, 0, sizeof(TRgbTable));
  for (int i = 0; i < 16; ++i) SetEntry(rgb, i, From6(kBaseColours6[i][0]), From6(kBaseColours6[i][1]), From6(kBaseColours6[i][2]));
  // Four groups of four: red and blue rise within a group, green from group to group. j = 7 gives
  // (24, 16, 48), stored as (99, 67, 195).
  for (int j = 0; j < 16; ++j) SetEntry(rgb, 16 + j, From6(8 * (j % 4)), From6(16 * (j / 4)), From6(24 + 8 * (j % 4)));
  const int top = Top();
  if (top >= kFirstRampEntry) {
    if (VariantNumber == 21 || VariantNumber == 24) BuildBlueWhiteRamp(rgb, top);
    else BuildGreyRamp(true, rgb, top);
  }
  LoadPaletteEntries(rgb, 0, top + 1);
}

void InitScreenPalette() {
  TRgbTable rgb;
  BuildScreenPalette(rgb);
  ApplyColourScheme();
}

void ApplyColourScheme() {
  uint8_t block3[kScreenSettingsBlockSize] = {};
  GetParamBlock(kScreenSettingsBlock, block3, sizeof block3);
  switch (block3[52] & 7) {
    case 1: PaperColor = 261, MarkerColourSetting = 261, GridDisplayFlag = 0; break;
    case 2: PaperColor = 261, MarkerColourSetting = 261, GridDisplayFlag = 1; break;
    case 3: PaperColor = 511, MarkerColourSetting = 511, GridDisplayFlag = 0; break;
    case 4: PaperColor = 274, MarkerColourSetting = 261, GridDisplayFlag = 0; break;
    default: break;
  }
  // Worked out after the switch, so it also fits a PaperColor that the switch left alone. Schemes
  // 1 and 2 give 5, schemes 3 and 4 give 7.
  ContrastDrawColour = (PaperColor == 257 || PaperColor == 260 || PaperColor == 261) ? 5 : 7;
}

// --- ramps ------------------------------------------------------------------------------------

void BuildReliefRamp(int16_t code, TRgbTable& rgb) {
  // Writes just entries 32 to top, or nothing for a small palette, so the caller has to initialise
  // the table.
  const int top = Top();
  if (top < kFirstRampEntry) return;
  switch (code) {
    case kPaletteColourA: BuildColourRamp(1, rgb, top); break;
    case kPaletteColourB: BuildColourRamp(2, rgb, top); break;
    case kPaletteColourAReversed: BuildColourRamp(5, rgb, top); break;
    case kPaletteColourBReversed: BuildColourRamp(6, rgb, top); break;
    case kPaletteGreyDown: BuildGreyRamp(false, rgb, top); break;
    case kPaletteBrown: BuildBrownRamp(rgb, top); break;
    case kPaletteBlueWhite: BuildBlueWhiteRamp(rgb, top); break;
    default:
      // User codes are consecutive and become an index into the stored palettes. An unknown code
      // falls back to the rising grey ramp.
      if (code >= kPaletteUserFirst && code < kPaletteUserFirst + kUserPaletteCount) {
        TUserPalette palettes[kUserPaletteCount];
        ReadUserPalettes(palettes);
        BuildUserRamp(palettes[code - kPaletteUserFirst], rgb, top);
      } else {
        BuildGreyRamp(true, rgb, top);
      }
  }
}

void ApplyReliefPalette(int16_t code) {
  TRgbTable rgb = {};
  BuildReliefRamp(code, rgb);
  LoadRamp(rgb);
}

int16_t GetConfiguredReliefPaletteCode() {
  uint8_t block3[kScreenSettingsBlockSize] = {};
  GetParamBlock(kScreenSettingsBlock, block3, sizeof block3);
  int16_t code;
  std::memcpy(&code, block3 + kReliefPaletteCodeOffset, 2);
  return code;
}

// The block is read first so that the other screen settings survive the write. The window palette
// stays as it is until ApplyConfiguredReliefPalette runs.
void SetConfiguredReliefPaletteCode(int16_t code) {
  uint8_t block3[kScreenSettingsBlockSize] = {};
  GetParamBlock(kScreenSettingsBlock, block3, sizeof block3);
  std::memcpy(block3 + kReliefPaletteCodeOffset, &code, 2);
  PutParamBlock(kScreenSettingsBlock, block3, sizeof block3);
}

void ApplyConfiguredReliefPalette() { ApplyReliefPalette(GetConfiguredReliefPaletteCode()); }
void SetReliefPalette() { ApplyConfiguredReliefPalette(); }
void SetReliefPaletteVariant(uint8_t flags) { ApplyGreyReliefPalette(flags); }
void ApplyGreyReliefPalette(uint8_t flags) { ApplyReliefPalette((flags & 1) ? kPaletteGreyUp : kPaletteGreyDown); }
void ApplyBrownReliefPalette() { ApplyReliefPalette(kPaletteBrown); }
void ApplyBlueWhiteReliefPalette() { ApplyReliefPalette(kPaletteBlueWhite); }

void ApplyColourRampPalette(uint8_t flags) {
  TRgbTable rgb = {};
  if (Top() < kFirstRampEntry) return;
  BuildColourRamp(flags, rgb, Top());
  LoadRamp(rgb);
}

void ApplyStoredUserPalette(int k) {
  if (k < 0 || k >= kUserPaletteCount) return;
  ApplyReliefPalette(int16_t(kPaletteUserFirst + k));
}

void ApplyUserPalette(bool invert, float red, float green, float blue, float start, float master) {
  // The colour and master values arrive centred on 127 and are stored centred on 0;
  // BuildUserPaletteCurve adds the 127 back. start is already centred on 0.
  TUserPalette p{red - 127, green - 127, blue - 127, start, master - 127, {}, uint8_t(invert ? 1 : 0)};
  TRgbTable rgb = {};
  if (Top() < kFirstRampEntry) return;
  BuildUserRamp(p, rgb, Top());
  LoadRamp(rgb);
}

void ApplyBackgroundReliefPalette() {
  const int top = Top();
  if (top < kFirstRampEntry) return;
  TRgbTable rgb = {};
  const int c = BackgroundReliefContrast;
  const double f = std::clamp(std::abs(c), 1, 10) / 10.0;
  for (int i = kFirstRampEntry; i <= top; ++i) {
    // Dividing by f steepens the ramp and the second term lifts its start. With top 255, contrast
    // 10 runs from 0 to 223, while contrast 5 starts at 128 and reaches white 64 entries on. A
    // negative contrast falls from 255 by 1 per entry, whatever its size.
    const int g = c >= 0 ? Byte(std::min(255.0, (i - kFirstRampEntry) / f + (1 - f) * 255))
                         : std::max(0, 255 - (i - kFirstRampEntry));
    SetEntry(rgb, i, g, g, g);
  }
  LoadRamp(rgb);
}

void BuildUserPaletteCurve(const TUserPalette& p, TRgbTable& curve) {
  // A NaN would pass through clamp unchanged, so stored values are tested first and replaced by
  // neutral ones: 0 here, 127 for the controls.
  const double s = std::isfinite(p.start) ? std::clamp<double>(p.start, -127, 127) : 0;
  auto control = [](float v) { return std::isfinite(v) ? std::clamp<double>(v, -127, 127) + 127 : 127.0; };
  for (int x = 0; x < 256; ++x) {
    // The master curve shapes x, and its result feeds the three colour curves. s enters both
    // stages, so a start value acts twice.
    const double t = ToneCurve(control(p.master), x, s);
    SetEntry(curve, x, Byte(ToneCurve(control(p.red), t, s)), Byte(ToneCurve(control(p.green), t, s)),
             Byte(ToneCurve(control(p.blue), t, s)));
  }
}

void ReadUserPalettes(TUserPalette (&palettes)[kUserPaletteCount]) {
  GetParamBlock(kUserPaletteBlock, palettes, sizeof palettes);
}

void WriteUserPalettes(const TUserPalette (&palettes)[kUserPaletteCount]) {
  PutParamBlock(kUserPaletteBlock, palettes, sizeof palettes);
}

// --- heights to colours -----------------------------------------------------------------------

float ComputeColourStepPerHeight(int32_t high, int32_t low) {
  // A flat relief counts as a range of 1, which avoids a division by zero. With top 255 and
  // heights 0 to 1000, the step is 0.223.
  const int32_t r = std::max<int32_t>(1, high - low);
  const int top = Top();
  return top > kFirstRampEntry ? float(top - kFirstRampEntry) / float(r) : float(top) / float(r);
}

// low enters just through the range; index 0 gets ReliefColourBase whatever low is. With top 255,
// range 1000, factor 1 and base 42, index 100 gives 22.3 + 42, stored as 64; index 1000 would give
// 265 and is held at 255.
void BuildScaledHeightToColourTable(int32_t high, int32_t low, std::vector<uint8_t>& table, float factor) {
  const double step = double(ComputeColourStepPerHeight(high, low)) * factor;
  table.resize(65536);
  for (int i = 0; i < 65536; ++i) table[size_t(i)] = Byte(std::min(i * step + ReliefColourBase, 255.0));
}

void BuildHeightToColourTable(int32_t high, int32_t low, std::vector<uint8_t>& table) {
  BuildScaledHeightToColourTable(high, low, table, 1.0f);
}

// Starts at entry 32, not at ReliefColourBase: 100 above low at step 0.223 gives 22 + 32 = 54. The
// inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
int HeightToColourIndex(int32_t value, int32_t low, float step) {
  return std::clamp(RoundEven(double(value - low) * step) + kFirstRampEntry, kFirstRampEntry, std::max(Top(), kFirstRampEntry));
}

// --- BMP colour tables ------------------------------------------------------------------------

void BuildGreyRgbTable(uint32_t (&table)[256]) {
  for (uint32_t i = 0; i < 256; ++i) table[i] = i * 65793u;
}

void FillBmpReliefColourTable(uint8_t* header) {
  // The colour table follows the 14-byte file header and the 40-byte info header. Its 256 entries
  // of 4 bytes end at 1078, the least size of the buffer.
  uint8_t* entries = header + 54;
  const int16_t code = GetConfiguredReliefPaletteCode();
  // This grey remains for rising grey and unknown codes, and in entries 0 to 31 under the colour
  // ramps.
  for (int i = 0; i < 256; ++i) PutBgr(entries + 4 * i, uint8_t(i), uint8_t(i), uint8_t(i));
  if (code >= kPaletteColourA && code <= kPaletteColourBReversed) {
    // Indexed by code - kPaletteColourA, so the four codes must stay consecutive and in this
    // order.
    static constexpr uint8_t kFlags[4] = {1, 2, 5, 6};
    TRgbTable rgb = {};
    BuildColourRamp(kFlags[code - kPaletteColourA], rgb, 255);
    for (int i = kFirstRampEntry; i < 256; ++i) PutBgr(entries + 4 * i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  } else if (code == kPaletteGreyDown) {
    for (int i = 0; i < 256; ++i) PutBgr(entries + 4 * i, uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i));
  } else if (code == kPaletteBrown) {
    for (int i = 0; i < 256; ++i) PutBgr(entries + 4 * i, Byte(2.0 * i / 3), Byte(i / 3.0), 0);
  } else if (code == kPaletteBlueWhite) {
    for (int i = 0; i < 256; ++i) {
      uint8_t r, g, b;
      BlueWhite(float(i) / 256.0f, r, g, b);
      PutBgr(entries + 4 * i, r, g, b);
    }
  } else if (code >= kPaletteUserFirst && code < kPaletteUserFirst + kUserPaletteCount) {
    TUserPalette palettes[kUserPaletteCount];
    ReadUserPalettes(palettes);
    const TUserPalette& p = palettes[code - kPaletteUserFirst];
    TRgbTable curve;
    BuildUserPaletteCurve(p, curve);
    for (int i = 0; i < 256; ++i) {
      const int k = p.invert ? 255 - i : i;
      PutBgr(entries + 4 * i, curve[3 * k], curve[3 * k + 1], curve[3 * k + 2]);
    }
  }
}

// --- bars -------------------------------------------------------------------------------------

void DrawColourScaleBar(int x, int y, int h, int w) {
  const int top = Top();
  if (top <= 16 || h <= 0) return;
  SetRopCopy();
  const double step = double(top - kFirstRampEntry) / h;
  for (int i = 0; i <= h; ++i) {
    // Row 0 gets the highest entry and row h entry 32. With top 255 and h = 100, row 40 gets 134 +
    // 32 = 166.
    SetPenColor(RoundEven((h - i) * step) + kFirstRampEntry);
    DrawScreenLine(x, y + i, x + w, y + i);
  }
  SetPenColor(12);
  const int q = (h + 1) / 4;
  const int ticks[5][2] = {{y, 5}, {y + q - 1, 3}, {y + 2 * q - 1, 4}, {y + 3 * q - 1, 3}, {y + 4 * q - 1, 5}};
  for (const auto& t : ticks) DrawScreenLine(x - 1, t[0], x - t[1], t[0]);
  SetTextAlignment(2, 2);
  DrawTextInSetFont(x - 5, y, "0");
  DrawTextInSetFont(x - 5, y + h - 7, "1");
  SetTextAlignment(0, 2);
  ScaleDrawnFlag = 1;
}

void DrawReliefColourScale() {
  const int p = ColourScalePosition;
  if (p <= 0 || Top() <= 16) return;
  SetFillBrush(0, 260);
  SetPenColor(260);
  FillScreenRect(p, 0, p + 16, 25);
  DrawColourScaleBar(p, 0, 25, 16);
}

void DrawColourGradientBar(int x1, int first, int x2, int last) {
  const int top = Top();
  if (top < kFirstRampEntry) return;
  // This replaces the relief ramp in the window palette, and the earlier one is not put back.
  ApplyBlueWhiteReliefPalette();
  // The ramp is spread over the drawing area's height, not over first to last, so a shorter bar
  // shows just its upper part. The max below holds a longer bar at entry 32.
  const int h = std::max(1, DrawingArea.y2 - DrawingArea.y1);
  SetRopCopy();
  for (int r = first; r <= last; ++r) {
    SetPenColor(std::max(kFirstRampEntry, top - RoundEven(double(r - first) / h * (top - kFirstRampEntry))));
    DrawScreenLine(x1, r, x2, r);
  }
}

void DrawPaletteSampleBar(int x1, int y1, int x2, int y2) {
  const int top = Top();
  if (x2 <= x1 || top < kFirstRampEntry) return;
  SetRopCopy();
  for (int e = x1; e <= x2; ++e) {
    // The left edge gets top and the right edge entry 32. The early return for x2 <= x1 keeps the
    // divisor above zero.
    SetPenColor(RoundEven(double(x2 - e) * (top - kFirstRampEntry) / (x2 - x1)) + kFirstRampEntry);
    DrawScreenLine(e, y1, e, y2);
  }
}
