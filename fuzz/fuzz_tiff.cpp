// libFuzzer target: TIFF pictures (DecodeTiff). Every row handed out must
// lie inside the picture and carry its pad bits clear.
#include <cstdlib>

#include "view/tiff_reader.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  TTiffPicture picture;
  int32_t rows = 0;
  DecodeTiff(data, size, picture, [&](int32_t y, const uint8_t* row) {
    const int32_t bytes = (picture.width + 7) / 8;
    const int pad = bytes * 8 - picture.width;
    if (y != rows || y >= picture.height || (row[bytes - 1] & ((1 << pad) - 1)) != 0) std::abort();
    ++rows;
    return true;
  });
  return 0;
}
