// What an import could not read (see import_report.h).
#include "frame/import_report.h"

#include <cmath>

#include "frame/messages.h"
#include "platform/files.h"

// Gathers what went wrong while an outside file was read and turns it into one message. A reader
// passes each point through KeepImportPoint, which counts it in a tally, and ReportFromTally then
// moves those counts into a report. Faults the tally does not know, such as kinds not taken or a
// stated count, are set on the report itself. ImportReportWhole decides whether there is anything
// to tell, and both the text and the box depend on its answer.
TImportReport StartImportReport(const std::string& file) {
  TImportReport report;
  report.file = file;
  return report;
}

TImportReport ReportFromTally(const std::string& file, const TImportTally& tally) {
  TImportReport report = StartImportReport(file);
  report.kept = tally.kept;
  report.outOfRange = tally.outOfRange;
  report.badValueAt = tally.badValueAt;
  report.endedAfter = tally.endedAfter;
  return report;
}

// A run of dropped points makes a single break. For kept, dropped, dropped, kept the tally ends at
// 2 kept and 2 out of range, and only the last point gets startsContour.
bool KeepImportPoint(TImportTally& tally, double x, double y, double z, bool& startsContour) {
  startsContour = false;
  if (!ImportPointFits(x, y, z)) {
    ++tally.outOfRange;
    tally.broken = true;
    return false;
  }
  // The flag must be handed on before it is cleared, or the break would be lost.
  startsContour = tally.broken;
  tally.broken = false;
  ++tally.kept;
  return true;
}

// The limit itself still fits, on either side of zero; NaN and infinities do not.
bool ImportCoordinateFits(double value) { return std::isfinite(value) && std::fabs(value) <= kImportLargestCoordinate; }

bool ImportPointFits(double x, double y, double z) {
  return ImportCoordinateFits(x) && ImportCoordinateFits(y) && ImportCoordinateFits(z);
}

void NoteImportKind(TImportReport& report, const std::string& kind) {
  if (kind.empty()) return;
  size_t at = 0;
  while ((at = report.kinds.find(kind, at)) != std::string::npos) {
    const size_t end = at + kind.size();
    // Only a whole entry counts as already noted: "FACE" is found inside "3DFACE", but the
    // character before it is no space, so the search goes on behind it.
    if ((at == 0 || report.kinds[at - 1] == ' ') && (end == report.kinds.size() || report.kinds[end] == ','))
      return;
    at = end;
  }
  // The length is tested before adding, so the last entry may carry the list past 200 characters.
  if (report.kinds.size() > 200) return;  // the box stays readable
  report.kinds += (report.kinds.empty() ? "" : ", ") + kind;
}

bool ImportReportWhole(const TImportReport& r) {
  // For endedAfter, stated and badValueAt, -1 means no fault, so 0 is a finding: a file may end
  // after 0 elements. The kept count plays no part here.
  return r.endedAfter < 0 && r.stated < 0 && r.outOfRange == 0 && r.beyondLayers == 0 && r.badValueAt < 0 &&
         r.kinds.empty() && !r.foreign &&
         r.cause.empty();
}

std::string ImportReportText(const TImportReport& r) {
  if (ImportReportWhole(r)) return "";
  const std::string n = "\r\n";
  std::string text = GetMessageLine(kMsgImportNotWhole) + n + r.file;
  if (r.foreign) text += n + GetMessageLine(kMsgImportForeign);
  if (!r.cause.empty()) text += n + r.cause;
  if (r.endedAfter >= 0) text += n + GetMessageLine(kMsgImportEndsEarly) + " " + std::to_string(r.endedAfter);
  if (r.stated >= 0)
    text += n + GetMessageLine(kMsgImportCountDiffers) + " " + GetMessageLine(kMsgImportCountStated) + " " +
            std::to_string(r.stated) + ", " + GetMessageLine(kMsgImportCountHeld) + " " + std::to_string(r.held);
  if (r.badValueAt >= 0) text += n + GetMessageLine(kMsgImportBadValue) + " " + std::to_string(r.badValueAt);
  if (r.outOfRange > 0)
    text += n + GetMessageLine(kMsgImportOutOfRange) + " " + std::to_string(r.outOfRange) + " " +
            GetMessageLine(kMsgImportDropped);
  if (r.beyondLayers > 0)
    text += n + GetMessageLine(kMsgImportBeyondLayers) + " " + std::to_string(r.beyondLayers) + " " +
            GetMessageLine(kMsgImportDropped);
  if (!r.kinds.empty()) text += n + GetMessageLine(r.kindsLabel) + " " + r.kinds;
  text += n + (r.kept > 0 ? GetMessageLine(kMsgImportKept) + " " + std::to_string(r.kept) + " " +
                                GetMessageLine(kMsgImportElements)
                          : GetMessageLine(kMsgImportNothingKept));
  return text;
}

bool ImportFileEndsInLine(const std::string& file) {
  plat::TPasFile f{};
  plat::Assign(f, file);
  int64_t bytes = -1;
  plat::ResetToRead(f, 1, bytes);
  if (plat::IoResult() != 0 || !plat::IsOpen(f)) return false;
  // The line end set here and the zero count below make an empty file or a failed read answer
  // false.
  char last = '\n';
  uint32_t got = 0;
  if (bytes > 0) {
    plat::Seek(f, bytes - 1);
    if (plat::IoResult() == 0) plat::BlockReadBytes(f, &last, 1, &got);
  }
  plat::IoResult();
  plat::Close(f);
  plat::IoResult();
  // Hex 1A is the old DOS end-of-text mark, and a file closed by it counts as properly ended.
  return got == 1 && last != '\n' && last != '\r' && last != '\x1a';
}

void ShowImportReport(const TImportReport& report) {
  if (ImportReportWhole(report)) return;
  ShowTitledMessage(ImportReportText(report));
}
