// The 16 standard colours (black, dark blue, ... white) as RGB triples, and
// palette entries 0..15 loaded with them so that the faces of controls and
// the layer colours drawn with them differ.
#pragma once

#include <cstdint>

#include "frame/window_draw.h"

namespace torvtest {

inline constexpr uint8_t kStandardColours[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                                    {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                                    {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                                    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

inline void LoadStandardColours() { LoadPaletteEntries(&kStandardColours[0][0], 0, 16); }

}  // namespace torvtest
