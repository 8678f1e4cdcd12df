#include "app/plate_jobs.h"

#include <vector>

#include "app/program_start.h"
#include "cad/layout_limits_dialog.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "paths/direct_milling.h"
#include "paths/tool_table.h"
#include "ui/info_window.h"
#include "text/text_sign_entries.h"

namespace {

// 0 and 3: the user kept the work (or cancelled); the job does not start.
bool PlateJobWorkCleared(int answer) { return answer != 0 && answer != 3; }

}  // namespace

void RunTextPlateJob(int mode) {
  if (!PlateJobWorkCleared(ConfirmClearWork(0, 0))) return;
  ShowLayoutLimitsDialog();
  RunTextEditorWithMenuRestore();
  std::vector<TToolRecord> tools(kToolCount);
  GetParamBlock(kToolTableBlock, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  int16_t index = CurrentLayer;
  const bool confirmed = ShowToolListDialog(GetMessageText(540, -39), tools.data(), index, kToolCount - 1, 0);
  if (!confirmed) return;
  PutParamBlock(kToolTableBlock, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  UpdateWindowTitle(7020);
  SetPathOutputMode(uint8_t(mode));
  RunDirectMilling(7);
}

void RunSerialPlateJob() {
  // A kept drawing ends the job here as it ends the text plate job: the
  // plates would otherwise be generated over the user's drawing. Clearing
  // opens the layout limits itself (option 1): once is enough.
  if (!PlateJobWorkCleared(ConfirmClearWork(0, 1))) return;
  CommandWord = 1381;
  DispatchTextSignCommand();
  SelectTool(CurrentLayer, 0);
  RunDirectMilling(7);
}
