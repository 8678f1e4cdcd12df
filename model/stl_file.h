// STL meshes, ASCII or binary, read into a plain file of triangles.
//
// Binary STL, little-endian:
//   OFFSET SIZE DESCRIPTION
//        0   80 header text (up to its first zero byte)
//       80    4 facet count n, unsigned
//       84   50 facet 1: normal (3 floats, skipped), three vertices
//                (3 x 3 floats, bytes 12-47), attribute (2 bytes, skipped)
//      ...      facets 2..n
// ASCII STL: lines "solid NAME", per facet "facet normal ...", "outer loop",
// three "vertex X Y Z", "endloop", "endfacet", and "endsolid NAME"; keywords
// in any case, lines indented by blanks.
//
// Which form: a file of exactly 84 + 50 x n bytes is binary; otherwise it
// is ASCII when its first line starts with "solid" and its next non-empty
// line with "facet normal" (or "endsolid": a model without facets), else
// binary. Binary reading stops after n facets or at the last whole facet of
// a file shorter than n announces.
//
// Facets with a coordinate that is not finite or beyond kStlCoordinateLimit
// in magnitude are skipped and counted; the description says how many.
//
// Triangle file: headerless TStlTriangleRecords (39 bytes): three type-12
// vector records, the vertices in the file's order.
#pragma once

#include <cstdint>
#include <string>

#include "frame/import_report.h"
#include "model/vector_records.h"

#pragma pack(push, 1)
struct TStlTriangleRecord {
  TVectorRecord corner[3];
};
#pragma pack(pop)
static_assert(sizeof(TStlTriangleRecord) == 39);

constexpr int kStlTriangleBuffer = 10000;        // triangles written per block
constexpr double kStlCoordinateLimit = kImportLargestCoordinate;  // mm; a facet beyond it is skipped
constexpr int64_t kStlProgressFileSize = 500000; // bytes from which the progress bar shows
constexpr int kStlBinaryHeader = 84;
constexpr int kStlBinaryFacet = 50;
// The start extents: minimum above every sound mesh, maximum below it.
constexpr float kStlStartXY = 100000.0f, kStlStartZ = 10000.0f;

// What one scan of an STL file found.
struct TStlScanInfo {
  bool ascii = false;
  uint32_t declaredFacets = 0;  // binary: the header's count
  int64_t triangles = 0;        // handed on
  int64_t skipped = 0;          // not finite or beyond the limit
  std::string title;            // ASCII: the solid line; binary: the header text
  bool aborted = false;         // Esc confirmed
  int64_t facetsHeld = 0;       // binary: the whole facets the file holds
  bool cut = false;             // ends inside a facet (a part of one, or ASCII without its end)
};

// What the scan found in the import report's words: the triangles kept,
// those beyond every work area, a binary count that the file's size does
// not match, and a cut.
void FillStlImportReport(const TStlScanInfo& info, TImportReport& report);

// Receives every sound triangle: nine coordinates, x y z of each vertex.
class TStlTriangleSink {
 public:
  virtual void Take(const float* v) = 0;

 protected:
  ~TStlTriangleSink() = default;
};

// True when the file is to be read as ASCII (the rule above).
bool IsAsciiStlFile(const std::string& name);

// Reads the file and hands every sound triangle to the sink. abortPoll, when
// given, is asked every few thousand facets; true stops the reading. With
// progress the progress bar follows files of kStlProgressFileSize bytes or
// more. False, with QuietFileError 1001, when the file does not open; a
// failed read ends the reading (1011).
bool ScanStlFile(const std::string& name, TStlTriangleSink& sink, TStlScanInfo& info, bool progress,
                 bool (*abortPoll)());

// The one-line description: "STL - ASCII " + the solid line, or
// "STL - Binär " + count + " Faces " + header text; skipped facets add
// their number and message 9511.
std::string DescribeStlScan(const TStlScanInfo& info);

// The whole read: clears QuietFileError, starts the extents at (100000,
// 100000, 10000) / (-100000, -100000, -10000) (types 1 and 5), writes every
// sound triangle to triangleName (created anew) and widens the extents by
// its vertices; description gets DescribeStlScan cut to maxLength.
// QuietFileError afterwards: 0, 1 Esc (the triangles read so far are
// written), or the quiet layer's code of a failed open, read or write.
void ReadStlFile(const std::string& stlName, const std::string& triangleName, TVectorExtentsPair& extents,
                 int maxLength, std::string& description, TStlScanInfo* scanned = nullptr);
