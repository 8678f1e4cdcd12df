// The relief module's doors to the folders above it.
#include "relief/machining/relief_doors.h"

#include "frame/quiet_files.h"

// Every entry has a default, so calls through either table work before other routines are put in.
// Both readers erase their target, so records of an earlier import cannot pass for a new result.
TReliefExchangeDoor ReliefExchangeDoor = {
    .convertDinIsoToVectors = [](const std::string&, const std::string& target) { EraseFileQuiet(target); },
    .readDxfIntoVectorFiles = [](const std::string&, const std::string& target, const std::string&,
                                 const std::string&) { EraseFileQuiet(target); },
    .importDxfFacesRelief = [] {},
    .importDxfFacesFile = [](const std::string&) { return false; },
};
TReliefShellDoor ReliefShellDoor = {
    .checkProgramFiles = [] {},
    .optionsMenu = [] {},
};
