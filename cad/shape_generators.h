// Shape generators: closed shapes built from numbers instead of clicks. Each
// asks its values in a dialog, keeps them in its parameter block and leaves
// one closed contour in the caller's buffer: the first record a contour
// start (type 11), the others line points (type 10), every z 0, the last
// point exactly on the first. The buffer's size is the record count (0 when
// cancelled), at most kShapeBufferRecords.
//
// Shapes: a straight slot, a circular (arc-shaped) slot, a rectangle with
// arc, inner-arc, chamfered or notched corners, an ellipse and a rhombus in
// a box. With x to the right and y up the slots, rectangles and the rhombus
// run clockwise, the ellipse counter-clockwise. Curved parts are sampled by
// the arc sampler; a contour that would need more records is sampled more
// coarsely.
//
// Parameter block 57 (42 bytes, TSlotParams), both slots:
//   OFFSET SIZE DESCRIPTION
//        0    1 circular slot: the given point is 1 the arc centre, 2 the
//               middle of the slot on its centre line
//        1    4 x of the given point                    float
//        5    4 y of the given point                    float
//        9    4 length (straight slot; circular mode 2)  float
//       13    4 width                                   float
//       17    4 straight slot: angle, degrees           float
//       21    4 circular slot: radius of the centre line float
//       25    1 circular slot: construction mode 1-4
//       26    4 modes 1, 2: middle angle, degrees        float
//       30    4 modes 1, 3: angular span, degrees        float
//       34    4 modes 3, 4: start angle, degrees         float
//       38    4 mode 4: end angle, degrees               float
// Parameter block 59 (25 bytes, TShapeBoxParams), rectangle, ellipse, rhombus:
//        0    4 width                                   float
//        4    4 height                                  float
//        8    4 corner size (rectangles only)            float
//       12    1 reference point 1-9 (keypad order from the top)
//       13    4 x of the reference point                float
//       17    4 y of the reference point                float
//       21    4 rotation about the reference point, degrees float
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"

constexpr int kShapeBufferRecords = 1000;
constexpr int16_t kSlotParamBlock = 57;
constexpr int16_t kShapeBoxParamBlock = 59;

// Circular slot modes: what rows 7 and 8 of its dialog hold.
constexpr uint8_t kSlotMiddleSpan = 1;   // middle angle, span
constexpr uint8_t kSlotMiddleLength = 2; // middle angle, length along the centre line
constexpr uint8_t kSlotStartSpan = 3;    // start angle, span
constexpr uint8_t kSlotStartEnd = 4;     // start angle, end angle
// Circular slot reference: the given point is the arc centre or the slot's middle.
constexpr uint8_t kSlotAtCentre = 1;
constexpr uint8_t kSlotAtMiddle = 2;

// Corner kinds of the rectangle generator.
constexpr int kRectCornerArc = 1;
constexpr int kRectCornerInnerArc = 2;
constexpr int kRectCornerChamfer = 3;
constexpr int kRectCornerNotch = 4;
// Kinds of EnterEllipseOrRhombus.
constexpr int kBoxEllipse = 1;
constexpr int kBoxRhombus = 2;

// Messages.
constexpr int16_t kMsgSlotTooShort = 4220;   // the slot is not longer than wide
constexpr int16_t kMsgSlotHint = 2720;
constexpr int16_t kMsgCornerTooLarge = 2751;

#pragma pack(push, 1)
struct TSlotParams {
  uint8_t reference;
  float x;
  float y;
  float length;
  float width;
  float angle;
  float radius;
  uint8_t mode;
  float middle;
  float span;
  float start;
  float end;
};
struct TShapeBoxParams {
  float width;
  float height;
  float corner;
  uint8_t reference;
  float x;
  float y;
  float angle;
};
#pragma pack(pop)
static_assert(sizeof(TSlotParams) == 42);
static_assert(sizeof(TShapeBoxParams) == 25);

// The blocks as stored, every value brought into its dialog's range (a value
// that is not a finite number becomes the range's nearest end or 0).
void ReadSlotParams(TSlotParams& p);
void ReadShapeBoxParams(TShapeBoxParams& p);

// --- geometry ------------------------------------------------------------------------------
// Lower-left corner of a w x h box whose reference point (1-9) lies at (x, y).
void GetBoxLowerLeft(int reference, double w, double h, double x, double y, double& x0, double& y0);
// True when corners of size r fit the rectangle (2 r below width and height).
bool CornerSizeFits(double w, double h, double r);
// Span and middle angle (radians) and the arc centre of a circular slot from
// its block; false when the values give no slot: width not below the
// diameter, a length that does not fit the circle (mode 2), or a span not
// beyond the caps' own angle (the slot would not be longer than wide).
bool ComputeCircularSlot(const TSlotParams& p, double& span, double& middle, double& cx, double& cy);

void BuildStraightSlot(std::vector<TVectorRecord>& buffer, double angle, double width, double length, double y,
                       double x);
// False (and an empty buffer) when the values give no slot (see above).
bool BuildCircularSlot(std::vector<TVectorRecord>& buffer, double span, double middle, double width, double radius,
                       double cy, double cx);
// Nothing when the corner size does not fit.
void BuildCornerRectangle(const TShapeBoxParams& p, int kind, std::vector<TVectorRecord>& buffer);
void BuildBoxEllipse(const TShapeBoxParams& p, std::vector<TVectorRecord>& buffer);
void BuildRhombus(const TShapeBoxParams& p, std::vector<TVectorRecord>& buffer);

// --- dialogs --------------------------------------------------------------------------------
// The popup of the two slot kinds, then the chosen slot's dialog.
void ChooseSlotKind(std::vector<TVectorRecord>& buffer);
void EnterStraightSlot(std::vector<TVectorRecord>& buffer);
void EnterCircularSlot(std::vector<TVectorRecord>& buffer);
void EnterCornerRectangle(int kind, std::vector<TVectorRecord>& buffer);
void EnterEllipseOrRhombus(int kind, std::vector<TVectorRecord>& buffer);
// Lets the user click or type the reference point (message 113); x and y
// stay as they were when the entry is cancelled.
void PickReferencePoint(float& x, float& y);
