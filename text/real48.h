// The 6-byte reals of the font header.
#pragma once

#include <cstdint>

double Real48ToDouble(const uint8_t (&bytes)[6]);
// Values beyond the format's range are stored as its largest magnitude, a
// value too small for it (and NaN) as 0.
void DoubleToReal48(double value, uint8_t (&bytes)[6]);
