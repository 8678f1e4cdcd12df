// Z correction of the current relief: top or bottom at 0, a picked cell at
// a typed height, the lowest level filled.
#include "relief/editing/relief_z_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

namespace {

// Message numbers of the menu, the form and the failure notice. ZCorrReadHeader and a failed fill
// both show number 28.
constexpr int16_t kMsgZCorrHelp = 2332, kMsgZCorrTitle = 2333, kMsgZCorrTop = 2334, kMsgZCorrBottom = 2335,
                  kMsgZCorrShift = 8620, kMsgZCorrMove = 777, kMsgZCorrHeight = 2911, kMsgZCorrHeightTitle = 2912,
                  kMsgZCorrUnreadable = 28;
constexpr float kZCorrHeightLimit = 9999.0f;

// Copies the current relief's header into h. On failure the message is already shown and h is left
// as it was, so a caller only has to return without writing anything.
bool ZCorrReadHeader(TReliefHeader& h) {
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, false)) {
    ShowMessageNumber(kMsgZCorrUnreadable);
    return false;
  }
  h = f.h;
  return true;
}

}  // namespace

float ReliefZOriginForEdge(const TReliefHeader& h, bool top) {
  // A cell's height is cell * zUnit + originZ, so the origin must cancel the height of the edge
  // cell. With highestCell 2000 and zUnit 0.01 the origin becomes -20.
  return float(-double(top ? h.highestCell : h.lowestCell) * double(h.zUnit));
}

float ReliefZOriginForShift(const TReliefHeader& h, double now, double wanted) {
  // now already contains the old origin, so only the difference is added to it. With origin -20,
  // now -5 and wanted 0 the new origin is -15, and every other cell moves up by the same 5.
  return float(wanted + double(h.originZ) - now);
}

bool FillLowestReliefLevel(const std::string& name) {
  TReliefCellFile f;
  if (!f.Open(name, true) || !f.Complete()) return false;
  const int32_t n = f.h.cellsPerRow;
  std::vector<int16_t> row(static_cast<size_t>(n));
  TLowestLevelFill fill;
  // The start values lie at opposite ends of the range, so the first cell read replaces both.
  fill.lowest = INT16_MAX;
  fill.highest = INT16_MIN;
  for (int32_t r = 0; r < f.h.rows; ++r) {
    if (!f.ReadRow(r, row.data())) return false;
    for (int16_t v : row) {
      fill.lowest = std::min(fill.lowest, v);
      fill.highest = std::max(fill.highest, v);
    }
  }
  // The search for the next value needs the final minimum, hence a pass of its own. A relief with
  // one single value leaves hasNext false.
  for (int32_t r = 0; r < f.h.rows; ++r) {
    if (!f.ReadRow(r, row.data())) return false;
    for (int16_t v : row)
      if (v > fill.lowest && (!fill.hasNext || v < fill.next)) {
        fill.next = v;
        fill.hasNext = true;
      }
  }
  int16_t lowest = fill.lowest;
  // Levels 0 and 5 turn every 0 into 5. Levels 0 and 1 have no gap between them, so no row is
  // rewritten.
  if (fill.Fills()) {
    for (int32_t r = 0; r < f.h.rows; ++r) {
      if (!f.ReadRow(r, row.data())) return false;
      for (int16_t& v : row) v = std::max(v, fill.next);
      if (!f.WriteRow(r, row.data())) return false;
    }
    lowest = fill.next;
  }
  // The header is written last and also when no cell was changed, so its range then matches the
  // values just read.
  SetReliefCellRange(f.h, lowest, fill.highest);
  return f.WriteHeader();
}

void SetReliefZOriginToEdge(bool top) {
  TReliefHeader h{};
  if (!ZCorrReadHeader(h)) return;
  h.originZ = ReliefZOriginForEdge(h, top);
  BackupAndWriteReliefHeader(h);
}

void ShiftReliefZToPickedHeight() {
  int32_t value = 0, colour = 0;
  const bool picked = PickReliefCell(value, colour, true);
  if (picked) {
    TReliefHeader h{};
    if (ZCorrReadHeader(h)) {
      // Uses the same height formula as ReliefZOriginForEdge, with the origin the header holds at
      // this moment.
      const float now = float(double(value) * double(h.zUnit) + double(h.originZ));
      TInputField fields[kInputFieldEntries];
      SetMessageField(fields[0], kMsgZCorrHeight, 'S', now, -kZCorrHeightLimit, kZCorrHeightLimit, 8, 3, "", 0, 0);
      const std::string title = GetMessageLine(kMsgZCorrHeightTitle) + FormatRealText(8, 3, now);
      const uint8_t code = RunInputFormWithPicture(title, fields, 1, 0, 0, "");
      // Code 3 or an unchanged height skips the write, and with it the backup copy.
      if (code != 3 && fields[0].value != now) {
        h.originZ = ReliefZOriginForShift(h, now, fields[0].value);
        BackupAndWriteReliefHeader(h);
      }
    }
  }
  // Runs on every path, also when no cell was picked or the header could not be read.
  ResetDrawingArea();
}

void ShowReliefZCorrectionMenu() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  static constexpr TPopupEntry kZCorrEntries[] = {
      {kMsgZCorrTop, "GrenzeOben"}, {kMsgZCorrBottom, "GrenzeUnten"}, {kMsgZCorrShift, "VerschiebeZ"}};
  const std::string help[kPopupHelpLines] = {GetMessageLine(kMsgZCorrHelp), GetMessageLine(kMsgZCorrMove) + "."};
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageLine(kMsgZCorrTitle);
  list.helpLines = help;
  SetPopupEntries(list, kZCorrEntries);
  // The fourth entry has a literal caption instead of a message number, so it is set by hand
  // behind the three of the table.
  list.captions[3] = "Relief Korr Z";
  list.names[3] = "VerschiebeZ";
  list.result = 1;
  ShowPopupMenu(list);
  switch (list.result) {
    case 1:
    case 2:
      ShowReliefZReferenceNotice();
      SetReliefZOriginToEdge(list.result == 1);
      break;
    case 3:
      ShowReliefZReferenceNotice();
      ShiftReliefZToPickedHeight();
      break;
    case 4:
      // The fill changes cells and not the origin, so it runs without the reference notice the
      // other entries show first.
      if (!FillLowestReliefLevel(CurrentReliefName)) ShowMessageNumber(kMsgZCorrUnreadable);
      break;
    default: break;
  }
}
