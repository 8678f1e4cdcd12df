// Build-time tool: turns Hershey ".jhf" glyph files into the single-line
// engraving fonts the program ships.
//
//   make_fonts <jhf folder> <output folder> [--lz1 <folder>]
//
// Writes G1500010.HZE (Roman simplex, the default font), FUTURAL.HZE and
// SCRIPTS.HZE into the output folder; with --lz1 also each font's glyphs as
// NAME.LZ1 into that folder. Codes 32..126 come from the ".jhf" file, the
// umlauts are composed from their letters and two short strokes, the sharp
// s (225) is the small beta of greek.jhf. Any fault fails the build (exit 1).
#include <iostream>
#include <string>
#include <vector>

#include "tools/glyph_font_writer.h"
#include "tools/hershey_glyphs.h"

namespace {

struct TShippedFont {
  const char* source;    // ".jhf" file without extension
  const char* fileName;  // at most 8 characters before ".HZE"
  const char* fontName;  // shown to users, at most 32 characters
};

constexpr TShippedFont kShippedFonts[] = {
    {"rowmans", "G1500010", "Hershey Roman einstrichig"},
    {"futural", "FUTURAL", "Hershey Futura leicht"},
    {"scripts", "SCRIPTS", "Hershey Schreibschrift"},
};

int Fail(const std::string& error) {
  std::cerr << "make_fonts: " << error << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--lz1")) {
    std::cerr << "usage: make_fonts <jhf folder> <output folder> [--lz1 <folder>]\n";
    return 2;
  }
  const std::string source = std::string(argv[1]) + "/";
  const std::string output = std::string(argv[2]) + "/";
  const std::string lz1Folder = argc == 5 ? std::string(argv[4]) + "/" : "";
  std::string error;

  // The sharp s: the small beta of the Greek set ('b' sits where Latin b does).
  std::vector<THersheyGlyph> greek;
  if (!ReadHersheyFile(source + "greek.jhf", greek, error)) return Fail(error);
  if (greek.size() <= size_t('b' - 32)) return Fail("greek.jhf holds no small beta");
  const THersheyGlyph beta = greek['b' - 32];

  for (const TShippedFont& font : kShippedFonts) {
    std::vector<THersheyGlyph> glyphs;
    if (!ReadHersheyFile(source + font.source + ".jhf", glyphs, error)) return Fail(error);
    TGlyphRecordSet set;
    if (!BuildHersheyGlyphSet(glyphs, &beta, set, error)) return Fail(std::string(font.source) + ": " + error);
    if (!WriteBytesToFile(output + font.fileName + ".HZE", BuildHzeFont(set, font.fontName), error))
      return Fail(error);
    if (!lz1Folder.empty() && !WriteBytesToFile(lz1Folder + font.fileName + ".LZ1", BuildLz1CharacterSet(set), error))
      return Fail(error);
  }
  return 0;
}
