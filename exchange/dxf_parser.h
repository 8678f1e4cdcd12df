// The DXF reader: a drawing of the R12 entity set (lines, arcs, circles,
// points, polylines with bulges, solids and traces, texts, blocks and their
// inserts) into three work files, in one streaming pass:
//   vector file     13-byte vector records (layer changes 128 with the name
//                   in 152/153, line type changes 22, ellipses 20/21, arcs 13)
//   text file       one 160-byte text record (TTextParams) per TEXT
//   line type file  one 54-byte TDxfLineTypeRecord per LTYPE entry, in order
// Layers, line types and styles are numbered from 0 in table order; a name
// given twice keeps its first number. Coordinates are taken as millimetres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TDxfLineTypeRecord {
  uint8_t index;       // 0 line type number (low byte)
  uint8_t dashCount;   // 1 group 73, at most 12
  float patternLength; // 2 group 40 times $LTSCALE
  float dashes[12];    // 6 group 49 in order times $LTSCALE; > 0 draws, < 0 a gap
};
#pragma pack(pop)
static_assert(sizeof(TDxfLineTypeRecord) == 54);

// Output flags of ParseDxfFile.
constexpr uint8_t kDxfUnknownBlock = 1;   // also an insert of a block into itself
constexpr uint8_t kDxfUnknownLayer = 2;
constexpr uint8_t kDxfUnknownStyle = 4;
constexpr uint8_t kDxfSolidOr3dLine = 8;  // a 3DLINE, SOLID or TRACE was met
constexpr uint8_t kDxfLineTypeFallback = 16;

// Error byte of ParseDxfFile.
constexpr uint8_t kDxfOk = 0;
constexpr uint8_t kDxfOpenFailed = 1;
constexpr uint8_t kDxfCreateFailed = 2;
constexpr uint8_t kDxfAborted = 3;      // Esc; vector and text file erased
constexpr uint8_t kDxfWriteFailed = 4;
constexpr uint8_t kDxfBadGroupCode = 5;  // a code line that is no number after the first section: damaged
constexpr uint8_t kDxfNotDxf = 6;        // no "0 SECTION" before anything else (999 comments aside)
constexpr uint8_t kDxfBinary = 7;        // the sentinel of a binary DXF
constexpr uint8_t kDxfEndsEarly = 8;     // the file ends inside a section or a pair: cut short
constexpr uint8_t kDxfLastError = kDxfEndsEarly;

// Pairs between two Esc checks and progress updates.
constexpr int32_t kDxfPairsPerCheck = 4096;

// What the last ParseDxfFile met besides the records: the line of a
// damage, the entities it did not take over by kind, the named blocks
// defined but never inserted, and how many entities it wrote.
constexpr size_t kDxfSkippedKindsKept = 16;  // further kinds are counted under "..."
struct TDxfSkipped {
  std::string kind;  // the entity's DXF name, at most 31 characters
  int32_t count = 0;
};
struct TDxfParseReport {
  int64_t errorLine = 0;  // 1-based line of the code line that is no number (kDxfBadGroupCode),
                          // or the last line of a file cut short (kDxfEndsEarly)
  std::string cutSection;  // kDxfEndsEarly: the section the file ends in ("" before its name)
  std::vector<TDxfSkipped> skipped;  // in the order first met
  int32_t blocksNotInserted = 0;
  int64_t entitiesWritten = 0;  // entities and texts that reached the work files
};
extern TDxfParseReport LastDxfParse;

// A file that ends inside a section (no "0 ENDSEC" after its "0 SECTION")
// or between a group code and its value is cut short: kDxfEndsEarly, and the
// caller merges nothing of it. A file whose sections are all closed may
// lack the final "0 EOF".
// Reads dxfName into the three files (each created empty). Shows no
// message for an error; the caller reports it. Only the version warning of
// CheckDxfVersion may show. A file that is not a DXF (or a binary one) gets
// its error before anything is written; LastDxfParse tells the rest.
void ParseDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                  uint8_t& flags, uint8_t& error, const std::string& lineTypeFile);

// The (group code, value) pairs of a DXF file read as ParseDxfFile reads
// them (lines of at most 255 characters, blanks trimmed around both, a code
// line that is no number ends the reading): visit gets each pair, with the
// value as a number for the codes 10..999 (0 when it is none); false from
// visit stops. The error byte: kDxfOk at the end of the file or when visit
// stopped; kDxfOpenFailed, kDxfNotDxf, kDxfBinary, kDxfBadGroupCode,
// kDxfEndsEarly (a code line without value), kDxfAborted (Esc). bytesRead,
// when given, follows the bytes read, for a progress bar.
using TDxfPairVisitor = bool (*)(void* context, int32_t code, const std::string& value, double number);
uint8_t ReadDxfPairs(const std::string& dxfName, TDxfPairVisitor visit, void* context, int64_t* bytesRead = nullptr);
// The version warning: looks for $ACADVER in the first 51 lines; a version of
// 1010 (R13) or later is shown at the top left of the cleared graphic area
// (R13 and R14 by name) and in an OK box saying that only R12 entities are
// read. False when it warned; a file that cannot be read gives true.
bool CheckDxfVersion(const std::string& dxfName, int lineEnds);

// The version number of a $ACADVER value ("AC1009" -> 1009; 0 when none).
int32_t DxfVersionNumber(std::string value);
