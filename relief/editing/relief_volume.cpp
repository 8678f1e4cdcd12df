// Volume and surface area of the current relief.
#include "relief/editing/relief_volume.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_cell_file.h"

namespace {

constexpr int16_t kMsgVolumeLabel = 2348, kMsgAreaLabel = 2349, kMsgVolumeUnreadable = 28;

// A corner counts as raised above the lowest value; a cell without height never does.
inline bool VolumeCornerRaised(int16_t v, int16_t low) { return v != kNoHeightCell && v > low; }

// Pads to ten characters with three decimals: 12.5 becomes 12.500 after four blanks.
std::string VolumeFixed103(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.3f", x);
  return text;
}

}  // namespace

// Sums whole cell units in 64 bits, so there is no rounding until the final scaling. With a lowest
// value of -100, the cells -100 and 50 add 0 and 150; a cell without height adds nothing.
void AddReliefRowVolume(const TReliefHeader& h, const int16_t* row, int32_t n, TReliefMeasure& m) {
  const int64_t low = h.lowestCell;
  for (int32_t i = 0; i < n; ++i)
    if (row[i] != kNoHeightCell) m.cellSum += int64_t(row[i]) - low;
}

// Approximates each square of four neighbouring cells by right triangles, half the product of two
// edges that meet in a corner. A flat square with steps of 0.5 gives (0.25 + 0.25) / 2 = 0.25.
// Rows with fewer than two cells add nothing.
void AddReliefQuadArea(const TReliefHeader& h, const int16_t* upper, const int16_t* lower, int32_t n,
                       TReliefMeasure& m) {
  const double u = h.zUnit, sx = h.stepX, sy = h.stepY;
  const int16_t low = h.lowestCell;
  for (int32_t j = 0; j + 1 < n; ++j) {
    const int16_t a = upper[j], b = upper[j + 1], c = lower[j], d = lower[j + 1];
    const bool ra = VolumeCornerRaised(a, low), rb = VolumeCornerRaised(b, low), rc = VolumeCornerRaised(c, low),
               rd = VolumeCornerRaised(d, low);
    const int raised = int(ra) + int(rb) + int(rc) + int(rd);
    // A triangle needs three raised corners, so ground at the lowest value adds no area.
    if (raised < 3) continue;
    const double l1 = std::hypot((double(b) - a) * u, sx);  // top
    const double l2 = std::hypot((double(a) - c) * u, sy);  // left
    const double l3 = std::hypot((double(d) - c) * u, sx);  // bottom
    const double l4 = std::hypot((double(d) - b) * u, sy);  // right
    // With one corner missing, the two edges used meet at the opposite corner. Neither touches the
    // missing one, so a no-height value never enters the area.
    if (raised == 4)
      m.area += (l1 * l2 + l3 * l4) / 2;
    else if (!ra)
      m.area += l3 * l4 / 2;
    else if (!rd)
      m.area += l1 * l2 / 2;
    else if (!rc)
      m.area += l1 * l4 / 2;
    else
      m.area += l3 * l2 / 2;
  }
}

// Both results are set only after the last row, so they stay 0 on any failure.
bool MeasureReliefVolumeAndArea(const std::string& name, double& volume, double& area) {
  volume = 0;
  area = 0;
  TReliefCellFile f;
  if (!f.Open(name, false) || !f.Complete()) return false;
  const TReliefHeader& h = f.h;
  const int32_t n = h.cellsPerRow;
  std::vector<int16_t> previous(static_cast<size_t>(n)), current(static_cast<size_t>(n));
  TReliefMeasure m;
  for (int32_t r = 0; r < h.rows; ++r) {
    if (!f.ReadRow(r, current.data())) return false;
    AddReliefRowVolume(h, current.data(), n, m);
    if (r > 0) AddReliefQuadArea(h, previous.data(), current.data(), n, m);
    // The row just read becomes the upper row of the next pass without copying; the old one is
    // overwritten by the next read.
    previous.swap(current);
  }
  // Steps and Z unit are applied once here: a sum of 150 with steps of 0.1 and a unit of 0.01
  // gives 0.015. The area already contains them through its edge lengths.
  volume = double(m.cellSum) * double(h.stepX) * double(h.stepY) * double(h.zUnit);
  area = m.area;
  return true;
}

// "²" is 0xFD of the DOS code page; "³" has no place in the conversion
// table, so it stands as the Windows byte 0xB3, which passes it unchanged.
std::string FormatReliefVolumeAndArea(double volume, double area) {
  return GetMessageLine(kMsgVolumeLabel) + " = " + VolumeFixed103(volume) + " mm\xB3\r\n" +
         GetMessageLine(kMsgAreaLabel) + " = " + VolumeFixed103(area) + " mm\xFD";
}

void ShowReliefVolumeAndArea() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  double volume = 0, area = 0;
  if (!MeasureReliefVolumeAndArea(CurrentReliefName, volume, area)) {
    ShowMessageNumber(kMsgVolumeUnreadable);
    return;
  }
  ShowTitledMessage(FormatReliefVolumeAndArea(volume, area));
}
