// The point-file export.
#include "exchange/point_file_export.h"

#include <vector>

#include "frame/file_helpers.h"
#include "frame/point_records.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "paths/path_export.h"
#include "ui/file_dialogs.h"
#include "view/curves_to_lines.h"

namespace {
constexpr int kH2rDialogKind = 3;  // "H2R|*.h2r|"
constexpr int16_t kFolderBlock = 9;
}

bool WritePointFile(const std::string& source, const std::string& target, bool dropLayers) {
  // A point record has no z: an arc's sweep or direction would be lost, so
  // curves go out as the line points along them.
  TVectorArray job;
  if (!LoadRecordsAsLines(source, job) || job.records == nullptr) {
    FreeRecordArray(job);
    return false;  // nothing whole to export; the target stays
  }
  std::vector<TPointRecord> points;
  points.reserve(static_cast<size_t>(job.count));
  for (int32_t i = 0; i < job.count; ++i) {
    TVectorRecord r = job.records[i];
    if (!KeepRecordForCopyTarget(r, false, dropLayers ? kCopyDropLayers : 0)) continue;
    points.push_back(TPointRecord{r.type, r.x, r.y});
  }
  FreeRecordArray(job);
  // Through a whole-file save: the user's file is the old one until the new
  // one is whole, and a failure is told once.
  return SaveWholeFileBytes(target, points.data(), points.size() * sizeof(TPointRecord));
}

void ExportPointFile(const std::string& source) {
  if (CountFileRecords(source) < 1) return;
  const std::string name = ChooseFileInKeptFolder(kFolderBlock, ".H2R", kH2rDialogKind, 1);
  if (name.empty()) return;
  // The form of the path export, with the answer given there last.
  const bool dropLayers = AskDropLayerRecords();
  WritePointFile(source, name, dropLayers);
}
