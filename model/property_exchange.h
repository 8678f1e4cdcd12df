// Property exchange of the drawing files: the property section of a ".SLD"
// becomes the object property store, or is merged into it object by object,
// and the object-number list records which object numbers were taken and
// which new numbers replace them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

// The object-number list: a count, up to 5000 object numbers and as many
// replacement numbers. One list at a time.
constexpr int32_t kObjectNumberTableMax = 5000;
struct TObjectNumberTable {
  int32_t count = 0;
  int32_t numbers[kObjectNumberTableMax] = {};
  int32_t replacements[kObjectNumberTableMax] = {};
};
extern TObjectNumberTable* ObjectNumberTable;
void AllocObjectNumberTable();
void FreeObjectNumberTable();
// Adds the object number of a contour-start z (skipped: none, listed, table full).
void CollectObjectNumber(float z);
// Appends the section for the table's numbers in table order: per object the
// line "#" + its 6-digit number and its property line when it has one, each
// ended by CR LF.
void WritePropertySection(std::string& text);
// The bytes start..end of the open drawing become the store (append false;
// the store before stays as "EIGENSCH.BAK") or are merged into it object by
// object (append true): an object whose number already has a property line
// gets the next free number, the table maps old to new. A line where a
// header belongs, or a header whose number is not one, is passed over; the
// merge stops when the table is full.
void ReadPropertySection(plat::TPasFile& file, int32_t start, int32_t end, bool append);
