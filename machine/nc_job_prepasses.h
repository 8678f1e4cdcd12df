// The NC writer's pre-passes: they transform a scratch copy of the job
// before the writer reads it.
#pragma once

#include <string>

// Writes the job turned by a quarter turn ((x, y) -> (-y, x) for the point
// records 10, 11, 12 and 27 and the arc centre records 19) into targetName;
// every other record is copied.
// The turned job is shown through the writer's preview as it is written
// (TurnedJobBegins with the turned extent of the source's extent records,
// fitted only when the first 13 records hold both; each tool's pen; the
// contours through MoveTo and LineTo).
// False when the job was not read or the turned job not written whole: the
// failure (ErrorCode 1011 with its cause and file, or the failed open's code)
// is left for the caller; true leaves ErrorCode as it was.
bool RotateJobForDialect46(const std::string& sourceName, const std::string& targetName);
// Rewrites the job file with a pair of centre records (132: rotary angle of
// the centre and centre Y; 134: centre X and Y) before every contour and an
// end record 130 after it.
void AddContourCentreRecords(const std::string& fileName, float rotaryScale);
