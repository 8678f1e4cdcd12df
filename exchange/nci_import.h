// Mastercam tool paths (".NCI") and plain XYZ point lists (".DOC", ".FIA").
//
// An NCI file is text: pairs of a code line (a number written as text) and
// a parameter line (numbers separated by blanks). A code line that is empty
// after trimming stands alone. The codes read:
//   CODE        PARAMETER LINE                        EFFECT
//   0           -, x, y, z, -                         rapid move
//   1           -, x, y, z, -                         feed move
//   2, 3        -, -, x, y, cx, cy, z, -              arc cw / ccw about (cx, cy)
//   1001, 1002  18 numbers: 4th tool, 8th speed,      tool change (a new path
//               9th feed                              block at the next record)
//   1003        3 numbers                             not used
//   1011, 1012  10 numbers                            not used
//   1013        offset, diameter, ball radius, trace, tip radius; warnings
//               plane, 4 more
//   1050        version                               warning unless 8
//   20001       text                                  tool name
//   20002, 3    text                                  tool name continued
//   20004       tool, kind, -, -, a, b, -, c          kind 12: shank a/2, ball b,
//                                                     angle c
//   20006       6 numbers (only for kind 12)          tip radius = 6th / 2
// Other codes are shown as unknown on the prompt line and their parameter
// line is passed over. Z values are negated: the drawing keeps depth as
// positive Z downwards.
//
// 3D mode writes rapids as type 27 and feeds as type 12 inside path blocks
// (one per tool change); 2D mode writes a flat drawing of contour starts
// (11) and line points (10) without blocks.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kNciImportFolderBlock = 50;  // 256 bytes: the folder of the last import
constexpr const char* kNciWorkFile = "VekAR2.TMP";
constexpr int kNciMode3D = 1;
constexpr int kNciMode2D = 2;
constexpr float kPointFileTolerance = 0.005f;
// At most this many points along one arc.
constexpr int32_t kNciArcPoints = 1000;
constexpr int16_t kMsgNothingToDo = 42;

// What the last NCI read did, for the caller and the tests.
struct TNciReadReport {
  int32_t recordsWritten = 0;  // path records and headers reaching the work file
  int32_t blocks = 0;          // path blocks opened (3D)
  int32_t readErrors = 0;      // moves and arcs dropped as "LeseFehler"
  int32_t unknownCodes = 0;
  std::string lastPrompt;      // the text last shown on prompt line 1
};
extern TNciReadReport LastNciRead;

// Import code 3019: the menu of the four readers at the mouse.
void RunMastercamImportMenu();
// Asks for an ".NCI" file and appends what it holds to the layer file.
void ImportNciFile(const std::string& layerFile, int mode);
// The reader: appends the records of the NCI file to the work file (kind
// vector, emptied first). A file that cannot be opened reads nothing.
void ReadNciFile(const std::string& nciFile, const std::string& workFile, int mode);

// The point readers; true when a file was chosen (name receives it).
bool ImportDocPointFile(std::string& name, const std::string& layerFile, float tolerance);
bool ImportFiaPointFile(std::string& name, const std::string& layerFile, float tolerance);
// The readers behind them: append the points of the file to the vector file
// target. The count of records written.
int32_t ReadDocPointFile(const std::string& file, const std::string& target, float tolerance);
int32_t ReadFiaPointFile(const std::string& file, const std::string& target, float tolerance);

// One number of an NCI (or point file) line: characters outside the number
// characters are skipped, the run of number characters converted and taken
// from the line with the one character after it. False (value 0) when the
// run is no number. withExponent also takes "E" as a number character.
bool ReadNciNumber(std::string& line, double& value, bool withExponent = false);
