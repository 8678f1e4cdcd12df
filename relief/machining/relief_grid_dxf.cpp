// The relief grid as DXF faces.
#include "relief/machining/relief_grid_dxf.h"

#include <algorithm>
#include <vector>

#include "frame/system_services.h"
#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/machining/relief_surface_export.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/info_window.h"

namespace {

// Turns a 16-bit relief file into DXF text in two passes over the same file. The first pass finds
// the lowest cell that has a height, which later stands in for cells without one. The second holds
// two neighbouring rows at a time and appends the faces between them to a string, which goes to
// the whole-file save in pieces. The closing groups go out with the last piece, and the save is
// finished after it.
constexpr int kGridDxfOwnExtensionKind = 0;
constexpr int kGridDxfSaveDialog = 1;
constexpr size_t kGridDxfPieceBytes = 1 << 20;  // text handed to the save at a time

bool GridDxfOpen(TFileRec& f, const std::string& name) {
  if (!TestPlainFileExists(name)) return false;
  AssignFileChecked(f, name);
  // Record size 1 makes the block reads count in bytes, so callers can compare the result with
  // sizeof and with row byte lengths.
  ResetFileChecked(f, 1, 0);
  return f.state == plat::kFileInput || f.state == plat::kFileInOut;
}

// The lowest cell with a height, from a first pass over the rows (0 when
// there is none); a short file ends the pass.
int16_t LowestCellWithHeight(TFileRec& in, const TReliefHeader& h, std::vector<int16_t>& row) {
  int16_t lowest = 0;
  // With cells 7 and 9 the starting 0 would stay the lowest; this flag lets the first real height
  // replace it, giving 7.
  bool any = false;
  const int32_t bytes = int32_t(h.cellsPerRow) * 2;
  for (int32_t r = 0; r < h.rows; ++r) {
    if (ReadBlockLongChecked(in, row.data(), bytes) != bytes) break;
    for (int16_t v : row)
      if (v != kNoHeightCell && (!any || v < lowest)) {
        lowest = v;
        any = true;
      }
  }
  return lowest;
}

// The group code is the axis digit followed by the corner digit k: corner '2' writes codes 12, 22
// and 32 for x, y and z.
void AppendGridCorner(std::string& s, char k, float x, float y, float z) {
  const char codes[3] = {'1', '2', '3'};
  const float values[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis) {
    s += codes[axis];
    s += k;
    s += "\r\n";
    AppendDxfNumber(s, values[axis]);
    s += "\r\n";
  }
}

}  // namespace

bool WriteReliefGridDxf(const std::string& reliefName, const std::string& targetName) {
  TFileRec in;
  if (!GridDxfOpen(in, reliefName)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  TReliefHeader h{};
  const bool headerRead = ReadBlockLongChecked(in, &h, sizeof h) == int32_t(sizeof h);
  if (headerRead) CheckReliefHeaderAndWarn(h);
  // A float relief's cells are no 16-bit cells: refused, not misread.
  if (!headerRead || IsFloatRelief(h) || !ReliefWithinLimits(h)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  // The row buffers are sized from the header, so the limits check must come first. The first pass
  // borrows upper as its row buffer.
  std::vector<int16_t> upper(h.cellsPerRow), lower(h.cellsPerRow);
  const int16_t lowest = LowestCellWithHeight(in, h, upper);
  CloseFileChecked(in);
  // Opening the file anew returns to its start; this header is read just to reach the first row,
  // and h stays the one in use.
  TReliefHeader again{};
  if (!GridDxfOpen(in, reliefName) || ReadBlockLongChecked(in, &again, sizeof again) != int32_t(sizeof again)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, targetName, in)) return false;
  std::string s;
  AppendDxfGroup(s, "999", FormatProgramTitleLine() + " / " + FormatVersionLine());
  const std::string shortName(reinterpret_cast<const char*>(h.shortName + 1), std::min<size_t>(h.shortName[0], 8));
  AppendDxfGroup(s, "999", "\"" + shortName + "\" / " + ReliefComment(h) + " / " + FormatDateTimeText());
  AppendDxfGroup(s, "999", ReliefSizeText(h));
  AppendDxfGroup(s, "0", "SECTION");
  AppendDxfGroup(s, "2", "ENTITIES");
  const int32_t n = h.cellsPerRow, rowBytes = n * 2;
  auto height = [&h, lowest](int16_t v) { return float(v == kNoHeightCell ? lowest : v) * h.zUnit + h.originZ; };
  bool ok = true;
  StartProgressBar(h.rows);
  if (h.rows > 0 && n > 0 && ReadBlockLongChecked(in, upper.data(), rowBytes) == rowBytes) {
    for (int32_t c = 0; c + 1 < h.rows && ok; ++c) {
      // A short row leaves ok true, so the faces written so far are kept and the file is still
      // completed.
      if (ReadBlockLongChecked(in, lower.data(), rowBytes) != rowBytes) break;
      if (CheckEscapeAbort() != 0) break;
      // Row 0 has the largest Y. With 3 rows, stepY 0.5 and originY 0, pair 0 spans Y 1.0 down to
      // 0.5 and pair 1 spans 0.5 down to 0.
      const float yu = h.originY + float(h.rows - 1 - c) * h.stepY;
      const float yl = yu - h.stepY;
      for (int32_t i = 0; i + 1 < n; ++i) {
        const float xi = h.originX + float(i) * h.stepX;
        const float xj = xi + h.stepX;
        s += "0\r\n3DFACE\r\n8\r\nRelief\r\n";
        AppendGridCorner(s, '0', xi, yl, height(lower[size_t(i)]));
        AppendGridCorner(s, '1', xi, yu, height(upper[size_t(i)]));
        AppendGridCorner(s, '2', xj, yu, height(upper[size_t(i) + 1]));
        AppendGridCorner(s, '3', xj, yl, height(lower[size_t(i) + 1]));
        if (s.size() >= kGridDxfPieceBytes) {
          ok = PutWholeFileBytes(out, s.data(), uint32_t(s.size()));
          s.clear();
          if (!ok) break;
        }
      }
      // The lower row becomes the next pair's upper one, and the next read overwrites the old
      // upper, so this pass reads no row twice.
      upper.swap(lower);
      AdvanceProgressBar(c + 1);
    }
  }
  CloseFileChecked(in);
  if (!ok) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  AppendDxfGroup(s, "0", "ENDSEC");
  AppendDxfGroup(s, "0", "EOF");
  if (!PutWholeFileBytes(out, s.data(), uint32_t(s.size())) || !FinishWholeFileSave(out, true)) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  return true;
}

void ExportReliefGridAsDxf() {
  const std::string chosen = ChooseFileInKeptFolder(kReliefExportFolderBlock, ".DXF", kGridDxfOwnExtensionKind,
                                                    kGridDxfSaveDialog);
  if (chosen.empty()) return;
  WriteReliefGridDxf(CurrentReliefName, chosen);
}
