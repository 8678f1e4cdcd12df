// Copies of the selection (the vector store "VekAR1.TMP") on a circle round
// a picked centre, each optionally turned with its position, written into
// the current layer; and the two-entry popup that starts the array command
// as a row or as multiple copies.
#pragma once

#include <cstdint>

#include "model/vector_records.h"

struct TPopupList;

constexpr int16_t kCircularCountMax = 1000;
constexpr float kCircularAngleMax = 360.0f;
constexpr float kCircularCoordinateMax = 9999.999f;

#pragma pack(push, 1)
// Parameter block 31, kept between runs.
struct TCircularCopySettings {
  int16_t count;    // 1 .. 1000
  float total;      // degrees, -360 .. 360
  uint8_t rotate;   // 'J' turns the copies with their position
};
#pragma pack(pop)
static_assert(sizeof(TCircularCopySettings) == 7);

// The values of the panel.
struct TCircularCopyPanel {
  double centreX = 0, centreY = 0;
  double objectX = 0, objectY = 0;  // the middle of the selection's extent
  double offsetX = 0, offsetY = 0;  // object centre - centre
  double radius = 0;
  double start = 0;                 // degrees
  double step = 0;                  // degrees
  int16_t count = 1;
  float total = 360.0f;
  uint8_t rotate = 'N';
  bool radiusEdited = false;        // centre edits keep the radius from then on
  uint8_t result = 0;               // 2 OK, 3 cancel, 0 other end (as OK)
};

// Direction of an offset in degrees, in [0, 360); a zero x gives 90 for a
// positive y, else -90.
double CircularStartAngle(double offsetX, double offsetY);
// total / count, 0 below two copies.
double CircularStepAngle(double total, int count);
// The panel from the centre, the selection's extent and the kept settings.
void InitCircularCopyPanel(double centreX, double centreY, const TExtentsPair& extent,
                           const TCircularCopySettings& settings, TCircularCopyPanel& panel);
// A field changed (0 centre x, 1 centre y, 2 radius, 3 count, 4 start, 5
// total, 6 step, 7 rotate as 'J'/'N'); the dependent values follow.
void SetCircularCopyField(TCircularCopyPanel& panel, int field, double value);

// The panel at the right edge of the window; result in panel.result.
void RunCircularCopyPanel(TCircularCopyPanel& panel);
// Edits the fields in place from field on.
void EditCircularCopyFields(TCircularCopyPanel& panel, int field);
// True when the pixel lies outside the panel's field box.
bool IsClickOutsideFieldBox(int x, int y);
// The copies appended to the current layer file; Esc between copies keeps
// those written. Returns the copies written.
int WriteCircularCopies(const TCircularCopyPanel& panel);
// The command: empty selection message 82; centre, panel, copies.
void RunCircularCopy();

// The array command's popup: row array (mode 0) or multiple copies (1).
void FillArrayModePopup(TPopupList& list);
void AskArrayMode(int32_t value);
