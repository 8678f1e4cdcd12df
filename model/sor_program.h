// The SOR engraving program language: one interpreter for the import and
// for the file dialogs' preview.
//
// A program is text; only the first 59 characters of a line count. A
// statement's keyword runs from column 1 to the first blank (at most 9
// characters, compared in capitals); a line starting with a blank has none.
// Fields follow, separated by anything that is no number character
// (digits + , - .; the first "," is the decimal point); ";" ends the fields.
// "PR name" ... "END" blocks are programs: MAIN is run, the others are
// subprograms run by CALL.
//   M x y / MR dx dy       move (a contour start, written with the next draw)
//   D x y / DR dx dy       draw a line
//   D3A x y z              3D point at depth z
//   PIK x y                a single point
//   R r                    corner radius of the next draw
//   RQ x y w h / RQA x1 y1 x2 y2   rectangles
//   OBM a0 s r cx cy / OB a0 s r / OK r / O cx cy r xe ye dir / OP x1..y3  arcs
//   WZ n                   tool change (a layer change record)
//   CALL name scale factor angle step axes count   subprogram, count + 1 runs
//   RE, RA, PR             no effect when run
// Output records: 11 contour start, 10 line point, 12 3D point (z = -depth),
// 128 tool change (x = the tool). A point beyond every work area
// (kImportLargestCoordinate) is dropped and counted; the next line point
// starts a contour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/import_report.h"
#include "model/vector_records.h"

// Results of a run.
enum TSorResult : uint8_t {
  kSorOk = 0,
  kSorStopped = 1,       // Esc
  kSorNestedPr = 2,      // a PR line inside a PR block
  kSorTooManyLabels = 3,
  kSorNoMain = 4,
  kSorWriteError = 5,
  kSorNoNumber = 6,
  kSorBadNumber = 7,
  kSorCornerError = 8,
  kSorTooDeep = 9,       // CALLs nested deeper than kSorMaxCallDepth
  kSorTooLarge = 10,     // more statements or records than a run may make
  kSorNoDirection = 11,  // an "O" line without its direction (the arc still drawn clockwise)
};
constexpr int kSorLineChars = 59;
constexpr int kSorMaxLabels = 1000;  // MAIN and 999 subprograms
constexpr int kSorMaxCallDepth = 64;
// Bounds of one run: a program whose CALLs repeat without end stops here.
constexpr int64_t kSorMaxStatements = 5000000;
constexpr size_t kSorMaxRecords = 4000000;
// Files larger than this are not read as programs.
constexpr int64_t kSorMaxProgramBytes = 16 * 1024 * 1024;

struct TSorRun {
  bool pollEscape = true;  // in: Esc (confirmed) stops the run with result 1
  std::vector<TVectorRecord> records;
  uint8_t result = kSorOk;
  std::string unknownWords;  // the words no statement knows, each with a blank after it
  TImportTally tally;        // points kept and dropped beyond every work area
  bool cut = false;          // the text ends inside a PR block (no END)
};

// Interprets the program text into run.records.
void InterpretSorProgram(const std::string& text, TSorRun& run);
// One number field from the scan position (0 a number, 6 none, 7 not convertible; value 0 then).
int ReadSorNumber(const std::string& line, size_t& at, double& value);
constexpr int16_t kMsgSorBadNumber = 4655;
// The text of a result; empty for 0 and 1.
std::string SorResultText(uint8_t result);
