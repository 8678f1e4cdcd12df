// Export sources with their curves as line points; see export_lines.h.
#include "exchange/export_lines.h"

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "view/curves_to_lines.h"

std::string ExportSourceAsLines(const std::string& vectorFile, const std::string& scratch) {
  if (!FileHoldsCurveRecords(vectorFile)) return vectorFile;
  const TErrorCode before = ErrorCode;
  // Cleared so that a code above 0 afterwards can only come from this conversion; an older one is
  // put back on success.
  ErrorCode = 0;
  const int64_t written = ConvertCurvesToLines(vectorFile, scratch, -1, 0);
  // Both must hold: a conversion that writes nothing but raises no error still counts as made.
  const bool failed = written <= 0 && ErrorCode > 0;
  if (!failed) ErrorCode = before;
  if (failed) {
    DeleteFileQuiet(scratch);
    return {};
  }
  return scratch;
}
