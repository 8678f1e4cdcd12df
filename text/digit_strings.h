// Small helpers on strings of digits.
#pragma once

#include <string>

// Removes the characters before the first digit, in place; a string without
// a digit keeps only its last character ("AC1009" -> "1009").
void StripLeadingNonDigits(std::string& s);
