// The window system's clipboard (X11 CLIPBOARD selection) read for a
// picture, when an SDL window runs under X11: the picture is asked for as
// "image/png", else "image/bmp". Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw.h"
#include "platform/lazy_library.h"

namespace plat {

// libX11.so.6, loaded when the clipboard is first read under X; without it
// the clipboard holds no picture.
extern TLazyLibrary XlibLibrary;

// The picture's encoded bytes and whether they are PNG (else BMP); false
// when no X display is there, the clipboard holds no picture or its owner
// does not answer within a second.
bool ReadX11ClipboardPicture(std::vector<uint8_t>& bytes, bool& png);
// The same decoded to frame buffer pixels.
bool GetX11ClipboardPicture(TPixelBlock& out);

}  // namespace plat
