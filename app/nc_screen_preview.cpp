// The NC writer's run on the screen.
#include "app/nc_screen_preview.h"

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "machine/nc_comment_lines.h"
#include "machine/nc_export_commands.h"
#include "machine/nc_preview.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// The Esc question ("Vorgang abbrechen?").
constexpr int16_t kMsgNcScreenStopQuestion = 29;

// The path's pen, set at the start of a run and again after a sister tool mark has changed it.
void NcScreenPen() { SetDrawColorAndMode(13, 13); }

// The sister tool's mark stays two seconds; a turned job is shown a second
// before the picture returns to the job as it lies.
void NcScreenRunEnded(bool sisterToolUsed, const std::string& turnedJob) {
  if (sisterToolUsed) DelayMs(2000);
  if (turnedJob.empty()) return;
  // The sister tool's two seconds already cover this wait: a turned job stays two seconds with a
  // mark, one without.
  if (!sisterToolUsed) DelayMs(1000);
  RedrawFileView(turnedJob, 1);
}

}  // namespace

// Fills the callbacks and keeps no state of its own: the lambdas capture nothing, and pen and
// position belong to the window, so a callback that draws a mark must put back what the next
// LineTo relies on.
TNcPreview NcScreenPreview() {
  TNcPreview p;
  p.Begin = NcScreenPen;
  p.MoveTo = MoveToWorldPoint;
  p.LineTo = LineToWorldPoint;
  p.ArcEnd = [](float x, float y) {
    DrawSquareMark(1, x, y);
    // Back to the arc's end, so that the next line starts there and not where the mark's drawing
    // stopped.
    MoveToWorldPoint(x, y);
  };
  p.SisterTool = [](float x, float y, int32_t station) {
    DrawPlainCellButton(1, 1, GetMessageText(kMsgNcToolLifeReached, -39) + FormatIntegerText(static_cast<int16_t>(station), 4),
                        12, 261);
    SetDrawColorAndMode(13, 14);
    DrawPointMarker(6, x, y);
    // Without these two calls the path would go on in the mark's colour 14.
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
    // A second number of 0 means a one-line question; the local answer is dropped and only the
    // return value counts.
    if (second != 0) return AskYesNoTwoLines(GetMessageText(first, 39), GetMessageText(second, 39), answer);
    return AskYesNoMessage(first, answer);
  };
  p.ProgramNotes = EditProgramCommentLines;
  p.TurnedJobBegins = [](bool fitted, const TExtentsPair& extent) {
    ClearGraphicWindow();
    // Unfitted, the turned job is drawn in the view as it stands.
    if (fitted) FitViewToExtent(extent);
    SetDrawColorAndMode(13, 274);
  };
  p.TurnedJobPen = [](int16_t colour) { SetDrawColorAndMode(13, colour); };
  p.RunStarts = EraseMouseCursor;
  p.JobCheck = [](int16_t message) { ShowMessageNumber(message); };
  p.ToolChanger = AskToolChangerBits;
  p.SaveFailed = ShowWholeFileSaveFailure;
  p.RunEnded = NcScreenRunEnded;
  return p;
}
