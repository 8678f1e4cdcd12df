// One input of the page drawing, shared by the libFuzzer target and the
// replay test: the first 16 bytes are the layout area (four floats: x1, y1,
// x2, y2), the rest a vector file of 13-byte records (a cut last record is
// dropped). The file is drawn as a small picture in each drawing kind
// (lines, filled areas, tool width, colour on and off) and printed at true
// size on a small fake queue. What must hold: nothing crashes or hangs on
// records of any type or coordinate (not numbers, huge, a fill of crossing
// contours), every picture is saved and the window gets its drawing surface
// back, every page ends as a PDF handed to the queue and no print device
// stays open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/printing.h"
#include "frame/param_file.h"
#include "frame/print_jobs.h"
#include "fuzz_inputs.h"
#include "platform/printing.h"
#include "platform/window.h"

namespace fuzzinput {

struct TPageDrawingRun {
  int pictures = 0;  // pictures saved
  int pages = 0;     // pages handed to the queue
  bool sound = true;
};

inline TPageDrawingRun ReadPageDrawingInput(const uint8_t* data, size_t size) {
  TPageDrawingRun run;
  float corners[4] = {0, 0, 200, 100};
  if (size >= sizeof corners) {
    std::memcpy(corners, data, sizeof corners);
    data += sizeof corners;
    size -= sizeof corners;
  }
  size -= size % 13;
  WriteInput("FUZZ.TMP", data, size);
  const TExtentsPair savedLayout = LayoutArea;
  LayoutArea = TExtentsPair{{1, corners[0], corners[1]}, {5, corners[2], corners[3]}};

  plat::TFrameBuffer* const surface = plat::WindowDc().target;
  for (const char kind : {'N', 'J', 'B'}) {
    for (const char colour : {'J', 'N'}) {
      TPrintSettings s;
      s.drawingKind = kind;
      s.inColour = colour;
      s.lineWidth = colour == 'J' ? 1 : 3;
      s.pictureWidth = 64;
      s.pictureHeight = 48;
      ErrorCode = 0;
      if (SaveViewPicture("FUZZ.TMP", "FUZZ.BMP", s)) ++run.pictures;
      else run.sound = false;
      if (plat::WindowDc().target != surface) run.sound = false;
    }
  }

  // A 40 x 30 mm queue at 72 dpi: the true-size print and a fitted page.
  std::vector<plat::TPrinterDestination> table(1);
  table[0].name = "Fuzz";
  table[0].isDefault = true;
  table[0].papers = {{"custom_40x30mm", 4000, 3000}};
  table[0].dpiX = table[0].dpiY = 72;
  plat::SetFakePrinterDestinations(&table);
  plat::gFakePrintJobs.clear();
  const TPrinterSetup savedSetup = PrinterSetup;
  PrinterSetup = TPrinterSetup{true, "Fuzz", table[0].papers[0], false};
  ErrorCode = 0;
  PrintFileAtRealSize("FUZZ.TMP", true);
  TPrintSettings fitted;
  fitted.drawingKind = 'J';
  fitted.frame = 'J';
  fitted.label = 'J';
  fitted.margin = -2;
  ErrorCode = 0;
  if (!PrintDrawingPage("FUZZ.TMP", fitted)) run.sound = false;
  run.pages = int(plat::gFakePrintJobs.size());
  for (const plat::TFakePrintJob& job : plat::gFakePrintJobs)
    if (job.pdf.rfind("%PDF", 0) != 0) run.sound = false;
  // A file of two records or more is printed at true size too.
  if (run.pages != (size / 13 >= 2 ? 2 : 1)) run.sound = false;
  if (plat::OpenPrintDeviceCount() != 0 || plat::WindowDc().target != surface) run.sound = false;
  plat::SetFakePrinterDestinations(nullptr);
  plat::gFakePrintJobs.clear();
  PrinterSetup = savedSetup;
  LayoutArea = savedLayout;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
