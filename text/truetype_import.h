// TrueType fonts (".TTF") turned into ".HZE" fonts for the codes 32 .. 255.
//
// Read of the file (all values big-endian):
//   OFFSET SIZE DESCRIPTION
//        0   12 offset table: sfnt version, numTables, searchRange, ...
//       12 16 n table records: tag, checksum, offset, length
// Tables used: "name" (platform 3, name 4: the full name), "maxp" (numGlyphs
// at 4), "head" (unitsPerEm at 18, xMin yMin xMax yMax at 36, the location
// format at 50), "hhea" (ascender, descender at 4, 6), "OS/2" (first and
// last character at 64, 66; win ascent and descent at 74, 76), "cmap" (the
// first format 4 subtable of platform 3), "loca" and "glyf".
//
// A file up to TrueTypeWholeFileLimit bytes is read whole at once, a larger
// one through a 64 KB window. Every read is checked against the file: a table or glyph that lies past
// the end, a composite nested deeper than 8 or a count the file cannot hold
// stops the conversion, and the font of that name stays as it was. So does
// a file that is no TrueType font (its version), one whose tables of the
// outlines ("head", "maxp", "cmap", "loca", "glyf") are missing or reach past
// the end, one of PostScript outlines ("OTTO") and one that gives no glyph
// for the codes 32 .. 255: nothing is written then.
//
// Glyph code: per point op 11 (first of a contour), 25 (off-curve), 26
// (on-curve after off-curve) or 10, and the contour closed at its first
// point (26 after an off-curve point, else 10). Coordinates in hundredths
// of a glyph unit: 1000 / Q per font unit, Q = ascent + descent (descent
// negative), each character starting at x = 0 and the base line at y = 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/whole_file_save.h"
#include "text/font_editor_state.h"

constexpr int kTrueTypeMaxComposite = 8;  // nesting depth of composite glyphs
constexpr int16_t kMsgTrueTypeNotImported = 7268;  // then the file, the reason, what stays

// The largest ".TTF" read whole (64 MB); tests lower it to read through the
// window.
extern int64_t TrueTypeWholeFileLimit;

enum TTrueTypeResult : int {
  kTrueTypeDone = 0,
  kTrueTypeCannotOpen = 1,
  kTrueTypeCannotCreate = 2,
  kTrueTypeDamaged = 3,   // no TrueType font, a table missing, a glyph outside its table
  kTrueTypeEndsEarly = 4,        // a table of the outlines reaches past the end of the file
  kTrueTypeOutlinesNotRead = 5,  // PostScript (CFF) outlines
  kTrueTypeNoGlyphs = 6,         // no glyph for the codes 32 .. 255
};

// The DOS code page codes looked up under another Unicode value.
int TrueTypeUnicodeOf(int code);
// Converts ttfName into the font hzeName; result as above. The font of
// that name is replaced only when the conversion is whole. With
// kTrueTypeCannotCreate, failedSave (when given) receives the font's save,
// whose box names the font and the cause.
void ConvertTrueTypeToHze(const std::string& ttfName, const std::string& hzeName, int& result,
                          TWholeFileSave* failedSave = nullptr);
// The box of a conversion that failed for the file's own reasons (damaged,
// cut short, outlines not read, no glyphs): the file, why, and that nothing
// was written or the old font hzeName stays; lines CR LF. Empty for others.
std::string DescribeTrueTypeFailure(int result, const std::string& ttfName, const std::string& hzeName, bool hadOld);
// The menu entry: asks the ".TTF" file and imports it into the current folder.
void ImportTrueTypeFont(TFontEditorState& state);
