// What an import of an outside file could not read, said once in one box.
//
// Every reader fills one record while it reads: the elements it kept, where
// a cut file ended, a count the file states against what it holds, the
// elements dropped because their values lie beyond any work area or their
// pen or tool beyond the layers, the first element whose value does not
// read, and the kinds of element it does not take. A whole file says
// nothing; anything else gives one box (captioned as a notice, not as an
// error) that names the file, each fault and what was kept.
#pragma once

#include <cstdint>
#include <string>

// The largest travel the machine settings accept on any axis (mm): a
// coordinate beyond it lies outside every work area and never reaches a
// layer file.
constexpr double kImportLargestCoordinate = 9999.999;

// Messages.
constexpr int16_t kMsgImportNotWhole = 4641;      // first line, the file's name follows
constexpr int16_t kMsgImportEndsEarly = 4642;     // + " N"
constexpr int16_t kMsgImportCountDiffers = 4643;  // + " angegeben N, enthalten M"
constexpr int16_t kMsgImportCountStated = 4644;
constexpr int16_t kMsgImportCountHeld = 4645;
constexpr int16_t kMsgImportOutOfRange = 4646;    // + " N " + kMsgImportDropped
constexpr int16_t kMsgImportDropped = 4647;
constexpr int16_t kMsgImportBeyondLayers = 4648;  // + " N " + kMsgImportDropped
constexpr int16_t kMsgImportKindNotTaken = 4649;  // + " " + the kinds
constexpr int16_t kMsgImportBadValue = 4650;      // + " N"
constexpr int16_t kMsgImportKept = 4651;          // + " N " + kMsgImportElements
constexpr int16_t kMsgImportElements = 4652;
constexpr int16_t kMsgImportNothingKept = 4653;
constexpr int16_t kMsgImportForeign = 4654;

struct TImportReport {
  std::string file;           // as the user chose it
  int64_t kept = 0;           // elements that reached the drawing
  int64_t endedAfter = -1;    // the file ends early after this many elements; -1: it does not
  int64_t stated = -1;        // a count the file states; -1: none, or it matches
  int64_t held = 0;           // what the file holds against stated
  int64_t outOfRange = 0;     // dropped: a coordinate beyond kImportLargestCoordinate
  int64_t beyondLayers = 0;   // dropped: a pen or tool beyond the layers
  int64_t badValueAt = -1;    // the first element (from 1) whose value does not read; -1: none
  std::string kinds;          // kinds of element not taken, "SPLINE, 3DFACE"
  int16_t kindsLabel = kMsgImportKindNotTaken;  // the line's label; a format may name them in its own words
  bool foreign = false;       // no file of the kind the import reads
  std::string cause;          // a fault in the format's own words
};

// What a reader counts point by point while it reads, the same in every
// import: the points kept, those dropped beyond every work area, the first
// element whose value does not read, and where a cut file ended. A reader
// holds one and turns it into its report at the end (ReportFromTally).
struct TImportTally {
  int64_t kept = 0;         // points that went on to the drawing
  int64_t outOfRange = 0;   // points dropped: a coordinate beyond kImportLargestCoordinate
  int64_t badValueAt = -1;  // the first element (from 1) whose value does not read; -1: none
  int64_t endedAfter = -1;  // the file ends early after this many elements; -1: it does not
  bool broken = false;      // the last point was dropped: the next one kept starts a contour
};

// One point on its way to the drawing. False when it lies beyond every work
// area: dropped and counted, and the next point kept starts a contour. True
// when kept (counted); startsContour then tells whether it must start a
// contour because the point before it was dropped.
bool KeepImportPoint(TImportTally& tally, double x, double y, double z, bool& startsContour);

// A fresh report for the file.
TImportReport StartImportReport(const std::string& file);
// A fresh report for the file with what the tally counted.
TImportReport ReportFromTally(const std::string& file, const TImportTally& tally);
// True when a coordinate is finite and within kImportLargestCoordinate.
bool ImportCoordinateFits(double value);
bool ImportPointFits(double x, double y, double z = 0.0);
// Adds a kind not taken (once).
void NoteImportKind(TImportReport& report, const std::string& kind);
// True when the report has nothing to say.
bool ImportReportWhole(const TImportReport& report);
// The box's text, lines joined by CR LF; empty for a whole file.
std::string ImportReportText(const TImportReport& report);
// True when the file's last byte ends no line: its last line is cut (or
// was never ended). False for an empty or unreadable file.
bool ImportFileEndsInLine(const std::string& file);
// One box captioned with the program title unless the file was whole.
void ShowImportReport(const TImportReport& report);
