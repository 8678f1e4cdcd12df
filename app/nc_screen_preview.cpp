// The NC writer's run on the screen.
#include "app/nc_screen_preview.h"

#include "frame/messages.h"
#include "frame/window_draw.h"
#include "machine/nc_feed_moves.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// The Esc question ("Vorgang abbrechen?").
constexpr int16_t kMsgNcScreenStopQuestion = 29;

void NcScreenPen() { SetDrawColorAndMode(13, 13); }

}  // namespace

TNcPreview NcScreenPreview() {
  TNcPreview p;
  p.Begin = NcScreenPen;
  p.MoveTo = MoveToWorldPoint;
  p.LineTo = LineToWorldPoint;
  p.ArcEnd = [](float x, float y) {
    DrawSquareMark(1, x, y);
    MoveToWorldPoint(x, y);
  };
  p.SisterTool = [](float x, float y, int32_t station) {
    DrawPlainCellButton(1, 1, GetMessageText(kMsgNcToolLifeReached, -39) + FormatIntegerText(static_cast<int16_t>(station), 4),
                        12, 261);
    SetDrawColorAndMode(13, 14);
    DrawPointMarker(6, x, y);
    NcScreenPen();
    MoveToWorldPoint(x, y);
  };
  p.Notice = ShowTitledMessage;
  p.StopAsked = [] {
    ShowErrorText(GetMessageText(kMsgNcScreenStopQuestion, -39));
    return AskYesNoKey() == 1;
  };
  p.Question = [](int16_t first, int16_t second) {
    uint8_t answer = 0;
    if (second != 0) return AskYesNoTwoLines(GetMessageText(first, 39), GetMessageText(second, 39), answer);
    return AskYesNoMessage(first, answer);
  };
  return p;
}
