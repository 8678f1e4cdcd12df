// STL meshes into the current relief: the mesh is read by the STL reader
// (model/stl_file) into the triangle file "VekAR2.TMP", turned by three
// angles (XY, YZ, XZ, each about the centre of the mesh box) that the user
// sets in the orientation panel over the side menu (spin fields of 5
// degrees a step or wheel notch, -360..360, an angle beyond -180..180 taken
// a turn back; Enter, F1 or "OK" confirm, Esc or "Abbruch" cancel) over a
// live preview (wireframe, grey or shaded relief picture by the preview
// mode, built in memory), and rasterised from above into a new relief
// whose grid the new-relief form asks; every cell keeps the highest surface.
//
// The current relief goes to "RELAR0.BAK" before the form; a cancel or a
// failure brings it back; the operations' relief copies are deleted only
// once the new relief stands. A turned mesh box wider, deeper or higher
// than a relief can be (kMeshReliefLimit) is refused with message 9514
// before the relief is touched.
//
// Block 50 (256 bytes): the folder of the last relief import.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr const char* kMeshTriangleFile = "VekAR2.TMP";
constexpr int16_t kMeshImportFolderBlock = 50;
constexpr float kMeshReliefLimit = 9999.999f;  // mm, what the new-relief form takes
constexpr uint8_t kStlPreviewWire = 1, kStlPreviewGrey = 2, kStlPreviewRendered = 4;

// The STL import: an empty name asks the file (".STL", block 50). True when
// a relief was made.
bool ImportStlRelief(const std::string& fileName);

// Asks "Relief auf Z=0 verschieben [J/N]?": Yes moves the relief's top to
// Z = 0 (comment "STL #ZKORR " + the old top, Z-zero notice), No writes the
// comment "STL #ZKORR 0.0"; the header is written back.
void AskShiftReliefToZeroPlane();

// Step 4 of the import on an already read triangle file: the turned box,
// the new-relief form, the rasterisation and its post-processing. angles in
// degrees. False (the relief as before) on a cancel or a refusal.
bool RasteriseMeshIntoRelief(const TVectorExtentsPair& meshBox, const float (&angles)[3]);

// The common end of the surface imports (meshes, DXF faces): the box (Z
// from its minimum to its maximum) is refused beyond kMeshReliefLimit
// (message 9514); the current relief goes to its undo copy, the new-relief
// form runs over the box (steps a quarter of its proposal), rasterise fills
// the work buffer, the rows get the gap fill and the median smoothing, and
// the relief stands with the comment (none: the form's). A cancel or Esc
// brings the relief back. The operations' copies go after success.
using TSurfaceRasteriser = void (*)(TReliefGrid& g, void* context);
bool BuildReliefOverSurfaceBox(const TVectorExtentsPair& box, TSurfaceRasteriser rasterise, void* context,
                               const char* comment);

// A box (corners, sizes) within what a relief can hold (kMeshReliefLimit).
bool ReliefBoxFitsLimits(const TVectorExtentsPair& box);
// The layout area and the view made the plan of an imported box, and the
// error code cleared, before its relief is built.
void ViewImportBox(const TVectorExtentsPair& box);

// An angle leaving -180..180 loses (or gains) 360.
float NormaliseMeshAngle(float degrees);

// The preview mode after line 1, 2 or 3 of the preview mode menu.
uint8_t NextStlPreviewMode(uint8_t mode, int line);

// Cells without height between two rows' cells with height take their
// mean, rounded.
void FillSingleRowGaps(TReliefGrid& g);
// The median smoothing of the rows (3 x 3 as a median of row medians).
void SmoothWorkRowsMedian(TReliefGrid& g);
