/*
 * Turns numbers into text for the machine drivers, writing infinite or undefined values as zero.
 */
#include "machine/machine_numbers.h"

#include <cmath>
#include <cstdio>

#include "frame/decimal_text.h"

// Follows the current rounding mode, by default ties to even: 2.5 gives 2, 3.5 gives 4.
double RoundToEven(double value) { return std::nearbyint(value); }

std::string WholeNumberText(double value) {
  if (!std::isfinite(value)) return "0";
  double whole = RoundToEven(value);
  // Rounding -0.3 gives -0.0, which compares equal to 0.0.
  if (whole == 0.0) whole = 0.0;  // no "-0"
  char text[48];
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string TrimmedFixedText(double value, int decimals) {
  return TrimmedDecimalText(std::isfinite(value) ? value : 0.0, decimals);
}
