// The TIFF reader. Sections: byte access; the directory; row decoders
// (uncompressed, PackBits, CCITT modified Huffman); reading a file into the
// raster work file.
#include "view/tiff_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/model_hooks.h"
#include "platform/files.h"
#include "view/scan_raster_view.h"

namespace {

// --- byte access --------------------------------------------------------------------------------

struct TTiffBytes {
  // A view over the file's bytes; it does not own them. U16 and U32 do no range check, so the
  // caller must have asked Has for the range first.
  const uint8_t* data;
  size_t size;
  bool bigEndian;
  // Subtracts instead of adding offset and count, so no sum can wrap. The offset test must come
  // first: it keeps size - offset from going below zero.
  bool Has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
  uint32_t U16(uint64_t at) const {
    return bigEndian ? uint32_t(data[at] << 8 | data[at + 1]) : uint32_t(data[at] | data[at + 1] << 8);
  }
  uint32_t U32(uint64_t at) const {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return bigEndian ? uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3]
                     : uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                           uint32_t(data[at + 3]) << 24;
  }
};

// --- the directory --------------------------------------------------------------------------------

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

// One directory entry. It keeps where the value field lies rather than its content, because only
// count and type tell whether the field holds the values or their offset.
struct TTiffEntry {
  uint16_t tag = 0, type = 0;
  uint32_t count = 0;
  uint64_t field = 0;  // file offset of the 4-byte value field
};

// Value i of an entry of SHORT or LONG values; false when it lies outside
// the file or the type is another.
bool EntryValue(const TTiffBytes& b, const TTiffEntry& e, uint32_t i, uint32_t& value) {
  if (i >= e.count) return false;
  const uint32_t size = e.type == kTypeShort ? 2 : e.type == kTypeLong ? 4 : 0;
  if (size == 0) return false;
  uint64_t at = e.field;
  // Values of 4 bytes or less sit in the field itself; otherwise the field holds their offset. Two
  // SHORTs (4 bytes) are read in place, three (6 bytes) through the offset. The product is 64-bit
  // because count comes unchecked from the file. The field itself can be read without a test,
  // since DecodeTiff checks the whole directory beforehand.
  if (uint64_t(e.count) * size > 4) at = b.U32(e.field);
  at += uint64_t(i) * size;
  if (!b.Has(at, size)) return false;
  value = size == 2 ? b.U16(at) : b.U32(at);
  return true;
}

// --- row decoders -----------------------------------------------------------------------------------

// The T.4 codes: run length and the code's bits.
struct TFaxCode {
  int16_t run;
  const char* bits;
};

// Runs 0 to 63 end a run; multiples of 64 are make-up codes that another code must follow.
// DecodeFaxRow tells them apart by run < 64 alone.
constexpr TFaxCode kWhiteCodes[] = {
    {0, "00110101"}, {1, "000111"}, {2, "0111"}, {3, "1000"}, {4, "1011"}, {5, "1100"}, {6, "1110"}, {7, "1111"},
    {8, "10011"}, {9, "10100"}, {10, "00111"}, {11, "01000"}, {12, "001000"}, {13, "000011"}, {14, "110100"},
    {15, "110101"}, {16, "101010"}, {17, "101011"}, {18, "0100111"}, {19, "0001100"}, {20, "0001000"},
    {21, "0010111"}, {22, "0000011"}, {23, "0000100"}, {24, "0101000"}, {25, "0101011"}, {26, "0010011"},
    {27, "0100100"}, {28, "0011000"}, {29, "00000010"}, {30, "00000011"}, {31, "00011010"}, {32, "00011011"},
    {33, "00010010"}, {34, "00010011"}, {35, "00010100"}, {36, "00010101"}, {37, "00010110"}, {38, "00010111"},
    {39, "00101000"}, {40, "00101001"}, {41, "00101010"}, {42, "00101011"}, {43, "00101100"}, {44, "00101101"},
    {45, "00000100"}, {46, "00000101"}, {47, "00001010"}, {48, "00001011"}, {49, "01010010"}, {50, "01010011"},
    {51, "01010100"}, {52, "01010101"}, {53, "00100100"}, {54, "00100101"}, {55, "01011000"}, {56, "01011001"},
    {57, "01011010"}, {58, "01011011"}, {59, "01001010"}, {60, "01001011"}, {61, "00110010"}, {62, "00110011"},
    {63, "00110100"}, {64, "11011"}, {128, "10010"}, {192, "010111"}, {256, "0110111"}, {320, "00110110"},
    {384, "00110111"}, {448, "01100100"}, {512, "01100101"}, {576, "01101000"}, {640, "01100111"},
    {704, "011001100"}, {768, "011001101"}, {832, "011010010"}, {896, "011010011"}, {960, "011010100"},
    {1024, "011010101"}, {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"},
    {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"},
    {1664, "011000"}, {1728, "010011011"}};

constexpr TFaxCode kBlackCodes[] = {
    {0, "0000110111"}, {1, "010"}, {2, "11"}, {3, "10"}, {4, "011"}, {5, "0011"}, {6, "0010"}, {7, "00011"},
    {8, "000101"}, {9, "000100"}, {10, "0000100"}, {11, "0000101"}, {12, "0000111"}, {13, "00000100"},
    {14, "00000111"}, {15, "000011000"}, {16, "0000010111"}, {17, "0000011000"}, {18, "0000001000"},
    {19, "00001100111"}, {20, "00001101000"}, {21, "00001101100"}, {22, "00000110111"}, {23, "00000101000"},
    {24, "00000010111"}, {25, "00000011000"}, {26, "000011001010"}, {27, "000011001011"}, {28, "000011001100"},
    {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"}, {32, "000001101010"}, {33, "000001101011"},
    {34, "000011010010"}, {35, "000011010011"}, {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"},
    {39, "000011010111"}, {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"}, {48, "000001100100"},
    {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"}, {52, "000000100100"}, {53, "000000110111"},
    {54, "000000111000"}, {55, "000000100111"}, {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"},
    {59, "000000101011"}, {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
    {64, "0000001111"}, {128, "000011001000"}, {192, "000011001001"}, {256, "000001011011"},
    {320, "000000110011"}, {384, "000000110100"}, {448, "000000110101"}, {512, "0000001101100"},
    {576, "0000001101101"}, {640, "0000001001010"}, {704, "0000001001011"}, {768, "0000001001100"},
    {832, "0000001001101"}, {896, "0000001110010"}, {960, "0000001110011"}, {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"}, {1280, "0000001010010"},
    {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"}};

// Make-up codes of 1792 and more, the same for both colours.
constexpr TFaxCode kExtendedCodes[] = {{1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},
                                       {1984, "000000010010"}, {2048, "000000010011"}, {2112, "000000010100"},
                                       {2176, "000000010101"}, {2240, "000000010110"}, {2304, "000000010111"},
                                       {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
                                       {2560, "000000011111"}};

constexpr int kPeekBits = 13;  // the longest code

// A lookup by the next 13 bits: the run and the code length (0: no code).
struct TFaxEntry {
  int16_t run = 0;
  uint8_t length = 0;
};
using TFaxTable = std::array<TFaxEntry, 1 << kPeekBits>;

// Enters each code at every index that begins with its bits, so one lookup finds it whatever bits
// follow. Black "11" (run 2) is code 3 of length 2: first = 3 << 11 = 6144, count = 2048, filling
// 6144 to 8191. No code is the beginning of another in its colour, so the ranges do not overlap.
void AddCodes(TFaxTable& t, const TFaxCode* codes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int len = int(std::strlen(codes[i].bits));
    uint32_t code = 0;
    for (int k = 0; k < len; ++k) code = code << 1 | uint32_t(codes[i].bits[k] == '1');
    const uint32_t first = code << (kPeekBits - len), count = 1u << (kPeekBits - len);
    for (uint32_t j = 0; j < count; ++j) t[first + j] = TFaxEntry{codes[i].run, uint8_t(len)};
  }
}

// The extended codes go into both tables, so a lookup needs only the current colour.
struct TFaxTables {
  TFaxTable white{}, black{};
  TFaxTables() {
    AddCodes(white, kWhiteCodes, std::size(kWhiteCodes));
    AddCodes(white, kExtendedCodes, std::size(kExtendedCodes));
    AddCodes(black, kBlackCodes, std::size(kBlackCodes));
    AddCodes(black, kExtendedCodes, std::size(kExtendedCodes));
  }
};

// Built once, read only afterwards.
const TFaxTable& FaxTable(bool black) {
  // A function-local static: the tables are built on the first call, and the language makes that
  // initialisation happen once even with several threads.
  static const TFaxTables kTables;
  return black ? kTables.black : kTables.white;
}

// A strip's bytes read bit by bit, most significant first (fill order 1).
struct TBitReader {
  const uint8_t* data;
  size_t size;
  uint64_t bit = 0;
  // Returns the next 13 bits without moving on; the caller adds the length of the code it found to
  // bit. Three bytes are enough, as at most 7 used bits plus 13 make 20. With bit & 7 = 5 the
  // shift is 24 - 13 - 5 = 6.
  uint32_t Peek() const {
    uint32_t v = 0;
    const size_t byte = size_t(bit >> 3);
    // Bytes past the end read as 0, so a short code near the end of the strip can still be looked
    // up with a full 13-bit index.
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (byte + k < size ? data[byte + k] : 0u);
    return (v >> (24 - kPeekBits - (bit & 7))) & ((1u << kPeekBits) - 1);
  }
  bool AtEnd() const { return (bit >> 3) >= size; }
};

// Sets count bits from bit from: the partial bytes at either end, whole
// bytes between.
void SetBits(uint8_t* row, int32_t from, int32_t count) {
  // Only sets bits and never clears any, so the row must be zeroed beforehand. From 5, count 14
  // (end 19): bits 5 to 7 singly, byte 1 by memset, then bits 16 to 18 singly.
  int32_t x = from;
  const int32_t end = from + count;
  while (x < end && (x & 7) != 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7)), ++x;
  if (end - x >= 8) {
    std::memset(row + (x >> 3), 0xFF, size_t((end - x) >> 3));
    x += (end - x) & ~7;
  }
  while (x < end) row[x >> 3] |= uint8_t(0x80 >> (x & 7)), ++x;
}

// One row; 0 or the error code.
int32_t DecodeFaxRow(TBitReader& in, uint8_t* row, int32_t width) {
  // Runs alternate in colour from white until they fill the width exactly. A row that begins with
  // ink therefore starts with a white run of 0.
  int32_t column = 0;
  bool black = false;
  while (column < width) {
    int32_t run = 0;
    // Adds up make-up codes until a code below 64 closes the run. A blank row of 1728 is the code
    // 1728 followed by the code 0; without the second the run would not be finished.
    for (;;) {
      if (in.AtEnd()) return kTiffRefused;
      const TFaxEntry e = FaxTable(black)[in.Peek()];
      if (e.length == 0) return black ? kTiffNoBlackCode : kTiffNoWhiteCode;
      in.bit += e.length;
      run += e.run;
      if (e.run < 64) break;
    }
    // Tested before SetBits, which has no bounds of its own; this keeps the writes inside the row.
    if (run > width - column) return kTiffRowTooLong;
    if (black) SetBits(row, column, run);
    column += run;
    black = !black;
  }
  // Moves to the next byte boundary, where the next row starts: bit 13 becomes 16, while 16 stays
  // 16.
  in.bit = (in.bit + 7) & ~uint64_t(7);
  return 0;
}

// One PackBits row from pos; false when the strip ends first.
bool DecodePackBitsRow(const uint8_t* s, size_t size, size_t& pos, uint8_t* row, size_t bytes) {
  // pos belongs to the caller and carries on from row to row within a strip; done counts the bytes
  // of this row.
  size_t done = 0;
  while (done < bytes) {
    if (pos >= size) return false;
    // Read as signed: 0 and up announces c + 1 literal bytes, a negative value one byte to be
    // repeated.
    const int8_t c = int8_t(s[pos++]);
    if (c >= 0) {
      const size_t n = size_t(c) + 1;
      if (size - pos < n) return false;
      // A literal run longer than the rest of the row is cut at the row's end, yet pos skips all
      // of it. The surplus is dropped, not carried into the next row.
      const size_t take = std::min(n, bytes - done);
      std::memcpy(row + done, s + pos, take);
      pos += n;
      done += take;
    } else {
      if (pos >= size) return false;
      // For example, c = -3 gives 4 copies of the next byte, again cut at the row's end.
      const size_t n = size_t(1 - c);
      std::memset(row + done, s[pos++], std::min(n, bytes - done));
      done += std::min(n, bytes - done);
    }
  }
  return true;
}

// Swaps the half bytes, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and
// finally 0x80.
uint8_t ReverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

// Works in three steps: it collects the directory, checks the values together, then decodes strip
// by strip. All directory checks come before the first call of row, but a damaged strip can still
// end the work after rows were handed over; the caller keeps those.
int32_t DecodeTiff(const uint8_t* data, size_t size, TTiffPicture& picture,
                   const std::function<bool(int32_t, const uint8_t*)>& row) {
  picture = TTiffPicture{};
  // The refusal and its reason in one step.
  auto refuse = [&](TTiffRefusal why) {
    picture.refusal = why;
    return kTiffRefused;
  };
  // The header takes 8 bytes. A shorter input that at least starts with a byte order mark is
  // reported as cut off, anything else as no TIFF.
  if (data == nullptr || size < 8)
    return refuse(data != nullptr && size >= 2 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))
                      ? kTiffRefusalEndsEarly
                      : kTiffRefusalDamaged);
  TTiffBytes b{data, size, false};
  if (data[0] == 'M' && data[1] == 'M') b.bigEndian = true;
  else if (!(data[0] == 'I' && data[1] == 'I')) return refuse(kTiffRefusalDamaged);
  if (b.U16(2) != 42) return refuse(kTiffRefusalDamaged);
  const uint64_t dir = b.U32(4);
  if (!b.Has(dir, 2)) return refuse(kTiffRefusalEndsEarly);
  const uint32_t n = b.U16(dir);
  // Checks all the entries at once, so the loop below can read their 12 bytes without a test each.
  if (!b.Has(dir + 2, uint64_t(n) * 12)) return refuse(kTiffRefusalEndsEarly);
  // These values hold when a tag is absent. The huge rowsPerStrip then means one strip for the
  // whole picture.
  uint32_t bitsPerSample = 1, samples = 1, rowsPerStrip = UINT32_MAX, fillOrder = 1;
  TTiffEntry offsets, counts;
  bool haveWidth = false, haveHeight = false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t at = dir + 2 + uint64_t(i) * 12;
    TTiffEntry e{uint16_t(b.U16(at)), uint16_t(b.U16(at + 2)), b.U32(at + 4), at + 8};
    uint32_t v = 0;
    // The strip offsets and byte counts are lists, read later strip by strip. For an unused tag a
    // failed read does no harm, since only the cases below look at one.
    const bool one = e.tag != 273 && e.tag != 279 && e.count >= 1 && EntryValue(b, e, 0, v);
    switch (e.tag) {
      // Limited to INT32_MAX before the cast, so a huge value cannot turn negative; it fails the
      // kTiffMaxSide test instead.
      case 256: if (!one) return refuse(kTiffRefusalEndsEarly); picture.width = int32_t(std::min<uint32_t>(v, INT32_MAX)), haveWidth = true; break;
      case 257: if (!one) return refuse(kTiffRefusalEndsEarly); picture.height = int32_t(std::min<uint32_t>(v, INT32_MAX)), haveHeight = true; break;
      case 258: if (!one) return refuse(kTiffRefusalEndsEarly); bitsPerSample = v; break;
      case 259: if (!one) return refuse(kTiffRefusalEndsEarly); picture.compression = int32_t(std::min<uint32_t>(v, INT32_MAX)); break;
      case 262: if (!one) return refuse(kTiffRefusalEndsEarly); picture.photometric = int32_t(std::min<uint32_t>(v, INT32_MAX)); break;
      case 266: if (!one) return refuse(kTiffRefusalEndsEarly); fillOrder = v; break;
      case 273: offsets = e; break;
      case 277: if (!one) return refuse(kTiffRefusalEndsEarly); samples = v; break;
      case 278: if (!one) return refuse(kTiffRefusalEndsEarly); rowsPerStrip = v; break;
      case 279: counts = e; break;
      default: break;
    }
  }
  picture.bitsPerSample = bitsPerSample;
  picture.samples = samples;
  if (!haveWidth || !haveHeight || picture.width < 1 || picture.height < 1) return refuse(kTiffRefusalDamaged);
  if (picture.width > kTiffMaxSide || picture.height > kTiffMaxSide) return refuse(kTiffRefusalTooLarge);
  if (fillOrder != 1 && fillOrder != 2) return refuse(kTiffRefusalDamaged);
  if (bitsPerSample != 1 || samples != 1) return refuse(kTiffRefusalDepth);
  switch (picture.compression) {
    case 1: case 2: case 32771: case 32773: break;
    // Returns the compression's own number instead of kTiffRefused, so refuse is not used here.
    case 3: case 4: case 5: picture.refusal = kTiffRefusalCompression; return picture.compression;
    default: return refuse(kTiffRefusalCompression);
  }
  // Must precede the strip count, which divides by this value.
  if (rowsPerStrip == 0) return refuse(kTiffRefusalDamaged);
  // Limiting to the height first keeps the next sum from wrapping when rowsPerStrip is UINT32_MAX.
  // Height 100 with 32 rows per strip gives (100 + 31) / 32 = 4 strips, the last of 4 rows.
  const uint32_t rowsEach = std::min<uint32_t>(rowsPerStrip, uint32_t(picture.height));
  const uint32_t strips = (uint32_t(picture.height) + rowsEach - 1) / rowsEach;
  // Also catches a missing offsets tag: its count is then 0, and there is at least one strip.
  if (offsets.count < strips) return refuse(kTiffRefusalDamaged);
  const size_t bytes = (size_t(picture.width) + 7) / 8;
  const int padBits = int(bytes * 8 - size_t(picture.width));
  // Keeps the used bits of the last byte. Width 13 takes 2 bytes with 3 pad bits, so the mask is
  // 0xF8.
  const uint8_t padMask = uint8_t(0xFF << padBits);
  std::vector<uint8_t> line(bytes), swapped;
  int32_t y = 0;
  for (uint32_t s = 0; s < strips; ++s) {
    uint32_t offset = 0, count = 0;
    if (!EntryValue(b, offsets, s, offset)) return refuse(kTiffRefusalEndsEarly);
    const uint32_t rows = std::min<uint32_t>(rowsEach, uint32_t(picture.height - y));
    // Without a byte count for this strip, uncompressed data has a computable length; for the
    // other compressions the strip is taken to reach to the end of the file.
    if (counts.count > s) {
      if (!EntryValue(b, counts, s, count)) return refuse(kTiffRefusalEndsEarly);
    } else if (picture.compression == 1 || picture.compression == 32771) {
      count = uint32_t(std::min<uint64_t>(uint64_t(rows) * bytes, UINT32_MAX));
    } else {
      count = offset <= size ? uint32_t(std::min<uint64_t>(size - offset, UINT32_MAX)) : 0;
    }
    if (!b.Has(offset, count)) return refuse(kTiffRefusalEndsEarly);
    const uint8_t* strip = data + offset;
    // The decoders expect the most significant bit first. The input is const, so the bits are
    // turned round in a copy.
    if (fillOrder == 2) {
      swapped.assign(strip, strip + count);
      for (uint8_t& c : swapped) c = ReverseBits(c);
      strip = swapped.data();
    }
    // pos and bits start anew with each strip but live across its rows, as each row begins where
    // the previous one ended.
    size_t pos = 0;
    TBitReader bits{strip, count};
    for (uint32_t r = 0; r < rows; ++r, ++y) {
      // Needed for every row because DecodeFaxRow sets only the black runs and leaves the rest as
      // it is.
      std::fill(line.begin(), line.end(), 0);
      switch (picture.compression) {
        case 2: {
          const int32_t fault = DecodeFaxRow(bits, line.data(), picture.width);
          if (fault != 0) {
            picture.refusal = kTiffRefusalDamaged;
            return fault;
          }
          break;
        }
        case 32773:
          if (!DecodePackBitsRow(strip, count, pos, line.data(), bytes)) return refuse(kTiffRefusalDamaged);
          break;
        default:
          // pos never exceeds count, so the subtraction cannot wrap.
          if (count - pos < bytes) return refuse(kTiffRefusalDamaged);
          std::memcpy(line.data(), strip + pos, bytes);
          pos += bytes;
          break;
      }
      if (picture.photometric != 0)
        for (uint8_t& c : line) c = uint8_t(~c);
      // Must come after the inversion, which would otherwise turn clear pad bits into ink at the
      // right edge.
      line[bytes - 1] &= padMask;
      if (!row(y, line.data())) return 0;
    }
  }
  return 0;
}

// --- reading a file into the raster work file -------------------------------------------------------

namespace {

constexpr const char* kTiffRasterName = "Scan0.TMP";
constexpr uint64_t kMaxTiffFileBytes = uint64_t(1) << 31;

}  // namespace

// Decodes and stores at the same time: each row is drawn in the preview and buffered for the work
// file. A decoding error does not discard earlier rows, so result can hold an error while the
// returned width is above 0.
int32_t ReadTiffToRaster(const std::string& name, bool placeAtBottom, int32_t& result) {
  result = 0;
  std::vector<uint8_t> bytes;
  // The input is read whole before the work file is created, so an unreadable input leaves an
  // earlier work file as it was.
  if (!plat::ReadWholeFile(name, bytes, kMaxTiffFileBytes)) {
    result = kTiffRefused;
    return 0;
  }
  plat::TPasFile out;
  plat::Assign(out, kTiffRasterName);
  plat::Rewrite(out, 1);
  if (plat::IoResult() != 0) {
    result = kTiffRefused;
    return 0;
  }
  TTiffPicture picture;
  // Rows count as written only once their block has gone out whole; until then they are in
  // rowsBuffered.
  int32_t rowsWritten = 0, rowsBuffered = 0;
  size_t rowBytes = 0;
  bool writeFailed = false;
  bool previewSet = false;
  // Rows go out in blocks of about 1 MB.
  constexpr size_t kBlockBytes = size_t(1) << 20;
  std::vector<uint8_t> block;
  // A block is flushed once it reaches the limit, so it can exceed it by less than one row. The
  // widest row is 100000 / 8 = 12500 bytes, so the buffer need not grow.
  block.reserve(kBlockBytes + 12500);
  auto flush = [&] {
    // After a failed write nothing more is written, so rowsWritten stays the number of complete
    // rows from the top.
    if (block.empty() || writeFailed) return;
    uint32_t done = 0;
    plat::BlockWrite(out, block.data(), uint32_t(block.size()), &done);
    if (plat::IoResult() != 0 || done != block.size()) writeFailed = true;
    else rowsWritten += rowsBuffered;
    block.clear();
    rowsBuffered = 0;
  };
  result = DecodeTiff(bytes.data(), bytes.size(), picture, [&](int32_t y, const uint8_t* row) {
    // picture is already filled here: DecodeTiff sets the size before it hands over the first row.
    // That is also why the preview is set up in this callback.
    rowBytes = (size_t(picture.width) + 7) / 8;
    if (!previewSet) {
      // The width is given in whole bytes, pad bits included: 13 pixels become 16.
      SetUpRasterPreview(int32_t(rowBytes * 8), picture.height, placeAtBottom);
      previewSet = true;
    }
    DrawRasterRowScaled(row, y, int32_t(rowBytes));
    block.insert(block.end(), row, row + rowBytes);
    ++rowsBuffered;
    if (block.size() >= kBlockBytes) flush();
    // Esc is looked for every 8 rows: a poll costs more than a row.
    return !writeFailed && ((y & 7) != 7 || !ModelUiDoor.checkEscape());
  });
  // Writes the last, partly filled block, also after an error or Esc, so the rows decoded until
  // then are kept.
  flush();
  plat::Close(out);
  plat::IoResult();
  // A write error stops the decoder through the callback, which DecodeTiff reports as 0; the
  // failure has to be put into result here.
  if (writeFailed) result = kTiffRefused;
  // With no row stored, the previous raster size stays in force.
  if (rowsWritten == 0) return 0;
  // The stored height is the number of rows really written, which is less than the picture's
  // height after an early stop.
  ScanRasterWidth = int32_t(rowBytes * 8);
  ScanRasterHeight = rowsWritten;
  StoreScanSize();
  return ScanRasterWidth;
}
