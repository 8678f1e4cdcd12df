// The ASCII vector format: a vector file as text, one record per line.
//
// A line is a two-letter code, a blank and three decimal values separated by
// blanks, ended by CR LF ("PA 10 0 0"). The code names the record type:
//
//   code  type            code  type            code  type
//   F0    0 (never kept)  B1    14              W1    150
//   R0    1               B2    15              W2    151 colour line
//   R1    5               BE    16              W3    152 + 153 name line
//   PE    10              ST    17              W6    155
//   PA    11              SP    18              W7    156 (and 129 out)
//   P3    12              BT    128             W8    157
//   KR    13
//
// Other types (6, 7, 9, 27, 131, 132, 154 ...) are not written. "W2" holds x,
// y and the colour as an index 0-15; "W3 " is followed by the tool name (up
// to 20 characters) and nothing else. Numbers: three decimals, trailing
// zeros and a bare point dropped ("2", "2.5", "-0.5", "0").
//
// The import reads at most 80 characters of a line (a longer one goes on as
// the next line), skips characters below "A" in front of the code (a line
// number does no harm), ignores unknown codes (small letters too), and stops
// at the first value that is missing or no number: the records before it
// are kept and message 8091 tells the stop. The records pass the curve
// conversion and are appended to the target without their tool blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int16_t kMsgAsciiReadStopped = 8091;
constexpr size_t kAsciiLineMax = 80;       // characters of a line the import reads
constexpr size_t kAsciiToolNameMax = 20;   // characters of a "W3" name
constexpr const char* kAsciiRecordFile = "VekAR2.TMP";   // the import's records, the export's fitted copy
constexpr const char* kAsciiConvertedFile = "VekAR3.TMP";

// Export of code 3105: the save dialog (".TXT", folder of block 11, stored
// back), the arc fitting of block 0 into a copy when its tolerance is above
// 0, then the text. A file of fewer than 2 records exports nothing.
void ExportAsciiVectors(const std::string& fileName);
// The text of vectorFile written as target through a whole-file save; true
// when target is the new file. A short write is told as a failed save of
// target (the cause named) and keeps the old file; so does a read of the
// source that fails or comes short, with ErrorCode 1011 for the command's
// box.
bool WriteAsciiVectorFile(const std::string& vectorFile, const std::string& target);

// Import of code 3016: the open dialog (".TXT", folder of block 50, stored
// back), then ReadAsciiVectorText into "VekAR2.TMP", the curves turned into
// lines in "VekAR3.TMP" and that appended to fileName without tool records;
// the layer counts and the view follow.
void ImportAsciiVectors(const std::string& fileName);
// The records of a text file into recordFile (made new); false when a line
// stopped the reading or a write came short (message 8091 shown). Records
// read before the stop stay in recordFile.
bool ReadAsciiVectorText(const std::string& textFile, const std::string& recordFile);

// One line (without its line end) read: kAsciiIgnored when it makes nothing
// (no code, an unknown code, "F0"), kAsciiBad when a value is missing or no
// number, else the records in records[0 .. count) (three for "W3").
enum TAsciiLineResult : uint8_t { kAsciiIgnored = 0, kAsciiRecords, kAsciiBad };
TAsciiLineResult ParseAsciiVectorLine(const char* line, size_t length, TVectorRecord records[3], int& count);

// The RGB value (as stored in a colour record's z, blue in the high byte)
// of a colour index of a "W2" line.
uint32_t AsciiColourIndexToRgb(int32_t index);
