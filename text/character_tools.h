// The font editor's character tools: advance width and left side bearing
// set with the mouse or typed, characters moved, copied and deleted within
// the font or copied from another font, and the font name dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/font_editor_state.h"

constexpr int16_t kMsgChooseSource = 407;
constexpr int16_t kMsgChooseTarget = 408;
constexpr int16_t kMsgOverwriteCharacter = 409;
constexpr int16_t kMsgTargetHasGlyph = 5850;
constexpr int16_t kMsgDeleteCharacter = 310;
constexpr int16_t kMsgChooseSourceFont = 411;
constexpr int16_t kMsgChooseTargetFont = 412;
constexpr int16_t kMsgSameFontTwice = 391;
constexpr int16_t kMsgWidthPrompt = 421;
constexpr int16_t kMsgBearingPrompt = 422;
constexpr int16_t kMsgSaveChanges = 40;
constexpr int16_t kMsgNameDialogTitle = 428;
constexpr int16_t kMsgNameDialogFile = 429;
constexpr int16_t kMsgNameDialogFactor = 431;
constexpr int16_t kMsgNameDialogName = 432;

// The width tool's line: the mouse x rounded to 0.1, not below 0.
double RoundWidthLineX(double x);
// The glyph x nearest to x among xs; x itself when xs is empty.
double SnapToNearestX(double x, const std::vector<float>& xs);

void AdvanceWidthTool(TFontEditorState& state);
void LeftBearingTool(TFontEditorState& state);
// Shifts the work glyph x to the left, stores it as code and gives it the
// width oldWidth - x.
void ApplyLeftBearing(TFontEditorState& state, uint16_t code, double x);
void MoveOrCopyCharacters(TFontEditorState& state, bool copy);
void DeleteCharacters(TFontEditorState& state);
void CopyCharactersBetweenFonts(TFontEditorState& state);
void FontNameDialog(TFontEditorState& state);
// Stores the glyph of source (of the loaded font) as target with the
// source's width; a move then empties the source.
void TransferCharacter(uint16_t source, uint16_t target, bool move);
// Stores an empty glyph for code.
void DeleteCharacter(uint16_t code);
// The next code after code that has a glyph in the loaded font; 256 when none.
int NextCodeWithGlyph(int code);
