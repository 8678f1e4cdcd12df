// Baublys ".3" command streams.
#include "exchange/dot3_file.h"

#include <algorithm>
#include <cmath>

#include "exchange/macro_file.h"
#include "frame/file_helpers.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int16_t kDot3ExportFolderBlock = 11;
constexpr int16_t kMsgDot3CannotOpen = 28;
constexpr size_t kDot3ProgressRecords = 5000;
constexpr size_t kDot3OutputBytes = 65536;
constexpr const char* kDot3Picture = "EXPORTFR";
// The literal is split because "\xC23" would be read as one hexadecimal escape that swallows the
// digit; the trailer splits before its "0" for the same reason.
constexpr char kDot3Head[] = "\xC2" "3 ";
constexpr char kDot3Lead[] = "\x1C\xC7";
constexpr char kDot3Trailer[] = "\x1C\xA3" "0" "\x1C\xFF\x1A\r\n";

// A contour start is held here until a point follows it. Because it sits beside the text and not
// in it, emptying out between a start and its first point loses nothing.
struct TDot3Writer {
  std::string out;
  int flavour = kDot3FlavourDc;
  bool startPending = false;
  TVectorRecord start{};
};

// The millimetre text shared with the macro files: 3 decimals, trailing
// zeros and a bare point removed.
void PutDot3Number(std::string& out, double value) { out += FormatMacroNumber(value); }

// z reaches the text only for a 3D point in the DC flavour; every other command ignores it.
void WriteDot3Command(TDot3Writer& w, uint8_t type, double x, double y, double z) {
  w.out.append(kDot3Lead, 2);
  const bool dc = w.flavour == kDot3FlavourDc;
  w.out += type == kRecContourStart ? "EAO " : (dc ? "DA " : "EA ");
  PutDot3Number(w.out, x);
  w.out += ' ';
  PutDot3Number(w.out, y);
  if (dc && type == kRecLinePoint) w.out += " 0";
  if (dc && type == kRec3DPoint) {
    w.out += ' ';
    PutDot3Number(w.out, z);
  }
}

// Records that are no contour points, or whose x or y is not finite, are skipped. Of several
// starts in a row the last one wins, since each overwrites the one held.
void WriteDot3Record(TDot3Writer& w, const TVectorRecord& r) {
  if (!IsContourPointType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) return;
  if (r.type == kRecContourStart) {
    w.start = r;
    w.startPending = true;
    return;
  }
  // The first point releases the held start. Start (0, 0) then line point (10, 12.5) gives "EAO 0
  // 0", "DA 0 0 0", "DA 10 12.5 0" in DC, and "EAO 0 0", "EA 10 12.5" in SMAT.
  if (w.startPending) {
    WriteDot3Command(w, kRecContourStart, w.start.x, w.start.y, 0);
    if (w.flavour == kDot3FlavourDc) WriteDot3Command(w, kRecLinePoint, w.start.x, w.start.y, 0);
    w.startPending = false;
  }
  if (r.type == kRecLinePoint) {
    WriteDot3Command(w, kRecLinePoint, r.x, r.y, 0);
  } else {
    // The depth is the fixed -1; the record's own z is not written, so it is not tested above
    // either.
    WriteDot3Command(w, kRec3DPoint, r.x, r.y, -1.0);
  }
}

// Only the last extension goes: "part.v2.3" gives "part.v2", and a name without a dot stays whole.
std::string Dot3Head(const std::string& name) {
  const std::string bare = name.substr(BareNameStart(name));
  const size_t dot = bare.find_last_of('.');
  return std::string(kDot3Head) + (dot == std::string::npos ? bare : bare.substr(0, dot));
}

bool AskDot3Flavour(int& flavour) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMsgDot3Flavour, -kPopupCaptionMax);
  list.captions[0] = "DC";
  list.captions[1] = "SMAT";
  list.names[0] = kDot3Picture;
  list.names[1] = kDot3Picture;
  list.result = 1;
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  // The flavour constants double as 1-based positions in the list, so captions and constants must
  // keep the same order. Any other result leaves flavour untouched.
  if (list.result != kDot3FlavourDc && list.result != kDot3FlavourSmat) return false;
  flavour = list.result;
  return true;
}

bool AskDot3TargetFile(std::string& name) {
  name = ChooseFileInKeptFolder(kDot3ExportFolderBlock, ".3", 0, 1);
  return !name.empty();
}

}  // namespace

std::string Dot3StreamOf(const std::vector<TVectorRecord>& records, int flavour, const std::string& name) {
  TDot3Writer w;
  w.flavour = flavour;
  w.out = Dot3Head(name);
  for (const TVectorRecord& r : records) WriteDot3Record(w, r);
  w.out.append(kDot3Trailer, sizeof kDot3Trailer - 1);
  return w.out;
}

namespace {

// Sends the same bytes as Dot3StreamOf, but in blocks, so that a large drawing's text is not held
// whole in memory.
bool WriteDot3Points(const std::string& target, const std::vector<TVectorRecord>& records, int flavour) {
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target)) return false;
  TDot3Writer w;
  w.flavour = flavour;
  w.out = Dot3Head(target);
  // The extra room is for the record that carries the text past the limit, as the size is tested
  // only after a whole record.
  w.out.reserve(kDot3OutputBytes + 256);
  StartProgressBar(int32_t(std::min<size_t>(records.size(), INT32_MAX)));
  bool failed = false;
  for (size_t i = 0; i < records.size() && !failed; ++i) {
    WriteDot3Record(w, records[i]);
    if (w.out.size() >= kDot3OutputBytes) {
      failed = !PutWholeFileBytes(save, w.out.data(), uint32_t(w.out.size()));
      w.out.clear();
    }
    // For 12000 records the bar moves at 5000, 10000 and 12000.
    if ((i + 1) % kDot3ProgressRecords == 0 || i + 1 == records.size()) UpdateProgressBar(int32_t(i + 1));
  }
  if (!failed) {
    // The last write carries the trailer with whatever text is left; without records the file is
    // just head and trailer.
    w.out.append(kDot3Trailer, sizeof kDot3Trailer - 1);
    failed = !PutWholeFileBytes(save, w.out.data(), uint32_t(w.out.size()));
  }
  // Reached after a failed write too, so that every save begun is also finished, with false
  // telling it not to count as whole.
  const bool saved = FinishWholeFileSave(save, !failed);
  if (!saved) ShowWholeFileSaveFailure(save);
  return saved;
}

}  // namespace

bool WriteDot3File(const std::string& target, const std::string& vectorFile, int flavour) {
  std::vector<TVectorRecord> records;
  const TErrorCode before = ErrorCode;
  switch (ReadRecordsForPointExport(vectorFile, TPointExportForm::kConverted, records)) {
    case TPointExportRead::kUnreadable:
      ErrorCode = before;  // said in the box
      ShowMessageNumber(kMsgDot3CannotOpen);
      return false;
    // Returns before the save begins, so the target is not touched.
    case TPointExportRead::kStopped: return false;
    default: return WriteDot3Points(target, records, flavour);
  }
}

void ExportDot3File(const std::string& vectorFile) {
  if (!ExportSourceHoldsRecords(vectorFile, 2)) return;
  int flavour = kDot3FlavourDc;
  if (!AskDot3Flavour(flavour)) return;
  std::string target;
  if (!AskDot3TargetFile(target)) return;
  WriteDot3File(target, vectorFile, flavour);
}
