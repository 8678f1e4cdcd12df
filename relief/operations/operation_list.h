// The relief operation list.
//
// The operation list file (OperationListFile, relief/core/relief_layer.h)
// is a vector file of 13-byte records. An operation is one object of it:
//   type 11   start, z = -(1000 + n) codes the object number n, 1..31999
//   type 10   its points (x, y); z <= -10000 is a pen-up move, the start of
//             a further contour joined into the operation's one chain
//   type 12   3D points, kept
//   type 11   with the same z as the start: the object goes on (contours
//             that were not joined)
// The object ends at the next type-11 record with another z or with
// z >= -1000, or at the end of the file. Contour starts with z >= -1000
// (0 and the marks -1, -2, -4) begin plain contours, which are no
// operations and are passed over, as are records of other types between
// the objects. The list order is the file order: the first object is
// operation 1 and is applied first. Its parameters are one property line of
// the object number (operation_params.h); what an operation produced by
// itself is its relief copy "RO<n>.TMR" (BuildObjectReliefName).
//
// A new operation's contours are joined into one chain before it is stored
// (RecodeContourStarts mode 1), so that writing its line gives it exactly
// one object number.
//
// Objects of the list file: every type-11 record begins one, except a start
// with the same z as the operation it follows (that operation goes on); an
// object runs to the next object's start. Records before the first start
// belong to none. Every list service below (copy, delete, insert, swap,
// reverse, replace) moves whole objects by this one rule, so an operation
// with unjoined starts moves as one, and counts operations, not starts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

struct TReliefOperation {
  int32_t number = 0;    // object number
  int32_t position = 0;  // record index of its start record (0-based)
  int32_t end = 0;       // index of the record after its last one
};

// The object number of an operation start record: a type-11 record whose z
// codes one; else -1.
int32_t OperationNumberOfRecord(const TVectorRecord& record);
// The operations of a list file in list order; false when the file could
// not be read (operations then empty). A missing file holds none.
bool ListReliefOperations(const std::string& listFile, std::vector<TReliefOperation>& operations);

// The record indexes at which the list's objects begin (plain contours and
// operations), in file order.
std::vector<int32_t> ListObjectStarts(const std::vector<TVectorRecord>& records);

// --- the list file services -------------------------------------------------------------------
// The 0-based index of the current operation, over the list's operations;
// the relief command loop sets it to 0 when it starts.
extern int32_t CurrentListIndex;

// The message of a list too short to hold an operation.
constexpr int16_t kMsgListTooShort = 42;
// True when OperationListFile holds at least two records; else message 42.
bool RequireOperationListRecords();

// The operations of OperationListFile.
int32_t CountListOperations();
// The operations that begin before record position.
int32_t GetOperationOrdinal(int32_t position);

// The list window: the start records of operations index-7 .. index+7
// (type 0 where there is none) and the record position of operation index
// (the file's record count when there is none).
constexpr int kListWindowHalf = 7;
using TListWindowEntries = std::array<TVectorRecord, 2 * kListWindowHalf + 1>;
void FetchListWindowEntries(int32_t index, TListWindowEntries& entries, int32_t& position);
// The record position of operation index; the record count when there is none.
int32_t OperationPosition(int32_t index);

// "VekAR1.TMP" anew with the object from record position on.
bool CopyListObjectToStore(int32_t position);
// The object from record position on taken out of the list.
bool DeleteListObject(int32_t position);
// "VekAR1.TMP" put into the list before its n-th operation (1-based; n <= 1:
// before the first object; beyond the last: at the end).
bool InsertStoreIntoListAt(int32_t n);
// Operation index exchanged with its predecessor (direction 0) or successor
// (1); the records between two operations move with the one before them.
// False when there is no such neighbour.
bool SwapAdjacentListObjects(int32_t index, int direction);
// The file's objects in reverse order; records before the first stay first.
bool ReverseObjectOrder(const std::string& file);
// The object from record position on replaced by the records of
// "VekAR1.TMP" at its place (the one replace routine: delete, then insert
// there). False, the list unchanged, when position holds no record or the
// store cannot be read.
bool ReplaceListObjectAt(int32_t position);
// The first operation whose start has z startZ replaced by the store
// (ReplaceListObjectAt); without such an operation the store is appended.
bool ReplaceListObjectWithStore(float startZ);
// The edited object back into the list: the store replaces the operation
// whose start has the z of the store's first record (an edit's store keeps
// its object's number there); an empty store changes nothing.
bool ReplaceListObjectWithEditedStore();
// What FindNearestListObject gives when no object is near enough.
constexpr int32_t kNoListObject = -1;
// The record position of the start of the object holding the segment
// nearest to (x, y) (the segments the records are drawn with:
// WalkDrawnSegments, arcs and curves along their points); kNoListObject when the file is empty or
// no segment lies nearer than 10000 mm. (Position 0 is the first object, so
// a pick that finds nothing must not be read as 0.)
int32_t FindNearestListObject(const std::string& file, double x, double y);
// Draws the object at record position in colour: colour 12 with pen-up
// moves, others record by record.
void DrawListObject(int32_t position, uint8_t colour);
// Operations turned into plain contours in a vector file: every pen-up
// record (type 10, z <= -10000) becomes a contour start and every negative z
// becomes 0.
bool SplitChainsIntoContours(const std::string& file);
// ReplaceListObjectWithStore, and the new records drawn in the list colour.
void WriteVectorStoreIntoListFile(float mark);
// Empties the store and lets the user mark objects of the list file, which
// are copied (the list stays as it is); only the first marked object stays
// in the store, drawn in colour 12, the others are drawn back in colour 13.
// A marked operation comes whole, with every record the list services count
// to it (a marked contour may be only part of it), so that writing the store
// back loses nothing. False, the store empty, when nothing was marked.
bool PickOperationIntoStore();

// The colours of the relief's contours: list objects, the picked one, the
// parked selection.
constexpr uint8_t kListObjectColour = 13;
constexpr uint8_t kPickedObjectColour = 12;
constexpr uint8_t kParkedContourColour = 11;
