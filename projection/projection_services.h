// Small services of the projection surface units and the relief loop: the
// profile work files and their loading, the offset of a profile for a ball
// tool, the ball compensation of a height grid, the path points of smallest
// and largest depth, the relief output mode and the surface chooser.
//
// Profiles are vector records in profile coordinates (x along the profile's
// axis, y the height) held in ProjectionVectorBuffer while a unit works on
// them; "ProjAr08.TMP" holds the profile, "ProjAr07.TMP" the second profile
// of surfaces made of two curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "frame/projection_params.h"

constexpr const char* kProjectionProfileName = "ProjAr08.TMP";
constexpr const char* kProjectionSecondProfileName = "ProjAr07.TMP";
constexpr int32_t kProjectionBufferRecords = 5001;
constexpr int32_t kProjectionProfileMax = 5000;  // records a profile load takes
constexpr int16_t kMsgProfileFilesMissing = 1679;
constexpr int16_t kMsgProfileTooLong = 1097;

// The shared vector buffer of the units (5001 records).
extern TVectorRecord ProjectionVectorBuffer[kProjectionBufferRecords];

struct TProjectionProfile {
  int32_t lastIndex = 0;  // record count - 1
  float topHeight = 0;    // largest y of the points
  float colourFactor = 0; // depth colour factor of the shaded previews
};

// True when "ProjAr08.TMP" (and with both "ProjAr07.TMP") exists with more
// than one record; otherwise message 1679 in an error box.
bool CheckProjectionWorkFiles(bool both);
// Loads up to 5000 records of the file into the buffer; compensated: the
// curve offset by the ball radius (through "VekAR11.TMP") instead.
void LoadProjectionProfile(const std::string& name, bool compensated, TProjectionProfile& profile, float ballRadius);
// Replaces the count records of the buffer by the curve offset by offset to
// the left of the direction of travel (upwards for a profile running
// towards +x); count becomes the number of points and extents their XY
// extent. A profile of one segment (two records) is moved along its normal,
// so that a ball follows a straight profile with its surface, not its
// centre; fewer than 2 records: nothing. Corners that give no point are
// counted and reported (message 27) but the curve is still made. A curve
// that would not fit the buffer is refused with message 1097 and the buffer
// stays as it was.
void OffsetProfileForBall(int32_t& count, TExtentsPair& extents, float offset);
// Adds (add) or subtracts the ball lift of every cell's slope.
void CompensateGridForBall(std::vector<float>& grid, int32_t columns, int32_t rows, const TProjectionParams& params,
                           bool add, float rowStep, float columnStep);
// Marks and labels the 3D points of smallest and largest z in the path
// layer files (files of 12 records or fewer are skipped); none: message 42.
void ShowPathLayerDepthExtremes();
// The surface chooser popup: 1 .. 6, 0 when cancelled.
int RunSurfaceChooserMenu();
