// SOR engraving program export: one "PR MAIN" ... "END" program of moves,
// lines, 3D lines, single points, arcs and tool changes, in the language
// the SOR import reads (model/sor_program.h).
//
// Lines: keyword, fields separated by one blank, CR LF. Numbers carry 3
// decimals without trailing zeros and without a point of their own (12,
// 12.5, -0.25); an "OB" start angle of 360 is written 0.
//
// Parameter block 21, bytes 4-5: the Z direction (int16: -1, 0 or 1).
// Parameter block 0, byte 27: the arc fitting tolerance (float).
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kSorExportFolderBlock = 11;
constexpr int16_t kSorSettingsBlock = 21;
constexpr uint16_t kSorSettingsBlockBytes = 560;
constexpr int kSorZDirectionOffset = 4;
constexpr int16_t kMsgSorFormTitle = 555;
constexpr int16_t kMsgSorZDirection = 99;
constexpr int16_t kMsgSorCircles = 556;
constexpr int kSorMode3D = 1;
constexpr int kSorMode2D = 2;
constexpr double kSorLargestRadius = 9999.999;

// Export code 3118.
void ExportSorFile(const std::string& vectorFile);
// Writes the program. mode: kSorMode3D or kSorMode2D on entry, on return 1
// when the run stopped (Esc or a failed write: the old file stays whole),
// else 0. option: arcs merged into circles, "RE" / "RA" around the body.
void WriteSorProgram(const std::string& vectorFile, const std::string& sorFile, bool option, int& mode,
                     int zDirection);
// True when the file holds tool records (150-157) or a line or 3D point
// whose z is above 0 and not 1.
bool HasDepthData(const std::string& vectorFile);

std::string FormatSorNumber(double value);
std::string FormatSorAngle(double value);
