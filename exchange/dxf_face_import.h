// DXF "3DFACE" entities into the current relief. The faces are read from
// the DXF's strict (group code, value) pairs (ReadDxfPairs) into the face
// work file, the new-relief form asks the grid over their box, and every
// face is scanned row by row into the height field, each cell keeping the
// highest surface; the rows then get the gap fill and the median smoothing
// of the mesh import (BuildReliefOverSurfaceBox).
//
// Face work file "VekAR2.TMP": five 13-byte vector records per face: corner
// 1 (type 11), corners 2, 3, 4 and corner 1 again (type 12).
// Face entity groups: 10-13 X, 20-23 Y, 30-33 Z of corners 1-4; the face is
// written at group 33. A corner value that is no number, or a new entity
// (group 0) before group 33, drops the face; so does the end of the file.
// Group 999 outside an entity is a comment, shown on prompt line 1. A face
// with a corner beyond every work area is dropped and counted; the import
// report names the file, the dropped faces and a cut (no closing ENDSEC or
// EOF).
#pragma once

#include <cstdint>
#include <string>

#include "frame/import_report.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr const char* kDxfFaceFile = "VekAR2.TMP";
constexpr int kDxfFaceScanTries = 11;  // scan line moves by step Y / 20 past a corner

// Asks the file (".DXF", block 50) and imports it.
void ImportDxfFacesRelief();
// True when a relief was made: false for an empty name, a file without a
// face, or a cancel.
bool ImportDxfFacesFile(const std::string& fileName);
// Fills the face work file and the box (X and Y from +-100000, Z from 0);
// the number of faces written, or -1 when the file is no readable DXF.
// The report, when given, gets what was kept, dropped and where a cut file ended.
int64_t ReadDxfFaces(const std::string& fileName, TVectorExtentsPair& box, TImportReport* report = nullptr);
// Scans every face of the face work file into the work buffer.
void RasteriseFaceFile(TReliefGrid& g);
