// Laser project text (".LOG"): one command a line, a keyword and numbers.
//
//   >  KOPF / {           header block opened
//   SCALE=s               s file units per metre (millimetres x 1000 / s)
//   OFFSET=x,y,z          added before the scale
//   INFO=MGCAD            y mirrored
//   }                     header block ended
//   > OBJ=n ... ENDOBJ    an object (a contour or a tool's block)
//   GE/GEU x y, GEO x y   line point / contour start
//   GR(U/O) dx dy, GW(U/O) r a      relative, polar
//   GD(U) x y z, GDO x y z          3D point / contour start
//   EB n                  a curve over the current point and n more (n 1..7)
//   KW(P/U) r d s, KWN r d s        arc of radius r in direction d over s
//   KE(P) cx cy ex ey, KEN ...      arc about a centre to an end point
//   KV(N/P) r cx cy                 full circle
//   DF n, MAF v, MAS v, MP, MV v, MVZ v, MVS v, WZ n, WV n f fz s, WD n r a
//                                   tool values; those that change the tool
//                                   open a new path block at the next point
// Feeds are written as mm/s / 0.06; the flank angle "WD" carries is the full
// angle (the tool record keeps half of it).
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kLogImportFolderBlock = 50;
constexpr int16_t kLogExportFolderBlock = 11;
constexpr const char* kLogFitFile = "VekAR2.TMP";
// The owner of the format, as its captions name it.
constexpr const char* kLogToolName = "LaserProj";               // 9 characters
constexpr const char* kLogOwnerLine1 = "LaserProj Projekt-Log";  // 21 characters
constexpr const char* kLogOwnerLine2 = "TORV LP";                // 7 characters
constexpr double kLogFeedFactor = 0.06;

// What the last import did, for the caller and the tests.
struct TLogReadReport {
  int32_t records = 0;   // records appended to the layer file
  int32_t blocks = 0;    // path blocks opened
  int32_t unknown = 0;   // lines with a keyword nobody knows
  double scaleX = 1.0, scaleY = 1.0;
};
extern TLogReadReport LastLogRead;

// Import code 3029 and export code 3129.
void RunLogImport();
void RunLogExport(const std::string& source);
void ImportLogIntoLayer(const std::string& logFile, const std::string& layerFile);
// Appends the records of the log file to the end of the layer file.
void ReadLogFile(const std::string& logFile, const std::string& layerFile);
// Writes the vector file as a log file; false when it was not saved.
bool WriteLogFile(const std::string& source, const std::string& target);

// The keyword of a line and the rest after the character that ends it.
std::string TakeLogKeyword(std::string& line);
// The next number of the rest (0 when none converts).
double TakeLogNumber(std::string& rest);
