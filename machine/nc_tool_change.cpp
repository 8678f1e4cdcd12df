// The words and blocks of the tool-change sequences that are more than a
// piece of a row: the tool measuring blocks, the approach after a sequence
// that moved in X/Y itself and the split of a Z word. The sequences are the
// rows of machine/nc_dialect_tool_change.cpp; the rapid move writes them
// (WriteToolChangeSequence, nc_blocks.h).
#include "machine/nc_tool_change.h"

std::vector<std::string> FormatToolMeasuringBlocks(uint8_t toolMeasuring, uint8_t zeroOffsetG59) {
  const char* g59 = zeroOffsetG59 == 1 ? "G59 P3" : ";G59 P3";
  if (toolMeasuring == 1) return {"G383", "G79", g59};
  if (toolMeasuring == 2) return {"G188", "G79", g59};
  return {};
}

std::string ApproachWordsAfterOwnMoves(const std::string& w, const std::string& x, const std::string& y, bool& moves) {
  std::string rest = w;
  moves = false;
  for (const std::string& word : {x, y}) {
    const bool whole = rest.size() == word.size() || (rest.size() > word.size() && rest[word.size()] == ' ');
    if (!word.empty() && rest.compare(0, word.size(), word) == 0 && whole) {
      rest.erase(0, word.size());
      moves = true;
    }
  }
  return moves ? x + y + rest : w;
}

std::string SplitOffZWord(const std::string& xyz, std::string& z) {
  const size_t zAt = xyz.rfind(" Z");
  z = xyz.substr(zAt);
  return xyz.substr(0, zAt);
}
