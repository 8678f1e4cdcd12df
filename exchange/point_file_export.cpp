// The point-file export.
#include "exchange/point_file_export.h"

#include "frame/file_helpers.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "ui/file_dialogs.h"

namespace {
constexpr int kH2rDialogKind = 3;  // "H2R|*.h2r|"
}

void ExportH2rFile(const std::string& source) {
  if (CountFileRecords(source) < 1) return;
  std::string name;
  RunFileDialog(ReadParamNameBlock(11), ".H2R", kH2rDialogKind, name, 1);
  if (name.empty()) return;
  WriteParamNameBlock(11, GetDrawingFolder(name));
  ConvertVectorFileToPointFile(source, name, false);
}
