// The preview of a font in the font chooser's preview box.
#pragma once

#include <string>

#include "ui/panels.h"

// The text previewed: the caller's sample cut to 30 characters, or the
// built-in sample (letters, umlauts, digits and signs, DOS code page) when
// that is empty.
std::string MakeFontPreviewSample(const std::string& sample);
// Clears the box (white, framed in palette colour 8) and, for a non-empty
// file name (a name or a full path), shows the font in it. Until glyphs can
// be rendered it shows the font's name from the file's header.
void DrawFontPreview(const TBox& box, const std::string& fileName, const std::string& sample);
