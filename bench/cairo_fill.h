// The anchor of the fill benchmarks: cairo's even-odd fill (no
// antialiasing) of a record file's polygons into an image of the given size,
// through the view's world-to-screen mapping, once per iteration; and the
// star-like contours the fills take.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "model/vector_records.h"
#include "view/view_transform.h"

namespace benchsupport {

// The surface and context of the fills; one fill per call.
class TCairoEvenOddFill {
 public:
  TCairoEvenOddFill(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  ~TCairoEvenOddFill() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  TCairoEvenOddFill(const TCairoEvenOddFill&) = delete;
  TCairoEvenOddFill& operator=(const TCairoEvenOddFill&) = delete;

  const unsigned char* Fill(const std::vector<TVectorRecord>& records) {
    for (const TVectorRecord& r : records) {
      int32_t sx, sy;
      WorldToScreenLong(r.x, r.y, sx, sy);
      if (r.type == kRecContourStart) cairo_move_to(cr_, sx, sy);
      else cairo_line_to(cr_, sx, sy);
    }
    cairo_fill(cr_);
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

inline void RunCairoEvenOddFill(benchmark::State& state, const std::vector<TVectorRecord>& records, int width,
                                int height) {
  TCairoEvenOddFill fill(width, height);
  for (auto _ : state) benchmark::DoNotOptimize(fill.Fill(records));
}

// The fills' input: count star-like closed contours of pointsPerContour
// points and the start again on a 1000 x 700 mm sheet, in a 50 x 40 grid.
inline std::vector<TVectorRecord> MakeStarContours(int count, int pointsPerContour) {
  std::vector<TVectorRecord> records;
  records.reserve(size_t(count) * (pointsPerContour + 1));
  for (int c = 0; c < count; ++c) {
    const double cx = 10 + 20 * (c % 50), cy = 9 + 17.5 * (c / 50);
    for (int i = 0; i <= pointsPerContour; ++i) {
      const int k = i % pointsPerContour;
      const double a = 2 * std::numbers::pi * k / pointsPerContour;
      const double r = 6 + 2.5 * std::sin(5 * a + c);
      records.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(cx + r * std::cos(a)),
                                      float(cy + r * std::sin(a)), 0.0f});
    }
  }
  return records;
}

}  // namespace benchsupport
