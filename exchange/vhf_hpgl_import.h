// The vhf HPGL import: a machining file of vhf controllers as 3D tool paths.
//
// Read line by line (a line ends after ";" or CR): "GA" lines are 3D contour
// starts (type 27), "PA" lines 3D points (type 12), x, y, z in micrometres
// with empty fields taking the last point's values; "T" lines change the
// tool (a tool-header block; "T0" closes the block, "T10" and "T20" are
// ignored); "/" lines carry the tool's data as key=value pairs, which
// rewrite the tool records of the last header; "GA,,,18000" switches the
// output to the second target and "GA,,,0" back to the first (appending).
// Both targets are emptied first. A tool comment before any tool header has
// no header to rewrite and is ignored. A point beyond every work area or
// with a value that does not read is dropped (the next point starts a
// contour); a last line without its end is not taken; the import report
// says so, naming the file.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kVhfImportFolderBlock = 50;
constexpr int kVhfFileKind = 19;  // the file dialog's "HPGL PLT, HPG" filter
constexpr int32_t kVhfSourceBlock = 50000;
constexpr int32_t kVhfFlushRecords = 5000;

// Import code 3030: asks the source in the import folder (kept), then reads.
void ImportVhfHpglFile(const std::string& first, const std::string& second);
void ReadVhfHpglFile(const std::string& source, const std::string& first, const std::string& second);
