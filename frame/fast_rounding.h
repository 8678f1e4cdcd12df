// Rounding to the nearest whole number, halves to the even neighbour, as
// std::nearbyint gives it in the default rounding mode (the program never
// changes the mode), without the library call: the inner loops of the
// relief generators round several values per cell.
#pragma once

#include <cmath>

// The library's own rounding, halves to the even neighbour (the sign of a
// zero kept), for the places that need no speed: one shared definition, so
// that no two files' helpers of one name meet in a unity batch.
inline double NearestEvenWhole(double v) { return std::nearbyint(v); }

// Adding and taking off 2^52 with the sign of v leaves v rounded to a whole
// number: below 2^52 a double holds no fraction beside it. Values of 2^52
// and more, infinities and NaN are whole (or no number) already.
inline double FastNearbyInt(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return v;
  const double magic = std::copysign(4503599627370496.0, v);
  return (v + magic) - magic;
}
