// The WMF import: the polylines, polygons and polypolygons of a Windows
// metafile (".WMF", the 16-bit record format) as contours of the drawing.
// Every other record, text included, is passed over; no mapping mode,
// window or placeable scale is applied: one unit is 1/600 inch.
//
// The file (little-endian):
//   OFFSET SIZE DESCRIPTION
//        0    4 placeable key 0x9AC6CDD7 (only then the 22-byte placeable
//               header, whose box and units per inch are not used)
//   H +  0    2 type (1 memory, 2 disk)
//   H +  2    2 header size in 16-bit words (9); records begin at
//               H + 2 x header size
//   R +  0    4 record size in 16-bit words (at least 3: the head)
//   R +  4    2 function
//   R +  6  ... parameters, record size x 2 - 6 bytes
// Functions read: 0x0000 end; 0x0324 polygon and 0x0325 polyline (a point
// count n, then n points x, y, signed 16-bit); 0x0538 polypolygon (a count
// m, m point counts, then all points). Each polygon or polyline is a
// contour: 11 at its first point, 10 at the others, not closed by an extra
// point.
//
// Bad input: a record size below 3 words or reaching past the file ends
// the reading (what came before stays); a point count reaching past its
// record, a count below 1, a polypolygon count reaching past its record and
// parameters above 65534 bytes skip the record; a polypolygon's polygons of
// 0 points are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr uint32_t kWmfPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kWmfPlaceableHeaderBytes = 22;
constexpr uint32_t kWmfRecordHeadWords = 3;
constexpr size_t kWmfParameterBytesMax = 65534;
constexpr double kWmfMmPerUnit = 25.4 / 600.0;
constexpr uint16_t kWmfEnd = 0x0000;
constexpr uint16_t kWmfPolygon = 0x0324;
constexpr uint16_t kWmfPolyline = 0x0325;
constexpr uint16_t kWmfPolyPolygon = 0x0538;

// How the reading ended.
enum TWmfStop : uint8_t {
  kWmfStopEndRecord = 0,  // the end record
  kWmfStopFileEnd,        // the file ended (at a record head or inside a record)
  kWmfStopBadSize,        // a record size below the head's 3 words
  kWmfStopNoHeader,       // too short for the header
  kWmfStopAsked,          // the caller's progress call said stop (Esc)
};

struct TWmfReadResult {
  TWmfStop stop = kWmfStopEndRecord;
  bool placeable = false;
  int64_t records = 0;   // metafile records read
  int64_t skipped = 0;   // handled records skipped as bad
  int64_t firstSkipped = -1;  // the record number (from 1) of the first skipped
};

// Called after each record head with the byte position; false stops.
using TWmfProgress = bool (*)(void* context, size_t position);

// The contours of the metafile bytes appended to out.
TWmfReadResult ReadWmfBytes(const uint8_t* data, size_t size, std::vector<TVectorRecord>& out,
                            TWmfProgress progress = nullptr, void* context = nullptr);

// Import of code 3018: the open dialog (".WMF", folder of block 50, stored
// back), then ReadWmfFile into target.
void RunWmfImport(const std::string& target);
// The contours of the metafile appended to the target vector file and
// drawn; the layer counts and the view follow. A file that cannot be read
// is told (message 2042) and changes nothing.
void ReadWmfFile(const std::string& metafile, const std::string& target);
