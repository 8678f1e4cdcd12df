/*
 * Trims a string in place so that its first digit leads it.
 */
#include "text/digit_strings.h"

void StripLeadingNonDigits(std::string& s) {
  const size_t first = s.find_first_of("0123456789");
  if (first != std::string::npos) {
    s.erase(0, first);
  } else if (s.size() > 1) {
    s.erase(0, s.size() - 1);
  }
}
