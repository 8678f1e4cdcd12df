// One input of the printer texts, shared by the libFuzzer target and the
// replay test: each line is a text the print server might give for a queue,
// read as a paper name and as a resolution. The papers read (up to eight)
// and the last resolution read make a fake queue, on which a page is
// started upright and across and ended. What must hold: a paper read has
// both sides in (0, 10 m], one not read has sides 0; a resolution read is
// 1-100000 dpi, one not read changes nothing; a page whose six metrics
// (pixels, dots per inch, whole millimetres) are all positive starts with
// them and status 0 and ends as a whole PDF handed to the queue, any other
// is refused with status -3; no device stays open.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/print_jobs.h"
#include "fuzz_inputs.h"
#include "platform/printing.h"

namespace fuzzinput {

struct TPrintMediaRun {
  int papers = 0;       // papers read from the input
  int resolutions = 0;  // resolutions read
  bool sound = true;
};

inline TPrintMediaRun ReadPrintMediaInput(const uint8_t* data, size_t size) {
  TPrintMediaRun run;
  const std::string text = TextOf(data, size);
  std::vector<plat::TPrinterDestination> table(1);
  plat::TPrinterDestination& queue = table[0];
  queue.name = "Fuzz";
  queue.isDefault = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    int w = -1, h = -1;
    if (plat::ReadPaperSizeFromName(line, w, h)) {
      ++run.papers;
      if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) run.sound = false;
      if (queue.papers.size() < 8) queue.papers.push_back({line, w, h});
    } else if (w != 0 || h != 0) {
      run.sound = false;
    }
    int x = queue.dpiX, y = queue.dpiY;
    if (plat::ReadResolutionText(line, x, y)) {
      ++run.resolutions;
      if (x < 1 || y < 1 || x > 100000 || y > 100000) run.sound = false;
      queue.dpiX = x;
      queue.dpiY = y;
    } else if (x != queue.dpiX || y != queue.dpiY) {
      run.sound = false;
    }
  }
  plat::SetFakePrinterDestinations(&table);
  plat::gFakePrintJobs.clear();
  const TPrinterSetup kept = PrinterSetup;
  for (const plat::TPrinterPaper& paper : queue.papers)
    for (const bool landscape : {false, true}) {
      PrinterSetup = TPrinterSetup{true, queue.name, paper, landscape};
      TPrinterDocument doc;
      doc.requireRaster = 1;
      const TPrinterDc dc = BeginPrinterDocument(doc);
      const double wMm = (landscape ? paper.heightHmm : paper.widthHmm) / 100.0;
      const double hMm = (landscape ? paper.widthHmm : paper.heightHmm) / 100.0;
      const long metrics[6] = {std::lround(wMm / 25.4 * queue.dpiX), std::lround(hMm / 25.4 * queue.dpiY),
                               queue.dpiX, queue.dpiY, std::lround(wMm), std::lround(hMm)};
      bool positive = true;
      for (long m : metrics) positive = positive && m > 0;
      if (!positive) {
        // A paper under half a millimetre, or under a pixel: no page.
        if (dc || doc.status != kPrinterBadMetric) run.sound = false;
        continue;
      }
      if (!dc || doc.status != kPrinterStarted) {
        run.sound = false;
        continue;
      }
      const long got[6] = {doc.pageWidthPx, doc.pageHeightPx, doc.dpiX, doc.dpiY, doc.pageWidthMm, doc.pageHeightMm};
      for (int i = 0; i < 6; ++i)
        if (got[i] != metrics[i]) run.sound = false;
      plat::PrintMoveTo(dc, 0, 0);
      plat::PrintLineTo(dc, doc.pageWidthPx, doc.pageHeightPx);
      const size_t jobs = plat::gFakePrintJobs.size();
      if (!EndPrinterDocument(dc) || plat::gFakePrintJobs.size() != jobs + 1 ||
          plat::gFakePrintJobs.back().pdf.rfind("%PDF-", 0) != 0)
        run.sound = false;
    }
  if (plat::OpenPrintDeviceCount() != 0) run.sound = false;
  PrinterSetup = kept;
  plat::gFakePrintJobs.clear();
  plat::SetFakePrinterDestinations(nullptr);
  return run;
}

}  // namespace fuzzinput
