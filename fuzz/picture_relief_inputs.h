// One input of the picture-to-relief readers, shared by the libFuzzer
// target and the replay test: the bytes are read as a PCX and as an 8-bit
// BMP into the current relief, and walked for a JFIF density. Seeds
// (corpus/picture_reliefs): small PCX files of 1, 4 and 8 bits and 8-bit
// BMPs written by fuzz/make_picture_relief_seeds.py, a netpbm PCX, and JPEG
// heads.
// What must hold: a refused picture leaves the current relief as it was
// (after the backup is brought back, as the commands do); an accepted one
// gives a relief of at least one row whose file holds exactly the rows and
// cells its header states, within the relief limits; a density is found
// only in a file that starts with the JPEG start marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_picture_import.h"

namespace fuzzinput {

struct TPictureReliefRun {
  bool sound = true;
  int accepted = 0;  // readers that made a relief
};

inline bool PictureReliefFileWhole(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes, uint64_t(1) << 32) || bytes.size() < sizeof(TReliefHeader)) return false;
  TReliefHeader h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  return h.rows >= 1 && h.cellsPerRow >= 1 && ReliefWithinLimits(h) && int64_t(bytes.size()) == ReliefFileBytes(h);
}

inline TPictureReliefRun RunPictureReliefReaders(const uint8_t* data, size_t size) {
  TPictureReliefRun run;
  static const uint8_t kOld[] = {2, 0, 1, 0, 2, 0, 0, 0, 9, 0};
  std::vector<uint8_t> old(sizeof(TReliefHeader) + 4, 0);
  std::memcpy(old.data(), kOld, sizeof kOld);
  const char* names[] = {"FUZZ.PCX", "FUZZ.BMP"};
  for (int reader = 0; reader < 2; ++reader) {
    WriteInput(names[reader], data, size);
    WriteInput(CurrentReliefName, old.data(), old.size());
    plat::DeleteFileByName(kCurrentReliefBackupName);
    (void)plat::IoResult();
    ErrorCode = 0;
    QuietFileError = 0;
    const bool made = reader == 0 ? ReadPcxAsRelief(names[reader], CurrentReliefName)
                                  : ReadBmp8AsRelief(names[reader], CurrentReliefName);
    if (made) {
      ++run.accepted;
      if (!PictureReliefFileWhole(CurrentReliefName)) run.sound = false;
    } else {
      RestoreReliefFromBackup();
      std::vector<uint8_t> now;
      if (!plat::ReadWholeFile(CurrentReliefName, now, 1 << 20) || now != old) run.sound = false;
    }
  }
  uint16_t x = 0, y = 0;
  if (ReadJfifDensity(data, size, x, y) && (size < 2 || data[0] != 0xFF || data[1] != 0xD8)) run.sound = false;
  ErrorCode = 0;
  QuietFileError = 0;
  return run;
}

}  // namespace fuzzinput
