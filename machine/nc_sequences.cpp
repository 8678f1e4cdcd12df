// Expanding dialect sequences held as text.
#include "machine/nc_sequences.h"

#include <stdexcept>
#include <utility>

namespace {

std::string PieceText(std::string_view name, std::initializer_list<TNcPiece> pieces, TNcSequenceCalls& calls) {
  // The caller's list wins over a common piece of the same name, and only the matching Text runs,
  // so the side effects of the other pieces in the list do not happen.
  for (const TNcPiece& p : pieces)
    if (p.Name == name) return p.Text();
  return calls.CommonPiece(name);
}

bool ConditionHolds(std::string_view name, std::initializer_list<TNcCondition> conditions,
                    TNcSequenceCalls& calls) {
  for (const TNcCondition& c : conditions)
    if (c.Name == name) return c.Holds();
  return calls.CommonCondition(name);
}

void ExpandSequenceBlock(std::string_view block, std::initializer_list<TNcPiece> pieces,
                         std::initializer_list<TNcCondition> conditions, TNcSequenceCalls& calls) {
  if (!block.empty() && block.front() == '?') {
    const size_t colon = block.find(':');
    if (colon == std::string_view::npos)
      throw std::logic_error("NC sequence: condition without ':' in \"" + std::string(block) + "\"");
    std::string_view name = block.substr(1, colon - 1);
    const bool negated = !name.empty() && name.front() == '!';
    if (negated) name.remove_prefix(1);
    // For ?!w: with an empty w, ConditionHolds gives false while negated is true; they differ, so
    // the block goes on. Leaving here also skips the block's pieces and with them their side
    // effects.
    if (ConditionHolds(name, conditions, calls) == negated) return;
    block.remove_prefix(colon + 1);
  }
  const bool raw = !block.empty() && block.front() == '~';
  const bool bare = !block.empty() && block.front() == '^';
  if (raw || bare) block.remove_prefix(1);
  std::string text;
  while (!block.empty()) {
    const size_t open = block.find('{');
    text += block.substr(0, open);
    if (open == std::string_view::npos) break;
    const size_t close = block.find('}', open);
    if (close == std::string_view::npos)
      throw std::logic_error("NC sequence: unclosed piece in \"" + std::string(block) + "\"");
    // The text of a piece is appended without being searched again, so a brace it returns, as
    // {ptp} does, goes out as a plain character.
    text += PieceText(block.substr(open + 1, close - open - 1), pieces, calls);
    block.remove_prefix(close + 1);
  }
  // A block made only of actions arrives here with empty text and is still handed over; dropping
  // it is left to the caller.
  calls.Block(raw ? kNcSequenceRaw : bare ? kNcSequenceBare : kNcSequenceNumbered, text);
}

}  // namespace

TNcPiece NcAction(std::string_view name, std::function<void()> act) {
  return {name, [act = std::move(act)] {
            act();
            return std::string();
          }};
}

void ExpandNcSequence(std::string_view sequence, std::initializer_list<TNcPiece> pieces,
                      std::initializer_list<TNcCondition> conditions, TNcSequenceCalls& calls) {
  while (true) {
    const size_t bar = sequence.find('|');
    // Without a bar, substr takes the whole rest as the last block, so a closing bar adds one
    // more, empty block.
    ExpandSequenceBlock(sequence.substr(0, bar), pieces, conditions, calls);
    if (bar == std::string_view::npos) return;
    sequence.remove_prefix(bar + 1);
  }
}
