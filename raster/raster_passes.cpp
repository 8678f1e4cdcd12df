// The neighbourhood passes. Sections: row kernels (bit-parallel thinning,
// thickening and outline; the skeleton and smoothing tables); the pass
// driver over a row source; memory and file passes; the commands; the
// polygon edit.
#include "raster/raster_passes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "raster/raster_edits.h"
#include "raster/raster_work_file.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/graphic_window.h"
#include "view/scan_raster_view.h"
#include "view/view_transform.h"

namespace {

// Changes the one-bit raster by looking at each pixel's neighbourhood, and edits it inside a
// polygon the user clicks. The row kernels work on rows packed eight pixels to a byte, leftmost
// pixel in the top bit; DrivePass feeds them a sliding window of rows through read, write and step
// callbacks, so the same kernels serve a raster in memory and the work file. The file pass takes
// its size from ScanRasterWidth and ScanRasterHeight and replaces the raster after a complete run.
// The commands wrap it in questions and a progress bar, then redraw. The polygon edit bypasses the
// passes and rewrites rows in place.
constexpr int16_t kMsgAskPass = 41;
constexpr int16_t kMsgSkeletonPasses = 290;
constexpr int16_t kMsgSkeletonPassOf = 291;
constexpr int16_t kMsgSmoothTitle = 2513;
constexpr int16_t kMsgDoubleEntry = 2514;
constexpr int16_t kMsgDoubleSmoothEntry = 2515;
constexpr int16_t kMsgTooLargeToDouble = 6100;
constexpr int16_t kMsgRasterTooLow = 4961;
constexpr int kMaxSkeletonPasses = 10;
constexpr size_t kMaxPolygonPoints = 1000;

// --- row kernels -------------------------------------------------------------------------------------

// Value at pixel x of the pixel x-1 (Left) or x+1 (Right), byte i of a row of n bytes.
inline uint8_t Left(const uint8_t* r, int32_t i) { return uint8_t(r[i] >> 1 | (i > 0 ? r[i - 1] << 7 : 0)); }
// The top bit of the next byte slides in as the right neighbour of this byte's last pixel. With
// r[i] = 0x01 and r[i + 1] = 0x80 the result is 0x03: the last two pixels of the byte both have a
// set pixel to their right. Past the end of the row zeros come in, so outside counts as blank.
inline uint8_t Right(const uint8_t* r, int32_t i, int32_t n) {
  return uint8_t(r[i] << 1 | (i + 1 < n ? r[i + 1] >> 7 : 0));
}
// Positions outside the row read as 0, so callers may ask for x - 2 or x + 2 at the borders
// without a test of their own.
inline int Pixel(const uint8_t* r, int32_t x, int32_t width) {
  return x >= 0 && x < width ? (r[x >> 3] >> (7 - (x & 7))) & 1 : 0;
}
// Pixels 0 and W-1 blank.
inline void BlankEnds(uint8_t* out, int32_t n) {
  // Bit 0x80 of the first byte is pixel 0 and bit 0x01 of the last byte is pixel W-1. With n = 1
  // both masks act on the same byte.
  out[0] &= 0x7F;
  out[n - 1] &= 0xFE;
}

// Eight pixels are decided at once: a result bit stays set when the pixel and its eight neighbours
// are set, so a shape loses one pixel along its whole border. The output must be a separate
// buffer, since the shifts still read the input bytes on both sides of i.
void ThinRow(const uint8_t* up, const uint8_t* cur, const uint8_t* down, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    out[i] = uint8_t(up[i] & Left(up, i) & Right(up, i, n) & cur[i] & Left(cur, i) & Right(cur, i, n) & down[i] &
                     Left(down, i) & Right(down, i, n));
  BlankEnds(out, n);
}

// The counterpart of ThinRow with OR for AND: one set pixel in the middle of a row spreads to a 3
// x 3 block over three output rows. BlankEnds then takes back what would have grown into the first
// and last column.
void ThickenRow(const uint8_t* up, const uint8_t* cur, const uint8_t* down, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    out[i] = uint8_t(up[i] | Left(up, i) | Right(up, i, n) | cur[i] | Left(cur, i) | Right(cur, i, n) | down[i] |
                     Left(down, i) | Right(down, i, n));
  BlankEnds(out, n);
}

// A pixel is interior when it and its left, right, upper and lower neighbours are set; diagonals
// do not count. The XOR removes just the interior, as interior bits are a subset of cur. Of a
// solid 3 x 3 block the centre goes and the eight pixels around it stay.
void OutlineRow(const uint8_t* up, const uint8_t* cur, const uint8_t* down, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint8_t interior = uint8_t(cur[i] & Left(cur, i) & Right(cur, i, n) & up[i] & down[i]);
    if (i == 0) interior &= 0x7F;
    if (i == n - 1) interior &= 0xFE;
    out[i] = cur[i] ^ interior;
  }
}

// The skeleton's decisions by the 3 x 3 pattern "abc/def/ghi" (rows y-1, y,
// y+1), index a << 8 | ... | i: keep, remove, or remove under a condition.
enum TSkeletonRule : uint8_t {
  // The order matters: kKeep must be 0 because the table starts zero-filled and unlisted patterns
  // are kept, and kKeep and kRemove must come before the conditional rules because
  // DecideSkeletonPixel settles them with one comparison.
  kKeep,
  kRemove,
  kTwoLeftClear,       // pixel x-2 of row y clear
  kTwoLeftSet,         // pixel x-2 of row y set
  kAboveClear,         // row y-2 (pixels x-1..x+1) all clear
  kTwoLeftSetAboveAny, // x-2 set and row y-2 not all clear
  kAboveMidLeftColumnClear,  // row y-2 pixel x set, pixel x-2 of rows y-1, y, y+1 clear
  kAboveMidTwoLeftNotRight,  // row y-2 pixel x set, x-2 set, x+2 clear
  kAboveMidOrRight,    // row y-2 pixel x or x+1 set
  kAboveFull,          // row y-2 all set
  kAboveFullTwoLeftNotRight,  // row y-2 all set, x-2 set, x+2 clear
  kAboveMid,           // row y-2 pixel x set
  kAboveMidTwoRight,   // row y-2 pixel x set, x+2 set
  kAboveFullTwoLeft,   // row y-2 all set, x-2 set
};

// The middle digit is 1 in these patterns, as SkeletonRow looks up set pixels only. "000010000", a
// pixel with no neighbours, is among them, so isolated dots disappear in one pass.
constexpr const char* kSkeletonRemoved[] = {
    "000010000", "000010001", "000010010", "000010011", "000010100", "000010110", "000010111", "000011000",
    "000011001", "000011010", "000011011", "000011110", "000011111", "000110000", "000110010", "000110100",
    "000110110", "000110111", "000111111", "001010000", "001011000", "001011001", "001011010", "001011011",
    "001011110", "001011111", "001111111", "010010000", "010011000", "010011001", "010011011", "010011111",
    "010110000", "011010000", "011011000", "011011001", "011011011", "011011111", "100010000", "100110000",
    "100110100", "110010000", "110011000", "110011001", "110011010", "110011011", "110011110", "110011111",
    "110110000", "111010000", "111011000", "111011001", "111011011", "111011111"};

struct TSkeletonCondition {
  const char* pattern;
  TSkeletonRule rule;
};
// These patterns cannot be settled by the 3 x 3 window alone. All decisions are taken from the
// same input, so without a look further out two neighbouring pixels could each go in reliance on
// the other, for instance both halves of a line two pixels wide.
constexpr TSkeletonCondition kSkeletonCondition[] = {
    {"001111010", kTwoLeftClear}, {"001111011", kTwoLeftClear}, {"010111000", kTwoLeftClear},
    {"010111001", kTwoLeftClear}, {"011111000", kTwoLeftClear}, {"011111001", kTwoLeftClear},
    {"100110010", kTwoLeftSet},   {"100110110", kTwoLeftSet},   {"100110111", kTwoLeftSet},
    {"100111111", kTwoLeftSet},   {"101111010", kTwoLeftSet},   {"101111011", kTwoLeftSet},
    {"101111110", kTwoLeftSet},   {"101111111", kTwoLeftSet},   {"110110100", kTwoLeftSet},
    {"110110110", kTwoLeftSet},   {"111110100", kTwoLeftSet},   {"010110110", kAboveClear},
    {"010111100", kTwoLeftSetAboveAny}, {"011110000", kAboveMidLeftColumnClear},
    {"110110111", kAboveMidTwoLeftNotRight}, {"110111000", kAboveMidOrRight}, {"111110000", kAboveFull},
    {"111110110", kAboveFullTwoLeftNotRight}, {"111110111", kAboveFullTwoLeftNotRight},
    {"111111000", kAboveMid}, {"111111001", kAboveMidTwoRight}, {"111111100", kAboveFullTwoLeft}};

// The first digit ends up in the highest bit, the same order in which SkeletonRow and SmoothRow
// join their three Triple values. "110110000" gives 256 + 128 + 32 + 16 = 432. The string must
// have at least nine characters.
constexpr int PatternIndex(const char* p) {
  int v = 0;
  for (int k = 0; k < 9; ++k) v = v << 1 | (p[k] == '1');
  return v;
}

// Built at compile time, so a lookup costs one array access. The conditional rules are written
// last and would win if a pattern stood in both lists.
constexpr std::array<uint8_t, 512> MakeSkeletonTable() {
  std::array<uint8_t, 512> t{};
  for (const char* p : kSkeletonRemoved) t[size_t(PatternIndex(p))] = kRemove;
  for (const TSkeletonCondition& c : kSkeletonCondition) t[size_t(PatternIndex(c.pattern))] = c.rule;
  return t;
}
constexpr std::array<uint8_t, 512> kSkeletonTable = MakeSkeletonTable();

// Whether the set pixel x of row y goes.
bool DecideSkeletonPixel(int pattern, const uint8_t* up2, const uint8_t* up, const uint8_t* cur,
                         const uint8_t* down, int32_t x, int32_t width) {
  // The rows two above and two to the side are looked at only for conditional patterns. For
  // "111111000", index 504, the rule is kAboveMid: the pixel goes if the one two rows above it is
  // set, and stays otherwise.
  const uint8_t rule = kSkeletonTable[size_t(pattern)];
  if (rule <= kRemove) return rule == kRemove;
  const bool twoLeft = Pixel(cur, x - 2, width), twoRight = Pixel(cur, x + 2, width);
  const int a = Pixel(up2, x - 1, width), b = Pixel(up2, x, width), c = Pixel(up2, x + 1, width);
  const bool aboveFull = a && b && c, aboveClear = !a && !b && !c;
  switch (rule) {
    case kTwoLeftClear: return !twoLeft;
    case kTwoLeftSet: return twoLeft;
    case kAboveClear: return aboveClear;
    case kTwoLeftSetAboveAny: return twoLeft && !aboveClear;
    case kAboveMidLeftColumnClear:
      // The left column two pixels away must be clear in the three rows y-1, y and y+1, which is
      // why this rule needs up and down as well as cur.
      return b && !Pixel(up, x - 2, width) && !twoLeft && !Pixel(down, x - 2, width);
    case kAboveMidTwoLeftNotRight: return b && twoLeft && !twoRight;
    case kAboveMidOrRight: return b || c;
    case kAboveFull: return aboveFull;
    case kAboveFullTwoLeftNotRight: return aboveFull && twoLeft && !twoRight;
    case kAboveMid: return b;
    case kAboveMidTwoRight: return b && twoRight;
    case kAboveFullTwoLeft: return aboveFull && twoLeft;
    default: return false;
  }
}

// Three pixels x-1, x, x+1 of a row as bits 2, 1, 0.
inline int Triple(const uint8_t* r, int32_t x, int32_t width) {
  return Pixel(r, x - 1, width) << 2 | Pixel(r, x, width) << 1 | Pixel(r, x + 1, width);
}

void SkeletonRow(const uint8_t* up2, const uint8_t* up, const uint8_t* cur, const uint8_t* down, uint8_t* out,
                 int32_t n) {
  const int32_t width = n * 8;
  // The output starts as a copy and can only lose pixels. The patterns are read from cur, not from
  // out, so a pixel removed here still counts as set for its neighbours and the scan order has no
  // effect on the result.
  std::copy(cur, cur + n, out);
  for (int32_t i = 0; i < n; ++i) {
    // Blank bytes have nothing to remove and are skipped, which saves the eight pattern lookups on
    // mostly white rasters.
    if (cur[i] == 0) continue;
    for (int j = 0; j < 8; ++j) {
      const int32_t x = i * 8 + j;
      if (!((cur[i] >> (7 - j)) & 1)) continue;
      const int pattern = Triple(up, x, width) << 6 | Triple(cur, x, width) << 3 | Triple(down, x, width);
      if (DecideSkeletonPixel(pattern, up2, up, cur, down, x, width)) out[i] &= uint8_t(~(0x80 >> j));
    }
  }
  BlankEnds(out, n);
}

// Smoothing: the centre pixel by the pattern (row above / current row / row below).
constexpr const char* kSmoothCleared[] = {"000011010", "000011011", "000110010", "000110110",
                                          "010011000", "010110000", "011011000", "110110000"};
// These patterns have a clear centre and the cleared ones above a set centre, so a rule always
// flips the pixel. "001001111" is a corner with an empty inner pixel that gets filled; "000011010"
// has a protruding corner pixel that is taken off.
constexpr const char* kSmoothSet[] = {"001001111", "100100111", "111001001", "111100100"};
// 0 leave, 1 clear, 2 set.
constexpr std::array<uint8_t, 512> MakeSmoothTable() {
  std::array<uint8_t, 512> t{};
  for (const char* p : kSmoothCleared) t[size_t(PatternIndex(p))] = 1;
  for (const char* p : kSmoothSet) t[size_t(PatternIndex(p))] = 2;
  return t;
}
constexpr std::array<uint8_t, 512> kSmoothTable = MakeSmoothTable();

// out holds the input row on entry and is decided in place from pixel 1 on.
void SmoothRow(const uint8_t* aboveOut, uint8_t* out, const uint8_t* down, int32_t n) {
  // Since out is changed as the scan moves right, Triple(out, ...) sees the left neighbour already
  // decided and the right one still as input. Reading the left neighbour from a copy instead would
  // give other results.
  const int32_t width = n * 8;
  for (int32_t i = 0; i < n; ++i) {
    // A window with nothing set in it leaves the pixels as they are.
    const bool quiet = !aboveOut[i] && !out[i] && !down[i] && (i + 1 >= n || (!aboveOut[i + 1] && !out[i + 1] &&
                                                                                  !down[i + 1])) &&
                       (i == 0 || (!aboveOut[i - 1] && !out[i - 1] && !down[i - 1]));
    if (quiet) continue;
    for (int j = 0; j < 8; ++j) {
      const int32_t x = i * 8 + j;
      // Pixel 0 keeps its input value. The last pixel is decided, with a blank right neighbour.
      if (x == 0) continue;
      const int pattern = Triple(aboveOut, x, width) << 6 | Triple(out, x, width) << 3 | Triple(down, x, width);
      const uint8_t what = kSmoothTable[size_t(pattern)];
      if (what == 1) out[i] &= uint8_t(~(0x80 >> j));
      else if (what == 2) out[i] |= uint8_t(0x80 >> j);
    }
  }
}

// Every pixel twice.
void DoubleRow(const uint8_t* cur, uint8_t* out, int32_t n) {
  // Input pixel j, counted from the left, fills bits 15 - 2j and 14 - 2j of a 16-bit word, which
  // is stored high byte first. The byte 0xA0 (pixels 0 and 2) becomes 0xCC00, stored as 0xCC,
  // 0x00. The output needs 2n bytes.
  for (int32_t i = 0; i < n; ++i) {
    uint16_t v = 0;
    for (int j = 0; j < 8; ++j)
      if ((cur[i] >> (7 - j)) & 1) v |= uint16_t(3u << (14 - 2 * j));
    out[2 * i] = uint8_t(v >> 8);
    out[2 * i + 1] = uint8_t(v);
  }
}

// --- the pass driver -------------------------------------------------------------------------------



// Runs the pass: read(r, row) gives input row r (false: a file error);
// write(row, bytes) takes each output row in turn (false: a failure).
bool DrivePass(TRasterPass pass, int32_t width, int32_t height, const std::function<bool(int32_t, uint8_t*)>& read,
               const std::function<bool(const uint8_t*, int32_t)>& write, const std::function<void(int32_t)>& step) {
  // The input rows are asked for once each in rising order, which lets the file pass read on
  // without seeking. At most four of them are held, so memory does not grow with the height. The
  // caller must have checked the size: a height of at least 1 and a width that is a multiple of 8.
  const int32_t n = width / 8;
  // Rows y-2, y-1, y, y+1 of the input, and the output row (the smoothing
  // keeps the output row before as its row above).
  std::vector<uint8_t> in[4], out(static_cast<size_t>(n)), outBefore(static_cast<size_t>(n), 0), blank(static_cast<size_t>(n), 0);
  for (auto& r : in) r.assign(size_t(n), 0);
  if (pass == TRasterPass::kDouble) {
    std::vector<uint8_t> wide(static_cast<size_t>(2 * n));
    for (int32_t y = 0; y < height; ++y) {
      if (!read(y, in[2].data())) return false;
      DoubleRow(in[2].data(), wide.data(), n);
      // The widened row is written twice, which doubles the height; one input row therefore gives
      // two output rows but one progress step.
      if (!write(wide.data(), 2 * n) || !write(wide.data(), 2 * n)) return false;
      step(y);
    }
    return true;
  }
  // Row 0 is put into the slot for the row below before the loop; the first rotation moves it to
  // in[2], the current row. From then on each turn needs just one new row.
  if (!read(0, in[3].data())) return false;
  for (int32_t y = 0; y < height; ++y) {
    // The rotation moves the buffers, not their contents: the oldest row lands in in[3] and is
    // overwritten with row y + 1, or with blanks below the last row. Without that fill the last
    // row would see an old row beneath it.
    std::rotate(in, in + 1, in + 4);  // in[3] (the row after) becomes the current row's next slot
    // in[0] y-2, in[1] y-1, in[2] y, in[3] y+1
    if (y + 1 < height) {
      if (!read(y + 1, in[3].data())) return false;
    } else {
      std::fill(in[3].begin(), in[3].end(), 0);
    }
    const uint8_t* up2 = y >= 2 ? in[0].data() : blank.data();
    const uint8_t* up = y >= 1 ? in[1].data() : blank.data();
    const uint8_t* cur = in[2].data();
    const uint8_t* down = in[3].data();
    // The first and last row have no complete window, so the four passes that test this write them
    // blank. A raster of one or two rows would come out empty.
    const bool edgeRow = y == 0 || y == height - 1;
    switch (pass) {
      case TRasterPass::kThin:
        if (edgeRow) std::fill(out.begin(), out.end(), 0);
        else ThinRow(up, cur, down, out.data(), n);
        break;
      case TRasterPass::kThicken:
        if (edgeRow) std::fill(out.begin(), out.end(), 0);
        else ThickenRow(up, cur, down, out.data(), n);
        break;
      case TRasterPass::kOutline:
        if (edgeRow) std::fill(out.begin(), out.end(), 0);
        else OutlineRow(up, cur, down, out.data(), n);
        break;
      case TRasterPass::kSkeleton:
        if (edgeRow) std::fill(out.begin(), out.end(), 0);
        else SkeletonRow(up2, up, cur, down, out.data(), n);
        break;
      case TRasterPass::kSmooth:
        // SmoothRow works in place and therefore needs the input row in out first. The last row is
        // passed through unsmoothed; the first is smoothed against the blank row that outBefore
        // starts with. Saving out afterwards makes the smoothed row the upper neighbour of the
        // next one.
        std::copy(cur, cur + n, out.begin());
        if (y < height - 1) SmoothRow(outBefore.data(), out.data(), down, n);
        outBefore = out;
        break;
      case TRasterPass::kDouble: break;
    }
    if (!write(out.data(), n)) return false;
    step(y);
  }
  return true;
}

}  // namespace

// --- memory and file passes --------------------------------------------------------------------------

bool RasterPassTakesSize(TRasterPass pass, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width % 8 != 0) return false;
  const int32_t n = width / 8;
  // The doubled raster must stay within the sides the raster takes.
  if (pass == TRasterPass::kDouble) return n <= (kMaxScanSide + 1) / 16 && height <= kMaxScanSide / 2;
  return n <= kMaxPassRowBytes;
}

std::vector<uint8_t> RunRasterPassInMemory(TRasterPass pass, const std::vector<uint8_t>& raster, int32_t width,
                                           int32_t height) {
  if (!RasterPassTakesSize(pass, width, height)) return {};
  const size_t n = size_t(width / 8);
  // A buffer shorter than the stated size is refused here, because the read callback copies n
  // bytes per row without a check. Surplus bytes at the end are ignored.
  if (raster.size() < n * size_t(height)) return {};
  std::vector<uint8_t> result;
  result.reserve(raster.size() * (pass == TRasterPass::kDouble ? 4 : 1));
  DrivePass(
      pass, width, height,
      [&](int32_t r, uint8_t* row) {
        std::copy_n(raster.begin() + long(size_t(r) * n), n, row);
        return true;
      },
      [&](const uint8_t* row, int32_t bytes) {
        result.insert(result.end(), row, row + bytes);
        return true;
      },
      [](int32_t) {});
  return result;
}

bool RunRasterPassOnFile(TRasterPass pass) {
  const int32_t width = ScanRasterWidth, height = ScanRasterHeight;
  if (!RasterPassTakesSize(pass, width, height)) return false;
  const int32_t n = width / 8;
  plat::TPasFile in;
  if (!OpenScanFile(in, kScanRasterFile, 0)) {
    ErrorCode = 1002;
    return false;
  }
  bool ok;
  {
    TScanPlaneWriter plane;
    // The bar moves about a hundred times per run: at 2500 rows on each 25th row. Below 100 rows
    // the quotient is 0, and the lower bound of 1 keeps the remainder in the step callback from
    // dividing by zero.
    const int32_t every = std::max(1, height / 100);
    ok = plane.Ok() &&
         DrivePass(
             pass, width, height,
             [&](int32_t r, uint8_t* row) {
               // The row number is not needed, as DrivePass asks in order and the file position
               // follows. A read that delivers fewer than n bytes counts as a failure, so a raster
               // shorter than its stated height ends the pass.
               uint32_t done = 0;
               plat::BlockRead(in, row, uint32_t(n), &done);
               (void)r;
               return plat::IoResult() == 0 && done == uint32_t(n);
             },
             [&](const uint8_t* row, int32_t bytes) {
               plane.Put(row, bytes);
               return plane.Ok();
             },
             [&](int32_t y) {
               if (y % every == 0) AdvanceProgressBar(y);
             });
    // The input is closed before Commit, which replaces that very file. After a failed run Commit
    // is not called and the raster stays; an error code already set is kept, since it names the
    // earlier cause.
    CloseScanFile(in);
    if (!ok && ErrorCode == 0) ErrorCode = 1007;
    ok = ok && plane.Commit();
  }
  if (!ok) return false;
  // The size changes only once the doubled rows are in place, so that the size globals and the
  // file keep matching.
  if (pass == TRasterPass::kDouble) {
    ScanRasterWidth = width * 2;
    ScanRasterHeight = height * 2;
    SaveScanSettings();
  }
  return true;
}

void ThickenScanRaster() { RunRasterPassOnFile(TRasterPass::kThicken); }
void SkeletonPassScanRaster() { RunRasterPassOnFile(TRasterPass::kSkeleton); }

// --- the commands ----------------------------------------------------------------------------------------

namespace {

// A raster (taller than 3 rows when asked) and a yes to message 41; a
// picture too low for the 3 x 3 window is refused in a box.
bool AskForPass(bool needHeight) {
  if (!HasScanRaster()) return false;
  // The height limit applies to thinning, thickening and outline; the single skeleton pass asks
  // with needHeight false and goes on to the question whatever the height.
  if (needHeight && ScanRasterHeight <= 3) {
    ShowMessageNumber(kMsgRasterTooLow);
    return false;
  }
  WaitForMouseRelease();
  EraseMouseCursor();
  return AskYesNoMessage(kMsgAskPass) == 1;
}

void RunShownPass(TRasterPass pass) {
  // The result of the pass is not needed here: whether it succeeded or not, the work file holds a
  // whole raster, and that is what gets drawn.
  StartProgressBar(ScanRasterHeight);
  RunRasterPassOnFile(pass);
  CloseProgressBox();
  ShowScanRaster();
}

}  // namespace

void ThinScanRaster() {
  if (AskForPass(true)) RunShownPass(TRasterPass::kThin);
}

void RunThickenCommand() {
  if (AskForPass(true)) RunShownPass(TRasterPass::kThicken);
}

void OutlineScanRaster() {
  if (AskForPass(true)) RunShownPass(TRasterPass::kOutline);
}

void RunSkeletonPassCommand() {
  if (AskForPass(false)) RunShownPass(TRasterPass::kSkeleton);
}

void RunSkeletonCommand() {
  if (!HasScanRaster()) return;
  WaitForMouseRelease();
  EraseMouseCursor();
  int32_t count = 1;
  uint8_t exitCode = 0;
  AskSpinInteger(GetMessageText(kMsgSkeletonPasses, -39), 1, count, 1, kMaxSkeletonPasses, 1, exitCode);
  // Exit code 2 alone starts the work; with another code the raster is not touched and not
  // redrawn.
  if (exitCode != 2) return;
  count = std::clamp<int32_t>(count, 1, kMaxSkeletonPasses);
  // Every pass commits its result to the work file, so the next one starts from the raster already
  // reduced by the one before. A failure ends the loop, and the passes finished until then remain.
  for (int32_t i = 1; i <= count; ++i) {
    DrawCellButton(1, 2, GetMessageText(kMsgSkeletonPassOf, -39) + " " + std::to_string(i) + "/" + std::to_string(count),
                   false, 0, 15);
    StartProgressBar(ScanRasterHeight);
    const bool ok = RunRasterPassOnFile(TRasterPass::kSkeleton);
    CloseProgressBox();
    if (!ok) break;
  }
  ShowScanRaster();
}

void ShowRasterSmoothMenu() {
  if (!HasScanRaster()) return;
  WaitForMouseRelease();
  EraseMouseCursor();
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageText(kMsgSmoothTitle, -39);
  static const TPopupEntry kEntries[] = {
      {kMsgSmoothTitle, "BAHNGLAE"}, {kMsgDoubleEntry, "ScanVerdick"}, {kMsgDoubleSmoothEntry, "BAHNGLAE"}};
  SetPopupEntries(list, kEntries);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.result = 1;
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  // The third entry sets both flags. Doubling comes first so that smoothing can round the
  // two-pixel steps it creates; the second pass picks up the new size from the globals.
  const bool smooth = list.result == 1 || list.result == 3;
  const bool twice = list.result == 2 || list.result == 3;
  if (twice) {
    if (!RasterPassTakesSize(TRasterPass::kDouble, ScanRasterWidth, ScanRasterHeight)) {
      ShowMessageNumber(kMsgTooLargeToDouble);
    } else {
      StartProgressBar(ScanRasterHeight);
      RunRasterPassOnFile(TRasterPass::kDouble);
      CloseProgressBox();
    }
  }
  // The error code is tested so that a doubling that failed is not followed by smoothing.
  if (smooth && ErrorCode == 0) {
    StartProgressBar(ScanRasterHeight);
    RunRasterPassOnFile(TRasterPass::kSmooth);
    CloseProgressBox();
  }
  ShowScanRaster();
}

// --- the polygon edit ---------------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> FillRasterPolygonRow(const std::vector<TRasterPolygonPoint>& polygon,
                                                              int32_t y, uint8_t* row, int32_t rowBytes,
                                                              uint8_t mode) {
  std::vector<int32_t> crossings;
  // Corners lie on whole rows, so a scan line at y + 0.2 cannot hit one. Each edge is crossed or
  // missed clearly, and a closed polygon gives an even number of crossings. An edge from row 2 to
  // row 5 is crossed for y = 2, 3 and 4, but not for 5.
  const double scan = y + 0.2;
  for (size_t k = 0; k + 1 < polygon.size(); ++k) {
    const TRasterPolygonPoint a = polygon[k], b = polygon[k + 1];
    // Horizontal edges cannot meet the scan line, and their zero row difference would be the
    // divisor below.
    if (a.row == b.row) continue;
    const double t = (scan - a.row) / double(b.row - a.row);
    if (t > 0 && t < 1) crossings.push_back(int32_t(std::nearbyint(a.column + t * (b.column - a.column))));
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<std::pair<int32_t, int32_t>> spans;
  const int32_t width = rowBytes * 8;
  for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
    // Both ends belong to the span: crossings at 10 and 20 change eleven pixels. Clipping is
    // needed because a corner may lie at column W, one past the last pixel; a pair wholly outside
    // the row is dropped and not returned.
    const int32_t from = std::max(0, crossings[k]), to = std::min(width - 1, crossings[k + 1]);
    if (from > to) continue;
    spans.emplace_back(from, to);
    for (int32_t x = from; x <= to; ++x) {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      uint8_t& b = row[x >> 3];
      if (mode == 0) b &= uint8_t(~bit);
      else if (mode == 1) b |= bit;
      else b ^= bit;
    }
  }
  return spans;
}

namespace {

// The raster pixel under the graphic cursor: column clamped to 0..W, row
// (from the top) to 0..H.
TRasterPolygonPoint CursorRasterPixel() {
  // World y grows upward and rows count downward, hence the subtraction. With 100 rows and a pixel
  // size of 0.1, y = 2.5 gives row 75. The pixel size must be above zero, which EditRasterPolygon
  // checks before it starts.
  const double p = GetScanPixelSize();
  const int32_t c = std::clamp<int32_t>(int32_t(std::nearbyint(CursorPoint.x / p)), 0, ScanRasterWidth);
  const int32_t r = std::clamp<int32_t>(ScanRasterHeight - int32_t(std::nearbyint(CursorPoint.y / p)), 0,
                                        ScanRasterHeight);
  return {c, r};
}

void XorEdge(const TRasterPolygonPoint& a, const TRasterPolygonPoint& b) {
  const double p = GetScanPixelSize();
  // In XOR mode a second drawing of the same edge removes it. The edit relies on this to erase the
  // rubber edge and the polygon without repainting the raster; copy mode is restored for whatever
  // is drawn next.
  SetDrawColorAndMode(kXorMode, 13);
  MoveToWorldPoint(float(a.column * p), float((ScanRasterHeight - a.row) * p));
  LineToWorldPoint(float(b.column * p), float((ScanRasterHeight - b.row) * p));
  SetRopCopy();
}

void XorPolygon(const std::vector<TRasterPolygonPoint>& points) {
  for (size_t k = 0; k + 1 < points.size(); ++k) XorEdge(points[k], points[k + 1]);
}

}  // namespace

void EditRasterPolygon(uint8_t mode) {
  if (!HasScanRaster() || GetScanPixelSize() <= 0) return;
  std::vector<TRasterPolygonPoint> points;
  // The first click (not the right button) fixes the first point.
  WaitForMouseRelease();
  uint8_t b = 0;
  do {
    b = PollRasterCursor();
    if (CloseRequested) return;
  } while (b == 0);
  if (b == 4) return;
  points.push_back(CursorRasterPixel());
  WaitForMouseRelease();
  // Left clicks add points, a right click (or Esc) ends the input. While
  // the mouse moves, a rubber edge runs from the last point to the cursor.
  std::optional<TRasterPolygonPoint> rubber;
  // Must run before points changes: the rubber edge starts at points.back(), and an XOR from
  // another start would leave the old line on the screen and add a new one.
  auto eraseRubber = [&] {
    if (rubber) XorEdge(points.back(), *rubber);
    rubber.reset();
  };
  for (;;) {
    b = PollRasterCursor();
    if (CloseRequested) {
      eraseRubber();
      return;
    }
    if (b == 0) {
      const TRasterPolygonPoint at = CursorRasterPixel();
      // Redrawing only when the cursor reaches another raster pixel avoids flicker while the mouse
      // rests.
      if (!rubber || rubber->column != at.column || rubber->row != at.row) {
        eraseRubber();
        XorEdge(points.back(), at);
        rubber = at;
      }
      continue;
    }
    eraseRubber();
    if (b == 4) break;
    if (b == 2 && points.size() < kMaxPolygonPoints) {
      points.push_back(CursorRasterPixel());
      XorEdge(points[points.size() - 2], points.back());
    }
    WaitForMouseRelease();
  }
  WaitForMouseRelease();
  if (ErrorCode == 1) ErrorCode = 0;  // Esc only ends the input
  // Two points enclose no area. The edge drawn so far is taken off the screen and the raster stays
  // as it is.
  if (points.size() <= 2) {
    XorPolygon(points);
    return;
  }
  // FillRasterPolygonRow walks from point to point and needs the closing edge as a real one. If
  // the user already clicked on the first point, nothing is added.
  if (points.back().column != points.front().column || points.back().row != points.front().row) {
    points.push_back(points.front());
    XorEdge(points[points.size() - 2], points.back());
  }
  // The question comes while the polygon is still visible; it is then erased for either answer,
  // before the raster is redrawn.
  const bool confirmed = ConfirmRasterEdit();
  XorPolygon(points);
  if (!confirmed) return;
  // Starting from reversed extremes lets the first corner set both. A corner may lie on row H,
  // below the last row, so the range is cut to the rows that exist.
  int32_t top = ScanRasterHeight, bottom = 0;
  for (const TRasterPolygonPoint& q : points) top = std::min(top, q.row), bottom = std::max(bottom, q.row);
  top = std::max(top, 0);
  bottom = std::min(bottom, ScanRasterHeight - 1);
  const int32_t n = ScanRowBytes();
  plat::TPasFile f;
  if (!OpenScanFile(f, kScanRasterFile, 2)) {
    ErrorCode = 1002;
    return;
  }
  std::vector<uint8_t> row(static_cast<size_t>(n));
  for (int32_t y = top; y <= bottom; ++y) {
    if (!ReadScanRow(f, y, n, row.data())) break;
    // Rows the polygon does not cross are not written back. The others are changed directly in the
    // work file, without the second file the passes use.
    if (FillRasterPolygonRow(points, y, row.data(), n, mode).empty()) continue;
    if (!WriteScanRow(f, y, n, row.data())) {
      ErrorCode = 1011;
      break;
    }
  }
  CloseScanFile(f);
  RedrawRasterArea();
}
