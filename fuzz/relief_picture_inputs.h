// One input of the relief picture writer, shared by the libFuzzer target
// and the corpus replay test: a hostile relief ("FUZZ.TMR", seeds of the
// relief file target) written as an 8-bit BMP. What must hold: a picture is
// written only for a relief whose every row is there, and then it has the
// relief's width and height, the size its header states and is read back by
// the picture reader; a refused relief leaves no picture and no temporary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "relief/editing/relief_picture_files.h"

namespace fuzzinput {

struct TReliefPictureRun {
  bool reached = false;  // a picture was written
  bool sound = true;
};

inline TReliefPictureRun RunReliefPictureWriter(const uint8_t* data, size_t size) {
  TReliefPictureRun run;
  WriteInput("FUZZ.TMR", data, size);
  plat::DeleteFileByName("FUZZ.BMP");
  (void)plat::IoResult();
  QuietFileError = 0;
  ErrorCode = 0;
  const bool written = WriteReliefAsBmp("FUZZ.TMR", "FUZZ.BMP");
  const std::string bmp = plat::HostPathOf("FUZZ.BMP");
  if (plat::FileExists("FUZZ.BMP.$$$")) run.sound = false;
  if (!written) {
    if (plat::FileExists("FUZZ.BMP")) run.sound = false;
  } else {
    run.reached = true;
    TReliefHeader h{};
    for (size_t i = 0; i < sizeof h && i < size; ++i) reinterpret_cast<uint8_t*>(&h)[i] = data[i];
    const int64_t rowBytes = (int64_t(h.cellsPerRow) + 3) / 4 * 4;
    plat::TDecodedPicture pic;
    if (int64_t(size) < ReliefFileBytes(h) || IsFloatRelief(h) || !plat::ReadBmpPicture(bmp, pic) ||
        pic.width != h.cellsPerRow || pic.height != h.rows ||
        std::filesystem::file_size(bmp) != uint64_t(kBmp8HeaderBytes + rowBytes * h.rows))
      run.sound = false;
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
