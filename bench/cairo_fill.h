// The anchor of the fill benchmarks: cairo's even-odd fill (no
// antialiasing) of a record file's polygons into an image of the given size,
// through the view's world-to-screen mapping, once per iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "model/vector_records.h"
#include "view/view_transform.h"

namespace benchsupport {

inline void RunCairoEvenOddFill(benchmark::State& state, const std::vector<TVectorRecord>& records, int width,
                                int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (auto _ : state) {
    for (const TVectorRecord& r : records) {
      int32_t sx, sy;
      WorldToScreenLong(r.x, r.y, sx, sy);
      if (r.type == kRecContourStart) cairo_move_to(cr, sx, sy);
      else cairo_line_to(cr, sx, sy);
    }
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace benchsupport
