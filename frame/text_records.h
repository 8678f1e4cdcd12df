// The records of the text job file "HS01.TMP" and of the drawing file head:
// packed, little-endian, floats are 32-bit IEEE, a string[n] is a length
// byte followed by n bytes (DOS code page).
//
// "HS01.TMP": the 379-byte job head, then up to 4000 text lines of 219
// bytes (parameters and placement). The head's line count rules; bytes
// behind the last counted line are ignored, and the last record may be cut
// to its first 160 bytes (its placement then counts as all zero).
#pragma once

#include <cstdint>

#include "frame/point_records.h"

constexpr int kTextJobHeadBytes = 379;
constexpr int kTextParamsBytes = 160;
constexpr int kTextPlacementBytes = 59;
constexpr int kTextLineBytes = kTextParamsBytes + kTextPlacementBytes;
constexpr int kMaxTextLines = 4000;
constexpr int kTextMaxChars = 100;
constexpr int kFileNoteLines = 4;
constexpr int kFileNoteLineChars = 50;

#pragma pack(push, 1)

// Four string[50] lines; also the note at the start of tool and method files.
struct TFileNote {
  uint8_t lines[kFileNoteLines][kFileNoteLineChars + 1];
};
static_assert(sizeof(TFileNote) == 204);

// The head of the text job file; the drawing file keeps its section
// positions and format version in it.
struct TTextJobHead {
  TExtentsPair layoutArea;     //   0 copy of the drawing's layout area
  float marginLeft;            //  18 layout margins, percent
  float marginTop;             //  22
  float marginRight;           //  26
  float marginBottom;          //  30
  uint8_t layoutSwitches;      //  34 bit 1 margin frame, 2 centre lines, 4 origin cross
  int16_t lineCount;           //  35 at most 4000
  float largerPercent;         //  37 code 24
  float smallerPercent;        //  41 code 25 and small capitals
  float raisePercent;          //  45 code 30, of the height
  float lowerPercent;          //  49 code 31, of the height
  float widenPercent;          //  53 codes 19 and 29
  float italicSlant;           //  57 code 15, degrees added
  float wordSpaceFactor;       //  61 width of the blank times this
  float unusedPercent;         //  65 not used in text layout
  float spacingPercent;        //  69 shown and logged only
  float verticalSlant;         //  73 code 4, degrees
  int32_t sectionPos[4];       //  77 drawing file: sections 2 .. 5
  int32_t numberField;         //  93
  int32_t propertyPos;         //  97 drawing file: sixth section
  int32_t propertyEnd;         // 101 drawing file: end of the last section
  int32_t spareSections[16];   // 105
  float objectDistance;        // 169 text placed beside an object
  uint8_t spare;               // 173
  uint8_t formatVersion;       // 174 of the drawing file
  TFileNote note;              // 175
};
static_assert(sizeof(TTextJobHead) == kTextJobHeadBytes);

// The parameters of one text line (also parameter block 38, the defaults).
struct TTextParams {
  float x;                 //   0 reference point, or circle centre (negative radius)
  float y;                 //   4
  uint8_t fontName[13];    //   8 string[12], ".HZE" font file
  uint8_t capitals;        //  21 'G' all capitals (small capitals), 'K' as written
  float height;            //  22
  uint8_t kind;            //  26 'V' free width factor, 'B' scaled to the width, 'T' text field
  float widthFactor;       //  27 negative: mirrored
  float textWidth;         //  31 target width ('B', 'T') or measured width ('V')
  float slant;             //  35 italic, degrees
  float spacing;           //  39 tenths of the height
  uint8_t alignment;       //  43 'L'/'Z'/'R' plus 64 x vertical choice
  float radius;            //  44 0 straight; > 0 circle through the point; < 0 about the centre
  float angle;             //  48 degrees
  uint8_t direction;       //  52 'P' or 'N'
  float lineSpacing;       //  53 >= 0 tenths of the height; < 0 a gap in mm
  uint8_t text[101];       //  57 string[100], codes below 32 format
  uint16_t layer;          // 158
};
static_assert(sizeof(TTextParams) == kTextParamsBytes);

// Where a text line lies: two arcs (text on a circle) and four corners.
struct TTextPlacement {
  float radius1;           //   0 0 for straight text
  float start1;            //   4 radians
  float sweep1;            //   8 radians, positive counter-clockwise
  float radius2;           //  12
  float start2;            //  16
  float sweep2;            //  20
  float corners[4][2];     //  24 P1 .. P4 (x, y)
  uint8_t onCircle;        //  56 1 on a circle
  uint8_t objectFlags[2];  //  57 kept for the text object mode; not a placement value
};
static_assert(sizeof(TTextPlacement) == kTextPlacementBytes);

struct TTextLine {
  TTextParams params;
  TTextPlacement placement;
};
static_assert(sizeof(TTextLine) == kTextLineBytes);

#pragma pack(pop)

// The nine alignment codes: horizontal letter plus 64 x vertical choice.
constexpr uint8_t kAlignLeftBottom = 76, kAlignCentreBottom = 90, kAlignRightBottom = 82;
constexpr uint8_t kAlignLeftMiddle = 140, kAlignCentreMiddle = 154, kAlignRightMiddle = 146;
constexpr uint8_t kAlignLeftTop = 204, kAlignCentreTop = 218, kAlignRightTop = 210;
