// 8-bit BMP files drawn as grey levels: the head checked, the rows the file
// holds read and passed through the display ramp.
#include "ui/grey_bmp_file.h"

#include <algorithm>
#include <cstring>

#include "frame/byte_values.h"
#include "frame/checked_files.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "view/relief_palette.h"

namespace {

uint32_t GreyBmpU32(const uint8_t* p) { return ValueAt<uint32_t>(p); }
uint16_t GreyBmpU16(const uint8_t* p) { return ValueAt<uint16_t>(p); }

// False when the seek fails or fewer than count bytes arrive; the buffer may then be partly
// filled.
bool ReadGreyBmpBytes(TFileRec& f, int64_t position, void* buffer, uint32_t count) {
  plat::Seek(f, position);
  if (plat::IoResult() != 0) return false;
  return ReadBlockLongChecked(f, buffer, int32_t(count)) == int32_t(count);
}

}  // namespace

bool LoadGreyBmpPicture(const std::string& name, int maxRows, int maxColumns, TGreyBmpPicture& picture) {
  picture = TGreyBmpPicture{};
  const int64_t fileSize = plat::FileSizeBytes(name);
  if (fileSize < kGreyBmpHeadSize) return false;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (f.fd < 0) return false;
  uint8_t head[kGreyBmpHeadSize];
  const bool whole = ReadGreyBmpBytes(f, 0, head, sizeof head);
  // Read as signed, so a size with the top bit set turns negative and fails the tests below; a BMP
  // stored top-down, which has a negative height, is refused that way.
  const int64_t width = int32_t(GreyBmpU32(head + 18));
  const int64_t height = int32_t(GreyBmpU32(head + 22));
  const int64_t dataOffset = GreyBmpU32(head + 10);
  // An offset no larger than the file size keeps rowsHeld below from going negative.
  if (!whole || GreyBmpU16(head) != 19778 || GreyBmpU16(head + 26) != 1 || GreyBmpU16(head + 28) != 8 || GreyBmpU32(head + 30) != 0 ||
      width <= 0 || width > kGreyBmpMaxWidth || height <= 0 || dataOffset < 54 || dataOffset > fileSize) {
    CloseFileChecked(f);
    return false;
  }
  // Rows are padded to 4 bytes: a width of 10 gives (10 + 3) / 4 * 4 = 12.
  const int64_t rowLength = (width + 3) / 4 * 4;
  // The rows the file holds, counted from the bottom row.
  const int64_t rowsHeld = std::min<int64_t>(height, (fileSize - dataOffset) / rowLength);
  picture.columns = int(std::clamp<int64_t>(maxColumns, 0, width));
  picture.rows = int(std::clamp<int64_t>(maxRows, 0, height));
  // Every cell starts as not drawn, so rows the file lacks and cells at clear levels need no
  // further step.
  picture.levels.assign(size_t(picture.columns) * size_t(picture.rows), -1);
  std::vector<uint8_t> ramp;
  BuildHeightToColourTable(255, 0, ramp);
  std::vector<uint8_t> line(static_cast<size_t>(rowLength));
  for (int row = 0; row < picture.rows; ++row) {
    // With height 100 and 60 rows held, row 0 is file row 99 and is skipped; row 40 is file row
    // 59, the first one read.
    const int64_t fileRow = height - 1 - row;
    if (fileRow >= rowsHeld) continue;
    // A failed read ends the loop but not the picture: the rows already taken stay and the result
    // is still true.
    if (!ReadGreyBmpBytes(f, dataOffset + fileRow * rowLength, line.data(), uint32_t(rowLength))) break;
    for (int c = 0; c < picture.columns; ++c) {
      // The pixel byte indexes the ramp directly, so the ramp needs 256 entries.
      const uint8_t level = ramp[line[size_t(c)]];
      if (level < kGreyBmpFirstClearLevel) picture.levels[size_t(row) * size_t(picture.columns) + size_t(c)] = level;
    }
  }
  CloseFileChecked(f);
  return true;
}

void DrawGreyBmpFile(const std::string& name, int x, int y, int maxRows, int maxColumns) {
  if (!plat::FileExists(name)) return;
  TGreyBmpPicture picture;
  if (!LoadGreyBmpPicture(name, maxRows, maxColumns, picture)) return;
  for (int row = 0; row < picture.rows; ++row)
    for (int c = 0; c < picture.columns; ++c)
      if (const int16_t level = picture.At(c, row); level >= 0) DrawGrayPixel(x + c, y + row, uint8_t(level));
}
