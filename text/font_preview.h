// The preview of a font in the font chooser's preview box.
#pragma once

#include <string>

#include "ui/panels.h"

// The text previewed: the caller's sample cut to 30 characters, or the
// built-in sample (letters, umlauts, digits and signs, DOS code page) when
// that is empty.
std::string MakeFontPreviewSample(const std::string& sample);
// Clears the box (white, framed in palette colour 8) and, for a non-empty
// file name (a name or a full path), loads that font into the font cache
// and draws the sample with it in palette colour 13, scaled to the box
// height and clipped to its inside; glyphs stop once the box's width is
// used up. The glyphs are rendered through "VekAR2.TMP", which is
// overwritten.
void DrawFontPreview(const TBox& box, const std::string& fileName, const std::string& sample);
