// The relief operation list.
#include "relief/operations/operation_list.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/drawn_segments.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "view/view_transform.h"

// Any record that is not a contour start gives -1. Callers test for a number above 0, so a start
// whose z decodes to 0 or less is treated the same way: no operation begins there.
int32_t OperationNumberOfRecord(const TVectorRecord& record) {
  if (record.type != kRecContourStart) return -1;
  return DecodeObjectNumberFromZ(record.z);
}

// Each range is half open, from the operation's start to the next object's start or the end of the
// file. An object without a number is left out of the result but still ends the operation before
// it. When the file cannot be read, operations comes back empty with false.
bool ListReliefOperations(const std::string& listFile, std::vector<TReliefOperation>& operations) {
  operations.clear();
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(listFile, -1, records)) return false;
  const std::vector<int32_t> starts = ListObjectStarts(records);
  for (size_t k = 0; k < starts.size(); ++k) {
    const int32_t n = OperationNumberOfRecord(records[size_t(starts[k])]);
    const int32_t end = k + 1 < starts.size() ? starts[k + 1] : int32_t(records.size());
    if (n > 0) operations.push_back(TReliefOperation{n, starts[k], end});
  }
  return true;
}

// --- objects ---------------------------------------------------------------------------------

std::vector<int32_t> ListObjectStarts(const std::vector<TVectorRecord>& records) {
  std::vector<int32_t> starts;
  assert(records.size() <= size_t(INT32_MAX));
  // Only an operation can span several starts. While one is open, further starts with exactly its
  // z belong to it; a start without a number is an object by itself, even when the next one has
  // the same z. Numbered starts at records 0 and 5 with one z and at 9 with another give {0, 9}.
  bool operationOpen = false;
  float openZ = 0;
  for (int32_t i = 0; i < int32_t(records.size()); ++i) {
    const TVectorRecord& r = records[size_t(i)];
    if (r.type != kRecContourStart) continue;
    if (operationOpen && r.z == openZ) continue;
    starts.push_back(i);
    operationOpen = OperationNumberOfRecord(r) > 0;
    openZ = r.z;
  }
  return starts;
}

// --- the list file services -------------------------------------------------------------------

int32_t CurrentListIndex = 0;

namespace {

// Every rewrite goes through this one name, whichever file it is for, so two rewrites must not
// overlap.
constexpr const char* kListRewriteName = "VekAR2.TMP";

// A snapshot of one list file. Both index vectors ascend and refer to records; after a rewrite the
// positions taken from an older snapshot may point into other objects.
struct TLoadedList {
  std::vector<TVectorRecord> records;
  std::vector<int32_t> objects;     // starts of all objects
  std::vector<int32_t> operations;  // starts of the operations among them
  int32_t count() const { return int32_t(records.size()); }
  // The record after the object that holds record position.
  int32_t ObjectEnd(int32_t position) const {
    // Position may lie anywhere in the object. With objects at {0, 9, 14}, both 9 and 11 give 14,
    // while 14 and anything after it give the record count.
    const auto next = std::upper_bound(objects.begin(), objects.end(), position);
    return next == objects.end() ? count() : *next;
  }
  // The start of operation index + 1, or the end of the file.
  int32_t OperationStartOrEnd(size_t index) const {
    // An index past the last operation means the end of the file, which lets callers use the
    // result as a range end without a check of their own.
    return index < operations.size() ? operations[index] : count();
  }
};

TLoadedList LoadList(const std::string& file) {
  TLoadedList list;
  // An unreadable file loads as an empty list, so the position checks against count() then refuse
  // every position.
  if (!ReadVectorRecords(file, -1, list.records)) list.records.clear();
  list.objects = ListObjectStarts(list.records);
  for (const int32_t s : list.objects)
    if (OperationNumberOfRecord(list.records[size_t(s)]) > 0) list.operations.push_back(s);
  return list;
}

TLoadedList LoadList() { return LoadList(OperationListFile); }

// The list written anew from the ranges [first, last) of records, in order;
// through a scratch file renamed over it, so a failed write leaves the list.
bool RewriteList(const std::string& file, const std::vector<TVectorRecord>& records,
                 std::initializer_list<std::pair<int32_t, int32_t>> ranges,
                 const std::vector<TVectorRecord>* inserted = nullptr, int32_t insertAfterRange = -1) {
  std::vector<TVectorRecord> out;
  out.reserve(records.size() + (inserted ? inserted->size() : 0));
  int32_t k = 0;
  // The order of the ranges is the order in the new file: a range left out deletes its records,
  // and exchanged ranges move them. The inserted records follow the range with index
  // insertAfterRange, counted from 0; the default -1 matches none.
  for (const auto& [first, last] : ranges) {
    assert(first >= 0 && first <= last && last <= int32_t(records.size()));
    out.insert(out.end(), records.begin() + first, records.begin() + last);
    if (inserted && k == insertAfterRange) out.insert(out.end(), inserted->begin(), inserted->end());
    ++k;
  }
  if (!WriteVectorRecords(kListRewriteName, out.data(), out.size(), false)) {
    DeleteFileIfExists(kListRewriteName);
    return false;
  }
  RenameFileReplacing(kListRewriteName, file);
  return true;
}

}  // namespace

bool RequireOperationListRecords() {
  if (GetFileByteSize(OperationListFile) >= 2 * int64_t(kVectorRecordSize)) return true;
  ShowMessageNumber(kMsgListTooShort);
  return false;
}

int32_t CountListOperations() { return int32_t(LoadList().operations.size()); }

// Counts the operation starts before position. With operations at {3, 10, 20}, position 10 gives 1
// and position 11 gives 2.
int32_t GetOperationOrdinal(int32_t position) {
  const TLoadedList list = LoadList();
  return int32_t(std::lower_bound(list.operations.begin(), list.operations.end(), position) -
                 list.operations.begin());
}

// A negative index gives the end of the list, just as one past the last operation does.
int32_t OperationPosition(int32_t index) {
  const TLoadedList list = LoadList();
  return index >= 0 ? list.OperationStartOrEnd(size_t(index)) : list.count();
}

void FetchListWindowEntries(int32_t index, TListWindowEntries& entries, int32_t& position) {
  const TLoadedList list = LoadList();
  for (int k = -kListWindowHalf; k <= kListWindowHalf; ++k) {
    TVectorRecord& e = entries[size_t(k + kListWindowHalf)];
    ZeroVectorRecord(e);
    // Added in 64 bits, so an index near the int32_t limits cannot overflow. Slots before the
    // first or after the last operation keep the zeroed record.
    const int64_t i = int64_t(index) + k;
    if (i >= 0 && i < int64_t(list.operations.size())) e = list.records[size_t(list.operations[size_t(i)])];
  }
  position = index >= 0 ? list.OperationStartOrEnd(size_t(index)) : list.count();
}

bool CopyListObjectToStore(int32_t position) {
  const TLoadedList list = LoadList();
  // A position outside the list empties the store, so no earlier contents remain there to be taken
  // for the object asked for.
  if (position < 0 || position >= list.count()) return EmptyVectorFile(kVectorStoreName);
  const int32_t end = list.ObjectEnd(position);
  return WriteVectorRecords(kVectorStoreName, list.records.data() + position, size_t(end - position), false);
}

// Removes from position to the end of its object, so position must be the object's start for the
// whole object to go.
bool DeleteListObject(int32_t position) {
  const TLoadedList list = LoadList();
  if (position < 0 || position >= list.count()) return false;
  return RewriteList(OperationListFile, list.records, {{0, position}, {list.ObjectEnd(position), list.count()}});
}

// Here n counts operations from 1. Up to 1 the store goes before the first object, numbered or
// not; past the last operation it is appended. With operations at {0, 9, 14}, n 2 inserts at
// record 9.
bool InsertStoreIntoListAt(int32_t n) {
  const TLoadedList list = LoadList();
  std::vector<TVectorRecord> store;
  if (!ReadVectorRecords(kVectorStoreName, -1, store)) return false;
  int32_t at = list.count();
  if (n <= 1)
    at = list.objects.empty() ? list.count() : list.objects.front();
  else if (size_t(n) <= list.operations.size())
    at = list.operations[size_t(n - 1)];
  return RewriteList(OperationListFile, list.records, {{0, at}, {at, list.count()}}, &store, 0);
}

// Direction 0 exchanges the operation with the one before it, any other value with the one after
// it. Unnumbered objects lying behind either operation move along with it. With operations at {0,
// 9, 14} and 20 records, index 1 and direction 0 write [9, 14), [0, 9), [14, 20).
bool SwapAdjacentListObjects(int32_t index, int direction) {
  const TLoadedList list = LoadList();
  const int32_t first = direction == 0 ? index - 1 : index;  // the earlier of the two
  if (first < 0 || size_t(first) + 1 >= list.operations.size()) return false;
  const int32_t a = list.operations[size_t(first)];
  const int32_t b = list.operations[size_t(first) + 1];
  const int32_t c = list.OperationStartOrEnd(size_t(first) + 2);
  return RewriteList(OperationListFile, list.records, {{0, a}, {b, c}, {a, b}, {c, list.count()}});
}

bool ReverseObjectOrder(const std::string& file) {
  const TLoadedList list = LoadList(file);
  if (list.objects.size() < 2) return true;
  // Records before the first object belong to none and stay at the front; only whole objects
  // change places, each keeping its inner order.
  std::vector<TVectorRecord> out(list.records.begin(), list.records.begin() + list.objects.front());
  for (size_t k = list.objects.size(); k-- > 0;) {
    const int32_t end = k + 1 < list.objects.size() ? list.objects[k + 1] : list.count();
    out.insert(out.end(), list.records.begin() + list.objects[k], list.records.begin() + end);
  }
  return RewriteList(file, out, {{0, int32_t(out.size())}});
}

namespace {

// The store put in place of the records [at, end) of the list.
bool PutStoreInPlace(const TLoadedList& list, int32_t at, int32_t end) {
  std::vector<TVectorRecord> store;
  if (!ReadVectorRecords(kVectorStoreName, -1, store)) return false;
  // With at equal to end nothing is removed and the store is purely inserted; with both at the
  // record count it is appended.
  return RewriteList(OperationListFile, list.records, {{0, at}, {end, list.count()}}, &store, 0);
}

// The start of the first operation whose start has that z; the record count when none has.
int32_t FirstOperationWithZ(const TLoadedList& list, float startZ) {
  for (const int32_t s : list.operations)
    if (list.records[size_t(s)].z == startZ) return s;
  return list.count();
}

}  // namespace

bool ReplaceListObjectAt(int32_t position) {
  const TLoadedList list = LoadList();
  if (position < 0 || position >= list.count()) return false;
  return PutStoreInPlace(list, position, list.ObjectEnd(position));
}

// The operation is found by an exact match of z. When none has it, the store is appended to the
// list as a new object.
bool ReplaceListObjectWithStore(float startZ) {
  const TLoadedList list = LoadList();
  const int32_t at = FirstOperationWithZ(list, startZ);
  return PutStoreInPlace(list, at, at < list.count() ? list.ObjectEnd(at) : at);
}

// The z of the store's first record decides which operation is replaced, so an edit must leave
// that mark unchanged or the store is appended instead.
bool ReplaceListObjectWithEditedStore() {
  std::vector<TVectorRecord> store;
  ReadVectorRecords(kVectorStoreName, 1, store);
  return !store.empty() && ReplaceListObjectWithStore(store[0].z);
}

int32_t FindNearestListObject(const std::string& file, double x, double y) {
  const TLoadedList list = LoadList(file);
  // Also the pick limit: a segment this far away or farther is never chosen. Of equally near
  // segments the first one drawn wins.
  double best = 10000.0;
  int32_t segment = -1;
  // Arcs and curves are measured along the points they are drawn with, not
  // from their radius or control records.
  WalkDrawnSegments(list.records.data(), list.count(), [&](const TDrawnSegment& s) {
    const double d = DistancePointToSegment(x, y, s.ax, s.ay, s.bx, s.by);
    if (s.record >= 1 && d < best) {
      best = d;
      segment = int32_t(s.record);
    }
  });
  // Records before the first object belong to none. This test also ensures that the search below
  // finds a start at or before segment, so stepping back by one stays inside the vector.
  if (segment < 0 || list.objects.empty() || segment < list.objects.front()) return kNoListObject;
  return *(std::upper_bound(list.objects.begin(), list.objects.end(), segment) - 1);
}

void DrawListObject(int32_t position, uint8_t colour) {
  const TLoadedList list = LoadList();
  if (position < 0 || position >= list.count()) return;
  const int32_t end = list.ObjectEnd(position);
  DrawVectorRecords(list.records.data() + position, size_t(end - position), 13, colour, 0);
}

void WriteVectorStoreIntoListFile(float mark) {
  // The store is drawn only once the list has taken it, so the picture does not show a change the
  // file lacks.
  if (!ReplaceListObjectWithStore(mark)) return;
  const std::vector<TVectorRecord> store = ReadAllVectorRecords(kVectorStoreName);
  DrawVectorRecords(store.data(), store.size(), 13, kListObjectColour, 0);
}

bool PickOperationIntoStore() {
  PickListFileObjects();
  std::vector<TVectorRecord> store = ReadAllVectorRecords(kVectorStoreName);
  const std::vector<int32_t> objects = ListObjectStarts(store);
  if (objects.empty()) {
    ClearVectorStore();
    return false;
  }
  // Only the first picked object is kept. The rest are drawn in the list colour, leaving the kept
  // one alone in the picked colour.
  const size_t first = size_t(objects[0]);
  const size_t end = objects.size() > 1 ? size_t(objects[1]) : store.size();
  DrawVectorRecords(store.data() + end, store.size() - end, kCopyMode, kListObjectColour, 0);
  std::vector<TVectorRecord> picked(store.begin() + int64_t(first), store.begin() + int64_t(end));
  // For an operation the list's own records replace the picked ones, so the store receives
  // everything from its start to the next object. An unnumbered object, or a z the list does not
  // hold, stays as picked.
  if (OperationNumberOfRecord(picked[0]) > 0) {
    const TLoadedList list = LoadList();
    const int32_t at = FirstOperationWithZ(list, picked[0].z);
    if (at < list.count())
      picked.assign(list.records.begin() + at, list.records.begin() + list.ObjectEnd(at));
  }
  if (!WriteVectorRecords(kVectorStoreName, picked.data(), picked.size(), false)) {
    ClearVectorStore();
    return false;
  }
  // Set only after the write succeeded; both failure paths empty the store instead.
  StoreHoldsData = 1;
  DrawVectorRecords(picked.data(), picked.size(), kCopyMode, kPickedObjectColour, 0);
  return true;
}

// Whether a record's z is a height or an operation's mark: an arc's z is
// its sweep or turn (negative clockwise), an ellipse's and a carried
// record's z are theirs, and the records past the drawing kinds hold values
// of their own.
static bool ZIsHeightOrMark(uint8_t type) {
  return type != kRecArc && type != kRecArcCentre && type != kRecEllipseRadii && type != kRecEllipticArc &&
         type != kRecPassThrough && type < kRecLayer;
}

bool SplitChainsIntoContours(const std::string& file) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return false;
  for (TVectorRecord& r : records) {
    // This test must come before the next line, which can set the same z to 0 and would erase the
    // pen-up value that marks the break. The new start then loses its negative z there too.
    if (r.type == kRecLinePoint && r.z <= kPenUpZ) r.type = kRecContourStart;
    if (r.z < 0 && ZIsHeightOrMark(r.type)) r.z = 0;
  }
  return WriteVectorRecords(file, records.data(), records.size(), false);
}
