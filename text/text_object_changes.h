// Changing the parameters of the marked text lines in one step: a command
// edits one value on a template (the first marked line), and exactly the
// changed values are copied to every marked line, in marking order; a
// line-spacing change stacks the marked lines one below the other in that
// order. Also the fonts by height: each marked line gets one of three fonts
// by its height.
//
// Fonts by height, bytes 130 to 176 of parameter block 4 (bytes 0 to 8 of
// the block are the settings of the text block fitting):
//   OFFSET SIZE DESCRIPTION
//   130    4    float: lower height limit h1
//   134    13   string[12]: font 1, heights up to h1
//   147    4    float: upper height limit h2
//   151    13   string[12]: font 2, heights above h1 up to h2
//   164    13   string[12]: font 3, heights above h2
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

constexpr int16_t kTextObjectParamBlock = 4;
constexpr uint16_t kFontByHeightOffset = 130;

#pragma pack(push, 1)
struct TFontByHeight {
  float lowerLimit;    // 130
  uint8_t font1[13];   // 134
  float upperLimit;    // 147
  uint8_t font2[13];   // 151
  uint8_t font3[13];   // 164
};
#pragma pack(pop)
static_assert(sizeof(TFontByHeight) == 47);
static_assert(kFontByHeightOffset + sizeof(TFontByHeight) == 177);

// The parameter groups a change copies from the template.
enum TTextParamChangeFlag : uint8_t {
  kChangeFontName = 1,
  kChangeCapitalsLetter = 2,
  kChangeTextHeight = 3,
  kChangeKindLetter = 4,
  kChangeTextWidthFactor = 5,
  kChangeTextWidth = 6,
  kChangeTextSlant = 7,
  kChangeCharSpacing = 8,
  kChangeAlignmentByte = 9,
  kChangeCircleRadius = 10,
  kChangeTextAngle = 11,
  kChangeCircleDirection = 12,
  kChangeLineSpacingStack = 13,
  kChangeTextLayer = 14,
};
constexpr int kTextParamChangeFlags = 14;

struct TTextParamChanges {
  float sizeFactor = 1.0f;                          // heights multiplied by it
  uint8_t flags[kTextParamChangeFlags + 1] = {};    // index 1..14
};

// The heights a line may have; a size factor never carries one outside.
constexpr float kLeastTextHeight = 0.01f;
constexpr float kLargestTextHeight = 9999.99f;

// True when any flag is set or the factor differs from 1.
bool IsTextChangePending(const TTextParamChanges& changes);
// The flagged values of the template copied onto params, then the height
// multiplied by the size factor and kept within the valid heights (a
// factor that is not a finite number leaves the height as it was).
void CopyTemplateChanges(const TTextParams& templ, const TTextParamChanges& changes, TTextParams& params);
// Applies the changes to every marked line in marking order: copied values,
// re-stacking by ComputeNextLinePosition when the line spacing changed,
// placement recomputed, parameters and placement written. False (and
// nothing written) when no change is pending.
bool ApplyParameterChanges(const TTextParams& templ, const TTextParamChanges& changes);
// Commands 1320 to 1332 on the marked lines: undo step, the template (the
// first marked line) edited, the changes applied. True when a change was
// applied.
bool RunChangeMarkedTextParameters(uint16_t code);
// The caption of the spin popup of a parameter command: the text editor's
// side-menu caption of the same command up to its ':', at most 9
// characters; the size factor has its own.
std::string TextObjectSpinCaption(uint16_t code);

// Block 4's fonts by height, read and written.
void ReadFontByHeight(TFontByHeight& fonts);
void WriteFontByHeight(const TFontByHeight& fonts);
// Font 1 for heights up to h1, font 2 above h1 up to h2, font 3 above.
const uint8_t* FontForTextHeight(const TFontByHeight& fonts, float height);
// Every marked line gets the font of its height; placements recomputed and written.
void ApplyFontsByHeight(const TFontByHeight& fonts);
// Command 1370: the dialog of the limits and fonts, then the fonts applied.
void RunFontByHeight();
