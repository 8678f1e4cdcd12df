// Property exchange of the drawing files: the property section of a ".SLD"
// becomes the object property store, or is merged into it object by object,
// and the object-number list records which object numbers were taken and
// which new numbers replace them.
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "platform/files.h"

// The object-number list: a count, the object numbers in the order taken
// and, by number, the replacement of a merged object; it holds every number
// an object can carry, so that no object of a drawing loses its properties
// on a save or a merge.
// One list at a time.
constexpr int32_t kObjectNumberTableMax = kHighestObjectNumber;
struct TObjectNumberTable {
  int32_t count = 0;
  int32_t numbers[kObjectNumberTableMax] = {};
  // By object number: listed already; the replacement of a merged object (0: none).
  bool listed[kHighestObjectNumber + 1] = {};
  int32_t replacementOf[kHighestObjectNumber + 1] = {};
  // An appended object that found no number left: its contours lose their
  // mark, so that they do not carry another object's properties.
  bool dropped[kHighestObjectNumber + 1] = {};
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
// object that needs a new number when none is left loses its mark (said
// once, kMsgNoObjectNumberLeft).
void ReadPropertySection(plat::TPasFile& file, int32_t start, int32_t end, bool append);
// The z of a merged contour start carrying object number old, renumbered as
// the merge of its property section renumbered it; 0 (no mark) for an object
// that found no number left; z as it was otherwise.
float MergedObjectZ(float z);
