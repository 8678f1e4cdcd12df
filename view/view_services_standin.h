// TEMPORARY STAND-IN for the screen view services not built yet, to be
// replaced when the view subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp, view/redraw.cpp, commands/contour_split.cpp and
// paths/path_ordering.cpp and machine/hpgl_writer.cpp.
#pragma once

#include <cstdint>
#include <string>

// The table of point markers; none is allocated yet, so nothing is freed.
void FreePointMarkerTable();

// --- commands of the main dispatcher that belong to the view. Until they are
// built each says it is not yet available and changes nothing (a panel
// reports no change).
void RunJobOverview();
void PanViewByDragging(int mode);
void RunMillingTraceMenu(const std::string& layerFile);

// Appends every contour of source (a start record and the records up to the
// next) whose end lies within 0.001 of its start, has more than 2 records and
// only line points to closedFile (ending exactly at its start), and every
// other contour to openFile; records before the first start are no contour.
// abort is set on Esc or a file that cannot be read or written; a source of
// fewer than 2 records does nothing. Until the view services are built the
// contours are not drawn in the colours.
void SplitClosedAndOpenContours(bool& abort, const std::string& source, const std::string& closedFile,
                                int16_t closedColour, const std::string& openFile, int16_t openColour);

// Raw printing: sends the file unchanged as a print job to the printer named
// in PrinterName of parameter block 2. No printing exists yet: the job goes
// to RawPrintJobHook when one is set (tests record it); without one the
// printer cannot be opened and a message box says so.
extern void (*RawPrintJobHook)(const std::string& file, const std::string& printer);
void PrintFileRaw(const std::string& file);
