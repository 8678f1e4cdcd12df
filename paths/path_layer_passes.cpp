// The pass table of the path layers; see path_layer_passes.h.
//
// Sections: the table - one layer - the dialog - the command.
#include "paths/path_layer_passes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/cutting_depth.h"
#include "paths/path_record_writer.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace {

// Cuts the tool paths of the path layers in several depth passes, steered by a table with one row
// per layer. The table is loaded from a parameter block and completed with the tool found in each
// layer file's header, can be edited in a cell dialog, and is stored before cutting starts. Each
// layer that needs it is then rewritten into a file beside the original, which takes the
// original's place only when complete. A mark in the header records that a layer has been cut, and
// loading refuses the table as soon as it meets a layer with that mark, so passes are not cut into
// passes.
constexpr int kMarkRecord = 9;       // the type-155 record of the header
constexpr int kFirstToolRecord = 4;  // the type-150 record
constexpr float kLeastAngle = 5.0f, kMostAngle = 90.0f;
constexpr float kMostMirror = 10000.0f;

// Messages of the dialog.
constexpr int16_t kMsgTitle = 742, kMsgMirror = 1879;
constexpr int16_t kMsgDivisionTitle = 1732, kMsgDivisionLinear = 1733, kMsgDivisionVolume = 1734;

const char* const kRowPictures[kPathLayerRows] = {"WerkzeugF0", "WerkzeugF0", "WerkzeugF1", "WerkzeugF2",
                                                  "WerkzeugF2", "WerkzeugF3", "WerkzeugF4", "WerkzeugF5",
                                                  "WerkzeugF5", "WerkzeugF6", "AbraeumVerf"};

std::vector<TVectorRecord> FirstRecords(const std::string& name, int64_t count) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, count, records);
  return records;
}

}  // namespace

// --- the table ----------------------------------------------------------------------------

bool LoadPathLayerPassTable(TPassTable& table) {
  TPathLayerPassTable stored;
  GetParamBlock(kPassTableBlock, &stored, sizeof stored);
  table = TPassTable{};
  // Packed fields are copied out before they are compared.
  const float mirror = stored.mirrorDepth;
  // A stored value that is NaN or infinite becomes 0, which means no mirror depth. Finite values
  // are pulled into 0 to 10000.
  table.mirrorDepth = std::isfinite(mirror) ? std::clamp(mirror, 0.0f, kMostMirror) : 0.0f;
  for (int i = 0; i < kPathLayerRows; ++i) {
    TPassTableRow& row = table.rows[i];
    const int16_t passes = stored.passes[i];
    // A stored 0 becomes 1 pass, so later code can rely on at least one.
    row.passes = std::clamp<int16_t>(passes, 1, kMostTablePasses);
    row.division = stored.division[i] == kPassByVolume ? kPassByVolume : kPassLinear;
    const float angle = stored.plungeAngle[i];
    // Unlike the other numbers, an angle out of range is not moved to the nearest limit: 3 becomes
    // 90, not 5. At 90 the angle gives no reason of its own to cut the layer.
    row.plungeAngle = std::isfinite(angle) && angle >= kLeastAngle && angle <= kMostAngle ? angle : kMostAngle;
    // Rows without a usable file keep these defaults and present stays false, which locks their
    // cells in the dialog and leaves them out of the cutting.
    SetToolRecordDefaults(row.tool, 0);
    const std::string name = BuildWLayerFileName(i);
    if (CountVectorRecordsQuiet(name) <= kPathLayerHeaderRecords) continue;
    const std::vector<TVectorRecord> head = FirstRecords(name, kPathLayerHeaderRecords);
    if (head.size() < size_t(kPathLayerHeaderRecords) || head[kFirstToolRecord].type != kRecTool1) continue;
    row.present = true;
    // The tool data is spread over these header records. Records 8 and 9 are not read into the
    // tool; 9 carries the mark tested next.
    for (int k : {4, 5, 6, 7, 10, 11}) ReadToolHeaderRecord(head[size_t(k)], row.tool);
    // CutPathLayerInPasses sets y to 1 here. One marked layer rejects the whole table, and the
    // rows behind it are then not filled, so the caller must not use the table after false.
    if (head[kMarkRecord].type == kRecTool6 && head[kMarkRecord].y > 0) {
      ShowTitledMessage(GetMessageLine(kMsgPassesAlready));
      return false;
    }
  }
  return true;
}

void StorePathLayerPassTable(const TPassTable& table) {
  TPathLayerPassTable stored;
  // Read before writing so that whatever the block holds beyond the fields set below is written
  // back unchanged.
  GetParamBlock(kPassTableBlock, &stored, sizeof stored);
  for (int i = 0; i < kPathLayerRows; ++i) {
    stored.passes[i] = table.rows[i].passes;
    stored.division[i] = table.rows[i].division;
    stored.plungeAngle[i] = table.rows[i].plungeAngle;
  }
  stored.mirrorDepth = table.mirrorDepth;
  PutParamBlock(kPassTableBlock, &stored, sizeof stored);
}

// --- one layer ------------------------------------------------------------------------------

void CutPathLayerInPasses(const std::string& layerFile, int32_t passes, TPassDivision division, uint8_t& aborted,
                          const TToolRecord& tool, double mirrorDepth, double plungeAngle) {
  // Stays 0 on the failures that return early, so the caller goes on with the next layer. Only a
  // run of the depth passes can set it.
  aborted = 0;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(layerFile, -1, records)) return;
  // The size is tested first, as the mark record may only be accessed in a file of at least 10
  // records.
  if (records.size() <= size_t(kMarkRecord) || records[kMarkRecord].type != kRecTool6) {
    ShowErrorText(GetMessageLine(kMsgNoPassHeader) + " " + layerFile);
    return;
  }
  // Set in memory only. The mark reaches the layer when the finished file replaces it, so a failed
  // run leaves the layer unmarked.
  records[kMarkRecord].y = 1.0f;
  // Depths grow with z. With a tool depth of 5 and a point at z 8 the passes are laid out for 8;
  // points above 5 do not lower it.
  double deepest = tool.plungeDepth;
  for (size_t i = kPathLayerHeaderRecords; i < records.size(); ++i)
    if (IsContourPointType(records[i].type) && records[i].z > deepest) deepest = records[i].z;
  const bool closed = records.size() > size_t(kPathLayerHeaderRecords) && records.back().type == kRecPathEnd;
  // The minimum keeps the iterator valid for files of 10 or 11 records, which pass the mark test
  // but are shorter than the header. Their path is empty.
  const std::vector<TVectorRecord> path(records.begin() + std::min<size_t>(kPathLayerHeaderRecords, records.size()),
                                        records.end());

  // "WLayer3.TMP" becomes "WLayer3.$$$" in the same place.
  const std::string beside = layerFile.substr(0, layerFile.rfind('.')) + ".$$$";
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, beside, false, -1, false, kPassWriterBlock)) return;
  // The header goes in first and unchanged but for the mark, so the new file keeps the layout that
  // loading expects.
  for (int i = 0; i < kPathLayerHeaderRecords && i < int(records.size()); ++i) PutPathRecord(out, records[size_t(i)]);
  const bool cut = RunDepthPassesOnRecords(path, out, std::max(1, passes), division, 0, deepest, mirrorDepth, 0,
                                           plungeAngle, tool, aborted);
  if (closed) PutPathRecord(out, records.back());
  // Closed before the outcome is judged, so that the file is no longer open when it is deleted or
  // moved, and because closing can itself report a failure.
  const bool whole = ClosePathRecordWriter(out);
  if (aborted != 0 || !cut || !whole) {
    plat::DeleteFileByName(beside);
    return;
  }
  // The number of records has changed with the passes, so the counts are renewed before the file
  // becomes the layer.
  RecountPathBlocks(beside);
  if (plat::ReplaceFileByName(beside, layerFile, false) != 0) plat::DeleteFileByName(beside);
}

// --- the dialog ------------------------------------------------------------------------------

namespace {

constexpr int kDialogWidth = 424;
constexpr int kDialogLines = 17;
constexpr int kMirrorRow = 12;  // rows 1-11 the layers, 12 the mirror depth
// Cell columns from the frame's left cell.
constexpr int kPassesColumn = 4, kDivisionColumn = 14, kAngleColumn = 18, kFirstRowLine = 3;

// State of the open dialog. Rows count from 1, so row r shows table row r - 1, and toolRow is the
// row whose tool picture is on screen, -1 for none.
struct TPassDialog {
  TPassTable* table;
  TPopupFrame frame{};
  TBox ok{}, cancel{}, picture{};
  int row = 1, column = 1;
  int toolRow = -1;
};

int BaseColumn(const TPassDialog& d) { return d.frame.left / 8; }
int CellRow(const TPassDialog& d, int row) { return d.frame.top / 16 + kFirstRowLine + row - 1; }

bool EditsLayerCells(const TPassDialog& d, int row) {
  // Row 1 counts as editable even without a file. The range test comes before the access, since
  // row 12 has no table entry.
  return row == 1 || (row >= 2 && row <= kPathLayerRows && d.table->rows[row - 1].present);
}

void DrawToolOfRow(TPassDialog& d) {
  // Called on each turn of the dialog loop; the picture is painted again only when the row has
  // changed.
  if (d.toolRow == d.row) return;
  d.toolRow = d.row;
  if (d.row <= kPathLayerRows && d.table->rows[d.row - 1].present)
    DrawToolPicture(d.picture.x1, d.picture.y1, d.picture.x2, d.picture.y2, 0, d.table->rows[d.row - 1].tool);
  else
    DrawGreyEtchedBox(d.picture.x1, d.picture.y1, d.picture.x2, d.picture.y2);
}

void DrawRowValues(TPassDialog& d, int row) {
  const int base = BaseColumn(d), line = CellRow(d, row);
  if (row == kMirrorRow) {
    char text[16];
    std::snprintf(text, sizeof text, "%8.3f", double(d.table->mirrorDepth));
    WriteCellText(base + kAngleColumn, line, text, false, 274, 274);
    return;
  }
  const TPassTableRow& r = d.table->rows[row - 1];
  if (!r.present) {
    WriteCellText(base + kPassesColumn, line, "        ", true, 7, 7);
    WriteCellText(base + kDivisionColumn, line, " ", true, 7, 7);
    WriteCellText(base + kAngleColumn, line, "        ", true, 7, 7);
    return;
  }
  char angle[16];
  std::snprintf(angle, sizeof angle, "%8.3f", double(r.plungeAngle));
  WriteCellText(base + kPassesColumn, line, FormatCellNumber(r.passes), false, 274, 274);
  WriteCellText(base + kDivisionColumn, line, std::string(1, r.division), false, 274, 274);
  WriteCellText(base + kAngleColumn, line, angle, false, 274, 274);
}

void DrawPassDialog(TPassDialog& d) {
  if (CursorShown) EraseMouseCursor();
  const TPopupFrame& f = d.frame;
  DrawShadedDialogPanel(f.left, f.top, f.right, "", f.bottom);
  DrawTitleBar(f.left + 4, f.top + 4, f.right - 52, GetMessageLine(kMsgTitle), 1, f.top + 25);
  PlaceCancelButton(f.right - 26, f.top + 4, d.cancel);
  PlaceOkButton(f.right - 48, f.top + 4, d.ok);
  const int base = BaseColumn(d), head = CellRow(d, 1) - 1;
  DrawNamedPicture("SpanTiefen", (base + kPassesColumn + 6) * 8, head * 16, 16, 16, 0);
  DrawNamedPicture("SpanAufteil", (base + kDivisionColumn) * 8, head * 16, 16, 16, 0);
  DrawNamedPicture("SpanEintWi", (base + kAngleColumn + 6) * 8, head * 16, 16, 16, 0);
  for (int row = 1; row <= kMirrorRow; ++row) {
    const int line = CellRow(d, row);
    DrawNamedPicture(row == kMirrorRow ? "Spiegeltiefe" : kRowPictures[row - 1], (base + 1) * 8, line * 16, 16, 16, 0);
    if (row == kMirrorRow) WriteCellText(base + 3, line, GetMessageText(kMsgMirror, -14), false, 274, 274);
    DrawRowValues(d, row);
  }
  // Repainting the panel wiped the tool picture, so the remembered row is dropped to force it to
  // be drawn.
  d.toolRow = -1;
  DrawToolOfRow(d);
  SetRopCopy();
  ShowArrowCursor();
}

void EditCurrentCell(TPassDialog& d, uint8_t& exitCode) {
  const int base = BaseColumn(d), line = CellRow(d, d.row);
  // Reached for the mirror row and for rows whose layer is absent. In both cases the mirror depth
  // is the field being edited.
  if (!EditsLayerCells(d, d.row)) {
    EditRealFieldThreeDecimals(d.table->mirrorDepth, base + kAngleColumn, CellRow(d, kMirrorRow), kMostMirror, 0.0f,
                               exitCode);
    return;
  }
  TPassTableRow& r = d.table->rows[d.row - 1];
  switch (d.column) {
    case 1: EditIntegerField(r.passes, kMostTablePasses, 1, 8, base + kPassesColumn, line, exitCode); break;
    case 2:
      EditCharFromSetField(r.division, "VL", base + kDivisionColumn, line, exitCode);
      // Code 9 opens the choice popup. It is cleared afterwards so the dialog loop stays on this
      // cell.
      if (exitCode == 9) {
        ChoosePassDivision(r.division);
        exitCode = 0;
      }
      break;
    default:
      EditRealFieldThreeDecimals(r.plungeAngle, base + kAngleColumn, line, kMostAngle, kLeastAngle, exitCode);
      break;
  }
  DrawRowValues(d, d.row);
}

// Moves through the cells row by row: forward from row 2, column 3 leads to row 3, column 1, and
// back again. It stops at the first cell and at column 3 of the last row. Rows of absent layers
// are not skipped.
void Step(TPassDialog& d, int direction) {
  if (direction > 0) {
    if (d.column < 3) ++d.column;
    else if (d.row < kMirrorRow) d.row++, d.column = 1;
  } else {
    if (d.column > 1) --d.column;
    else if (d.row > 1) d.row--, d.column = 3;
  }
}

// A left click: a button, or a cell that becomes current. 0 goes on, 3
// cancels, 8 confirms.
int HandleClick(TPassDialog& d) {
  int result = 0;
  if (IsMouseInBox(d.ok)) {
    result = 8;
  } else if (IsMouseInBox(d.cancel)) {
    result = 3;
  } else {
    const int row = MouseY / 16 - CellRow(d, 1) + 1, column = MouseX / 8 - BaseColumn(d);
    if (row >= 1 && row <= kMirrorRow) {
      d.row = row;
      if (column >= kAngleColumn) d.column = 3;
      else if (column >= kDivisionColumn) d.column = 2;
      else d.column = 1;
    }
  }
  // Waits here so that a button still held down is not taken as another click on the next turn.
  WaitForMouseRelease();
  return result;
}

}  // namespace

void ChoosePassDivision(char& division) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageLine(kMsgDivisionTitle);
  list.captions[0] = GetMessageText(kMsgDivisionLinear, -30);
  list.names[0] = "SpanVLinear";
  list.captions[1] = GetMessageText(kMsgDivisionVolume, -30);
  list.names[1] = "SpanVVolum";
  ShowPopupMenu(list);
  // Any other result, such as a cancelled popup, leaves the division as it was.
  if (list.result == 1) division = kPassLinear;
  if (list.result == 2) division = kPassByVolume;
}

bool EditPathLayerPassTable(TPassTable& table) {
  // The dialog works on this copy. The caller's table changes only on confirmation, so cancelling
  // needs no undoing.
  TPassTable edited = table;
  TPassDialog d{&edited};
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  // Rounded down to whole cells, since the cell positions are found by dividing the frame's corner
  // by 8 and 16. A left edge of 293 becomes 288, and the maximum keeps the frame from starting at
  // a negative position.
  d.frame.left = int16_t(std::max(0, cx - kDialogWidth / 2) / 8 * 8);
  d.frame.top = int16_t(std::max(0, cy - kDialogLines * 8) / 16 * 16);
  d.frame.right = int16_t(d.frame.left + kDialogWidth);
  d.frame.bottom = int16_t(d.frame.top + kDialogLines * 16);
  d.frame.lines = int16_t(kDialogLines + 1);
  d.frame.grid = 1;
  d.picture = TBox{1, int16_t(d.frame.left + (kAngleColumn + 10) * 8), int16_t(d.frame.top + 48),
                   int16_t(d.frame.right - 8), int16_t(d.frame.bottom - 8)};
  OpenPopupFrame(d.frame);
  DrawPassDialog(d);
  int result = 0;
  while (result == 0) {
    uint8_t exitCode = 0;
    EditCurrentCell(d, exitCode);
    // Tested before the redraw request, which would otherwise repaint the dialog and start another
    // turn.
    if (CloseRequested) {
      result = 3;
      break;
    }
    if (RedrawRequested()) {
      DrawPassDialog(d);
      continue;
    }
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    // Mouse buttons take precedence over the field's exit code: 2 is handled as a click, 4
    // cancels.
    if (MouseButtonState & 2) {
      result = HandleClick(d);
    } else if (MouseButtonState & 4) {
      result = 3;
      WaitForMouseRelease();
    } else {
      switch (exitCode) {
        case 2:
        case 5: Step(d, 1); break;
        case 4: Step(d, -1); break;
        // Codes 6 and 7 below change the row but keep the column, unlike the steps through the
        // cells above.
        case 6: d.row = std::min(d.row + 1, kMirrorRow); break;
        case 7: d.row = std::max(d.row - 1, 1); break;
        case 3: result = 3; break;
        case 8: result = 8; break;
        default: break;
      }
    }
    DrawToolOfRow(d);
  }
  ClosePopupFrame(d.frame);
  if (result != 8) return false;
  table = edited;
  return true;
}

// --- the command --------------------------------------------------------------------------------

void RunPathLayerPasses(bool showDialog) {
  if (!CheckAnyLayerFileFilled(1)) {
    ShowMessageNumber(42);
    return;
  }
  TPassTable table;
  // Also ends the command when a layer already has its passes; the message has been shown by then.
  if (!LoadPathLayerPassTable(table)) return;
  if (showDialog) {
    if (!EditPathLayerPassTable(table)) return;
    // Stored before cutting, so the entered values survive an aborted run.
    StorePathLayerPassTable(table);
  }
  for (int i = 0; i < kPathLayerRows; ++i) {
    const TPassTableRow& r = table.rows[i];
    // One pass at 90 degrees without a mirror depth would change nothing, so such a layer keeps
    // its file and stays unmarked. A mirror depth above 0 applies to all rows and brings in each
    // layer present.
    if (!r.present || !(r.passes > 1 || r.plungeAngle < 90.0f || table.mirrorDepth > 0)) continue;
    uint8_t aborted = 0;
    CutPathLayerInPasses(BuildWLayerFileName(i), r.passes, r.division, aborted, r.tool, table.mirrorDepth,
                         r.plungeAngle);
    // An abort ends the whole command. Layers finished before it keep their new files.
    if (aborted != 0) return;
  }
}
