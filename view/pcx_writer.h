// The raster work file "Scan0.TMP" written as a 1-bit PCX picture.
//
//   offset  size  PCX header (128 bytes)
//   0       1     manufacturer 10
//   1       1     version 5
//   2       1     encoding 1 (run-length)
//   3       1     1 bit per pixel
//   4       8     window 1, 1 .. width, height (16-bit each)
//   12      4     resolutions 0
//   16      48    palette: entry 0 black, entry 1 white (bytes 19-23 255)
//   65      1     1 plane
//   66      2     bytes per line: width / 8 raised to an even count
//   68      2     palette info 0; the rest 0
// Rows follow run-length coded on inverted bytes (PCX white is 1), each row
// padded with white to the even byte count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row (already inverted) run-length coded and appended to out: runs of
// up to 63 equal bytes as 0xC0 + count and the byte; a single byte alone
// unless it is 0xC0 or above.
void EncodePcxRow(const uint8_t* row, size_t count, std::vector<uint8_t>& out);
// The raster (width a multiple of 8, height rows) as a PCX file, through a
// whole-file save; false when the raster cannot be read whole or held in a
// PCX (error code 1011) or the file not written (told by the save, naming
// the file; the old file is kept).
bool WriteRasterAsPcx(const std::string& name, int32_t width, int32_t height);
