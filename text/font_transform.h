// The font-wide transformation: every glyph of the editor's font scaled by
// one factor and moved vertically by one offset (y' = f (y + d), x' = f x,
// arc radii times f), then optionally normalised. The old font is copied to
// ".BAK" first; the new one is written through a whole-file save and keeps
// the class kerning table.
#pragma once

#include <string>

#include "text/font_editor_state.h"

constexpr int16_t kMsgTransformTitle = 423;
constexpr int16_t kMsgTransformOffset = 425;
constexpr int16_t kMsgTransformFactor = 426;
constexpr int16_t kMsgTransformNormalise = 1101;

struct TFontTransform {
  float offset = 0.0f;   // glyph units, -10 .. 10
  float factor = 1.0f;   // 0.1 .. 10
  bool normalise = true;
};

// Command 8995: asks the values and transforms the font.
void TransformFont(TFontEditorState& state);
// The form; false when cancelled.
bool AskFontTransform(TFontTransform& values);
// Transforms the state's font by the values (no questions). Does nothing
// for factor 1, offset 0 and normalise off.
void ApplyFontTransform(TFontEditorState& state, const TFontTransform& values);
// Copies the font file byte for byte to its ".BAK" name; false on failure.
bool BackupFontFile(const std::string& fontName);
// Scales and shifts the point records and scales the arc radii of a vector file in place.
void TransformGlyphRecords(const std::string& fileName, double offset, double factor);
