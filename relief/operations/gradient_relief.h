// The gradient from a contour reference ("VERLAU", kind -988): one closed
// contour filled with a linear gradient between the reference height at a
// marked part of the contour (a vertex, an edge or a run of edges) and the
// contour height at the rest. A cell P takes R, the point of the reference
// nearest to it, and H, the crossing of the ray from R through P with the
// contour nearest to P (beyond 0.001 from R, within 9999 of P), its height
// interpolated along that segment: R.z + (H.z - R.z) |P - R| / |H - R|.
// Heights of 0.0005 and more are stored (the higher value where a cell
// already holds one); no crossing gives 0.
//
// The reference travels in the operation's chain: it is enclosed by two
// type-12 records at its first and last vertex, the first with z -1, the
// second with z -2. A -2 mark before any -1 mark is no mark.
//
// Property line (numbers as operation_params.h writes them):
//   VERLAU reference contour mode
// Without a line: heights 0, mode 4; a mode outside 0..254 reads 4.
// Parameter block 54 (10 bytes: the two heights, the reference kind, the
// mode) keeps a new operation's values; a block never written gives mode 4.
// The chain is read whole (up to 100000 records); an edited chain goes back
// into the list by the list's replace routine, so a longer chain never
// overwrites the objects after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kGradientKeyword = "VERLAU";
constexpr int16_t kGradientBlock = 54;
constexpr float kGradientMarkFirst = -1.0f, kGradientMarkLast = -2.0f;

enum TGradientReference : uint8_t { kGradientNone = 0, kGradientPoint = 1, kGradientEdge = 2, kGradientRun = 3 };

struct TGradientParams {
  float referenceHeight = 0;
  float contourHeight = 0;
  uint8_t reference = kGradientNone;
  uint8_t mode = 4;
};

#pragma pack(push, 1)
struct TGradientBlock {
  float referenceHeight, contourHeight;
  uint8_t reference, mode;
};
#pragma pack(pop)
static_assert(sizeof(TGradientBlock) == 10);

void ReadGradientParams(int32_t n, TGradientParams& params);
bool WriteGradientParams(const std::string& vectorFile, const TGradientParams& params);
void TakeGradientBlock(TGradientParams& params);
void StoreGradientBlock(const TGradientParams& params);

// The chain split at its marks: every record with the contour height (the
// reference's with the reference height) into chain, the reference's
// records also into reference; marks dropped, type 12 made 10.
void SplitGradientChain(const std::vector<TVectorRecord>& records, float contourHeight, float referenceHeight,
                        std::vector<TVectorRecord>& chain, std::vector<TVectorRecord>& reference);
// The records between the marks, at most 3 counted: the reference kind.
uint8_t CountGradientReference(const std::vector<TVectorRecord>& records);
// The height at (x, y); false where no crossing was found (height 0).
// The point (rx, ry) of the reference nearest to (x, y): its vertices and
// the feet on its segments, the first of equals; gives its distance. The
// reference is not empty.
double NearestGradientReferencePoint(const std::vector<TVectorRecord>& reference, double x, double y, double& rx,
                                     double& ry);
bool GradientHeightAt(const std::vector<TVectorRecord>& chain, const std::vector<TVectorRecord>& reference,
                      double x, double y, double& height);
// The chain with marks enclosing vertices first..last (indices into the
// unmarked chain, first <= last, both inside it).
std::vector<TVectorRecord> MarkGradientReference(const std::vector<TVectorRecord>& chain, int32_t first,
                                                 int32_t last);
// The chain without marks.
std::vector<TVectorRecord> StripGradientMarks(const std::vector<TVectorRecord>& records);

void GenerateGradientRelief(uint8_t entry);
void ReplayGradientOperation(int32_t n);
void ComputeGradientRelief(uint8_t mode, bool show, float contourHeight, float referenceHeight);

// Rows: reference height 1, contour height 2, point 3, edge 4, run 5, the
// mode rows from 6, active 12, OK 13.
constexpr int kGradientReferenceRow = 1, kGradientContourRow = 2, kGradientPointRow = 3, kGradientEdgeRow = 4,
              kGradientRunRow = 5, kGradientModeRows = 6;
extern const TGeneratorKind GradientKind;
// The popup as the dialog shows it for these values.
void BuildGradientPopup(const TGradientParams& params, bool editing, TPopupList& list);
