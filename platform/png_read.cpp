// PNG pictures read through libpng's simplified interface, as frame buffer
// pixels (0x00RRGGBB, rows top-down); transparent pixels over white.
#include <png.h>

#include <cstring>

#include "platform/picture_codecs.h"

namespace plat {

// Turns PNG bytes into one 32-bit word per pixel. The sides are checked as soon as libpng has
// parsed the header, before the RGB buffer of that size is allocated, and DecodePng then packs the
// decoded triplets, so bytes 10 20 30 (hex) become 0x102030. ReadPngPicture loads the file and
// passes its bytes on.
bool DecodePng(const std::vector<uint8_t>& bytes, TPixelBlock& out) {
  out = TPixelBlock();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (image.width == 0 || image.height == 0 || image.width > uint32_t(kMaxPictureSide) ||
      image.height > uint32_t(kMaxPictureSide)) {
    // Leaving before the finish call, so the read state must be released by hand.
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  const png_color white = {255, 255, 255};
  std::vector<uint8_t> rgb(size_t(PNG_IMAGE_SIZE(image)));
  if (!png_image_finish_read(&image, &white, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

bool ReadPngPicture(const std::string& hostPath, TPixelBlock& out) {
  std::vector<uint8_t> bytes;
  return ReadFileBytes(hostPath, bytes) && DecodePng(bytes, out);
}

}  // namespace plat
