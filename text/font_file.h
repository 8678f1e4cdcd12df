// Vector fonts (".HZE") and the single font cache.
//
// A font file is a 1661-byte header (TFontHeader), the glyph code and, when
// present, a 6401-byte kerning pair table right after the glyph code.
//
// TFontHeader, 1661 bytes, packed, little-endian:
//   OFFSET SIZE DESCRIPTION
//        0    8 maker tag, length-prefixed string of at most 7 characters
//        8    6 6-byte real (carried unchanged)
//       14    1 byte (carried unchanged)
//       15   33 font name, length-prefixed string of at most 32 characters
//       48 1350 glyph table: TGlyphEntry for codes 32 .. 256; the start of
//               code 256 (byte 1392) is the size of the glyph code
//     1398  256 simple kerning values, one signed byte per pair number
//     1654    1 per-font value in hundredths
//     1655    6 6-byte real, the reciprocal of the one at byte 8
// TGlyphEntry, 6 bytes: int32 start (from byte 1661), uint16 advance width
// in hundredths of a glyph unit.
//
// Glyph code operations (operation byte, then operands):
//   8, 9        uint16 radius/100, start angle and sweep in 0.01 degree (9: clockwise)
//   10, 11      int16 x, y in hundredths: line, move
//   13          float radius, start angle, sweep (radians)
//   14, 15, 16  int16 x, y: Bezier control 1, control 2, end
//   17, 18      int16 x, y: spline boundary, spline through-point
//   25, 26      int16 x, y: curve piece control point, end point
//   119 .. 127  float x, y: the twins of 26, 25, 18, 17, 16, 15, 14, 11, 10
//   128         int16 x, y: layer change, passed on unchanged
//   other       end of the glyph
//
// A font is checked before its glyphs are used: a glyph is read only when
// 0 <= start[ch] < start[ch + 1] <= size of the glyph code <= bytes after
// the header; an entry that breaks this has no glyph. A file shorter than
// the header loads nothing and is left as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "platform/files.h"
#include "text/real48.h"

// The current font file name (at most 12 characters) kept for the font code.
extern std::string CurrentFontFileName;
void SetCurrentFontFileName(const std::string& path);
void GetCurrentFontFileName(std::string& name);
void HandleMissingFontFile();

constexpr int kFontHeaderSize = 1661;
constexpr int kKerningPairTableSize = 6401;
constexpr int32_t kGlyphBufferSize = 65535;
constexpr int kGlyphCodeChunk = 2048;
constexpr int kFirstGlyphCode = 32;
constexpr int kGlyphTableEntries = 225;  // codes 32 .. 256

#pragma pack(push, 1)
struct TGlyphEntry {
  int32_t start;
  uint16_t width;
};
struct TFontHeader {
  uint8_t makerTag[8];
  uint8_t value8[6];
  uint8_t byte14;
  uint8_t fontName[33];
  TGlyphEntry glyphs[kGlyphTableEntries];
  int8_t simplePairs[256];
  uint8_t kerningFactor;
  uint8_t value1655[6];
};
#pragma pack(pop)
static_assert(sizeof(TGlyphEntry) == 6);
static_assert(sizeof(TFontHeader) == kFontHeaderSize);
static_assert(offsetof(TFontHeader, fontName) == 15);
static_assert(offsetof(TFontHeader, glyphs) == 48);
static_assert(offsetof(TFontHeader, simplePairs) == 1398);
static_assert(offsetof(TFontHeader, value1655) == 1655);

struct TKerningTables {
  uint8_t classes[kGlyphTableEntries];  // codes 32 .. 256
  int8_t pairs[kKerningPairTableSize];
  uint8_t inUse;                        // 1: the pair table is read or switched on
};

// A glyph record that carries a position (line and contour points, Bezier,
// spline and curve points): it goes along when the glyph is moved.
inline bool MovesWithGlyph(uint8_t type) {
  switch (type) {
    case kRecLinePoint: case kRecContourStart: case kRecBezierControl1: case kRecBezierControl2:
    case kRecBezierEnd: case kRecSplineStartEnd: case kRecSplinePoint: case kRecCurveListPoint:
    case kRecCurvePieceEnd:
      return true;
    default:
      return false;
  }
}

// --- the font cache -----------------------------------------------------------------
extern TFontHeader FontHeader;                    // header image of the loaded font
extern std::vector<uint8_t> GlyphCodeBuffer;      // the glyph code, when held in memory
extern bool GlyphBufferPresent;
extern std::unique_ptr<TKerningTables> KerningTables;  // null when absent
extern std::string CachedFontName;                // name and extension, at most 12; empty: none
// Bytes of glyph code the loaded file really holds behind its header (the
// limit every glyph is checked against).
extern int32_t FontGlyphCodeLimit;


// Start and width word of code ch (32 .. 256) in the header image.
inline int32_t GlyphStart(int ch) { return FontHeader.glyphs[ch - kFirstGlyphCode].start; }
// Where the glyph code of ch lies (from the start of the glyph code); false
// for no glyph, also for a broken table entry.
bool GetGlyphCodeRange(int ch, int32_t& start, int32_t& length);
// True when the start table is one sound chain 0 <= start[32] <= ... <=
// start[256] <= the bytes the file holds.
bool IsGlyphTableSound();

void InitFontCache();
void LoadFontFile(const std::string& path);
// A text run that switches between fonts (a job whose lines alternate two
// fonts) keeps the fonts it switched away from: between these two calls
// LoadFontFile puts the font it leaves aside (at most kKeptFonts of them,
// the longest unused dropped) and takes a font it returns to from there
// instead of reading its file again. Only for runs that rewrite no font
// file; the end, InitFontCache and FreeLoadedFont drop the kept fonts.
constexpr int kKeptFonts = 4;
void BeginFontKeeping();
void EndFontKeeping();
void ReloadCurrentFont();
void ResetFontHeader();
void BuildDefaultFontHeader();
// The header of a new, empty font (maker tag "Mar-vek", name "KeinName", no
// glyphs) written into header; the form above fills the cache's FontHeader.
void BuildDefaultFontHeader(TFontHeader& header);
void FreeLoadedFont();
bool HasGlyph(int ch);
double GetGlyphWidth(int ch);
void SetGlyphWidth(int ch, double width);
void DecodeGlyphToVectorFile(const std::string& fileName, int ch);
void AppendGlyphCode(const std::string& recordFileName, plat::TPasFile& target, int ch, int32_t& written);
void StoreGlyphFromVectorFile(const std::string& recordFileName, int ch);
// The same; false when the glyph was not stored (the font left as it was).
bool StoreGlyphFromVectorFileChecked(const std::string& recordFileName, int ch);
void LoadKerningTable(plat::TPasFile& file);
// The header of a font file read straight from the file, not through the
// cache; false when the file holds no whole header. size: the file's bytes.
bool ReadFontFileHeader(const std::string& fileName, TFontHeader& header, int64_t& size);
// True when the header's start table is one chain 0 <= start[32] <= ... <=
// start[256] <= fileSize - 1661.
bool IsFontHeaderSound(const TFontHeader& header, int64_t fileSize);
// Writes header over the first 1661 bytes of the font file through a
// whole-file save; false when the font was left as it was.
bool WriteFontHeaderOver(const std::string& fileName, const TFontHeader& header);
// The ".BAK" name the glyph store keeps the old font under.
std::string GetFontBackupName(const std::string& fontName);
void SaveKerningTable();

// --- reading glyph code -----------------------------------------------------------------
// One decoded operation of the glyph code, coordinates in glyph units.
struct TGlyphOp {
  uint8_t code = 0;
  float x = 0, y = 0, z = 0;  // point, or radius / start angle / sweep (radians) for arcs
};

// The glyph code of one character, read in chunks of at most 2048 bytes
// from the glyph buffer or the font file; an operation that straddles two
// chunks is joined before it is decoded.
struct TGlyphCodeStream {
  const uint8_t* memory = nullptr;  // the glyph buffer, or null to read from file
  plat::TPasFile file;
  bool fileOpen = false;
  int64_t position = 0;  // next byte to fetch, from the start of the glyph code
  int64_t end = 0;
  // Only chunk[at .. length) is ever read: not zero-filled, as a stream is
  // opened for every glyph of every text line.
  uint8_t chunk[kGlyphCodeChunk];
  int32_t length = 0, at = 0;
};
// Opens the glyph of ch of the loaded font; false when there is none.
bool OpenGlyphCodeStream(TGlyphCodeStream& stream, int ch);
void CloseGlyphCodeStream(TGlyphCodeStream& stream);
// The next operation; false at the end of the glyph, at an unknown
// operation byte and for an operation cut off by the end of the glyph.
bool ReadGlyphOp(TGlyphCodeStream& stream, TGlyphOp& op);
