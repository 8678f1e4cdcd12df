// The boxes tests/exchange/eps_check.py reports with "bbox" for an EPS file:
// the bounding box its header names, the box ghostscript inks when it
// renders the file (both in points) and ghostscript's exit code.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/contour_checker.h"

namespace torvtest {

struct TEpsBoxes {
  std::vector<double> header, ink;
  int rc = -1;  // ghostscript's exit code; -1 when the check named none
};

// The lines "HEADER x0 y0 x1 y1", "INK x0 y0 x1 y1" and "RC n" of the run.
inline TEpsBoxes EpsBoxesOf(const TContourCheck& run) {
  TEpsBoxes boxes;
  for (const std::string& line : run.Lines()) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    double v = 0;
    if (what == "RC") in >> boxes.rc;
    while (in >> v) (what == "HEADER" ? boxes.header : boxes.ink).push_back(v);
  }
  return boxes;
}

}  // namespace torvtest
