// P4 (binary PBM) pictures for the tests that compare bit pictures with the
// netpbm tools' and the readers' own: parsed from and made into bytes.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace torvtest {

// A P4 picture: rows of (width + 7) / 8 bytes, 1 is black.
struct TPbm {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // rows one after another
  std::vector<uint8_t> Row(int r) const {
    const size_t rowBytes = size_t(width + 7) / 8;
    return std::vector<uint8_t>(bits.begin() + long(size_t(r) * rowBytes), bits.begin() + long(size_t(r + 1) * rowBytes));
  }
};

// False for bytes that are no P4 picture or hold fewer rows than it says.
inline bool ParsePbm(const std::vector<uint8_t>& b, TPbm& out) {
  std::vector<std::string> parts;
  std::string field;
  size_t i = 0;
  while (i < b.size() && parts.size() < 3) {
    const char c = char(b[i++]);
    if (c == '#') {
      while (i < b.size() && b[i] != '\n') ++i;
    } else if (std::isspace(uint8_t(c))) {
      if (!field.empty()) parts.push_back(field), field.clear();
    } else {
      field += c;
    }
  }
  if (parts.size() != 3 || parts[0] != "P4") return false;
  out.width = std::stoi(parts[1]);
  out.height = std::stoi(parts[2]);
  const size_t bytes = size_t(out.width + 7) / 8 * size_t(out.height);
  if (b.size() - i < bytes) return false;
  out.bits.assign(b.begin() + long(i), b.begin() + long(i + bytes));
  return true;
}

inline std::vector<uint8_t> MakePbm(const std::vector<uint8_t>& raster, int width, int height) {
  const std::string head = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), raster.begin(), raster.end());
  return out;
}

}  // namespace torvtest
