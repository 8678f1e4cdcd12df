// The relief in the view: the box of the current relief and its corner
// marks. The pictures come from the relief core through the view hooks
// (view/view_hooks.h). A relief file here is a 128-byte header (rows at 2,
// cells per row at 4, cell format at 1 with 10 = float cells; X and Y step
// at 10 and 14, X and Y origin at 22 and 26), then its rows. A missing,
// short or damaged file has no box.
#pragma once

#include <string>

struct TExtentsPair;
constexpr const char* kCurrentReliefName = "RELAR0.TMR";
constexpr const char* kBackgroundPictureName = "Hintergr.TMH";
// The box of the current relief from its header; the empty extent (100000,
// -100000) without a sound relief. The corners carry no z here, so withZ
// changes nothing yet.
void GetCurrentReliefBox(TExtentsPair& extent, bool withZ);
// Two small rectangles on the lower left and upper right corners of the
// current relief's box.
void DrawReliefBoxMarks();
