// Marks of depths in path files, shown over the view.
#pragma once

#include <string>

// Mode 0: marks the points at the file's deepest level (within 0.001 of it);
// mode 1 first asks a level (proposed: half the deepest) and marks the
// points at that level. Nothing when the file is missing or has no 3D point.
void MarkPointsAtDepth(const std::string& file, int mode);
// The depths of the 3D points of the path layer files "WLayer0-15.TMP" as
// marks at their positions (flag 1: each depth's text beside it).
void ShowPathPositions3D(int flag);
