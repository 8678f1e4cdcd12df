// JPEG reading and writing through libjpeg.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/picture_codecs.h"

namespace plat {

namespace {

struct TJpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// Pixels a file may state for each of its bytes. A Huffman-coded JPEG,
// sequential or progressive, codes every block of a scanned component in at
// least one bit, and a block of the least sampled component covers at most
// 32 x 32 pixels: 8192 pixels a byte (arithmetic coding may do better in
// theory, no real picture comes near). A file that states more ends early
// or lies, and is refused before the decoder allocates the picture's
// buffers.
constexpr uint64_t kJpegPixelsPerFileByte = 8192;

int64_t JpegFileBytes(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return int64_t(size);
}

}  // namespace

bool ReadJpegPicture(const std::string& hostPath, TDecodedPicture& out) {
  out = TDecodedPicture{};
  FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return false;
  const int64_t fileBytes = JpegFileBytes(file);
  if (fileBytes <= 0) {
    std::fclose(file);
    return false;
  }
  jpeg_decompress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.emit_message = JpegSilence;
  std::vector<uint8_t>* pixels = &out.pixels;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    pixels->clear();
    out.width = out.height = 0;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // The stated size is judged before jpeg_start_decompress: a progressive
  // picture allocates all its coefficients there.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxPictureSide) ||
      info.image_height > unsigned(kMaxPictureSide) ||
      uint64_t(info.image_width) * uint64_t(info.image_height) > uint64_t(fileBytes) * kJpegPixelsPerFileByte) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > unsigned(kMaxPictureSide) ||
      info.output_height > unsigned(kMaxPictureSide) || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.sourceBits = 24;
  pixels->resize(size_t(out.width) * size_t(out.height) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels->data() + size_t(info.output_scanline) * size_t(out.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

bool EncodeJpegPicture(int width, int height, const uint8_t* rgb, int quality, std::vector<uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || rgb == nullptr) return false;
  jpeg_compress_struct info;
  TJpegError error;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.emit_message = JpegSilence;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (buffer != nullptr) out.assign(buffer, buffer + size);
  std::free(buffer);
  return !out.empty();
}

bool WriteJpegPicture(const std::string& hostPath, int width, int height, const uint8_t* rgb, int quality) {
  std::vector<uint8_t> bytes;
  if (!EncodeJpegPicture(width, height, rgb, quality, bytes)) return false;
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace plat
