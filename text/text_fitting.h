// Fitting the text block into the layout area (the text editor's command
// 1301): every line of "HS01.TMP" is set by the chosen alignment and the
// lines are stacked from the top of the block, centred in the available
// height; optionally the block fills the area by enlarging it uniformly,
// by fitting the line height, the line spacing or the character width.
//
// A fit that fails writes nothing: the measuring works on copies, and the
// lines are written only with the fitted result.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/text_records.h"

// --- the settings: the first 9 bytes of parameter block 4 --------------------------------
//   OFFSET SIZE DESCRIPTION
//        0    4 fixed line spacing (float); 0 before every run
//        4    1 height mode: 'A' off, 'V' enlarge the block, 'E' fit the line height
//        5    1 spacing mode: 'E' fit the line spacing, 'A' off
//        6    1 distortion mode: 'E' fit the width factor, 'A' off
//        7    1 vertical position: 'M' centred
//        8    1 horizontal alignment: 'l', 'r' or 'z'
// Any other mode byte counts as off.
constexpr int16_t kTextFitBlock = 4;
constexpr char kFitOff = 'A', kFitEnlarge = 'V', kFitOn = 'E', kFitCentred = 'M';
#pragma pack(push, 1)
struct TTextFitSettings {
  float fixedSpacing;
  uint8_t heightMode;
  uint8_t spacingMode;
  uint8_t distortionMode;
  uint8_t verticalPosition;
  uint8_t alignment;
};
#pragma pack(pop)
static_assert(sizeof(TTextFitSettings) == 9);

void ReadTextFitSettings(TTextFitSettings& settings);
void WriteTextFitSettings(const TTextFitSettings& settings);
// The button rules: the height button cycles off -> enlarge -> fit -> off
// (leaving off switches spacing and distortion off); the spacing and
// distortion buttons toggle and, switched on, switch the height mode off.
void CycleFitHeightMode(TTextFitSettings& settings);
void ToggleFitSpacingMode(TTextFitSettings& settings);
void ToggleFitDistortionMode(TTextFitSettings& settings);
// The two description lines of the modes (message numbers).
void FitDescriptionMessages(const TTextFitSettings& settings, int16_t& first, int16_t& second);

// --- the fit ---------------------------------------------------------------------------------
// The layout area and its margins (mm).
struct TTextFitArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
};
// The view's layout area with the layout margins.
TTextFitArea CurrentTextFitArea();

// Block measures over all lines: the longest line, the block height and
// the sum of the heights, measured with the modes' values.
struct TTextBlockMeasures {
  double longest = 0;
  double blockHeight = 0;
  double heightSum = 0;
  bool anyText = false;
};

// Results of the fit: 0 fitted, else the message to show.
constexpr int16_t kFitNothingToDo = 42;
constexpr int16_t kFitLineNotStraight = 333;
constexpr int16_t kFitDoesNotFit = 334;

// Measures the lines; kFitLineNotStraight when a line with text lies on a
// circle or is turned, kFitNothingToDo when no line holds text, else 0.
int16_t MeasureTextBlock(const TTextJobHead& head, const TTextFitSettings& settings,
                         const std::vector<TTextLine>& lines, TTextBlockMeasures& measures);
// Lays the lines out in the area by the settings (alignment letter and
// modes as stored); lines is changed only when the result is 0.
int16_t FitTextBlock(const TTextJobHead& head, const TTextFitSettings& settings, const TTextFitArea& area,
                     std::vector<TTextLine>& lines);

// The run on "HS01.TMP" with the modes chosen: the settings prepared and
// stored in block 4 (fixed spacing 0, centred, the letter from the
// horizontal code of alignment, 'z' when enlarging), an undo snapshot of
// the text job, the fit, the lines written. A failure shows its message
// and writes no line. True when written.
bool RunTextFit(TTextFitSettings settings, uint8_t alignment);

// The dialog at screen row top: three picture buttons for the modes with
// their description, OK (or Enter) fits with the modes shown, Cancel, the
// right button or Esc leaves with block 4 unchanged.
// alignment is the editor's current line's alignment byte. True when the
// block was fitted and written.
bool RunTextFitDialog(int top, uint8_t alignment);
inline bool RunTextFittingDialog(int top, uint8_t alignment) { return RunTextFitDialog(top, alignment); }
