// Saving the marked contours (the vector store "VekAR1.TMP") into a vector
// file of the user's choice with a chosen reference point of the selection
// as the file's origin. The drawing does not move; only the written copy is
// shifted. Parameter block 12 keeps the folder last used for vector files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kVectorFolderBlock = 12;

// What a scan of the selection found.
struct TReferenceScan {
  int kind = 3;             // 3 plain vectors, 2 with 3D points or tool records
  bool has3D = false;
  bool hasTools = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  TPointRecord candidates[9] = {};  // numbered like a keypad from the top left
};

// The kind, the extents over the records of types 10, 11 and 12 and the nine
// candidates. False when the extents have neither width nor height.
bool ScanReferenceRecords(const std::vector<TVectorRecord>& records, TReferenceScan& scan);
// Index (0..8) of the candidate nearest to the point; the first of equal ones.
int NearestReferenceCandidate(const TReferenceScan& scan, double x, double y);
// The records shifted by minus the reference point; path headers and tool
// records are dropped for a plain selection (kind 3) and kept for kind 2.
std::vector<TVectorRecord> BuildReferencedCopy(const std::vector<TVectorRecord>& records, int kind,
                                               const TPointRecord& reference);

// Scans the store, shows the kind message on the prompt line; false (nothing
// shown) when the extents have no size.
bool ScanSelectionForSave(TReferenceScan& scan);
// The extents frame and the nine filled 7 x 7 pixel boxes in the colour.
void DrawNineReferenceBoxes(const TReferenceScan& scan, int colour);
// Lets the user move the reference point, on the nine candidates (grid) or
// freely; two typed numbers win. The point stays as it was on a cancel.
void ChooseReferencePoint(bool grid, const TReferenceScan& scan, TPointRecord& reference);
// Command 77.
void RunSaveWithReferencePoint();
