// The position readout of the graphic window: the user clicks near a contour
// or a path and reads the coordinates of the matching point on the nearest
// segment in the prompt strip ("PosE: X=" for plane points, "Pos3D: X=" with
// the interpolated z as soon as a contour start or a 3D point takes part).
#pragma once

#include <string>

// Asks a point and shows the position on the nearest segment of the vector
// file; nothing for an empty file, a cancelled prompt or no segment.
void ShowPositionOnContour(const std::string& fileName);
// Collects the switched-on tool layers (parameter block 7 bytes 54..69)
// or, fromStore, the vector store into "VekAR2.TMP", drawing their points in
// grey, then reads a position on it (ShowPositionOnContour).
void ShowPositionOnPaths(bool fromStore);
