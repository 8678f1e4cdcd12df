// Tool files ".WZB" and machining method files ".AKV".
//
// The tool table (parameter block 15) is kept between jobs in tool files; the
// places 50-199 also serve as a library of fifteen pages of ten tools, saved
// and loaded one page at a time. Every file starts with the four-line file
// note (TFileNote, 204 bytes) the file dialogs show; all values little-endian,
// floats 4-byte singles.
//
// ".WZB" whole table, 28204 bytes:
//   OFFSET  SIZE DESCRIPTION
//        0   204 file note
//      204 28000 200 tool records (140 bytes), places 0-199
// ".WZB" page, 1604 bytes:
//        0   204 file note
//      204  1400 10 tool records, places p to p + 9 (p the page start)
// Both layouts share extension and dialog kind and carry no marker: each
// reader takes as many bytes as the file holds, up to its own layout, into
// the places it serves.
//
// ".AKV" method file, 1760 bytes (TMethodFile):
//        0   204 file note
//      204    49 the method settings (TMethodSettings, parameter block 17)
//      253   107 the compensation settings (parameter block 7)
//      360  1400 10 tool records, one per method row: the table tool of the
//                row, or a default tool in colour 12 for a row without one
//
// Parameter block 61 (256 bytes) keeps the folder of these files as a
// length-prefixed text with its trailing backslash.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/text_records.h"

constexpr int16_t kToolFileFolderBlock = 61;
constexpr int kToolFileDialogKind = 11;
constexpr int kMethodFileDialogKind = 17;
constexpr int kToolPageTools = 10;
constexpr int32_t kToolPageFirst = 50;   // first page start of the library
constexpr int32_t kToolPageLast = 190;   // last page start of the library
constexpr int32_t kToolTableFileBytes = 28204;
constexpr int32_t kToolPageFileBytes = 1604;
constexpr int32_t kMethodFileBytes = 1760;
constexpr int kMethodRows = 10;

#pragma pack(push, 1)
// One method row: the tool's table place (-1 none, else 0-199) and the
// compensation method letter ('2', '3', 'A', 'E').
struct TMethodRowEntry {
  int16_t toolIndex;
  uint8_t method;
};
static_assert(sizeof(TMethodRowEntry) == 3);

// Parameter block 17: a machining method.
struct TMethodSettings {
  float valueA;          //  0 distance held between r and 100 r for methods 'C' and 'D'
  float clearingAngle;   //  4 degrees, -360 to 360
  float clearingWidth;   //  8 0-100
  float tipOffset;       // 12 from minus the first row tool's tip radius up to 10
  TMethodRowEntry rows[kMethodRows];  // 16
  uint8_t clearingMethod;  // 46 'Z', 'Y', 'C', 'D', 'B', 'K' (or 'A')
  uint8_t groundLetter;    // 47 'S' or 'G'
  uint8_t directionLetter; // 48 'E' or 'V'
};
static_assert(sizeof(TMethodSettings) == 49);

// The image of a ".AKV" file.
struct TMethodFile {
  TFileNote note;                        //    0
  TMethodSettings method;                //  204
  uint8_t compensation[107];             //  253 parameter block 7 as stored
  TToolRecord tools[kMethodRows];        //  360
};
static_assert(sizeof(TMethodFile) == kMethodFileBytes);
#pragma pack(pop)

static_assert(sizeof(TFileNote) + 200 * sizeof(TToolRecord) == kToolTableFileBytes);
static_assert(sizeof(TFileNote) + kToolPageTools * sizeof(TToolRecord) == kToolPageFileBytes);

// --- whole table ------------------------------------------------------------------------------
// The save dialog for tool files; writes the note and the whole table.
void SaveToolTableFile();
// The open dialog for tool files; the file's tools (up to 200, as many as it
// holds) replace the table from place 0 on, then every place is upgraded.
void LoadToolTableFile();
// The open dialog and the load; true when a tool file was chosen and read
// (false: cancelled or unreadable, the table unchanged).
bool ChooseAndReadToolTableFile();
// Save and load without the dialogs, on a chosen name (the folder goes into
// block 61). The save writes note and table; false when the file could not
// be written completely. The load reads at most the whole-table layout.
// Both loads replace impossible values of the file's tools by their
// defaults (RepairToolRecordValues) and name the file as repaired.
bool WriteToolTableFile(const std::string& name, const TFileNote& note);
bool ReadToolTableFile(const std::string& name);

// --- library pages ----------------------------------------------------------------------------
// True for the page starts 50, 60, ..., 190.
bool IsToolPageStart(int32_t p);
// Save and load of page p (nothing unless 50 <= p <= 190). The load reads
// up to ten records into the places p, p + 1, ... and does not upgrade them.
void SaveToolPageFile(int32_t p);
void LoadToolPageFile(int32_t p);
bool WriteToolPageFile(const std::string& name, int32_t p, const TFileNote& note);
bool ReadToolPageFile(const std::string& name, int32_t p);

// --- method files -----------------------------------------------------------------------------
// The save dialog for method files; writes the note, the method settings,
// block 7 and the ten row tools. The note of the text job head is cleared
// for the dialog and put back afterwards.
void SaveMethodFile(const TMethodSettings& settings);
// The open dialog for method files; true when a file was read: settings
// then holds its method, block 7 its compensation settings and the table
// its in-range row tools (see ReadMethodFile). The caller redraws.
bool LoadMethodFile(TMethodSettings& settings);
// Builds the 1760-byte image of a method.
void BuildMethodFileImage(TMethodFile& image, const TFileNote& note, const TMethodSettings& settings);
bool WriteMethodFile(const std::string& name, const TFileNote& note, const TMethodSettings& settings);
// Reads up to 1760 bytes (missing bytes are zero) and applies them: the
// method to settings, the compensation bytes to block 7, and row i's file
// tool to table place i's index when that index is 0-199 and the tool is in
// range. False when the file could not be opened.
bool ReadMethodFile(const std::string& name, TMethodSettings& settings);
