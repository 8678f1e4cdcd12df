// The DIN/ISO import: an NC program (G-code) into the drawing.
//
// Rapid moves become contour starts, feed moves line points, circular moves
// arc records; in 3D the depth (-Z) goes into z and every tool change opens
// a tool-header block, so that the program can be shown, edited and milled
// again like a computed tool path. Coordinates are read as absolute, arcs in
// the XY plane, the unit from the options: words that say otherwise (G91,
// G18, G19, G20, G70) are named once on the prompt line and change nothing.
//
// The records go to the work file "VekAR2.TMP" first; after a reading that
// did not stop, curves become line points and the result is appended to the
// target (or replaces it). A reading that stops (a bad number, a short
// write, a K word answered No) leaves the target untouched.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kDinIsoWorkFile = "VekAR2.TMP";
constexpr const char* kDinIsoAppendFile = "VekAR3.TMP";
constexpr int16_t kDinIsoImportFolderBlock = 50;
constexpr int kDinIsoFileKind = 10;  // any extension
constexpr int32_t kDinIsoFlushRecords = 40000;  // records per write of the work file

// Options: byte 31 of parameter block 0.
constexpr int16_t kDinIsoOptionsBlock = 0;
constexpr int kDinIsoOptionsOffset = 31;
constexpr uint8_t kDinIsoCentreBits = 3;     // 1 automatic, 2 incremental, 3 or 0 absolute
constexpr uint8_t kDinIsoCentreAuto = 1;
constexpr uint8_t kDinIsoCentreIncremental = 2;
constexpr uint8_t kDinIsoOption3D = 4;
constexpr uint8_t kDinIsoOptionKeepTools = 8;
constexpr uint8_t kDinIsoOptionInch = 16;
constexpr uint8_t kDinIsoDefaultOptions = 5;

// Mode of ReadDinIsoProgram.
constexpr int kDinIsoAppend = 1;    // through "VekAR3.TMP" appended to the target; else the target is replaced
constexpr int kDinIsoNoForm = 2;    // (mode & 3) >= 2: no options form, automatic centres, 3D, millimetres
constexpr int kDinIsoNoZShift = 16;  // no question about shifting Z
constexpr int kDinIsoReliefMode = 18;

// Stop codes.
constexpr int kDinIsoRunning = 0;
constexpr int kDinIsoBadNumber = 1;
constexpr int kDinIsoShortWrite = 2;
constexpr int kDinIsoRefusedK = 3;

// Messages.
constexpr int16_t kMsgDinIsoReading = 8062;
constexpr int16_t kMsgDinIsoFormTitle = 8063;
constexpr int16_t kMsgDinIsoCentres = 8064;
constexpr int16_t kMsgDinIso3D = 8065;
constexpr int16_t kMsgDinIsoKeepTools = 8066;
constexpr int16_t kMsgDinIsoMillimetres = 8067;
constexpr int16_t kMsgDinIsoCentreAuto = 8068;
constexpr int16_t kMsgDinIsoCentreIncremental = 337;
constexpr int16_t kMsgDinIsoCentreAbsolute = 336;
constexpr int16_t kMsgDinIsoKWord = 8069;       // then message 15
constexpr int16_t kMsgContinue = 15;
constexpr int16_t kMsgDinIsoNothing = 8070;     // two lines: 8070 and 8071
constexpr int16_t kMsgDinIsoAmbiguous = 8072;   // four lines: 8072-8075
constexpr int16_t kMsgDinIsoNotRead = 8076;     // before the G words read otherwise than they say
constexpr int16_t kMsgDinIsoBadNumber = 8077;
constexpr int16_t kMsgDinIsoShortWrite = 8;

// What the last ReadDinIsoProgram did, for the caller and the tests.
struct TDinIsoReadReport {
  int stop = kDinIsoRunning;
  bool moved = false;
  std::string notRead;  // "G91 G20", the words named on the prompt line
  int64_t absoluteVotes = 0, incrementalVotes = 0;
};
extern TDinIsoReadReport LastDinIsoRead;

// Import code 3027: the file dialog in the folder of parameter block 50,
// then ReadDinIsoProgram in append mode into target.
void ImportDinIsoFile(const std::string& target);
void ReadDinIsoProgram(const std::string& source, const std::string& target, int mode);
