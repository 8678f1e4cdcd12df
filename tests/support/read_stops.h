// Reads stopped on purpose, for tests of steps that must read their files
// whole: the bytes a run reads through the platform's reads, and the points
// to stop them at (each eighth and the last byte, on a failing disk and on
// a file cut short).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace torvtest {

// The bytes run() reads through the platform's reads.
template <typename TRun>
int64_t BytesReadBy(TRun run) {
  constexpr int64_t kPlenty = int64_t(1) << 40;
  plat::gReadBytesLeft = kPlenty;
  run();
  const int64_t read = kPlenty - plat::gReadBytesLeft;
  plat::gReadBytesLeft = -1;
  return read;
}

// A read stopped after `readable` bytes; the next read fails with err, or
// finds the file's end when err is 0.
struct TReadStop {
  int64_t readable = 0;
  int err = EIO;
  int64_t of = 0;  // the bytes the whole run reads
  std::string Text() const {
    return std::to_string(readable) + " of " + std::to_string(of) + " bytes readable" +
           (err == 0 ? ", cut short" : ", failing disk");
  }
};

// Each eighth of readBytes and its last byte, each on a failing disk and
// on a file cut short.
inline std::vector<TReadStop> ReadStops(int64_t readBytes) {
  std::vector<TReadStop> stops;
  for (int eighth = 0; eighth <= 8; ++eighth) {
    const int64_t readable = eighth < 8 ? readBytes * eighth / 8 : readBytes - 1;
    for (const int err : {EIO, 0}) stops.push_back({readable, err, readBytes});
  }
  return stops;
}

// run() with its reads stopped at stop; the reads are whole again after it.
template <typename TRun>
void RunWithReadStop(const TReadStop& stop, TRun run) {
  plat::gReadLimitErrno = stop.err;
  plat::gReadBytesLeft = stop.readable;
  run();
  plat::gReadBytesLeft = -1;
  plat::gReadLimitErrno = EIO;
}

}  // namespace torvtest
