// GIF reading and writing through giflib, and the BMP codec.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gif_lib.h>

#include "platform/picture_codecs.h"

namespace plat {

// Pictures are converted between files and memory here: GIF through giflib, BMP by hand. Both
// decoders fill a TDecodedPicture with top-down rows, either one palette index per pixel or three
// RGB bytes, and check the claimed sizes against the file size before allocating pixels. The
// encoders take top-down rows and build the complete file in a byte vector, which the Write
// functions then store in one go. ReadFileBytes loads a whole file for the BMP side, accepts an
// empty one and refuses anything above 1 GiB.
bool ReadFileBytes(const std::string& hostPath, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > (std::streamoff(1) << 30)) return false;
  in.seekg(0);
  bytes.resize(size_t(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  return bool(in) || size == 0;
}

// --- GIF ------------------------------------------------------------------------------

namespace {

// One LZW code of a GIF is at least 3 bits long and stands for at most 4096
// pixels, so a file of n bytes can fill at most n * 8 / 3 * 4096 pixels. A
// screen or image that claims more is refused before anything is decoded
// (a 48-byte file once claimed 14336 x 14592 pixels).
constexpr uint64_t kGifMostPixelsPerByte = 8 * 4096 / 3 + 1;

// The sides are checked first, so the product is taken from positive, bounded numbers in 64 bits.
// A 48-byte file may claim at most 48 * 10923 = 524304 pixels. The budget constant is rounded up,
// so the division inside it refuses no possible file.
bool IsGifAreaPossible(int width, int height, uint64_t fileBytes) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  return uint64_t(width) * uint64_t(height) <= fileBytes * kGifMostPixelsPerByte;
}

// Reads the lines of the current image into raster (width x height, rows
// in picture order, interlaced images sorted as they arrive).
bool ReadGifRaster(GifFileType* gif, int width, int height, bool interlaced, std::vector<uint8_t>& raster) {
  // The caller has to pass IsGifAreaPossible first, because this allocates the full claimed area.
  raster.assign(size_t(width) * size_t(height), 0);
  auto line = [&](int y) { return DGifGetLine(gif, raster.data() + size_t(y) * size_t(width), width) == GIF_OK; };
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      if (!line(y)) return false;
    return true;
  }
  // An interlaced file stores its rows in four passes. For a height of 10 they arrive as 0 and 8,
  // then 4, then 2 and 6, then 1, 3, 5, 7 and 9, and each is read straight into its final place.
  static constexpr int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kPassStart[pass]; y < height; y += kPassStep[pass])
      if (!line(y)) return false;
  return true;
}

// Skips the extension whose first block was just read.
bool SkipGifExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  // All data blocks have to be consumed up to the null that ends them, or the next record would be
  // read from the middle of the extension.
  while (block != nullptr)
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  return true;
}

}  // namespace

// Walks the records up to the first image, decodes it and lays it on a canvas the size of the
// logical screen. The result is always indexed, and on failure out is left empty.
bool ReadGifPicture(const std::string& hostPath, TDecodedPicture& out) {
  out = TDecodedPicture{};
  std::error_code ec;
  // The size on disk is the budget for both area checks, so a file whose size cannot be read is
  // refused before giflib opens it.
  const uintmax_t fileBytes = std::filesystem::file_size(hostPath, ec);
  if (ec) return false;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(hostPath.c_str(), &error);
  if (gif == nullptr) return false;
  // The first image only, each size checked against what the file can hold
  // before its pixels are decoded.
  bool ok = IsGifAreaPossible(gif->SWidth, gif->SHeight, fileBytes);
  bool haveImage = false;
  GifImageDesc d{};
  std::vector<uint8_t> raster;
  std::vector<GifColorType> colours;
  // Failures only clear ok and never return from inside the loop, so the single close below
  // releases the decoder on every path.
  while (ok && !haveImage) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) {
      ok = false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      ok = DGifGetImageDesc(gif) == GIF_OK;
      if (ok) {
        // The descriptor is copied because its position and size are needed again when the image
        // is placed on the screen.
        d = gif->Image;
        // An image's own colour table takes precedence over the one shared by the file; an image
        // with neither is refused.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        ok = map != nullptr && map->ColorCount > 0 && map->ColorCount <= 256 &&
             IsGifAreaPossible(d.Width, d.Height, fileBytes);
        // The table is copied out of giflib's memory; the limit of 256 entries checked above
        // bounds the palette writes below.
        if (ok) colours.assign(map->Colors, map->Colors + map->ColorCount);
        ok = ok && ReadGifRaster(gif, d.Width, d.Height, d.Interlace, raster);
        haveImage = ok;
      }
    } else if (type == EXTENSION_RECORD_TYPE) {
      ok = SkipGifExtension(gif);
    } else {
      ok = false;  // the end before any image, or a record of no known kind
    }
  }
  // The loop ends with ok still set only after an image has been decoded, so d, raster and colours
  // are filled here.
  if (ok) {
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.sourceBits = 8;
    out.indexed = true;
    for (size_t i = 0; i < colours.size(); ++i) {
      out.palette[3 * i] = colours[i].Red;
      out.palette[3 * i + 1] = colours[i].Green;
      out.palette[3 * i + 2] = colours[i].Blue;
    }
    // A background index beyond the chosen table falls back to entry 0: index 200 with a 16-colour
    // table becomes 0.
    const uint8_t background = uint8_t(gif->SBackGroundColor < int(colours.size()) ? gif->SBackGroundColor : 0);
    out.pixels.assign(size_t(out.width) * size_t(out.height), background);
    // The first image, clipped to the logical screen.
    for (int y = 0; y < d.Height; ++y) {
      // An image may reach past the screen. With Left 5, Width 10 and a screen 12 wide, columns 0
      // to 6 are kept and the rest are skipped.
      const int sy = d.Top + y;
      if (sy < 0 || sy >= out.height) continue;
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x;
        if (sx < 0 || sx >= out.width) continue;
        out.pixels[size_t(sy) * size_t(out.width) + size_t(sx)] = raster[size_t(y) * size_t(d.Width) + size_t(x)];
      }
    }
  }
  DGifCloseFile(gif, &error);
  if (!ok) out = TDecodedPicture{};
  return ok;
}

namespace {

// Write callback for giflib: UserData is the vector handed to EGifOpen, which has to outlive the
// encoder. Returning the full length reports that everything was taken.
int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

// Colours are reduced to a fixed cube of six levels per channel, each pixel on its own without
// dithering. Sides stop at 65535 because GIF stores them in 16 bits. On failure out is empty.
bool EncodeGifPicture(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || rgb == nullptr) return false;
  GifColorType colors[256]{};
  // Entry 36 * r + 6 * g + b holds levels r, g and b, each a multiple of 51, so entry 215 is
  // white. Entries 216 to 255 stay black and no pixel refers to them.
  for (int i = 0; i < 216; ++i) {
    colors[i].Red = GifByteType(i / 36 * 51);
    colors[i].Green = GifByteType(i / 6 % 6 * 51);
    colors[i].Blue = GifByteType(i % 6 * 51);
  }
  // giflib accepts only table sizes that are powers of two, so the 216 colours are passed as 256.
  ColorMapObject* map = GifMakeMapObject(256, colors);
  if (map == nullptr) return false;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (gif == nullptr) {
    GifFreeMapObject(map);
    return false;
  }
  // The screen descriptor has to come before the image descriptor. The null table makes the image
  // use the shared colours.
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(size_t(width), 0);
  // Rounds a channel to the nearest level: 25 gives 0, 26 gives 1, and 255 gives 5. The pixel
  // formula below has to match the order in which the table was filled.
  auto level = [](uint8_t c) { return (c * 5 + 127) / 255; };
  for (int y = 0; ok && y < height; ++y) {
    const uint8_t* p = rgb + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x)
      line[size_t(x)] = GifPixelType(level(p[3 * x]) * 36 + level(p[3 * x + 1]) * 6 + level(p[3 * x + 2]));
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // Closing writes the end of the file and releases the encoder, so it also runs after a failed
  // line, and its own failure spoils the result.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  // giflib works on its own copy of the table, so this one still belongs to the function.
  GifFreeMapObject(map);
  if (!ok) out.clear();
  return ok;
}

// --- BMP ------------------------------------------------------------------------------

namespace {

// Assembles the little-endian value byte by byte, so neither the host's byte order nor alignment
// matters. The caller has to make sure that four bytes exist at this offset.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}

bool WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing before the test flushes the buffer, so an error that appears only then still reaches
  // the result.
  out.close();
  return bool(out);
}

// Builds the 14-byte file header and the 40-byte info header. The caller then has to append
// exactly paletteEntries entries of 4 bytes and height rows of rowBytes, since the sizes are
// already written. With 256 entries the pixels start at 54 + 1024 = 1078.
std::vector<uint8_t> BmpHead(int width, int height, int bits, int paletteEntries, size_t rowBytes) {
  std::vector<uint8_t> b;
  const uint32_t dataOffset = 54 + 4 * uint32_t(paletteEntries);
  const uint32_t dataSize = uint32_t(rowBytes * size_t(height));
  b.push_back('B');
  b.push_back('M');
  Put32(b, dataOffset + dataSize);
  Put32(b, 0);
  Put32(b, dataOffset);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  // A positive height declares the rows bottom-up, the order in which both callers append them.
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, uint16_t(bits));
  Put32(b, 0);
  Put32(b, dataSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, uint32_t(paletteEntries));
  Put32(b, 0);
  return b;
}

}  // namespace

// Accepts uncompressed pictures of 1, 8, 24 or 32 bits. The header checks come first and together
// keep the later palette and pixel reads inside the buffer; a refused file leaves out empty.
bool DecodeBmp(const std::vector<uint8_t>& b, TDecodedPicture& out) {
  out = TDecodedPicture{};
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t dataOffset = U32(b, 10);
  const uint32_t infoSize = U32(b, 14);
  // The sum is taken in 64 bits so that a huge header size cannot wrap. Longer info headers pass,
  // and their extra fields are skipped.
  if (infoSize < 40 || 14 + uint64_t(infoSize) > b.size()) return false;
  const int32_t width = int32_t(U32(b, 18));
  int32_t height = int32_t(U32(b, 22));
  const uint16_t planes = U16(b, 26);
  const uint16_t bits = U16(b, 28);
  const uint32_t compression = U32(b, 30);
  uint32_t colorsUsed = U32(b, 46);
  const bool topDown = height < 0;
  // The smallest 32-bit value has no positive counterpart; it becomes 0 and is refused by the next
  // check.
  if (topDown) height = height == INT32_MIN ? 0 : -height;
  if (planes != 1 || compression != 0 || width <= 0 || height <= 0 || width > kMaxPictureSide ||
      height > kMaxPictureSide)
    return false;
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return false;
  // Rows are padded to whole 4-byte units: 10 pixels of 1 bit take 4 bytes, and 5 pixels of 24
  // bits take 16 instead of 15.
  const size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4;
  // Once the last row is known to end inside the buffer, the pixel loop needs no bounds checks of
  // its own.
  if (uint64_t(dataOffset) + uint64_t(rowBytes) * uint64_t(height) > b.size()) return false;
  out.width = width;
  out.height = height;
  out.sourceBits = bits;
  if (bits <= 8) {
    const uint32_t maxColors = 1u << bits;
    // A count of 0 stands for the full table; a count too large for the depth is treated the same
    // way.
    if (colorsUsed == 0 || colorsUsed > maxColors) colorsUsed = maxColors;
    const size_t paletteAt = 14 + infoSize;
    // The palette may not run into the pixel data. With the table at 54 and pixels at 66, only (66
    // - 54) / 4 = 3 entries are read, and the others keep their initial values.
    if (paletteAt + 4 * size_t(colorsUsed) > dataOffset) colorsUsed = uint32_t((dataOffset > paletteAt ? dataOffset - paletteAt : 0) / 4);
    for (uint32_t i = 0; i < colorsUsed && i < 256; ++i) {
      // File entries are blue, green, red and a spare byte, while the palette in memory is red,
      // green, blue.
      out.palette[3 * i] = b[paletteAt + 4 * i + 2];
      out.palette[3 * i + 1] = b[paletteAt + 4 * i + 1];
      out.palette[3 * i + 2] = b[paletteAt + 4 * i];
    }
  }
  // Only 8-bit pictures keep their indices; 1-bit ones are expanded through the palette to three
  // bytes per pixel.
  out.indexed = bits == 8;
  out.pixels.resize(size_t(width) * size_t(height) * (out.indexed ? 1 : 3));
  for (int y = 0; y < height; ++y) {
    // Output rows run top-down, so for a bottom-up file of height 4 row 0 comes from file row 3.
    const size_t fileRow = topDown ? size_t(y) : size_t(height - 1 - y);
    const uint8_t* row = b.data() + dataOffset + fileRow * rowBytes;
    for (int x = 0; x < width; ++x) {
      const size_t o = size_t(y) * size_t(width) + size_t(x);
      switch (bits) {
        case 1: {
          // A set bit takes palette entry 1; the cells keep the bit as 0 / 255.
          const int index = (row[x / 8] >> (7 - x % 8)) & 1;
          for (int c = 0; c < 3; ++c) out.pixels[3 * o + size_t(c)] = out.palette[size_t(3 * index + c)];
          break;
        }
        case 8: out.pixels[o] = row[x]; break;
        case 24:
        case 32: {
          // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is ignored.
          const uint8_t* p = row + size_t(x) * (bits / 8);
          out.pixels[3 * o] = p[2];
          out.pixels[3 * o + 1] = p[1];
          out.pixels[3 * o + 2] = p[0];
          break;
        }
        default: break;
      }
    }
  }
  return true;
}

bool ReadBmpPicture(const std::string& hostPath, TDecodedPicture& out) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(hostPath, bytes)) {
    // DecodeBmp is not reached on this path, so out has to be cleared here to drop an earlier
    // picture.
    out = TDecodedPicture{};
    return false;
  }
  return DecodeBmp(bytes, out);
}

// The file grows in a local vector and is swapped into out at the end, so out is either empty or
// complete.
bool EncodeBmp24Picture(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || rgb == nullptr) return false;
  const size_t rowBytes = (size_t(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b = BmpHead(width, height, 24, 0, rowBytes);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* p = rgb + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x) {
      b.push_back(p[3 * x + 2]);
      b.push_back(p[3 * x + 1]);
      b.push_back(p[3 * x]);
    }
    // Fills the row with zeros up to rowBytes: a width of 5 has 15 colour bytes and gets 1 more.
    b.resize(b.size() + rowBytes - size_t(width) * 3, 0);
  }
  out.swap(b);
  return true;
}

bool WriteBmp24Picture(const std::string& hostPath, int width, int height, const uint8_t* rgb) {
  std::vector<uint8_t> bytes;
  // Encoding comes first, so a refused picture never opens the file, and an existing one keeps its
  // contents.
  return EncodeBmp24Picture(width, height, rgb, bytes) && WriteBytes(hostPath, bytes);
}

bool WriteGifPicture(const std::string& hostPath, int width, int height, const uint8_t* rgb) {
  std::vector<uint8_t> bytes;
  return EncodeGifPicture(width, height, rgb, bytes) && WriteBytes(hostPath, bytes);
}

// Takes one index byte per pixel in top-down rows. The palette must hold 256 RGB triples, 768
// bytes, because all of them are written even if the picture uses fewer.
bool WriteBmp8Picture(const std::string& hostPath, int width, int height, const uint8_t* indices,
                      const uint8_t* palette) {
  if (width <= 0 || height <= 0 || indices == nullptr || palette == nullptr) return false;
  const size_t rowBytes = (size_t(width) + 3) / 4 * 4;
  std::vector<uint8_t> b = BmpHead(width, height, 8, 256, rowBytes);
  for (int i = 0; i < 256; ++i) {
    b.push_back(palette[3 * i + 2]);
    b.push_back(palette[3 * i + 1]);
    b.push_back(palette[3 * i]);
    b.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* p = indices + size_t(y) * size_t(width);
    b.insert(b.end(), p, p + width);
    // Pads to a multiple of 4, so a row of 5 indices takes 8 bytes, as announced to BmpHead.
    b.resize(b.size() + rowBytes - size_t(width), 0);
  }
  return WriteBytes(hostPath, b);
}

}  // namespace plat
