// LANG ".ZEI" character sets: the one in-memory set, its stroke elements,
// the glyph decoder and renderer, the conversion into a ".HZE" font and the
// export of a font as a set.
//
// TZeiFile (all integers little-endian, unsigned):
//   OFFSET SIZE     DESCRIPTION
//        0 1 + 20   identification, length-prefixed ("ubu 86", 12 blanks, "20")
//       21 101 x 6  TZeiGlyphEntry of the indexes 0 .. 99 and a closing entry 100
//      627 n        element data; n = the start of entry 100
//    627+n 1        a zero byte after the data (written, not read)
// TZeiGlyphEntry, 6 bytes: 0 reserved; 1 width hundredths; 2-3 width whole
// units; 4-5 start of the index's elements, counted from byte 627.
// The elements of index i run from start(i) to start(i + 1). Starts are
// trusted only while they rise within the data read: an index whose start
// fields leave that has no glyph.
//
// Element: byte 0 its length L (0 counts as 1), byte 1 its code, operands,
// byte L - 1 repeats L. Numbers: a uint16 whole part W and a byte of
// hundredths H, + 100 for a negative value.
//   code  L  operands
//      1 10  as 2, relative to the current point
//      2 10  2-3 W x, 4 H x, 5 pen ("E" draws, else moves), 6-7 W y, 8 H y
//      3 13  2-3 W radius, 4 H radius, 5 H start, 6-7 W start, 8-9 W sweep,
//            10 H sweep, 11 the byte 101; degrees, arc from the current point
//      4  -  nothing
//     21  -  2-3 W, 4 H radius: a circle around the current point
//     22  -  2-3 W, 4 H width, 6-7 W, 8 H height, 9 direction letter
//     24  4  2 a byte: tool mark
//     26  6  2-3 the value 10, 4 the value 2: a smooth curve starts
//     27  3  the smooth curve ends
//    101 12  2-3 W dx, 4 H dx, 5 H dy, 6-7 W dy, 8-9 W dz, 10 H dz: 3D stroke
//
// Character indexes map to the program's codes through one table, the
// layout of the LANG machines (umlauts on the German 7-bit positions), both
// ways: a set exported and imported again keeps every character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "text/font_editor_state.h"

constexpr int kZeiIndexCount = 100;
constexpr int kZeiTableOffset = 21;
constexpr int kZeiEntrySize = 6;
constexpr int kZeiDataOffset = 627;
constexpr int kZeiDataArea = 50000;
constexpr int kZeiBufferSize = kZeiDataOffset + kZeiDataArea + 1;  // 50628
constexpr int kZeiReadLimit = 50000;  // bytes of a file read
constexpr int kZeiLongestElement = 13;
constexpr int kZeiMaxGlyphRecords = 5001;  // records of one decoded glyph
constexpr int kZeiRenderLimit = 1000000;   // records of one rendered glyph
constexpr int16_t kZeiOpenFolderBlock = 50;
constexpr int16_t kZeiSaveFolderBlock = 11;
static_assert(kZeiBufferSize == 50628);
static_assert(kZeiTableOffset + (kZeiIndexCount + 1) * kZeiEntrySize == kZeiDataOffset);

enum TZeiElementCode : uint8_t {
  kZeiRelativePoint = 1,
  kZeiPoint = 2,
  kZeiArc = 3,
  kZeiNothing = 4,
  kZeiCircle = 21,
  kZeiRectangle = 22,
  kZeiToolMark = 24,
  kZeiCurveStart = 26,
  kZeiCurveEnd = 27,
  kZei3DStroke = 101,
};
constexpr uint8_t kZeiPenDown = 'E';
constexpr uint8_t kZeiPenUp = 'A';

// The one character set in memory.
struct TZeiBuffer {
  std::vector<uint8_t> bytes;  // kZeiBufferSize bytes while allocated
  bool allocated = false;
  int32_t dataRead = 0;        // data bytes that hold what was read or written
};
extern TZeiBuffer ZeiBuffer;

// --- numbers -----------------------------------------------------------------
double DecodeZeiNumber(uint16_t whole, uint8_t hundredths);
// Truncated to hundredths (points, arcs, widths); signed adds 100 to the
// hundredths of a negative value.
void EncodeZeiNumber(double value, bool isSigned, uint16_t& whole, uint8_t& hundredths);
// Rounded to hundredths (3D strokes); returns the value stored.
double EncodeZeiStep(double value, uint16_t& whole, uint8_t& hundredths);

// --- the buffer --------------------------------------------------------------
void ResetZeiBuffer();  // allocates when needed; an empty set
// Reads the first 50000 bytes of name into a fresh buffer; a missing or
// unreadable file leaves an empty set (false).
bool LoadZeiFile(const std::string& name);
// Writes start(100) + 628 bytes (never past the buffer) through a whole-file
// save, then frees the buffer; false when nothing was written.
bool SaveZeiFile(const std::string& name);
void FreeZeiBuffer();
uint16_t GetZeiStart(int i);  // entry i, 0 .. 100
void SetZeiStart(int i, uint16_t start);
double GetZeiWidth(int i);
void SetZeiWidth(int i, double width);
// The bytes of index i's elements (offsets into the data area), false
// without a glyph.
bool GetZeiGlyphRange(int i, int32_t& from, int32_t& to);
bool ZeiHasGlyph(int i);

// --- index and code ----------------------------------------------------------
int ZeiCodeOfIndex(int i);  // 0 .. 99
int ZeiIndexOfCode(int code);  // -1 when no index holds the code

// --- elements written --------------------------------------------------------
// Each appends one element at bytes[at] and returns its length; the caller
// keeps room for kZeiLongestElement bytes.
int PutZeiPoint(uint8_t* at, uint8_t code, double x, double y, uint8_t pen);
int PutZeiArc(uint8_t* at, double radius, double startDegrees, double sweepDegrees);
// The rounded step is added to the running position.
int PutZei3DStroke(uint8_t* at, double dx, double dy, double dz, double& rx, double& ry, double& rz);
int PutZeiToolMark(uint8_t* at, uint8_t value);
int PutZeiCurveStart(uint8_t* at);
int PutZeiCurveEnd(uint8_t* at);

// --- glyphs ------------------------------------------------------------------
struct TZeiPlacement {
  bool centre = false;
  double x0 = 0, y0 = 0;
  double height = 1, widthFactor = 1, slant = 0, shear = 0;
  double angle = 0;      // radians
  int spanPoints = 8;    // points per span of a smooth curve
};
// Appends the strokes of index i as lines (11 moves, 10 lines, 12 3D
// strokes) placed by p; show draws them too.
void RenderZeiGlyph(std::vector<TVectorRecord>& out, int i, const TZeiPlacement& p, bool show);
// The strokes of index i as they are (lines, arcs in radians, curve points
// 17/18); setError on an unknown or cut element or too many records.
std::vector<TVectorRecord> DecodeZeiGlyph(int i, uint8_t& setError);
// The points of the smooth curve through P0 .. Pn (5 to 100 points): P0,
// spanPoints points per span to P2, then to each further point up to
// P(n-1).
std::vector<TVectorRecord> SmoothZeiCurve(const std::vector<TVectorRecord>& points, int spanPoints);
// Replaces index i's elements by the records of a vector file; result 0
// done, 2 too much data, 3 no buffer, 4 a record ".ZEI" cannot hold.
void StoreZeiGlyphFromVectorFile(const std::string& fileName, int i, int& result);
void StoreZeiGlyphFromRecords(const std::vector<TVectorRecord>& records, int i, int& result);
// Writes the set in the buffer as the font hzeName (through a temporary:
// a font of that name stays until the new one is whole); frees the buffer.
// False when the font could not be written.
bool ConvertZeiToHze(const std::string& hzeName, const std::string& setName, bool alignLeft);
// Shifts a decoded glyph so that its leftmost drawn point lies at x = 0.
void AlignZeiGlyphLeft(std::vector<TVectorRecord>& records);

// --- commands ----------------------------------------------------------------
// The file dialog for ".ZEI" files: mode 0 open, 1 save; empty: cancelled.
std::string ChooseZeiFile(int mode);
// The editor's import: a ".ZEI" set becomes the font "<name>.HZE" in the
// program folder.
void ImportZeiCharacterSet(TFontEditorState& state);
// The editor's export "LANG ZEI" of the chosen font.
void ExportFontAsLangZei(TFontEditorState& state);
// The export itself into target; the result of the last glyph stored.
int WriteFontAsLangZei(const std::string& fontName, const std::string& target);
