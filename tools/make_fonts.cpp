// Build-time tool: turns Hershey ".jhf" glyph files into the single-line
// engraving fonts the program ships.
//
//   make_fonts <jhf folder> <output folder> [--lz1 <folder>]
//
// Writes G1500010.HZE (Roman simplex, the default font), FUTURAL.HZE and
// SCRIPTS.HZE into the output folder. Codes 32..126 come from the ".jhf"
// file, the umlauts are composed from their letters and two short strokes,
// the sharp s (225) is the small beta of greek.jhf. Each font is written as
// an ".LZ1" character set (into the --lz1 folder, else the output folder,
// where it is removed again) and made into the ".HZE" by the program's own
// LZ1 import and glyph normalisation, so that the shipped fonts are exactly
// what a user's import of the same glyphs gives. Any fault fails the build
// (exit 1).
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "platform/files.h"
#include "text/font_editor_state.h"
#include "text/font_file.h"
#include "text/glyph_normalisation.h"
#include "text/lz1_reader.h"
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

// The LZ1 character set imported and normalised into fileName.HZE of the
// program folder (the current folder), its font name set at byte 15.
bool ImportFont(const std::string& lz1Path, const TShippedFont& font, std::string& error) {
  ErrorCode = 0;
  TFontEditorState state;
  state.name = plat::DosPathOf(lz1Path);
  ImportLz1CharacterSet(state);
  const std::string hze = std::string(font.fileName) + ".HZE";
  if (ErrorCode != 0 || state.valid != 1 || state.name != hze) {
    error = "the import of " + lz1Path + " failed";
    return false;
  }
  NormalizeFontGlyphs(1, state);
  if (ErrorCode != 0) {
    error = "the normalisation of " + hze + " failed";
    return false;
  }
  FreeLoadedFont();
  uint8_t name[sizeof(TFontHeader::fontName)] = {};
  name[0] = uint8_t(std::min<size_t>(std::strlen(font.fontName), sizeof name - 1));
  std::memcpy(name + 1, font.fontName, name[0]);
  std::fstream file(plat::HostPathOf(hze), std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offsetof(TFontHeader, fontName));
  file.write(reinterpret_cast<const char*>(name), sizeof name);
  if (!file) {
    error = "cannot name " + hze;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--lz1")) {
    std::cerr << "usage: make_fonts <jhf folder> <output folder> [--lz1 <folder>]\n";
    return 2;
  }
  const std::string source = std::filesystem::absolute(argv[1]).string() + "/";
  const std::string output = std::filesystem::absolute(argv[2]).string();
  const std::string lz1Folder = argc == 5 ? std::filesystem::absolute(argv[4]).string() + "/" : output + "/";
  std::string error;

  // The output folder is the program folder and the current folder; the
  // passes draw nothing without a window.
  setenv("TORV_HOME", output.c_str(), 1);
  setenv("TORV_VIDEO", "headless", 1);
  if (!plat::SetCurrentFolder(plat::DosPathOf(output))) return Fail("cannot enter " + output);
  InitDataFileSlots();
  InitFontCache();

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
    const std::string lz1 = lz1Folder + font.fileName + ".LZ1";
    if (!WriteBytesToFile(lz1, BuildLz1CharacterSet(set), error)) return Fail(error);
    if (!ImportFont(lz1, font, error)) return Fail(error);
    if (argc != 5) std::filesystem::remove(lz1);
  }
  // The passes' work files.
  for (const char* name : {"VekAR3.TMP"}) std::filesystem::remove(output + "/" + name);
  return 0;
}
