// The Hershey glyphs of a ".jhf" file as the program's glyphs: parsing, the
// transform into glyph units and the composed letters of the DOS code page.
//
// A ".jhf" glyph is a 5-character number, a 3-character vertex count and
// then count pairs of characters (a glyph may go on over further lines).
// Each character minus 'R' is a coordinate; the first pair holds the left
// and right bearing, " R" lifts the pen. Hershey's y grows downwards, the
// capitals span y -12 to 9 (the base line).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/vector_records.h"

struct THersheyPoint {
  double x;
  double y;
};

struct THersheyGlyph {
  int number = 0;
  int left = 0;   // bearings (not used for the width: a glyph's width is its extent)
  int right = 0;
  std::vector<std::vector<THersheyPoint>> strokes;  // pen-down polylines
};

// Glyph records of codes 0..255 (moves 11, lines 10, z 0), in glyph units.
using TGlyphRecordSet = std::array<std::vector<TVectorRecord>, 256>;

// Parses the text of a ".jhf" file into its glyphs in file order. False and
// error set on a malformed glyph (bad number or count, pairs cut short).
bool ParseHersheyText(const std::string& text, std::vector<THersheyGlyph>& glyphs, std::string& error);
bool ReadHersheyFile(const std::string& path, std::vector<THersheyGlyph>& glyphs, std::string& error);

// Hershey units to glyph units: y flipped, capital height 21 to 10, the
// base line at 0.
THersheyPoint HersheyToGlyphUnits(THersheyPoint p);

// The strokes as records: each stroke a move and its lines, in glyph units.
std::vector<TVectorRecord> HersheyGlyphRecords(const THersheyGlyph& glyph);

// Adds two short strokes above the glyph (the dots of an umlaut).
THersheyGlyph AddUmlautDots(const THersheyGlyph& letter);

// The glyphs of a font: codes 32..126 from the first 95 glyphs of the file,
// the umlauts (132 148 129 142 153 154) composed from their letters and,
// when beta is given, 225 (sharp s) from it. False when the file holds
// fewer than 95 glyphs.
bool BuildHersheyGlyphSet(const std::vector<THersheyGlyph>& glyphs, const THersheyGlyph* beta,
                          TGlyphRecordSet& set, std::string& error);

