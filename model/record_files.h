// Whole-file record operations.
//
// Extents, copying and appending with conversion between vector and point
// records, and coordinate transforms in place, on record files named by
// name. A file's kind (vector or point) comes from its name
// (GetDataFileKind). Every whole-file operation moves its records in blocks
// through buffers of its own: 5000 records, or for copies between files on
// disk 16384 (whole pages) and, for a plain vector copy, the file's bytes in
// pieces of 256 KB.
//
// Record types are changed by their meaning wherever coordinates change:
// points (10, 11, 12, 14-16, 18, 19, 25-27) move; arcs (13) and elliptic
// arcs (20, 21) keep their shape with radius and angles adjusted; headers,
// tool records, layer and angle records stay. Extents records (1, 5) move in
// shifts and scales; a stored extents head (records 0 and 1 of types 1 and
// 5) is rewritten from the transformed corners in every transform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/checked_files.h"
#include "model/vector_records.h"

// --- whole-file operations ---------------------------------------------------------
// Extents of a vector or point file: a stored head wider and taller than
// 0.1 is taken as it is, otherwise the records are scanned (x, y of types
// 10, 11, 12, 18; z of the heights among them). A file of fewer than two
// records gives all zero.
void ReadFileExtents(const std::string& name, TVectorExtentsPair& pair);

// Flags of CopyOrAppendRecordFile.
constexpr int kCopyNew = 1;             // create the target (else append)
constexpr int kCopyDraw = 4;            // draw the records in the colour, no progress bar
constexpr int kCopyDropAttributes = 8;  // vector target: drop 1, 5, 6, 7, 9, 150-157
constexpr int kCopyDropLayers = 16;     // drop layer records (128)
// False when the copy did not arrive whole (a short write, said with
// message 8 once) or could not begin (a file of another kind, not opened).
bool CopyOrAppendRecordFile(const std::string& source, const std::string& target, int flags, int colour);
// Appends source to target (flags as above, kCopyNew aside); a copy that
// falls short is cut off again, so that the target keeps no part of it:
// false then, and the caller keeps its source.
bool AppendRecordFileWhole(const std::string& source, const std::string& target, int flags, int colour);
// Whether the copy keeps record for a vector or a point target with these
// flags; a tool record 157 for a point file becomes the layer record that
// carries its change station.
bool KeepRecordForCopyTarget(TVectorRecord& record, bool vectorTarget, int flags);
// Appends source to the current layer file, drawn in the layer's colour.
void AppendToCurrentLayer(const std::string& source);
// Copies the records from .. to (0-based, both included) of an open vector
// file (record size 13) to an open target at its current position, in
// blocks of at most 5000 records. A firstType other than 0 becomes the type
// of the first record copied. A range reaching past the source's end copies
// the records that exist; an empty range copies nothing. Returns the
// records written.
int32_t CopyRecordRange(TFileRec& sourceFile, TFileRec& targetFile, int32_t from, int32_t to, uint8_t firstType);
// Copies a vector file record for record in blocks of 5000; the target is
// created anew. A source that cannot be opened leaves the target untouched;
// a file copied over itself is left alone. True when every record arrived.
bool CopyVectorFile(const std::string& source, const std::string& target);
// Hands every vector record of an open data-file slot, from its position to
// its end, to the visitor, reading blocks of 5000 through a buffer of its own.
void VisitSlotVectorRecords(int slot, const std::function<void(const TVectorRecord&)>& visit);

// Modes of TransformFileCoordinates.
constexpr int kTransformShift = 1;    // x + vx, y + vy
constexpr int kTransformMirrorX = 2;  // x = vx - x
constexpr int kTransformMirrorY = 3;  // y = vy - y
constexpr int kTransformScale = 4;    // about (cx, cy) by vx, vy
void TransformFileCoordinates(const std::string& name, double cx, double cy, double vx, double vy, int mode);
// Turns the file about (cx, cy) by angle (radians, counter-clockwise).
void RotateFileCoordinates(const std::string& name, double cx, double cy, double angle);
