/*
 * Turns a step index into a length and paints a length as a partly filled bar. The two functions
 * share no state: the caller looks the step up first and passes it to the bar.
 */
#include "machine/jog_steps.h"

#include <algorithm>

#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {
constexpr float kJogSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f,
                               5.0f,  10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f};
constexpr float kLargestJogStep = 1000.0f;
constexpr int kFilledColour = 15;
constexpr int kEmptyColour = 260;
constexpr int kStepsTextColour = 274;
}  // namespace

float GetJogStepSize(uint8_t index) {
  if (index >= std::size(kJogSteps)) return kLargestJogStep;
  return kJogSteps[index];
}

void DrawJogStepBar(const TBox& box, float maximum, float step) {
  const int x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
  const int inner = x2 - x1 - 2;  // columns x1 + 1 .. x2 - 2
  // A height of 5 leaves exactly one row, y1 + 2; anything less would turn the rectangle inside
  // out.
  if (inner <= 0 || y2 - y1 < 5) return;
  int filled = 0;
  // With 73 inner columns, a maximum of 200 and a step of 50 this is 18.25, so 18 columns; a step
  // of 0.01 rounds to none.
  if (maximum > 0 && step > 0) filled = std::clamp(RoundNearest(double(inner) / maximum * step), 0, inner);
  // Rows y1 + 2 .. y2 - 3: the bar keeps two rows of the box free above and below.
  if (filled > 0) FillColorRect(x1 + 1, y1 + 2, x1 + filled, y2 - 3, GetColorRef(kFilledColour));
  if (filled < inner) FillColorRect(x1 + filled + 1, y1 + 2, x2 - 2, y2 - 3, GetColorRef(kEmptyColour));
  std::string text = FormatRealText(5, 2, step);
  // The padding to 5 characters would push the centred number off the middle.
  TrimLeadingBlanks(text);
  SetPenColor(kStepsTextColour);
  SetTextAlignment(1, 2);
  DrawScreenText((x1 + x2) / 2, (y1 + y2) / 2 - 4, text);
  SetTextAlignment(0, 2);
  SetRopCopy();
}
