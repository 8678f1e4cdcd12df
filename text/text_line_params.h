// The parameter commands of the text editor on the current line (font,
// capitals, height, width, slant, spacing, alignment, arc, angle, direction,
// line spacing, layer): choosers and live spin editing, each change carried
// through the paragraph; the positioning of the current paragraph with the
// mouse or typed numbers; the paragraph mode and the stored line defaults.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

// The limits and step of a spin-edited value kind (10 to 20) for the value
// it starts from, and the side-menu item it opens beside. False for any
// other kind.
struct TTextValueRange {
  float min = 0, max = 0, step = 0;
  int item = 0;
};
bool GetTextValueRange(int kind, float value, TTextValueRange& range);
// The value a kind edits, read from a line; kind 20 is the width as arc
// degrees on the line's radius.
float TextLineValue(const TTextParams& params, int kind);
// Stores a value of a kind into the line (kind 20 as width on the radius).
void SetTextLineValue(TTextParams& params, int kind, float value);
// Kind 18's limit: the width factor a text field leaves the text.
float GetMaxWidthRatio(const TTextParams& params);

// One numeric parameter through the spin-value popup, changed live; a
// cancel undoes every change made during it.
void EditTextLineValue(int kind);
void ChooseTextLineFont();
void ChooseLetterCase();
void ChooseTextAlignment();
void ChooseArcDirection();
void EditLineSpacing();
// 1 millimetres, 2 degrees, 0 cancelled.
int AskArcWidthUnit();
// The parameter commands 1320 to 1332 on the current line.
void RunTextParamCommand(uint16_t code);
// Commands 7926 (layer panel) and 7927 (layer bar): the current line's
// layer, carried through the paragraph.
void RunTextLayerCommand(uint16_t code);

// Positioning modes.
constexpr int kPositionAsk = 0, kPositionX = 1, kPositionY = 2, kPositionRelative = 3, kPositionAbsolute = 7;
// The target of a positioning from the typed numbers: false when their count
// does not fit the mode (the paragraph then stays). With no number the
// target is the cursor point.
bool TypedPositionTarget(int mode, const float* numbers, int count, float sx, float sy, float cursorX,
                         float cursorY, float& tx, float& ty);
void RunTextPositioning(int mode);

void SetParagraphMode(bool on);
// Line 1's parameters (placed at 0, 0, text emptied, a field as 'V') as the
// defaults of new lines, when they pass the line check.
void StoreTextLineDefaults();
