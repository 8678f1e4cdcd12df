// Kerning of character pairs: the fixed pairs of the font header and the
// class pair table behind the glyph code.
//
// Values are signed tenths of a glyph unit (-127 .. 127); the text layout
// adds value / 10 x height x width factor after the left character.
// Character classes are fixed for every font: ! 1, comma 2, full stop 3,
// / 4, digits 5 .. 14, : 15, ; 16, = 17, ? 18, A-Z 19 .. 44, a-z 45 .. 70,
// and in code page 437 ü 71, ä 72, Ä 73, ö 74, Ö 75, Ü 76, ß 77; every other
// code is class 0 and never kerns. The class pair index is
// (class(left) - 1) x 80 + class(right).
#pragma once

#include <cstdint>
#include <string>

int GetCharacterClass(int ch);
// index becomes base + i for the first position i of classText holding
// character; unchanged when it is not there.
void FindPairCharInKerningClass(int32_t base, const std::string& classText, char character, int32_t& index);
// The fixed pair number (0 .. 91), or -1 for a pair without one.
int32_t GetKerningPairNumber(uint8_t left, uint8_t right);
int GetKerningValue(uint8_t left, uint8_t right);
int32_t GetKerningPairIndex(bool useClasses, uint8_t left, uint8_t right);
void SetSimplePairKerning(uint8_t left, uint8_t right, int value);
void SetKerningValue(uint8_t left, uint8_t right, int value);
void EnableClassKerning();
