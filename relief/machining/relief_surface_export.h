// The relief written as a surface for other CAD programs: binary STL (two
// triangles per flat rectangle, or crack-free as connected fans or closed)
// and DXF 3DFACE entities, from an adaptive decomposition of the height grid
// into rectangles that lie within a tolerance of their bilinear surface.
//
// Sections: formats and the export run; the decomposition; the writers; the
// two crack-free post-passes; the export run. The command (file name and
// tolerance) is relief_exchange_menus'.
//
// Grid point (col, row) lies at X = col x step X + origin X, Y = (rows - 1 -
// row) x step Y + origin Y, Z = cell x Z unit + origin Z (32-bit floats);
// row 0 is the top row. A rectangle (x0, y0, x1, y1) has the corners A =
// (x0, y0) upper left, B = (x1, y0), C = (x1, y1), D = (x0, y1).
//
// Cells without height are written at the relief's lowest height that has a
// value (a relief of no heights at all at 0), never as spikes far below it.
//
// Binary STL, little-endian:
//   offset   size  content
//        0     80  "MVK: " + relief comment (at most 68 characters), zeros
//       80      4  facet count (uint32, patched at the end)
//   84+50k     12  unit normal nx, ny, nz (floats): the cross product of the
//                  vertex order, counter-clockwise seen from above
//      +12     36  three vertices x, y, z (floats)
//      +48      2  attribute 0
// DXF: groups of a code line and a value line, each ended by CR LF; the
// head "999" comment and size text, SECTION ENTITIES, one 3DFACE on layer
// "Relief" per rectangle (corners A, B, C, D), ENDSEC, EOF. Numbers with 4
// decimals, no blanks.
//
// Connected STL (format 10): each rectangle's two triangles (A, D, C) and
// (C, B, A) become fans through the corners of the neighbours that lie
// strictly inside their edges, taken in grid order along each edge, so that
// every inner edge is shared by exactly two facets. Closed STL (format 11):
// the neighbours' corners inside a rectangle's edge are moved onto that
// edge, rectangle by rectangle in emission order, then every rectangle is
// written as in format 0. Both find the neighbours through an index of the
// rectangles by their edge lines, so that fine tolerances stay fast.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"

enum TReliefExportFormat : uint8_t {
  kReliefExportStl = 0,
  kReliefExportDxf = 1,
  kReliefExportVda = 2,
  kReliefExportStlConnected = 10,
  kReliefExportStlClosed = 11,
};

constexpr int kReliefExportBlocks = 6;          // start blocks along the shorter side
constexpr int16_t kReliefExportFolderBlock = 11;  // folder of the last relief export
constexpr int16_t kMsgTooSmallForFacets = 5054;   // a relief of one row or column
// Parameter block 55: bytes 4-7 the export tolerance in mm (float).
constexpr int16_t kReliefExportToleranceBlock = 55;
constexpr int kReliefExportToleranceOffset = 4;
constexpr float kReliefExportDefaultTolerance = 0.01f;
constexpr float kReliefExportMinTolerance = 0.001f;
constexpr float kReliefExportMaxTolerance = 100.0f;
constexpr int16_t kMsgReliefExportTolerance = 3101;
constexpr uint32_t kStlHeadBytes = 84;
constexpr uint32_t kStlFacetBytes = 50;

// A 16-bit relief in memory for the exports: the header and the cells row
// by row (row 0 the top row), cells without height already replaced.
struct TReliefExportGrid {
  TReliefHeader h{};
  int32_t rows = 0, cols = 0;
  std::vector<int16_t> cells;
  int16_t At(int32_t col, int32_t row) const { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
};

// The cells of a 16-bit relief file, header repaired as the checked
// readers do; rows the file lacks are without height (wholeRows tells how
// many it holds). False (message 42) for a missing file, one without rows or
// cells, of float cells, beyond the limits or holding fewer than half its
// cells.
bool ReadRelief16Cells(const std::string& reliefName, TReliefHeader& h, std::vector<int16_t>& cells,
                       int32_t& wholeRows);
// ReadRelief16Cells into an export grid.
bool LoadReliefForExport(const std::string& reliefName, TReliefExportGrid& g);
// The grid from a header and its cells (rows x columns), cells without
// height set to the lowest cell that has one.
void BuildReliefExportGrid(const TReliefHeader& h, const std::vector<int16_t>& cells, TReliefExportGrid& g);

// Called with the facet count after every start block.
using TFaceCountCallback = void (*)(uint32_t count);

struct TWholeFileSave;
// Where the writers hand their bytes whenever a megabyte has gathered (a
// whole-file save), so that a file of millions of facets is never held
// whole; without one the bytes stay in the caller's buffer.
struct TReliefFacetDrain {
  TWholeFileSave* save = nullptr;
  bool failed = false;   // a write to the save failed; nothing more is handed on
  uint64_t handed = 0;   // bytes handed on so far
};

// The whole file of formats 0, 1, 10 and 11 (in out, or handed to the
// drain's save and out left empty), with the progress
// bar; a confirmed Esc skips the remaining blocks (or rectangles), the
// bytes are completed with what was written and *stopped (when given) is
// set: they are then no whole surface. Returns the facet (face) count.
uint32_t BuildReliefFacetBytes(const TReliefExportGrid& g, int blocks, uint8_t format, float tolerance,
                               std::vector<uint8_t>& out, TFaceCountCallback progress,
                               TReliefFacetDrain* drain = nullptr, bool* stopped = nullptr);

// --- pieces, for the other surface writers and the tests ------------------------------------
struct TReliefRect {
  int32_t x0, y0, x1, y1;
};
// A rectangle's halves and quarters, cut after hx columns and hy rows
// (half its cells, rounded down); the cut line belongs to both sides.
struct TReliefHalves {
  int32_t hx, hy;
  TReliefRect top, bottom, left, right, tl, tr, bl, br;
};
inline TReliefHalves HalveReliefRect(const TReliefRect& r) {
  const int32_t hx = (r.x1 - r.x0 + 1) / 2, hy = (r.y1 - r.y0 + 1) / 2;
  const int32_t xm = r.x0 + hx, ym = r.y0 + hy;
  return {hx,
          hy,
          {r.x0, r.y0, r.x1, ym},
          {r.x0, ym, r.x1, r.y1},
          {r.x0, r.y0, xm, r.y1},
          {xm, r.y0, r.x1, r.y1},
          {r.x0, r.y0, xm, ym},
          {xm, r.y0, r.x1, ym},
          {r.x0, ym, xm, r.y1},
          {xm, ym, r.x1, r.y1}};
}
// The split step of the adaptive decompositions: the first half that
// accept takes (top, left, bottom, right, in that order) stays, its partner
// half is accepted whole or its two quarters are split further; when no
// half is taken, all four quarters are split.
template <class Accept, class Split>
void AcceptHalvesOrSplitQuarters(const TReliefHalves& h, Accept accept, Split split) {
  if (accept(h.top)) {
    if (accept(h.bottom)) return;
    split(h.bl);
    split(h.br);
  } else if (accept(h.left)) {
    if (accept(h.right)) return;
    split(h.tr);
    split(h.br);
  } else if (accept(h.bottom)) {
    split(h.tl);
    split(h.tr);
  } else if (accept(h.right)) {
    split(h.tl);
    split(h.bl);
  } else {
    split(h.tl);
    split(h.tr);
    split(h.bl);
    split(h.br);
  }
}
// The rectangles of the adaptive decomposition in emission order: start
// blocks row band by row band, left to right, each by its split tree.
// A confirmed Esc after a start block leaves the rest out (true returned).
bool DecomposeRelief(const TReliefExportGrid& g, int blocks, float toleranceZUnits, std::vector<TReliefRect>& rects,
                     TFaceCountCallback progress);
// Whether every grid point of the rectangle lies within the tolerance (Z
// units) of the bilinear surface through its corners.
bool ReliefRectangleIsFlat(const TReliefExportGrid& g, const TReliefRect& r, float toleranceZUnits);

// World coordinates of a grid point.
float ReliefExportX(const TReliefExportGrid& g, int32_t col);
float ReliefExportY(const TReliefExportGrid& g, int32_t row);
float ReliefExportZ(const TReliefExportGrid& g, int32_t raw);

// The 80-byte STL head text: "MVK: " + the comment, cut to 68 characters.
std::string ReliefStlHeadText(const TReliefHeader& h);
// Appends one STL facet with its unit cross-product normal.
void AppendStlFacet(std::vector<uint8_t>& out, const float v1[3], const float v2[3], const float v3[3]);

// The post-passes on the rectangles in emission order; each appends facets
// and returns their count. A confirmed Esc stops the connected pass after
// the rectangle at hand and the closed one before any facet; either sets
// *stopped (when given).
uint32_t WriteConnectedFacets(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects,
                              std::vector<uint8_t>& out, TReliefFacetDrain* drain = nullptr,
                              bool* stopped = nullptr);
uint32_t CloseRectangleCracks(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects,
                              std::vector<uint8_t>& out, TReliefFacetDrain* drain = nullptr,
                              bool* stopped = nullptr);

// A number with 4 decimals and no blanks, as the DXF files write them.
void AppendDxfNumber(std::string& out, float x);
// One group: code line and value line, each ended by CR LF.
void AppendDxfGroup(std::string& out, const char* code, const std::string& value);
// "C Pkte. x R Pkte. / C x step X mm x R x step Y mm".
std::string ReliefSizeText(const TReliefHeader& h);

// --- the command ---------------------------------------------------------------------------------
// The facet export of a relief file into outName; message 42 without rows.
// True when the file was written.
bool ExportReliefFacets(const std::string& reliefName, const std::string& outName, int blocks, uint8_t format,
                        float tolerance);
// The progress callback: n and " Faces" at character cell 1, 2.
void ShowFaceCount(uint32_t n);
