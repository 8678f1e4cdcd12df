// The "-lh5-" compressor of the archive layer: LZSS over an 8 KB window
// (matches of 3..256 bytes) whose literals, lengths and distances are coded
// with Huffman trees sent at the head of every block.
//
// A block:
//   16 bits   number of codes in the block (1..65535)
//   t-tree    code lengths of the lengths tree (19 symbols, count in 5 bits)
//   c-tree    code lengths of the 510 literal/length symbols (count in 9
//             bits), coded with the t-tree
//   p-tree    code lengths of the 14 distance classes (count in 4 bits)
//   codes     literal 0..255, or 256 + length - 3 followed by the distance:
//             class k (bit length of distance - 1) and k - 1 plain bits
// A tree with a single symbol is sent as count 0 and the symbol; its codes
// then take no bits. Bits are written from the most significant down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

constexpr int kLh5WindowBits = 13;                     // 8 KB dictionary
constexpr int kLh5MinMatch = 3, kLh5MaxMatch = 256;

// Appends the compressed form of data to out.
void EncodeLh5(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// The CRC-16 of LHA archives (polynomial 0xA001, bits from the lowest),
// continued from crc.
uint16_t UpdateLhaCrc(uint16_t crc, const uint8_t* data, size_t size);

}  // namespace plat
