// Reading a real number from a piece of text that is not a string of its
// own (a run inside a line or a read buffer), without copying it.
#pragma once

#include <cstdint>
#include <string_view>

// As ParseRealValue (frame/system_services.h): code 0 valid, else the
// 1-based position of the first bad character, the value then 0.
float ParseRealValueText(std::string_view text, int16_t& code);
