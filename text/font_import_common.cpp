// The writer of imported fonts and the steps after an import.
#include "text/font_import_common.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "text/font_file.h"
#include "model/drawing_file.h"
#include "text/font_index_rebuild.h"
#include "text/glyph_normalisation.h"
#include "text/glyph_view.h"
#include "text/real48.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"

namespace {

// Writes a new font through a whole-file save, so a font of that name is replaced only by a
// finished one. The caller fills w.header, calls BeginFontImport and emits operations with
// PutShortOp and PutFloatOp, which collect in w.chunk and spill to the save. FinishFontImport ends
// the work, or CloseFontImport followed by CommitFontImport. A failure clears w.ok, after which
// later writes are skipped and the closing calls return false.
constexpr double kImportHeaderValue = 271292000.0;
constexpr size_t kImportChunkLimit = 2040;  // a chunk is written when it holds more
constexpr int16_t kImportNormaliseRow = 1;

void PutImportBytes(TFontImportWriter& w, const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  w.chunk.insert(w.chunk.end(), p, p + n);
  // Counts bytes still in the chunk too, so total is the offset of the next operation from the
  // start of the glyph code.
  w.total += static_cast<int32_t>(n);
  // 408 five-byte operations make exactly 2040 bytes and stay; the next one makes 2045 and is
  // written out.
  if (w.chunk.size() > kImportChunkLimit) FlushFontImport(w);
}

}  // namespace

void BuildImportFontHeader(TFontHeader& header) {
  BuildDefaultFontHeader(header);
  DoubleToReal48(kImportHeaderValue, header.value8);
  header.byte14 = 0;
  DoubleToReal48(1.0 / kImportHeaderValue, header.value1655);
}

int16_t RoundToShort(double value) {
  if (!std::isfinite(value)) return 0;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp must precede the cast,
  // because converting an out-of-range double is undefined.
  return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

void SetFontNameField(uint8_t* field, size_t max, const std::string& name) {
  const size_t n = std::min(max, name.size());
  // field needs max + 1 bytes; those behind the name keep their old content.
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, name.data(), n);
}

bool BeginFontImport(TFontImportWriter& w, const std::string& fileName) {
  w.chunk.clear();
  w.total = 0;
  w.ok = BeginWholeFileSave(w.save, fileName, WholeFileTempName(fileName));
  if (!w.ok) return false;
  // Reserves the first 1661 bytes so glyph code can follow; CloseFontImport overwrites them with
  // the final header.
  w.ok = PutWholeFileBytes(w.save, &w.header, kFontHeaderSize);
  return w.ok;
}

void PutShortOp(TFontImportWriter& w, uint8_t op, int16_t x, int16_t y) {
  uint8_t bytes[5] = {op};
  std::memcpy(bytes + 1, &x, 2);
  std::memcpy(bytes + 3, &y, 2);
  PutImportBytes(w, bytes, sizeof bytes);
}

void PutFloatOp(TFontImportWriter& w, uint8_t op, const float* values, int count) {
  assert(count == 2 || count == 3);
  uint8_t bytes[13] = {op};
  std::memcpy(bytes + 1, values, 4 * size_t(count));
  PutImportBytes(w, bytes, 1 + 4 * size_t(count));
}

void FlushFontImport(TFontImportWriter& w) {
  if (w.ok && !w.chunk.empty()) w.ok = PutWholeFileBytes(w.save, w.chunk.data(), uint32_t(w.chunk.size()));
  // Cleared after a failure as well, so a broken import does not pile up bytes.
  w.chunk.clear();
}

bool CloseFontImport(TFontImportWriter& w) {
  FlushFontImport(w);
  w.ok = w.ok && PutWholeFileBytesAt(w.save, 0, &w.header, kFontHeaderSize);
  w.ok = w.ok && CloseWholeFileSave(w.save, true);
  return w.ok;
}

bool CommitFontImport(TFontImportWriter& w) {
  w.ok = w.ok && CommitWholeFileSave(w.save);
  return w.ok;
}

void AbandonFontImport(TFontImportWriter& w) {
  // A save that failed at a step has been abandoned already, so only an intact one with a
  // temporary is dropped here.
  if (!w.save.temp.empty() && w.save.failedStep == kSaveStepNone) AbandonWholeFileSave(w.save, kSaveStepCheck, 0);
  w.ok = false;
}

bool FinishFontImport(TFontImportWriter& w, bool keep) {
  FlushFontImport(w);
  if (!w.ok) return false;  // the save was abandoned at the failed write
  if (!keep) {
    AbandonWholeFileSave(w.save, kSaveStepWrite, 0);
    return false;
  }
  return CloseFontImport(w) && CommitFontImport(w);
}

void ShowFontImportWriteFailure(const TWholeFileSave& save) {
  if (save.failedStep != kSaveStepNone) ShowWholeFileSaveFailure(save);
  else ShowMessageNumber(kMsgFontCannotWrite);
}

std::string AskFontImportFile(const std::string& extension) {
  return ChooseFileInKeptFolder(kFontImportFolderBlock, extension, 0, 0);
}

std::string ImportedFontBaseName(const std::string& path) {
  std::string folder, extension, base;
  SplitPathParts(path, folder, extension, base, 255, 255, 255);
  return base.substr(0, kImportedFontBaseName);
}

void AdoptImportedFont(TFontEditorState& state, const std::string& fontName, bool askOrder, bool showView) {
  state.name = fontName;
  state.valid = 1;
  // The cache may hold an older font of the same name.
  FreeLoadedFont();
  NormalizeFontGlyphs(kImportNormaliseRow, state);
  if (askOrder) AskFontListOrder();
  SetCurrentFontFileName("");
  // Emptied again so that the load starts afresh after the normalisation pass.
  FreeLoadedFont();
  LoadFontFile(state.name);
  if (showView) ShowGlyphEditView(state);
}
