// Values taken from raw bytes as the files store them (little-endian, as
// the program assumes throughout), whatever the alignment of the bytes.
#pragma once

#include <cstring>

template <typename T>
T ValueAt(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
