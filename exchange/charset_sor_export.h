// The loaded vector font as SOR engraving programs: one program file per
// glyph ("Kuhlmann SOR") or one file with a PR block per glyph ("Kuhlmann
// ZCOM"). Both refuse to work without a vector font (message 390).
//
// A glyph block of the one-file export:
//   PR <name> 10.00
//   M x y / D x y             the glyph's lines, moved right by 1.25
//   O cx cy r x y d           its arcs (d "+" counter-clockwise, "-" clockwise;
//                             an arc of more than 270 degrees in two lines)
//   END <width + 2.5>
#pragma once

#include <string>
#include <vector>

#include "model/vector_records.h"

struct TFontEditorState;

constexpr int16_t kMsgNoFontLoaded = 390;
constexpr int16_t kCharSetExportFolderBlock = 11;
constexpr double kGlyphBlockShift = 1.25;  // half the 2.5 added to each glyph's width

// "Kuhlmann SOR" and "Kuhlmann ZCOM" of the font editor's export menu.
void ExportCharSetSorFiles(TFontEditorState& state);
void ExportCharSetSorProgram(TFontEditorState& state);

// The three characters that name a glyph's file ("__A", "_Z7", "_KA", "_32", "124").
std::string SorGlyphFileName(int code);
// The glyph file's whole name: the folder of the chosen name, its first
// five characters without extension padded with "_", the glyph's three.
std::string SorGlyphFilePath(const std::string& chosen, int code);
// The name of a glyph's block in the one-file export.
std::string SorGlyphProgramName(int code);
// The text of one glyph's block from its records (lines, contour starts and
// arc records of type 13), its advance width given.
std::string BuildGlyphSorBlock(const std::vector<TVectorRecord>& records, int code, double width);
