// The PCX writer of the raster work file.
#include "view/pcx_writer.h"

#include <cstring>

#include "frame/defaults.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"

namespace {
constexpr const char* kRasterName = "Scan0.TMP";
// A count byte has six bits left below its 0xC0 mark, so 63 is the longest run.
constexpr int kMaxRun = 63;
constexpr int32_t kMaxSide = 100000;
}  // namespace

void EncodePcxRow(const uint8_t* row, size_t count, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < kMaxRun && row[i + run] == row[i]) ++run;
    // A lone byte of 0xC0 or above needs a count of 1, or a reader would take it for a count
    // itself: 5, 5, 5, 0xC8 becomes 0xC3, 5, 0xC1, 0xC8.
    if (run > 1 || row[i] >= 0xC0) out.push_back(uint8_t(0xC0 + run));
    out.push_back(row[i]);
    i += run;
  }
}

bool WriteRasterAsPcx(const std::string& name, int32_t width, int32_t height) {
  auto refuse = [] {
    ErrorCode = 1011;
    return false;
  };
  if (width <= 0 || height <= 0 || width % 8 != 0 || width > kMaxSide || height > kMaxSide) return refuse();
  const size_t rowBytes = size_t(width) / 8;
  const size_t lineBytes = rowBytes + (rowBytes & 1);  // PCX lines hold an even count
  std::vector<uint8_t> out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 1;
  const uint16_t window[4] = {1, 1, uint16_t(width), uint16_t(height)};
  if (width > 0xFFFF || height > 0xFFFF) return refuse();
  std::memcpy(&out[4], window, sizeof window);
  for (int k = 19; k <= 23; ++k) out[size_t(k)] = 255;
  out[65] = 1;
  const uint16_t line = uint16_t(lineBytes);
  std::memcpy(&out[66], &line, 2);
  plat::TPasFile f;
  plat::Assign(f, kRasterName);
  const uint8_t mode = plat::gFileMode;
  // The mode is global, so it is put back right after Reset, before a failed open can return.
  plat::gFileMode = 0;
  plat::Reset(f, 1);
  plat::gFileMode = mode;
  if (plat::IoResult() != 0) return refuse();
  // Only the first rowBytes are read and inverted below, so a padding byte stays 0xFF, white, in
  // each row.
  std::vector<uint8_t> row(lineBytes, 0xFF);
  bool ok = true;
  for (int32_t r = 0; r < height && ok; ++r) {
    uint32_t done = 0;
    plat::BlockRead(f, row.data(), uint32_t(rowBytes), &done);
    ok = plat::IoResult() == 0 && done == rowBytes;
    for (size_t k = 0; k < rowBytes; ++k) row[k] = uint8_t(~row[k]);
    if (ok) EncodePcxRow(row.data(), lineBytes, out);
  }
  plat::Close(f);
  plat::IoResult();
  // Nothing is saved until all rows have been read, so a failure here leaves the named file
  // untouched.
  if (!ok) return refuse();
  return SaveWholeFileBytes(name, out.data(), out.size());
}
