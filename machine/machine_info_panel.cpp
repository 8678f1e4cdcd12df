// The information panel of the machine menu.
#include "machine/machine_info_panel.h"

#include <algorithm>

#include "frame/messages.h"
#include "ui/common_dialogs.h"

namespace {

// Sums up a prepared job and the machine's tool settings as label and value pairs for one box. The
// element lists are walked once for the totals, then seven fixed rows are filled, with texts
// shortened and amounts formatted by the helpers. Rows without a valid value stay empty, and
// neither job nor record is changed.
constexpr size_t kValueTextMax = 8;
// Tool length method 1 on the sensor, 2 by hand, 3 from the tool places.
constexpr int16_t kToolLengthMethodTexts[] = {1579, 4832, 1581};

bool HasOwnPanel(uint8_t machineType) { return machineType == 4 || machineType == 8 || machineType == 9; }

// Leading blanks go first, so that they do not use up the 8 characters kept.
std::string ShortText(int16_t number) {
  std::string text = GetMessageText(number, -39);
  TrimLeadingBlanks(text);
  if (text.size() > kValueTextMax) text.resize(kValueTextMax);
  return text;
}

// Up to 3 decimals, trailing zeros and a trailing point dropped.
std::string InfoAmount(float value) { return FormatRealText(0, 3, value); }

}  // namespace

void ShowMachineInfoPanel(const TMachineRecord& machine, const TMachineJob& job) {
  if (HasOwnPanel(machine.machineType)) return;
  // Bounded by both lists, as they are indexed together; a negative count or an empty list gives
  // 0, and both totals then show 0.
  const int count = std::clamp<int>(job.ElementCount, 0, int(std::min(job.Elements.size(), job.ElementInfos.size())));
  float pathLength = 0.0f, deepest = 0.0f;
  for (int i = 0; i < count; ++i) {
    pathLength += job.Elements[size_t(i)].PathLength;
    const float depth = job.ElementInfos[size_t(i)].MaxDepth;  // a copy: the record is packed
    if (depth > deepest) deepest = depth;
  }
  std::string pairs[7][2];
  pairs[0][0] = GetMessageText(2468, -39);
  pairs[0][1] = std::to_string(machine.spindleTool);
  pairs[1][0] = GetMessageText(2466, -39);
  pairs[1][1] = std::to_string(job.ElementCount);
  pairs[2][0] = GetMessageText(2469, -39);
  pairs[2][1] = ShortText(machine.toolChangerCheck == 'J' ? 100 : 101);
  pairs[3][0] = GetMessageText(2470, -39);
  // Guards the table index: a method outside 1 to 3 leaves the value blank beside its label.
  if (machine.toolLengthMethod >= 1 && machine.toolLengthMethod <= 3)
    pairs[3][1] = ShortText(kToolLengthMethodTexts[machine.toolLengthMethod - 1]);
  if (job.ChangerCodeCount > 0) {
    pairs[4][0] = GetMessageText(2467, -39);
    pairs[4][1] = std::to_string(job.ChangerCodeCount);
  }
  pairs[5][0] = GetMessageText(2721, -39);
  pairs[5][1] = InfoAmount(pathLength);
  pairs[6][0] = GetMessageText(2722, -39);
  pairs[6][1] = InfoAmount(deepest);
  ShowInfoPairsBox(pairs);
}
