// The ellipse relief (kind "ELLIPS", command 1727): one elliptic spherical
// cap at a point of the relief, a dome or its inverse, a bowl. Its operation
// object is the centre itself: a type 11 record (the object number in z)
// and a type 10 record at the same point; it needs no marked contours.
//
// Property line, every number with three decimals:
//   ELLIPS Z R1 R2 mode
// Z the stored height (the dialog shows -Z: a stored Z below 0 is a dome
// |Z| high, one of 0 or more a bowl |Z| deep), R1 the radius in X, R2 the
// radius in Y and of the sphere. Without a line: 0 0 0 4; a mode below 0
// or of 255 and more reads 4.
//
// The cap (StampEllipsoidCap): |Z| is first kept 0.0002 below R1 and R2;
// c = R2 - |Z|, k = R2 / R1, m = sqrt(R2^2 - c^2) the half extent in Y and
// w = m / k in X. For a cell at (X, Y): u = (X - x) k, d2 = u^2 + (Y - y)^2;
// nothing where d2 >= R2^2; a dome has h = sqrt(R2^2 - d2) - c (nothing
// below 0), a bowl h = R2 - sqrt(R2^2 - d2) (nothing above |Z|). Non-zero
// heights are written as a maximum: round((h + z offset) / Z unit) in a
// 16-bit work buffer, h itself in a float relief. Rows run from the one
// nearest y + m down to y - m - 0.0001 (at least the relief's origin),
// columns from the one nearest x - w to the one nearest x + w, both within
// the relief.
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"

constexpr TPropertyKind kKindEllipse = -989;  // "ELLIPS"

// The dialog's title and rows' messages; 1984 warns that the height
// reaches a radius.
constexpr int16_t kMsgEllipseTitle = 1279, kMsgEllipseCentre = 1980, kMsgEllipseHeight = 1981,
                  kMsgEllipseRadiusX = 1982, kMsgEllipseRadiusY = 1983, kMsgEllipseTooHigh = 1984,
                  kMsgEllipseParameters = 2102;
// Values below it count as none: the operation is dropped or computes nothing.
constexpr float kEllipseLeast = 0.001f;
// How far below a radius the height is kept by the dialog (and the warning's
// margin), and by the cap itself.
constexpr float kEllipseDialogMargin = 0.001f, kEllipseWarnMargin = 0.0001f, kEllipseCapMargin = 0.0002f;

struct TEllipseParams {
  float z = 0;   // stored height: below 0 a dome
  float r1 = 0;  // radius in X
  float r2 = 0;  // radius in Y, of the sphere
  uint8_t mode = 4;
  float centreX = 0, centreY = 0;  // from the object's first record
};

void ReadEllipseParams(int32_t n, TEllipseParams& p);
bool WriteEllipseParams(const std::string& vectorFile, uint8_t mode, float r2, float r1, float z);

// The cap's numbers: false when the radii leave no cap (not above 0 or not
// finite).
struct TEllipsoidCap {
  double z = 0;      // the limited stored height
  double r2 = 0;     // the sphere's radius
  double c = 0;      // R2 - |Z|
  double k = 1;      // R2 / R1
  double m = 0;      // half extent in Y
  double w = 0;      // half extent in X
};
bool MakeEllipsoidCap(float r2, float r1, float z, TEllipsoidCap& cap);
// The height at (dx, dy) from the centre; 0 where nothing is written.
double EllipsoidCapHeight(const TEllipsoidCap& cap, double dx, double dy);

// Writes the cap into the 16-bit work buffer (rows in work order) or the
// float relief; Esc after a row (confirmed) sets ErrorCode 1 (16-bit) or
// QuietFileError 1 (float) and stops.
void StampEllipsoidCap(bool draw, TReliefGrid& work, float zOffset, float r2, float r1, float z, float y, float x);
void StampEllipsoidCapFloat(bool draw, TReliefGrid& relief, float r2, float r1, float z, float y, float x);
// The cap combined into the current relief by the mode; nothing when |Z|,
// R1 or R2 is below 0.001.
void ComputeEllipseRelief(uint8_t mode, bool draw, float r2, float r1, float z, float y, float x);

// The dialog's check on OK: 1984 is shown when |Z| reaches a radius; false
// (the operation dropped) when a value is below 0.001; otherwise Z is kept
// 0.001 below both radii.
bool CheckEllipseValues(TEllipseParams& p);

// The dialog's rows: centre 1, -Z 2, R1 3, R2 4, R1 and R2 together 5, the
// input form 6, mode rows from 7, active 13, OK 14.
constexpr int kEllipseCentreRow = 1, kEllipseHeightRow = 2, kEllipseRadiusXRow = 3, kEllipseRadiusYRow = 4,
              kEllipseBothRow = 5, kEllipseFormRow = 6, kEllipseModeRows = 7;
extern const TGeneratorKind EllipseKind;
// The popup the dialog shows for the values.
void BuildEllipsePopup(TGeneratorRun& run, const TEllipseParams& p, TPopupList& list);

// The dialog, the computation (new operations) and the storing.
void GenerateEllipseRelief(float centreX, float centreY, uint8_t mode, bool edit, float r2, float r1, float z);
// A new ellipse at the middle of the current relief (R1 = R2 = 10, Z 0.1, add).
void StartEllipseRelief();
// The ellipse in the vector store (a single point with an object number).
void EditEllipseRelief();
void ReplayEllipseOperation(int32_t n);
