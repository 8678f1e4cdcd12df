// Why a picture reader refused its file, in the same words on every road
// into the readers (the raster window's import, the relief's picture
// import): message 26, the file's name and the reason on the lines below.
#pragma once

#include <cstdint>
#include <string>

// Why the last reader refused its picture: the decoders and the loads set
// it (kPictureFaultNone after a picture read whole).
enum TPictureFault : uint8_t {
  kPictureFaultNone = 0,
  kPictureFaultUnreadable,   // the file could not be opened or read
  kPictureFaultDamaged,      // not a picture of its kind, or values no writer makes
  kPictureFaultEndsEarly,    // the header or the pixel data reaches past the end
  kPictureFaultDepth,        // more than the reader takes per pixel (bitsPerPixel)
  kPictureFaultCompression,  // a compression not read (compression)
  kPictureFaultTooLarge,     // a side above the reader's largest (largestSide)
  kPictureFaultWorkFile,     // the raster work file could not be written
  kPictureFaultStopped,      // Esc
  kPictureFaultKind,         // a file kind the reader does not take (by its extension)
};
struct TPictureRefusal {
  TPictureFault fault = kPictureFaultNone;
  int32_t bitsPerPixel = 0;
  int32_t compression = 0;
  int32_t largestSide = 0;
};
extern TPictureRefusal LastPictureRefusal;

// The first line of the box of a refused picture.
constexpr int16_t kMsgPictureRefused = 26;

// Message 26 with a colon, the file's name and the reason, lines CR LF;
// empty for none and for Esc.
std::string PictureRefusalHead(const std::string& name, const TPictureRefusal& refusal);
