// Drawings and tool-path projects as numbered LANG ".ZEI" files, and one
// character of a ".ZEI" set inserted into the drawing.
//
// A drawing travels as the glyph of the letter "A" (index 33) of a series of
// ".ZEI" files base01.ZEI .. base99.ZEI, each holding up to about 45000 bytes
// of elements (text/zei_charset.h); the next file begins with a move to the
// last point of the one before. A project is one series per path of a path
// file, its base followed by a pass letter made from the path's layer:
// layers 0-8 "1"-"9", 9 "0", 10 "A", 11 "S", 12-28 "B"-"R", 29-34 "T"-"Y",
// others "Z". The import reads the passes "S", "A", "5" .. "1" in that order
// as tool paths, each with a completed path header (extents, record count,
// a closing type-9 record).
//
// Series files are written through whole-file saves; the free space is asked
// of the file system the file goes to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int kZeiSeriesLetterIndex = 33;     // the letter "A" carries the drawing
constexpr int32_t kZeiSeriesNextFile = 45000;  // after a line: the next file beyond this
constexpr int32_t kZeiSeriesMoveLimit = 40000; // before a move: the next file from this
constexpr int kZeiSeriesLastNumber = 99;
constexpr int32_t kMsgNotZeiProjectName = 3;
constexpr const char* kZeiProjectToolName = "ZEI Projekt";
constexpr char kZeiImportPasses[] = "SA54321";

// base + two-digit number + ".ZEI".
std::string ZeiSeriesFileName(const std::string& base, int number);
// The pass letter of a path's layer.
char ZeiProjectLetter(int32_t layer);
// A name whose letter seven places from its end is an import pass letter
// followed by two digits; false for names shorter than 7 characters.
bool IsZeiProjectFileName(const std::string& name);
// The chosen name without extension, its file part cut to keep characters.
std::string ZeiSeriesBase(const std::string& chosen, size_t keep);

// Writes the records as the series base01.ZEI ...; number ends as the last
// file written; error 1 when a file could not be written (no room, beyond
// 99), and the series stops there. Records holding a curve no element takes
// (Bezier segments, arc centres, elliptic arcs) go with every curve as the
// line points along it; a start of type 27 moves as one of type 11.
void ExportRecordsAsZeiFiles(const std::vector<TVectorRecord>& records, const std::string& base, int& number,
                             int& error);
void ExportVectorFileAsZeiFiles(const std::string& sourceName, const std::string& base, int& number, int& error);
// The next path of a path file's records from position: its records up to
// and including the type-9 record; layer from its type-7 record.
std::vector<TVectorRecord> ExtractNextPath(const std::vector<TVectorRecord>& source, size_t& position, int32_t& layer);
// The passes of the project named by a file of it, appended to target.
// False when the name is no project name.
bool ReadZeiProject(const std::string& fileOfProject, const std::string& target);
// Appends index i of the loaded set to target at height 1; false when the
// set has no such glyph.
bool AppendZeiCharacter(int index, const std::string& target);

// The dispatcher's rows.
// The curve records no ".ZEI" element holds: Bezier segments, arc centres
// (the point after one ends the arc), elliptic arcs (the record form of
// circles and ellipses) and builder curves. The export turns every curve
// into line points when its records hold one.
bool IsCurveZeiCannotHold(uint8_t type);

void ImportZeiCharacter(const std::string& target);  // 3002
void ImportZeiProject(const std::string& target);    // 3003
void ExportZeiFiles(const std::string& source);      // 3101
void ExportZeiProject(const std::string& source);    // 3127
