// The EPS and Illustrator import: the path data of an Encapsulated
// PostScript file in the Adobe Illustrator exchange form (".eps", ".ai")
// read into the drawing. No PostScript interpreter: the Illustrator path
// operators are looked for line by line with their numbers from the same
// line.
//
// The text: lines end with CR, LF, CR LF or LF CR; at most 255 characters
// count (a longer line goes on as the next); the last line needs no end.
// Everything up to the line that begins with "%%EndProlog" is passed over,
// "%%BeginSetup" .. "%%EndSetup" too; "%%Trailer" ends the reading. Numbers
// (runs of digits, signs and points, at most 50 on a line) are taken by the
// operator that follows on the same line:
//
//   x y m                path start (11)          S s b B f F U  paint: the
//   x y L | l            line point (10)                         path goes
//   x1 y1 x2 y2 x3 y3 C  Bezier curve                            into the
//   x2 y2 x3 y3 V        first control point = the current point  layer
//   x1 y1 x3 y3 Y        second control point = the end point
//   x1 y1 x2 y2 R        rectangle: 11 and four 10, closed
//
// Coordinates are points (x 25.4 / 72 mm). A curve becomes n line points
// (n the curve steps of block 3, byte 9) or, with n 0, the records 14, 15,
// 16. "%AI5_EndLayer--" after painted paths steps to the next layer file
// (after the highest layer back to 0). A path never painted is not kept.
// Other operators, strings, names, arrays and comments skip the rest of
// their line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/import_report.h"
#include "model/vector_records.h"

constexpr double kEpsAiMmPerPoint = 25.4 / 72.0;
constexpr size_t kEpsAiLineMax = 255;   // characters of a line
constexpr size_t kEpsAiNumbersMax = 50;  // numbers on one line
constexpr size_t kEpsAiTokenMax = 32;    // characters of a number or an operator
constexpr int kEpsAiImportCode = 3006;   // the help topic of a failed import
constexpr int16_t kMsgEpsAiOpenFailed = 2042;
constexpr int16_t kMsgEpsAiNothing = 42;
constexpr int16_t kMsgEpsAiOperands = 764;
constexpr int16_t kMsgEpsAiBadNumber = 8090;
constexpr int16_t kMsgEpsAiWriteFailed = 8;  // a layer file could not take the paths
constexpr int16_t kMsgPdfRefused1 = 3142;  // three lines under the file's first 8 bytes
constexpr int16_t kMsgPdfRefused2 = 3143;
constexpr int16_t kMsgPdfRefused3 = 3144;

// The reading's state when it stopped.
enum TEpsAiStatus : uint8_t {
  kEpsAiReading = 0,
  kEpsAiEnded = 1,     // the end of the input or "%%Trailer"
  kEpsAiOperands = 3,  // an operator without its numbers, or more than 50 numbers
  kEpsAiBadNumber = 4,
};

// Painted paths by layer, in the order they were painted: each part the
// records that go to one layer.
struct TEpsAiPart {
  int32_t layer = 0;
  std::vector<TVectorRecord> records;
};

struct TEpsAiReader {
  // Settings.
  int curveSteps = 10;
  int32_t highestLayer = 0;
  // State.
  TEpsAiStatus status = kEpsAiReading;
  bool inProlog = true;       // before the line "%%EndProlog"
  bool inSetup = false;       // between "%%BeginSetup" and "%%EndSetup"
  double currentX = 0, currentY = 0;
  std::vector<TVectorRecord> path;  // not painted yet
  int32_t layer = 0;
  int64_t written = 0;             // records painted into layers
  int64_t writtenAtLayerStep = 0;  // ... when the layer last stepped
  std::vector<TEpsAiPart> parts;
  // Points kept and dropped beyond every work area, and whether
  // "%%Trailer" or "%%EOF" ended the reading.
  TImportTally tally;
  bool trailer = false;
};

// A new reader for the layer of the current drawing.
void StartEpsAiReader(TEpsAiReader& reader, int32_t layer, int32_t highestLayer, int curveSteps);
// One line (without its end) read; false once the status is above 0.
bool ReadEpsAiLine(TEpsAiReader& reader, const char* line, size_t length);
// The next line of text from at: true with the line when one is whole, or
// when final (the input has ended) and characters are left; false when more
// text is needed (or, final, none is left). at moves past the line and its
// end.
bool TakeEpsAiLine(const char* text, size_t size, size_t& at, bool final, std::string& line);
// A whole text read (the fuzz target and the tests): the reader ends with
// the status and the painted parts.
void ReadEpsAiText(TEpsAiReader& reader, const char* text, size_t size);

// Import of code 3006: the open dialog (kind 9, folder of block 50, stored
// back), RefusePdfFile, then ReadEpsAiFile with the curve steps of block 3.
void ImportEpsAiFile(const std::string& target);
// False (and the reason shown) for a PDF document or a file that cannot be
// opened.
bool RefusePdfFile(const std::string& source);
// Reads source and appends its painted paths to target (the current layer's
// file) and, after layer ends, to the following layer files. A stop shows
// the import report with message 764 (numbers) or 8090 (a bad number), or
// message 42 (nothing read), with the help topic 3006 and sets the error
// code 1; the paths painted before it are kept. Points beyond every work
// area are dropped, and a file that ends without "%%Trailer" or "%%EOF" in
// the middle of a path or line is cut: the report says both. The layer
// counts and the view follow.
void ReadEpsAiFile(const std::string& source, const std::string& target, int curveSteps);
