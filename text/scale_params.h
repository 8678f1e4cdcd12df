// The scale generator's records and the state of one run: the parameter
// record (bytes 9..129 of parameter block 4 and the head of scale files),
// the label job of up to 400 labels, the mode and the written flag.
//
// TScaleParams, 121 bytes, little-endian (lengths mm, angles degrees):
//   OFFSET SIZE  MEANING
//        0    8  origin x, y (linear: start of the scale; circular: centre)
//        8    4  linear length L
//       12    4  linear angle of the scale line
//       16    1  linear tick position 'O' up, 'U' down, 'Z' centred
//       17    4  circular radius
//       21    4  circular start angle
//       25    4  circular end angle
//       29    1  circular tick position 'A' out, 'I' in, 'Z' centred
//       30   70  five TScaleLevel of 14 bytes
//      100    4  label distance (negative: other side)
//      104    1  reading direction 'N' or 'P'
//      105    1  label orientation H, V, K, Z (T), S
//      106    4  numbering: first number (int32)
//      110    4  numbering: step (int32)
//      114    2  file mark: 440 in scale files and "HS07.TMP"
//      116    1  mode in scale files: 1 linear, 2 circular
//      117    2  distribution: 0 even, 1 arcsine
//      119    2  arcsine: ticks on each side of the middle (1..9999)
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/text_records.h"

constexpr int kScaleLevelCount = 5;
constexpr int kScaleMaxLabels = 400;
constexpr int kScaleParamsBytes = 121;
constexpr int kScaleBlock = 4;            // parameter block holding the record
constexpr int kScaleBlockOffset = 9;      // its bytes 9..129
constexpr int kScaleBlockBytes = 177;
constexpr int16_t kScaleFileMark = 440;
constexpr uint8_t kScaleModeLinear = 1;
constexpr uint8_t kScaleModeCircular = 2;

// Limits of the value editors; values read from files are kept within them.
constexpr float kScaleSpacingMax = 180.999f;
constexpr float kScaleSpacingLeast = 0.001f;  // below: the level is off
constexpr float kScaleTickLengthMax = 99.999f;
constexpr float kScaleTickWidthMax = 9.999f;
constexpr float kScaleLengthMin = 1.0f;
constexpr float kScaleLengthMax = 9999.999f;
constexpr float kScaleRadiusMax = 9999.999f;
constexpr float kScaleAngleLimit = 360.0f;
constexpr float kScaleLabelDistanceLimit = 100.0f;
constexpr int16_t kScaleAsinCountMax = 9999;
constexpr uint8_t kScaleShapeCount = 6;   // shapes 0..5; above 5 no tick and no label

#pragma pack(push, 1)

struct TScaleLevel {
  float spacing;      //  0 mm (linear) or degrees (circular); 0 off
  float tickLength;   //  4
  float tickWidth;    //  8
  uint8_t shape;      // 12 0..5
  uint8_t label;      // 13 'J' or 'Y' labels this level's ticks
};
static_assert(sizeof(TScaleLevel) == 14);

struct TScaleParams {
  float originX;             //   0
  float originY;             //   4
  float length;              //   8
  float lineAngle;           //  12
  uint8_t linearPosition;    //  16
  float radius;              //  17
  float startAngle;          //  21
  float endAngle;            //  25
  uint8_t circularPosition;  //  29
  TScaleLevel levels[kScaleLevelCount];  // 30
  float labelDistance;       // 100
  uint8_t direction;         // 104
  uint8_t orientation;       // 105
  int32_t firstNumber;       // 106
  int32_t numberStep;        // 110
  int16_t fileMark;          // 114
  uint8_t mode;              // 116
  int16_t distribution;      // 117
  int16_t asinCount;         // 119
};
static_assert(sizeof(TScaleParams) == kScaleParamsBytes);
static_assert(offsetof(TScaleParams, levels) == 30);
static_assert(offsetof(TScaleParams, labelDistance) == 100);
static_assert(offsetof(TScaleParams, fileMark) == 114);
static_assert(offsetof(TScaleParams, asinCount) == 119);
static_assert(kScaleBlockOffset + kScaleParamsBytes <= kScaleBlockBytes);

#pragma pack(pop)

// The label job: a text job head whose line count is the label count, and
// 400 label records. Byte 53 (lineSpacing) of a label holds the angle in
// radians of the tick that made it.
struct TScaleLabelJob {
  TTextJobHead head;
  TTextParams labels[kScaleMaxLabels];
};

// The one run of the generator.
struct TScaleRun {
  TScaleParams params;
  TScaleLabelJob job;
  uint8_t mode = kScaleModeLinear;
  bool written = false;     // written into the layer: no longer drawn on screen
  bool active = false;      // the generator runs
  int16_t currentLabel = 0; // the label editor's current label (0-based)
};
extern TScaleRun ScaleRun;

// The label count of the job, within 0..400.
int ScaleLabelCount(const TScaleLabelJob& job);

// The factory record (the defaults of block 4's bytes 9..129).
void SetScaleParamDefaults(TScaleParams& params);
// Brings every field into the editors' limits: non-finite values take their
// defaults, spacings go into 0..180.999 and below 0.001 switch the level off,
// an arcsine count into 1..9999 (0..9999 while the distribution is even),
// letters stay as they are (the side menu corrects them).
void SanitiseScaleParams(TScaleParams& params);
// Block 4's bytes 9..129 into params, sanitised; and back.
void ReadScaleParamsFromBlock(TScaleParams& params);
void StoreScaleParamsInBlock(const TScaleParams& params);

// The default label: (0, 0), font "G1500010.HZE", 'K', height 10, kind 'V',
// factor 1, spacing 2.5, alignment 'L', direction 'P', empty text, layer 0.
void MakeDefaultScaleLabel(TTextParams& label);
// Every slot the default label, the head loaded from the text job, count 0.
void InitScaleLabelJob(TScaleLabelJob& job);

// True for 'J' and 'Y' in either case.
bool IsYesLetter(uint8_t letter);
