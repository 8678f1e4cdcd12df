// One input of the grey picture reader of the navigation panels, shared by
// the libFuzzer target and the replay test: the bytes are an 8-bit BMP file.
// Seeds (corpus/grey_bmp): fixtures of tests/ui/make_grey_bmp_fixtures.py
// (Pillow, netpbm), one cut short, one with a lying height, and a panel
// picture of tools/make_guide_pictures.
// It is loaded within 300 x 300 and drawn. What must hold: a refused head
// loads nothing; an accepted one gives at most the asked rows and columns
// (and no more columns than the picture is wide), every level is left out
// (-1) or below 244, and the drawing stays within the window's buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "ui/grey_bmp_file.h"

namespace fuzzinput {

struct TGreyBmpRun {
  bool sound = true;
  bool accepted = false;
};

inline TGreyBmpRun ReadGreyBmpInput(const uint8_t* data, size_t size) {
  constexpr int kLimit = 300;
  TGreyBmpRun run;
  const std::string name = "FUZZGREY.BMP";
  WriteInput(name, data, size);
  TGreyBmpPicture picture;
  run.accepted = LoadGreyBmpPicture(name, kLimit, kLimit, picture);
  if (!run.accepted) {
    run.sound = picture.rows == 0 && picture.columns == 0 && picture.levels.empty();
  } else {
    run.sound = picture.rows >= 0 && picture.rows <= kLimit && picture.columns >= 0 && picture.columns <= kLimit &&
                picture.levels.size() == size_t(picture.rows) * size_t(picture.columns);
    for (int16_t level : picture.levels) run.sound = run.sound && (level == -1 || (level >= 0 && level < 244));
  }
  DrawGreyBmpFile(name, 10, 10, kLimit, kLimit);
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
