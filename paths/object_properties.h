// Machining properties of the marked objects, kept with the drawing instead
// of machined at once: a cut-out mark in the z of each contour start (-1
// inside, -2 outside, -4 on the line, 0 none) or a line in the object
// property store ("BOHRUN" drilling, "SPIRBO" spiral drilling, "SENKUN"
// countersink, "TASCHE" pocket). The automatic machining of the layers
// (layer_machining.h) turns them into paths on output.
//
// Value texts of the property lines:
//   "BOHRUN" hole radius, 3 decimals right-aligned in 8 characters
//   "SPIRBO" hole radius, pitch per turn, spiral kind (4 first, 2 second),
//            trailing zeros and a point left last dropped, one blank apart
//   "SENKUN" counterbore depth, countersink radius, half cone angle
//            (degrees), hole radius, each as for "BOHRUN", one blank apart
//   "TASCHE" none
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"

struct TPopupList;

constexpr TPropertyKind kKindDrillHole = -999;
constexpr TPropertyKind kKindSpiralHole = -998;
constexpr TPropertyKind kKindCountersink = -997;
constexpr TPropertyKind kKindPocket = -996;

// Kinds of AssignHoleProperty.
constexpr int kHoleDrilling = 1;
constexpr int kHoleSpiralSecond = 2;
constexpr int kHoleCountersink = 3;
constexpr int kHoleSpiralFirst = 4;

// The property of the object coded in z: its kind (0 for none or no
// machining kind) and up to four values (0 where the kind has none).
void ReadMachiningProperty(float z, TPropertyKind& kind, float (&values)[4]);
// The same for a property line as it stands in the store.
void ParseMachiningLine(const std::string& line, TPropertyKind& kind, float (&values)[4]);

// "%8.3f" cut to its first 8 characters.
std::string FormatHoleNumber(float v);
// "%10.3f" without trailing zeros, a point left last and leading blanks.
std::string FormatSpiralNumber(float v);

// Replaces every contour of the file by a point object (a start and a line
// point) at the centre of the extents of its points (starts 11 and 27, line
// and 3D points); other records are dropped. AssignHoleProperty turns arcs
// and curves into points first.
void ContoursToPointObjects(const std::string& file);

// Command 856: the property menu over the marked objects.
void RunObjectPropertyMenu();
// Asks the hole values and gives every marked object the property.
void AssignHoleProperty(int kind);
// Gives every marked closed contour the pocket property.
void AssignPocketProperty();
// Orients the store's contours by their nesting, arcs and curves kept; all
// reversed when a = b. A store that cannot be rewritten stays (message 8).
void OrientMarkedContours(int a, int b);
// The tab fields of parameter block 35.
void EditTabValues();
// Sees the menu as it is filled, before it is shown (tests read its states).
extern void (*ObjectPropertyMenuHook)(const TPopupList& list);
