// Clipper's even-odd clipping of horizontal scan lines by closed contours:
// the anchor the hatching benches time beside the program's hatching.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "model/vector_records.h"

namespace benchsupport {

// The point records a hatching run wrote to file; 0 when it failed.
inline size_t HatchedRecords(uint8_t result, const char* file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  return result == 0 ? static_cast<size_t>(in.tellg()) / sizeof(TPointRecord) : 0;
}

// The heights of the scan lines in a hatching's file, each once, rising:
// the lines Clipper clips for the same pieces.
inline std::vector<double> HatchScanLines(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::set<float> ys;
  TPointRecord r;
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) ys.insert(r.y);
  return std::vector<double>(ys.begin(), ys.end());
}

// The count of the open pieces the scan lines (from x0 to x1) keep inside
// the contours; of each contour all points but its last dropLast are taken
// (1: its closing point, which repeats its first). Coordinates are scaled
// by scale to Clipper's integers.
template <typename TContour>
size_t ClipperScanLinePieces(const std::vector<TContour>& contours, const std::vector<double>& scanLines, double x0,
                             double x1, size_t dropLast, double scale = 1e4) {
  const auto at = [scale](double v) { return static_cast<ClipperLib::cInt>(std::llround(v * scale)); };
  ClipperLib::Clipper clipper;
  for (double y : scanLines) {
    ClipperLib::Path line = {{static_cast<ClipperLib::cInt>(x0 * scale), at(y)},
                             {static_cast<ClipperLib::cInt>(x1 * scale), at(y)}};
    clipper.AddPath(line, ClipperLib::ptSubject, false);
  }
  for (const TContour& c : contours) {
    ClipperLib::Path path;
    for (size_t i = 0; i + dropLast < c.size(); ++i) path.push_back({at(c[i].x), at(c[i].y)});
    clipper.AddPath(path, ClipperLib::ptClip, true);
  }
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  return open.size();
}

}  // namespace benchsupport
