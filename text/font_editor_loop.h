// The font editor: a mode of its own inside the program window with side
// menu 19, entered from the main dispatcher and left at a command word of
// 9900 or more. It works one glyph at a time through the work glyph
// "VekAR3.TMP"; "VekAR2.TMP" and "VekAR4.TMP" are its scratch files, deleted
// when it is left with the font's ".BAK" backup; "VekArZw.TMP", the
// intermediate glyph, survives it.
#pragma once

#include <cstdint>
#include <string>

#include "text/font_editor_state.h"

constexpr int16_t kFontEditorSideMenu = 19;
constexpr uint16_t kFontEditorLeaveCode = 9900;

constexpr int16_t kMsgNothingToStore = 42;
constexpr int16_t kMsgGlyphTooLarge = 392;
constexpr int16_t kMsgImportTitle = 1352;
constexpr int16_t kMsgExportTitle = 1353;
constexpr int16_t kMsgIntermediateTitle = 1354;
constexpr int16_t kMsgTakeIntermediate = 1355;
constexpr int16_t kMsgEmptyWorkGlyph = 1631;
constexpr int16_t kMsgKeepAsIntermediate = 1017;
constexpr int16_t kMsgToolsTitle = 1627;
// Work glyphs beyond this many glyph units either way are refused.
constexpr double kLargestGlyphUnits = 300.0;

// The export menu's "Kuhlmann SOR" (item 2) and "Kuhlmann ZCOM" (item 3):
// the character set as SOR programs, set by the program at start (the
// writers belong to the exchange formats); null: not available.
extern void (*CharSetSorExportHook)(TFontEditorState& state, int item);

// Runs the editor until the command word reaches 9900 or more.
void RunFontEditorLoop();
// The state on entry: its font loaded while the file is there, else no font
// (name empty, valid 255, code 65).
void TakeEditorFontOnEntry(TFontEditorState& state);
// Runs one command of the editor's table; codes without an entry do nothing.
void RunFontEditorCommand(uint16_t code);
// Deletes the ".BAK" backup of the state's font.
void DeleteFontBackup(const TFontEditorState& state);
void TakeIntermediateGlyph();
// The source's lines into the target with arcs fitted at the glyph arc
// tolerance (copied when it is 0); false, the target as it was, when the fit
// failed or was stopped (ErrorCode says which).
bool ConvertGlyphWithArcFit(const std::string& source, const std::string& target);
void ChooseEditorFont();
void OpenGlyphForEditing();
void StoreWorkGlyph();
// Checks the work glyph and stores it as code with its rightmost point as
// its width; false (and the message) when it is refused.
bool StoreWorkGlyphAs(TFontEditorState& state, uint16_t code);
void CreateNewFont();
void NameUnnamedFonts();
// Names every unnamed font "*.HZE" of the folder (with trailing backslash)
// "-> " + its file name; fonts too short or with an unsound glyph table are
// left alone. Returns the count named.
int NameUnnamedFontsInFolder(const std::string& folder);
