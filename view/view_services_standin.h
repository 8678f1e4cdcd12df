// TEMPORARY STAND-IN for the screen view services not built yet, to be
// replaced when the view subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp, view/redraw.cpp and machine/hpgl_writer.cpp.
#pragma once

#include <cstdint>
#include <string>

// Raw printing: sends the file unchanged as a print job to the printer named
// in PrinterName of parameter block 2. No printing exists yet: the job goes
// to RawPrintJobHook when one is set (tests record it); without one the
// printer cannot be opened and a message box says so.
extern void (*RawPrintJobHook)(const std::string& file, const std::string& printer);
void PrintFileRaw(const std::string& file);
