// The "-lh5-" compressor (layout in lh5_encoder.h).
//
// Sections: bit output; Huffman code lengths and codes; tree heads; the
// block writer; the match finder and the main loop; CRC-16.
#include "platform/lh5_encoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <queue>

namespace plat {

namespace lh5_detail {

constexpr int kCodeSymbols = 256 + kLh5MaxMatch - kLh5MinMatch + 1;  // 510
constexpr int kLengthSymbols = 19;                                    // t-tree: 3 run codes + lengths 1..16
constexpr int kDistanceClasses = kLh5WindowBits + 1;                  // 14
constexpr int kCodeCountBits = 9, kLengthCountBits = 5, kDistanceCountBits = 4;
constexpr int kMaxCodeLength = 16;  // the decoders' tables hold at most 16 bits
// Distances stay one short of the window: the byte a whole window back may
// already be overwritten in a decoder's ring buffer.
constexpr size_t kMaxDistance = (size_t(1) << kLh5WindowBits) - 1;
constexpr size_t kWindowMask = (size_t(1) << kLh5WindowBits) - 1;
constexpr size_t kBlockCodes = 32768;  // codes per block (the count is 16 bits)
constexpr int kHashBits = 15;
constexpr int kChainDepth = 48;        // candidates looked at per position
constexpr int kGoodEnough = 64;        // a match this long ends the search
constexpr int kLazyBelow = 32;         // shorter matches wait for a better one at the next byte
constexpr size_t kFarShortMatch = 4096;  // a 3-byte match further back costs more than literals

static_assert(kCodeSymbols == 510 && kDistanceClasses == 14);

// --- bit output -------------------------------------------------------------------------------------
struct TBitWriter {
  std::vector<uint8_t>& out;
  uint64_t acc = 0;
  int bits = 0;
  void Put(int n, uint32_t value) {
    assert(n >= 0 && n <= 24);
    if (n == 0) return;
    acc = (acc << n) | (value & ((1u << n) - 1));
    bits += n;
    while (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
    }
    acc &= (uint64_t(1) << bits) - 1;
  }
  void Flush() {
    if (bits > 0) Put(8 - bits, 0);
  }
};

// --- Huffman code lengths and codes ---------------------------------------------------------------------
// Lengths of a complete prefix code for the symbols with a frequency, at
// most kMaxCodeLength bits; the number of such symbols is returned (0 or 1:
// every length stays 0 and the caller sends the tree as a single symbol).
int BuildCodeLengths(const uint32_t* freq, int n, uint8_t* len) {
  std::fill(len, len + n, uint8_t(0));
  std::vector<int> used;
  for (int i = 0; i < n; ++i)
    if (freq[i] != 0) used.push_back(i);
  const int count = int(used.size());
  if (count < 2) return count;
  // Plain Huffman tree: leaves 0..count-1, inner nodes after them.
  std::vector<uint64_t> weight(size_t(2 * count));
  std::vector<int> parent(size_t(2 * count), -1);
  using TItem = std::pair<uint64_t, int>;
  std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> heap;
  for (int i = 0; i < count; ++i) {
    weight[size_t(i)] = freq[used[size_t(i)]];
    heap.push({weight[size_t(i)], i});
  }
  int next = count;
  while (heap.size() > 1) {
    const TItem a = heap.top();
    heap.pop();
    const TItem b = heap.top();
    heap.pop();
    weight[size_t(next)] = a.first + b.first;
    parent[size_t(a.second)] = parent[size_t(b.second)] = next;
    heap.push({weight[size_t(next)], next});
    ++next;
  }
  // Depth of each leaf, counted per length; deeper leaves count at the limit.
  uint32_t perLength[kMaxCodeLength + 1] = {};
  for (int i = 0; i < count; ++i) {
    int depth = 0;
    for (int p = parent[size_t(i)]; p >= 0; p = parent[size_t(p)]) ++depth;
    ++perLength[std::min(depth, kMaxCodeLength)];
  }
  // Leaves moved up to the limit overfill the code; split shorter leaves
  // until it is exactly complete again.
  uint32_t sum = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l) sum += perLength[l] << (kMaxCodeLength - l);
  while (sum > (1u << kMaxCodeLength)) {
    --perLength[kMaxCodeLength];
    for (int l = kMaxCodeLength - 1; l > 0; --l)
      if (perLength[l] != 0) {
        --perLength[l];
        perLength[l + 1] += 2;
        break;
      }
    --sum;
  }
  assert(sum == (1u << kMaxCodeLength));
  // The most frequent symbols take the shortest codes.
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  size_t at = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l)
    for (uint32_t k = 0; k < perLength[l]; ++k) len[used[at++]] = uint8_t(l);
  assert(at == used.size());
  return count;
}

// Canonical codes: by length, then by symbol.
void BuildCodes(const uint8_t* len, int n, uint16_t* code) {
  uint32_t perLength[kMaxCodeLength + 2] = {}, start[kMaxCodeLength + 2] = {};
  for (int i = 0; i < n; ++i) ++perLength[len[i]];
  perLength[0] = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l) start[l + 1] = (start[l] + perLength[l]) << 1;
  for (int i = 0; i < n; ++i) code[i] = len[i] ? uint16_t(start[len[i]]++) : 0;
}

int SingleSymbol(const uint32_t* freq, int n) {
  for (int i = 0; i < n; ++i)
    if (freq[i] != 0) return i;
  return 0;
}

// --- tree heads ----------------------------------------------------------------------------------------
int TrimmedCount(const uint8_t* len, int n) {
  while (n > 0 && len[n - 1] == 0) --n;
  return n;
}

// The lengths of the t-tree or the p-tree: 3 bits, or for 7 and more a run
// of ones ended by a zero; after the third length of the t-tree 2 bits
// count the zero lengths that follow (at most 3).
void PutShortTreeLengths(TBitWriter& w, const uint8_t* len, int n, int countBits, int special) {
  const int last = TrimmedCount(len, n);
  w.Put(countBits, uint32_t(last));
  int i = 0;
  while (i < last) {
    const int k = len[i++];
    if (k <= 6)
      w.Put(3, uint32_t(k));
    else
      w.Put(k - 3, (1u << (k - 3)) - 2);
    if (i == special) {
      while (i < 6 && len[i] == 0) ++i;
      w.Put(2, uint32_t(i - 3) & 3);
    }
  }
}

// Walks the c-tree lengths as the t-tree codes them, calling emit(symbol,
// extraBits, extraValue) for each t-symbol.
template <typename TEmit>
void WalkCodeLengths(const uint8_t* len, int last, TEmit emit) {
  int i = 0;
  while (i < last) {
    const int k = len[i++];
    if (k != 0) {
      emit(k + 2, 0, 0u);
      continue;
    }
    int run = 1;
    while (i < last && len[i] == 0) {
      ++i;
      ++run;
    }
    if (run <= 2) {
      for (int r = 0; r < run; ++r) emit(0, 0, 0u);
    } else if (run <= 18) {
      emit(1, 4, uint32_t(run - 3));
    } else if (run == 19) {
      emit(0, 0, 0u);
      emit(1, 4, 15u);
    } else {
      emit(2, kCodeCountBits, uint32_t(run - 20));
    }
  }
}

// --- the block writer ---------------------------------------------------------------------------------
struct TBlock {
  std::vector<uint16_t> symbols;    // literal or 256 + length - 3
  std::vector<uint16_t> distances;  // offset (distance - 1) of each match, in order
  uint32_t codeFreq[kCodeSymbols] = {};
  uint32_t distFreq[kDistanceClasses] = {};
  void Clear() {
    symbols.clear();
    distances.clear();
    std::fill(std::begin(codeFreq), std::end(codeFreq), 0u);
    std::fill(std::begin(distFreq), std::end(distFreq), 0u);
  }
};

int DistanceClass(uint32_t offset) {
  int k = 0;
  while (offset != 0) {
    ++k;
    offset >>= 1;
  }
  return k;
}

void WriteBlock(TBitWriter& w, const TBlock& b) {
  assert(!b.symbols.empty() && b.symbols.size() <= 0xFFFF);
  w.Put(16, uint32_t(b.symbols.size()));
  uint8_t codeLen[kCodeSymbols];
  uint16_t codeCode[kCodeSymbols];
  const int codeUsed = BuildCodeLengths(b.codeFreq, kCodeSymbols, codeLen);
  if (codeUsed >= 2) {
    BuildCodes(codeLen, kCodeSymbols, codeCode);
    const int last = TrimmedCount(codeLen, kCodeSymbols);
    uint32_t lenFreq[kLengthSymbols] = {};
    WalkCodeLengths(codeLen, last, [&](int s, int, uint32_t) { ++lenFreq[s]; });
    uint8_t lenLen[kLengthSymbols];
    uint16_t lenCode[kLengthSymbols];
    if (BuildCodeLengths(lenFreq, kLengthSymbols, lenLen) >= 2) {
      BuildCodes(lenLen, kLengthSymbols, lenCode);
      PutShortTreeLengths(w, lenLen, kLengthSymbols, kLengthCountBits, 3);
    } else {
      w.Put(kLengthCountBits, 0);
      w.Put(kLengthCountBits, uint32_t(SingleSymbol(lenFreq, kLengthSymbols)));
    }
    w.Put(kCodeCountBits, uint32_t(last));
    WalkCodeLengths(codeLen, last, [&](int s, int extraBits, uint32_t extra) {
      w.Put(lenLen[s], lenCode[s]);
      w.Put(extraBits, extra);
    });
  } else {
    std::fill(std::begin(codeLen), std::end(codeLen), uint8_t(0));
    std::fill(std::begin(codeCode), std::end(codeCode), uint16_t(0));
    w.Put(kLengthCountBits, 0);
    w.Put(kLengthCountBits, 0);
    w.Put(kCodeCountBits, 0);
    w.Put(kCodeCountBits, uint32_t(SingleSymbol(b.codeFreq, kCodeSymbols)));
  }
  uint8_t distLen[kDistanceClasses];
  uint16_t distCode[kDistanceClasses];
  if (BuildCodeLengths(b.distFreq, kDistanceClasses, distLen) >= 2) {
    BuildCodes(distLen, kDistanceClasses, distCode);
    PutShortTreeLengths(w, distLen, kDistanceClasses, kDistanceCountBits, -1);
  } else {
    std::fill(std::begin(distCode), std::end(distCode), uint16_t(0));
    w.Put(kDistanceCountBits, 0);
    w.Put(kDistanceCountBits, uint32_t(SingleSymbol(b.distFreq, kDistanceClasses)));
  }
  size_t d = 0;
  for (uint16_t s : b.symbols) {
    w.Put(codeLen[s], codeCode[s]);
    if (s < 256) continue;
    assert(d < b.distances.size());
    const uint32_t offset = b.distances[d++];
    const int k = DistanceClass(offset);
    w.Put(distLen[k], distCode[k]);
    if (k > 1) w.Put(k - 1, offset & ((1u << (k - 1)) - 1));
  }
}

// --- the match finder and the main loop --------------------------------------------------------------------
struct TMatcher {
  const uint8_t* data;
  size_t size;
  std::vector<int32_t> head = std::vector<int32_t>(size_t(1) << kHashBits, -1);
  std::vector<int32_t> prev = std::vector<int32_t>(kWindowMask + 1, -1);

  uint32_t Hash(size_t pos) const {
    const uint32_t v = uint32_t(data[pos]) << 16 | uint32_t(data[pos + 1]) << 8 | data[pos + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  void Insert(size_t pos) {
    if (pos + kLh5MinMatch > size) return;
    const uint32_t h = Hash(pos);
    prev[pos & kWindowMask] = head[h];
    head[h] = int32_t(pos);
  }
  // The longest earlier match at pos (length 0 when none of 3 bytes).
  int Find(size_t pos, size_t& distance) const {
    if (pos + kLh5MinMatch > size) return 0;
    const size_t limit = std::min<size_t>(kLh5MaxMatch, size - pos);
    int best = 0;
    int32_t cand = head[Hash(pos)];
    for (int depth = 0; depth < kChainDepth && cand >= 0; ++depth) {
      const size_t c = size_t(cand);
      if (c >= pos || pos - c > kMaxDistance) break;
      if (data[c + size_t(best)] == data[pos + size_t(best)] || best == 0) {
        size_t l = 0;
        while (l < limit && data[c + l] == data[pos + l]) ++l;
        if (int(l) > best) {
          best = int(l);
          distance = pos - c;
          if (best >= kGoodEnough || l == limit) break;
        }
      }
      const int32_t next = prev[c & kWindowMask];
      if (next >= cand) break;  // the slot was taken by a newer position
      cand = next;
    }
    if (best < kLh5MinMatch || (best == kLh5MinMatch && distance > kFarShortMatch)) return 0;
    return best;
  }
};

}  // namespace lh5_detail

void EncodeLh5(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  using namespace lh5_detail;
  if (size == 0) return;
  TBitWriter w{out};
  TMatcher m{data, size};
  auto block = std::make_unique<TBlock>();
  block->symbols.reserve(kBlockCodes);
  auto literal = [&](size_t pos) {
    block->symbols.push_back(data[pos]);
    ++block->codeFreq[data[pos]];
  };
  auto match = [&](int length, size_t distance) {
    const uint16_t s = uint16_t(256 + length - kLh5MinMatch);
    block->symbols.push_back(s);
    ++block->codeFreq[s];
    const uint32_t offset = uint32_t(distance - 1);
    block->distances.push_back(uint16_t(offset));
    ++block->distFreq[DistanceClass(offset)];
  };
  size_t pos = 0;
  while (pos < size) {
    size_t distance = 0;
    const int length = m.Find(pos, distance);
    m.Insert(pos);
    bool take = length >= kLh5MinMatch;
    if (take && length < kLazyBelow && pos + 1 < size) {
      size_t nextDistance = 0;
      if (m.Find(pos + 1, nextDistance) > length) take = false;
    }
    if (take) {
      match(length, distance);
      for (size_t k = 1; k < size_t(length); ++k) m.Insert(pos + k);
      pos += size_t(length);
    } else {
      literal(pos);
      ++pos;
    }
    if (block->symbols.size() >= kBlockCodes) {
      WriteBlock(w, *block);
      block->Clear();
    }
  }
  if (!block->symbols.empty()) WriteBlock(w, *block);
  w.Flush();
}

// --- CRC-16 -----------------------------------------------------------------------------------------------
uint16_t UpdateLhaCrc(uint16_t crc, const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
      t[i] = uint16_t(c);
    }
    return t;
  }();
  for (size_t i = 0; i < size; ++i) crc = uint16_t((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace plat
