// Number texts of the machine drivers.
#pragma once

#include <string>

// The value rounded to a whole number, halves to the even neighbour, without
// decimals or blanks ("-0" never appears).
std::string WholeNumberText(double value);
// The value with d decimals (halves away from zero as printf does).
std::string FixedText(double value, int decimals);
// FixedText without trailing zeros or point: 12.5, 12, -3.25 ("-0" never
// appears; a value that is not a number is 0).
std::string TrimmedFixedText(double value, int decimals);
// Round of the program: to nearest, an exact half to the even neighbour.
double RoundToEven(double value);
