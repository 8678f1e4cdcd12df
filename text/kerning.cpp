// Kerning of character pairs.
#include "text/kerning.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/font_file.h"

namespace {

// A pair's number is base + position + 1, so each base has to equal the previous base plus the
// length of the previous rights. 'F' has base 7 and three followers, numbers 8 to 10, so 'L' has
// base 10.
struct TFixedPairs {
  char left;
  int32_t base;
  const char* rights;
};
// The resulting numbers index FontHeader.simplePairs; inserting a row or a follower in the middle
// would shift the values of the pairs behind it.
constexpr TFixedPairs kFixedPairs[] = {
    {'A', -1, "'TVWYvwy"}, {'F', 7, ",.A"},   {'L', 10, "'TVWYy"},
    {'O', 16, "T"},        {'P', 17, ",.A"},  {'R', 20, "TVWY"},
    {'T', 24, ",-.:;AOacejorsuwy"},           {'V', 41, ",-.:;Aaejoruy"},
    {'W', 54, ",-.Aaejoruy"},                 {'Y', 65, ",-.:;Aaejopquv"},
    {'f', 79, "'"},        {'r', 80, "',-."}, {'v', 84, ",."},
    {'w', 86, ",."},       {'y', 88, ",."},   {'\'', 90, "s"},
};

constexpr int kClassColumns = 80;

// Without the clamp a value such as 200 would wrap to -56 in an int8_t; here it becomes 127.
int8_t ClampKerning(int value) { return static_cast<int8_t>(std::clamp(value, -127, 127)); }

bool ClassTableInUse() { return KerningTables && KerningTables->inUse == 1; }

// Both classes must be above 0: a left class of 0 gives an index below the table, and a right
// class of 0 falls on column 80 of the row before. 'A' (19) before 'V' (40) gives 18 x 80 + 40 =
// 1480.
int32_t ClassPairIndex(uint8_t left, uint8_t right) {
  return (GetCharacterClass(left) - 1) * kClassColumns + GetCharacterClass(right);
}

}  // namespace

void FindPairCharInKerningClass(int32_t base, const std::string& classText, char character, int32_t& index) {
  for (size_t i = 0; i < classText.size(); ++i) {
    if (classText[i] == character) {
      index = base + static_cast<int32_t>(i) + 1;
      return;
    }
  }
}

int GetCharacterClass(int ch) {
  switch (ch) {
    case '!': return 1;
    case ',': return 2;
    case '.': return 3;
    case '/': return 4;
    case ':': return 15;
    case ';': return 16;
    case '=': return 17;
    case '?': return 18;
    case 129: return 71;
    case 132: return 72;
    case 142: return 73;
    case 148: return 74;
    case 153: return 75;
    case 154: return 76;
    case 225: return 77;
    default: break;
  }
  if (ch >= '0' && ch <= '9') return 5 + (ch - '0');
  if (ch >= 'A' && ch <= 'Z') return 19 + (ch - 'A');
  if (ch >= 'a' && ch <= 'z') return 45 + (ch - 'a');
  return 0;
}

// For 'V' before 'A' the follower stands at position 5, so the number is 41 + 5 + 1 = 47.
int32_t GetKerningPairNumber(uint8_t left, uint8_t right) {
  int32_t number = -1;
  for (const TFixedPairs& p : kFixedPairs) {
    if (static_cast<uint8_t>(p.left) != left) continue;
    FindPairCharInKerningClass(p.base, p.rights, static_cast<char>(right), number);
    break;
  }
  return number;
}

// The class table replaces the fixed pairs and does not add to them: while it is in use, a pair
// without a class entry gets 0 even if it has a fixed number.
int GetKerningValue(uint8_t left, uint8_t right) {
  if (ClassTableInUse()) {
    if (GetCharacterClass(left) == 0 || GetCharacterClass(right) == 0) return 0;
    return KerningTables->pairs[ClassPairIndex(left, right)];
  }
  const int32_t number = GetKerningPairNumber(left, right);
  return number < 0 ? 0 : FontHeader.simplePairs[number];
}

int32_t GetKerningPairIndex(bool useClasses, uint8_t left, uint8_t right) {
  if (!useClasses) return GetKerningPairNumber(left, right);
  if (!KerningTables || GetCharacterClass(left) == 0 || GetCharacterClass(right) == 0) return -1;
  // strchr also finds the terminator when asked for code 0, hence the second test.
  if (std::strchr("!,./:;=?", left) != nullptr && left != 0) return -1;
  return ClassPairIndex(left, right);
}

void SetSimplePairKerning(uint8_t left, uint8_t right, int value) {
  const int32_t number = GetKerningPairNumber(left, right);
  if (number >= 0) FontHeader.simplePairs[number] = ClampKerning(value);
}

void SetKerningValue(uint8_t left, uint8_t right, int value) {
  if (ClassTableInUse()) {
    if (GetCharacterClass(left) > 0 && GetCharacterClass(right) > 0) {
      KerningTables->pairs[ClassPairIndex(left, right)] = ClampKerning(value);
    }
    return;
  }
  SetSimplePairKerning(left, right, value);
}

// Every call clears the pairs, also when the table is in use already, so class values have to be
// set afterwards.
void EnableClassKerning() {
  if (!KerningTables) return;
  KerningTables->inUse = 1;
  std::memset(KerningTables->pairs, 0, sizeof KerningTables->pairs);
}
