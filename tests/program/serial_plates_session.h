// What the serial plate sessions share: the plate grid of a 200 x 100 mm
// layout (16 plates of 45 x 20 mm, gaps 5, two lines each, frames on layer
// 8, text on layer 1, 4 mm high) and a program folder prepared with it, ten
// layers and the given "SERTXT.TXT".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "text/plate_grid.h"

namespace platesrun {

inline TPlateParams SessionPlates() {
  TPlateParams p;
  SetPlateParamsDefaults(p, TExtentsPair{{1, 0, 0}, {5, 200, 100}});
  p.width = 45;
  p.height = 20;
  p.gapX = 5;
  p.gapY = 5;
  p.count = 16;
  p.linesPerPlate = 2;
  p.borderStyle = kPlateBorderFrame;
  p.borderLayer = 8;
  p.text.layer = 1;
  p.text.height = 4;
  return p;
}

inline void PreparePlatesHome(const torvtest::TempFolder& home, const std::string& serialText) {
  torvtest::CopyShippedFiles(home.Path());
  ASSERT_EQ(torvtest::RunHeadless(home, torvtest::StartScript()).exitCode, 0);
  torvtest::PutLayoutArea(home.Path(), 0, 0, 200, 100);
  const uint8_t layers = 10;
  torvtest::PutParamBytes(home.Path(), 3, 60, &layers, 1);
  const TPlateParams p = SessionPlates();
  torvtest::PutParamBytes(home.Path(), kPlateParamsBlock, 0, &p, sizeof p);
  torvtest::WriteFile(home.Path() / "SERTXT.TXT", serialText);
}

}  // namespace platesrun
