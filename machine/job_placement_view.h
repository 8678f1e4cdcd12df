// Where a job lands on the machine table: the work area (0, 0) to
// (WorkAreaX, WorkAreaY) in colour 10 over the job's extent, placed at the
// current clamping position, in colour 12, so that any part of the job off
// the table stays red; the job's paths on top, a legend and the two corner
// coordinates. The run shows it when a copy leaves the work area.
#pragma once

#include <string>

#include "frame/point_records.h"
#include "machine/machine_job.h"
#include "machine/machine_settings.h"

// The shift of the job onto the clamping position: its centre onto the
// position along an axis whose centre flag is 'J', else its origin.
void JobPlacementOffset(const TMachineJob& job, const TMachineRecord& machine, float& dx, float& dy);
void ShowJobPlacement(const TMachineJob& job, const TMachineRecord& machine);
// Fills the world rectangle (min corner, max corner) row by row in a
// palette colour; nothing unless it lies wholly inside the visible world.
void FillWorldRectangle(const TExtentsPair& rect, int16_t colour);
// Draws the path records (10, 11, 12) of the vector file shifted by
// (dx, dy) in colour 274.
void DrawShiftedJobVectors(const std::string& fileName, float dx, float dy);
